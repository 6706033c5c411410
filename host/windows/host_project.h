// What the host hands the engine: where the packaged files and the
// application library lie, and the command-line arguments.
#pragma once

#include <string>
#include <vector>

// Windows limits a command line to 32767 UTF-16 units, so no argument can be
// longer; the bound keeps a damaged argument array from being read past it.
inline constexpr size_t kMaxArgumentUnits = 32767;

struct HostProject {
    std::wstring assetsPath;      // the folder "data" beside the executable
    std::wstring icuDataPath;     // data\icudtl.dat
    std::wstring appLibraryPath;  // data\app.so
    std::string entrypoint;       // empty: the library's default entry point
    std::vector<std::string> commandLineArguments;

    // The project for the folder `dataFolder` beside the running executable,
    // with this process's arguments.
    static HostProject besideExecutable(const std::wstring& dataFolder = L"data");
};

// UTF-16 to UTF-8, reading at most kMaxArgumentUnits units. A text that is
// not valid UTF-16 (an unpaired surrogate) becomes an empty text.
std::string utf8FromUtf16(const wchar_t* text);

// The process's command line split by the system's rules, without the
// program name, each argument as UTF-8.
std::vector<std::string> commandLineArgumentsUtf8();
