// quillon-cli: the window's operations run from a command line.
#pragma once

#include <string>
#include <vector>

namespace quillon::cli {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Runs the command line (the arguments after the program name, in UTF-8) and returns the exit
// code.
int Run(const std::vector<std::string>& arguments);

}  // namespace quillon::cli
