/*
 * Turns a raw deflate stream into text plus a failure note. run() calls block() until the final
 * block, the end of the input or a stop; block() hands over to stored(), fixed() or dynamic(), and
 * the last two build their codes with makeCode() and decode in symbols(). All of them share the
 * read position, the bit buffer and the output. Damaged or missing data returns false and keeps
 * what was decoded, while a malformed code description throws Failure, which run() catches.
 */
#pragma once

// A deliberately plain raw-deflate decoder for tests: one bit at a time, codes
// found by walking the canonical code length by length, no tables, no fast
// paths. It follows the same stop-don't-fail rules as the application's
// decoder, so the two must agree on every stream, damaged ones included.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::test_support {

struct ReferenceResult {
    std::string content;  // everything decoded before the stream ended or stopped
    std::string failure;  // empty, "limit", or the text of a malformed code description
};

class ReferenceInflater {
public:
    // Keeps only a view of the input, which must outlive the object. run() moves the output away,
    // so an object serves for one call.
    ReferenceInflater(std::string_view input, std::size_t limit) : input_(input), limit_(limit) {}

    ReferenceResult run() {
        ReferenceResult result;
        try {
            // Fewer than eight bits may be left over when this ends. They cannot hold a block:
            // even an empty fixed one takes 3 + 7 = 10 bits.
            while (pos_ < input_.size()) {
                if (!block()) break;
            }
        } catch (const Failure& failure) {
            result.failure = failure.text;
        }
        // Every decoded byte reaches the sink in the end, so passing the limit
        // anywhere wins over any other outcome.
        if (out_.size() > limit_) result.failure = "limit";
        result.content = std::move(out_);
        return result;
    }

private:
    struct Failure {
        std::string text;
    };
    struct Code {
        // Entry 0 counts the unused symbols; the loops that read the counts start at length 1 and
        // pass over it.
        std::array<int, 16> count{};
        std::vector<int> symbols;  // by length, then by value
        int maxLength = 0;
    };
    static constexpr int kNone = -1;

    int bit() {
        if (bitCount_ == 0) {
            if (pos_ == input_.size()) return kNone;
            bitBuffer_ = std::uint8_t(input_[pos_++]);
            bitCount_ = 8;
        }
        const int b = bitBuffer_ & 1;
        bitBuffer_ >>= 1;
        --bitCount_;
        return b;
    }

    // n bits, first bit lowest; kNone when the input runs out.
    long bits(int n) {
        long value = 0;
        for (int i = 0; i < n; ++i) {
            const int b = bit();
            if (b == kNone) return kNone;
            // Bits arriving as 1, 0, 1 give 1 + 4 = 5. For n = 0 the result is 0 even at the end
            // of the input, so codes without extra bits still work there.
            value |= long(b) << i;
        }
        return value;
    }

    static Code makeCode(const std::vector<int>& lengths, bool strict) {
        Code code;
        for (int length : lengths) {
            if (length > 15) throw Failure{"Invalid Huffman code length"};
            code.maxLength = std::max(code.maxLength, length);
        }
        for (int length : lengths) ++code.count[length];
        long left = 1;
        for (int l = 1; l <= code.maxLength; ++l) {
            // Counts the codes still free at each length. Lengths 1, 2, 2 give 1, then 0, a
            // complete code; three codes of length 1 give -1, more than exist.
            left = left * 2 - code.count[l];
            if (left < 0) throw Failure{"Oversubscribed Huffman table"};
        }
        if (left > 0) {
            // The strict form, used for the code-length code, accepts an incomplete code only if
            // it is empty. The other form also allows a single one-bit code, as in a block that
            // uses just one distance.
            if (strict && code.maxLength != 0) throw Failure{"Incomplete Huffman table"};
            if (!strict && code.maxLength > 1) throw Failure{"Incomplete Huffman table"};
        }
        for (int l = 1; l <= 15; ++l)
            for (std::size_t s = 0; s < lengths.size(); ++s)
                if (lengths[s] == l) code.symbols.push_back(int(s));
        return code;
    }

    // Canonical decoding: codes of each length are consecutive numbers following
    // the codes of the previous length shifted left by one.
    int decode(const Code& code) {
        // With lengths 1, 2, 2 the bits 1, 0 decode like this: value 1 is not below the single
        // code of length 1, so index becomes 1 and first and value become 2; the next bit keeps
        // value at 2, and 2 - 2 = 0 picks symbols[1].
        int value = 0, first = 0, index = 0;
        for (int l = 1; l <= code.maxLength; ++l) {
            const int b = bit();
            if (b == kNone) return kNone;
            value |= b;
            const int count = code.count[l];
            if (value - first < count) return code.symbols[std::size_t(index + value - first)];
            index += count;
            first = (first + count) << 1;
            value <<= 1;
        }
        // The bits match no code, which can happen with an empty or incomplete one.
        return kNone;
    }

