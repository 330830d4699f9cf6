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
#include <QMenu>
#include <QMimeData>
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
#include "internal/MemoKeys.h"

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

// Wider than any block: a block measured on one line is never broken.
constexpr qreal kUnboundedWidth = 1 << 24;

bool IsPrintableAscii(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

// Printable ASCII shaped into one run of a glyph a character, left to right, stands where its
// glyphs stand: the positions of the shaped run give every character's x in one pass, where
// asking the line for each character's x costs a search each. False for any other text.
bool MeasureByGlyphs(const QTextLayout& layout, const QTextLine& line, std::vector<double>& x) {
  const QString& text = layout.text();
  if (!IsPrintableAscii(text) || text.isEmpty()) return false;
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
  glyphFont_ = QRawFont::fromFont(font());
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

// The block is laid out on one line for the measure alone; nothing of it is kept.
void MemoView::MeasureBlock(int, std::string_view text, BlockMeasure& out) {
  const std::unique_ptr<QTextLayout> layout = LayOutOnOneLine(ToQ(text));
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

// Whether the clipboard took the text: on X11 another client (a clipboard manager) may become
// the selection's owner after the last event Qt has seen, and Qt's claim, made with that event's
// time, is then refused by the server, with only a warning. The clipboard's data is then not
// ours; asking for it, unlike asking for its text, needs no answer from that client.
bool MemoView::SetClipboardText(const std::string& text) {
  QClipboard* clipboard = QApplication::clipboard();
  auto* mime = new QMimeData;  // the clipboard's once set
  mime->setText(ToQ(text));
  clipboard->setMimeData(mime);
  return clipboard->mimeData() == mime;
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

void MemoView::RowsForgotten(int, int) {}

void MemoView::CaretMoved(ViewPlace, bool hadSelection) {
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
  SyncScrollBars();
  viewport()->update();
}

// A timer of no interval ticks once the events already queued are served.
void MemoView::StaleRowsLeft() { recount_.start(0, this); }

// The rows in sight were measured when drawn, the scroll bars count blocks and the text is the
// same: counting again changes only the answers about rows, so no one is told.
void MemoView::CountStaleRows() {
  if (!Layout().CountStaleRowsFor(kRecountSlice)) recount_.stop();
}

// ---- layout ----

void MemoView::SyncPage() { Layout().SetViewport(viewport()->width(), viewport()->height()); }

// A text in the view's font on one line, unwrapped.
std::unique_ptr<QTextLayout> MemoView::LayOutOnOneLine(
    const QString& text, const QList<QTextLayout::FormatRange>& formats, int preeditColumn) const {
  auto layout = std::make_unique<QTextLayout>(text, font(), viewport());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout->setTextOption(option);
  if (preeditColumn >= 0) layout->setPreeditArea(preeditColumn, preedit_);
  layout->setFormats(formats);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  if (line.isValid()) line.setLineWidth(kUnboundedWidth);
  layout->endLayout();
  return layout;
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

// Each row in sight is drawn where the layout puts it: its text, then its selected run again in
// the highlight's colours over the highlight, clipped to the run, so that the text is shaped as
// one piece either way. The caret stands at the layout's point of it.
void MemoView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().brush(QPalette::Base));
  const std::vector<RowInSight> rows = Layout().RowsInSight(editor_.Selected());
  const int rowHeight = Layout().Metrics().rowHeight;
  const ViewPlace caret = editor_.Caret();
  const bool composing = !preedit_.isEmpty();
  QString blockText;
  int textOf = -1;
  for (const RowInSight& row : rows) {
    const int block = row.row.block;
    if (block != textOf) {
      blockText = BlockText(block);
      textOf = block;
    }
    const QString text = blockText.mid(row.start, row.end - row.start);
    const int lastColumn = row.end + (row.row.row + 1 == Layout().RowsOf(block) ? 1 : 0);
    if (composing && block == caret.block && caret.column >= row.start &&
        caret.column < lastColumn) {
      DrawComposingRow(painter, row, text);
      continue;
    }
    painter.setPen(palette().color(QPalette::Text));
    DrawRowText(painter, row, text);
    if (row.selectedFrom < row.selectedTo) {
      const int from = row.x + Layout().Width(block, row.start, row.selectedFrom);
      const int to = row.x + Layout().Width(block, row.start, row.selectedTo);
      const QRect run(from, row.y, to - from, rowHeight);
      painter.fillRect(run, palette().brush(QPalette::Highlight));
      painter.save();
      painter.setClipRect(run);
      painter.setPen(palette().color(QPalette::HighlightedText));
      DrawRowText(painter, row, text);
      painter.restore();
    }
  }
  if (caretOn_)
    painter.fillRect(CaretRect().adjusted(1, 0, -1, 0), palette().brush(QPalette::Text));
}

// Printable ASCII is drawn a glyph a character at the x that the layout measured, which needs
// no shaping again; any other text the painter shapes.
void MemoView::DrawRowText(QPainter& painter, const RowInSight& row, const QString& text) const {
  const QPointF origin(row.x, row.y + QFontMetricsF(font()).ascent());
  if (text.isEmpty() || DrawGlyphs(painter, row, text, origin)) return;
  painter.setFont(font());
  painter.drawText(origin, text);
}

bool MemoView::DrawGlyphs(QPainter& painter, const RowInSight& row, const QString& text,
                          QPointF origin) const {
  if (!IsPrintableAscii(text)) return false;
  const QList<quint32> glyphs = glyphFont_.glyphIndexesForString(text);
  if (glyphs.size() != text.size() || glyphs.contains(0u)) return false;
  const std::vector<double>& x = Layout().Measure(row.row.block).x;
  const double left = x[static_cast<size_t>(row.start)];
  QList<QPointF> positions;
  positions.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    positions.push_back({x[static_cast<size_t>(row.start + i)] - left, 0});
  }
  QGlyphRun run;
  run.setRawFont(glyphFont_);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  painter.drawGlyphRun(origin, run);
  return true;
}

// The row that holds the caret while the input method composes: its text with the composing
// text at the caret, underlined, laid out for this paint alone.
void MemoView::DrawComposingRow(QPainter& painter, const RowInSight& row,
                                const QString& text) const {
  const int column = editor_.Caret().column - row.start;
  QTextLayout::FormatRange underline;
  underline.start = column;
  underline.length = static_cast<int>(preedit_.size());
  underline.format.setFontUnderline(true);
  const std::unique_ptr<QTextLayout> layout = LayOutOnOneLine(text, {underline}, column);
  painter.setPen(palette().color(QPalette::Text));
  layout->draw(&painter, QPointF(row.x, row.y));
}

// The caret stands at the layout's point of it, after the part of the composing text before the
// input method's cursor.
QRect MemoView::CaretRect() const {
  const std::optional<ViewPoint> point = Layout().PointOf(editor_.Caret());
  if (!point) return {};
  const int composed = preedit_.isEmpty()
                           ? 0
                           : QFontMetrics(font()).horizontalAdvance(preedit_.left(preeditCursor_));
  return {point->x + composed - 1, point->y, 3, Layout().Metrics().rowHeight};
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
    glyphFont_ = QRawFont::fromFont(font());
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

// The keys of the core's key map, translated from Qt's; with Alt or Meta held a key is none of
// them. A key the map does not hold types its text, one character, which outside the basic plane
// is a surrogate pair: whether it prints is asked of the character, not of its first unit.
void MemoView::keyPressEvent(QKeyEvent* event) {
  using K = MemoKey;
  static constexpr struct {
    int qt;
    MemoKey key;
  } kKeys[] = {
      // clang-format off
      {Qt::Key_Left, K::kLeft}, {Qt::Key_Right, K::kRight}, {Qt::Key_Up, K::kUp},
      {Qt::Key_Down, K::kDown}, {Qt::Key_PageUp, K::kPageUp}, {Qt::Key_PageDown, K::kPageDown},
      {Qt::Key_Home, K::kHome}, {Qt::Key_End, K::kEnd}, {Qt::Key_Backspace, K::kBackspace},
      {Qt::Key_Delete, K::kDelete}, {Qt::Key_Insert, K::kInsert}, {Qt::Key_Return, K::kEnter},
      {Qt::Key_Enter, K::kEnter}, {Qt::Key_A, K::kA}, {Qt::Key_C, K::kC},
      {Qt::Key_V, K::kV}, {Qt::Key_X, K::kX}, {Qt::Key_Z, K::kZ},
      // clang-format on
  };
  const Qt::KeyboardModifiers held = event->modifiers();
  const MemoModifiers modifiers = (held & Qt::ShiftModifier ? kShift : kNoModifier) |
                                  (held & Qt::ControlModifier ? kCtrl : kNoModifier);
  const auto* found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                   [&](const auto& entry) { return entry.qt == event->key(); });
  if (found != std::end(kKeys) && !(held & (Qt::AltModifier | Qt::MetaModifier))) {
    if (const MemoKeyBinding* binding = RunKey(editor_, found->key, modifiers)) {
      if (binding->command == MemoCommand::kExtend || binding->command == MemoCommand::kSelectAll) {
        OfferSelection();
      }
      return;
    }
  }
  if (const QString text = event->text(); !text.isEmpty() &&
                                          QChar::isPrint(text.toUcs4().front()) &&
                                          !(held & (Qt::ControlModifier | Qt::MetaModifier))) {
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
  const MemoMenuState state{!QApplication::clipboard()->text().isEmpty()};
  QMenu menu(this);
  for (const MemoMenuItem& item : MemoMenu()) {
    if (item.command == MemoCommand::kSeparator) {
      menu.addSeparator();
      continue;
    }
    const MemoCommand command = item.command;
    menu.addAction(QString::fromLatin1(item.caption), this,
                   [this, command] { RunMemoCommand(editor_, command); })
        ->setEnabled(MemoCommandEnabled(editor_, command, state));
  }
  menu.exec(event->globalPos());
}

}  // namespace vcl::internal
