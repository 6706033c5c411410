/*
 * Ties a native top-level window to a C++ object and keeps the two lifetimes in step. create()
 * registers the shared class when needed and passes the object to Windows, windowProcedure binds
 * it to the handle on WM_NCCREATE, and later messages go to handleWindowMessage until the binding
 * is cleared. Closing, refusal, destruction and a repeated create() all pass through
 * runDestroySteps, which can run more than once for a window. The object count and the class flag
 * are plain globals without a lock, so window objects belong on one thread.
 */
#include "win32_window.h"

#include "resource.h"
#include "tarnwick_engine.h"

namespace {

constexpr wchar_t kWindowClassName[] = L"TARNWICK_HOST_WINDOW";
constexpr UINT kDefaultDpi = 96;

// The documented value since Windows 10 20H1; earlier builds used 19 and
// simply reject 20, which leaves the default title bar.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

// Counts living objects, whether or not they have a native window. The class may go only when this
// reaches zero.
int gActiveWindowCount = 0;
bool gClassRegistered = false;

// Harmless to repeat, since the flag turns later calls into nothing. Windows refuses to unregister
// a class that still has windows, so the last one must be destroyed before this runs.
void unregisterWindowClass() {
    if (!gClassRegistered) return;
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    gClassRegistered = false;
}

// Absent before Windows 10 1607; looked up so that the host still starts there.
void enableNonClientDpiScaling(HWND window) {
    using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return;
    // The step through void* avoids compiler warnings about casting between unrelated function
    // types.
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable) enable(window);
}

// dwmapi is loaded from the system folder only, never from beside the
// executable, so that a planted copy in a download folder is never run.
using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
DwmSetWindowAttributeFn dwmSetWindowAttribute() {
    // Looked up once, on first use, and a failure is remembered as null as well. The library stays
    // loaded because the cached pointer refers into it.
    static DwmSetWindowAttributeFn function = [] {
        HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!dwm) return DwmSetWindowAttributeFn{};
        return reinterpret_cast<DwmSetWindowAttributeFn>(
            reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    }();
    return function;
}

}  // namespace

Win32Window::Win32Window() { ++gActiveWindowCount; }

// The count drops first, so that the destroy steps of the last object find zero and unregister the
// class. The call to beforeDestroy made from here reaches only the base version, because the
// derived part is already destructed.
Win32Window::~Win32Window() {
    --gActiveWindowCount;
    runDestroySteps();
}

int Win32Window::activeWindowCount() { return gActiveWindowCount; }

const wchar_t* Win32Window::className() { return kWindowClassName; }

// Makes the window hidden and returns false if registration, creation or afterCreate fails. Origin
// and size are given in units of 96 DPI.
bool Win32Window::create(const std::wstring& title, const Point& origin, const Size& size) {
    // A second create() on the same object replaces its window instead of losing track of the old
    // one.
    runDestroySteps();

    if (!gClassRegistered) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = &Win32Window::windowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
        windowClass.hbrBackground = nullptr;  // the view paints every pixel
        windowClass.lpszClassName = kWindowClassName;
        // The flag is still false on failure, so a later create() tries the registration again.
        if (!RegisterClassExW(&windowClass)) return false;
        gClassRegistered = true;
    }

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // The unscaled origin picks the monitor, whose DPI then scales position and size. At 144 DPI
    // the factor is 1.5, so an origin of 10 becomes 15 and a width of 300 becomes 450; fractions
    // are cut off.
    const double scale = static_cast<double>(TwGetDpiForMonitor(monitor)) / kDefaultDpi;
    auto scaled = [scale](unsigned int value) { return static_cast<int>(value * scale); };

    // The last argument reaches windowProcedure in the WM_NCCREATE data. windowHandle_ is set
    // there, during this call, which is why the returned handle is only tested.
    HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, scaled(origin.x),
                                  scaled(origin.y), scaled(size.width), scaled(size.height), nullptr, nullptr,
                                  GetModuleHandleW(nullptr), this);
    if (!window) return false;

    updateTitleBarTheme();
    if (!afterCreate()) {
        // Never shown: the window goes before the user could see it.
        runDestroySteps();
        return false;
    }
    return true;
}

void Win32Window::destroy() { runDestroySteps(); }

// The hook runs first, while a window being destroyed from here still exists. It runs even without
// a window and again on later calls, so an override must tolerate repeats.
void Win32Window::runDestroySteps() {
    beforeDestroy();
    if (windowHandle_) {
        HWND window = windowHandle_;
        windowHandle_ = nullptr;
        childContent_ = nullptr;
        // Unbound first: a window destroyed by its own object must not call
        // back into that object, which may be half destructed.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    // Has an effect only in the destructor of the last object. In create() and destroy() the
    // object itself still counts.
    if (gActiveWindowCount == 0) unregisterWindowClass();
}

// Gives null before WM_NCCREATE has bound an object and again after teardown has cleared the slot.
// Such messages get default handling.
Win32Window* Win32Window::boundObject(HWND window) {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Being noexcept, it ends the process if an exception escapes, rather than letting it unwind
// through the system's calling code.
LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* object = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        enableNonClientDpiScaling(window);
        object->windowHandle_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (Win32Window* object = boundObject(window)) return object->handleWindowMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::handleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        // Cleared before the destroy steps, which would otherwise call DestroyWindow on a window
        // that is already being destroyed.
        windowHandle_ = nullptr;
        childContent_ = nullptr;
        // Unbound so that the messages still to come go to default handling.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        runDestroySteps();
        if (quitOnClose_) PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        // Windows supplies a rectangle already fitted to the new DPI, so nothing is scaled here.
        // The change of size brings a WM_SIZE, which refits the child.
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE:
        // WM_SIZE also arrives while the window is being created, before there is a child to fit.
        if (childContent_) {
            const RECT area = clientArea();
            MoveWindow(childContent_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        }
        return 0;

    case WM_ACTIVATE:
        if (childContent_) SetFocus(childContent_);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        updateTitleBarTheme();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::afterCreate() { return true; }

void Win32Window::beforeDestroy() {}

// Null only makes the window forget its child. The content is also laid out and focused here,
// because the next WM_SIZE may be long in coming.
void Win32Window::setChildContent(HWND content) {
    childContent_ = content;
    if (!content || !windowHandle_) return;
    // SetParent leaves the style alone: a former top-level window must be
    // made a child first, or it keeps behaving as a popup of the desktop.
    LONG_PTR style = GetWindowLongPtrW(content, GWL_STYLE);
    style &= ~static_cast<LONG_PTR>(WS_POPUP | WS_OVERLAPPEDWINDOW);
    SetWindowLongPtrW(content, GWL_STYLE, style | WS_CHILD);
    SetParent(content, windowHandle_);
    const RECT area = clientArea();
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(content);
}

// Without a window the result is an empty rectangle.
RECT Win32Window::clientArea() const {
    RECT area{};
    if (windowHandle_) GetClientRect(windowHandle_, &area);
    return area;
}

// Reads the user's setting each time, so it also serves as the reaction to a colour change. A
// value of 0 means dark. If the value or the DWM function is missing, the title bar stays as it
// is.
void Win32Window::updateTitleBarTheme() {
    if (!windowHandle_) return;
    DWORD light = 0;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &light,
                     &size) != ERROR_SUCCESS)
        return;
    auto setAttribute = dwmSetWindowAttribute();
    if (!setAttribute) return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    setAttribute(windowHandle_, kDwmUseImmersiveDarkMode, &dark, sizeof(dark));
}
