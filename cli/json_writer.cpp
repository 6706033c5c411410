#include "json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "core/text.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TARNWICK_SSE2 1
#endif

namespace tarnwick::cli {

namespace {

// What a byte below 0x80 becomes inside a string: 0 for itself, else the
// letter of its short escape, or 'u' for \u00XX.
constexpr std::array<char, 128> makeEscapes() {
    std::array<char, 128> escapes{};
    for (int c = 0; c < 0x20; ++c) escapes[c] = 'u';
    escapes['\b'] = 'b';
    escapes['\t'] = 't';
    escapes['\n'] = 'n';
    escapes['\f'] = 'f';
    escapes['\r'] = 'r';
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    return escapes;
}
constexpr std::array<char, 128> kEscapes = makeEscapes();

bool isPlain(unsigned char c) { return c < 0x80 && kEscapes[c] == 0; }
bool needsEscape(unsigned char c) { return c < 0x80 && kEscapes[c] != 0; }

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Whether any of eight bytes must be escaped: below 0x20 (top three bits
// clear), the quote or the backslash. The zero-byte test can flag a byte
// after a real hit, never without one.
bool needsEscape(std::uint64_t v) {
    const auto zeroBytes = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    return (zeroBytes(v & 0xE0E0E0E0E0E0E0E0ULL) | zeroBytes(v ^ (kOnes * '"')) | zeroBytes(v ^ (kOnes * '\\'))) != 0;
}

std::uint64_t load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Copies `text` to `out` when it needs no escape and is valid UTF-8; false
// otherwise, with `out` partly written. Writes nothing past out + size.
inline bool copyPlain(char* const out, std::string_view text) {
    const std::size_t n = text.size();
    const char* const in = text.data();
    // Bytes from 0x80 on are copied too, and the text is checked as UTF-8
    // once at the end: names in most languages then take this path.
    bool high = false;
#ifdef TARNWICK_SSE2
    if (n >= 16) {
        // Sixteen bytes at a time, the last sixteen overlapping the ones
        // before. Compared as signed numbers, bytes from 0x80 on are below
        // 0x20 too, so they are set apart by their sign.
        const __m128i space = _mm_set1_epi8(0x20);
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i zero = _mm_setzero_si128();
        __m128i highs = zero;
        const auto copyBlock = [&](std::size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
            const __m128i control = _mm_andnot_si128(_mm_cmplt_epi8(v, zero), _mm_cmplt_epi8(v, space));
            const __m128i special =
                _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
            if (_mm_movemask_epi8(special) != 0) return false;
            highs = _mm_or_si128(highs, v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), v);
            return true;
        };
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            if (!copyBlock(i)) return false;
        }
        if (i < n && !copyBlock(n - 16)) return false;
        high = _mm_movemask_epi8(highs) != 0;
    } else
#endif
    if (n >= 8) {
        // Eight bytes at a time, the last eight overlapping the ones before.
        std::uint64_t highs = 0;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            const std::uint64_t v = load8(in + i);
            if (needsEscape(v)) return false;
            highs |= v;
            std::memcpy(out + i, &v, 8);
        }
        if (i < n) {
            const std::uint64_t v = load8(in + n - 8);
            if (needsEscape(v)) return false;
            highs |= v;
            std::memcpy(out + n - 8, &v, 8);
        }
        high = (highs & kHighs) != 0;
    } else if (n >= 4) {
        // Two four-byte pieces, overlapping when there are fewer than eight.
        std::uint32_t low, top;
        std::memcpy(&low, in, 4);
        std::memcpy(&top, in + n - 4, 4);
        const std::uint64_t both = low | std::uint64_t{top} << 32;
        if (needsEscape(both)) return false;
        high = (both & kHighs) != 0;
        std::memcpy(out, &low, 4);
        std::memcpy(out + n - 4, &top, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(in[i]);
            if (needsEscape(c)) return false;
            high = high || c >= 0x80;
            out[i] = in[i];
        }
    }
    return !high || isValidUtf8(text);
}

}  // namespace

JsonWriter::JsonWriter(std::ostream& out) : out_(&out), buffer_(new char[kBufferBytes + kSlack]) {}

JsonWriter::JsonWriter(std::string& text, std::size_t levels)
    : text_(&text), buffer_(new char[kBufferBytes + kSlack]), filled_(levels, 1) {}

