// The engine on Windows: the view is embedded in the host's window. The host
// makes the view's HWND a child of its top-level window and drives Qt from
// its own message loop; the engine tells Qt about the new parent, passes on
// the broadcasts that only reach top-level windows, and reports the first
// frame.
#ifdef _WIN32

#include "engine_shared.h"

#include <windows.h>
#include <shellscalingapi.h>

#include <QWindow>

#include <cstdio>
#include <iostream>

namespace {

HWND viewWindow(const TwEngine& engine) { return engine.view ? reinterpret_cast<HWND>(engine.view->winId()) : nullptr; }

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

// The host reparents the view's HWND behind Qt's back (SetParent). Qt must
// learn it, or it keeps treating the view as a top-level window: wrong
// coordinates, its own activation, a frame on show. Wrapping the host's
// window as a foreign QWindow and parenting the view to it does that; only
// then is the view shown, inside the still hidden host window.
void adoptHostParent(TwEngine& engine) {
    if (engine.hostWindow || !engine.view) return;
    HWND self = viewWindow(engine);
    // GetParent would name the owner of a popup; the real parent is wanted.
    HWND parent = self ? GetAncestor(self, GA_PARENT) : nullptr;
    if (!parent || parent == GetDesktopWindow()) return;
    engine.hostWindow.reset(QWindow::fromWinId(reinterpret_cast<WId>(parent)));
    if (!engine.hostWindow) return;
    engine.view->setParent(engine.hostWindow.get());
    // Qt would move the native window back to the geometry it last knew;
    // give it the host's client area, in Qt's device-independent pixels.
    RECT client{};
    GetClientRect(parent, &client);
    const qreal ratio = engine.view->devicePixelRatio() > 0 ? engine.view->devicePixelRatio() : 1.0;
    engine.view->setGeometry(0, 0, qRound((client.right - client.left) / ratio),
                             qRound((client.bottom - client.top) / ratio));
    engine.view->show();
}

}  // namespace

namespace tarnwick::engine {

void applicationCreated(TwEngine&) {
    // The host's message loop, not QApplication::exec, drives Qt; the last
    // window closing is the host's business. The host's manifest already made
    // the process per-monitor aware; Qt keeps that and scales per monitor.
    QApplication::setQuitOnLastWindowClosed(false);
}

void prepareView(TwEngine& engine, int width, int height) {
    // No frame of its own: it becomes the client area of the host's window.
    engine.view->setFlags(Qt::FramelessWindowHint);
    // Physical pixels in, device-independent pixels for Qt.
    const qreal ratio = engine.view->devicePixelRatio() > 0 ? engine.view->devicePixelRatio() : 1.0;
    engine.view->resize(qRound(width / ratio), qRound(height / ratio));
}

bool viewStarted(TwEngine& engine) {
    // The native window must exist before the host asks for it; it stays
    // hidden until the host has embedded it.
    engine.view->create();
    return viewWindow(engine) != nullptr;
}

void beforeFrame(TwEngine& engine) { adoptHostParent(engine); }

}  // namespace tarnwick::engine

extern "C" {

void* TwViewGetNativeWindow(TwViewController* controller) {
    if (!controller || !controller->engine->view) return nullptr;
    return viewWindow(*controller->engine);
}

bool TwViewControllerHandleTopLevelWindowMessage(TwViewController* controller, void* window, unsigned int message,
                                                 uintptr_t wparam, intptr_t lparam, intptr_t* result) {
    (void)window;
    (void)result;
    if (!controller) return false;
    TwEngine* engine = controller->engine;
    adoptHostParent(*engine);
    if (isTopLevelBroadcast(message)) {
        if (HWND view = viewWindow(*engine)) SendMessageW(view, message, static_cast<WPARAM>(wparam), lparam);
    }
    // Qt only listens; the host's own handling of every message goes on.
    return false;
}

void TwEngineReloadSystemFonts(TwEngine* engine) {
    // WM_FONTCHANGE is broadcast to top-level windows; Qt re-reads the
    // system fonts when one of its windows receives it.
    if (engine && engine->view) {
        if (HWND view = viewWindow(*engine)) SendMessageW(view, WM_FONTCHANGE, 0, 0);
    }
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

void TwViewControllerShowWindow(TwViewController*) {
    // The host shows its own window on Windows; the view follows it.
}

int TwEngineRun(TwEngine*) {
    // The host runs the message loop on Windows.
    return 1;
}

}  // extern "C"

#endif  // _WIN32
