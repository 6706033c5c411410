#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// A rectangular block of text cells stored in one character buffer.
// Tables of 200,000 rows would otherwise cost one heap string per cell; here a
// cell is two offsets into a shared buffer, and rows are fixed-width slices.
class TextGrid {
public:
    TextGrid() = default;
    explicit TextGrid(std::size_t columns) : columns_(columns) {}

    std::size_t columns() const { return columns_; }
    std::size_t rows() const { return columns_ == 0 ? 0 : (ends_.size()) / columns_; }
    bool empty() const { return rows() == 0; }

    std::string_view cell(std::size_t row, std::size_t column) const {
        const std::size_t i = row * columns_ + column;
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(chars_).substr(begin, ends_[i] - begin);
    }

    // Cells are appended row by row; a row is complete after `columns()` cells.
    void append(std::string_view text) {
        chars_.append(text);
        ends_.push_back(chars_.size());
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
        ends_.reserve(rows * columns_);
        chars_.reserve(chars);
    }

    friend bool operator==(const TextGrid&, const TextGrid&) = default;

private:
    std::size_t columns_ = 0;
    std::string chars_;
    std::vector<std::size_t> ends_;
};

}  // namespace tarnwick
