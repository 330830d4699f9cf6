// The data view's layout with no backend: a surface whose glyphs have fixed advances (a wide
// glyph for 'W', so that a font change can be played), the row index checked against rows
// counted afresh after every kind of change, points and places both ways, the rows in sight
// with their selected runs, and the wheel.
#include "internal/MemoLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/ByteText.h"
#include "internal/MemoEditor.h"
#include "support/CaseName.h"
#include "support/MemoFakes.h"

namespace {

using vcl::internal::BlockMeasure;
using vcl::internal::MemoEditor;
using vcl::internal::MemoLayout;
using vcl::internal::RowInSight;
using vcl::internal::RowPlace;
using vcl::internal::ScrollBarRange;
using vcl::internal::ScrollStep;
using vcl::internal::Selection;
using vcl::internal::ViewMetrics;
using vcl::internal::ViewPlace;
using vcl::internal::ViewPoint;

constexpr int kGlyph = 10;
constexpr ViewMetrics kMetrics{.rowHeight = 16, .topMargin = 1, .sideMargin = 2};

// A view columns glyphs wide and rows rows high, margins and row height as kMetrics.
struct View {
  explicit View(int columns = 10, int rows = 4) {
    surface.editor = &editor;
    layout().SetMetrics(kMetrics);
    Resize(columns, rows);
  }
  MemoLayout& layout() { return editor.Layout(); }
  void Resize(int columns, int rows) {
    layout().SetViewport(columns * kGlyph + 2 * kMetrics.sideMargin,
                         kMetrics.topMargin + rows * kMetrics.rowHeight);
  }
  // The rows before each block and in all, counted afresh block by block.
  std::vector<int64_t> RowsCountedAfresh() {
    std::vector<int64_t> before{0};
    for (int block = 0; block < editor.Lines().BlockCount(); ++block) {
      before.push_back(before.back() + layout().RowsOf(block));
    }
    return before;
  }
  std::vector<int64_t> RowsOfTheIndex() {
    std::vector<int64_t> before;
    for (int block = 0; block <= editor.Lines().BlockCount(); ++block) {
      before.push_back(layout().RowIndexOf(block));
    }
    return before;
  }
  // The index's answers are those of the rows counted block by block, and the row of every
  // index is the one it counts.
  void ExpectTheIndexCountedAfresh(const std::string& trace) {
    SCOPED_TRACE(trace);
    const std::vector<int64_t> afresh = RowsCountedAfresh();
    EXPECT_EQ(RowsOfTheIndex(), afresh);
    for (int block = 0; block < editor.Lines().BlockCount(); ++block) {
      for (int row = 0; row < afresh[block + 1] - afresh[block]; ++row) {
        EXPECT_EQ(layout().RowAtIndex(afresh[block] + row), (RowPlace{block, row}));
      }
    }
    EXPECT_FALSE(layout().RowAtIndex(afresh.back()).has_value());
  }
  quillon::test::FixedAdvances surface{kGlyph};
  quillon::test::StringClipboard clipboard;
  quillon::test::SilentObserver observer;
  MemoEditor editor{surface, clipboard, observer};
};

// Lines of one row, of two and of three in a view ten glyphs wide. Of the ten glyphs that fit a
// row the last goes to the next, so the rows break before the word that starts among the nine:
// "aaaa " and "bbbb cccc"; "aaaa ", "bbbb " and "cccc dddd".
const std::string kShort = "abc";
const std::string kTwoRows = "aaaa bbbb cccc";
const std::string kThreeRows = "aaaa bbbb cccc dddd";

// ---- the row index against rows counted afresh ----

struct IndexCase {
  std::string name;
  void (*change)(View&);
};
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

class RowIndexTest : public ::testing::TestWithParam<IndexCase> {};

// The index is asked first (so that it is counted), changed, asked again; its answers are
// those of the rows counted block by block, and the row of every index is the one it counts.
TEST_P(RowIndexTest, AgreesWithRowsCountedAfresh) {
  for (const bool asTheyCome : {false, true}) {
    View view;
    view.layout().CountRowsAsTheyCome(asTheyCome);
    // Blocks of one, two and three rows, over groups of the index's blocks.
    for (int i = 0; i < 150; ++i) {
      view.editor.AddLine(i % 3 == 0 ? kShort : i % 5 == 1 ? kTwoRows : kThreeRows);
    }
    view.layout().RowCount();
    GetParam().change(view);
    view.ExpectTheIndexCountedAfresh(asTheyCome ? "counted as they come" : "lazily");
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Changes, RowIndexTest,
    ::testing::Values(
        IndexCase{"Nothing",            [](View&) {}},
        IndexCase{"Appends",            [](View& v) { for (int i = 0; i < 7; ++i) v.editor.AddLine(i % 2 ? kThreeRows : kShort); }},
        IndexCase{"AppendsInAHold",     [](View& v) { v.editor.HoldUpdates(); for (int i = 0; i < 7; ++i) v.editor.AddLine(kTwoRows); v.editor.ReleaseUpdates(); }},
        IndexCase{"TypingInTheMiddle",  [](View& v) { v.editor.MoveCaret({10, 3}, false); v.editor.Type(" more words here"); }},
        IndexCase{"SplittingALine",     [](View& v) { v.editor.MoveCaret({13, 5}, false); v.editor.Type("\n\n"); }},
        IndexCase{"JoiningLinesAcrossGroups", [](View& v) { v.editor.Select({60, 2}, {131, 1}); v.editor.Delete(); }},
        IndexCase{"TypingInALaterGroup", [](View& v) { v.editor.MoveCaret({100, 1}, false); v.editor.Type("\n" + kThreeRows + "\n"); }},
        IndexCase{"JoiningLines",       [](View& v) { v.editor.Select({4, 2}, {19, 1}); v.editor.Delete(); }},
        IndexCase{"EditingTheFirst",    [](View& v) { v.editor.MoveCaret({0, 0}, false); v.editor.Type(kThreeRows + "\n"); }},
        IndexCase{"Narrower",           [](View& v) { v.Resize(6, 4); }},
        IndexCase{"Wider",              [](View& v) { v.Resize(40, 4); }},
        IndexCase{"WiderGlyphs",        [](View& v) { v.editor.AddLine("WWWW"); v.layout().RowCount(); v.surface.wide = 3; v.layout().Remeasure(); }},
        IndexCase{"WithoutWordWrap",    [](View& v) { v.layout().SetWordWrap(false); }},
        IndexCase{"NewText",            [](View& v) { v.editor.SetText(kThreeRows + "\n" + kShort); }}),
    quillon::test::CaseName());
// clang-format on

TEST(RowIndexTest, AlikeLinesCostOneRunAndAppendsCountOnlyTheNewLines) {
  View view;
  view.layout().CountRowsAsTheyCome(true);
  for (int i = 0; i < 1000; ++i) view.editor.AddLine(kTwoRows);
  view.surface.calls = 0;
  EXPECT_EQ(view.layout().RowCount(), 2001) << "1000 lines of two rows and the empty last one";
  EXPECT_EQ(view.surface.calls, 0) << "counted as the lines came";
  EXPECT_EQ(view.layout().RowAtIndex(1500), (RowPlace{750, 0}));
  view.editor.AddLine(kTwoRows);
  EXPECT_LE(view.surface.calls, 3) << "the new line, counted and shown, and the empty last block";
}

// ---- counting again after a change of width or font ----

// A text long enough that a change of width or font leaves its rows stale, in lines of one, two
// and three rows ten glyphs wide, and of one row that a wider 'W' makes three.
constexpr int kLongText = 20 * MemoLayout::kStaleBlocksCountedAtOnce;
const std::string kWide = "WWW WW";

// A third of the text counted again when a change comes in the middle of it.
constexpr int kFrontier = kLongText / 3;

// Fills the view with the long text, its rows counted as they come or lazily, and asks for the
// rows, so that they are all counted; their number.
int64_t FillLongText(View& view, bool asTheyCome) {
  view.layout().CountRowsAsTheyCome(asTheyCome);
  view.editor.HoldUpdates();
  for (int i = 0; i < kLongText; ++i) {
    view.editor.AddLine(i % 3 == 0   ? kShort
                        : i % 5 == 1 ? kTwoRows
                        : i % 7 == 2 ? kWide
                                     : kThreeRows);
  }
  view.editor.ReleaseUpdates();
  return view.layout().RowCount();
}

// Counts the stale rows again to the end, in slices as a backend does; false if they never end.
bool CountStaleRowsToTheEnd(MemoLayout& layout) {
  for (int slice = 0; slice <= kLongText; ++slice) {
    if (!layout.CountStaleRows(100)) return true;
  }
  return false;
}

// Every row index below the count finds a row that its block has.
void ExpectEveryIndexFindsARow(View& view) {
  const int64_t rows = view.layout().RowCount();
  for (int64_t index = 0; index < rows; index += 7) {
    const std::optional<RowPlace> place = view.layout().RowAtIndex(index);
    ASSERT_TRUE(place.has_value()) << index;
    ASSERT_LT(place->block, view.editor.Lines().BlockCount()) << index;
    ASSERT_GE(place->row, 0) << index;
    ASSERT_LT(place->row, view.layout().RowsOf(place->block)) << index;
  }
}

struct RewrapCase {
  std::string name;
  void (*rewrap)(View&);
  void (*before)(View&) = [](View&) {};  // what happens to the view first
};
void PrintTo(const RewrapCase& c, std::ostream* os) { *os << c.name; }

class StaleRowsTest : public ::testing::TestWithParam<RewrapCase> {};

// The questions after the change are answered from the stale counts, measuring what is in sight
// only; counted again, the index is the one counted afresh.
TEST_P(StaleRowsTest, NoQuestionWalksTheTextAndTheRowsEndCountedAfresh) {
  for (const bool asTheyCome : {false, true}) {
    SCOPED_TRACE(asTheyCome ? "counted as they come" : "lazily");
    View view(10, 4);
    const int64_t before = FillLongText(view, asTheyCome);
    GetParam().before(view);
    view.surface.calls = 0;
    view.observer.staleRowsLeft = 0;
    GetParam().rewrap(view);
    EXPECT_TRUE(view.layout().HasStaleRows());
    EXPECT_EQ(view.observer.staleRowsLeft, 1) << "the backend is told to count them";
    EXPECT_EQ(view.layout().RowCount(), before) << "the counts of the first width, stale";
    const int last = view.editor.Lines().BlockCount() - 1;
    EXPECT_GT(view.layout().RowIndexOf(last), 0);
    ASSERT_TRUE(view.layout().RowAtIndex(before - 1).has_value());
    EXPECT_EQ(view.layout().RowAtIndex(before - 1)->block, last);
    EXPECT_TRUE(view.layout().RowAtIndex(before / 2).has_value());
    view.layout().RowsInSight(Selection{});
    EXPECT_LE(view.surface.calls, 2 * 4) << "the blocks in sight and those asked about";
    ExpectEveryIndexFindsARow(view);

    ASSERT_TRUE(CountStaleRowsToTheEnd(view.layout()));
    EXPECT_FALSE(view.layout().HasStaleRows());
    view.ExpectTheIndexCountedAfresh("counted again");
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Changes, StaleRowsTest,
    ::testing::Values(
        RewrapCase{"Narrower",    [](View& v) { v.Resize(6, 4); }},
        RewrapCase{"Wider",       [](View& v) { v.Resize(40, 4); }},
        RewrapCase{"WiderGlyphs", [](View& v) { v.surface.wide = 3; v.layout().Remeasure(); }},
        RewrapCase{"WiderWhileCountingNarrower", [](View& v) { v.Resize(40, 4); },
                   [](View& v) { v.Resize(6, 4); v.layout().CountStaleRows(kFrontier); }}),
    quillon::test::CaseName());
// clang-format on

class ChangeWhileStaleTest : public ::testing::TestWithParam<IndexCase> {};

// Before the frontier the answers are exact; every row index finds a row before and after the
// change; once counted again, the index is the one counted afresh.
TEST_P(ChangeWhileStaleTest, KeepsTheIndexConsistent) {
  for (const bool asTheyCome : {false, true}) {
    SCOPED_TRACE(asTheyCome ? "counted as they come" : "lazily");
    View view(10, 4);
    FillLongText(view, asTheyCome);
    view.Resize(6, 4);
    ASSERT_TRUE(view.layout().CountStaleRows(kFrontier));
    const std::vector<int64_t> afresh = view.RowsCountedAfresh();
    for (int block = 0; block <= kFrontier; block += 5) {
      EXPECT_EQ(view.layout().RowIndexOf(block), afresh[block]) << block;
    }
    ExpectEveryIndexFindsARow(view);

    GetParam().change(view);
    view.layout().RowCount();
    ExpectEveryIndexFindsARow(view);
    ASSERT_TRUE(CountStaleRowsToTheEnd(view.layout()));
    view.ExpectTheIndexCountedAfresh("counted again");
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeWhileStaleTest,
    ::testing::Values(
        IndexCase{"Nothing",                   [](View&) {}},
        IndexCase{"Appends",                   [](View& v) { for (int i = 0; i < 7; ++i) v.editor.AddLine(i % 2 ? kThreeRows : kShort); }},
        IndexCase{"AppendsInAHold",            [](View& v) { v.editor.HoldUpdates(); for (int i = 0; i < 70; ++i) v.editor.AddLine(kTwoRows); v.editor.ReleaseUpdates(); }},
        IndexCase{"TypingBeforeTheFrontier",   [](View& v) { v.editor.MoveCaret({10, 3}, false); v.editor.Type(" more words here"); }},
        IndexCase{"SplittingBeforeTheFrontier", [](View& v) { v.editor.MoveCaret({kFrontier - 1, 5}, false); v.editor.Type("\n" + kThreeRows + "\n\n"); }},
        IndexCase{"JoiningBeforeTheFrontier",  [](View& v) { v.editor.Select({4, 2}, {kFrontier, 0}); v.editor.Delete(); }},
        IndexCase{"JoiningAcrossTheFrontier",  [](View& v) { v.editor.Select({kFrontier - 60, 2}, {kFrontier + 131, 1}); v.editor.Delete(); }},
        IndexCase{"SplittingAtTheFrontier",    [](View& v) { v.editor.MoveCaret({kFrontier, 1}, false); v.editor.Type("\n\n"); }},
        IndexCase{"TypingAfterTheFrontier",    [](View& v) { v.editor.MoveCaret({kLongText - 100, 1}, false); v.editor.Type("\n" + kThreeRows + "\n"); }},
        IndexCase{"JoiningAfterTheFrontier",   [](View& v) { v.editor.Select({kFrontier + 60, 2}, {kLongText - 7, 1}); v.editor.Delete(); }},
        IndexCase{"ASecondResize",             [](View& v) { v.Resize(40, 4); }},
        IndexCase{"ASecondResizeCountedInPart", [](View& v) { v.Resize(40, 4); v.layout().CountStaleRows(kFrontier / 2); v.Resize(8, 4); }},
        IndexCase{"AFontChange",               [](View& v) { v.surface.wide = 3; v.layout().Remeasure(); }},
        IndexCase{"WithoutWordWrap",           [](View& v) { v.layout().SetWordWrap(false); }},
        IndexCase{"WordWrapOffAndOn",          [](View& v) { v.layout().SetWordWrap(false); v.layout().SetWordWrap(true); }},
        IndexCase{"NewText",                   [](View& v) { v.editor.SetText(kThreeRows + "\n" + kShort); }},
        IndexCase{"Cleared",                   [](View& v) { v.editor.SetText(""); }}),
    quillon::test::CaseName());
// clang-format on

// ---- points and places ----

TEST(MemoLayoutPointTest, PlacesAndPointsAgreeBothWays) {
  View view(10, 4);
  view.editor.SetText(kTwoRows + "\nxy");
  // Rows: "aaaa " at y 1, "bbbb cccc" at y 17, "xy" at y 33.
  struct Case {
    ViewPlace place;
    ViewPoint point;
  };
  for (const Case& c : {Case{{0, 0}, {2, 1}}, Case{{0, 3}, {32, 1}}, Case{{0, 5}, {2, 17}},
                        Case{{0, 7}, {22, 17}}, Case{{1, 2}, {22, 33}}}) {
    EXPECT_EQ(view.layout().PointOf(c.place), c.point);
    EXPECT_EQ(view.layout().PointAnywhere(c.place), c.point);
    EXPECT_EQ(view.layout().PlaceAt(c.point), c.place);
    EXPECT_EQ(view.layout().PlaceAt({c.point.x + kGlyph / 2 - 1, c.point.y + 5}), c.place)
        << "nearer to it than to the next";
  }
  EXPECT_EQ(view.layout().CharacterAt({2 + 3 * kGlyph + kGlyph - 1, 1}), (ViewPlace{0, 3}))
      << "a pixel belongs to the cell that holds it";
  EXPECT_EQ(view.layout().PlaceAt({500, 200}), (ViewPlace{1, 2})) << "below the last row";
}

// The mouse's gestures as both surfaces hand them on: a click, a Shift+click, a double-click
// and a drag that scrolls a row past either edge of the view.
TEST(MemoLayoutPointTest, TheMouseClicksSelectsWordsAndDragsPastTheEdges) {
  View view(10, 2);  // rows' tops at y 1 and 17; the view is 33 high
  view.editor.SetText("ab cd\n1\n2\n3\n4");
  view.editor.Click({2 + 4 * kGlyph, 1}, false);
  EXPECT_EQ(view.editor.Caret(), (ViewPlace{0, 4}));
  view.editor.Click({2 + 1 * kGlyph, 17}, true);
  EXPECT_EQ(view.editor.Anchor(), (ViewPlace{0, 4}));
  EXPECT_EQ(view.editor.Caret(), (ViewPlace{1, 1}));
  view.editor.DoubleClick({2 + 1 * kGlyph, 1});
  EXPECT_EQ(view.editor.SelectedText(), "ab");

  struct Step {
    ViewPoint point;
    RowPlace top;
    ViewPlace caret;
  };
  // Past an edge the view scrolls a row, and the caret goes to the place under the point, which
  // is shown: below the view that is the row after the last in sight.
  const Step drag[] = {
      {{2 + kGlyph, 20}, {0, 0}, {1, 1}},  // inside: no scroll
      {{2, 33}, {2, 0}, {3, 0}},           // the first pixel below the view
      {{2, 40}, {3, 0}, {4, 0}},           // the last row in sight stays at the bottom
      {{2, -1}, {2, 0}, {2, 0}},           // above the view: the top row
  };
  for (const Step& step : drag) {
    view.editor.DragTo(step.point);
    EXPECT_EQ(view.layout().Top(), step.top) << step.point.y;
    EXPECT_EQ(view.editor.Caret(), step.caret) << step.point.y;
    EXPECT_EQ(view.editor.Anchor(), (ViewPlace{0, 0})) << "a drag extends the selection";
  }
}

TEST(MemoLayoutPointTest, APlaceOutOfSightHasNoPointButOneCountedByRows) {
  View view(10, 2);
  for (int i = 0; i < 10; ++i) view.editor.AddLine(kTwoRows);
  view.layout().ScrollTo(4, 0);
  EXPECT_FALSE(view.layout().PointOf({1, 0}).has_value());
  EXPECT_FALSE(view.layout().PointOf({9, 0}).has_value());
  EXPECT_EQ(view.layout().PointAnywhere({1, 0}).y, 1 - 6 * kMetrics.rowHeight);
  EXPECT_EQ(view.layout().PointAnywhere({9, 10}).y, 1 + 11 * kMetrics.rowHeight);
}

// ---- the rows in sight ----

TEST(MemoLayoutSightTest, RowsInSightCarryTheSelectedRuns) {
  View view(10, 3);
  view.editor.SetText(kTwoRows + "\nxy\nlast");
  const Selection selection{{1, 1}, {0, 12}};  // from the caret back to the anchor
  const std::vector<RowInSight> rows = view.layout().RowsInSight(selection);
  ASSERT_EQ(rows.size(), 3u) << "the rows whose top is in the view";
  struct Expected {
    RowPlace row;
    int start, end, from, to, y;
  };
  const Expected expected[] = {
      {{0, 0}, 0, 5, 5, 5, 1}, {{0, 1}, 5, 14, 12, 14, 17}, {{1, 0}, 0, 2, 0, 1, 33}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].row, expected[i].row) << i;
    EXPECT_EQ(rows[i].start, expected[i].start) << i;
    EXPECT_EQ(rows[i].end, expected[i].end) << i;
    EXPECT_EQ(rows[i].selectedFrom, expected[i].from) << i;
    EXPECT_EQ(rows[i].selectedTo, expected[i].to) << i;
    EXPECT_EQ(rows[i].y, expected[i].y) << i;
    EXPECT_EQ(rows[i].x, kMetrics.sideMargin) << i;
  }
}

TEST(MemoLayoutSightTest, TheMeasuresKeptAreThoseInSight) {
  View view(10, 3);
  for (int i = 0; i < 2000; ++i) view.editor.AddLine(kShort);
  view.layout().RowCount();
  for (int top = 0; top < 2000; top += 50) {
    view.layout().ScrollTo(top, 0);
    view.layout().RowsInSight(Selection{});
  }
  view.surface.calls = 0;
  view.layout().RowsInSight(Selection{});
  EXPECT_EQ(view.surface.calls, 0) << "the rows in sight are kept";
  view.layout().ScrollTo(0, 0);
  view.layout().RowsInSight(Selection{});
  EXPECT_EQ(view.surface.calls, 3) << "what went out of sight was not kept";
}

// ---- scrolling ----

TEST(MemoLayoutScrollTest, WheelFractionsAddUpToNotches) {
  View view(10, 3);
  for (int i = 0; i < 40; ++i) view.editor.AddLine(kShort);
  view.layout().ScrollTo(20, 0);
  struct Turn {
    int delta;
    int top;
  };
  // 3 rows a notch; down is negative.
  for (const Turn turn : {Turn{-40, 20}, Turn{-40, 20}, Turn{-40, 23}, Turn{120, 20}, Turn{60, 20},
                          Turn{-30, 20}, Turn{90, 17}, Turn{-240, 23}}) {
    view.layout().Wheel(turn.delta, 3);
    EXPECT_EQ(view.layout().Top().block, turn.top) << "after " << turn.delta;
  }
}

// The last row is in sight when it is among a page of rows from the top: a block that wraps
// counts each of its rows. Showing it moves the view the least, and not at all when it is in
// sight; the horizontal shift stays.
TEST(MemoLayoutScrollTest, TheLastRowInSightAndShowingIt) {
  View view(10, 3);
  view.editor.SetText("abc\nabc\n" + kTwoRows);
  EXPECT_FALSE(view.layout().LastRowInSight()) << "rows 0, 1 and the first of block 2";
  view.layout().ShowLastRow();
  EXPECT_EQ(view.layout().Top(), (RowPlace{1, 0}));
  EXPECT_TRUE(view.layout().LastRowInSight());
  view.layout().ShowLastRow();
  EXPECT_EQ(view.layout().Top(), (RowPlace{1, 0}));
  view.layout().ScrollRows(-1);
  EXPECT_FALSE(view.layout().LastRowInSight());
  view.editor.SetText("abc");
  EXPECT_TRUE(view.layout().LastRowInSight()) << "a text shorter than the page";
  view.layout().SetWordWrap(false);
  view.editor.SetText(std::string(40, 'x') + "\n" + std::string(40, 'y') + "\n\n\n");
  view.layout().RowsInSight(Selection{});  // measures the widest rows, which the shift reaches
  view.layout().ScrollToBars(0, 150);
  ASSERT_EQ(view.layout().Shift(), 150);
  view.layout().ShowLastRow();
  EXPECT_EQ(view.layout().Top(), (RowPlace{2, 0}));
  EXPECT_EQ(view.layout().Shift(), 150);
}

TEST(MemoLayoutScrollTest, TheTopRowStaysAcrossAppendsWhileTheViewIsScrolledBack) {
  View view(10, 3);
  for (int i = 0; i < 20; ++i) view.editor.AddLine(kTwoRows);
  view.layout().ScrollTo(5, 0);
  view.layout().ScrollRows(1);
  const RowPlace top = view.layout().Top();
  EXPECT_EQ(top, (RowPlace{5, 1}));
  const int64_t topIndex = view.layout().RowIndexOf(top.block) + top.row;
  view.layout().CountRowsAsTheyCome(true);
  view.editor.HoldUpdates();
  for (int i = 0; i < 5; ++i) view.editor.AddLine(kThreeRows);
  EXPECT_EQ(view.layout().Top(), top);
  EXPECT_EQ(view.layout().RowIndexOf(top.block) + top.row, topIndex);
  view.editor.ReleaseUpdates();
  EXPECT_EQ(view.layout().Top(), top) << "the view does not follow from above the end";
  EXPECT_EQ(view.editor.Caret(), (ViewPlace{25, 0})) << "a caret never placed goes to the end";
}

// ---- the scroll bars ----

// Blocks of 1, 2, 3, 1 and 2 rows: 9 rows, and the lowest top is row 2 of block 2, from where
// the last 4 rows are in sight.
TEST(MemoScrollBarTest, TheVerticalBarCountsRowsWhereTheyAreCountedAndBlocksOtherwise) {
  struct Step {
    const char* name;
    void (*move)(MemoLayout&);
    RowPlace top;
    int position;
  };
  struct Case {
    const char* name;
    bool countsRows;
    int count;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"rows",
       true,
       9,
       {{"dragged to row 3", [](MemoLayout& l) { l.ScrollToBars(3, 0); }, {2, 0}, 3},
        {"to the end", [](MemoLayout& l) { l.ScrollBarStep(true, ScrollStep::End, 1); }, {2, 2}, 5},
        {"a row back",
         [](MemoLayout& l) { l.ScrollBarStep(true, ScrollStep::LineBack, 1); },
         {2, 1},
         4},
        {"a page back",
         [](MemoLayout& l) { l.ScrollBarStep(true, ScrollStep::PageBack, 1); },
         {0, 0},
         0},
        {"a page on",
         [](MemoLayout& l) { l.ScrollBarStep(true, ScrollStep::PageForward, 1); },
         {2, 1},
         4},
        {"dragged past the end", [](MemoLayout& l) { l.ScrollToBars(99, 0); }, {2, 2}, 5},
        {"to the start",
         [](MemoLayout& l) { l.ScrollBarStep(true, ScrollStep::Start, 1); },
         {0, 0},
         0}}},
      {"blocks",
       false,
       5,
       {{"dragged to block 1", [](MemoLayout& l) { l.ScrollToBars(1, 0); }, {1, 0}, 1},
        {"dragged to block 3", [](MemoLayout& l) { l.ScrollToBars(3, 0); }, {2, 2}, 2},
        {"a row back",
         [](MemoLayout& l) { l.ScrollBarStep(true, ScrollStep::LineBack, 1); },
         {2, 1},
         2},
        {"to the end",
         [](MemoLayout& l) { l.ScrollBarStep(true, ScrollStep::End, 1); },
         {2, 2},
         2}}},
  };
  for (const Case& c : cases) {
    View view(10, 4);
    view.layout().CountRowsAsTheyCome(c.countsRows);
    view.editor.SetText(kShort + "\n" + kTwoRows + "\n" + kThreeRows + "\n" + kShort + "\n" +
                        kTwoRows);
    EXPECT_EQ(view.layout().VerticalBar(), (ScrollBarRange{c.count, 4, 0})) << c.name;
    for (const Step& step : c.steps) {
      step.move(view.layout());
      EXPECT_EQ(view.layout().Top(), step.top) << c.name << ": " << step.name;
      EXPECT_EQ(view.layout().VerticalBar(), (ScrollBarRange{c.count, 4, step.position}))
          << c.name << ": " << step.name;
    }
  }
}

TEST(MemoScrollBarTest, TheHorizontalBarCountsThePixelsOfTheWidestBlockWithoutWrap) {
  View view(10, 4);
  view.editor.SetText(kShort + "\n" + kThreeRows);
  EXPECT_EQ(view.layout().HorizontalBar(), (ScrollBarRange{0, 100, 0}));
  view.layout().ScrollBarStep(false, ScrollStep::PageForward, 7);
  EXPECT_EQ(view.layout().Shift(), 0) << "wrapped text has nothing to the right";

  view.layout().SetWordWrap(false);
  view.layout().Measure(1);  // 19 glyphs
  EXPECT_EQ(view.layout().HorizontalBar(), (ScrollBarRange{190, 100, 0}));
  struct Step {
    ScrollStep step;
    int shift;
  };
  for (const Step& step : {Step{ScrollStep::LineForward, 7}, Step{ScrollStep::PageForward, 90},
                           Step{ScrollStep::LineBack, 83}, Step{ScrollStep::Start, 0},
                           Step{ScrollStep::End, 90}, Step{ScrollStep::PageBack, 0}}) {
    view.layout().ScrollBarStep(false, step.step, 7);
    EXPECT_EQ(view.layout().HorizontalBar(), (ScrollBarRange{190, 100, step.shift}));
  }
  view.layout().ScrollToBars(0, 40);
  EXPECT_EQ(view.layout().Shift(), 40);
  view.layout().ScrollToBars(0, 400);
  EXPECT_EQ(view.layout().Shift(), 90);
}

// ---- past INT_MAX characters ----

// A dump line whose pairs stand 255 blanks apart: 8,224 characters kept in 32 bytes and the
// number of its spacing, so that the model passes INT_MAX characters in about ten megabytes.
std::string SparseDumpLine() {
  std::string line;
  for (int pair = 0; pair < 32; ++pair) line += "A5" + std::string(255, ' ');
  return line;
}

TEST(MemoPastIntMaxTest, DrawingScrollingTheCaretTheSelectionCopyAndEraseKeepWorking) {
  View view(100, 10);
  const std::string line = SparseDumpLine();
  const int lines =
      static_cast<int>(int64_t{INT_MAX} / static_cast<int64_t>(line.size() + 1)) + 100;
  view.editor.HoldUpdates();
  for (int i = 0; i < lines; ++i) view.editor.AddLine(line);
  view.editor.ReleaseUpdates();
  const int64_t count = view.editor.CharacterCount();
  ASSERT_EQ(count, int64_t{lines} * static_cast<int64_t>(line.size() + 1));
  ASSERT_GT(count, int64_t{INT_MAX});

  // The append took the caret and the view to the end: the rows drawn are the last ones.
  EXPECT_EQ(view.editor.Caret(), (ViewPlace{lines, 0}));
  EXPECT_EQ(view.editor.OffsetOf(view.editor.Caret()), count);
  const std::vector<RowInSight> rows = view.layout().RowsInSight(view.editor.Selected());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().row, (RowPlace{lines, 0}));
  EXPECT_EQ(rows.front().row.block, lines - 1);

