#include "import/intake.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/byte_scan.h"
#include "core/memory.h"
#include "core/text.h"
#include "import/workbook.h"

namespace tarnwick {

namespace {

constexpr char kTooManyRows[] = "The file has more than 200000 rows.";
constexpr char kTooManyColumns[] = "The file has more than 16384 columns.";
static_assert(kMaxColumns == 16'384, "the sentence above names the column limit");

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

std::string decodeUtf16Le(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](std::size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    const std::size_t end = bytes.size() - (bytes.size() % 2);
    for (std::size_t i = 2; i < end; i += 2) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 2 < end) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A lone surrogate has no UTF-8 form; it becomes the replacement character.
        appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    return out;
}

}  // namespace

namespace {

// Bytes 0x80 to 0x9F as Windows-1252 has them: what Excel's "CSV (Comma
// delimited)" writes on a Western-European Windows (’ … € “ ” Œ Š). The five
// bytes it leaves undefined stay the control characters ISO-8859-1 gives
// them, as the web's encoding standard decodes such text.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t windows1252(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte;
}

// The decoded text: a view into `bytes` when they already are UTF-8 (the usual
// case, and no copy), else a view of `storage`, which holds the conversion.
std::string_view decodeCsvView(std::string_view bytes, std::string& storage) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        storage = decodeUtf16Le(bytes);
        return storage;
    }
    std::size_t start = 0;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
    const std::string_view body = bytes.substr(start);
    if (isValidUtf8(body)) return body;
    storage.clear();
    storage.reserve(body.size() + body.size() / 8);
    for (char c : body) appendUtf8(storage, windows1252(static_cast<unsigned char>(c)));
    return storage;
}

// The first quote, line feed or delimiter at or after `p`, or `end`.
const char* findSpecial(const char* p, const char* end, char delimiter) {
    return findAnyOf(p, end, {'"', '\n', delimiter, delimiter});
}

}  // namespace

std::string decodeCsvText(std::string_view bytes) {
    std::string storage;
    const std::string_view text = decodeCsvView(bytes, storage);
    return text.data() == storage.data() ? storage : std::string(text);
}

