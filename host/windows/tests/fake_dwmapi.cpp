// Stands in for the system's dwmapi.dll in the tests, so that the title-bar
// attribute the host asks for can be read back from the test log.
#include <windows.h>

#include <string>

#include "test_log.h"

extern "C" __declspec(dllexport) HRESULT WINAPI DwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID value,
                                                                      DWORD size) {
    std::string line = "dwm attribute=" + std::to_string(attribute) + " size=" + std::to_string(size);
    if (value && size == sizeof(BOOL)) line += " value=" + std::to_string(*static_cast<const BOOL*>(value));
    testLog(line);
    return S_OK;
}
