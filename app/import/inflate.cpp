#include "import/inflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/memory.h"

namespace tarnwick {

namespace {

constexpr std::size_t kHistoryBytes = 32'768;
// Between blocks, output waits in the window buffer until at least this much can
// leave it, so the sink holds few large chunks; after the first such flush the
// window has room for twice that.
constexpr std::size_t kMinFlushBytes = 1'048'576;
// The same for a sink that hands its chunks on: they are read at once, so
// smaller ones keep the window and the reader's copy in cache, and cost fewer
// fresh pages.
constexpr std::size_t kMinStreamedBytes = 262'144;

constexpr unsigned kEndOfBlock = 256;
constexpr unsigned kMaxLengthSymbol = 285;
constexpr unsigned kMaxDistanceSymbol = 29;
constexpr unsigned kMaxLitLenCodes = 286;
constexpr unsigned kFixedLitLenCodes = 288;
constexpr unsigned kFixedDistCodes = 32;
constexpr unsigned kCodeLengthCodes = 19;
constexpr unsigned kMaxMatch = 258;

// RFC 1951, 3.2.5 and 3.2.7. Each length/distance entry is base | extra bits << 16.
constexpr std::array<std::uint32_t, 29> kLengthInfo = {
    3 | 0 << 16,   4 | 0 << 16,   5 | 0 << 16,   6 | 0 << 16,   7 | 0 << 16,   8 | 0 << 16,
    9 | 0 << 16,   10 | 0 << 16,  11 | 1 << 16,  13 | 1 << 16,  15 | 1 << 16,  17 | 1 << 16,
    19 | 2 << 16,  23 | 2 << 16,  27 | 2 << 16,  31 | 2 << 16,  35 | 3 << 16,  43 | 3 << 16,
    51 | 3 << 16,  59 | 3 << 16,  67 | 4 << 16,  83 | 4 << 16,  99 | 4 << 16,  115 | 4 << 16,
    131 | 5 << 16, 163 | 5 << 16, 195 | 5 << 16, 227 | 5 << 16, 258 | 0 << 16,
};
constexpr std::array<std::uint32_t, 30> kDistanceInfo = {
    1 | 0 << 16,      2 | 0 << 16,      3 | 0 << 16,      4 | 0 << 16,      5 | 1 << 16,
    7 | 1 << 16,      9 | 2 << 16,      13 | 2 << 16,     17 | 3 << 16,     25 | 3 << 16,
    33 | 4 << 16,     49 | 4 << 16,     65 | 5 << 16,     97 | 5 << 16,     129 | 6 << 16,
    193 | 6 << 16,    257 | 7 << 16,    385 | 7 << 16,    513 | 8 << 16,    769 | 8 << 16,
    1025 | 9 << 16,   1537 | 9 << 16,   2049 | 10 << 16,  3073 | 10 << 16,  4097 | 11 << 16,
    6145 | 11 << 16,  8193 | 12 << 16,  12289 | 12 << 16, 16385 | 13 << 16, 24577 | 13 << 16,
};
// The decoders index these by symbol without a bounds check.
static_assert(kLengthInfo.size() == kMaxLengthSymbol - 257 + 1);
static_assert(kDistanceInfo.size() == kMaxDistanceSymbol + 1);
static_assert((kLengthInfo.back() & 0xFFFF) == kMaxMatch);
constexpr std::array<std::uint8_t, kCodeLengthCodes> kCodeLengthOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr std::uint64_t lowBits(unsigned count) { return (std::uint64_t{1} << count) - 1; }

// std::byteswap is C++23; compilers turn this into one instruction.
constexpr std::uint64_t byteSwap64(std::uint64_t v) {
    v = ((v & 0x00FF00FF00FF00FFULL) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFULL);
    v = ((v & 0x0000FFFF0000FFFFULL) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFULL);
    return (v << 32) | (v >> 32);
}
static_assert(byteSwap64(0x0102030405060708ULL) == 0x0807060504030201ULL);

inline std::uint64_t load64le(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = byteSwap64(v);
    return v;
}

inline void copy8(char* dst, const char* src) {
    std::uint64_t v;
    std::memcpy(&v, src, sizeof v);
    std::memcpy(dst, &v, sizeof v);
}

struct FixedTables {
    HuffmanTable lit;
    HuffmanTable dist;
    FixedTables() {
        std::array<std::uint8_t, kFixedLitLenCodes> litLengths{};
        std::fill(litLengths.begin(), litLengths.begin() + 144, 8);
        std::fill(litLengths.begin() + 144, litLengths.begin() + 256, 9);
        std::fill(litLengths.begin() + 256, litLengths.begin() + 280, 7);
        std::fill(litLengths.begin() + 280, litLengths.end(), 8);
        std::array<std::uint8_t, kFixedDistCodes> distLengths{};
        distLengths.fill(5);
        lit = HuffmanTable::build(litLengths, false);
        dist = HuffmanTable::build(distLengths, false);
    }
};

// Built on first use; function-local statics are initialised once even when
// several threads get here together.
const FixedTables& fixedTables() {
    static const FixedTables tables;
    return tables;
}

}  // namespace

// ---------------------------------------------------------------- BoundedSink

void BoundedSink::add(const char* data, std::size_t size) {
    if (size > limit_ - total_) throw ExpansionLimitExceeded();
    total_ += size;
    if (consumer_ != nullptr) {
        consumer_->consume(std::string_view(data, size));
    } else {
        content_.append(data, size);
    }
}

void BoundedSink::reserve(std::size_t expected) {
    if (consumer_ != nullptr) return;
    content_.reserve(std::min(expected, limit_));
    adviseHugePages(content_.data(), content_.capacity());
}

// --------------------------------------------------------------- WindowBuffer

WindowBuffer::WindowBuffer(std::size_t capacity)
    : bytes_(std::make_unique_for_overwrite<char[]>(capacity)), capacity_(capacity) {}

void WindowBuffer::grow(std::size_t needed, std::size_t cap) {
    if (needed <= capacity_) return;
    std::size_t next = std::max(capacity_ == 0 ? kInitialCapacity : capacity_ * 2, needed);
    next = std::max(std::min(next, cap), needed);
    auto bigger = std::make_unique_for_overwrite<char[]>(next);
    if (fill_ > 0) std::memcpy(bigger.get(), bytes_.get(), fill_);
    bytes_ = std::move(bigger);
    capacity_ = next;
}

void WindowBuffer::append(const char* data, std::size_t size) {
    if (size > capacity_ - fill_) grow(fill_ + size);
    if (size > 0) std::memcpy(bytes_.get() + fill_, data, size);
    fill_ += size;
}

void WindowBuffer::moveToSink(BoundedSink& sink, std::size_t keep, std::size_t capacity) {
    const std::size_t pending = fill_ - keep;
    sink.add(bytes_.get(), pending);  // throws before anything changes
    std::memmove(bytes_.get(), bytes_.get() + pending, keep);
    fill_ = keep;
    if (keep > 0 && capacity_ < capacity) grow(capacity);
}

// --------------------------------------------------------------- HuffmanTable

HuffmanTable HuffmanTable::build(std::span<const std::uint8_t> lengths, bool strict) {
    HuffmanTable table;
    table.assign(lengths, strict);
    return table;
}

void HuffmanTable::assign(std::span<const std::uint8_t> lengths, bool strict) {
    if (lengths.size() > kMaxSymbols) throw std::length_error("too many Huffman symbols");
    unsigned maxLength = 0;
    for (std::uint8_t length : lengths) maxLength = std::max<unsigned>(maxLength, length);
    if (maxLength > kMaxCodeLength) throw InflateFormatError(kInvalidCodeLengthText);

    std::array<unsigned, kMaxCodeLength + 1> count{};
    for (std::uint8_t length : lengths) ++count[length];
    int left = 1;
    for (unsigned l = 1; l <= maxLength; ++l) {
        left = left * 2 - int(count[l]);
        if (left < 0) throw InflateFormatError(kOversubscribedTableText);
    }
    if (left > 0) {
        // Only an empty code, or (outside the code-length code) a lone 1-bit code,
        // may leave room unused.
        const bool allowed = strict ? maxLength == 0 : maxLength <= 1;
        if (!allowed) throw InflateFormatError(kIncompleteTableText);
    }

    const std::size_t size = std::size_t{1} << maxLength;
    if (entries_.size() < size) entries_.resize(size);
    maxLength_ = maxLength;
    complete_ = left == 0;
    std::uint32_t* table = entries_.data();
    if (left > 0) std::fill(table, table + size, 0);
    if (maxLength == 0) return;

    // Symbols by length, then by value: the canonical order.
    std::array<unsigned, kMaxCodeLength + 2> offset{};
    for (unsigned l = 1; l <= maxLength; ++l) offset[l + 1] = offset[l] + count[l];
    std::array<std::uint16_t, kMaxSymbols> sorted;
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol)
        if (lengths[symbol] != 0) sorted[offset[lengths[symbol]]++] = std::uint16_t(symbol);

