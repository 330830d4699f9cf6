// The widget layer, the same suite on both backends (Qt's offscreen platform on Linux, Win32
// under Wine): timer, memo lines, message boxes, escaped errors, the application's title, the
// file chooser and the form's frame.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FormLayout.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Win32User.h"
#include "support/CaseName.h"
#include "support/ShownBox.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "testing/Input.h"
#include "testing/ModalScript.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Only a hang reaches it.
constexpr auto kHang = 30s;
using quillon::test::Shown;
using quillon::test::ShownBox;
using vcl::testing::ModalScript;
using vcl::testing::ServeEventsUntil;

long long MsBetween(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
}

// ---- TTimer ----

// A timer whose ticks are counted and their times kept; atTick, when given, runs at each tick
// after it is counted.
struct CountedTimer {
  explicit CountedTimer(unsigned interval, std::function<void()> atTick = {})
      : then(std::move(atTick)) {
    timer.SetEnabled(false);
    timer.SetInterval(interval);
    timer.SetOnTimer([this](TObject* sender) {
      EXPECT_EQ(sender, &timer);
      ticks.push_back(Clock::now());
      if (then) then();
    });
  }
  TTimer timer{nullptr};
  std::vector<Clock::time_point> ticks;
  std::function<void()> then;
};

TEST(TimerTest, StartsEnabledWithAOneSecondInterval) {
  TTimer timer(nullptr);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000u);
}

// A timer that ran while disabled would tick before a reference of twice its interval started
// after it; a timer ticks no earlier than a whole interval after its enabling. Times are
// checked only by order and from below, which load cannot change.
TEST(TimerTest, FirstTickComesAWholeIntervalAfterEnabling) {
  CountedTimer counted(200);
  CountedTimer reference(400);
  reference.timer.SetEnabled(true);
  ASSERT_TRUE(ServeEventsUntil([&] { return !reference.ticks.empty(); }, kHang));
  reference.timer.SetEnabled(false);
  EXPECT_TRUE(counted.ticks.empty()) << "a disabled timer ticked";
  const auto enabled = Clock::now();
  counted.timer.SetEnabled(true);
  ASSERT_TRUE(ServeEventsUntil([&] { return !counted.ticks.empty(); }, kHang));
  EXPECT_GE(MsBetween(enabled, counted.ticks[0]), 200);
}

// What "part of the interval has passed" means here is a midway timer of half the interval,
// enabled just after the counted one: it falls due first, and a loop served late still serves
// the timers due in the order they fell due. At its tick the counted timer has not ticked yet,
// which is asserted there, and the test acts from that tick.

// Enabling again at the midway tick keeps the first tick at one interval from the first
// enabling: it comes before that of a reference timer of the same interval started then. A
// restarted rhythm would tick after it. Only the order is checked, which load cannot change.
TEST(TimerTest, EnablingAnEnabledTimerKeepsTheRhythm) {
  CountedTimer counted(400);
  CountedTimer reference(400);
  size_t ticksAtMidway = 99;
  CountedTimer midway(200);
  midway.then = [&] {
    midway.timer.SetEnabled(false);
    ticksAtMidway = counted.ticks.size();
    reference.timer.SetEnabled(true);
    counted.timer.SetEnabled(true);
  };
  counted.timer.SetEnabled(true);
  midway.timer.SetEnabled(true);
  ASSERT_TRUE(ServeEventsUntil([&] { return !reference.ticks.empty(); }, kHang));
  EXPECT_EQ(ticksAtMidway, 0u) << "the timer ticked before half its interval";
  ASSERT_FALSE(counted.ticks.empty()) << "the timer enabled again ticked after the reference";
  EXPECT_LE(counted.ticks[0], reference.ticks[0]);
}

// Disabling and enabling at the midway tick starts the interval again from there: the first
// tick comes no earlier than a whole interval after it (checked from below only), where the
// old rhythm would have ticked half an interval after it.
TEST(TimerTest, DisablingAndEnablingRestartsTheRhythm) {
  CountedTimer counted(400);
  size_t ticksAtMidway = 99;
  Clock::time_point restarted{};
  CountedTimer midway(200);
  midway.then = [&] {
    midway.timer.SetEnabled(false);
    ticksAtMidway = counted.ticks.size();
    counted.timer.SetEnabled(false);
    restarted = Clock::now();
    counted.timer.SetEnabled(true);
  };
  counted.timer.SetEnabled(true);
  midway.timer.SetEnabled(true);
  ASSERT_TRUE(ServeEventsUntil([&] { return !counted.ticks.empty(); }, kHang));
  EXPECT_EQ(ticksAtMidway, 0u) << "the timer ticked before half its interval";
  ASSERT_FALSE(midway.ticks.empty());
  EXPECT_GE(MsBetween(restarted, counted.ticks[0]), 400);
}

// A tick left after disabling would come before a reference of a longer interval started then.
TEST(TimerTest, DisablingStopsTheTicks) {
  CountedTimer counted(30);
  CountedTimer reference(200);
  counted.timer.SetEnabled(true);
  ASSERT_TRUE(ServeEventsUntil([&] { return counted.ticks.size() >= 2; }, kHang));
  counted.timer.SetEnabled(false);
  const size_t ticks = counted.ticks.size();
  reference.timer.SetEnabled(true);
  ASSERT_TRUE(ServeEventsUntil([&] { return !reference.ticks.empty(); }, kHang));
  EXPECT_EQ(counted.ticks.size(), ticks);
  EXPECT_FALSE(counted.timer.Enabled());
}

