// The real main window on Qt's offscreen platform, driven as a user would drive it (typing into
// the fields, clicking the buttons, letting Timer1 tick) against a board on a pseudo-terminal.
//
// TLinkState is program-wide: every test starts and ends with it zero-filled and the port that
// the last Connect left open closed, so the tests do not depend on their order.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "BoardOptions.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "HexConvert.h"
#include "LinkState.h"
#include "PtyPair.h"
#include "Serial.h"
#include "Unit1.h"
#include "support/CaseName.h"
#include "support/HexText.h"
#include "support/LineFacts.h"
#include "support/LinkReset.h"
#include "support/MainWindow.h"
#include "support/PtyBoard.h"
#include "support/ShownBytes.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "testing/ModalScript.h"

namespace quillon {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using test::ResetLinkState;
using test::TempDir;
using vcl::testing::ModalScript;
using vcl::testing::ServeEventsUntil;

constexpr auto kTick = 1000ms;  // Timer1's interval
constexpr std::chrono::milliseconds kReadTimeout{kReadTimeoutMs};
constexpr std::chrono::milliseconds kWriteTimeout{kWriteTimeoutMs};
constexpr auto kHang = test::kHangDeadline;
constexpr std::size_t kLineRateBytesPerSec = board::kLineRate38400;

// Bytes that repeat nowhere within a run, so a lost, doubled or swapped block shows.
Bytes Pattern(std::size_t count, std::uint32_t seed = 1) {
  Bytes bytes(count);
  std::uint32_t x = seed;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return bytes;
}

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class EndToEndTest : public test::PtyBoard {
 protected:
  void SetUp() override {
    ResetLinkState();
    form_->Show();
  }
  void TearDown() override {
    EXPECT_EQ(script_.Unexpected(), 0)
        << "a modal box nobody expected: "
        << (script_.Requests().empty() ? std::string() : script_.Requests().back().text);
    ResetLinkState();
  }

  TForm1& Form() { return *form_; }
  std::string Status() { return form_->Edit2->Text(); }

  // Types the pseudo-terminal's name into Edit4 and clicks Connect; no error box may come.
  void ConnectTo(const std::string& portName) {
    const std::size_t boxes = script_.Requests().size();
    Form().Edit4->SetText(portName);
    Form().Button4->Click();
    ASSERT_EQ(script_.Requests().size(), boxes)
        << script_.Requests().back().text << ": " << LastErrorText(GetLastError());
  }
  void ConnectToBoard() { ConnectTo(PortName()); }

  // Writes the source file, types both paths and clicks Convert to bin.
  void Convert(const Bytes& bytes) {
    Form().Edit1->SetText(dir_.Write("prog.asm", test::HexText(bytes) + "\r\n"));
    Form().Edit3->SetText(dir_.File("prog.bin"));
    Form().Button2->Click();
    ASSERT_EQ(Status(), std::to_string(bytes.size()) + kConvertedSuffix);
  }

  std::vector<std::string> MemoLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < Form().Memo1->Lines->Count(); ++i) {
      lines.push_back(Form().Memo1->Lines->Strings(i));
    }
    return lines;
  }

  // The bytes that the data view's lines from `first` on show, read back from their digits.
  Bytes ShownBytes(int first) { return test::ShownBytes(*Form().Memo1->Lines, first); }

  // Serves events (Timer1 ticks among them) until the status line says `text`; returns when,
  // or nothing when it did not within `timeout`.
  std::optional<Clock::time_point> WaitForStatus(const std::string& text,
                                                 std::chrono::milliseconds timeout = kHang) {
    if (!ServeEventsUntil([&] { return Status() == text; }, timeout)) return std::nullopt;
    return Clock::now();
  }

  test::MainWindow window_;
  TForm1* form_ = window_.Form();
  ModalScript script_;
  TempDir dir_;
};

std::chrono::milliseconds Since(Clock::time_point start, Clock::time_point end = Clock::now()) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(end - start);
}

