// Hostile workbooks written by tests/hostile/xlsx_hostile.py: each must end in
// its own message or table, without exhausting the stack or the memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "import/intake.h"
#include "support/process.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// The workbooks are generated once for the whole suite and shared through static members, so a
// test may only read the folder. Whoever sets folder_ must set owned_ to match, because teardown
// deletes by that flag alone.
class XlsxHostile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A non-empty answer means the files already exist. The folder then belongs to someone
        // else, and clearing owned_ keeps teardown from deleting it.
        if (const std::string made = test_support::pregeneratedHostileFolder("xlsx"); !made.empty()) {
            folder_ = made;
            owned_ = false;
            return;
        }
        // The process id in the name keeps test programs running at the same time out of each
        // other's folder.
        folder_ = fs::temp_directory_path() / ("tarnwick-xlsx-hostile-" + std::to_string(test_support::processId()));
        // Taking two parents of this source file leads from tests/import/ to tests/, so the script
        // is found whatever the working directory is.
        const fs::path script = fs::path(__FILE__).parent_path().parent_path() / "hostile" / "xlsx_hostile.py";
        const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + folder_.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() {
        if (owned_) fs::remove_all(folder_);
    }

    static std::string bytesOf(const std::string& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        // This check does not stop the caller: a file that cannot be opened is reported by name,
        // and its bytes come back empty.
        EXPECT_TRUE(in) << name;
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static fs::path folder_;
    static bool owned_;
};

fs::path XlsxHostile::folder_;
bool XlsxHostile::owned_ = true;

using test_support::peakRssMiB;

// All files run inside one test so that the memory check at the end spans every one of them.
TEST_F(XlsxHostile, EachEndsAsSpecified) {
    struct Case {
        std::string file;
        std::string message;                            // empty: the file is read
        std::function<void(const ParsedTable&)> check;  // what the table holds then
    };
    const std::vector<Case> cases = {
        {"billion_laughs.xlsx", "The XLSX file contains unsupported XML declarations.", nullptr},
        {"doctype_in_comment.xlsx", "The XLSX file contains unsupported XML declarations.", nullptr},
        {"deep_nesting.xlsx", "",
         [](const ParsedTable& t) {
             // A fatal assertion leaves only this lambda. It guards the cell access below, and the
             // loop still goes on to the next file.
             ASSERT_EQ(t.rowCount(), 1U);
             EXPECT_EQ(t.cell(0, 0), "deep@example.com");
         }},
        {"deep_rows.xlsx", "",
         [](const ParsedTable& t) {
             // Nested rows are read as the one outer row they form.
             ASSERT_EQ(t.rowCount(), 1U);
             EXPECT_EQ(t.cell(0, 0), "1");
         }},
        {"xfd1048576_only.xlsx", "The file needs a header row and at least one data row.", nullptr},
        {"xfd1048576_data.xlsx", "",
         [](const ParsedTable& t) {
             EXPECT_EQ(t.columnKeys, std::vector<std::string>{"email"});
             ASSERT_EQ(t.rowCount(), 1U);
             EXPECT_EQ(t.cell(0, 0), "");
         }},
        {"shared_index_2_31.xlsx", "",
         [](const ParsedTable& t) {
             ASSERT_EQ(t.rowCount(), 1U);
             // The unusable cell comes out empty without failing the file, and its neighbour still
             // keeps its own column.
             EXPECT_EQ(t.cells.rowCopy(0), (std::vector<std::string>{"", "x"}));
         }},
        {"day_2958467.xlsx", "",
         [](const ParsedTable& t) {
             ASSERT_EQ(t.rowCount(), 1U);
             // In the 1900 date system 10000-01-01 is serial 2958466. The second cell shows the
             // next serial as plain digits, no longer as a date.
             EXPECT_EQ(t.cells.rowCopy(0), (std::vector<std::string>{"10000-01-01", "2958467"}));
         }},
    };
    // A peak does not fall when memory is freed, so one reading before the loop and one after it
    // cover all the files.
    const long before = peakRssMiB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = bytesOf(c.file);
        if (c.message.empty()) {
            // An exception here is not caught by the loop: it fails the test and the remaining
            // files are not tried.
            const ParsedTable table = readTable(bytes, c.file, kChosenFileMaxBytes);
            c.check(table);
        } else {
            try {
                readTable(bytes, c.file, kChosenFileMaxBytes);
                ADD_FAILURE() << "read without an error";
            } catch (const ImportError& e) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
    }
    // The deepest part is a million elements; its tree is a few hundred MiB at most.
    EXPECT_LT(peakRssMiB() - before, 1024) << "peak resident memory grew too much";
}

}  // namespace
}  // namespace tarnwick
