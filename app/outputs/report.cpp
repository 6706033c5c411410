/*
 * Builds a report as one HTML string from a run's outcome, with helpers for escaping text and
 * formatting today's date. buildReport appends strictly from top to bottom: head and style sheet,
 * metrics, summary, findings, tables, closing line. Labels, values, titles and cells taken from
 * the outcome go through appendEscaped on the way, while the fixed markup and the counts are
 * appended directly.
 */
#include "outputs/report.h"

#include <ctime>

namespace tarnwick {

namespace {

// Goes into the document unescaped, between the style tags. The class names here are tied to the
// markup in buildReport, so renaming one means changing both.
constexpr char kStyleSheet[] =
    "body{font:13px/1.45 system-ui,Segoe UI,sans-serif;color:#101828;margin:28px}h1{font-size:22px;margin:0}"
    "h2{font-size:16px;margin:22px 0 8px}.m{display:flex;flex-wrap:wrap;gap:10px;margin:14px 0}"
    ".c{border:1px solid #d0d5dd;border-radius:10px;padding:8px 12px;min-width:120px}"
    ".c b{display:block;font-size:18px}table{border-collapse:collapse;width:100%;margin-bottom:8px}"
    "th,td{border:1px solid #eaecf0;padding:4px 6px;text-align:left;vertical-align:top}th{background:#f9fafb}"
    ".high{color:#b42318}.medium{color:#b54708}.low{color:#175cd3}.info{color:#475467}small{color:#667085}"
    // On paper a table cannot scroll: its columns share the page's width and
    // a long cell wraps inside its own column, so none is pushed off.
    "@media print{body{margin:10mm}table{table-layout:fixed}th,td{overflow-wrap:anywhere}}";

// Works byte by byte, which suits UTF-8: each byte of a multi-byte character is 0x80 or above, so
// it matches no case and is copied. Text must pass through once only, since a second pass would
// turn the ampersand of an entity into another entity.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out.append("&amp;"); break;
            case '"': out.append("&quot;"); break;
            case '\'': out.append("&#39;"); break;
            case '<': out.append("&lt;"); break;
            case '>': out.append("&gt;"); break;
            case '/': out.append("&#47;"); break;
            default: out.push_back(c);
        }
    }
}

}  // namespace

std::string htmlEscape(std::string_view text) {
    std::string out;
    // A lower bound: each replaced character takes more room, and the string grows as needed.
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

std::string todayLocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The two platforms take the same arguments in opposite order. Both fill the caller's struct
    // instead of the static one that std::localtime shares.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // A date with a four-digit year takes ten characters and the terminator, so 16 bytes hold it.
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    return buffer;
}

std::string buildReport(const RunOutcome& outcome, std::string_view date) {
    std::string out;
    out.reserve(64 * 1024);
    // Writes into the same string as the append calls, so the order of statements below is the
    // order of the document.
    const auto esc = [&out](std::string_view text) { appendEscaped(out, text); };

    out.append("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>");
    esc(kProductName);
    out.append(" report</title><style>").append(kStyleSheet).append("</style></head><body>");

    out.append("<h1>");
    esc(kProductName);
    out.append("</h1><small>Generated ").append(date).append(" \u00b7 files analysed on this device</small>");

    out.append("<div class=\"m\">");
    for (const auto& m : outcome.metrics) {
        out.append("<div class=\"c\">");
        esc(m.label);
        out.append("<b>");
        esc(m.value);
        out.append("</b></div>");
    }
    out.append("</div><p>");
    esc(outcome.summary);
    out.append("</p>");

    // Without findings the heading is left out too, whereas a table without rows still gets its
    // heading and header row.
    if (!outcome.findings.empty()) {
        out.append("<h2>Findings (").append(std::to_string(outcome.findings.size()));
        out.append(")</h2><table><thead><tr><th>Severity</th><th>Finding</th><th>Detail</th><th>Amount</th></tr>"
                   "</thead><tbody>");
        for (const auto& f : outcome.findings) {
            const std::string_view severity = toString(f.severity);
            // The severity name is both the visible text and the CSS class, so it takes a colour
            // only if kStyleSheet has a rule of that name.
            out.append("<tr><td class=\"").append(severity).append("\">").append(severity).append("</td><td>");
            esc(f.title);
            out.append("</td><td>");
            esc(f.detail);
            out.append("</td><td></td></tr>");
        }
        out.append("</tbody></table>");
    }

    for (const auto& table : outcome.tables) {
        // The full count, taken before the limit applies: with 2,500 rows the heading says 2500,
        // the loop writes 2,000 and the note follows. With exactly 2,000 there is no note.
        const std::size_t rows = table.rows.rows();
        out.append("<h2>");
        esc(table.title);
        // The header row in a head group, which a browser repeats at the top
        // of every printed page the table runs onto.
        out.append(" (").append(std::to_string(rows)).append(")</h2><table><thead><tr>");
        for (const auto& h : table.headers) {
            out.append("<th>");
            esc(h);
            out.append("</th>");
        }
        out.append("</tr></thead><tbody>");
        for (std::size_t r = 0; r < rows && r < kReportRowsPerTable; ++r) {
            out.append("<tr>");
            for (std::size_t c = 0; c < table.rows.columns(); ++c) {
                out.append("<td>");
                esc(table.rows.cell(r, c));
                out.append("</td>");
            }
            out.append("</tr>");
        }
        out.append("</tbody></table>");
        if (rows > kReportRowsPerTable) {
            // The number is spelled out in the sentence and must be changed together with
            // kReportRowsPerTable.
            out.append("<small>First 2,000 rows shown; export the CSV for all rows.</small>");
        }
    }

    out.append("<p><small>Made with ");
    esc(kProductName);
    out.append(" by korvane \u00b7 ").append(kMakerAddress).append("</small></p></body></html>");
    return out;
}

}  // namespace tarnwick
