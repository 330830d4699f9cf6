// The memo's widget: a multi-line text control that draws the rows in sight that the layout of a
// MemoEditor gives, the editor holding the text and doing the editing. Its cost per change
// follows what is shown, not what is held.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/MemoEditor.h"
#include "internal/MemoMenu.h"

namespace vcl::internal {

// Qt's side of the data view: measuring blocks and drawing rows, the caret's blink, keys, the
// mouse, the input method, the clipboard and the X11 primary selection, and what assistive
// technology is told.
class MemoView : public QAbstractScrollArea,
                 private MemoSurface,
                 private MemoClipboard,
                 private MemoObserver {
 public:
  MemoView();
  ~MemoView() override;

  MemoEditor& Editor() { return editor_; }
  const MemoEditor& Editor() const { return editor_; }

  // Replaces the text, and with it what the input method was composing.
  void SetText(const std::string& text);
  // The text from offset start up to end, line breaks as "\n".
  QString TextBetween(int64_t start, int64_t end) const;
  QString BlockText(int block) const;
  QString SelectedText() const;
  MemoLayout& Layout() { return editor_.Layout(); }
  const MemoLayout& Layout() const { return editor_.Layout(); }
  // The character drawn at point of the viewport; none for a point outside it.
  std::optional<ViewPlace> PlaceAtPoint(const QPoint& point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // MemoSurface: the block's text laid out on one line for the measure.
  void MeasureBlock(int block, std::string_view text, BlockMeasure& out) override;
  // MemoClipboard
  std::string ClipboardText() const override;
  bool SetClipboardText(const std::string& text) override;
  // MemoObserver
  void Removing(int64_t start, int64_t end) override;
  void Inserted(int64_t start, int64_t end) override;
  void RowsForgotten(int first, int end) override;
  void CaretMoved(ViewPlace previous, bool hadSelection) override;
  void ViewMoved() override;
  // Starts the zero-interval timer whose ticks count the stale rows again, a slice each.
  void StaleRowsLeft() override;
  void CountStaleRows();

  // The text laid out on one line in the view's font, with formats, and the input method's text at
  // preeditColumn (none when negative).
  std::unique_ptr<QTextLayout> LayOutOnOneLine(const QString& text,
                                               const QList<QTextLayout::FormatRange>& formats = {},
                                               int preeditColumn = -1) const;
  // A row's text drawn at the row's place in the pen's colour.
  void DrawRowText(QPainter& painter, const RowInSight& row, const QString& text) const;
  // Draws a row of printable ASCII from the view font's glyphs at the layout's measures; false,
  // drawing nothing, for any other text or a character the font has no glyph for.
  bool DrawGlyphs(QPainter& painter, const RowInSight& row, const QString& text,
                  QPointF origin) const;
  void DrawComposingRow(QPainter& painter, const RowInSight& row, const QString& text) const;

  // Tells the layout the page that the viewport holds.
  void SyncPage();
  void SyncScrollBars();
  // The place nearest point, where a click puts the caret.
  ViewPlace PlaceAt(const QPoint& point) const { return Layout().PlaceAt({point.x(), point.y()}); }
  QRect CaretRect() const;
  void SetPreedit(const QString& text, int cursor);
  void InsertTyped(const QString& text);

  // Tells assistive technology, when it listens, of the caret. Changes of text are told in
  // parts, so that no message grows past what the accessibility bus takes; a removal is told
  // before the text goes, so that its text is read from the model a part at a time.
  void AnnounceCaret();
  // The code point offset, as assistive technology counts, of the editor's offset.
  int CodePointOffset(int64_t offset) const;
  // The X11 primary selection: what the user selected, where the platform has one.
  void OfferSelection() const;
  void RestartBlink();

  MemoEditor editor_;
  bool syncing_ = false;
  bool caretOn_ = false;
  QBasicTimer blink_;
  QBasicTimer recount_;
  QString preedit_;  // the input method's text being composed, drawn at the caret
  int preeditCursor_ = 0;
  QRawFont glyphFont_;  // the view's font, for drawing rows glyph by glyph
};

}  // namespace vcl::internal
