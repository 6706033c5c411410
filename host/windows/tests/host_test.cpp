// Drives tarnwick.exe (linked against the fake engine) as a user and the
// system would: starts it at several DPI and theme settings with awkward
// arguments, watches its window, sends it messages and closes it; then reads
// the fake engine's log. Also reads the executable's resources.
//
// Expects: the fake dwmapi.dll installed as the system's (the test script
// does that in its Wine prefix), tarnwick.exe and the DLLs beside this
// program.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "check.h"
#include "resource.h"
#include "test_log.h"

namespace {

// Checks the executable's resources first, then runs the program three times under different
// display settings and twice with a forced failure. A run sets the registry values, starts the
// process with launch, follows its window with watch, and waits for its end before reading the
// log, so that the log is complete. Much of the proof lies in the order of the log lines, which
// indexOf turns into comparable positions. The registry values and the log files are shared with
// the started process, so the runs must follow one another and not overlap.
constexpr wchar_t kHostClass[] = L"TARNWICK_HOST_WINDOW";
// The limit for a single wait: watch and waitForExit have 20 seconds each.
constexpr DWORD kTimeoutMs = 20000;
constexpr UINT kOfferedMessage = WM_APP + 7;    // the fake engine answers it with 4242
constexpr UINT kDpiChangeRequest = WM_APP + 8;  // the fake engine sends WM_DPICHANGED

std::wstring folderOfThisProgram() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text = path;
    // Keeps the trailing separator, so a file name can be appended directly: C:\t\host_test.exe
    // gives C:\t\. Without a separator, npos + 1 wraps to 0 and the result is empty.
    return text.substr(0, text.find_last_of(L"\\/") + 1);
}

