/*
 * Carries out one command line, from arguments to exit status. run() hands over to dispatch(),
 * which parses the words, picks the command and turns the exceptions it knows into a message and a
 * status. clean and inspect each build a controller with a runner that works on the calling
 * thread, load the list into it and read their results back; clean also sets options and runs the
 * tool in between. Results go to `out` and messages to `err`, and run() checks last that `out`
 * took everything.
 */
#include "cli.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "arguments.h"
#include "cleaning/cleaning_tool.h"
#include "cleaning/texts.h"
#include "core/controller.h"
#include "core/file_path.h"
#include "core/local_file.h"
#include "update/version.h"
#include "import/intake.h"
#include "outputs/output_files.h"
#include "printing.h"

namespace tarnwick::cli {

namespace {

// Runs each job at once on the calling thread: the command line has no UI loop.
class InlineJobRunner final : public JobRunner {
public:
    // Both tasks have ended when this returns, so the code below may ask the controller for its
    // error or outcome straight after a call. If the work throws, done is not called and the
    // exception reaches the caller.
    void start(Task work, Task done) override {
        work();
        done();
    }
};

constexpr char kPrefix[] = "tarnwick-cli: ";
constexpr char kStandardInput[] = "-";

// The name a message gives the list: the file as typed, or "stdin".
std::string shownName(const Arguments& a) {
    if (a.sample) return "sample";
    return *a.file == kStandardInput ? "stdin" : *a.file;
}

// Loads the file or the sample the way the window does; returns the error
// line on failure, naming the file.
std::optional<std::string> load(ToolController& controller, const Arguments& a, std::istream& in) {
    if (a.sample) {
        controller.loadSample();
        return std::nullopt;
    }
    const std::string shown = shownName(a);
    std::string bytes, name;
    try {
        if (*a.file == kStandardInput) {
            bytes = readUpToLimit(in, shown);
            name = shown;
        } else {
            // These sentences name the file themselves.
            bytes = readLocalFile(pathFromUtf8(*a.file), *a.file, Streams::allowed);
            // Only the last part of the path becomes the list's name: lists/may.csv is loaded as
            // may.csv, while messages keep the path as typed.
            name = utf8FromPath(pathFromUtf8(*a.file).filename());
        }
    } catch (const std::runtime_error& e) {
        return kPrefix + std::string(e.what());
    }
    // The callback below writes to this local, so it must run before load() returns; the inline
    // runner sees to that.
    std::exception_ptr failure;
    const std::string inputId = controller.spec().inputs.front().id;
    controller.loadFile(inputId, std::move(bytes), name, [&](std::exception_ptr e) { failure = e; });
    // A kept exception goes on to dispatch(), whereas a list the controller turned down is
    // reported through its error text on the next line.
    if (failure) std::rethrow_exception(failure);
    if (auto error = controller.error()) return kPrefix + shown + ": " + *error;
    return std::nullopt;
}

// Call this only after load() has succeeded. The table is handed out by reference, so the
// controller must outlive its use.
const ParsedTable& loadedTable(const ToolController& controller) {
    return *controller.inputs().at(controller.spec().inputs.front().id);
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// A wrong key is a usage error, with status 2, although it can only be found once the list is
// loaded.
void checkColumnKey(const ParsedTable& table, const std::string& option, const std::string& key) {
    if (table.columnIndex(key)) return;
    throw UsageError{"--" + option + ": the table has no column \"" + key + "\"; its columns are: " +
                     joined(table.columnKeys)};
}

int commandClean(const Arguments& a, std::istream& in, std::ostream& out, std::ostream& err) {
    InlineJobRunner runner;
    ToolController controller(cleaningTool(), runner, readOwnedTable);
    if (auto error = load(controller, a, in)) {
        err << *error << '\n';
        return 1;
    }
    const ParsedTable& table = loadedTable(controller);
    if (a.email) {
        checkColumnKey(table, "email", *a.email);
        controller.setOption(texts::kEmailOption, *a.email);
    }
    if (a.name) {
        // An empty name means no name column, so it skips the check and is still passed on; an
        // empty --email is checked like any other key.
        if (!a.name->empty()) checkColumnKey(table, "name", *a.name);
        controller.setOption(texts::kNameOption, *a.name);
    }
    // parse() lets only two words through for each of these options, so what is not fix means
    // remove. An option not given leaves the controller's own value in place.
    if (a.typos) controller.setOption(texts::kTyposOption, *a.typos == "fix" ? texts::kFixThem : texts::kRemoveThem);
    if (a.roles) controller.setOption(texts::kRolesOption, *a.roles == "flag" ? texts::kFlagThem : texts::kKeepThem);

    controller.run();
    if (!controller.outcome()) {
        err << kPrefix << shownName(a) << ": "
            << controller.error().value_or(std::string(kRunFailedPrefix) + "no result") << '\n';
        return 1;
    }
    const RunOutcome& outcome = *controller.outcome();

    std::vector<std::string> written;
    if (a.outDir) {
        try {
            // Files are written before any result is printed, so a failed write ends with status 1
            // and nothing on standard output.
            WrittenOutputs outputs = writeOutputs(controller.spec(), outcome, *a.outDir,
                                                  a.allColumns ? TableForm::fullRows : TableForm::shown);
            written = std::move(outputs.paths);
            for (const auto& path : outputs.earlier)
                err << kPrefix << "note: " << path << " is from an earlier run; this run made no such file\n";
        } catch (const WriteError& e) {
            err << kPrefix << e.what() << '\n';
            return 1;
        }
    }

    if (a.json) {
        printCleanJson(out, table, controller, outcome);
        // Standard output carries the JSON alone.
        for (const auto& path : written) err << "Wrote " << path << '\n';
        return 0;
    }

    printCleanText(out, table, outcome, written);
    return 0;
}

int commandInspect(const Arguments& a, std::istream& in, std::ostream& out, std::ostream& err) {
    InlineJobRunner runner;
    ToolController controller(cleaningTool(), runner, readOwnedTable);
    if (auto error = load(controller, a, in)) {
        err << *error << '\n';
        return 1;
    }
    const ParsedTable& table = loadedTable(controller);
    // No option was set and the tool is not run, so these are the values the controller holds
    // after loading alone.
    const std::string email = controller.value(texts::kEmailOption);
    const std::string name = controller.value(texts::kNameOption);
    if (a.json) {
        printInspectJson(out, table, email, name);
        return 0;
    }
    printInspectText(out, table, email, name);
    return 0;
}

int commandRules(const Arguments& a, std::ostream& out) {
    printRules(out, a.json);
    return 0;
}

int dispatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    try {
        const Arguments a = parse(args);
        if (a.version) {
            out << "tarnwick-cli " << kAppVersion << '\n';
            return 0;
        }
        if (a.help) {
            if (a.command == "clean") out << kCleanHelp;
            else if (a.command == "inspect") out << kInspectHelp;
            else if (a.command == "rules") out << kRulesHelp;
            else out << kUsage;
            return 0;
        }
        if (a.command == "clean") return commandClean(a, in, out, err);
        if (a.command == "inspect") return commandInspect(a, in, out, err);
        return commandRules(a, out);
    } catch (const UsageError& e) {
        err << kPrefix << e.message << "\n\n" << kUsage;
        return 2;
    } catch (const ToolError& e) {
        err << kPrefix << e.what() << '\n';
        return 1;
    }
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    // Cleared so that an old error is not given below as the reason for a failed write.
    errno = 0;
    const int status = dispatch(args, in, out, err);
    // What was printed must have arrived: a full disk or a closed pipe is a
    // failure, never a cut-off result that exits 0.
    out.flush();
    if (!out) {
        // A stream can fail without setting errno; the general input/output error is then reported
        // instead.
        const int reason = errno != 0 ? errno : EIO;
        err << kPrefix << "cannot write standard output: " << std::strerror(reason) << '\n';
        return 1;
    }
    return status;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return run(args, std::cin, out, err);
}

}  // namespace tarnwick::cli
