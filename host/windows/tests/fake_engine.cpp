// A stand-in for the engine DLL, plain Win32, with the engine's exports. It
// records every call in the test log and behaves as the host relies on the
// real one to: a view window the host embeds, a first frame shortly after a
// callback is set. TARNWICK_FAKE_ENGINE_FAIL=engine or =view makes the
// corresponding creation fail; TARNWICK_FAKE_FRAME_MS delays the frame.
#include "tarnwick_engine.h"

#include <windows.h>
#include <shellscalingapi.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "test_log.h"

// Keeps a small chain of ownership: the controller owns the engine, and the engine owns its
// registrars, its channel table and its view window. The host creates the engine, then the
// controller, embeds the view and sets a frame callback, which a timer on the view fires once. A
// method result travels from TwFakeEngineSend through the registered handler to one of the two
// answer functions, which frees it. Log lines mark the steps, so that their order can be checked
// afterwards.
struct TwMethodResult {
    std::function<void(bool, const std::string&)> answer;
};

// The engine pointer leads back to the owner and must not be freed through the registrar, which
// dies with its engine.
struct TwPluginRegistrar {
    TwEngine* engine;
    std::string name;
};

struct TwEngine {
    struct Handler {
        TwMethodHandler handler;
        void* user;
    };
    // Callers get bare pointers to these registrars, valid until the engine is deleted.
    std::map<std::string, std::unique_ptr<TwPluginRegistrar>> registrars;
    std::map<std::string, Handler> channels;
    // Null means that no frame is awaited. fireFrame clears it, so one registration gives one
    // call.
    TwFrameCallback frameCallback = nullptr;
    void* frameUser = nullptr;
    HWND view = nullptr;
};

struct TwViewController {
    TwEngine* engine;
};

