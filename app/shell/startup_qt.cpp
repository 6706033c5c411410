#include "shell/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>
#include <QWindow>

#include "cleaning/cleaning_tool.h"
#include "import/intake.h"
#include "screens/accessible_focus.h"
#include "screens/controller_adapter.h"
#include "core/platform_services.h"
#include "shell/qt_platform_services.h"
#include "l10n/translator_adapter.h"
#include "screens/fonts.h"
#include "screens/system_color_scheme.h"
#include "screens/theme.h"
#include "tarnwick_app_abi.h"

namespace tarnwick {

namespace {
Application* gApplication = nullptr;

// The first item of this name, or with `visibleOnly` the first one on show.
QQuickItem* findNamed(QQuickItem* item, const QString& name, bool visibleOnly = false) {
    if (!item || (visibleOnly && !item->isVisible())) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findNamed(child, name, visibleOnly)) return found;
    return nullptr;
}

// Qt matches a shortcut before it checks whether a modal window holds the
// window the keys went to, so with a file dialog up, a click on the main
// window followed by Ctrl+O would open a second dialog. A shortcut of the
// main window is dropped while a modal window is up; the dialog's own keys
// go on as before.
class ModalShortcutGuard final : public QObject {
public:
    ModalShortcutGuard(QWindow& window, QObject* parent) : QObject(parent), window_(window) {}

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::Shortcut) return false;
        QWindow* modal = QGuiApplication::modalWindow();
        return modal && modal != &window_ && windowOf(target) == &window_;
    }

private:
    // The window of a Shortcut is that of the nearest item above it.
    static QWindow* windowOf(QObject* target) {
        for (QObject* o = target; o; o = o->parent()) {
            if (auto* window = qobject_cast<QWindow*>(o)) return window;
            if (auto* item = qobject_cast<QQuickItem*>(o)) return item->window();
        }
        return nullptr;
    }

    QWindow& window_;
};
}  // namespace

StartOptions StartOptions::fromEnvironment() {
    StartOptions options;
    const QByteArray language = qgetenv("TARNWICK_LANGUAGE");
    if (!language.isEmpty()) options.language = language.toStdString();
    const QByteArray theme = qgetenv("TARNWICK_THEME");
    if (theme == "dark") options.dark = true;
    if (theme == "light") options.dark = false;
    const QList<QByteArray> size = qgetenv("TARNWICK_WINDOW_SIZE").split('x');
    if (size.size() == 2) {
        bool okW = false, okH = false;
        const int w = size[0].toInt(&okW), h = size[1].toInt(&okH);
        if (okW && okH && w > 0 && h > 0) options.windowSize = QSize(w, h);
    }
    const QByteArray sample = qgetenv("TARNWICK_LOAD_SAMPLE");
    options.loadSample = sample == "1" || sample == "run";
    options.runSample = sample == "run";
    options.showItem = qEnvironmentVariable("TARNWICK_SHOW_ITEM");
    return options;
}

