// The data view keeps the user's place while lines arrive, the same suite on both backends (Qt's
// offscreen platform on Linux, Win32 under Wine): a memo of the data view's size on a shown form,
// fed by a timer's ticks as acquisition feeds it (each tick's lines in one bracket, as Receive
// adds them), and worked by the user's keys, mouse, wheel and clipboard.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "ExtCtrls.h"
#include "FormLayout.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "testing/Input.h"
#include "testing/ModalScript.h"

namespace {

using namespace std::chrono_literals;
using vcl::testing::Key;
using vcl::testing::ServeEventsUntil;

// Only a hang reaches it.
constexpr auto kHang = 30s;
// Lines a tick adds: a full Receive's, more than the view shows.
constexpr int kLinesPerTick = 129;
constexpr unsigned kTickMs = 20;

// A line of the dump's shape, named by its tick and its place in it.
std::string DumpLine(int tick, int line) {
  char text[64];
  std::snprintf(text, sizeof text, "%04X: %02X 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE", tick,
                line);
  return text;
}

// The line of Lines at index: the view starts with one empty line, which the ticks' lines follow.
std::string LineAt(int index) {
  return index == 0 ? std::string()
                    : DumpLine((index - 1) / kLinesPerTick, (index - 1) % kLinesPerTick);
}

class MemoPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data view's place and size in the main window, its one empty line.
    vcl::CreateControls(
        form_, {{memo_, "Memo1", vcl::ControlKind::Memo, 26, 106, 479, 456, "\n", 8, true}});
    form_.SetClientWidth(710);
    form_.SetClientHeight(589);
    form_.Show();
    acquisition_.SetEnabled(false);
    acquisition_.SetInterval(kTickMs);
    acquisition_.SetOnTimer([this](TObject*) { Tick(); });
  }

  // One acquisition tick: the lines in one bracket, after clearing the view with Erase data.
  void Tick() {
    memo_->Lines->BeginUpdate();
    if (erase_) memo_->Lines->Clear();
    for (int line = 0; line < kLinesPerTick; ++line) memo_->Lines->Add(DumpLine(ticks_, line));
    memo_->Lines->EndUpdate();
    // Stopped by the last tick asked for: a loop that serves every event due before it returns
    // would serve the ticks that fell due meanwhile too.
    if (++ticks_ == until_) acquisition_.SetEnabled(false);
  }

  // Serves the window's events while the timer ticks count more times.
  void Acquire(int count) {
    until_ = ticks_ + count;
    acquisition_.SetEnabled(true);
    ASSERT_TRUE(ServeEventsUntil([&] { return ticks_ >= until_; }, kHang));
    ASSERT_EQ(ticks_, until_);
  }

  std::string Copied() {
    vcl::testing::SetClipboardText("nothing copied");
    vcl::testing::PressKey(*memo_, Key::Copy);
    return vcl::testing::ClipboardText();
  }

  int Lines() const { return memo_->Lines->Count(); }

  TForm form_{nullptr};
  TMemo* memo_ = nullptr;
  TTimer acquisition_{nullptr};
  int ticks_ = 0;
  int until_ = 0;
  bool erase_ = false;
};

// A selection made with the mouse between two ticks is the same text after more ticks: Ctrl+C
// copies it, and the view stays where the selection was made.
TEST_F(MemoPlaceTest, ASelectionSurvivesTicksAndCtrlCCopiesIt) {
  Acquire(3);
  const int top = memo_->TopLine();
  ASSERT_GT(top, 0) << "the view followed the lines";
  vcl::testing::DragMouse(*memo_, 40, 20, 120, 60);
  const std::string selected = Copied();
  ASSERT_NE(selected, "nothing copied");
  // From the second row in sight to the fourth or fifth (rows of 13 to 17 pixels), the third
  // whole; the line breaks as the platform's clipboard holds them.
  ASSERT_NE(selected.find('\n'), std::string::npos) << "over more than a row: " << selected;
  EXPECT_NE(selected.find(LineAt(top + 2)), std::string::npos) << "rows in sight: " << selected;
  EXPECT_EQ(selected.find(LineAt(top)), std::string::npos) << "the first row is left out";
  Acquire(2);
  EXPECT_EQ(Lines(), 5 * kLinesPerTick + 1);
  EXPECT_EQ(memo_->TopLine(), top);
  EXPECT_EQ(Copied(), selected);
}

