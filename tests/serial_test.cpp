/*
 * Runs connecting, converting, sending, receiving and the timer switch against a pseudo-terminal,
 * with the test playing the board at the far end. One link state carries the port handle, the
 * transmit buffer with its length and the receive buffer from call to call, so a test connects
 * first, then converts or loads bytes, then transfers them. Results are judged from both sides:
 * the recording window keeps the status, errors and view lines, while the board side shows what
 * really crossed the line. The parameterized suites build on the same fixture and vary just the
 * port name, the source or the file.
 */
#include "Serial.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "HexConvert.h"
#include "HexDump.h"
#include "support/CaseName.h"
#include "support/PortTimeouts.h"
#include "support/PtyBoard.h"
#include "support/RecordingWindow.h"
#include "support/TempDir.h"

namespace quillon {
namespace {

using namespace std::chrono_literals;
using test::ReadWholeFile;
using test::RecordingWindow;
using test::TempDir;
using Bytes = std::vector<std::uint8_t>;

// Multiplying by 13 alone would repeat every 256 bytes; adding i / 251 breaks that period, so a
// lost or doubled block shows up. For example, byte 0 is 0, byte 256 is 3328 + 1 = 3329, stored as
// 1, and byte 4096 is stored as 16.
Bytes Pattern(size_t count) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 251);
  return bytes;
}

// Built from a range and not from a C string, so zero bytes in the data survive.
std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class SerialTest : public test::PtyBoard {
 protected:
  // Returns void because ASSERT_TRUE needs that. The message, with its front() on the error list,
  // is evaluated just when the check fails, which is when the list has an entry.
  void ConnectToBoard() {
    Connect(*link_, dcb_, PortName(), window_, window_);
    ASSERT_TRUE(window_.errors.empty())
        << window_.errors.front() << ": " << LastErrorText(GetLastError());
  }
  // Goes through real files in dir_ and leaves the converted bytes in link_, where a later Send
  // finds them.
  void Convert(const std::string& hex) {
    ConvertToBin(*link_, dir_.Write("src.asm", hex), dir_.File("src.bin"), window_);
  }

  // gtest builds a new fixture for each test, so no handle or transmit data carries over; the
  // BeforeAnyConversion row depends on a new link having nothing to send.
  std::unique_ptr<TLinkState> link_ = std::make_unique<TLinkState>();
  DCB dcb_{};
  RecordingWindow window_;
  TempDir dir_;
};

// --- Connect ---------------------------------------------------------------------------------

TEST_F(SerialTest, ConnectSetsRawLineTimeoutsAndEnablesButtons) {
  // Setting the field directly does not count as a status write, so the text shows whether Connect
  // replaced it and statusWrites shows whether it wrote at all.
  window_.status = "left alone";
  ConnectToBoard();

  EXPECT_EQ(window_.transferEnables, 1);
  EXPECT_EQ(window_.statusWrites, 0);
  EXPECT_EQ(window_.status, "left alone");

  termios tio{};
  ASSERT_EQ(tcgetattr(SlaveFd(), &tio), 0) << std::strerror(errno);
  EXPECT_EQ(cfgetospeed(&tio), B38400);
  EXPECT_EQ(cfgetispeed(&tio), B38400);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  // Binary transfers depend on these flags being off. ICANON would hold input back until a line
  // end, ECHO would return the board's bytes to it, and ISIG would turn some byte values into
  // signals.
  EXPECT_EQ(tio.c_lflag & (ECHO | ICANON | ISIG), 0u);
  // IXON would swallow the bytes 0x11 and 0x13 as flow control, and ICRNL would turn 0x0D into
  // 0x0A.
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);

  ASSERT_NO_FATAL_FAILURE(test::ExpectConnectTimeouts(link_->PortHandle));
  EXPECT_EQ(dcb_.BaudRate, 38400u);
}

struct ConnectFailure {
  const char* name;
  // A function and not a string, because the rows are built before any fixture exists and some
  // names lie in the temporary folder of the running test.
  std::function<std::string(const TempDir&)> portName;
  std::string error;
  bool handleInvalid;  // the open itself failed
};

