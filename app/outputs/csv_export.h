#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// The full-row form of a table whose rows came from an input table (one with
// a `source`): the input's own header row, every column as read, then for
// each row of the table, in order, its input row's cells as read, but for
// the replaced ones, which hold the table's cell, and the appended columns
// last. The same fields and records as tableToCsv. Throws
// std::invalid_argument for a table without a source.
std::string fullRowCsv(const ResultTable& table);
// The same text in pieces, as writeTableCsv hands them over.
void writeFullRowCsv(const ResultTable& table, const TextSink& sink);
// The header row of that form. An appended column's header that another
// header already has (capitals aside) is numbered on as column keys are:
// "Note" beside a "Note" of the input becomes "Note_2".
std::vector<std::string> fullRowHeaders(const ResultTable& table);

// "Typos corrected" -> "typos-corrected".
std::string fileSlug(std::string_view title);

// "tarnwick-clean-list.csv" for the table titled "Clean list" of tool "tarnwick".
std::string suggestedCsvName(std::string_view toolId, std::string_view tableTitle);

// "tarnwick-clean-list-all-columns.csv": the full-row form's name.
std::string suggestedFullRowCsvName(std::string_view toolId, std::string_view tableTitle);

// "Clean list saved."
std::string csvSavedMessage(std::string_view tableTitle);

}  // namespace tarnwick
