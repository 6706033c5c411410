/*
 * Starts an application library inside a Qt Quick view and carries calls between that library,
 * plug-ins and the host. A project becomes an engine, the engine gets a view, and the library's
 * entry point then receives a binding with pointers into both. Messages from the library are
 * looked up by channel in a table that plug-ins fill through registrars, and answers come back
 * through a heap-allocated result. One callback slot with a watcher object serves the wait for the
 * next frame. Platform hooks run at fixed points: after the application, the view and the library
 * start, and before a frame is awaited.
 */
#include "engine_shared.h"

#include "font_engine.h"
#include "tarnwick_app_abi.h"

#include <QLibrary>
#include <QTimer>
#include <QWindow>

namespace {

void sendMessage(void* context, const char* channel, const char* method, const char* argument, TwReplyCallback reply,
                 void* replyUser) {
    // The context is the engine pointer that TwViewControllerCreate put in the binding.
    auto* engine = static_cast<TwEngine*>(context);
    auto found = engine->channels.find(channel ? channel : "");
    if (found == engine->channels.end()) {
        reply(replyUser, 0, "no handler for this channel");
        return;
    }
    // Must outlive this call, because a handler may answer later; TwMethodResultSuccess or
    // TwMethodResultError deletes it.
    auto* result = new TwMethodResult;
    // The text belongs to the answering call's string, so a receiver that needs it after the reply
    // returns must copy it.
    result->answer = [reply, replyUser](bool ok, const std::string& text) { reply(replyUser, ok ? 1 : 0, text.c_str()); };
    found->second.handler(method ? method : "", argument ? argument : "", result, found->second.user);
}

}  // namespace

TwEngine::TwEngine() = default;
TwEngine::~TwEngine() = default;

void TwEngine::fireFrameCallback() {
    if (!frameCallback) return;
    // The slot is emptied before the call, so the callback can register the next one without it
    // being wiped afterwards.
    auto callback = frameCallback;
    auto* user = frameUser;
    frameCallback = nullptr;
    frameUser = nullptr;
    // Deleting the watcher from inside one of its own signals is not safe.
    if (frameWatch) frameWatch.release()->deleteLater();
    callback(user);
}