class ConnectFailureTest : public SerialTest,
                           public ::testing::WithParamInterface<ConnectFailure> {};

TEST_P(ConnectFailureTest, ShowsTheFailedStepAndKeepsButtonsDisabled) {
  const ConnectFailure& c = GetParam();
  Connect(*link_, dcb_, c.portName(dir_), window_, window_);

  // This has to be an ASSERT, since the next line indexes the list.
  ASSERT_EQ(window_.errors.size(), 1u);
  EXPECT_EQ(window_.errors[0], c.error);
  EXPECT_EQ(window_.transferEnables, 0);
  EXPECT_EQ(window_.statusWrites, 0);
  // Compares two truth values, so a row also fails if the handle is invalid when only a later step
  // should have failed. A regular file and /dev/null do open and are refused at SetupComm, which
  // leaves a handle in the link.
  EXPECT_EQ(link_->PortHandle == INVALID_HANDLE_VALUE, c.handleInvalid);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ConnectFailureTest,
    ::testing::Values(
        ConnectFailure{"EmptyName", [](const TempDir&) { return std::string(); },
                       "Failure to open COM port", true},
        ConnectFailure{"NoSuchDevice", [](const TempDir&) { return std::string("/dev/ttyNONE9"); },
                       "Failure to open COM port", true},
        ConnectFailure{"Folder", [](const TempDir& d) { return d.path().string(); },
                       "Failure to open COM port", true},
        ConnectFailure{"RegularFile", [](const TempDir& d) { return d.Write("port", "x"); },
                       "SetupComm() failed", false},
        ConnectFailure{"NullDevice", [](const TempDir&) { return std::string("/dev/null"); },
                       "SetupComm() failed", false}),
    test::CaseName());

