// Hostile and broken archives made by tests/hostile/zip_hostile.py: each must
// end in its own sentence, through the archive alone and, where the failure
// comes before any XML is read, through intake unchanged.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/intake.h"
#include "import/table.h"
#include "import/zip.h"
#include "support/process.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// One line of manifest.tsv. The members stand in the order of its columns, which manifest() relies
// on when it fills them by position.
struct HostileFile {
    std::string file;
    std::string action;  // "open", "*" or an entry name
    std::string message;
    bool throughIntake;
};

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Shares one generated folder between the tests. A failed generation is only recorded in
// generated_, so each test has to assert that flag before it touches the folder.
class ZipHostileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (const std::string made = test_support::pregeneratedHostileFolder("zip"); !made.empty()) {
            folder_ = new fs::path(made);
            // No generator runs in this branch, so the presence of the manifest stands in for its
            // exit status.
            generated_ = fs::exists(*folder_ / "manifest.tsv");
            owned_ = false;
            return;
        }
        folder_ = new fs::path(fs::temp_directory_path() /
                               ("tarnwick_zip_hostile_" + std::to_string(test_support::processId())));
        // Process ids are reused, so a folder left by an earlier run is cleared before new files
        // are written.
        fs::remove_all(*folder_);
        const fs::path script = fs::path(__FILE__).parent_path().parent_path() / "hostile" / "zip_hostile.py";
        const std::string command = "python3 '" + script.string() + "' '" + folder_->string() + "'";
        generated_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        // A borrowed folder is left in place; only the path object allocated in setup is freed in
        // both cases.
        if (owned_) fs::remove_all(*folder_);
        delete folder_;
    }

    // Splits each line at its tabs. Lines that do not have exactly four fields are passed over,
    // and any last field other than "1" means false.
    static std::vector<HostileFile> manifest() {
        std::vector<HostileFile> files;
        std::ifstream in(*folder_ / "manifest.tsv");
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            std::size_t start = 0;
            // Each tab closes one field, and what follows the last tab is added after the loop. An
            // empty field still counts, so "a", tab, "open", tab, tab, "0" gives four fields with
            // an empty message.
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                fields.push_back(line.substr(start, tab - start));
            fields.push_back(line.substr(start));
            if (fields.size() == 4) files.push_back({fields[0], fields[1], fields[2], fields[3] == "1"});
        }
        return files;
    }

    static fs::path* folder_;
    static bool generated_;
    static bool owned_;
};

fs::path* ZipHostileTest::folder_ = nullptr;
bool ZipHostileTest::generated_ = false;
bool ZipHostileTest::owned_ = true;

// Opens the archive and does what the manifest says; the sentence of the first
// failure, or "" when there was none.
std::string failureOf(const std::string& bytes, const std::string& action) {
    try {
        ZipArchive archive(bytes);
        if (action == "*") {
            // All entries are read from the same archive object, so their sizes add up against its
            // one extraction budget.
            for (const std::string& name : archive.entryNames()) archive.readEntry(name);
        } else if (action != "open") {
            // An entry that is not found is no ImportError, so it gets a text of its own and is
            // not mistaken for a successful read.
            if (!archive.readEntry(action)) return "entry not found: " + action;
        }
        return "";
    } catch (const ImportError& e) {
        return e.what();
    }
}

TEST_F(ZipHostileTest, EveryFileEndsInItsSentence) {
    ASSERT_TRUE(generated_) << "zip_hostile.py failed";
    const std::vector<HostileFile> files = manifest();
    // Guards against passing on an empty or shortened manifest, where the loop would check little
    // or nothing.
    ASSERT_GT(files.size(), 20u);
    for (const HostileFile& f : files) {
        SCOPED_TRACE(f.file);
        const std::string bytes = slurp(*folder_ / f.file);
        // The clock starts after the file is loaded, so only opening and reading the archive are
        // measured. A slow file leads to a printed note, not to a failure.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(failureOf(bytes, f.action), f.message);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms > 1000) std::printf("note: %s took %.0f ms\n", f.file.c_str(), ms);
    }
}

TEST_F(ZipHostileTest, IntakePassesTheSentenceOnUnchanged) {
    ASSERT_TRUE(generated_) << "zip_hostile.py failed";
    for (const HostileFile& f : manifest()) {
        if (!f.throughIntake) continue;
        SCOPED_TRACE(f.file);
        const std::string bytes = slurp(*folder_ / f.file);
        try {
            // Every archive goes in under the same .xlsx name, whatever its own file is called.
            readTable(bytes, "contacts.xlsx", kChosenFileMaxBytes);
            ADD_FAILURE() << "read without a failure";
        } catch (const ImportError& e) {
            EXPECT_EQ(std::string(e.what()), f.message);
        }
    }
}

TEST_F(ZipHostileTest, OverlappingEntriesShareOneStreamButNotOneBudget) {
    // Every record of the bomb names the same 30 MiB stream; two reads fit in the
    // archive's 64 MiB, the third does not, whichever names are read.
    ASSERT_TRUE(generated_);
    const std::string bytes = slurp(*folder_ / "overlap_bomb.zip");
    ZipArchive archive(bytes);
    EXPECT_EQ(archive.entryCount(), 1500u);
    // 30 MiB is 31,457,280 bytes, so two reads make 62,914,560 of the 67,108,864 allowed and a
    // third would make 94,371,840. Using different names shows that the budget belongs to the
    // archive and not to an entry.
    EXPECT_EQ(archive.readEntry("xl/worksheets/sheet7.xml")->size(), 30u << 20);
    EXPECT_EQ(archive.readEntry("xl/worksheets/sheet1499.xml")->size(), 30u << 20);
    try {
        archive.readEntry("xl/worksheets/sheet0.xml");
        ADD_FAILURE() << "third read accepted";
    } catch (const ImportError& e) {
        EXPECT_STREQ(e.what(), "This XLSX file is too large to open safely.");
    }
}

}  // namespace
}  // namespace tarnwick
