#include "import/workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "core/text.h"
#include "import/zip.h"

namespace tarnwick {

namespace {

constexpr char kWorkbookPart[] = "xl/workbook.xml";
constexpr char kRelationshipsPart[] = "xl/_rels/workbook.xml.rels";
constexpr char kSharedStringsPart[] = "xl/sharedStrings.xml";
constexpr char kSharedStringsLabel[] = "shared strings";
constexpr char kStylesPart[] = "xl/styles.xml";
constexpr char kDefaultSheetPart[] = "xl/worksheets/sheet1.xml";
constexpr char kDefaultSheetName[] = "Sheet1";
constexpr char kSheetLabel[] = "first worksheet";

constexpr std::int64_t kColumnReadLimit = 1'048'576;
constexpr double kMaxDayNumber = 2'958'466;
constexpr double kMillisecondsPerDay = 86'400'000;
// Days from 1970-01-01 to the two bases of day numbers.
constexpr std::int64_t kBase1900 = -25'569;  // 1899-12-30
constexpr std::int64_t kBase1904 = -24'107;  // 1904-01-01

bool nameIs(XmlNode element, std::string_view name) { return localName(element.name()) == name; }

// A decimal integer with optional surrounding white space and sign. Values
// beyond 64 bits saturate: they are integers, just out of every range here.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    // Only text that starts or ends with something other than a digit can
    // have a space to trim; indices and style numbers rarely do.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.empty() || !digit(text.front()) || !digit(text.back())) text = trimView(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    constexpr std::int64_t kCap = INT64_MAX / 10 - 1;
    for (const char c : text) {
        if (!digit(c)) return std::nullopt;
        if (value < kCap) value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// The attribute read as an integer; false when it is absent or no integer.
bool readIntegerAttribute(XmlNode element, std::string_view name, std::string& scratch, std::int64_t& value);

// The attribute's decoded value in `out`; false when the element has none.
bool readAttribute(XmlNode element, std::string_view name, std::string& out) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        if (std::string_view(a.name()) == name) {
            out.clear();
            appendDecodedText(a.value(), out);
            return true;
        }
    }
    return false;
}

bool readIntegerAttribute(XmlNode element, std::string_view name, std::string& scratch, std::int64_t& value) {
    if (!readAttribute(element, name, scratch)) return false;
    const std::optional<std::int64_t> number = parseInteger(scratch);
    value = number.value_or(0);
    return number.has_value();
}

// Joins the text of every element named t below `node`. A t inside a t is
// already part of the outer one's text, and walking it again for itself would
// make a deeply nested part cost the square of its size. Phonetic guides (rPh,
// the reading typed through an input method) are shown above the text if at
// all and are not part of it: their runs are left out.
void appendTextRuns(XmlNode node, std::string& out) {
    walkElements(node, [&](XmlNode e) {
        if (nameIs(e, "rPh")) return Walk::skip;
        if (!nameIs(e, "t")) return Walk::descend;
        appendInnerText(e, out, "rPh");
        return Walk::skip;
    });
}

// Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    days += 719'468;
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// For a part the scanner has read to its end, the sentence a tree would give:
// declarations anywhere come first, then a malformed part.
void throwIfPartBroken(SheetScanner& scanner, std::string_view label) {
    if (scanner.holdsDeclaration()) throw ImportError(kDeclarationsRefused);
    if (scanner.next() == SheetEvent::malformed) throw ImportError(invalidPartMessage(label));
}

std::optional<XmlDocument> parseOptionalPart(ZipArchive& archive, const char* name, std::string_view label) {
    std::optional<std::string> bytes = archive.readEntry(name);
    if (!bytes) return std::nullopt;
    return parsePartXml(std::move(*bytes), label);
}

// The value of the first attribute whose local name is id (normally r:id).
std::string relationshipIdOf(XmlNode sheet) {
    for (pugi::xml_attribute a = sheet.first_attribute(); a; a = a.next_attribute()) {
        if (localName(a.name()) == "id") {
            std::string value;
            appendDecodedText(a.value(), value);
            return value;
        }
    }
    return {};
}

}  // namespace

