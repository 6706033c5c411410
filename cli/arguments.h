#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnwick::cli {

// The general usage and each command's help, as printed.
extern const char kUsage[];
extern const char kCleanHelp[];
extern const char kInspectHelp[];
extern const char kRulesHelp[];

// A command line the program cannot act on; `message` says why.
struct UsageError {
    std::string message;
};

struct Arguments {
    std::string command;
    std::optional<std::string> file;
    bool sample = false;
    bool json = false;
    bool help = false;
    bool version = false;
    bool allColumns = false;  // clean --out: the clean list and the removed rows with every column
    std::optional<std::string> email, name, typos, roles, outDir;
};

// Reads the arguments after the program name; throws UsageError.
Arguments parse(const std::vector<std::string>& args);

}  // namespace tarnwick::cli
