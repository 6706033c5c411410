// The settings store on Windows: the JSON text kept in %APPDATA%\tarnwick,
// encrypted for the current user with DPAPI.
#ifdef _WIN32

#include "settings_store_plugin.h"
#include "settings_store_platform.h"

#include <windows.h>
#include <dpapi.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <wincrypt.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarnwick {

namespace {

// Mixed into the encryption so that another program of the same user cannot
// decrypt the file by handing it to DPAPI blindly.
constexpr char kEntropy[] = "tarnwick.settings.v1";

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + " (error " + std::to_string(GetLastError()) + ")");
}

// The blob points into `bytes`, which must outlive it.
DATA_BLOB blobOf(std::string_view bytes) {
    DATA_BLOB blob;
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return blob;
}

std::string takeBlob(DATA_BLOB& blob) {
    std::string bytes(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return bytes;
}

std::string protect(const std::string& text) {
    DATA_BLOB in = blobOf(text);
    DATA_BLOB entropy = blobOf(kEntropy);
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"Tarnwick settings", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        throw systemError("cannot encrypt the settings");
    return takeBlob(out);
}

std::string unprotect(const std::string& bytes) {
    DATA_BLOB in = blobOf(bytes);
    DATA_BLOB entropy = blobOf(kEntropy);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        throw systemError("cannot decrypt the settings");
    return takeBlob(out);
}

void writeWholeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw systemError("cannot create a temporary settings file");
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && FlushFileBuffers(file);
    const DWORD code = GetLastError();
    CloseHandle(file);
    if (!ok) throw std::runtime_error("cannot write the temporary settings file (error " + std::to_string(code) + ")");
}
}  // namespace

std::filesystem::path SettingsFile::defaultPath() {
    PWSTR folder = nullptr;
    std::filesystem::path base;
    // FOLDERID_RoamingAppData is %APPDATA%, also when the variable was
    // changed or removed in this process's environment.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder)))
        base = folder;
    CoTaskMemFree(folder);
    return base / L"tarnwick" / L"settings.dat";
}

namespace settings_platform {

std::string encode(const std::string& json) { return protect(json); }

std::string decode(const std::string& bytes) { return unprotect(bytes); }

// path::string() converts through the ANSI code page and throws for a user
// folder such as C:\Users\Zoë on a machine whose code page lacks the letter.
std::string displayPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void replaceFile(const std::filesystem::path& path, const std::string& bytes) {
    const auto folder = path.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot create " + displayPath(folder) + ": " + ec.message());

    // The temporary file lies in the same folder, so the replacement is a
    // rename within one volume, which is atomic.
    const std::wstring target = path.wstring();
    const std::wstring temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    try {
        writeWholeFile(temp, bytes);
    } catch (...) {
        DeleteFileW(temp.c_str());
        throw;
    }
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        auto error = systemError("cannot replace " + displayPath(path));
        DeleteFileW(temp.c_str());
        throw error;
    }
}

}  // namespace settings_platform

}  // namespace tarnwick

#endif  // _WIN32
