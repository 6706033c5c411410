#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tool.h"
#include "outputs/csv_export.h"

namespace tarnwick {

// A file or folder that could not be written; `what()` is the finished
// sentence, naming the path and the system's reason.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a run wrote into a folder.
struct WrittenOutputs {
    std::vector<std::string> paths;  // in order, as written
    // Files of this tool's own naming already in the folder that this run
    // did not make (a typo table an earlier run had, say); left as they are.
    std::vector<std::string> earlier;
};

// How tables are written: as the outcome holds them, or, for a table whose
// rows came from an input table, with each of those rows whole (see
// fullRowCsv), under its own name; a table without a source is written as
// it is either way.
enum class TableForm { shown, fullRows };

// Every table of `outcome` as CSV and the printable report, into the folder
// `dir` (UTF-8; created when missing). All or nothing: each file is written
// in full beside its final name first, and only when every one is complete
// do they take their names; a failure removes what it wrote. A file that is
// replaced keeps its permissions, and a symbolic link keeps pointing where
// it did: the file it names is replaced. Throws WriteError.
WrittenOutputs writeOutputs(const ToolSpec& spec, const RunOutcome& outcome, const std::string& dir,
                            TableForm form = TableForm::shown);

// Removes the half-written files of a `writeOutputs` that is under way. Safe
// to call from a signal handler (POSIX) or a console control handler
// (Windows); the program is expected to end right after.
void removePartialOutputs() noexcept;

}  // namespace tarnwick
