// The real main window, driven as a user drives it (typing into the fields, clicking the
// buttons, letting Timer1 tick), against the Linux virtual board at the far end of a
// pseudo-terminal that the Wine prefix sees as a COM port.
//
// scripts/wine-board.sh runs one group of these tests against a board in the mode it needs:
// WindowEchoBoard* with an echoing board, WindowCountedBoard.* with a board that sends a counted
// run of its pattern as fast as the line takes it, WindowLineRateBoard.* with one that sends it
// at 38400 baud. The board's report must match the tally the tests keep.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "BoardPattern.h"
#include "Forms.h"
#include "HexConvert.h"
#include "Serial.h"
#include "Unit1.h"
#include "support/BoardTally.h"
#include "support/CaseName.h"
#include "support/ErrorText.h"
#include "support/LinkReset.h"
#include "support/MainWindow.h"
#include "support/ShownBytes.h"
#include "support/TempDir.h"
#include "testing/ModalScript.h"

namespace quillon {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using vcl::testing::ModalScript;
using vcl::testing::ServeEventsUntil;

// Only a hang reaches this.
constexpr auto kDeadline = 60s;

const auto* const kTallyWriter = ::testing::AddGlobalTestEnvironment(new test::TallyWriter);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(port_.empty()) << "QUILLON_TEST_PORT names the board's COM port; run this "
                                   "suite through scripts/wine-board.sh";
    test::ResetLinkState();
    form_->Show();
  }
  void TearDown() override {
    EXPECT_EQ(script_.Unexpected(), 0)
        << "a modal box nobody expected: "
        << (script_.Requests().empty() ? std::string() : script_.Requests().back().text);
    test::ResetLinkState();
  }

  TForm1& Form() { return *form_; }
  std::string Status() { return form_->Edit2->Text(); }

  // Types the port's name into Edit4 and clicks Connect; no error box may come.
  void ConnectToBoard() {
    Form().Edit4->SetText(port_);
    Form().Button4->Click();
    ASSERT_TRUE(script_.Requests().empty())
        << script_.Requests().back().text << ": " << LastErrorText(GetLastError());
  }

  // Writes the source file, types both paths and clicks Convert to bin.
  void Convert(const Bytes& bytes) {
    Form().Edit1->SetText(dir_.Write("prog.asm", test::HexText(bytes) + "\r\n"));
    Form().Edit3->SetText(dir_.File("prog.bin"));
    Form().Button2->Click();
    ASSERT_EQ(Status(), std::to_string(bytes.size()) + kConvertedSuffix);
  }

  int LineCount() { return Form().Memo1->Lines->Count(); }

  // The bytes that the data view's lines from `first` on show, read back from their digits.
  Bytes ShownBytes(int first) { return test::ShownBytes(*Form().Memo1->Lines, first); }

  // The count that a Receive's status line gives: "N bytes read", 0 for "Zero bytes read".
  std::size_t ReadCount() {
    const std::string status = Status();
    if (status == kZeroBytesReadText) return 0;
    const std::string suffix = kBytesReadSuffix;
    const bool counted = status.size() > suffix.size() && status.ends_with(suffix) &&
                         status.find_first_not_of("0123456789") == status.size() - suffix.size();
    EXPECT_TRUE(counted) << "status \"" << status << "\"";
    return counted ? std::stoul(status) : 0;
  }

  // Clicks Receive until `count` bytes came, each click's status line counting them; returns
  // the bytes that the data view shows after the lines it had before.
  Bytes ReceiveUntil(std::size_t count) {
    const int first = LineCount();
    std::size_t total = 0;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (total < count && std::chrono::steady_clock::now() < deadline && !HasFailure()) {
      Form().Button5->Click();
      const std::size_t n = ReadCount();
      EXPECT_LE(n, static_cast<std::size_t>(kRxBufferSize));
      total += n;
      if (n > 0) ++reads_;
    }
    EXPECT_EQ(total, count) << "the status lines' counts";
    // Each read's dump ends with its line in progress: the empty ones between reads go unseen.
    return ShownBytes(first);
  }

  // After everything expected: the line is quiet and the view stays as it is.
  void ExpectQuietLine() {
    const int lines = LineCount();
    Form().Button5->Click();
    EXPECT_EQ(Status(), "Zero bytes read");
    EXPECT_EQ(LineCount(), lines);
  }

  const std::string port_ = test::BoardPort();
  test::MainWindow window_;
  TForm1* form_ = window_.Form();
  ModalScript script_;
  test::TempDir dir_;
  int reads_ = 0;
};

// --- An echoing board --------------------------------------------------------------------------

using WindowEchoBoard = WindowTest;

