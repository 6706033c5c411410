#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TARNWICK_BYTE_SCAN_SSE2 1
#endif

namespace tarnwick {

// Up to four bytes to look for; a shorter set repeats one of them.
struct FourBytes {
    char a, b, c, d;
};

// The first byte at or after `p` that is one of `set`, or `end`. Fields of
// addresses and names are short and notes are long, so both the wide steps
// and the short tail matter.
inline const char* findAnyOf(const char* p, const char* end, FourBytes set) {
#ifdef TARNWICK_BYTE_SCAN_SSE2
    const __m128i a = _mm_set1_epi8(set.a), b = _mm_set1_epi8(set.b);
    const __m128i c = _mm_set1_epi8(set.c), d = _mm_set1_epi8(set.d);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, c), _mm_cmpeq_epi8(v, d)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return p + std::countr_zero(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes per step. A byte equal to x is a zero byte of w ^ x..x;
        // the borrow test below can also flag a byte above a true zero byte,
        // never one below it, so the lowest flag is exact.
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
        const auto zeros = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
        const auto spread = [](char x) { return kOnes * static_cast<unsigned char>(x); };
        const std::uint64_t a8 = spread(set.a), b8 = spread(set.b), c8 = spread(set.c), d8 = spread(set.d);
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            const std::uint64_t hit = zeros(w ^ a8) | zeros(w ^ b8) | zeros(w ^ c8) | zeros(w ^ d8);
            if (hit != 0) return p + std::countr_zero(hit) / 8;
            p += 8;
        }
    }
    while (p < end && *p != set.a && *p != set.b && *p != set.c && *p != set.d) ++p;
    return p;
}

}  // namespace tarnwick
