// The URL launcher's rules on every system: which addresses may be opened and
// the channel's one method. Starting the handler is url_launcher_posix.cpp's
// or url_launcher_win.cpp's.
#include "url_launcher_plugin.h"

#include <cctype>
#include <cstring>

#include "url_launcher_platform.h"

namespace tarnwick {

bool isLaunchableUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    // A host must follow the scheme; Windows reads a backslash as a slash.
    const char first = url[scheme.size()];
    if (first == '/' || first == '?' || first == '#' || first == '\\') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace tarnwick

namespace {

void handleMethod(const char* method, const char* argument, TwMethodResult* result, void*) {
    if (std::strcmp(method, "open") != 0) {
        TwMethodResultError(result, "unknown method");
        return;
    }
    const std::string error = tarnwick::launchUrl(argument, tarnwick::url_platform::defaultOpener());
    if (error.empty())
        TwMethodResultSuccess(result, "");
    else
        TwMethodResultError(result, error.c_str());
}

}  // namespace

extern "C" void UrlLauncherPluginRegisterWithRegistrar(TwPluginRegistrar* registrar) {
    TwRegistrarSetMethodHandler(registrar, kUrlLauncherChannel, &handleMethod, nullptr);
}
