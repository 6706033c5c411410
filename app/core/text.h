#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

// Characters removed at both ends of every cell: the ASCII controls TAB..CR,
// space, NEL, NBSP, the Unicode space separators, the line and paragraph
// separators and the byte-order mark.
bool isTrimSpace(char32_t c);

std::string_view trimViewSlow(std::string_view text);
// Removes trim-rule characters at both ends. The view points into `text`.
inline std::string_view trimView(std::string_view text) {
    // Most cells start and end with a plain printable ASCII character.
    if (!text.empty()) {
        const auto first = static_cast<unsigned char>(text.front());
        const auto last = static_cast<unsigned char>(text.back());
        if (first > 0x20 && first < 0x80 && last > 0x20 && last < 0x80) return text;
    }
    return trimViewSlow(text);
}
inline std::string trim(std::string_view text) { return std::string(trimView(text)); }
inline bool isBlank(std::string_view text) { return trimView(text).empty(); }

// Full Unicode lower-casing of UTF-8 text (ASCII takes a fast path).
std::string toLower(std::string_view text);
// The same, appended to `out`.
void appendLower(std::string_view text, std::string& out);

// Lower-cases, then keeps only the letters a-z and digits 0-9.
std::string matchKey(std::string_view text);

// Decodes one code point of well-formed UTF-8 at `pos`, advancing `pos`.
char32_t nextCodePoint(std::string_view text, std::size_t& pos);
void appendUtf8(std::string& out, char32_t c);

// Strict RFC 3629 check: no overlongs, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);
// The length of the longest start of `bytes` that is valid UTF-8 and ends
// with a whole sequence.
std::size_t validUtf8Prefix(std::string_view bytes);

// The UTF-8 sequence that starts `bytes` (not empty): a whole valid
// character, or its maximal ill-formed start (a bad lead byte alone, or a
// lead byte with the continuation bytes that still fit it), which `cut`
// says ran into the end of `bytes`.
struct Utf8Sequence {
    std::size_t length;
    bool valid;
    bool cut;
};
Utf8Sequence utf8SequenceAt(std::string_view bytes);

// Appends `bytes` to `out` as UTF-8, each maximal ill-formed subsequence
// replaced with U+FFFD (the same choice a JSON library's replacing writer
// makes). With `more`, a sequence cut off at the end is left unread for the
// next piece; the return value is how many bytes that is.
std::size_t appendRepairedUtf8(std::string_view bytes, std::string& out, bool more = false);

}  // namespace tarnwick
