#include "import/shared_strings.h"

#include <algorithm>

#include "import/zip.h"

namespace tarnwick {

namespace {

constexpr char kSharedStringsPart[] = "xl/sharedStrings.xml";
constexpr char kSharedStringsLabel[] = "shared strings";

}  // namespace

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
    drainScanner(
        scanner_,
        [this](const SheetCell& entry) {
            strings_.openEntry().append(entry.text);
            strings_.closeEntry();
        },
        [] {});  // a shared-string table has no rows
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

}  // namespace tarnwick
