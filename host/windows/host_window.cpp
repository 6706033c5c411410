#include "host_window.h"

#include <string>
#include <vector>

#include "host_project.h"
#include "settings_store_plugin.h"
#include "url_launcher_plugin.h"

HostWindow::HostWindow(const HostProject& project) : project_(project) {}

HostWindow::~HostWindow() { viewController_.reset(); }

bool HostWindow::afterCreate() {
    if (!Win32Window::afterCreate()) return false;

    // The engine takes UTF-8; these texts live until TwEngineCreate has copied them.
    const std::string assets = utf8FromUtf16(project_.assetsPath.c_str());
    const std::string icuData = utf8FromUtf16(project_.icuDataPath.c_str());
    const std::string appLibrary = utf8FromUtf16(project_.appLibraryPath.c_str());
    std::vector<const char*> arguments;
    for (const auto& argument : project_.commandLineArguments) arguments.push_back(argument.c_str());

    TwProject project{};
    project.assetsPath = assets.c_str();
    project.icuDataPath = icuData.c_str();
    project.appLibraryPath = appLibrary.c_str();
    project.entrypoint = project_.entrypoint.empty() ? nullptr : project_.entrypoint.c_str();
    project.argc = static_cast<int>(arguments.size());
    project.argv = arguments.data();

    TwEngine* engine = TwEngineCreate(&project);
    if (!engine) return false;
    const RECT area = clientArea();
    // The view controller takes over the engine, and destroys it on failure.
    viewController_.reset(TwViewControllerCreate(area.right - area.left, area.bottom - area.top, engine));
    if (!viewController_) return false;
    engine = TwViewControllerGetEngine(viewController_.get());
    HWND view = static_cast<HWND>(TwViewGetNativeWindow(viewController_.get()));
    if (!engine || !view) return false;

    // The settings store first: the library reads the stored language before
    // anything else, the URL launcher only on a user's click.
    SettingsStorePluginRegisterWithRegistrar(TwEngineGetRegistrarForPlugin(engine, kSettingsStorePluginName));
    UrlLauncherPluginRegisterWithRegistrar(TwEngineGetRegistrarForPlugin(engine, kUrlLauncherPluginName));

    setChildContent(view);

    TwEngineSetNextFrameCallback(engine, &HostWindow::showOnFirstFrame, this);
    // The first frame may already be done, and would then never call back.
    TwViewControllerForceRedraw(viewController_.get());
    return true;
}

void HostWindow::showOnFirstFrame(void* self) {
    auto* window = static_cast<HostWindow*>(self);
    if (HWND handle = window->windowHandle()) ShowWindow(handle, SW_SHOWNORMAL);
}

void HostWindow::beforeDestroy() { viewController_.reset(); }

LRESULT HostWindow::handleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (viewController_) {
        intptr_t result = 0;
        if (TwViewControllerHandleTopLevelWindowMessage(viewController_.get(), window, message, wparam, lparam,
                                                        &result))
            return result;
    }
    if (message == WM_FONTCHANGE && viewController_) {
        if (TwEngine* engine = TwViewControllerGetEngine(viewController_.get())) TwEngineReloadSystemFonts(engine);
    }
    return Win32Window::handleWindowMessage(window, message, wparam, lparam);
}
