#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>

#include "cleaning/cleaning_tool.h"
#include "cleaning/domains.h"
#include "cleaning/texts.h"
#include "core/controller.h"
#include "core/file_choice.h"
#include "core/file_path.h"
#include "core/local_file.h"
#include "core/memory.h"
#include "outputs/csv_export.h"
#include "outputs/report.h"
#include "json_writer.h"
#include "table_json.h"

namespace tarnwick::cli {

namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: tarnwick-cli clean (FILE | --sample) [--email KEY] [--name KEY]\n"
    "                          [--typos fix|remove] [--roles flag|keep] [--out DIR] [--json]\n"
    "       tarnwick-cli inspect (FILE | --sample) [--json]\n"
    "       tarnwick-cli rules [--json]\n"
    "       tarnwick-cli COMMAND --help\n";

constexpr char kCleanHelp[] =
    "usage: tarnwick-cli clean (FILE | --sample) [options]\n"
    "\n"
    "Cleans a contact list (CSV, TSV, TXT or XLSX, at most 20 MB) the way the\n"
    "Tarnwick window does, and prints the figures, the summary and the findings.\n"
    "\n"
    "  --sample              use the built-in sample list instead of a file\n"
    "  --email KEY           column key of the e-mail column (default: picked by name)\n"
    "  --name KEY            column key of the name column; \"\" for none\n"
    "  --typos fix|remove    fix misspelt provider domains, or remove those rows (fix)\n"
    "  --roles flag|keep     remove role inboxes such as info@, or keep them with a note (flag)\n"
    "  --out DIR             write tarnwick-clean-list.csv, tarnwick-removed.csv,\n"
    "                        tarnwick-typos-corrected.csv (when typos were fixed) and\n"
    "                        tarnwick-report.html into DIR (created if missing)\n"
    "  --json                print one JSON object with every row of every table\n"
    "\n"
    "Column keys are shown by: tarnwick-cli inspect FILE\n";

constexpr char kInspectHelp[] =
    "usage: tarnwick-cli inspect (FILE | --sample) [--json]\n"
    "\n"
    "Shows what Tarnwick reads from a file: its headers and column keys, the number\n"
    "of data rows, and the e-mail and name columns it would pick.\n"
    "\n"
    "  --sample   use the built-in sample list instead of a file\n"
    "  --json     print one JSON object including every row\n";

constexpr char kRulesHelp[] =
    "usage: tarnwick-cli rules [--json]\n"
    "\n"
    "Lists the built-in tables: misspelt provider domains and their corrections,\n"
    "temporary-mail domains, and the local parts counted as role inboxes.\n"
    "\n"
    "  --json   print them as one JSON object\n";

struct UsageError {
    std::string message;
};

// Runs each job at once on the calling thread: the command line has no UI loop.
class InlineJobRunner final : public JobRunner {
public:
    void start(Task work, Task done) override {
        work();
        done();
    }
};

struct Arguments {
    std::string command;
    std::optional<std::string> file;
    bool sample = false;
    bool json = false;
    bool help = false;
    std::optional<std::string> email, name, typos, roles, outDir;
};

Arguments parse(const std::vector<std::string>& args) {
    Arguments a;
    if (args.empty()) throw UsageError{"no command given"};
    a.command = args[0];
    if (a.command == "--help" || a.command == "-h" || a.command == "help") {
        a.help = true;
        return a;
    }
    if (a.command != "clean" && a.command != "inspect" && a.command != "rules") {
        throw UsageError{"unknown command \"" + a.command + "\""};
    }
    const bool isClean = a.command == "clean";
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        const auto takeValue = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
            return args[++i];
        };
        const auto flagOnly = [&] {
            if (inlineValue) throw UsageError{arg + " takes no value"};
        };
        if (arg == "--help" || arg == "-h") {
            a.help = true;
        } else if (arg == "--json") {
            flagOnly();
            a.json = true;
        } else if (arg == "--sample" && a.command != "rules") {
            flagOnly();
            a.sample = true;
        } else if (isClean && arg == "--email") {
            a.email = takeValue();
        } else if (isClean && arg == "--name") {
            a.name = takeValue();
        } else if (isClean && arg == "--typos") {
            a.typos = takeValue();
            if (*a.typos != "fix" && *a.typos != "remove") throw UsageError{"--typos must be fix or remove"};
        } else if (isClean && arg == "--roles") {
            a.roles = takeValue();
            if (*a.roles != "flag" && *a.roles != "keep") throw UsageError{"--roles must be flag or keep"};
        } else if (isClean && arg == "--out") {
            a.outDir = takeValue();
            if (a.outDir->empty()) throw UsageError{"--out needs a folder"};
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else if (a.command != "rules" && !a.file) {
            a.file = arg;
        } else {
            throw UsageError{"unexpected argument \"" + arg + "\""};
        }
    }
    if (a.help || a.command == "rules") return a;
    if (a.sample && a.file) throw UsageError{"give either FILE or --sample, not both"};
    if (!a.sample && !a.file) throw UsageError{"give a FILE or --sample"};
    return a;
}

