// The text units of the data view's core, asked through the core itself: the units' spans and
// boundaries, the caret's word moves and a double-click, over the table every backend's readers
// are asked too (support/TextUnitCases.h).
#include "internal/TextUnits.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/MemoEditor.h"
#include "support/CaseName.h"
#include "support/MemoFakes.h"
#include "support/TextUnitCases.h"

namespace {

using quillon::test::kUnitTexts;
using quillon::test::UnitCase;
using quillon::test::UnitSpan;
using quillon::test::UnitText;
using vcl::internal::CaretMove;
using vcl::internal::MemoEditor;
using vcl::internal::MemoTextUnits;
using vcl::internal::TextSpan;
using vcl::internal::TextUnit;
using vcl::internal::ViewPlace;
using vcl::internal::ViewPoint;

constexpr int kGlyph = 10;

struct Bench {
  explicit Bench(const UnitText& text) {
    measurer.editor = &editor;
    // Rows a glyph high; "abcdefghijkl abcdef" is 19 glyphs; a wide view holds 80.
    editor.Layout().SetMetrics({kGlyph, 0, 0});
    editor.Layout().SetPage((text.narrow ? 19 : 80) * kGlyph, 10);
    editor.SetText(text.text);
  }
  quillon::test::FixedAdvances measurer{kGlyph};
  quillon::test::StringClipboard clipboard;
  quillon::test::SilentObserver observer;
  MemoEditor editor{measurer, clipboard, observer};
  MemoTextUnits units{editor.Document(), editor.Layout()};
};

UnitSpan Span(TextSpan span) { return {static_cast<int>(span.start), static_cast<int>(span.end)}; }

class TextUnitsTest : public ::testing::TestWithParam<UnitText> {};

TEST_P(TextUnitsTest, EachUnitHoldingAnOffsetIsTheTables) {
  const UnitText& text = GetParam();
  Bench bench(text);
  for (const UnitCase& c : text.cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.offset);
    EXPECT_EQ(Span(bench.units.UnitAt(TextUnit::Character, c.offset)), c.character);
    EXPECT_EQ(Span(bench.units.UnitAt(TextUnit::Word, c.offset)), c.word);
    EXPECT_EQ(Span(bench.units.UnitAt(TextUnit::Line, c.offset)), c.line);
    EXPECT_EQ(Span(bench.units.UnitAt(TextUnit::Paragraph, c.offset)), c.paragraph);
    EXPECT_EQ(Span(bench.units.UnitAt(TextUnit::Document, c.offset)),
              (UnitSpan{0, static_cast<int>(bench.units.Length())}));
  }
}

// The boundaries a reader steps by are the units' ends: the next is where the unit holding an
// offset ends, the previous where the unit before it starts.
TEST_P(TextUnitsTest, BoundariesAreTheUnitsEnds) {
  const UnitText& text = GetParam();
  Bench bench(text);
  for (const UnitCase& c : text.cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.offset);
    EXPECT_EQ(bench.units.NextBoundary(TextUnit::Word, c.offset), c.nextWord);
    EXPECT_EQ(bench.units.PreviousBoundary(TextUnit::Word, c.offset), c.previousWord);
    if (c.character.end > c.character.start) {
      EXPECT_EQ(bench.units.NextBoundary(TextUnit::Character, c.offset), c.character.end);
      EXPECT_EQ(bench.units.NextBoundary(TextUnit::Line, c.offset), c.line.end);
      EXPECT_EQ(bench.units.NextBoundary(TextUnit::Paragraph, c.offset), c.paragraph.end);
    }
    if (c.line.start < c.offset) {
      EXPECT_EQ(bench.units.PreviousBoundary(TextUnit::Line, c.offset), c.line.start);
    }
  }
}

TEST_P(TextUnitsTest, TheCaretsWordMovesAndADoubleClickAreTheTables) {
  const UnitText& text = GetParam();
  Bench bench(text);
  MemoEditor& editor = bench.editor;
  for (const UnitCase& c : text.cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.offset);
    const ViewPlace place = editor.PlaceOf(c.offset);
    editor.MoveCaret(place, false);
    editor.Move(CaretMove::NextWord, false);
    EXPECT_EQ(editor.OffsetOf(editor.Caret()), c.nextWord);
    editor.MoveCaret(place, false);
    editor.Move(CaretMove::PreviousWord, false);
    EXPECT_EQ(editor.OffsetOf(editor.Caret()), c.previousWord);

    // Clicked in the middle of the character's cell.
    const ViewPoint point = editor.Layout().PointAnywhere(place);
    editor.DoubleClick({point.x + kGlyph / 2, point.y + 1});
    EXPECT_EQ((UnitSpan{static_cast<int>(editor.OffsetOf(editor.Selected().begin())),
                        static_cast<int>(editor.OffsetOf(editor.Selected().end()))}),
              c.clicked);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextUnitsTest, ::testing::ValuesIn(kUnitTexts),
                         quillon::test::CaseName{});

