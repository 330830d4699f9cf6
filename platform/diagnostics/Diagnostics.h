// Why an operation failed, told on stderr beside what the window shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// The system's words for a last-error value (what GetLastError() returned), one line.
std::string LastErrorReason(std::uint32_t error);

// The running program's file name without folder or extension, e.g. "Quillon-19200".
std::string ProgramName();

// Writes one line to stderr: "<program>: <operation>: <failure> on <target>: <reason>", e.g.
// "Quillon: Connect: SetCommState() failed on /dev/ttyUSB0: <reason>"; an empty target reads
// "(empty name)". One write per line, so lines of several threads do not mix.
void ReportFailureReason(std::string_view operation, std::string_view failure,
                         std::string_view target, std::string_view reason);

}  // namespace quillon
