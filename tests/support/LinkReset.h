// Puts the program-wide link state back to how the program starts, for suites that drive the
// real window one test after another in one process.
#pragma once

#include <cstring>

#include "LinkState.h"

namespace quillon::test {

// Closes the port a test left open, then zero-fills the link state and its DCB.
inline void ResetLinkState() {
  const HANDLE port = LinkState.PortHandle;
  if (port != nullptr && port != INVALID_HANDLE_VALUE) CloseHandle(port);
  std::memset(&LinkState, 0, sizeof LinkState);
  std::memset(&LinkDcb, 0, sizeof LinkDcb);
}

}  // namespace quillon::test
