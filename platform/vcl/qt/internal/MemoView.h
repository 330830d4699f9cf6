// The memo's widget: a multi-line text control over MemoLines that lays out and paints only the
// rows in sight. Its cost per change follows what is shown, not what is held.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <QTextLayout>
#include <QTextLine>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "MemoLines.h"

namespace vcl::internal {

// A place as the view sees it: a block and a position in the block's text as Qt holds it.
struct ViewPlace {
  int block = 0;
  int column = 0;
  friend bool operator==(const ViewPlace&, const ViewPlace&) = default;
  friend auto operator<=>(const ViewPlace&, const ViewPlace&) = default;
};

class MemoView : public QAbstractScrollArea {
 public:
  MemoView();
  ~MemoView() override;

  const MemoLines& Lines() const { return lines_; }

  // The program's changes. Lines added while updates are held reach the view as one change when
  // the hold ends: the caret then stands after the last line and the view shows it.
  void SetText(const std::string& text);
  void AddLine(const std::string& line);
  void HoldUpdates() { ++holds_; }
  // Ends a hold; without one, does nothing.
  void ReleaseUpdates();

  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  // The rows that block takes at the current width and font.
  int RowsOf(int block) const;
  // The block whose row is at the top of the view.
  int TopBlock() const { return top_.block; }

  ViewPlace Caret() const { return caret_; }
  ViewPlace Anchor() const { return anchor_; }
  QString SelectedText() const;
  void SelectAll();

  // The text counted in characters, as assistive technology counts it: the UTF-16 units of each
  // block's text as the view holds it, and one for each line break (see MemoLines). Finding a
  // place takes a few steps of the model's index, never a walk over the blocks.
  int CharacterCount() const { return lines_.CharacterCount(); }
  int OffsetOf(ViewPlace place) const { return lines_.StartOf(place.block) + place.column; }
  // The place of offset, clamped to the text.
  ViewPlace PlaceOf(int offset) const;
  // The text from offset start up to end, line breaks as "\n".
  QString TextBetween(int start, int end) const;
  QString BlockText(int block) const;
  // Where the character at place is drawn, in the viewport's coordinates: a line break as a
  // narrow cell after the last one of its row. Empty for a character whose row is out of sight.
  QRect CharacterRect(ViewPlace place) const;
  // The character drawn at point of the viewport; none for a point outside it.
  std::optional<ViewPlace> PlaceAtPoint(const QPoint& point) const;
  // Selects from anchor to caret (the caret where the user would have put it) and shows the caret.
  void Select(ViewPlace anchor, ViewPlace caret);
  // Brings place into sight without moving the caret.
  void ShowPlace(ViewPlace place);
  // Replaces the text from from up to to as typing would: the caret after the new text, the
  // edit Undo's step.
  void ReplaceAsTyped(ViewPlace from, ViewPlace to, const QString& text);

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
  // The first row in sight: a block and a row of it.
  struct RowPlace {
    int block = 0;
    int row = 0;
    friend bool operator==(const RowPlace&, const RowPlace&) = default;
    friend auto operator<=>(const RowPlace&, const RowPlace&) = default;
  };
  // A user's edit as the single step that Undo takes back.
  struct UndoStep {
    ViewPlace from;
    ViewPlace to;
    QString text;
  };

  QTextLayout& LayoutOf(int block) const;
  void ForgetLayouts() const;
  void ForgetLayoutsFrom(int block) const;
  // Drops the layouts of the blocks outside first .. last.
  void KeepLayoutsOf(int first, int last) const;
  // Moves the caret after the lines added since the last time, and the view to them.
  void ShowAppended();
  TextPlace ToText(ViewPlace place) const;
  ViewPlace ToView(TextPlace place) const;
  ViewPlace EndPlace() const;

  int TextWidth() const;
  int RowsInSight() const;
  // Steps place one row up or down; false, leaving it, at the first or last row of the text.
  bool RowUp(RowPlace& place) const;
  bool RowDown(RowPlace& place) const;
  // Moves the first row in sight by rows (negative: up), within the text.
  void ScrollRows(int rows);
  // The last row of the text when the view stands as low as it may.
  RowPlace LowestTop() const;
  void ShowCaret();
  void SyncScrollBars();
  // The place nearest point (between characters, where a click puts the caret) or, with
  // CursorOnCharacter, the character drawn under it.
  ViewPlace PlaceAt(const QPoint& point,
                    QTextLine::CursorPosition mode = QTextLine::CursorBetweenCharacters) const;
  ViewPlace RowMove(ViewPlace from, int rows);
  // The y of block's first row in the viewport; none for a block before the top row's block or
  // one that starts below the view.
  std::optional<int> BlockTop(int block) const;
  QRect CaretRect() const;
  // The caret's position in the caret block's layout, which holds the pre-edit text after it.
  int DrawnCaretColumn() const;
  void SetPreedit(const QString& text, int cursor);

  // Tells assistive technology, when it listens, what changed. A removal is told before the
  // text goes, so that its text is read from the model a part at a time.
  void AnnounceRemoval(int start, int end);
  void AnnounceInsertion(int start, int end);
  void AnnounceCaret();
  // The X11 primary selection: what the user selected, where the platform has one.
  void OfferSelection() const;

  // The user's edits.
  // Replaces the text from from up to to with text; what it replaced becomes the undo step.
  void Replace(ViewPlace from, ViewPlace to, const QString& text);
  void InsertTyped(const QString& text);
  void DeleteSelection();
  void MoveCaret(ViewPlace place, bool extend);
  bool HasSelection() const { return anchor_ != caret_; }
  void Copy() const;
  void Cut();
  void Paste();
  void Undo();
  void RestartBlink();

  MemoLines lines_;
  bool wordWrap_ = true;
  int holds_ = 0;
  bool appendPending_ = false;
  int appendFrom_ = 0;  // where the lines added since the last time begin
  int rowHeight_ = 1;
  bool syncing_ = false;
  RowPlace top_;
  int shift_ = 0;  // pixels scrolled to the left, without word wrap
  ViewPlace caret_;
  ViewPlace anchor_;
  int goalX_ = -1;
  int wheelDelta_ = 0;
  bool caretOn_ = false;
  QBasicTimer blink_;
  std::optional<UndoStep> undo_;
  QString preedit_;  // the input method's text being composed, drawn at the caret
  int preeditCursor_ = 0;
  mutable std::unordered_map<int, std::unique_ptr<QTextLayout>> layouts_;
  mutable int widestSeen_ = 0;
};

}  // namespace vcl::internal
