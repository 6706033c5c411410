#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/memory.h"

namespace tarnwick {

// Where one cell's text lies in a grid's character buffer.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// One stored cell: its column and where its text lies.
struct GridCell {
    std::size_t begin = 0;
    std::uint32_t length = 0;
    std::uint32_t column = 0;
};

// Cells of rows kept in one character buffer, sparsely: a row stores only the
// cells that hold text, in column order, and every other cell reads as empty.
// A table of 200,000 rows would otherwise cost a heap string per cell, and one
// far-right header cell would cost a slot in every row; here a cell is 16
// bytes, a trimmed cell or a text shared by many cells costs no copy, and an
// empty cell costs nothing.
class TextGrid {
public:
    TextGrid() = default;
    explicit TextGrid(std::size_t columns) : columns_(columns) {}
    // Takes over a buffer and its cells; row r holds cells[rowStarts[r], rowStarts[r + 1]).
    TextGrid(std::size_t columns, std::string chars, std::vector<GridCell> cells, std::vector<std::size_t> rowStarts)
        : columns_(columns), chars_(std::move(chars)), cells_(std::move(cells)), rowStarts_(std::move(rowStarts)) {}

    std::size_t columns() const { return columns_; }
    // The bytes of all stored cells together.
    std::size_t textBytes() const { return chars_.size(); }
    std::size_t rows() const { return rowStarts_.size() - 1; }
    bool empty() const { return rows() == 0; }

    std::string_view cell(std::size_t row, std::size_t column) const {
        const std::size_t first = rowStarts_[row];
        const std::size_t count = rowStarts_[row + 1] - first;
        // Dense rows, the usual case, find the cell at its own position.
        if (column < count && cells_[first + column].column == column) return text(cells_[first + column]);
        const auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = begin + static_cast<std::ptrdiff_t>(count);
        const auto it = std::lower_bound(begin, end, column,
                                         [](const GridCell& c, std::size_t col) { return c.column < col; });
        return it != end && it->column == column ? text(*it) : std::string_view();
    }

    // Cells are appended row by row; a row is complete after `columns()` cells.
    void append(std::string_view text) {
        if (!text.empty()) chars_.append(text);
        appendStored(chars_.size() - text.size(), text.size());
    }
    // A cell whose text lies inside an earlier cell of the same row, as a
    // domain lies inside its address, points at the bytes stored for that
    // cell instead of storing them again.
    void appendRow(std::initializer_list<std::string_view> cells) {
        constexpr std::size_t kShared = 8;
        if (cells.size() > kShared) {
            for (std::string_view c : cells) append(c);
            return;
        }
        std::size_t storedAt[kShared];
        std::size_t i = 0;
        for (const std::string_view* c = cells.begin(); c != cells.end(); ++c, ++i) {
            bool shared = false;
            const std::string_view* outer = cells.begin();
            for (std::size_t j = 0; j < i && !c->empty() && !shared; ++j, ++outer) {
                const std::less_equal<const char*> atOrBefore;
                shared = atOrBefore(outer->data(), c->data()) &&
                         atOrBefore(c->data() + c->size(), outer->data() + outer->size());
                if (shared) storedAt[i] = storedAt[j] + static_cast<std::size_t>(c->data() - outer->data());
            }
            if (shared) {
                appendStored(storedAt[i], c->size());
            } else {
                storedAt[i] = chars_.size();
                append(*c);
            }
        }
    }

    // Calls `visit` with the text of each column of `row` in order, the
    // empty text where nothing is stored: a whole row without a search per
    // cell.
    template <class Visit>
    void forEachCell(std::size_t row, Visit&& visit) const {
        const GridCell* stored = cells_.data() + rowStarts_[row];
        const GridCell* const end = cells_.data() + rowStarts_[row + 1];
        for (std::size_t column = 0; column < columns_; ++column) {
            if (stored != end && stored->column == column) {
                visit(text(*stored));
                ++stored;
            } else {
                visit(std::string_view());
            }
        }
    }

    std::vector<std::string> rowCopy(std::size_t row) const {
        std::vector<std::string> out;
        out.reserve(columns_);
        forEachCell(row, [&out](std::string_view text) { out.emplace_back(text); });
        return out;
    }

    void reserve(std::size_t rows, std::size_t chars) {
        reserveLarge(cells_, rows * columns_);
        rowStarts_.reserve(rows + 1);
        chars_.reserve(chars);
        adviseHugePages(chars_.data(), chars_.capacity());
    }

private:
    // The next cell, whose text is already in the buffer at `begin`.
    void appendStored(std::size_t begin, std::size_t length) {
        if (length > 0) cells_.push_back({begin, static_cast<std::uint32_t>(length), openColumn_});
        if (++openColumn_ == columns_) {
            rowStarts_.push_back(cells_.size());
            openColumn_ = 0;
        }
    }
    std::string_view text(const GridCell& c) const { return std::string_view(chars_).substr(c.begin, c.length); }

    std::size_t columns_ = 0;
    std::string chars_;
    std::vector<GridCell> cells_;
    std::vector<std::size_t> rowStarts_{0};
    std::uint32_t openColumn_ = 0;
};

}  // namespace tarnwick
