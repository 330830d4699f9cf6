#include "MemoView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGlyphRun>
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
#include <chrono>
#include <climits>
#include <cmath>
#include <utility>

#include "MemoAccessible.h"
#include "Peer.h"
#include "internal/ByteText.h"

namespace vcl::internal {
namespace {

// Where a mouse event happened, in the layout's view points.
ViewPoint PointOf(const QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  return {point.x(), point.y()};
}

constexpr int kTopMargin = 1;
constexpr int kSideMargin = 4;
// The most characters one accessibility event carries: a larger change is told in parts, so
// that no message to the accessibility bus grows past what the bus takes.
constexpr int kLongestAnnouncedText = 1 << 20;

// How long a tick of counting stale rows again takes.
constexpr std::chrono::milliseconds kRecountSlice{8};

// Rows that the editor broke are laid out by their number of characters, never by the width,
// so that the layout's rows are the editor's.
constexpr qreal kUnboundedWidth = 1 << 24;

// Printable ASCII shaped into one run of a glyph a character, left to right, stands where its
// glyphs stand: the positions of the shaped run give every character's x in one pass, where
// asking the line for each character's x costs a search each. False for any other text.
bool MeasureByGlyphs(const QTextLayout& layout, const QTextLine& line, std::vector<double>& x) {
  const QString& text = layout.text();
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
  if (!ascii || text.isEmpty()) return false;
  const QList<QGlyphRun> runs = line.glyphRuns();
  if (runs.size() != 1 || runs.front().positions().size() != text.size()) return false;
  const QList<QPointF> positions = runs.front().positions();
  for (qsizetype i = 0; i < positions.size(); ++i) {
    x[static_cast<size_t>(i)] = positions[i].x() - positions.front().x();
  }
  return true;
}

}  // namespace

MemoView::MemoView() : editor_(*this, *this, *this) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  Layout().SetMetrics({QFontMetrics(font()).height(), kTopMargin, kSideMargin});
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

QString MemoView::TextBetween(int64_t start, int64_t end) const {
  return ToQ(editor_.TextBetween(start, end));
}

QString MemoView::SelectedText() const { return ToQ(editor_.SelectedText()); }

// ---- what the editor asks of the view, and what it tells it ----

// The layout that measures a block on one line is kept to draw it when it takes one row. A
// layout in rows, or one with the input method's text, measures another text: the block is laid
// out on one line of its own for the question.
void MemoView::MeasureBlock(int block, std::string_view, BlockMeasure& out) {
  Shaped& entry = layouts_[block];
  if (!entry.layout) {
    entry.layout = LayOutOnOneLine(block);
    entry.rowsApplied = false;
  }
  std::unique_ptr<QTextLayout> probe;
  const QTextLayout* layout = entry.layout.get();
  if (layout->lineCount() != 1 || layout->preeditAreaPosition() >= 0) {
    probe = LayOutOnOneLine(block);
    layout = probe.get();
  }
  const QTextLine line = layout->lineAt(0);
  const int length = line.textLength();
  out.x.resize(static_cast<size_t>(length) + 1);
  const qreal left = line.cursorToX(0);
  if (!MeasureByGlyphs(*layout, line, out.x)) {
    for (int column = 0; column <= length; ++column) {
      out.x[static_cast<size_t>(column)] = line.cursorToX(column) - left;
    }
  }
  out.x.back() = line.cursorToX(length) - left;
  out.width = line.naturalTextWidth();
}

std::string MemoView::ClipboardText() const { return FromQ(QApplication::clipboard()->text()); }

void MemoView::SetClipboardText(const std::string& text) {
  QApplication::clipboard()->setText(ToQ(text));
}

// Assistive technology counts code points (see MemoAccessible.h).
int MemoView::CodePointOffset(int64_t offset) const {
  return HeldToInt(editor_.CodePointOffsetOf(editor_.PlaceOf(offset)));
}

// AT-SPI counts in int: what changes past INT_MAX is not told.
void MemoView::Removing(int64_t start, int64_t end) {
  if (!QAccessible::isActive()) return;
  end = std::min<int64_t>(end, INT_MAX);
  // From the end backwards, so that each part's offsets hold when it is read.
  for (int64_t partEnd = end; partEnd > start;) {
    const int64_t partStart = std::max(start, partEnd - kLongestAnnouncedText);
    QAccessibleTextRemoveEvent event(this, CodePointOffset(partStart),
                                     TextBetween(partStart, partEnd));
    QAccessible::updateAccessibility(&event);
    partEnd = partStart;
  }
}

void MemoView::Inserted(int64_t start, int64_t end) {
  if (!QAccessible::isActive()) return;
  end = std::min<int64_t>(end, INT_MAX);
  for (int64_t partStart = start; partStart < end;) {
    const int64_t partEnd = std::min(end, partStart + kLongestAnnouncedText);
    QAccessibleTextInsertEvent event(this, CodePointOffset(partStart),
                                     TextBetween(partStart, partEnd));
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
    QAccessibleTextSelectionEvent event(
        this, HeldToInt(editor_.CodePointOffsetOf(editor_.Selected().begin())),
        HeldToInt(editor_.CodePointOffsetOf(editor_.Selected().end())));
    QAccessible::updateAccessibility(&event);
  }
}

void MemoView::ViewMoved() {
  // Layouts out of sight are not kept.
  EvictLayoutsOutside(Layout().Top().block, Layout().Top().block + Layout().PageRows() + 1);
  SyncScrollBars();
  viewport()->update();
}

// A timer of no interval ticks once the events already queued are served.
void MemoView::StaleRowsLeft() { recount_.start(0, this); }

// The rows in sight were measured when drawn, the scroll bars count blocks and the text is the
// same: counting again changes only the answers about rows, so no one is told. The layouts made
// to measure the blocks counted are not kept.
void MemoView::CountStaleRows() {
  const bool left = Layout().CountStaleRowsFor(kRecountSlice);
  EvictLayoutsOutside(Layout().Top().block, Layout().Top().block + Layout().PageRows() + 1);
  if (!left) recount_.stop();
}

// ---- layout ----

void MemoView::SyncPage() { Layout().SetViewport(viewport()->width(), viewport()->height()); }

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
  if (line.isValid()) line.setLineWidth(Layout().PageWidth());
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
    line.setPosition(QPointF(0, static_cast<qreal>(row) * Layout().Metrics().rowHeight));
  }
  layout.endLayout();
}