void DateStyles::add(std::size_t index) {
    if (index >= flags_.size()) flags_.resize(index + 1, false);
    flags_[index] = true;
}

std::size_t DateStyles::size() const { return static_cast<std::size_t>(std::count(flags_.begin(), flags_.end(), true)); }

bool isBuiltInDateFormat(std::int64_t id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool isDateFormatCode(std::string_view code) {
    // Quoted words first, so a backslash or bracket inside quotes is just text.
    std::string unquoted;
    for (std::size_t i = 0; i < code.size();) {
        if (code[i] == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        }
        unquoted.push_back(code[i++]);
    }
    std::string unescaped;
    for (std::size_t i = 0; i < unquoted.size();) {
        if (unquoted[i] == '\\' && i + 1 < unquoted.size()) {
            std::size_t next = i + 1;
            nextCodePoint(unquoted, next);  // the escaped character may take several bytes
            i = next;
            continue;
        }
        unescaped.push_back(unquoted[i++]);
    }
    std::string rest;
    for (std::size_t i = 0; i < unescaped.size();) {
        if (unescaped[i] == '[') {
            const std::size_t close = unescaped.find(']', i + 1);
            if (close != std::string::npos) {
                i = close + 1;
                continue;
            }
        }
        rest.push_back(unescaped[i++]);
    }
    return rest.find_first_of("yYmMdDhHsS") != std::string::npos;
}

std::string dayNumberToIsoDate(std::string_view text, bool date1904) {
    const std::string_view number = trimView(text);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || number.empty()) return std::string(text);
    if (!std::isfinite(value) || std::fabs(value) > kMaxDayNumber) return std::string(text);

    const std::int64_t milliseconds = std::llround(value * kMillisecondsPerDay);
    const std::int64_t days =
        floorDiv(milliseconds, static_cast<std::int64_t>(kMillisecondsPerDay)) + (date1904 ? kBase1904 : kBase1900);
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    std::string out = std::to_string(year);
    out += '-';
    out += static_cast<char>('0' + month / 10);
    out += static_cast<char>('0' + month % 10);
    out += '-';
    out += static_cast<char>('0' + day / 10);
    out += static_cast<char>('0' + day % 10);
    return out;
}

std::int64_t columnIndexFromReference(std::string_view reference) {
    std::int64_t number = 0;
    std::size_t i = 0;
    for (; i < reference.size(); ++i) {
        char c = reference[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c < 'A' || c > 'Z') break;
        number = number * 26 + (c - 'A' + 1);
        if (number > kColumnReadLimit) return kColumnReadLimit;
    }
    return i == 0 ? -1 : number - 1;
}

std::string resolveTargetPath(std::string_view target) {
    if (target.starts_with('/')) return normalizePartPath(target);
    return normalizePartPath("xl/" + std::string(target));
}

SharedStrings::SharedStrings(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        openEntry() += text;
        closeEntry();
    }
}

std::vector<std::string> SharedStrings::copy() const {
    std::vector<std::string> texts;
    texts.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) texts.emplace_back((*this)[i]);
    return texts;
}

SharedStrings sharedStringsFrom(const XmlDocument& part) {
    SharedStrings strings;
    // An si inside an si is text of the outer one, not an entry of its own.
    walkElements(part.root(), [&](XmlNode si) {
        if (!nameIs(si, "si")) return Walk::descend;
        appendTextRuns(si, strings.openEntry());
        strings.closeEntry();
        return Walk::skip;
    });
    return strings;
}

DateStyles dateStylesFrom(const XmlDocument& part) {
    DateStyles styles;
    const XmlNode cellXfs = firstElementNamed(part.root(), "cellXfs");
    if (!cellXfs) return styles;

    std::unordered_set<std::int64_t> customDateIds;
    std::string id, code;
    std::int64_t number = 0;
    for (XmlNode numFmt : elementsNamed(part.root(), "numFmt")) {
        if (!readAttribute(numFmt, "formatCode", code)) code.clear();
        if (readIntegerAttribute(numFmt, "numFmtId", id, number) && isDateFormatCode(code)) customDateIds.insert(number);
    }
    std::size_t position = 0;
    walkElements(cellXfs, [&](XmlNode xf) {
        if (nameIs(xf, "xf")) {
            if (readIntegerAttribute(xf, "numFmtId", id, number) &&
                (isBuiltInDateFormat(number) || customDateIds.count(number) > 0)) {
                styles.add(position);
            }
            ++position;
        }
        return Walk::descend;
    });
    return styles;
}

