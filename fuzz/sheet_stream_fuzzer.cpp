// The streaming readers against the tree readers on the same part, read both
// as a worksheet and as a shared-string table: each pair must give the same
// rows (or entries), or the same sentence. The first byte says how the part's
// bytes are cut into the pieces the streaming readers are given.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/support/workbook_trees.h"
#include "import/workbook.h"
#include "import/xml.h"

namespace {

using namespace tarnwick;

// What a reader gave: its result, or the sentence it failed with.
template <class T>
struct Outcome {
    std::optional<T> value;
    std::string failure;
};

template <class Read>
auto outcomeOf(Read&& read) -> Outcome<decltype(read())> {
    try {
        return {read(), ""};
    } catch (const ImportError& e) {
        return {std::nullopt, e.what()};
    }
}

// A streaming reader given the part in pieces of `piece` bytes.
template <class Reader>
auto readInPieces(Reader& reader, std::string_view part, std::size_t piece) {
    for (std::size_t at = 0; at < part.size(); at += piece) reader.consume(part.substr(at, piece));
    return reader.finish();
}

bool sameRows(const RowList& a, const RowList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t r = 0; r < a.size(); ++r) {
        if (a.cellCount(r) != b.cellCount(r)) return false;
        for (std::size_t c = 0; c < a.cellCount(r); ++c) {
            if (a.cell(r, c) != b.cell(r, c)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] < 224 ? std::size_t{data[0]} % 32 + 1 : size;
    const std::string part(reinterpret_cast<const char*>(data) + 1, size - 1);

    static const SharedStrings shared(std::vector<std::string>{"zero", "one", " ", "東京"});
    static const DateStyles dates = [] {
        DateStyles styles;
        styles.add(1);
        return styles;
    }();
    const SheetContext context{shared, dates, (data[0] & 1) != 0};

    const auto tree = outcomeOf([&] { return sheetRowsFrom(parsePartXml(part, "first worksheet"), context); });
    const auto streamed = outcomeOf([&] {
        SheetStreamReader reader(context);
        return readInPieces(reader, part, piece);
    });
    if (tree.failure != streamed.failure) __builtin_trap();
    if (tree.value && !sameRows(*tree.value, *streamed.value)) __builtin_trap();

    const auto treeStrings = outcomeOf([&] { return sharedStringsFrom(parsePartXml(part, "shared strings")).copy(); });
    const auto streamedStrings = outcomeOf([&] {
        SharedStringsStreamReader reader;
        return readInPieces(reader, part, piece).copy();
    });
    if (treeStrings.failure != streamedStrings.failure || treeStrings.value != streamedStrings.value) __builtin_trap();
    return 0;
}
