#pragma once

#include <cstddef>

#include "core/table.h"
#include "json_writer.h"

namespace tarnwick::cli {

// Rows per block when a table's rows are written on two threads.
inline constexpr std::size_t kRowsPerBlock = 512;

// Every row of `table` as an entry of the "rows" array that `json` has open
// at the second level, {"rowNumber": N, "values": [...]}. A table of more than
// two blocks of `blockRows` rows is formatted block by block, alternately on
// this thread and a second one, and written in order: the same bytes as one
// thread gives, in about half the time, with at most three blocks held.
// `blockRows` 0 writes every row on this thread.
void rowsJson(JsonWriter& json, const ParsedTable& table, std::size_t blockRows);

}  // namespace tarnwick::cli
