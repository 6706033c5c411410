#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tarnwick::cli {

// Runs one command line (arguments after the program name); the file "-" is
// read from `in`. Returns the exit status: 0 success, 1 a file, run or write
// failure, 2 a usage error.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The same, reading "-" from the process's standard input.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tarnwick::cli