    // Codes of length l are written once into a table of 2^l entries; doubling the
    // table before the next length repeats every shorter code at each index whose
    // low bits are its bits. A complete code covers every index this way.
    unsigned code = 0;
    std::size_t next = 0;
    for (unsigned l = 1; l <= maxLength; ++l) {
        for (unsigned i = 0; i < count[l]; ++i, ++code) {
            unsigned reversed = 0;
            for (unsigned b = 0; b < l; ++b) reversed |= ((code >> b) & 1u) << (l - 1 - b);
            table[reversed] = (l << 16) | sorted[next++];
        }
        code <<= 1;
        if (l < maxLength) std::memcpy(table + (std::size_t{1} << l), table, sizeof(std::uint32_t) << l);
    }
}

// ------------------------------------------------------------------- Inflater

Inflater::Inflater(std::string_view compressed, BoundedSink& sink)
    : begin_(reinterpret_cast<const std::uint8_t*>(compressed.data())),
      in_(begin_),
      end_(begin_ + compressed.size()),
      sink_(sink),
      window_(0) {}

void Inflater::run() {
    bitBuffer_ = 0;
    bitCount_ = 0;
    window_ = WindowBuffer(WindowBuffer::kInitialCapacity);
    try {
        while (in_ < end_) {
            if (decodeBlock() == BlockResult::stop) break;
            flush(kHistoryBytes);
        }
    } catch (...) {
        flush(0);
        throw;
    }
    flush(0);
}