    bool block() {
        const long final = bits(1);
        if (final == kNone) return false;
        const long type = bits(2);
        if (type == kNone) return false;
        bool ok;
        if (type == 0) ok = stored();
        else if (type == 1) ok = fixed();
        else if (type == 2) ok = dynamic();
        else return false;
        // True means that another block follows; the final block and a failed one both end the
        // loop in run().
        return ok && final == 0;
    }

    bool stored() {
        // bit() loads one byte at a time, so dropping its rest leaves the position exactly on the
        // next byte.
        bitCount_ = 0;  // the rest of the byte
        const long len = bits(16);
        const long nlen = bits(16);
        if (len == kNone || nlen == kNone) return false;
        // The second number must be the first with its 16 bits inverted: 5 goes with 65530. If the
        // data is shorter than announced, nothing of it is copied.
        if (len != (~nlen & 0xFFFF) || input_.size() - pos_ < std::size_t(len)) return false;
        out_.append(input_.substr(pos_, std::size_t(len)));
        pos_ += std::size_t(len);
        return !tooLong();
    }

    bool fixed() {
        std::vector<int> lit(288), dist(32, 5);
        // Literals 286 and 287 and distances 30 and 31 get lengths only to make the codes
        // complete; symbols() stops if one turns up.
        for (int s = 0; s < 288; ++s) lit[std::size_t(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        return symbols(makeCode(lit, false), makeCode(dist, false));
    }

    bool dynamic() {
        const long hlit = bits(5), hdist = bits(5), hclen = bits(4);
        if (hlit == kNone || hdist == kNone || hclen == kNone) return false;
        const int nlit = int(hlit) + 257, ndist = int(hdist) + 1, ncl = int(hclen) + 4;
        if (nlit > 286) return false;
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        std::vector<int> clLengths(19, 0);
        for (int i = 0; i < ncl; ++i) {
            const long length = bits(3);
            if (length == kNone) return false;
            clLengths[std::size_t(order[i])] = int(length);
        }
        const Code clCode = makeCode(clLengths, true);
        // Literal and distance lengths form one list, because a repeat may run across the border
        // between them.
        std::vector<int> lengths;
        int previous = 0;
        while (int(lengths.size()) < nlit + ndist) {
            const int symbol = decode(clCode);
            if (symbol == kNone) return false;
            if (symbol < 16) {
                lengths.push_back(symbol);
                previous = symbol;
                continue;
            }
            long repeat;
            int value = 0;
            if (symbol == 16) {
                if (lengths.empty()) return false;
                repeat = bits(2);
                if (repeat == kNone) return false;
                repeat += 3;
                value = previous;
            } else if (symbol == 17) {
                repeat = bits(3);
                if (repeat == kNone) return false;
                repeat += 3;
            } else {
                repeat = bits(7);
                if (repeat == kNone) return false;
                repeat += 11;
            }
            if (int(lengths.size()) + repeat > nlit + ndist) return false;
            lengths.insert(lengths.end(), std::size_t(repeat), value);
            // After a run of zeros this is 0, so a following symbol 16 repeats zeros and not the
            // last length before the run.
            previous = value;
        }
        const std::vector<int> lit(lengths.begin(), lengths.begin() + nlit);
        const std::vector<int> dist(lengths.begin() + nlit, lengths.end());
        const Code litCode = makeCode(lit, false);
        const Code distCode = makeCode(dist, false);
        return symbols(litCode, distCode);
    }

    bool symbols(const Code& lit, const Code& dist) {
        static const int lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const int distBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                         193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const int distExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            const int symbol = decode(lit);
            if (symbol == kNone || symbol > 285) return false;
            if (symbol < 256) {
                out_.push_back(char(symbol));
                if (tooLong()) return false;
                continue;
            }
            if (symbol == 256) return true;  // the rest of the current byte stays for the next block
            const long extra = bits(lengthExtra[symbol - 257]);
            if (extra == kNone) return false;
            // Symbol 265 has base 11 and one extra bit, so it stands for 11 or 12 bytes.
            const long length = lengthBase[symbol - 257] + extra;
            const int d = decode(dist);
            if (d == kNone || d > 29) return false;
            const long dextra = bits(distExtra[d]);
            if (dextra == kNone) return false;
            const std::size_t distance = std::size_t(distBase[d] + dextra);
            // Until 32 KiB exist the history is the whole output; afterwards no
            // distance can reach past it.
            if (distance > out_.size()) return false;
            // Copies byte by byte because the source may overlap the new end: after "ab", distance
            // 2 and length 5 append "ababa".
            for (long i = 0; i < length; ++i) out_.push_back(out_[out_.size() - distance]);
            // Checked after the whole copy, so the output can pass the limit by up to 258 bytes.
            if (tooLong()) return false;
        }
    }

    bool tooLong() const { return out_.size() > limit_; }

    std::string_view input_;
    std::size_t limit_;
    std::size_t pos_ = 0;
    unsigned bitBuffer_ = 0;
    int bitCount_ = 0;
    std::string out_;
};

inline ReferenceResult referenceInflate(std::string_view input, std::size_t limit = 33'554'432) {
    return ReferenceInflater(input, limit).run();
}

}  // namespace tarnwick::test_support
