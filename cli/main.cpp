#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "outputs/output_files.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

std::string toUtf8(const wchar_t* text) {
    const int length = static_cast<int>(wcslen(text));
    if (length == 0) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

// The arguments as the user typed them, whatever the ANSI code page: main's
// argv would have turned every character outside it into '?'.
std::vector<std::string> utf8Arguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (wide == nullptr) return args;
    for (int i = 1; i < count; ++i) args.push_back(toUtf8(wide[i]));
    LocalFree(wide);
    return args;
}

// The console shows UTF-8 while the program runs, and gets its own code page
// back afterwards. The streams are binary so that output is byte for byte
// what the program writes (no CR added before each LF), and a list piped in
// arrives as its bytes.
class ConsoleScope {
public:
    ConsoleScope() : previous_(GetConsoleOutputCP()) {
        SetConsoleOutputCP(CP_UTF8);
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
    ~ConsoleScope() {
        std::cout.flush();
        std::cerr.flush();
        if (previous_ != 0) SetConsoleOutputCP(previous_);
    }
    ConsoleScope(const ConsoleScope&) = delete;
    ConsoleScope& operator=(const ConsoleScope&) = delete;

private:
    UINT previous_;
};

// Ctrl+C, Ctrl+Break or the console closing while outputs are written:
// the half-written files go, and the program ends as interrupted.
BOOL WINAPI onConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    tarnwick::removePartialOutputs();
    ExitProcess(130);
}

}  // namespace

int main() {
    ConsoleScope console;
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
    std::ios::sync_with_stdio(false);
    return tarnwick::cli::run(utf8Arguments(), std::cout, std::cerr);
}

#else

#include <csignal>
#include <unistd.h>

namespace {

// Interrupted (Ctrl+C) or told to stop while outputs are written: the
// half-written files go, and the status is the shell's for that signal.
extern "C" void onStopSignal(int signal) {
    tarnwick::removePartialOutputs();
    _exit(128 + signal);
}

}  // namespace

int main(int argc, char** argv) {
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    std::ios::sync_with_stdio(false);
    return tarnwick::cli::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}

#endif
