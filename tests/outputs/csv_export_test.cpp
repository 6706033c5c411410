/*
 * Checks how result tables become CSV text, from the quoting of one cell to whole tables, written
 * as one string or handed over in pieces. The full-row tests go through the real path: a file's
 * bytes are read into a list, the list is cleaned, and the clean and removed tables are written
 * with all the columns of that list. Their output is compared with literal text and also read back
 * and matched with the list. These tests rely on the order of the result tables: clean first,
 * removed second, corrected typos third.
 */
#include "outputs/csv_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "cleaning/clean.h"
#include "import/intake.h"
#include "support/fixtures.h"
#include "support/rows.h"

namespace tarnwick {
namespace {

using test_support::fixture;
using test_support::Rows;

// Two rules work in sequence. A cell starting with a formula character gets a leading apostrophe,
// then a cell with a comma, quote or line break is put in double quotes. "=SUM(A1,B1)" needs both,
// so the apostrophe ends up inside the quotes. A tab only triggers the guard, a carriage return
// triggers both, and an @ further inside the text triggers neither.
TEST(CsvCell, Table) {
    // In the last row the byte 0xac, which is a comma's 0x2c with the top bit set, stands before
    // the real comma. Both must come out unchanged inside the quotes.
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"ana@x.io", "ana@x.io"},
        {"+tag@x.io", "'+tag@x.io"},
        {"-ana@x.io", "'-ana@x.io"},
        {"@home", "'@home"},
        {"a@b", "a@b"},
        {"=1+2", "'=1+2"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"Lima, Ana", "\"Lima, Ana\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"=SUM(A1,B1)", "\"'=SUM(A1,B1)\""},
        {"two\nlines", "\"two\nlines\""},
        {"semi;colon", "semi;colon"},
        // Longer than one wide step, the byte to find in each part of it.
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz0123456789"},
        {"abcdefghijklmnop,q", "\"abcdefghijklmnop,q\""},
        {"abcdefghijklmnopqrstuvwxyz\r", "\"abcdefghijklmnopqrstuvwxyz\r\""},
        {"abcdefghijklmnopqrstuvw\"xyz", "\"abcdefghijklmnopqrstuvw\"\"xyz\""},
        {"abcdefghijklmnopqrstuvwxyz01234\n", "\"abcdefghijklmnopqrstuvwxyz01234\n\""},
        {"abcdefg,", "\"abcdefg,\""},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xac,", "\"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xac,\""},
    };
    for (const auto& c : cases) EXPECT_EQ(csvCell(c.in), c.out) << c.in;
}

TEST(TableToCsv, HeaderAndEveryRowWithCrlf) {
    // The grid's width has to match the number of headers. The severities are an optional list,
    // present but empty here and left out for the clean list below.
    ResultTable t{"Removed", {"Row", "Name", "Original", "Reason"}, TextGrid(4), std::vector<Severity>{}};
    EXPECT_EQ(tableToCsv(t), "Row,Name,Original,Reason\r\n");
    t.rows.appendRow({"2", "Lima, Ana", "=x,y", "No email"});
    // Keeps one severity for each row. It has no column, so the text must not show it.
    t.rowSeverities->push_back(Severity::low);
    EXPECT_EQ(tableToCsv(t), "Row,Name,Original,Reason\r\n2,\"Lima, Ana\",\"'=x,y\",No email\r\n");

    ResultTable big{"Clean list", {"Email"}, TextGrid(1), std::nullopt};
    // The grid is one column wide, so each appended cell is a complete row.
    for (int i = 0; i < 5000; ++i) big.rows.append("u" + std::to_string(i) + "@x.io");
    const std::string csv = tableToCsv(big);
    // 5000 rows and the header; no cell holds a line feed of its own.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5001);
    EXPECT_EQ(csv.substr(csv.size() - 12), "u4999@x.io\r\n");
}

