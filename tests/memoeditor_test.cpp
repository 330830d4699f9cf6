// The data view's editing core with no backend at all: a measurer whose glyphs are all one width,
// a clipboard that is a string, and an observer that writes down what it is told.
#include "internal/MemoEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "internal/ByteText.h"
#include "internal/MemoMenu.h"
#include "support/CaseName.h"
#include "support/MemoFakes.h"

namespace vcl::internal {

// GoogleTest looks for PrintTo in the namespace of the type it prints, so this and the one below
// cannot move into the unnamed namespace with the tests.
void PrintTo(const ViewPlace& place, std::ostream* os) {
  *os << "{" << place.block << ", " << place.column << "}";
}
// Names its parts, because a row number and a column would look alike in a message.
void PrintTo(const RowPlace& place, std::ostream* os) {
  *os << "{block " << place.block << ", row " << place.row << "}";
}

}  // namespace vcl::internal

namespace {

using vcl::internal::CaretMove;
using vcl::internal::MemoEditor;
using vcl::internal::RowPlace;
using vcl::internal::ViewPlace;

// Width of a glyph in the units of SetPage and Shift. The tests count in columns and multiply by
// this, so a page of 20 columns is 200 wide.
constexpr int kGlyph = 10;

// Keeps the text changes as readable lines in the order they came, and the rest as ranges or plain
// counters, so that a test can compare what was told and how often.
class RecordingObserver : public vcl::internal::MemoObserver {
 public:
  // Reads the text through the editor during the call, which gives the removed characters only if
  // the editor calls this before it takes them out. Offsets are half-open and a line break counts
  // one: "b\nc" in "ab\ncd" is 1..4.
  void Removing(int64_t start, int64_t end) override {
    told.push_back("remove " + std::to_string(start) + ".." + std::to_string(end) + " \"" +
                   editor->TextBetween(start, end) + "\"");
  }
  // The other way round: the range is read from the text after the change, so it has to be in
  // place when this is called.
  void Inserted(int64_t start, int64_t end) override {
    told.push_back("insert " + std::to_string(start) + ".." + std::to_string(end) + " \"" +
                   editor->TextBetween(start, end) + "\"");
  }
  // Written as told, first block and end block; an end of -1 is how a range with no end block
  // appears, as in "0..-1".
  void RowsForgotten(int first, int end) override {
    forgotten.push_back(std::to_string(first) + ".." + std::to_string(end));
  }
  void CaretMoved(ViewPlace, bool) override { ++caretMoves; }
  void ViewMoved() override { ++viewMoves; }
  void EditRefused() override { ++refused; }
  // Set by Bench before the editor is used. Removing and Inserted go through this pointer without
  // a check, so a text change reported while it is null would crash.
  const MemoEditor* editor = nullptr;
  std::vector<std::string> told;
  std::vector<std::string> forgotten;
  int caretMoves = 0;
  int viewMoves = 0;
  int refused = 0;
};

// An editor whose page is columns glyphs wide and rows rows high.
struct Bench {
  explicit Bench(int columns = 20, int rows = 5) {
    // Both pointers are set before SetPage, the first call into the editor, so that measuring and
    // reporting find the editor from the start.
    measurer.editor = &editor;
    observer.editor = &editor;
    editor.Layout().SetPage(columns * kGlyph, rows);
  }
  vcl::internal::MemoLayout& layout() { return editor.Layout(); }
  quillon::test::FixedAdvances measurer{kGlyph};
  quillon::test::StringClipboard clipboard;
  RecordingObserver observer;
  // Declared last because it is built from the members above it; the page size is not known to it
  // until the body of the constructor runs.
  MemoEditor editor{measurer, clipboard, observer};
};

// ---- word wrap ----

struct WrapCase {
  std::string name;
  std::string text;
  // Width of the page in glyphs. 0 is a case too: a row still takes one glyph, so "ab" starts rows
  // at 0 and 1.
  int columns;
  // Column at which each row starts, in UTF-16 units: with one glyph to a row, "a", a surrogate
  // pair and "b" start at 0, 1 and 3.
  std::vector<int> starts;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class MemoWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(MemoWrapTest, RowsStartWhereTheTextBreaks) {
  const WrapCase& c = GetParam();
  Bench bench(c.columns);
  bench.editor.SetText(c.text);
  // Traced for "aa bb cc" in 3 columns: "aa " fits, its last glyph goes on, and the next row
  // starts at 2. There " bb" fits, and "bb" is the last word to start before the final glyph, so
  // the break is at 3. "bb " then gives up its blank, the next row starts at 5, and " cc" fits
  // exactly, which ends the list: 0, 2, 3, 5.
  EXPECT_EQ(bench.layout().RowStarts(0), c.starts);
  // The rows found above must not survive the switch; without wrap the block is one row that
  // starts at 0, however long it is.
  bench.layout().SetWordWrap(false);
  EXPECT_EQ(bench.layout().RowStarts(0), std::vector<int>{0}) << "without word wrap, one row";
}

// As a multi-line edit control wraps (the Windows suite lays the same kinds of text out in one
// beside the view): of the glyphs that fit a row, the last goes to the next row; the row breaks
// before the last word that starts among the rest, else inside a word or a run of blanks.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, MemoWrapTest,
    ::testing::Values(
        WrapCase{"EmptyTakesARow",                   "",                 5, {0}},
        WrapCase{"ExactFitIsOneRow",                 "abcde",            5, {0}},
        WrapCase{"BreaksAfterTheBlankBeforeAWord",   "abc defg",         5, {0, 4}},
        WrapCase{"ABlankAtTheLastFitGoesToTheNextRow", "abcd efg",       5, {0, 4}},
        WrapCase{"ALongWordLeavesItsLastFitToTheNextRow", "abcdefghijk", 4, {0, 3, 6, 9}},
        WrapCase{"AWordAfterABlankThenBreaksAlone",  "a bcdefg",         3, {0, 2, 4, 6}},
        WrapCase{"AWordAndBlankThatFillARow",        "aa bb cc",         3, {0, 2, 3, 5}},
        WrapCase{"BlanksPastTheEdgeWrapInsideTheRun", "ab      cd",      5, {0, 4, 8}},
        WrapCase{"ARunOfBlanksOverSeveralRows",      "a            b",   5, {0, 4, 8, 12}},
        WrapCase{"ABlankAfterAWordAtTheEdgeTakesItsLastCharacter", "abcde   fg", 5, {0, 4, 8}},
        WrapCase{"TrailingBlanksPastTheEdgeWrap",    "abcde   ",         5, {0, 4}},
        WrapCase{"APairIsNeverSplit",                "a\xF0\x9F\x98\x80" "b", 1, {0, 1, 3}},
        WrapCase{"OneGlyphWiderThanTheRowStillFits", "ab",               0, {0, 1}}),
    quillon::test::CaseName());
// clang-format on

TEST(MemoRowsTest, ABlockThatFitsCostsOneMeasureAndIsKept) {
  Bench bench(20);
  bench.editor.SetText("short line\nanother");
  // SetText may have measured already, so the count starts afresh here.
  bench.measurer.calls = 0;
  // Block 1 is "another", 7 glyphs in a page of 20. A block that fits is settled by one
  // measurement, with no search for a place to break.
  EXPECT_EQ(bench.layout().RowsOf(1), 1);
  EXPECT_EQ(bench.measurer.calls, 1);
  EXPECT_EQ(bench.layout().RowsOf(1), 1);
  EXPECT_EQ(bench.measurer.calls, 1) << "the rows are kept until the block changes";
}

TEST(MemoRowsTest, ANewWidthOrAnEditForgetsTheRows) {
  Bench bench(5);
  bench.editor.SetText("abcdefgh\nxy");
  // 8 glyphs in 5 columns break at 4, which leaves "efgh" for the second row.
  EXPECT_EQ(bench.layout().RowsOf(0), 2);
  // At 8 columns the same block fits exactly and takes one row; an answer kept from the old width
  // would still say 2.
  bench.layout().SetPage(8 * kGlyph, 5);
  EXPECT_EQ(bench.layout().RowsOf(0), 1);
  bench.editor.MoveCaret({0, 8}, false);
  // Makes the block 12 glyphs long: it breaks at 7, and the other 5 take the second row.
  bench.editor.Type("ijkl");
  EXPECT_EQ(bench.layout().RowsOf(0), 2);
  EXPECT_EQ(bench.observer.forgotten.back(), "0..-1") << "an edit forgets its block and all after";
}

TEST(MemoRowsTest, RowsStepAcrossBlocksAndStopAtTheEnds) {
  Bench bench(4);
  bench.editor.SetText("abcdef\nxy");
  // Starts as {0, 0}, the first row of the first block, so there is nothing above it.
  RowPlace place;
  EXPECT_FALSE(bench.layout().RowUp(place));
  // "abcdef" in 4 columns has rows from 0 and 3, so a step down goes first to the block's second
  // row and then to block 1.
  const std::vector<RowPlace> down = {{0, 1}, {1, 0}};
  for (const RowPlace& expected : down) {
    ASSERT_TRUE(bench.layout().RowDown(place));
    EXPECT_EQ(place, expected);
  }
  EXPECT_FALSE(bench.layout().RowDown(place));
  // A step that fails leaves the place as it was, so a caller can go on using it.
  EXPECT_EQ(place, (RowPlace{1, 0}));
  ASSERT_TRUE(bench.layout().RowUp(place));
  EXPECT_EQ(place, (RowPlace{0, 1}));
}

// ---- the top of the view ----

TEST(MemoViewTest, ScrollingStopsWhereTheLastRowIsAtTheBottom) {
  Bench bench(20, 3);
  bench.editor.SetText("0\n1\n2\n3\n4\n5");
  // Six rows in a view of three: the lowest top is 6 - 3 = 3, and a scroll of 100 stops there.
  bench.layout().ScrollRows(100);
  EXPECT_EQ(bench.layout().Top(), (RowPlace{3, 0}));
  bench.layout().ScrollRows(-2);
  EXPECT_EQ(bench.layout().Top(), (RowPlace{1, 0}));
  bench.layout().ScrollRows(-100);
  EXPECT_EQ(bench.layout().Top(), (RowPlace{0, 0}));
}

// A surface redraws and moves its scroll bars on the observer's word alone: every way of
// scrolling tells it once, the scroll bar's included.
TEST(MemoViewTest, EveryScrollTellsTheObserverOnce) {
  Bench bench(20, 3);
  bench.editor.SetText("0\n1\n2\n3\n4\n5");
  struct Step {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*scroll)(vcl::internal::MemoLayout&);
    RowPlace top;
  };
  // The steps run on one view, and each starts at the top the one before left: 2 by the scroll
  // bar, 3 after one row down, 1 after a notch of 120 at two rows a notch, and 3 again to bring
  // block 5 to the bottom. A step put in between changes the tops that follow.
  const Step steps[] = {
      {"scroll bar", [](vcl::internal::MemoLayout& l) { l.ScrollTo(2, 0); }, {2, 0}},
      {"rows", [](vcl::internal::MemoLayout& l) { l.ScrollRows(1); }, {3, 0}},
      {"wheel notch", [](vcl::internal::MemoLayout& l) { l.Wheel(120, 2); }, {1, 0}},
      {"show a place",
       [](vcl::internal::MemoLayout& l) {
         l.ShowPlace({5, 0});
       },
       {3, 0}},
  };
  for (const Step& step : steps) {
    // Compared with the count before each step and not with a total, so a step that tells twice
    // fails under its own name.
    const int before = bench.observer.viewMoves;
    step.scroll(bench.layout());
    EXPECT_EQ(bench.observer.viewMoves, before + 1) << step.name;
    EXPECT_EQ(bench.layout().Top(), step.top) << step.name;
  }
}

