// The data view's commands with no backend: the key map, each stroke run on a small text, and the
// editing policy (read-only, the text limit, the modified flag) over every edit of the user's.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "internal/MemoEditor.h"
#include "internal/MemoKeys.h"
#include "internal/MemoMenu.h"
#include "support/CaseName.h"
#include "support/MemoFakes.h"

namespace vcl::internal {

// Stands in ViewPlace's own namespace because GoogleTest finds PrintTo by argument-dependent
// lookup; a failed comparison then shows a place as {block, column} and not as raw bytes.
void PrintTo(const ViewPlace& place, std::ostream* os) {
  *os << "{" << place.block << ", " << place.column << "}";
}

}  // namespace vcl::internal

namespace {

using vcl::internal::MemoCommand;
using vcl::internal::MemoEditor;
using vcl::internal::MemoKey;
using vcl::internal::MemoModifiers;
using vcl::internal::ViewPlace;
constexpr MemoModifiers kNone = vcl::internal::kNoModifier;
constexpr MemoModifiers kShift = vcl::internal::kShift;
constexpr MemoModifiers kCtrl = vcl::internal::kCtrl;
constexpr MemoModifiers kCtrlShift = vcl::internal::kCtrl | vcl::internal::kShift;

// An editor of 20 glyphs by 5 rows over text, the clipboard holding clipboard.
struct Bench {
  // The editor is built from the measurer, and the measurer holds a pointer back to the editor, so
  // that pointer is filled in here, before the first call into the editor.
  Bench(const std::string& text, const std::string& clipboardText) {
    measurer.editor = &editor;
    // Glyphs are 10 wide, so a page of 200 holds 20 of them and no line of the texts below wraps.
    editor.Layout().SetPage(20 * 10, 5);
    editor.SetText(text);
    clipboard.text = clipboardText;
  }
  quillon::test::FixedAdvances measurer{10};
  quillon::test::StringClipboard clipboard;
  quillon::test::SilentObserver observer;
  // Takes the three members above as constructor arguments. Members are built in the order they
  // are declared, so this one has to stay last; it is also destroyed first, while the others still
  // exist.
  MemoEditor editor{measurer, clipboard, observer};
};

// ---- the key map ----

// Each stroke on "ab, cd\nxyz" (words "ab", ", ", "cd"; 5 rows in sight), the clipboard holding
// "Q": what the text, the selection and the clipboard are after it.
constexpr char kKeysText[] = "ab, cd\nxyz";

// One stroke with the state before and after it. A row for an unbound stroke lists the same text,
// places and clipboard that were there before the key, so it also shows that the stroke does
// nothing.
struct KeyCase {
  std::string name;
  MemoKey key;
  MemoModifiers modifiers;
  ViewPlace anchor, caret;  // before
  // The undo rows need an edit to take back: "!?" typed at {0, 6} goes in as one step, so a single
  // Ctrl+Z removes both characters and the caret is back at {0, 6}.
  const char* typedFirst;   // typed at the selection before the key; null for nothing
  // Compared with whether RunKey returns something other than null.
  bool bound;
  std::string text;
  // A move without Shift leaves the two equal, and it starts from the caret, not from the edge of
  // the selection: Left with {0, 1} to {0, 5} selected goes to {0, 4}. With Shift the anchor
  // stays: Shift+Left from {0, 2} gives {0, 2} and {0, 1}.
  ViewPlace anchorAfter, caretAfter;
  // "Q" before each stroke; a copy or a cut replaces it, as Shift+Delete on "ab" leaves "ab" here.
  std::string clipboard;
};
// Prints the name alone; without this GoogleTest would show the bytes of the struct as the test's
// parameter.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class MemoKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MemoKeyTest, AStrokeDoesWhatTheEditControlsKeyDoes) {
  const KeyCase& c = GetParam();
  Bench bench(kKeysText, "Q");
  // The selection comes before the typing, so that typedFirst lands at the place the row gives and
  // becomes the step that Ctrl+Z finds.
  bench.editor.Select(c.anchor, c.caret);
  if (c.typedFirst != nullptr) bench.editor.Type(c.typedFirst);
  // The stroke itself runs inside this assertion; the lines below look at what it left behind.
  EXPECT_EQ(vcl::internal::RunKey(bench.editor, c.key, c.modifiers) != nullptr, c.bound);
  // Ctrl+Enter with the first line selected puts a break in its place, so "ab, cd\nxyz" becomes
  // "\n\nxyz". Shift+Backspace works as Backspace does, and at {1, 0} it joins the lines.
  EXPECT_EQ(bench.editor.Lines().Text(), c.text);
  EXPECT_EQ(bench.editor.Anchor(), c.anchorAfter);
  // The text has two rows and a page has five, so Page Down takes the caret to the end of the
  // text, {1, 3}, and Page Up to its start, {0, 0}. Words step over punctuation as a word of its
  // own: Ctrl+Left from {0, 4} stops at {0, 2}, before ", ".
  EXPECT_EQ(bench.editor.Caret(), c.caretAfter);
  EXPECT_EQ(bench.clipboard.text, c.clipboard);
}

