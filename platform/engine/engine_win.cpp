// The engine on Windows: the Qt engine of engine_qt.cpp with the view
// embedded in the host's window. The host makes the view's HWND a child of
// its top-level window and drives Qt from its own message loop; the engine
// tells Qt about the new parent, passes on the broadcasts that only reach
// top-level windows, and reports the first frame.
//
// Built instead of engine_qt.cpp when the engine targets Windows. Nothing
// here has been compiled yet: no Qt for Windows is available where it was
// written (see the README).
#ifdef _WIN32

#include "tarnwick_engine.h"
#include "tarnwick_app_abi.h"

#include <windows.h>
#include <shellscalingapi.h>

#include <QApplication>
#include <QLibrary>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <iostream>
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
    // The host's top-level window as Qt sees it, once the host has embedded the view.
    std::unique_ptr<QWindow> hostWindow;
    std::map<std::string, std::unique_ptr<TwPluginRegistrar>> registrars;
    std::map<std::string, Handler> channels;

    TwFrameCallback frameCallback = nullptr;
    void* frameUser = nullptr;
    QMetaObject::Connection frameSwapped;
    QMetaObject::Connection statusChanged;

    HWND viewWindow() const { return view ? reinterpret_cast<HWND>(view->winId()) : nullptr; }
    void adoptHostParent();
    void armFrameCallback();
    void disarmFrameCallback();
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

// Broadcasts that Windows sends to top-level windows only. Once embedded,
// Qt has no top-level window of its own, so it would miss a change of the
// colour scheme, the system colours or the screens without these.
bool isTopLevelBroadcast(unsigned int message) {
    switch (message) {
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
        return true;
    }
    return false;
}

}  // namespace

// The host reparents the view's HWND behind Qt's back (SetParent). Qt must
// learn it, or it keeps treating the view as a top-level window: wrong
// coordinates, its own activation, a frame on show. Wrapping the host's
// window as a foreign QWindow and parenting the view to it does that; only
// then is the view shown, inside the still hidden host window.
void TwEngine::adoptHostParent() {
    if (hostWindow || !view) return;
    HWND self = viewWindow();
    // GetParent would name the owner of a popup; the real parent is wanted.
    HWND parent = self ? GetAncestor(self, GA_PARENT) : nullptr;
    if (!parent || parent == GetDesktopWindow()) return;
    hostWindow.reset(QWindow::fromWinId(reinterpret_cast<WId>(parent)));
    if (!hostWindow) return;
    view->setParent(hostWindow.get());
    // Qt would move the native window back to the geometry it last knew;
    // give it the host's client area, in Qt's device-independent pixels.
    RECT client{};
    GetClientRect(parent, &client);
    const qreal ratio = view->devicePixelRatio() > 0 ? view->devicePixelRatio() : 1.0;
    view->setGeometry(0, 0, qRound((client.right - client.left) / ratio), qRound((client.bottom - client.top) / ratio));
    view->show();
}

void TwEngine::disarmFrameCallback() {
    QObject::disconnect(frameSwapped);
    QObject::disconnect(statusChanged);
}

void TwEngine::fireFrameCallback() {
    if (!frameCallback) return;
    disarmFrameCallback();
    auto callback = frameCallback;
    auto* user = frameUser;
    frameCallback = nullptr;
    frameUser = nullptr;
    callback(user);
}

// The callback runs once, on this (the host's) thread: after the first frame
// is presented when the view is on screen. A view inside a hidden host window
// is never exposed and cannot present a frame, so there "next frame" means
// its content is loaded (the host shows the window then, which exposes the
// view and draws the frame).
void TwEngine::armFrameCallback() {
    if (!frameCallback || !view) return;
    disarmFrameCallback();
    // Emitted on the render thread with the threaded render loop: queued so
    // the host's routine runs on its own thread.
    frameSwapped = QObject::connect(
        view, &QQuickWindow::frameSwapped, view, [this] { fireFrameCallback(); }, Qt::QueuedConnection);
    if (view->isExposed()) {
        view->update();
        return;
    }
    if (view->status() == QQuickView::Ready && view->rootObject()) {
        QTimer::singleShot(0, view, [this] { fireFrameCallback(); });
        return;
    }
    statusChanged = QObject::connect(view, &QQuickView::statusChanged, view, [this](QQuickView::Status status) {
        if (status == QQuickView::Ready) QTimer::singleShot(0, view, [this] { fireFrameCallback(); });
    });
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
        // The host's manifest already made the process per-monitor aware;
        // Qt keeps that awareness and scales by each monitor's DPI.
        engine->qtArgv = {engine->programName.data(), nullptr};
        engine->ownApplication = std::make_unique<QApplication>(engine->qtArgc, engine->qtArgv.data());
        // The host's message loop, not QApplication::exec, drives Qt; the
        // last window closing is the host's business.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    engine->qml = std::make_unique<QQmlEngine>();
    return engine.release();
}

