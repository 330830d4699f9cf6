#include "Diagnostics.h"

#include <cstdio>

namespace quillon {

void ReportFailureReason(std::string_view operation, std::string_view failure,
                         std::string_view target, std::string_view reason) {
  std::string line = ProgramName();
  line.append(": ").append(operation).append(": ").append(failure);
  line.append(" on ").append(target).append(": ").append(reason).append("\n");
  // stderr is unbuffered: the line goes out in this one call. Nothing is left to do if it fails.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace quillon
