/*
 * Turns the words after the program name into an Arguments value and holds the help texts that go
 * with them. The first word picks the command, and help or version requests are answered from
 * there; for a real command one pass from left to right fills in the options and the file, and the
 * rules that tie options together are checked last. A command line that breaks a rule leaves as a
 * UsageError, so a caller holding a result can rely on what was checked. Column keys are not
 * checked here, because that needs the loaded table.
 */
#include "arguments.h"

namespace tarnwick::cli {

const char kUsage[] =
    "usage: tarnwick-cli clean (FILE | --sample) [--email KEY] [--name KEY]\n"
    "                          [--typos fix|remove] [--roles flag|keep]\n"
    "                          [--out DIR [--all-columns]] [--json]\n"
    "       tarnwick-cli inspect (FILE | --sample) [--json]\n"
    "       tarnwick-cli rules [--json]\n"
    "       tarnwick-cli COMMAND --help    (or: tarnwick-cli help COMMAND)\n"
    "       tarnwick-cli --version\n"
    "FILE may be - for standard input; -- ends the options.\n";

// The defaults named here, fix and flag, are not filled in by parse(): it leaves typos and roles
// empty when they are not given, so this text must be kept in step with the tool's own settings.
const char kCleanHelp[] =
    "usage: tarnwick-cli clean (FILE | --sample) [options]\n"
    "\n"
    "Cleans a contact list (CSV, TSV, TXT or XLSX, at most 20 MB) the way the\n"
    "Tarnwick window does, and prints the figures, the summary and the findings.\n"
    "\n"
    "  FILE                  the list to clean; - reads standard input\n"
    "  --sample              use the built-in sample list instead of a file\n"
    "  --email KEY           column key of the e-mail column (default: picked by name)\n"
    "  --name KEY            column key of the name column; \"\" for none\n"
    "  --typos fix|remove    fix misspelt provider domains, or remove those rows (fix)\n"
    "  --roles flag|keep     remove role inboxes such as info@, or keep them with a note (flag)\n"
    "  --out DIR             write tarnwick-clean-list.csv, tarnwick-removed.csv,\n"
    "                        tarnwick-typos-corrected.csv (when typos were fixed) and\n"
    "                        tarnwick-report.html into DIR (created if missing)\n"
    "  --all-columns         with --out: write the clean list and the removed rows\n"
    "                        with every column of the list, the note or the reason\n"
    "                        added at the end, as tarnwick-clean-list-all-columns.csv\n"
    "                        and tarnwick-removed-all-columns.csv\n"
    "  --json                print one JSON object with every row of every table\n"
    "\n"
    "Column keys are shown by: tarnwick-cli inspect FILE\n";

const char kInspectHelp[] =
    "usage: tarnwick-cli inspect (FILE | --sample) [--json]\n"
    "\n"
    "Shows what Tarnwick reads from a file: its headers and column keys, the number\n"
    "of data rows, and the e-mail and name columns it would pick.\n"
    "\n"
    "  FILE       the list to read; - reads standard input\n"
    "  --sample   use the built-in sample list instead of a file\n"
    "  --json     print one JSON object including every row\n";

const char kRulesHelp[] =
    "usage: tarnwick-cli rules [--json]\n"
    "\n"
    "Lists the built-in tables: misspelt provider domains and their corrections,\n"
    "temporary-mail domains, and the local parts counted as role inboxes.\n"
    "\n"
    "  --json   print them as one JSON object\n";

Arguments parse(const std::vector<std::string>& args) {
    Arguments a;
    if (args.empty()) throw UsageError{"no command given"};
    a.command = args[0];
    if (a.command == "--help" || a.command == "-h" || a.command == "help") {
        a.help = true;
        // "help clean" leaves the command as clean with help set, while "help" alone leaves it
        // empty, which stands for the general usage.
        a.command = a.command == "help" && args.size() > 1 ? args[1] : "";
        if (args.size() > 2) throw UsageError{"unexpected argument \"" + args[2] + "\""};
        if (!a.command.empty() && a.command != "clean" && a.command != "inspect" && a.command != "rules")
            throw UsageError{"unknown command \"" + a.command + "\""};
        return a;
    }
    if (a.command == "--version" || a.command == "-V") {
        a.version = true;
        return a;
    }
    if (a.command != "clean" && a.command != "inspect" && a.command != "rules") {
        throw UsageError{"unknown command \"" + a.command + "\""};
    }
    // Options of clean given to another command match no branch below and end as unknown options.
    const bool isClean = a.command == "clean";
    // Only the first "--" ends the options; a second one is read as a file name.
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> inlineValue;
        if (optionsEnded) {
            // Everything after "--" is a file name, even one that starts with a dash.
        } else if (arg.rfind("--", 0) == 0) {
            // "--out=lists" is split into the option --out and the value lists, at the first
            // equals sign, so "--email=a=b" gives a=b. An empty value, as in "--name=", still
            // counts as given, unlike no value at all.
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        // Moves the loop's own index on, so the word used as a value is not read again as an
        // argument. That word is taken as it is, even when it starts with a dash.
        const auto takeValue = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
            return args[++i];
        };
        const auto flagOnly = [&] {
            if (inlineValue) throw UsageError{arg + " takes no value"};
        };
        if (optionsEnded) {
            // rules takes no file, and the other commands take just one.
            if (a.command == "rules" || a.file) throw UsageError{"unexpected argument \"" + arg + "\""};
            a.file = arg;
        } else if (arg == "--help" || arg == "-h") {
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
        } else if (isClean && arg == "--all-columns") {
            flagOnly();
            a.allColumns = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not get here: it is one character long and is taken below as the
            // file.
            throw UsageError{"unknown option " + arg};
        } else if (a.command != "rules" && !a.file) {
            a.file = arg;
        } else {
            throw UsageError{"unexpected argument \"" + arg + "\""};
        }
    }
    // Help is answered without a file, so "clean --help" must return before the checks below;
    // rules has nothing to check.
    if (a.help || a.command == "rules") return a;
    if (a.allColumns && !a.outDir) throw UsageError{"--all-columns goes with --out DIR: it chooses the files written there"};
    if (a.sample && a.file) throw UsageError{"give either FILE or --sample, not both"};
    // Past this line exactly one of sample and file is set, and the clean and inspect commands
    // read *file on that promise.
    if (!a.sample && !a.file) throw UsageError{"give a FILE or --sample"};
    return a;
}

}  // namespace tarnwick::cli
