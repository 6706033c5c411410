#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/tool.h"

namespace tarnwick {

// One CSV field: a leading = + - @ TAB or CR gets a single quote so that
// spreadsheets do not run the cell as a formula; then RFC 4180 quoting.
std::string csvCell(std::string_view text);
// The same, appended to `out`.
void appendCsvCell(std::string_view text, std::string& out);

// Headers and every row, each record ended by CRLF; row severities are not written.
std::string tableToCsv(const ResultTable& table);
// The same text in pieces, handed to `sink` in order; together they are
// tableToCsv's text. An exception from `sink` ends the writing.
using TextSink = std::function<void(std::string_view piece)>;
void writeTableCsv(const ResultTable& table, const TextSink& sink);

// "Typos corrected" -> "typos-corrected".
std::string fileSlug(std::string_view title);

// "tarnwick-clean-list.csv" for the table titled "Clean list" of tool "tarnwick".
std::string suggestedCsvName(std::string_view toolId, std::string_view tableTitle);

// "Clean list saved."
std::string csvSavedMessage(std::string_view tableTitle);

}  // namespace tarnwick
