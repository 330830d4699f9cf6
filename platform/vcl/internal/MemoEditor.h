// What a multi-line edit control does with its text, whatever draws it: the lines, word wrap
// into rows, the top of the view, the caret and the selection, the user's edits with one step of
// Undo, and what the program's appends do. A backend measures text, draws the rows in sight,
// turns its input into these commands and bridges to its clipboard.
#pragma once

#include <compare>
#include <string>
#include <unordered_map>
#include <vector>

#include "internal/MemoLines.h"

namespace vcl::internal {

// A place as the view counts it: a block and a column, in UTF-16 units of the block's text
// (see ByteText.h).
struct ViewPlace {
  int block = 0;
  int column = 0;
  friend bool operator==(const ViewPlace&, const ViewPlace&) = default;
  friend auto operator<=>(const ViewPlace&, const ViewPlace&) = default;
};

// A row of the view: a block and a row of it.
struct RowPlace {
  int block = 0;
  int row = 0;
  friend bool operator==(const RowPlace&, const RowPlace&) = default;
  friend auto operator<=>(const RowPlace&, const RowPlace&) = default;
};

// Measures text as the backend draws it.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // The width, in the backend's units, of the columns from up to to of block's text drawn on
  // one row in the view's font. Grows with to.
  virtual int Width(int block, int from, int to) = 0;
  // The last column, from from up to to, up to which block's text from from fits in width: a
  // search over Width, which a backend that can answer at once replaces.
  virtual int Fit(int block, int from, int to, int width);
};

// The backend's clipboard, its text in the program's form (bytes, line breaks as "\n").
class MemoClipboard {
 public:
  virtual ~MemoClipboard() = default;
  virtual std::string ClipboardText() const = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
};

// What the backend hears of the editor's changes, each told once it is made but a removal.
class MemoObserver {
 public:
  virtual ~MemoObserver() = default;
  // The characters from start up to end are about to go; they can still be read.
  virtual void Removing(int start, int end) = 0;
  virtual void Inserted(int start, int end) = 0;
  // The rows of the blocks from first up to (not including) end are forgotten: what the backend
  // laid out for them is stale. kToTheEnd stands for every block from first on.
  static constexpr int kToTheEnd = -1;
  virtual void RowsForgotten(int first, int end) = 0;
  // The caret stood at previous; hadSelection: a selection was there before the move.
  virtual void CaretMoved(ViewPlace previous, bool hadSelection) = 0;
  // The top of the view or the horizontal shift may have moved.
  virtual void ViewMoved() = 0;
};

// The caret's moves that keys make.
enum class CaretMove {
  NextCharacter,
  PreviousCharacter,
  NextWord,
  PreviousWord,
  NextRow,
  PreviousRow,
  NextPage,
  PreviousPage,
  RowStart,
  RowEnd,
  TextStart,
  TextEnd,
};

class MemoEditor {
 public:
  MemoEditor(TextMeasurer& measurer, MemoClipboard& clipboard, MemoObserver& observer);

  const MemoLines& Lines() const { return lines_; }
  // A block's text as the view counts it.
  std::u16string BlockText(int block) const;

  // ---- the program's changes ----
  // Replaces the text: the caret at the start, no Undo, the view at the top.
  void SetText(const std::string& text);
  // Lines added while updates are held reach the view as one change when the hold ends: the
  // caret then stands after the last line and the view shows it.
  void AddLine(const std::string& line);
  void HoldUpdates() { ++holds_; }
  // Ends a hold; without one, does nothing.
  void ReleaseUpdates();