TEST_F(SerialTest, PortHeldByAnotherProcessFailsToOpen) {
  // The child reports over this pipe once it has tried the port. The parent's read blocks until
  // then, so Connect cannot run before the port is held.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Share mode 0 asks for sole use of the port. The child makes no gtest assertions, as their
    // results would stay in its own copy of the process; it sends one letter instead.
    HANDLE held = CreateFileA(PortName().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const char ok = held != INVALID_HANDLE_VALUE ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    pause();  // hold the port until killed
    // _exit skips the exit handlers and the buffered output that the child inherited from the test
    // program.
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y') << "the other process could not open the port";

  Connect(*link_, dcb_, PortName(), window_, window_);
  // The child is killed and reaped before the result is checked, so a failing assertion below
  // cannot leave it holding the port.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);

  ASSERT_EQ(window_.errors.size(), 1u);
  EXPECT_EQ(window_.errors[0], "Failure to open COM port");
  EXPECT_EQ(link_->PortHandle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(window_.transferEnables, 0);
}

TEST_F(SerialTest, ConnectAgainReconnectsToTheSamePort) {
  ConnectToBoard();
  ConnectToBoard();
  EXPECT_EQ(window_.transferEnables, 2);

  // A transfer after the second Connect proves that the new handle works, which the button count
  // alone would not.
  Convert("C0FFEE");
  Send(*link_, window_);
  EXPECT_EQ(window_.status, "3 bytes transmitted");
  // Comparing with a plain literal works because none of the three bytes is zero.
  EXPECT_EQ(AsText(BoardReceives(3)), "\xC0\xFF\xEE");
}

TEST_F(SerialTest, ConnectAfterAFailedStepReleasesThatDevice) {
  // A regular file gets past the open and fails at SetupComm, so the first attempt ends with a
  // handle in the link. Were it still held, the second attempt could stop at the open with a
  // different message.
  const std::string notAPort = dir_.Write("port", "x");
  Connect(*link_, dcb_, notAPort, window_, window_);
  Connect(*link_, dcb_, notAPort, window_, window_);
  // Both stop at the same step: the first attempt's handle did not lock out the second.
  EXPECT_EQ(window_.errors, (std::vector<std::string>{"SetupComm() failed", "SetupComm() failed"}));
}

// --- Send and Send binary ------------------------------------------------------------------

// Send writes what the last conversion left in TxBuffer: nothing before any conversion.
struct SendRow {
  const char* name;
  const char* source;  // nullptr: no conversion
  // In the ThreeBytes row the blank and the line end yield no bytes, so "0a1b 2c\r\n" becomes 0A
  // 1B 2C.
  Bytes bytes;
  const char* status;
};

class SendTest : public SerialTest, public ::testing::WithParamInterface<SendRow> {};

TEST_P(SendTest, TransmitsTheConvertedBytesAndNothingMore) {
  ConnectToBoard();
  if (GetParam().source != nullptr) Convert(GetParam().source);
  Send(*link_, window_);
  EXPECT_EQ(window_.status, GetParam().status);
  EXPECT_EQ(BoardReceives(GetParam().bytes.size()), GetParam().bytes);
  // The expected bytes have been taken off the line by now, so a single byte arriving within 100
  // ms is already one too many.
  EXPECT_TRUE(BoardReceives(1, 100ms).empty()) << "nothing beyond the converted bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, SendTest,
    ::testing::Values(SendRow{"BeforeAnyConversion", nullptr, {}, "0 bytes transmitted"},
                      SendRow{
                          "ThreeBytes", "0a1b 2c\r\n", {0x0A, 0x1B, 0x2C}, "3 bytes transmitted"}),
    test::CaseName());

// Send binary writes the whole file, from empty to a full transmit buffer.
struct SendBinaryRow {
  const char* name;
  std::size_t size;
  const char* status;
};

class SendBinaryTest : public SerialTest, public ::testing::WithParamInterface<SendBinaryRow> {};

TEST_P(SendBinaryTest, TransmitsTheWholeFile) {
  ConnectToBoard();
  // At 8192 bytes the file exactly fills the transmit buffer, and the pattern would reveal a block
  // sent twice or out of place.
  const Bytes file = Pattern(GetParam().size);
  SendBinary(*link_, dir_.Write("data.bin", AsText(file)), window_);
  EXPECT_TRUE(window_.errors.empty()) << window_.errors.front();
  EXPECT_EQ(window_.status, GetParam().status);
  EXPECT_EQ(BoardReceives(file.size()), file);
  EXPECT_TRUE(BoardReceives(1, 100ms).empty()) << "nothing beyond the file";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SendBinaryTest,
    ::testing::Values(SendBinaryRow{"Empty", 0,
                                    "0 bytes read from binary file 0 bytes transmitted"},
                      SendBinaryRow{"FullTransmitBuffer", 8192,
                                    "8192 bytes read from binary file 8192 bytes transmitted"}),
    test::CaseName());

TEST_F(SerialTest, SendBinaryTransmitsTheFileAndLaterSendRepeatsExactlyIt) {
  ConnectToBoard();
  // Deliberately longer than the file: if SendBinary left the old length in place, the later Send
  // would put six stale bytes after the four new ones.
  Convert("00112233445566778899");  // 10 bytes
  const Bytes file = {0xDE, 0xAD, 0xBE, 0xEF};
  const std::string bin = dir_.Write("four.bin", AsText(file));

  SendBinary(*link_, bin, window_);
  EXPECT_EQ(window_.status, "4 bytes read from binary file 4 bytes transmitted");
  EXPECT_EQ(BoardReceives(4), file);
  // SendBinary replaces both the buffer content and its length, which is why a plain Send
  // afterwards repeats the file and not the conversion.
  EXPECT_EQ(link_->TxLength, 4);

  Send(*link_, window_);
  EXPECT_EQ(window_.status, "4 bytes transmitted");
  EXPECT_EQ(BoardReceives(4), file);
  EXPECT_TRUE(BoardReceives(1, 100ms).empty()) << "no tail of the older conversion";
}

struct SendBinaryRefusal {
  const char* name;
  std::function<std::string(const TempDir&)> path;
  std::string error;
};

class SendBinaryRefusalTest : public SerialTest,
                              public ::testing::WithParamInterface<SendBinaryRefusal> {};

TEST_P(SendBinaryRefusalTest, ShowsErrorAndSendsNothing) {
  ConnectToBoard();
  Convert("0102");
  window_.status = "before";
  // The whole buffer is copied, not just the two converted bytes, so a refused file that was
  // partly loaded would be noticed.
  const Bytes txBefore(link_->TxBuffer, link_->TxBuffer + kTxBufferSize);

  SendBinary(*link_, GetParam().path(dir_), window_);

  EXPECT_EQ(window_.errors, std::vector<std::string>{GetParam().error});
  EXPECT_EQ(window_.status, "before");
  EXPECT_EQ(Bytes(link_->TxBuffer, link_->TxBuffer + kTxBufferSize), txBefore);
  EXPECT_EQ(link_->TxLength, 2);
  EXPECT_TRUE(BoardReceives(1, 100ms).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SendBinaryRefusalTest,
    ::testing::Values(
        SendBinaryRefusal{"NoFile", [](const TempDir& d) { return d.File("none.bin"); },
                          "FileOpen error"},
        SendBinaryRefusal{"EmptyPath", [](const TempDir&) { return std::string(); },
                          "FileOpen error"},
        SendBinaryRefusal{"TooLarge",
                          [](const TempDir& d) {
                            // One byte over the limit is the smallest file to be refused; the
                            // FullTransmitBuffer row shows that 8192 bytes still pass.
                            return d.Write("big.bin", std::string(kTxBufferSize + 1, 'x'));
                          },
                          "Bin file too large: it holds more than 8192 bytes, the size of the "
                          "transmit buffer"}),
    test::CaseName());

TEST_F(SerialTest, TransfersAfterAFailedOpenReportNothingSent) {
  ConnectToBoard();
  Convert("010203");
  // The failed open replaces the working handle with INVALID_HANDLE_VALUE, so the transfers below
  // have no port even though three converted bytes are waiting.
  Connect(*link_, dcb_, "/dev/ttyNONE9", window_, window_);
  ASSERT_EQ(link_->PortHandle, INVALID_HANDLE_VALUE);

  Send(*link_, window_);
  EXPECT_EQ(window_.status, "0 bytes transmitted");
  SendBinary(*link_, dir_.Write("five.bin", "12345"), window_);
  // The file is read before the write is tried, so the two counts differ: five read, none
  // transmitted.
  EXPECT_EQ(window_.status, "5 bytes read from binary file 0 bytes transmitted");
  Receive(*link_, window_, window_);
  EXPECT_EQ(window_.status, "ReadFile failed");
}

TEST_F(SerialTest, WriteThatTimesOutReportsTheSmallerCount) {
  ConnectToBoard();
  // The board stops taking output: suspended output fills nothing and the write times out.
  ASSERT_EQ(tcflow(SlaveFd(), TCOOFF), 0) << std::strerror(errno);
  // Two hex digits make one byte, so 16384 digits fill the transmit buffer with 8192 bytes of
  // 0x77.
  Convert(std::string(2 * kTxBufferSize, '7'));
  Send(*link_, window_);
  // Output is resumed before the checks, whatever their result.
  tcflow(SlaveFd(), TCOON);
  // stoi reads the leading digits and throws if there are none. How many bytes get through before
  // the time-out is not fixed, so the test asks just for fewer than a full buffer and then
  // rebuilds the status from the count.
  const int sent = std::stoi(window_.status);
  EXPECT_LT(sent, kTxBufferSize);
  EXPECT_EQ(window_.status, std::to_string(sent) + " bytes transmitted");
}

// --- Receive -------------------------------------------------------------------------------

TEST_F(SerialTest, ReceiveOnAQuietLineLeavesTheViewAlone) {
  ConnectToBoard();
  // The box is ticked on purpose: a read that brings nothing must not clear the view, which starts
  // out as one empty line.
  window_.eraseData = true;
  Receive(*link_, window_, window_);
  EXPECT_EQ(window_.status, "Zero bytes read");
  EXPECT_EQ(window_.dataView, std::vector<std::string>{""});
}

TEST_F(SerialTest, ReceiveOfFiveBytesWaitsForTheTimeoutAndAppendsOneLine) {
  ConnectToBoard();
  BoardSends(Bytes{1, 2, 3, 4, 5});
  const auto start = std::chrono::steady_clock::now();
  Receive(*link_, window_, window_);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(window_.status, "5 bytes read");
  // The empty string is the line the view began with. The dump puts three spaces after the first
  // four bytes, so the fifth stands apart.
  EXPECT_EQ(window_.dataView, (std::vector<std::string>{"", "01020304   05"}));
  // Just a lower bound is checked, because a busy machine can make the call take longer.
  EXPECT_GE(elapsed, 200ms) << "a short read returns at the 200 ms total time-out, not before";
}

TEST_F(SerialTest, ReceiveTakesAtMost4096AndLeavesTheRest) {
  ConnectToBoard();
  // 5000 bytes split into one full read of 4096 and a rest of 904.
  const Bytes sent = Pattern(5000);
  BoardSends(sent);

  Receive(*link_, window_, window_);
  EXPECT_EQ(window_.status, "4096 bytes read");
  EXPECT_EQ(Bytes(link_->RxBuffer, link_->RxBuffer + 4096),
            Bytes(sent.begin(), sent.begin() + 4096));
  // One empty line from the start plus the 129 lines that a full read adds.
  EXPECT_EQ(window_.dataView.size(), 1u + 129u);

  // Without this wait the second Receive could begin before the rest has reached the line and
  // report fewer than 904 bytes.
  ASSERT_NO_FATAL_FAILURE(WaitForBytesOnLine(904));
  Receive(*link_, window_, window_);
  EXPECT_EQ(window_.status, "904 bytes read");
  EXPECT_EQ(Bytes(link_->RxBuffer, link_->RxBuffer + 904), Bytes(sent.begin() + 4096, sent.end()));
}

TEST_F(SerialTest, EraseDataClearsTheViewBeforeTheNewLines) {
  ConnectToBoard();
  BoardSends(Bytes{0xAA});
  Receive(*link_, window_, window_);
  window_.eraseData = true;
  BoardSends(Bytes{0xBB, 0xCC});
  Receive(*link_, window_, window_);
  // The line from the first read and the empty starting line are both gone; without the tick, BBCC
  // would have been appended after them.
  EXPECT_EQ(window_.dataView, std::vector<std::string>{"BBCC"});
}

// The box is ticked while the read waits: a window whose box reads as ticked only once the
// bytes have left the line. Receive asks after its read, so the view is cleared.
TEST_F(SerialTest, EraseDataIsReadAfterTheRead) {
  class TickedDuringRead : public RecordingWindow {
   public:
    explicit TickedDuringRead(int slave) : slave_(slave) {}
    bool EraseDataChecked() const override {
      // Starting at -1 and testing the ioctl result keeps a failed query from reading as a ticked
      // box.
      int waiting = -1;
      return ioctl(slave_, FIONREAD, &waiting) == 0 && waiting == 0;
    }

   private:
    int slave_;
  } window(SlaveFd());
  Connect(*link_, dcb_, PortName(), window, window);
  ASSERT_TRUE(window.errors.empty()) << window.errors.front();
  BoardSends(Bytes{0xAA});
  // The sent byte is still waiting here, so the box reads as unticked. Had Receive asked before
  // its read, it would have got this answer and the view would end as an empty line followed by
  // AA.
  EXPECT_FALSE(window.EraseDataChecked()) << "the box must start unticked";

  Receive(*link_, window, window);
  EXPECT_EQ(window.status, "1 bytes read");
  EXPECT_EQ(window.dataView, std::vector<std::string>{"AA"});
}

TEST_F(SerialTest, ReceiveAfterTheBoardDisappearsFails) {
  ConnectToBoard();
  BoardDisappears();
  Pty().ReleaseSlave();
  for (int tick = 0; tick < 3; ++tick) {
    // Cleared on each pass, so the text left by the previous failure cannot satisfy the check.
    window_.status.clear();
    Receive(*link_, window_, window_);
    EXPECT_EQ(window_.status, "ReadFile failed") << "tick " << tick;
  }
  EXPECT_EQ(window_.dataView, std::vector<std::string>{""});
}

// No connection is made, since both calls take the window alone.
TEST_F(SerialTest, StartAndStopAcqSwitchTheTimer) {
  StartAcq(window_);
  EXPECT_TRUE(window_.timerEnabled);
  StopAcq(window_);
  EXPECT_FALSE(window_.timerEnabled);
}

}  // namespace
}  // namespace quillon
