#include "import/workbook.h"

#include <optional>

#include "core/text.h"
#include "import/xml.h"
#include "import/zip.h"

namespace tarnwick {

namespace {

constexpr char kWorkbookPart[] = "xl/workbook.xml";
constexpr char kRelationshipsPart[] = "xl/_rels/workbook.xml.rels";
constexpr char kDefaultSheetPart[] = "xl/worksheets/sheet1.xml";
constexpr char kDefaultSheetName[] = "Sheet1";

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

std::string resolveTargetPath(std::string_view target) {
    if (target.starts_with('/')) return normalizePartPath(target);
    return normalizePartPath("xl/" + std::string(target));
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
                if (!hasLocalName(e, "Relationship") || attributeValue(e, "Id") != relationshipId) return Walk::descend;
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
