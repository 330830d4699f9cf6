// Quillon-19200 differs from Quillon only in its line settings; its port runs at 19200 baud.
#include <gtest/gtest.h>
#include <termios.h>

#include <cstring>
#include <memory>

#include "LineSettings.h"
#include "Serial.h"
#include "support/PtyBoard.h"
#include "support/RecordingWindow.h"

namespace quillon {
namespace {

class Serial19200Test : public test::PtyBoard {};

TEST_F(Serial19200Test, ConnectRunsTheLineAt19200) {
  // The text is compared before any connection is made, so a build carrying other settings is told
  // apart from a Connect that applies them wrongly.
  EXPECT_STREQ(LineSettings, "baud=19200 parity=n data=8 stop=1");
  auto link = std::make_unique<TLinkState>();
  DCB dcb{};
  test::RecordingWindow window;
  Connect(*link, dcb, PortName(), window, window);
  ASSERT_TRUE(window.errors.empty()) << window.errors.front();

  termios tio{};
  // Reading back through the slave side shows what Connect did to the line itself, not merely what
  // it left in dcb.
  ASSERT_EQ(tcgetattr(SlaveFd(), &tio), 0) << std::strerror(errno);
  EXPECT_EQ(cfgetospeed(&tio), B19200);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(window.transferEnables, 1);
}

}  // namespace
}  // namespace quillon
