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

#include "ByteText.h"
#include "MemoAccessible.h"
#include "Peer.h"

namespace vcl::internal {
namespace {

constexpr int kTopMargin = 1;
constexpr int kSideMargin = 4;
// The most characters one accessibility event carries: a larger change is told in parts, so
// that no message to the accessibility bus grows past what the bus takes.
constexpr int kLongestAnnouncedText = 1 << 20;

// The text as the program keeps it: line breaks as "\n" whatever the clipboard or the input
// method used.
std::string ProgramText(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar('\r'), QChar('\n'));
  return FromQ(text);
}

}  // namespace

MemoView::MemoView() {
  // Before the first query for the view's interface, which Qt keeps once made.
  [[maybe_unused]] static const bool accessible =
      (QAccessible::installFactory(MemoAccessibleFactory), true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  rowHeight_ = std::max(1, QFontMetrics(font()).height());
}

MemoView::~MemoView() = default;

// ---- the program's changes ----

void MemoView::SetText(const std::string& text) {
  AnnounceRemoval(0, CharacterCount());
  lines_.SetText(text);
  ForgetLayouts();
  caret_ = anchor_ = ViewPlace{};
  top_ = RowPlace{};
  shift_ = 0;
  goalX_ = -1;
  undo_.reset();
  appendPending_ = false;
  preedit_.clear();
  SyncScrollBars();
  viewport()->update();
  AnnounceInsertion(0, CharacterCount());
  AnnounceCaret();
}

void MemoView::AddLine(const std::string& line) {
  ForgetLayoutsFrom(lines_.BlockCount() - 1);
  if (!appendPending_) appendFrom_ = CharacterCount();
  lines_.AddLine(line);
  appendPending_ = true;
  if (holds_ == 0) ShowAppended();
}

void MemoView::ReleaseUpdates() {
  if (holds_ > 0 && --holds_ == 0) ShowAppended();
}

void MemoView::ShowAppended() {
  if (!appendPending_) return;
  appendPending_ = false;
  AnnounceInsertion(appendFrom_, CharacterCount());
  goalX_ = -1;
  MoveCaret(EndPlace(), false);
}

void MemoView::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  shift_ = 0;
  ForgetLayouts();
  top_.row = 0;
  SyncScrollBars();
  viewport()->update();
}

// ---- layout ----

QString MemoView::BlockText(int block) const { return ToQ(lines_.Block(block)); }

TextPlace MemoView::ToText(ViewPlace place) const {
  return {place.block, FromQ(BlockText(place.block).left(place.column)).size()};
}

ViewPlace MemoView::ToView(TextPlace place) const {
  return {place.block,
          static_cast<int>(ToQ(lines_.Block(place.block).substr(0, place.offset)).size())};
}

ViewPlace MemoView::EndPlace() const { return ToView(lines_.End()); }

// The index alone answers: a block's length is where the next one starts, less its line break,
// so no block's text is read but the last one's.
ViewPlace MemoView::PlaceOf(int offset) const {
  offset = std::clamp(offset, 0, CharacterCount());
  const int block = lines_.BlockAt(offset);
  const int end = block + 1 < lines_.BlockCount()
                      ? lines_.StartOf(block + 1) - 1
                      : lines_.StartOf(block) + static_cast<int>(Utf16Length(lines_.Block(block)));
  return {block, std::min(offset, end) - lines_.StartOf(block)};
}

QString MemoView::TextBetween(int start, int end) const {
  const ViewPlace from = PlaceOf(start);
  const ViewPlace to = PlaceOf(std::max(start, end));
  return ToQ(lines_.Extract(ToText(from), ToText(to)));
}

int MemoView::TextWidth() const { return std::max(1, viewport()->width() - 2 * kSideMargin); }

int MemoView::RowsInSight() const {
  return std::max(1, (viewport()->height() - kTopMargin) / rowHeight_);
}

