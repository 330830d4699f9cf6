// The text units of the data view as the user and a screen reader meet them on Linux, over the
// table every backend is asked (support/TextUnitCases.h): Ctrl+Right and Ctrl+Left pressed on
// the real view, a double-click of the mouse on a character's cell, and the boundaries of the
// accessible text interface that Qt hands to its AT-SPI bridge, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QString>
#include <vector>

#include "FormLayout.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "internal/MemoView.h"
#include "internal/Peer.h"
#include "internal/TextUnits.h"
#include "support/CaseName.h"
#include "support/TextUnitCases.h"
#include "support/WaitUntil.h"
#include "testing/ModalScript.h"

namespace quillon {
namespace {

using test::kHangDeadline;
using test::kNarrowWidthText;
using test::UnitCase;
using test::UnitSpan;
using test::UnitText;
using vcl::internal::MemoTextUnits;
using vcl::internal::MemoView;
using vcl::internal::TextSpan;
using vcl::internal::TextUnit;
using vcl::internal::ViewPlace;
using vcl::internal::ViewRect;

class TextUnitsLinuxTest : public ::testing::TestWithParam<UnitText> {
 protected:
  void SetUp() override {
    vcl::CreateControls(form_,
                        {{memo_, "Memo", vcl::ControlKind::Memo, 8, 8, 400, 200, "", 0, true}});
    form_.Show();
    view_ = dynamic_cast<MemoView*>(memo_->Peer().Widget());
    ASSERT_NE(view_, nullptr);
    const UnitText& text = GetParam();
    if (text.narrow) {
      // The text area as wide as the table says, the layout's margins on either side.
      const int wanted =
          QFontMetrics(view_->font()).horizontalAdvance(QString::fromLatin1(kNarrowWidthText)) +
          2 * view_->Layout().Metrics().sideMargin;
      view_->resize(view_->width() + wanted - view_->viewport()->width(), view_->height());
      ASSERT_TRUE(vcl::testing::ServeEventsUntil(
          [&] { return view_->viewport()->width() == wanted; }, kHangDeadline));
    }
    memo_->SetText(text.text);
    ASSERT_TRUE(vcl::testing::ServeEventsUntil([&] { return !view_->Layout().HasStaleRows(); },
                                               kHangDeadline));
  }

  // The view's own offset of a table's offset, and back, as the caret stands.
  ViewPlace PlaceOf(int offset) const { return view_->Editor().PlaceOf(offset); }
  int Caret() const { return static_cast<int>(view_->Editor().OffsetOf(view_->Editor().Caret())); }
  UnitSpan Selected() const {
    return {static_cast<int>(view_->Editor().OffsetOf(view_->Editor().Selected().begin())),
            static_cast<int>(view_->Editor().OffsetOf(view_->Editor().Selected().end()))};
  }

