#pragma once

// Raw deflate (RFC 1951) expansion for archive entries. Damaged streams stop
// quietly with what was decoded so far; only a malformed Huffman code
// description (InflateFormatError) and too much output (ExpansionLimitExceeded)
// are failures.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The most bytes one entry may expand to; exactly this many is allowed.
inline constexpr std::size_t kMaxExpandedEntryBytes = 33'554'432;

inline constexpr const char* kInvalidCodeLengthText = "Invalid Huffman code length";
inline constexpr const char* kOversubscribedTableText = "Oversubscribed Huffman table";
inline constexpr const char* kIncompleteTableText = "Incomplete Huffman table";

// A code description that cannot describe a prefix code; what() is one of the
// three texts above.
class InflateFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The output would pass the sink's limit.
class ExpansionLimitExceeded : public std::runtime_error {
public:
    ExpansionLimitExceeded() : std::runtime_error("Expansion limit exceeded") {}
};

// Takes expanded bytes as they are decoded, in order, in chunks of about a
// quarter of a megabyte or more (the last one may be shorter), instead of
// holding them.
class ChunkConsumer {
public:
    // The size the archive declares for what is coming: a hint for
    // reserving room, which the content itself may contradict.
    virtual void expect(std::size_t declaredBytes) { (void)declaredBytes; }
    virtual void consume(std::string_view chunk) = 0;

protected:
    ~ChunkConsumer() = default;
};

// Receives decoded bytes in large chunks and refuses to take more than its
// limit. The chunks are appended to one string as they arrive, so joining them
// at the end costs nothing; or, with a consumer, handed on and not kept.
class BoundedSink {
public:
    explicit BoundedSink(std::size_t limit = kMaxExpandedEntryBytes, ChunkConsumer* consumer = nullptr)
        : limit_(limit), consumer_(consumer) {}

    // Appends `size` bytes; throws ExpansionLimitExceeded and adds nothing when
    // the total would pass the limit.
    void add(const char* data, std::size_t size);
    // Room for `expected` bytes in all (never more than the limit), so that
    // the content is not moved as it grows.
    void reserve(std::size_t expected);

    std::size_t total() const { return total_; }
    std::size_t limit() const { return limit_; }
    // Whether chunks go on to a consumer rather than into the content.
    bool streams() const { return consumer_ != nullptr; }
    // All chunks joined, in order; the sink is empty afterwards.
    std::string take() { return std::move(content_); }

private:
    std::string content_;
    std::size_t total_ = 0;
    std::size_t limit_;
    ChunkConsumer* consumer_;
};

// Decoded output not yet handed to the sink, whose tail doubles as the history
// that back-references read. Its bytes past `size()` are scratch room.
class WindowBuffer {
public:
    static constexpr std::size_t kInitialCapacity = 32'768;   // when decoding starts

    explicit WindowBuffer(std::size_t capacity = kInitialCapacity);

    std::size_t size() const { return fill_; }
    std::size_t capacity() const { return capacity_; }
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }

    // Makes room for at least `needed` bytes in all: the larger of twice the
    // capacity and `needed`, but never more than `cap` unless `needed` is more.
    void grow(std::size_t needed, std::size_t cap = SIZE_MAX);
    void append(const char* data, std::size_t size);
    void setSize(std::size_t fill) { fill_ = fill; }

    // Hands the first size() - keep bytes to the sink and moves the last `keep`
    // bytes to the front. The same memory is used again, so it stays in cache;
    // it has at least `capacity` bytes afterwards.
    void moveToSink(BoundedSink& sink, std::size_t keep, std::size_t capacity);

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
    std::size_t fill_ = 0;
};

// Single-level decoding table for one canonical Huffman code. Entry at index i is
// (code length << 16) | symbol for the code whose bits, in reading order, are
// the low bits of i; 0 where no code maps.
class HuffmanTable {
public:
    static constexpr unsigned kMaxCodeLength = 15;
    static constexpr std::size_t kMaxSymbols = 320;  // deflate needs at most 288

    HuffmanTable() = default;
    // Throws InflateFormatError. A strict table must be complete (or empty); a
    // non-strict one may also be a single code of length 1.
    static HuffmanTable build(std::span<const std::uint8_t> lengths, bool strict);
    // Same as build, reusing this table's storage.
    void assign(std::span<const std::uint8_t> lengths, bool strict);

    unsigned maxLength() const { return maxLength_; }
    // Every index holds a code (no empty entries).
    bool complete() const { return complete_; }
    std::uint32_t mask() const { return (std::uint32_t{1} << maxLength_) - 1; }
    const std::uint32_t* entries() const { return entries_.data(); }
    std::uint32_t entry(std::size_t index) const { return entries_[index]; }

    static constexpr unsigned codeLength(std::uint32_t entry) { return entry >> 16; }
    static constexpr unsigned symbol(std::uint32_t entry) { return entry & 0xFFFF; }

private:
    unsigned maxLength_ = 0;
    bool complete_ = false;
    std::vector<std::uint32_t> entries_;
};

// Expands one raw deflate stream into a sink. One Inflater per stream.
class Inflater {
public:
    Inflater(std::string_view compressed, BoundedSink& sink);
    // Returns when the stream ends or decoding stops; everything decoded is in the
    // sink. Throws ExpansionLimitExceeded or InflateFormatError.
    void run();

private:
    enum class BlockResult { more, stop };

    BlockResult decodeBlock();
    BlockResult decodeStored();
    BlockResult decodeDynamicHeader();
    // Literal/length and distance symbols up to the end of the block; false when
    // the block failed.
    bool decodeSymbols(const HuffmanTable& lit, const HuffmanTable& dist);
    void flush(std::size_t keep);

    // Exact bit reads, one input byte at a time; false when the input runs out.
    bool readBits(unsigned count, std::uint32_t& value);
    // One symbol; false when no code matches the available bits.
    bool decodeSymbol(const HuffmanTable& table, unsigned& symbol);
    // Gives whole unused bytes of the bit buffer back to the input.
    void returnWholeBytes();
    // The most bytes the window buffer may hold before the sink's limit is passed.
    std::size_t maxFill() const { return sink_.limit() - sink_.total(); }

    const std::uint8_t* begin_;
    const std::uint8_t* in_;
    const std::uint8_t* end_;
    std::uint64_t bitBuffer_ = 0;
    unsigned bitCount_ = 0;
    BoundedSink& sink_;
    WindowBuffer window_;
    HuffmanTable codeLengthTable_;
    HuffmanTable litTable_;
    HuffmanTable distTable_;
};

// Expands `compressed` with a sink of `limit` bytes and returns the content.
std::string inflateRaw(std::string_view compressed, std::size_t limit = kMaxExpandedEntryBytes);
// The same, handing the content to `consumer` as it is decoded; returns its length.
std::size_t inflateInto(std::string_view compressed, ChunkConsumer& consumer,
                        std::size_t limit = kMaxExpandedEntryBytes);

}  // namespace tarnwick