TEST(TableToCsv, InPiecesTheSameText) {
    ResultTable t{"Clean list", {"Email", "Note"}, TextGrid(2), std::nullopt};
    EXPECT_EQ(tableToCsv(t), "Email,Note\r\n");
    std::string joined;
    std::size_t pieces = 0;
    // Copies the text at once, so the test does not depend on how long a piece stays valid after
    // the call.
    const auto collect = [&](std::string_view piece) {
        EXPECT_FALSE(piece.empty());
        joined.append(piece);
        ++pieces;
    };
    writeTableCsv(t, collect);
    EXPECT_EQ(joined, "Email,Note\r\n");
    EXPECT_EQ(pieces, 1U);

    // Several pieces, and one cell larger than a piece.
    for (int i = 0; i < 40'000; ++i) t.rows.appendRow({"u" + std::to_string(i) + "@x.io", i % 7 == 0 ? "a, \"b\"" : ""});
    // This cell is 1,048,576 characters long, and the short one after it shows that writing
    // carries on properly behind it.
    t.rows.appendRow({std::string(1 << 20, 'x'), "end"});
    // The sink refers to these two variables, so both must be reset before it is used again.
    joined.clear();
    pieces = 0;
    writeTableCsv(t, collect);
    EXPECT_GT(pieces, 2U);
    EXPECT_EQ(joined, tableToCsv(t));

    // A sink that fails ends the writing with its own exception.
    pieces = 0;
    EXPECT_THROW(writeTableCsv(t, [&](std::string_view) {
                     if (++pieces == 2) throw std::runtime_error("disk full");
                 }),
                 std::runtime_error);
    // The count stops at the piece that failed: nothing is retried and nothing more is handed
    // over.
    EXPECT_EQ(pieces, 2U);
}

TEST(FileNames, SlugsAndMessages) {
    const struct {
        // A run of other characters becomes one hyphen, and none is left at either end, so "  A --
        // B!! " gives "a-b". Only plain letters and digits survive: the accented letter and the
        // space after it merge into the single hyphen of "caf-2".
        std::string title, slug;
    } cases[] = {{"Clean list", "clean-list"}, {"Removed", "removed"}, {"Typos corrected", "typos-corrected"},
                 {"  A -- B!! ", "a-b"}, {"--x--", "x"}, {"Caf\u00e9 2", "caf-2"}};
    for (const auto& c : cases) EXPECT_EQ(fileSlug(c.title), c.slug) << c.title;
    EXPECT_EQ(suggestedCsvName("tarnwick", "Typos corrected"), "tarnwick-typos-corrected.csv");
    EXPECT_EQ(suggestedFullRowCsvName("tarnwick", "Clean list"), "tarnwick-clean-list-all-columns.csv");
    EXPECT_EQ(suggestedFullRowCsvName("tarnwick", "Removed"), "tarnwick-removed-all-columns.csv");
    EXPECT_EQ(csvSavedMessage("Removed"), "Removed saved.");
}

// ---- the full-row form of the clean list and the removed rows ----------------

// What a spreadsheet shows for a field this export wrote: the formula
// guard's quote stays part of the text.
std::string asWritten(std::string_view text) {
    // The emptiness check has to come first, since front() needs at least one character. Double
    // quotes are not added here because the reader has already removed them.
    const bool guarded = !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
    return (guarded ? "'" : "") + std::string(text);
}

// The file read back with a plain comma reader, every field as it stands.
Rows readBack(const std::string& csv) {
    // Needs at least two characters; the header line provides them even when a table has no rows.
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
    return test_support::rowsOf(parseCsvRows(csv, ','));
}

// Every row of the list is in exactly one of the two files, in the list's
// order, and reads back as the list's own row: the removed rows found by
// their row numbers, the clean rows as the rest, the e-mail cell holding the
// clean list's address; the note or the reason after it.
void expectSourceRows(const ParsedTable& list, const RunOutcome& o, std::optional<std::size_t> emailColumn) {
    const ResultTable& clean = o.tables[0];
    const ResultTable& removed = o.tables[1];
    std::set<std::size_t> removedRows;
    // The first column holds the row number, which is 2 for the first data row, so subtracting 2
    // gives the index into the list.
    for (std::size_t r = 0; r < removed.rows.rows(); ++r)
        removedRows.insert(std::stoul(std::string(removed.rows.cell(r, 0))) - 2);
    // Collected in list order, so entry r is the list row behind row r of the clean table.
    std::vector<std::size_t> cleanRows;
    for (std::size_t r = 0; r < list.rowCount(); ++r)
        if (!removedRows.count(r)) cleanRows.push_back(r);
    // The lookup by clean row further down indexes this vector, so a different length must stop
    // here. The assertion only leaves this helper, not the calling test.
    ASSERT_EQ(cleanRows.size(), clean.rows.rows());

    // The caller passes a function from a table's row to its row in the list, which lets one check
    // serve both tables. The lambda returns nothing, as an assertion inside it requires.
    const auto expectRows = [&](const Rows& back, const ResultTable& table, auto sourceRowOf) {
        ASSERT_EQ(back.size(), table.rows.rows() + 1);
        // Compares the list's own headers only. The name of the added column varies with the list
        // and is covered by the literal texts of the cases.
        for (std::size_t c = 0; c < list.headers.size(); ++c) EXPECT_EQ(back[0][c], asWritten(list.headers[c]));
        for (std::size_t r = 0; r < table.rows.rows(); ++r) {
            std::vector<std::string> expected;
            const std::size_t from = sourceRowOf(r);
            for (std::size_t c = 0; c < list.headers.size(); ++c) {
                // Only the clean file swaps in the cleaned address; a removed row keeps what the
                // list had. If there is no e-mail column, the empty optional equals no index and
                // nothing is swapped.
                const bool address = &table == &clean && emailColumn == c;
                expected.push_back(asWritten(address ? clean.rows.cell(r, 0) : list.cell(from, c)));
            }
            // The note of the clean table and the reason of the removed one share index 3.
            expected.push_back(asWritten(table.rows.cell(r, 3)));
            EXPECT_EQ(back[r + 1], expected) << table.title << " row " << r;
        }
    };
    expectRows(readBack(fullRowCsv(clean)), clean, [&](std::size_t r) { return cleanRows[r]; });
    // A vector this time, because the set above is sorted and would hide a wrong order in the
    // removed table.
    std::vector<std::size_t> removedInOrder;
    for (std::size_t r = 0; r < removed.rows.rows(); ++r)
        removedInOrder.push_back(std::stoul(std::string(removed.rows.cell(r, 0))) - 2);
    expectRows(readBack(fullRowCsv(removed)), removed, [&](std::size_t r) { return removedInOrder[r]; });
}

TEST(FullRowCsv, TheListsOwnRowsWithTheNoteOrReason) {
    const OptionValues fix{{"email", "email"}, {"name", "name"}};
    // Role addresses are removed by default, as the case using the other options shows. This
    // choice keeps them and marks them in the note.
    const OptionValues keepRoles{{"email", "email"}, {"roles", "Keep them"}};
    // The added column must not clash with a header of the list, whatever the capitals. With
    // "NOTE" and "note_2" both taken, the clean file gets "Note_3", while the removed file can
    // still use plain "Reason".
    const struct Case {
        std::string name, bytes, fileName;
        // Columns are chosen by a simplified key, not by the header as written: "eposta" stands
        // for "E-posta", and "email" finds "E-mail" in the workbook.
        OptionValues options;
        // Both are complete files, so a case in which no row is removed, or none is kept, still
        // expects the header line.
        std::string clean, removed;
    } cases[] = {
        {"extra columns, empty cells and rows shorter than the header",
         "name,email,city,phone,notes\n"
         "Ana,ana@x.io,,555,\n"
         "Ben,ben@x.io\n"
         "Cid,,Oslo\n"
         "Dee,dee@mailinator.com,Rome,,late\n",
         "list.csv", fix,
         "name,email,city,phone,notes,Note\r\nAna,ana@x.io,,555,,\r\nBen,ben@x.io,,,,\r\n",
         "name,email,city,phone,notes,Reason\r\nCid,,Oslo,,,No email\r\n"
         "Dee,dee@mailinator.com,Rome,,late,Disposable (temporary) address\r\n"},
        {"the list has a Note and a Reason of its own",
         "Email,Note,Reason\na@x.io,vip,\nbad,,old\n", "list.csv", {{"email", "email"}},
         "Email,Note,Reason,Note_2\r\na@x.io,vip,,\r\n",
         "Email,Note,Reason,Reason_2\r\nbad,,old,Not a valid email address\r\n"},
        {"a header taken in other capitals, and the next number taken too",
         "email,NOTE,note_2\na@x.io,1,2\n", "list.csv", {{"email", "email"}},
         "email,NOTE,note_2,Note_3\r\na@x.io,1,2,\r\n", "email,NOTE,note_2,Reason\r\n"},
        {"the address as the clean list holds it: a typo fixed, capitals, brackets",
         "name,email,src\nAna, Ana.Lima@GMIAL.com ,web\nBo,<bo@x.io>,fair\nCy,Cy@Gmail.com ,x\n", "list.csv", fix,
         "name,email,src,Note\r\nAna,ana.lima@gmail.com,web,\r\nBo,bo@x.io,fair,\r\nCy,cy@gmail.com,x,\r\n",
         "name,email,src,Reason\r\n"},
        {"role addresses kept with their note",
         "name,email\nDesk,info@x.io\nAna,ana@x.io\n", "list.csv", keepRoles,
         "name,email,Note\r\nDesk,info@x.io,Role address\r\nAna,ana@x.io,\r\n", "name,email,Reason\r\n"},
        {"role addresses removed with their reason",
         "name,email\nDesk,info@x.io\n", "list.csv", fix, "name,email,Note\r\n",
         "name,email,Reason\r\nDesk,info@x.io,Role address (shared inbox)\r\n"},
        {"formula-like cells keep the guard, in any column",
         "name,email,memo\nAna,ana@x.io,\"=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"\nBen,-ben@x.io,@me\nCal,cal@x,+1\n",
         "list.csv", fix,
         "name,email,memo,Note\r\nAna,ana@x.io,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",\r\nBen,'-ben@x.io,'@me,\r\n",
         "name,email,memo,Reason\r\nCal,cal@x,'+1,Not a valid email address\r\n"},
        {"headers and cells beyond ASCII, from a semicolon list with a byte-order mark",
         "\xEF\xBB\xBF" "N\u00e9v;E-posta;\u015eehir\n\u00c1rp\u00e1d;arpad@x.hu;\u0130zmir\n", "lista.csv",
         {{"email", "eposta"}},
         "N\u00e9v,E-posta,\u015eehir,Note\r\n\u00c1rp\u00e1d,arpad@x.hu,\u0130zmir,\r\n",
         "N\u00e9v,E-posta,\u015eehir,Reason\r\n"},
        {"a workbook: dates, booleans and numbers as the reader gives them",
         fixture("openpyxl_contacts.xlsx"), "contacts.xlsx", fix,
         "Name,E-mail,Signed up,Active,Score,Total,Note\r\n"
         "Ana Lima,ana@example.com,2024-05-01,TRUE,0.1,,\r\n"
         "Jos\u00e9 & Co,jose@example.org,1999-12-31,FALSE,42,,\r\n"
         "padded,x@y.io,,,0.001,,\r\n",
         "Name,E-mail,Signed up,Active,Score,Total,Reason\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test keeps its own pointer because the output is compared with this same list after
        // cleaning.
        const auto list = std::make_shared<const ParsedTable>(readTable(c.bytes, c.fileName, kChosenFileMaxBytes));
        const RunOutcome o = cleanContacts({{"list", list}}, c.options);
        // The first two tables are indexed below. A third one appears when typos were corrected,
        // so the count is not fixed.
        ASSERT_GE(o.tables.size(), 2U);
        EXPECT_EQ(fullRowCsv(o.tables[0]), c.clean);
        EXPECT_EQ(fullRowCsv(o.tables[1]), c.removed);
        expectSourceRows(*list, o, list->columnIndex(c.options.at("email")));
        // The four-column tables are what they always were.
        EXPECT_EQ(o.tables[0].headers, (std::vector<std::string>{"Email", "Name", "Domain", "Note"}));
    }
}

TEST(FullRowCsv, InPiecesTheSameTextAndOnlyForRowsOfAList) {
    // Wide rows, long enough for several pieces; every third row removed.
    std::string csv = "Email,Name,A,B,C,D,E,F,G,H\n";
    // Every third row has no valid address, which makes 10,000 removed and 20,000 kept. The
    // misspelt domain in the others is corrected, and that brings in the typo table used at the
    // end.
    for (int i = 0; i < 30'000; ++i) {
        csv += i % 3 == 0 ? "nobody" : "u" + std::to_string(i) + "@gmial.com";
        // Each row has a cell that needs quotes, an empty one and one that needs the guard, so a
        // piece may end near any of them.
        csv += ",Name " + std::to_string(i) + ",a,\"b, b\",c,,=e,f,g,h" + std::to_string(i) + "\n";
    }
    // The test holds no pointer to the list here, so the exports below depend on the outcome
    // keeping it alive.
    const RunOutcome o = cleanContacts(
        {{"list", std::make_shared<const ParsedTable>(readTable(csv, "wide.csv", kChosenFileMaxBytes))}},
        {{"email", "email"}, {"name", "name"}});
    ASSERT_EQ(o.tables.size(), 3U);
    for (std::size_t t = 0; t < 2; ++t) {
        std::string joined;
        std::size_t pieces = 0;
        writeFullRowCsv(o.tables[t], [&](std::string_view piece) {
            joined.append(piece);
            ++pieces;
        });
        EXPECT_GT(pieces, 1U);
        EXPECT_EQ(joined, fullRowCsv(o.tables[t]));
        // No cell contains a line break, so the line feeds are the rows and the header. The cast
        // matches the signed result of std::count.
        EXPECT_EQ(std::count(joined.begin(), joined.end(), '\n'), static_cast<long>(o.tables[t].rows.rows() + 1));
    }
    // Row 0 has "nobody" as its address and is removed, so the clean file starts with row 1. The
    // comma at its end is the empty note: correcting a typo leaves no note.
    const std::string start = "Email,Name,A,B,C,D,E,F,G,H,Note\r\nu1@gmail.com,Name 1,a,\"b, b\",c,,'=e,f,g,h1,\r\n";
    EXPECT_EQ(fullRowCsv(o.tables[0]).substr(0, start.size()), start);

    // The typo table keeps its four columns: it has no rows of the list.
    EXPECT_FALSE(o.tables[2].source.has_value());
    EXPECT_THROW(fullRowCsv(o.tables[2]), std::invalid_argument);
    std::size_t handedOver = 0;
    EXPECT_THROW(writeFullRowCsv(o.tables[2], [&](std::string_view) { ++handedOver; }), std::invalid_argument);
    // The table is refused before the first piece is handed over, so a sink never receives part of
    // a file.
    EXPECT_EQ(handedOver, 0U);
}

}  // namespace
}  // namespace tarnwick
