/*
 * Runs the command line inside the test process: arguments and standard input go in as plain
 * values, and the exit status and both output streams come back for checking. Status 0 is success,
 * 1 a failure of the data or the file system, 2 a wrong command line. Files are written in a
 * folder that the fixture makes before each test and removes after it. Expected values come from
 * the built-in sample of 14 rows, from small lists a test writes itself, or from a second run
 * whose output must agree.
 */
#include "cli.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <streambuf>

#include "cleaning/cleaning_tool.h"
#include "outputs/csv_export.h"
#include "outputs/report.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// The two streams are kept apart so that a test can demand silence on one of them: nothing on
// `out` after a failure, nothing on `err` after a run without notes.
struct Result {
    int status;
    std::string out, err;
};

// Runs the command line with `input` as its standard input.
Result cli(std::vector<std::string> args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = cli::run(args, in, out, err);
    return {status, out.str(), err.str()};
}

// Binary mode keeps "\r\n" as two bytes on every platform, which the byte comparisons below rely
// on. A file that cannot be opened reads as an empty string, not as an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class CliTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The test's name is part of the folder's name, so two tests of this fixture do not share
        // a folder even when separate processes run them at the same time.
        dir = fs::temp_directory_path() /
              ("tarnwick-cli-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that crashed never reached TearDown, and its leftovers would be counted among the
        // files this test's commands wrote.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Stores the bytes with no newline translation and returns the path ready for use as an
    // argument. The unnamed stream closes at the end of its statement, so the file is complete
    // before a command reads it.
    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
};

