#pragma once

// A small ZIP writer for tests. Entries are stored or deflated (through zlib's
// raw deflate); per-entry overrides write whatever a hostile or broken archive
// needs: odd flags and methods, false sizes, shared or foreign offsets.
//
//   ZipWriter w;
//   w.add("xl/workbook.xml", text);                       // deflated
//   w.add("docProps/app.xml", text, ZipWriter::Store);
//   ZipWriter::Options odd;                                // overrides, field by field
//   odd.method = 12;
//   w.add("xl/styles.xml", text, ZipWriter::Store, odd);
//   std::string bytes = w.finish();

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/zlib_runtime.h"

namespace tarnwick::test_support {

// Overrides for one entry; anything left unset is written truthfully.
struct ZipEntryOptions {
    std::optional<std::uint16_t> flags;             // both headers
    std::optional<std::uint16_t> method;            // both headers (0, 8, 12, ...)
    std::optional<std::uint32_t> compressedSize;    // central directory
    std::optional<std::uint32_t> uncompressedSize;  // central directory
    std::optional<std::uint32_t> localHeaderOffset; // central directory
    std::optional<std::string> data;                // entry bytes as written, instead of compressing
    std::optional<std::size_t> sameDataAs;  // no local header of its own: point at entry #n's
    bool dataDescriptor = false;            // flag bit 3, zero sizes locally, descriptor after data
    bool centralOnly = false;               // directory record without any local header
    std::string localExtra;
    std::string centralExtra;
    std::string comment;
    int level = 6;
};

class ZipWriter {
public:
    enum Method { Store, Deflate };

    using Options = ZipEntryOptions;

    ZipWriter& add(std::string name, std::string_view content, Method method = Deflate, Options options = {}) {
        Entry e;
        e.name = std::move(name);
        e.crc = Zlib::get().crc32Of(content);
        e.uncompressed = std::uint32_t(content.size());
        e.method = method == Deflate ? 8 : 0;
        if (options.data) e.data = *options.data;
        else if (method == Deflate) e.data = Zlib::get().deflateRaw(content, options.level);
        else e.data = std::string(content);
        e.options = std::move(options);
        entries_.push_back(std::move(e));
        return *this;
    }

    // Archive comment after the end record.
    ZipWriter& setComment(std::string comment) {
        comment_ = std::move(comment);
        return *this;
    }
    // Entry count written in the end record instead of the true one.
    ZipWriter& setDeclaredEntryCount(std::uint16_t count) {
        declaredCount_ = count;
        return *this;
    }
    // Directory offset written in the end record instead of the true one.
    ZipWriter& setDirectoryOffset(std::uint32_t offset) {
        directoryOffset_ = offset;
        return *this;
    }
    // Bytes placed before the first local header (a self-extractor stub, junk).
    ZipWriter& setPrefix(std::string prefix) {
        prefix_ = std::move(prefix);
        return *this;
    }

    // Offset of the end record in the last finished archive.
    std::size_t endRecordOffset() const { return endOffset_; }
    // Offset of the central directory in the last finished archive.
    std::size_t directoryOffset() const { return cdOffset_; }
    // Offset of entry #i's local header in the last finished archive.
    std::size_t localHeaderOffset(std::size_t i) const { return entries_.at(i).offset; }

    std::string finish() {
        std::string out = prefix_;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            const Options& o = e.options;
            if (o.sameDataAs) {
                e.offset = entries_.at(*o.sameDataAs).offset;
                continue;
            }
            e.offset = std::uint32_t(out.size());
            if (o.centralOnly) continue;
            const std::uint16_t flags = std::uint16_t(o.flags.value_or(0) | (o.dataDescriptor ? 8 : 0));
            put32(out, 0x04034B50);
            put16(out, 20);
            put16(out, flags);
            put16(out, o.method.value_or(e.method));
            put16(out, 0);  // time
            put16(out, 0x21);  // date 1980-01-01
            put32(out, o.dataDescriptor ? 0 : e.crc);
            put32(out, o.dataDescriptor ? 0 : std::uint32_t(e.data.size()));
            put32(out, o.dataDescriptor ? 0 : e.uncompressed);
            put16(out, std::uint16_t(e.name.size()));
            put16(out, std::uint16_t(o.localExtra.size()));
            out += e.name;
            out += o.localExtra;
            out += e.data;
            if (o.dataDescriptor) {
                put32(out, 0x08074B50);
                put32(out, e.crc);
                put32(out, std::uint32_t(e.data.size()));
                put32(out, e.uncompressed);
            }
        }
        cdOffset_ = out.size();
        for (const Entry& e : entries_) {
            const Options& o = e.options;
            const Entry& d = o.sameDataAs ? entries_.at(*o.sameDataAs) : e;
            const std::uint16_t flags = std::uint16_t(o.flags.value_or(0) | (o.dataDescriptor ? 8 : 0));
            put32(out, 0x02014B50);
            put16(out, 20);
            put16(out, 20);
            put16(out, flags);
            put16(out, o.method.value_or(d.method));
            put16(out, 0);
            put16(out, 0x21);
            put32(out, d.crc);
            put32(out, o.compressedSize.value_or(std::uint32_t(d.data.size())));
            put32(out, o.uncompressedSize.value_or(d.uncompressed));
            put16(out, std::uint16_t(e.name.size()));
            put16(out, std::uint16_t(o.centralExtra.size()));
            put16(out, std::uint16_t(o.comment.size()));
            put16(out, 0);  // disk
            put16(out, 0);  // internal attributes
            put32(out, 0);  // external attributes
            put32(out, o.localHeaderOffset.value_or(std::uint32_t(e.offset)));
            out += e.name;
            out += o.centralExtra;
            out += o.comment;
        }
        const std::size_t cdSize = out.size() - cdOffset_;
        endOffset_ = out.size();
        const std::uint16_t count = declaredCount_.value_or(std::uint16_t(entries_.size()));
        put32(out, 0x06054B50);
        put16(out, 0);
        put16(out, 0);
        put16(out, count);
        put16(out, count);
        put32(out, std::uint32_t(cdSize));
        put32(out, directoryOffset_.value_or(std::uint32_t(cdOffset_)));
        put16(out, std::uint16_t(comment_.size()));
        out += comment_;
        return out;
    }

    static void put16(std::string& out, std::uint32_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char((v >> 8) & 0xFF));
    }
    static void put32(std::string& out, std::uint32_t v) {
        put16(out, v & 0xFFFF);
        put16(out, v >> 16);
    }

private:
    struct Entry {
        std::string name;
        std::string data;
        std::uint32_t crc = 0;
        std::uint32_t uncompressed = 0;
        std::uint16_t method = 0;
        std::size_t offset = 0;
        Options options;
    };

    std::vector<Entry> entries_;
    std::string comment_;
    std::string prefix_;
    std::optional<std::uint16_t> declaredCount_;
    std::optional<std::uint32_t> directoryOffset_;
    std::size_t cdOffset_ = 0;
    std::size_t endOffset_ = 0;
};

}  // namespace tarnwick::test_support
