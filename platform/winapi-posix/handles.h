// Inside the Win32-shaped layer: the table that turns an opaque HANDLE into an open object.
#pragma once

#include <memory>

#include "Win32Comm.h"
#include "posixio.h"

namespace quillon::winapi_posix {

// What one CreateFileA produced. The descriptor never leaves this layer.
struct HandleObject {
  UniqueFd fd;
  bool isTerminal = false;
  // Port state that termios does not keep. All-zero time-outs mean: wait for every byte.
  COMMTIMEOUTS timeouts{};
  DWORD inQueue = 0;  // SetupComm's recommendation, kept only
  DWORD outQueue = 0;
  DWORD dtrControl = DTR_CONTROL_ENABLE;
  DWORD rtsControl = RTS_CONTROL_ENABLE;
};

// Stores the object and returns its new handle: a small multiple of 4, never 0 or
// INVALID_HANDLE_VALUE. On failure returns INVALID_HANDLE_VALUE with the last error set.
HANDLE AddHandle(std::unique_ptr<HandleObject> object);

// The object behind an open handle, or nullptr with ERROR_INVALID_HANDLE.
HandleObject* FindHandle(HANDLE handle);

// The object behind an open handle to a terminal device, or nullptr with ERROR_INVALID_HANDLE
// for a handle that is not open and ERROR_NOT_SUPPORTED for one that is not a terminal.
HandleObject* FindTerminal(HANDLE handle);

// Removes the handle from the table and hands its object over, or nullptr with
// ERROR_INVALID_HANDLE.
std::unique_ptr<HandleObject> TakeHandle(HANDLE handle);

}  // namespace quillon::winapi_posix
