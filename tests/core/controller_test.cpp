/*
 * Drives a ToolController through loading, option changes and runs, and checks the state it
 * exposes after each step. Most tests share a fixture whose runner queues jobs, so a load or run
 * changes nothing further until the test pumps the queue; that makes the busy state and late
 * option changes observable on one thread. The fixture's reader can be switched to fail, and an
 * observer counts notifications. Separate tests cover how columns are guessed from header keys and
 * how the threaded runner hands its completion task back.
 */
#include "core/controller.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "cleaning/cleaning_tool.h"
#include "import/intake.h"

namespace tarnwick {
namespace {

// Holds jobs until the test pumps them, so every in-between state can be seen.
class ManualJobRunner final : public JobRunner {
public:
    // Nothing executes here, so a caller that has just started a job still sees the state before
    // its work ran.
    void start(Task work, Task done) override { jobs.push_back({std::move(work), std::move(done)}); }
    // Runs the oldest job, work before done, on the calling thread. The job leaves the queue
    // first, so a task that starts another job cannot disturb the one being run. The queue must
    // not be empty.
    void runNext() {
        auto job = std::move(jobs.front());
        jobs.pop_front();
        job.first();
        job.second();
    }
    // Also runs jobs that were queued by the jobs it is running, since emptiness is tested again
    // after each one.
    void runAll() {
        while (!jobs.empty()) runNext();
    }
    std::deque<std::pair<Task, Task>> jobs;
};

// The data row is there because a header alone is refused as an import error; its content plays no
// part in the guesses.
ParsedTable tableWithKeys(const std::string& header) { return readTable(header + "\nx\n", "t.csv"); }

TEST(ColumnGuess, Table) {
    const std::vector<std::string> emailAliases{"email", "e-mail", "mail", "email address"};
    const std::vector<std::string> nameAliases{"name", "full name", "contact", "first name"};
    const struct {
        std::string header;
        std::string email, name;
    } cases[] = {
        {"fullname,emailaddress,source", "emailaddress", "fullname"},
        {"first,last,email", "email", "first"},          // only "first name" contains first
        {"mail,email", "email", ""},                     // the exact match beats an earlier containment
        {"name,phone", "", "name"},
        {"a,b", "a", "a"},                               // a is contained in "email" and in "name"
        {"Contact Email,Name", "contactemail", "name"},
        {"2,1,email", "email", ""},
    };
    // Both guesses are made on the same table, so one key may satisfy both. In "Contact
    // Email,Name" the key "contactemail" contains the name alias "contact", yet the name guess is
    // "name", which matches exactly.
    for (const auto& c : cases) {
        const ParsedTable t = tableWithKeys(c.header);
        EXPECT_EQ(guessColumn(t, "email", emailAliases), c.email) << c.header;
        EXPECT_EQ(guessColumn(t, "name", nameAliases), c.name) << c.header;
    }
}

TEST(ColumnGuess, IndexLikeKeysComeFirstInNumericOrder) {
    // An index-like key is a plain decimal without leading zeros up to 4294967294. "01" and
    // "4294967295" therefore count as ordinary text and keep their given places among "b" and "a",
    // after the sorted numbers.
    EXPECT_EQ(keyOrder({"b", "10", "2", "01", "0", "4294967295", "4294967294", "a"}),
              (std::vector<std::string>{"0", "2", "10", "4294967294", "b", "01", "4294967295", "a"}));
    // With two index-like keys that both contain "1", the smaller index wins.
    const ParsedTable t = tableWithKeys("12,1");
    EXPECT_EQ(guessColumn(t, "1", {}), "1");
}

class ControllerTest : public ::testing::Test {
protected:
    // Declared before the controller, which is built with the runner and a reader that looks at
    // readerBroken: members are initialized in this order and destroyed in reverse.
    ManualJobRunner runner;
    bool readerBroken = false;  // then the reader fails in a way intake never does
    // The flag is read at each call of the reader, so a test can break it after a good load.
    ToolController controller{cleaningTool(), runner,
                              [this](std::string bytes, const std::string& name, std::size_t maxBytes) {
                                  if (readerBroken) throw std::logic_error("reader broke");
                                  return readOwnedTable(std::move(bytes), name, maxBytes);
                              }};
    int notifications = 0;
    void SetUp() override { controller.addObserver([this] { ++notifications; }); }

