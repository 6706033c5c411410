/*
 * Tests the helpers behind the results screen: the row search over a small table, and the layout
 * rules for tiles, table choice and severity chips.
 */
#include "screens/results_query.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

ResultTable removedTable() {
    ResultTable t{"Removed", {"Row", "Name", "Original", "Reason"}, TextGrid(4), std::vector<Severity>{}};
    // The reason names row 12, the number of the next row, so a search for "12" has to find both.
    t.rows.appendRow({"2", "Ana Lima", "ANA@X.IO", "Duplicate of row 12"});
    t.rows.appendRow({"12", "\u00c9lise", "elise@x.io", "No email"});
    t.rows.appendRow({"30", "Ben", "ben@y.io", "Role address (shared inbox)"});
    return t;
}

TEST(MatchingRows, Table) {
    const ResultTable t = removedTable();
    const struct {
        std::string search;
        std::vector<std::size_t> rows;
    } cases[] = {
        {"", {0, 1, 2}},
        {"   ", {0, 1, 2}},
        {"ana@x", {0}},
        {"  ANA@X  ", {0}},       // capitals and surrounding spaces
        {"12", {0, 1}},           // the row number and the reason both count
        {"30", {2}},
        {"\u00e9lise", {1}},      // Unicode lower-casing of the cell
        {"\u00c9LISE", {1}},
        {"nothing", {}},
        {"shared inbox", {2}},
    };
    for (const auto& c : cases) EXPECT_EQ(matchingRows(t, c.search), c.rows) << c.search;
}

TEST(ResultsLayout, TilesChipsAndClamping) {
    // The width limit lies between 700 and 701: five tiles go three to a line above it and two at
    // it.
    EXPECT_EQ(tilesPerLine(701, 5), 3);
    EXPECT_EQ(tilesPerLine(701, 8), 4);
    EXPECT_EQ(tilesPerLine(700, 5), 2);

    RunOutcome o;
    // Without tables there is no valid index; with two, a stale index of 5 falls back to the last,
    // 1.
    EXPECT_FALSE(shownTableIndex(o, 0));
    o.tables.resize(2);
    EXPECT_EQ(shownTableIndex(o, 5), 1u);
    EXPECT_EQ(shownTableIndex(o, 0), 0u);

    const std::vector<Finding> findings{{Severity::low, "a", ""}, {Severity::high, "b", ""}, {Severity::low, "c", ""}};
    const auto counts = severityCounts(findings);
    // Severities without findings get no entry, and high comes before low whatever the input
    // order.
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(chipLabel(counts[0]), "High 1");
    EXPECT_EQ(chipLabel(counts[1]), "Low 2");
}

}  // namespace
}  // namespace tarnwick
