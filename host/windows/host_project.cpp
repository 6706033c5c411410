/*
 * Builds the project a host starts from: paths inside a data folder beside the executable, and the
 * command line arguments as UTF-8.
 */
#include "host_project.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

// The first conversion call only measures, the second fills a string of that size. Null, empty or
// ill-formed UTF-16, such as a lone surrogate, gives an empty string.
std::string utf8FromUtf16(const wchar_t* text) {
    if (!text) return {};
    const int units = static_cast<int>(wcsnlen(text, kMaxArgumentUnits));
    if (units == 0) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, out.data(), bytes, nullptr, nullptr) != bytes)
        return {};
    return out;
}

std::vector<std::string> commandLineArgumentsUtf8() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return {};
    std::vector<std::string> out;
    // The first entry is the program name, which the library has no use for.
    for (int i = 1; i < count; ++i) out.push_back(utf8FromUtf16(arguments[i]));
    LocalFree(arguments);
    return out;
}

namespace {

// The folder of the running executable, so that "data" is found wherever the
// process was started from.
std::wstring executableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut, so the buffer doubles, 260 to
        // 520 and on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    // The trailing slash is kept because the caller appends the folder name directly.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace

HostProject HostProject::besideExecutable(const std::wstring& dataFolder) {
    const std::wstring data = executableFolder() + dataFolder;
    HostProject project;
    project.assetsPath = data;
    project.icuDataPath = data + L"\\icudtl.dat";
    project.appLibraryPath = data + L"\\app.so";
    project.commandLineArguments = commandLineArgumentsUtf8();
    return project;
}
