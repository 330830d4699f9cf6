// GoogleTest fixture: a board on the far end of a pseudo-terminal pair.
//
// The code under test opens PortName() as its serial port; the test plays the board through
// BoardSends / BoardReceives and makes it disappear with BoardDisappears().
#pragma once

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PtyPair.h"
#include "support/WaitUntil.h"

namespace quillon::test {

class PtyBoard : public ::testing::Test {
 protected:
  // Generous: only a program that hangs reaches it.
  static constexpr std::chrono::milliseconds kBoardTimeout{30000};

  // The device the program opens as its port.
  const std::string& PortName() const { return pty_.SlaveName(); }
  // A slave descriptor of the board's own, for inspecting the line with tcgetattr.
  int SlaveFd() const { return pty_.SlaveFd(); }
  PtyPair& Pty() { return pty_; }

  // The board sends bytes to the program and waits until they wait on the program's side of
  // the line (as many as it holds), so that a read that follows finds them; fails the test if
  // they cannot all go.
  void BoardSends(std::span<const std::uint8_t> bytes) {
    int before = 0;
    ASSERT_EQ(ioctl(SlaveFd(), FIONREAD, &before), 0) << std::strerror(errno);
    std::size_t written = 0;
    ASSERT_TRUE(pty_.WriteAll(bytes, kBoardTimeout, written))
        << "board sent " << written << " of " << bytes.size() << " bytes";
    ASSERT_NO_FATAL_FAILURE(WaitForBytesOnLine(before + static_cast<int>(bytes.size())));
  }
  void BoardSends(std::string_view text) {
    BoardSends(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }

  // What the program sent: up to `count` bytes, waiting at most `timeout`.
  std::vector<std::uint8_t> BoardReceives(std::size_t count,
                                          std::chrono::milliseconds timeout = kBoardTimeout) {
    return pty_.ReadExactly(count, timeout);
  }

  // The most that waits for the program in the line discipline; more waits in the driver and
  // moves up as the program reads.
  static constexpr int kLineHolds = 4095;

  // Waits until `count` bytes the board sent (or as many as the line holds) wait on the
  // program's side of the line.
  void WaitForBytesOnLine(int count) {
    count = std::min(count, kLineHolds);
    int waiting = 0;
    ASSERT_TRUE(WaitUntil([&] {
      return ioctl(SlaveFd(), FIONREAD, &waiting) == 0 && waiting >= count;
    })) << waiting
        << " of " << count << " bytes on the line";
  }

  // The board goes away: the program's side of the line hangs up.
  void BoardDisappears() { pty_.CloseMaster(); }

 private:
  PtyPair pty_;
};

}  // namespace quillon::test
