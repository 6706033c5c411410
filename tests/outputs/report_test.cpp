/*
 * Checks the HTML report as text: htmlEscape on its own, then buildReport on small hand-made
 * outcomes, then the date printed when the caller passes none. Two of the reports get a fixed
 * date, so their text does not depend on the day of the run. The helpers make tables of a chosen
 * length and count fragments in the result, which lets the row limit be tested without spelling
 * out thousands of rows.
 */
#include "outputs/report.h"

#include <gtest/gtest.h>

#include <regex>

namespace tarnwick {
namespace {

// The search resumes one character after a match, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& haystack, const std::string& needle) {
    std::size_t n = 0;
    for (auto p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) ++n;
    return n;
}

ResultTable tableOf(std::size_t rows) {
    ResultTable t{"Clean list", {"Email", "Name"}, TextGrid(2), std::nullopt};
    for (std::size_t i = 0; i < rows; ++i) t.rows.appendRow({"u" + std::to_string(i) + "@x.io", "N"});
    return t;
}

TEST(HtmlEscape, SixCharacters) {
    EXPECT_EQ(htmlEscape("<a href=\"x\">Tom & Jerry's</a>"),
              "&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;&#47;a&gt;");
    EXPECT_EQ(htmlEscape("caf\u00e9 = ok"), "caf\u00e9 = ok");
}

TEST(BuildReport, WholeDocumentForASmallOutcome) {
    RunOutcome o;
    o.metrics = {{"Rows", "1", Tone::neutral}};
    o.summary = "1 of 1 <ok>";
    o.findings = {{Severity::high, "Invalid addresses", "1 addresses are malformed and would bounce."}};
    ResultTable t{"Removed", {"Row"}, TextGrid(1), std::vector<Severity>{Severity::low}};
    t.rows.append("a/b");
    o.tables.push_back(std::move(t));
    const std::string html = buildReport(o, "2026-12-15");
    EXPECT_EQ(html.find('\n'), std::string::npos);
    const std::string expectedStart = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tarnwick report</title><style>body{";
    EXPECT_EQ(html.substr(0, expectedStart.size()), expectedStart);
    // The match starts at the print rule, which leaves the styles before it free to change. The
    // finding sets no amount, so its last cell is empty, and the severity given to the "Removed"
    // row leaves no mark in that table.
    EXPECT_NE(html.find("@media print{body{margin:10mm}table{table-layout:fixed}th,td{overflow-wrap:anywhere}}"
                        "</style></head><body><h1>Tarnwick</h1><small>Generated "
                        "2026-12-15 \u00b7 files analysed on this device</small><div class=\"m\"><div class=\"c\">Rows"
                        "<b>1</b></div></div><p>1 of 1 &lt;ok&gt;</p><h2>Findings (1)</h2><table><thead><tr><th>Severity</th>"
                        "<th>Finding</th><th>Detail</th><th>Amount</th></tr></thead><tbody><tr><td class=\"high\">high</td>"
                        "<td>Invalid addresses</td><td>1 addresses are malformed and would bounce.</td><td></td></tr>"
                        "</tbody></table><h2>Removed (1)</h2><table><thead><tr><th>Row</th></tr></thead><tbody><tr><td>"
                        "a&#47;b</td></tr></tbody></table><p><small>"
                        "Made with Tarnwick by korvane \u00b7 https://korvane.com</small></p></body></html>"),
              std::string::npos)
        << html;
}

TEST(BuildReport, SectionsAndRowLimit) {
    RunOutcome o;
    o.tables.push_back(tableOf(0));
    // Exactly at the limit; the next table is one row past it.
    o.tables.push_back(tableOf(2000));
    o.tables.push_back(tableOf(2001));
    const std::string html = buildReport(o, "2026-01-02");
    EXPECT_EQ(html.find("Findings"), std::string::npos);
    EXPECT_NE(html.find("</p><h2>Clean list (0)</h2><table><thead><tr><th>Email</th><th>Name</th></tr></thead>"
                        "<tbody></tbody></table>"),
              std::string::npos);
    // The heading gives the full number of rows, not the number printed.
    EXPECT_NE(html.find("<h2>Clean list (2001)</h2>"), std::string::npos);
    // 0 + 2000 + 2000 rows. Header rows begin with <tr><th> and are not counted.
    EXPECT_EQ(count(html, "<tr><td>"), 4000u);
    // Once only: the table with exactly 2000 rows gets no such note.
    EXPECT_EQ(count(html, "First 2,000 rows shown; export the CSV for all rows."), 1u);
    EXPECT_EQ(html.find("u2000@x.io"), std::string::npos);
}

TEST(BuildReport, TodaysDateByDefault) {
    EXPECT_TRUE(std::regex_match(todayLocalDate(), std::regex(R"(\d{4}-\d{2}-\d{2})")));
    EXPECT_NE(buildReport(RunOutcome{}).find("Generated " + todayLocalDate()), std::string::npos);
}

}  // namespace
}  // namespace tarnwick