SheetRowCollector::SheetRowCollector(const SheetContext& context)
    : SheetRowCollector(context, context.sharedStrings.text()) {}

SheetRowCollector::SheetRowCollector(const SheetContext& context, std::string sharedText) : context_(context) {
    rows_.adoptStoredText(std::move(sharedText));
}

void SheetRowCollector::reserveFor(std::size_t partBytes) {
    // Generous guesses from the smallest cells and rows a sheet writes: room
    // reserved but never touched costs address space, not memory, while
    // growing a vector of a million cells copies it and holds both copies.
    rows_.reserveCells(partBytes / 20, partBytes / 128);
    // Past the shared strings' text, which readWorkbookRows reads with this
    // much room after it already, so that the text is not moved.
    rows_.reserve(rows_.storedBytes() + textRoomFor(partBytes));
}

std::size_t SheetRowCollector::textRoomFor(std::size_t partBytes) { return partBytes / 4; }

void SheetRowCollector::addCell(const SheetCell& cell) {
    if (cell.reference) {
        const std::int64_t column = columnIndexFromReference(*cell.reference);
        if (column >= 0) running_ = column;
    }
    if (running_ < kMaxSheetColumns) {
        if (!cells_.empty() && cells_.back().column >= running_) ordered_ = false;
        cells_.push_back({running_, cellText(cell)});
    }
    ++running_;
}

bool SheetRowCollector::endRow() {
    if (!ordered_) keepLastPerColumn();
    const bool kept = deliver();
    cells_.clear();
    running_ = 0;
    ordered_ = true;
    if (!kept) return true;
    rows_.endRow();
    return rows_.size() <= kMaxSheetRows;
}

TextSpan SheetRowCollector::cellText(const SheetCell& cell) {
    if (cell.type == "inlineStr") return rows_.store(cell.text);
    if (cell.type == "e") return {};
    if (cell.type == "s") {
        const std::optional<std::int64_t> index = cell.hasValue ? parseInteger(cell.text) : std::nullopt;
        if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= context_.sharedStrings.size()) return {};
        return context_.sharedStrings.span(static_cast<std::size_t>(*index));
    }
    if (cell.type == "b") return flag(cell.hasValue && cell.text == "1");
    if (cell.text.empty()) return {};
    if (cell.style) {
        const std::optional<std::int64_t> index = parseInteger(*cell.style);
        if (index && context_.dateStyles.contains(*index)) {
            return rows_.store(dayNumberToIsoDate(cell.text, context_.date1904));
        }
    }
    return rows_.store(cell.text);
}

TextSpan SheetRowCollector::flag(bool on) {
    TextSpan& span = on ? trueSpan_ : falseSpan_;
    if (span == kNotStored) span = rows_.store(on ? "TRUE" : "FALSE");
    return span;
}

// Cells out of column order: a later cell at a column replaces an earlier one.
void SheetRowCollector::keepLastPerColumn() {
    std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) { return a.column < b.column; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (i + 1 < cells_.size() && cells_[i + 1].column == cells_[i].column) continue;
        cells_[kept++] = cells_[i];
    }
    cells_.resize(kept);
}

