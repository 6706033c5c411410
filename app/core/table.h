#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/text_grid.h"

namespace tarnwick {

// The limits of intake, each defined once.
inline constexpr std::size_t kDefaultMaxBytes = 15'728'640;  // the built-in sample
inline constexpr std::size_t kChosenFileMaxBytes = 20'971'520;
inline constexpr std::size_t kMaxDataRows = 200'000;
inline constexpr std::size_t kMaxCsvRows = kMaxDataRows + 1;  // header row included
inline constexpr std::size_t kMaxSheetRows = kMaxDataRows;    // header row included
// Column XFD, the last a spreadsheet has. A wider CSV header is refused: its
// keys alone would cost gigabytes, and no contact list is that wide.
inline constexpr std::size_t kMaxColumns = 16'384;

// A failure the user can act on; `what()` is the finished English sentence.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string message() const { return what(); }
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

// Gives every name it is handed a text of its own, the way a table's column
// keys are made unique: a repeated name is numbered on from its last number,
// and a number that another name already took as its own is skipped
// ("column", "column_2", "column" give column, column_2, column_3).
class UniqueNames {
public:
    std::string take(const std::string& name);
    // The number `take` would give `name` (1: the name as it is), taken.
    std::size_t number(const std::string& name);
    static std::string numbered(const std::string& name, std::size_t number);

private:
    std::unordered_map<std::string, std::size_t> lastNumber_;  // the last number each name was given
    std::unordered_set<std::string> given_;
};

}  // namespace tarnwick