TEST_F(CliTest, CleanSampleAsText) {
    const Result r = cli({"clean", "--sample"});
    EXPECT_EQ(r.status, 0) << r.err;
    // 8 clean rows of 14 are 57.14 percent, printed with one decimal.
    EXPECT_NE(r.out.find("List health     57.1%"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("8 of 14 rows are clean"), std::string::npos);
    EXPECT_NE(r.out.find("[medium] Domain typos: 2 addresses had a misspelt domain"), std::string::npos);
}

TEST_F(CliTest, CleanJsonHasEveryRow) {
    // Uses both spellings of an option's value: as the next argument, and joined to the name with
    // "=".
    const Result r = cli({"clean", "--sample", "--json", "--typos", "remove", "--roles=keep"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["file"], (nlohmann::json{{"fileName", "sample-list.csv"}, {"sheetName", nullptr}, {"rows", 14}}));
    EXPECT_EQ(j["options"], (nlohmann::json{{"email", "email"}, {"name", "name"}, {"typos", "Remove them"},
                                           {"roles", "Keep them"}}));
    ASSERT_EQ(j["metrics"].size(), 5u);
    EXPECT_EQ(j["metrics"][1], (nlohmann::json{{"label", "Clean, unique"}, {"value", "8"}, {"tone", "good"}}));
    EXPECT_EQ(j["findings"][0]["severity"], "high");
    ASSERT_EQ(j["tables"].size(), 2u);  // no corrections when typos are removed
    // A table that has no severities gives null, while the removed rows carry one severity for
    // each row.
    EXPECT_EQ(j["tables"][0]["rowSeverities"], nullptr);
    const auto& removed = j["tables"][1];
    EXPECT_EQ(removed["headers"], (nlohmann::json{"Row", "Name", "Original", "Reason"}));
    EXPECT_EQ(removed["rows"].size(), removed["rowSeverities"].size());
    // Each of the 14 input rows is accounted for: what is not in the clean list has to be among
    // the removed rows.
    EXPECT_EQ(removed["rows"].size() + j["tables"][0]["rows"].size(), 14u);
}

TEST_F(CliTest, OutWritesTheSameBytesAsTheExports) {
    // Neither "new" nor "folder" exists yet, so the run has to make both levels.
    const fs::path out = dir / "new" / "folder";
    const Result r = cli({"clean", "--sample", "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.insert(e.path().filename().string());
    // Compared as sets, because a directory is listed in no particular order. An extra file, such
    // as a forgotten temporary one, fails this as surely as a missing one.
    EXPECT_EQ(names, (std::set<std::string>{"tarnwick-clean-list.csv", "tarnwick-removed.csv",
                                            "tarnwick-typos-corrected.csv", "tarnwick-report.html"}));
    for (const auto& n : names) EXPECT_NE(r.out.find((out / n).string()), std::string::npos) << n;

    const Result json = cli({"clean", "--sample", "--json"});
    const auto j = nlohmann::json::parse(json.out);
    const std::string csv = slurp(out / "tarnwick-removed.csv");
    // The header has 24 characters, and its "\r\n" makes 26.
    EXPECT_EQ(csv.substr(0, 26), "Row,Name,Original,Reason\r\n");
    // One newline ends the header and one ends each removed row, so the count holds as long as no
    // cell of the sample contains a line break.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), static_cast<long>(j["tables"][1]["rows"].size() + 1));
    const std::string html = slurp(out / "tarnwick-report.html");
    EXPECT_EQ(html.substr(0, 15), "<!DOCTYPE html>");
    EXPECT_NE(html.find("Generated " + todayLocalDate()), std::string::npos);
}

// --all-columns swaps the clean list and the removed rows for their full-row
// form and leaves the typo table, the report and what is printed alone.
TEST_F(CliTest, AllColumnsWritesTheListsOwnRows) {
    // Each row has its own purpose: Ana's domain is corrected, Ben has no address, and Cy is
    // removed as a role address and has both an empty cell and one that looks like a formula.
    const std::string path = write("people.csv", "Full Name;Email;City;Note\n"
                                                 "Ana;ana@gmial.com;Oslo;vip\n"
                                                 "Ben;;Rome\n"
                                                 "Cy;info@x.io;;=1+1\n");
    const fs::path four = dir / "four", all = dir / "all";
    const Result plain = cli({"clean", path, "--out", four.string()});
    const Result r = cli({"clean", path, "--all-columns", "--out", all.string()});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(all)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"tarnwick-clean-list-all-columns.csv", "tarnwick-removed-all-columns.csv",
                                            "tarnwick-typos-corrected.csv", "tarnwick-report.html"}));
    // The list already has a column named Note, so the added one becomes Note_2, empty for this
    // row. The correction is made in the Email cell itself, and the semicolons of the input become
    // commas.
    EXPECT_EQ(slurp(all / "tarnwick-clean-list-all-columns.csv"),
              "Full Name,Email,City,Note,Note_2\r\nAna,ana@gmail.com,Oslo,vip,\r\n");
    // The cell "=1+1" gets a leading apostrophe, so that a spreadsheet shows it as text and does
    // not calculate it.
    EXPECT_EQ(slurp(all / "tarnwick-removed-all-columns.csv"),
              "Full Name,Email,City,Note,Reason\r\nBen,,Rome,,No email\r\n"
              "Cy,info@x.io,,'=1+1,Role address (shared inbox)\r\n");
    for (const std::string same : {"tarnwick-typos-corrected.csv", "tarnwick-report.html"})
        EXPECT_EQ(slurp(all / same), slurp(four / same)) << same;
    // The printed report is the same but for the names of the files written.
    std::string shown = r.out;
    for (const std::string table : {"clean-list", "removed"}) {
        const std::string written = (all / ("tarnwick-" + table + "-all-columns.csv")).string();
        // Stops the test when the name is not there: `replace` throws if it is given `npos` as its
        // position.
        ASSERT_NE(shown.find(written), std::string::npos) << shown;
        shown.replace(shown.find(written), written.size(), (four / ("tarnwick-" + table + ".csv")).string());
    }
    // These two files have the same name in both runs, so only the folder in front of it has to be
    // swapped.
    for (const std::string name : {"tarnwick-typos-corrected.csv", "tarnwick-report.html"}) {
        const std::string written = (all / name).string();
        shown.replace(shown.find(written), written.size(), (four / name).string());
    }
    EXPECT_EQ(shown, plain.out);

    // Into the folder of a four-column run: those files are named as an earlier run's.
    const Result again = cli({"clean", path, "--out", four.string(), "--all-columns"});
    // Files left by an earlier run cause a note, not a failure, so the status stays 0.
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find((four / "tarnwick-clean-list.csv").string() + " is from an earlier run"),
              std::string::npos) << again.err;

    // --json prints what it always printed.
    const Result json = cli({"clean", path, "--json", "--out", (dir / "j").string(), "--all-columns"});
    const Result jsonPlain = cli({"clean", path, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    // The plain run has no --out, so equal output also shows that the paths of written files do
    // not get into the JSON.
    EXPECT_EQ(json.out, jsonPlain.out);
}

TEST_F(CliTest, ReadsRealFilesAndPicksColumns) {
    // The text starts with a UTF-8 byte order mark, which must not end up in the first column's
    // key. The literal is split after the mark because "F" is a hex digit: joined to "Full", the
    // escape \xBF would take it in.
    const std::string path = write("people.csv", "\xEF\xBB\xBF" "Full Name;E-mail Address;Source\n"
                                                 "Ana;ana@x.io;web\nBen;ben@gmial.com;web\n");
    const Result inspect = cli({"inspect", path, "--json"});
    ASSERT_EQ(inspect.status, 0) << inspect.err;
    const auto j = nlohmann::json::parse(inspect.out);
    EXPECT_EQ(j["fileName"], "people.csv");
    // Keys are the headers in lower case without spaces and punctuation: "E-mail Address" gives
    // "emailaddress".
    EXPECT_EQ(j["columnKeys"], (nlohmann::json{"fullname", "emailaddress", "source"}));
    // Rows are numbered as in the file, with the header as row 1, so the second data row is row 3.
    EXPECT_EQ(j["rows"][1], (nlohmann::json{{"rowNumber", 3}, {"values", {"Ben", "ben@gmial.com", "web"}}}));
    EXPECT_EQ(j["picked"], (nlohmann::json{{"email", "emailaddress"}, {"name", "fullname"}}));

    // An empty --name turns the name column off, although "Full Name" is picked when the option is
    // absent.
    const Result clean = cli({"clean", path, "--name", "", "--json"});
    ASSERT_EQ(clean.status, 0) << clean.err;
    const auto c = nlohmann::json::parse(clean.out);
    EXPECT_EQ(c["options"]["name"], "");
    // The cells are address, name, domain and note. The domain is the corrected one, and the name
    // is empty because no name column is in use.
    EXPECT_EQ(c["tables"][0]["rows"][1], (nlohmann::json{"ben@gmail.com", "", "gmail.com", ""}));
}

TEST_F(CliTest, FailuresAndUsageErrors) {
    const std::string empty = write("empty.csv", "");
    const std::string noEmail = write("phones.csv", "name,phone\nAna,1\n");
    // Status 1 is for arguments that are in order but meet a bad file; status 2 is for a command
    // line that cannot be carried out as given. An --email column that the table lacks counts as
    // the second kind, though it shows only once the header has been read.
    const struct {
        std::vector<std::string> args;
        int status;
        // Only the start of the message is compared, because the rest can be text that differs
        // between systems, such as the reason a file could not be opened.
        std::string errStart;
    } cases[] = {
        {{"clean", empty}, 1, "tarnwick-cli: " + empty + ": The file is empty.\n"},
        {{"clean", noEmail}, 1, "tarnwick-cli: " + noEmail + ": Choose the email column.\n"},
        {{"inspect", "-"}, 1, "tarnwick-cli: stdin: The file is empty.\n"},
        {{"clean", (dir / "missing.csv").string()}, 1, "tarnwick-cli: Could not open " + (dir / "missing.csv").string() + ": "},
        {{"inspect", dir.string()}, 1, "tarnwick-cli: " + dir.string() + " is a folder, not a file.\n"},
        {{"clean", noEmail, "--email", "mail"}, 2, "tarnwick-cli: --email: the table has no column \"mail\"; its columns are: name, phone"},
        {{"clean"}, 2, "tarnwick-cli: give a FILE or --sample"},
        {{"clean", "--sample", noEmail}, 2, "tarnwick-cli: give either FILE or --sample"},
        {{"clean", "--sample", "--typos", "maybe"}, 2, "tarnwick-cli: --typos must be fix or remove"},
        {{"clean", "--sample", "--out"}, 2, "tarnwick-cli: --out needs a value"},
        {{"inspect", "--sample", "--email", "x"}, 2, "tarnwick-cli: unknown option --email"},
        {{"clean", "--sample", "--all-columns"}, 2, "tarnwick-cli: --all-columns goes with --out DIR"},
        {{"clean", "--sample", "--json", "--all-columns"}, 2, "tarnwick-cli: --all-columns goes with --out DIR"},
        {{"clean", "--sample", "--out", "x", "--all-columns=yes"}, 2, "tarnwick-cli: --all-columns takes no value"},
        {{"inspect", "--sample", "--all-columns"}, 2, "tarnwick-cli: unknown option --all-columns"},
        {{"rules", "extra"}, 2, "tarnwick-cli: unexpected argument"},
        {{"frobnicate"}, 2, "tarnwick-cli: unknown command"},
        {{}, 2, "tarnwick-cli: no command given"},
        {{"help", "frobnicate"}, 2, "tarnwick-cli: unknown command \"frobnicate\""},
        {{"help", "clean", "more"}, 2, "tarnwick-cli: unexpected argument \"more\""},
        {{"clean", "--sample", "--", "-"}, 2, "tarnwick-cli: give either FILE or --sample"},
        {{"rules", "--", "x"}, 2, "tarnwick-cli: unexpected argument \"x\""},
    };
    for (const auto& c : cases) {
        const Result r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart);
        // A failed command leaves standard output empty, so a program reading from a pipe does not
        // mistake a message for a result.
        EXPECT_EQ(r.out, "");
    }
    for (const std::string command : {"clean", "inspect", "rules"}) {
        const Result help = cli({command, "--help"});
        EXPECT_EQ(help.status, 0);
        // "usage: tarnwick-cli " has 20 characters, so for "clean" the first 25 are compared.
        EXPECT_EQ(help.out.substr(0, 20 + command.size()), "usage: tarnwick-cli " + command);
    }
}

// A stream whose device takes `room` bytes and then fails as a full disk does.
class FullDevice final : public std::streambuf {
public:
    // The class sets up no buffer, so whatever a stream writes reaches `overflow` or `xsputn` at
    // once and is counted against `room`.
    explicit FullDevice(std::size_t room) : room_(room) {}

protected:
    // Single characters arrive here and are passed on to `xsputn`, so that the room is counted in
    // one place. An end-of-file argument carries no character to store; `not_eof` turns it into a
    // value that means success.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char one = traits_type::to_char_type(c);
        return xsputn(&one, 1) == 1 ? c : traits_type::eof();
    }
    // A write is taken whole or refused whole, and the bytes are counted but not kept. With room
    // for 10, a write of 4 leaves 6, and a write of 7 after it is refused.
    std::streamsize xsputn(const char*, std::streamsize n) override {
        if (static_cast<std::size_t>(n) > room_) {
            // The return value can only say how many bytes were taken, so the reason goes into
            // `errno`, as it does when a system call fails.
            errno = ENOSPC;
            // Once full, the device stays full; otherwise a shorter write after the refused one
            // could still succeed and leave a gap in the output.
            room_ = 0;
            return 0;
        }
        room_ -= static_cast<std::size_t>(n);
        return n;
    }

private:
    std::size_t room_;
};

