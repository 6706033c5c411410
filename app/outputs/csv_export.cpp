#include "outputs/csv_export.h"

#include "core/memory.h"
#include "core/text.h"

namespace tarnwick {

std::string csvCell(std::string_view text) {
    std::string field;
    appendCsvCell(text, field);
    return field;
}

void appendCsvCell(std::string_view text, std::string& out) {
    bool guard = false;
    if (!text.empty()) {
        const char first = text.front();
        guard = first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
    }
    // The guard's quote never needs quoting itself.
    bool quoted = false;
    for (const char c : text) {
        if (c == '"' || c == ',' || c == '\n' || c == '\r') {
            quoted = true;
            break;
        }
    }
    if (quoted) out.push_back('"');
    if (guard) out.push_back('\'');
    if (!quoted) {
        out.append(text);
        return;
    }
    for (std::size_t at = 0;;) {
        const std::size_t quote = text.find('"', at);
        if (quote == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, quote + 1 - at));
        out.push_back('"');
        at = quote + 1;
    }
    out.push_back('"');
}

std::string tableToCsv(const ResultTable& table) {
    std::string out;
    // Every cell's text, a separator each and room for some quoting: the
    // text is built without growing, which would copy it again and again.
    const std::size_t cells = (table.rows.rows() + 1) * table.headers.size();
    out.reserve(table.rows.textBytes() + cells * 2 + cells / 8 + 64);
    adviseHugePages(out.data(), out.capacity());
    const auto record = [&out](std::size_t count, auto&& cellAt) {
        for (std::size_t c = 0; c < count; ++c) {
            if (c > 0) out.push_back(',');
            appendCsvCell(cellAt(c), out);
        }
        out.append("\r\n");
    };
    record(table.headers.size(), [&](std::size_t c) { return std::string_view(table.headers[c]); });
    for (std::size_t r = 0; r < table.rows.rows(); ++r) {
        record(table.rows.columns(), [&](std::size_t c) { return table.rows.cell(r, c); });
    }
    return out;
}

std::string fileSlug(std::string_view title) {
    std::string slug;
    bool inRun = false;
    for (char c : toLower(title)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            slug.push_back(c);
            inRun = false;
        } else if (!inRun) {
            slug.push_back('-');
            inRun = true;
        }
    }
    if (!slug.empty() && slug.front() == '-') slug.erase(0, 1);
    if (!slug.empty() && slug.back() == '-') slug.pop_back();
    return slug;
}

std::string suggestedCsvName(std::string_view toolId, std::string_view tableTitle) {
    return std::string(toolId) + "-" + fileSlug(tableTitle) + ".csv";
}

std::string csvSavedMessage(std::string_view tableTitle) { return std::string(tableTitle) + " saved."; }

}  // namespace tarnwick
