#include "MemoView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLine>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "MemoAccessible.h"
#include "Peer.h"
#include "internal/ByteText.h"

namespace vcl::internal {
namespace {

constexpr int kTopMargin = 1;
constexpr int kSideMargin = 4;
// The most characters one accessibility event carries: a larger change is told in parts, so
// that no message to the accessibility bus grows past what the bus takes.
constexpr int kLongestAnnouncedText = 1 << 20;

// Rows that the editor broke are laid out by their number of characters, never by the width,
// so that the layout's rows are the editor's.
constexpr qreal kUnboundedWidth = 1 << 24;

}  // namespace

MemoView::MemoView() : editor_(*this, *this, *this) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  rowHeight_ = std::max(1, QFontMetrics(font()).height());
  SyncPage();
}

MemoView::~MemoView() = default;

void MemoView::SetText(const std::string& text) {
  preedit_.clear();
  editor_.SetText(text);
}

QString MemoView::BlockText(int block) const {
  std::string scratch;
  return ToQ(editor_.Lines().BlockView(block, scratch));
}

QString MemoView::TextBetween(int start, int end) const {
  return ToQ(editor_.TextBetween(start, end));
}

QString MemoView::SelectedText() const { return ToQ(editor_.SelectedText()); }

// ---- what the editor asks of the view, and what it tells it ----

QTextLine MemoView::MeasuringLine(int block, std::unique_ptr<QTextLayout>& probe) {
  Layout& entry = layouts_[block];
  if (!entry.layout) {
    entry.layout = LayOutOnOneLine(block);
    entry.rowsApplied = false;
  }
  const QTextLayout* layout = entry.layout.get();
  // A layout in rows, or one with the input method's text, measures another text: the block is
  // laid out on one line of its own for the question.
  if (layout->lineCount() != 1 || layout->preeditAreaPosition() >= 0) {
    probe = LayOutOnOneLine(block);
    layout = probe.get();
  }
  return layout->lineAt(0);
}

int MemoView::Width(int block, int from, int to) {
  std::unique_ptr<QTextLayout> probe;
  const QTextLine line = MeasuringLine(block, probe);
  // The whole line, as the editor asks first of every block: its width is known already.
  if (from == 0 && to == line.textLength()) return qRound(line.naturalTextWidth());
  return qRound(line.cursorToX(to) - line.cursorToX(from));
}

// The place nearest the edge, moved by the few columns that make it the last that fits.
int MemoView::Fit(int block, int from, int to, int width) {
  std::unique_ptr<QTextLayout> probe;
  const QTextLine line = MeasuringLine(block, probe);
  const qreal left = line.cursorToX(from);
  const auto fits = [&](int column) { return qRound(line.cursorToX(column) - left) <= width; };
  int column = std::clamp(line.xToCursor(left + width), from, to);
  while (column > from && !fits(column)) --column;
  while (column < to && fits(column + 1)) ++column;
  return column;
}

std::string MemoView::ClipboardText() const { return FromQ(QApplication::clipboard()->text()); }

void MemoView::SetClipboardText(const std::string& text) {
  QApplication::clipboard()->setText(ToQ(text));
}

void MemoView::Removing(int start, int end) {
  if (!QAccessible::isActive()) return;
  // From the end backwards, so that each part's offsets hold when it is read.
  for (int partEnd = end; partEnd > start;) {
    const int partStart = std::max(start, partEnd - kLongestAnnouncedText);
    QAccessibleTextRemoveEvent event(this, partStart, TextBetween(partStart, partEnd));
    QAccessible::updateAccessibility(&event);
    partEnd = partStart;
  }
}

void MemoView::Inserted(int start, int end) {
  if (!QAccessible::isActive()) return;
  for (int partStart = start; partStart < end;) {
    const int partEnd = std::min(end, partStart + kLongestAnnouncedText);
    QAccessibleTextInsertEvent event(this, partStart, TextBetween(partStart, partEnd));
    QAccessible::updateAccessibility(&event);
    partStart = partEnd;
  }
}

void MemoView::RowsForgotten(int first, int end) {
  if (end == first + 1) {
    layouts_.erase(first);
    return;
  }
  std::erase_if(layouts_, [&](const auto& entry) {
    return entry.first >= first && (end == kToTheEnd || entry.first < end);
  });
}

