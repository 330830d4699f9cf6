// The serial operations on the real Win32 API, against the Linux virtual board at the far end
// of a pseudo-terminal that the Wine prefix sees as a COM port.
//
// scripts/wine-board.sh starts the board, maps it as a COM port and runs one group of these
// tests against it: EchoBoard.* with an echoing board, CountedBoard.* with a board that sends a
// counted run of its test pattern as fast as the line takes it, LineRateBoard.* with one that
// sends it at 38400 baud. Every test adds what the board should have sent and received to a
// tally that is written when the run ends; the script compares it with the board's own report.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "BoardPattern.h"
#include "HexConvert.h"
#include "HexDump.h"
#include "Serial.h"
#include "support/BoardTally.h"
#include "support/CaseName.h"
#include "support/ErrorText.h"
#include "support/PortTimeouts.h"
#include "support/RecordingWindow.h"
#include "support/TempDir.h"

namespace quillon {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Only a hang reaches this.
constexpr auto kDeadline = 60s;

const auto* const kTallyWriter = ::testing::AddGlobalTestEnvironment(new test::TallyWriter);

Bytes PatternBytes(std::uint64_t first, std::size_t count) {
  Bytes bytes(count);
  board::FillPattern(first, bytes);
  return bytes;
}

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = test::BoardPort();
    ASSERT_FALSE(port_.empty()) << "QUILLON_TEST_PORT names the board's COM port; run this "
                                   "suite through scripts/wine-board.sh";
  }
  void TearDown() override {
    if (link_->PortHandle != nullptr && link_->PortHandle != INVALID_HANDLE_VALUE) {
      CloseHandle(link_->PortHandle);
    }
  }

  void ConnectToBoard() {
    Connect(*link_, dcb_, port_, window_, window_);
    ASSERT_TRUE(window_.errors.empty())
        << window_.errors.front() << ": " << LastErrorText(GetLastError());
    ASSERT_EQ(window_.transferEnables, 1);
  }

  void Convert(const Bytes& bytes) {
    ConvertToBin(*link_, dir_.Write("src.asm", test::HexText(bytes)), dir_.File("src.bin"),
                 window_);
    ASSERT_TRUE(window_.errors.empty()) << window_.errors.front();
    ASSERT_EQ(link_->TxLength, static_cast<int>(bytes.size()));
  }

  // One Receive, as a tick of the acquisition timer does it. Checks that the status, the
  // buffer and the lines added to the view agree, and returns the bytes read.
  Bytes ReceiveOnce() {
    const std::size_t linesBefore = window_.dataView.size();
    window_.status.clear();
    Receive(*link_, window_, window_);
    if (window_.status == kZeroBytesReadText) {
      EXPECT_EQ(window_.dataView.size(), linesBefore) << "nothing read, nothing shown";
      return {};
    }
    const std::string suffix = kBytesReadSuffix;
    const bool counted =
        window_.status.size() > suffix.size() && window_.status.ends_with(suffix) &&
        window_.status.find_first_not_of("0123456789") == window_.status.size() - suffix.size();
    EXPECT_TRUE(counted) << "status \"" << window_.status << "\"";
    if (!counted) return {};
    const int count = std::stoi(window_.status);
    EXPECT_GE(count, 1);
    EXPECT_LE(count, kRxBufferSize);
    Bytes got(link_->RxBuffer, link_->RxBuffer + std::clamp(count, 0, kRxBufferSize));
    const std::vector<std::string> added(window_.dataView.begin() + linesBefore,
                                         window_.dataView.end());
    EXPECT_EQ(added, RenderHexDump(got.data(), static_cast<int>(got.size())));
    ++reads_;
    return got;
  }

  // Receives until `count` bytes came (or only a hang's deadline passed).
  Bytes ReceiveUntil(std::size_t count) {
    Bytes all;
    const auto deadline = Clock::now() + kDeadline;
    while (all.size() < count && Clock::now() < deadline && !HasFailure()) {
      const Bytes got = ReceiveOnce();
      all.insert(all.end(), got.begin(), got.end());
    }
    return all;
  }

  // After everything expected: the line is quiet, nothing more comes.
  void ExpectQuietLine() {
    const std::size_t linesBefore = window_.dataView.size();
    Receive(*link_, window_, window_);
    EXPECT_EQ(window_.status, kZeroBytesReadText);
    EXPECT_EQ(window_.dataView.size(), linesBefore);
  }

  std::string port_;
  std::unique_ptr<TLinkState> link_ = std::make_unique<TLinkState>();
  DCB dcb_{};
  test::RecordingWindow window_;
  test::TempDir dir_;
  int reads_ = 0;
};

// --- An echoing board --------------------------------------------------------------------------

using EchoBoard = BoardTest;

