/*
 * Tests the reading of XLSX workbooks, from single conversions such as a cell reference to a
 * column index up to whole zip files turned into tables. The first half feeds hand-written XML
 * fragments to the readers of single parts; the second wraps such fragments in workbook and
 * relationship XML, zips them in memory and reads the bytes back. Shared strings and sheets can be
 * read from bytes or through a parsed tree, and both ways are held to the same result. The style
 * table near the top serves cell, style and whole-workbook tests alike, so the position of each xf
 * in it decides what the s attributes in later cases mean.
 */
#include "import/workbook.h"
#include "support/workbook_trees.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "import/intake.h"
#include "import/zip.h"
#include "support/fixtures.h"
#include "support/rows.h"
#include "support/zip_writer.h"

namespace tarnwick {
namespace {

using test_support::fixture;
using test_support::Rows;
using test_support::rowsOf;
using test_support::ZipWriter;

// Wraps sheetData in a complete worksheet part. The text is pasted in as it is, so callers pass
// well-formed XML with special characters already escaped.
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

// A sheet's rows as the workbook reader streams them. Every case is read the
// other ways too, and all must agree: streamed a few bytes at a time, and
// through a parsed tree.
Rows sheetRows(const std::string& sheetData, const std::vector<std::string>& shared = {}, bool date1904 = false) {
    // The styles are the same for each call: in sheetData, s="1" and s="2" mark dates, while 0 and
    // 3 leave numbers alone.
    const DateStyles styles = dateStylesFrom(parsePartXml(kStyles, "styles"));
    const SharedStrings table(shared);
    const SheetContext context{table, styles, date1904};
    const std::string part = worksheet(sheetData);
    const Rows streamed = rowsOf(sheetRowsFromBytes(part, context));
    SheetStreamReader pieces(context);
    // Steps of three bytes put cuts inside tags, entities and multi-byte characters, which the
    // reader has to carry over from one piece to the next. substr shortens the last piece when
    // fewer than three bytes remain. The pieces are views into part, so part has to stay alive and
    // unchanged during the loop.
    for (std::size_t at = 0; at < part.size(); at += 3) pieces.consume(std::string_view(part).substr(at, 3));
    // EXPECT and not ASSERT, because this function returns a value and the ASSERT macros of
    // GoogleTest compile only where the return type is void. A mismatch is therefore reported with
    // the XML of the case, and the caller still goes on to compare the rows.
    EXPECT_EQ(rowsOf(pieces.finish()), streamed) << "in pieces: " << sheetData;
    EXPECT_EQ(rowsOf(sheetRowsFrom(parsePartXml(part, "first worksheet"), context)), streamed) << "tree: " << sheetData;
    return streamed;
}

// The letters are read as a base-26 number with A as 1, and the index is one less: XFD is 24 * 676
// + 6 * 26 + 4 = 16,384, so index 16,383. Lower case reads the same, and a reference that does not
// begin with a letter gives -1. Results stop at 1,048,576, so a long run of letters cannot
// overflow; ZZZZZ would otherwise be 12,356,629. XFE1 still gets its true index here, since
// dropping columns past XFD is left to the reading of rows.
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

// A target without a leading slash starts from xl/, one with a slash from the root of the package.
// Empty and "." segments vanish, and ".." removes the segment before it, so ../sheets/a.xml goes
// from xl/../sheets/a.xml to sheets/a.xml. A backslash is an ordinary character and letter case is
// kept, because entry names are matched exactly.
TEST(WorkbookTargets, RelationshipTargetsToEntryNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"worksheets/sheet2.xml", "xl/worksheets/sheet2.xml"},
        {"/xl/worksheets/sheet2.xml", "xl/worksheets/sheet2.xml"},
        {"./worksheets//sheet2.xml", "xl/worksheets/sheet2.xml"},
        {"../sheets/a.xml", "sheets/a.xml"},
        {"/a.xml", "a.xml"},
        {"worksheets\\Sheet2.xml", "xl/worksheets\\Sheet2.xml"},
    };
    for (const auto& [target, entry] : cases) EXPECT_EQ(resolveTargetPath(target), entry) << target;
}

