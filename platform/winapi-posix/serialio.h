// Inside the Win32-shaped layer: ReadFile and WriteFile on a terminal, timed like a Windows port.
#pragma once

#include "Win32Comm.h"

namespace quillon::winapi_posix {

// Reads up to `count` bytes from the non-blocking terminal fd under the COMMTIMEOUTS rules.
// TRUE with what arrived (possibly 0) when the bytes are in or a time-out ended the read;
// FALSE with the last error set when the far end has gone or the read failed.
BOOL ReadTerminal(int fd, BYTE* buffer, DWORD count, const COMMTIMEOUTS& timeouts, DWORD& done);

// Writes `count` bytes to the non-blocking terminal fd. TRUE with the count written once all
// are out or the total write time-out passed; FALSE when the far end has gone.
BOOL WriteTerminal(int fd, const BYTE* buffer, DWORD count, const COMMTIMEOUTS& timeouts,
                   DWORD& done);

}  // namespace quillon::winapi_posix