TEST(MemoViewTest, ShowingAPlaceMovesTheViewOnlyAsFarAsNeeded) {
  Bench bench(20, 3);
  bench.editor.SetText("0\n1\n2\n3\n4\n5\n6\n7");
  struct Step {
    int block;
    int top;
  };
  // Down past the bottom: that row becomes the last in sight; inside the view: no move; above
  // the top: that row becomes the first.
  for (const Step step : {Step{5, 3}, Step{4, 3}, Step{3, 3}, Step{7, 5}, Step{1, 1}}) {
    // The view carries over from step to step. Showing 5 makes the top 5 - 2 = 3; 4 and 3 are then
    // in sight and change nothing; 7 makes it 5; and 1 lies above, so it becomes the top itself.
    bench.layout().ShowPlace({step.block, 0});
    EXPECT_EQ(bench.layout().Top().block, step.top) << "showing block " << step.block;
  }
}

TEST(MemoViewTest, WithoutWrapTheViewShiftsToTheCaret) {
  Bench bench(10, 3);
  // With wrap on, a line of 40 glyphs would break into rows 10 wide and there would be no place to
  // shift to.
  bench.layout().SetWordWrap(false);
  bench.editor.SetText(std::string(40, 'x'));
  bench.editor.MoveCaret({0, 25}, false);
  // The caret is at 250 and ends up three quarters across a page of 100, so the shift is 250 - 75
  // = 175.
  EXPECT_EQ(bench.layout().Shift(), 25 * kGlyph - 10 * kGlyph * 3 / 4);
  bench.editor.MoveCaret({0, 2}, false);
  // The caret at 20 lies left of the shifted view. Three quarters of a page before it would be
  // less than 0, and the shift ends at 0.
  EXPECT_EQ(bench.layout().Shift(), 0);
}