void MemoView::CaretMoved(ViewPlace previous, bool hadSelection) {
  const ViewPlace caret = editor_.Caret();
  // The text being composed moves with the caret.
  if (!preedit_.isEmpty() && previous.block != caret.block) {
    layouts_.erase(previous.block);
    layouts_.erase(caret.block);
  }
  RestartBlink();
  AnnounceCaret();
  if (QAccessible::isActive() && (hadSelection || editor_.HasSelection())) {
    const int anchor = editor_.OffsetOf(editor_.Anchor());
    const int at = editor_.OffsetOf(caret);
    QAccessibleTextSelectionEvent event(this, std::min(anchor, at), std::max(anchor, at));
    QAccessible::updateAccessibility(&event);
  }
}

void MemoView::ViewMoved() {
  // Layouts out of sight are not kept.
  KeepLayoutsOf(editor_.Top().block, editor_.Top().block + RowsInSight() + 1);
  SyncScrollBars();
  viewport()->update();
}

// ---- layout ----

int MemoView::TextWidth() const { return std::max(1, viewport()->width() - 2 * kSideMargin); }

int MemoView::RowsInSight() const {
  return std::max(1, (viewport()->height() - kTopMargin) / rowHeight_);
}

void MemoView::SyncPage() { editor_.SetPage(TextWidth(), RowsInSight()); }

std::unique_ptr<QTextLayout> MemoView::NewLayout(int block, bool composing) const {
  auto layout = std::make_unique<QTextLayout>(BlockText(block), font(), viewport());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout->setTextOption(option);
  if (composing) {
    // The text being composed stands at the caret, underlined, as input methods expect.
    const int column = editor_.Caret().column;
    layout->setPreeditArea(column, preedit_);
    QTextLayout::FormatRange underline;
    underline.start = column;
    underline.length = static_cast<int>(preedit_.size());
    underline.format.setFontUnderline(true);
    layout->setFormats({underline});
  }
  layout->setCacheEnabled(true);
  return layout;
}

std::unique_ptr<QTextLayout> MemoView::LayOutOnOneLine(int block) const {
  std::unique_ptr<QTextLayout> layout = NewLayout(block, false);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  if (line.isValid()) line.setLineWidth(TextWidth());
  layout->endLayout();
  return layout;
}

// Laid out again, the layout keeps the text it shaped before.
void MemoView::LayOutInRows(QTextLayout& layout, const std::vector<int>& starts,
                            int preeditColumn) const {
  QTextOption option = layout.textOption();
  option.setWrapMode(QTextOption::WrapAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  const int length = static_cast<int>(layout.text().size());
  const int preedit = preeditColumn < 0 ? 0 : static_cast<int>(preedit_.size());
  for (size_t row = 0; row < starts.size(); ++row) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    const bool last = row + 1 == starts.size();
    const int end = last ? length : starts[row + 1];
    const bool holdsPreedit = preeditColumn >= starts[row] && (preeditColumn < end || last);
    line.setNumColumns(end - starts[row] + (holdsPreedit ? preedit : 0), kUnboundedWidth);
    line.setPosition(QPointF(0, static_cast<qreal>(row) * rowHeight_));
  }
  layout.endLayout();
}

// A block is laid out when it is first needed, and its layout kept while it is in sight. The
// layout that measured a block is the one drawn: on one line for a block of one row, laid out
// again in the editor's rows for more.
QTextLayout& MemoView::LayoutOf(int block) const {
  Layout& entry = layouts_[block];
  if (entry.layout && entry.rowsApplied) return *entry.layout;
  const std::vector<int>& starts = editor_.RowStarts(block);
  const bool composing = !preedit_.isEmpty() && block == editor_.Caret().block;
  const bool measured =
      entry.layout && entry.layout->lineCount() == 1 && entry.layout->preeditAreaPosition() < 0;
  if (composing) {
    entry.layout = NewLayout(block, true);
  } else if (!measured) {
    entry.layout = LayOutOnOneLine(block);
  }
  if (composing || starts.size() > 1) {
    LayOutInRows(*entry.layout, starts, composing ? editor_.Caret().column : -1);
  }
  entry.rowsApplied = true;
  for (int i = 0; i < entry.layout->lineCount(); ++i) {
    widestSeen_ = std::max(widestSeen_,
                           static_cast<int>(std::ceil(entry.layout->lineAt(i).naturalTextWidth())));
  }
  return *entry.layout;
}

void MemoView::KeepLayoutsOf(int first, int last) const {
  std::erase_if(layouts_,
                [&](const auto& entry) { return entry.first < first || entry.first > last; });
}

// ---- scrolling ----

