// Connect stopped at each of its steps after the open, through the real code: the line settings
// come from a test object (a mode string the parser refuses, a rate termios cannot set), and
// the two steps that a working terminal never refuses are made to fail at their system call or
// call, linked with --wrap: the line hangs up after the open, the driver refuses the time-outs.
#include <errno.h>
#include <gtest/gtest.h>
#include <termios.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Serial.h"
#include "support/CaseName.h"
#include "support/LineFacts.h"
#include "support/PtyBoard.h"
#include "support/RecordingWindow.h"
#include "support/TestLineSettings.h"

namespace {

enum class Fault { kNone, kLineHangsUpAfterOpen, kDriverRefusesTimeouts };
Fault armed = Fault::kNone;

}  // namespace

// tcgetattr as the program's code sees it: a hung-up terminal answers EIO.
extern "C" int __real_tcgetattr(int fd, termios* settings);
extern "C" int __wrap_tcgetattr(int fd, termios* settings) {
  if (armed == Fault::kLineHangsUpAfterOpen) {
    errno = EIO;
    return -1;
  }
  return __real_tcgetattr(fd, settings);
}

// SetCommTimeouts as Connect sees it: a driver may refuse time-outs it cannot keep.
BOOL RealSetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) __asm__(
    "__real__Z15SetCommTimeoutsPvP12COMMTIMEOUTS");
BOOL WrappedSetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) __asm__(
    "__wrap__Z15SetCommTimeoutsPvP12COMMTIMEOUTS");
BOOL WrappedSetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) {
  if (armed == Fault::kDriverRefusesTimeouts) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  return RealSetCommTimeouts(file, timeouts);
}

namespace quillon {
namespace {

struct StepRow {
  const char* name;
  const char* line;  // the mode string of the line settings
  Fault fault;
  const char* error;  // the box; an empty text: no box, the buttons enabled
};

class ConnectStepTest : public test::PtyBoard, public ::testing::WithParamInterface<StepRow> {
 protected:
  void TearDown() override {
    armed = Fault::kNone;
    std::strcpy(test::TestLine, test::kLine38400);
    if (link_->PortHandle != nullptr && link_->PortHandle != INVALID_HANDLE_VALUE) {
      CloseHandle(link_->PortHandle);
    }
  }

  std::unique_ptr<TLinkState> link_ = std::make_unique<TLinkState>();
  DCB dcb_{};
  test::RecordingWindow window_;
};

TEST_P(ConnectStepTest, ShowsTheFailedStepAndKeepsTheButtonsDisabled) {
  const StepRow& row = GetParam();
  ASSERT_LT(std::strlen(row.line), test::kTestLineCapacity);
  std::strcpy(test::TestLine, row.line);
  armed = row.fault;
  Connect(*link_, dcb_, PortName(), window_, window_);
  armed = Fault::kNone;

  if (*row.error == '\0') {
    EXPECT_TRUE(window_.errors.empty()) << window_.errors.front();
    EXPECT_EQ(window_.transferEnables, 1);
  } else {
    EXPECT_EQ(window_.errors, std::vector<std::string>{row.error});
    EXPECT_EQ(window_.transferEnables, 0) << "the transfer buttons were enabled";
    EXPECT_NE(link_->PortHandle, INVALID_HANDLE_VALUE) << "the open itself succeeded";
  }
  EXPECT_EQ(window_.statusWrites, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, ConnectStepTest,
                         ::testing::Values(
                             // The fixture itself: the same line and port, nothing made to fail.
                             StepRow{"NothingFails", test::kLine38400, Fault::kNone, ""},
                             StepRow{"LineHangsUpAfterTheOpen", test::kLine38400,
                                     Fault::kLineHangsUpAfterOpen, "GetCommState() failed"},
                             StepRow{"ParityTheParserRefuses", "baud=38400 parity=q data=8 stop=1",
                                     Fault::kNone, "BuildCommDCB() failed"},
                             StepRow{"RateTermiosCannotSet", "baud=14400 parity=n data=8 stop=1",
                                     Fault::kNone, "SetCommState() failed"},
                             StepRow{"DriverRefusesTheTimeouts", test::kLine38400,
                                     Fault::kDriverRefusesTimeouts, "SetCommTimeouts() failed"}),
                         test::CaseName());

}  // namespace
}  // namespace quillon
