#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// A file the user chose in the open dialog. Ask for length() before
// readBytes(), so that a file over a size limit is refused unread.
class PickedFile {
public:
    virtual ~PickedFile() = default;
    virtual std::string name() const = 0;                    // without its folder
    virtual std::optional<std::uint64_t> length() const = 0;  // none: size unknown
    virtual std::string readBytes() const = 0;                // throws std::runtime_error on failure
    // The folder that holds the file, in the system's notation; "" when unknown.
    virtual std::string folder() const { return {}; }
};

// Per-user store of short texts. Completions run on the UI thread.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Nothing when the key is absent or the store cannot be read.
    virtual void read(const std::string& key, std::function<void(std::optional<std::string>)> done) = 0;
    virtual void write(const std::string& key, const std::string& value, std::function<void(bool ok)> done = {}) = 0;
};

struct FetchedText {
    int status = 0;
    std::string body;  // UTF-8, decoded by the charset the response declared
};

// What the application takes from the operating system and the toolkit.
// Every completion runs on the UI thread, possibly before the call returns.
class PlatformServices {
public:
    using PickDone = std::function<void(std::unique_ptr<PickedFile>)>;  // null: cancelled
    using SaveDone = std::function<void(std::optional<std::string> path, std::exception_ptr error)>;
    using FetchDone = std::function<void(std::optional<FetchedText>)>;  // none: no answer
    using AssetDone = std::function<void(std::optional<std::string>)>;  // none: missing

    virtual ~PlatformServices() = default;
    virtual void pickFileToOpen(const std::vector<std::string>& extensions, PickDone done) = 0;
    // Cancel: no path and no error. A failed write: an error, with the path
    // chosen when there is one.
    virtual void saveFileAs(const std::string& suggestedName, std::string bytes, SaveDone done) = 0;
    // Where the save dialog opens: the folder of the list being worked on,
    // or "" for the user's documents folder (the sample has no folder).
    // Services without a dialog have nothing to do with it.
    virtual void setSaveFolder(const std::string& folder) { (void)folder; }
    virtual void openExternal(const std::string& url) = 0;
    virtual std::unique_ptr<SettingsStore> settingsStore() = 0;
    virtual void fetchText(const std::string& url, FetchDone done) = 0;
    virtual void loadAssetText(const std::string& path, AssetDone done) = 0;
    // Language codes, most preferred first; "in" already read as "id".
    virtual std::vector<std::string> preferredLocales() = 0;
};

// The process-wide services, set once at start-up (tests set a fake).
PlatformServices* platformServices();
void setPlatformServices(PlatformServices* services);

// Language part of a locale name ("pt-BR", "pt_BR" -> "pt"), lower case,
// with the obsolete "in" read as "id".
std::string languageOfLocale(const std::string& locale);

}  // namespace tarnwick