// A block is laid out when it is first needed, and its layout kept while it is in sight.
QTextLayout& MemoView::LayoutOf(int block) const {
  std::unique_ptr<QTextLayout>& layout = layouts_[block];
  if (layout) return *layout;
  layout = std::make_unique<QTextLayout>(BlockText(block), font(), viewport());
  QTextOption option;
  option.setWrapMode(wordWrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout->setTextOption(option);
  if (!preedit_.isEmpty() && block == caret_.block) {
    // The text being composed stands at the caret, underlined, as input methods expect.
    layout->setPreeditArea(caret_.column, preedit_);
    QTextLayout::FormatRange underline;
    underline.start = caret_.column;
    underline.length = static_cast<int>(preedit_.size());
    underline.format.setFontUnderline(true);
    layout->setFormats({underline});
  }
  layout->setCacheEnabled(true);
  layout->beginLayout();
  int row = 0;
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    line.setLineWidth(TextWidth());
    line.setPosition(QPointF(0, row++ * rowHeight_));
  }
  layout->endLayout();
  widestSeen_ = std::max(widestSeen_, static_cast<int>(std::ceil(layout->maximumWidth())));
  return *layout;
}

void MemoView::ForgetLayouts() const { layouts_.clear(); }

void MemoView::ForgetLayoutsFrom(int block) const {
  std::erase_if(layouts_, [block](const auto& entry) { return entry.first >= block; });
}

void MemoView::KeepLayoutsOf(int first, int last) const {
  std::erase_if(layouts_,
                [&](const auto& entry) { return entry.first < first || entry.first > last; });
}

int MemoView::RowsOf(int block) const { return std::max(1, LayoutOf(block).lineCount()); }

// ---- scrolling ----

bool MemoView::RowUp(RowPlace& place) const {
  if (place.row > 0) {
    --place.row;
  } else if (place.block > 0) {
    --place.block;
    place.row = RowsOf(place.block) - 1;
  } else {
    return false;
  }
  return true;
}

bool MemoView::RowDown(RowPlace& place) const {
  if (place.row + 1 < RowsOf(place.block)) {
    ++place.row;
  } else if (place.block + 1 < lines_.BlockCount()) {
    ++place.block;
    place.row = 0;
  } else {
    return false;
  }
  return true;
}

MemoView::RowPlace MemoView::LowestTop() const {
  RowPlace place{lines_.BlockCount() - 1, RowsOf(lines_.BlockCount() - 1) - 1};
  for (int back = RowsInSight() - 1; back > 0 && RowUp(place); --back) {
  }
  return place;
}

void MemoView::ScrollRows(int rows) {
  const RowPlace lowest = LowestTop();
  for (; rows > 0 && top_ < lowest && RowDown(top_); --rows) {
  }
  for (; rows < 0 && RowUp(top_); ++rows) {
  }
  SyncScrollBars();
  viewport()->update();
}

void MemoView::ShowCaret() { ShowPlace(caret_); }

// Brings the row of place into sight with the least movement. Only the rows between it and the
// edge of the view are laid out, so this costs what the view shows.
void MemoView::ShowPlace(ViewPlace at) {
  const QTextLine atLine = LayoutOf(at.block).lineForTextPosition(at.column);
  const RowPlace row{at.block, atLine.isValid() ? atLine.lineNumber() : RowsOf(at.block) - 1};
  if (row < top_) {
    top_ = row;
  } else {
    RowPlace place = row;
    for (int back = RowsInSight() - 1; back > 0 && place != top_ && RowUp(place); --back) {
    }
    if (place != top_) top_ = place;
  }
  if (wordWrap_) {
    shift_ = 0;
  } else {
    const QTextLayout& layout = LayoutOf(at.block);
    const int x = static_cast<int>(layout.lineAt(0).cursorToX(at.column));
    if (x < shift_) shift_ = std::max(0, x - TextWidth() / 4);
    if (x >= shift_ + TextWidth()) shift_ = x - TextWidth() * 3 / 4;
  }
  // Layouts out of sight are not kept.
  KeepLayoutsOf(top_.block, top_.block + RowsInSight() + 1);
  SyncScrollBars();
  viewport()->update();
}

