#include "import/sheet_rows.h"

#include <algorithm>

#include "core/text.h"
#include "import/cell_values.h"

namespace tarnwick {

namespace {

constexpr char kSheetLabel[] = "first worksheet";

}  // namespace

SheetRowCollector::SheetRowCollector(const SheetContext& context)
    : SheetRowCollector(context, context.sharedStrings.text()) {}

SheetRowCollector::SheetRowCollector(const SheetContext& context, std::string sharedText) : context_(context) {
    rows_.adoptStoredText(std::move(sharedText));
}

void SheetRowCollector::reserveFor(std::size_t partBytes) {
    // Generous guesses from the smallest cells and rows a sheet writes: room
    // reserved but never touched costs address space, not memory, while
    // growing a vector of a million cells copies it and holds both copies.
    rows_.reserveCells(partBytes / 20, partBytes / 128);
    // Past the shared strings' text, which readWorkbookRows reads with this
    // much room after it already, so that the text is not moved.
    rows_.reserve(rows_.storedBytes() + textRoomFor(partBytes));
}

std::size_t SheetRowCollector::textRoomFor(std::size_t partBytes) { return partBytes / 4; }

void SheetRowCollector::addCell(const SheetCell& cell) {
    if (cell.reference) {
        const std::int64_t column = columnIndexFromReference(*cell.reference);
        if (column >= 0) running_ = column;
    }
    if (running_ < kMaxSheetColumns) {
        if (!cells_.empty() && cells_.back().column >= running_) ordered_ = false;
        cells_.push_back({running_, cellText(cell)});
    }
    ++running_;
}

bool SheetRowCollector::endRow() {
    if (!ordered_) keepLastPerColumn();
    const bool kept = deliver();
    cells_.clear();
    running_ = 0;
    ordered_ = true;
    if (!kept) return true;
    rows_.endRow();
    return rows_.size() <= kMaxSheetRows;
}

TextSpan SheetRowCollector::cellText(const SheetCell& cell) {
    if (cell.type == "inlineStr") return rows_.store(cell.text);
    if (cell.type == "e") return {};
    if (cell.type == "s") {
        const std::optional<std::int64_t> index = cell.hasValue ? parseInteger(cell.text) : std::nullopt;
        if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= context_.sharedStrings.size()) return {};
        return context_.sharedStrings.span(static_cast<std::size_t>(*index));
    }
    if (cell.type == "b") return flag(cell.hasValue && cell.text == "1");
    if (cell.text.empty()) return {};
    if (cell.style) {
        const std::optional<std::int64_t> index = parseInteger(*cell.style);
        if (index && context_.dateStyles.contains(*index)) {
            return rows_.store(dayNumberToIsoDate(cell.text, context_.date1904));
        }
    }
    return rows_.store(cell.text);
}

TextSpan SheetRowCollector::flag(bool on) {
    TextSpan& span = on ? trueSpan_ : falseSpan_;
    if (span == kNotStored) span = rows_.store(on ? "TRUE" : "FALSE");
    return span;
}

// Cells out of column order: a later cell at a column replaces an earlier one.
void SheetRowCollector::keepLastPerColumn() {
    std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) { return a.column < b.column; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (i + 1 < cells_.size() && cells_[i + 1].column == cells_[i].column) continue;
        cells_[kept++] = cells_[i];
    }
    cells_.resize(kept);
}

// Appends the collected row when it is not blank; see readWorkbookRows for the cut.
bool SheetRowCollector::deliver() {
    const auto nonBlank = [&](const Cell& c) { return !isBlank(rows_.text(c.span)); };
    const auto firstText = std::find_if(cells_.begin(), cells_.end(), nonBlank);
    if (firstText == cells_.end()) return false;

    const bool header = rows_.size() == 0;
    const std::int64_t width = header ? cells_.back().column + 1 : headerWidth_;
    auto it = cells_.begin();
    for (; it != cells_.end() && it->column < width; ++it) {
        rows_.appendCellAt(static_cast<std::size_t>(it->column), it->span);
        countText(it->span);
    }
    if (firstText->column >= width) {
        // All text lies past the header's width: keep one piece of it there.
        rows_.appendCellAt(static_cast<std::size_t>(width), firstText->span);
        countText(firstText->span);
    }
    if (header) headerWidth_ = width;
    return true;
}

// A shared string is stored once however many cells use it, but every use
// is a cell that cleaning, the screens and the exports copy. One 30 MB
// shared text in 200,000 cells would be terabytes downstream, so the text
// the cells carry is budgeted like the archive's extraction total.
void SheetRowCollector::countText(TextSpan span) {
    cellTextBytes_ += span.end - span.begin;
    if (cellTextBytes_ > kMaxWorkbookCellText) throw ImportError("This XLSX file is too large to open safely.");
}

SheetStreamReader::SheetStreamReader(const SheetContext& context) : rows_(context) {}

SheetStreamReader::SheetStreamReader(const SheetContext& context, std::string sharedText)
    : rows_(context, std::move(sharedText)) {}

void SheetStreamReader::consume(std::string_view bytes) {
    scanner_.add(bytes);
    drain();
}

void SheetStreamReader::drain() {
    drainScanner(
        scanner_, [this](const SheetCell& cell) { rows_.addCell(cell); },
        [this] {
            try {
                if (!rows_.endRow()) scanner_.skipCells();
            } catch (const ImportError& e) {
                // The part may still turn out malformed, which is said first.
                rowFailure_ = e.what();
                scanner_.skipCells();
            }
        });
}

RowList SheetStreamReader::finish() {
    scanner_.finish();
    drain();
    throwIfPartBroken(scanner_, kSheetLabel);
    if (rowFailure_) throw ImportError(*rowFailure_);
    return rows_.take();
}

RowList sheetRowsFromBytes(std::string_view part, const SheetContext& context) {
    SheetStreamReader reader(context);
    reader.consume(part);
    return reader.finish();
}

}  // namespace tarnwick