// ---- Convert, Connect, Send ----

TEST_F(EndToEndTest, ConvertConnectAndSendReachTheBoard) {
  const Bytes bytes = {0xC0, 0xFF, 0xEE, 0x01, 0x7F};
  ASSERT_NO_FATAL_FAILURE(Convert(bytes));
  EXPECT_EQ(test::ReadWholeFile(dir_.File("prog.bin")), AsText(bytes));

  TButton* const transfer[] = {Form().Button3, Form().Button5, Form().Button6, Form().Button7,
                               Form().Button9};
  for (TButton* b : transfer) EXPECT_FALSE(b->Enabled()) << b->Name();
  Form().Edit2->SetText("typed by the user");
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  for (TButton* b : transfer) EXPECT_TRUE(b->Enabled()) << b->Name();
  EXPECT_EQ(Status(), "typed by the user") << "a successful Connect reports nothing";

  Form().Button3->Click();
  EXPECT_EQ(Status(), "5 bytes transmitted");
  EXPECT_EQ(BoardReceives(bytes.size()), bytes);
  EXPECT_TRUE(BoardReceives(1, 100ms).empty()) << "nothing beyond the converted bytes";
}

struct SendBinaryCase {
  const char* name;
  std::size_t size;
};

class EndToEndSendBinaryTest : public EndToEndTest,
                               public ::testing::WithParamInterface<SendBinaryCase> {};

TEST_P(EndToEndSendBinaryTest, SendsTheFileAndALaterSendRepeatsExactlyIt) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  // A conversion of 10 bytes first: none of its bytes may go out after the file's.
  ASSERT_NO_FATAL_FAILURE(Convert(Pattern(10, 7)));
  const Bytes file = Pattern(GetParam().size, 3);
  Form().Edit3->SetText(dir_.Write("data.bin", AsText(file)));

  Form().Button9->Click();
  const std::string n = std::to_string(file.size());
  EXPECT_EQ(Status(), n + " bytes read from binary file " + n + " bytes transmitted");
  EXPECT_EQ(BoardReceives(file.size()), file);

  Form().Button3->Click();
  EXPECT_EQ(Status(), n + " bytes transmitted");
  EXPECT_EQ(BoardReceives(file.size()), file);
  EXPECT_TRUE(BoardReceives(1, 100ms).empty()) << "no tail of the older conversion";
}

INSTANTIATE_TEST_SUITE_P(Files, EndToEndSendBinaryTest,
                         ::testing::Values(SendBinaryCase{"FourBytes", 4},
                                           SendBinaryCase{"FullTransmitBuffer", kTxBufferSize}),
                         test::CaseName());

// The board stops taking output: the write runs into its 200 ms time-out.
TEST_F(EndToEndTest, WriteThatTimesOutReportsTheSmallerCount) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  const Bytes bytes = Pattern(kTxBufferSize);
  ASSERT_NO_FATAL_FAILURE(Convert(bytes));
  ASSERT_EQ(tcflow(SlaveFd(), TCOOFF), 0) << std::strerror(errno);
  const auto start = Clock::now();
  Form().Button3->Click();
  const auto elapsed = Since(start);
  ASSERT_EQ(tcflow(SlaveFd(), TCOON), 0) << std::strerror(errno);

  const std::size_t sent = std::stoul(Status());
  EXPECT_LT(sent, bytes.size());
  EXPECT_EQ(Status(), std::to_string(sent) + " bytes transmitted");
  EXPECT_GE(elapsed, kWriteTimeout) << "the write waited for its time-out";
  // What the count says went out, and nothing more, reaches the board once output resumes.
  EXPECT_EQ(BoardReceives(sent), Bytes(bytes.begin(), bytes.begin() + sent));
  EXPECT_TRUE(BoardReceives(1, 100ms).empty()) << "more went out than the count says";
}

// ---- Receive ----

