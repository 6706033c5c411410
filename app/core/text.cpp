/*
 * Trims, lower-cases, checks and repairs UTF-8 text. The functions fall into two groups:
 * nextCodePoint, and with it trimming and lower-casing, expects well-formed input, while
 * validUtf8Prefix, utf8SequenceAt and appendRepairedUtf8 accept any bytes, so raw bytes have to go
 * through the second group first. Repair alternates between validUtf8Prefix, which measures the
 * good stretch, and utf8SequenceAt, which measures the bad piece after it. Both hold the same
 * table of lead and second bytes, so a change to one must be made in the other.
 */
#include "core/text.h"

#include <utf8proc.h>

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// MSVC does not define __SSE2__, but every x64 processor has SSE2, so _M_X64 is enough.
#define TARNWICK_SSE2 1
#endif

namespace tarnwick {

bool isTrimSpace(char32_t c) {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Needs pos < s.size(), as the first byte is read without a check.
char32_t nextCodePoint(std::string_view s, std::size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
    // The shifted mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
    // three continuation bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t c = b0 & (0x3F >> extra);
    ++pos;
    for (int i = 0; i < extra && pos < s.size(); ++i, ++pos) c = (c << 6) | (static_cast<unsigned char>(s[pos]) & 0x3F);
    return c;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

namespace {

// Start of the code point that ends just before `end` (text is well-formed UTF-8).
std::size_t previousStart(std::string_view s, std::size_t end) {
    // Needs end > 0. Continuation bytes have the form 10xxxxxx, so stepping back over them lands
    // on the lead byte.
    std::size_t p = end - 1;
    while (p > 0 && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80) --p;
    return p;
}

}  // namespace

std::string_view trimViewSlow(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t next = begin;
        if (!isTrimSpace(nextCodePoint(s, next))) break;
        begin = next;
    }
    std::size_t end = s.size();
    // Stopping at begin keeps the two scans from crossing; text made only of trim characters
    // leaves begin at the end and yields an empty view.
    while (end > begin) {
        std::size_t start = previousStart(s, end);
        std::size_t probe = start;
        if (!isTrimSpace(nextCodePoint(s, probe))) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

std::string toLower(std::string_view s) {
    std::string out;
    appendLower(s, out);
    return out;
}

void appendLower(std::string_view s, std::string& out) {
    // A starting size rather than a bound, since lower-casing can lengthen text: U+0130 takes two
    // bytes and becomes three.
    out.reserve(out.size() + s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        // A run of ASCII in one step; most addresses and names are all ASCII.
        std::size_t run = pos;
        while (run < s.size() && static_cast<unsigned char>(s[run]) < 0x80) ++run;
        if (run > pos) {
            const std::size_t at = out.size();
            out.append(s.data() + pos, run - pos);
            for (std::size_t i = at; i < out.size(); ++i) {
                if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 32);
            }
            pos = run;
            continue;
        }
        const char32_t c = nextCodePoint(s, pos);
        if (c == 0x0130) {
            // The one unconditional full mapping that differs from the simple one:
            // capital I with dot becomes i followed by a combining dot above.
            out.push_back('i');
            appendUtf8(out, 0x0307);
        } else {
            appendUtf8(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))));
        }
    }
}

std::string matchKey(std::string_view text) {
    std::string out;
    for (char c : toLower(text)) {
        // Bytes of non-ASCII characters fall outside both ranges, so an accented letter is
        // dropped, not reduced to its base letter. "E-Mail 2" gives "email2".
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
    }
    return out;
}

bool isValidUtf8(std::string_view s) { return validUtf8Prefix(s) == s.size(); }

std::size_t validUtf8Prefix(std::string_view s) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(s.data());
    const auto* p = begin;
    const auto* end = p + s.size();
    while (p < end) {
        // Skip ASCII in blocks; most contact lists are almost all ASCII.
#ifdef TARNWICK_SSE2
        while (end - p >= 16 &&
               _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) == 0) {
            p += 16;
        }
#endif
        while (end - p >= 8) {
            std::uint64_t w;
            // memcpy reads the eight bytes without needing p to be aligned. The mask tests the top
            // bit of each byte, which is clear in ASCII.
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ULL) break;
            p += 8;
        }
        if (p >= end) break;
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int extra;
        // Only the second byte's range depends on the lead. E0 9F BF would spell U+07FF, which
        // fits in two bytes, so after E0 the second byte must be at least A0. Leads C0 and C1 are
        // left out below for the same reason.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;  // surrogates are not characters
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            break;
        }
        // Keeps p[1] to p[extra] inside the text. On each break p still stands on the lead byte,
        // so the returned length ends before the faulty sequence.
        if (end - p <= extra) break;
        if (p[1] < lo || p[1] > hi) break;
        bool whole = true;
        for (int i = 2; i <= extra; ++i) whole = whole && (p[i] & 0xC0) == 0x80;
        if (!whole) break;
        p += extra + 1;
    }
    return static_cast<std::size_t>(p - begin);
}

Utf8Sequence utf8SequenceAt(std::string_view in) {
    const auto b0 = static_cast<unsigned char>(in[0]);
    if (b0 < 0x80) return {1, true, false};
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;   // no overlongs
        if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    // A stray continuation byte, or a lead that no character can have, forms a bad piece of one
    // byte.
    if (length == 0) return {1, false, false};
    std::size_t taken = 1;
    while (taken < length && taken < in.size()) {
        const auto b = static_cast<unsigned char>(in[taken]);
        if (!(taken == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF))) break;
        ++taken;
    }
    // Cut means the text ended while every byte still fitted. E2 82 at the end is cut with length
    // 2; E2 82 41 also has length 2 but is not cut, because 41 can never complete it.
    return {taken, taken == length, taken < length && taken == in.size()};
}

std::size_t appendRepairedUtf8(std::string_view in, std::string& out, bool more) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::size_t i = 0;
    while (i < in.size()) {
        const std::size_t valid = validUtf8Prefix(in.substr(i));
        out.append(in.data() + i, valid);
        i += valid;
        if (i == in.size()) break;
        // in[i] starts a sequence that is ill-formed or cut off.
        const Utf8Sequence sequence = utf8SequenceAt(in.substr(i));
        // The caller must put these bytes in front of the next piece. For a piece ending in E2 82
        // the result is 2, and out holds only what came before them.
        if (more && sequence.cut) return in.size() - i;
        out.append(kReplacement, 3);
        // The length is at least 1, so the loop always advances. The whole bad piece costs one
        // replacement: 61 E2 82 62 becomes a, U+FFFD, b.
        i += sequence.length;
    }
    return 0;
}

}  // namespace tarnwick