  // The caret put at offset, then the key pressed and released with Ctrl held.
  int CtrlKeyFrom(int offset, Qt::Key key) {
    view_->Editor().Select(PlaceOf(offset), PlaceOf(offset));
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(view_, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
    QApplication::sendEvent(view_, &release);
    return Caret();
  }

  // The middle of the cell of the character at offset, as the layout places it; a line break's
  // cell has no width, and the end of the text none at all: a little right of where they stand.
  QPoint MiddleOf(int offset) const {
    const MemoTextUnits units(view_->Editor().Document(), view_->Layout());
    const TextSpan character = units.UnitAt(TextUnit::Character, offset);
    const int height = view_->Layout().Metrics().rowHeight;
    if (character.start == character.end) {
      const vcl::internal::ViewPoint point = view_->Layout().PointAnywhere(PlaceOf(offset));
      return {point.x + 2, point.y + height / 2};
    }
    const std::vector<ViewRect> cells = units.Rectangles(character.start, character.end);
    if (cells.empty()) return {-1, -1};
    const ViewRect& cell = cells.front();
    return {cell.left == cell.right ? cell.left + 2 : (cell.left + cell.right) / 2,
            (cell.top + cell.bottom) / 2};
  }

  // A double-click as the window system delivers one: a press, a release, the double-click
  // and a release, at one point of the viewport.
  UnitSpan DoubleClickAt(QPoint point) {
    view_->Editor().Select(PlaceOf(0), PlaceOf(0));
    QWidget* viewport = view_->viewport();
    const QPointF local(point);
    const QPointF global(viewport->mapToGlobal(point));
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
      QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    return Selected();
  }

  // A span of the accessible text's boundary at offset, told back in the table's UTF-16 offsets.
  UnitSpan Told(int offset, QAccessible::TextBoundaryType boundary) const {
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(view_)->textInterface();
    int start = -1;
    int end = -1;
    text->textAtOffset(CodePoint(offset), boundary, &start, &end);
    return {start, end};
  }
  UnitSpan InCodePoints(UnitSpan span) const {
    return {CodePoint(span.start), CodePoint(span.end)};
  }
  int CodePoint(int offset) const {
    const std::vector<int>& codePoints = GetParam().codePoints;
    return codePoints.empty() ? offset : codePoints.at(static_cast<size_t>(offset));
  }

  TForm form_{nullptr};
  TMemo* memo_ = nullptr;
  MemoView* view_ = nullptr;
};

TEST_P(TextUnitsLinuxTest, TheNarrowViewWrapsTheLongLineAfterItsFirstWord) {
  const UnitText& text = GetParam();
  const MemoTextUnits units(view_->Editor().Document(), view_->Layout());
  if (text.narrow) {
    EXPECT_EQ(view_->Layout().RowCount(), 3);
    EXPECT_EQ(units.LineSpan(0), (TextSpan{0, 13}));
    EXPECT_EQ(units.LineSpan(1), (TextSpan{13, 26}));
  } else {
    EXPECT_EQ(view_->Layout().RowCount(), view_->Editor().Lines().BlockCount());
  }
}

TEST_P(TextUnitsLinuxTest, CtrlRightAndCtrlLeftGoToTheTablesWordStarts) {
  const UnitText& text = GetParam();
  ASSERT_EQ(view_->Layout().RowCount(), text.narrow ? 3 : view_->Editor().Lines().BlockCount());
  for (const UnitCase& c : text.cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.offset);
    EXPECT_EQ(CtrlKeyFrom(c.offset, Qt::Key_Right), c.nextWord);
    EXPECT_EQ(CtrlKeyFrom(c.offset, Qt::Key_Left), c.previousWord);
  }
}

TEST_P(TextUnitsLinuxTest, ADoubleClickOnACharacterSelectsTheTablesSpan) {
  const UnitText& text = GetParam();
  ASSERT_EQ(view_->Layout().RowCount(), text.narrow ? 3 : view_->Editor().Lines().BlockCount());
  for (const UnitCase& c : text.cases) {
    SCOPED_TRACE(testing::Message() << "on " << c.offset);
    const QPoint point = MiddleOf(c.offset);
    ASSERT_TRUE(view_->viewport()->rect().contains(point)) << point.x() << "," << point.y();
    EXPECT_EQ(DoubleClickAt(point), c.clicked);
  }
}

TEST_P(TextUnitsLinuxTest, TheAccessibleBoundariesAreTheTablesUnitsInCodePoints) {
  const UnitText& text = GetParam();
  ASSERT_EQ(view_->Layout().RowCount(), text.narrow ? 3 : view_->Editor().Lines().BlockCount());
  for (const UnitCase& c : text.cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.offset);
    EXPECT_EQ(Told(c.offset, QAccessible::CharBoundary), InCodePoints(c.character));
    EXPECT_EQ(Told(c.offset, QAccessible::WordBoundary), InCodePoints(c.word));
    EXPECT_EQ(Told(c.offset, QAccessible::LineBoundary), InCodePoints(c.line));
    EXPECT_EQ(Told(c.offset, QAccessible::ParagraphBoundary), InCodePoints(c.paragraph));
    EXPECT_EQ(Told(c.offset, QAccessible::SentenceBoundary), InCodePoints(c.paragraph));
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextUnitsLinuxTest, ::testing::ValuesIn(test::kUnitTexts),
                         test::CaseName());

}  // namespace
}  // namespace quillon
