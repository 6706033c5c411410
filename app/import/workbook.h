#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/table.h"
#include "import/xml.h"

namespace tarnwick {

class ZipArchive;

// Columns A to XFD; a cell further right is ignored.
inline constexpr std::int64_t kMaxSheetColumns = 16'384;

// The text all kept cells of a sheet may carry together, counting a shared
// string once per cell that uses it.
inline constexpr std::size_t kMaxWorkbookCellText = 134'217'728;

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

// Which cell formats (by position under cellXfs) show dates.
class DateStyles {
public:
    void add(std::size_t index);
    bool contains(std::int64_t index) const {
        return index >= 0 && static_cast<std::uint64_t>(index) < flags_.size() && flags_[static_cast<std::size_t>(index)];
    }
    std::size_t size() const;

private:
    std::vector<bool> flags_;
};

// The shared-string table, one buffer for all its texts: a part of 32 MiB
// may hold millions of empty entries, and a heap string each would cost more
// than the part itself.
class SharedStrings {
public:
    SharedStrings() = default;
    explicit SharedStrings(const std::vector<std::string>& texts);

    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(chars_).substr(begin, ends_[i] - begin);
    }
    std::vector<std::string> copy() const;

    // Builds the next entry: text is appended to it, then it is closed.
    std::string& openEntry() { return chars_; }
    void closeEntry() { ends_.push_back(chars_.size()); }

private:
    std::string chars_;
    std::vector<std::size_t> ends_;
};

// What the cells of a sheet are read against.
struct SheetContext {
    const SharedStrings& sharedStrings;
    const DateStyles& dateStyles;
    bool date1904 = false;
};

// The optional parts: nothing when the archive does not hold them.
SharedStrings readSharedStrings(ZipArchive& archive);
DateStyles readDateStyleIndexes(ZipArchive& archive);

// The same, from parts already parsed.
SharedStrings sharedStringsFrom(const XmlDocument& part);
DateStyles dateStylesFrom(const XmlDocument& part);
// The non-blank rows of a parsed worksheet, read as readWorkbookRows describes.
RowList sheetRowsFrom(const XmlDocument& sheet, const SheetContext& context);

// True for the built-in number formats that show dates.
bool isBuiltInDateFormat(std::int64_t numFmtId);
// True when a format code, without its quoted, escaped and bracketed parts,
// still holds one of the letters y, m, d, h, s.
bool isDateFormatCode(std::string_view formatCode);

// A day number (days since 1899-12-30, or since 1904-01-01 with date1904) as
// year-month-day; the text unchanged when it is no number within
// +/-2,958,466 days.
std::string dayNumberToIsoDate(std::string_view text, bool date1904);

// 0-based column of a reference ("B7" -> 1), -1 without leading letters, and
// 1,048,576 for anything that far right or further.
std::int64_t columnIndexFromReference(std::string_view reference);

// The entry name of a part that the workbook's relationships point to.
std::string resolveTargetPath(std::string_view target);

}  // namespace tarnwick
