#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick {

// File names travel through the program as UTF-8. These turn them into paths
// and back without the system's narrow code page, which on Windows cannot
// spell most names a user types (Müller ✓.xlsx).
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace tarnwick