namespace {

constexpr wchar_t kViewClass[] = L"TarnwickFakeView";
constexpr UINT_PTR kFrameTimer = 1;

// Gives an empty text for a variable that is unset, empty or longer than 63 characters: for a
// buffer that is too small the system returns the size needed, at least 65 here, which the length
// test catches. Cutting each unit to a char suits plain ASCII values such as "view" or "700".
std::string environment(const wchar_t* name) {
    wchar_t value[64];
    const DWORD length = GetEnvironmentVariableW(name, value, 64);
    if (length == 0 || length >= 64) return {};
    std::string out;
    for (DWORD i = 0; i < length; ++i) out += static_cast<char>(value[i]);
    return out;
}

// Logs every top-level window of this thread that becomes visible, so a
// test can tell whether the host ever showed its window, and when.
LRESULT CALLBACK watchShows(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION) {
        const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
        // A nonzero wParam means the window is being shown, not hidden. The parent test leaves out
        // the view, which is a child by the time it is shown.
        if (message->message == WM_SHOWWINDOW && message->wParam && !GetParent(message->hwnd)) {
            wchar_t title[64] = {};
            GetWindowTextW(message->hwnd, title, 64);
            std::string narrow;
            for (const wchar_t* c = title; *c; ++c) narrow += *c < 128 ? static_cast<char>(*c) : '?';
            testLog("shown " + narrow);
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

void fireFrame(TwEngine* engine) {
    if (!engine->frameCallback) return;
    // Copied and cleared before the call, so that a callback may register the next one without
    // having it wiped afterwards.
    auto callback = engine->frameCallback;
    void* user = engine->frameUser;
    engine->frameCallback = nullptr;
    // Once the view is embedded, its root is the host's window. The log lines before and after the
    // call tell whether the callback itself made that window visible.
    HWND top = GetAncestor(engine->view, GA_ROOT);
    testLog(std::string("frame host-visible=") + (top && IsWindowVisible(top) ? "1" : "0"));
    callback(user);
    testLog(std::string("after-frame host-visible=") + (top && IsWindowVisible(top) ? "1" : "0"));
}

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Null while the window is being created, because the pointer is stored after CreateWindowExW
    // returns; hence the engine test under WM_TIMER.
    auto* engine = reinterpret_cast<TwEngine*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_TIMER:
        if (wparam == kFrameTimer && engine) {
            // A window timer repeats until it is killed, and one frame is wanted.
            KillTimer(window, kFrameTimer);
            fireFrame(engine);
        }
        return 0;
    case WM_SETFOCUS:
        testLog("view-focus");
        return 0;
    case WM_SIZE:
        testLog("view-size " + std::to_string(LOWORD(lparam)) + "x" + std::to_string(HIWORD(lparam)));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also validates the area; without it Windows would keep sending WM_PAINT.
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(RGB(0x06, 0x81, 0xAE));
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void armFrame(TwEngine* engine) {
    if (!engine || !engine->view || !engine->frameCallback) return;
    const std::string delay = environment(L"TARNWICK_FAKE_FRAME_MS");
    // Setting a timer with the same window and id replaces the running one. The calls from
    // TwEngineSetNextFrameCallback and TwViewControllerForceRedraw therefore end in a single
    // frame, by default 200 ms after the later call.
    SetTimer(engine->view, kFrameTimer, delay.empty() ? 200u : static_cast<UINT>(std::atoi(delay.c_str())), nullptr);
}

}  // namespace

extern "C" {

TwEngine* TwEngineCreate(const TwProject* project) {
    // Static, so the hook is installed on the first call alone. It covers the calling thread,
    // which must be the one that owns the host's window for its showing to be logged.
    static HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &watchShows, nullptr, GetCurrentThreadId());
    (void)hook;
    auto text = [](const char* s) { return s ? std::string(s) : std::string("(null)"); };
    testLog("engine-create assets=" + text(project->assetsPath) + " icu=" + text(project->icuDataPath) +
            " app=" + text(project->appLibraryPath) + " entry=" + text(project->entrypoint) +
            " argc=" + std::to_string(project->argc));
    for (int i = 0; i < project->argc; ++i) testLog("arg " + std::to_string(i) + " " + hexOf(project->argv[i]));
    if (environment(L"TARNWICK_FAKE_ENGINE_FAIL") == "engine") {
        testLog("engine-create failed");
        return nullptr;
    }
    return new TwEngine;
}

TwViewController* TwViewControllerCreate(int width, int height, TwEngine* engine) {
    testLog("view-create " + std::to_string(width) + "x" + std::to_string(height));
    if (!engine) return nullptr;
    if (environment(L"TARNWICK_FAKE_ENGINE_FAIL") == "view") {
        testLog("view-create failed");
        // The engine was handed over with this call, so the failure path has to destroy it; the
        // host does not.
        TwEngineDestroy(engine);
        return nullptr;
    }
    static bool registered = false;
    // A class name can be registered once per process, while controllers may be created
    // repeatedly.
    if (!registered) {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = &viewProcedure;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.lpszClassName = kViewClass;
        RegisterClassW(&viewClass);
        registered = true;
    }
    // Like a toolkit's own window: top-level and hidden until the host embeds it.
    engine->view = CreateWindowExW(0, kViewClass, L"fake view", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(engine->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine));
    return new TwViewController{engine};
}

TwEngine* TwViewControllerGetEngine(TwViewController* controller) { return controller ? controller->engine : nullptr; }

void* TwViewGetNativeWindow(TwViewController* controller) {
    return controller ? controller->engine->view : nullptr;
}

bool TwViewControllerHandleTopLevelWindowMessage(TwViewController* controller, void* window, unsigned int message,
                                                 uintptr_t, intptr_t, intptr_t* result) {
    if (!controller) return false;
    // WM_DPICHANGED carries a pointer, which no other process can send; the
    // test asks for it with this message and the fake sends it from inside.
    if (message == WM_APP + 8) {
        // The rectangle may live on the stack because SendMessageW returns after the message is
        // handled. The host offers the inner WM_DPICHANGED to this function too; it matches
        // neither test message, gets false, and so falls through to the host's own handling.
        RECT suggested{40, 50, 40 + 1600, 50 + 900};
        SendMessageW(static_cast<HWND>(window), WM_DPICHANGED, MAKEWPARAM(120, 120),
                     reinterpret_cast<LPARAM>(&suggested));
        *result = 1;
        return true;
    }
    // A message the tests send to check that the engine is offered messages
    // first and that its answer is the host's answer.
    if (message == WM_APP + 7) {
        testLog("offered WM_APP+7");
        *result = 4242;
        return true;
    }
    return false;
}

void TwEngineReloadSystemFonts(TwEngine*) { testLog("reload-fonts"); }

void TwEngineSetNextFrameCallback(TwEngine* engine, TwFrameCallback callback, void* user) {
    testLog("set-frame-callback");
    if (!engine) return;
    engine->frameCallback = callback;
    engine->frameUser = user;
    armFrame(engine);
}

void TwViewControllerForceRedraw(TwViewController* controller) {
    testLog("force-redraw");
    if (!controller) return;
    TwEngine* engine = controller->engine;
    // Embedded by now: the view may show inside its (still hidden) parent.
    if (engine->view && GetParent(engine->view)) {
        const bool child = (GetWindowLongPtrW(engine->view, GWL_STYLE) & WS_CHILD) != 0;
        testLog(std::string("view-embedded child-style=") + (child ? "1" : "0"));
        // SW_SHOWNA shows the view without activating it. Nothing appears on screen while the
        // parent is hidden.
        ShowWindow(engine->view, SW_SHOWNA);
    }
    InvalidateRect(engine->view, nullptr, FALSE);
    armFrame(engine);
}

TwPluginRegistrar* TwEngineGetRegistrarForPlugin(TwEngine* engine, const char* pluginName) {
    testLog(std::string("registrar ") + (pluginName ? pluginName : "(null)"));
    if (!engine || !pluginName) return nullptr;
    // A new name gets an empty slot that the next line fills; asking again for the same name
    // returns the same registrar.
    auto& slot = engine->registrars[pluginName];
    if (!slot) slot.reset(new TwPluginRegistrar{engine, pluginName});
    return slot.get();
}

unsigned int TwGetDpiForMonitor(void* monitor) {
    UINT x = 96, y = 96;
    // Falls back to 96, the unscaled DPI, when the monitor cannot be queried.
    if (FAILED(GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y))) x = 96;
    testLog("dpi " + std::to_string(x));
    return x;
}

void TwEngineResyncOutputStreams(void) { testLog("resync-output"); }

void TwViewControllerDestroy(TwViewController* controller) {
    testLog("controller-destroy");
    if (!controller) return;
    TwEngineDestroy(controller->engine);
    delete controller;
}

void TwEngineDestroy(TwEngine* engine) {
    testLog("engine-destroy");
    if (!engine) return;
    // The window goes first, since its procedure may still read the engine pointer while it is
    // being destroyed.
    if (engine->view) DestroyWindow(engine->view);
    delete engine;
}

void TwViewControllerShowWindow(TwViewController*) { testLog("show-window (Linux only)"); }

int TwEngineRun(TwEngine*) {
    testLog("run (Linux only)");
    return 1;
}

void TwRegistrarSetMethodHandler(TwPluginRegistrar* registrar, const char* channel, TwMethodHandler handler,
                                 void* user) {
    testLog(std::string("handler ") + (registrar ? registrar->name : "(null)") + " " + (channel ? channel : "(null)"));
    if (!registrar || !channel) return;
    // Channels are keyed by name alone, so a later handler replaces an earlier one even if it
    // comes from another registrar. A null handler removes the channel.
    if (handler)
        registrar->engine->channels[channel] = TwEngine::Handler{handler, user};
    else
        registrar->engine->channels.erase(channel);
}

// Frees the result, so a handler must answer it once, with either success or error, and not touch
// it afterwards.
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

// Test-only: what the application's side of a channel does. Returns 1 and the
// reply, 0 and the failure, or -1 when no handler answered synchronously.
__declspec(dllexport) int TwFakeEngineSend(TwEngine* engine, const char* channel, const char* method,
                                           const char* argument, char* reply, size_t replySize) {
    auto found = engine->channels.find(channel);
    if (found == engine->channels.end()) return -1;
    // Stays -1 if the handler returns without having answered.
    int status = -1;
    std::string text;
    auto* result = new TwMethodResult;
    result->answer = [&](bool ok, const std::string& answer) {
        status = ok ? 1 : 0;
        text = answer;
    };
    found->second.handler(method, argument, result, found->second.user);
    if (replySize > 0) {
        // Leaves room for the terminator: a reply of 8 characters with replySize 8 is cut to 7.
        // The test for zero above keeps the subtraction from wrapping.
        const size_t n = text.size() < replySize - 1 ? text.size() : replySize - 1;
        text.copy(reply, n);
        reply[n] = '\0';
    }
    return status;
}

}  // extern "C"
