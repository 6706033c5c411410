#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_grid.h"
#include "import/inflate.h"
#include "import/sheet_scanner.h"

namespace tarnwick {

class ZipArchive;

// The shared-string table, one buffer for all its texts: a part of 32 MiB
// may hold millions of empty entries, and a heap string each would cost more
// than the part itself.
class SharedStrings {
public:
    SharedStrings() = default;
    explicit SharedStrings(const std::vector<std::string>& texts);

    std::size_t size() const { return ends_.size(); }
    // An entry's text; empty once the text is released.
    std::string_view operator[](std::size_t i) const {
        if (released_) return {};
        const TextSpan at = span(i);
        return std::string_view(chars_).substr(at.begin, at.end - at.begin);
    }
    std::vector<std::string> copy() const;
    // Every entry's text, one after the other, and where entry i lies in it.
    const std::string& text() const { return chars_; }
    TextSpan span(std::size_t i) const { return {i == 0 ? 0 : ends_[i - 1], ends_[i]}; }
    // Hands the text over, to be read through the spans, which stay valid
    // for it.
    std::string releaseText() {
        released_ = true;
        return std::move(chars_);
    }

    // Room for this much text and this many entries, reserved before any is
    // added: a table grown by doubling copies itself and holds both copies.
    void reserve(std::size_t textBytes, std::size_t entries) {
        chars_.reserve(textBytes);
        ends_.reserve(entries);
    }
    // Builds the next entry: text is appended to it, then it is closed.
    std::string& openEntry() { return chars_; }
    void closeEntry() { ends_.push_back(chars_.size()); }

private:
    std::string chars_;
    std::vector<std::size_t> ends_;
    bool released_ = false;
};

// The table of a workbook, empty when the archive holds none, read with
// room reserved past its text for `roomAfter` bytes more, which the sheet's
// reader adds when it takes the text over.
SharedStrings readSharedStrings(ZipArchive& archive, std::size_t roomAfter = 0);

// The shared-string table read as it is expanded, like the sheet: the entries
// without a tree of the part, with the sentences the tree would give.
class SharedStringsStreamReader final : public ChunkConsumer {
public:
    // `roomAfter`: as readSharedStrings's.
    explicit SharedStringsStreamReader(std::size_t roomAfter = 0);

    void expect(std::size_t declaredBytes) override;
    void consume(std::string_view bytes) override;
    SharedStrings finish();

private:
    void drain();

    SheetScanner scanner_;
    SharedStrings strings_;
    std::size_t roomAfter_;
};

// The shared-string table of a part's bytes through the streaming reader, as
// readWorkbookRows reads it.
SharedStrings sharedStringsFromBytes(std::string_view part);

}  // namespace tarnwick