// The callback runs once, on the engine's thread and never inside Qt's own
// frame handling: frameSwapped may come from the render thread, and the
// host's routine shows windows. A view that is not exposed (a
// hidden window, or a view inside the host's still hidden window) cannot
// present a frame: there "next frame" means its content is loaded.
void TwEngine::armFrameCallback() {
    if (!frameCallback || !view) return;
    if (frameWatch) frameWatch.release()->deleteLater();
    frameWatch = std::make_unique<QObject>();
    QObject* watch = frameWatch.get();
    if (view->isExposed()) {
        // The watcher lives on the arming thread, so the queued connection brings a swap signalled
        // by the render thread back here.
        QObject::connect(view, &QQuickWindow::frameSwapped, watch, [this] { fireFrameCallback(); },
                         Qt::QueuedConnection);
        // Requests a frame, since an unchanged scene might otherwise produce no swap to wait for.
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
    // Pointers are taken only once the vector is complete: growth moves the strings, and a short
    // one may keep its characters inside the object.
    for (const auto& a : engine->arguments) engine->argumentPointers.push_back(a.c_str());

    if (!QCoreApplication::instance()) {
        // Qt sees only the program name; the host's arguments go to the library through the
        // binding instead.
        engine->qtArgv = {engine->programName.data(), nullptr};
        // Must precede the QApplication constructor, which reads the platform setting.
        tarnwick::engine::chooseFontEngine();
        engine->ownApplication = std::make_unique<QApplication>(engine->qtArgc, engine->qtArgv.data());
        tarnwick::engine::applicationCreated(*engine);
    }
    engine->qml = std::make_unique<QQmlEngine>();
    return engine.release();
}

TwViewController* TwViewControllerCreate(int width, int height, TwEngine* engine) {
    if (!engine) return nullptr;
    engine->view = new QQuickView(engine->qml.get(), nullptr);
    engine->view->setTitle(QStringLiteral("Tarnwick"));
    engine->view->setResizeMode(QQuickView::SizeRootObjectToView);
    tarnwick::engine::prepareView(*engine, width, height);

    QLibrary library(QString::fromUtf8(engine->appLibraryPath.c_str()));
    // The library registers QML types and resources for the life of the
    // process; unloading it would leave them dangling.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    auto entry = reinterpret_cast<TwAppEntryPoint>(library.resolve(engine->entrypoint.c_str()));
    if (!entry) {
        qWarning("tarnwick: cannot load %s: %s", engine->appLibraryPath.c_str(), qPrintable(library.errorString()));
        TwEngineDestroy(engine);
        return nullptr;
    }
    // The record lasts only for the entry call, while the strings and objects it points to last
    // until the engine is destroyed.
    TwAppBinding binding{};
    binding.abiVersion = TW_APP_ABI_VERSION;
    binding.qmlEngine = engine->qml.get();
    binding.view = engine->view.data();
    binding.assetsPath = engine->assetsPath.c_str();
    binding.argc = static_cast<int>(engine->argumentPointers.size());
    binding.argv = engine->argumentPointers.data();
    binding.channelContext = engine;
    binding.sendMessage = &sendMessage;
    // The platform hook runs only if the entry point returned 0.
    if (entry(&binding) != 0 || !tarnwick::engine::viewStarted(*engine)) {
        TwEngineDestroy(engine);
        return nullptr;
    }
    return new TwViewController{engine};
}

TwEngine* TwViewControllerGetEngine(TwViewController* controller) { return controller ? controller->engine : nullptr; }

// There is one slot, so a second call before the frame replaces the first callback, and null
// cancels it. The hook comes first because it can embed and show the view, which affects the
// exposure test in armFrameCallback.
void TwEngineSetNextFrameCallback(TwEngine* engine, TwFrameCallback callback, void* user) {
    if (!engine) return;
    engine->frameCallback = callback;
    engine->frameUser = user;
    tarnwick::engine::beforeFrame(*engine);
    engine->armFrameCallback();
}

void TwViewControllerForceRedraw(TwViewController* controller) {
    if (!controller || !controller->engine->view) return;
    tarnwick::engine::beforeFrame(*controller->engine);
    controller->engine->view->update();
    // A callback still pending is armed again under the view's present state; with none pending
    // this does nothing.
    controller->engine->armFrameCallback();
}

TwPluginRegistrar* TwEngineGetRegistrarForPlugin(TwEngine* engine, const char* pluginName) {
    if (!engine || !pluginName) return nullptr;
    auto& slot = engine->registrars[pluginName];
    if (!slot) slot.reset(new TwPluginRegistrar{engine, pluginName});
    return slot.get();
}

void TwViewControllerDestroy(TwViewController* controller) {
    if (!controller) return;
    TwEngineDestroy(controller->engine);
    delete controller;
}

// The order matters. The callback goes first so teardown cannot call the host. The view goes
// before its parent window, which would otherwise delete it as a child, and before the QML engine
// it uses. The application goes last because windows need it; one created elsewhere is not
// touched.
void TwEngineDestroy(TwEngine* engine) {
    if (!engine) return;
    engine->frameCallback = nullptr;
    engine->frameWatch.reset();
    delete engine->view.data();
    // A foreign window only wraps the host's window; deleting it leaves that alone.
    engine->hostWindow.reset();
    engine->qml.reset();
    engine->channels.clear();
    engine->registrars.clear();
    engine->ownApplication.reset();
    delete engine;
}

// Handlers are keyed by channel across the whole engine, not by registrar: a second registration
// replaces the first, and a null handler removes it.
void TwRegistrarSetMethodHandler(TwPluginRegistrar* registrar, const char* channel, TwMethodHandler handler,
                                 void* user) {
    if (!registrar || !channel) return;
    if (handler)
        registrar->engine->channels[channel] = TwEngine::Handler{handler, user};
    else
        registrar->engine->channels.erase(channel);
}

// A null reply arrives as ok 1 with empty text. The result is freed here, so the handler must drop
// its pointer.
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