void MemoView::SyncScrollBars() {
  if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
      horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
    return;
  }
  syncing_ = true;
  verticalScrollBar()->setRange(0, lines_.BlockCount() - 1);
  verticalScrollBar()->setPageStep(RowsInSight());
  verticalScrollBar()->setValue(top_.block);
  horizontalScrollBar()->setRange(0, wordWrap_ ? 0 : std::max(0, widestSeen_ - TextWidth()));
  horizontalScrollBar()->setPageStep(TextWidth());
  horizontalScrollBar()->setValue(shift_);
  syncing_ = false;
}

void MemoView::scrollContentsBy(int, int) {
  if (syncing_) return;
  top_ = {std::clamp(verticalScrollBar()->value(), 0, lines_.BlockCount() - 1), 0};
  shift_ = horizontalScrollBar()->value();
  viewport()->update();
}

// ---- painting ----

void MemoView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().brush(QPalette::Base));
  painter.setPen(palette().color(QPalette::Text));
  const ViewPlace from = std::min(anchor_, caret_);
  const ViewPlace to = std::max(anchor_, caret_);
  const int bottom = viewport()->height();
  int y = kTopMargin - top_.row * rowHeight_;
  int block = top_.block;
  for (; block < lines_.BlockCount() && y < bottom; ++block) {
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
    const QPointF origin(kSideMargin - shift_, y);
    layout.draw(&painter, origin, selections);
    if (caretOn_ && block == caret_.block) layout.drawCursor(&painter, origin, DrawnCaretColumn());
    y += RowsOf(block) * rowHeight_;
  }
  KeepLayoutsOf(top_.block, block - 1);
}

std::optional<int> MemoView::BlockTop(int block) const {
  if (block < top_.block) return std::nullopt;
  int y = kTopMargin - top_.row * rowHeight_;
  for (int above = top_.block; above < block; ++above) {
    y += RowsOf(above) * rowHeight_;
    if (y > viewport()->height()) return std::nullopt;
  }
  return y;
}

int MemoView::DrawnCaretColumn() const {
  return caret_.column + (preedit_.isEmpty() ? 0 : preeditCursor_);
}

QRect MemoView::CaretRect() const {
  const std::optional<int> y = BlockTop(caret_.block);
  if (!y) return {};
  const int column = DrawnCaretColumn();
  const QTextLine line = LayoutOf(caret_.block).lineForTextPosition(column);
  if (!line.isValid()) return {};
  const int x = kSideMargin - shift_ + static_cast<int>(line.cursorToX(column));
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
  const QRect rect(kSideMargin - shift_ + x0, *y + line.lineNumber() * rowHeight_,
                   std::max(1, qRound(right) - x0), rowHeight_);
  return rect.intersects(viewport()->rect()) ? rect : QRect();
}

std::optional<ViewPlace> MemoView::PlaceAtPoint(const QPoint& point) const {
  if (!viewport()->rect().contains(point)) return std::nullopt;
  return PlaceAt(point, QTextLine::CursorOnCharacter);
}

void MemoView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  ForgetLayouts();
  top_.row = std::min(top_.row, RowsOf(top_.block) - 1);
  SyncScrollBars();
}

void MemoView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    rowHeight_ = std::max(1, QFontMetrics(font()).height());
    ForgetLayouts();
    top_.row = 0;
    viewport()->update();
  }
}

// ---- the caret and the selection ----

void MemoView::MoveCaret(ViewPlace place, bool extend) {
  if (!preedit_.isEmpty() && place.block != caret_.block) {
    layouts_.erase(caret_.block);
    layouts_.erase(place.block);
  }
  const bool hadSelection = HasSelection();
  caret_ = place;
  if (!extend) anchor_ = place;
  ShowCaret();
  RestartBlink();
  AnnounceCaret();
  if (QAccessible::isActive() && (hadSelection || HasSelection())) {
    const int anchor = OffsetOf(anchor_);
    const int caret = OffsetOf(caret_);
    QAccessibleTextSelectionEvent event(this, std::min(anchor, caret), std::max(anchor, caret));
    QAccessible::updateAccessibility(&event);
  }
}

void MemoView::Select(ViewPlace anchor, ViewPlace caret) {
  anchor_ = anchor;
  goalX_ = -1;
  MoveCaret(caret, true);
}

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