// A block is laid out when it is first needed, and its layout kept while it is in sight. The
// layout that measured a block is the one drawn: on one line for a block of one row, laid out
// again in the editor's rows for more.
QTextLayout& MemoView::LayoutOf(int block) const {
  Shaped& entry = layouts_[block];
  if (entry.layout && entry.rowsApplied) return *entry.layout;
  const std::vector<int>& starts = Layout().RowStarts(block);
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
  return *entry.layout;
}

void MemoView::EvictLayoutsOutside(int first, int last) const {
  std::erase_if(layouts_,
                [&](const auto& entry) { return entry.first < first || entry.first > last; });
}

// ---- scrolling ----

// Qt's range leaves out the page in sight; the layout's count has it.
void MemoView::SyncScrollBars() {
  if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
      horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
    return;
  }
  syncing_ = true;
  const auto show = [](QScrollBar* bar, const ScrollBarRange& range) {
    bar->setRange(0, std::max(0, range.count - range.page));
    bar->setPageStep(range.page);
    bar->setValue(range.position);
  };
  show(verticalScrollBar(), Layout().VerticalBar());
  show(horizontalScrollBar(), Layout().HorizontalBar());
  syncing_ = false;
}

void MemoView::scrollContentsBy(int, int) {
  if (syncing_) return;
  Layout().ScrollToBars(verticalScrollBar()->value(), horizontalScrollBar()->value());
}

// ---- painting ----

// Each block in sight is drawn whole at its first row's top, its selected run with it; the
// viewport clips the rows above the top and below the bottom.
void MemoView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().brush(QPalette::Base));
  painter.setPen(palette().color(QPalette::Text));
  const Selection& selected = editor_.Selected();
  const std::vector<RowInSight> rows = Layout().RowsInSight(selected);
  const int rowHeight = Layout().Metrics().rowHeight;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int block = rows[i].row.block;
    if (i > 0 && rows[i - 1].row.block == block) continue;
    QTextLayout& layout = LayoutOf(block);
    QList<QTextLayout::FormatRange> selections;
    const ViewPlace from = selected.begin();
    const ViewPlace to = selected.end();
    if (!selected.empty() && block >= from.block && block <= to.block) {
      QTextLayout::FormatRange range;
      range.start = block == from.block ? from.column : 0;
      range.length = (block == to.block ? to.column : layout.text().size()) - range.start;
      range.format.setBackground(palette().brush(QPalette::Highlight));
      range.format.setForeground(palette().brush(QPalette::HighlightedText));
      selections.push_back(range);
    }
    const QPointF origin(rows[i].x, rows[i].y - rows[i].row.row * rowHeight);
    layout.draw(&painter, origin, selections);
    if (caretOn_ && block == editor_.Caret().block) {
      layout.drawCursor(&painter, origin, DrawnCaretColumn());
    }
  }
  if (!rows.empty()) EvictLayoutsOutside(rows.front().row.block, rows.back().row.block);
}