TEST_F(EndToEndTest, ReceiveOfAFewBytesReturnsAtTheTimeOutWithOneLine) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  BoardSends(Bytes{1, 2, 3, 4, 5});
  const auto start = Clock::now();
  Form().Button5->Click();
  const auto elapsed = Since(start);

  EXPECT_EQ(Status(), "5 bytes read");
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"", "01020304   05"}));
  EXPECT_GE(elapsed, kReadTimeout) << "a short read returns at the time-out, not before";
}

TEST_F(EndToEndTest, ReceiveTakesAFullBufferAtOnceAndLeavesTheRest) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  const Bytes sent = Pattern(5000);
  BoardSends(sent);

  // That the read itself does not wait for the time-out is shown by the port's own suite; here
  // the window's time is mostly the 129 appended lines, which depends on the machine.
  Form().Button5->Click();
  EXPECT_EQ(Status(), "4096 bytes read");
  ASSERT_EQ(Form().Memo1->Lines->Count(), 1 + 129);
  EXPECT_EQ(Form().Memo1->Lines->Strings(1).size(), test::kFullDumpLineLength);
  EXPECT_EQ(Form().Memo1->Lines->Strings(129), "")
      << "4096 bytes fill whole lines: the last is empty";
  EXPECT_EQ(ShownBytes(1), Bytes(sent.begin(), sent.begin() + 4096));

  ASSERT_NO_FATAL_FAILURE(WaitForBytesOnLine(904));
  Form().Button5->Click();
  EXPECT_EQ(Status(), "904 bytes read");
  EXPECT_EQ(ShownBytes(1), sent);
}

TEST_F(EndToEndTest, EraseDataKeepsOnlyTheLatestDumpAndAQuietLineChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  Form().Button5->Click();
  EXPECT_EQ(Status(), "Zero bytes read");
  EXPECT_EQ(MemoLines(), std::vector<std::string>{""});

  BoardSends(Bytes{0xAA});
  Form().Button5->Click();
  Form().CheckBox1->SetChecked(true);
  BoardSends(Bytes{0xDE, 0xAD, 0xBE, 0xEF, 0x42});
  Form().Button5->Click();
  EXPECT_EQ(Status(), "5 bytes read");
  EXPECT_EQ(MemoLines(), std::vector<std::string>{"DEADBEEF   42"});

  Form().Button5->Click();
  EXPECT_EQ(Status(), "Zero bytes read");
  EXPECT_EQ(MemoLines(), std::vector<std::string>{"DEADBEEF   42"}) << "even with Erase data";
}

// ---- Display binary ----

// Display binary shows a file as Receive shows the same bytes from the board: the same lines.
TEST_F(EndToEndTest, DisplayBinaryShowsAFileAsReceiveShowsTheSameBytes) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  const Bytes bytes = Pattern(4096, 5);
  const std::string path = dir_.Write("shown.bin", AsText(bytes));
  Form().CheckBox1->SetChecked(true);
  Form().Edit3->SetText(path);
  Form().Button10->Click();
  EXPECT_EQ(Status(), "4096 bytes displayed from binary file " + path);
  const std::vector<std::string> displayed = MemoLines();
  ASSERT_EQ(displayed.size(), 129u);

  BoardSends(bytes);
  ASSERT_NO_FATAL_FAILURE(WaitForBytesOnLine(4096));
  Form().Button5->Click();
  EXPECT_EQ(Status(), "4096 bytes read");
  EXPECT_EQ(MemoLines(), displayed);
}

// The view of a displayed file is an asm file: its text, converted, gives the file's bytes back.
TEST_F(EndToEndTest, ConvertOfTheDisplayedViewGivesTheFilesBytes) {
  const Bytes bytes = Pattern(kTxBufferSize, 9);
  Form().Edit3->SetText(dir_.Write("shown.bin", AsText(bytes)));
  Form().Button10->Click();
  EXPECT_EQ(ShownBytes(1), bytes);

  Form().Edit1->SetText(dir_.Write("view.asm", Form().Memo1->Text()));
  Form().Edit3->SetText(dir_.File("back.bin"));
  Form().Button2->Click();
  EXPECT_EQ(Status(), std::to_string(kTxBufferSize) + kConvertedSuffix);
  EXPECT_EQ(test::ReadWholeFile(dir_.File("back.bin")), AsText(bytes));
}

