#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_grid.h"

namespace tarnwick {

// The limits of intake, each defined once.
inline constexpr std::size_t kDefaultMaxBytes = 15'728'640;  // the built-in sample
inline constexpr std::size_t kChosenFileMaxBytes = 20'971'520;
inline constexpr std::size_t kMaxDataRows = 200'000;
inline constexpr std::size_t kMaxCsvRows = kMaxDataRows + 1;  // header row included
inline constexpr std::size_t kMaxSheetRows = kMaxDataRows;    // header row included

// A failure the user can act on; `what()` is the finished English sentence.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string message() const { return what(); }
};

// Rows as delivered by a reader: ragged, untrimmed. Cells are spans into one
// buffer, because a 20 MB file may hold millions of cells and a workbook may
// use one shared text in many cells.
class RowList {
public:
    std::size_t size() const { return rowEnds_.size(); }
    std::size_t cellCount(std::size_t row) const { return rowEnds_[row] - rowBegin(row); }
    std::string_view cell(std::size_t row, std::size_t column) const { return text(spans_[rowBegin(row) + column]); }
    TextSpan span(std::size_t row, std::size_t column) const { return spans_[rowBegin(row) + column]; }
    std::string_view text(TextSpan s) const { return std::string_view(chars_).substr(s.begin, s.end - s.begin); }

    void appendCell(std::string_view text) {
        chars_.append(text);
        closeCell();
    }
    // A cell whose text is already in the buffer (a text used by several cells).
    void appendCell(TextSpan existing) { spans_.push_back(existing); }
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
        spans_.push_back({openBegin_, chars_.size()});
        openBegin_ = chars_.size();
    }
    void endRow() { rowEnds_.push_back(spans_.size()); }
    // Drops the cells appended since the last complete row. Text they stored
    // stays in the buffer; only a reader's own scratch could tell.
    void discardOpenRow() { spans_.resize(rowEnds_.empty() ? 0 : rowEnds_.back()); }

    void reserve(std::size_t chars) { chars_.reserve(chars); }
    // Hands the buffer to a table that keeps spans into it.
    std::string releaseChars() { return std::move(chars_); }

private:
    std::size_t rowBegin(std::size_t row) const { return row == 0 ? 0 : rowEnds_[row - 1]; }

    std::string chars_;
    std::vector<TextSpan> spans_;
    std::vector<std::size_t> rowEnds_;
    std::size_t openBegin_ = 0;
};

// One contact list as read from a file: a header row and the non-blank data
// rows, every cell trimmed. Immutable once built; shared between the screen
// side and background jobs as `std::shared_ptr<const ParsedTable>`.
struct ParsedTable {
    std::string fileName;
    std::optional<std::string> sheetName;  // XLSX only
    std::vector<std::string> headers;
    std::vector<std::string> columnKeys;  // unique, same order and length as headers
    TextGrid cells;                       // one row per data row, one column per key

    std::size_t rowCount() const { return cells.rows(); }
    // Data rows are numbered from 2 (the header is row 1) without gaps.
    static std::size_t rowNumber(std::size_t rowIndex) { return rowIndex + 2; }
    std::string_view cell(std::size_t row, std::size_t column) const { return cells.cell(row, column); }
    // Index of a column key, or nothing when the table has no such key.
    std::optional<std::size_t> columnIndex(std::string_view key) const;
    // The cell under `key`, or the empty text when the table has no such key.
    std::string_view value(std::size_t row, std::string_view key) const;
};

}  // namespace tarnwick