// Qt cannot run an interval beyond the signed 32-bit range: the system gives no timer.
TEST(TimerTest, NoTimerLeftRaisesAndTheTimerCountsAsEnabled) {
  CountedTimer counted(0x80000000u);
  try {
    counted.timer.SetEnabled(true);
    FAIL() << "no exception";
  } catch (const EOutOfResources& e) {
    EXPECT_STREQ(e.what(), "Not enough timers available");
  }
  EXPECT_TRUE(counted.timer.Enabled());
  EXPECT_NO_THROW(counted.timer.SetEnabled(true)) << "the same value must change nothing";
  counted.timer.SetEnabled(false);
  EXPECT_THROW(counted.timer.SetEnabled(true), EOutOfResources) << "a new try after a stop";
}

// ---- TMemo and its lines ----

struct MemoCase {
  const char* name;
  std::string initialText;
  std::function<void(TStrings&)> act;
  std::vector<std::string> lines;
  std::string text;
};

void PrintTo(const MemoCase& c, std::ostream* os) { *os << c.name; }

class MemoLinesTest : public ::testing::TestWithParam<MemoCase> {};

TEST_P(MemoLinesTest, LinesAndTextAfterTheOperations) {
  const MemoCase& c = GetParam();
  TMemo memo(nullptr);
  memo.SetText(c.initialText);
  c.act(*memo.Lines);
  std::vector<std::string> lines;
  for (int i = 0; i < memo.Lines->Count(); ++i) lines.push_back((*memo.Lines)[i]);
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(memo.Text(), c.text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, MemoLinesTest,
    ::testing::Values(
        //       name                           text      operations                                   lines                   whole text
        MemoCase{"OneEmptyLineAtStart",         "\n",    [](TStrings&) {},                            {""},                   "\n"},
        MemoCase{"FirstAddStandsAsSecondLine",  "\n",    [](TStrings& l) { l.Add("5A"); },            {"", "5A"},             "\n5A\n"},
        MemoCase{"AddKeepsBlanks",              "\n",    [](TStrings& l) { l.Add(" 01   02   "); },   {"", " 01   02   "},    "\n 01   02   \n"},
        MemoCase{"EmptyTextAddsAnEmptyLine",    "\n",    [](TStrings& l) { l.Add("A"); l.Add(""); },  {"", "A", ""},          "\nA\n\n"},
        MemoCase{"ClearEmptiesIt",              "\n",    [](TStrings& l) { l.Add("A"); l.Clear(); },  {},                     ""},
        MemoCase{"AddAfterClearIsTheFirstLine", "\n",    [](TStrings& l) { l.Clear(); l.Add("B"); },  {"B"},                  "B\n"},
        MemoCase{"AddAfterTypedTextWithoutBreak", "typed", [](TStrings& l) { l.Add("B"); },           {"typed", "B"},         "typed\nB\n"},
        // Lines added inside an update bracket are there at once for whoever reads them.
        MemoCase{"ReadInsideAnOpenBracket",     "\n",    [](TStrings& l) { l.BeginUpdate(); l.Add("A"); l.Add("B"); }, {"", "A", "B"}, "\nA\nB\n"},
        MemoCase{"BracketsNest",                "\n",    [](TStrings& l) { l.BeginUpdate(); l.BeginUpdate(); l.Add("A"); l.EndUpdate(); l.Add(""); l.EndUpdate(); l.Add("C"); }, {"", "A", "", "C"}, "\nA\n\nC\n"},
        MemoCase{"EndWithoutBeginDoesNothing",  "\n",    [](TStrings& l) { l.EndUpdate(); l.BeginUpdate(); l.Add("A"); l.EndUpdate(); }, {"", "A"}, "\nA\n"},
        MemoCase{"ClearInsideABracket",         "\n",    [](TStrings& l) { l.BeginUpdate(); l.Add("A"); l.Clear(); l.Add("B"); l.EndUpdate(); }, {"B"}, "B\n"},
        MemoCase{"BracketAfterTypedText",       "typed", [](TStrings& l) { l.BeginUpdate(); l.Add("B"); l.Add("C"); l.EndUpdate(); }, {"typed", "B", "C"}, "typed\nB\nC\n"}),
    quillon::test::CaseName());
// clang-format on

TEST(MemoTest, ReadingOutsideTheLinesThrows) {
  TMemo memo(nullptr);
  memo.SetText("\n");
  EXPECT_THROW(memo.Lines->Strings(1), std::out_of_range);
  EXPECT_THROW(memo.Lines->Strings(-1), std::out_of_range);
}

TEST(MemoTest, WrapsWordsAndHasNoScrollBars) {
  TMemo memo(nullptr);
  EXPECT_TRUE(memo.WordWrap());
  EXPECT_EQ(memo.ScrollBars(), TScrollStyle::ssNone);
}

TEST(MemoTest, RowsOfALineFollowWordWrap) {
  TForm form(nullptr);
  TMemo* shown = nullptr;
  vcl::CreateControls(form,
                      {{shown, "Memo", vcl::ControlKind::Memo, 0, 0, 120, 200, "\n", 0, true}});
  form.Show();
  TMemo& memo = *shown;
  memo.Lines->Add("A");
  std::string longLine;
  for (int i = 0; i < 40; ++i) longLine += "word ";
  memo.Lines->Add(longLine);
  EXPECT_EQ(memo.LineRowCount(0), 1) << "an empty line still takes a row";
  EXPECT_EQ(memo.LineRowCount(1), 1);
  EXPECT_GT(memo.LineRowCount(2), 1);
  memo.SetWordWrap(false);
  EXPECT_EQ(memo.LineRowCount(2), 1);
  EXPECT_THROW(memo.LineRowCount(3), std::out_of_range);
  EXPECT_THROW(memo.LineRowCount(-1), std::out_of_range);
}

// The view follows added lines: its last row shows the empty line after the last line break,
// the rows above it the lines before. Reading the lines does not move it.
TEST(MemoTest, AddedLinesBringTheViewToTheEnd) {
  TForm form(nullptr);
  TMemo* shown = nullptr;
  vcl::CreateControls(form,
                      {{shown, "Memo", vcl::ControlKind::Memo, 0, 0, 200, 120, "\n", 0, true}});
  form.Show();
  TMemo& memo = *shown;
  EXPECT_EQ(memo.TopLine(), 0);
  for (int tick = 0; tick < 3; ++tick) {
    memo.Lines->BeginUpdate();
    for (int i = 0; i < 100; ++i) memo.Lines->Add(std::to_string(i));
    memo.Lines->EndUpdate();
    const int count = memo.Lines->Count();
    // A row is 11 to 16 pixels high: the 120-pixel memo shows 6 to 10 rows.
    EXPECT_GE(memo.TopLine(), count - 10) << "after tick " << tick;
    EXPECT_LE(memo.TopLine(), count - 5) << "after tick " << tick;
  }
  const int top = memo.TopLine();
  EXPECT_EQ(memo.Lines->Strings(0), "");
  EXPECT_EQ(memo.TopLine(), top);
  memo.Lines->Clear();
  EXPECT_EQ(memo.TopLine(), 0);
}

// ---- typing into a memo ----
//
// The user's keys on a shown memo. After SetText the caret stands at the start of the text;
// lines added take it after the last one while the user has not placed it (memoplace_test has
// what they leave where the user has).

using vcl::testing::Key;

struct TypingCase {
  const char* name;
  std::string initialText;
  std::function<void(TMemo&)> act;
  std::string text;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class MemoTypingTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(MemoTypingTest, TextAfterTheKeys) {
  const TypingCase& c = GetParam();
  TForm form(nullptr);
  TMemo* shown = nullptr;
  vcl::CreateControls(form, {{shown, "Memo", vcl::ControlKind::Memo, 0, 0, 200, 120, "", 0, true}});
  form.Show();
  shown->SetText(c.initialText);
  c.act(*shown);
  EXPECT_EQ(shown->Text(), c.text);
}

void Press(TMemo& memo, std::initializer_list<Key> keys) {
  for (const Key key : keys) vcl::testing::PressKey(memo, key);
}
void Type(TMemo& memo, const std::string& text) { vcl::testing::TypeText(memo, text); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, MemoTypingTest,
    ::testing::Values(
        TypingCase{"TypingGoesWhereTheCaretIs", "abc",
                   [](TMemo& m) { Press(m, {Key::End}); Type(m, "Z"); Press(m, {Key::Home}); Type(m, "A"); },
                   "AabcZ"},
        TypingCase{"EnterSplitsTheLine", "abcd",
                   [](TMemo& m) { Press(m, {Key::Right, Key::Right, Key::Enter}); },
                   "ab\ncd"},
        TypingCase{"BackspaceAndDeleteTakeOneCharacter", "abcd",
                   [](TMemo& m) { Press(m, {Key::Right, Key::Right, Key::Backspace, Key::Delete}); },
                   "ad"},
        TypingCase{"BackspaceAtALineStartJoinsTheLines", "ab\ncd",
                   [](TMemo& m) { Press(m, {Key::Down, Key::Backspace}); },
                   "abcd"},
        TypingCase{"DeleteAtALineEndJoinsTheLines", "ab\ncd",
                   [](TMemo& m) { Press(m, {Key::End, Key::Delete}); },
                   "abcd"},
        TypingCase{"RightAtALineEndGoesToTheNextLine", "ab\ncd",
                   [](TMemo& m) { Press(m, {Key::End, Key::Right}); Type(m, "X"); },
                   "ab\nXcd"},
        TypingCase{"LeftAtALineStartGoesToThePreviousLine", "ab\ncd",
                   [](TMemo& m) { Press(m, {Key::Down, Key::Left}); Type(m, "X"); },
                   "abX\ncd"},
        TypingCase{"DownKeepsTheColumn", "abc\ndef",
                   [](TMemo& m) { Press(m, {Key::Right, Key::Right, Key::Down}); Type(m, "X"); },
                   "abc\ndeXf"},
        TypingCase{"BackspaceAtTheStartDoesNothing", "ab",
                   [](TMemo& m) { Press(m, {Key::Backspace, Key::Left}); Type(m, "X"); },
                   "Xab"},
        // Added lines move the caret after them, so typing goes on a new last line, which the
        // next added line closes.
        TypingCase{"TypingAfterAddedLines", "\n",
                   [](TMemo& m) { m.Lines->Add("5A"); Type(m, "x y"); m.Lines->Add("B"); },
                   "\n5A\nx y\nB\n"},
        TypingCase{"AddedLinesInABracketMoveTheCaretAtItsEnd", "first",
                   [](TMemo& m) {
                     m.Lines->BeginUpdate();
                     for (int i = 0; i < 200; ++i) m.Lines->Add(std::to_string(i));
                     m.Lines->EndUpdate();
                     Press(m, {Key::Backspace});
                   },
                   [] { std::string all = "first\n"; for (int i = 0; i < 200; ++i) all += std::to_string(i) + "\n"; all.pop_back(); return all; }()},
        TypingCase{"CopyAndPasteTheWholeText", "12\n34",
                   [](TMemo& m) { m.SelectAll(); Press(m, {Key::Copy, Key::End, Key::Enter, Key::Paste}); },
                   "12\n34\n12\n34"},
        TypingCase{"CutThenPaste", "12\n34",
                   [](TMemo& m) { m.SelectAll(); Press(m, {Key::Cut}); Type(m, "a"); Press(m, {Key::Paste, Key::Paste}); },
                   "a12\n3412\n34"},
        TypingCase{"TypingReplacesTheSelection", "12\n34",
                   [](TMemo& m) { m.SelectAll(); Type(m, "x"); },
                   "x"},
        TypingCase{"UndoTakesTheLastEditBack", "ab",
                   [](TMemo& m) { Press(m, {Key::End}); Type(m, "c"); Press(m, {Key::Undo}); },
                   "ab"}),
    quillon::test::CaseName());
// clang-format on

// ---- simple controls ----

TEST(EditTest, TextIsTheWholeTextBlanksIncluded) {
  TEdit edit(nullptr);
  for (const std::string text : {"", "  a b  ", "D:\\temp\\x.asm", "\xC3\xA9t\xC3\xA9"}) {
    edit.SetText(text);
    EXPECT_EQ(edit.Text(), text);
  }
}

// A file name on Linux is any bytes; what goes into a field must come back byte for byte.
TEST(EditTest, BytesThatAreNotUtf8ComeBackUnchanged) {
  TEdit edit(nullptr);
  const std::string texts[] = {
      "out\xFFname.bin",        // a lone high byte
      "\xC0\x80",               // an overlong form of NUL
      "\xED\xA0\x80",           // an encoded surrogate
      "\xE2\x82",               // a sequence cut short
      "\xF0\x9F\x94\x8C plug",  // a character beyond the first plane
      "\xF4\x90\x80\x80",       // past U+10FFFF
      "\xED\xB2\x80",           // the bytes of U+DC80, the first escape itself
      "\x80\x81\xFE\xFFz",      // high bytes, no sequence at all
  };
  for (const std::string& text : texts) {
    edit.SetText(text);
    EXPECT_EQ(edit.Text(), text) << ::testing::PrintToString(text);
  }
}

// A control ready to be clicked: a button on its own, a menu item in a menu.
template <class Control>
struct Clickable {
  Control control{nullptr};
};
template <>
struct Clickable<TMenuItem> {
  Clickable() { menu.Items->Add(&control); }
  TMainMenu menu{nullptr};
  TMenuItem control{nullptr};
};

template <class Control>
class ClickTest : public ::testing::Test {};
using ClickableControls = ::testing::Types<TButton, TMenuItem>;
TYPED_TEST_SUITE(ClickTest, ClickableControls);

TYPED_TEST(ClickTest, RaisesOnClickOnlyWhileEnabled) {
  Clickable<TypeParam> clickable;
  TypeParam& control = clickable.control;
  std::vector<TObject*> senders;
  control.OnClick = [&](TObject* sender) { senders.push_back(sender); };
  control.Click();
  control.SetEnabled(false);
  control.Click();
  EXPECT_FALSE(control.Enabled());
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], &control);
}

