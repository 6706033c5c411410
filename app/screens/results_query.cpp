/*
 * Answers what the results view should show, as free functions that keep no state. A search
 * lower-cases its term once, then tests cell after cell, with a quick path for plain ASCII and a
 * slower one for the rest. The remaining functions pick the table, the tile layout and the
 * severity counts with their labels.
 */
#include "screens/results_query.h"

#include "core/text.h"

namespace tarnwick {

namespace {

bool isAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Case-insensitive containment for an already lower-cased ASCII term, without
// building a lower-case copy of the cell.
bool containsAsciiFolded(std::string_view cell, std::string_view term) {
    // Also keeps the unsigned subtraction below from wrapping.
    if (term.size() > cell.size()) return false;
    const std::size_t last = cell.size() - term.size();
    for (std::size_t i = 0; i <= last; ++i) {
        std::size_t k = 0;
        while (k < term.size()) {
            char c = cell[i + k];
            // Only the cell is folded, so a term with capitals would never match them.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            if (c != term[k]) break;
            ++k;
        }
        if (k == term.size()) return true;
    }
    return false;
}

bool cellMatches(std::string_view cell, std::string_view term, bool asciiTerm) {
    // Non-ASCII cells go through full Unicode lower-casing, which can change
    // lengths (capital I with dot, for one), so they get a real lower-case copy.
    if (asciiTerm && isAscii(cell)) return containsAsciiFolded(cell, term);
    return toLower(cell).find(term) != std::string::npos;
}

}  // namespace

std::optional<std::size_t> shownTableIndex(const RunOutcome& outcome, std::size_t selected) {
    // Besides having nothing to show, an empty list would make size() - 1 wrap around.
    if (outcome.tables.empty()) return std::nullopt;
    // With 3 tables a leftover selection of 5 shows table 2.
    return std::min(selected, outcome.tables.size() - 1);
}

std::vector<std::size_t> matchingRows(const ResultTable& table, std::string_view searchText) {
    const std::string term = toLower(trimView(searchText));
    const std::size_t rows = table.rows.rows();
    std::vector<std::size_t> out;
    if (term.empty()) {
        out.resize(rows);
        for (std::size_t r = 0; r < rows; ++r) out[r] = r;
        return out;
    }
    const bool asciiTerm = isAscii(term);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < table.rows.columns(); ++c) {
            if (cellMatches(table.rows.cell(r, c), term, asciiTerm)) {
                out.push_back(r);
                // One hit is enough; going on could list the row twice.
                break;
            }
        }
    }
    return out;
}

int tilesPerLine(double paneWidth, std::size_t metricCount) {
    if (paneWidth <= 700) return 2;
    // 8 metrics fill two lines of 4, while 6 make two lines of 3.
    return metricCount % 4 == 0 ? 4 : 3;
}

std::vector<SeverityCount> severityCounts(const std::vector<Finding>& findings) {
    std::vector<SeverityCount> out;
    for (Severity s : {Severity::high, Severity::medium, Severity::low, Severity::info}) {
        std::size_t n = 0;
        for (const auto& f : findings) n += f.severity == s ? 1 : 0;
        // Severities that do not occur get no entry, hence no chip.
        if (n > 0) out.push_back({s, n});
    }
    return out;
}

std::string severityName(Severity severity) {
    std::string name(toString(severity));
    // Turns 'h' (104) into 'H' (72); this holds only for names starting with a lower-case ASCII
    // letter.
    name[0] = static_cast<char>(name[0] - 32);
    return name;
}

std::string chipLabel(const SeverityCount& c) { return severityName(c.severity) + " " + std::to_string(c.count); }

}  // namespace tarnwick
