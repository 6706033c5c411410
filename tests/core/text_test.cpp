#include "core/text.h"

#include <string>

#include "core/text_grid.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(Trim, RemovesEveryTrimCharacterAtBothEndsOnly) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"  a b  ", "a b"},
        {"\t\n\v\f\ra\r\n", "a"},
        {"\u00a0\u2003x\u3000\ufeff", "x"},
        {"\u0085\u1680\u2028\u2029\u202f\u205fy\u200a", "y"},
        {"\u200bz", "\u200bz"},  // zero-width space is not white space here
        {" \u00a0 ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
}

TEST(LowerCase, FullUnicodeMapping) {
    EXPECT_EQ(toLower("ÄBC É"), "äbc é");
    EXPECT_EQ(toLower("\u0130"), "i\u0307");  // capital I with dot above
    EXPECT_EQ(toLower("\u212a"), "k");        // Kelvin sign
    EXPECT_EQ(matchKey("E-mail Address"), "emailaddress");
    EXPECT_EQ(matchKey("email_address"), "emailaddress");
    EXPECT_EQ(matchKey("--!"), "");
}

TEST(Utf8, StrictValidation) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain ascii text long enough for the word loop", true},
        {"caf\xc3\xa9", true},
        {"\xf0\x9f\x98\x80", true},
        {"caf\xe9", false},          // Latin-1 byte
        {"\xc0\xaf", false},         // overlong
        {"\xed\xa0\x80", false},     // surrogate
        {"\xf4\x90\x80\x80", false}, // above U+10FFFF
        {"\xe2\x82", false},         // truncated
        {"abcdefgh\xe2\x82", false}, // truncated after the fast path
    };
    for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

// A cell inside an earlier cell of its row shares that cell's bytes; equal
// text elsewhere, an empty cell and rows after it are stored as before.
TEST(TextGrid, CellInsideAnEarlierCellSharesItsBytes) {
    TextGrid grid(4);
    std::string address = "ann@example.com";
    const std::string_view domain = std::string_view(address).substr(4);
    const std::string name = "example.com";  // same text, its own bytes
    grid.appendRow({address, name, domain, ""});
    EXPECT_EQ(grid.textBytes(), address.size() + name.size());
    address = "bob@mail.example.org";  // the source changes after the row
    grid.appendRow({"x", address, std::string_view(address).substr(0, 3), std::string_view(address).substr(4)});
    EXPECT_EQ(grid.textBytes(), 15u + 11u + 1u + 20u);
    const struct {
        std::size_t row, column;
        std::string_view text;
    } cells[] = {
        {0, 0, "ann@example.com"}, {0, 1, "example.com"}, {0, 2, "example.com"}, {0, 3, ""},
        {1, 0, "x"},               {1, 1, "bob@mail.example.org"}, {1, 2, "bob"}, {1, 3, "mail.example.org"},
    };
    for (const auto& c : cells) EXPECT_EQ(grid.cell(c.row, c.column), c.text) << c.row << "," << c.column;
}

}  // namespace
}  // namespace tarnwick
