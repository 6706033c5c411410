/* The UI engine as the host sees it: a small C interface over Qt, so that a
 * host built with another compiler (MinGW on Windows) can drive it. Every
 * call must be made on the thread that created the engine. */
#ifndef TARNWICK_ENGINE_H
#define TARNWICK_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(TARNWICK_ENGINE_BUILD)
#    define TW_ENGINE_EXPORT __declspec(dllexport)
#  else
#    define TW_ENGINE_EXPORT __declspec(dllimport)
#  endif
#else
#  define TW_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TwEngine TwEngine;
typedef struct TwViewController TwViewController;
typedef struct TwPluginRegistrar TwPluginRegistrar;
typedef struct TwMethodResult TwMethodResult;

/* What the engine starts with. Paths are UTF-8 (the host converts once). */
typedef struct TwProject {
    const char* assetsPath;     /* folder with the packaged files ("data") */
    const char* icuDataPath;    /* unused by the Qt engine; kept for the host's layout */
    const char* appLibraryPath; /* the application library ("data/app.so") */
    const char* entrypoint;     /* NULL or "": the library's default entry point */
    int argc;                   /* arguments after the program name */
    const char* const* argv;
} TwProject;

/* Creates the engine; NULL on failure. The project is copied. */
TW_ENGINE_EXPORT TwEngine* TwEngineCreate(const TwProject* project);

/* Creates the view (client size in physical pixels) and starts the
 * application library in it. Takes over the engine; NULL on failure, in
 * which case the engine has been destroyed. */
TW_ENGINE_EXPORT TwViewController* TwViewControllerCreate(int width, int height, TwEngine* engine);

TW_ENGINE_EXPORT TwEngine* TwViewControllerGetEngine(TwViewController* controller);

/* The view's native window: an HWND on Windows, the X11/Wayland window id
 * of the top-level QQuickWindow on Linux. */
TW_ENGINE_EXPORT void* TwViewGetNativeWindow(TwViewController* controller);

/* Offers a message of the host's top-level window to the engine. Returns
 * true and fills `result` when the engine handled it. Linux: never handled. */
TW_ENGINE_EXPORT bool TwViewControllerHandleTopLevelWindowMessage(TwViewController* controller, void* window,
                                                                  unsigned int message, uintptr_t wparam,
                                                                  intptr_t lparam, intptr_t* result);

TW_ENGINE_EXPORT void TwEngineReloadSystemFonts(TwEngine* engine);

/* Runs `callback` once, when the next frame is ready. A view that is not
 * on screen cannot draw, so for a hidden view "ready" means its content is
 * loaded and laid out; for a visible one it means the frame was presented. */
typedef void (*TwFrameCallback)(void* user);
TW_ENGINE_EXPORT void TwEngineSetNextFrameCallback(TwEngine* engine, TwFrameCallback callback, void* user);

TW_ENGINE_EXPORT void TwViewControllerForceRedraw(TwViewController* controller);

/* The registrar that a plug-in's registration routine receives. Owned by
 * the engine; the same name gives the same registrar. */
TW_ENGINE_EXPORT TwPluginRegistrar* TwEngineGetRegistrarForPlugin(TwEngine* engine, const char* pluginName);

/* The DPI of a monitor (96 means 100 %): an HMONITOR on Windows, a QScreen*
 * on Linux; NULL means the primary screen. */
TW_ENGINE_EXPORT unsigned int TwGetDpiForMonitor(void* monitor);

/* Makes the engine's output follow a console the host attached late. */
TW_ENGINE_EXPORT void TwEngineResyncOutputStreams(void);

TW_ENGINE_EXPORT void TwViewControllerDestroy(TwViewController* controller);
TW_ENGINE_EXPORT void TwEngineDestroy(TwEngine* engine);

/* Linux: the view is the top-level window; the host shows it (normally,
 * not maximised) once the first frame is ready. */
TW_ENGINE_EXPORT void TwViewControllerShowWindow(TwViewController* controller);

/* Linux: shows nothing by itself; runs the event loop until the last
 * window closes and returns the exit code. */
TW_ENGINE_EXPORT int TwEngineRun(TwEngine* engine);

/* ---- Plug-in channels: a string method and a string argument in, a
 * string reply or a failure out. ---- */

/* `result` must be answered exactly once, now or later, with one of the
 * two calls below; the engine frees it then. */
typedef void (*TwMethodHandler)(const char* method, const char* argument, TwMethodResult* result, void* user);
TW_ENGINE_EXPORT void TwRegistrarSetMethodHandler(TwPluginRegistrar* registrar, const char* channel,
                                                  TwMethodHandler handler, void* user);
TW_ENGINE_EXPORT void TwMethodResultSuccess(TwMethodResult* result, const char* reply);
TW_ENGINE_EXPORT void TwMethodResultError(TwMethodResult* result, const char* message);

#ifdef __cplusplus
}
#endif

#endif
