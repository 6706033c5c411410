// Announces a change of Windows' colour set to every top-level window, as
// Windows does when the user switches between light and dark apps:
// WM_SETTINGCHANGE with the text "ImmersiveColorSet". The application test
// changes AppsUseLightTheme first, then runs this.
#include <windows.h>

int main() {
    DWORD_PTR ignored = 0;
    const LRESULT sent = SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                                             reinterpret_cast<LPARAM>(L"ImmersiveColorSet"), SMTO_ABORTIFHUNG,
                                             5000, &ignored);
    return sent != 0 ? 0 : 1;
}
