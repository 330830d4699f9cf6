#include "EditAccessible.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextLayout>
#include <algorithm>

#include "Boundaries.h"
#include "internal/ByteText.h"
#include "internal/TextUnits.h"

namespace vcl::internal {

namespace {

// Wider than any field's text: the layout below is one line, never broken.
constexpr qreal kUnboundedWidth = 1 << 24;

// The field's text laid out as the field lays it out: one line in the field's font.
class OneLine {
 public:
  OneLine(const QString& text, const QFont& font) : layout_(text, font) {
    layout_.beginLayout();
    line_ = layout_.createLine();
    if (line_.isValid()) line_.setLineWidth(kUnboundedWidth);
    layout_.endLayout();
  }
  const QTextLine& Line() const { return line_; }

 private:
  QTextLayout layout_;
  QTextLine line_;
};

std::u16string_view Units(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

// Offsets as AT-SPI counts characters, in code points, and as a QString counts them, in UTF-16
// units: a character above the basic plane is one code point and two units. A code point past
// the end stands for the end; a unit inside a pair counts the pair.
int CodePointsOf(const QString& text, int units) {
  return static_cast<int>(CodePointsBefore(Units(text), units));
}

int UnitsOf(const QString& text, int codePoints) {
  return ColumnOfCodePoint(Units(text), codePoints);
}

// The span, found in UTF-16 units, told in code points.
QString SpanText(const QString& shown, TextSpan span, int* startOffset, int* endOffset) {
  const auto start = static_cast<int>(span.start);
  const auto end = static_cast<int>(span.end);
  *startOffset = CodePointsOf(shown, start);
  *endOffset = CodePointsOf(shown, end);
  return shown.mid(start, end - start);
}

int CodePointCount(const QString& shown) {
  return CodePointsOf(shown, static_cast<int>(shown.size()));
}

bool Outside(int offset, int count, int* startOffset, int* endOffset) {
  if (offset >= 0 && offset <= count) return false;
  *startOffset = *endOffset = -1;
  return true;
}

}  // namespace

EditAccessible::EditAccessible(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {}

QLineEdit* EditAccessible::Edit() const { return static_cast<QLineEdit*>(widget()); }

QString EditAccessible::Shown() const {
  const QLineEdit* edit = Edit();
  return edit->echoMode() == QLineEdit::Normal ? edit->text() : edit->displayText();
}

void* EditAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface) {
    return static_cast<QAccessibleEditableTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State EditAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  const QLineEdit* edit = Edit();
  state.readOnly = edit->isReadOnly();
  state.editable = !edit->isReadOnly();
  state.passwordEdit = edit->echoMode() != QLineEdit::Normal;
  state.selectableText = true;
  return state;
}

QString EditAccessible::text(QAccessible::Text type) const {
  if (type == QAccessible::Value) return Shown();
  const QLabel* label = type == QAccessible::Name ? NamingLabel() : nullptr;
  // A label without a buddy shows an ampersand as itself: its text is the name as it is.
  return label != nullptr ? label->text() : QAccessibleWidget::text(type);
}

// A form's label names the field on its right, on the same row, as a reader sees the form,
// unless the field has a name of its own or a buddy label; a label that is the buddy of another
// widget names that one.
QLabel* EditAccessible::NamingLabel() const {
  const QLineEdit* edit = Edit();
  if (edit->parentWidget() == nullptr || !QAccessibleWidget::text(QAccessible::Name).isEmpty()) {
    return nullptr;
  }
  const QRect field = edit->geometry();
  QLabel* nearest = nullptr;
  for (QObject* sibling : edit->parentWidget()->children()) {
    auto* label = qobject_cast<QLabel*>(sibling);
    if (label == nullptr || label->buddy() != nullptr || label->text().isEmpty()) continue;
    const QRect place = label->geometry();
    const bool sameRow = place.top() <= field.center().y() && field.center().y() <= place.bottom();
    if (!sameRow || place.right() >= field.left()) continue;
    if (nearest == nullptr || place.right() > nearest->geometry().right()) nearest = label;
  }
  return nearest;
}

QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> EditAccessible::relations(
    QAccessible::Relation match) const {
  auto related = QAccessibleWidget::relations(match);
  QLabel* label = (match & QAccessible::Label) ? NamingLabel() : nullptr;
  if (label != nullptr) {
    related.push_back({QAccessible::queryAccessibleInterface(label), QAccessible::Label});
  }
  return related;
}

// ---- the caret and the selection ----

void EditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  const QLineEdit* edit = Edit();
  if (selectionIndex != 0 || !edit->hasSelectedText()) return;
  const QString shown = Shown();
  *startOffset = CodePointsOf(shown, edit->selectionStart());
  *endOffset = CodePointsOf(shown, edit->selectionEnd());
}

int EditAccessible::selectionCount() const { return Edit()->hasSelectedText() ? 1 : 0; }

// The field has one selection: adding one replaces it.
void EditAccessible::addSelection(int startOffset, int endOffset) {
  setSelection(0, startOffset, endOffset);
}

void EditAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) Edit()->deselect();
}

void EditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  const QString shown = Shown();
  const int start = UnitsOf(shown, startOffset);
  Edit()->setSelection(start, UnitsOf(shown, endOffset) - start);
}

int EditAccessible::cursorPosition() const {
  return CodePointsOf(Shown(), Edit()->cursorPosition());
}

