// A minimal check list for the Windows test programs: each failed check is
// printed with its reason, and the program ends with "N passed, N failed".
#pragma once

#include <cstdio>
#include <string>

// Counts and prints check results, and supplies the text and file helpers that the reports need. A
// failed expect does not stop the program, so a caller whose next steps depend on the result must
// return by itself; finish turns the counts into the exit code.
class Checks {
public:
    void expect(bool ok, const std::string& name, const std::string& detail = {}) {
        if (ok) {
            ++passed_;
            std::printf("ok   %s\n", name.c_str());
        } else {
            ++failed_;
            std::printf("FAIL %s%s%s\n", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
        }
        // Flushed line by line, so the results so far survive a later crash or hang.
        std::fflush(stdout);
    }

    int finish() const {
        std::printf("%d passed, %d failed\n", passed_, failed_);
        std::fflush(stdout);
        return failed_ == 0 ? 0 : 1;
    }

private:
    int passed_ = 0;
    int failed_ = 0;
};

inline std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    // The first call measures and the second fills; the explicit length keeps a terminator out of
    // the result.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), bytes, nullptr, nullptr);
    return out;
}

inline std::string readFileBytes(const std::wstring& path) {
    // Full sharing lets a file be read while another process has it open for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}