void MemoView::SyncScrollBars() {
  if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
      horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
    return;
  }
  syncing_ = true;
  const bool wrap = editor_.WordWrap();
  verticalScrollBar()->setRange(0, editor_.Lines().BlockCount() - 1);
  verticalScrollBar()->setPageStep(RowsInSight());
  verticalScrollBar()->setValue(editor_.Top().block);
  horizontalScrollBar()->setRange(0, wrap ? 0 : std::max(0, widestSeen_ - TextWidth()));
  horizontalScrollBar()->setPageStep(TextWidth());
  horizontalScrollBar()->setValue(editor_.Shift());
  syncing_ = false;
}

void MemoView::scrollContentsBy(int, int) {
  if (syncing_) return;
  editor_.ScrollTo(verticalScrollBar()->value(), horizontalScrollBar()->value());
  viewport()->update();
}

// ---- painting ----

void MemoView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().brush(QPalette::Base));
  painter.setPen(palette().color(QPalette::Text));
  const ViewPlace from = std::min(editor_.Anchor(), editor_.Caret());
  const ViewPlace to = std::max(editor_.Anchor(), editor_.Caret());
  const RowPlace top = editor_.Top();
  const int bottom = viewport()->height();
  int y = kTopMargin - top.row * rowHeight_;
  int block = top.block;
  for (; block < editor_.Lines().BlockCount() && y < bottom; ++block) {
    QTextLayout& layout = LayoutOf(block);
    QList<QTextLayout::FormatRange> selections;
    if (from != to && block >= from.block && block <= to.block) {
      QTextLayout::FormatRange range;
      range.start = block == from.block ? from.column : 0;
      range.length = (block == to.block ? to.column : layout.text().size()) - range.start;
      range.format.setBackground(palette().brush(QPalette::Highlight));
      range.format.setForeground(palette().brush(QPalette::HighlightedText));
      selections.push_back(range);
    }
    const QPointF origin(kSideMargin - editor_.Shift(), y);
    layout.draw(&painter, origin, selections);
    if (caretOn_ && block == editor_.Caret().block) {
      layout.drawCursor(&painter, origin, DrawnCaretColumn());
    }
    y += editor_.RowsOf(block) * rowHeight_;
  }
  KeepLayoutsOf(top.block, block - 1);
  editor_.KeepRowsOf(top.block, block - 1);
}

std::optional<int> MemoView::BlockTop(int block) const {
  const RowPlace top = editor_.Top();
  if (block < top.block) return std::nullopt;
  int y = kTopMargin - top.row * rowHeight_;
  for (int above = top.block; above < block; ++above) {
    y += editor_.RowsOf(above) * rowHeight_;
    if (y > viewport()->height()) return std::nullopt;
  }
  return y;
}

int MemoView::DrawnCaretColumn() const {
  return editor_.Caret().column + (preedit_.isEmpty() ? 0 : preeditCursor_);
}

QRect MemoView::CaretRect() const {
  const std::optional<int> y = BlockTop(editor_.Caret().block);
  if (!y) return {};
  const int column = DrawnCaretColumn();
  const QTextLine line = LayoutOf(editor_.Caret().block).lineForTextPosition(column);
  if (!line.isValid()) return {};
  const int x = kSideMargin - editor_.Shift() + static_cast<int>(line.cursorToX(column));
  return {x - 1, *y + line.lineNumber() * rowHeight_, 3, rowHeight_};
}

QRect MemoView::CharacterRect(ViewPlace place) const {
  const std::optional<int> y = BlockTop(place.block);
  if (!y) return {};
  const QTextLayout& layout = LayoutOf(place.block);
  const QTextLine line = layout.lineForTextPosition(place.column);
  if (!line.isValid()) return {};
  const QString& text = layout.text();
  const qreal left = line.cursorToX(place.column);
  qreal right = 0;
  if (place.column < text.size()) {
    const bool pair = text[place.column].isHighSurrogate() && place.column + 1 < text.size() &&
                      text[place.column + 1].isLowSurrogate();
    right = line.cursorToX(place.column + (pair ? 2 : 1));
  } else {
    // The line break: as wide as a space, after the row's last character.
    right = left + QFontMetrics(font()).horizontalAdvance(QChar(' '));
  }
  // Edges rounded, so that the cells of a row tile it without a gap or an overlap.
  const int x0 = qRound(left);
  const QRect rect(kSideMargin - editor_.Shift() + x0, *y + line.lineNumber() * rowHeight_,
                   std::max(1, qRound(right) - x0), rowHeight_);
  return rect.intersects(viewport()->rect()) ? rect : QRect();
}

