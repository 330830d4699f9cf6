// Facts about the program's serial line that several suites and benchmarks rely on.
#pragma once

#include <cstddef>

namespace quillon::test {

// The mode string of the 38400-baud program.
inline constexpr char kLine38400[] = "baud=38400 parity=n data=8 stop=1";

// A full line of the data view: 32 bytes as 8 groups of 8 digits, each followed by 3 spaces.
inline constexpr std::size_t kFullDumpLineLength = 88;

}  // namespace quillon::test
