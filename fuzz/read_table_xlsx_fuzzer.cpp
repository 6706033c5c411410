// Any bytes named as an XLSX file must give a table or an ImportError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/intake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto table = tarnwick::readTable(std::string_view(reinterpret_cast<const char*>(data), size),
                                               "contacts.xlsx", tarnwick::kChosenFileMaxBytes);
        // Every row must have exactly one cell per key.
        if (table.cells.columns() != table.columnKeys.size()) __builtin_trap();
        if (!table.sheetName) __builtin_trap();
    } catch (const tarnwick::ImportError&) {
    }
    return 0;
}
