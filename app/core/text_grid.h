#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick {

// Where one cell's text lies in a grid's character buffer.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// A rectangular block of text cells kept in one character buffer. Tables of
// 200,000 rows would otherwise cost a heap string per cell; here a cell is a
// span, so a trimmed cell or one text shared by many cells costs no copy.
class TextGrid {
public:
    TextGrid() = default;
    explicit TextGrid(std::size_t columns) : columns_(columns) {}
    // Takes over a buffer and the spans into it, `columns` spans per row.
    TextGrid(std::size_t columns, std::string chars, std::vector<TextSpan> spans)
        : columns_(columns), chars_(std::move(chars)), spans_(std::move(spans)) {}

    std::size_t columns() const { return columns_; }
    std::size_t rows() const { return columns_ == 0 ? 0 : spans_.size() / columns_; }
    bool empty() const { return rows() == 0; }

    std::string_view cell(std::size_t row, std::size_t column) const {
        const TextSpan& s = spans_[row * columns_ + column];
        return std::string_view(chars_).substr(s.begin, s.end - s.begin);
    }

    // Cells are appended row by row; a row is complete after `columns()` cells.
    void append(std::string_view text) {
        const std::size_t begin = chars_.size();
        chars_.append(text);
        spans_.push_back({begin, chars_.size()});
    }
    void appendRow(std::initializer_list<std::string_view> cells) {
        for (std::string_view c : cells) append(c);
    }

    std::vector<std::string> rowCopy(std::size_t row) const {
        std::vector<std::string> out;
        out.reserve(columns_);
        for (std::size_t c = 0; c < columns_; ++c) out.emplace_back(cell(row, c));
        return out;
    }

    void reserve(std::size_t rows, std::size_t chars) {
        spans_.reserve(rows * columns_);
        chars_.reserve(chars);
    }

private:
    std::size_t columns_ = 0;
    std::string chars_;
    std::vector<TextSpan> spans_;
};

}  // namespace tarnwick
