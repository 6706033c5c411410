// What the engine is on every system: the QApplication it may own, the QML
// engine, the view, the application library's binding, plug-in channels and
// the next-frame callback. engine_shared.cpp implements the interface calls
// that are the same everywhere; engine_qt.cpp (a top-level window) and
// engine_win.cpp (a child of the host's window) implement the rest and the
// platform hooks below.
#pragma once

#include "tarnwick_engine.h"

#include <QApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWindow;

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
    // Windows: the host's top-level window as Qt sees it, once the view is
    // embedded in it. Unused elsewhere.
    std::unique_ptr<QWindow> hostWindow;
    std::map<std::string, std::unique_ptr<TwPluginRegistrar>> registrars;
    std::map<std::string, Handler> channels;

    TwFrameCallback frameCallback = nullptr;
    void* frameUser = nullptr;
    std::unique_ptr<QObject> frameWatch;  // owns the connections of one wait for a frame

    TwEngine();
    ~TwEngine();
    void armFrameCallback();
    void fireFrameCallback();
};

struct TwViewController {
    TwEngine* engine = nullptr;
};

namespace tarnwick::engine {

// Platform hooks, each implemented once per system.
// After the engine made its own QApplication.
void applicationCreated(TwEngine& engine);
// The new view's flags and size; `width` and `height` are physical pixels.
void prepareView(TwEngine& engine, int width, int height);
// After the application library started in the view; false fails creation.
bool viewStarted(TwEngine& engine);
// Before the engine waits for or asks for a frame.
void beforeFrame(TwEngine& engine);

}  // namespace tarnwick::engine