  // ---- rows and the view ----
  // The width that text wraps at and the rows the view shows; a change of width forgets rows.
  void SetPage(int width, int rows);
  int PageWidth() const { return width_; }
  int PageRows() const { return pageRows_; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  // Forgets every block's rows, as when the font changes.
  void Remeasure();
  // The columns at which block's rows start: the first is 0. Measured when first needed and
  // kept while the block is in sight.
  const std::vector<int>& RowStarts(int block);
  int RowsOf(int block) { return static_cast<int>(RowStarts(block).size()); }
  // The row of block that holds column (the last row for one past the end).
  int RowOf(ViewPlace place);
  // Steps place one row up or down; false, leaving it, at the first or last row of the text.
  bool RowUp(RowPlace& place);
  bool RowDown(RowPlace& place);
  // The first row in sight, and, without word wrap, how far the view is shifted to the left.
  RowPlace Top() const { return top_; }
  int Shift() const { return shift_; }
  // Puts the view's top row and shift where a scroll bar says, within the text.
  void ScrollTo(int block, int shift);
  // Moves the first row in sight by rows (negative: up), within the text.
  void ScrollRows(int rows);
  // Brings place into sight with the least movement, without moving the caret.
  void ShowPlace(ViewPlace place);
  // Forgets the rows of blocks outside first .. last.
  void KeepRowsOf(int first, int last);
  // The x of place from the start of its row, and the column of row nearest x.
  int XOf(ViewPlace place);
  int ColumnAtX(RowPlace row, int x);

  // ---- characters counted as assistive technology counts them ----
  // The UTF-16 units of the blocks and one for each line break; places found through the
  // model's index, never by a walk over the blocks.
  int CharacterCount() const { return lines_.CharacterCount(); }
  int OffsetOf(ViewPlace place) const { return lines_.StartOf(place.block) + place.column; }
  // The place of offset, clamped to the text.
  ViewPlace PlaceOf(int offset) const;
  // The text from offset start up to end, line breaks as "\n".
  std::string TextBetween(int start, int end) const;
  ViewPlace EndPlace() const;

  // ---- the caret and the selection ----
  ViewPlace Caret() const { return caret_; }
  ViewPlace Anchor() const { return anchor_; }
  bool HasSelection() const { return anchor_ != caret_; }
  std::string SelectedText() const;
  // Puts the caret at place, the anchor too unless extend, and shows it. A move that is not up
  // or down a row forgets the column that such moves keep.
  void MoveCaret(ViewPlace place, bool extend);
  void Move(CaretMove move, bool extend);
  // Selects from anchor to caret and shows the caret.
  void Select(ViewPlace anchor, ViewPlace caret);
  void SelectAll();
  // Selects the run of non-blank characters around place.
  void SelectWordAt(ViewPlace place);

  // ---- the user's edits ----
  // Replaces the selection with text (line breaks as "\n", "\r\n" or "\r").
  void Type(const std::string& text);
  // Replaces the text from from up to to as typing would: the caret after the new text, the
  // edit Undo's step.
  void ReplaceAsTyped(ViewPlace from, ViewPlace to, const std::string& text);
  // Takes the selection, or the character before (Backspace) or at (Delete) the caret. Backspace
  // takes one character, not one grapheme, so that a combining mark can go alone.
  void Backspace();
  void Delete();
  void DeleteSelection() { Type(std::string()); }
  // Undo is itself an edit, so Undo again takes it back, as an edit control's single level of
  // undo does.
  bool CanUndo() const { return undo_.has; }
  void Undo();
  // Leaves Undo nothing to take back.
  void ForgetUndo() { undo_ = UndoStep{}; }
  void Copy();
  void Cut();
  void Paste();

 private:
  struct UndoStep {
    bool has = false;
    ViewPlace from;
    ViewPlace to;
    std::string text;
  };

  TextPlace ToText(ViewPlace place) const;
  ViewPlace ToView(TextPlace place) const;
  std::vector<int> Wrap(int block);
  // Forgets the rows of the blocks from first up to end (kToTheEnd: all after it too).
  void ForgetRows(int first, int end = MemoObserver::kToTheEnd);
  RowPlace LowestTop();
  void ClampTop();
  ViewPlace RowMove(ViewPlace from, int rows);
  ViewPlace RowEdge(ViewPlace at, bool end);
  ViewPlace NextCharacter(ViewPlace at) const;
  ViewPlace PreviousCharacter(ViewPlace at) const;
  ViewPlace NextWord(ViewPlace at) const;
  ViewPlace PreviousWord(ViewPlace at) const;
  void ShowAppended();
  void Replace(ViewPlace from, ViewPlace to, const std::string& text);

  TextMeasurer& measurer_;
  MemoClipboard& clipboard_;
  MemoObserver& observer_;
  MemoLines lines_;
  std::unordered_map<int, std::vector<int>> rows_;
  int width_ = 1;
  int pageRows_ = 1;
  bool wordWrap_ = true;
  int holds_ = 0;
  bool appendPending_ = false;
  int appendFrom_ = 0;  // where the lines added since the last time begin
  RowPlace top_;
  int shift_ = 0;
  ViewPlace caret_;
  ViewPlace anchor_;
  int goalX_ = -1;  // the x that moves up and down keep to; none when negative
  UndoStep undo_;
};

}  // namespace vcl::internal
