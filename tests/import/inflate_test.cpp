#include "import/inflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/reference_inflate.h"
#include "support/zlib_runtime.h"

namespace tarnwick {
namespace {

using test_support::referenceInflate;
using test_support::ReferenceResult;
using test_support::Zlib;

// ------------------------------------------------------------------ helpers

// Collects what a streaming sink hands on.
class Collector final : public ChunkConsumer {
public:
    void consume(std::string_view chunk) override { content.append(chunk); }
    std::string content;
};

// Our decoder's outcome in the reference's terms, into a sink that keeps the
// content or, with `streamed`, one that hands it on in chunks.
ReferenceResult runOurs(std::string_view stream, std::size_t limit, bool streamed) {
    ReferenceResult result;
    Collector collector;
    BoundedSink sink(limit, streamed ? &collector : nullptr);
    // An allocation of exactly the stream's size, so that sanitizer builds see
    // any read past its end (a string's spare capacity would hide it).
    const auto exact = std::make_unique_for_overwrite<char[]>(stream.size());
    std::copy(stream.begin(), stream.end(), exact.get());
    try {
        Inflater(std::string_view(exact.get(), stream.size()), sink).run();
    } catch (const ExpansionLimitExceeded&) {
        result.failure = "limit";
    } catch (const InflateFormatError& e) {
        result.failure = e.what();
    }
    if (result.failure.empty()) result.content = streamed ? std::move(collector.content) : sink.take();
    return result;
}

// The two sinks flush the window at different sizes, and must still give
// the same outcome.
ReferenceResult ours(std::string_view stream, std::size_t limit = kMaxExpandedEntryBytes) {
    ReferenceResult kept = runOurs(stream, limit, false);
    const ReferenceResult streamed = runOurs(stream, limit, true);
    EXPECT_EQ(kept.failure, streamed.failure);
    EXPECT_TRUE(kept.content == streamed.content) << kept.content.size() << " vs " << streamed.content.size();
    return kept;
}

// Both decoders agree on content and outcome. On a failure the content is not
// compared: the caller only ever sees the failure.
void expectAgree(std::string_view stream, std::size_t limit = kMaxExpandedEntryBytes) {
    const ReferenceResult a = ours(stream, limit);
    const ReferenceResult b = referenceInflate(stream, limit);
    ASSERT_EQ(a.failure, b.failure);
    if (a.failure.empty()) {
        ASSERT_TRUE(a.content == b.content) << a.content.size() << " vs " << b.content.size();
    }
}

std::string textData(std::size_t size, unsigned seed) {
    static const char* words[] = {"the",  "contact", "list",   "mail",  "address", "gmail.com", "sales",
                                  "info", "Müller",  "ÅÄÖ",    "and",   "of",      "x",         "newsletter",
                                  "row",  "column",  "export", "clean", "\n",      ", "};
    std::mt19937 rng(seed);
    std::string out;
    while (out.size() < size) {
        out += words[rng() % std::size(words)];
        out += ' ';
    }
    out.resize(size);
    return out;
}

std::string xmlData(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sheetData>";
    for (unsigned r = 1; out.size() < size; ++r) {
        out += "<row r=\"" + std::to_string(r) + "\">";
        for (char c = 'A'; c <= 'E'; ++c) {
            out += "<c r=\"";
            out += c;
            out += std::to_string(r) + "\" t=\"s\"><v>" + std::to_string(rng() % 5000) + "</v></c>";
        }
        out += "</row>";
    }
    out.resize(size);
    return out;
}

std::string randomData(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (char& c : out) c = char(rng());
    return out;
}

// Long runs of few byte values, and patterns with distances near 32 KiB.
std::string runData(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out;
    const std::string distant = randomData(32'768, seed + 1);
    while (out.size() < size) {
        switch (rng() % 4) {
            case 0: out.append(rng() % 5000, char('a' + rng() % 3)); break;
            case 1: out.append(1 + rng() % 7, char(rng())); break;
            case 2: out += distant; break;
            default: out += distant.substr(rng() % 1000, 200 + rng() % 300); break;
        }
    }
    out.resize(size);
    return out;
}

struct Sample {
    const char* name;
    std::string data;
};

const std::vector<Sample>& samples() {
    static const std::vector<Sample> all = {
        {"empty", ""},
        {"one byte", "x"},
        {"text", textData(150'000, 1)},
        {"xml", xmlData(200'000, 2)},
        {"random", randomData(70'000, 3)},
        {"runs", runData(250'000, 4)},
    };
    return all;
}

// Writes a deflate stream bit by bit: values first bit lowest, Huffman codes
// first bit highest.
class BitWriter {
public:
    void bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) put((value >> i) & 1);
    }
    void code(std::uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) put((code >> i) & 1);
    }
    void align() {
        while (count_ != 0) put(0);
    }
    void bytes(std::string_view data) {
        align();
        out_ += data;
    }
    std::string finish() {
        align();
        return out_;
    }

private:
    void put(unsigned bit) {
        acc_ |= bit << count_;
        if (++count_ == 8) {
            out_.push_back(char(acc_));
            acc_ = 0;
            count_ = 0;
        }
    }
    std::string out_;
    unsigned acc_ = 0;
    int count_ = 0;
};

// Canonical codes (RFC 1951, 3.2.2) for a list of lengths.
std::vector<std::uint32_t> canonicalCodes(const std::vector<int>& lengths) {
    int bl[16] = {};
    for (int l : lengths) ++bl[l];
    bl[0] = 0;
    std::uint32_t next[16] = {};
    std::uint32_t code = 0;
    for (int l = 1; l < 16; ++l) {
        code = (code + std::uint32_t(bl[l - 1])) << 1;
        next[l] = code;
    }
    std::vector<std::uint32_t> codes(lengths.size());
    for (std::size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
    return codes;
}

// A dynamic block written by hand, so headers can say exactly what a test needs.
struct DynamicBlock {
    std::vector<int> lit;   // literal/length code lengths (HLIT = size)
    std::vector<int> dist;  // distance code lengths (HDIST = size)
    // Code-length symbols with their extra-bit values; empty = one symbol per length.
    std::vector<std::pair<int, int>> lengthSymbols;
    int hlitField = -1;  // overrides the 5-bit HLIT field when >= 0

    // Every code-length symbol gets a code: three short, sixteen of 5 bits.
    static std::vector<int> codeLengthLengths() {
        std::vector<int> l(19, 5);
        l[0] = 2;
        l[2] = 3;
        l[18] = 3;
        return l;
    }

    void writeHeader(BitWriter& w, bool final) const {
        w.bits(final ? 1 : 0, 1);
        w.bits(2, 2);
        w.bits(hlitField >= 0 ? std::uint32_t(hlitField) : std::uint32_t(lit.size() - 257), 5);
        w.bits(std::uint32_t(dist.size() - 1), 5);
        w.bits(19 - 4, 4);
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        const std::vector<int> cl = codeLengthLengths();
        for (int i = 0; i < 19; ++i) w.bits(std::uint32_t(cl[std::size_t(order[i])]), 3);
        const std::vector<std::uint32_t> clCodes = canonicalCodes(cl);
        std::vector<std::pair<int, int>> symbols = lengthSymbols;
        if (symbols.empty()) {
            for (int l : lit) symbols.push_back({l, 0});
            for (int l : dist) symbols.push_back({l, 0});
        }
        for (auto [symbol, extra] : symbols) {
            w.code(clCodes[std::size_t(symbol)], cl[std::size_t(symbol)]);
            if (symbol == 16) w.bits(std::uint32_t(extra), 2);
            if (symbol == 17) w.bits(std::uint32_t(extra), 3);
            if (symbol == 18) w.bits(std::uint32_t(extra), 7);
        }
    }

    // Codes are worked out on first use, after a test has set the lengths.
    void literal(BitWriter& w, int symbol) {
        if (litCodes.empty()) litCodes = canonicalCodes(lit);
        w.code(litCodes[std::size_t(symbol)], lit[std::size_t(symbol)]);
    }
    void distance(BitWriter& w, int symbol) {
        if (distCodes.empty()) distCodes = canonicalCodes(dist);
        w.code(distCodes[std::size_t(symbol)], dist[std::size_t(symbol)]);
    }

    std::vector<std::uint32_t> litCodes, distCodes;
};

// A small code: 'a', 'b', end of block and length symbol 257 (3) with two bits
// each; HLIT = 286 so every length symbol has a slot.
DynamicBlock smallCode(std::vector<int> dist) {
    DynamicBlock b;
    b.lit.assign(286, 0);
    b.lit['a'] = b.lit['b'] = b.lit[256] = b.lit[257] = 2;
    b.dist = std::move(dist);
    return b;
}

void fixedLiteral(BitWriter& w, int symbol) {
    if (symbol < 144) w.code(std::uint32_t(0x30 + symbol), 8);
    else if (symbol < 256) w.code(std::uint32_t(0x190 + symbol - 144), 9);
    else if (symbol < 280) w.code(std::uint32_t(symbol - 256), 7);
    else w.code(std::uint32_t(0xC0 + symbol - 280), 8);
}

void storedBlock(BitWriter& w, std::string_view data, bool final) {
    w.bits(final ? 1 : 0, 1);
    w.bits(0, 2);
    w.align();
    w.bits(std::uint32_t(data.size()), 16);
    w.bits(std::uint32_t(~data.size() & 0xFFFF), 16);
    w.bytes(data);
}

// ------------------------------------------------------- zlib-made streams

TEST(InflateTest, AgreesWithZlibAndReferenceOnEveryLevelAndStrategy) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const Sample& sample : samples()) {
        for (int strategy : strategies) {
            for (int level = 0; level <= 9; ++level) {
                SCOPED_TRACE(std::string(sample.name) + " strategy " + std::to_string(strategy) + " level " +
                             std::to_string(level));
                const std::string stream = Zlib::get().deflateRaw(sample.data, level, strategy);
                const ReferenceResult mine = ours(stream);
                ASSERT_EQ(mine.failure, "");
                ASSERT_TRUE(mine.content == sample.data);
                ASSERT_TRUE(Zlib::get().inflateRaw(stream) == sample.data);
                ASSERT_TRUE(referenceInflate(stream).content == sample.data);
            }
        }
    }
}

TEST(InflateTest, ManyBlocksAndFlushesAcrossMegabytes) {
    // Over 1 MiB decoded between blocks moves output to the sink and keeps 32 KiB
    // of history in a fresh buffer; flush points in zlib's stream add empty
    // stored blocks and byte alignment.
    const std::string data = xmlData(3'500'000, 7) + runData(600'000, 8);
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < data.size(); at += 700'001) pieces.push_back(data.substr(at, 700'001));
    for (int flush : {Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_BLOCK}) {
        for (int level : {1, 6, 9}) {
            const std::string stream = Zlib::get().deflateRawPieces(pieces, flush, level);
            const ReferenceResult mine = ours(stream);
            ASSERT_EQ(mine.failure, "");
            ASSERT_TRUE(mine.content == data) << "flush " << flush << " level " << level;
            ASSERT_TRUE(Zlib::get().inflateRaw(stream) == data);
        }
    }
    const std::string stream = Zlib::get().deflateRaw(data, 6);
    ASSERT_TRUE(referenceInflate(stream).content == data);
}

TEST(InflateTest, SmallMemLevelGivesManySmallBlocks) {
    const std::string data = textData(400'000, 9);
    const std::string stream = Zlib::get().deflateRaw(data, 9, Z_DEFAULT_STRATEGY, 1);
    EXPECT_TRUE(ours(stream).content == data);
    EXPECT_TRUE(referenceInflate(stream).content == data);
}

// -------------------------------------------------------- hand-built streams

TEST(InflateTest, HandBuiltStreams) {
    struct Case {
        const char* name;
        std::string stream;
        std::string expected;
    };
    std::vector<Case> cases;
    {
        BitWriter w;
        storedBlock(w, "", true);
        cases.push_back({"stored block with LEN 0", w.finish(), ""});
    }
    {
        BitWriter w;
        storedBlock(w, "abc", false);
        storedBlock(w, "", false);
        storedBlock(w, "def", true);
        cases.push_back({"stored blocks in a row", w.finish(), "abcdef"});
    }
    {
        // Lengths of 256, 257 and the four distance codes as "2, repeat 5": the
        // repeat starts in the literal/length part and ends in the distance part.
        DynamicBlock b = smallCode({2, 2, 2, 2});
        b.lit.resize(258);
        b.lengthSymbols = {{18, 97 - 11}, {2, 0}, {2, 0}, {18, 138 - 11}, {18, 157 - 138 - 11}, {2, 0}, {16, 2}};
        BitWriter w;
        b.writeHeader(w, true);
        b.literal(w, 'a');
        b.literal(w, 'b');
        b.literal(w, 257);
        b.distance(w, 1);  // distance 2: "ab" again, then "a"
        b.literal(w, 256);
        cases.push_back({"length repeat crossing into the distance lengths", w.finish(), "ababa"});
    }
    {
        // Zeros for 258..285 and distance 0..2 in one symbol 18.
        DynamicBlock b = smallCode({0, 0, 0, 1});
        b.lengthSymbols = {{18, 97 - 11}, {2, 0}, {2, 0}, {18, 138 - 11}, {18, 157 - 138 - 11},
                           {2, 0},        {2, 0}, {18, 28 + 3 - 11},  {1, 0}};
        BitWriter w;
        b.writeHeader(w, true);
        b.literal(w, 'a');
        b.literal(w, 257);
        b.distance(w, 3);  // distance 4 is past the one byte of history: stop
        cases.push_back({"zero run crossing into the distance lengths", w.finish(), "a"});
    }
    {
        // A distance code of one 1-bit code is complete enough.
        DynamicBlock b = smallCode({1});
        BitWriter w;
        b.writeHeader(w, true);
        b.literal(w, 'a');
        b.literal(w, 257);
        b.distance(w, 0);
        b.literal(w, 'b');
        b.literal(w, 256);
        cases.push_back({"single 1-bit distance code", w.finish(), "aaaab"});
    }
    {
        // The unused half of a lone 1-bit distance code is no symbol: stop.
        DynamicBlock b = smallCode({1});
        BitWriter w;
        b.writeHeader(w, true);
        b.literal(w, 'a');
        b.literal(w, 257);
        w.bits(1, 1);
        cases.push_back({"missing half of a 1-bit code", w.finish(), "a"});
    }
    for (int field : {30, 31}) {
        BitWriter w;
        storedBlock(w, "kept", false);
        DynamicBlock b = smallCode({1});
        b.hlitField = field;
        b.writeHeader(w, true);
        b.literal(w, 'a');
        b.literal(w, 256);
        cases.push_back({field == 30 ? "HLIT 287" : "HLIT 288", w.finish(), "kept"});
    }
    {
        BitWriter w;
        storedBlock(w, "kept", false);
        DynamicBlock b = smallCode({1});
        b.lengthSymbols = {{16, 0}};
        b.writeHeader(w, true);
        cases.push_back({"repeat as the first code length", w.finish(), "kept"});
    }
    {
        BitWriter w;
        storedBlock(w, "kept", false);
        DynamicBlock b = smallCode({1});
        b.lengthSymbols = {{18, 127}, {18, 127}, {18, 127}};  // 414 > 287
        b.writeHeader(w, true);
        cases.push_back({"repeat past the last length", w.finish(), "kept"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        for (char c : std::string("xyz")) fixedLiteral(w, c);
        fixedLiteral(w, 256);
        std::string stream = w.finish() + "garbage after the end";
        cases.push_back({"garbage after the final block", stream, "xyz"});
    }
    {
        BitWriter w;
        storedBlock(w, "abc", false);
        w.bits(0, 1);
        w.bits(3, 2);
        cases.push_back({"block type 3", w.finish() + std::string(10, '\xFF'), "abc"});
    }
    for (int symbol : {286, 287}) {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixedLiteral(w, 'q');
        fixedLiteral(w, symbol);
        fixedLiteral(w, 256);
        cases.push_back({"fixed literal/length symbol 286/287", w.finish(), "q"});
    }
    for (int symbol : {30, 31}) {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixedLiteral(w, 'q');
        fixedLiteral(w, 257);
        w.code(std::uint32_t(symbol), 5);
        fixedLiteral(w, 256);
        cases.push_back({"fixed distance symbol 30/31", w.finish(), "q"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        for (char c : std::string("hello")) fixedLiteral(w, c);
        fixedLiteral(w, 257);
        w.code(4, 5);  // distance symbol 4: 5 + 1 extra bit
        w.bits(1, 1);  // distance 6 > 5 bytes of history
        fixedLiteral(w, 256);
        cases.push_back({"distance beyond the history", w.finish(), "hello"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        for (char c : std::string("hello")) fixedLiteral(w, c);
        fixedLiteral(w, 257);
        w.code(4, 5);
        w.bits(0, 1);  // distance 5: the whole history
        fixedLiteral(w, 256);
        cases.push_back({"distance equal to the history", w.finish(), "hellohel"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(0, 2);
        w.align();
        w.bits(3, 16);
        w.bits(0x1234, 16);
        cases.push_back({"stored block with bad NLEN", w.finish() + "abc", ""});
    }
    {
        BitWriter w;
        storedBlock(w, "0123456789", true);
        std::string stream = w.finish();
        stream.resize(stream.size() - 1);
        cases.push_back({"stored block longer than the input", stream, ""});
    }
    {
        // 3 + 6 * 9 + 7 = 64 bits: the 7-bit end code is the stream's last bits,
        // so its 9-bit lookup runs past the input.
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        for (int c = 0xC8; c <= 0xCD; ++c) fixedLiteral(w, c);
        fixedLiteral(w, 256);
        cases.push_back({"stream ending exactly with its last code", w.finish(), "\xC8\xC9\xCA\xCB\xCC\xCD"});
    }
    {
        // Non-final fixed block without an end: decoding stops with what it has.
        BitWriter w;
        w.bits(0, 1);
        w.bits(1, 2);
        for (char c : std::string("partial")) fixedLiteral(w, c);
        cases.push_back({"input ending inside a block", w.finish(), "partial"});
    }
    {
        // Back-to-back blocks that share a byte: the first block's end code leaves
        // the rest of its byte to the second block's header.
        BitWriter w;
        w.bits(0, 1);
        w.bits(1, 2);
        fixedLiteral(w, 'x');
        fixedLiteral(w, 256);
        w.bits(1, 1);
        w.bits(1, 2);
        fixedLiteral(w, 'y');
        fixedLiteral(w, 257);
        w.code(1, 5);  // distance 2
        fixedLiteral(w, 256);
        cases.push_back({"block header inside the previous block's last byte", w.finish(), "xyxyx"});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferenceResult mine = ours(c.stream);
        EXPECT_EQ(mine.failure, "");
        EXPECT_EQ(mine.content, c.expected);
        const ReferenceResult ref = referenceInflate(c.stream);
        EXPECT_EQ(ref.failure, "");
        EXPECT_EQ(ref.content, c.expected);
    }
}

TEST(InflateTest, ValidHandBuiltStreamsMatchZlib) {
    // zlib accepts complete streams: the crossing repeat and the 1-bit distance
    // code are standard deflate, not a private reading.
    DynamicBlock b = smallCode({2, 2, 2, 2});
    b.lit.resize(258);
    b.lengthSymbols = {{18, 97 - 11}, {2, 0}, {2, 0}, {18, 138 - 11}, {18, 157 - 138 - 11}, {2, 0}, {16, 2}};
    BitWriter w;
    b.writeHeader(w, false);
    b.literal(w, 'a');
    b.literal(w, 'b');
    b.literal(w, 257);
    b.distance(w, 1);
    b.literal(w, 256);
    DynamicBlock single = smallCode({1});
    single.writeHeader(w, true);
    single.literal(w, 257);
    single.distance(w, 0);
    single.literal(w, 256);
    const std::string stream = w.finish();
    EXPECT_EQ(Zlib::get().inflateRaw(stream), std::optional<std::string>("ababaaaa"));
    EXPECT_EQ(ours(stream).content, "ababaaaa");
}

TEST(InflateTest, FullWindowBackReferenceRightAfterAFlush) {
    // Full stored blocks until the window is handed on and keeps exactly
    // 32 KiB: five for a sink that streams (past 256 KiB + 32 KiB), seventeen
    // for one that keeps the content (past 1 MiB + 32 KiB). The next block
    // copies from the oldest byte of that history.
    for (const int blocks : {5, 17}) {
        SCOPED_TRACE(blocks);
        const std::string data = randomData(std::size_t(blocks) * 65'535, 11);
        BitWriter w;
        for (int i = 0; i < blocks; ++i) {
            storedBlock(w, std::string_view(data).substr(std::size_t(i) * 65'535, 65'535), false);
        }
        w.bits(1, 1);
        w.bits(1, 2);
        fixedLiteral(w, 285);  // length 258
        w.code(29, 5);         // distance 24577 + 13 extra bits
        w.bits(8191, 13);      // = 32768
        fixedLiteral(w, 256);
        const std::string stream = w.finish();
        const std::string expected = data + data.substr(data.size() - 32'768, 258);
        const ReferenceResult mine = ours(stream);
        ASSERT_EQ(mine.failure, "");
        EXPECT_TRUE(mine.content == expected);
        EXPECT_EQ(Zlib::get().inflateRaw(stream), expected);
    }
}

// ----------------------------------------------------------------- the limit

TEST(InflateTest, ExactLimitIsAcceptedOneMoreByteIsNot) {
    for (char fill : {'\0', 'z'}) {
        const std::string exact(kMaxExpandedEntryBytes, fill);
        const std::string stream = Zlib::get().deflateRaw(exact, 6);
        const ReferenceResult mine = ours(stream);
        EXPECT_EQ(mine.failure, "");
        EXPECT_EQ(mine.content.size(), kMaxExpandedEntryBytes);
        EXPECT_TRUE(mine.content == exact);

        const std::string over = Zlib::get().deflateRaw(exact + fill, 6);
        EXPECT_EQ(ours(over).failure, "limit");
        EXPECT_EQ(referenceInflate(over).failure, "limit");
    }
    // The same through stored blocks only (level 0).
    const std::string exact = randomData(kMaxExpandedEntryBytes, 12);
    EXPECT_EQ(ours(Zlib::get().deflateRaw(exact, 0)).failure, "");
    EXPECT_EQ(ours(Zlib::get().deflateRaw(exact + 'x', 0)).failure, "limit");
}

TEST(InflateTest, LimitHoldsAtEveryOffsetNearTheEnd) {
    // Limits around the true size cross from the fast loop into the careful one
    // at every possible point of a literal, a match or a stored block.
    for (const Sample& sample : samples()) {
        if (sample.data.size() < 1000) continue;
        const std::string data = sample.data.substr(0, 20'000);
        for (int level : {0, 1, 6}) {
            const std::string stream = Zlib::get().deflateRaw(data, level);
            for (std::size_t limit = data.size() - 300; limit <= data.size() + 300; ++limit) {
                const ReferenceResult mine = ours(stream, limit);
                if (limit >= data.size()) {
                    ASSERT_EQ(mine.failure, "") << sample.name << " limit " << limit;
                    ASSERT_TRUE(mine.content == data);
                } else {
                    ASSERT_EQ(mine.failure, "limit") << sample.name << " limit " << limit;
                }
            }
        }
    }
}

TEST(InflateTest, OneBlockBombStopsAtTheLimitWithoutDecodingTheRest) {
    // One dynamic block of 258-byte copies at two bits each: about 1 GiB if it
    // were decoded to the end.
    DynamicBlock b = smallCode({1});
    b.lit['b'] = 0;
    b.lit[285] = 2;
    BitWriter w;
    b.writeHeader(w, true);
    b.literal(w, 'a');
    for (int i = 0; i < 4'200'000; ++i) {
        b.literal(w, 285);
        b.distance(w, 0);
    }
    b.literal(w, 256);
    const std::string stream = w.finish();
    EXPECT_EQ(ours(stream).failure, "limit");
    EXPECT_EQ(referenceInflate(stream).failure, "limit");
}

// ---------------------------------------------------------------- the tables

TEST(HuffmanTableTest, CodeDescriptions) {
    struct Case {
        std::vector<std::uint8_t> lengths;
        bool strict;
        const char* failure;  // nullptr: accepted
    };
    const Case cases[] = {
        {{2, 1, 3, 3}, true, nullptr},
        {{2, 1, 3, 3}, false, nullptr},
        {{}, true, nullptr},                                   // no codes at all
        {{0, 0, 0}, true, nullptr},
        {{0, 0, 0}, false, nullptr},
        {{1}, false, nullptr},                                 // one 1-bit code
        {{0, 1, 0}, false, nullptr},
        {{1}, true, kIncompleteTableText},                     // not for the code-length code
        {{1, 2}, false, kIncompleteTableText},
        {{2, 2, 2}, false, kIncompleteTableText},
        {{3, 3, 3, 3, 3, 3, 3}, true, kIncompleteTableText},
        {{1, 1, 1}, false, kOversubscribedTableText},
        {{1, 2, 2, 2}, true, kOversubscribedTableText},
        {{16, 1}, false, kInvalidCodeLengthText},
        {{15, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, false, nullptr},  // longest codes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(c.lengths.begin(), c.lengths.end())));
        if (c.failure == nullptr) {
            EXPECT_NO_THROW(HuffmanTable::build(c.lengths, c.strict));
            continue;
        }
        try {
            HuffmanTable::build(c.lengths, c.strict);
            ADD_FAILURE() << "accepted";
        } catch (const InflateFormatError& e) {
            EXPECT_STREQ(e.what(), c.failure);
        }
    }
}

TEST(HuffmanTableTest, EntriesPackLengthAndSymbolAtReversedCodes) {
    // Lengths 2,1,3,3: B=0, A=10, C=110, D=111 (first bit leftmost). Index bits
    // are read lowest first, so A sits at binary x01 and C at 011.
    const HuffmanTable t = HuffmanTable::build(std::vector<std::uint8_t>{2, 1, 3, 3}, true);
    ASSERT_EQ(t.maxLength(), 3u);
    const std::uint32_t b = 1u << 16 | 1, a = 2u << 16 | 0, c = 3u << 16 | 2, d = 3u << 16 | 3;
    const std::uint32_t expected[8] = {b, a, b, c, b, a, b, d};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(t.entry(i), expected[i]) << i;

    const HuffmanTable single = HuffmanTable::build(std::vector<std::uint8_t>{0, 0, 1}, false);
    EXPECT_EQ(single.entry(0), 1u << 16 | 2);
    EXPECT_EQ(single.entry(1), 0u);
}

TEST(InflateTest, MalformedCodeDescriptionsFailWithTheirText) {
    struct Case {
        const char* name;
        std::string stream;
        const char* failure;
    };
    std::vector<Case> cases;
    {
        BitWriter w;  // incomplete literal/length code whose longest code is 2 bits
        DynamicBlock b = smallCode({1});
        b.lit[257] = 0;
        b.writeHeader(w, true);
        cases.push_back({"incomplete literal/length code", w.finish(), kIncompleteTableText});
    }
    {
        BitWriter w;
        DynamicBlock b = smallCode({2, 2, 2});
        b.writeHeader(w, true);
        cases.push_back({"incomplete distance code", w.finish(), kIncompleteTableText});
    }
    {
        BitWriter w;
        DynamicBlock b = smallCode({1, 1, 1});
        b.writeHeader(w, true);
        cases.push_back({"oversubscribed distance code", w.finish(), kOversubscribedTableText});
    }
    {
        // Code-length code with a single 1-bit code: incomplete, and strict.
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        w.bits(0, 4);           // four code-length lengths: 16, 17, 18, 0
        w.bits(0, 3 * 3);
        w.bits(1, 3);           // symbol 0 has length 1
        cases.push_back({"incomplete code-length code", w.finish() + std::string(8, '\0'), kIncompleteTableText});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        w.bits(0, 4);
        w.bits(01111, 12);  // four lengths of 1
        cases.push_back({"oversubscribed code-length code", w.finish() + std::string(8, '\0'),
                         kOversubscribedTableText});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ours(c.stream).failure, c.failure);
        EXPECT_EQ(referenceInflate(c.stream).failure, c.failure);
    }

    // A code-length code without any code is no failure: the block stops.
    BitWriter w;
    storedBlock(w, "kept", false);
    w.bits(1, 1);
    w.bits(2, 2);
    w.bits(0, 5 + 5 + 4 + 12);
    const ReferenceResult empty = ours(w.finish() + std::string(4, '\xFF'));
    EXPECT_EQ(empty.failure, "");
    EXPECT_EQ(empty.content, "kept");
}

// ------------------------------------------------------------ damaged input

TEST(InflateTest, TruncatedAtEveryByteAgreesWithTheReference) {
    const std::string data = xmlData(2'500, 21) + randomData(300, 22) + textData(1'200, 23);
    for (int level : {0, 1, 6, 9}) {
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
            const std::string stream = Zlib::get().deflateRaw(data, level, strategy);
            for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
                const std::string_view prefix = std::string_view(stream).substr(0, cut);
                const ReferenceResult mine = ours(prefix);
                ASSERT_EQ(mine.failure, "") << cut;
                ASSERT_TRUE(mine.content == referenceInflate(prefix).content) << "level " << level << " cut " << cut;
                ASSERT_TRUE(data.starts_with(mine.content));
            }
        }
    }
}

TEST(InflateTest, ShortStreamsCutAtEveryByte) {
    // Matches from the very first symbols, in streams about as long as the fast
    // loop's input margin: every prefix probes where it hands over to the
    // careful path.
    const std::string sources[] = {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                   "abababababababababababababababababababab",
                                   "ab" + std::string(300, 'c') + "abcabc" + std::string(300, 'c') + "xyzxyz",
                                   "xyz" + std::string(40, 'x') + "<c r=\"A1\"><c r=\"A2\"><c r=\"A3\">"};
    for (const std::string& source : sources) {
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_RLE}) {
            for (int level = 1; level <= 9; ++level) {
                const std::string stream = Zlib::get().deflateRaw(source, level, strategy);
                for (std::size_t cut = 0; cut <= stream.size(); ++cut) expectAgree(stream.substr(0, cut));
                // Trailing bytes behind the end keep the fast loop running longer.
                for (std::size_t extra = 1; extra < 40; ++extra) expectAgree(stream + std::string(extra, '\x5A'));
            }
        }
    }
}

TEST(InflateTest, CorruptedStreamsAgreeWithTheReference) {
    // Flipped bits and overwritten bytes reach every soft stop and the table
    // failures; both decoders must end the same way with the same content.
    std::mt19937 rng(77);
    const std::string sources[] = {xmlData(20'000, 31), textData(8'000, 32), runData(30'000, 33), randomData(2'000, 34)};
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string& source = sources[std::size_t(round) % std::size(sources)];
        std::string stream = Zlib::get().deflateRaw(source, int(rng() % 10), round % 7 == 0 ? Z_FIXED : Z_DEFAULT_STRATEGY);
        const int damage = 1 + int(rng() % 4);
        for (int i = 0; i < damage; ++i) {
            const std::size_t at = rng() % std::min<std::size_t>(stream.size(), 64 + rng() % stream.size());
            if (rng() % 2) stream[at] = char(stream[at] ^ (1 << (rng() % 8)));
            else stream[at] = char(rng());
        }
        SCOPED_TRACE(round);
        const ReferenceResult mine = ours(stream);
        const ReferenceResult ref = referenceInflate(stream);
        ASSERT_EQ(mine.failure, ref.failure);
        if (mine.failure.empty()) {
            ASSERT_TRUE(mine.content == ref.content);
        }
        else ++failures;
    }
    // The damage has to reach the table checks too, or this tests only stops.
    EXPECT_GT(failures, 0);
}

TEST(InflateTest, FuzzerFindings) {
    // Streams that once made the decoder misbehave; sanitizer builds watch the
    // reads, the reference watches the result.
    const std::string streams[] = {
        // A literal run and a match right after entering the fast loop read past
        // the last input byte.
        std::string("JL\x1c\x05\x30\x00\x00\x00\xff\xff\x1b\x05\xa3\x60\x61\x6e\x01", 17),
    };
    for (const std::string& stream : streams) {
        expectAgree(stream);
        for (std::size_t cut = 0; cut < stream.size(); ++cut) expectAgree(stream.substr(0, cut));
    }
}

TEST(InflateTest, RandomBytesAgreeWithTheReference) {
    std::mt19937 rng(99);
    for (int round = 0; round < 20'000; ++round) {
        const std::string stream = randomData(1 + rng() % 300, unsigned(rng()));
        SCOPED_TRACE(round);
        expectAgree(stream);
    }
}

}  // namespace
}  // namespace tarnwick