    // Pumps the queue before returning, so the load has ended, well or badly, when the test goes
    // on.
    void loadCsv(const std::string& text, const std::string& name = "list.csv") {
        controller.loadFile("list", text, name);
        runner.runAll();
    }
    // The callback writes to a local variable, so the queue has to be drained before this returns.
    // False means the run failed or never reported.
    bool runTool() {
        bool result = false;
        controller.run([&](bool ok) { result = ok; });
        runner.runAll();
        return result;
    }
};

TEST_F(ControllerTest, DefaultsAfterConstructionAndStartOver) {
    const auto expectDefaults = [&] {
        EXPECT_EQ(controller.values(), (OptionValues{{"email", ""}, {"name", ""}, {"typos", "Fix them"},
                                                     {"roles", "Flag them"}}));
        EXPECT_TRUE(controller.inputs().empty());
        EXPECT_FALSE(controller.outcome());
        EXPECT_FALSE(controller.inputsReady());
    };
    expectDefaults();
    EXPECT_EQ(notifications, 0);
    controller.loadSample();
    controller.setOption("typos", "Remove them");
    controller.startOver();
    expectDefaults();
}

TEST_F(ControllerTest, LoadSamplePicksColumnsAndResetsOptions) {
    controller.setOption("typos", "Remove them");
    // Counts from here, so the single notification expected below belongs to the sample load
    // alone.
    notifications = 0;
    controller.loadSample();
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(controller.value("email"), "email");
    EXPECT_EQ(controller.value("name"), "name");
    EXPECT_EQ(controller.value("typos"), "Fix them");
    // The table is present without pumping the runner: unlike a chosen file, the sample is loaded
    // within the call.
    const auto& table = *controller.inputs().at("list");
    EXPECT_EQ(table.fileName, "sample-list.csv");
    EXPECT_EQ(table.rowCount(), 14u);
    EXPECT_EQ(controller.columnsOf("list"), (std::vector<std::string>{"name", "email", "source"}));
    EXPECT_TRUE(controller.columnsOf("other").empty());
    EXPECT_TRUE(controller.inputsReady());
}

TEST_F(ControllerTest, LoadFileIsBusyUntilTheJobEnds) {
    controller.loadFile("list", "Full Name,E-mail Address\nAna,a@x.io\n", "people.csv");
    EXPECT_TRUE(controller.busy());
    // One notification for becoming busy; the second comes when the job has ended.
    EXPECT_EQ(notifications, 1);
    runner.runAll();
    EXPECT_FALSE(controller.busy());
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(controller.value("email"), "emailaddress");
    EXPECT_EQ(controller.value("name"), "fullname");
    EXPECT_EQ(controller.inputs().at("list")->fileName, "people.csv");
}

TEST_F(ControllerTest, ChosenColumnSurvivesAnotherFileWithThatKey) {
    loadCsv("mail,email\nx@y.io,a@b.io\n");
    EXPECT_EQ(controller.value("email"), "email");
    // A fresh guess would give "email" for the next file too, so finding "mail" afterwards shows
    // that the choice was kept. The name had no match in the first file and is guessed from the
    // second.
    controller.setOption("email", "mail");
    controller.setOption("typos", "Remove them");
    loadCsv("email,mail,name\na@b.io,x@y.io,Ana\n");
    EXPECT_EQ(controller.value("email"), "mail");
    EXPECT_EQ(controller.value("name"), "name");
    EXPECT_EQ(controller.value("typos"), "Remove them");  // a file load keeps chosen options
}

TEST_F(ControllerTest, ImportErrorKeepsEverythingAndShowsTheMessage) {
    controller.loadSample();
    ASSERT_TRUE(runTool());
    const auto outcome = controller.outcome();
    loadCsv("email\n");
    EXPECT_EQ(controller.error(), "The file needs a header row and at least one data row.");
    EXPECT_EQ(controller.inputs().at("list")->fileName, "sample-list.csv");
    EXPECT_EQ(controller.outcome(), outcome);
    EXPECT_EQ(controller.value("email"), "email");
    EXPECT_FALSE(controller.busy());
    // The next good load clears the error.
    loadCsv("email\na@b.io\n");
    EXPECT_FALSE(controller.error());
    // Results describe the list they were made from, so a successful load drops them, while the
    // failed one above left them alone.
    EXPECT_FALSE(controller.outcome());
}

TEST_F(ControllerTest, ChosenFileLimitIsTwentyMegabytes) {
    // One byte over the limit is the smallest size that must be refused.
    loadCsv(std::string(kChosenFileMaxBytes + 1, 'a'));
    EXPECT_EQ(controller.error(), "The file is larger than 20 MB.");
}

TEST_F(ControllerTest, RunStoresOutcomeAndResetsViewState) {
    controller.loadSample();
    controller.selectTable(2);
    // Set after the table is selected, because selecting a table clears the search and the run
    // would then have nothing to reset.
    controller.setSearch("ana");
    controller.toggleSeverityFilter(Severity::high);
    EXPECT_TRUE(runTool());
    ASSERT_TRUE(controller.outcome());
    EXPECT_EQ(controller.selectedTable(), 0u);
    EXPECT_EQ(controller.searchText(), "");
    EXPECT_FALSE(controller.severityFilter());
    EXPECT_FALSE(controller.busy());
    EXPECT_EQ(controller.outcome()->metrics[0].value, "14");
}

TEST_F(ControllerTest, RunFailuresShowTheirSentence) {
    EXPECT_FALSE(runTool());
    EXPECT_EQ(controller.error(), "Add the contact list first.");
    // No header here resembles an email alias, so the column stays empty and the run gets past the
    // missing list only to stop at the missing column.
    loadCsv("name,phone\nAna,123\n");
    EXPECT_EQ(controller.value("email"), "");
    EXPECT_FALSE(runTool());
    EXPECT_EQ(controller.error(), "Choose the email column.");
    EXPECT_FALSE(controller.outcome());
    EXPECT_FALSE(controller.busy());
}

TEST(ControllerRun, OtherFailuresGetThePrefix) {
    ToolSpec spec = cleaningTool();
    spec.run = [](const InputMap&, const OptionValues&) -> RunOutcome { throw std::runtime_error("disk on fire"); };
    ManualJobRunner runner;
    ToolController controller(spec, runner, readOwnedTable);
    controller.loadSample();
    // Starts as true so that only a callback reporting failure can turn it false.
    bool ok = true;
    controller.run([&](bool result) { ok = result; });
    runner.runAll();
    EXPECT_FALSE(ok);
    EXPECT_EQ(controller.error(), "Could not analyze these files: disk on fire");
}

TEST(ControllerRun, JobsGetCopiesTakenWhenTheyStart) {
    ToolSpec spec = cleaningTool();
    std::string seenTypos;
    spec.run = [&](const InputMap& inputs, const OptionValues& values) {
        seenTypos = values.at("typos");
        return cleaningTool().run(inputs, values);
    };
    ManualJobRunner runner;
    ToolController controller(spec, runner, readOwnedTable);
    controller.loadSample();
    // The job is queued but its work has not run, which leaves room to change the option in
    // between.
    controller.run();
    controller.setOption("typos", "Remove them");  // after the job started
    runner.runAll();
    EXPECT_EQ(seenTypos, "Fix them");
}

TEST_F(ControllerTest, NonImportFailureOfALoadIsPassedOnUnshown) {
    controller.loadSample();
    readerBroken = true;
    std::exception_ptr failure;
    notifications = 0;
    controller.loadFile("list", "email\na@b.io\n", "x.csv", [&](std::exception_ptr e) { failure = e; });
    runner.runAll();
    // Must hold before the rethrow, as rethrowing a null exception pointer is undefined.
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), std::logic_error);
    EXPECT_FALSE(controller.busy());
    // Start and end of the load both notify, even though it failed.
    EXPECT_EQ(notifications, 2);
    EXPECT_FALSE(controller.error());
    EXPECT_EQ(controller.inputs().at("list")->fileName, "sample-list.csv");
}