// Day 0 is 1899-12-30 in the 1900 system and 1904-01-01 in the 1904 system. Excel counts a 29
// February 1900 that never existed, so these dates agree with the ones Excel shows from day 61 on,
// and day 60 comes out as 1900-02-28.
TEST(WorkbookDates, DayNumbersToIsoDates) {
    struct Case {
        std::string text;
        bool date1904;
        std::string expected;
    };
    // Fractions fall back to the start of their day below zero too: -0.5 is noon on 1899-12-29.
    // The value 400.9999999999 lies less than a hundredth of a millisecond before midnight, so
    // rounding carries it to day 401. 2958466 is still converted and 2958467 comes back as text.
    // Years are not padded, which is why -693593 gives 1-01-01 and not 0001-01-01.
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

// A code counts as a date when a date or time letter remains after quoted text, bracketed sections
// and characters behind a backslash are passed over. The d of [Red]0.00 is hidden by its brackets
// and the d of 0.00" days" by the quotes. A quote or bracket that is never closed hides nothing.
// Where the brackets themselves are quoted, as in "["d"]", the d between them is in the open and
// counts.
TEST(WorkbookStyles, DateFormatCodes) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"dd/mm/yyyy", true},        {"yyyy-mm-dd hh:mm", true}, {"[h]:mm:ss", true},    {"MMM D", true},
        {"0.00", false},             {"General", false},         {"0.00\" days\"", false}, {"[Red]0.00", false},
        {"\\d0", false},             {"\"d\"\\m#", false},       {"[$-409]#,##0", false}, {"0.00E+00", false},
        {"\"unclosed d", true},      {"[unclosed d", true},      {"\"[\"d\"]\"", true},   {"\"a\\\"d", true},
        {"\\\xC3\xA9", false},       {"", false},
    };
    for (const auto& [code, date] : cases) EXPECT_EQ(isDateFormatCode(code), date) << code;

    // These ids are the ends of the ranges 14 to 22, 27 to 36, 45 to 47 and 50 to 58. The list
    // below holds the neighbours just outside each range, so a bound moved by one fails here.
    for (std::int64_t id : {14, 22, 27, 36, 45, 47, 50, 58}) EXPECT_TRUE(isBuiltInDateFormat(id)) << id;
    for (std::int64_t id : {0, 13, 23, 26, 37, 44, 48, 49, 59, 164}) EXPECT_FALSE(isBuiltInDateFormat(id)) << id;
}

TEST(WorkbookStyles, DateStylesArePositionsUnderCellXfs) {
    const DateStyles styles = dateStylesFrom(parsePartXml(kStyles, "styles"));
    // The xf under cellStyleXfs has date format 14 and is the first xf in the part. If it were
    // counted, position 0 would be a date and the positions of all the cellXfs entries would shift
    // by one.
    EXPECT_FALSE(styles.contains(0));
    EXPECT_TRUE(styles.contains(1));
    EXPECT_TRUE(styles.contains(2));
    EXPECT_FALSE(styles.contains(3));
    // Four is one past the last xf and -1 lies before the first. Cells can carry any number in s,
    // so a position outside the table has to answer false and not fail.
    EXPECT_FALSE(styles.contains(4));
    EXPECT_FALSE(styles.contains(-1));

    // Three tables without a date style: one has no cellXfs at all, one has its date format only
    // under cellStyleXfs, and one has xf elements whose id is absent, empty or not a number. The
    // id x14 must not be taken for 14.
    const std::vector<std::string> empty = {
        "<styleSheet><numFmts><numFmt numFmtId=\"14\" formatCode=\"d\"/></numFmts></styleSheet>",
        "<styleSheet><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs></styleSheet>",
        "<styleSheet><cellXfs><xf/><xf numFmtId=\"x14\"/><xf numFmtId=\"\"/></cellXfs></styleSheet>",
    };
    // The third table has three xf elements and still reports size 0, so size() cannot be used to
    // learn how many xf elements were read.
    for (const std::string& xml : empty) EXPECT_EQ(dateStylesFrom(parsePartXml(xml, "styles")).size(), 0U) << xml;

    // Ids are read as integers with white space and sign; custom ids override nothing built in.
    const DateStyles loose = dateStylesFrom(parsePartXml(
        "<s:styleSheet xmlns:s=\"u\"><s:numFmts><s:numFmt numFmtId=\" +170 \" formatCode=\"h:mm\"/>"
        "<s:numFmt numFmtId=\"14\" formatCode=\"0.0\"/></s:numFmts>"
        "<s:cellXfs><s:xf numFmtId=\"170\"/><s:xf numFmtId=\"14\"/></s:cellXfs></s:styleSheet>",
        "styles"));
    // Position 0 uses format 170, declared as " +170 ", so it is found only if the declared id is
    // trimmed and its sign accepted. Position 1 uses 14, which stays a date although the part
    // declares a plain number format for it.
    EXPECT_TRUE(loose.contains(0));
    EXPECT_TRUE(loose.contains(1));
}

TEST(WorkbookSharedStrings, RunsJoinAndEveryFormOfTextCounts) {
    const std::string xml =
        "<sst xmlns=\"u\" count=\"7\">"
        "<si><t>plain</t></si>"
        "<si><r><rPr><b/></rPr><t>Rich</t></r><r><t xml:space=\"preserve\"> </t></r><r><t>Text</t></r></si>"
        "<si><t><![CDATA[R&D <x>]]></t></si>"
        "<si><t>Tom &amp; Jerry &#233;</t></si>"
        "<si/>"
        "<x:si xmlns:x=\"u\"><x:t>prefixed</x:t></x:si>"
        "</sst>";
    // The count attribute says 7 but six entries follow, and the table has six: the declared count
    // does not set its size. The empty si keeps its place as an empty string. Without it,
    // "prefixed" would move from index 5 to 4 and cells that refer to it by number would show the
    // wrong text.
    const std::vector<std::string> expected = {"plain", "Rich Text", "R&D <x>", "Tom & Jerry \xC3\xA9", "", "prefixed"};
    EXPECT_EQ(sharedStringsFrom(parsePartXml(xml, "shared strings")).copy(), expected);
    // The run that holds a single space must survive in this reader as in the one above, or the
    // second entry would come out as RichText.
    EXPECT_EQ(sharedStringsFromBytes(xml).copy(), expected);
}

