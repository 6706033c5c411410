#include "cleaning/domains.h"

#include <array>
#include <cstdint>

namespace tarnwick {

namespace {

// A fixed set of short texts, looked up for every row of a list: open
// addressing over a table many times larger than the set, with a hash cheap
// enough for a domain, so a lookup is one or two probes.
template <std::size_t N>
class TextSet {
public:
    constexpr explicit TextSet(const std::array<std::string_view, N>& texts) {
        for (std::size_t i = 0; i < N; ++i) {
            std::size_t slot = hash(texts[i]) & kMask;
            while (slots_[slot] != 0) slot = (slot + 1) & kMask;
            slots_[slot] = static_cast<std::uint8_t>(i + 1);
        }
    }

    // The position of `text` in the array the set was made from, or -1.
    int find(std::string_view text, const std::array<std::string_view, N>& texts) const {
        for (std::size_t slot = hash(text) & kMask;; slot = (slot + 1) & kMask) {
            const std::uint8_t entry = slots_[slot];
            if (entry == 0) return -1;
            if (texts[entry - 1] == text) return entry - 1;
        }
    }

private:
    static constexpr std::size_t kSlots = 256;
    static constexpr std::size_t kMask = kSlots - 1;
    static_assert(N < kSlots / 4, "the set stays sparse, so probes stay short");

    // FNV-1a.
    static constexpr std::uint32_t hash(std::string_view text) {
        std::uint32_t h = 2'166'136'261U;
        for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16'777'619U;
        return h;
    }

    std::array<std::uint8_t, kSlots> slots_{};
};

constexpr std::array<std::string_view, kTypoDomains.size()> typoKeys() {
    std::array<std::string_view, kTypoDomains.size()> keys{};
    for (std::size_t i = 0; i < kTypoDomains.size(); ++i) keys[i] = kTypoDomains[i].first;
    return keys;
}

constexpr auto kTypoKeys = typoKeys();
constexpr TextSet<kTypoKeys.size()> kTypoSet(kTypoKeys);
constexpr TextSet<kDisposableDomains.size()> kDisposableSet(kDisposableDomains);
constexpr TextSet<kRoleLocalParts.size()> kRoleSet(kRoleLocalParts);

}  // namespace

std::optional<std::string_view> typoCorrection(std::string_view domain) {
    const int at = kTypoSet.find(domain, kTypoKeys);
    if (at < 0) return std::nullopt;
    return kTypoDomains[static_cast<std::size_t>(at)].second;
}

bool isDisposableDomain(std::string_view domain) { return kDisposableSet.find(domain, kDisposableDomains) >= 0; }

std::string_view roleStem(std::string_view localPart) { return localPart.substr(0, localPart.find('+')); }

bool isRoleLocalPart(std::string_view localPart) { return kRoleSet.find(roleStem(localPart), kRoleLocalParts) >= 0; }

}  // namespace tarnwick