// ---- acquisition ----

// Each tick shows what the board sent since the one before, so the lines tell the reads apart.
// Times are only checked from below (a tick never comes early) and by order against a
// reference timer; a loaded machine can only make things later.
TEST_F(EndToEndTest, AcquisitionTicksOnceASecondAndAClickOnReceiveIsOneMoreRead) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  BoardSends(Bytes{0x11});
  const auto start = Clock::now();
  Form().Button6->Click();
  EXPECT_TRUE(Form().Timer1->Enabled());
  EXPECT_EQ(Status(), "") << "no Receive at once";

  // A second click while acquisition is on leaves the rhythm alone: Timer1 still ticks a whole
  // interval after the first click, before a reference timer started just before the second
  // click. A restarted rhythm would tick after the reference. The second click comes at the
  // tick of a midway timer of half the interval, enabled just after the first click: it falls
  // due before Timer1, and a loop served late serves the timers in the order they fell due, so
  // the status line is still empty there, which is asserted.
  std::optional<std::string> statusAtMidway;
  std::optional<std::string> statusAtReference;
  TTimer reference(nullptr);
  reference.SetEnabled(false);
  reference.SetInterval(static_cast<unsigned>(kTick.count()));
  reference.SetOnTimer([&](TObject*) {
    if (!statusAtReference) statusAtReference = Status();
  });
  TTimer midway(nullptr);
  midway.SetEnabled(false);
  midway.SetInterval(static_cast<unsigned>(kTick.count() / 2));
  midway.SetOnTimer([&](TObject*) {
    midway.SetEnabled(false);
    statusAtMidway = Status();
    reference.SetEnabled(true);
    Form().Button6->Click();
  });
  midway.SetEnabled(true);
  ASSERT_TRUE(ServeEventsUntil([&] { return statusAtMidway.has_value(); }, kHang));
  EXPECT_EQ(*statusAtMidway, "") << "Timer1 ticked before half its interval";

  const auto first = WaitForStatus("1 bytes read");
  ASSERT_TRUE(first) << "no tick came; status: " << Status();
  EXPECT_GE(Since(start, *first), kTick + kReadTimeout) << "a tick, then a read to its time-out";
  ASSERT_TRUE(ServeEventsUntil([&] { return statusAtReference.has_value(); }, kHang));
  EXPECT_EQ(*statusAtReference, "1 bytes read") << "Timer1 ticked after the reference timer";
  reference.SetEnabled(false);

  BoardSends(Bytes{0x22, 0x33});
  Form().Button5->Click();
  EXPECT_EQ(Status(), "2 bytes read") << "a click reads at once";

  BoardSends(Bytes{0x44, 0x44, 0x44});
  const auto second = WaitForStatus("3 bytes read");
  ASSERT_TRUE(second) << "status: " << Status();
  EXPECT_GE(Since(start, *second), 2 * kTick + kReadTimeout) << "the second tick came early";
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"", "11", "2233", "444444"}));

  // A tick left running after Stop Acq would come within an interval, before a reference timer
  // of one and a half intervals started at the click.
  Form().Button7->Click();
  EXPECT_FALSE(Form().Timer1->Enabled());
  BoardSends(Bytes{0x55});
  statusAtReference.reset();
  reference.SetInterval(static_cast<unsigned>(kTick.count() * 3 / 2));
  reference.SetEnabled(true);
  ASSERT_TRUE(ServeEventsUntil([&] { return statusAtReference.has_value(); }, kHang));
  reference.SetEnabled(false);
  EXPECT_EQ(*statusAtReference, "3 bytes read") << "a tick after Stop Acq";
  EXPECT_EQ(Status(), "3 bytes read");
  Form().Button7->Click();  // already off: nothing happens
  EXPECT_FALSE(Form().Timer1->Enabled());
  Form().Button5->Click();
  EXPECT_EQ(Status(), "1 bytes read") << "the byte waited for the next Receive";
}

