#include "outputs/csv_export.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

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

// CSV records into one buffer. With a sink, the buffer is handed over and
// emptied whenever a record leaves it holding `flushAt` bytes or more, and
// at the end.
class Records {
public:
    Records(std::string& out, std::size_t flushAt, const TextSink* sink) : out_(out), flushAt_(flushAt), sink_(sink) {}

    void field(std::string_view text) {
        if (!atStart_) out_.push_back(',');
        atStart_ = false;
        appendCsvCell(text, out_);
    }
    void end() {
        out_.append("\r\n");
        atStart_ = true;
        if (sink_ != nullptr && out_.size() >= flushAt_) handOver();
    }
    void finish() {
        if (sink_ != nullptr && !out_.empty()) handOver();
    }

private:
    void handOver() {
        (*sink_)(out_);
        out_.clear();
    }

    std::string& out_;
    const std::size_t flushAt_;
    const TextSink* const sink_;
    bool atStart_ = true;
};

void tableRecords(const ResultTable& table, Records& records) {
    for (const std::string& header : table.headers) records.field(header);
    records.end();
    for (std::size_t r = 0; r < table.rows.rows(); ++r) {
        table.rows.forEachCell(r, [&records](std::string_view text) { records.field(text); });
        records.end();
    }
}

const RowSource& sourceOf(const ResultTable& table) {
    if (!table.source || !table.source->table || table.source->rows.size() != table.rows.rows()) {
        throw std::invalid_argument("The table \"" + table.title + "\" has no rows of an input to write whole.");
    }
    return *table.source;
}

void fullRowRecords(const ResultTable& table, Records& records) {
    const RowSource& source = sourceOf(table);
    const ParsedTable& input = *source.table;
    for (const std::string& header : fullRowHeaders(table)) records.field(header);
    records.end();
    // For each input column, the result column written in its place.
    constexpr std::size_t kOwn = static_cast<std::size_t>(-1);
    std::vector<std::size_t> writtenFrom(input.cells.columns(), kOwn);
    for (const RowSource::Replaced& r : source.replaced) writtenFrom.at(r.inputColumn) = r.resultColumn;
    for (std::size_t r = 0; r < table.rows.rows(); ++r) {
        std::size_t column = 0;
        input.cells.forEachCell(source.rows[r], [&](std::string_view text) {
            const std::size_t from = writtenFrom[column++];
            records.field(from == kOwn ? text : table.rows.cell(r, from));
        });
        for (const std::size_t c : source.appended) records.field(table.rows.cell(r, c));
        records.end();
    }
}

// The whole text at once: every cell's text, a separator each and room for
// some quoting, reserved up front, since growing would copy it again and
// again.
template <class Write>
std::string wholeText(std::size_t textBytes, std::size_t cells, Write&& write) {
    std::string out;
    out.reserve(textBytes + cells * 2 + cells / 8 + 64);
    adviseHugePages(out.data(), out.capacity());
    Records records(out, 0, nullptr);
    write(records);
    return out;
}

// In pieces through one buffer used again for each: a file's worth of text
// is never held at once, so a large table costs no fresh memory to write.
template <class Write>
void inPieces(const TextSink& sink, Write&& write) {
    constexpr std::size_t kPiece = std::size_t{256} << 10;
    std::string piece;
    piece.reserve(kPiece + kPiece / 4);
    Records records(piece, kPiece, &sink);
    write(records);
    records.finish();
}

}  // namespace

std::string tableToCsv(const ResultTable& table) {
    const std::size_t cells = (table.rows.rows() + 1) * table.headers.size();
    return wholeText(table.rows.textBytes(), cells, [&](Records& records) { tableRecords(table, records); });
}

void writeTableCsv(const ResultTable& table, const TextSink& sink) {
    inPieces(sink, [&](Records& records) { tableRecords(table, records); });
}

std::vector<std::string> fullRowHeaders(const ResultTable& table) {
    const RowSource& source = sourceOf(table);
    std::vector<std::string> headers = source.table->headers;
    // Compared without case, as spreadsheets and mailing tools match
    // headers: an added "Note" beside a "NOTE" of the list's own becomes
    // "Note_2".
    UniqueNames taken;
    for (const std::string& header : headers) taken.take(toLower(header));
    for (const std::size_t c : source.appended) {
        const std::string& header = table.headers.at(c);
        headers.push_back(UniqueNames::numbered(header, taken.number(toLower(header))));
    }
    return headers;
}

std::string fullRowCsv(const ResultTable& table) {
    const RowSource& source = sourceOf(table);
    const std::size_t columns = source.table->headers.size() + source.appended.size();
    const std::size_t cells = (table.rows.rows() + 1) * columns;
    // The input's rows in proportion, and the result's own cells.
    const std::size_t inputRows = std::max<std::size_t>(source.table->rowCount(), 1);
    const std::size_t inputBytes = source.table->cells.textBytes() / inputRows * table.rows.rows();
    return wholeText(inputBytes + table.rows.textBytes(), cells,
                     [&](Records& records) { fullRowRecords(table, records); });
}

void writeFullRowCsv(const ResultTable& table, const TextSink& sink) {
    sourceOf(table);  // before any piece is handed over
    inPieces(sink, [&](Records& records) { fullRowRecords(table, records); });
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

std::string suggestedFullRowCsvName(std::string_view toolId, std::string_view tableTitle) {
    return std::string(toolId) + "-" + fileSlug(tableTitle) + "-all-columns.csv";
}

std::string csvSavedMessage(std::string_view tableTitle) { return std::string(tableTitle) + " saved."; }

}  // namespace tarnwick