// Standard output that cannot take the whole result is a failure with its
// reason, whatever the command, never a cut-off result that exits 0.
TEST_F(CliTest, AFailedWriteToStandardOutputFails) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"rules"}, {"rules", "--json"}, {"clean", "--sample", "--json"}, {"inspect", "--sample"}, {"--version"}}) {
        // No room fails at the first byte. Room for 10 is still too little for the 19 bytes of the
        // version line, so a short output fails as well as a long one.
        for (const std::size_t room : {std::size_t(0), std::size_t(10)}) {
            FullDevice device(room);
            std::ostream out(&device);
            std::ostringstream err;
            // This form of `run` takes no input stream; none of the commands listed reads standard
            // input.
            EXPECT_EQ(cli::run(args, out, err), 1) << args[0] << " with room for " << room;
            // The reason is the system's (tests/cli/full_device.sh checks it
            // on a real full device).
            EXPECT_EQ(err.str().rfind("tarnwick-cli: cannot write standard output: ", 0), 0u) << err.str();
        }
    }
    EXPECT_EQ(cli({"--version"}).out, "tarnwick-cli 1.0.1\n");
    EXPECT_EQ(cli({"-V"}).out, "tarnwick-cli 1.0.1\n");
}

// "-" is standard input, "--" ends the options, "help COMMAND" is
// "COMMAND --help".
TEST_F(CliTest, ConventionsUsersKnow) {
    const std::string list = "email\nana@x.io\nben@x.io\n";
    const Result piped = cli({"inspect", "-", "--json"}, list);
    ASSERT_EQ(piped.status, 0) << piped.err;
    const auto j = nlohmann::json::parse(piped.out);
    EXPECT_EQ(j["fileName"], "stdin");
    EXPECT_EQ(j["rows"].size(), 2u);

    // A file whose name starts with a dash, after "--".
    write("-list.csv", list);
    // The current folder belongs to the whole process, so it is put back before the first check. A
    // check that ended the test early would otherwise leave later tests in a folder that TearDown
    // removes.
    const fs::path here = fs::current_path();
    // The file has to be named from inside its folder: with a path in front, the argument would
    // not begin with a dash.
    fs::current_path(dir);
    const Result afterDashes = cli({"clean", "--json", "--", "-list.csv"});
    const Result asOption = cli({"clean", "-list.csv"});
    fs::current_path(here);
    EXPECT_EQ(afterDashes.status, 0) << afterDashes.err;
    EXPECT_EQ(nlohmann::json::parse(afterDashes.out)["tables"][0]["rows"].size(), 2u);
    EXPECT_EQ(asOption.status, 2);
    EXPECT_EQ(asOption.err.rfind("tarnwick-cli: unknown option -list.csv", 0), 0u) << asOption.err;

    for (const std::string command : {"clean", "inspect", "rules"}) {
        const Result viaHelp = cli({"help", command});
        EXPECT_EQ(viaHelp.status, 0);
        EXPECT_EQ(viaHelp.out, cli({command, "--help"}).out);
    }
    // Without a command, both spellings have to give the same general help.
    EXPECT_EQ(cli({"help"}).out, cli({"--help"}).out);

    // Standard input is held to the same size limit as a file.
    const Result huge = cli({"inspect", "-"}, std::string(20 * 1024 * 1024 + 1, 'a'));
    // The input is 20,971,521 bytes, one more than 20 MB counted as 20 * 1024 * 1024.
    EXPECT_EQ(huge.status, 1);
    EXPECT_EQ(huge.err.rfind("tarnwick-cli: stdin: ", 0), 0u) << huge.err;
    EXPECT_NE(huge.err.find("20 MB"), std::string::npos) << huge.err;
}

