// The failure of a system call, as the exception the board's setup code throws.
#pragma once

#include <cerrno>
#include <system_error>

namespace quillon {

// Throws std::system_error with the current errno and `what` (the call that failed).
[[noreturn]] inline void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace quillon
