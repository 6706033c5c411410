// The application's window: a Win32Window that starts the engine's view in
// its client area and shows itself once the view has a frame.
#pragma once

#include <memory>

#include "host_project.h"
#include "tarnwick_engine.h"
#include "win32_window.h"

class HostWindow : public Win32Window {
public:
    explicit HostWindow(const HostProject& project);
    ~HostWindow() override;

protected:
    LRESULT handleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool afterCreate() override;
    void beforeDestroy() override;

private:
    struct ViewControllerDeleter {
        void operator()(TwViewController* controller) const { TwViewControllerDestroy(controller); }
    };

    static void showOnFirstFrame(void* self);

    HostProject project_;
    // Owns the engine; released (shutting the engine down) before the window goes.
    std::unique_ptr<TwViewController, ViewControllerDeleter> viewController_;
};
