// The settings-store plug-in: a per-user file of short texts, reached by
// the application through the channel kSettingsStoreChannel.
//   "read"  argument: key               reply: the value (failure: absent)
//   "write" argument: {"key":k,"value":v} as JSON   reply: ""
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tarnwick_channels.h"
#include "tarnwick_engine.h"

#if defined(_WIN32)
#  define TW_PLUGIN_EXPORT __declspec(dllexport)
#else
#  define TW_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

inline constexpr char kSettingsStorePluginName[] = "SettingsStorePlugin";

extern "C" TW_PLUGIN_EXPORT void SettingsStorePluginRegisterWithRegistrar(TwPluginRegistrar* registrar);

namespace tarnwick {

// A JSON object in one file, readable and writable only by its owner and
// replaced atomically, so a crash mid-write leaves the old file whole.
class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

    // $XDG_CONFIG_HOME/tarnwick/settings.json, with ~/.config as the default.
    static std::filesystem::path defaultPath();

    const std::filesystem::path& path() const { return path_; }
    // Nothing when the key is absent; throws when the file cannot be read.
    std::optional<std::string> read(const std::string& key) const;
    // Throws std::runtime_error when the file cannot be written.
    void write(const std::string& key, const std::string& value);

private:
    std::filesystem::path path_;
};

}  // namespace tarnwick
