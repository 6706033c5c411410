#pragma once

// The rows a reader delivered, as plain texts for comparing in tests.

#include <string>
#include <vector>

#include "import/table.h"

namespace tarnwick::test_support {

using Rows = std::vector<std::vector<std::string>>;

inline Rows rowsOf(const RowList& list) {
    Rows rows;
    for (std::size_t r = 0; r < list.size(); ++r) {
        auto& row = rows.emplace_back();
        for (std::size_t c = 0; c < list.cellCount(r); ++c) row.emplace_back(list.cell(r, c));
    }
    return rows;
}

}  // namespace tarnwick::test_support