TEST(MenuTest, AnAddedItemBelongsToTheMenu) {
  Clickable<TMenuItem> clickable;
  EXPECT_EQ(clickable.menu.Items->Count(), 1);
  EXPECT_EQ(clickable.control.Parent(), clickable.menu.Items);
}

TEST(CheckBoxTest, CheckedReadsBack) {
  TCheckBox box(nullptr);
  EXPECT_FALSE(box.Checked());
  box.SetChecked(true);
  EXPECT_TRUE(box.Checked());
}

TEST(ComponentTest, OwnerDestroysAndFindsItsComponents) {
  auto* owner = new TComponent(nullptr);
  auto* child = new TComponent(owner);
  child->SetName("Child");
  EXPECT_EQ(owner->FindComponent("Child"), child);
  EXPECT_EQ(owner->FindComponent("child"), nullptr);
  EXPECT_EQ(child->Owner(), owner);
  delete child;
  EXPECT_EQ(owner->ComponentCount(), 0);
  new TComponent(owner);
  delete owner;  // and with it the second child; the sanitizer build checks for the leak
}

// ---- MessageBoxA ----

struct BoxCase {
  const char* name;
  UINT type;
  vcl::ModalIcon icon;
  std::vector<std::string> captions;
  int pressed;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxTest, DescribesTheBoxAndReturnsTheButton) {
  const BoxCase& c = GetParam();
  ModalScript script;
  script.Press(c.pressed);
  EXPECT_EQ(MessageBoxA(nullptr, "FileOpen error", "Error", c.type), c.pressed);
  ASSERT_EQ(script.Requests().size(), 1u);
  const vcl::ModalRequest& box = script.Requests()[0];
  EXPECT_EQ(box.kind, vcl::ModalKind::MessageBox);
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.text, "FileOpen error");
  EXPECT_EQ(box.icon, c.icon);
  std::vector<std::string> captions;
  for (const vcl::ModalButton& b : box.buttons) captions.push_back(b.caption);
  EXPECT_EQ(captions, c.captions);
  EXPECT_EQ(box.defaultButton, box.buttons.at(0).id);
}

INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxTest,
    ::testing::Values(
        BoxCase{"OkAloneHasNoIcon", MB_OK, vcl::ModalIcon::None, {"OK"}, IDOK},
        BoxCase{"OkWithErrorIcon", MB_OK | MB_ICONERROR, vcl::ModalIcon::Error, {"OK"}, IDOK},
        BoxCase{"OkCancel", MB_OKCANCEL, vcl::ModalIcon::None, {"OK", "Cancel"}, IDCANCEL},
        BoxCase{"YesNoQuestion",
                MB_YESNO | MB_ICONQUESTION,
                vcl::ModalIcon::Question,
                {"&Yes", "&No"},
                IDNO}),
    quillon::test::CaseName());

TEST(MessageBoxTest, OkBoxEndsWithOkOnEscape) {
  ModalScript script;
  script.Press(IDOK);
  MessageBoxA(nullptr, "x", "Error", MB_OK);
  ASSERT_EQ(script.Requests().size(), 1u);
  EXPECT_EQ(script.Requests()[0].escapeButton, IDOK);
  EXPECT_EQ(script.Requests()[0].buttons.size(), 1u);
  EXPECT_EQ(script.Requests()[0].buttons[0].id, IDOK);
}

TEST(MessageDlgTest, ConfirmationOffersYesDefaultAndNoOnEscape) {
  ModalScript script;
  script.Press(mrNo);
  EXPECT_EQ(MessageDlg("Sure to quit?", TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes}, 0),
            mrNo);
  ASSERT_EQ(script.Requests().size(), 1u);
  const vcl::ModalRequest& box = script.Requests()[0];
  // Yes first, whatever order they were asked in.
  EXPECT_EQ(Shown(box), (ShownBox{vcl::ModalKind::Confirmation,
                                  "Confirm",
                                  "Sure to quit?",
                                  vcl::ModalIcon::Question,
                                  {"&Yes", "&No"}}));
  EXPECT_EQ(box.defaultButton, mrYes);
  EXPECT_EQ(box.escapeButton, mrNo);
}

