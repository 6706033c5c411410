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

// Writes beside `path` and renames, so a failed write never leaves a
// half-written file under the final name. `produce` hands the text over in
// pieces, so a large file is never held whole. Throws WriteError.
void writeFileAtomically(const std::filesystem::path& path, const std::function<void(const TextSink&)>& produce);

// Every table of `outcome` as CSV and the printable report, into the folder
// `dir` (UTF-8; created when missing), one file at a time. Returns the paths
// written, in order; throws WriteError.
std::vector<std::string> writeOutputs(const ToolSpec& spec, const RunOutcome& outcome, const std::string& dir);

}  // namespace tarnwick
