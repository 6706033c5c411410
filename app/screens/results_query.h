#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tool.h"

namespace tarnwick {

// The results view shows at most this many rows and findings; exports are not limited.
inline constexpr std::size_t kShownRows = 200;
inline constexpr std::size_t kShownFindings = 300;

// The table the results view shows: `selected` clamped to the outcome's tables.
std::optional<std::size_t> shownTableIndex(const RunOutcome& outcome, std::size_t selected);

// Positions, in table order, of the rows with a cell that contains the search
// term (the text trimmed and lower-cased); every row for an empty term. One
// pass over the table.
std::vector<std::size_t> matchingRows(const ResultTable& table, std::string_view searchText);

// Metric tiles per line: 4 or 3 in a pane wider than 700 pixels, else 2.
int tilesPerLine(double paneWidth, std::size_t metricCount);

struct SeverityCount {
    Severity severity;
    std::size_t count;
};
// One entry per severity that occurs, in the order high, medium, low, info.
std::vector<SeverityCount> severityCounts(const std::vector<Finding>& findings);

// "High": a severity as the interface names it, before translation.
std::string severityName(Severity severity);
// "High 2": the chip label of a severity.
std::string chipLabel(const SeverityCount& c);

}  // namespace tarnwick
