// Win32Window and the argument conversion inside one process: the window
// class lives exactly as long as the last window object, a failed
// afterCreate leaves no window behind, WM_DESTROY ends the loop when asked,
// and the UTF-16 to UTF-8 conversion keeps its bound and its failure rule.
#include <windows.h>

#include <memory>
#include <string>

#include "check.h"
#include "host_project.h"
#include "win32_window.h"

namespace {

// Records what the base class's hooks see and lets a test choose the outcome of afterCreate. Calls
// made from the base destructor are not counted: the derived part is gone by then and the base
// version of beforeDestroy runs.
class TestWindow : public Win32Window {
public:
    explicit TestWindow(bool succeed = true) : succeed_(succeed) {}
    HWND seenInAfterCreate = nullptr;
    // Counts runs of the hook, not windows. create() runs the destroy steps before it makes
    // anything, so the count is already 1 after a successful create.
    int beforeDestroyCalls = 0;

protected:
    bool afterCreate() override {
        seenInAfterCreate = windowHandle();
        return succeed_;
    }
    void beforeDestroy() override { ++beforeDestroyCalls; }

private:
    bool succeed_;
};

// Asks Windows itself instead of the host's own flag, so the two cannot agree by mistake. The
// structure's size must be set before the call.
bool classRegistered() {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), Win32Window::className(), &info) != 0;
}

// Walks the object count through 0, 2, 1 and 0, then starts again with a third window. The class
// must follow the objects, not the native windows.
void classLifetime(Checks& checks) {
    checks.expect(Win32Window::activeWindowCount() == 0 && !classRegistered(), "no window, no class at start");
    auto first = std::make_unique<TestWindow>();
    auto second = std::make_unique<TestWindow>();
    checks.expect(Win32Window::activeWindowCount() == 2, "each object counts as an active window");
    checks.expect(first->create(L"first", {10, 10}, {300, 200}) && second->create(L"second", {20, 20}, {300, 200}),
                  "two windows created");
    checks.expect(first->seenInAfterCreate && first->seenInAfterCreate == first->windowHandle(),
                  "window handle recorded before afterCreate (bound on WM_NCCREATE)");
    checks.expect(!IsWindowVisible(first->windowHandle()), "created hidden");
    checks.expect(classRegistered(), "class registered");

    // Copied out because the object that holds the handle is about to be deleted.
    HWND firstHandle = first->windowHandle();
    first.reset();
    checks.expect(!IsWindow(firstHandle), "destructor destroys the native window");
    checks.expect(Win32Window::activeWindowCount() == 1 && classRegistered(), "class stays while a window object lives");
    second.reset();
    checks.expect(Win32Window::activeWindowCount() == 0 && !classRegistered(), "class unregistered with the last window");

    // And registered again for the next one.
    TestWindow third;
    checks.expect(third.create(L"third", {10, 10}, {300, 200}) && classRegistered(), "class registered again");
}

void failedAfterCreate(Checks& checks) {
    TestWindow window(false);
    const bool created = window.create(L"refused", {10, 10}, {300, 200});
    checks.expect(!created, "create reports a failed afterCreate");
    // The recorded handle shows that a real window existed during the hook. IsWindow then shows
    // that it is gone, and the object must have forgotten it too.
    checks.expect(window.seenInAfterCreate && !IsWindow(window.seenInAfterCreate) && !window.windowHandle(),
                  "the refused window is destroyed at once");
    // The count reaches 2 here, once at the start of create() and once when the window is refused,
    // so the check asks only for a minimum.
    checks.expect(window.beforeDestroyCalls >= 1, "beforeDestroy runs for the refused window");
}

void destroyAndQuit(Checks& checks) {
    TestWindow window;
    window.create(L"closing", {10, 10}, {300, 200});
    window.setQuitOnClose(true);
    // Taken after create() so that its own run of the hook is left out. DestroyWindow delivers
    // WM_DESTROY before it returns, which takes the count from 1 to 2.
    const int before = window.beforeDestroyCalls;
    DestroyWindow(window.windowHandle());
    MSG message{};
    // Removing the message matters: a WM_QUIT left in this thread's queue would make the later
    // check on the quiet window fail.
    const bool quit = PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && message.wParam == 0;
    checks.expect(quit, "WM_DESTROY posts WM_QUIT with code 0 when quitOnClose");
    checks.expect(!window.windowHandle() && window.beforeDestroyCalls == before + 1,
                  "WM_DESTROY clears the handle and runs the destroy steps");

    TestWindow quiet;
    quiet.create(L"quiet", {10, 10}, {300, 200});
    DestroyWindow(quiet.windowHandle());
    checks.expect(!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), "no WM_QUIT without quitOnClose");
}

void childFollowsSize(Checks& checks) {
    TestWindow window;
    window.create(L"parent", {10, 10}, {400, 300});
    // Starts as an ownerless popup, so that setChildContent has both a style to change and a
    // parent to set.
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    window.setChildContent(child);
    checks.expect(GetParent(child) == window.windowHandle() && (GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD) &&
                      !(GetWindowLongPtrW(child, GWL_STYLE) & WS_POPUP),
                  "child content reparented with the child style");
    // SWP_NOMOVE makes the two zeros irrelevant. The 640 by 480 is the outer size with frame and
    // title bar, so the child is compared with the measured client area and not with these
    // numbers.
    SetWindowPos(window.windowHandle(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT parent{}, inner{};
    GetClientRect(window.windowHandle(), &parent);
    GetClientRect(child, &inner);
    // Client rectangles start at 0,0, and this child has no border, so equal rectangles mean equal
    // sizes.
    checks.expect(EqualRect(&parent, &inner), "WM_SIZE sizes the child to the client area");
}

void conversion(Checks& checks) {
    struct Case {
        const char* name;
        std::wstring in;
        std::string out;
    };
    // One unpaired surrogate empties the whole result: a, 0xD800, b gives an empty string, not
    // "ab". Text that is too long is cut instead, so 40000 units come back as the first
    // kMaxArgumentUnits.
    const Case cases[] = {
        {"ASCII", L"plain", "plain"},
        {"two-byte", L"Zo\u00eb", "Zo\xc3\xab"},
        {"surrogate pair", L"\U0001F600", "\xf0\x9f\x98\x80"},
        {"unpaired high surrogate", std::wstring(L"a") + wchar_t(0xD800) + L"b", ""},
        {"lone low surrogate", std::wstring(1, wchar_t(0xDC00)), ""},
        {"empty", L"", ""},
        {"longer than the bound", std::wstring(40000, L'x'), std::string(kMaxArgumentUnits, 'x')},
    };
    for (const auto& c : cases) checks.expect(utf8FromUtf16(c.in.c_str()) == c.out, std::string("utf8: ") + c.name);
    checks.expect(utf8FromUtf16(nullptr).empty(), "utf8: null");
}

}  // namespace

// The tests run one after another on one thread and so share its message queue and the window
// class. Each leaves no window object behind for the next.
int main() {
    Checks checks;
    classLifetime(checks);
    failedAfterCreate(checks);
    destroyAndQuit(checks);
    childFollowsSize(checks);
    conversion(checks);
    return checks.finish();
}
