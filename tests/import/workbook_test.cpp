#include "import/workbook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/intake.h"
#include "import/zip.h"
#include "support/zip_writer.h"

namespace tarnwick {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using test_support::ZipWriter;

Rows rowsOf(const RowList& list) {
    Rows rows;
    for (std::size_t r = 0; r < list.size(); ++r) {
        auto& row = rows.emplace_back();
        for (std::size_t c = 0; c < list.cellCount(r); ++c) row.emplace_back(list.cell(r, c));
    }
    return rows;
}

std::string worksheet(const std::string& sheetData) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           sheetData + "</sheetData></worksheet>";
}

// Styles: xf 0 General, 1 built-in date 14, 2 custom dd/mm/yyyy, 3 custom 0.00 "days".
const std::string kStyles =
    "<styleSheet><numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot; days&quot;\"/></numFmts>"
    "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs></styleSheet>";

Rows sheetRows(const std::string& sheetData, const std::vector<std::string>& shared = {}, bool date1904 = false) {
    const DateStyles styles = dateStylesFrom(parsePartXml(kStyles, "styles"));
    const SheetContext context{shared, styles, date1904};
    return rowsOf(sheetRowsFrom(parsePartXml(worksheet(sheetData), "first worksheet"), context));
}

TEST(WorkbookColumns, ReferencesToIndexes) {
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"A1", 0},          {"B7", 1},        {"Z9", 25},          {"AA1", 26},       {"az1", 51},
        {"XFD1", 16'383},   {"xfd1048576", 16'383}, {"XFE1", 16'384}, {"1", -1},     {"", -1},
        {"$A$1", -1},       {"ZZZZ1", 475'253},  {"ZZZZZ1", 1'048'576},   {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 1'048'576},
        {"BGQCV1", 1'048'575},  // the number 1,048,576 is still read in full
        {"BGQCW1", 1'048'576},
    };
    for (const auto& [reference, index] : cases) EXPECT_EQ(columnIndexFromReference(reference), index) << reference;
}

TEST(WorkbookDates, DayNumbersToIsoDates) {
    struct Case {
        std::string text;
        bool date1904;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"1", false, "1899-12-31"},
        {"60", false, "1900-02-28"},
        {"61", false, "1900-03-01"},
        {"400", false, "1901-02-03"},
        {"0", false, "1899-12-30"},
        {"0", true, "1904-01-01"},
        {"400", true, "1905-02-04"},
        {"-1", false, "1899-12-29"},
        {"1E3", false, "1902-09-26"},
        {" 400 ", false, "1901-02-03"},
        {"400.75", false, "1901-02-03"},            // the time of day is dropped
        {"400.9999999999", false, "1901-02-04"},    // rounded to the millisecond first
        {"-0.5", false, "1899-12-29"},
        {"2958465", false, "9999-12-31"},
        {"2958466", false, "10000-01-01"},
        {"-693593", false, "1-01-01"},
        // Not turned into dates: the text stays as it was.
        {"2958467", false, "2958467"},
        {"-2958467", false, "-2958467"},
        {"abc", false, "abc"},
        {"", false, ""},
        {"12abc", false, "12abc"},
        {"inf", false, "inf"},
        {"nan", false, "nan"},
        {"1e400", false, "1e400"},
    };
    for (const Case& c : cases) EXPECT_EQ(dayNumberToIsoDate(c.text, c.date1904), c.expected) << c.text;
}

TEST(WorkbookStyles, DateFormatCodes) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"dd/mm/yyyy", true},        {"yyyy-mm-dd hh:mm", true}, {"[h]:mm:ss", true},    {"MMM D", true},
        {"0.00", false},             {"General", false},         {"0.00\" days\"", false}, {"[Red]0.00", false},
        {"\\d0", false},             {"\"d\"\\m#", false},       {"[$-409]#,##0", false}, {"0.00E+00", false},
        {"\"unclosed d", true},      {"[unclosed d", true},      {"\"[\"d\"]\"", true},   {"\"a\\\"d", true},
        {"\\\xC3\xA9", false},       {"", false},
    };
    for (const auto& [code, date] : cases) EXPECT_EQ(isDateFormatCode(code), date) << code;

    for (std::int64_t id : {14, 22, 27, 36, 45, 47, 50, 58}) EXPECT_TRUE(isBuiltInDateFormat(id)) << id;
    for (std::int64_t id : {0, 13, 23, 26, 37, 44, 48, 49, 59, 164}) EXPECT_FALSE(isBuiltInDateFormat(id)) << id;
}

