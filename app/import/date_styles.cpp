/*
 * Works out which positions under cellXfs have a number format that shows dates. The styles part
 * is read from the archive and parsed, and its numFmt elements yield the custom ids with date
 * codes. Those ids must be complete before the walk over cellXfs, which flags each position whose
 * id is among them or built in.
 */
#include "import/date_styles.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

#include "import/cell_values.h"
#include "import/zip.h"

namespace tarnwick {

namespace {

constexpr char kStylesPart[] = "xl/styles.xml";

// The attribute read as an integer; false when it is absent or no integer.
bool readIntegerAttribute(XmlNode element, std::string_view name, std::string& scratch, std::int64_t& value) {
    // An absent attribute leaves value as it was, while a malformed one sets it to 0, so value
    // counts only after a true result.
    if (!readAttribute(element, name, scratch)) return false;
    const std::optional<std::int64_t> number = parseInteger(scratch);
    value = number.value_or(0);
    return number.has_value();
}

std::optional<XmlDocument> parseOptionalPart(ZipArchive& archive, const char* name, std::string_view label) {
    std::optional<std::string> bytes = archive.readEntry(name);
    if (!bytes) return std::nullopt;
    return parsePartXml(std::move(*bytes), label);
}

}  // namespace

void DateStyles::add(std::size_t index) {
    if (index >= flags_.size()) flags_.resize(index + 1, false);
    flags_[index] = true;
}

// Counts the set flags, not the vector's length: after add(3) alone it returns 1.
std::size_t DateStyles::size() const { return static_cast<std::size_t>(std::count(flags_.begin(), flags_.end(), true)); }

DateStyles dateStylesFrom(const XmlDocument& part) {
    DateStyles styles;
    const XmlNode cellXfs = firstElementNamed(part.root(), "cellXfs");
    if (!cellXfs) return styles;

    std::unordered_set<std::int64_t> customDateIds;
    std::string id, code;
    std::int64_t number = 0;
    for (XmlNode numFmt : elementsNamed(part.root(), "numFmt")) {
        // The string is reused, so a missing formatCode must not leave the previous element's code
        // in it.
        if (!readAttribute(numFmt, "formatCode", code)) code.clear();
        if (readIntegerAttribute(numFmt, "numFmtId", id, number) && isDateFormatCode(code)) customDateIds.insert(number);
    }
    std::size_t position = 0;
    walkElements(cellXfs, [&](XmlNode xf) {
        if (hasLocalName(xf, "xf")) {
            if (readIntegerAttribute(xf, "numFmtId", id, number) &&
                (isBuiltInDateFormat(number) || customDateIds.count(number) > 0)) {
                styles.add(position);
            }
            // An xf without a date still takes a position. With ids 0, 14 and 165, where 165 has
            // the code yyyy-mm, positions 1 and 2 are flagged.
            ++position;
        }
        return Walk::descend;
    });
    return styles;
}

DateStyles readDateStyleIndexes(ZipArchive& archive) {
    const std::optional<XmlDocument> part = parseOptionalPart(archive, kStylesPart, "styles");
    return part ? dateStylesFrom(*part) : DateStyles{};
}

}  // namespace tarnwick
