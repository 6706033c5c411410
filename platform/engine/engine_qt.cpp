// The Qt implementation of the engine interface. It owns the QApplication
// (unless the process already has one, as tests do), the QML engine and the
// view, loads the application library and routes plug-in channels.
#include "tarnwick_engine.h"
#include "tarnwick_app_abi.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLibrary>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TwMethodResult {
    std::function<void(bool ok, const std::string& text)> answer;
};

struct TwPluginRegistrar {
    TwEngine* engine = nullptr;
    std::string name;
};

struct TwEngine {
    struct Handler {
        TwMethodHandler handler = nullptr;
        void* user = nullptr;
    };

    std::string assetsPath;
    std::string appLibraryPath;
    std::string entrypoint;
    std::vector<std::string> arguments;
    std::vector<const char*> argumentPointers;

    // QApplication keeps references to argc and argv for its whole life.
    int qtArgc = 1;
    std::vector<char*> qtArgv;
    std::string programName = "tarnwick";
    std::unique_ptr<QApplication> ownApplication;

    std::unique_ptr<QQmlEngine> qml;
    QPointer<QQuickView> view;
    std::map<std::string, std::unique_ptr<TwPluginRegistrar>> registrars;
    std::map<std::string, Handler> channels;

    TwFrameCallback frameCallback = nullptr;
    void* frameUser = nullptr;
    std::unique_ptr<QObject> frameWatch;  // owns the connections of one wait for a frame

    void armFrameCallback();
    void fireFrameCallback();
};

struct TwViewController {
    TwEngine* engine = nullptr;
};

namespace {

void sendMessage(void* context, const char* channel, const char* method, const char* argument, TwReplyCallback reply,
                 void* replyUser) {
    auto* engine = static_cast<TwEngine*>(context);
    auto found = engine->channels.find(channel ? channel : "");
    if (found == engine->channels.end()) {
        reply(replyUser, 0, "no handler for this channel");
        return;
    }
    auto* result = new TwMethodResult;
    result->answer = [reply, replyUser](bool ok, const std::string& text) { reply(replyUser, ok ? 1 : 0, text.c_str()); };
    found->second.handler(method ? method : "", argument ? argument : "", result, found->second.user);
}

}  // namespace

void TwEngine::fireFrameCallback() {
    if (!frameCallback) return;
    auto callback = frameCallback;
    auto* user = frameUser;
    frameCallback = nullptr;
    frameUser = nullptr;
    // Deleting the watcher from inside one of its own signals is not safe.
    if (frameWatch) frameWatch.release()->deleteLater();
    callback(user);
}

void TwEngine::armFrameCallback() {
    if (!frameCallback || !view) return;
    if (frameWatch) frameWatch.release()->deleteLater();
    frameWatch = std::make_unique<QObject>();
    QObject* watch = frameWatch.get();
    if (view->isExposed()) {
        QObject::connect(view, &QQuickWindow::frameSwapped, watch, [this] { fireFrameCallback(); });
        view->update();
    } else if (view->status() == QQuickView::Ready && view->rootObject()) {
        // Queued, so that whatever else the current event does lands first.
        QTimer::singleShot(0, watch, [this] { fireFrameCallback(); });
    } else {
        QObject::connect(view, &QQuickView::statusChanged, watch, [this](QQuickView::Status status) {
            if (status == QQuickView::Ready) QTimer::singleShot(0, frameWatch.get(), [this] { fireFrameCallback(); });
        });
    }
}

