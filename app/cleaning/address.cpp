#include "cleaning/address.h"

#include <array>
#include <cstdint>

#include "core/text.h"

namespace tarnwick {

namespace {

constexpr std::string_view kMailto = "mailto:";

// What each byte may be in a well-formed address. The rule is the anchored
// pattern
//   [a-z0-9.!#$%&'*+/=?^_`{|}~-]+ @ LABEL (\. LABEL)* \. [a-z]{2,24}
// where a LABEL is one to 63 of [a-z0-9-] that neither starts nor ends with
// "-". It is checked by hand rather than by a regular expression engine: a
// match call cost more than the rest of a row's cleaning together, and every
// part of the pattern splits at a byte that no other part admits ("@", "."),
// so a single left-to-right pass decides it.
enum ByteClass : std::uint8_t { kLocal = 1, kLetter = 2, kDigit = 4, kHyphen = 8 };

constexpr std::array<std::uint8_t, 256> byteClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (char c = 'a'; c <= 'z'; ++c) classes[static_cast<unsigned char>(c)] = kLocal | kLetter;
    for (char c = '0'; c <= '9'; ++c) classes[static_cast<unsigned char>(c)] = kLocal | kDigit;
    for (char c : std::string_view(".!#$%&'*+/=?^_`{|}~")) classes[static_cast<unsigned char>(c)] = kLocal;
    classes['-'] = kLocal | kHyphen;
    return classes;
}

constexpr std::array<std::uint8_t, 256> kByteClasses = byteClasses();

std::uint8_t classOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

bool isDomainLabel(std::string_view label) {
    if (label.empty() || label.size() > 63) return false;
    if ((classOf(label.front()) & (kLetter | kDigit)) == 0 || (classOf(label.back()) & (kLetter | kDigit)) == 0) {
        return false;
    }
    for (const char c : label) {
        if ((classOf(c) & (kLetter | kDigit | kHyphen)) == 0) return false;
    }
    return true;
}

bool isTopLevelDomain(std::string_view tld) {
    if (tld.size() < 2 || tld.size() > 24) return false;
    for (const char c : tld) {
        if ((classOf(c) & kLetter) == 0) return false;
    }
    return true;
}

// ASCII lower case, and the characters a candidate drops: "<", ">", the
// double quote and the ASCII trim characters (TAB to CR, space).
constexpr std::array<char, 128> asciiCandidateBytes() {
    std::array<char, 128> bytes{};
    for (int b = 0; b < 128; ++b) bytes[static_cast<std::size_t>(b)] = static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    for (char c : std::string_view("<>\" \t\n\v\f\r")) bytes[static_cast<unsigned char>(c)] = 0;
    return bytes;
}

constexpr std::array<char, 128> kAsciiCandidateBytes = asciiCandidateBytes();

// The candidate of an all-ASCII text in one pass; false, with `out`
// unspecified, when the text holds other bytes. NUL is not kept by this table
// (it marks a dropped byte), so a text with NUL takes the general path too.
bool asciiCandidate(std::string_view text, std::string& out) {
    out.resize(text.size());
    std::size_t pos = 0;
    if (text.size() >= kMailto.size()) {
        bool mailto = true;
        for (std::size_t i = 0; i < kMailto.size() && mailto; ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            mailto = b < 0x80 && kAsciiCandidateBytes[b] == kMailto[i];
        }
        if (mailto) pos = kMailto.size();
    }
    char* const begin = out.data();
    char* kept = begin;
    for (; pos < text.size(); ++pos) {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b >= 0x80 || b == 0) return false;
        const char c = kAsciiCandidateBytes[b];
        *kept = c;
        kept += c != 0;
    }
    out.resize(static_cast<std::size_t>(kept - begin));
    return true;
}

}  // namespace

Candidate candidateAddress(std::string_view cell) {
    Candidate result;
    candidateAddress(cell, result);
    return result;
}

void candidateAddress(std::string_view cell, Candidate& result) {
    std::string& out = result.address;
    out.clear();
    result.trimmed = trimView(cell);
    if (result.trimmed.empty()) return;
    if (result.trimmed.find(' ') != std::string_view::npos && result.trimmed.front() != '<') return;

    if (asciiCandidate(result.trimmed, out)) return;
    out.clear();

    // Lower-cased first, then reduced in place: what is kept never runs ahead
    // of what is read.
    appendLower(result.trimmed, out);
    std::size_t pos = out.compare(0, kMailto.size(), kMailto) == 0 ? kMailto.size() : 0;
    std::size_t kept = 0;
    while (pos < out.size()) {
        const auto b = static_cast<unsigned char>(out[pos]);
        if (b < 0x80) {
            ++pos;
            // The ASCII trim characters are TAB to CR and the space.
            const bool space = b == ' ' || (b >= 0x09 && b <= 0x0D);
            if (b == '<' || b == '>' || b == '"' || space) continue;
            out[kept++] = static_cast<char>(b);
            continue;
        }
        const std::size_t start = pos;
        const char32_t c = nextCodePoint(out, pos);
        // NEL is kept here although the trim rule removes it at the ends.
        if (c != 0x85 && isTrimSpace(c)) continue;
        for (std::size_t i = start; i < pos; ++i) out[kept++] = out[i];
    }
    out.resize(kept);
}

bool isWellFormed(std::string_view candidate) {
    if (candidate.empty() || candidate.find("..") != std::string_view::npos) return false;
    std::size_t at = 0;
    while (at < candidate.size() && (classOf(candidate[at]) & kLocal) != 0) ++at;
    if (at == 0 || at == candidate.size() || candidate[at] != '@') return false;
    std::string_view domain = candidate.substr(at + 1);
    const std::size_t lastDot = domain.rfind('.');
    if (lastDot == std::string_view::npos || !isTopLevelDomain(domain.substr(lastDot + 1))) return false;
    domain = domain.substr(0, lastDot);
    while (true) {
        const std::size_t dot = domain.find('.');
        if (!isDomainLabel(domain.substr(0, dot))) return false;
        if (dot == std::string_view::npos) return true;
        domain = domain.substr(dot + 1);
    }
}

std::string_view localPartOf(std::string_view address) {
    return address.substr(0, address.find('@'));
}

std::string_view domainOf(std::string_view address) {
    const std::size_t at = address.find('@');
    return at == std::string_view::npos ? std::string_view() : address.substr(at + 1);
}

std::string duplicateKey(std::string_view candidate) {
    std::string key;
    duplicateKey(candidate, key);
    return key;
}

void duplicateKey(std::string_view candidate, std::string& key) {
    std::string_view local = localPartOf(candidate);
    std::string_view domain = domainOf(candidate);
    if (domain == kGmailAliasDomain) domain = kGmailDomain;
    local = local.substr(0, local.find('+'));
    key.clear();
    if (domain == kGmailDomain) {
        for (char c : local) {
            if (c != '.') key.push_back(c);
        }
    } else {
        key.append(local);
    }
    key.push_back('@');
    key.append(domain);
}

}  // namespace tarnwick
