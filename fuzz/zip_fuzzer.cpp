// Any bytes as a ZIP archive: opening it and reading every entry it names
// either works or ends in an ImportError.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "import/table.h"
#include "import/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        tarnwick::ZipArchive archive(bytes);
        for (const std::string& name : archive.entryNames()) {
            // Names are stored normalised: normalising again changes nothing.
            if (tarnwick::normalizePartPath(name) != name) __builtin_trap();
            try {
                const auto content = archive.readEntry(name);
                if (!content) __builtin_trap();  // a listed name must be found
                if (content->size() > tarnwick::kMaxExpandedEntryBytes) __builtin_trap();
            } catch (const tarnwick::ImportError&) {
            }
        }
    } catch (const tarnwick::ImportError&) {
    }
    return 0;
}
