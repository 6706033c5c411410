#pragma once

#include <string>
#include <string_view>

#include "import/cell_values.h"
#include "import/date_styles.h"
#include "import/shared_strings.h"
#include "import/sheet_rows.h"
#include "import/table.h"

namespace tarnwick {

struct WorkbookRows {
    RowList rows;
    std::string sheetName;
};

// The non-blank rows of the first worksheet of an XLSX workbook, and that
// sheet's name ("Sheet1" when it has none). Every cell is text: strings as
// written, numbers as stored, booleans TRUE/FALSE, date-styled numbers as
// year-month-day. Reading stops once one row more than intake accepts was
// collected. Throws ImportError.
//
// The first row is delivered as wide as its last cell. Every later row is cut
// at the first row's width: intake reads nothing of a row beyond the header's
// width except whether the row is blank, so a row whose only text lies further
// right keeps one such text as its last cell, just past that width. This is
// what keeps one far-right cell per row from costing thousands of empty cells.
WorkbookRows readWorkbookRows(std::string_view bytes);

// The entry name of a part that the workbook's relationships point to.
std::string resolveTargetPath(std::string_view target);

}  // namespace tarnwick
