// The Windows plug-ins under test: the settings store keeps texts across
// instances in an encrypted file that is replaced whole, and the URL
// launcher hands https addresses, and nothing else, to the scheme's handler.
// Expects the https handler of the test prefix to be url_recorder.exe.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check.h"
#include "settings_store_plugin.h"
#include "tarnwick_engine.h"
#include "url_launcher_plugin.h"

// Bound to the same engine DLL that hosts the plug-ins, so a call goes through the handlers they
// registered. The reply comes back in the caller's buffer, limited by replySize.
extern "C" __declspec(dllimport) int TwFakeEngineSend(TwEngine* engine, const char* channel, const char* method,
                                                      const char* argument, char* reply, size_t replySize);

namespace fs = std::filesystem;

namespace {

// The checks below expect status 1 for a call that succeeded and 0 for one that failed or was
// refused. The text is mainly there to explain a failed check.
struct Reply {
    int status;
    std::string text;
};

// Turns one channel call into a value. The buffer starts uninitialised and is read up to its first
// null character, so this relies on the engine terminating it whatever the status. An argument
// with an embedded null would be cut there, since only c_str() is passed.
Reply send(TwEngine* engine, const char* channel, const char* method, const std::string& argument) {
    char buffer[1024];
    const int status = TwFakeEngineSend(engine, channel, method, argument.c_str(), buffer, sizeof(buffer));
    return {status, buffer};
}

// Empties and recreates a folder below the user's temp path. Removal takes an error code, so a
// folder that is not there yet is no failure, while create_directories throws if it cannot do its
// work. The name is fixed, so two runs at the same time would delete each other's files.
fs::path freshFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    fs::path folder = fs::path(temp) / name;
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    return folder;
}

void settingsFile(Checks& checks) {
    const fs::path folder = freshFolder(L"tarnwick-settings-test");
    // Only the outer folder exists at this point. The first write can succeed only if the store
    // creates "nested" itself.
    const fs::path path = folder / L"nested" / L"settings.dat";
    const std::string secret = "Grüße aus Köln, 東京";

    tarnwick::SettingsFile writer(path);
    writer.write("qx.lang.v1", "de");
    writer.write("other.v1", secret);
    writer.write("qx.lang.v1", "ar");  // replaces, keeps the other key

    tarnwick::SettingsFile reader(path);  // a new instance: nothing cached
    // Comparing against an optional makes a missing key fail the check instead of throwing on
    // access.
    checks.expect(reader.read("qx.lang.v1") == std::optional<std::string>("ar"), "settings: rewritten key reads back");
    checks.expect(reader.read("other.v1") == std::optional<std::string>(secret), "settings: non-ASCII value round trip");
    checks.expect(!reader.read("absent.v1").has_value(), "settings: absent key reads as nothing");

    const std::string bytes = readFileBytes(path.wstring());
    checks.expect(!bytes.empty(), "settings: file written", utf8(path.wstring()));
    // The value is searched as ar with its closing quote, as JSON would hold it. The two letters
    // alone could turn up by chance among encrypted bytes much more easily.
    checks.expect(bytes.find("qx.lang.v1") == std::string::npos && bytes.find("ar\"") == std::string::npos &&
                      bytes.find("Grüße") == std::string::npos && bytes.find('{') != 0,
                  "settings: file is not plain text");

    // Anything beside settings.dat in its folder would be a remnant of replacing the file. Three
    // writes have run by now, and the first stray name is reported.
    std::vector<std::wstring> leftovers;
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        if (entry.path() != path) leftovers.push_back(entry.path().filename().wstring());
    checks.expect(leftovers.empty(), "settings: no temporary file left behind",
                  leftovers.empty() ? "" : utf8(leftovers.front()));

    // A damaged file is an error for a read (not an empty store) and is
    // replaced by the next write.
    {
        // Share mode 0 keeps everyone else out while the handle is open, so it has to be closed
        // before the reader tries the file.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        // The text is 19 bytes long: 10 for the key, 2 for the value, 4 quotes, 2 braces and a
        // colon. The terminating null is not written.
        WriteFile(file, "{\"qx.lang.v1\":\"fr\"}", 19, &written, nullptr);
        CloseHandle(file);
    }
    bool threw = false;
    try {
        (void)reader.read("qx.lang.v1");
    } catch (const std::exception&) {
        threw = true;
    }
    checks.expect(threw, "settings: a plain-text (foreign) file is refused on read");
    // The write has to get past content that the read just refused. The same reader then sees the
    // new value, so an earlier failure must not stick to the instance.
    writer.write("qx.lang.v1", "fr");
    checks.expect(reader.read("qx.lang.v1") == std::optional<std::string>("fr"), "settings: damaged file replaced");

    fs::remove_all(folder);
}