// ---- what an append does ----

TEST(MemoAppendTest, AnAddedLineTakesTheCaretAndTheViewToTheEnd) {
  Bench bench(20, 3);
  for (int i = 0; i < 10; ++i) bench.editor.AddLine("line " + std::to_string(i));
  // Each added line ends in a break, so there are eleven blocks, 0 to 10, and StringCount leaves
  // out the empty last one.
  EXPECT_EQ(bench.editor.Lines().StringCount(), 10);
  EXPECT_EQ(bench.editor.Caret(), (ViewPlace{10, 0}));
  EXPECT_FALSE(bench.editor.HasSelection());
  // The last row shows the empty line after the last line break, the rows above it the lines
  // before.
  EXPECT_EQ(bench.layout().Top(), (RowPlace{8, 0}));
  // The range is half-open. The tenth line goes into block 9, which was the empty last block, so
  // the rows kept for blocks 0 to 8 stay. Forgetting more would make a long log slower with each
  // line.
  EXPECT_EQ(bench.observer.forgotten.back(), "9..10") << "an append changes the last block only";
}

TEST(MemoAppendTest, LinesAddedInAHoldAreOneChangeWhenItEnds) {
  Bench bench(20, 3);
  bench.editor.SetText("first");
  // Drops what SetText reported, so that the list below holds the change made in the hold and
  // nothing else.
  bench.observer.told.clear();
  bench.editor.HoldUpdates();
  // Holds are counted: two are open, so the first release must not yet show the lines, the caret's
  // move or the insertion.
  bench.editor.HoldUpdates();
  for (int i = 0; i < 5; ++i) bench.editor.AddLine(std::to_string(i));
  bench.editor.ReleaseUpdates();
  EXPECT_EQ(bench.editor.Caret(), (ViewPlace{}));
  EXPECT_TRUE(bench.observer.told.empty());
  bench.editor.ReleaseUpdates();
  bench.editor.ReleaseUpdates();  // without a hold: nothing
  // "first" has no break after it, so the insertion starts with one at offset 5 and ends at 5 + 11
  // = 16, all five lines in one report.
  EXPECT_EQ(bench.observer.told, std::vector<std::string>{"insert 5..16 \"\n0\n1\n2\n3\n4\n\""});
  // "first" and the five lines are blocks 0 to 5, and the empty block after the last break is 6.
  // In a view of three rows the top is then 4.
  EXPECT_EQ(bench.editor.Caret(), (ViewPlace{6, 0}));
  EXPECT_EQ(bench.layout().Top(), (RowPlace{4, 0}));
}

TEST(MemoAppendTest, TypingAfterAnAppendGoesOnANewLastLine) {
  Bench bench;
  bench.editor.SetText("\n");
  // The text ends in an empty block, so "5A" goes into it with no break in front, and the caret
  // moves to the new empty block after it.
  bench.editor.AddLine("5A");
  bench.editor.Type("x y");
  // The last block now holds "x y", so this line gets a break in front of it; without that the
  // result would be "x yB".
  bench.editor.AddLine("B");
  EXPECT_EQ(bench.editor.Lines().Text(), "\n5A\nx y\nB\n");
}

// ---- an append keeps the user's place ----

// Ten lines, "0" to "9", and the empty last block after them, in a view of three rows; a tick
// adds five lines as Receive adds them, in a hold.
constexpr char kTenLines[] = "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n";

// The hold makes a tick one change however many lines it adds, and the tests count caret and view
// reports on that basis.
void Tick(MemoEditor& editor, int lines = 5) {
  editor.HoldUpdates();
  for (int i = 0; i < lines; ++i) editor.AddLine("new " + std::to_string(i));
  editor.ReleaseUpdates();
}

