#include "table_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "import/intake.h"

namespace tarnwick {
namespace {

using Json = nlohmann::ordered_json;

// A list of `rows` data rows whose cells hold what needs escaping, text in
// other scripts, empty cells and a line break inside quotes.
ParsedTable listOf(std::size_t rows) {
    if (rows == 0) {
        ParsedTable empty;
        empty.headers = empty.columnKeys = {"email", "name", "note"};
        empty.cells = TextGrid(3);
        return empty;
    }
    std::string csv = "Email,Name,Note\n";
    for (std::size_t r = 0; r < rows; ++r) {
        csv += "u" + std::to_string(r) + "@x.io,";
        switch (r % 5) {
            case 0: csv += "\"Lima, \"\"Ana\"\"\",a\\b"; break;
            case 1: csv += "M\xC3\xBCller,\"two\nlines\""; break;
            case 2: csv += ",\t tab"; break;
            case 3: csv += "\xD8\xB3\xD8\xA7\xD8\xB1\xD8\xA9,\x7F"; break;
            default: csv += "Ana,"; break;
        }
        csv += "\n";
    }
    return readTable(csv, "list.csv", std::size_t{1} << 20);
}

std::string rowsDocument(const ParsedTable& table, std::size_t blockRows) {
    std::ostringstream out;
    cli::JsonWriter json(out);
    json.beginObject();
    json.key("rows");
    json.beginArray();
    cli::rowsJson(json, table, blockRows);
    json.endArray();
    json.endObject();
    json.finish();
    return out.str();
}

// On two threads or one, in blocks of any size, the rows are the bytes the
// JSON library writes for the same document.
TEST(RowsJson, TheSameBytesInBlocksAsInOnePiece) {
    for (const std::size_t rows : {0, 1, 2, 3, 4, 5, 6, 7, 23, 200}) {
        const ParsedTable table = listOf(rows);
        ASSERT_EQ(table.rowCount(), rows);
        Json list = Json::array();
        for (std::size_t r = 0; r < rows; ++r) {
            Json values = Json::array();
            for (std::size_t c = 0; c < table.columnKeys.size(); ++c) values.push_back(std::string(table.cell(r, c)));
            list.push_back({{"rowNumber", ParsedTable::rowNumber(r)}, {"values", values}});
        }
        const std::string expected = Json{{"rows", list}}.dump(2) + "\n";
        for (const std::size_t blockRows : {0, 1, 2, 3, 7, 64}) {
            EXPECT_EQ(rowsDocument(table, blockRows), expected) << rows << " rows in blocks of " << blockRows;
        }
    }
}

}  // namespace
}  // namespace tarnwick