using K = MemoKey;
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Strokes, MemoKeyTest,
    ::testing::Values(
        KeyCase{"Left",              K::kLeft,      kNone,      {0, 2}, {0, 2}, nullptr, true,  "ab, cd\nxyz",   {0, 1}, {0, 1}, "Q"},
        KeyCase{"ShiftLeft",         K::kLeft,      kShift,     {0, 2}, {0, 2}, nullptr, true,  "ab, cd\nxyz",   {0, 2}, {0, 1}, "Q"},
        KeyCase{"CtrlLeft",          K::kLeft,      kCtrl,      {0, 4}, {0, 4}, nullptr, true,  "ab, cd\nxyz",   {0, 2}, {0, 2}, "Q"},
        KeyCase{"CtrlShiftLeft",     K::kLeft,      kCtrlShift, {0, 6}, {0, 6}, nullptr, true,  "ab, cd\nxyz",   {0, 6}, {0, 4}, "Q"},
        KeyCase{"LeftDropsASelection", K::kLeft,    kNone,      {0, 1}, {0, 5}, nullptr, true,  "ab, cd\nxyz",   {0, 4}, {0, 4}, "Q"},
        KeyCase{"Right",             K::kRight,     kNone,      {0, 0}, {0, 0}, nullptr, true,  "ab, cd\nxyz",   {0, 1}, {0, 1}, "Q"},
        KeyCase{"CtrlRight",         K::kRight,     kCtrl,      {0, 0}, {0, 0}, nullptr, true,  "ab, cd\nxyz",   {0, 2}, {0, 2}, "Q"},
        KeyCase{"CtrlRightAtALineEnd", K::kRight,   kCtrl,      {0, 6}, {0, 6}, nullptr, true,  "ab, cd\nxyz",   {1, 0}, {1, 0}, "Q"},
        KeyCase{"CtrlShiftRight",    K::kRight,     kCtrlShift, {0, 2}, {0, 2}, nullptr, true,  "ab, cd\nxyz",   {0, 2}, {0, 4}, "Q"},
        KeyCase{"Up",                K::kUp,        kNone,      {1, 2}, {1, 2}, nullptr, true,  "ab, cd\nxyz",   {0, 2}, {0, 2}, "Q"},
        KeyCase{"CtrlUpIsUp",        K::kUp,        kCtrl,      {1, 2}, {1, 2}, nullptr, true,  "ab, cd\nxyz",   {0, 2}, {0, 2}, "Q"},
        KeyCase{"ShiftUp",           K::kUp,        kShift,     {1, 2}, {1, 2}, nullptr, true,  "ab, cd\nxyz",   {1, 2}, {0, 2}, "Q"},
        KeyCase{"Down",              K::kDown,      kNone,      {0, 5}, {0, 5}, nullptr, true,  "ab, cd\nxyz",   {1, 3}, {1, 3}, "Q"},
        KeyCase{"CtrlShiftDown",     K::kDown,      kCtrlShift, {0, 1}, {0, 1}, nullptr, true,  "ab, cd\nxyz",   {0, 1}, {1, 1}, "Q"},
        KeyCase{"PageDown",          K::kPageDown,  kNone,      {0, 1}, {0, 1}, nullptr, true,  "ab, cd\nxyz",   {1, 3}, {1, 3}, "Q"},
        KeyCase{"ShiftPageUp",       K::kPageUp,    kShift,     {1, 1}, {1, 1}, nullptr, true,  "ab, cd\nxyz",   {1, 1}, {0, 0}, "Q"},
        KeyCase{"Home",              K::kHome,      kNone,      {0, 4}, {0, 4}, nullptr, true,  "ab, cd\nxyz",   {0, 0}, {0, 0}, "Q"},
        KeyCase{"CtrlHome",          K::kHome,      kCtrl,      {1, 2}, {1, 2}, nullptr, true,  "ab, cd\nxyz",   {0, 0}, {0, 0}, "Q"},
        KeyCase{"ShiftHome",         K::kHome,      kShift,     {1, 2}, {1, 2}, nullptr, true,  "ab, cd\nxyz",   {1, 2}, {1, 0}, "Q"},
        KeyCase{"End",               K::kEnd,       kNone,      {0, 1}, {0, 1}, nullptr, true,  "ab, cd\nxyz",   {0, 6}, {0, 6}, "Q"},
        KeyCase{"CtrlShiftEnd",      K::kEnd,       kCtrlShift, {0, 1}, {0, 1}, nullptr, true,  "ab, cd\nxyz",   {0, 1}, {1, 3}, "Q"},
        KeyCase{"Backspace",         K::kBackspace, kNone,      {0, 2}, {0, 2}, nullptr, true,  "a, cd\nxyz",    {0, 1}, {0, 1}, "Q"},
        KeyCase{"ShiftBackspace",    K::kBackspace, kShift,     {1, 0}, {1, 0}, nullptr, true,  "ab, cdxyz",     {0, 6}, {0, 6}, "Q"},
        KeyCase{"CtrlBackspace",     K::kBackspace, kCtrl,      {0, 2}, {0, 2}, nullptr, false, "ab, cd\nxyz",   {0, 2}, {0, 2}, "Q"},
        KeyCase{"Delete",            K::kDelete,    kNone,      {0, 0}, {0, 0}, nullptr, true,  "b, cd\nxyz",    {0, 0}, {0, 0}, "Q"},
        KeyCase{"DeleteASelection",  K::kDelete,    kNone,      {0, 1}, {1, 1}, nullptr, true,  "ayz",           {0, 1}, {0, 1}, "Q"},
        KeyCase{"ShiftDeleteCuts",   K::kDelete,    kShift,     {0, 0}, {0, 2}, nullptr, true,  ", cd\nxyz",     {0, 0}, {0, 0}, "ab"},
        KeyCase{"CtrlDelete",        K::kDelete,    kCtrl,      {0, 0}, {0, 0}, nullptr, false, "ab, cd\nxyz",   {0, 0}, {0, 0}, "Q"},
        KeyCase{"ShiftInsertPastes", K::kInsert,    kShift,     {1, 3}, {1, 3}, nullptr, true,  "ab, cd\nxyzQ",  {1, 4}, {1, 4}, "Q"},
        KeyCase{"CtrlInsertCopies",  K::kInsert,    kCtrl,      {1, 0}, {1, 3}, nullptr, true,  "ab, cd\nxyz",   {1, 0}, {1, 3}, "xyz"},
        KeyCase{"Insert",            K::kInsert,    kNone,      {0, 0}, {0, 0}, nullptr, false, "ab, cd\nxyz",   {0, 0}, {0, 0}, "Q"},
        KeyCase{"Enter",             K::kEnter,     kNone,      {0, 3}, {0, 3}, nullptr, true,  "ab,\n cd\nxyz", {1, 0}, {1, 0}, "Q"},
        KeyCase{"CtrlEnter",         K::kEnter,     kCtrl,      {0, 0}, {0, 6}, nullptr, true,  "\n\nxyz",       {1, 0}, {1, 0}, "Q"},
        KeyCase{"CtrlA",             K::kA,         kCtrl,      {0, 2}, {0, 2}, nullptr, true,  "ab, cd\nxyz",   {0, 0}, {1, 3}, "Q"},
        KeyCase{"CtrlShiftA",        K::kA,         kCtrlShift, {0, 2}, {0, 2}, nullptr, false, "ab, cd\nxyz",   {0, 2}, {0, 2}, "Q"},
        KeyCase{"ALetterIsTyping",   K::kA,         kNone,      {0, 2}, {0, 2}, nullptr, false, "ab, cd\nxyz",   {0, 2}, {0, 2}, "Q"},
        KeyCase{"CtrlC",             K::kC,         kCtrl,      {0, 4}, {1, 1}, nullptr, true,  "ab, cd\nxyz",   {0, 4}, {1, 1}, "cd\nx"},
        KeyCase{"CtrlX",             K::kX,         kCtrl,      {0, 4}, {1, 1}, nullptr, true,  "ab, yz",        {0, 4}, {0, 4}, "cd\nx"},
        KeyCase{"CtrlV",             K::kV,         kCtrl,      {0, 0}, {0, 2}, nullptr, true,  "Q, cd\nxyz",    {0, 1}, {0, 1}, "Q"},
        KeyCase{"CtrlZ",             K::kZ,         kCtrl,      {0, 6}, {0, 6}, "!?",    true,  "ab, cd\nxyz",   {0, 6}, {0, 6}, "Q"},
        KeyCase{"CtrlShiftZ",        K::kZ,         kCtrlShift, {0, 6}, {0, 6}, "!",     false, "ab, cd!\nxyz",  {0, 7}, {0, 7}, "Q"}),
    quillon::test::CaseName());