struct PlaceCase {
  std::string name;
  // Runs before the ticks, so what it selects, moves or scrolls is the state that has to last.
  std::function<void(MemoEditor&)> userDoes;  // on the ten lines just set
  ViewPlace anchor;                           // after two ticks
  ViewPlace caret;
  RowPlace top;
  // 2 where the caret goes along with the end, once for each tick, and 0 where it stays in the
  // text.
  int caretMovesTold;  // by the two ticks
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class MemoKeepsPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// What the user set stays through two ticks, and the view follows the end only while it shows
// the last row with nothing selected. The selection's text stays what it was, and Copy after the
// ticks copies it.
TEST_P(MemoKeepsPlaceTest, TwoTicksLeaveWhatTheUserSet) {
  const PlaceCase& c = GetParam();
  Bench bench(20, 3);
  bench.editor.SetText(kTenLines);
  c.userDoes(bench.editor);
  // Taken after the user's act and before the ticks, so the checks below see what the ticks did
  // and not what the act did.
  const std::string selected = bench.editor.SelectedText();
  const int caretMoves = bench.observer.caretMoves;
  const int viewMoves = bench.observer.viewMoves;
  Tick(bench.editor);
  Tick(bench.editor);
  // Ten lines and two ticks of five. The end moves from {10, 0} to {20, 0}.
  EXPECT_EQ(bench.editor.Lines().StringCount(), 20);
  EXPECT_EQ(bench.editor.Anchor(), c.anchor);
  EXPECT_EQ(bench.editor.Caret(), c.caret);
  // A view of three rows at the end starts at 18. Three rows of wheel back from 8 give 5, and
  // there it stays; a wheel forward by the same amount reaches the end, and following starts
  // again.
  EXPECT_EQ(bench.layout().Top(), c.top);
  EXPECT_EQ(bench.observer.caretMoves - caretMoves, c.caretMovesTold);
  // Holds also where the top does not change, as with a selection: the text below has grown, and a
  // scroll bar must hear of it.
  EXPECT_EQ(bench.observer.viewMoves - viewMoves, 2) << "each tick tells the view once";
  EXPECT_EQ(bench.editor.SelectedText(), selected);
  bench.editor.Copy();
  EXPECT_EQ(bench.clipboard.text, selected);
}

// Goes to {10, 0}, which brings the last row into sight with the top at 8. Rows that start with it
// test a view that shows the end; those without it start at the top.
const auto kCtrlEnd = [](MemoEditor& e) { e.Move(CaretMove::TextEnd, false); };
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    UserPlaces, MemoKeepsPlaceTest,
    ::testing::Values(
        // The end after the ticks is {20, 0}; the view at the end shows blocks 18 to 20.
        PlaceCase{"ACaretAtTheEndStaysThereAndTheViewFollows", kCtrlEnd, {20, 0}, {20, 0}, {18, 0}, 2},
        PlaceCase{"ACaretNeverPlacedGoesToTheEndTheViewStaysAtTheTop", [](MemoEditor&) {}, {20, 0}, {20, 0}, {0, 0}, 2},
        PlaceCase{"ACaretPlacedInSightStaysTheViewFollows",
                  [](MemoEditor& e) { kCtrlEnd(e); e.MoveCaret({9, 1}, false); },
                  {9, 1}, {9, 1}, {18, 0}, 0},
        PlaceCase{"ASelectionInSightStaysAndSoDoesTheView",
                  [](MemoEditor& e) { kCtrlEnd(e); e.Select({8, 0}, {9, 1}); },
                  {8, 0}, {9, 1}, {8, 0}, 0},
        PlaceCase{"ASelectionToTheEndStays",
                  [](MemoEditor& e) { kCtrlEnd(e); e.Move(CaretMove::PreviousRow, true); },
                  {10, 0}, {9, 0}, {8, 0}, 0},
        PlaceCase{"SelectAllStays", [](MemoEditor& e) { e.SelectAll(); }, {0, 0}, {10, 0}, {8, 0}, 0},
        PlaceCase{"AViewScrolledBackStaysTheCaretAtTheEndGoesOn",
                  [](MemoEditor& e) { kCtrlEnd(e); e.Layout().Wheel(120, 3); },
                  {20, 0}, {20, 0}, {5, 0}, 2},
        PlaceCase{"ACaretPlacedAboveStaysAndSoDoesTheView",
                  [](MemoEditor& e) { kCtrlEnd(e); e.MoveCaret({2, 0}, false); },
                  {2, 0}, {2, 0}, {2, 0}, 0},
        PlaceCase{"AViewScrolledBackToTheEndFollowsAgain",
                  [](MemoEditor& e) { kCtrlEnd(e); e.Layout().Wheel(120, 3); e.Layout().Wheel(-120, 3); },
                  {20, 0}, {20, 0}, {18, 0}, 2},
        PlaceCase{"CtrlEndAfterASelectionFollowsAgain",
                  [](MemoEditor& e) { e.Select({1, 0}, {2, 0}); kCtrlEnd(e); },
                  {20, 0}, {20, 0}, {18, 0}, 2}),
    quillon::test::CaseName());
// clang-format on

TEST(MemoKeepsPlaceTest, ANoteTypedAtTheEndGoesAfterTheNewestLine) {
  Bench bench(20, 3);
  bench.editor.SetText("\n");
  Tick(bench.editor, 1);
  bench.editor.Move(CaretMove::TextEnd, false);
  // The caret stands in the empty last block, so "note" becomes a last line without a break after
  // it.
  bench.editor.Type("note");
  // Adds the missing break first, so "new 0" does not run on from "note". The caret stood at the
  // end of the text and goes on to the new end, where "more" is typed.
  Tick(bench.editor, 1);
  bench.editor.Type("more");
  EXPECT_EQ(bench.editor.Lines().Text(), "\nnew 0\nnote\nnew 0\nmore");
}

TEST(MemoKeepsPlaceTest, ANoteTypedInTheTextIsNotSplit) {
  Bench bench(20, 3);
  bench.editor.SetText(kTenLines);
  // After the "3" in block 3, in the middle of the text, so the caret has to stay there when lines
  // are added.
  bench.editor.MoveCaret({3, 1}, false);
  bench.editor.Type("ab");
  Tick(bench.editor);
  // Goes on where "ab" ended, at {3, 3}: the tick has moved neither the text before the caret nor
  // the caret.
  bench.editor.Type("cd");
  EXPECT_EQ(bench.editor.Lines().Block(3), "3abcd");
  EXPECT_EQ(bench.editor.Caret(), (ViewPlace{3, 5}));
}