void Inflater::flush(std::size_t keep) {
    const std::size_t fill = window_.size();
    if (fill < keep) return;
    const std::size_t pending = fill - keep;
    const std::size_t least = sink_.streams() ? kMinStreamedBytes : kMinFlushBytes;
    if (pending < (keep == 0 ? 1 : least)) return;
    if (sink_.total() == 0) {
        // The first chunk shows how far the stream expands: room for that much
        // of the rest, plus some, saves growing and copying the content later.
        const double consumed = double(in_ - begin_) + 1;
        const double expected = double(fill) * (double(end_ - begin_) / consumed);
        sink_.reserve(std::size_t(std::min(expected * 1.0625, double(SIZE_MAX / 2))) + kMinFlushBytes);
    }
    window_.moveToSink(sink_, keep, 2 * least);
}

bool Inflater::readBits(unsigned count, std::uint32_t& value) {
    while (bitCount_ < count) {
        if (in_ == end_) return false;
        bitBuffer_ |= std::uint64_t(*in_++) << bitCount_;
        bitCount_ += 8;
    }
    value = std::uint32_t(bitBuffer_ & lowBits(count));
    bitBuffer_ >>= count;
    bitCount_ -= count;
    return true;
}

bool Inflater::decodeSymbol(const HuffmanTable& table, unsigned& symbol) {
    const unsigned maxLength = table.maxLength();
    while (bitCount_ < maxLength && in_ < end_) {
        bitBuffer_ |= std::uint64_t(*in_++) << bitCount_;
        bitCount_ += 8;
    }
    // Bits the input no longer has read as zeros; a code longer than the bits
    // really there is no match.
    const std::uint32_t entry = table.entry(bitBuffer_ & table.mask());
    const unsigned length = HuffmanTable::codeLength(entry);
    if (entry == 0 || length > bitCount_) return false;
    bitBuffer_ >>= length;
    bitCount_ -= length;
    symbol = HuffmanTable::symbol(entry);
    return true;
}

void Inflater::returnWholeBytes() {
    in_ -= bitCount_ >> 3;
    bitCount_ &= 7;
    bitBuffer_ &= lowBits(bitCount_);
}

