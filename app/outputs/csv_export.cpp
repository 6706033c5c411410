#include "outputs/csv_export.h"

#include "core/byte_scan.h"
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
    const char* const end = text.data() + text.size();
    const bool quoted = findAnyOf(text.data(), end, {'"', ',', '\n', '\r'}) != end;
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

namespace {

// Appends the header and every row to `out`. With a sink, `out` is handed
// over and emptied whenever it holds `flushAt` bytes or more, and at the end.
void appendTableCsv(const ResultTable& table, std::string& out, std::size_t flushAt, const TextSink* sink) {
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
        if (sink != nullptr && out.size() >= flushAt) {
            (*sink)(out);
            out.clear();
        }
    }
    if (sink != nullptr && !out.empty()) {
        (*sink)(out);
        out.clear();
    }
}

}  // namespace

std::string tableToCsv(const ResultTable& table) {
    std::string out;
    // Every cell's text, a separator each and room for some quoting: the
    // text is built without growing, which would copy it again and again.
    const std::size_t cells = (table.rows.rows() + 1) * table.headers.size();
    out.reserve(table.rows.textBytes() + cells * 2 + cells / 8 + 64);
    adviseHugePages(out.data(), out.capacity());
    appendTableCsv(table, out, 0, nullptr);
    return out;
}

void writeTableCsv(const ResultTable& table, const TextSink& sink) {
    // One buffer used again for each piece: a file's worth of text is never
    // held at once, so a large table costs no fresh memory to write.
    constexpr std::size_t kPiece = std::size_t{256} << 10;
    std::string piece;
    piece.reserve(kPiece + kPiece / 4);
    appendTableCsv(table, piece, kPiece, &sink);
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
