// What the settings store does differently on each system; the rest of the
// store (settings_store_plugin.cpp) is the same everywhere.
#pragma once

#include <filesystem>
#include <string>

namespace tarnwick::settings_platform {

// The bytes kept on disk for the store's JSON text, and back. `decode`
// throws when the bytes are not a store of this user.
std::string encode(const std::string& json);
std::string decode(const std::string& bytes);

// Puts `bytes` under `path` atomically (a crash leaves the old file whole),
// readable by the current user only, creating the folder when needed.
// Throws std::runtime_error on failure.
void replaceFile(const std::filesystem::path& path, const std::string& bytes);

// The path as UTF-8 for messages, whatever the system's code page.
std::string displayPath(const std::filesystem::path& path);

}  // namespace tarnwick::settings_platform