// ---- escaped exceptions and the application's title ----

TEST(ApplicationTest, TitleComesFromThisExecutable) { EXPECT_EQ(Application->Title(), "vcl_test"); }

struct TitleCase {
  const char* name;
  std::string path;
  std::string title;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class TitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleTest, FollowsTheFileNameRule) {
  EXPECT_EQ(vcl::TitleFromFileName(GetParam().path), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TitleTest,
    ::testing::Values(TitleCase{"Plain", "/usr/bin/Quillon", "Quillon"},
                      TitleCase{"OtherDeliverable", "/opt/q/Quillon-19200", "Quillon-19200"},
                      TitleCase{"RestLowered", "QUILLON", "Quillon"},
                      TitleCase{"FirstKept", "quillON", "quillon"},
                      TitleCase{"UpToFirstStop", "/x/Project1.exe", "Project1"},
                      TitleCase{"SeveralStops", "a.b.c", "a"},
                      TitleCase{"StopsInFoldersIgnored", "/v1.2/Tool", "Tool"},
                      TitleCase{"LeadingStop", ".hidden", ""},
                      TitleCase{"DigitsAndSigns", "X_9-A", "X_9-a"}),
    quillon::test::CaseName());

struct FullStopCase {
  const char* name;
  std::string message;
  std::string shown;
};

void PrintTo(const FullStopCase& c, std::ostream* os) { *os << c.name; }

class ExceptionBoxTest : public ::testing::TestWithParam<FullStopCase> {};

// An exception escaping a click is shown as the application's box; the program goes on.
TEST_P(ExceptionBoxTest, EscapedExceptionIsShownAndTheProgramGoesOn) {
  const FullStopCase& c = GetParam();
  ModalScript script;
  script.Press(IDOK);
  TButton button(nullptr);
  int clicks = 0;
  button.OnClick = [&](TObject*) {
    ++clicks;
    if (clicks == 1) throw std::runtime_error(c.message);
  };
  button.Click();
  ASSERT_EQ(script.Requests().size(), 1u);
  EXPECT_EQ(
      Shown(script.Requests()[0]),
      (ShownBox{
          vcl::ModalKind::ApplicationError, "vcl_test", c.shown, vcl::ModalIcon::Error, {"OK"}}));
  button.Click();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(script.Requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ExceptionBoxTest,
    ::testing::Values(FullStopCase{"Letter", "abc", "abc."},
                      FullStopCase{"AlreadyStop", "abc.", "abc."}, FullStopCase{"Empty", "", ""},
                      FullStopCase{"BangSortsBeforeStop", "a!", "a!"},
                      FullStopCase{"DigitSortsAfterStop", "x1", "x1."},
                      FullStopCase{"CommaSortsBeforeStop", "a,", "a,"},
                      FullStopCase{"SlashSortsAfterStop", "a/", "a/."},
                      FullStopCase{"HighByteSortsAfterStop", "caf\xC3\xA9", "caf\xC3\xA9."},
                      FullStopCase{"NotEnoughTimers", "Not enough timers available",
                                   "Not enough timers available."}),
    quillon::test::CaseName());

TEST(ExceptionBoxTest, TimerTicksAndMenuCommandsAreCaughtToo) {
  ModalScript script;
  script.Press(IDOK);
  script.Press(IDOK);
  TMenuItem item(nullptr);
  item.OnClick = [](TObject*) { throw std::logic_error("menu"); };
  item.Click();
  TTimer timer(nullptr);
  timer.SetInterval(10);
  timer.SetOnTimer([&timer](TObject*) {
    timer.SetEnabled(false);
    throw std::runtime_error("tick");
  });
  ASSERT_TRUE(ServeEventsUntil([&] { return script.Requests().size() == 2; }, kHang));
  EXPECT_EQ(script.Requests()[0].text, "menu.");
  EXPECT_EQ(script.Requests()[1].text, "tick.");
  EXPECT_EQ(script.Unexpected(), 0);
}

TEST(ExceptionBoxTest, AnExceptionOfNoKnownTypeIsShownToo) {
  ModalScript script;
  script.Press(IDOK);
  TButton button(nullptr);
  button.OnClick = [](TObject*) { throw 42; };
  button.Click();
  ASSERT_EQ(script.Requests().size(), 1u);
  EXPECT_EQ(script.Requests()[0].kind, vcl::ModalKind::ApplicationError);
  EXPECT_EQ(script.Requests()[0].text, "Unknown exception.");
}

// ---- application: main form and message loop ----

// Each test gets an application object of its own, so Terminate does not carry over.
class OwnApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { Application = &application_; }
  void TearDown() override { Application = saved_; }

  TApplication* saved_ = Application;
  TApplication application_;
};

TEST_F(OwnApplicationTest, FirstFormCreatedIsTheMainForm) {
  TForm* first = nullptr;
  TForm* second = nullptr;
  Application->CreateForm(first);
  Application->CreateForm(second);
  EXPECT_EQ(Application->MainForm(), first);
  EXPECT_EQ(first->Owner(), Application);
}

TEST_F(OwnApplicationTest, ClosingTheMainFormTerminates) {
  TForm* mainForm = nullptr;
  TForm* other = nullptr;
  Application->CreateForm(mainForm);
  Application->CreateForm(other);
  other->Show();
  other->Close();
  EXPECT_FALSE(Application->Terminated()) << "only the main form ends the program";
  mainForm->Show();
  mainForm->Close();
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(OwnApplicationTest, RunServesEventsUntilTerminate) {
  TForm* mainForm = nullptr;
  Application->CreateForm(mainForm);
  TTimer stop(nullptr);
  int ticks = 0;
  stop.SetInterval(20);
  bool shown = false;
  stop.SetOnTimer([&](TObject*) {
    shown = mainForm->Visible();
    if (++ticks == 3) Application->Terminate();
  });
  TTimer guard(nullptr);
  guard.SetInterval(10000);
  guard.SetOnTimer([](TObject*) { Application->Terminate(); });
  Application->Run();
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(shown) << "Run shows the main form";
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_EQ(Application->ComponentCount(), 0) << "the forms are gone when Run returns";
}

// ---- the form ----

TEST(FormTest, ClientAreaLiesBelowTheMenuBarAndKeepsItsSize) {
  TForm form(nullptr);
  TMainMenu* menu = nullptr;
  TMenuItem* file = nullptr;
  vcl::CreateMenu(form, menu, "Menu", {{file, "File1", "", "File"}});
  form.SetClientWidth(710);
  form.SetClientHeight(589);
  form.Show();
  EXPECT_TRUE(ServeEventsUntil([&] { return form.Height() > 589; }, kHang))
      << "the menu bar adds to the window";
  EXPECT_EQ(form.ClientWidth(), 710);
  EXPECT_EQ(form.ClientHeight(), 589);
}

TEST(FormTest, FontFallsBackToASansFontOfTheRightSize) {
  TForm form(nullptr);
  TEdit* edit = nullptr;
  vcl::CreateControls(form, {{edit, "Edit", vcl::ControlKind::Edit, 0, 0, 50, 21, "", 0, true}});
  EXPECT_EQ(form.Font().Name(), "Tahoma");
  EXPECT_EQ(form.Font().Height(), -11);
  EXPECT_EQ(edit->FontPixelSize(), 11);
  EXPECT_FALSE(edit->FontFamily().empty());
}

TEST(FormTest, LabelSizesItselfToItsCaption) {
  TForm form(nullptr);
  TLabel* label = nullptr;
  vcl::CreateControls(
      form, {{label, "L", vcl::ControlKind::Label, 26, 24, 1, 1, "asm file", vcl::kNoTab, true}});
  EXPECT_EQ(label->Left(), 26);
  EXPECT_EQ(label->Top(), 24);
  EXPECT_GT(label->Width(), 20);
  EXPECT_GE(label->Height(), 11);
  const int oneWord = label->Width();
  label->SetCaption("asm file, longer");
  EXPECT_GT(label->Width(), oneWord);
}

// Created A, B, C, D; the tab key must follow the tab orders, not the order of creation.
TEST(FormTest, TabOrderShiftsTheOthersAndDrivesTheTabKey) {
  TForm form(nullptr);
  TEdit* a = nullptr;
  TEdit* b = nullptr;
  TButton* c = nullptr;
  TCheckBox* d = nullptr;
  using vcl::ControlKind;
  vcl::CreateControls(form, {{a, "A", ControlKind::Edit, 0, 0, 9, 9, "", 1, true},
                             {b, "B", ControlKind::Edit, 0, 0, 9, 9, "", 3, true},
                             {c, "C", ControlKind::Button, 0, 0, 9, 9, "", 0, true},
                             {d, "D", ControlKind::CheckBox, 0, 0, 9, 9, "", 2, true}});
  const std::vector<TWinControl*> chain = {c, a, d, b};
  for (size_t i = 0; i < chain.size(); ++i) {
    EXPECT_EQ(chain[i]->TabOrder(), static_cast<int>(i)) << chain[i]->Name();
    EXPECT_EQ(form.FindNextControl(chain[i]), chain[(i + 1) % chain.size()])
        << "after " << chain[i]->Name();
  }
  d->SetTabOrder(0);
  EXPECT_EQ(c->TabOrder(), 1);
  EXPECT_EQ(a->TabOrder(), 2);
  EXPECT_EQ(b->TabOrder(), 3);
  EXPECT_EQ(form.FindNextControl(d), c);
  EXPECT_EQ(form.FindNextControl(b), d);
}

TEST(FormLayoutTest, KindThatDoesNotMatchTheFieldIsRefused) {
  TForm form(nullptr);
  TEdit* edit = nullptr;
  EXPECT_THROW(
      vcl::CreateControls(form, {{edit, "E", vcl::ControlKind::Button, 0, 0, 9, 9, "", 0, true}}),
      std::logic_error);
}

// ---- TOpenDialog ----

TEST(FilterTest, SplitsDescriptionsAndPatterns) {
  const auto filters = vcl::ParseFilter("asm files (*.asm)|*.asm|bin files (*.bin)|*.bin");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].description, "asm files (*.asm)");
  EXPECT_EQ(filters[0].pattern, "*.asm");
  EXPECT_EQ(filters[1].description, "bin files (*.bin)");
  EXPECT_EQ(filters[1].pattern, "*.bin");
  EXPECT_TRUE(vcl::ParseFilter("").empty());
  EXPECT_EQ(vcl::ParseFilter("All|*.*|dangling").size(), 1u);
}

