// The Linux host: starts the engine with the application library from the
// folder "data" beside the executable, registers the native plug-ins and
// runs the loop. The window appears once its first frame is ready.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "settings_store_plugin.h"
#include "tarnwick_engine.h"
#include "url_launcher_plugin.h"

namespace {

std::filesystem::path executableFolder(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path();
}

void showWindow(void* user) { TwViewControllerShowWindow(static_cast<TwViewController*>(user)); }

}  // namespace

int main(int argc, char** argv) {
    const auto data = executableFolder(argc > 0 ? argv[0] : "tarnwick") / "data";
    const std::string assets = data.string();
    const std::string icu = (data / "icudtl.dat").string();
    const std::string app = (data / "app.so").string();

    // Linux hands arguments over as bytes, which are UTF-8 on every desktop
    // that matters; the library does not use them anyway.
    std::vector<const char*> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    TwProject project{};
    project.assetsPath = assets.c_str();
    project.icuDataPath = icu.c_str();
    project.appLibraryPath = app.c_str();
    project.entrypoint = nullptr;
    project.argc = static_cast<int>(arguments.size());
    project.argv = arguments.data();

    TwEngine* engine = TwEngineCreate(&project);
    if (!engine) return 1;
    TwViewController* controller = TwViewControllerCreate(1280, 720, engine);
    if (!controller) return 1;

    SettingsStorePluginRegisterWithRegistrar(TwEngineGetRegistrarForPlugin(engine, kSettingsStorePluginName));
    UrlLauncherPluginRegisterWithRegistrar(TwEngineGetRegistrarForPlugin(engine, kUrlLauncherPluginName));

    TwEngineSetNextFrameCallback(engine, &showWindow, controller);
    TwViewControllerForceRedraw(controller);
    const int code = TwEngineRun(engine);
    TwViewControllerDestroy(controller);
    return code;
}
