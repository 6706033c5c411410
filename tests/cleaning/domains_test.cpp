/*
 * Pins the built-in domain and role tables and the lookups that read them. The first test guards
 * the data by size, uniqueness and shape, so adding or dropping an entry fails here until the
 * counts are changed with it. The other two feed single texts to the lookups and check near misses
 * as closely as matches.
 */
#include "cleaning/domains.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "cleaning/address.h"

namespace tarnwick {
namespace {

TEST(DomainTables, ShapeOfTheTables) {
    std::map<std::string_view, int> perProvider;
    std::set<std::string_view> keys;
    for (const auto& [wrong, right] : kTypoDomains) {
        ++perProvider[right];
        keys.insert(wrong);
        EXPECT_NE(wrong, right);
    }
    EXPECT_EQ(keys.size(), 20u);
    EXPECT_EQ(perProvider, (std::map<std::string_view, int>{
                               {"gmail.com", 7}, {"yahoo.com", 4}, {"hotmail.com", 4}, {"outlook.com", 3},
                               {"icloud.com", 2}}));
    // A corrected domain must not be a typo key itself, so one lookup gives the final answer.
    for (const auto& [wrong, right] : perProvider) EXPECT_FALSE(keys.count(wrong));
    EXPECT_TRUE(keys.count(kTypoExampleSwap));
    EXPECT_TRUE(keys.count(kTypoExampleTld));

    std::map<std::string, int> tlds;
    std::set<std::string_view> disposable(kDisposableDomains.begin(), kDisposableDomains.end());
    EXPECT_EQ(disposable.size(), 25u);
    for (std::string_view d : kDisposableDomains) {
        // With exactly one dot, the text after it is the whole ending: "mailinator.com" counts
        // under "com".
        EXPECT_EQ(std::count(d.begin(), d.end(), '.'), 1) << d;
        ++tlds[std::string(d.substr(d.find('.') + 1))];
    }
    EXPECT_EQ(tlds, (std::map<std::string, int>{{"com", 19}, {"email", 3}, {"org", 1}, {"cc", 1}, {"io", 1}}));
    EXPECT_EQ(std::set<std::string_view>(kRoleLocalParts.begin(), kRoleLocalParts.end()).size(), 27u);
}

TEST(DomainTables, WholeTextLookups) {
    EXPECT_EQ(typoCorrection("gmial.com"), "gmail.com");
    EXPECT_EQ(typoCorrection("hotmail.con"), "hotmail.com");
    EXPECT_FALSE(typoCorrection("mail.gmial.com"));
    EXPECT_FALSE(typoCorrection("gmail.com"));
    EXPECT_TRUE(isDisposableDomain("mailinator.com"));
    EXPECT_FALSE(isDisposableDomain("eu.mailinator.com"));
}

// A plus tag does not hide a role, so "info+events" counts like "info"; an added digit, dot,
// hyphen or capital makes a different name.
TEST(DomainTables, RoleStems) {
    const struct {
        std::string local;
        bool role;
    } cases[] = {
        {"info", true},       {"info+events", true}, {"sales+q3", true},  {"no-reply", true},
        {"noreply", true},    {"hr", true},          {"info2", false},    {"info.desk", false},
        {"sales-team", false}, {"salesperson", false}, {"i.n.f.o", false}, {"Info", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isRoleLocalPart(c.local), c.role) << c.local;
}

}  // namespace
}  // namespace tarnwick
