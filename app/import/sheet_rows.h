#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/date_styles.h"
#include "import/inflate.h"
#include "import/shared_strings.h"
#include "import/sheet_scanner.h"
#include "import/table.h"

namespace tarnwick {

// Columns A to XFD, the columns a CSV may have too; a cell further right is
// ignored.
inline constexpr std::int64_t kMaxSheetColumns = static_cast<std::int64_t>(kMaxColumns);

// The text all kept cells of a sheet may carry together, counting a shared
// string once per cell that uses it.
inline constexpr std::size_t kMaxWorkbookCellText = 134'217'728;

// What the cells of a sheet are read against.
struct SheetContext {
    const SharedStrings& sharedStrings;
    const DateStyles& dateStyles;
    bool date1904 = false;
};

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

// The non-blank rows of a worksheet part's bytes, read all at once through
// the streaming reader, as readWorkbookRows reads them.
RowList sheetRowsFromBytes(std::string_view part, const SheetContext& context);

}  // namespace tarnwick