  // Places and offsets agree past INT_MAX.
  for (const ViewPlace place : {ViewPlace{lines - 1, 4000}, ViewPlace{lines / 2, 7}}) {
    EXPECT_EQ(view.editor.PlaceOf(view.editor.OffsetOf(place)), place);
  }

  // Caret moves and a selection across a line break, copied.
  view.editor.Move(vcl::internal::CaretMove::PreviousCharacter, false);
  EXPECT_EQ(view.editor.Caret(), (ViewPlace{lines - 1, static_cast<int>(line.size())}));
  view.editor.Move(vcl::internal::CaretMove::RowStart, false);
  view.editor.Move(vcl::internal::CaretMove::PreviousRow, true);
  view.editor.Select({lines - 2, static_cast<int>(line.size()) - 3}, {lines - 1, 3});
  EXPECT_GT(view.editor.OffsetOf(view.editor.Selected().begin()), int64_t{INT_MAX});
  view.editor.Copy();
  EXPECT_EQ(view.clipboard.text, "   \nA5 ");

  // Scrolling to the top and back down by rows and pages.
  view.layout().ScrollTo(0, 0);
  EXPECT_EQ(view.layout().Top(), (RowPlace{0, 0}));
  EXPECT_EQ(view.layout().RowsInSight(Selection{}).front().row, (RowPlace{0, 0}));
  view.layout().ScrollTo(lines, 0);
  view.layout().ScrollRows(-25);
  const RowPlace top = view.layout().Top();
  EXPECT_LT(top.block, lines);
  view.layout().ScrollRows(1'000'000);
  EXPECT_EQ(view.layout().RowsInSight(Selection{}).back().row, (RowPlace{lines, 0}));

  // Erase data.
  view.editor.SetText("");
  EXPECT_EQ(view.editor.CharacterCount(), 0);
  EXPECT_EQ(view.layout().RowsInSight(Selection{}).size(), 1u);
}

}  // namespace