TEST(OpenDialogTest, StartsInInitialDirOnlyWhenItExists) {
  quillon::test::TempDir dir;
  ModalScript script;
  script.Cancel();
  script.Cancel();
  TOpenDialog dialog(nullptr);
  dialog.SetInitialDir(dir.path().string());
  EXPECT_FALSE(dialog.Execute());
  dialog.SetInitialDir("D:\\temp\\brenholt\\MIPS\\src");
  EXPECT_FALSE(dialog.Execute());
  ASSERT_EQ(script.Requests().size(), 2u);
  EXPECT_EQ(script.Requests()[0].directory, dir.path().string());
  EXPECT_EQ(script.Requests()[1].directory, std::filesystem::current_path().string());
}

TEST(OpenDialogTest, RemembersTheConfirmedPathAndFilterButNotACancel) {
  quillon::test::TempDir dir;
  const std::string chosen = dir.File("prog.bin");
  ModalScript script;
  script.Choose(chosen, 2);
  script.Cancel();
  script.Cancel();
  TOpenDialog dialog(nullptr);
  dialog.SetFilter("asm files (*.asm)|*.asm|bin files (*.bin)|*.bin");
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), chosen);
  EXPECT_EQ(dialog.FilterIndex(), 2);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), chosen);
  EXPECT_FALSE(dialog.Execute());
  ASSERT_EQ(script.Requests().size(), 3u);
  const vcl::ModalRequest& first = script.Requests()[0];
  EXPECT_EQ(first.kind, vcl::ModalKind::OpenDialog);
  EXPECT_EQ(first.caption, "Open");
  EXPECT_EQ(first.filterIndex, 1);
  EXPECT_EQ(first.fileName, "");
  EXPECT_FALSE(first.fileMustExist);
  EXPECT_TRUE(first.sizable);
  const vcl::ModalRequest& second = script.Requests()[1];
  EXPECT_EQ(second.fileName, chosen);
  EXPECT_EQ(second.filterIndex, 2);
  EXPECT_EQ(second.directory, dir.path().string()) << "opens where the last file was";
  EXPECT_EQ(script.Requests()[2].fileName, chosen);
}

