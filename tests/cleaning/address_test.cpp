#include "cleaning/address.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

TEST(CandidateAddress, Table) {
    const struct {
        std::string cell, trimmed, candidate;
    } cases[] = {
        {"", "", ""},
        {" \t\u00a0 ", "", ""},
        {"  Ana.Lima@Gmail.COM ", "Ana.Lima@Gmail.COM", "ana.lima@gmail.com"},
        {"MAILTO:ana@x.io", "MAILTO:ana@x.io", "ana@x.io"},
        {"mailto:mailto:ana@x.io", "mailto:mailto:ana@x.io", "mailto:ana@x.io"},  // removed once only
        {"ana@x.io mailto:", "ana@x.io mailto:", ""},                             // has a space
        {"<ana@x.io>", "<ana@x.io>", "ana@x.io"},
        {"< ana@x.io >", "< ana@x.io >", "ana@x.io"},
        {"Ana Lima <ana@x.io>", "Ana Lima <ana@x.io>", ""},
        {"Ana<ana@x.io>", "Ana<ana@x.io>", "anaana@x.io"},
        {"ana lima@x.io", "ana lima@x.io", ""},
        {"ana\tlima@x.io", "ana\tlima@x.io", "analima@x.io"},
        {"\"ana\"@x.io", "\"ana\"@x.io", "ana@x.io"},
        {"ana\u2003lima@x.io", "ana\u2003lima@x.io", "analima@x.io"},
        {"ana\u0085lima@x.io", "ana\u0085lima@x.io", "ana\u0085lima@x.io"},  // NEL is kept inside
        {"\u00c9lise@x.io", "\u00c9lise@x.io", "\u00e9lise@x.io"},
    };
    for (const auto& c : cases) {
        const Candidate got = candidateAddress(c.cell);
        EXPECT_EQ(got.trimmed, c.trimmed) << c.cell;
        if (!c.trimmed.empty()) {
            EXPECT_EQ(got.address, c.candidate) << c.cell;
        }
    }
}

TEST(WellFormed, Table) {
    const std::string label63(63, 'a');
    const std::string label64(64, 'a');
    const struct {
        std::string address;
        bool ok;
    } cases[] = {
        {"ana@example.com", true},
        {"a.b-c+tag@sub.example.co.uk", true},
        {"!#$%&'*+/=?^_`{|}~-@x.io", true},
        {".ana.@x.io", true},  // dots at the ends of the local part pass
        {"ana..lima@x.io", false},
        {"ana@x..io", false},
        {"ana@x.i", false},
        {"ana@x." + std::string(24, 'a'), true},
        {"ana@x." + std::string(25, 'a'), false},
        {"ana@x.c0m", false},
        {"ana@x.co-m", false},
        {"ana@" + label63 + ".io", true},
        {"ana@" + label64 + ".io", false},
        {"ana@-x.io", false},
        {"ana@x-.io", false},
        {"ana@localhost", false},
        {"ana@b@x.io", false},
        {"@x.io", false},
        {"", false},
        {"\u00e9lise@x.io", false},
        {"Ana@x.io", false},  // candidates are lower-case; the pattern is case-sensitive
        {std::string(1'000'000, 'a') + "@x.io", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isWellFormed(c.address), c.ok) << c.address.substr(0, 80);
}

TEST(SplitAddress, AtTheFirstAt) {
    EXPECT_EQ(localPartOf("a@b@c.io"), "a");
    EXPECT_EQ(domainOf("a@b@c.io"), "b@c.io");
    EXPECT_EQ(domainOf("no-at"), "");
}

TEST(DuplicateKey, Table) {
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"ana.lima@gmail.com", "analima@gmail.com", true},
        {"ana.lima@googlemail.com", "analima@gmail.com", true},
        {"ana+news@gmail.com", "ana@gmail.com", true},
        {"ana+news@x.io", "ana@x.io", true},  // tags are dropped at every domain
        {"ana.lima@x.io", "analima@x.io", false},
        {"ana@x.io", "ana@y.io", false},
    };
    for (const auto& c : cases) EXPECT_EQ(duplicateKey(c.a) == duplicateKey(c.b), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(duplicateKey("+tag@x.io"), "@x.io");
    EXPECT_EQ(duplicateKey("a.b+c.d@googlemail.com"), "ab@gmail.com");
}

}  // namespace
}  // namespace tarnwick