std::optional<ViewPlace> MemoView::PlaceAtPoint(const QPoint& point) const {
  if (!viewport()->rect().contains(point)) return std::nullopt;
  return PlaceAt(point, QTextLine::CursorOnCharacter);
}

ViewPlace MemoView::PlaceAt(const QPoint& point, QTextLine::CursorPosition mode) const {
  const RowPlace top = editor_.Top();
  int y = std::max(0, point.y() - kTopMargin) + top.row * rowHeight_;
  for (int block = top.block; block < editor_.Lines().BlockCount(); ++block) {
    const int rows = editor_.RowsOf(block);
    if (y < rows * rowHeight_) {
      const QTextLine line = LayoutOf(block).lineAt(y / rowHeight_);
      // On a character, a pixel belongs to the cell that holds its middle, as CharacterRect
      // rounds the cells' edges.
      const qreal middle = mode == QTextLine::CursorOnCharacter ? 0.5 : 0.0;
      return {block, line.xToCursor(point.x() + middle - kSideMargin + editor_.Shift(), mode)};
    }
    y -= rows * rowHeight_;
  }
  return editor_.EndPlace();
}

void MemoView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  SyncPage();
  SyncScrollBars();
}

void MemoView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    rowHeight_ = std::max(1, QFontMetrics(font()).height());
    editor_.Remeasure();
    SyncPage();
    viewport()->update();
  }
}

// ---- the caret ----

void MemoView::RestartBlink() {
  if (!hasFocus()) return;
  caretOn_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (flash > 0) {
    blink_.start(flash / 2, this);
  } else {
    blink_.stop();
  }
  viewport()->update();
}

void MemoView::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blink_.timerId()) {
    QAbstractScrollArea::timerEvent(event);
    return;
  }
  caretOn_ = !caretOn_;
  viewport()->update(CaretRect());
}

void MemoView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartBlink();
}

void MemoView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  blink_.stop();
  caretOn_ = false;
  viewport()->update();
}

void MemoView::OfferSelection() const {
  QClipboard* clipboard = QApplication::clipboard();
  if (editor_.HasSelection() && clipboard->supportsSelection()) {
    clipboard->setText(SelectedText(), QClipboard::Selection);
  }
}

void MemoView::AnnounceCaret() {
  if (!QAccessible::isActive()) return;
  QAccessibleTextCursorEvent event(this, editor_.OffsetOf(editor_.Caret()));
  QAccessible::updateAccessibility(&event);
}

// ---- keyboard, mouse, input method ----

void MemoView::InsertTyped(const QString& text) { editor_.Type(FromQ(text)); }

void MemoView::keyPressEvent(QKeyEvent* event) {
  using Key = QKeySequence::StandardKey;
  struct Move {
    Key move;
    Key select;
    CaretMove to;
  };
  static constexpr Move kMoves[] = {
      {Key::MoveToNextChar, Key::SelectNextChar, CaretMove::NextCharacter},
      {Key::MoveToPreviousChar, Key::SelectPreviousChar, CaretMove::PreviousCharacter},
      {Key::MoveToNextWord, Key::SelectNextWord, CaretMove::NextWord},
      {Key::MoveToPreviousWord, Key::SelectPreviousWord, CaretMove::PreviousWord},
      {Key::MoveToNextLine, Key::SelectNextLine, CaretMove::NextRow},
      {Key::MoveToPreviousLine, Key::SelectPreviousLine, CaretMove::PreviousRow},
      {Key::MoveToNextPage, Key::SelectNextPage, CaretMove::NextPage},
      {Key::MoveToPreviousPage, Key::SelectPreviousPage, CaretMove::PreviousPage},
      {Key::MoveToStartOfLine, Key::SelectStartOfLine, CaretMove::RowStart},
      {Key::MoveToEndOfLine, Key::SelectEndOfLine, CaretMove::RowEnd},
      {Key::MoveToStartOfDocument, Key::SelectStartOfDocument, CaretMove::TextStart},
      {Key::MoveToEndOfDocument, Key::SelectEndOfDocument, CaretMove::TextEnd},
  };
  for (const Move& move : kMoves) {
    const bool extend = event->matches(move.select);
    if (!extend && !event->matches(move.move)) continue;
    editor_.Move(move.to, extend);
    if (extend) OfferSelection();
    return;
  }

  if (event->matches(Key::SelectAll)) {
    editor_.SelectAll();
    OfferSelection();
  } else if (event->matches(Key::Copy)) {
    editor_.Copy();
  } else if (event->matches(Key::Cut)) {
    editor_.Cut();
  } else if (event->matches(Key::Paste)) {
    editor_.Paste();
  } else if (event->matches(Key::Undo)) {
    editor_.Undo();
  } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier)) {
    editor_.Backspace();
  } else if (event->matches(Key::Delete)) {
    editor_.Delete();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    editor_.Type("\n");
  } else if (const QString text = event->text();
             !text.isEmpty() && text.front().isPrint() &&
             !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
    InsertTyped(text);
  } else {
    event->ignore();
  }
}