TEST(WorkbookStyles, DateStylesArePositionsUnderCellXfs) {
    const DateStyles styles = dateStylesFrom(parsePartXml(kStyles, "styles"));
    EXPECT_FALSE(styles.contains(0));
    EXPECT_TRUE(styles.contains(1));
    EXPECT_TRUE(styles.contains(2));
    EXPECT_FALSE(styles.contains(3));
    EXPECT_FALSE(styles.contains(4));
    EXPECT_FALSE(styles.contains(-1));

    const std::vector<std::string> empty = {
        "<styleSheet><numFmts><numFmt numFmtId=\"14\" formatCode=\"d\"/></numFmts></styleSheet>",
        "<styleSheet><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs></styleSheet>",
        "<styleSheet><cellXfs><xf/><xf numFmtId=\"x14\"/><xf numFmtId=\"\"/></cellXfs></styleSheet>",
    };
    for (const std::string& xml : empty) EXPECT_EQ(dateStylesFrom(parsePartXml(xml, "styles")).size(), 0U) << xml;

    // Ids are read as integers with white space and sign; custom ids override nothing built in.
    const DateStyles loose = dateStylesFrom(parsePartXml(
        "<s:styleSheet xmlns:s=\"u\"><s:numFmts><s:numFmt numFmtId=\" +170 \" formatCode=\"h:mm\"/>"
        "<s:numFmt numFmtId=\"14\" formatCode=\"0.0\"/></s:numFmts>"
        "<s:cellXfs><s:xf numFmtId=\"170\"/><s:xf numFmtId=\"14\"/></s:cellXfs></s:styleSheet>",
        "styles"));
    EXPECT_TRUE(loose.contains(0));
    EXPECT_TRUE(loose.contains(1));
}

TEST(WorkbookSharedStrings, RunsJoinAndEveryFormOfTextCounts) {
    const std::string xml =
        "<sst xmlns=\"u\" count=\"7\">"
        "<si><t>plain</t></si>"
        "<si><r><rPr><b/></rPr><t>Rich</t></r><r><t xml:space=\"preserve\"> </t></r><r><t>Text</t></r></si>"
        "<si><t>Yamada</t><rPh sb=\"0\" eb=\"2\"><t>ヤマダ</t></rPh></si>"
        "<si><t><![CDATA[R&D <x>]]></t></si>"
        "<si><t>Tom &amp; Jerry &#233;</t></si>"
        "<si/>"
        "<x:si xmlns:x=\"u\"><x:t>prefixed</x:t></x:si>"
        "</sst>";
    const std::vector<std::string> expected = {"plain",        "Rich Text", "Yamadaヤマダ", "R&D <x>",
                                               "Tom & Jerry \xC3\xA9", "",          "prefixed"};
    EXPECT_EQ(sharedStringsFrom(parsePartXml(xml, "shared strings")), expected);
}

