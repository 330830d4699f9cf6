#include "MemoAccessible.h"

#include <algorithm>

#include "Boundaries.h"
#include "MemoView.h"
#include "Peer.h"
#include "internal/TextUnits.h"

namespace vcl::internal {

MemoAccessible::MemoAccessible(MemoView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

MemoView* MemoAccessible::View() const { return static_cast<MemoView*>(widget()); }

MemoEditor& MemoAccessible::Editor() const { return View()->Editor(); }

void* MemoAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface) {
    return static_cast<QAccessibleEditableTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State MemoAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = true;
  state.multiLine = true;
  state.selectableText = true;
  return state;
}

// The value is left to the Text interface: a view of a million lines would copy all of them
// for every reader that asks.
QString MemoAccessible::text(QAccessible::Text type) const {
  return type == QAccessible::Value ? QString() : QAccessibleWidget::text(type);
}

// ---- the caret and the selection ----

void MemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  const MemoEditor& editor = View()->Editor();
  if (selectionIndex != 0 || !editor.HasSelection()) return;
  *startOffset = HeldToInt(editor.CodePointOffsetOf(editor.Selected().begin()));
  *endOffset = HeldToInt(editor.CodePointOffsetOf(editor.Selected().end()));
}

int MemoAccessible::selectionCount() const { return Editor().Anchor() == Editor().Caret() ? 0 : 1; }

// The view has one selection: adding one replaces it.
void MemoAccessible::addSelection(int startOffset, int endOffset) {
  setSelection(0, startOffset, endOffset);
}

void MemoAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex != 0) return;
  Editor().Select(Editor().Caret(), Editor().Caret());
}

void MemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  Editor().Select(Editor().PlaceOfCodePoint(startOffset), Editor().PlaceOfCodePoint(endOffset));
}

int MemoAccessible::cursorPosition() const {
  return HeldToInt(Editor().CodePointOffsetOf(Editor().Caret()));
}

void MemoAccessible::setCursorPosition(int position) {
  const ViewPlace place = Editor().PlaceOfCodePoint(position);
  Editor().Select(place, place);
}

// ---- the text ----

MemoTextUnits MemoAccessible::Units() const {
  return MemoTextUnits(Editor().Document(), Editor().Layout());
}

int64_t MemoAccessible::Offset16(int offset) const {
  return Editor().OffsetOf(Editor().PlaceOfCodePoint(offset));
}

int MemoAccessible::CodePoints(int64_t offset) const {
  return HeldToInt(Editor().CodePointOffsetOf(Editor().PlaceOf(offset)));
}

// An end of -1 stands for the end of the text.
QString MemoAccessible::text(int startOffset, int endOffset) const {
  const int64_t end = endOffset < 0 ? Editor().CharacterCount() : Offset16(endOffset);
  return ToQ(Units().Text(Offset16(startOffset), end));
}

// AT-SPI counts in int: a text past INT_MAX characters is read up to there.
int MemoAccessible::characterCount() const { return HeldToInt(Editor().CodePointCount()); }

QString MemoAccessible::UnitText(int offset, QAccessible::TextBoundaryType boundary, UnitSide side,
                                 int* startOffset, int* endOffset) const {
  if (offset < 0 || offset > characterCount()) {
    *startOffset = *endOffset = -1;
    return {};
  }
  const MemoTextUnits units = Units();
  const TextSpan span = units.UnitBeside(UnitOfBoundary(boundary), Offset16(offset), side);
  *startOffset = CodePoints(span.start);
  *endOffset = CodePoints(span.end);
  return QString::fromStdU16String(units.Text16(span.start, span.end));
}

QString MemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int* startOffset, int* endOffset) const {
  return UnitText(offset, boundaryType, UnitSide::At, startOffset, endOffset);
}

QString MemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
  return UnitText(offset, boundaryType, UnitSide::Before, startOffset, endOffset);
}

QString MemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const {
  return UnitText(offset, boundaryType, UnitSide::After, startOffset, endOffset);
}

QString MemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // One run without attributes of its own: the view draws its text in one font and colour.
  if (offset < 0 || offset > characterCount()) {
    *startOffset = *endOffset = -1;
    return {};
  }
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

// ---- where the characters are drawn ----

// The rectangle of the character's span on its row, when the row is in sight; a line break's,
// of no width at its row's end, is told one point wide, so that a reader takes it as a place.
QRect MemoAccessible::characterRect(int offset) const {
  if (offset < 0 || offset > characterCount()) return {};
  // A character above or below the view has no rectangle: asking the layout where it stands is
  // cheaper than asking for the rectangles of the rows in sight.
  const ViewPlace place = Editor().PlaceOfCodePoint(offset);
  if (!Editor().Layout().PointOf(place)) return {};
  const MemoTextUnits units = Units();
  const TextSpan span = units.UnitAt(TextUnit::Character, Editor().OffsetOf(place));
  const std::vector<ViewRect> rectangles = units.Rectangles(span.start, span.end);
  if (rectangles.empty()) return {};
  const ViewRect& cell = rectangles.front();
  const QRect rect(cell.left, cell.top, std::max(1, cell.right - cell.left),
                   cell.bottom - cell.top);
  if (!rect.intersects(View()->viewport()->rect())) return {};
  return rect.translated(View()->viewport()->mapToGlobal(QPoint(0, 0)));
}

int MemoAccessible::offsetAtPoint(const QPoint& point) const {
  const std::optional<ViewPlace> place =
      View()->PlaceAtPoint(View()->viewport()->mapFromGlobal(point));
  return place ? HeldToInt(Editor().CodePointOffsetOf(*place)) : -1;
}

void MemoAccessible::scrollToSubstring(int startIndex, int) {
  Editor().Layout().ShowPlace(Editor().PlaceOfCodePoint(startIndex));
}

// ---- edits: the way typing goes ----

void MemoAccessible::deleteText(int startOffset, int endOffset) {
  replaceText(startOffset, endOffset, QString());
}

void MemoAccessible::insertText(int offset, const QString& text) {
  replaceText(offset, offset, text);
}

void MemoAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  Editor().ReplaceAsTyped(Editor().PlaceOfCodePoint(startOffset),
                          Editor().PlaceOfCodePoint(endOffset), FromQ(text));
}

QAccessibleInterface* MemoAccessibleFactory(const QString&, QObject* object) {
  auto* view = dynamic_cast<MemoView*>(object);
  return view != nullptr ? new MemoAccessible(view) : nullptr;
}

}  // namespace vcl::internal