void MemoView::inputMethodEvent(QInputMethodEvent* event) {
  SetPreedit(QString(), 0);
  if (!event->commitString().isEmpty()) InsertTyped(event->commitString());
  int cursor = static_cast<int>(event->preeditString().size());
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) cursor = attribute.start;
  }
  SetPreedit(event->preeditString(), cursor);
  event->accept();
}

void MemoView::SetPreedit(const QString& text, int cursor) {
  if (text == preedit_ && cursor == preeditCursor_) return;
  preedit_ = text;
  preeditCursor_ = std::clamp(cursor, 0, static_cast<int>(text.size()));
  layouts_.erase(editor_.Caret().block);
  viewport()->update();
}

QVariant MemoView::inputMethodQuery(Qt::InputMethodQuery query) const {
  const ViewPlace caret = editor_.Caret();
  const ViewPlace anchor = editor_.Anchor();
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      return CaretRect().translated(viewport()->pos());
    case Qt::ImCursorPosition:
      return caret.column;
    case Qt::ImAnchorPosition:
      return anchor.block == caret.block ? anchor.column : caret.column;
    case Qt::ImSurroundingText:
      return BlockText(caret.block);
    case Qt::ImCurrentSelection:
      return SelectedText();
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

void MemoView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    event->accept();  // the paste comes at the release
    return;
  }
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  editor_.MoveCaret(PlaceAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void MemoView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  if (point.y() < 0) editor_.ScrollRows(-1);
  if (point.y() >= viewport()->height()) editor_.ScrollRows(1);
  editor_.MoveCaret(PlaceAt(point), true);
}

// A selection made with the mouse becomes the primary selection when the button comes up; the
// middle button pastes the primary selection where it is released, as X11 programs do.
void MemoView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    OfferSelection();
    return;
  }
  if (event->button() != Qt::MiddleButton || !QApplication::clipboard()->supportsSelection()) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  const QString text = QApplication::clipboard()->text(QClipboard::Selection);
  if (!text.isEmpty()) {
    editor_.MoveCaret(PlaceAt(event->position().toPoint()), false);
    InsertTyped(text);
  }
  event->accept();
}

void MemoView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  editor_.SelectWordAt(PlaceAt(event->position().toPoint()));
}

void MemoView::wheelEvent(QWheelEvent* event) {
  // A touchpad sends fractions of a notch (120); they add up until a notch is whole.
  wheelDelta_ += event->angleDelta().y();
  const int notches = wheelDelta_ / 120;
  wheelDelta_ -= notches * 120;
  if (notches != 0) editor_.ScrollRows(-notches * QApplication::wheelScrollLines());
  event->accept();
}

void MemoView::contextMenuEvent(QContextMenuEvent* event) {
  const bool selection = editor_.HasSelection();
  QMenu menu(this);
  menu.addAction(QStringLiteral("&Undo"), this, [this] { editor_.Undo(); })
      ->setEnabled(editor_.CanUndo());
  menu.addSeparator();
  menu.addAction(QStringLiteral("Cu&t"), this, [this] { editor_.Cut(); })->setEnabled(selection);
  menu.addAction(QStringLiteral("&Copy"), this, [this] { editor_.Copy(); })->setEnabled(selection);
  menu.addAction(QStringLiteral("&Paste"), this, [this] { editor_.Paste(); })
      ->setEnabled(!QApplication::clipboard()->text().isEmpty());
  menu.addAction(QStringLiteral("&Delete"), this, [this] { editor_.DeleteSelection(); })
      ->setEnabled(selection);
  menu.addSeparator();
  menu.addAction(QStringLiteral("Select &All"), this, [this] { editor_.SelectAll(); });
  menu.exec(event->globalPos());
}

}  // namespace vcl::internal