// Erase data: the text set again inside the tick's hold takes the selection with it; the lines
// after it take the caret to the end and the view follows them.
TEST(MemoKeepsPlaceTest, TextSetInATickTakesTheSelectionAndTheLinesFollow) {
  Bench bench(20, 3);
  bench.editor.SetText(kTenLines);
  bench.editor.Select({2, 0}, {4, 0});
  bench.editor.HoldUpdates();
  // Inside the hold, the selection must go with the text it was in; places kept from the ten lines
  // would point into blocks that are no longer there.
  bench.editor.SetText("");
  for (int i = 0; i < 5; ++i) bench.editor.AddLine("new " + std::to_string(i));
  bench.editor.ReleaseUpdates();
  EXPECT_FALSE(bench.editor.HasSelection());
  // Five lines are blocks 0 to 4 and the caret goes to the empty block 5, so the three rows in
  // sight start at 3.
  EXPECT_EQ(bench.editor.Caret(), (ViewPlace{5, 0}));
  EXPECT_EQ(bench.layout().Top(), (RowPlace{3, 0}));
}

// Assistive technology hears of the lines as one insertion, and of the caret only when it
// moved: a caret at the end once, a caret left in the text never.
TEST(MemoKeepsPlaceTest, TheObserverHearsOfTheCaretOnlyWhenItMoved) {
  Bench bench(20, 3);
  bench.editor.SetText(kTenLines);
  bench.editor.MoveCaret({4, 0}, false);
  bench.observer.told.clear();
  const int caretMoves = bench.observer.caretMoves;
  Tick(bench.editor, 2);
  // Ten lines of two characters end at 20, and two lines of six make the end 32.
  EXPECT_EQ(bench.observer.told, std::vector<std::string>{"insert 20..32 \"new 0\nnew 1\n\""});
  EXPECT_EQ(bench.observer.caretMoves, caretMoves);
  bench.editor.Move(CaretMove::TextEnd, false);
  const int atEnd = bench.observer.caretMoves;
  Tick(bench.editor, 2);
  // Two lines in one tick move the caret once: the report comes for the tick and not for each
  // line.
  EXPECT_EQ(bench.observer.caretMoves, atEnd + 1);
}

// ---- the caret's moves ----

struct MoveCase {
  std::string name;
  std::string text;
  int columns;
  // Several starts share one text and one move, which keeps the normal step and its edge cases in
  // one row. ends must list a result for each, in the same order.
  std::vector<ViewPlace> starts;  // the caret moves from each
  CaretMove move;
  std::vector<ViewPlace> ends;  // ... to each
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MemoMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MemoMoveTest, CaretGoesWhereTheKeyTakesIt) {
  const MoveCase& c = GetParam();
  // Stops the test when the two lists differ in length, since the loop would read past the end of
  // ends.
  ASSERT_EQ(c.starts.size(), c.ends.size());
  Bench bench(c.columns);
  bench.editor.SetText(c.text);
  for (size_t i = 0; i < c.starts.size(); ++i) {
    // Placing the caret afresh also gives up the column that an earlier move up or down was
    // keeping, so one start does not affect the next.
    bench.editor.MoveCaret(c.starts[i], false);
    bench.editor.Move(c.move, false);
    // "abcdefgh" in 5 columns has rows from 0 and 4. Down from {0, 1} goes to {0, 5}, and from the
    // last row, {0, 6}, to the end at {0, 8}. The end of the first row is {0, 3}, because {0, 4}
    // already belongs to the next. Up from the top row goes to the start of the text.
    EXPECT_EQ(bench.editor.Caret(), c.ends[i]) << "from case " << i;
    // A move that does not extend takes the anchor along, so no selection is left.
    EXPECT_EQ(bench.editor.Anchor(), c.ends[i]);
  }
}

using M = CaretMove;
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, MemoMoveTest,
    ::testing::Values(
        MoveCase{"NextCharacter", "ab\ncd", 20, {{0, 0}, {0, 2}, {1, 2}}, M::NextCharacter, {{0, 1}, {1, 0}, {1, 2}}},
        MoveCase{"PreviousCharacter", "ab\ncd", 20, {{1, 1}, {1, 0}, {0, 0}}, M::PreviousCharacter, {{1, 0}, {0, 2}, {0, 0}}},
        MoveCase{"CharactersStepOverPairsAndMarks", "a\xF0\x9F\x98\x80" "e\xCC\x81z", 20,
                 {{0, 1}, {0, 3}, {0, 5}, {0, 3}}, M::NextCharacter, {{0, 3}, {0, 5}, {0, 6}, {0, 5}}},
        MoveCase{"BackOverPairsAndMarks", "a\xF0\x9F\x98\x80" "e\xCC\x81z", 20,
                 {{0, 3}, {0, 5}}, M::PreviousCharacter, {{0, 1}, {0, 3}}},
        MoveCase{"NextWord", "ab, cd  ef\nx", 20, {{0, 0}, {0, 2}, {0, 4}, {0, 10}}, M::NextWord, {{0, 2}, {0, 4}, {0, 8}, {1, 0}}},
        MoveCase{"PreviousWord", "ab, cd  ef\nx", 20, {{0, 10}, {0, 8}, {0, 4}, {0, 2}, {1, 0}}, M::PreviousWord, {{0, 8}, {0, 4}, {0, 2}, {0, 0}, {0, 10}}},
        MoveCase{"NextRowKeepsTheColumn", "abcd\nx\nabcd", 20, {{0, 3}, {2, 1}}, M::NextRow, {{1, 1}, {2, 4}}},
        MoveCase{"NextRowInsideAWrappedLine", "abcdefgh", 5, {{0, 1}, {0, 6}}, M::NextRow, {{0, 5}, {0, 8}}},
        MoveCase{"PreviousRow", "abcd\nxyz", 20, {{1, 2}, {0, 2}}, M::PreviousRow, {{0, 2}, {0, 0}}},
        MoveCase{"NextPage", "0\n1\n2\n3\n4\n5\n6\n7", 20, {{0, 0}, {5, 0}}, M::NextPage, {{5, 0}, {7, 1}}},
        MoveCase{"PreviousPage", "0\n1\n2\n3\n4\n5\n6\n7", 20, {{7, 1}, {3, 0}}, M::PreviousPage, {{2, 1}, {0, 0}}},
        MoveCase{"RowStart", "abcdefgh\nxy", 5, {{0, 6}, {0, 3}, {1, 2}}, M::RowStart, {{0, 4}, {0, 0}, {1, 0}}},
        MoveCase{"RowEndStaysOnAWrappedRow", "abcdefgh\nxy", 5, {{0, 1}, {0, 5}, {1, 0}}, M::RowEnd, {{0, 3}, {0, 8}, {1, 2}}},
        MoveCase{"TextStartAndEnd", "ab\ncd", 20, {{1, 1}}, M::TextEnd, {{1, 2}}},
        MoveCase{"TextStart", "ab\ncd", 20, {{1, 1}}, M::TextStart, {{0, 0}}}),
    quillon::test::CaseName());