Inflater::BlockResult Inflater::decodeBlock() {
    if (in_ == end_) return BlockResult::stop;
    std::uint32_t header;
    if (!readBits(3, header)) return BlockResult::stop;
    const bool final = header & 1;
    bool ended;
    switch (header >> 1) {
        case 0:
            ended = decodeStored() == BlockResult::more;
            break;
        case 1:
            ended = decodeSymbols(fixedTables().lit, fixedTables().dist);
            break;
        case 2:
            ended = decodeDynamicHeader() == BlockResult::more && decodeSymbols(litTable_, distTable_);
            break;
        default:
            return BlockResult::stop;
    }
    return ended && !final ? BlockResult::more : BlockResult::stop;
}

Inflater::BlockResult Inflater::decodeStored() {
    // The rest of the current byte is padding; between blocks the bit buffer
    // never holds a whole byte.
    bitBuffer_ = 0;
    bitCount_ = 0;
    std::uint32_t len, nlen;
    if (!readBits(16, len) || !readBits(16, nlen)) return BlockResult::stop;
    if (len != (~nlen & 0xFFFF) || std::size_t(end_ - in_) < len) return BlockResult::stop;
    if (len > maxFill() - window_.size()) throw ExpansionLimitExceeded();
    window_.append(reinterpret_cast<const char*>(in_), len);
    in_ += len;
    return BlockResult::more;
}

Inflater::BlockResult Inflater::decodeDynamicHeader() {
    std::uint32_t hlit, hdist, hclen;
    if (!readBits(5, hlit) || !readBits(5, hdist) || !readBits(4, hclen)) return BlockResult::stop;
    hlit += 257;
    hdist += 1;
    hclen += 4;
    if (hlit > kMaxLitLenCodes) return BlockResult::stop;

    std::array<std::uint8_t, kCodeLengthCodes> codeLengthLengths{};
    for (unsigned i = 0; i < hclen; ++i) {
        std::uint32_t length;
        if (!readBits(3, length)) return BlockResult::stop;
        codeLengthLengths[kCodeLengthOrder[i]] = std::uint8_t(length);
    }
    codeLengthTable_.assign(codeLengthLengths, true);

    // Literal/length and distance lengths form one sequence: a repeat may run on
    // from the first part into the second.
    std::array<std::uint8_t, kMaxLitLenCodes + 32> lengths{};
    const unsigned total = hlit + hdist;
    unsigned previous = 0;
    for (unsigned i = 0; i < total;) {
        unsigned symbol;
        if (!decodeSymbol(codeLengthTable_, symbol)) return BlockResult::stop;
        if (symbol < 16) {
            lengths[i++] = std::uint8_t(symbol);
            previous = symbol;
            continue;
        }
        unsigned repeat, value;
        std::uint32_t extra;
        if (symbol == 16) {
            if (i == 0 || !readBits(2, extra)) return BlockResult::stop;
            repeat = 3 + extra;
            value = previous;
        } else if (symbol == 17) {
            if (!readBits(3, extra)) return BlockResult::stop;
            repeat = 3 + extra;
            value = 0;
        } else {
            if (!readBits(7, extra)) return BlockResult::stop;
            repeat = 11 + extra;
            value = 0;
        }
        if (repeat > total - i) return BlockResult::stop;
        std::fill_n(lengths.begin() + i, repeat, std::uint8_t(value));
        i += repeat;
        previous = value;
    }
    litTable_.assign(std::span(lengths.data(), hlit), false);
    distTable_.assign(std::span(lengths.data() + hlit, hdist), false);
    return BlockResult::more;
}

