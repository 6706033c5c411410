#include "outputs/csv_export.h"

#include "core/text.h"

namespace tarnwick {

std::string csvCell(std::string_view text) {
    std::string field;
    field.reserve(text.size() + 2);
    if (!text.empty()) {
        const char first = text.front();
        if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r') {
            field.push_back('\'');
        }
    }
    field.append(text);
    if (field.find_first_of("\",\n\r") == std::string::npos) return field;
    std::string quoted;
    quoted.reserve(field.size() + 8);
    quoted.push_back('"');
    for (char c : field) {
        if (c == '"') quoted.push_back('"');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

std::string tableToCsv(const ResultTable& table) {
    std::string out;
    const auto record = [&out](std::size_t count, auto&& cellAt) {
        for (std::size_t c = 0; c < count; ++c) {
            if (c > 0) out.push_back(',');
            out.append(csvCell(cellAt(c)));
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
