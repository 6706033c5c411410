// A top-level window bound to one C++ object, aware of the DPI of the
// monitor it opens on. Derived classes answer messages and add what they
// embed through the virtual operations.
#pragma once

#include <windows.h>

#include <string>

class Win32Window {
public:
    struct Point {
        unsigned int x;
        unsigned int y;
    };
    struct Size {
        unsigned int width;
        unsigned int height;
    };

    Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;
    virtual ~Win32Window();

    // Creates the native window, hidden, with origin and size in logical
    // pixels scaled to the DPI of the monitor nearest to the origin. False
    // when the window or afterCreate fails; nothing is left on screen then.
    bool create(const std::wstring& title, const Point& origin, const Size& size);

    // Destroys the native window, if any (a close by the user does the same).
    void destroy();

    HWND windowHandle() const { return windowHandle_; }
    HWND childContent() const { return childContent_; }

    // Makes `content` a child filling the client area.
    void setChildContent(HWND content);

    void setQuitOnClose(bool quitOnClose) { quitOnClose_ = quitOnClose; }
    bool quitOnClose() const { return quitOnClose_; }

    RECT clientArea() const;

    static int activeWindowCount();

    // The window class that every Win32Window uses, one fixed name per process.
    static const wchar_t* className();

protected:
    virtual LRESULT handleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool afterCreate();
    virtual void beforeDestroy();

    // Follows the user's app theme ("AppsUseLightTheme") in the title bar.
    void updateTitleBarTheme();

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static Win32Window* boundObject(HWND window);
    void runDestroySteps();

    bool quitOnClose_ = false;
    HWND windowHandle_ = nullptr;
    HWND childContent_ = nullptr;
};