extern "C" {

TwEngine* TwEngineCreate(const TwProject* project) {
    if (!project || !project->appLibraryPath) return nullptr;
    auto engine = std::make_unique<TwEngine>();
    engine->assetsPath = project->assetsPath ? project->assetsPath : "";
    engine->appLibraryPath = project->appLibraryPath;
    engine->entrypoint = (project->entrypoint && *project->entrypoint) ? project->entrypoint
                                                                       : TW_APP_DEFAULT_ENTRYPOINT;
    for (int i = 0; i < project->argc; ++i) engine->arguments.emplace_back(project->argv[i] ? project->argv[i] : "");
    for (const auto& a : engine->arguments) engine->argumentPointers.push_back(a.c_str());

    if (!QCoreApplication::instance()) {
        engine->qtArgv = {engine->programName.data(), nullptr};
        engine->ownApplication = std::make_unique<QApplication>(engine->qtArgc, engine->qtArgv.data());
    }
    engine->qml = std::make_unique<QQmlEngine>();
    return engine.release();
}

TwViewController* TwViewControllerCreate(int width, int height, TwEngine* engine) {
    if (!engine) return nullptr;
    engine->view = new QQuickView(engine->qml.get(), nullptr);
    engine->view->setTitle(QStringLiteral("Tarnwick"));
    engine->view->setResizeMode(QQuickView::SizeRootObjectToView);
    engine->view->resize(width, height);

    QLibrary library(QString::fromUtf8(engine->appLibraryPath.c_str()));
    // The library registers QML types and resources for the life of the
    // process; unloading it would leave them dangling.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    auto entry = reinterpret_cast<TwAppEntryPoint>(library.resolve(engine->entrypoint.c_str()));
    if (!entry) {
        qWarning("tarnwick: cannot load %s: %s", engine->appLibraryPath.c_str(),
                 qPrintable(library.errorString()));
        TwEngineDestroy(engine);
        return nullptr;
    }
    TwAppBinding binding{};
    binding.abiVersion = TW_APP_ABI_VERSION;
    binding.qmlEngine = engine->qml.get();
    binding.view = engine->view.data();
    binding.assetsPath = engine->assetsPath.c_str();
    binding.argc = static_cast<int>(engine->argumentPointers.size());
    binding.argv = engine->argumentPointers.data();
    binding.channelContext = engine;
    binding.sendMessage = &sendMessage;
    if (entry(&binding) != 0) {
        TwEngineDestroy(engine);
        return nullptr;
    }
    return new TwViewController{engine};
}

TwEngine* TwViewControllerGetEngine(TwViewController* controller) { return controller ? controller->engine : nullptr; }

void* TwViewGetNativeWindow(TwViewController* controller) {
    if (!controller || !controller->engine->view) return nullptr;
    return reinterpret_cast<void*>(controller->engine->view->winId());
}

bool TwViewControllerHandleTopLevelWindowMessage(TwViewController*, void*, unsigned int, uintptr_t, intptr_t,
                                                 intptr_t*) {
    // On Linux the view is the top-level window and Qt sees its events itself.
    return false;
}

void TwEngineReloadSystemFonts(TwEngine*) {
    // Fontconfig notices new fonts on its own; only the application fonts
    // we added would need reloading, and they do not change.
}

void TwEngineSetNextFrameCallback(TwEngine* engine, TwFrameCallback callback, void* user) {
    if (!engine) return;
    engine->frameCallback = callback;
    engine->frameUser = user;
    engine->armFrameCallback();
}

void TwViewControllerForceRedraw(TwViewController* controller) {
    if (!controller || !controller->engine->view) return;
    controller->engine->view->update();
    controller->engine->armFrameCallback();
}

TwPluginRegistrar* TwEngineGetRegistrarForPlugin(TwEngine* engine, const char* pluginName) {
    if (!engine || !pluginName) return nullptr;
    auto& slot = engine->registrars[pluginName];
    if (!slot) slot.reset(new TwPluginRegistrar{engine, pluginName});
    return slot.get();
}

unsigned int TwGetDpiForMonitor(void* monitor) {
    auto* screen = monitor ? static_cast<QScreen*>(monitor)
                           : (qGuiApp ? QGuiApplication::primaryScreen() : nullptr);
    if (!screen) return 96;
    return static_cast<unsigned int>(qRound(96.0 * screen->devicePixelRatio()));
}

void TwEngineResyncOutputStreams(void) {
    std::fflush(stdout);
    std::fflush(stderr);
}

void TwViewControllerDestroy(TwViewController* controller) {
    if (!controller) return;
    TwEngineDestroy(controller->engine);
    delete controller;
}

void TwEngineDestroy(TwEngine* engine) {
    if (!engine) return;
    engine->frameCallback = nullptr;
    engine->frameWatch.reset();
    delete engine->view.data();
    engine->qml.reset();
    engine->channels.clear();
    engine->registrars.clear();
    engine->ownApplication.reset();
    delete engine;
}

void TwViewControllerShowWindow(TwViewController* controller) {
    if (!controller || !controller->engine->view) return;
    controller->engine->view->showNormal();
    controller->engine->view->requestActivate();
}

int TwEngineRun(TwEngine* engine) {
    if (!engine || !QCoreApplication::instance()) return 1;
    return QCoreApplication::exec();
}

void TwRegistrarSetMethodHandler(TwPluginRegistrar* registrar, const char* channel, TwMethodHandler handler,
                                 void* user) {
    if (!registrar || !channel) return;
    if (handler)
        registrar->engine->channels[channel] = TwEngine::Handler{handler, user};
    else
        registrar->engine->channels.erase(channel);
}

void TwMethodResultSuccess(TwMethodResult* result, const char* reply) {
    if (!result) return;
    result->answer(true, reply ? reply : "");
    delete result;
}

void TwMethodResultError(TwMethodResult* result, const char* message) {
    if (!result) return;
    result->answer(false, message ? message : "");
    delete result;
}

}  // extern "C"