JsonWriter::~JsonWriter() {
    // A destructor may run while an exception unwinds, and must not throw;
    // writers whose output matters end with finish() or flushPart().
    try {
        flush();
    } catch (...) {
    }
}

void JsonWriter::keyText(std::string_view name) {
    nextLine();
    if (!putPlainString(name)) putString(name);
    char* const out = room(2);
    out[0] = ':';
    out[1] = ' ';
    used_ += 2;
    afterKey_ = true;
}

void JsonWriter::value(std::uint64_t number) {
    beginValue();
    constexpr std::size_t kMostDigits = 20;
    char* const out = room(kMostDigits);
    used_ += static_cast<std::size_t>(std::to_chars(out, out + kMostDigits, number).ptr - out);
}

void JsonWriter::null() {
    beginValue();
    put("null", 4);
}

void JsonWriter::finish() {
    put('\n');
    flush();
    if (out_ != nullptr) out_->flush();
}

void JsonWriter::deepLine(const char* start, std::size_t width) {
    put(start, static_cast<std::size_t>(kLine + 2 - start));
    putSpaces(width);
}

void JsonWriter::closeLine() {
    const std::size_t width = filled_.size() * kIndentStep;
    if (width > kMostSpaces) {
        put('\n');
        putSpaces(width);
        return;
    }
    // As in nextLine(): the line feed and indent in one copy of fixed size.
    std::memcpy(room(1 + width), kLine + 1, kLineBytes - 1);
    used_ += 1 + width;
}

void JsonWriter::putSpaces(std::size_t width) {
    for (; width > kMostSpaces; width -= kMostSpaces) put(kLine + 2, kMostSpaces);
    put(kLine + 2, width);
}

void JsonWriter::put(const char* data, std::size_t size) {
    if (size > kBufferBytes - used_) {
        flush();
        if (size > kBufferBytes) {
            write(data, size);
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, data, size);
    used_ += size;
}

bool JsonWriter::putPlainString(std::string_view text) {
    const std::size_t n = text.size();
    if (n > kBufferBytes / 2) return false;
    char* const out = room(n + 2);
    if (!copyPlain(out + 1, text)) return false;
    out[0] = '"';
    out[n + 1] = '"';
    used_ += n + 2;
    return true;
}

void JsonWriter::value(std::string_view text) {
    // An entry of an array, the usual case, in one piece: the line start
    // and the string take one look for room.
    const std::size_t n = text.size();
    if (!afterKey_ && !filled_.empty() && n <= kBufferBytes / 2) {
        const LineStart line = lineStart();
        if (line.width <= kMostSpaces) {
            char* const out = room(line.length + n + 2);
            std::memcpy(out, line.start, kLineBytes);
            if (copyPlain(out + line.length + 1, text)) {
                filled_.back() = 1;
                out[line.length] = '"';
                out[line.length + n + 1] = '"';
                used_ += line.length + n + 2;
                return;
            }
        }
    }
    beginValue();
    if (!putPlainString(text)) putString(text);
}

void JsonWriter::putString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    put('"');
    while (!text.empty()) {
        std::size_t plain = 0;
        while (plain < text.size() && isPlain(static_cast<unsigned char>(text[plain]))) ++plain;
        put(text.data(), plain);
        text.remove_prefix(plain);
        if (text.empty()) break;
        const auto c = static_cast<unsigned char>(text[0]);
        if (c < 0x80) {
            const char escape = kEscapes[c];
            if (escape == 'u') {
                const char code[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                put(code, sizeof code);
            } else {
                const char code[2] = {'\\', escape};
                put(code, sizeof code);
            }
            text.remove_prefix(1);
            continue;
        }
        const Utf8Sequence sequence = utf8SequenceAt(text);
        if (sequence.valid) put(text.data(), sequence.length);
        else put(kReplacement, 3);
        text.remove_prefix(sequence.length);
    }
    put('"');
}

void JsonWriter::write(const char* data, std::size_t size) {
    if (out_ != nullptr) out_->write(data, static_cast<std::streamsize>(size));
    else text_->append(data, size);
}

void JsonWriter::flush() {
    if (used_ == 0) return;
    write(buffer_.get(), used_);
    used_ = 0;
}

}  // namespace tarnwick::cli
