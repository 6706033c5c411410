#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/inflate.h"
#include "import/sheet_scanner.h"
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
    // An entry's text; empty once the text is released.
    std::string_view operator[](std::size_t i) const {
        if (released_) return {};
        const TextSpan at = span(i);
        return std::string_view(chars_).substr(at.begin, at.end - at.begin);
    }
    std::vector<std::string> copy() const;
    // Every entry's text, one after the other, and where entry i lies in it.
    const std::string& text() const { return chars_; }
    TextSpan span(std::size_t i) const { return {i == 0 ? 0 : ends_[i - 1], ends_[i]}; }
    // Hands the text over, to be read through the spans, which stay valid
    // for it.
    std::string releaseText() {
        released_ = true;
        return std::move(chars_);
    }

    // Room for this much text and this many entries, reserved before any is
    // added: a table grown by doubling copies itself and holds both copies.
    void reserve(std::size_t textBytes, std::size_t entries) {
        chars_.reserve(textBytes);
        ends_.reserve(entries);
    }
    // Builds the next entry: text is appended to it, then it is closed.
    std::string& openEntry() { return chars_; }
    void closeEntry() { ends_.push_back(chars_.size()); }

private:
    std::string chars_;
    std::vector<std::size_t> ends_;
    bool released_ = false;
};

// What the cells of a sheet are read against.
struct SheetContext {
    const SharedStrings& sharedStrings;
    const DateStyles& dateStyles;
    bool date1904 = false;
};

// The optional parts: nothing when the archive does not hold them.
// The table read with room reserved past its text for `roomAfter` bytes
// more, which the sheet's reader adds when it takes the text over.
SharedStrings readSharedStrings(ZipArchive& archive, std::size_t roomAfter = 0);
DateStyles readDateStyleIndexes(ZipArchive& archive);

// The same, from parts already parsed.
SharedStrings sharedStringsFrom(const XmlDocument& part);
DateStyles dateStylesFrom(const XmlDocument& part);

// Turns the cells of a sheet, row by row, into the rows readWorkbookRows
// delivers. Both ways of reading a sheet part feed one.
class SheetRowCollector {
public:
    // The collected text starts with the shared strings' text, so that a
    // cell that uses one points at it there and nothing is copied per use:
    // a copy of it, or the text itself when the table can give it up.
    explicit SheetRowCollector(const SheetContext& context);
    // `sharedText` is the text of context.sharedStrings, released from it.
    SheetRowCollector(const SheetContext& context, std::string sharedText);

    // Room for the rows of a part of about this many bytes.
    void reserveFor(std::size_t partBytes);
    // The text room reserveFor gives, past the shared strings' text.
    static std::size_t textRoomFor(std::size_t partBytes);
    // The next cell of the open row.
    void addCell(const SheetCell& cell);
    // Ends the open row, which joins the list unless it is blank. False once
    // the list holds one row more than intake accepts; throws ImportError when
    // the kept cells carry more text than kMaxWorkbookCellText.
    bool endRow();
    RowList take() { return std::move(rows_); }

private:
    struct Cell {
        std::int64_t column;
        TextSpan span;
    };
    static constexpr TextSpan kNotStored{SIZE_MAX, SIZE_MAX};

    TextSpan cellText(const SheetCell& cell);
    TextSpan flag(bool on);
    void keepLastPerColumn();
    bool deliver();
    void countText(TextSpan span);

    const SheetContext& context_;
    std::size_t cellTextBytes_ = 0;
    RowList rows_;
    TextSpan trueSpan_ = kNotStored;
    TextSpan falseSpan_ = kNotStored;
    std::vector<Cell> cells_;
    std::int64_t running_ = 0;
    bool ordered_ = true;
    std::int64_t headerWidth_ = 0;
};

// Reads a worksheet part as its bytes arrive, in pieces, without a tree (see
// SheetScanner). The sheet part of a workbook is read this way.
class SheetStreamReader final : public ChunkConsumer {
public:
    explicit SheetStreamReader(const SheetContext& context);
    // As SheetRowCollector's, taking the shared strings' released text.
    SheetStreamReader(const SheetContext& context, std::string sharedText);

    void expect(std::size_t declaredBytes) override { rows_.reserveFor(declaredBytes); }
    void consume(std::string_view bytes) override;
    // The rows once every byte is in. Failures come in the order a tree would
    // give them: declarations anywhere, then a malformed part, then what the
    // rows ran into (the cell-text budget), even when that came first.
    RowList finish();

private:
    void drain();

    SheetScanner scanner_;
    SheetRowCollector rows_;
    std::optional<std::string> rowFailure_;
};

// The shared-string table read as it is expanded, like the sheet: the entries
// without a tree of the part, with the sentences the tree would give.
class SharedStringsStreamReader final : public ChunkConsumer {
public:
    // `roomAfter`: as readSharedStrings's.
    explicit SharedStringsStreamReader(std::size_t roomAfter = 0);

    void expect(std::size_t declaredBytes) override;
    void consume(std::string_view bytes) override;
    SharedStrings finish();

private:
    void drain();

    SheetScanner scanner_;
    SharedStrings strings_;
    std::size_t roomAfter_;
};

// The shared-string table of a part's bytes through the streaming reader (as
// readWorkbookRows reads it), or of its tree (the reference it is tested
// against).
SharedStrings sharedStringsFromBytes(std::string_view part);

// The non-blank rows of a worksheet part, read as readWorkbookRows reads them:
// the bytes all at once through the streaming reader, or a tree parsed with
// parsePartXml (the reference the streaming reader is tested against).
RowList sheetRowsFromBytes(std::string_view part, const SheetContext& context);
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
