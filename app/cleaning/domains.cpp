#include "cleaning/domains.h"

#include <unordered_map>
#include <unordered_set>

namespace tarnwick {

namespace {

const auto& typoMap() {
    static const std::unordered_map<std::string_view, std::string_view> map(kTypoDomains.begin(),
                                                                            kTypoDomains.end());
    return map;
}

const auto& disposableSet() {
    static const std::unordered_set<std::string_view> set(kDisposableDomains.begin(), kDisposableDomains.end());
    return set;
}

const auto& roleSet() {
    static const std::unordered_set<std::string_view> set(kRoleLocalParts.begin(), kRoleLocalParts.end());
    return set;
}

}  // namespace

std::optional<std::string_view> typoCorrection(std::string_view domain) {
    const auto it = typoMap().find(domain);
    if (it == typoMap().end()) return std::nullopt;
    return it->second;
}

bool isDisposableDomain(std::string_view domain) { return disposableSet().count(domain) > 0; }

std::string_view roleStem(std::string_view localPart) { return localPart.substr(0, localPart.find('+')); }

bool isRoleLocalPart(std::string_view localPart) { return roleSet().count(roleStem(localPart)) > 0; }

}  // namespace tarnwick