TwViewController* TwViewControllerCreate(int width, int height, TwEngine* engine) {
    if (!engine) return nullptr;
    engine->view = new QQuickView(engine->qml.get(), nullptr);
    engine->view->setTitle(QStringLiteral("Tarnwick"));
    // No frame of its own: it becomes the client area of the host's window.
    engine->view->setFlags(Qt::FramelessWindowHint);
    engine->view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Physical pixels in, device-independent pixels for Qt.
    const qreal ratio = engine->view->devicePixelRatio() > 0 ? engine->view->devicePixelRatio() : 1.0;
    engine->view->resize(qRound(width / ratio), qRound(height / ratio));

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
    // The native window must exist before the host asks for it; it stays
    // hidden until the host has embedded it.
    engine->view->create();
    if (!engine->viewWindow()) {
        TwEngineDestroy(engine);
        return nullptr;
    }
    return new TwViewController{engine};
}

TwEngine* TwViewControllerGetEngine(TwViewController* controller) { return controller ? controller->engine : nullptr; }

void* TwViewGetNativeWindow(TwViewController* controller) {
    if (!controller || !controller->engine->view) return nullptr;
    return controller->engine->viewWindow();
}

bool TwViewControllerHandleTopLevelWindowMessage(TwViewController* controller, void* window, unsigned int message,
                                                 uintptr_t wparam, intptr_t lparam, intptr_t* result) {
    (void)window;
    (void)result;
    if (!controller) return false;
    TwEngine* engine = controller->engine;
    engine->adoptHostParent();
    if (isTopLevelBroadcast(message)) {
        if (HWND view = engine->viewWindow()) SendMessageW(view, message, static_cast<WPARAM>(wparam), lparam);
    }
    // Qt only listens; the host's own handling of every message goes on.
    return false;
}

void TwEngineReloadSystemFonts(TwEngine* engine) {
    // WM_FONTCHANGE is broadcast to top-level windows; Qt re-reads the
    // system fonts when one of its windows receives it.
    if (engine && engine->view) {
        if (HWND view = engine->viewWindow()) SendMessageW(view, WM_FONTCHANGE, 0, 0);
    }
}

void TwEngineSetNextFrameCallback(TwEngine* engine, TwFrameCallback callback, void* user) {
    if (!engine) return;
    engine->frameCallback = callback;
    engine->frameUser = user;
    engine->adoptHostParent();
    engine->armFrameCallback();
}

void TwViewControllerForceRedraw(TwViewController* controller) {
    if (!controller || !controller->engine->view) return;
    controller->engine->adoptHostParent();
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
    HMONITOR target = static_cast<HMONITOR>(monitor);
    if (!target) target = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    UINT dpiX = 96, dpiY = 96;
    if (SUCCEEDED(GetDpiForMonitor(target, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) && dpiX > 0) return dpiX;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned int>(dpi) : 96;
}

void TwEngineResyncOutputStreams(void) {
    // This DLL has its own C runtime, whose streams were bound when no
    // console existed; bind them to the console the host attached since.
    // A stream already bound (redirected by the parent) is left alone; an
    // unbound one has a negative descriptor in a GUI process.
    if (!GetConsoleWindow()) return;
    FILE* reopened = nullptr;
    if (_fileno(stdout) < 0) freopen_s(&reopened, "CONOUT$", "w", stdout);
    if (_fileno(stderr) < 0) freopen_s(&reopened, "CONOUT$", "w", stderr);
    std::ios::sync_with_stdio();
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
    engine->disarmFrameCallback();
    delete engine->view.data();
    // A foreign window only wraps the host's HWND; deleting it leaves that alone.
    engine->hostWindow.reset();
    engine->qml.reset();
    engine->channels.clear();
    engine->registrars.clear();
    engine->ownApplication.reset();
    delete engine;
}

void TwViewControllerShowWindow(TwViewController*) {
    // The host shows its own window on Windows; the view follows it.
}

int TwEngineRun(TwEngine*) {
    // The host runs the message loop on Windows.
    return 1;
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

#endif  // _WIN32