TEST_F(EndToEndTest, BoardThatDisappearsFailsEveryTickUntilAnotherConnect) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  Form().Button6->Click();
  BoardSends(Bytes{0x5A});
  ASSERT_TRUE(WaitForStatus("1 bytes read"));

  BoardDisappears();
  Pty().ReleaseSlave();
  for (int tick = 0; tick < 2; ++tick) {
    Form().Edit2->SetText("");
    ASSERT_TRUE(WaitForStatus("ReadFile failed")) << "tick " << tick << ": " << Status();
  }
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"", "5A"}));
  EXPECT_TRUE(Form().Timer1->Enabled()) << "a failed read leaves acquisition on";

  PtyPair board;
  ASSERT_NO_FATAL_FAILURE(ConnectTo(board.SlaveName()));
  ASSERT_TRUE(board.WriteAll(Bytes{0xA5, 0x01}));
  ASSERT_TRUE(WaitForStatus("2 bytes read")) << Status();
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"", "5A", "A501"}));
  Form().Button7->Click();
}

// The board streams at line rate while acquisition runs: every byte is shown once, in order.
TEST_F(EndToEndTest, StreamAtLineRateIsShownWhole) {
  constexpr int kSeconds = 5;
  constexpr int kChunksPerSecond = 10;
  constexpr std::size_t kChunk = kLineRateBytesPerSec / kChunksPerSecond;
  const Bytes stream = Pattern(kLineRateBytesPerSec * kSeconds, 11);

  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  Form().Button6->Click();
  std::atomic<bool> boardDone = false;
  std::atomic<bool> boardFailed = false;
  std::thread board([&] {
    const auto begin = Clock::now();
    for (std::size_t k = 0; k * kChunk < stream.size(); ++k) {
      // The board's own pacing at line rate, not a wait for the program.
      std::this_thread::sleep_until(begin + k * (1000ms / kChunksPerSecond));
      const std::span<const std::uint8_t> chunk(stream.data() + k * kChunk, kChunk);
      if (!Pty().WriteAll(chunk, kHang)) boardFailed = true;
    }
    boardDone = true;
  });
  const bool streamed = ServeEventsUntil([&] { return boardDone.load(); }, kHang);
  board.join();
  ASSERT_TRUE(streamed);
  ASSERT_FALSE(boardFailed) << "the program's side stopped taking the stream";

  // Drain: ticks go on until one finds the line quiet.
  Form().Edit2->SetText("");
  ASSERT_TRUE(WaitForStatus("Zero bytes read")) << Status();
  Form().Button7->Click();

  const Bytes shown = ShownBytes(1);
  ASSERT_EQ(shown.size(), stream.size());
  EXPECT_EQ(shown, stream);
}

// ---- File > Save ----

// Received lines saved, then converted: the bytes converted are the bytes received.
TEST_F(EndToEndTest, SavedViewOfReceivedLinesConvertsBackToTheBytesReceived) {
  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  const Bytes sent = Pattern(5000, 5);
  BoardSends(sent);
  Form().Button5->Click();
  ASSERT_EQ(Status(), "4096 bytes read");
  ASSERT_NO_FATAL_FAILURE(WaitForBytesOnLine(904));
  Form().Button5->Click();
  ASSERT_EQ(Status(), "904 bytes read");

  script_.Choose(dir_.File("received.txt"), 1);
  Form().Save1->Click();
  // The first empty line, 128 lines and an empty one for 4096 bytes, 29 lines for 904.
  ASSERT_EQ(Status(), "159 lines saved to " + dir_.File("received.txt"));
  Form().Edit1->SetText(dir_.File("received.txt"));
  Form().Edit3->SetText(dir_.File("received.bin"));
  Form().Button2->Click();
  EXPECT_EQ(Status(), "5000" + std::string(kConvertedSuffix));
  EXPECT_EQ(test::ReadWholeFile(dir_.File("received.bin")), AsText(sent));
}

