#include "MemoAccessible.h"

#include <QTextBoundaryFinder>
#include <algorithm>

#include "MemoView.h"
#include "Peer.h"
#include "internal/ByteText.h"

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

int64_t MemoAccessible::Units(int offset) const {
  return Editor().OffsetOf(Editor().PlaceOfCodePoint(offset));
}

// An end of -1 stands for the end of the text.
QString MemoAccessible::text(int startOffset, int endOffset) const {
  const int64_t end = endOffset < 0 ? Editor().CharacterCount() : Units(endOffset);
  return View()->TextBetween(Units(startOffset), end);
}

// AT-SPI counts in int: a text past INT_MAX characters is read up to there.
int MemoAccessible::characterCount() const { return HeldToInt(Editor().CodePointCount()); }

MemoAccessible::Span MemoAccessible::UnitAt(int offset,
                                            QAccessible::TextBoundaryType boundary) const {
  const MemoView* view = View();
  const int count = characterCount();
  if (boundary == QAccessible::NoBoundary) return {0, count};
  const bool lines =
      boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary;
  // The end of the text holds no character, but it stands on the last line.
  if (offset < 0 || offset > count || (offset == count && !lines)) return {offset, offset};

  // The block is read in UTF-16 units and its spans told in code points. Without characters
  // above the basic plane the two are one, and a line's span needs only the index.
  const ViewPlace place = view->Editor().PlaceOfCodePoint(offset);
  const MemoLines& model = view->Editor().Lines();
  const bool units = model.PairCount() == 0;
  const bool lastBlock = place.block + 1 == model.BlockCount();
  if (lines && units) {
    const int blockStart = offset - place.column;
    return {blockStart,
            HeldToInt(int64_t{blockStart} + model.BlockLength(place.block) + (lastBlock ? 0 : 1))};
  }
  const QString text = view->BlockText(place.block);
  const std::u16string_view text16(reinterpret_cast<const char16_t*>(text.utf16()),
                                   static_cast<size_t>(text.size()));
  const auto codePoints = [&](int column) {
    return units ? column : static_cast<int>(CodePointsBefore(text16, column));
  };
  const int blockStart = offset - codePoints(place.column);
  const int length = static_cast<int>(text.size());
  if (lines) return {blockStart, blockStart + codePoints(length) + (lastBlock ? 0 : 1)};
  if (place.column == length) return {offset, offset + 1};  // the line break
  if (boundary == QAccessible::CharBoundary) return {offset, offset + 1};
  QTextBoundaryFinder finder(boundary == QAccessible::SentenceBoundary
                                 ? QTextBoundaryFinder::Sentence
                                 : QTextBoundaryFinder::Word,
                             text);
  finder.setPosition(place.column);
  int start = finder.isAtBoundary() ? place.column : static_cast<int>(finder.toPreviousBoundary());
  finder.setPosition(place.column);
  int end = static_cast<int>(finder.toNextBoundary());
  if (start < 0) start = 0;
  if (end < 0) end = length;
  return {blockStart + codePoints(start), blockStart + codePoints(end)};
}

QString MemoAccessible::TextOf(Span span, int* startOffset, int* endOffset) const {
  *startOffset = span.start;
  *endOffset = span.end;
  return span.start < span.end ? View()->TextBetween(Units(span.start), Units(span.end))
                               : QString();
}

QString MemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int* startOffset, int* endOffset) const {
  if (offset < 0 || offset > characterCount()) {
    *startOffset = *endOffset = -1;
    return {};
  }
  return TextOf(UnitAt(offset, boundaryType), startOffset, endOffset);
}

QString MemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
  if (offset < 0 || offset > characterCount()) {
    *startOffset = *endOffset = -1;
    return {};
  }
  const Span at = UnitAt(offset, boundaryType);
  if (at.start <= 0) return TextOf({0, 0}, startOffset, endOffset);
  return TextOf(UnitAt(at.start - 1, boundaryType), startOffset, endOffset);
}

QString MemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const {
  const int count = characterCount();
  if (offset < 0 || offset > count) {
    *startOffset = *endOffset = -1;
    return {};
  }
  const Span at = UnitAt(offset, boundaryType);
  if (at.end >= count || at.end == at.start) return TextOf({count, count}, startOffset, endOffset);
  return TextOf(UnitAt(at.end, boundaryType), startOffset, endOffset);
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

QRect MemoAccessible::characterRect(int offset) const {
  if (offset < 0 || offset > characterCount()) return {};
  const QRect rect = View()->CharacterRect(Editor().PlaceOfCodePoint(offset));
  if (rect.isEmpty()) return {};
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
