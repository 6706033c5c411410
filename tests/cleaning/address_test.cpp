/*
 * Pins down how a raw cell becomes an address and when two addresses count as one. Tables of cells
 * fix the cleaning of the text, the syntax rule, the split at the at sign and the key for
 * duplicates. The syntax checker is also run against an RE2 pattern on many generated texts, which
 * reaches combinations the table does not list. The tests share no state and can run in any order.
 */
#include "cleaning/address.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <random>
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
        // The prefix is looked for before anything is dropped.
        {"\"MAILTO:ana@x.io\"", "\"MAILTO:ana@x.io\"", "mailto:ana@x.io"},
        {"MailTo:<Ana@X.IO>", "MailTo:<Ana@X.IO>", "ana@x.io"},
        {"mailto", "mailto", "mailto"},
        {"ANA\v\f\r\n@X.IO", "ANA\v\f\r\n@X.IO", "ana@x.io"},
        {std::string("ana\0@x.io", 9), std::string("ana\0@x.io", 9), std::string("ana\0@x.io", 9)},
        {"ANA\u00a0B@X.IO", "ANA\u00a0B@X.IO", "anab@x.io"},
        {"MAILTO:\u00c9@X.IO", "MAILTO:\u00c9@X.IO", "\u00e9@x.io"},
    };
    for (const auto& c : cases) {
        const Candidate got = candidateAddress(c.cell);
        EXPECT_EQ(got.trimmed, c.trimmed) << c.cell;
        // The candidate is compared only where the trimmed text is not empty; for a blank cell its
        // value is left open.
        if (!c.trimmed.empty()) {
            EXPECT_EQ(got.address, c.candidate) << c.cell;
        }
    }
}

// The edges are tested from both sides: labels of 63 and 64 characters, top-level domains of 24
// and 25 letters. The local part has no upper length, so a million letters must pass, and without
// exhausting the stack.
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
    // Only the first 80 characters go into the message, or a failure on the longest address would
    // print a million.
    for (const auto& c : cases) EXPECT_EQ(isWellFormed(c.address), c.ok) << c.address.substr(0, 80);
}

// The rule as a regular expression, which is how it is usually written down;
// the checker must agree with it on any text whatever.
TEST(WellFormed, AgreesWithThePatternOnGeneratedTexts) {
    // Latin-1 makes RE2 treat each byte as one character, so a lone \xff is an ordinary byte that
    // does not match instead of broken UTF-8.
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    // A label is one letter or digit, or two of them with up to 61 characters between, so 1 + 61 +
    // 1 = 63 at most. The last part needs its own dot, which is why localhost fails.
    const RE2 pattern(
        "^[a-z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?"
        "(?:\\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)*\\.[a-z]{2,24}$",
        options);
    ASSERT_TRUE(pattern.ok());
    // The character class of the local part admits dots in a row, so the ban on ".." has to be a
    // separate test.
    const auto expected = [&](const std::string& s) {
        return !s.empty() && s.find("..") == std::string::npos && RE2::FullMatch(s, pattern);
    };
    // Texts built from pieces near the rule's edges: labels around 63, top
    // level domains around 2 and 24, every kind of byte next to "@" and ".".
    const std::string pieces[] = {"a", "z", "0", "9", "-", ".", "@", "+", "_", "A", "Z", "~", "!", "`", "{",
                                  " ", "\n", std::string(1, '\0'), "\xc3\xa9", "\xff", "com", "io", "x",
                                  std::string(61, 'b'), std::string(62, 'c'), std::string(23, 'd'),
                                  std::string(24, 'e'), "-x", "x-", "1a", "ab", "@x.io", ".co.uk"};
    // The seed is fixed and the standard defines this generator's output, so a failing text comes
    // up again on the next run. Taking remainders avoids the library distributions, whose results
    // differ between implementations.
    std::mt19937 random(20261217);
    std::size_t agreedTrue = 0;
    for (int n = 0; n < 200'000; ++n) {
        std::string s;
        // One to nine pieces. Few of them give short, often valid texts; many give labels past 63
        // and several at signs.
        const int count = 1 + static_cast<int>(random() % 9);
        for (int i = 0; i < count; ++i) s += pieces[random() % std::size(pieces)];
        const bool want = expected(s);
        agreedTrue += want ? 1 : 0;
        ASSERT_EQ(isWellFormed(s), want) << '"' << s << '"';
    }
    // The generator reaches the accepting side often enough to mean something.
    EXPECT_GT(agreedTrue, 1000U);
}

// A second at sign stays in the domain, and a text without one has an empty domain.
TEST(SplitAddress, AtTheFirstAt) {
    EXPECT_EQ(localPartOf("a@b@c.io"), "a");
    EXPECT_EQ(domainOf("a@b@c.io"), "b@c.io");
    EXPECT_EQ(domainOf("no-at"), "");
}

// The keys themselves matter only by being equal or not. Dots are ignored for Gmail alone, and
// googlemail.com is folded into gmail.com.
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
    // A local part that is nothing but a tag leaves an empty name, so such addresses at one domain
    // share a key.
    EXPECT_EQ(duplicateKey("+tag@x.io"), "@x.io");
    // The tag goes first, with its dot, then the dot in a.b, and last the domain is folded.
    EXPECT_EQ(duplicateKey("a.b+c.d@googlemail.com"), "ab@gmail.com");
}

}  // namespace
}  // namespace tarnwick