QString MemoView::SelectedText() const {
  const ViewPlace from = std::min(anchor_, caret_);
  const ViewPlace to = std::max(anchor_, caret_);
  return ToQ(lines_.Extract(ToText(from), ToText(to)));
}

void MemoView::SelectAll() { Select(ViewPlace{}, EndPlace()); }

void MemoView::OfferSelection() const {
  QClipboard* clipboard = QApplication::clipboard();
  if (HasSelection() && clipboard->supportsSelection()) {
    clipboard->setText(SelectedText(), QClipboard::Selection);
  }
}

// ---- assistive technology ----

void MemoView::AnnounceRemoval(int start, int end) {
  if (!QAccessible::isActive()) return;
  // From the end backwards, so that each part's offsets hold when it is read.
  for (int partEnd = end; partEnd > start;) {
    const int partStart = std::max(start, partEnd - kLongestAnnouncedText);
    QAccessibleTextRemoveEvent event(this, partStart, TextBetween(partStart, partEnd));
    QAccessible::updateAccessibility(&event);
    partEnd = partStart;
  }
}

void MemoView::AnnounceInsertion(int start, int end) {
  if (!QAccessible::isActive()) return;
  for (int partStart = start; partStart < end;) {
    const int partEnd = std::min(end, partStart + kLongestAnnouncedText);
    QAccessibleTextInsertEvent event(this, partStart, TextBetween(partStart, partEnd));
    QAccessible::updateAccessibility(&event);
    partStart = partEnd;
  }
}

void MemoView::AnnounceCaret() {
  if (!QAccessible::isActive()) return;
  QAccessibleTextCursorEvent event(this, OffsetOf(caret_));
  QAccessible::updateAccessibility(&event);
}

// The place rows rows below (negative: above) from, as near as the rows allow to the column
// the caret stood at when vertical moves began.
ViewPlace MemoView::RowMove(ViewPlace from, int rows) {
  const QTextLine line = LayoutOf(from.block).lineForTextPosition(from.column);
  RowPlace place{from.block, line.isValid() ? line.lineNumber() : 0};
  if (goalX_ < 0) goalX_ = line.isValid() ? static_cast<int>(line.cursorToX(from.column)) : 0;
  for (; rows > 0; --rows) {
    if (!RowDown(place)) return EndPlace();
  }
  for (; rows < 0; ++rows) {
    if (!RowUp(place)) return ViewPlace{};
  }
  return {place.block, LayoutOf(place.block).lineAt(place.row).xToCursor(goalX_)};
}

ViewPlace MemoView::PlaceAt(const QPoint& point, QTextLine::CursorPosition mode) const {
  int y = std::max(0, point.y() - kTopMargin) + top_.row * rowHeight_;
  for (int block = top_.block; block < lines_.BlockCount(); ++block) {
    const int rows = RowsOf(block);
    if (y < rows * rowHeight_) {
      const QTextLine line = LayoutOf(block).lineAt(y / rowHeight_);
      // On a character, a pixel belongs to the cell that holds its middle, as CharacterRect
      // rounds the cells' edges.
      const qreal middle = mode == QTextLine::CursorOnCharacter ? 0.5 : 0.0;
      return {block, line.xToCursor(point.x() + middle - kSideMargin + shift_, mode)};
    }
    y -= rows * rowHeight_;
  }
  return EndPlace();
}

// ---- the user's edits ----

void MemoView::Replace(ViewPlace from, ViewPlace to, const QString& text) {
  const TextPlace start = ToText(from);
  const TextPlace end = ToText(to);
  const QString removed = ToQ(lines_.Extract(start, end));
  AnnounceRemoval(OffsetOf(from), OffsetOf(to));
  const TextPlace after = lines_.Replace(start, end, ProgramText(text));
  ForgetLayoutsFrom(from.block);
  const ViewPlace placeAfter = ToView(after);
  AnnounceInsertion(OffsetOf(from), OffsetOf(placeAfter));
  undo_ = UndoStep{from, placeAfter, removed};
  goalX_ = -1;
  MoveCaret(placeAfter, false);
}

