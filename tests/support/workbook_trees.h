// The tree readers of a workbook's parts: the reference the streaming
// readers the application uses are tested and fuzzed against. They read the
// same rows and entries from a tree that parsePartXml built, by the lookups
// the scanner's rules are written after.
#pragma once

#include <string>

#include "import/sheet_rows.h"
#include "import/xml.h"

namespace tarnwick {

// Joins the text of every element named t below `node`. A t inside a t is
// already part of the outer one's text, and walking it again for itself would
// make a deeply nested part cost the square of its size. Phonetic guides (rPh,
// the reading typed through an input method) are shown above the text if at
// all and are not part of it: their runs are left out.
inline void appendTextRuns(XmlNode node, std::string& out) {
    walkElements(node, [&](XmlNode e) {
        if (hasLocalName(e, "rPh")) return Walk::skip;
        if (!hasLocalName(e, "t")) return Walk::descend;
        appendInnerText(e, out, "rPh");
        return Walk::skip;
    });
}

// The shared-string table of a parsed part.
inline SharedStrings sharedStringsFrom(const XmlDocument& part) {
    SharedStrings strings;
    // An si inside an si is text of the outer one, not an entry of its own.
    walkElements(part.root(), [&](XmlNode si) {
        if (!hasLocalName(si, "si")) return Walk::descend;
        appendTextRuns(si, strings.openEntry());
        strings.closeEntry();
        return Walk::skip;
    });
    return strings;
}

// The non-blank rows of a parsed worksheet part.
inline RowList sheetRowsFrom(const XmlDocument& sheet, const SheetContext& context) {
    SheetRowCollector rows(context);
    std::string reference, type, style, text;
    // A row inside a row belongs to the outer one, and a c inside a c is no
    // cell of its own: its text can only be reached through the outer cell.
    walkElements(sheet.root(), [&](XmlNode row) {
        if (!hasLocalName(row, "row")) return Walk::descend;
        walkElements(row, [&](XmlNode c) {
            if (!hasLocalName(c, "c")) return Walk::descend;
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

}  // namespace tarnwick