void EditAccessible::setCursorPosition(int position) {
  Edit()->setCursorPosition(UnitsOf(Shown(), position));
}

// ---- the text ----

QString EditAccessible::text(int startOffset, int endOffset) const {
  const QString shown = Shown();
  const int count = static_cast<int>(shown.size());
  // An end of -1 stands for the end of the text.
  const int end = endOffset < 0 ? count : UnitsOf(shown, endOffset);
  const int start = std::clamp(UnitsOf(shown, startOffset), 0, end);
  return shown.mid(start, end - start);
}

int EditAccessible::characterCount() const { return CodePointCount(Shown()); }

QString EditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int* startOffset, int* endOffset) const {
  const QString shown = Shown();
  if (Outside(offset, CodePointCount(shown), startOffset, endOffset)) return {};
  return SpanText(
      shown,
      UnitOfLine(Units(shown), UnitOfBoundary(boundaryType), UnitsOf(shown, offset), UnitSide::At),
      startOffset, endOffset);
}

QString EditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
  const QString shown = Shown();
  if (Outside(offset, CodePointCount(shown), startOffset, endOffset)) return {};
  return SpanText(shown,
                  UnitOfLine(Units(shown), UnitOfBoundary(boundaryType), UnitsOf(shown, offset),
                             UnitSide::Before),
                  startOffset, endOffset);
}

QString EditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const {
  const QString shown = Shown();
  if (Outside(offset, CodePointCount(shown), startOffset, endOffset)) return {};
  return SpanText(shown,
                  UnitOfLine(Units(shown), UnitOfBoundary(boundaryType), UnitsOf(shown, offset),
                             UnitSide::After),
                  startOffset, endOffset);
}

// One run without attributes of its own, the whole text: the field draws it in one font and
// colour. A reader takes the end of the last run for the end of the text.
QString EditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  const int count = characterCount();
  if (Outside(offset, count, startOffset, endOffset)) return {};
  *startOffset = 0;
  *endOffset = count;
  return {};
}

// ---- where the characters are drawn ----

// The caret's rectangle is the one place of the text that the field tells; it is centred on
// the caret's x (Qt widens it equally to both sides), which the layout gives for the caret's
// offset. The difference is the text's origin, scrolled or not.
qreal EditAccessible::TextOrigin(const QTextLine& line) const {
  const QLineEdit* edit = Edit();
  const QRectF caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
  return caret.center().x() - line.cursorToX(edit->cursorPosition());
}

QRect EditAccessible::characterRect(int offset) const {
  const QString shown = Shown();
  if (offset < 0 || offset >= CodePointCount(shown)) return {};
  const OneLine layout(shown, Edit()->font());
  const QTextLine& line = layout.Line();
  const qreal origin = TextOrigin(line);
  const int column = UnitsOf(shown, offset);
  const qreal left = origin + line.cursorToX(CharacterStart(Units(shown), column));
  const qreal right = origin + line.cursorToX(CharacterEnd(Units(shown), column));
  const QRectF caret = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
  const QRect local(QPoint(qRound(std::min(left, right)), qRound(caret.top())),
                    QPoint(qRound(std::max(left, right)) - 1, qRound(caret.bottom()) - 1));
  return local.translated(Edit()->mapToGlobal(QPoint(0, 0)));
}

int EditAccessible::offsetAtPoint(const QPoint& point) const {
  const QString shown = Shown();
  const QPoint local = Edit()->mapFromGlobal(point);
  if (!Edit()->rect().contains(local)) return -1;
  const OneLine layout(shown, Edit()->font());
  const QTextLine& line = layout.Line();
  const qreal x = local.x() - TextOrigin(line);
  // The character whose cell holds x; a field's text is short enough to walk.
  for (int offset = 0; offset < shown.size();) {
    const int next = CharacterEnd(Units(shown), offset);
    if (line.cursorToX(offset) <= x && x < line.cursorToX(next)) {
      return CodePointsOf(shown, offset);
    }
    offset = next;
  }
  return -1;
}

// The field scrolls only to show its caret: the caret goes to the end, then to the start.
void EditAccessible::scrollToSubstring(int startIndex, int endIndex) {
  const QString shown = Shown();
  Edit()->setCursorPosition(UnitsOf(shown, endIndex));
  Edit()->setCursorPosition(UnitsOf(shown, startIndex));
}

// ---- edits ----

void EditAccessible::deleteText(int startOffset, int endOffset) {
  replaceText(startOffset, endOffset, QString());
}

void EditAccessible::insertText(int offset, const QString& text) {
  replaceText(offset, offset, text);
}

// The new text is set as the program sets it: the field's undo history and its suggestions are
// for the user's typing.
void EditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  QLineEdit* edit = Edit();
  if (edit->isReadOnly()) return;
  const QString old = edit->text();
  const int count = static_cast<int>(old.size());
  const int end = std::clamp(UnitsOf(old, endOffset), 0, count);
  const int start = std::clamp(UnitsOf(old, startOffset), 0, end);
  edit->setText(QString(old).replace(start, end - start, text));
  edit->setCursorPosition(start + static_cast<int>(text.size()));
}

QAccessibleInterface* EditAccessibleFactory(const QString&, QObject* object) {
  auto* edit = qobject_cast<QLineEdit*>(object);
  return edit != nullptr ? new EditAccessible(edit) : nullptr;
}

}  // namespace vcl::internal
