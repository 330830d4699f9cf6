#include "Diagnostics.h"

#include <cstdio>

namespace quillon {
namespace {

// An empty field would leave "on :" in the line, which reads as a fault of the message.
constexpr std::string_view kEmptyTarget = "(empty name)";

}  // namespace

void ReportFailureReason(std::string_view operation, std::string_view failure,
                         std::string_view target, std::string_view reason) {
  std::string line = ProgramName();
  line.append(": ").append(operation).append(": ").append(failure);
  line.append(" on ").append(target.empty() ? kEmptyTarget : target);
  line.append(": ").append(reason).append("\n");
  // stderr is unbuffered: the line goes out in this one call. Nothing is left to do if it fails.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace quillon