// The table is read as it is expanded; on any part the entries, or the
// sentence, are the tree's.
TEST(WorkbookSharedStrings, StreamedAsTheTreeReadsThem) {
    // Turns a read into one string that can be compared, whether it succeeds or throws. The
    // brackets keep entry borders visible: one entry "ab" gives [ab], two entries "a" and "b" give
    // [a][b]. The read is passed as a callable so that it runs inside the try. An exception other
    // than ImportError is not caught and fails the test.
    const auto outcome = [](auto read) -> std::string {
        try {
            std::string joined;
            for (const std::string& s : read().copy()) joined += "[" + s + "]";
            return joined;
        } catch (const ImportError& e) {
            return e.what();
        }
    };
    // No expected text is written down, since the tree's answer is the measure for each part.
    // Sound parts stand beside cut-off, badly encoded and empty ones, so that error sentences are
    // compared as well as entries.
    const std::vector<std::string> parts = {
        "<sst><si><t>a</t><si><t>inner</t></si></si><si><t>b</t></si></sst>",  // an si in an si is its text
        "<si><t>no sst around it</t></si>",
        // Entries of the usual shape and their near misses.
        "<sst><si><t>plain</t></si><si><t></t></si><si><t>a&amp;b</t></si><si><t>c</t><t>d</t></si>"
        "<si><t xml:space=\"preserve\"> e </t></si><si><t>f</t></si ><si><t>g</t></si></sst>",
        "<sst><si><t>cut</t></si",
        "<sst><x><si><t>deeper</t></si></x></sst>",
        "<sst><si><v>not text</v><t>text</t></si></sst>",
        "<sst><si><t><![CDATA[<b>&amp;</b>]]></t></si><si><t>&#x1F600;&unknown;</t></si></sst>",
        "<sst><si><t>line\r\nend</t></si></sst>",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><sst><si><t>bom</t></si></sst>",
        "<sst><si><t>bad \xFF byte</t></si></sst>",
        "<sst><si><t>open</t></si>",
        "<sst></sst><sst/>",
        "<!DOCTYPE sst [<!ENTITY e \"x\">]><sst><si><t>&e;</t></si></sst>",
        "<sst><si><t>a</t></si></sst><!ENTITY late \"y\">",
        "",
    };
    for (const std::string& part : parts) {
        EXPECT_EQ(outcome([&] { return sharedStringsFromBytes(part); }),
                  outcome([&] { return sharedStringsFrom(parsePartXml(part, "shared strings")); }))
            << part;
    }
}

// Phonetic guides (rPh) hold the reading typed through an input method, shown
// above the text if at all: the name cell 東京 must not arrive as 東京トウキョウ.
// Their runs are left out of shared and inline strings alike; rich-text runs
// still join.
TEST(WorkbookSharedStrings, PhoneticGuidesAreNotText) {
    struct Case {
        std::string runs;  // what an si, or the is of an inline string, holds
        std::string text;
    };
    const std::vector<Case> cases = {
        {"<t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/>", "東京"},
        {"<r><t>批次</t></r><r><t>号</t></r><rPh sb=\"0\" eb=\"1\"><t>pi ci</t></rPh><rPh sb=\"2\" eb=\"3\"><t>hao</t></rPh>",
         "批次号"},
        {"<x:t>山田</x:t><x:rPh sb=\"0\" eb=\"2\"><x:t>ヤマダ</x:t></x:rPh>", "山田"},
        // A guide written inside the text run is left out there too.
        {"<t>a<rPh><t>x</t>y</rPh>b</t>", "ab"},
        {"<rPh><t>only a guide</t></rPh>", ""},
    };
    for (const Case& c : cases) {
        // The prefix x is declared on the outer element for every case, because some runs use it.
        // The row further down declares it again for the same reason.
        const std::string shared = "<sst xmlns:x=\"u\"><si>" + c.runs + "</si></sst>";
        EXPECT_EQ(sharedStringsFrom(parsePartXml(shared, "shared strings")).copy(), std::vector<std::string>{c.text})
            << c.runs;
        EXPECT_EQ(sharedStringsFromBytes(shared).copy(), std::vector<std::string>{c.text}) << c.runs;
        // The second cell keeps the row alive when the runs hold no text, as in the case with only
        // a guide: a row of blank cells is dropped. Going through sheetRows also checks inline
        // strings in the streamed, piecewise and tree readings.
        const Rows rows = sheetRows("<row xmlns:x=\"u\"><c t=\"inlineStr\"><is>" + c.runs + "</is></c><c><v>k</v></c></row>");
        // ASSERT, because rows[0] below would read past the end if the row had been dropped.
        ASSERT_EQ(rows.size(), 1U) << c.runs;
        EXPECT_EQ(rows[0][0], c.text) << c.runs;
    }
}