// Appends the collected row when it is not blank; see readWorkbookRows for the cut.
bool SheetRowCollector::deliver() {
    const auto nonBlank = [&](const Cell& c) { return !isBlank(rows_.text(c.span)); };
    const auto firstText = std::find_if(cells_.begin(), cells_.end(), nonBlank);
    if (firstText == cells_.end()) return false;

    const bool header = rows_.size() == 0;
    const std::int64_t width = header ? cells_.back().column + 1 : headerWidth_;
    auto it = cells_.begin();
    for (; it != cells_.end() && it->column < width; ++it) {
        rows_.appendCellAt(static_cast<std::size_t>(it->column), it->span);
        countText(it->span);
    }
    if (firstText->column >= width) {
        // All text lies past the header's width: keep one piece of it there.
        rows_.appendCellAt(static_cast<std::size_t>(width), firstText->span);
        countText(firstText->span);
    }
    if (header) headerWidth_ = width;
    return true;
}

// A shared string is stored once however many cells use it, but every use
// is a cell that cleaning, the screens and the exports copy. One 30 MB
// shared text in 200,000 cells would be terabytes downstream, so the text
// the cells carry is budgeted like the archive's extraction total.
void SheetRowCollector::countText(TextSpan span) {
    cellTextBytes_ += span.end - span.begin;
    if (cellTextBytes_ > kMaxWorkbookCellText) throw ImportError("This XLSX file is too large to open safely.");
}

SheetStreamReader::SheetStreamReader(const SheetContext& context) : rows_(context) {}

SheetStreamReader::SheetStreamReader(const SheetContext& context, std::string sharedText)
    : rows_(context, std::move(sharedText)) {}

void SheetStreamReader::consume(std::string_view bytes) {
    scanner_.add(bytes);
    drain();
}

void SheetStreamReader::drain() {
    for (;;) {
        switch (scanner_.next()) {
            case SheetEvent::cell:
                rows_.addCell(scanner_.cell());
                break;
            case SheetEvent::rowEnd:
                try {
                    if (!rows_.endRow()) scanner_.skipCells();
                } catch (const ImportError& e) {
                    // The part may still turn out malformed, which is said first.
                    rowFailure_ = e.what();
                    scanner_.skipCells();
                }
                break;
            case SheetEvent::needText:
            case SheetEvent::end:
            case SheetEvent::malformed:
                return;
        }
    }
}

RowList SheetStreamReader::finish() {
    scanner_.finish();
    drain();
    throwIfPartBroken(scanner_, kSheetLabel);
    if (rowFailure_) throw ImportError(*rowFailure_);
    return rows_.take();
}

RowList sheetRowsFromBytes(std::string_view part, const SheetContext& context) {
    SheetStreamReader reader(context);
    reader.consume(part);
    return reader.finish();
}

RowList sheetRowsFrom(const XmlDocument& sheet, const SheetContext& context) {
    SheetRowCollector rows(context);
    std::string reference, type, style, text;
    // A row inside a row belongs to the outer one, and a c inside a c is no
    // cell of its own: its text can only be reached through the outer cell.
    walkElements(sheet.root(), [&](XmlNode row) {
        if (!nameIs(row, "row")) return Walk::descend;
        walkElements(row, [&](XmlNode c) {
            if (!nameIs(c, "c")) return Walk::descend;
            SheetCell cell;
            if (readAttribute(c, "r", reference)) cell.reference = reference;
            if (readAttribute(c, "t", type)) cell.type = type;
            if (readAttribute(c, "s", style)) cell.style = style;
            text.clear();
            if (cell.type == "inlineStr") {
                appendTextRuns(c, text);
            } else if (const XmlNode value = firstElementNamed(c, "v")) {
                cell.hasValue = true;
                appendInnerText(value, text);
            }
            cell.text = text;
            rows.addCell(cell);
            return Walk::skip;
        });
        return rows.endRow() ? Walk::skip : Walk::stop;
    });
    return rows.take();
}

// Large tables (one entry per distinct text of a long list) cost a tree
// several times their own size in fresh pages; the scanner keeps only the
// entries.
SharedStrings readSharedStrings(ZipArchive& archive, std::size_t roomAfter) {
    SharedStringsStreamReader reader(roomAfter);
    if (!archive.streamEntry(kSharedStringsPart, reader)) return SharedStrings{};
    return reader.finish();
}

SharedStringsStreamReader::SharedStringsStreamReader(std::size_t roomAfter)
    : scanner_(SheetScanner::Items::sharedStrings), roomAfter_(roomAfter) {}