TEST(WorkbookSheet, RowsAndColumns) {
    struct Case {
        std::string name;
        std::string sheetData;
        Rows expected;
    };
    const std::vector<Case> cases = {
        {"gap left empty", "<row><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c></row>", {{"1", "", "3"}}},
        {"no references", "<row><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row>", {{"1", "2", "3"}}},
        {"reference then running", "<row><c r=\"C1\"><v>3</v></c><c><v>4</v></c></row>", {{"", "", "3", "4"}}},
        {"reference without letters", "<row><c r=\"B1\"><v>2</v></c><c r=\"7\"><v>3</v></c></row>", {{"", "2", "3"}}},
        {"out of order", "<row><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c></row>", {{"1", "", "3"}}},
        {"later cell replaces", "<row><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>", {{"2"}}},
        {"past XFD ignored", "<row><c r=\"A1\"><v>1</v></c><c r=\"XFE1\"><v>2</v></c></row>", {{"1"}}},
        {"running index past XFD", "<row><c r=\"XFD1\"><v>x</v></c><c><v>y</v></c><c r=\"B1\"><v>b</v></c></row>",
         {}},  // filled in below: XFD1 is kept, the cell after it is not
        {"row numbers not used", "<row r=\"9\"><c r=\"A9\"><v>1</v></c></row><row r=\"2\"><c><v>2</v></c></row>",
         {{"1"}, {"2"}}},
        {"styled empty cell counts", "<row><c r=\"A1\" t=\"inlineStr\"><is><t>h</t></is></c><c r=\"F1\" s=\"1\"/></row>",
         {{"h", "", "", "", "", ""}}},
        {"blank rows dropped",
         "<row><c t=\"inlineStr\"><is><t> </t></is></c><c t=\"e\"><v>#N/A</v></c></row><row/>"
         "<row><c t=\"s\"><v>9</v></c></row><row><c><v>1</v></c></row>",
         {{"1"}}},
        {"prefixed elements",
         "<x:row xmlns:x=\"u\"><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>a</x:t></x:is></x:c><x:c><x:v>2</x:v></x:c></x:row>",
         {{"", "a", "2"}}},
    };
    for (const Case& c : cases) {
        if (c.name == "running index past XFD") continue;
        EXPECT_EQ(sheetRows(c.sheetData), c.expected) << c.name;
    }

    const Rows wide = sheetRows(cases[7].sheetData);
    ASSERT_EQ(wide.size(), 1U);
    ASSERT_EQ(wide[0].size(), 16'384U);
    EXPECT_EQ(wide[0][1], "b");
    EXPECT_EQ(wide[0][16'383], "x");
}

TEST(WorkbookSheet, CellTypes) {
    const std::vector<std::string> shared = {"zero", "one", "two", "three", "four"};
    struct Case {
        std::string cell;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"<c t=\"s\"><v>1</v></c>", "one"},
        {"<c t=\"s\"><v> 2 </v></c>", "two"},
        {"<c t=\"s\"><v>+3</v></c>", "three"},
        {"<c t=\"s\"><v>7</v></c>", ""},
        {"<c t=\"s\"><v>5</v></c>", ""},
        {"<c t=\"s\"><v>-1</v></c>", ""},
        {"<c t=\"s\"><v>2147483648</v></c>", ""},
        {"<c t=\"s\"><v>99999999999999999999999</v></c>", ""},
        {"<c t=\"s\"><v>1.0</v></c>", ""},
        {"<c t=\"s\"/>", ""},
        {"<c t=\"b\"><v>1</v></c>", "TRUE"},
        {"<c t=\"b\"><v>0</v></c>", "FALSE"},
        {"<c t=\"b\"><v> 1</v></c>", "FALSE"},
        {"<c t=\"b\"/>", "FALSE"},
        {"<c t=\"e\"><v>#DIV/0!</v></c>", ""},
        {"<c t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>", "inline"},
        {"<c t=\"inlineStr\"><is><t><![CDATA[a&b]]></t></is><v>ignored</v></c>", "a&b"},
        {"<c t=\"InlineStr\"><is><t>x</t></is><v>7</v></c>", "7"},  // t is compared exactly
        {"<c><v>0.1</v></c>", "0.1"},
        {"<c t=\"n\"><v>1E-3</v></c>", "1E-3"},
        {"<c><v>3.0000000000000004</v></c>", "3.0000000000000004"},
        {"<c t=\"str\"><f>A1&amp;B1</f><v>cached &lt;value&gt;</v></c>", "cached <value>"},
        {"<c t=\"d\"><v>2024-05-01T00:00:00</v></c>", "2024-05-01T00:00:00"},
        {"<c s=\"1\"><v>400</v></c>", "1901-02-03"},
        {"<c s=\"0\"><v>400</v></c>", "400"},
        {"<c s=\"2\"><v>400</v></c>", "1901-02-03"},
        {"<c s=\"3\"><v>400</v></c>", "400"},
        {"<c s=\" 1 \"><v>400</v></c>", "1901-02-03"},
        {"<c s=\"x\"><v>400</v></c>", "400"},
        {"<c s=\"1\" t=\"str\"><v>not a date</v></c>", "not a date"},
        {"<c s=\"1\"><v>2958467</v></c>", "2958467"},
        {"<c s=\"1\" t=\"s\"><v>4</v></c>", "four"},  // shared strings are never dates
        {"<c s=\"1\" t=\"b\"><v>1</v></c>", "TRUE"},
    };
    for (const Case& c : cases) {
        // A second cell keeps rows whose tested cell is empty from being dropped.
        const Rows rows = sheetRows("<row>" + c.cell + "<c><v>k</v></c></row>", shared);
        ASSERT_EQ(rows.size(), 1U) << c.cell;
        EXPECT_EQ(rows[0][0], c.text) << c.cell;
    }
    EXPECT_EQ(sheetRows("<row><c s=\"1\"><v>0</v></c></row>", {}, true), (Rows{{"1904-01-01"}}));
}

// Rows after the first are cut at the first row's width; what intake builds
// from them is what it would build from the full rows.
TEST(WorkbookSheet, LaterRowsStopAtTheHeaderWidth) {
    const Rows rows = sheetRows(
        "<row><c r=\"A1\"><v>h1</v></c><c r=\"B1\"><v>h2</v></c></row>"
        "<row><c r=\"C2\"><v>just past</v></c></row>"
        "<row><c r=\"A3\"><v>a</v></c><c r=\"XFD3\"><v>far</v></c></row>"
        "<row><c r=\"A4\"><v> </v></c><c r=\"X4\"><v> </v></c><c r=\"XFD4\"><v>far</v></c></row>"
        "<row><c r=\"B5\"><v>b</v></c></row>");
    EXPECT_EQ(rows, (Rows{{"h1", "h2"}, {"", "", "just past"}, {"a"}, {" ", "", "far"}, {"", "b"}}));
}

TEST(WorkbookSheet, NestedElementsOfOneKindAreReadOnce) {
    // A row in a row, a c in a c and a t in a t are read through the outer
    // element only: their text belongs to it.
    EXPECT_EQ(sheetRows("<row><c><v>1</v></c><row><c><v>2</v></c></row></row>"), (Rows{{"1", "2"}}));
    EXPECT_EQ(sheetRows("<row><c t=\"inlineStr\"><is><t>a<t>b</t></t></is><c><v>9</v></c></c></row>"),
              (Rows{{"ab"}}));
}

}  // namespace
}  // namespace tarnwick