// A reference with letters sets a cell's column; a cell without one goes right after the cell
// before it. After C1 at index 2, a bare cell lands at 3. The reference "7" has no letters and
// counts as missing, so after B1 its cell lands at 2. The row number is ignored, and rows come out
// in document order.
TEST(WorkbookSheet, RowsAndColumns) {
    struct Case {
        std::string name;
        std::string sheetData;
        Rows expected;
    };
    // A row reaches as far as its rightmost cell, even an empty one: F1 with only a style makes
    // six columns. Rows with nothing but empty text or white space are dropped. In that case the
    // error cell gives empty text, and shared index 9 finds nothing because the shared table is
    // empty.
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
        // Its expected row would be 16,384 cells with two of them filled, so the list leaves it
        // empty and the checks after the loop look at the cells that matter.
        if (c.name == "running index past XFD") continue;
        EXPECT_EQ(sheetRows(c.sheetData), c.expected) << c.name;
    }

    // Index 7 is the place of the skipped case in the list, so inserting or removing a case before
    // it means changing this number. XFD1 takes index 16,383, the bare cell after it would get
    // 16,384 and is dropped, and B1 still goes back to index 1.
    const Rows wide = sheetRows(cases[7].sheetData);
    ASSERT_EQ(wide.size(), 1U);
    ASSERT_EQ(wide[0].size(), 16'384U);
    EXPECT_EQ(wide[0][1], "b");
    EXPECT_EQ(wide[0][16'383], "x");
}

// The shared table has five entries, so index 4 is the last valid one and 5 the first that misses.
// Indexes that are negative, too large for 32 or 64 bits, or written as 1.0 give empty text and no
// error.
TEST(WorkbookSheet, CellTypes) {
    const std::vector<std::string> shared = {"zero", "one", "two", "three", "four"};
    struct Case {
        std::string cell;
        std::string text;
    };
    // White space is treated differently by type: a shared index or an s attribute may be padded,
    // while a boolean is true only for exactly "1", so " 1" reads as FALSE. Numbers keep the text
    // of the file, so 1E-3 and 3.0000000000000004 are not reformatted. A date style changes only
    // values that convert to a date; "not a date" and 2958467 pass through as they are.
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
    // The same style and value give 1899-12-30 under the 1900 system, so this shows that the flag
    // in the context reaches the conversion.
    EXPECT_EQ(sheetRows("<row><c s=\"1\"><v>0</v></c></row>", {}, true), (Rows{{"1904-01-01"}}));
}

// Rows after the first are cut at the first row's width; what intake builds
// from them is what it would build from the full rows.
TEST(WorkbookSheet, LaterRowsStopAtTheHeaderWidth) {
    // The header is two columns wide. A row with text under it loses everything to the right, so
    // row 3 becomes just "a". A row with nothing but blanks there keeps its first real text from
    // further right, moved to index 2, just past the header. That one cell marks the row as not
    // blank. In row 4 the space in X4 does not count as text, so "far" from XFD4 is kept instead.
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
    // The inner c with the value 9 adds no second column and leaves the text of the outer cell
    // alone, so the row has the single cell "ab".
    EXPECT_EQ(sheetRows("<row><c t=\"inlineStr\"><is><t>a<t>b</t></t></is><c><v>9</v></c></c></row>"),
              (Rows{{"ab"}}));
}

// ---- whole workbooks -------------------------------------------------------

constexpr char kRelNs[] = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

std::string workbookXml(const std::string& sheets, const std::string& workbookPr = "") {
    // The first literal is made a std::string because two character pointers cannot be joined with
    // +. The optional workbookPr goes before the sheets element, which is where the date1904 flag
    // is passed in.
    return std::string("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" ") + kRelNs +
           ">" + workbookPr + "<sheets>" + sheets + "</sheets></workbook>";
}

std::string relsXml(const std::string& relationships) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + relationships +
           "</Relationships>";
}

// The Type is a bare word and not the schema URI that real files carry. The sheet is found all the
// same, so it is the Id that links it to the workbook.
std::string rel(const std::string& id, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"worksheet\" Target=\"" + target + "\"/>";
}

// A header and one data row, the least that makes a table. Its cells are all inline strings
// without styles, so it reads the same whether or not the shared strings and styles parts are
// there.
const std::string kContactSheet = worksheet(
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>Email</t></is></c></row>"
    "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Ana</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t>a@x.io</t></is></c></row>");

// Entries by name; a missing optional value leaves the entry out.
std::string zipOf(const std::map<std::string, std::optional<std::string>>& entries) {
    // The map hands out its entries in name order, so the zip's order depends on the names and not
    // on how a test lists them.
    ZipWriter writer;
    for (const auto& [name, content] : entries) {
        if (content) writer.add(name, *content);
    }
    return writer.finish();
}

// Gives the sentence a user would see, or a fixed marker when the table was read. Expected results
// of both kinds can then sit in one list of strings. Errors of any type but ImportError pass
// through and fail the test.
std::string failureOf(const std::string& bytes) {
    try {
        readTable(bytes, "contacts.xlsx", kChosenFileMaxBytes);
    } catch (const ImportError& e) {
        return e.what();
    }
    return "(read)";
}

TEST(WorkbookFile, HandWrittenMinimalWorkbook) {
    // Prefixes on every element, inline strings, CDATA, a byte-order mark, no
    // relationships, shared strings or styles.
    const std::string book =
        "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:sheets><x:sheet name=\"Liste &amp; mehr\" sheetId=\"1\"/></x:sheets></x:workbook>";
    const std::string sheet =
        "\xEF\xBB\xBF<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row><x:c t=\"inlineStr\"><x:is><x:t>E-mail</x:t></x:is></x:c><x:c t=\"inlineStr\"><x:is><x:t>Name</x:t></x:is></x:c></x:row>"
        "<x:row><x:c t=\"inlineStr\"><x:is><x:t><![CDATA[ana@example.com]]></x:t></x:is></x:c>"
        "<x:c t=\"inlineStr\"><x:is><x:r><x:t>Ana </x:t></x:r><x:r><x:t>&lt;Lima&gt;</x:t></x:r></x:is></x:c></x:row>"
        "</x:sheetData></x:worksheet>";
    ZipWriter writer;
    // The workbook is stored uncompressed by request and the sheet uses the writer's default. With
    // no relationships part, the sheet is looked for at xl/worksheets/sheet1.xml, so the entry
    // needs this exact name.
    writer.add("xl/workbook.xml", book, ZipWriter::Store).add("xl/worksheets/sheet1.xml", sheet);
    const ParsedTable table = readTable(writer.finish(), "hand.xlsx");
    EXPECT_EQ(table.sheetName, "Liste & mehr");
    EXPECT_EQ(table.headers, (std::vector<std::string>{"E-mail", "Name"}));
    // Values are looked up by key and not by header text: the header "E-mail" is reached as
    // "email".
    EXPECT_EQ(table.columnKeys, (std::vector<std::string>{"email", "name"}));
    ASSERT_EQ(table.rowCount(), 1U);
    EXPECT_EQ(table.value(0, "email"), "ana@example.com");
    EXPECT_EQ(table.value(0, "name"), "Ana <Lima>");
}

TEST(WorkbookFile, FirstSheetIsFoundThroughItsRelationship) {
    const std::string sheet3 = worksheet(
        "<row><c t=\"inlineStr\"><is><t>email</t></is></c></row><row><c t=\"inlineStr\"><is><t>three</t></is></c></row>");
    // The first sheet in document order is taken even though it is hidden and has the higher
    // sheetId. Its id leads to sheet3 and that of the second sheet to sheet1, so the first data
    // cell, "three" or "one", tells which part was read.
    const std::string first = "<sheet name=\"Hidden\" state=\"hidden\" sheetId=\"3\" r:id=\"rId3\"/>";
    const std::string second = "<sheet name=\"Second\" sheetId=\"1\" r:id=\"rId1\"/>";
    struct Case {
        std::string name;
        std::string sheets;
        std::optional<std::string> rels;
        std::string expectedFirstCell;  // or the failure
    };
    // When the id is absent or finds no usable target, the reader falls back to
    // worksheets/sheet1.xml. The dotted target resolves to xl/worksheets/sheet3.xml after ".."
    // takes away the first worksheets segment. In the case with another prefix, rel is not bound
    // to a namespace, so the id is found by its name after the colon.
    const std::vector<Case> cases = {
        {"relative target", first + second, relsXml(rel("rId1", "worksheets/sheet1.xml") + rel("rId3", "worksheets/sheet3.xml")),
         "three"},
        {"absolute target", first, relsXml(rel("rId3", "/xl/worksheets/sheet3.xml")), "three"},
        {"dotted target", first, relsXml(rel("rId3", "./worksheets/../worksheets/sheet3.xml")), "three"},
        {"no relationships part", first + second, std::nullopt, "one"},
        {"no matching id", first, relsXml(rel("rId9", "worksheets/sheet3.xml")), "one"},
        {"empty target", first, relsXml("<Relationship Id=\"rId3\" Target=\"\"/>"), "one"},
        {"no target", first, relsXml("<Relationship Id=\"rId3\"/>"), "one"},
        {"id with another prefix", "<sheet name=\"S\" rel:id=\"rId3\"/>", relsXml(rel("rId3", "worksheets/sheet3.xml")),
         "three"},
        // Without a relationship id the relationships part is not even parsed.
        {"no id", "<sheet name=\"S\"/>", std::string("<not xml"), "one"},
    };
    for (const Case& c : cases) {
        // Both sheets are in every zip, so a wrong choice shows up as the wrong cell and not as a
        // missing part.
        const std::string bytes = zipOf({{"xl/workbook.xml", workbookXml(c.sheets)},
                                         {"xl/_rels/workbook.xml.rels", c.rels},
                                         {"xl/worksheets/sheet1.xml", worksheet(
                                              "<row><c t=\"inlineStr\"><is><t>email</t></is></c></row>"
                                              "<row><c t=\"inlineStr\"><is><t>one</t></is></c></row>")},
                                         {"xl/worksheets/sheet3.xml", sheet3}});
        const ParsedTable table = readTable(bytes, "book.xlsx");
        ASSERT_EQ(table.rowCount(), 1U) << c.name;
        EXPECT_EQ(table.cell(0, 0), c.expectedFirstCell) << c.name;
    }

    const ParsedTable unnamed = readTable(
        zipOf({{"xl/workbook.xml", workbookXml("<sheet sheetId=\"1\"/>")}, {"xl/worksheets/sheet1.xml", kContactSheet}}),
        "book.xlsx");
    // A sheet element without a name gets "Sheet1" as its name.
    EXPECT_EQ(unnamed.sheetName, "Sheet1");
}

TEST(WorkbookFile, FailuresNameThePartAtFault) {
    const std::string book = workbookXml("<sheet name=\"S\" r:id=\"rId1\"/>");
    const std::string rels = relsXml(rel("rId1", "worksheets/sheet1.xml"));
    const std::string broken = "<a><b></a>";
    using Entries = std::map<std::string, std::optional<std::string>>;
    // Starts from a complete workbook that can be read and applies the changes on top. A string
    // replaces or adds a part and nullopt takes it out, so each case differs from a good file only
    // in what it lists.
    const auto with = [&](Entries changes) {
        Entries entries = {{"xl/workbook.xml", book},
                           {"xl/_rels/workbook.xml.rels", rels},
                           {"xl/worksheets/sheet1.xml", kContactSheet},
                           {"xl/sharedStrings.xml", "<sst/>"},
                           {"xl/styles.xml", kStyles}};
        for (auto& [name, content] : changes) entries[name] = content;
        return zipOf(entries);
    };
    struct Case {
        std::string bytes;
        std::string message;
    };
    // The first case changes nothing and proves that the base workbook reads, so later failures
    // come from the listed change. A malformed part is named by its role, a missing one by its
    // path. A target that resolves to an absent entry is an error and does not fall back to
    // sheet1. Broken shared strings and styles are reported although no cell of this sheet uses
    // them.
    const std::vector<Case> cases = {
        {with({}), "(read)"},
        {with({{"xl/workbook.xml", std::nullopt}}), "The XLSX file is missing xl/workbook.xml."},
        {with({{"xl/workbook.xml", workbookXml("")}}), "No worksheet was found in this XLSX file."},
        {with({{"xl/workbook.xml", broken}}), "The XLSX file contains invalid workbook metadata."},
        {with({{"xl/_rels/workbook.xml.rels", broken}}), "The XLSX file contains invalid workbook relationships."},
        {with({{"xl/sharedStrings.xml", broken}}), "The XLSX file contains invalid shared strings."},
        {with({{"xl/styles.xml", broken}}), "The XLSX file contains invalid styles."},
        {with({{"xl/worksheets/sheet1.xml", broken}}), "The XLSX file contains invalid first worksheet."},
        {with({{"xl/worksheets/sheet1.xml", std::nullopt}}), "The XLSX file is missing xl/worksheets/sheet1.xml."},
        {with({{"xl/_rels/workbook.xml.rels", relsXml(rel("rId1", "sheets/a.xml"))}}),
         "The XLSX file is missing xl/sheets/a.xml."},
        {with({{"xl/styles.xml", "<!doctype x><styleSheet/>"}}), "The XLSX file contains unsupported XML declarations."},
        {with({{"xl/worksheets/sheet1.xml", worksheet("")}}), "The file needs a header row and at least one data row."},
        // Optional parts may be absent.
        {with({{"xl/_rels/workbook.xml.rels", std::nullopt}, {"xl/sharedStrings.xml", std::nullopt},
               {"xl/styles.xml", std::nullopt}}),
         "(read)"},
        // Part names are case-sensitive.
        {with({{"xl/workbook.xml", std::nullopt}, {"xl/Workbook.xml", book}}), "The XLSX file is missing xl/workbook.xml."},
    };
    // The index labels a failure, since the bytes of a zip would not be readable in the output.
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(failureOf(cases[i].bytes), cases[i].message) << i;
}

TEST(WorkbookFile, SharedStringsStylesAndDate1904Together) {
    const std::string sheet = worksheet(
        "<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>0</v></c></row>"
        "<row><c r=\"A2\" s=\"1\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>2</v></c><c r=\"C2\" t=\"s\"><v>2</v></c></row>"
        // A padded entry, an index past the table's end, an entry used again.
        "<row><c r=\"A3\" t=\"s\"><v>3</v></c><c r=\"B3\" t=\"s\"><v>4</v></c><c r=\"C3\" t=\"s\"><v>1</v></c></row>");
    const std::string shared =
        "<sst><si><t>Email</t></si><si><r><t>Na</t></r><r><t>me</t></r></si><si><t>same</t></si>"
        "<si><t xml:space=\"preserve\"> padded </t></si></sst>";
    // The three spellings all switch to the 1904 system. The check after the loop uses "false",
    // which shows that the attribute's presence alone is not enough.
    for (const std::string flag : {"TRUE", "true", "1"}) {
        const ParsedTable table = readTable(
            zipOf({{"xl/workbook.xml", workbookXml("<sheet name=\"S\"/>", "<workbookPr date1904=\"" + flag + "\"/>")},
                   {"xl/worksheets/sheet1.xml", sheet},
                   {"xl/sharedStrings.xml", shared},
                   {"xl/styles.xml", kStyles}}),
            "book.xlsx");
        // Two columns are headed Email; the second gets the key email_2, so both stay reachable.
        EXPECT_EQ(table.columnKeys, (std::vector<std::string>{"email", "name", "email_2"}));
        ASSERT_EQ(table.rowCount(), 2U);
        EXPECT_EQ(table.cells.rowCopy(0), (std::vector<std::string>{"1904-01-01", "same", "same"})) << flag;
        // The table trims " padded ", although the rows read straight from a sheet keep their
        // spaces. Index 4 is one past the four shared entries and gives an empty cell, and index 1
        // finds the joined runs "Name".
        EXPECT_EQ(table.cells.rowCopy(1), (std::vector<std::string>{"padded", "", "Name"})) << flag;
    }
    const ParsedTable base1900 = readTable(
        zipOf({{"xl/workbook.xml", workbookXml("<sheet name=\"S\"/>", "<workbookPr date1904=\"false\"/>")},
               {"xl/worksheets/sheet1.xml", sheet},
               {"xl/sharedStrings.xml", shared},
               {"xl/styles.xml", kStyles}}),
        "book.xlsx");
    EXPECT_EQ(base1900.cell(0, 0), "1899-12-30");
}

// Makes one header row and then dataRows rows with a number each, so the sheet has dataRows + 1
// rows in all.
std::string sheetOfRows(std::size_t dataRows) {
    std::string data = "<row><c t=\"inlineStr\"><is><t>email</t></is></c></row>";
    data.reserve(dataRows * 24 + 100);
    for (std::size_t i = 0; i < dataRows; ++i) data += "<row><c><v>" + std::to_string(i) + "</v></c></row>";
    return worksheet(data);
}

TEST(WorkbookFile, RowLimit) {
    const auto book = [](std::size_t dataRows) {
        return zipOf({{"xl/workbook.xml", workbookXml("<sheet name=\"S\"/>")},
                      {"xl/worksheets/sheet1.xml", sheetOfRows(dataRows)}});
    };
    // The header counts toward the limit: 199,999 data rows make 200,000 rows and pass, while one
    // more makes 200,001 and fails.
    EXPECT_EQ(readTable(book(199'999), "big.xlsx").rowCount(), 199'999U);
    EXPECT_EQ(failureOf(book(200'000)), "The file has more than 200000 rows.");
    // Reading stops at the first row past the limit.
    EXPECT_EQ(readWorkbookRows(book(250'000)).rows.size(), kMaxSheetRows + 1);
}

TEST(WorkbookFile, OneFarRightCellPerRowStaysSmall) {
    // 100,000 rows whose only text sits in column XFD, under a one-column header.
    std::string data = "<row><c r=\"A1\" t=\"inlineStr\"><is><t>email</t></is></c></row>";
    // Held at full width, these rows would take 100,000 * 16,384 cells, over 1.6 billion, from a
    // sheet with one filled cell per row.
    for (int i = 2; i <= 100'001; ++i) data += "<row><c r=\"XFD" + std::to_string(i) + "\"><v>1</v></c></row>";
    const std::string bytes =
        zipOf({{"xl/workbook.xml", workbookXml("<sheet name=\"S\"/>")}, {"xl/worksheets/sheet1.xml", worksheet(data)}});
    const WorkbookRows book = readWorkbookRows(bytes);
    ASSERT_EQ(book.rows.size(), 100'001U);
    // Two cells remain: the empty one under the header and the far text moved next to it, which
    // keeps the row from being dropped as blank.
    EXPECT_EQ(book.rows.cellCount(1), 2U);
    EXPECT_EQ(book.rows.cell(1, 1), "1");
    const ParsedTable table = readTable(bytes, "far.xlsx");
    EXPECT_EQ(table.rowCount(), 100'000U);  // kept: the rows are not blank, only empty under the header
    EXPECT_EQ(table.cell(0, 0), "");
}

TEST(WorkbookFile, OneSharedTextInManyCellsIsBudgeted) {
    // 1 MiB of shared text used by 200 cells is 200 MiB of cell text to clean and export.
    const std::string shared = "<sst><si><t>email</t></si><si><t>" + std::string(1 << 20, 'a') + "</t></si></sst>";
    const auto book = [&](int rows) {
        std::string data = "<row><c t=\"s\"><v>0</v></c></row>";
        for (int i = 0; i < rows; ++i) data += "<row><c t=\"s\"><v>1</v></c></row>";
        return zipOf({{"xl/workbook.xml", workbookXml("<sheet name=\"S\"/>")},
                      {"xl/worksheets/sheet1.xml", worksheet(data)},
                      {"xl/sharedStrings.xml", shared}});
    };
    // Text is counted for each cell that uses it and not once per shared entry: 100 uses come to
    // about 100 MiB and pass, 200 uses to about 200 MiB and fail.
    EXPECT_EQ(readTable(book(100), "ok.xlsx").rowCount(), 100U);
    EXPECT_EQ(failureOf(book(200)), "This XLSX file is too large to open safely.");
}

// The sheet is read as it streams past, but its sentences stay those of a part
// parsed whole: the budget is overrun in the first rows here, and still the
// malformed end, or a declaration after it, is what the user is told.
TEST(WorkbookFile, AMalformedSheetIsSaidBeforeWhatItsRowsRanInto) {
    const std::string shared = "<sst><si><t>email</t></si><si><t>" + std::string(1 << 20, 'a') + "</t></si></sst>";
    std::string rows = "<row><c t=\"s\"><v>0</v></c></row>";
    for (int i = 0; i < 200; ++i) rows += "<row><c t=\"s\"><v>1</v></c></row>";
    // The tail goes after the closing worksheet tag, so a reader that gave up at the budget would
    // never reach it.
    const auto book = [&](const std::string& tail) {
        return zipOf({{"xl/workbook.xml", workbookXml("<sheet name=\"S\"/>")},
                      {"xl/worksheets/sheet1.xml", worksheet(rows) + tail},
                      {"xl/sharedStrings.xml", shared}});
    };
    // Without a tail the budget is the only trouble, which proves that the rows do overrun it and
    // that the next two sentences really take its place.
    EXPECT_EQ(failureOf(book("")), "This XLSX file is too large to open safely.");
    EXPECT_EQ(failureOf(book("<second-root/>")), "The XLSX file contains invalid first worksheet.");
    // This tail is malformed as well, so a declaration ranks above malformed XML, which in turn
    // ranks above the budget. The declaration is reported even though it stands inside an XML
    // comment.
    EXPECT_EQ(failureOf(book("<second-root/><!-- <!DOCTYPE x> -->")), "The XLSX file contains unsupported XML declarations.");
}

// Written by openpyxl (fixtures/make_xlsx_fixtures.py).
TEST(WorkbookFile, RealWorkbooksFromOpenpyxl) {
    const ParsedTable contacts = readTable(fixture("openpyxl_contacts.xlsx"), "contacts.xlsx", kChosenFileMaxBytes);
    EXPECT_EQ(contacts.sheetName, "Kontakte");
    EXPECT_EQ(contacts.headers, (std::vector<std::string>{"Name", "E-mail", "Signed up", "Active", "Score", "Total"}));
    ASSERT_EQ(contacts.rowCount(), 3U);  // the empty row is left out
    // Total is empty because openpyxl writes formulas without working them out, so the file has no
    // cached value to read. The LibreOffice copy below has 0.2 in this cell.
    EXPECT_EQ(contacts.cells.rowCopy(0),
              (std::vector<std::string>{"Ana Lima", "ana@example.com", "2024-05-01", "TRUE", "0.1", ""}));
    EXPECT_EQ(contacts.cells.rowCopy(1),
              (std::vector<std::string>{"Jos\xC3\xA9 & Co", "jose@example.org", "1999-12-31", "FALSE", "42", ""}));
    EXPECT_EQ(contacts.cells.rowCopy(2), (std::vector<std::string>{"padded", "x@y.io", "", "", "0.001", ""}));

    // The file uses the 1904 system; read with the 1900 base, its date would come out about four
    // years too early.
    const ParsedTable mac = readTable(fixture("openpyxl_1904.xlsx"), "mac.xlsx");
    EXPECT_EQ(mac.sheetName, "Mac");
    ASSERT_EQ(mac.rowCount(), 1U);
    EXPECT_EQ(mac.cells.rowCopy(0), (std::vector<std::string>{"a@b.io", "2020-02-29"}));
}

// The same contacts re-saved by LibreOffice Calc (fixtures/make_libreoffice_fixture.sh):
// booleans become TRUE()/FALSE() formulas with cached values, the formula's
// result is cached, and the emptied row keeps a styled empty cell.
TEST(WorkbookFile, RealWorkbookFromLibreOffice) {
    const ParsedTable contacts =
        readTable(fixture("libreoffice_contacts.xlsx"), "contacts.xlsx", kChosenFileMaxBytes);
    EXPECT_EQ(contacts.sheetName, "Kontakte");
    EXPECT_EQ(contacts.headers, (std::vector<std::string>{"Name", "E-mail", "Signed up", "Active", "Score", "Total"}));
    // The emptied row still has a cell element because of its style, but it holds no text, so it
    // is dropped like a row without cells.
    ASSERT_EQ(contacts.rowCount(), 3U);
    // The fourth value shows that a boolean stored as a formula is read from its cached value and
    // arrives as the same TRUE as a plain boolean cell.
    EXPECT_EQ(contacts.cells.rowCopy(0),
              (std::vector<std::string>{"Ana Lima", "ana@example.com", "2024-05-01", "TRUE", "0.1", "0.2"}));
    EXPECT_EQ(contacts.cells.rowCopy(1),
              (std::vector<std::string>{"Jos\xC3\xA9 & Co", "jose@example.org", "1999-12-31", "FALSE", "42", ""}));
    EXPECT_EQ(contacts.cells.rowCopy(2), (std::vector<std::string>{"padded", "x@y.io", "", "", "0.001", ""}));
}

}  // namespace
}  // namespace tarnwick