void SharedStringsStreamReader::expect(std::size_t declaredBytes) {
    // The text of a table is never longer than its part, and an entry takes
    // at least the five bytes of <si/>. Reserved room that is never written
    // costs address space, not memory; the size is the archive's claim, so it
    // is held to what an entry may expand to.
    const std::size_t bytes = std::min<std::size_t>(declaredBytes, kMaxExpandedEntryBytes);
    strings_.reserve(bytes + roomAfter_, bytes / 5);
}

void SharedStringsStreamReader::consume(std::string_view bytes) {
    scanner_.add(bytes);
    drain();
}

void SharedStringsStreamReader::drain() {
    for (;;) {
        switch (scanner_.next()) {
            case SheetEvent::cell:
                strings_.openEntry().append(scanner_.cell().text);
                strings_.closeEntry();
                break;
            case SheetEvent::rowEnd:  // a shared-string table has no rows
                break;
            case SheetEvent::needText:
            case SheetEvent::end:
            case SheetEvent::malformed:
                return;
        }
    }
}

SharedStrings SharedStringsStreamReader::finish() {
    scanner_.finish();
    drain();
    throwIfPartBroken(scanner_, kSharedStringsLabel);
    return std::move(strings_);
}

SharedStrings sharedStringsFromBytes(std::string_view part) {
    SharedStringsStreamReader reader;
    reader.consume(part);
    return reader.finish();
}

DateStyles readDateStyleIndexes(ZipArchive& archive) {
    const std::optional<XmlDocument> part = parseOptionalPart(archive, kStylesPart, "styles");
    return part ? dateStylesFrom(*part) : DateStyles{};
}

WorkbookRows readWorkbookRows(std::string_view bytes) {
    ZipArchive archive(bytes);

    std::optional<std::string> sheetName;
    std::string relationshipId;
    bool date1904 = false;
    {
        const XmlDocument workbook = parsePartXml(archive.requireEntry(kWorkbookPart), "workbook metadata");
        const XmlNode sheet = firstElementNamed(workbook.root(), "sheet");
        if (!sheet) throw ImportError("No worksheet was found in this XLSX file.");
        sheetName = attributeValue(sheet, "name");
        relationshipId = relationshipIdOf(sheet);
        const std::optional<std::string> flag = attributeValue(firstElementNamed(workbook.root(), "workbookPr"), "date1904");
        if (flag) {
            const std::string lower = toLower(*flag);
            date1904 = lower == "1" || lower == "true";
        }
    }

    std::string sheetPath = kDefaultSheetPart;
    {
        std::optional<std::string> relationships = archive.readEntry(kRelationshipsPart);
        if (relationships && !relationshipId.empty()) {
            const XmlDocument part = parsePartXml(std::move(*relationships), "workbook relationships");
            walkElements(part.root(), [&](XmlNode e) {
                if (!nameIs(e, "Relationship") || attributeValue(e, "Id") != relationshipId) return Walk::descend;
                const std::optional<std::string> target = attributeValue(e, "Target");
                if (target && !target->empty()) sheetPath = resolveTargetPath(*target);
                return Walk::stop;
            });
        }
    }

    // The sheet's reader takes the table's text over and adds to it: the room
    // for that is reserved with it, from the size the archive declares (which
    // it already holds to what an entry may expand to).
    SharedStrings sharedStrings =
        readSharedStrings(archive, SheetRowCollector::textRoomFor(archive.declaredSize(sheetPath)));
    const DateStyles dateStyles = readDateStyleIndexes(archive);
    const SheetContext context{sharedStrings, dateStyles, date1904};
    // The sheet is by far the largest part: it is read as it is expanded,
    // and its text is never held whole.
    SheetStreamReader sheet(context, sharedStrings.releaseText());
    if (!archive.streamEntry(sheetPath, sheet)) throw ImportError("The XLSX file is missing " + sheetPath + ".");
    return WorkbookRows{sheet.finish(), sheetName.value_or(kDefaultSheetName)};
}

}  // namespace tarnwick
