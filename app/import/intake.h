#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "import/table.h"

namespace tarnwick {

// Turns the bytes of one contact-list file into a table: CSV text, or an XLSX
// workbook when the name or the first bytes say so. Throws ImportError.
ParsedTable readTable(std::string_view bytes, const std::string& fileName,
                      std::size_t maxBytes = kDefaultMaxBytes);
// The same, taking the bytes over: CSV text is then parsed where it lies, and
// the table keeps it instead of a copy.
ParsedTable readOwnedTable(std::string bytes, const std::string& fileName, std::size_t maxBytes = kDefaultMaxBytes);

// UTF-16LE with byte-order mark, else strict UTF-8 (optional mark), else
// Windows-1252 (ISO-8859-1 but for 0x80-0x9F, where the five bytes
// Windows-1252 leaves undefined stay U+0081, U+008D, U+008F, U+0090, U+009D).
std::string decodeCsvText(std::string_view bytes);

// Comma, semicolon or tab: whichever occurs most outside quotes in the first 8 lines.
char detectDelimiter(std::string_view text);

// The non-blank rows of CSV text; throws ImportError past the row limit.
RowList parseCsvRows(std::string_view text, char delimiter);
// The same, reading in place in a text the rows then own, from `begin` on.
RowList parseOwnedCsvRows(std::string text, char delimiter, std::size_t begin = 0);

// Takes the rows over: the table keeps spans into their buffer.
ParsedTable buildParsedTable(RowList rows, const std::string& fileName,
                             std::optional<std::string> sheetName);

// The key of one header cell before de-duplication; `index` is 0-based.
std::string columnKeyFor(std::string_view header, std::size_t index);

}  // namespace tarnwick