TEST_F(ControllerTest, OptionChangeDropsResultsAndViewStateOperations) {
    controller.loadSample();
    ASSERT_TRUE(runTool());
    controller.setOption("roles", "Keep them");
    EXPECT_FALSE(controller.outcome());
    // Going back to the earlier value does not bring the dropped results back.
    controller.setOption("roles", "Flag them");
    EXPECT_FALSE(controller.outcome());

    ASSERT_TRUE(runTool());
    controller.setSearch("abc");
    controller.selectTable(1);
    EXPECT_EQ(controller.searchText(), "");
    controller.toggleSeverityFilter(Severity::low);
    EXPECT_EQ(controller.severityFilter(), Severity::low);
    for (const auto& f : controller.filteredFindings()) EXPECT_EQ(f.severity, Severity::low);
    EXPECT_EQ(controller.filteredFindings().size(), 2u);
    // Toggling the active severity again removes the filter: 2 low findings were shown, now all 6
    // are.
    controller.toggleSeverityFilter(Severity::low);
    EXPECT_FALSE(controller.severityFilter());
    EXPECT_EQ(controller.filteredFindings().size(), 6u);
}

TEST(ThreadJobRunner, DeliversOnThePostedThread) {
    std::vector<JobRunner::Task> posted;
    std::mutex m;
    std::thread::id workThread;
    bool done = false;
    {
        // The poster may be called from the worker thread, hence the lock. Once the scope has
        // joined the worker, the test reads the list without it.
        ThreadJobRunner runner([&](JobRunner::Task t) {
            std::lock_guard lock(m);
            posted.push_back(std::move(t));
        });
        runner.start([&] { workThread = std::this_thread::get_id(); }, [&] { done = true; });
    }  // joins the worker
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_FALSE(done);  // nothing runs until the UI thread takes the posted task
    ASSERT_EQ(posted.size(), 1u);
    posted.front()();
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace tarnwick
