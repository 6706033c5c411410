#pragma once

// Process facts the tests need on every system they run on (Linux, and
// Windows under Wine).

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tarnwick::test_support {

inline unsigned long processId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

// The most memory this process has held at once, in MiB.
inline long peakRssMiB() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<long>(counters.PeakWorkingSetSize >> 20);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
#endif
}

// Hostile files are written by Python scripts. Where the tests cannot run
// Python themselves (a Windows build under Wine), the files are made
// beforehand into TARNWICK_HOSTILE_DIR/<name>.
inline std::string pregeneratedHostileFolder(const std::string& name) {
    const char* root = std::getenv("TARNWICK_HOSTILE_DIR");
    if (root == nullptr || *root == '\0') return {};
    return std::string(root) + "/" + name;
}

}  // namespace tarnwick::test_support
