#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory.h"
#include "core/table.h"
#include "core/text_grid.h"

namespace tarnwick {

// Rows as delivered by a reader: ragged and untrimmed. A row's width is its
// highest column + 1; only cells with text are stored (see TextGrid), so a gap
// of thousands of columns costs nothing, and a text used by several cells is
// stored once.
class RowList {
public:
    std::size_t size() const { return widths_.size(); }
    std::size_t cellCount(std::size_t row) const { return widths_[row]; }
    std::string_view cell(std::size_t row, std::size_t column) const {
        const auto [first, last] = stored(row);
        const auto it = std::lower_bound(first, last, column,
                                         [](const GridCell& c, std::size_t col) { return c.column < col; });
        return it != last && it->column == column ? text(*it) : std::string_view();
    }
    // The cells of a row that hold text, in column order.
    std::pair<const GridCell*, const GridCell*> stored(std::size_t row) const {
        const GridCell* base = cells_.data();
        return {base + (row == 0 ? 0 : rowEnds_[row - 1]), base + rowEnds_[row]};
    }
    std::string_view text(const GridCell& c) const { return std::string_view(chars_).substr(c.begin, c.length); }
    std::string_view text(TextSpan s) const { return std::string_view(chars_).substr(s.begin, s.end - s.begin); }

    // The next cell of the open row.
    void appendCell(std::string_view text) {
        chars_.append(text);
        closeCell();
    }
    void appendCell(TextSpan existing) { appendCellAt(openWidth_, existing); }
    // A cell at `column` (at or right of the open row's width); the cells
    // skipped on the way are empty.
    void appendCellAt(std::size_t column, TextSpan existing) {
        if (existing.end > existing.begin) {
            cells_.push_back({existing.begin, static_cast<std::uint32_t>(existing.end - existing.begin),
                              static_cast<std::uint32_t>(column)});
        }
        openWidth_ = column + 1;
    }
    // Text that cells will point into, at the start of an empty list: the
    // buffer itself is taken over.
    void adoptStoredText(std::string text) {
        chars_ = std::move(text);
        openBegin_ = chars_.size();
    }
    std::size_t storedBytes() const { return chars_.size(); }
    // Stores text without making it a cell, for later appendCell(TextSpan).
    TextSpan store(std::string_view text) {
        const std::size_t begin = chars_.size();
        chars_.append(text);
        openBegin_ = chars_.size();
        return {begin, chars_.size()};
    }

    // Streaming a cell: text is added in pieces, then the cell is closed.
    void appendToOpenCell(std::string_view text) { chars_.append(text); }
    void appendToOpenCell(char c) { chars_.push_back(c); }
    std::string_view openCell() const { return std::string_view(chars_).substr(openBegin_); }
    void dropOpenCellBack() { chars_.pop_back(); }
    void closeCell() {
        appendCellAt(openWidth_, {openBegin_, chars_.size()});
        openBegin_ = chars_.size();
    }
    // Drops the open cell's text and counts it as an empty cell.
    void closeCellEmpty() {
        chars_.resize(openBegin_);
        ++openWidth_;
    }
    std::size_t openRowWidth() const { return openWidth_; }

    void endRow() {
        rowEnds_.push_back(cells_.size());
        widths_.push_back(openWidth_);
        openWidth_ = 0;
    }
    // Drops the cells appended since the last complete row.
    void discardOpenRow() {
        cells_.resize(rowEnds_.empty() ? 0 : rowEnds_.back());
        openWidth_ = 0;
    }

    void reserve(std::size_t chars) { chars_.reserve(chars); }
    void reserveCells(std::size_t cells, std::size_t rows) {
        reserveLarge(cells_, cells);
        rowEnds_.reserve(rows);
        widths_.reserve(rows);
    }
    // Hands the buffer to a table that keeps spans into it.
    std::string releaseChars() { return std::move(chars_); }
    // The stored cells and each row's end among them, for a table that
    // filters them in place instead of copying.
    // Takes a buffer the caller filled, whose spans it passes to appendCellAt.
    void adoptChars(std::string chars) { chars_ = std::move(chars); }
    std::vector<GridCell> releaseCells() { return std::move(cells_); }
    std::vector<std::size_t> releaseRowEnds() { return std::move(rowEnds_); }

private:
    std::string chars_;
    std::vector<GridCell> cells_;
    std::vector<std::size_t> rowEnds_;  // end of each row's stored cells
    std::vector<std::size_t> widths_;   // each row's highest column + 1
    std::size_t openBegin_ = 0;
    std::size_t openWidth_ = 0;
};

}  // namespace tarnwick
