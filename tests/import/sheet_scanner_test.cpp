// The streaming sheet reader against the tree reader: a part must give the
// same rows, or the same sentence, whichever way it is read and however its
// bytes are cut into pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/sheet_scanner.h"
#include "import/workbook.h"
#include "support/workbook_trees.h"
#include "support/rows.h"

namespace tarnwick {
namespace {

using test_support::Rows;
using test_support::rowsOf;

// Rows, or the sentence of the failure.
struct Outcome {
    Rows rows;
    std::string failure;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    if (!o.failure.empty()) return out << o.failure;
    for (const auto& row : o.rows) {
        out << "[";
        for (const auto& cell : row) out << "'" << cell << "' ";
        out << "]";
    }
    return out;
}

const SharedStrings kShared(std::vector<std::string>{"zero", "one"});
const DateStyles kNoDates;
const SheetContext kContext{kShared, kNoDates, false};

template <class Read>
Outcome outcomeOf(Read&& read) {
    try {
        return {rowsOf(read()), ""};
    } catch (const ImportError& e) {
        return {{}, e.what()};
    }
}

Outcome byTree(const std::string& part) {
    return outcomeOf([&] { return sheetRowsFrom(parsePartXml(part, "first worksheet"), kContext); });
}

Outcome streamed(const std::string& part, std::size_t piece) {
    return outcomeOf([&] {
        SheetStreamReader reader(kContext);
        for (std::size_t at = 0; at < part.size(); at += piece) reader.consume(std::string_view(part).substr(at, piece));
        return reader.finish();
    });
}

const std::string kInvalid = "The XLSX file contains invalid first worksheet.";

// Each case: the outcome both readers must give.
void expectBothGive(const std::string& part, const Outcome& expected) {
    EXPECT_EQ(byTree(part), expected) << "tree: " << part;
    for (std::size_t piece : {part.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
        EXPECT_EQ(streamed(part, piece), expected) << "streamed in pieces of " << piece << ": " << part;
    }
}

TEST(SheetScanner, WellFormednessAsTheTreeParserJudgesIt) {
    const Outcome empty{};
    const Outcome invalid{{}, kInvalid};
    struct Case {
        std::string part;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"<a/>", empty},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a/>\r\n", empty},
        {"<!-- made by hand --><?pi data?><a/><!-- after --><?pi?>", empty},
        {"<x:a xmlns:x=\"urn:x\"><x:b/></x:a>", empty},
        {"<a b = 'x' c=\"<\" c='dup'\t/>", empty},
        {"<a></a \r\n>", empty},
        {"<:a/>", empty},
        {"<a:b:c/>", empty},
        {"<!----><a/><!-- - -- --->", empty},
        {"<a><![CDATA[]]]]><![CDATA[>]]></a>", empty},
        {"<a/><?xml version=\"1.0\"?>", empty},  // a declaration after the root is let through
        {"<?xml?><a/>", empty},
        {"<?xml ?><a/>", empty},
        {"<?XmL version='1'?><a/>", empty},
        {"<?xml-stylesheet href='x'?><a/>", empty},
        {"\xEF\xBB\xBF\xEF\xBB\xBF<a/>", empty},  // intake and the tree parser each remove one
        {"<a/> <", empty},                        // a '<' that ends the part after text ends it
        {"<a/><", invalid},
        {"<a/>\n<b", invalid},
        {"\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF<a/>", invalid},
        {"", invalid},
        {"   ", invalid},
        {"<a/><b/>", invalid},
        {"<a></b>", invalid},
        {"<a></ab>", invalid},
        {"<ab></a>", invalid},
        {"<a></ a>", invalid},
        {"<a><b></a>", invalid},
        {"<a>", invalid},
        {"</a>", invalid},
        {"text<a/>", invalid},
        {"<a/>text", invalid},
        {"<![CDATA[x]]><a/>", invalid},
        {"<?xml version=\"1.0\"?><?xml version=\"1.0\"?><a/>", invalid},
        {"<a><?xml version=\"1.0\"?></a>", invalid},
        {"<?xml foo?><a/>", invalid},
        {"<?xml>?><a/>", invalid},
        {"<?><a/>", invalid},
        {"<a>1 < 2</a>", invalid},
        {"<a b='1'c='2'/>", invalid},
        {"<a b/>", invalid},
        {"<a b=1/>", invalid},
        {"<a b='1/>", invalid},
        {"<a/ >", invalid},
        {"<1a/>", invalid},
        {"<-a/>", invalid},
        {"<!---><a/>", invalid},
        {"<!-x--><a/>", invalid},
        {"<!DOCTYP><a/>", invalid},
        {"<a><![cdata[x]]></a>", invalid},
        {"<a><![CDATA[x]></a>", invalid},
        {std::string("<a>x\0y</a>", 10), invalid},
        {"<a><!doctype a></a>", {{}, "The XLSX file contains unsupported XML declarations."}},
        {"<a><b></a><!-- <!ENTITY x> -->", {{}, "The XLSX file contains unsupported XML declarations."}},
    };
    for (const Case& c : cases) expectBothGive(c.part, c.outcome);
}

TEST(SheetScanner, RowsCellsAndTheirText) {
    struct Case {
        std::string part;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"<w><row><c><v>1</v></c><c t=\"s\"><v>1</v></c></row></w>", {{"1", "one"}}},
        // Line ends as stored; references in text and attributes; CDATA as written.
        {"<w><row><c t=\"inlineStr\"><is><t>a\r\nb\rc&amp;&#x41;&nbsp;<![CDATA[&lt;\r\n]]></t></is></c></row></w>",
         {{"a\nb\nc&A&nbsp;&lt;\n"}}},
        {"<w><row><c r=\"&#66;1\" t=\"&#115;\"><v>0</v></c></row></w>", {{"", "zero"}}},
        // Tabs and line ends in attribute values are spaces, so this t is no "s".
        {"<w><row><c t=\"s\r\n\"><v>0</v></c></row></w>", {{"0"}}},
        // The first attribute of a name counts.
        {"<w><row><c r=\"B1\" r=\"A1\" t=\"s\" t=\"b\"><v>1</v></c></row></w>", {{"", "one"}}},
        // The first v below the cell, however deep, and all the text below it.
        {"<w><row><c><f>x</f><x><v>in<b>ner</b></v></x><v>second</v></c></row></w>", {{"inner"}}},
        // Rows and cells nested in their own kind, and cells outside rows.
        {"<w><c><v>outside</v></c><row><x><c><v>1</v><c><v>2</v></c></c></x><row><c><v>3</v></c></row></row></w>",
         {{"1", "3"}}},
        {"<w><row/><row><c/><c><v> </v></c></row><row><c><v>k</v></c></row></w>", {{"k"}}},
        // A declaration left open like an element hides what is inside it; the
        // tree parser turned its '?' into '/' in place, which a later text shows.
        {"<?xml a=\"1\"><row><c><v>hidden</v></c></row></xml><w><row><c><v>?></v></c></row></w>", {{"/>"}}},
    };
    for (const Case& c : cases) expectBothGive(c.part, {c.rows, ""});
}

// Cells of the shape spreadsheet programs write are read in one pass; these
// are that shape and its near misses, which must read as the tree reads them.
TEST(SheetScanner, UsualCellsAndTheirNearMisses) {
    struct Case {
        std::string cells;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"<c r=\"A1\" s=\"3\" t=\"s\"><v>1</v></c><c r=\"B1\"/><c t=\"s\" r=\"D1\"></c><c r=\"E1\"><v>x\"y>z</v></c>",
         {{"one", "", "", "", "x\"y>z"}}},
        {"<c r=\"B>1\"><v>2</v></c><c><v/></c><c><v></v></c><c><v>3</v></c>", {{"", "2", "", "", "3"}}},
        // A reference, a line end or a CDATA section in the value.
        {"<c><v>a&amp;b</v></c><c><v>c\r\nd</v></c><c><v><![CDATA[<e>]]></v></c>", {{"a&b", "c\nd", "<e>"}}},
        // Values and names the one-pass read does not take.
        {"<c r='A1' t='s'><v>0</v></c><c  r=\"B1\"><v>2</v></c><c r=\"C1\" ><v>3</v ></c><c\tr=\"D1\"><v>4</v></c>",
         {{"zero", "2", "3", "4"}}},
        {"<c r=\"A1\" t=\"s\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"s\r\"><v>1</v></c><c q=\"1\"><v>5</v></c>",
         {{"one", "1", "5"}}},
        // More than the value below the cell, or an inline string.
        {"<c><v>1</v><v>2</v></c><c><v>3</v><f>x</f></c><c t=\"inlineStr\"><v>4</v><is><t>five</t></is></c>"
         "<c t=\"inlineStr\"><v>6</v></c><c><v>7</v></c>",
         {{"1", "3", "five", "", "7"}}},
        // Elements whose names only start like a cell's.
        {"<cx><v>6</v></cx><x:c><v>7</v></x:c><col/>", {{"7"}}},
    };
    for (const Case& c : cases) expectBothGive("<w><row>" + c.cells + "</row></w>", {c.rows, ""});
    // Cut off or left open.
    expectBothGive("<w><row><c r=\"A1\"><v>1</v></c", {{}, kInvalid});
    expectBothGive("<w><row><c r=\"A1\"><v>1</v></c></row>", {{}, kInvalid});
    expectBothGive("<w><row><c r=\"A1\"><v>1</w></c></row></w>", {{}, kInvalid});
}

TEST(SheetScanner, MalformedUtf8IsRepairedWhereverAPieceEnds) {
    const std::string r = "\xEF\xBF\xBD";
    const std::string part = "<w><row><c t=\"inlineStr\"><is><t>caf\xC3\xA9 \xE2\x82 \xF0\x9F\x98\x80\xFF\xED\xA0\x80</t></is></c></row></w>";
    expectBothGive(part, {{{"caf\xC3\xA9 " + r + " \xF0\x9F\x98\x80" + r + r + r + r}}, ""});
    // A sequence cut off at the very end of the part.
    expectBothGive("<w><row><c><v>x</v></c></row></w>\xE2\x82", {{}, kInvalid});
}

}  // namespace
}  // namespace tarnwick
