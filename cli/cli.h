#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tarnwick::cli {

// Runs one command line (arguments after the program name). Returns the exit
// status: 0 success, 1 a file or run failure, 2 a usage error.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tarnwick::cli
