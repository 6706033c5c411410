// Any bytes as a workbook part must parse or end in an ImportError, and every
// lookup over what parsed must finish without recursion or quadratic work.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../tests/support/workbook_trees.h"
#include "import/workbook.h"
#include "import/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnwick;
    try {
        const XmlDocument doc =
            parsePartXml(std::string(reinterpret_cast<const char*>(data), size), "first worksheet");
        const XmlNode root = doc.root();
        const std::string all = innerText(root);
        for (XmlNode e : elementsNamed(root, "c")) {
            (void)attributeValue(e, "r");
            (void)innerText(e);
        }
        (void)firstElementNamed(root, "sheet");

        const SharedStrings shared = sharedStringsFrom(doc);
        const DateStyles styles = dateStylesFrom(doc);
        const SheetContext context{shared, styles, size % 2 == 1};
        const RowList rows = sheetRowsFrom(doc, context);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (rows.cellCount(r) > static_cast<std::size_t>(kMaxSheetColumns) + 1) __builtin_trap();
            for (std::size_t c = 0; c < rows.cellCount(r); ++c) (void)rows.cell(r, c);
        }
    } catch (const ImportError&) {
    }
    return 0;
}