// clang-format on

TEST(MemoCaretTest, AColumnIsKeptAcrossShortLinesUntilAnotherMove) {
  Bench bench;
  bench.editor.SetText("abcdef\nx\nabcdef");
  bench.editor.MoveCaret({0, 5}, false);
  bench.editor.Move(CaretMove::NextRow, false);
  bench.editor.Move(CaretMove::NextRow, false);
  // The short line lets the caret stand at {1, 1} at most, yet the next step down goes back to
  // column 5, so the wanted column is kept apart from the caret's own.
  EXPECT_EQ(bench.editor.Caret(), (ViewPlace{2, 5}));
  bench.editor.Move(CaretMove::PreviousCharacter, false);
  bench.editor.Move(CaretMove::PreviousRow, false);
  bench.editor.Move(CaretMove::PreviousRow, false);
  EXPECT_EQ(bench.editor.Caret(), (ViewPlace{0, 4})) << "the left move set a new column";
}

TEST(MemoCaretTest, ExtendingKeepsTheAnchorAndSelects) {
  Bench bench;
  bench.editor.SetText("ab\ncd");
  bench.editor.MoveCaret({0, 1}, false);
  // Down to {1, 1} and then right to {1, 2}, while the anchor stays at {0, 1}. The selection
  // therefore runs over the break: "b\ncd".
  bench.editor.Move(CaretMove::NextRow, true);
  bench.editor.Move(CaretMove::NextCharacter, true);
  EXPECT_EQ(bench.editor.Anchor(), (ViewPlace{0, 1}));
  EXPECT_EQ(bench.editor.Caret(), (ViewPlace{1, 2}));
  EXPECT_EQ(bench.editor.SelectedText(), "b\ncd");
  bench.editor.Move(CaretMove::TextStart, false);
  EXPECT_FALSE(bench.editor.HasSelection());
}

TEST(MemoCaretTest, ADoubleClickSelectsTheWordOrThePunctuationOrTheBlanksAtAPlace) {
  Bench bench;
  bench.editor.SetText("0000: 48  65,6C");
  struct Case {
    int column;
    std::string word;
  };
  for (const Case& c :
       {Case{0, "0000"}, Case{2, "0000"}, Case{4, ":"}, Case{5, " "}, Case{7, "48"}, Case{8, "  "},
        Case{9, "  "}, Case{11, "65"}, Case{12, ","}, Case{13, "6C"}, Case{15, "6C"}}) {
    // A place belongs to the run of like characters that starts at it or goes on through it:
    // column 4 gives ":" and not the "0000" that ends there. At the end of the text, 15, nothing
    // follows and the last word is taken. A run of blanks is selected whole from either of its
    // columns.
    bench.editor.SelectWordAt({0, c.column});
    EXPECT_EQ(bench.editor.SelectedText(), c.word) << "at " << c.column;
  }
}

// ---- the user's edits ----

