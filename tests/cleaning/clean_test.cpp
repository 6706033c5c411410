/*
 * Runs the contact cleaner from CSV text to its finished result and compares the metrics, summary,
 * findings and tables. Small helpers build the input and flatten the result, so most tests are a
 * list in and the expected rows out. A row is either kept in the first table or listed in the
 * second with one reason; a third table appears only when domain typos were corrected. One test
 * splits the same list into blocks of many sizes and demands the same result each time.
 */
#include "cleaning/clean.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "cleaning/cleaning_tool.h"
#include "import/intake.h"

namespace tarnwick {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Goes through the real import reader, so the tests see column keys, short rows and missing cells
// just as a run does. The cleaner looks for its table under the key "list".
InputMap listOf(const std::string& csv) {
    return {{"list", std::make_shared<const ParsedTable>(readTable(csv, "list.csv"))}};
}

// The first two values name columns of the list, the other two are the choices the cleaner acts
// on. The defaults correct typos and take role addresses out.
OptionValues options(const std::string& typos = "Fix them", const std::string& roles = "Flag them") {
    return {{"email", "email"}, {"name", "name"}, {"typos", typos}, {"roles", roles}};
}

Rows rowsOf(const ResultTable& t) {
    Rows out;
    for (std::size_t r = 0; r < t.rows.rows(); ++r) out.push_back(t.rows.rowCopy(r));
    return out;
}

// The order is fixed, and the tests index it: rows, clean, removed, typos corrected, list health.
std::vector<std::string> metricValues(const RunOutcome& o) {
    std::vector<std::string> out;
    for (const auto& m : o.metrics) out.push_back(m.value);
    return out;
}

// The figures must agree with each other: 8 clean and 6 removed make 14, the reasons 1 + 1 + 1 + 2
// + 1 make 6, and 8 of 14 is 57.1%.
TEST(CleanContacts, TheSampleWithDefaults) {
    const ToolSpec& tool = cleaningTool();
    const InputMap inputs{{"list", std::make_shared<const ParsedTable>(
                                       readTable(tool.inputs[0].sampleCsv, "sample-list.csv"))}};
    const RunOutcome o = tool.run(inputs, options());

    EXPECT_EQ(metricValues(o), (std::vector<std::string>{"14", "8", "6", "2", "57.1%"}));
    EXPECT_EQ(o.metrics[4].tone, Tone::warn);
    EXPECT_EQ(o.metrics[2].tone, Tone::warn);
    EXPECT_EQ(o.summary,
              "8 of 14 rows are clean, unique addresses ready to import. 6 were removed: 1 invalid, 1 disposable, "
              "1 duplicates, 2 role addresses, 1 empty. Checks are offline: syntax, known typos, disposable domains "
              "and duplicates. It does not contact mail servers, so a well-formed address can still bounce.");
    ASSERT_EQ(o.findings.size(), 6u);
    EXPECT_EQ(o.findings[2], (Finding{Severity::medium, "Domain typos",
                                      "2 addresses had a misspelt domain (gmial.com, hotmail.con) and were corrected."}));
    ASSERT_EQ(o.tables.size(), 3u);
    // The first column is the row as a spreadsheet shows it, with the header as row 1, so the data
    // row with index 2 appears as 4. The e-mail cell is shown as it was typed, not in its cleaned
    // form.
    EXPECT_EQ(rowsOf(o.tables[1]), (Rows{{"4", "A. Lima", "Ana.Lima@Gmail.COM", "Duplicate of row 2"},
                                         {"5", "Sales Team", "sales@brightlane.com", "Role address (shared inbox)"},
                                         {"7", "Dev Patel", "dev patel@fieldworks.net", "Not a valid email address"},
                                         {"8", "Test User", "test123@mailinator.com", "Disposable (temporary) address"},
                                         {"12", "Office", "info@haddad.co.uk", "Role address (shared inbox)"},
                                         {"15", "Address missing", "", "No email"}}));
    // Runs parallel to the removed rows: low for duplicates and empty cells, medium for role
    // addresses, high for invalid and disposable ones.
    EXPECT_EQ(*o.tables[1].rowSeverities, (std::vector<Severity>{Severity::low, Severity::medium, Severity::high,
                                                                 Severity::high, Severity::medium, Severity::low}));
    // Old and corrected address side by side. These rows also stay in the clean list, since a
    // correction is not a removal.
    EXPECT_EQ(rowsOf(o.tables[2]), (Rows{{"6", "Chloe Martin", "chloe.martin@gmial.com", "chloe.martin@gmail.com"},
                                         {"11", "Grace Kim", "grace.kim@hotmail.con", "grace.kim@hotmail.com"}}));
    EXPECT_EQ(o.tables[0].rows.rowCopy(0), (std::vector<std::string>{"ana.lima@gmail.com", "Ana Lima", "gmail.com", ""}));
    // The tag is kept in the address that is handed on; it is dropped only in the key that finds
    // duplicates.
    EXPECT_EQ(o.tables[0].rows.rowCopy(6),
              (std::vector<std::string>{"hannah.ross+news@gmail.com", "Hannah Ross", "gmail.com", ""}));
}

// The clean list and the removed rows name the row of the list each row
// came from, in the table the run read; the typo table does not.
TEST(CleanContacts, RowsKeepTheirPlaceInTheList) {
    const ToolSpec& tool = cleaningTool();
    const auto list = std::make_shared<const ParsedTable>(readTable(tool.inputs[0].sampleCsv, "sample-list.csv"));
    const RunOutcome o = tool.run({{"list", list}}, options());
    ASSERT_EQ(o.tables.size(), 3U);
    const RowSource& clean = *o.tables[0].source;
    const RowSource& removed = *o.tables[1].source;
    // Compares pointers, not contents: the source must refer to the very table the run was given,
    // not to a copy.
    EXPECT_EQ(clean.table, list);
    EXPECT_EQ(removed.table, list);
    // Indexes count data rows from 0, so 2 here is the row shown as 4. Together the two lists hold
    // each index from 0 to 13 exactly once, both in ascending order.
    EXPECT_EQ(clean.rows, (std::vector<std::uint32_t>{0, 1, 4, 7, 8, 9, 11, 12}));
    EXPECT_EQ(removed.rows, (std::vector<std::uint32_t>{2, 3, 5, 6, 10, 13}));
    // The address stands in for the e-mail cell; the note and the reason follow the row.
    ASSERT_EQ(clean.replaced.size(), 1U);
    EXPECT_EQ(clean.replaced[0].inputColumn, 1U);
    EXPECT_EQ(clean.replaced[0].resultColumn, 0U);
    EXPECT_EQ(clean.appended, (std::vector<std::size_t>{3}));
    // The removed table shows the cell as typed, so no input column is replaced by a cleaned one.
    EXPECT_TRUE(removed.replaced.empty());
    EXPECT_EQ(removed.appended, (std::vector<std::size_t>{3}));
    EXPECT_FALSE(o.tables[2].source.has_value());

    // An e-mail column the table lacks: every row removed, nothing to replace.
    OptionValues wrong = options();
    wrong["email"] = "nope";
    const RunOutcome w = tool.run({{"list", list}}, wrong);
    // Even a clean table without rows must have a source, or this dereference would be undefined.
    EXPECT_TRUE(w.tables[0].source->replaced.empty());
    EXPECT_EQ(w.tables[1].source->rows.size(), 14U);
}

TEST(CleanContacts, NoDataRows) {
    // A table with no rows cannot come from intake, but the run must still be sound.
    ParsedTable empty;
    // Headers, keys and grid width are filled in by hand and have to agree, here on one column.
    empty.headers = {"email"};
    empty.columnKeys = {"email"};
    empty.cells = TextGrid(1);
    const RunOutcome o = cleanContacts({{"list", std::make_shared<const ParsedTable>(empty)}}, options());
    // With no rows there is no share to work out, so a dash stands where 0 / 0 would be.
    EXPECT_EQ(metricValues(o), (std::vector<std::string>{"0", "0", "0", "0", "\u2014"}));
    // Nothing removed counts as good, while a health that cannot be worked out still warns.
    EXPECT_EQ(o.metrics[2].tone, Tone::good);
    EXPECT_EQ(o.metrics[4].tone, Tone::warn);
    EXPECT_TRUE(o.findings.empty());
    EXPECT_EQ(o.tables.size(), 2u);
    EXPECT_EQ(o.summary.substr(0, 110),
              "0 of 0 rows are clean, unique addresses ready to import. 0 were removed: 0 invalid, 0 disposable, 0 "
              "duplicates");
    // The count of empty rows is mentioned only when there are some; the other four reasons are
    // listed even at 0.
    EXPECT_NE(o.summary.find("duplicates, 0 role addresses. Checks"), std::string::npos);
}

TEST(CleanContacts, Preconditions) {
    // The inner catch checks the message and throws again, because EXPECT_THROW sees only the
    // type. Without the second throw the outer check would fail.
    EXPECT_THROW(
        try { cleanContacts({}, options()); } catch (const ToolError& e) {
            EXPECT_STREQ(e.what(), "Add the contact list first.");
            throw;
        },
        ToolError);
    OptionValues noEmail = options();
    noEmail["email"] = "";
    EXPECT_THROW(
        try { cleanContacts(listOf("email\na@b.io\n"), noEmail); } catch (const ToolError& e) {
            EXPECT_STREQ(e.what(), "Choose the email column.");
            throw;
        },
        ToolError);
    // An option that was not given at all must be refused too; here only the type of the error is
    // checked.
    noEmail.erase("email");
    EXPECT_THROW(cleanContacts(listOf("email\na@b.io\n"), noEmail), ToolError);
}

TEST(CleanContacts, DuplicatesAndGmailRules) {
    const RunOutcome o = cleanContacts(listOf("name,email\nA,ana@x.io\nB,ANA@x.io\nC,ana@X.io\n"
                                              "D,j.doe+a@gmail.com\nE,JDoe@googlemail.com\n"
                                              "F,j.doe@y.io\nG,jdoe@y.io\n"),
                                       options());
    EXPECT_EQ(rowsOf(o.tables[1]), (Rows{{"3", "B", "ANA@x.io", "Duplicate of row 2"},
                                         {"4", "C", "ana@X.io", "Duplicate of row 2"},
                                         {"6", "E", "JDoe@googlemail.com", "Duplicate of row 5"}}));
    EXPECT_EQ(o.tables[0].rows.rows(), 4u);
}

TEST(CleanContacts, RoleAddressesInBothModes) {
    const std::string csv = "name,email\nA,info@x.io\nB,info+x@x.io\nC,bob@x.io\n";
    const RunOutcome flag = cleanContacts(listOf(csv), options("Fix them", "Flag them"));
    // Without its tag B has the same key as A. A row removed as a role address still holds its
    // key, so B is a duplicate and the summary counts one role address, not two.
    EXPECT_EQ(rowsOf(flag.tables[1]), (Rows{{"2", "A", "info@x.io", "Role address (shared inbox)"},
                                            {"3", "B", "info+x@x.io", "Duplicate of row 2"}}));
    EXPECT_NE(flag.summary.find(", 1 role addresses."), std::string::npos);

    const RunOutcome keep = cleanContacts(listOf(csv), options("Fix them", "Keep them"));
    // When role addresses are kept, the clean list marks them in its last column. B is gone here
    // as well, as a duplicate.
    EXPECT_EQ(rowsOf(keep.tables[0]), (Rows{{"info@x.io", "A", "x.io", "Role address"}, {"bob@x.io", "C", "x.io", ""}}));
    EXPECT_EQ(keep.findings[0].title, "Role addresses");
    // Only the leading count is compared, which leaves the wording of the finding free to change.
    EXPECT_EQ(keep.findings[0].detail.substr(0, 2), "1 ");
    EXPECT_EQ(keep.summary.find("role addresses"), std::string::npos);
}

TEST(CleanContacts, TyposInBothModes) {
    const std::string csv = "name,email\nA,ana@gmail.com\nB,Ana@GMIAL.com\nC,bad..x@yahoo.con\nD,x@mail.gmial.com\n";
    const RunOutcome fix = cleanContacts(listOf(csv), options("Fix them"));
    // Counts corrections, not surviving rows: both corrected rows are removed further on and still
    // count.
    EXPECT_EQ(fix.metrics[3].value, "2");
    EXPECT_EQ(rowsOf(fix.tables[2]), (Rows{{"3", "B", "Ana@GMIAL.com", "ana@gmail.com"},
                                           {"4", "C", "bad..x@yahoo.con", "bad..x@yahoo.com"}}));
    // Corrected, then removed as a duplicate and as malformed.
    EXPECT_EQ(rowsOf(fix.tables[1]), (Rows{{"3", "B", "Ana@GMIAL.com", "Duplicate of row 2"},
                                           {"4", "C", "bad..x@yahoo.con", "Not a valid email address"}}));
    EXPECT_EQ(fix.tables[0].rows.rowCopy(1)[0], "x@mail.gmial.com");  // a subdomain in front is no typo

    const RunOutcome remove = cleanContacts(listOf(csv), options("Remove them"));
    // Removing a typo corrects nothing, so the metric stays at 0 and the third table is left out.
    EXPECT_EQ(remove.metrics[3].value, "0");
    ASSERT_EQ(remove.tables.size(), 2u);
    EXPECT_EQ(rowsOf(remove.tables[1]),
              (Rows{{"3", "B", "Ana@GMIAL.com", "Domain typo (did you mean gmail.com?)"},
                    {"4", "C", "bad..x@yahoo.con", "Domain typo (did you mean yahoo.com?)"}}));
    EXPECT_EQ(remove.findings.back(), (Finding{Severity::medium, "Domain typos", "2 addresses have a misspelt domain."}));
    // Typo removals are part of the total of 2 but have no count of their own in this sentence;
    // the finding above reports them.
    EXPECT_NE(remove.summary.find("2 were removed: 0 invalid, 0 disposable, 0 duplicates, 0 role addresses. "),
              std::string::npos);
}

TEST(CleanContacts, MissingCellsAndColumns) {
    // The row ends after the name. Its missing e-mail cell is read as empty, and the row is
    // removed instead of stopping the run.
    const RunOutcome o = cleanContacts(listOf("name,email\nAna\n"), options());
    EXPECT_EQ(rowsOf(o.tables[1]), (Rows{{"2", "Ana", "", "No email"}}));
    OptionValues wrong = options();
    wrong["email"] = "nope";
    wrong["name"] = "nope";
    const RunOutcome w = cleanContacts(listOf("name,email\nAna,a@x.io\n"), wrong);
    // Columns the list does not have read as empty cells, so the name is blank and the row has no
    // e-mail, although its address is valid.
    EXPECT_EQ(rowsOf(w.tables[1]), (Rows{{"2", "", "", "No email"}}));
    EXPECT_NE(w.summary.find(", 1 empty. Checks"), std::string::npos);
}

// Rows are checked in blocks, some on a second thread, and collected in
// order: duplicates across blocks, every kind of row at every place of a
// block, and both option modes give what one block gives.
TEST(CleanContacts, TheSameWhateverTheBlocks) {
    // 700 rows are enough for many blocks at the small sizes, with duplicates whose first row lies
    // in an earlier block.
    std::string csv = "email,name\n";
    // Ten kinds in turn: plain, two Gmail spellings, empty, malformed, disposable, role, typo,
    // plain again, role in capitals. The percent sign stands for the number of the group of ten.
    const char* const kinds[] = {"user%@x.io", "User.%@Gmail.com", "user%+tag@gmail.com", "", "bad%@@x.io",
                                 "u%@mailinator.com", "info@x%.io", "u%@gmial.com", "u%@x.io", "Sales@x%.io"};
    for (int r = 0; r < 700; ++r) {
        // Every 37th row repeats the row 36 before it, across block borders;
        // the two Gmail spellings of each group of ten are one address.
        const int like = r % 37 == 36 ? r - 36 : r;
        std::string address = kinds[like % 10];
        // The empty kind has no percent sign, and replacing at npos would throw.
        if (const auto at = address.find('%'); at != std::string::npos) address.replace(at, 1, std::to_string(like / 10));
        // The name takes r and not like, so it stays unique even where the address repeats. The
        // check of the row sources depends on that.
        csv += address + ",Name " + std::to_string(r) + "\n";
    }
    const InputMap in = listOf(csv);
    // Flattens a whole result into lines of text, so a single comparison covers it all and a
    // failure shows the line that differs.
    const auto outline = [](const RunOutcome& o) {
        std::vector<std::string> lines = metricValues(o);
        lines.push_back(o.summary);
        for (const auto& f : o.findings) lines.push_back(f.title + ": " + f.detail);
        for (const auto& t : o.tables) {
            lines.push_back(t.title);
            for (const auto& row : rowsOf(t)) {
                std::string line;
                for (const auto& cell : row) line += cell + "|";
                lines.push_back(line);
            }
            // Not every table has severities, so they are added only where present, as numbers
            // after the rows.
            if (t.rowSeverities) {
                for (Severity s : *t.rowSeverities) lines.push_back(std::to_string(static_cast<int>(s)));
            }
            // Each row's name tells which row of the list it came from.
            if (t.source) {
                // Only tables with a source come here, and these have the name in column 1. It
                // must match the row index the source gives for the same position.
                for (std::size_t r = 0; r < t.rows.rows(); ++r) {
                    EXPECT_EQ(t.rows.cell(r, 1), "Name " + std::to_string(t.source->rows.at(r))) << t.title;
                }
                EXPECT_EQ(t.source->rows.size(), t.rows.rows());
            }
        }
        return lines;
    };
    // Two runs take both choices of each option; the four combinations are not all tried.
    for (const auto& [typos, roles] : {std::pair{"Fix them", "Flag them"}, std::pair{"Remove them", "Keep them"}}) {
        // 1000 is more than the 700 rows, so everything falls into one block, and this result is
        // the reference for the rest.
        const auto whole = outline(cleanContactsInBlocks(in, options(typos, roles), 1000));
        // Each row ends up in the clean or the removed table and gives a line, so fewer lines
        // would mean the comparison below proves little.
        ASSERT_GT(whole.size(), 700U);
        // 1 gives every row its own block, 7 divides 700 evenly, 64 leaves 60 rows over and 699
        // leaves one. 0 and SIZE_MAX must work too, without an endless loop, a division by zero or
        // an overflow.
        for (const std::size_t rowsPerBlock : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                                                std::size_t{7}, std::size_t{64}, std::size_t{699}, SIZE_MAX}) {
            EXPECT_EQ(outline(cleanContactsInBlocks(in, options(typos, roles), rowsPerBlock)), whole)
                << rowsPerBlock << " rows per block, " << typos << ", " << roles;
        }
    }
}