TEST_F(WindowEchoBoard, ConnectEnablesTheTransfersAndReportsNothing) {
  TButton* const transfer[] = {Form().Button3, Form().Button5, Form().Button6, Form().Button7,
                               Form().Button9};
  for (TButton* b : transfer) EXPECT_FALSE(b->Enabled()) << b->Name();
  Form().Edit2->SetText("typed by the user");
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  for (TButton* b : transfer) EXPECT_TRUE(b->Enabled()) << b->Name();
  EXPECT_EQ(Status(), "typed by the user") << "a successful Connect reports nothing";
}

TEST_F(WindowEchoBoard, ReceiveOnAQuietLineReadsZeroBytes) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  Form().CheckBox1->SetChecked(true);
  Form().Button5->Click();
  EXPECT_EQ(Status(), "Zero bytes read");
  EXPECT_EQ(LineCount(), 1) << "the view is left alone";
  EXPECT_EQ(Form().Memo1->Lines->Strings(0), "");
}

struct SendCase {
  const char* name;
  std::size_t count;
};

class WindowEchoBoardSend : public WindowTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(WindowEchoBoardSend, SendTransmitsTheConvertedBytesAndReceiveShowsTheEcho) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  const Bytes bytes = test::MixedBytes(GetParam().count);
  ASSERT_NO_FATAL_FAILURE(Convert(bytes));

  Form().Button3->Click();
  EXPECT_EQ(Status(), std::to_string(bytes.size()) + " bytes transmitted");
  test::Tally().boardReceived += bytes.size();
  test::Tally().boardSent += bytes.size();

  EXPECT_EQ(ReceiveUntil(bytes.size()), bytes);
  ExpectQuietLine();
}

TEST_P(WindowEchoBoardSend, SendBinaryTransmitsTheFileAndSendRepeatsIt) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  ASSERT_NO_FATAL_FAILURE(Convert(test::MixedBytes(10)));  // must not come out again
  const Bytes file = test::MixedBytes(GetParam().count);
  Form().Edit3->SetText(dir_.Write("data.bin", std::string(file.begin(), file.end())));

  Form().Button9->Click();
  const std::string n = std::to_string(file.size());
  EXPECT_EQ(Status(), n + " bytes read from binary file " + n + " bytes transmitted");
  EXPECT_EQ(ReceiveUntil(file.size()), file);
  ExpectQuietLine();

  Form().Button3->Click();
  EXPECT_EQ(Status(), n + " bytes transmitted");
  EXPECT_EQ(ReceiveUntil(file.size()), file);
  ExpectQuietLine();
  test::Tally().boardReceived += 2 * file.size();
  test::Tally().boardSent += 2 * file.size();
}

// One byte; every byte value once; more than one Receive takes; the whole transmit buffer.
INSTANTIATE_TEST_SUITE_P(Sizes, WindowEchoBoardSend,
                         ::testing::Values(SendCase{"One", 1}, SendCase{"AllValues", 256},
                                           SendCase{"TwoReads", 5000},
                                           SendCase{"FullBuffer", kTxBufferSize}),
                         test::CaseName());

// --- A board that sends a counted run of its pattern at once ---------------------------------

// As many as tests/windows.cmake tells the board to send.
constexpr std::size_t kCountedBytes = QUILLON_COUNTED_BYTES;

using WindowCountedBoard = WindowTest;

TEST_F(WindowCountedBoard, ReceiveShowsExactlyWhatTheBoardSentInOrder) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  const Bytes shown = ReceiveUntil(kCountedBytes);
  test::Tally().boardSent += kCountedBytes;
  ASSERT_EQ(shown.size(), kCountedBytes);
  EXPECT_EQ(board::FirstPatternMismatch(shown, 0), shown.size());
  EXPECT_GE(reads_, 3) << "at most 4096 bytes a Receive";
  ExpectQuietLine();
}

// --- A board that sends at 38400 baud ---------------------------------------------------------

// Four seconds of the line, as tests/windows.cmake tells the board.
constexpr std::size_t kLineRateBytes = QUILLON_LINE_RATE_BYTES;

using WindowLineRateBoard = WindowTest;

TEST_F(WindowLineRateBoard, AcquisitionShowsTheWholeStreamWithNothingLost) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  Form().Button6->Click();
  EXPECT_TRUE(Form().Timer1->Enabled());
  test::Tally().boardSent += kLineRateBytes;

  // The board streams from the moment the port is opened; each tick reads what came since the
  // one before, until a tick finds the line quiet after the last byte.
  const bool drained = ServeEventsUntil(
      [&] { return Status() == kZeroBytesReadText && LineCount() > 1; }, kDeadline);
  Form().Button7->Click();
  EXPECT_FALSE(Form().Timer1->Enabled());
  ASSERT_TRUE(drained) << "status: " << Status();

  const Bytes shown = ShownBytes(1);
  ASSERT_EQ(shown.size(), kLineRateBytes);
  EXPECT_EQ(board::FirstPatternMismatch(shown, 0), shown.size());
}

}  // namespace
}  // namespace quillon