// A turn of the wheel back from the end is not undone by the lines that come after it; Ctrl+End
// goes back to the end, which the view follows again.
TEST_F(MemoPlaceTest, AWheelScrollBackStaysAndCtrlEndFollowsAgain) {
  Acquire(3);
  const int atEnd = memo_->TopLine();
  vcl::testing::TurnWheel(*memo_, 120);
  const int back = memo_->TopLine();
  ASSERT_LT(back, atEnd);
  Acquire(2);
  EXPECT_EQ(memo_->TopLine(), back);
  vcl::testing::PressKey(*memo_, Key::TextEnd);
  EXPECT_EQ(memo_->TopLine(), atEnd + 2 * kLinesPerTick);
  Acquire(1);
  EXPECT_EQ(memo_->TopLine(), atEnd + 3 * kLinesPerTick);
}

// At the end, the view follows every tick by the lines it brought.
TEST_F(MemoPlaceTest, AViewAtTheEndFollows) {
  Acquire(2);
  int top = memo_->TopLine();
  ASSERT_GT(top, 0);
  for (int tick = 0; tick < 3; ++tick) {
    Acquire(1);
    EXPECT_EQ(memo_->TopLine(), top + kLinesPerTick) << "tick " << ticks_;
    top = memo_->TopLine();
  }
}

// A caret at the very end stays there: a note typed there goes after the newest line, and the
// next tick's lines come after the note.
TEST_F(MemoPlaceTest, ACaretAtTheEndStaysThereAndANoteGoesAfterTheNewestLine) {
  Acquire(1);
  vcl::testing::PressKey(*memo_, Key::TextEnd);
  Acquire(1);
  vcl::testing::TypeText(*memo_, "note");
  EXPECT_EQ(memo_->Lines->Strings(Lines() - 1), "note");
  EXPECT_EQ(memo_->Lines->Strings(Lines() - 2), DumpLine(1, kLinesPerTick - 1));
  Acquire(1);
  vcl::testing::TypeText(*memo_, "more");
  EXPECT_EQ(memo_->Lines->Strings(Lines() - 1), "more");
  EXPECT_EQ(memo_->Lines->Strings(Lines() - 2), DumpLine(2, kLinesPerTick - 1));
  EXPECT_EQ(memo_->Lines->Strings(Lines() - 2 - kLinesPerTick), "note");
}

// A caret the user put inside the text stays there: a note typed in two parts with ticks
// between them is one piece.
TEST_F(MemoPlaceTest, ANoteTypedInTheTextIsNotSplit) {
  Acquire(2);
  const int top = memo_->TopLine();
  vcl::testing::DragMouse(*memo_, 3, 3, 3, 3);  // a click before the top row's text
  vcl::testing::TypeText(*memo_, "ab");
  Acquire(1);
  vcl::testing::TypeText(*memo_, "cd");
  EXPECT_EQ(memo_->Lines->Strings(top), "abcd" + LineAt(top));
}

// Erase data clears the view at each tick: the selection goes with the text, and the new lines
// are all the view holds.
TEST_F(MemoPlaceTest, EraseDataClearsTheViewAndTheSelection) {
  Acquire(2);
  vcl::testing::DragMouse(*memo_, 40, 20, 120, 60);
  ASSERT_NE(Copied(), "nothing copied");
  erase_ = true;
  Acquire(1);
  EXPECT_EQ(Lines(), kLinesPerTick);
  EXPECT_EQ(memo_->Lines->Strings(0), DumpLine(2, 0));
  EXPECT_EQ(Copied(), "nothing copied") << "nothing is selected";
  const int top = memo_->TopLine();
  EXPECT_GT(top, 0);
  vcl::testing::PressKey(*memo_, Key::TextEnd);
  EXPECT_EQ(memo_->TopLine(), top) << "the view followed the new lines to the end";
}

}  // namespace
