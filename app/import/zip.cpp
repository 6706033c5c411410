#include "import/zip.h"

namespace tarnwick {

// Placeholder until the reader lands: every archive is refused.
ZipArchive::ZipArchive(std::string_view bytes) : bytes_(bytes) {
    throw ImportError("This XLSX file is not a valid ZIP-based workbook.");
}

std::optional<std::string> ZipArchive::readEntry(const std::string&) { return std::nullopt; }

std::string ZipArchive::requireEntry(const std::string& name) {
    if (auto entry = readEntry(name)) return *std::move(entry);
    throw ImportError("The XLSX file is missing " + name + ".");
}

std::size_t ZipArchive::entryCount() const { return entries_.size(); }

std::vector<std::string> ZipArchive::entryNames() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : entries_) names.push_back(name);
    return names;
}

std::string normalizePartPath(std::string_view path) { return std::string(path); }

}  // namespace tarnwick