// Drives the store through the engine's channel. Registration comes first, as nothing would answer
// the calls otherwise. The plug-in uses its default path, so this works in the account's roaming
// folder, not in a scratch one, and removes nothing afterwards.
void settingsChannel(Checks& checks, TwEngine* engine) {
    SettingsStorePluginRegisterWithRegistrar(TwEngineGetRegistrarForPlugin(engine, kSettingsStorePluginName));
    // A write carries a JSON object with key and value, whereas a read takes the bare key as its
    // whole argument.
    auto written = send(engine, kSettingsStoreChannel, "write", R"({"key":"qx.lang.v1","value":"ur"})");
    checks.expect(written.status == 1, "settings channel: write", written.text);
    auto read = send(engine, kSettingsStoreChannel, "read", "qx.lang.v1");
    checks.expect(read.status == 1 && read.text == "ur", "settings channel: read", read.text);
    auto absent = send(engine, kSettingsStoreChannel, "read", "never.written.v1");
    checks.expect(absent.status == 0, "settings channel: absent key fails", absent.text);
    auto bad = send(engine, kSettingsStoreChannel, "write", "not json");
    checks.expect(bad.status == 0, "settings channel: malformed write fails", bad.text);
    auto unknown = send(engine, kSettingsStoreChannel, "erase", "qx.lang.v1");
    checks.expect(unknown.status == 0, "settings channel: unknown method fails", unknown.text);

    PWSTR appData = nullptr;
    SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &appData);
    // The path object copies the text, so the shell's buffer can be freed straight after. The
    // caller owns that buffer.
    const fs::path expected = fs::path(appData) / L"tarnwick" / L"settings.dat";
    CoTaskMemFree(appData);
    checks.expect(tarnwick::SettingsFile::defaultPath() == expected && fs::exists(expected),
                  "settings channel: file under %APPDATA%\\tarnwick", utf8(expected.wstring()));
}

// Tests the address rule directly first, then the channel with a real launch. The handler is a
// separate process that finds its output file through the same environment variable, so the record
// file is the only evidence of a launch.
void urlLauncher(Checks& checks, TwEngine* engine) {
    struct Case {
        const char* url;
        bool launchable;
    };
    const Case cases[] = {
        {"https://example.com/", true},
        {"HTTPS://example.com/download?v=1.0.1&os=win", true},
        {"http://example.com/", false},
        {"file:///C:/Windows/System32/calc.exe", false},
        {"C:\\Windows\\System32\\calc.exe", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"https://\\\\server\\share", false},
        {" https://example.com/", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"ms-settings:display", false},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Spells a newline as a backslash and an n, which keeps the check's label on one line.
        for (const char* p = c.url; *p; ++p) shown += *p == '\n' ? std::string("\\n") : std::string(1, *p);
        checks.expect(tarnwick::isLaunchableUrl(c.url) == c.launchable, "launchable? " + shown);
    }

    UrlLauncherPluginRegisterWithRegistrar(TwEngineGetRegistrarForPlugin(engine, kUrlLauncherPluginName));
    wchar_t record[MAX_PATH];
    if (!GetEnvironmentVariableW(L"TARNWICK_URL_RECORD", record, MAX_PATH)) {
        checks.expect(false, "url channel: TARNWICK_URL_RECORD is set");
        return;
    }
    // Clears the record of an earlier run, which would otherwise look like a launch. Failure is
    // ignored because the file is usually absent.
    DeleteFileW(record);

    for (const char* refused : {"http://example.com/", "file:///C:/Windows/win.ini", "notepad.exe"}) {
        auto reply = send(engine, kUrlLauncherChannel, "open", refused);
        checks.expect(reply.status == 0, std::string("url channel: refuses ") + refused, reply.text);
    }
    // A launched handler writes on its own time, so its file is looked for only after half a
    // second.
    Sleep(500);
    checks.expect(GetFileAttributesW(record) == INVALID_FILE_ATTRIBUTES, "url channel: nothing launched when refused");

    // Characters that a command shell would act on arrive untouched.
    const std::string address = "https://example.com/get?a=1&b=2|x^y%20z";
    auto reply = send(engine, kUrlLauncherChannel, "open", address);
    checks.expect(reply.status == 1, "url channel: https address accepted", reply.text);
    std::string recorded;
    // Waits up to 100 times 100 ms, about ten seconds, and stops at the first content. An empty
    // result counts as not yet written, because the recorder creates the file before it fills it.
    for (int i = 0; i < 100 && recorded.empty(); ++i) {
        Sleep(100);
        recorded = readFileBytes(record);
    }
    // The recorder ends each argument with a newline. One line therefore shows that the address
    // arrived as a single argument, while a split at a space or quote would give several.
    checks.expect(recorded == address + "\n", "url channel: handler received the address exactly", recorded);
}

}  // namespace

// The store is tested directly before any engine exists. The channel tests share one engine, which
// is destroyed after both, and the exit code comes from the collected checks.
int main() {
    Checks checks;
    settingsFile(checks);

    TwProject project{};
    project.appLibraryPath = "unused";
    TwEngine* engine = TwEngineCreate(&project);
    checks.expect(engine != nullptr, "fake engine created");
    if (engine) {
        settingsChannel(checks, engine);
        urlLauncher(checks, engine);
        TwEngineDestroy(engine);
    }
    return checks.finish();
}
