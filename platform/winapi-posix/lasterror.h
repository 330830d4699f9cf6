// Inside the Win32-shaped layer: how a POSIX failure becomes a last-error value.
#pragma once

#include "Win32Api.h"

namespace quillon::winapi_posix {

// The last-error value that stands for errno value `err`; the one place errno is translated.
DWORD LastErrorFromErrno(int err);

// Sets `error` as the last error and returns FALSE, for `return Fail(ERROR_...);`.
BOOL Fail(DWORD error);

// Sets the translation of `err` as the last error and returns FALSE.
BOOL FailWithErrno(int err);

}  // namespace quillon::winapi_posix