// Loads the file or the sample the way the window does; returns the error
// sentence on failure.
std::optional<std::string> load(ToolController& controller, const Arguments& a) {
    if (a.sample) {
        controller.loadSample();
        return std::nullopt;
    }
    std::string bytes;
    try {
        bytes = readLocalFile(pathFromUtf8(*a.file), *a.file, Streams::allowed);
    } catch (const std::runtime_error& e) {
        return std::string(e.what());
    }
    std::exception_ptr failure;
    const std::string inputId = controller.spec().inputs.front().id;
    controller.loadFile(inputId, std::move(bytes), utf8FromPath(pathFromUtf8(*a.file).filename()),
                        [&](std::exception_ptr e) { failure = e; });
    if (failure) std::rethrow_exception(failure);
    return controller.error();
}

const ParsedTable& loadedTable(const ToolController& controller) {
    return *controller.inputs().at(controller.spec().inputs.front().id);
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

void checkColumnKey(const ParsedTable& table, const std::string& option, const std::string& key) {
    if (table.columnIndex(key)) return;
    throw UsageError{"--" + option + ": the table has no column \"" + key + "\"; its columns are: " +
                     joined(table.columnKeys)};
}

void textOrNull(JsonWriter& json, const std::optional<std::string>& text) {
    if (text) json.value(*text);
    else json.null();
}

void textArray(JsonWriter& json, const std::vector<std::string>& texts) {
    json.beginArray();
    for (const auto& text : texts) json.value(text);
    json.endArray();
}

void tableJson(JsonWriter& json, const ResultTable& t) {
    json.beginObject();
    json.key("title");
    json.value(t.title);
    json.key("headers");
    textArray(json, t.headers);
    json.key("rows");
    json.beginArray();
    for (std::size_t r = 0; r < t.rows.rows(); ++r) {
        json.beginArray();
        t.rows.forEachCell(r, [&json](std::string_view text) { json.value(text); });
        json.endArray();
    }
    json.endArray();
    json.key("rowSeverities");
    if (t.rowSeverities) {
        json.beginArray();
        for (Severity s : *t.rowSeverities) json.value(toString(s));
        json.endArray();
    } else {
        json.null();
    }
    json.endObject();
}

// Writes beside the target and renames, so a failed write never leaves a
// half-written file under the final name. `produce` hands the text over in
// pieces, so a large file is never held whole.
void writeFileAtomically(const fs::path& path, const std::function<void(const TextSink&)>& produce) {
    fs::path temp = path;
    temp.replace_filename(pathFromUtf8("." + utf8FromPath(path.filename()) + ".part"));
    const auto failure = [&](const std::string& reason) {
        return ImportError("Could not write " + utf8FromPath(path) + ": " + reason + ".");
    };
    const auto removeTemp = [&] {
        std::error_code ignored;
        fs::remove(temp, ignored);
    };
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        // Nothing was created, so nothing is removed; the reason is read
        // before anything else can change errno.
        if (!f) throw failure(std::strerror(errno));
        // A failed write ends the producing at once, with its own reason.
        struct WriteFailed {
            int error;
        };
        try {
            produce([&f](std::string_view piece) {
                if (!f.write(piece.data(), static_cast<std::streamsize>(piece.size()))) throw WriteFailed{errno};
            });
            if (!f.flush()) throw WriteFailed{errno};
        } catch (const WriteFailed& e) {
            f.close();
            removeTemp();
            throw failure(std::strerror(e.error));
        } catch (...) {
            f.close();
            removeTemp();
            throw;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        removeTemp();
        throw failure(ec.message());
    }
}

std::vector<std::string> writeOutputs(const ToolSpec& spec, const RunOutcome& outcome, const std::string& dir) {
    std::error_code ec;
    const fs::path folder = pathFromUtf8(dir);
    fs::create_directories(folder, ec);
    if (ec) throw ImportError("Could not create the folder " + dir + ": " + ec.message() + ".");
    // One file at a time, each written as it is made.
    std::vector<std::string> written;
    const auto write = [&](const std::string& name, const std::function<void(const TextSink&)>& produce) {
        const fs::path path = folder / pathFromUtf8(name);
        writeFileAtomically(path, produce);
        written.push_back(utf8FromPath(path));
    };
    for (const auto& table : outcome.tables) {
        write(suggestedCsvName(spec.id, table.title), [&table](const TextSink& sink) { writeTableCsv(table, sink); });
    }
    write(kReportFileName, [&outcome](const TextSink& sink) { sink(buildReport(outcome)); });
    return written;
}

int commandClean(const Arguments& a, std::ostream& out, std::ostream& err) {
    InlineJobRunner runner;
    ToolController controller(cleaningTool(), runner);
    if (auto error = load(controller, a)) {
        err << *error << '\n';
        return 1;
    }
    const ParsedTable& table = loadedTable(controller);
    if (a.email) {
        checkColumnKey(table, "email", *a.email);
        controller.setOption(texts::kEmailOption, *a.email);
    }
    if (a.name) {
        if (!a.name->empty()) checkColumnKey(table, "name", *a.name);
        controller.setOption(texts::kNameOption, *a.name);
    }
    if (a.typos) controller.setOption(texts::kTyposOption, *a.typos == "fix" ? texts::kFixThem : texts::kRemoveThem);
    if (a.roles) controller.setOption(texts::kRolesOption, *a.roles == "flag" ? texts::kFlagThem : texts::kKeepThem);

    controller.run();
    if (!controller.outcome()) {
        err << controller.error().value_or(std::string(kRunFailedPrefix) + "no result") << '\n';
        return 1;
    }
    const RunOutcome& outcome = *controller.outcome();

    std::vector<std::string> written;
    if (a.outDir) {
        try {
            written = writeOutputs(controller.spec(), outcome, *a.outDir);
        } catch (const ImportError& e) {
            err << e.what() << '\n';
            return 1;
        }
    }

    if (a.json) {
        JsonWriter json(out);
        json.beginObject();
        json.key("file");
        json.beginObject();
        json.key("fileName");
        json.value(table.fileName);
        json.key("sheetName");
        textOrNull(json, table.sheetName);
        json.key("rows");
        json.value(table.rowCount());
        json.endObject();
        json.key("options");
        json.beginObject();
        for (const char* option : {texts::kEmailOption, texts::kNameOption, texts::kTyposOption, texts::kRolesOption}) {
            json.keyText(option);
            json.value(controller.value(option));
        }
        json.endObject();
        json.key("metrics");
        json.beginArray();
        for (const auto& m : outcome.metrics) {
            json.beginObject();
            json.key("label");
            json.value(m.label);
            json.key("value");
            json.value(m.value);
            json.key("tone");
            json.value(toString(m.tone));
            json.endObject();
        }
        json.endArray();
        json.key("summary");
        json.value(outcome.summary);
        json.key("findings");
        json.beginArray();
        for (const auto& f : outcome.findings) {
            json.beginObject();
            json.key("severity");
            json.value(toString(f.severity));
            json.key("title");
            json.value(f.title);
            json.key("detail");
            json.value(f.detail);
            json.endObject();
        }
        json.endArray();
        json.key("tables");
        json.beginArray();
        for (const auto& t : outcome.tables) tableJson(json, t);
        json.endArray();
        json.endObject();
        json.finish();
        // Standard output carries the JSON alone.
        for (const auto& path : written) err << "Wrote " << path << '\n';
        return 0;
    }

    out << table.fileName;
    if (table.sheetName) out << " (sheet " << *table.sheetName << ")";
    out << "\n\n";
    for (const auto& m : outcome.metrics) {
        out << "  " << std::left << std::setw(16) << m.label << m.value << '\n';
    }
    out << '\n' << outcome.summary << '\n';
    if (!outcome.findings.empty()) {
        out << "\nFindings\n";
        for (const auto& f : outcome.findings) {
            out << "  [" << toString(f.severity) << "] " << f.title << ": " << f.detail << '\n';
        }
    }
    if (!written.empty()) {
        out << '\n';
        for (const auto& path : written) out << "Wrote " << path << '\n';
    }
    return 0;
}

int commandInspect(const Arguments& a, std::ostream& out, std::ostream& err) {
    InlineJobRunner runner;
    ToolController controller(cleaningTool(), runner);
    if (auto error = load(controller, a)) {
        err << *error << '\n';
        return 1;
    }
    const ParsedTable& table = loadedTable(controller);
    const std::string email = controller.value(texts::kEmailOption);
    const std::string name = controller.value(texts::kNameOption);
    if (a.json) {
        JsonWriter json(out);
        json.beginObject();
        json.key("fileName");
        json.value(table.fileName);
        json.key("sheetName");
        textOrNull(json, table.sheetName);
        json.key("headers");
        textArray(json, table.headers);
        json.key("columnKeys");
        textArray(json, table.columnKeys);
        json.key("rows");
        json.beginArray();
        rowsJson(json, table, kRowsPerBlock);
        json.endArray();
        json.key("picked");
        json.beginObject();
        json.key("email");
        json.value(email);
        json.key("name");
        json.value(name);
        json.endObject();
        json.endObject();
        json.finish();
        return 0;
    }
    out << "File:    " << table.fileName << '\n';
    if (table.sheetName) out << "Sheet:   " << *table.sheetName << '\n';
    out << "Rows:    " << table.rowCount() << '\n' << "Columns:\n";
    for (std::size_t c = 0; c < table.headers.size(); ++c) {
        out << "  " << std::left << std::setw(20) << table.columnKeys[c] << '"' << table.headers[c] << "\"\n";
    }
    out << "Email column: " << (email.empty() ? "(none found)" : email) << '\n';
    out << "Name column:  " << (name.empty() ? "(none)" : name) << '\n';
    return 0;
}

int commandRules(const Arguments& a, std::ostream& out) {
    if (a.json) {
        JsonWriter json(out);
        json.beginObject();
        json.key("typoDomains");
        json.beginObject();
        for (const auto& [wrong, right] : kTypoDomains) {
            json.keyText(wrong);
            json.value(right);
        }
        json.endObject();
        json.key("disposableDomains");
        json.beginArray();
        for (auto d : kDisposableDomains) json.value(d);
        json.endArray();
        json.key("roleLocalParts");
        json.beginArray();
        for (auto r : kRoleLocalParts) json.value(r);
        json.endArray();
        json.endObject();
        json.finish();
        return 0;
    }
    out << "Misspelt domains (fixed or removed):\n";
    for (const auto& [wrong, right] : kTypoDomains) out << "  " << std::left << std::setw(14) << wrong << "-> " << right << '\n';
    out << "\nTemporary-mail domains (removed):\n";
    for (auto d : kDisposableDomains) out << "  " << d << '\n';
    out << "\nRole inboxes (flagged or kept), matched before any +tag:\n";
    for (auto r : kRoleLocalParts) out << "  " << r << '\n';
    return 0;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        const Arguments a = parse(args);
        if (a.help) {
            if (a.command == "clean") out << kCleanHelp;
            else if (a.command == "inspect") out << kInspectHelp;
            else if (a.command == "rules") out << kRulesHelp;
            else out << kUsage;
            return 0;
        }
        if (a.command == "clean") return commandClean(a, out, err);
        if (a.command == "inspect") return commandInspect(a, out, err);
        return commandRules(a, out);
    } catch (const UsageError& e) {
        err << "tarnwick-cli: " << e.message << "\n\n" << kUsage;
        return 2;
    } catch (const ImportError& e) {
        err << e.what() << '\n';
        return 1;
    } catch (const ToolError& e) {
        err << e.what() << '\n';
        return 1;
    }
}

}  // namespace tarnwick::cli
