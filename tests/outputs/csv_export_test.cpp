#include "outputs/csv_export.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(CsvCell, Table) {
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
    ResultTable t{"Removed", {"Row", "Name", "Original", "Reason"}, TextGrid(4), std::vector<Severity>{}};
    EXPECT_EQ(tableToCsv(t), "Row,Name,Original,Reason\r\n");
    t.rows.appendRow({"2", "Lima, Ana", "=x,y", "No email"});
    t.rowSeverities->push_back(Severity::low);
    EXPECT_EQ(tableToCsv(t), "Row,Name,Original,Reason\r\n2,\"Lima, Ana\",\"'=x,y\",No email\r\n");

    ResultTable big{"Clean list", {"Email"}, TextGrid(1), std::nullopt};
    for (int i = 0; i < 5000; ++i) big.rows.append("u" + std::to_string(i) + "@x.io");
    const std::string csv = tableToCsv(big);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5001);
    EXPECT_EQ(csv.substr(csv.size() - 12), "u4999@x.io\r\n");
}

TEST(TableToCsv, InPiecesTheSameText) {
    ResultTable t{"Clean list", {"Email", "Note"}, TextGrid(2), std::nullopt};
    EXPECT_EQ(tableToCsv(t), "Email,Note\r\n");
    std::string joined;
    std::size_t pieces = 0;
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
    t.rows.appendRow({std::string(1 << 20, 'x'), "end"});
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
    EXPECT_EQ(pieces, 2U);
}

TEST(FileNames, SlugsAndMessages) {
    const struct {
        std::string title, slug;
    } cases[] = {{"Clean list", "clean-list"}, {"Removed", "removed"}, {"Typos corrected", "typos-corrected"},
                 {"  A -- B!! ", "a-b"}, {"--x--", "x"}, {"Caf\u00e9 2", "caf-2"}};
    for (const auto& c : cases) EXPECT_EQ(fileSlug(c.title), c.slug) << c.title;
    EXPECT_EQ(suggestedCsvName("tarnwick", "Typos corrected"), "tarnwick-typos-corrected.csv");
    EXPECT_EQ(csvSavedMessage("Removed"), "Removed saved.");
}

}  // namespace
}  // namespace tarnwick