// ---- TSaveDialog ----

constexpr char kTextFilter[] = "Text files (*.txt)|*.txt|All files (*.*)|*.*";

// On Qt the script answers the chooser's description; on Windows the system's chooser opens,
// the name is typed into it and OK pressed, and the name comes back from the chooser.
TEST(SaveDialogTest, AsksForANameToSaveToAndRemembersIt) {
  quillon::test::TempDir dir;
  const std::string chosen = dir.File("dump.txt");
  ModalScript script;
  script.Choose(chosen, 1);
  script.Cancel();
  TSaveDialog dialog(nullptr);
  dialog.SetFilter(kTextFilter);
  dialog.SetDefaultExt("txt");
  EXPECT_EQ(dialog.Options(), TOpenOptions{ofHideReadOnly | ofEnableSizing | ofOverwritePrompt});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), chosen);
  EXPECT_FALSE(dialog.Execute()) << "cancelled";
  EXPECT_EQ(dialog.FileName(), chosen) << "a cancel keeps the name";
  ASSERT_EQ(script.Requests().size(), 2u);
  const vcl::ModalRequest& first = script.Requests()[0];
  EXPECT_EQ(first.kind, vcl::ModalKind::SaveDialog);
  EXPECT_EQ(first.caption, "Save As");
  ASSERT_EQ(first.filters.size(), 2u);
  EXPECT_EQ(first.filters[0].description, "Text files (*.txt)");
  EXPECT_EQ(first.filters[1].pattern, "*.*");
  EXPECT_TRUE(first.overwritePrompt);
  EXPECT_EQ(first.defaultExt, "txt");
  EXPECT_EQ(script.Requests()[1].fileName, chosen);
  EXPECT_EQ(script.Requests()[1].directory, dir.path().string()) << "opens where it saved last";
  EXPECT_EQ(script.Unexpected(), 0);
}

