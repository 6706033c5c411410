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
