/*
 * Finds cells by column key and numbers repeated names until each result is unique.
 */
#include "core/table.h"

#include <algorithm>

namespace tarnwick {

std::optional<std::size_t> ParsedTable::columnIndex(std::string_view key) const {
    const auto it = std::find(columnKeys.begin(), columnKeys.end(), key);
    if (it == columnKeys.end()) return std::nullopt;
    return static_cast<std::size_t>(it - columnKeys.begin());
}

// An unknown key and an empty cell both read as empty text; columnIndex tells them apart.
std::string_view ParsedTable::value(std::size_t row, std::string_view key) const {
    const auto index = columnIndex(key);
    return index ? cell(row, *index) : std::string_view();
}

std::string UniqueNames::numbered(const std::string& name, std::size_t number) {
    return number == 1 ? name : name + "_" + std::to_string(number);
}

std::size_t UniqueNames::number(const std::string& name) {
    // A new name starts at 0, so its first try is number 1, the bare name. The insert fails for a
    // text already given, which moves the loop on to the next number.
    std::size_t& n = lastNumber_[name];
    do {
        ++n;
    } while (!given_.insert(numbered(name, n)).second);
    return n;
}

std::string UniqueNames::take(const std::string& name) { return numbered(name, number(name)); }

}  // namespace tarnwick
