/*
 * Exercises the XML layer that workbook parts pass through: what parsing refuses and in which
 * sentence, how the text of an element is put together, and how elements and attributes are found.
 * Refusals are compared as strings, which failureOf makes from the ImportError, while rootText
 * parses and gathers text in one step. The lookup tests keep their XmlDocument in a local variable
 * for as long as they use nodes from it. The last test repeats parsing, text and lookup at extreme
 * depth, including a part that fails to parse.
 */
#include "import/xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/table.h"

namespace tarnwick {
namespace {

// Gives the sentence of the ImportError, or "(parsed)" when there was none, so acceptance and
// refusal can both be checked with one comparison. The default label shows up in the sentence, and
// the UTF-8 test relies on it being "shared strings".
std::string failureOf(const std::string& xml, const std::string& label = "shared strings") {
    try {
        parsePartXml(xml, label);
    } catch (const ImportError& e) {
        return e.what();
    }
    return "(parsed)";
}

// The text of the root element.
std::string rootText(const std::string& xml) {
    // root() is the document node, one level above the root element, which is why the text is
    // taken from its first child.
    const XmlDocument doc = parsePartXml(xml, "styles");
    return innerText(doc.root().first_child());
}

// Keeps prefixes in the result, so that "x:row" and "row" show which element was matched although
// both answer to the same local name.
std::vector<std::string> namesOf(const std::vector<XmlNode>& nodes) {
    std::vector<std::string> names;
    for (XmlNode n : nodes) names.emplace_back(n.name());
    return names;
}

TEST(XmlParse, RefusesDeclarationTextAnywhereInAnyCase) {
    // The phrase is refused even inside comments, CDATA and plain text. The last row is not
    // well-formed either, yet it must end in this sentence and not in the one for invalid parts,
    // so the declaration check has to win.
    const std::string refused = "The XLSX file contains unsupported XML declarations.";
    const std::vector<std::string> cases = {
        "<!DOCTYPE a><a/>",
        "<a><!-- <!doctype a> --></a>",
        "<a><![CDATA[<!ENTITY x 'y'>]]></a>",
        "<a>text <!EnTiTy</a>",
        "<!DOCTYPE a [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;\">]><a>&lol2;</a>",
        "not even xml <!doctype",
    };
    for (const std::string& xml : cases) EXPECT_EQ(failureOf(xml), refused) << xml;
}

TEST(XmlParse, MalformedPartsNameTheirLabel) {
    struct Case {
        std::string xml;
        std::string label;
    };
    // Empty and blank input count as malformed, and so do a second root and text outside the root.
    // The row with the NUL byte passes its length of 10 explicitly, because a plain literal would
    // end at the NUL and test only "<a>x".
    const std::vector<Case> cases = {
        {"<a/><b/>", "first worksheet"},
        {"<a></b>", "shared strings"},
        {"<a><b></a>", "styles"},
        {"<a>", "workbook metadata"},
        {"", "workbook relationships"},
        {"   ", "first worksheet"},
        {"text<a/>", "first worksheet"},
        {"<a/>text", "first worksheet"},
        {"<![CDATA[x]]><a/>", "first worksheet"},
        {"<?xml version=\"1.0\"?><?xml version=\"1.0\"?><a/>", "styles"},
        {"<a>1 < 2</a>", "styles"},
        {std::string("<a>x\0y</a>", 10), "shared strings"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf(c.xml, c.label), "The XLSX file contains invalid " + c.label + ".") << c.xml;
    }
}

TEST(XmlParse, AcceptsWhatWellFormedPartsMayHold) {
    // A leading byte order mark, a prolog, comments and processing instructions around the root,
    // and namespace prefixes must all get through.
    const std::vector<std::string> cases = {
        "<a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a/>\r\n",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>",
        "<!-- made by hand --><?pi data?><a/><!-- after -->",
        "<x:a xmlns:x=\"urn:x\"><x:b/></x:a>",
        // The declaration's encoding is not consulted: the bytes are UTF-8.
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
    };
    for (const std::string& xml : cases) EXPECT_EQ(failureOf(xml), "(parsed)") << xml;
}

TEST(XmlParse, ByteOrderMarkChangesNothing) {
    EXPECT_EQ(rootText("\xEF\xBB\xBF<a>x</a>"), "x");
    EXPECT_EQ(rootText("<a>\xEF\xBB\xBFx</a>"), "\xEF\xBB\xBFx");  // only a leading one is removed
}

TEST(XmlText, ReferencesAndSections) {
    struct Case {
        std::string xml;
        std::string text;
    };
    // References are resolved exactly once, so "&amp;amp;" gives "&amp;" and not "&". Numbers
    // become UTF-8: &#128512; is U+1F600, the bytes F0 9F 98 80. CDATA content is taken literally,
    // comments and processing instructions add nothing, text of nested elements joins in document
    // order, and whitespace-only text is kept.
    const std::vector<Case> cases = {
        {"<a>Tom &amp; Jerry</a>", "Tom & Jerry"},
        {"<a>&lt;&gt;&quot;&apos;</a>", "<>\"'"},
        {"<a>&#65;&#x42;&#x00e9;&#128512;</a>", "AB\xC3\xA9\xF0\x9F\x98\x80"},
        {"<a>&#000065;</a>", "A"},
        // Anything that is no known reference stays as written.
        {"<a>&nbsp; &copy;</a>", "&nbsp; &copy;"},
        {"<a>&amp &lt x; &#65 &#; &#x; &#X41; &</a>", "&amp &lt x; &#65 &#; &#x; &#X41; &"},
        // References to code points that XML text cannot hold are no references.
        {"<a>x&#0;y&#xD800;z&#x110000;w&#99999999999999999999;</a>",
         "x&#0;y&#xD800;z&#x110000;w&#99999999999999999999;"},
        {"<a>&amp;amp;</a>", "&amp;"},
        {"<a><![CDATA[R&D <b>]]></a>", "R&D <b>"},
        {"<a><![CDATA[&amp;]]> &amp;</a>", "&amp; &"},
        {"<a><b>one</b> <c>two<d>three</d></c>four</a>", "one twothreefour"},
        {"<a>lead<b>mid<c/>after</b>tail</a>", "leadmidaftertail"},
        {"<a>x<![CDATA[y]]>z</a>", "xyz"},
        {"<a><!-- no -->x<?pi no?>y</a>", "xy"},
        {"<a> </a>", " "},
        {"<a>line\r\nbreak</a>", "line\nbreak"},
        {"<a/>", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(rootText(c.xml), c.text) << c.xml;
}

TEST(XmlText, MalformedUtf8BecomesReplacementCharacters) {
    // These three bytes are U+FFFD in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string xml;
        std::string text;
    };
    // The number of replacements depends on where a sequence first breaks. E2 82 is a good
    // beginning that merely stops, so it counts once. After F0 a second byte of 80 is already out
    // of range, as is A0 after ED, so there each byte is replaced alone, giving four and three.
    const std::vector<Case> cases = {
        {"<a>caf\xE9</a>", "caf" + r},
        {"<a>\xE2\x82</a>", r},                     // truncated three-byte sequence: one replacement
        {"<a>\xF0\x80\x80\x80</a>", r + r + r + r},  // overlong: every byte on its own
        {"<a>\xED\xA0\x80</a>", r + r + r},          // encoded surrogate
        {"<a>\xC3\xA9\xFF</a>", "\xC3\xA9" + r},
        {"<a>x</a>\xFF", ""},  // a replacement character outside the root is text there
    };
    // The last row is left out because it does not parse. Its text column is unused, and it is
    // checked by its failure below.
    for (std::size_t i = 0; i + 1 < cases.size(); ++i) EXPECT_EQ(rootText(cases[i].xml), cases[i].text) << i;
    EXPECT_EQ(failureOf(cases.back().xml), "The XLSX file contains invalid shared strings.");
}

TEST(XmlLookup, ElementsByLocalNameInDocumentOrder) {
    // Holds a row inside a row, one under another prefix, and a "Row" whose capital letter must
    // keep it from matching.
    const XmlDocument doc = parsePartXml(
        "<x:sheet xmlns:x=\"u\"><x:row n=\"1\"><row n=\"2\"/></x:row><Row/><b><y:row n=\"3\"/></b></x:sheet>",
        "first worksheet");
    const XmlNode sheet = doc.root().first_child();
    EXPECT_EQ(namesOf(elementsNamed(doc.root(), "row")), (std::vector<std::string>{"x:row", "row", "y:row"}));
    EXPECT_EQ(namesOf(elementsNamed(doc.root(), "sheet")), (std::vector<std::string>{"x:sheet"}));
    EXPECT_TRUE(elementsNamed(sheet, "sheet").empty());  // the node itself is not below itself
    EXPECT_TRUE(elementsNamed(sheet, "x:row").empty());  // names are compared without prefix
    // Document order puts the outer row before the one nested in it, so the value is 1 and not 2.
    EXPECT_EQ(attributeValue(firstElementNamed(sheet, "row"), "n"), "1");
    EXPECT_FALSE(firstElementNamed(sheet, "cell"));
    // Lookups accept an empty node and find nothing in it, so results can be chained without a
    // check in between.
    EXPECT_FALSE(firstElementNamed(XmlNode(), "row"));
}

TEST(XmlLookup, AttributesByWrittenName) {
    // The repeated attribute does not make the part malformed, and the first value is the one
    // returned. An attribute that is present but empty gives "", which callers can tell from the
    // std::nullopt of a missing one.
    const XmlDocument doc = parsePartXml(
        "<sheet name=\"Q&amp;A &#233;\" r:id=\"rId3\" id=\"plain\" dup=\"1\" dup=\"2\" empty=\"\"/>", "workbook metadata");
    const XmlNode sheet = doc.root().first_child();
    EXPECT_EQ(attributeValue(sheet, "name"), "Q&A \xC3\xA9");
    EXPECT_EQ(attributeValue(sheet, "r:id"), "rId3");
    EXPECT_EQ(attributeValue(sheet, "id"), "plain");
    EXPECT_EQ(attributeValue(sheet, "dup"), "1");
    EXPECT_EQ(attributeValue(sheet, "empty"), "");
    EXPECT_EQ(attributeValue(sheet, "Name"), std::nullopt);
    EXPECT_EQ(attributeValue(sheet, "r:"), std::nullopt);
    EXPECT_EQ(attributeValue(XmlNode(), "name"), std::nullopt);
}

TEST(XmlLookup, WalkCanSkipAndStop) {
    const XmlDocument doc = parsePartXml("<a><b><c/></b><c/><d><c/></d></a>", "styles");
    std::vector<std::string> seen;
    // The element c occurs three times but is seen once: skip hides the one inside b, stop on d
    // ends the walk before the one inside d, and only the sibling between them is visited.
    walkElements(doc.root(), [&](XmlNode e) {
        seen.emplace_back(e.name());
        // The string_view makes this a comparison of characters, where == on two char pointers
        // would compare addresses.
        if (std::string_view(e.name()) == "b") return Walk::skip;
        if (std::string_view(e.name()) == "d") return Walk::stop;
        return Walk::descend;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// Parsing, walking, gathering text and freeing a very deep part must not use
// stack in proportion to its depth (run under AddressSanitizer as well).
TEST(XmlLookup, MillionLevelsDeep) {
    constexpr int kDepth = 1'000'000;
    std::string xml;
    // Each level takes 7 bytes, 3 to open and 4 to close, and the middle takes 5, so the 7,000,005
    // bytes fit without the string growing again.
    xml.reserve(kDepth * 8 + 16);
    for (int i = 0; i < kDepth; ++i) xml += "<a>";
    xml += "x<b/>";
    for (int i = 0; i < kDepth; ++i) xml += "</a>";
    const XmlDocument doc = parsePartXml(xml, "first worksheet");
    EXPECT_EQ(innerText(doc.root()), "x");
    EXPECT_EQ(elementsNamed(doc.root(), "a").size(), static_cast<std::size_t>(kDepth));
    // The b element sits below all the others, so finding it means reaching the bottom; looking
    // for the absent c has to go down and all the way back.
    EXPECT_TRUE(firstElementNamed(doc.root(), "b"));
    EXPECT_FALSE(firstElementNamed(doc.root(), "c"));

    // Failure is tested at the same depth, since a part that never closes its million elements
    // must also be given up without deep recursion.
    std::string unclosed;
    for (int i = 0; i < kDepth; ++i) unclosed += "<a>";
    EXPECT_EQ(failureOf(unclosed, "styles"), "The XLSX file contains invalid styles.");
}

}  // namespace
}  // namespace tarnwick
