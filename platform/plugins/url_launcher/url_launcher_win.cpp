// The URL launcher on Windows: an https address goes to the shell's handler
// for the https scheme (the default browser). ShellExecuteW receives the
// address as the "file" to open, never as part of a command line, so no
// shell ever parses it.
#ifdef _WIN32

#include "url_launcher_plugin.h"
#include "url_launcher_platform.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace tarnwick {

std::string url_platform::defaultOpener() { return {}; }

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

#endif  // _WIN32