// clang-format on

TEST(MemoKeyMapTest, HoldsEachStrokeOnce) {
  // A stroke is the key together with its modifiers, so Left and Shift+Left are two entries.
  std::set<std::pair<MemoKey, unsigned>> strokes;
  for (const vcl::internal::MemoKeyBinding& binding : vcl::internal::MemoKeyMap()) {
    // emplace returns false in second for a pair already in the set, so a stroke bound twice fails
    // here with its numbers in the message.
    EXPECT_TRUE(strokes.emplace(binding.key, binding.modifiers).second)
        << "key " << static_cast<int>(binding.key) << " with " << binding.modifiers;
  }
  // The count catches a binding dropped from the map or added to it, which the check for
  // duplicates cannot see. It has to change together with the map.
  EXPECT_EQ(strokes.size(), 47u);
}

// ---- read-only ----

struct EditCase {
  std::string name;
  // Has to change "abz\ncd" when the view is editable, since the second test below expects another
  // text afterwards. An edit with nothing to act on would fail there.
  std::function<void(MemoEditor&)> edit;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Every edit of the user's, through the editor, the context menu and the keys; each has
// something to act on: "abz\ncd" with "a" selected, "z" typed last (Undo's step) and "Q" on the
// clipboard.
const EditCase kEdits[] = {
    {"Type", [](MemoEditor& e) { e.Type("x"); }},
    {"TypeALineBreak", [](MemoEditor& e) { e.Type("\n"); }},
    {"ReplaceAsTyped",
     [](MemoEditor& e) {
       // Works on the range it is given, here "cd" on the second line, and not on the selection:
       // the text becomes "abz\nx".
       e.ReplaceAsTyped({1, 0}, {1, 2}, "x");
     }},
    {"Backspace", [](MemoEditor& e) { e.Backspace(); }},
    {"Delete", [](MemoEditor& e) { e.Delete(); }},
    {"DeleteSelection", [](MemoEditor& e) { e.DeleteSelection(); }},
    {"Cut", [](MemoEditor& e) { e.Cut(); }},
    {"Paste", [](MemoEditor& e) { e.Paste(); }},
    {"Undo", [](MemoEditor& e) { e.Undo(); }},
    {"MenuUndo", [](MemoEditor& e) { RunMemoCommand(e, MemoCommand::kUndo); }},
    {"MenuCut", [](MemoEditor& e) { RunMemoCommand(e, MemoCommand::kCut); }},
    {"MenuPaste", [](MemoEditor& e) { RunMemoCommand(e, MemoCommand::kPaste); }},
    {"MenuDelete", [](MemoEditor& e) { RunMemoCommand(e, MemoCommand::kDelete); }},
    {"KeyBackspace", [](MemoEditor& e) { RunKey(e, K::kBackspace, kNone); }},
    {"KeyDelete", [](MemoEditor& e) { RunKey(e, K::kDelete, kNone); }},
    {"KeyShiftDelete", [](MemoEditor& e) { RunKey(e, K::kDelete, kShift); }},
    {"KeyShiftInsert", [](MemoEditor& e) { RunKey(e, K::kInsert, kShift); }},
    {"KeyEnter", [](MemoEditor& e) { RunKey(e, K::kEnter, kNone); }},
    {"KeyCtrlX", [](MemoEditor& e) { RunKey(e, K::kX, kCtrl); }},
    {"KeyCtrlV", [](MemoEditor& e) { RunKey(e, K::kV, kCtrl); }},
    {"KeyCtrlZ", [](MemoEditor& e) { RunKey(e, K::kZ, kCtrl); }},
};

// One fixture for two tests, so that each entry of kEdits runs both in a read-only view and in an
// editable one.
class MemoReadOnlyTest : public ::testing::TestWithParam<EditCase> {};

// Refused once each, the text, the flag and the clipboard as they were.
TEST_P(MemoReadOnlyTest, RefusesTheEditAndLeavesTheTextUnmodified) {
  Bench bench("ab\ncd", "Q");
  bench.editor.MoveCaret({0, 2}, false);
  // Has to come before SetReadOnly, or this typing would be refused too and Undo would have no
  // step. It also marks the text modified, which is why the flag is cleared after it.
  bench.editor.Type("z");
  // Selected after the typing, since typing replaces what is selected.
  bench.editor.Select({0, 0}, {0, 1});
  bench.editor.Policy().SetModified(false);
  bench.editor.Policy().SetReadOnly(true);
  GetParam().edit(bench.editor);
  EXPECT_EQ(bench.editor.Lines().Text(), "abz\ncd");
  EXPECT_FALSE(bench.editor.Policy().Modified());
  // One refusal whichever way the edit comes in: Cut, MenuCut and KeyShiftDelete must each report
  // it once, so a command that passes the edit on must not add a report of its own.
  EXPECT_EQ(bench.observer.refused, 1);
  // A cut that copied first and was refused afterwards would leave "a" here.
  EXPECT_EQ(bench.clipboard.text, "Q");
  // The refused Undo has not used up the step that holds "z".
  EXPECT_TRUE(bench.editor.CanUndo());
}

// The same edits in a view the user may change: each changes the text and marks it modified.
TEST_P(MemoReadOnlyTest, AnEditableViewTakesTheEditAndMarksTheTextModified) {
  Bench bench("ab\ncd", "Q");
  bench.editor.MoveCaret({0, 2}, false);
  bench.editor.Type("z");
  bench.editor.Select({0, 0}, {0, 1});
  bench.editor.Policy().SetModified(false);
  GetParam().edit(bench.editor);
  // Asks for a difference and no more, since each edit gives a text of its own: Type gives
  // "xbz\ncd", Undo gives "ab\ncd".
  EXPECT_NE(bench.editor.Lines().Text(), "abz\ncd");
  // Holds for Undo as well, although it brings back the very text that SetText put in: the flag
  // records that the user changed something, not a comparison with the first text.
  EXPECT_TRUE(bench.editor.Policy().Modified());
  EXPECT_EQ(bench.observer.refused, 0);
}

// GoogleTest puts UsersEdits/ before the name of this suite, which keeps its tests apart from the
// plain TEST of the same suite name below.
INSTANTIATE_TEST_SUITE_P(UsersEdits, MemoReadOnlyTest, ::testing::ValuesIn(kEdits),
                         quillon::test::CaseName());

TEST(MemoReadOnlyTest, ReadingSelectingAndTheProgramsChangesGoOn) {
  Bench bench("ab\ncd", "Q");
  bench.editor.Policy().SetReadOnly(true);
  // Read-only stops neither selecting nor copying: Ctrl+A and Ctrl+C put the whole text on the
  // clipboard in place of "Q".
  RunKey(bench.editor, K::kA, kCtrl);
  RunKey(bench.editor, K::kC, kCtrl);
  EXPECT_EQ(bench.clipboard.text, "ab\ncd");
  RunKey(bench.editor, K::kHome, kCtrl);
  EXPECT_EQ(bench.editor.Caret(), (ViewPlace{0, 0}));
  // "cd" has no line break after it, so AddLine puts one in first and the text becomes
  // "ab\ncd\nef\n". Neither this call nor ReplaceSelection below is held back by the read-only
  // flag.
  bench.editor.AddLine("ef");
  bench.editor.Select({0, 0}, {0, 2});
  bench.editor.ReplaceSelection("xy", true);
  EXPECT_EQ(bench.editor.Lines().Text(), "xy\ncd\nef\n");
  EXPECT_EQ(bench.observer.refused, 0);
}

// ---- the text limit ----

// "abc\nde" counts 7 as the limit counts: the line break is two.
struct LimitCase {
  std::string name;
  // The room for new text is the limit less what stays once the replaced text is out. At limit 9 a
  // text of 7 leaves room for 2; with "abc" selected 4 stay, and "12345" just fits.
  int64_t limit;
  ViewPlace anchor, caret;
  std::function<void(MemoEditor&)> edit;
  std::string text;
  // 1 also where part of the text went in: at limit 9, "123" typed at the end gives "12", and the
  // lost "3" is one refusal.
  int refused;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class MemoLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(MemoLimitTest, WhatDoesNotFitIsCutOff) {
  const LimitCase& c = GetParam();
  // "123" on the clipboard serves the paste row, which ends as "12" just as the typed one does.
  Bench bench("abc\nde", "123");
  // Set after the text, so the limit may lie below what is already there: at limit 5 the text of 7
  // stays whole, and Backspace may still shorten it.
  bench.editor.Policy().SetTextLimit(c.limit);
  bench.editor.Select(c.anchor, c.caret);
  c.edit(bench.editor);
  // The cut does not fall inside a unit. With room for 2, "x" and a surrogate pair need 1 + 2, so
  // "x" goes in alone; of "1\r\n2" the "1" goes in, and the break would need 2 where 1 is left.
  // ReplaceAsTyped over "a" leaves 6, so "XYZW" is cut to "XYZ".
  EXPECT_EQ(bench.editor.Lines().Text(), c.text);
  EXPECT_EQ(bench.observer.refused, c.refused);
  // The flag follows the text: a refusal that let nothing in leaves it clear, one that let a part
  // in sets it. In the program's row it is ReplaceSelection that sets it, since AddLine alone does
  // not.
  EXPECT_EQ(bench.editor.Policy().Modified(), c.text != "abc\nde");
}

// Makes an edit out of a text. The inner lambda keeps its own copy, because it runs when the test
// does, long after the outer call has returned.
const auto kType = [](std::string text) { return [text](MemoEditor& e) { e.Type(text); }; };

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoLimitTest,
    ::testing::Values(
        LimitCase{"TypingStopsAtTheLimit",        9, {1, 2}, {1, 2}, kType("123"),       "abc\nde12",    1},
        LimitCase{"TheSelectionMakesRoom",        9, {0, 0}, {0, 3}, kType("12345"),     "12345\nde",    0},
        LimitCase{"ALineBreakCountsTwo",          9, {1, 2}, {1, 2}, kType("\n"),        "abc\nde\n",    0},
        LimitCase{"ALineBreakDoesNotFitInOne",    8, {1, 2}, {1, 2}, kType("\n"),        "abc\nde",      1},
        LimitCase{"APairIsNotCutInTwo",           9, {1, 2}, {1, 2}, kType("x\xF0\x9F\x98\x80"), "abc\ndex", 1},
        LimitCase{"ACrLfIsNotCutInTwo",           9,  {1, 2}, {1, 2}, kType("1\r\n2"),   "abc\nde1",     1},
        LimitCase{"AFullTextTakesNothing",        7, {0, 1}, {0, 1}, kType("x"),         "abc\nde",      1},
        LimitCase{"AFullTextTakesAReplacement",   7, {0, 0}, {0, 1}, kType("x"),         "xbc\nde",      0},
        LimitCase{"PasteIsCutToo",                9, {1, 2}, {1, 2}, [](MemoEditor& e) { e.Paste(); }, "abc\nde12", 1},
        LimitCase{"ReplaceAsTypedIsCutToo",       9, {0, 0}, {0, 0}, [](MemoEditor& e) { e.ReplaceAsTyped({0, 1}, {0, 0}, "XYZW"); }, "XYZbc\nde", 1},
        LimitCase{"DeletingPastTheLimitGoesOn",   5, {1, 2}, {1, 2}, [](MemoEditor& e) { e.Backspace(); }, "abc\nd", 0},
        LimitCase{"TheProgramPassesTheLimit",     7, {1, 2}, {1, 2}, [](MemoEditor& e) { e.ReplaceSelection("xyz", true); e.AddLine("more"); }, "abc\ndexyz\nmore\n", 0}),
    quillon::test::CaseName());
// clang-format on

// ---- the modified flag ----

struct ModifiedCase {
  std::string name;
  std::function<void(MemoEditor&)> act;
  // Depends on what the act changed, not on which command ran: Backspace at the start, Delete at
  // the end, and Cut without a selection leave the flag clear. ReplaceSelection sets it as typing
  // does, unless it puts nothing in place of nothing.
  bool modified;
};
void PrintTo(const ModifiedCase& c, std::ostream* os) { *os << c.name; }

class MemoModifiedTest : public ::testing::TestWithParam<ModifiedCase> {};

// On "ab\ncd", the caret at the start and the flag clear.
TEST_P(MemoModifiedTest, OnlyTheUsersChangesMarkTheText) {
  // There is no SetModified(false) here, so the rows also rely on SetText leaving the flag clear,
  // which the first row checks by itself.
  Bench bench("ab\ncd", "Q");
  GetParam().act(bench.editor);
  EXPECT_EQ(bench.editor.Policy().Modified(), GetParam().modified);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Acts, MemoModifiedTest,
    ::testing::Values(
        ModifiedCase{"SetText",                 [](MemoEditor& e) { e.SetText("xyz"); }, false},
        ModifiedCase{"AddLine",                 [](MemoEditor& e) { e.AddLine("xyz"); }, false},
        ModifiedCase{"Typing",                  [](MemoEditor& e) { e.Type("x"); }, true},
        ModifiedCase{"BackspaceAtTheStart",     [](MemoEditor& e) { e.Backspace(); }, false},
        ModifiedCase{"DeleteAtTheEnd",          [](MemoEditor& e) { e.Move(vcl::internal::CaretMove::TextEnd, false); e.Delete(); }, false},
        ModifiedCase{"UndoWithNothingToUndo",   [](MemoEditor& e) { e.Undo(); }, false},
        ModifiedCase{"SelectingAndCopying",     [](MemoEditor& e) { e.SelectAll(); e.Copy(); }, false},
        ModifiedCase{"CutWithoutASelection",    [](MemoEditor& e) { e.Cut(); }, false},
        ModifiedCase{"PastingNothing",          [](MemoEditor& e) { e.Type(""); }, false},
        ModifiedCase{"TheProgramsReplacement",  [](MemoEditor& e) { e.ReplaceSelection("x", false); }, true},
        ModifiedCase{"NothingForNothing",       [](MemoEditor& e) { e.ReplaceSelection("", true); }, false},
        ModifiedCase{"SetByTheProgram",         [](MemoEditor& e) { e.Policy().SetModified(true); }, true},
        ModifiedCase{"ClearedByTheProgram",     [](MemoEditor& e) { e.Type("x"); e.Policy().SetModified(false); }, false}),
    quillon::test::CaseName());
// clang-format on

}  // namespace
