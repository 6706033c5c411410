#include "import/intake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows rowsOf(const RowList& list) {
    Rows out;
    for (std::size_t r = 0; r < list.size(); ++r) {
        std::vector<std::string> row;
        for (std::size_t c = 0; c < list.cellCount(r); ++c) row.emplace_back(list.cell(r, c));
        out.push_back(row);
    }
    return out;
}

Rows cellsOf(const ParsedTable& t) {
    Rows out;
    for (std::size_t r = 0; r < t.rowCount(); ++r) out.push_back(t.cells.rowCopy(r));
    return out;
}

std::string importMessage(std::string_view bytes, const std::string& name, std::size_t maxBytes = kDefaultMaxBytes) {
    try {
        readTable(bytes, name, maxBytes);
    } catch (const ImportError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(CsvGrammar, RowsAndFields) {
    const struct {
        const char* name;
        std::string text;
        char delimiter;
        Rows rows;
    } cases[] = {
        {"plain", "a,b\nc,d", ',', {{"a", "b"}, {"c", "d"}}},
        {"crlf like lf", "a,b\r\nc,d\r\n", ',', {{"a", "b"}, {"c", "d"}}},
        {"quoted newline, delimiter, doubled quote", "x\n\"l1\nl2,\"\"q\"\"\",y\n", ',',
         {{"x"}, {"l1\nl2,\"q\"", "y"}}},
        {"quoted stretch inside a field", "ab\"cd\"ef,1\n", ',', {{"abcdef", "1"}}},
        {"unterminated quote runs to the end", "a,\"b\nc", ',', {{"a", "b\nc"}}},
        {"blank rows dropped", "a\n , \n\t\n\"\"\nb", ',', {{"a"}, {"b"}}},
        {"ragged rows kept", "a,b,c\nd\n", ',', {{"a", "b", "c"}, {"d"}}},
        {"lone carriage returns are one row", "a,b\rc,d\r", ',', {{"a", "b\rc", "d"}}},
        {"only the last field loses its CR", "a\r,b\r\n", ',', {{"a\r", "b"}}},
        {"semicolon delimiter", "a;b,c\n", ';', {{"a", "b,c"}}},
        {"fields are not trimmed", " a ,b\n", ',', {{" a ", "b"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(rowsOf(parseCsvRows(c.text, c.delimiter)), c.rows) << c.name;
}

// A byte-at-a-time reading of the same grammar, kept simple on purpose: the
// reader under test unquotes in place and skips runs, which is where it can
// go wrong.
Rows referenceRows(std::string_view text, char delimiter) {
    Rows rows;
    std::vector<std::string> row;
    std::string cell;
    bool inQuotes = false;
    const auto isBlankText = [](const std::string& s) {
        return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
    };
    const auto endRow = [&] {
        if (!cell.empty() && cell.back() == '\r') cell.pop_back();
        row.push_back(cell);
        cell.clear();
        bool content = false;
        for (const auto& c : row) content = content || !isBlankText(c);
        if (content) {
            if (!rows.empty()) {
                // Right of the header only the first non-blank cell is kept.
                bool kept = false;
                for (std::size_t c = rows[0].size(); c < row.size(); ++c) {
                    if (kept || isBlankText(row[c])) row[c].clear();
                    else kept = true;
                }
            }
            rows.push_back(row);
        }
        row.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            if (c != '"') cell += c;
            else if (i + 1 < text.size() && text[i + 1] == '"') cell += '"', ++i;
            else inQuotes = false;
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == '\n') {
            endRow();
        } else if (c == delimiter) {
            row.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    endRow();
    return rows;
}

TEST(CsvGrammar, AgreesWithAByteAtATimeReading) {
    // Short texts over an alphabet of the characters that matter, long enough
    // runs of plain text to cross the sixteen-byte steps of the scanner.
    const std::string alphabet = "a \",;\n\r\"x\tb";
    std::uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const std::size_t length = next() % 48;
        for (std::size_t i = 0; i < length; ++i) {
            if (next() % 8 == 0) text.append(next() % 20, 'p');
            text += alphabet[next() % alphabet.size()];
        }
        const char delimiter = round % 2 ? ',' : ';';
        ASSERT_EQ(rowsOf(parseCsvRows(text, delimiter)), referenceRows(text, delimiter))
            << "text: \"" << text << "\"";
    }
}

TEST(CsvGrammar, RowLimitCountsNonBlankRowsOnly) {
    std::string text = "email\n";
    for (std::size_t i = 0; i < kMaxDataRows; ++i) text += "a@b.io\n\n";
    EXPECT_EQ(parseCsvRows(text, ',').size(), kMaxCsvRows);
    EXPECT_EQ(readTable(text, "x.csv").rowCount(), kMaxDataRows);
    text += "one@more.io\n";
    EXPECT_EQ(importMessage(text, "x.csv", kChosenFileMaxBytes), "The file has more than 200000 rows.");
}

TEST(DelimiterDetection, Table) {
    const struct {
        std::string text;
        char expected;
    } cases[] = {
        {"name;email\n\"a,b\";x\n\"c,d,e\";y\n", ';'},
        {"name,email;x\n", ','},  // tie goes to comma
        {"single column\nvalue\n", ','},
        {"a\tb\tc\n", '\t'},
        {"a;b\n\"\"\"x,y,z,w\"\"\";c\n", ';'},  // doubled quotes stay outside quoted state
        // Only the first eight lines count.
        {"a;b\na;b\na;b\na;b\na;b\na;b\na;b\na;b\n,,,,,,,,,,,,,,,,,,,,\n", ';'},
    };
    for (const auto& c : cases) EXPECT_EQ(detectDelimiter(c.text), c.expected) << c.text;
}

TEST(TextDecoding, Table) {
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"utf8 with bom", "\xEF\xBB\xBFname", "name"},
        {"utf8 without bom", "Jos\xC3\xA9", "Jos\xC3\xA9"},
        {"latin1 fallback", "Jos\xE9", "Jos\xC3\xA9"},
        {"bom then invalid utf8", "\xEF\xBB\xBF\xE9", "\xC3\xA9"},
        {"utf16le", std::string("\xFF\xFEn\0a\0\xE9\0", 8), "na\xC3\xA9"},
        {"utf16le odd byte ignored", std::string("\xFF\xFEn\0a", 5), "n"},
        {"utf16le surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
        {"utf16le lone surrogate", std::string("\xFF\xFE\x3D\xD8x\0", 6), "\xEF\xBF\xBDx"},
        {"nul bytes kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeCsvText(c.bytes), c.text) << c.name;
}

// A file that is not UTF-8 is read as Windows-1252, the code page Excel's
// "CSV (Comma delimited)" writes on a Western-European Windows: every byte
// from 0x80 to 0x9F that it defines becomes its character, the five it
// leaves undefined stay the C1 controls, and every other byte is read as in
// ISO-8859-1.
TEST(TextDecoding, Windows1252Fallback) {
    const struct {
        unsigned char byte;
        const char* text;  // UTF-8
    } mapped[] = {
        {0x80, "€"}, {0x82, "‚"}, {0x83, "ƒ"}, {0x84, "„"}, {0x85, "…"}, {0x86, "†"},
        {0x87, "‡"}, {0x88, "ˆ"}, {0x89, "‰"}, {0x8A, "Š"}, {0x8B, "‹"}, {0x8C, "Œ"},
        {0x8E, "Ž"}, {0x91, "‘"}, {0x92, "’"}, {0x93, "“"}, {0x94, "”"}, {0x95, "•"},
        {0x96, "–"}, {0x97, "—"}, {0x98, "˜"}, {0x99, "™"}, {0x9A, "š"}, {0x9B, "›"},
        {0x9C, "œ"}, {0x9E, "ž"}, {0x9F, "Ÿ"},
    };
    EXPECT_EQ(std::size(mapped), 27u);
    for (const auto& m : mapped)
        EXPECT_EQ(decodeCsvText(std::string("a") + static_cast<char>(m.byte)), std::string("a") + m.text)
            << std::hex << int(m.byte);
    for (const unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        std::string c1;
        c1 += static_cast<char>(0xC2);
        c1 += static_cast<char>(undefined);
        EXPECT_EQ(decodeCsvText(std::string("a") + static_cast<char>(undefined)), "a" + c1) << std::hex << int(undefined);
    }
    // Bytes outside 0x80-0x9F read as before.
    EXPECT_EQ(decodeCsvText("\xA0\xE9\xFF"), "\u00a0\u00e9\u00ff");

    // One stray Windows-1252 byte in otherwise UTF-8 text: the whole file is
    // Windows-1252, as before.
    EXPECT_EQ(decodeCsvText("Jos\xC3\xA9 O\x92" "Brien"), "Jos\u00c3\u00a9 O\u2019Brien");

    // Excel's own export: the names keep their letters, and an ellipsis at
    // the end of a cell is a character the trim rule keeps.
    const ParsedTable t = readTable("Name;E-Mail;Firma\r\n"
                                    "O\x92" "Brien;ob@x.ie;\x8C" "uvre \x84" "Paris\x93\r\n"
                                    "\x8A" "koda;sk@x.cz;Smith & Co\x85\r\n"
                                    "M\xFC" "ller;m@x.de;5 \x80\r\n",
                                    "excel.csv");
    EXPECT_EQ(cellsOf(t), (std::vector<std::vector<std::string>>{
                              {"O\u2019Brien", "ob@x.ie", "\u0152uvre \u201eParis\u201c"},
                              {"\u0160koda", "sk@x.cz", "Smith & Co\u2026"},
                              {"M\u00fcller", "m@x.de", "5 \u20ac"}}));
}

TEST(TextDecoding, Utf16FileReadsLikeItsUtf8Twin) {
    const std::u16string text = u"name,email\nJos\u00e9,j@x.io\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    const ParsedTable a = readTable(bytes, "a.csv");
    const ParsedTable b = readTable("name,email\nJos\xC3\xA9,j@x.io\n", "b.csv");
    EXPECT_EQ(a.headers, b.headers);
    EXPECT_EQ(cellsOf(a), cellsOf(b));
}

TEST(ColumnKeys, NormalisedAndUnique) {
    const ParsedTable t = readTable(" Email ,E-mail,email,,Constructor,prototype,\xC3\x89tat\n1,2,3,4,5,6,7\n", "k.csv");
    EXPECT_EQ(t.headers, (std::vector<std::string>{"Email", "E-mail", "email", "", "Constructor", "prototype", "\xC3\x89tat"}));
    EXPECT_EQ(t.columnKeys,
              (std::vector<std::string>{"email", "email_2", "email_3", "column4", "column_5", "column_6", "tat"}));
    EXPECT_EQ(columnKeyFor("E-mail Address", 0), "emailaddress");
    EXPECT_EQ(columnKeyFor("!!!", 2), "column3");
}

// Numbering a repeat must not land on a key that another header produced on
// its own, or that column could never be chosen.
TEST(ColumnKeys, RepeatsSkipKeysAlreadyGiven) {
    struct Case {
        const char* headerRow;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"column,Constructor,column,,column4", {"column", "column_2", "column_3", "column4", "column4_2"}},
        {"column,Constructor,Constructor,column,column", {"column", "column_2", "column_3", "column_4", "column_5"}},
        {"Constructor,column,column,column", {"column_1", "column", "column_2", "column_3"}},
        {"column4,a,b,", {"column4", "a", "b", "column4_2"}},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(c.headerRow) + "\n1,2,3,4,5\n";
        EXPECT_EQ(readTable(text, "k.csv").columnKeys, c.keys) << c.headerRow;
    }
}

TEST(BuildTable, RowsTrimmedNumberedAndPadded) {
    const ParsedTable t = readTable("name,email\n\n  Ana\u00a0 ,a@x.io,extra\n,,\nBen\n", "list.csv");
    EXPECT_EQ(t.fileName, "list.csv");
    EXPECT_FALSE(t.sheetName.has_value());
    ASSERT_EQ(t.rowCount(), 2u);
    EXPECT_EQ(cellsOf(t), (Rows{{"Ana", "a@x.io"}, {"Ben", ""}}));
    EXPECT_EQ(ParsedTable::rowNumber(0), 2u);
    EXPECT_EQ(ParsedTable::rowNumber(1), 3u);
    EXPECT_EQ(t.value(1, "name"), "Ben");
    EXPECT_EQ(t.value(1, "phone"), "");
}

TEST(BuildTable, RowWithContentOnlyBeyondTheHeaderIsKept) {
    const ParsedTable t = readTable("a\nx\n,y\n", "w.csv");
    EXPECT_EQ(cellsOf(t), (Rows{{"x"}, {""}}));
}

TEST(Intake, Messages) {
    const std::string zipLike = "PK\x03\x04 not really a zip";
    const struct {
        const char* name;
        std::string bytes;
        std::string fileName;
        std::size_t maxBytes;
        std::string message;
    } cases[] = {
        {"empty", "", "a.csv", kDefaultMaxBytes, "The file is empty."},
        {"empty xls reports empty first", "", "a.xls", kDefaultMaxBytes, "The file is empty."},
        {"too large, sample limit", std::string(kDefaultMaxBytes + 1, 'a'), "a.csv", kDefaultMaxBytes,
         "The file is larger than 15 MB."},
        {"too large, chosen file", std::string(kChosenFileMaxBytes + 1, 'a'), "a.csv", kChosenFileMaxBytes,
         "The file is larger than 20 MB."},
        {"old xls", "name\tx\n", "Old.XLS", kDefaultMaxBytes,
         "Old .xls files are not supported. Save the file as .xlsx or .csv."},
        {"header only", "email\n", "a.csv", kDefaultMaxBytes, "The file needs a header row and at least one data row."},
        {"header then blanks", "email\n ,\n\n", "a.csv", kDefaultMaxBytes,
         "The file needs a header row and at least one data row."},
        {"lone CRs make one row", "email\ra@b.io\r", "a.csv", kDefaultMaxBytes,
         "The file needs a header row and at least one data row."},
    };
    for (const auto& c : cases) EXPECT_EQ(importMessage(c.bytes, c.fileName, c.maxBytes), c.message) << c.name;
}

TEST(Intake, ExactlyTheLimitIsAccepted) {
    std::string bytes = "email\n";
    bytes += std::string(kChosenFileMaxBytes - bytes.size() - 1, 'a') + "\n";
    ASSERT_EQ(bytes.size(), kChosenFileMaxBytes);
    EXPECT_EQ(readTable(bytes, "big.csv", kChosenFileMaxBytes).rowCount(), 1u);
}

TEST(Intake, WorkbookRouting) {
    // Whatever the workbook reader says, these must not be read as CSV text.
    const std::string csv = "name,email\nAna,a@x.io\n";
    for (const std::string name : {"a.xlsx", "A.XLSX", "b.xlsm"}) {
        EXPECT_THROW(readTable(csv, name), ImportError) << name;
    }
    // "PK" content longer than four bytes takes the workbook path whatever its name.
    EXPECT_THROW(readTable("PK,email\nAna,a@x.io\n", "list.csv"), ImportError);
    EXPECT_THROW(readTable("PK\x03\x04xx", "old.xls"), ImportError);
    EXPECT_NE(importMessage("PK\x03\x04xx", "old.xls"),
              "Old .xls files are not supported. Save the file as .xlsx or .csv.");
    // Four bytes of "PK.." are too short to be a container.
    EXPECT_EQ(importMessage("PK,\n", "a.csv"), "The file needs a header row and at least one data row.");
}

TEST(Intake, HostileCsvStaysBounded) {
    // One 20 MiB field, a million delimiters on one line, NULs and invalid UTF-8.
    const std::string hugeField = "email\n\"" + std::string(kChosenFileMaxBytes - 8, 'x') + "\"";
    EXPECT_EQ(readTable(hugeField, "a.csv", kChosenFileMaxBytes).cell(0, 0).size(), kChosenFileMaxBytes - 8);

    const std::string delimiters = "a\n" + std::string(1'000'000, ',') + "x\n";
    const ParsedTable wide = readTable(delimiters, "d.csv");
    EXPECT_EQ(wide.columnKeys.size(), 1u);
    EXPECT_EQ(wide.rowCount(), 1u);  // the row has content only beyond the header

    const ParsedTable odd = readTable(std::string("a,b\n\0\xff,\xfe\n", 10), "n.csv");
    EXPECT_EQ(odd.cell(0, 0), std::string("\0\xC3\xBF", 3));
}

TEST(Intake, WideHeadersCostOnlyWhatTheCellsHold) {
    // One far-right header cell and 200,000 short rows: every row reads as
    // 16,384 cells wide, but stores only its one text.
    RowList rows;
    rows.appendCell("email");
    rows.appendCellAt(kMaxColumns - 1, rows.store("last"));
    rows.endRow();
    for (std::size_t i = 0; i < kMaxDataRows; ++i) {
        rows.appendCell("a@b.io");
        rows.endRow();
    }
    const ParsedTable t = buildParsedTable(std::move(rows), "wide.xlsx", "Sheet1");
    EXPECT_EQ(t.columnKeys.size(), kMaxColumns);
    EXPECT_EQ(t.columnKeys.back(), "last");
    EXPECT_EQ(t.columnKeys[1], "column2");
    EXPECT_EQ(t.rowCount(), kMaxDataRows);
    EXPECT_EQ(t.cell(kMaxDataRows - 1, 0), "a@b.io");
    EXPECT_EQ(t.cell(kMaxDataRows - 1, kMaxColumns - 1), "");
}

TEST(Intake, ColumnLimitOfTheHeader) {
    const std::string atLimit = "h" + std::string(kMaxColumns - 1, ';') + "\nx\n";
    EXPECT_EQ(readTable(atLimit, "a.csv").columnKeys.size(), kMaxColumns);
    const std::string over = "h" + std::string(kMaxColumns, ',') + "\nx\n";
    EXPECT_EQ(importMessage(over, "a.csv"), "The file has more than 16384 columns.");
    // A blank line that wide is no header and is skipped like any blank line.
    const std::string blankFirst = std::string(kMaxColumns * 4, ',') + "\nemail\na@b.io\n";
    EXPECT_EQ(readTable(blankFirst, "a.csv").columnKeys, std::vector<std::string>{"email"});
}

}  // namespace
}  // namespace tarnwick
