#pragma once

#include <string>
#include <string_view>

#include "import/table.h"

namespace tarnwick {

struct WorkbookRows {
    RowList rows;
    std::string sheetName;
};

// The non-blank rows of the first worksheet of an XLSX workbook.
WorkbookRows readWorkbookRows(std::string_view bytes);

}  // namespace tarnwick