// Quotes one argument so that CommandLineToArgvW gives it back unchanged.
std::wstring quoted(const std::wstring& argument) {
    // An empty argument must be quoted, or it would vanish from the command line. Backslashes
    // alone need no quotes, because they are special just before a quotation mark.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    // Backslashes are held back until the next character shows whether they must be doubled.
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quotation mark, n backslashes become 2n + 1: the pairs stand for the n, the odd
        // one escapes the mark. In --flag=a\"b the single backslash therefore becomes three.
        if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
        else out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// This process's environment with `changes` applied (an empty value removes).
std::vector<wchar_t> environmentWith(const std::map<std::wstring, std::wstring>& changes) {
    std::map<std::wstring, std::wstring> variables;
    wchar_t* block = GetEnvironmentStringsW();
    // The block is a run of terminated strings, closed by an empty one.
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
        std::wstring entry = p;
        // Searching from index 1 keeps the system's per-drive entries, whose names begin with an
        // equals sign: "=C:=C:\work" is split at index 3 into "=C:" and "C:\work".
        const size_t equals = entry.find(L'=', 1);
        if (equals != std::wstring::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    FreeEnvironmentStringsW(block);
    for (const auto& [name, value] : changes) {
        if (value.empty()) variables.erase(name);
        else variables[name] = value;
    }
    std::vector<wchar_t> out;
    for (const auto& [name, value] : variables) {
        const std::wstring entry = name + L"=" + value;
        out.insert(out.end(), entry.begin(), entry.end());
        out.push_back(L'\0');
    }
    // The extra terminator is the empty string that ends the block for CreateProcessW.
    out.push_back(L'\0');
    return out;
}

// A last line without a newline still counts, and a missing or empty file gives no lines, so the
// checks that look for a line then fail instead of crashing.
std::vector<std::string> readLines(const std::wstring& path) {
    std::vector<std::string> lines;
    const std::string text = readFileBytes(path);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Position of the first line that begins with the prefix, or -1. The match is tied to the start of
// the line, so "frame host-visible=0" does not find an "after-frame" line. Callers must test for
// -1 before using the result as an index.
int indexOf(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

int countOf(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "\n      " + l;
    return out;
}

std::string rectText(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Takes effect for a process started afterwards, so it is called before launch. The value stays in
// the user's registry after the run.
void setDpi(DWORD dpi) {
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi, sizeof(dpi));
}

constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void setLightTheme(int value) {  // -1: no value at all
    if (value < 0) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
        return;
    }
    const DWORD data = static_cast<DWORD>(value);
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_DWORD, &data, sizeof(data));
}

// The process handles are valid only if ok is true; closeHandles must then release them once.
struct Launched {
    PROCESS_INFORMATION process{};
    std::wstring log;
    bool ok = false;
};

Launched launch(const std::wstring& logName, const std::vector<std::wstring>& arguments,
                std::map<std::wstring, std::wstring> environment) {
    Launched run;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    run.log = std::wstring(temp) + L"tarnwick-host-" + logName + L".log";
    // Lines left from an earlier run under the same name would otherwise be read as this run's.
    DeleteFileW(run.log.c_str());
    environment[L"TARNWICK_TEST_LOG"] = run.log;
    wchar_t overrides[512] = {};
    GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides, 512);
    // Adds to the overrides already in force instead of replacing them: "a=b" becomes
    // "a=b;dwmapi=n". In Wine's notation n means the native DLL, here the fake one, in place of
    // the built-in.
    environment[L"WINEDLLOVERRIDES"] = std::wstring(overrides) + (overrides[0] ? L";" : L"") + L"dwmapi=n";

    const std::wstring exe = folderOfThisProgram() + L"tarnwick.exe";
    // The program's own name comes first, because the host drops the first piece of its command
    // line.
    std::wstring commandLine = quoted(exe);
    for (const auto& a : arguments) commandLine += L" " + quoted(a);
    auto block = environmentWith(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // CreateProcessW may write into the command line, so it needs the string's own buffer and not
    // a constant. The flag tells it that the environment block is UTF-16.
    run.ok = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                            block.data(), nullptr, &startup, &run.process);
    return run;
}

// firstSeenHidden is settled at the first sighting and not changed later; window keeps the last
// handle seen. If neither everVisible nor exited is set, the time ran out.
struct Sighting {
    HWND window = nullptr;
    bool firstSeenHidden = false;
    bool everVisible = false;
    bool exited = false;
};

// Carries the process id into the EnumWindows callback and the handle out of it, since a lambda
// passed as a plain function pointer cannot capture.
struct FindContext {
    DWORD pid;
    HWND found;
};

HWND hostWindowOf(DWORD pid) {
    FindContext context{pid, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* c = reinterpret_cast<FindContext*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t title[32] = {}, cls[64] = {};
            GetWindowTextW(window, title, 32);
            GetClassNameW(window, cls, 64);
            // The process id sorts out other programs' windows; title and class sort out further
            // windows of the same process.
            if (owner == c->pid && wcscmp(title, L"Tarnwick") == 0 && wcscmp(cls, kHostClass) == 0) {
                c->found = window;
                // FALSE ends the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&context));
    return context.found;
}

// Polls until the window is visible (or the process ends), noting whether it
// existed hidden first.
Sighting watch(const PROCESS_INFORMATION& process) {
    Sighting s;
    const DWORD start = GetTickCount();
    // The unsigned difference stays right even when the tick count wraps around to zero.
    while (GetTickCount() - start < kTimeoutMs) {
        if (HWND window = hostWindowOf(process.dwProcessId)) {
            const bool visible = IsWindowVisible(window);
            if (!s.window) s.firstSeenHidden = !visible;
            s.window = window;
            if (visible) {
                s.everVisible = true;
                return s;
            }
        }
        // Serves as the pause between polls as well as the exit test. At about 2 ms a round, the
        // hidden phase, which normalRun stretches to 700 ms, is hard to miss.
        if (WaitForSingleObject(process.hProcess, 2) == WAIT_OBJECT_0) {
            s.exited = true;
            return s;
        }
    }
    return s;
}

DWORD waitForExit(const PROCESS_INFORMATION& process) {
    if (WaitForSingleObject(process.hProcess, kTimeoutMs) != WAIT_OBJECT_0) {
        // A hung process is ended, and the second wait makes sure it is gone before its log is
        // read. The caller gets 98, which matches neither expected code, 0 or 1, so the run is
        // reported as failed.
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, kTimeoutMs);
        return 98;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
}

void closeHandles(Launched& run) {
    CloseHandle(run.process.hThread);
    CloseHandle(run.process.hProcess);
}

// Arguments the system splits and the host must hand over as UTF-8, byte for byte.
struct ArgumentCase {
    std::wstring argument;
    std::string utf8;
};
// The position in this list is the number in the log's "arg" lines. The expected UTF-8 is written
// out as bytes, so it does not depend on any conversion: U+00EB must arrive as C3 AB, and U+1F600,
// a surrogate pair in UTF-16, as the four bytes F0 9F 98 80.
const std::vector<ArgumentCase>& argumentCases() {
    static const std::vector<ArgumentCase> cases = {
        {L"two words", "two words"},
        {L"say \"hi\"", "say \"hi\""},
        {L"Zo\u00eb", "Zo\xc3\xab"},
        {L"\u65e5\u672c\u8a9e", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
        {L"\U0001F600", "\xf0\x9f\x98\x80"},
        {L"", ""},
        {L"C:\\Program Files\\", "C:\\Program Files\\"},
        {L"--flag=a\\\"b", "--flag=a\\\"b"},
    };
    return cases;
}

struct DisplayCase {
    const char* name;
    DWORD dpi;
    int lightTheme;  // -1: value absent
    RECT outer;      // expected window rectangle, physical pixels
};

// The settings are written before the start because the host reads them while creating its window.
// Checks made on the live window come first; those on the log follow once the process has ended.
// exerciseMessages adds the theme change and the DPI move.
void normalRun(Checks& checks, const DisplayCase& c, bool exerciseMessages) {
    const std::string n = std::string(c.name) + ": ";
    setDpi(c.dpi);
    setLightTheme(c.lightTheme);
    std::vector<std::wstring> arguments;
    for (const auto& a : argumentCases()) arguments.push_back(a.argument);
    std::wstring logName(c.name, c.name + std::strlen(c.name));
    // The delayed frame gives watch time to see the window while it is still hidden.
    Launched run = launch(logName, arguments, {{L"TARNWICK_FAKE_FRAME_MS", L"700"}});
    checks.expect(run.ok, n + "started");
    if (!run.ok) return;

    const Sighting seen = watch(run.process);
    checks.expect(seen.window && seen.firstSeenHidden, n + "window exists hidden before the first frame");
    checks.expect(seen.everVisible, n + "window shown after the first frame");
    // If the window never showed, no WM_CLOSE is sent either; waitForExit then ends the process
    // and the exit code check fails.
    if (seen.window && seen.everVisible) {
        RECT outer{};
        GetWindowRect(seen.window, &outer);
        checks.expect(EqualRect(&outer, &c.outer), n + "outer rectangle " + rectText(c.outer), rectText(outer));

        RECT client{}, view{};
        GetClientRect(seen.window, &client);
        // The first child is the embedded view; a null result fails the check below.
        HWND child = GetWindow(seen.window, GW_CHILD);
        if (child) GetClientRect(child, &view);
        checks.expect(child && (GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD) && EqualRect(&client, &view),
                      n + "view embedded as a child filling the client area", rectText(view) + " in " + rectText(client));

        // The answer is 4242 only if the host returns the engine's result unchanged.
        const LRESULT answer = SendMessageW(seen.window, kOfferedMessage, 0, 0);
        checks.expect(answer == 4242, n + "messages offered to the engine first", std::to_string(answer));
        // The fake engine leaves this message unhandled, so it reaches the host's own code, which
        // reloads the fonts; the log shows that later.
        SendMessageW(seen.window, WM_FONTCHANGE, 0, 0);

        if (exerciseMessages) {
            // The user switches the app theme while the window is open.
            setLightTheme(c.lightTheme == 0 ? 1 : 0);
            // Sent after the registry was changed, because the host reads the value again while
            // handling this message.
            SendMessageW(seen.window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
            // A move to a monitor with another scale: the suggested rectangle is taken.
            // (The fake engine sends WM_DPICHANGED with this rectangle from inside the process.)
            RECT suggested{40, 50, 40 + 1600, 50 + 900};
            // SendMessageW returns after the host has handled the inner WM_DPICHANGED, so the
            // rectangle can be read at once.
            SendMessageW(seen.window, kDpiChangeRequest, 0, 0);
            RECT moved{};
            GetWindowRect(seen.window, &moved);
            checks.expect(EqualRect(&moved, &suggested), n + "WM_DPICHANGED applies the suggested rectangle",
                          rectText(moved));
            RECT movedClient{}, movedView{};
            GetClientRect(seen.window, &movedClient);
            GetClientRect(child, &movedView);
            checks.expect(EqualRect(&movedClient, &movedView), n + "view follows the new client size",
                          rectText(movedView) + " in " + rectText(movedClient));
        }
        // Posted, not sent, so the close passes through the host's message loop and this program
        // does not wait inside it.
        PostMessageW(seen.window, WM_CLOSE, 0, 0);
    }
    const DWORD code = waitForExit(run.process);
    checks.expect(code == 0, n + "exit code 0 after the window is closed", std::to_string(code));
    closeHandles(run);

    const auto log = readLines(run.log);
    const std::string all = joined(log);
    // Position 0 means that the DPI was asked for before anything else was logged, the engine's
    // creation included.
    checks.expect(indexOf(log, "dpi " + std::to_string(c.dpi)) == 0, n + "scale taken from the monitor's DPI", all);
    checks.expect(indexOf(log, "engine-create") >= 0 && log[indexOf(log, "engine-create")].find("\\data\\app.so") !=
                                                            std::string::npos,
                  n + "engine started with data\\app.so beside the executable", all);
    // The count shows that no argument was added or lost; the loop then checks the bytes of each
    // one at its own position.
    bool argumentsOk = indexOf(log, "engine-create") >= 0 &&
                       log[indexOf(log, "engine-create")].find(" argc=" + std::to_string(argumentCases().size())) !=
                           std::string::npos;
    for (size_t i = 0; i < argumentCases().size(); ++i) {
        const std::string expected = "arg " + std::to_string(i) + " " + hexOf(argumentCases()[i].utf8);
        if (indexOf(log, expected) < 0) argumentsOk = false;
    }
    checks.expect(argumentsOk, n + "arguments arrive as UTF-8 (spaces, quotes, non-ASCII, empty)", all);

    const int settings = indexOf(log, "registrar SettingsStorePlugin");
    const int url = indexOf(log, "registrar UrlLauncherPlugin");
    checks.expect(settings >= 0 && url > settings && indexOf(log, "handler SettingsStorePlugin tarnwick/settings_store") >= 0 &&
                      indexOf(log, "handler UrlLauncherPlugin tarnwick/url_launcher") >= 0,
                  n + "settings store registered before the URL launcher", all);
    checks.expect(indexOf(log, "view-embedded child-style=1") >= 0 && indexOf(log, "view-focus") >= 0,
                  n + "view made a child and given the focus", all);

    const int frame = indexOf(log, "frame host-visible=0");
    const int shown = indexOf(log, "shown Tarnwick");
    // The lines must read frame, shown, after-frame: the window was hidden when the frame fired
    // and visible when the callback returned. The count rules out a second showing.
    checks.expect(frame >= 0 && shown > frame && countOf(log, "shown ") == 1 &&
                      indexOf(log, "after-frame host-visible=1") > shown,
                  n + "hidden until the first frame, shown by it, once", all);
    checks.expect(indexOf(log, "set-frame-callback") >= 0 && indexOf(log, "force-redraw") > indexOf(log, "set-frame-callback"),
                  n + "redraw forced after the frame callback is set", all);
    checks.expect(indexOf(log, "reload-fonts") >= 0, n + "WM_FONTCHANGE reloads the engine's fonts", all);

    const int dwm = indexOf(log, "dwm ");
    if (c.lightTheme < 0) {
        checks.expect(dwm < 0, n + "no theme value: title bar left alone", all);
    } else {
        // The stored value is inverted: AppsUseLightTheme 0 (dark) must give value=1, and 1 must
        // give value=0. The size is that of a BOOL.
        const std::string expected = std::string("dwm attribute=20 size=4 value=") + (c.lightTheme == 0 ? "1" : "0");
        // The attribute must be set before the window is shown, so the title bar does not appear
        // in the wrong colour first.
        checks.expect(dwm >= 0 && log[dwm] == expected && dwm < shown, n + "title bar: " + expected, all);
    }
    if (exerciseMessages && c.lightTheme >= 0) {
        const std::string flipped = std::string("dwm attribute=20 size=4 value=") + (c.lightTheme == 0 ? "0" : "1");
        std::vector<std::string> dwmLines;
        for (const auto& line : log)
            if (line.rfind("dwm ", 0) == 0) dwmLines.push_back(line);
        // Exactly two lines, one from the window's creation and one from the colour message; the
        // DPI move must add none. The run that starts dark logs value=1 and then value=0.
        checks.expect(dwmLines.size() == 2 && dwmLines[1] == flipped,
                      n + "colourisation change re-reads the theme: " + flipped, all);
    }
    const int destroyed = indexOf(log, "controller-destroy");
    // The controller's line must come first, because destroying the controller is what destroys
    // the engine.
    checks.expect(destroyed > shown && indexOf(log, "engine-destroy") > destroyed, n + "engine shut down on close", all);
}

// The failure word, "view" or "engine", serves as the value for the fake engine and as part of the
// log's name. Either one makes afterCreate return false, so the host must leave with code 1
// without a message loop.
void failedRun(Checks& checks, const char* name, const wchar_t* failure) {
    const std::string n = std::string(name) + ": ";
    setDpi(96);
    Launched run = launch(std::wstring(failure) + L"-fails", {}, {{L"TARNWICK_FAKE_ENGINE_FAIL", failure}});
    checks.expect(run.ok, n + "started");
    if (!run.ok) return;
    // Normally returns because the process ends. A window that exists but stays hidden until then
    // is allowed.
    const Sighting seen = watch(run.process);
    const DWORD code = waitForExit(run.process);
    closeHandles(run);
    checks.expect(code == 1, n + "exit code 1", std::to_string(code));
    const auto log = readLines(run.log);
    checks.expect(!seen.everVisible && countOf(log, "shown ") == 0, n + "no window ever shown", joined(log));
    // Registrars are requested after both the engine and the view exist, so neither failure may
    // log one.
    checks.expect(indexOf(log, "registrar ") < 0, n + "no plug-in registered", joined(log));
    // With "engine" there is nothing to release. With "view" the engine already exists and must be
    // destroyed after the failure.
    if (std::wstring(failure) == L"view")
        checks.expect(indexOf(log, "engine-destroy") > indexOf(log, "view-create failed"), n + "engine released",
                      joined(log));
}

void resources(Checks& checks) {
    const std::wstring exe = folderOfThisProgram() + L"tarnwick.exe";
    // Mapped as data: the program's code is not run and its imports are not loaded.
    HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    checks.expect(image != nullptr, "resources: tarnwick.exe opened");
    if (!image) return;

    // Copies the bytes, so the returned text does not depend on the image staying loaded. A
    // missing resource gives an empty text, which the callers' size tests and searches turn into
    // failed checks.
    auto resourceBytes = [&](LPCWSTR name, LPCWSTR type) {
        HRSRC found = FindResourceW(image, name, type);
        if (!found) return std::string();
        HGLOBAL loaded = LoadResource(image, found);
        return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(image, found));
    };

    // GRPICONDIR: reserved, type, count; then 14-byte entries.
    const std::string group = resourceBytes(MAKEINTRESOURCEW(IDI_APP_ICON), RT_GROUP_ICON);
    std::set<int> sizes;
    // Six bytes are the header alone; anything shorter fails both icon checks without being read.
    bool all32 = group.size() >= 6;
    bool imagesOk = all32;
    const auto* bytes = reinterpret_cast<const unsigned char*>(group.data());
    const int count = group.size() >= 6 ? bytes[4] | (bytes[5] << 8) : 0;
    // Stops at the count or at the last entry that lies wholly inside the data, whichever comes
    // first. Seven entries need 6 + 14 * 7 = 104 bytes.
    for (int i = 0; i < count && 6 + 14 * (i + 1) <= static_cast<int>(group.size()); ++i) {
        const unsigned char* e = bytes + 6 + 14 * i;
        // The width is a single byte, so 256 is stored as 0.
        const int width = e[0] == 0 ? 256 : e[0];
        sizes.insert(width);
        if ((e[6] | (e[7] << 8)) != 32) all32 = false;
        // The image itself: a 32-bit DIB, or a PNG with an alpha channel.
        const int id = e[12] | (e[13] << 8);
        const std::string icon = resourceBytes(MAKEINTRESOURCEW(id), RT_ICON);
        if (icon.size() > 26 && icon.compare(1, 3, "PNG") == 0) {
            // Byte 25 follows the 8-byte signature, chunk length and type (4 each), width and
            // height (4 each) and the bit depth (1). Colour type 6 is RGB with alpha.
            if (static_cast<unsigned char>(icon[25]) != 6) imagesOk = false;  // colour type RGBA
        } else if (icon.size() >= sizeof(BITMAPINFOHEADER)) {
            BITMAPINFOHEADER header;
            // Copied out because the resource bytes need not be aligned for the structure. The
            // height is not compared: in an icon it covers the colour image and the mask together.
            std::memcpy(&header, icon.data(), sizeof(header));
            if (header.biBitCount != 32 || header.biWidth != width) imagesOk = false;
        } else {
            imagesOk = false;
        }
    }
    // The set drops duplicates, so the count is checked as well: a second 32-pixel image would
    // leave the set unchanged but make the count 8.
    checks.expect(sizes == std::set<int>{16, 24, 32, 48, 64, 128, 256} && count == 7,
                  "resources: icon 101 has 16, 24, 32, 48, 64, 128 and 256 pixels", std::to_string(count) + " images");
    checks.expect(all32 && imagesOk, "resources: every icon image is 32-bit with alpha");

    // Type 24 is RT_MANIFEST, and id 1 is the manifest of an executable.
    const std::string manifest = resourceBytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    checks.expect(manifest.find("level=\"asInvoker\"") != std::string::npos &&
                      manifest.find(">PerMonitorV2<") != std::string::npos &&
                      manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos,
                  "resources: manifest asks for asInvoker, PerMonitorV2, Windows 10");
    FreeLibrary(image);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    std::vector<char> info(size);
    // A size of 0 means that the file has no version block. The rest is skipped, as there would be
    // nothing to query.
    if (!size || !GetFileVersionInfoW(exe.c_str(), 0, size, info.data())) {
        checks.expect(false, "resources: version block present");
        return;
    }
    const std::map<std::wstring, std::wstring> expected = {
        {L"ProductName", L"Tarnwick"},        {L"FileDescription", L"Tarnwick by korvane"},
        {L"CompanyName", L"korvane"},         {L"InternalName", L"tarnwick"},
        {L"OriginalFilename", L"tarnwick.exe"}, {L"FileVersion", L"1.0.1+2"},
        {L"ProductVersion", L"1.0.1+2"},
    };
    for (const auto& [key, value] : expected) {
        wchar_t* text = nullptr;
        UINT length = 0;
        // The folder name joins language and code page in hexadecimal: 0409 is US English, 04b0 is
        // Unicode.
        const std::wstring path = L"\\StringFileInfo\\040904b0\\" + key;
        // The text pointer leads into info, so the buffer must outlive its use; the next line
        // copies the text.
        const bool found = VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &length);
        const std::wstring got = found && text ? std::wstring(text) : L"(none)";
        checks.expect(got == value, "resources: " + utf8(key) + " = " + utf8(value), utf8(got));
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
    // Each half holds two 16-bit numbers: 0x00010000 is 1.0 and 0x00010002 is 1.2, together
    // 1.0.1.2. The text form of the same version is "1.0.1+2".
    checks.expect(fixed && fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0x00010002 &&
                      fixed->dwProductVersionMS == 0x00010000 && fixed->dwProductVersionLS == 0x00010002,
                  "resources: numeric file and product version 1.0.1.2");
}

}  // namespace

int main() {
    Checks checks;
    resources(checks);
    // At 144 DPI the scale is 1.5: position 10 becomes 15, and 1280 by 720 becomes 1920 by 1080.
    // This run starts with the dark theme and also exercises the messages.
    normalRun(checks, {"dpi144-dark", 144, 0, {15, 15, 15 + 1920, 15 + 1080}}, true);
    normalRun(checks, {"dpi96-light", 96, 1, {10, 10, 10 + 1280, 10 + 720}}, false);
    // At 120 DPI the scale is 1.25: 10 becomes 12.5 and is expected as 12, so the fraction is
    // dropped. The size comes out even, at 1600 by 900.
    normalRun(checks, {"dpi120-no-theme", 120, -1, {12, 12, 12 + 1600, 12 + 900}}, false);
    failedRun(checks, "no view", L"view");
    failedRun(checks, "no engine", L"engine");
    // Both values outlast this process, so it leaves 96 DPI and the light theme behind for
    // whatever runs next.
    setDpi(96);
    setLightTheme(1);
    return checks.finish();
}
