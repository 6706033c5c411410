#include "table_json.h"

#include <algorithm>
#include <string>

#include "core/block_pipeline.h"

namespace tarnwick::cli {

namespace {

// The depth of the rows array: inside the document's object.
constexpr std::size_t kRowsLevels = 2;

void rowRangeJson(JsonWriter& json, const ParsedTable& table, std::size_t first, std::size_t end) {
    for (std::size_t r = first; r < end; ++r) {
        json.beginObject();
        json.key("rowNumber");
        json.value(ParsedTable::rowNumber(r));
        json.key("values");
        json.beginArray();
        table.cells.forEachCell(r, [&json](std::string_view text) { json.value(text); });
        json.endArray();
        json.endObject();
    }
}

}  // namespace

void rowsJson(JsonWriter& json, const ParsedTable& table, std::size_t blockRows) {
    const std::size_t rows = table.rowCount();
    if (rows == 0) return;
    // The first row is written here in any case: it is the one entry with
    // no comma before it, and after it the array has an entry, as the
    // blocks' writers take it to have.
    rowRangeJson(json, table, 0, 1);
    if (blockRows == 0 || rows - 1 <= 2 * blockRows) {
        rowRangeJson(json, table, 1, rows);
        return;
    }
    const std::size_t blocks = (rows - 1 + blockRows - 1) / blockRows;
    // Block k of the rows after the first, as the writer of the whole
    // document writes it there.
    const auto writeBlock = [&](std::size_t k, JsonWriter& writer) {
        const std::size_t first = 1 + k * blockRows;
        rowRangeJson(writer, table, first, std::min(rows, first + blockRows));
    };
    // The second thread formats every other block; this one writes the
    // rest itself and the formatted ones as they come, in order.
    runBlocksInOrder<std::string>(
        blocks, 2, [&](std::size_t k) { writeBlock(k, json); },
        [&](std::size_t k, std::string& text) {
            text.clear();
            JsonWriter part(text, kRowsLevels);
            writeBlock(k, part);
            part.flushPart();
        },
        [&](std::size_t, std::string& text) { json.raw(text); });
}

}  // namespace tarnwick::cli