TEST(TextUnitsTest, TheTextBetweenOffsetsAndTheRectanglesOfARangeRowByRow) {
  Bench bench(kUnitTexts.back());  // "abcdefghijkl abcdefghijkl\nxy", wrapped after the blank
  EXPECT_EQ(bench.units.Text(10, 27), "kl abcdefghijkl\nx");
  EXPECT_EQ(bench.units.Text16(10, 27), u"kl abcdefghijkl\nx");
  EXPECT_EQ(bench.units.Text16(-5, 3), u"abc");
  EXPECT_EQ(bench.units.Text16(26, 99), u"xy");
  // From "k" to "x": three rows, the line break a rectangle of no width at its row's end.
  using vcl::internal::ViewRect;
  const std::vector<ViewRect> expected = {
      {100, 0, 130, kGlyph}, {0, kGlyph, 120, 2 * kGlyph}, {0, 2 * kGlyph, 10, 3 * kGlyph}};
  EXPECT_EQ(bench.units.Rectangles(10, 27), expected);
  EXPECT_EQ(bench.units.Rectangles(25, 26),
            (std::vector<ViewRect>{{120, kGlyph, 120, 2 * kGlyph}}));
  EXPECT_TRUE(bench.units.Rectangles(5, 5).empty());
}

// A reader asks for the unit before, at and after an offset: none beside the text's ends.
TEST(TextUnitsTest, TheUnitsBesideAnOffset) {
  using vcl::internal::UnitSide;
  Bench bench(kUnitTexts[2]);  // "0000: 48 65 6C"
  struct Case {
    int offset;
    UnitSide side;
    UnitSpan word;
  };
  for (const Case& c : {Case{7, UnitSide::Before, {4, 6}}, Case{7, UnitSide::At, {6, 9}},
                        Case{7, UnitSide::After, {9, 12}}, Case{2, UnitSide::Before, {0, 0}},
                        Case{13, UnitSide::After, {14, 14}}, Case{14, UnitSide::After, {14, 14}},
                        Case{14, UnitSide::Before, {12, 14}}}) {
    EXPECT_EQ(Span(bench.units.UnitBeside(TextUnit::Word, c.offset, c.side)), c.word)
        << "at " << c.offset << " side " << static_cast<int>(c.side);
  }
  // A field's one line: its words and characters, and the whole text for every other unit.
  const std::u16string field = u"12 34  56";
  struct FieldCase {
    TextUnit unit;
    int column;
    UnitSide side;
    UnitSpan span;
  };
  for (const FieldCase& c : {FieldCase{TextUnit::Word, 4, UnitSide::At, {3, 7}},
                             FieldCase{TextUnit::Word, 4, UnitSide::Before, {0, 3}},
                             FieldCase{TextUnit::Word, 4, UnitSide::After, {7, 9}},
                             FieldCase{TextUnit::Word, 9, UnitSide::At, {9, 9}},
                             FieldCase{TextUnit::Character, 8, UnitSide::After, {9, 9}},
                             FieldCase{TextUnit::Character, 8, UnitSide::Before, {7, 8}},
                             FieldCase{TextUnit::Line, 4, UnitSide::At, {0, 9}},
                             FieldCase{TextUnit::Paragraph, 9, UnitSide::Before, {0, 0}}}) {
    EXPECT_EQ(Span(vcl::internal::UnitOfLine(field, c.unit, c.column, c.side)), c.span)
        << "at " << c.column << " unit " << static_cast<int>(c.unit);
  }
}

// A page is as many lines (rows) as the view shows, counted from the line at its top.
TEST(TextUnitsTest, PagesAreCountedInRowsFromTheTopOfTheView) {
  Bench bench(kUnitTexts.back());
  bench.editor.SetText(std::string(10, 'x') + "\n" + kUnitTexts.back().text + "\nend");
  bench.editor.Layout().SetPage(19 * kGlyph, 2);
  // Rows: 0 "xxxxxxxxxx" 11, 1 "abcdefghijkl " 24, 2 "abcdefghijkl" 37, 3 "xy" 40, 4 "end" 43.
  EXPECT_EQ(Span(bench.units.UnitAt(TextUnit::Page, 0)), (UnitSpan{0, 24}));
  EXPECT_EQ(Span(bench.units.UnitAt(TextUnit::Page, 30)), (UnitSpan{24, 40}));
  EXPECT_EQ(Span(bench.units.UnitAt(TextUnit::Page, 42)), (UnitSpan{40, 43}));
  bench.editor.Layout().ScrollRows(1);
  EXPECT_EQ(Span(bench.units.UnitAt(TextUnit::Page, 0)), (UnitSpan{0, 11}));
  EXPECT_EQ(Span(bench.units.UnitAt(TextUnit::Page, 11)), (UnitSpan{11, 37}));
  EXPECT_EQ(bench.units.LineCount(), 5);
  EXPECT_EQ(bench.units.LineOf(24), 2);
  EXPECT_EQ(Span(bench.units.LineSpan(2)), (UnitSpan{24, 37}));
}

}  // namespace
