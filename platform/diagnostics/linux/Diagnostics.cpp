#include "Diagnostics.h"

#include <errno.h>

#include <filesystem>
#include <system_error>

#include "Win32Api.h"

namespace quillon {

// The Win32-shaped layer keeps last-error values translated from errno, and owns their texts.
std::string LastErrorReason(std::uint32_t error) { return LastErrorText(error); }

// The file the kernel started, so a link to the program still names the program itself; the
// name it was started by when /proc is not there.
std::string ProgramName() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && !exe.filename().empty()) return exe.filename().string();
  return program_invocation_short_name;
}

}  // namespace quillon