struct EditCase {
  std::string name;
  std::string text;
  ViewPlace anchor;
  ViewPlace caret;
  // Runs on a fresh editor with the selection already set. One act may do several edits, as the
  // undo and paste rows need.
  void (*act)(MemoEditor&);
  std::string after;
  ViewPlace caretAfter;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class MemoEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(MemoEditTest, TextAndCaretAfterTheEdit) {
  const EditCase& c = GetParam();
  Bench bench;
  bench.editor.SetText(c.text);
  // The caret may lie before the anchor: {0, 3} to {0, 1} in "abcd" is "bc" all the same, and
  // Backspace leaves "ad".
  bench.editor.Select(c.anchor, c.caret);
  c.act(bench.editor);
  // Undo holds one step and swaps it: after "c", a first Undo gives "ab" and a second gives "abc"
  // again. With "c" and "d" typed apart, Undo takes back "d" alone. A cut of all, "a", and two
  // pastes give "a12\n3412\n34", the second paste starting right after the first.
  EXPECT_EQ(bench.editor.Lines().Text(), c.after);
  // Backspace takes a surrogate pair as a whole but a combining mark by itself, so "e" with an
  // accent ends as "e" with the caret at 1.
  EXPECT_EQ(bench.editor.Caret(), c.caretAfter);
  EXPECT_FALSE(bench.editor.HasSelection());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Commands, MemoEditTest,
    ::testing::Values(
        EditCase{"TypingGoesAtTheCaret",          "abc",     {0, 1}, {0, 1}, [](MemoEditor& e) { e.Type("XY"); },   "aXYbc",    {0, 3}},
        EditCase{"TypingReplacesTheSelection",    "ab\ncd",  {0, 1}, {1, 1}, [](MemoEditor& e) { e.Type("-"); },    "a-d",      {0, 2}},
        EditCase{"EnterSplitsTheLine",            "abcd",    {0, 2}, {0, 2}, [](MemoEditor& e) { e.Type("\n"); },   "ab\ncd",   {1, 0}},
        EditCase{"LineBreaksOfAnyKindBecomeOne",  "",        {0, 0}, {0, 0}, [](MemoEditor& e) { e.Type("a\r\nb\rc\n"); }, "a\nb\nc\n", {3, 0}},
        EditCase{"BackspaceTakesOneCharacter",    "abcd",    {0, 2}, {0, 2}, [](MemoEditor& e) { e.Backspace(); },  "acd",      {0, 1}},
        EditCase{"BackspaceJoinsLines",           "ab\ncd",  {1, 0}, {1, 0}, [](MemoEditor& e) { e.Backspace(); },  "abcd",     {0, 2}},
        EditCase{"BackspaceAtTheStartDoesNothing","ab",      {0, 0}, {0, 0}, [](MemoEditor& e) { e.Backspace(); },  "ab",       {0, 0}},
        EditCase{"BackspaceTakesAPairWhole",      "a\xF0\x9F\x98\x80", {0, 3}, {0, 3}, [](MemoEditor& e) { e.Backspace(); }, "a", {0, 1}},
        EditCase{"BackspaceTakesAMarkAlone",      "e\xCC\x81", {0, 2}, {0, 2}, [](MemoEditor& e) { e.Backspace(); }, "e",      {0, 1}},
        EditCase{"BackspaceTakesTheSelection",    "abcd",    {0, 3}, {0, 1}, [](MemoEditor& e) { e.Backspace(); },  "ad",       {0, 1}},
        EditCase{"DeleteTakesTheNextCharacter",   "abcd",    {0, 1}, {0, 1}, [](MemoEditor& e) { e.Delete(); },     "acd",      {0, 1}},
        EditCase{"DeleteJoinsLines",              "ab\ncd",  {0, 2}, {0, 2}, [](MemoEditor& e) { e.Delete(); },     "abcd",     {0, 2}},
        EditCase{"DeleteAtTheEndDoesNothing",     "ab",      {0, 2}, {0, 2}, [](MemoEditor& e) { e.Delete(); },     "ab",       {0, 2}},
        EditCase{"UndoTakesTheTypingBack",        "ab",      {0, 2}, {0, 2}, [](MemoEditor& e) { e.Type("c"); e.Undo(); }, "ab", {0, 2}},
        EditCase{"UndoAgainRedoes",               "ab",      {0, 2}, {0, 2}, [](MemoEditor& e) { e.Type("c"); e.Undo(); e.Undo(); }, "abc", {0, 3}},
        EditCase{"UndoIsOneLevelDeep",            "ab",      {0, 2}, {0, 2}, [](MemoEditor& e) { e.Type("c"); e.Type("d"); e.Undo(); }, "abc", {0, 3}},
        EditCase{"UndoBringsADeletionBack",       "ab\ncd",  {0, 1}, {1, 1}, [](MemoEditor& e) { e.Delete(); e.Undo(); }, "ab\ncd", {1, 1}},
        EditCase{"CutThenPaste",                  "12\n34",  {0, 0}, {1, 2}, [](MemoEditor& e) { e.Cut(); e.Type("a"); e.Paste(); e.Paste(); }, "a12\n3412\n34", {2, 2}},
        EditCase{"CopyThenPaste",                 "12\n34",  {0, 0}, {0, 2}, [](MemoEditor& e) { e.Copy(); e.Move(CaretMove::TextEnd, false); e.Paste(); }, "12\n3412", {1, 4}},
        EditCase{"ReplaceAsTypedTakesEitherOrder","abcd",    {0, 0}, {0, 0}, [](MemoEditor& e) { e.ReplaceAsTyped({0, 3}, {0, 1}, "X\nY"); }, "aX\nYd", {1, 1}}),
    quillon::test::CaseName());
// clang-format on

TEST(MemoEditTest, NothingToCopyLeavesTheClipboard) {
  Bench bench;
  bench.clipboard.text = "before";
  bench.editor.SetText("abc");
  // With no selection, neither Copy nor Cut may put an empty text over what another program left
  // there.
  bench.editor.Copy();
  bench.editor.Cut();
  EXPECT_EQ(bench.clipboard.text, "before");
  EXPECT_EQ(bench.editor.Lines().Text(), "abc");
  bench.editor.SelectAll();
  bench.editor.Cut();
  EXPECT_EQ(bench.clipboard.text, "abc");
  EXPECT_EQ(bench.editor.Lines().Text(), "");
}

// Another program holds the clipboard: a Cut keeps its text and leaves Undo as it was (refused,
// the observer told), a Copy leaves the clipboard as it was, a Paste inserts nothing.
TEST(MemoEditTest, AHeldClipboardLosesNoText) {
  Bench bench;
  bench.editor.SetText("ab\ncd");
  bench.editor.SelectAll();
  bench.editor.Type("keep\nthis");  // an edit Undo can take back
  bench.editor.SelectAll();
  bench.clipboard.text = "before";
  // From here on the fake refuses the clipboard; its text stays readable to the test, which checks
  // below that it is still "before".
  bench.clipboard.held = true;
  // Drops the typing above, so that an empty list afterwards means that neither Cut nor Paste
  // reached the text.
  bench.observer.told.clear();

  bench.editor.Cut();
  EXPECT_EQ(bench.editor.Lines().Text(), "keep\nthis");
  // The cut must see that the copy failed before it removes anything, or the text would be gone
  // from both places.
  EXPECT_EQ(bench.observer.refused, 1);
  EXPECT_EQ(bench.editor.SelectedText(), "keep\nthis") << "the selection as it was";
  // The result tells the caller that nothing was copied.
  EXPECT_FALSE(bench.editor.Copy());
  bench.editor.MoveCaret({0, 2}, false);
  bench.editor.Paste();
  EXPECT_EQ(bench.editor.Lines().Text(), "keep\nthis");
  EXPECT_TRUE(bench.observer.told.empty());
  bench.clipboard.held = false;
  EXPECT_EQ(bench.clipboard.text, "before");
  // Undo has one step, so a Cut that recorded itself before it failed would have pushed the typing
  // out, and "ab\ncd" could not come back.
  ASSERT_TRUE(bench.editor.Undo()) << "the typing is still Undo's step";
  EXPECT_EQ(bench.editor.Lines().Text(), "ab\ncd");
}

TEST(MemoEditTest, SetTextForgetsTheUndoStepAndPutsTheCaretAtTheStart) {
  Bench bench;
  bench.editor.SetText("ab");
  bench.editor.MoveCaret({0, 2}, false);
  bench.editor.Type("c");
  EXPECT_TRUE(bench.editor.CanUndo());
  // The step belongs to the old text; put back into "xyz" it would land at places that mean
  // something else.
  bench.editor.SetText("xyz");
  EXPECT_FALSE(bench.editor.CanUndo());
  // Called although CanUndo is false: it has to leave the new text and the caret alone.
  bench.editor.Undo();
  EXPECT_EQ(bench.editor.Lines().Text(), "xyz");
  EXPECT_EQ(bench.editor.Caret(), (ViewPlace{}));
}

// A removal is told while its text can still be read; an insertion once it is there.
TEST(MemoEditTest, TheObserverHearsEachChangeWithItsText) {
  Bench bench;
  bench.editor.SetText("ab\ncd");
  bench.observer.told.clear();
  bench.editor.Select({0, 1}, {1, 1});
  // Replaces "b\nc", offsets 1 to 4, and is told as two changes, first the removal and then the
  // insertion at 1..3.
  bench.editor.Type("XY");
  EXPECT_EQ(bench.observer.told,
            (std::vector<std::string>{"remove 1..4 \"b\nc\"", "insert 1..3 \"XY\""}));
}

// ---- characters as assistive technology counts them ----

TEST(MemoOffsetTest, OffsetsAndPlacesAgreeOverTheWholeText) {
  Bench bench;
  const std::string text = "ab\n\xF0\x9F\x98\x80x\n\nlast";
  bench.editor.SetText(text);
  // Counts UTF-16 units with one for a break: "ab" and its break are 3, the pair and "x" 3, two
  // breaks 2, "last" 4, which makes 12.
  EXPECT_EQ(bench.editor.CharacterCount(), static_cast<int>(vcl::internal::Utf16Length(text)));
  // Runs up to and including the count, since the end of the text is a place too.
  for (int offset = 0; offset <= bench.editor.CharacterCount(); ++offset) {
    // Offset 4 falls between the halves of the surrogate pair and still has to come back as 4, so
    // PlaceOf must not round to a whole character.
    EXPECT_EQ(bench.editor.OffsetOf(bench.editor.PlaceOf(offset)), offset);
  }
  // Offsets outside the text are brought to its nearest end: {0, 0} below it and {3, 4}, behind
  // "last", above it.
  EXPECT_EQ(bench.editor.PlaceOf(-5), (ViewPlace{}));
  EXPECT_EQ(bench.editor.PlaceOf(1000), (ViewPlace{3, 4}));
  EXPECT_EQ(bench.editor.TextBetween(1, 6), "b\n\xF0\x9F\x98\x80x");
  EXPECT_EQ(bench.editor.TextBetween(0, bench.editor.CharacterCount()), text);
}

// ---- the context menu ----

// The items are those of the system's edit control, in its order; each backend shows them.
TEST(MemoMenuTest, OffersTheEditControlsItemsInItsOrder) {
  std::vector<std::string> captions;
  for (const vcl::internal::MemoMenuItem& item : vcl::internal::MemoMenu()) {
    // An item without a caption is a separator, shown here as "-" so that its position is compared
    // as well.
    captions.push_back(item.caption ? item.caption : "-");
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete",
                                                "-", "Select &All"}));
}

