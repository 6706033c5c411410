#include "cleaning/address.h"

#include <re2/re2.h>

#include "core/text.h"

namespace tarnwick {

namespace {

constexpr char kAddressPattern[] =
    "^[a-z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?"
    "(?:\\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)*\\.[a-z]{2,24}$";

constexpr std::string_view kMailto = "mailto:";

const RE2& addressPattern() {
    // Compiled once per worker thread on first use. Latin-1 mode: the pattern
    // is pure ASCII, and any byte above 0x7F fails it either way.
    thread_local const RE2 pattern(kAddressPattern, [] {
        RE2::Options options;
        options.set_encoding(RE2::Options::EncodingLatin1);
        options.set_log_errors(false);
        return options;
    }());
    return pattern;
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
    return RE2::FullMatch(candidate, addressPattern());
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
