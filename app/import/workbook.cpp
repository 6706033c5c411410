#include "import/workbook.h"

namespace tarnwick {

WorkbookRows readWorkbookRows(std::string_view) {
    throw ImportError("This version cannot read XLSX workbooks yet. Save the sheet as CSV and load that file.");
}

}  // namespace tarnwick