struct MenuCase {
  std::string name;
  std::string text;  // the text; an edit of it is left to undo when typed is set
  // Types "z" so that Undo has a step; without it there is nothing to undo.
  bool typed;
  bool selection;  // the first character selected
  bool readOnly;
  // What the caller tells about the clipboard. In the rows it decides Paste alone, and a read-only
  // view greys Paste whatever it says.
  vcl::internal::MemoMenuState state;
  // Undo, Cut, Copy, Paste, Delete, Select All
  std::vector<bool> enabled;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MemoMenuCases : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MemoMenuCases, GreysWhatHasNothingToActOn) {
  using vcl::internal::MemoCommand;
  const MenuCase& c = GetParam();
  Bench bench;
  bench.editor.SetText(c.text);
  // Typing and selecting come before SetReadOnly. In the read-only row the "z" would otherwise be
  // refused, and Undo would be grey for want of a step and not because of the policy.
  if (c.typed) bench.editor.Type("z");
  if (c.selection) bench.editor.Select({0, 0}, {0, 1});
  bench.editor.Policy().SetReadOnly(c.readOnly);
  std::vector<bool> enabled;
  // The order of this list is the order of the enabled column; the two are compared by position,
  // so they have to change together.
  for (const MemoCommand command :
       {MemoCommand::kUndo, MemoCommand::kCut, MemoCommand::kCopy, MemoCommand::kPaste,
        MemoCommand::kDelete, MemoCommand::kSelectAll}) {
    enabled.push_back(vcl::internal::MemoCommandEnabled(bench.editor, command, c.state));
  }
  // Select All is grey only for the empty text, while Cut, Copy and Delete need a selection: "ab"
  // with nothing selected offers Select All alone.
  EXPECT_EQ(enabled, c.enabled);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    States, MemoMenuCases,
    ::testing::Values(
        MenuCase{"EmptyText",              "",   false, false, false, {false}, {false, false, false, false, false, false}},
        MenuCase{"EmptyTextClipboardFull", "",   false, false, false, {true},  {false, false, false, true, false, false}},
        MenuCase{"TextNothingSelected",    "ab", false, false, false, {false}, {false, false, false, false, false, true}},
        MenuCase{"EditedAndSelected",      "ab", true,  true,  false, {true},  {true, true, true, true, true, true}},
        // A read-only view lets the user copy and select, and nothing else.
        MenuCase{"ReadOnly",               "ab", true,  true,  true,  {true},  {false, false, true, false, false, true}}),
    quillon::test::CaseName());
// clang-format on

}  // namespace