// ---- TProgressDialog ----

// Work that ends on its own: step counts its calls and ends after `steps`, or at the hang
// deadline so that a failure cannot wait for ever.
struct Work {
  int steps;
  int calls = 0;
  Clock::time_point deadline = Clock::now() + quillon::test::kHangDeadline;
  bool Step() { return ++calls < steps && Clock::now() < deadline; }
};

TEST(ProgressDialogTest, WorkDoneBeforeTheDelayShowsNoWindow) {
  ModalScript script;
  TProgressDialog progress(nullptr);
  progress.SetShowDelay(24 * 60 * 60 * 1000);
  Work work{50};
  EXPECT_TRUE(progress.Execute([&] { return work.Step(); }, [] { return 0.5; }));
  EXPECT_EQ(work.calls, 50);
  EXPECT_TRUE(script.Requests().empty());
}

TEST(ProgressDialogTest, TimersTickBetweenSlices) {
  ModalScript script;
  TTimer timer(nullptr);
  int ticks = 0;
  timer.SetInterval(10);
  timer.SetOnTimer([&](TObject*) { ++ticks; });
  timer.SetEnabled(true);
  TProgressDialog progress(nullptr);
  progress.SetShowDelay(24 * 60 * 60 * 1000);
  const auto deadline = Clock::now() + quillon::test::kHangDeadline;
  EXPECT_TRUE(
      progress.Execute([&] { return ticks < 3 && Clock::now() < deadline; }, [] { return 0.0; }));
  EXPECT_GE(ticks, 3) << "the timer ticked while the work ran";
}

struct ProgressCase {
  const char* name;
  int pressed;    // what the script answers once the window shows
  bool finished;  // what Execute returns
};

class ProgressWindowTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressWindowTest, ShowsOnceTheDelayHasPassedAndCancelEndsTheWork) {
  const ProgressCase& c = GetParam();
  TForm owner(nullptr);
  owner.SetCaption("Owner");
  owner.Show();
  ModalScript script;
  script.Press(c.pressed);
  TProgressDialog progress(nullptr);
  progress.SetCaption("Save");
  progress.SetText("Saving the data view");
  progress.SetShowDelay(0);
  Work work{c.finished ? 5 : 1000000};
  EXPECT_EQ(progress.Execute([&] { return work.Step(); }, [&] { return work.calls / 5.0; }),
            c.finished);
  EXPECT_LT(work.calls, 1000000) << "a cancel stops the work";
  ASSERT_EQ(script.Requests().size(), 1u);
  const vcl::ModalRequest& shown = script.Requests()[0];
  EXPECT_EQ(shown.kind, vcl::ModalKind::Progress);
  EXPECT_EQ(shown.caption, "Save");
  EXPECT_EQ(shown.text, "Saving the data view");
  ASSERT_EQ(shown.buttons.size(), 1u);
  EXPECT_EQ(shown.buttons[0].caption, "Cancel");
  EXPECT_EQ(shown.escapeButton, mrCancel);
  EXPECT_TRUE(owner.Enabled()) << "the owner takes input again once the window is gone";
}

INSTANTIATE_TEST_SUITE_P(Answers, ProgressWindowTest,
                         ::testing::Values(ProgressCase{"Cancelled", mrCancel, false},
                                           ProgressCase{"LeftToFinish", mrOk, true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
