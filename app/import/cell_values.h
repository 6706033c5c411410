#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// How a workbook writes the values of its cells: integers, day numbers and
// their date formats, and column references.

// A decimal integer with optional surrounding white space and sign. Values
// beyond 64 bits saturate: they are integers, just out of every range here.
std::optional<std::int64_t> parseInteger(std::string_view text);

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

}  // namespace tarnwick