char detectDelimiter(std::string_view text) {
    // The first eight lines; quoting is ignored where the sample is cut.
    std::size_t end = 0;
    for (int line = 0; line < 8; ++line) {
        const std::size_t lf = text.find('\n', end);
        if (lf == std::string_view::npos) {
            end = text.size();
            break;
        }
        end = lf + (line < 7 ? 1 : 0);
    }
    const std::string_view sample = text.substr(0, end);

    std::array<std::size_t, 3> counts{};  // comma, semicolon, tab
    bool inQuotes = false;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const char c = sample[i];
        if (c == '"') {
            if (i + 1 < sample.size() && sample[i + 1] == '"') {
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (!inQuotes) {
            if (c == ',') ++counts[0];
            else if (c == ';') ++counts[1];
            else if (c == '\t') ++counts[2];
        }
    }
    constexpr std::array<char, 3> kCandidates{',', ';', '\t'};
    std::size_t best = 0;
    for (std::size_t i = 1; i < counts.size(); ++i) {
        if (counts[i] > counts[best]) best = i;
    }
    return kCandidates[best];
}

RowList parseCsvRows(std::string_view text, char delimiter) { return parseOwnedCsvRows(largeCopy(text), delimiter); }

RowList parseOwnedCsvRows(std::string text, char delimiter, std::size_t begin) {
    // The cells are spans of the text itself. A quoted cell is unquoted in
    // place: its text never grows, so it fits where it was written. Copying
    // each short field into a second buffer cost more than the parse.
    std::string buffer = std::move(text);
    RowList rows;
    rows.reserveCells((buffer.size() - begin) / 16, (buffer.size() - begin) / 64);
    char* const base = buffer.data();
    const char* p = base + begin;
    const char* const end = base + buffer.size();

    bool rowHasContent = false;
    // Cells right of the header's width never reach the table; a row keeps at
    // most one of them, so that a row with text only out there is not taken
    // for blank. The header itself is kept up to the column limit.
    bool keptBeyond = false;
    const char* cellBegin = p;
    char* out = nullptr;  // the end of the unquoted text once the cell met a quote

    const auto endField = [&](const char* cellEnd, bool lastInRow) {
        if (out != nullptr) cellEnd = out;
        if (lastInRow && cellEnd > cellBegin && cellEnd[-1] == '\r') --cellEnd;
        const std::string_view cell(cellBegin, static_cast<std::size_t>(cellEnd - cellBegin));
        const bool blank = isBlank(cell);
        if (!blank) rowHasContent = true;
        const std::size_t limit = rows.size() == 0 ? kMaxColumns : rows.cellCount(0);
        const std::size_t column = rows.openRowWidth();
        if (column < limit || (!blank && !keptBeyond && rows.size() > 0)) {
            if (column >= limit) keptBeyond = true;
            const std::size_t begin = static_cast<std::size_t>(cellBegin - base);
            rows.appendCellAt(column, {begin, begin + cell.size()});
        } else {
            rows.appendCellAt(column, {});
        }
        out = nullptr;
    };
    const auto endRow = [&](const char* cellEnd) {
        endField(cellEnd, true);
        if (!rowHasContent) {
            rows.discardOpenRow();
        } else {
            if (rows.size() == 0 && rows.openRowWidth() > kMaxColumns) throw ImportError(kTooManyColumns);
            if (rows.size() >= kMaxCsvRows) throw ImportError(kTooManyRows);
            rows.endRow();
        }
        rowHasContent = false;
        keptBeyond = false;
    };
    // Copies a run of the cell's text to its unquoted place.
    const auto keep = [&](const char* from, const char* to) {
        if (out == nullptr) return;
        std::memmove(out, from, static_cast<std::size_t>(to - from));
        out += to - from;
    };

    bool inQuotes = false;
    while (p < end) {
        if (inQuotes) {
            const char* q = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
            if (q == nullptr) {
                keep(p, end);  // an unterminated quote runs to the end of the text
                p = end;
                break;
            }
            keep(p, q);
            if (q + 1 < end && q[1] == '"') {
                *out++ = '"';
                p = q + 2;
            } else {
                inQuotes = false;
                p = q + 1;
            }
            continue;
        }
        // Outside quotes only a quote, a line feed or the delimiter changes the
        // state; everything between them stays where it is.
        const char* q = findSpecial(p, end, delimiter);
        keep(p, q);
        if (q == end) {
            p = end;
            break;
        }
        if (*q == '"') {
            // The text before the quote is already in place; the unquoted
            // text goes on from where the quote stood.
            if (out == nullptr) out = base + (q - base);
            inQuotes = true;
        } else if (*q == '\n') {
            endRow(q);
        } else {
            endField(q, false);
        }
        p = q + 1;
        if (!inQuotes) cellBegin = p;
    }
    endRow(p);
    rows.adoptChars(std::move(buffer));
    return rows;
}

std::string columnKeyFor(std::string_view header, std::size_t index) {
    std::string key = matchKey(header);
    if (key.empty()) return "column" + std::to_string(index + 1);
    if (key == "prototype" || key == "constructor") return "column_" + std::to_string(index + 1);
    return key;
}

ParsedTable buildParsedTable(RowList rows, const std::string& fileName, std::optional<std::string> sheetName) {
    if (rows.size() < 2) throw ImportError("The file needs a header row and at least one data row.");
    const std::size_t width = rows.cellCount(0);
    if (width > kMaxColumns) throw ImportError(kTooManyColumns);
    ParsedTable table;
    table.fileName = fileName;
    table.sheetName = std::move(sheetName);

    // Every column keeps a key of its own ("column", "Constructor", "column"
    // give column, column_2, column_3).
    UniqueNames keys;
    for (std::size_t c = 0; c < width; ++c) {
        const std::string_view header = rows.cell(0, c);
        table.headers.emplace_back(trimView(header));
        table.columnKeys.push_back(keys.take(columnKeyFor(header, c)));
    }

    // Cells keep pointing into the rows' buffer; trimming only moves the span
    // ends, and a cell left empty is not stored at all. The reader's cell and
    // row-end vectors are filtered in place: the kept entries never overtake
    // the ones still to be read, and a second copy of a 200,000-row list
    // would cost more in fresh pages than the filtering itself.
    std::string chars = rows.releaseChars();
    std::vector<GridCell> cells = rows.releaseCells();
    std::vector<std::size_t> rowStarts = rows.releaseRowEnds();
    const std::string_view all(chars);
    const auto text = [&](const GridCell& c) { return all.substr(c.begin, c.length); };
    std::size_t kept = 0;
    std::size_t keptRows = 0;
    std::size_t rowBegin = rowStarts[0];  // the header row's cells are dropped
    for (std::size_t r = 1; r < rowStarts.size(); ++r) {
        const std::size_t rowEnd = rowStarts[r];
        const GridCell* first = cells.data() + rowBegin;
        const GridCell* last = cells.data() + rowEnd;
        rowBegin = rowEnd;
        if (std::all_of(first, last, [&](const GridCell& c) { return isBlank(text(c)); })) continue;
        for (const GridCell* c = first; c != last && c->column < width; ++c) {
            const std::string_view cell = text(*c);
            const std::string_view trimmed = trimView(cell);
            if (trimmed.empty()) continue;
            const std::size_t begin = c->begin + static_cast<std::size_t>(trimmed.data() - cell.data());
            cells[kept++] = {begin, static_cast<std::uint32_t>(trimmed.size()), c->column};
        }
        rowStarts[++keptRows] = kept;
    }
    rowStarts[0] = 0;
    rowStarts.resize(keptRows + 1);
    cells.resize(kept);
    table.cells = TextGrid(width, std::move(chars), std::move(cells), std::move(rowStarts));
    return table;
}

namespace {

// Intake proper. `owned`, when given, holds the very bytes `bytes` views, and
// CSV text may then be parsed in it.
ParsedTable intake(std::string_view bytes, std::string* owned, const std::string& fileName, std::size_t maxBytes) {
    if (bytes.empty()) throw ImportError("The file is empty.");
    if (bytes.size() > maxBytes) {
        throw ImportError("The file is larger than " + std::to_string(maxBytes / 1'048'576) + " MB.");
    }
    const std::string name = asciiLower(fileName);
    const bool zip = bytes.size() > 4 && bytes[0] == 'P' && bytes[1] == 'K';
    if (endsWith(name, ".xlsx") || endsWith(name, ".xlsm") || zip) {
        WorkbookRows book = readWorkbookRows(bytes);
        if (book.rows.size() > kMaxSheetRows) throw ImportError(kTooManyRows);
        return buildParsedTable(std::move(book.rows), fileName, std::move(book.sheetName));
    }
    if (endsWith(name, ".xls")) {
        throw ImportError("Old .xls files are not supported. Save the file as .xlsx or .csv.");
    }
    std::string storage;
    const std::string_view text = decodeCsvView(bytes, storage);
    const char delimiter = detectDelimiter(text);
    RowList rows;
    if (text.data() == storage.data()) {
        rows = parseOwnedCsvRows(std::move(storage), delimiter);
    } else if (owned != nullptr) {
        // UTF-8 as it came, perhaps after a byte-order mark: read where it lies.
        const std::size_t begin = static_cast<std::size_t>(text.data() - owned->data());
        rows = parseOwnedCsvRows(std::move(*owned), delimiter, begin);
    } else {
        rows = parseOwnedCsvRows(largeCopy(text), delimiter);
    }
    return buildParsedTable(std::move(rows), fileName, std::nullopt);
}

}  // namespace

ParsedTable readTable(std::string_view bytes, const std::string& fileName, std::size_t maxBytes) {
    return intake(bytes, nullptr, fileName, maxBytes);
}

ParsedTable readOwnedTable(std::string bytes, const std::string& fileName, std::size_t maxBytes) {
    return intake(bytes, &bytes, fileName, maxBytes);
}

}  // namespace tarnwick
