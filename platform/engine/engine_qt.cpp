// The engine where the view is a top-level window of its own (Linux): Qt
// runs its own event loop and sees every event of the window itself.
#include "engine_shared.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

namespace tarnwick::engine {

void applicationCreated(TwEngine&) {
    // Wayland compositors match the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(TARNWICK_APP_ID));
}

void prepareView(TwEngine& engine, int width, int height) { engine.view->resize(width, height); }

bool viewStarted(TwEngine&) { return true; }

void beforeFrame(TwEngine&) {}

}  // namespace tarnwick::engine

extern "C" {

void* TwViewGetNativeWindow(TwViewController* controller) {
    if (!controller || !controller->engine->view) return nullptr;
    return reinterpret_cast<void*>(controller->engine->view->winId());
}

bool TwViewControllerHandleTopLevelWindowMessage(TwViewController*, void*, unsigned int, uintptr_t, intptr_t,
                                                 intptr_t*) {
    // The view is the top-level window and Qt sees its events itself.
    return false;
}

void TwEngineReloadSystemFonts(TwEngine*) {
    // Fontconfig notices new fonts on its own; only the application fonts
    // we added would need reloading, and they do not change.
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

void TwViewControllerShowWindow(TwViewController* controller) {
    if (!controller || !controller->engine->view) return;
    controller->engine->view->showNormal();
    controller->engine->view->requestActivate();
}

int TwEngineRun(TwEngine* engine) {
    if (!engine || !QCoreApplication::instance()) return 1;
    return QCoreApplication::exec();
}

}  // extern "C"