TEST_F(CliTest, UnwritableOutputLeavesNothingHalfWritten) {
    // A regular file in the middle of the path blocks making the folder for every user, while a
    // folder without write permission would not stop an administrator.
    const std::string blocker = write("blocker", "a file, not a folder");
    const Result r = cli({"clean", "--sample", "--out", blocker + "/sub"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.substr(0, 41), "tarnwick-cli: Could not create the folder");

    // A target name already taken by a folder cannot be replaced.
    const fs::path out = dir / "out";
    fs::create_directories(out / "tarnwick-removed.csv");
    const Result taken = cli({"clean", "--sample", "--out", out.string()});
    EXPECT_EQ(taken.status, 1);
    EXPECT_NE(taken.err.find("Could not write"), std::string::npos) << taken.err;
    for (const auto& e : fs::directory_iterator(out)) {
        // Temporary files are named with a leading dot, and no finished output is, so the first
        // character is enough to tell them apart.
        EXPECT_NE(e.path().filename().string().front(), '.') << "temporary file left behind: " << e.path();
    }

    // The temporary name taken by a folder: the file cannot be opened, the
    // message gives that reason, and the folder, not made here, stays.
    for (const std::string name : {"tarnwick-clean-list.csv", "tarnwick-report.html"}) {
        const fs::path other = dir / ("other-" + name);
        // The temporary name is the final one between "." and ".part", as in
        // ".tarnwick-report.html.part". It is spelt out here, so a change of that scheme has to be
        // made in these tests too.
        fs::create_directories(other / ("." + name + ".part"));
        // What opening a folder as a file gives on this system.
        errno = 0;
        { std::ofstream probe(other / ("." + name + ".part"), std::ios::binary | std::ios::trunc); }
        // Read straight after the failed open, before another call can change `errno`. The wording
        // differs between systems, so the expected reason is taken from a real failure and not
        // written out.
        const std::string reason = std::strerror(errno);
        const Result blocked = cli({"clean", "--sample", "--out", other.string()});
        EXPECT_EQ(blocked.status, 1);
        EXPECT_NE(blocked.err.find(name + ": " + reason + "."), std::string::npos) << blocked.err;
        EXPECT_TRUE(fs::is_directory(other / ("." + name + ".part")));
        EXPECT_FALSE(fs::exists(other / name));
    }
}

// --out is all or nothing: a failure on the last file leaves none of them.
// A replaced file keeps its permissions, a link keeps pointing at its file,
// and a file an earlier run made that this run did not is named.
TEST_F(CliTest, OutputsAreAllOrNothing) {
    const fs::path out = dir / "out";
    fs::create_directories(out / ".tarnwick-report.html.part");  // the report cannot be written
    const Result failed = cli({"clean", "--sample", "--out", out.string()});
    EXPECT_EQ(failed.status, 1);
    // The message gives the name of the file the user asked for, not the temporary name that was
    // blocked.
    EXPECT_EQ(failed.err.rfind("tarnwick-cli: Could not write " + (out / "tarnwick-report.html").string(), 0), 0u)
        << failed.err;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(out)) left.push_back(e.path().filename().string());
    // Only the folder placed there as an obstacle remains; the tables that could be written are
    // not left behind without their report.
    EXPECT_EQ(left, std::vector<std::string>{".tarnwick-report.html.part"});
    // Clears the way for the next run into the same folder, which has to succeed. The obstacle is
    // an empty folder, so `remove` is enough.
    fs::remove(out / ".tarnwick-report.html.part");

#ifndef _WIN32
    // Replaced in place: the owner's permissions, and the file behind a link
    // (Windows has neither POSIX permissions nor links a user makes freely).
    const fs::path kept = dir / "kept";
    fs::create_directories(kept);
    std::ofstream(kept / "list.csv") << "old";
    // The file behind the link is in another folder, so the checks below can tell writing through
    // the link from replacing the link.
    fs::create_symlink(kept / "list.csv", out / "tarnwick-clean-list.csv");
    std::ofstream(out / "tarnwick-removed.csv") << "old";
    // Mode 0640. With the common umask of 022 a new file would get 0644, so a run that did not
    // carry the permissions over would be noticed.
    fs::permissions(out / "tarnwick-removed.csv", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
#endif
    const Result first = cli({"clean", "--sample", "--out", out.string()});
    ASSERT_EQ(first.status, 0) << first.err;
    // The two files that were there before are both made again by this run, so there is no
    // leftover to name.
    EXPECT_EQ(first.err, "");
#ifndef _WIN32
    EXPECT_TRUE(fs::is_symlink(out / "tarnwick-clean-list.csv"));
    // The new table is in the file the link points at, in place of "old".
    EXPECT_EQ(slurp(kept / "list.csv").rfind("Email,Name,Domain,Note\r\n", 0), 0u);
    EXPECT_EQ(fs::status(out / "tarnwick-removed.csv").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
    EXPECT_TRUE(fs::exists(out / "tarnwick-typos-corrected.csv"));

    // This run removes typo rows: no typo table, and the earlier one is named.
    const Result second = cli({"clean", "--sample", "--typos", "remove", "--out", out.string()});
    ASSERT_EQ(second.status, 0) << second.err;
    // The whole of standard error is compared, so the files that this run did make again must not
    // be named.
    EXPECT_EQ(second.err, "tarnwick-cli: note: " + (out / "tarnwick-typos-corrected.csv").string() +
                              " is from an earlier run; this run made no such file\n");
    // The leftover file is named but not deleted.
    EXPECT_TRUE(fs::exists(out / "tarnwick-typos-corrected.csv"));

#ifndef _WIN32
    // A link to nothing is refused by name, and nothing is written.
    const fs::path other = dir / "other";
    fs::create_directories(other);
    // The target is not created anywhere in this test, so the link has nothing behind it.
    fs::create_symlink(dir / "nowhere.csv", other / "tarnwick-removed.csv");
    const Result dangling = cli({"clean", "--sample", "--out", other.string()});
    EXPECT_EQ(dangling.status, 1);
    EXPECT_NE(dangling.err.find("tarnwick-removed.csv: it is a link to a file that does not exist."), std::string::npos)
        << dangling.err;
    EXPECT_FALSE(fs::exists(other / "tarnwick-clean-list.csv"));
#endif
}

TEST_F(CliTest, Rules) {
    const Result r = cli({"rules", "--json"});
    ASSERT_EQ(r.status, 0);
    const auto j = nlohmann::json::parse(r.out);
    // The counts of 20, 25 and 27 are also checked in tests/cleaning/domains_test.cpp; a change to
    // the tables has to update both places.
    EXPECT_EQ(j["typoDomains"].size(), 20u);
    EXPECT_EQ(j["typoDomains"]["gmial.com"], "gmail.com");
    EXPECT_EQ(j["disposableDomains"].size(), 25u);
    // The role names are an array, so their order is part of the output; the typo domains are an
    // object, looked up by the misspelt name.
    EXPECT_EQ(j["roleLocalParts"][0], "admin");
    EXPECT_EQ(j["roleLocalParts"].size(), 27u);
    EXPECT_NE(cli({"rules"}).out.find("gmial.com"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick
