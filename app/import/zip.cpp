#include "import/zip.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>

#include "core/block_pipeline.h"
#include "core/text.h"

namespace tarnwick {

namespace {

// End of central directory record.
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kEndEntryCount = 10;
constexpr std::size_t kEndDirectoryOffset = 16;
constexpr std::size_t kMaxCommentSize = 65'535;

// Central directory record.
constexpr std::uint32_t kCdhSignature = 0x02014B50;
constexpr std::size_t kCdhFlags = 8;
constexpr std::size_t kCdhMethod = 10;
constexpr std::size_t kCdhCompressedSize = 20;
constexpr std::size_t kCdhUncompressedSize = 24;
constexpr std::size_t kCdhNameLength = 28;
constexpr std::size_t kCdhExtraLength = 30;
constexpr std::size_t kCdhCommentLength = 32;
constexpr std::size_t kCdhLocalHeaderOffset = 42;
constexpr std::size_t kCdhFixedSize = 46;

// Local file header.
constexpr std::uint32_t kLfhSignature = 0x04034B50;
constexpr std::size_t kLfhNameLength = 26;
constexpr std::size_t kLfhExtraLength = 28;
constexpr std::size_t kLfhFixedSize = 30;

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
// A stored entry is handed to a consumer in pieces of this size.
constexpr std::size_t kStoredSlice = 1'048'576;

// From this declared size on, a deflated entry is expanded on one thread and
// read on another; below it a thread costs more than the overlap saves. A
// stored entry has no expanding to overlap: it is read on the caller's thread.
constexpr std::size_t kOverlappedFrom = 2 * kStoredSlice;

// Hands each chunk on to a consumer running on a thread of its own, so that
// expanding the next chunk overlaps reading this one. The consumer sees the
// same bytes in the same order as without the thread, in slices of at most
// kSlice; at most kWaiting slices wait for it at any time, in buffers that
// are used again.
class ConsumerThread final : public ChunkConsumer {
public:
    explicit ConsumerThread(ChunkConsumer& consumer) : consumer_(consumer), thread_([this] { run(); }) {}
    ConsumerThread(const ConsumerThread&) = delete;
    ConsumerThread& operator=(const ConsumerThread&) = delete;
    ~ConsumerThread() { stop(); }

    void consume(std::string_view chunk) override {
        // In slices small enough that the buffers going round stay in cache
        // and cost few fresh pages.
        for (; !chunk.empty(); chunk.remove_prefix(std::min(chunk.size(), kSlice))) {
            buffer_.assign(chunk.substr(0, kSlice));
            // Expanding stops at the consumer's failure, as it would have had
            // the consumer thrown from this call.
            if (!handover_.give(buffer_)) throw ConsumerFailed();
        }
    }

    // Waits until every chunk handed on is read, and rethrows the consumer's
    // failure if it had one. The chunks handed on before the expansion
    // failed are still read: their failure came first.
    void finish() {
        stop();
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    struct ConsumerFailed {};
    static constexpr std::size_t kWaiting = 2;
    static constexpr std::size_t kSlice = 262'144;

    void stop() {
        handover_.close();
        if (thread_.joinable()) thread_.join();
    }

    void run() {
        std::string chunk;
        try {
            while (handover_.take(chunk)) consumer_.consume(chunk);
        } catch (...) {
            failure_ = std::current_exception();  // read after the join
            handover_.stop();
        }
    }

    ChunkConsumer& consumer_;
    Handover<std::string> handover_{kWaiting};
    std::string buffer_;  // the expanding thread's, swapped for a spare on each hand-over
    std::exception_ptr failure_;
    std::thread thread_;  // last: it starts once everything it uses is made
};

const char* const kNotZipText = "This XLSX file is not a valid ZIP-based workbook.";
const char* const kTooManyEntriesText = "This XLSX workbook contains too many archive entries.";
const char* const kTruncatedText = "The XLSX archive is truncated.";
const char* const kDirectoryDamagedText = "The XLSX archive directory is damaged.";
const char* const kEntryTooLargeText = "An XLSX archive entry expands beyond the safe limit.";
const char* const kWorkbookTooLargeText = "This XLSX workbook expands beyond the safe limit.";
const char* const kDirectoryTruncatedText = "The XLSX archive directory is truncated.";
const char* const kEncryptedText = "Password-protected XLSX files are not supported.";
const char* const kDamagedEntryText = "The XLSX archive contains a damaged file entry.";
const char* const kEntryTruncatedText = "The XLSX archive entry is truncated.";
const char* const kUnsupportedMethodText = "This XLSX file uses an unsupported ZIP compression method.";
const char* const kDamagedPartText = "The XLSX file contains a damaged part.";
const char* const kExtractedTooMuchText = "This XLSX file is too large to open safely.";

// Little-endian fields read only after the caller made sure they lie inside the
// file; `fits` is that test, written so that it cannot overflow.
bool fits(std::string_view bytes, std::uint64_t offset, std::uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

std::uint16_t le16(std::string_view bytes, std::uint64_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t le32(std::string_view bytes, std::uint64_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// A field of `size` bytes at `at`; the archive is truncated when it ends early.
std::uint32_t field(std::string_view bytes, std::uint64_t at, std::size_t size) {
    if (!fits(bytes, at, size)) throw ImportError(kTruncatedText);
    return size == 2 ? le16(bytes, at) : le32(bytes, at);
}

// Names are UTF-8 whatever the header's encoding flag says. Each maximal
// ill-formed piece (a bad lead byte, or a lead byte with the continuation bytes
// that were valid so far) becomes one U+FFFD, so every name is valid text.
std::string nameFromBytes(std::string_view raw) {
    if (isValidUtf8(raw)) return std::string(raw);
    std::string out;
    appendRepairedUtf8(raw, out);
    return out;
}

}  // namespace

ZipArchive::ZipArchive(std::string_view bytes) : bytes_(bytes) {
    if (bytes.size() < kEndRecordSize) throw ImportError(kNotZipText);
    // The end record sits in the last 22 + 65,535 bytes; the highest match wins,
    // even one inside a comment or entry data.
    const std::size_t lowest = bytes.size() > kEndRecordSize + kMaxCommentSize
                                   ? bytes.size() - kEndRecordSize - kMaxCommentSize
                                   : 0;
    std::size_t end = bytes.size() - kEndRecordSize;
    while (le32(bytes, end) != kEndSignature) {
        if (end == lowest) throw ImportError(kNotZipText);
        --end;
    }

    const std::size_t count = le16(bytes, end + kEndEntryCount);
    if (count > kMaxArchiveEntries) throw ImportError(kTooManyEntriesText);

    std::uint64_t p = le32(bytes, end + kEndDirectoryOffset);
    std::uint64_t declaredTotal = 0;
    entries_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (field(bytes, p, 4) != kCdhSignature) throw ImportError(kDirectoryDamagedText);
        ZipEntry entry;
        entry.flags = std::uint16_t(field(bytes, p + kCdhFlags, 2));
        entry.method = std::uint16_t(field(bytes, p + kCdhMethod, 2));
        entry.compressedSize = field(bytes, p + kCdhCompressedSize, 4);
        const std::uint32_t declared = field(bytes, p + kCdhUncompressedSize, 4);
        entry.declaredSize = declared;
        const std::uint32_t nameLength = field(bytes, p + kCdhNameLength, 2);
        const std::uint32_t extraLength = field(bytes, p + kCdhExtraLength, 2);
        const std::uint32_t commentLength = field(bytes, p + kCdhCommentLength, 2);
        entry.localHeaderOffset = field(bytes, p + kCdhLocalHeaderOffset, 4);

        // Refused on what the directory announces, before anything is expanded.
        if (declared > kMaxEntryDeclaredBytes) throw ImportError(kEntryTooLargeText);
        declaredTotal += declared;
        if (declaredTotal > kMaxArchiveDeclaredBytes) throw ImportError(kWorkbookTooLargeText);

        const std::uint64_t next = p + kCdhFixedSize + nameLength + extraLength + commentLength;
        if (next > bytes.size()) throw ImportError(kDirectoryTruncatedText);
        const std::string name = nameFromBytes(bytes.substr(std::size_t(p + kCdhFixedSize), nameLength));
        entries_.insert_or_assign(normalizePartPath(name), entry);
        p = next;
    }
}

std::optional<std::string_view> ZipArchive::storedData(const std::string& name, ZipEntry& entry) {
    const auto found = entries_.find(name);
    if (found == entries_.end()) return std::nullopt;
    entry = found->second;
    if (entry.flags & kFlagEncrypted) throw ImportError(kEncryptedText);

    // Only the local header's lengths are used; sizes, method and flags come
    // from the directory, so entries with a trailing data descriptor read alike.
    const std::uint64_t local = entry.localHeaderOffset;
    if (field(bytes_, local, 4) != kLfhSignature) throw ImportError(kDamagedEntryText);
    const std::uint32_t nameLength = field(bytes_, local + kLfhNameLength, 2);
    const std::uint32_t extraLength = field(bytes_, local + kLfhExtraLength, 2);
    const std::uint64_t start = local + kLfhFixedSize + nameLength + extraLength;
    if (!fits(bytes_, start, entry.compressedSize)) throw ImportError(kEntryTruncatedText);
    if (entry.method != kMethodStored && entry.method != kMethodDeflated) throw ImportError(kUnsupportedMethodText);
    return bytes_.substr(std::size_t(start), entry.compressedSize);
}

void ZipArchive::countExtracted(std::size_t bytes) {
    extractedTotal_ += bytes;
    if (extractedTotal_ > kMaxArchiveExtractedBytes) throw ImportError(kExtractedTooMuchText);
}

std::optional<std::string> ZipArchive::readEntry(const std::string& name) {
    ZipEntry entry;
    const std::optional<std::string_view> data = storedData(name, entry);
    if (!data) return std::nullopt;
    std::string content;
    if (entry.method == kMethodStored) {
        content.assign(*data);
    } else {
        try {
            content = inflateRaw(*data, kMaxExpandedEntryBytes);
        } catch (const ExpansionLimitExceeded&) {
            throw ImportError(kEntryTooLargeText);
        } catch (const InflateFormatError&) {
            throw ImportError(kDamagedPartText);
        }
    }
    countExtracted(content.size());
    return content;
}

bool ZipArchive::streamEntry(const std::string& name, ChunkConsumer& consumer) {
    ZipEntry entry;
    const std::optional<std::string_view> data = storedData(name, entry);
    if (!data) return false;
    consumer.expect(entry.declaredSize);
    std::optional<ConsumerThread> thread;
    if (entry.method == kMethodDeflated && entry.declaredSize >= kOverlappedFrom) thread.emplace(consumer);
    ChunkConsumer& target = thread ? static_cast<ChunkConsumer&>(*thread) : consumer;
    std::size_t expanded = 0;
    try {
        try {
            if (entry.method == kMethodStored) {
                // In slices like an expanded entry, so the consumer never holds
                // the whole part at once either.
                for (std::string_view rest = *data; !rest.empty();
                     rest.remove_prefix(std::min(rest.size(), kStoredSlice))) {
                    target.consume(rest.substr(0, kStoredSlice));
                }
                expanded = data->size();
            } else {
                expanded = inflateInto(*data, target, kMaxExpandedEntryBytes);
            }
        } catch (...) {
            if (thread) thread->finish();
            throw;
        }
        if (thread) thread->finish();
    } catch (const ExpansionLimitExceeded&) {
        throw ImportError(kEntryTooLargeText);
    } catch (const InflateFormatError&) {
        throw ImportError(kDamagedPartText);
    }
    countExtracted(expanded);
    return true;
}

std::string ZipArchive::requireEntry(const std::string& name) {
    if (auto content = readEntry(name)) return *std::move(content);
    throw ImportError("The XLSX file is missing " + name + ".");
}

std::size_t ZipArchive::declaredSize(const std::string& name) const {
    const auto found = entries_.find(name);
    return found == entries_.end() ? 0 : found->second.declaredSize;
}

std::size_t ZipArchive::entryCount() const { return entries_.size(); }

std::vector<std::string> ZipArchive::entryNames() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& item : entries_) names.push_back(item.first);
    return names;
}

std::string normalizePartPath(std::string_view path) {
    std::vector<std::string_view> kept;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view segment = path.substr(at, slash - at);
        if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
        } else if (!segment.empty() && segment != ".") {
            kept.push_back(segment);
        }
        at = slash + 1;
    }
    std::string out;
    for (std::string_view segment : kept) {
        if (!out.empty()) out += '/';
        out += segment;
    }
    return out;
}

}  // namespace tarnwick