int MemoView::DrawnCaretColumn() const {
  return editor_.Caret().column + (preedit_.isEmpty() ? 0 : preeditCursor_);
}

// The text being composed stands after the caret, so the caret is drawn where the toolkit's
// layout of the composing block puts it.
QRect MemoView::CaretRect() const {
  const std::optional<int> y = Layout().BlockTop(editor_.Caret().block);
  if (!y) return {};
  const int column = DrawnCaretColumn();
  const QTextLine line = LayoutOf(editor_.Caret().block).lineForTextPosition(column);
  if (!line.isValid()) return {};
  const int rowHeight = Layout().Metrics().rowHeight;
  const int x = kSideMargin - Layout().Shift() + static_cast<int>(line.cursorToX(column));
  return {x - 1, *y + line.lineNumber() * rowHeight, 3, rowHeight};
}

// The cells' edges are the layout's x of each place in the row, so that the cells of a row tile
// it without a gap or an overlap; the line break is as wide as a space, after the row's last
// character.
QRect MemoView::CharacterRect(ViewPlace place) const {
  const std::optional<ViewPoint> point = Layout().PointOf(place);
  if (!point) return {};
  const std::u16string text = editor_.BlockText(place.block);
  const auto size = static_cast<int>(text.size());
  int width = QFontMetrics(font()).horizontalAdvance(QChar(' '));
  if (place.column < size) {
    const int end =
        PairStart(text, place.column + 1) == place.column ? place.column + 2 : place.column + 1;
    const int start = Layout().RowSpan({place.block, Layout().RowOf(place)}).first;
    const std::vector<double>& x = Layout().Measure(place.block).x;
    const auto fromStart = [&](int column) {
      return qRound(x[static_cast<size_t>(column)] - x[static_cast<size_t>(start)]);
    };
    width = fromStart(end) - fromStart(place.column);
  }
  const QRect rect(point->x, point->y, std::max(1, width), Layout().Metrics().rowHeight);
  return rect.intersects(viewport()->rect()) ? rect : QRect();
}

std::optional<ViewPlace> MemoView::PlaceAtPoint(const QPoint& point) const {
  if (!viewport()->rect().contains(point)) return std::nullopt;
  return Layout().CharacterAt({point.x(), point.y()});
}

void MemoView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  SyncPage();
  SyncScrollBars();
}

void MemoView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    Layout().SetMetrics({QFontMetrics(font()).height(), kTopMargin, kSideMargin});
    Layout().Remeasure();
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
  if (event->timerId() == recount_.timerId()) {
    CountStaleRows();
    return;
  }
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
  QAccessibleTextCursorEvent event(this, HeldToInt(editor_.CodePointOffsetOf(editor_.Caret())));
  QAccessible::updateAccessibility(&event);
}

// ---- keyboard, mouse, input method ----

void MemoView::InsertTyped(const QString& text) { editor_.Type(FromQ(text)); }

// A key's text is one character, which outside the basic plane is a surrogate pair: whether it
// prints is asked of the character, not of its first unit.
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
             !text.isEmpty() && QChar::isPrint(text.toUcs4().front()) &&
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
  editor_.Click(PointOf(event), event->modifiers() & Qt::ShiftModifier);
}

void MemoView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  editor_.DragTo(PointOf(event));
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
  editor_.DoubleClick(PointOf(event));
}

void MemoView::wheelEvent(QWheelEvent* event) {
  Layout().Wheel(event->angleDelta().y(), QApplication::wheelScrollLines());
  event->accept();
}

void MemoView::contextMenuEvent(QContextMenuEvent* event) {
  const MemoMenuState state{false, !QApplication::clipboard()->text().isEmpty()};
  QMenu menu(this);
  for (const MemoMenuItem& item : MemoMenu()) {
    if (item.command == MemoCommand::kSeparator) {
      menu.addSeparator();
      continue;
    }
    const MemoCommand command = item.command;
    menu.addAction(QString::fromLatin1(item.caption), this, [this, command] { Run(command); })
        ->setEnabled(MemoCommandEnabled(editor_, command, state));
  }
  menu.exec(event->globalPos());
}

void MemoView::Run(MemoCommand command) {
  switch (command) {
    case MemoCommand::kUndo:
      editor_.Undo();
      break;
    case MemoCommand::kCut:
      editor_.Cut();
      break;
    case MemoCommand::kCopy:
      editor_.Copy();
      break;
    case MemoCommand::kPaste:
      editor_.Paste();
      break;
    case MemoCommand::kDelete:
      editor_.DeleteSelection();
      break;
    case MemoCommand::kSelectAll:
      editor_.SelectAll();
      break;
    case MemoCommand::kSeparator:
      break;
  }
}

}  // namespace vcl::internal