void prepareQtSide(QQmlEngine& engine, const QStringList& fontFolders) {
    // Once per process: Qt refuses a style change after Controls are loaded.
    if (QQuickStyle::name() != QLatin1String("Material")) QQuickStyle::setStyle(QStringLiteral("Material"));
    installAccessibleRoles();
    loadPublicSans(fontFolders);
    applyApplicationFont(QStringLiteral("en"));
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

void fontFollowsLanguage(TranslatorAdapter& adapter) {
    QObject::connect(&adapter, &TranslatorAdapter::languageApplied, &adapter,
                     [](const QString& code) { applyApplicationFont(code); });
}

Application::Application(QQmlEngine& engine, QQuickView& view, PlatformServices& services, StartOptions options,
                         QObject* parent)
    : QObject(parent), engine_(engine), view_(view), services_(services), options_(std::move(options)) {
    gApplication = this;
    setPlatformServices(&services_);
    translator().setServices(&services_);
    translatorAdapter_ = new TranslatorAdapter(translator(), &engine_, this);
    fontFollowsLanguage(*translatorAdapter_);
    theme_ = new Theme(this);
    theme_->setForcedDark(options_.dark);
    if (!options_.dark) {
#ifdef Q_OS_WIN
        system_ = new SystemColorScheme(this);
#else
        system_ = new SystemColorScheme(QDBusConnection::sessionBus(), this);
#endif
        theme_->setSystemDark(system_->prefersDark());
        connect(system_, &SystemColorScheme::changed, theme_, [this] { theme_->setSystemDark(system_->prefersDark()); });
    }
    if (options_.windowSize) view_.resize(*options_.windowSize);
    QCoreApplication::instance()->installEventFilter(new ModalShortcutGuard(view_, this));
}

Application::~Application() {
    // The adapter observes the controller, so it goes first. Jobs still
    // running finish before the controller goes; their posted results are
    // dropped with this object.
    delete controllerAdapter_;
    runner_.reset();
    controller_.reset();
    translator().setServices(nullptr);
    if (platformServices() == &services_) setPlatformServices(nullptr);
    if (gApplication == this) gApplication = nullptr;
}

Application* Application::instance() { return gApplication; }

void Application::start(std::function<void()> started) {
    auto next = [this, started = std::move(started)] {
        translatorAdapter_->syncQtSide();
        createController();
        loadRoot();
        if (started) started();
    };
    if (options_.language) {
        // A forced language (screenshots, tests) still starts localisation
        // but neither reads nor writes the stored choice.
        translator().restoreLanguage([this, next] {
            translator().applyLanguage(*options_.language, next);
        });
        return;
    }
    translator().restoreLanguage(next);
}

void Application::createController() {
    // Completions of background jobs come back through the event loop to
    // this object's thread, the UI thread.
    runner_ = std::make_unique<ThreadJobRunner>([this](JobRunner::Task task) {
        QMetaObject::invokeMethod(this, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
    });
    controller_ = std::make_unique<ToolController>(cleaningTool(), *runner_, readOwnedTable);
    controllerAdapter_ = new ControllerAdapter(*controller_, this);
    if (options_.loadSample) controller_->loadSample();
}

void Application::loadRoot() {
    view_.setColor(theme_->pageBackground());
    connect(theme_, &Theme::changed, &view_, [this] { view_.setColor(theme_->pageBackground()); });
    view_.setSource(QUrl(QString::fromLatin1(kRootQml)));
    theme_->setAnimated(true);
    if (options_.runSample) runFromPage();
    // After the run's results and a narrow window's page transition.
    if (!options_.showItem.isEmpty()) QTimer::singleShot(1000, this, [this] { showItem(); });
}

void Application::runFromPage() {
    // As the run button would: a narrow window then opens its results page.
    QQuickItem* page = findNamed(view_.rootObject(), QStringLiteral("toolPage"));
    if (!page || !QMetaObject::invokeMethod(page, "runTool")) controller_->run();
}

void Application::showItem() {
    // A run's results may still be on their way; a narrow window has a
    // hidden results pane beside the page that shows them.
    QQuickItem* item = findNamed(view_.contentItem(), options_.showItem, true);
    if (!item) {
        if (++showTries_ < 20) QTimer::singleShot(250, this, [this] { showItem(); });
        return;
    }
    item->forceActiveFocus(Qt::OtherFocusReason);
    if (QObject* popup = item->property("popup").value<QObject*>())
        QMetaObject::invokeMethod(popup, "open");
    else if (item->metaObject()->indexOfSignal("clicked()") >= 0)
        QMetaObject::invokeMethod(item, "clicked");
}

}  // namespace tarnwick

namespace {

struct ChannelCall {
    std::function<void(bool, std::string)> reply;
};

void onChannelReply(void* user, int ok, const char* text) {
    std::unique_ptr<ChannelCall> call(static_cast<ChannelCall*>(user));
    call->reply(ok != 0, text ? text : "");
}

}  // namespace

extern "C" TW_APP_EXPORT int tarnwick_app_main(const TwAppBinding* binding) {
    using namespace tarnwick;
    if (!binding || binding->abiVersion != TW_APP_ABI_VERSION || !binding->qmlEngine || !binding->view) return 1;
    auto* engine = static_cast<QQmlEngine*>(binding->qmlEngine);
    auto* view = static_cast<QQuickView*>(binding->view);

    const QString assets = QString::fromUtf8(binding->assetsPath ? binding->assetsPath : "");
    // Only the folder the host names: the build folder's data/ holds copies
    // of the translation files and fonts, so no run, installed or not, reads
    // the source checkout.
    const QStringList assetRoots{assets};
    prepareQtSide(*engine, {assets + QStringLiteral("/fonts/PublicSans")});

    auto sendMessage = binding->sendMessage;
    void* context = binding->channelContext;
    ChannelSender sender = [sendMessage, context](const std::string& channel, const std::string& method,
                                                  const std::string& argument,
                                                  std::function<void(bool, std::string)> reply) {
        if (!sendMessage) {
            reply(false, "no channels");
            return;
        }
        auto* call = new ChannelCall{std::move(reply)};
        sendMessage(context, channel.c_str(), method.c_str(), argument.c_str(), &onChannelReply, call);
    };
    auto* services = new QtPlatformServices(std::move(sender), assetRoots);
    services->setDialogOwner(view);
    auto* app = new Application(*engine, *view, *services, StartOptions::fromEnvironment(), engine);
    QObject::connect(app, &QObject::destroyed, [services] { delete services; });
    // The host registers its plug-ins after this returns; the language is
    // restored from the store once the loop runs, before the first frame.
    QTimer::singleShot(0, app, [app] { app->start(); });
    return 0;
}