TEST_F(EchoBoard, ConnectSetsTheLineAndTimeoutsAndEnablesTheTransfers) {
  window_.status = "left alone";
  ConnectToBoard();
  EXPECT_EQ(window_.status, "left alone");
  EXPECT_EQ(window_.statusWrites, 0);

  DCB line{};
  line.DCBlength = sizeof line;
  ASSERT_TRUE(GetCommState(link_->PortHandle, &line)) << LastErrorText(GetLastError());
  EXPECT_EQ(line.BaudRate, 38400u);
  EXPECT_EQ(line.ByteSize, 8);
  EXPECT_EQ(line.Parity, NOPARITY);
  EXPECT_EQ(line.StopBits, ONESTOPBIT);
  EXPECT_EQ(dcb_.BaudRate, 38400u);

  ASSERT_NO_FATAL_FAILURE(test::ExpectConnectTimeouts(link_->PortHandle));
}

TEST_F(EchoBoard, ConnectAgainReopensThePort) {
  ConnectToBoard();
  Connect(*link_, dcb_, port_, window_, window_);
  EXPECT_TRUE(window_.errors.empty());
  EXPECT_EQ(window_.transferEnables, 2);
}

TEST_F(EchoBoard, ReceiveOnAQuietLineReadsZeroBytes) {
  ConnectToBoard();
  window_.eraseData = true;
  Receive(*link_, window_, window_);
  EXPECT_EQ(window_.status, "Zero bytes read");
  EXPECT_EQ(window_.dataView, std::vector<std::string>{""}) << "the view is left alone";
}

struct SendCase {
  const char* name;
  std::size_t count;
};

class EchoSend : public EchoBoard, public ::testing::WithParamInterface<SendCase> {};

TEST_P(EchoSend, SendTransmitsTheConvertedBytesAndReceiveShowsTheEcho) {
  ConnectToBoard();
  const Bytes bytes = test::MixedBytes(GetParam().count);
  Convert(bytes);

  Send(*link_, window_);
  EXPECT_EQ(window_.status, std::to_string(bytes.size()) + " bytes transmitted");
  test::Tally().boardReceived += bytes.size();
  test::Tally().boardSent += bytes.size();

  EXPECT_EQ(ReceiveUntil(bytes.size()), bytes);
  ExpectQuietLine();
}

TEST_P(EchoSend, SendBinaryTransmitsTheFileAndSendRepeatsIt) {
  ConnectToBoard();
  Convert(test::MixedBytes(10));  // an older conversion that must not come out again
  const Bytes file = test::MixedBytes(GetParam().count);
  const std::string bin = dir_.Write("file.bin", std::string(file.begin(), file.end()));

  SendBinary(*link_, bin, window_);
  const std::string n = std::to_string(file.size());
  EXPECT_EQ(window_.status, n + " bytes read from binary file " + n + " bytes transmitted");
  EXPECT_EQ(ReceiveUntil(file.size()), file);
  ExpectQuietLine();

  Send(*link_, window_);
  EXPECT_EQ(window_.status, n + " bytes transmitted");
  EXPECT_EQ(ReceiveUntil(file.size()), file);
  ExpectQuietLine();
  test::Tally().boardReceived += 2 * file.size();
  test::Tally().boardSent += 2 * file.size();
}

// One byte; every byte value once; more than one Receive takes; the whole transmit buffer.
INSTANTIATE_TEST_SUITE_P(Sizes, EchoSend,
                         ::testing::Values(SendCase{"One", 1}, SendCase{"AllValues", 256},
                                           SendCase{"TwoReads", 5000},
                                           SendCase{"FullBuffer", kTxBufferSize}),
                         test::CaseName());

// --- A board that sends a counted run of its pattern at once ---------------------------------

// As many as tests/windows.cmake tells the board to send.
constexpr std::size_t kCountedBytes = QUILLON_COUNTED_BYTES;

using CountedBoard = BoardTest;

TEST_F(CountedBoard, ReceiveReadsExactlyWhatTheBoardSentInOrder) {
  ConnectToBoard();
  const Bytes got = ReceiveUntil(kCountedBytes);
  test::Tally().boardSent += kCountedBytes;
  ASSERT_EQ(got.size(), kCountedBytes);
  EXPECT_EQ(board::FirstPatternMismatch(got, 0), got.size());
  EXPECT_GE(reads_, 3) << "at most 4096 bytes a Receive";
  ExpectQuietLine();
}

// --- A board that sends at 38400 baud ---------------------------------------------------------

// Four seconds of the line, as tests/windows.cmake tells the board.
constexpr std::size_t kLineRateBytes = QUILLON_LINE_RATE_BYTES;

using LineRateBoard = BoardTest;

TEST_F(LineRateBoard, AcquisitionReadsTheWholeStreamWithNothingLost) {
  ConnectToBoard();
  StartAcq(window_);
  ASSERT_TRUE(window_.timerEnabled);
  // Each pass is one timer tick: Receive, as the window's timer calls it.
  const Bytes got = ReceiveUntil(kLineRateBytes);
  StopAcq(window_);
  EXPECT_FALSE(window_.timerEnabled);
  test::Tally().boardSent += kLineRateBytes;

  ASSERT_EQ(got.size(), kLineRateBytes);
  EXPECT_EQ(board::FirstPatternMismatch(got, 0), got.size())
      << "first wrong byte; the stream starts " << test::HexText(PatternBytes(0, 16));
  ExpectQuietLine();
}

}  // namespace
}  // namespace quillon