// 1 of 16 is exactly 6.25% and must give 6.3%, so halves go up; rounding to even would give 6.2%.
TEST(ListHealth, RoundingAndTone) {
    const struct {
        std::size_t clean, rows;
        const char* text;
    } cases[] = {{9, 10, "90.0%"}, {8, 9, "88.9%"}, {10, 10, "100.0%"}, {1, 3, "33.3%"}, {2, 3, "66.7%"},
                 {1, 8, "12.5%"}, {1, 16, "6.3%"}, {0, 5, "0.0%"}, {0, 0, "\u2014"}};
    for (const auto& c : cases) EXPECT_EQ(listHealth(c.clean, c.rows), c.text) << c.clean << "/" << c.rows;

    std::string csv = "email\n";
    for (int i = 0; i < 9; ++i) csv += "u" + std::to_string(i) + "@x.io\n";
    // Nine good rows and a bad one make 90.0%, which is still good. Only the e-mail column is
    // given, so the other options may be left out.
    const RunOutcome good = cleanContacts(listOf(csv + "bad\n"), {{"email", "email"}});
    EXPECT_EQ(good.metrics[4].value, "90.0%");
    EXPECT_EQ(good.metrics[4].tone, Tone::good);
    // Cutting at the last "u8" drops the ninth good row. That leaves 8 of 9, or 88.9%, and the
    // tone changes to a warning.
    const RunOutcome warn = cleanContacts(listOf(csv.substr(0, csv.rfind("u8")) + "bad\n"), {{"email", "email"}});
    EXPECT_EQ(warn.metrics[4].value, "88.9%");
    EXPECT_EQ(warn.metrics[4].tone, Tone::warn);
}

TEST(CleaningTool, Descriptor) {
    const ToolSpec& t = cleaningTool();
    EXPECT_EQ(t.id, "tarnwick");
    ASSERT_EQ(t.options.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(t.options[i].help.empty()) << t.options[i].key;
    EXPECT_EQ(t.options[3].help, "Flag removes them from the clean list");
    EXPECT_TRUE(t.options[1].optional);
    EXPECT_FALSE(t.options[0].optional);
    // The sample test counts 14 rows, so the reader has to take in the last one although the text
    // just ends there.
    EXPECT_EQ(t.inputs[0].sampleCsv.back(), 't');  // no line feed after the last row
}

}  // namespace
}  // namespace tarnwick