// The board streams at line rate while a view of millions of lines is saved. The port is read
// between the save's slices: between two reads of the program (seen on the board's side as the
// bytes waiting on the line going down) the board never sent more than a driver queue of 8192
// bytes holds; every byte is shown once, in order; the file holds the lines the view held when
// the save began.
TEST_F(EndToEndTest, SaveOfALargeViewDuringAcquisitionLosesNoByte) {
  constexpr int kViewLines = 3'000'000;
  constexpr std::size_t kDriverQueue = 8192;
  constexpr int kChunksPerSecond = 20;
  constexpr std::size_t kChunk = kLineRateBytesPerSec / kChunksPerSecond;
  constexpr int kSeconds = 8;
  const Bytes stream = Pattern(kLineRateBytesPerSec * kSeconds, 17);
  {
    const std::string line = "00010203 04050607 08090A0B 0C0D0E0F";
    TStrings& lines = *Form().Memo1->Lines;
    lines.BeginUpdate();
    for (int i = 0; i < kViewLines; ++i) lines.Add(line);
    lines.EndUpdate();
  }
  const int firstReceived = Form().Memo1->Lines->Count();

  ASSERT_NO_FATAL_FAILURE(ConnectToBoard());
  Form().Button6->Click();
  std::atomic<bool> boardDone = false;
  std::atomic<bool> boardFailed = false;
  std::atomic<std::size_t> mostUnread = 0;
  std::thread board([&] {
    const auto begin = Clock::now();
    std::size_t sinceRead = 0;
    int waitingBefore = 0;
    for (std::size_t k = 0; k * kChunk < stream.size(); ++k) {
      // The board's own pacing at line rate, not a wait for the program.
      std::this_thread::sleep_until(begin + k * (1000ms / kChunksPerSecond));
      int waiting = 0;
      ioctl(SlaveFd(), FIONREAD, &waiting);
      if (waiting < waitingBefore) sinceRead = 0;  // the program has read the line
      const std::span<const std::uint8_t> chunk(stream.data() + k * kChunk, kChunk);
      if (!Pty().WriteAll(chunk, kHang)) boardFailed = true;
      sinceRead += kChunk;
      mostUnread = std::max(mostUnread.load(), sinceRead);
      ioctl(SlaveFd(), FIONREAD, &waitingBefore);
    }
    boardDone = true;
  });
  // The save starts once the board streams, and the progress window shows at once.
  ASSERT_TRUE(
      ServeEventsUntil([&] { return Status().find(" bytes read") != std::string::npos; }, kHang));
  Form().SaveProgress1->SetShowDelay(0);
  script_.Choose(dir_.File("large.txt"), 1);
  script_.Press(mrOk);  // the progress window: left to finish
  const int savedLines = Form().Memo1->Lines->Count();
  Form().Save1->Click();
  ASSERT_EQ(Status().rfind(std::to_string(savedLines) + " lines saved to ", 0), 0u) << Status();

  const bool streamed = ServeEventsUntil([&] { return boardDone.load(); }, kHang);
  board.join();
  ASSERT_TRUE(streamed);
  ASSERT_FALSE(boardFailed) << "the program's side stopped taking the stream";
  Form().Edit2->SetText("");
  ASSERT_TRUE(WaitForStatus("Zero bytes read")) << Status();
  Form().Button7->Click();

  EXPECT_LE(mostUnread.load(), kDriverQueue) << "bytes the board sent between two reads";
  EXPECT_EQ(ShownBytes(firstReceived), stream);
  const auto saved = test::ReadWholeFile(dir_.File("large.txt"));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(std::count(saved->begin(), saved->end(), '\n'), savedLines);
  EXPECT_EQ(saved->substr(0, 37), "\n00010203 04050607 08090A0B 0C0D0E0F\n");
}

}  // namespace
}  // namespace quillon
