// The Windows entry point: a console for diagnostics when one is at hand,
// COM for the dialogs, the window, and the message loop that also drives
// the engine.
#include <windows.h>
#include <objbase.h>

#include <io.h>

#include <cstdio>
#include <iostream>

#include "host_project.h"
#include "host_window.h"
#include "tarnwick_engine.h"

namespace {

// Started from a command prompt, the output goes to that prompt. Under a
// debugger without one, a console of our own makes the output visible.
void attachConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent()) return;
    if (!AllocConsole()) return;
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    TwEngineResyncOutputStreams();
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    attachConsole();
    // Single-threaded: the dialogs and the shell need an apartment, and the
    // host runs everything on this one thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    const HostProject project = HostProject::besideExecutable(L"data");
    int exitCode = 0;
    {
        HostWindow window(project);
        if (window.create(L"Tarnwick", {10, 10}, {1280, 720})) {
            window.setQuitOnClose(true);
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        } else {
            exitCode = 1;
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return exitCode;
}
