#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import/inflate.h"
#include "import/table.h"

namespace tarnwick {

// Limits of the ZIP reader, each defined once.
inline constexpr std::size_t kMaxArchiveEntries = 4'096;
inline constexpr std::uint64_t kMaxEntryDeclaredBytes = kMaxExpandedEntryBytes;  // one entry, as declared
inline constexpr std::uint64_t kMaxArchiveDeclaredBytes = 67'108'864;  // all declared sizes together
inline constexpr std::uint64_t kMaxArchiveExtractedBytes = 67'108'864; // all extractions together

// One entry as the central directory describes it.
struct ZipEntry {
    std::uint32_t compressedSize = 0;
    std::uint32_t declaredSize = 0;  // uncompressed, as the directory says
    std::uint16_t flags = 0;
    std::uint32_t localHeaderOffset = 0;
    std::uint16_t method = 0;
};

// A ZIP container read in place from the bytes of a whole file. The bytes are
// owned by the caller and must outlive the archive. Every problem is an
// ImportError carrying the user's sentence.
class ZipArchive {
public:
    // Reads the end record and the whole central directory; refuses archives that
    // announce too many entries or too many bytes before anything is expanded.
    explicit ZipArchive(std::string_view bytes);

    // The expanded bytes of the entry with this (normalised) name, or nothing when
    // the archive has no such entry.
    std::optional<std::string> readEntry(const std::string& name);
    // Like readEntry, but an absent entry is a failure naming it.
    std::string requireEntry(const std::string& name);
    // Like readEntry, but the expanded bytes go to `consumer` as they come and
    // are not kept; false when there is no such entry.
    bool streamEntry(const std::string& name, ChunkConsumer& consumer);
    // The size the directory declares for an entry once expanded, 0 when it
    // has no such entry: the archive's claim, a hint for reserving room.
    std::size_t declaredSize(const std::string& name) const;
    // Number of distinct normalised names.
    std::size_t entryCount() const;
    // The normalised names, in no particular order.
    std::vector<std::string> entryNames() const;

private:
    // The entry and its data as stored in the archive, or nothing when it is absent.
    std::optional<std::string_view> storedData(const std::string& name, ZipEntry& entry);
    // Counts what an entry expanded to against the archive's extraction total.
    void countExtracted(std::size_t bytes);

    std::string_view bytes_;
    std::unordered_map<std::string, ZipEntry> entries_;
    std::uint64_t extractedTotal_ = 0;
};

// Leading slashes, empty and "." segments dropped, ".." resolved; case and
// backslashes kept. "/xl//./worksheets/../workbook.xml" -> "xl/workbook.xml".
std::string normalizePartPath(std::string_view path);

}  // namespace tarnwick