void MemoView::ReplaceAsTyped(ViewPlace from, ViewPlace to, const QString& text) {
  Replace(std::min(from, to), std::max(from, to), text);
}

void MemoView::InsertTyped(const QString& text) {
  Replace(std::min(anchor_, caret_), std::max(anchor_, caret_), text);
}

void MemoView::DeleteSelection() { InsertTyped(QString()); }

// Undo is itself an edit, so Undo again takes it back, as an edit control's single level of
// undo does.
void MemoView::Undo() {
  if (!undo_) return;
  const UndoStep step = *undo_;
  Replace(step.from, step.to, step.text);
}

void MemoView::Copy() const {
  if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void MemoView::Cut() {
  if (!HasSelection()) return;
  Copy();
  DeleteSelection();
}

void MemoView::Paste() {
  const QString text = QApplication::clipboard()->text();
  if (!text.isEmpty()) InsertTyped(text);
}

// ---- keyboard, mouse, input method ----

void MemoView::keyPressEvent(QKeyEvent* event) {
  using Key = QKeySequence::StandardKey;
  const auto nextChar = [this](ViewPlace at, QTextLayout::CursorMode mode) -> ViewPlace {
    const QTextLayout& layout = LayoutOf(at.block);
    if (at.column < layout.text().size())
      return {at.block, layout.nextCursorPosition(at.column, mode)};
    if (at.block + 1 < lines_.BlockCount()) return {at.block + 1, 0};
    return at;
  };
  const auto previousChar = [this](ViewPlace at, QTextLayout::CursorMode mode) -> ViewPlace {
    if (at.column > 0)
      return {at.block, LayoutOf(at.block).previousCursorPosition(at.column, mode)};
    if (at.block > 0) return {at.block - 1, static_cast<int>(LayoutOf(at.block - 1).text().size())};
    return at;
  };
  const auto rowEdge = [this](ViewPlace at, bool end) -> ViewPlace {
    const QTextLayout& layout = LayoutOf(at.block);
    const QTextLine line = layout.lineForTextPosition(at.column);
    if (!line.isValid()) return at;
    if (!end) return {at.block, line.textStart()};
    const int stop = line.textStart() + line.textLength();
    // A wrapped row ends before the break, so that the caret stays on it.
    const bool lastRow = line.lineNumber() + 1 == layout.lineCount();
    return {at.block, lastRow ? stop : std::max(line.textStart(), stop - 1)};
  };

  struct Move {
    Key move;
    Key select;
    std::function<ViewPlace()> to;
    bool vertical;
  };
  const Move moves[] = {
      {Key::MoveToNextChar, Key::SelectNextChar,
       [&] { return nextChar(caret_, QTextLayout::SkipCharacters); }, false},
      {Key::MoveToPreviousChar, Key::SelectPreviousChar,
       [&] { return previousChar(caret_, QTextLayout::SkipCharacters); }, false},
      {Key::MoveToNextWord, Key::SelectNextWord,
       [&] { return nextChar(caret_, QTextLayout::SkipWords); }, false},
      {Key::MoveToPreviousWord, Key::SelectPreviousWord,
       [&] { return previousChar(caret_, QTextLayout::SkipWords); }, false},
      {Key::MoveToNextLine, Key::SelectNextLine, [&] { return RowMove(caret_, 1); }, true},
      {Key::MoveToPreviousLine, Key::SelectPreviousLine, [&] { return RowMove(caret_, -1); }, true},
      {Key::MoveToNextPage, Key::SelectNextPage, [&] { return RowMove(caret_, RowsInSight()); },
       true},
      {Key::MoveToPreviousPage, Key::SelectPreviousPage,
       [&] { return RowMove(caret_, -RowsInSight()); }, true},
      {Key::MoveToStartOfLine, Key::SelectStartOfLine, [&] { return rowEdge(caret_, false); },
       false},
      {Key::MoveToEndOfLine, Key::SelectEndOfLine, [&] { return rowEdge(caret_, true); }, false},
      {Key::MoveToStartOfDocument, Key::SelectStartOfDocument, [] { return ViewPlace{}; }, false},
      {Key::MoveToEndOfDocument, Key::SelectEndOfDocument, [&] { return EndPlace(); }, false},
  };
  for (const Move& move : moves) {
    const bool extend = event->matches(move.select);
    if (!extend && !event->matches(move.move)) continue;
    if (!move.vertical) goalX_ = -1;
    MoveCaret(move.to(), extend);
    if (extend) OfferSelection();
    return;
  }

  if (event->matches(Key::SelectAll)) {
    SelectAll();
    OfferSelection();
  } else if (event->matches(Key::Copy)) {
    Copy();
  } else if (event->matches(Key::Cut)) {
    Cut();
  } else if (event->matches(Key::Paste)) {
    Paste();
  } else if (event->matches(Key::Undo)) {
    Undo();
  } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier)) {
    if (HasSelection()) {
      DeleteSelection();
    } else if (caret_ != ViewPlace{}) {
      // Back by one character, not one grapheme: the user may take a combining mark off alone.
      const QString text = LayoutOf(caret_.block).text();
      int column = caret_.column;
      if (column > 0) {
        --column;
        if (column > 0 && text[column].isLowSurrogate() && text[column - 1].isHighSurrogate()) {
          --column;
        }
        Replace({caret_.block, column}, caret_, QString());
      } else {
        Replace(previousChar(caret_, QTextLayout::SkipCharacters), caret_, QString());
      }
    }
  } else if (event->matches(Key::Delete)) {
    if (HasSelection()) {
      DeleteSelection();
    } else {
      Replace(caret_, nextChar(caret_, QTextLayout::SkipCharacters), QString());
    }
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    InsertTyped(QStringLiteral("\n"));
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
  layouts_.erase(caret_.block);
  viewport()->update();
}

