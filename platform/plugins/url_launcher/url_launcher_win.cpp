// The URL launcher on Windows: an https address goes to the shell's handler
// for the https scheme (the default browser). ShellExecuteW receives the
// address as the "file" to open, never as part of a command line, so no
// shell ever parses it.
#ifdef _WIN32

#include "url_launcher_plugin.h"

#include <windows.h>
#include <shellapi.h>

#include <cctype>
#include <cstring>
#include <string>

namespace tarnwick {

bool isLaunchableUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    // A host must follow the scheme.
    const char first = url[scheme.size()];
    if (first == '/' || first == '?' || first == '#' || first == '\\') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

// `program` names an opener on systems that start one; Windows asks the
// shell for the scheme's handler instead.
std::string launchUrl(std::string_view url, const std::string& /*program*/) {
    if (!isLaunchableUrl(url)) return "only https addresses are opened";
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, url.data(), static_cast<int>(url.size()),
                                          nullptr, 0);
    if (units <= 0) return "the address is not valid UTF-8";
    std::wstring address(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, url.data(), static_cast<int>(url.size()), address.data(),
                        units);
    const auto code = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Values up to 32 are errors; anything above means the handler was started.
    if (code <= 32) return "cannot open the address (error " + std::to_string(code) + ")";
    return {};
}

}  // namespace tarnwick

namespace {

void handleMethod(const char* method, const char* argument, TwMethodResult* result, void*) {
    if (std::strcmp(method, "open") != 0) {
        TwMethodResultError(result, "unknown method");
        return;
    }
    const std::string error = tarnwick::launchUrl(argument);
    if (error.empty())
        TwMethodResultSuccess(result, "");
    else
        TwMethodResultError(result, error.c_str());
}

}  // namespace

extern "C" void UrlLauncherPluginRegisterWithRegistrar(TwPluginRegistrar* registrar) {
    TwRegistrarSetMethodHandler(registrar, kUrlLauncherChannel, &handleMethod, nullptr);
}

#endif  // _WIN32
