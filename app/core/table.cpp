#include "core/table.h"

#include <algorithm>

namespace tarnwick {

std::optional<std::size_t> ParsedTable::columnIndex(std::string_view key) const {
    const auto it = std::find(columnKeys.begin(), columnKeys.end(), key);
    if (it == columnKeys.end()) return std::nullopt;
    return static_cast<std::size_t>(it - columnKeys.begin());
}

std::string_view ParsedTable::value(std::size_t row, std::string_view key) const {
    const auto index = columnIndex(key);
    return index ? cell(row, *index) : std::string_view();
}

}  // namespace tarnwick
