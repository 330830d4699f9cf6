// What Connect leaves on a port's handle, checked the same way on both platforms.
#pragma once

#include <gtest/gtest.h>

#include "Win32Comm.h"
#include "support/ErrorText.h"

namespace quillon::test {

// The handle carries the time-outs Connect sets: 200 ms in all for a read and for a write,
// no interval and no per-byte part.
inline void ExpectConnectTimeouts(HANDLE port) {
  COMMTIMEOUTS timeouts{};
  ASSERT_TRUE(GetCommTimeouts(port, &timeouts)) << LastErrorText(GetLastError());
  EXPECT_EQ(timeouts.ReadIntervalTimeout, 0u);
  EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 200u);
  EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 200u);
}

}  // namespace quillon::test