QVariant MemoView::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      return CaretRect().translated(viewport()->pos());
    case Qt::ImCursorPosition:
      return caret_.column;
    case Qt::ImAnchorPosition:
      return anchor_.block == caret_.block ? anchor_.column : caret_.column;
    case Qt::ImSurroundingText:
      return BlockText(caret_.block);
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
  goalX_ = -1;
  MoveCaret(PlaceAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void MemoView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  if (point.y() < 0) ScrollRows(-1);
  if (point.y() >= viewport()->height()) ScrollRows(1);
  MoveCaret(PlaceAt(point), true);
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
    goalX_ = -1;
    MoveCaret(PlaceAt(event->position().toPoint()), false);
    InsertTyped(text);
  }
  event->accept();
}

void MemoView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const ViewPlace at = PlaceAt(event->position().toPoint());
  const QString text = LayoutOf(at.block).text();
  const auto inWord = [&](int i) { return i >= 0 && i < text.size() && !text[i].isSpace(); };
  int start = at.column;
  int end = at.column;
  while (inWord(start - 1)) --start;
  while (inWord(end)) ++end;
  anchor_ = {at.block, start};
  MoveCaret({at.block, end}, true);
}

void MemoView::wheelEvent(QWheelEvent* event) {
  // A touchpad sends fractions of a notch (120); they add up until a notch is whole.
  wheelDelta_ += event->angleDelta().y();
  const int notches = wheelDelta_ / 120;
  wheelDelta_ -= notches * 120;
  if (notches != 0) ScrollRows(-notches * QApplication::wheelScrollLines());
  event->accept();
}

void MemoView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(QStringLiteral("&Undo"), this, [this] { Undo(); })->setEnabled(undo_.has_value());
  menu.addSeparator();
  menu.addAction(QStringLiteral("Cu&t"), this, [this] { Cut(); })->setEnabled(HasSelection());
  menu.addAction(QStringLiteral("&Copy"), this, [this] { Copy(); })->setEnabled(HasSelection());
  menu.addAction(QStringLiteral("&Paste"), this, [this] { Paste(); })
      ->setEnabled(!QApplication::clipboard()->text().isEmpty());
  menu.addAction(QStringLiteral("&Delete"), this, [this] { DeleteSelection(); })
      ->setEnabled(HasSelection());
  menu.addSeparator();
  menu.addAction(QStringLiteral("Select &All"), this, [this] { SelectAll(); });
  menu.exec(event->globalPos());
}

}  // namespace vcl::internal