// The hot loop. While at least kFastInput input bytes and kFastOutput bytes of
// room (within both the buffer and the sink's limit) remain, every symbol starts
// with one refill of the 64-bit bit buffer to at least 56 bits, enough for a
// length code, its extra bits, a distance code and its extra bits (15+5+15+13),
// so nothing inside is bounds-checked. Near either end the careful path decodes
// one symbol at a time with the exact byte-by-byte reads.
bool Inflater::decodeSymbols(const HuffmanTable& litTable, const HuffmanTable& distTable) {
    // Each refill reads 8 bytes and keeps at most 7 of them. A round refills at
    // most twice (after a literal run, after a match), and the first round
    // comes after one more refill: three refills between two checks.
    constexpr std::size_t kRefillBytes = 8;
    constexpr std::size_t kFastInput = 3 * kRefillBytes;
    // What one refill must hold: a longest length code, its most extra bits,
    // a longest distance code and its most extra bits; or three literals.
    constexpr unsigned kRefilledBits = 56;
    constexpr unsigned kLongestCode = 15;
    static_assert(kLongestCode + 5 + kLongestCode + 13 <= kRefilledBits);
    static_assert(3 * kLongestCode <= kRefilledBits);
    // Two literals, a longest match and the overrun of word copies (a match
    // shorter than five words still writes five).
    constexpr std::size_t kFastOutput = 2 + kMaxMatch + 40;
    constexpr std::size_t kRoomMargin = 512;

    const std::uint32_t* const lit = litTable.entries();
    const std::uint32_t* const dist = distTable.entries();
    const std::uint32_t litMask = litTable.mask();
    const std::uint32_t distMask = distTable.mask();

    const std::uint8_t* in = in_;
    std::uint64_t bits = bitBuffer_;
    unsigned bitCount = bitCount_;
    auto refill = [&] {
        bits |= load64le(in) << bitCount;
        in += (63 - bitCount) >> 3;
        bitCount |= kRefilledBits;
    };

    for (;;) {
        const std::size_t limitFill = maxFill();
        std::size_t fill = window_.size();
        // Keep room ahead for the fast loop unless the limit is that close anyway.
        if (window_.capacity() - fill < kFastOutput && window_.capacity() < limitFill + kRoomMargin)
            window_.grow(fill + kRoomMargin, limitFill + kRoomMargin);

        char* const base = window_.data();
        char* out = base + fill;
        const std::size_t fastRoom = std::min(window_.capacity(), limitFill);
        char* const outFastEnd = fastRoom >= kFastOutput ? base + (fastRoom - kFastOutput) : base;

        // An incomplete literal/length table (a lone 1-bit code at most) has
        // empty entries that the fast loop does not look for.
        if (litTable.complete() && end_ - in >= std::ptrdiff_t(kFastInput) && out < outFastEnd) {
            const std::uint8_t* const inFastEnd = end_ - kFastInput;
            // At the top of each round the buffer holds at least 56 bits and
            // `entry` is already looked up for them, so the lookup's latency
            // overlaps the previous round's copy.
            refill();
            std::uint32_t entry = lit[bits & litMask];
            do {
                // The table is complete, so every entry holds a code: a literal is
                // an entry whose symbol is below 256.
                if ((entry & 0xFF00) == 0) {
                    // Literals come in runs: two more fit in the bits left.
                    bits >>= HuffmanTable::codeLength(entry);
                    bitCount -= HuffmanTable::codeLength(entry);
                    *out++ = char(entry);
                    entry = lit[bits & litMask];
                    if ((entry & 0xFF00) == 0) {
                        bits >>= HuffmanTable::codeLength(entry);
                        bitCount -= HuffmanTable::codeLength(entry);
                        *out++ = char(entry);
                        entry = lit[bits & litMask];
                        if ((entry & 0xFF00) == 0) {
                            bits >>= HuffmanTable::codeLength(entry);
                            bitCount -= HuffmanTable::codeLength(entry);
                            *out++ = char(entry);
                            refill();
                            entry = lit[bits & litMask];
                            continue;
                        }
                    }
                    // A length code needs a full buffer again; the low bits, and so
                    // the entry already looked up, stay the same.
                    refill();
                }
                const unsigned symbol = HuffmanTable::symbol(entry);
                bits >>= HuffmanTable::codeLength(entry);
                bitCount -= HuffmanTable::codeLength(entry);
                if (symbol - 257 > kMaxLengthSymbol - 257) {
                    if (symbol == kEndOfBlock) goto fastEnded;
                    goto fastFailed;
                }

                const std::uint32_t lengthInfo = kLengthInfo[symbol - 257];
                const unsigned lengthExtra = lengthInfo >> 16;
                const std::size_t length = (lengthInfo & 0xFFFF) + (bits & lowBits(lengthExtra));
                bits >>= lengthExtra;
                bitCount -= lengthExtra;

                const std::uint32_t distEntry = dist[bits & distMask];
                const unsigned distSymbol = HuffmanTable::symbol(distEntry);
                // An empty entry (only in an incomplete table) fails here too.
                if (distSymbol > kMaxDistanceSymbol || distEntry == 0) goto fastFailed;
                bits >>= HuffmanTable::codeLength(distEntry);
                bitCount -= HuffmanTable::codeLength(distEntry);
                const std::uint32_t distInfo = kDistanceInfo[distSymbol];
                const unsigned distExtra = distInfo >> 16;
                const std::size_t distance = (distInfo & 0xFFFF) + (bits & lowBits(distExtra));
                bits >>= distExtra;
                bitCount -= distExtra;
                if (distance > std::size_t(out - base)) goto fastFailed;
                refill();
                entry = lit[bits & litMask];

                char* const copyEnd = out + length;
                const char* src = out - distance;
                if (distance >= 8) {
                    // Word copies; each word reads only bytes already written, so a
                    // pattern shorter than the length still repeats correctly. Most
                    // matches are short: five words without a loop branch cover them.
                    copy8(out, src);
                    copy8(out + 8, src + 8);
                    copy8(out + 16, src + 16);
                    copy8(out + 24, src + 24);
                    copy8(out + 32, src + 32);
                    if (length > 40) {
                        out += 40;
                        src += 40;
                        do {
                            copy8(out, src);
                            out += 8;
                            src += 8;
                        } while (out < copyEnd);
                    }
                } else if (distance == 1) {
                    std::memset(out, *src, length);
                } else {
                    do *out++ = *src++;
                    while (out < copyEnd);
                }
                out = copyEnd;
            } while (in <= inFastEnd && out < outFastEnd);
            // Leave the careful path clean bits above the count.
            bits &= lowBits(bitCount);
            window_.setSize(std::size_t(out - base));
            continue;
        fastEnded:
            window_.setSize(std::size_t(out - base));
            in_ = in;
            bitBuffer_ = bits;
            bitCount_ = bitCount;
            returnWholeBytes();
            return true;
        fastFailed:
            // A damaged block ends decoding; the bit state no longer matters.
            window_.setSize(std::size_t(out - base));
            return false;
        }

        // Careful path: one symbol, exact reads, every write checked.
        in_ = in;
        bitBuffer_ = bits;
        bitCount_ = bitCount;
        unsigned symbol;
        if (!decodeSymbol(litTable, symbol)) return false;
        if (symbol < 256) {
            if (fill >= limitFill) throw ExpansionLimitExceeded();
            if (fill == window_.capacity()) window_.grow(fill + 1);
            window_.data()[fill] = char(symbol);
            window_.setSize(fill + 1);
        } else if (symbol == kEndOfBlock) {
            returnWholeBytes();
            return true;
        } else {
            if (symbol > kMaxLengthSymbol) return false;
            const std::uint32_t lengthInfo = kLengthInfo[symbol - 257];
            std::uint32_t extra;
            if (!readBits(lengthInfo >> 16, extra)) return false;
            const std::size_t length = (lengthInfo & 0xFFFF) + extra;
            unsigned distSymbol;
            if (!decodeSymbol(distTable, distSymbol) || distSymbol > kMaxDistanceSymbol) return false;
            const std::uint32_t distInfo = kDistanceInfo[distSymbol];
            if (!readBits(distInfo >> 16, extra)) return false;
            const std::size_t distance = (distInfo & 0xFFFF) + extra;
            if (distance > fill) return false;
            if (length > limitFill - fill) throw ExpansionLimitExceeded();
            if (length > window_.capacity() - fill) window_.grow(fill + length);
            char* const at = window_.data() + fill;
            for (std::size_t i = 0; i < length; ++i) at[i] = at[std::ptrdiff_t(i) - std::ptrdiff_t(distance)];
            window_.setSize(fill + length);
        }
        in = in_;
        bits = bitBuffer_;
        bitCount = bitCount_;
    }

}

std::string inflateRaw(std::string_view compressed, std::size_t limit) {
    BoundedSink sink(limit);
    Inflater(compressed, sink).run();
    return sink.take();
}

std::size_t inflateInto(std::string_view compressed, ChunkConsumer& consumer, std::size_t limit) {
    BoundedSink sink(limit, &consumer);
    Inflater(compressed, sink).run();
    return sink.total();
}

}  // namespace tarnwick
