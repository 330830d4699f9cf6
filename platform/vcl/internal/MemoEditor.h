// What a multi-line edit control does with its text, whatever draws it, as Scintilla's Editor:
// over the document (the text and its Undo, MemoDocument.h) and the layout (the rows and the
// view, MemoLayout.h), the view's state: the caret and the selection, the user's edits and
// what the program's appends do, and the policy that each of the user's edits asks
// (MemoPolicy.h). A backend measures and draws what the layout says, turns its input into these
// commands (MemoKeys.h, MemoMenu.h) and bridges to its clipboard.
#pragma once

#include <algorithm>
#include <climits>
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "internal/MemoDocument.h"
#include "internal/MemoLayout.h"
#include "internal/MemoLines.h"
#include "internal/MemoPolicy.h"

namespace vcl::internal {

// The backend's clipboard, its text in the program's form (bytes, line breaks as "\n"). The
// clipboard is the desktop's: another program may hold it. ClipboardText is empty when it cannot
// be read; SetClipboardText returns whether the clipboard took the text, and leaves it as it was
// when it did not.
class MemoClipboard {
 public:
  virtual ~MemoClipboard() = default;
  virtual std::string ClipboardText() const = 0;
  virtual bool SetClipboardText(const std::string& text) = 0;
};

// An offset or a count where a toolkit counts in int (AT-SPI, the edit messages): held at INT_MAX.
inline int HeldToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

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
  MemoEditor(MemoSurface& surface, MemoClipboard& clipboard, MemoObserver& observer);

  const MemoDocument& Document() const { return document_; }
  const MemoLines& Lines() const { return document_.Lines(); }
  std::u16string BlockText(int block) const { return document_.BlockText(block); }

  // ---- the program's changes ----
  // Replaces the text: the caret at the start, no Undo, the view at the top.
  void SetText(const std::string& text);
  // Lines added while updates are held reach the view as one change when the hold ends. An
  // append keeps the user's place, as it stood before the first line of the change:
  // - the caret and the selection stay where they are, but for a caret with nothing selected
  //   that stands at the very end of the text, or that the user has not placed since the text
  //   was set: that one stays at the end, after the last line, so that typing goes there;
  // - the view follows the end (its last row stays in sight) while it shows the last row and
  //   nothing is selected; otherwise it stays where it is. Scrolled back to the end (Ctrl+End,
  //   the wheel, the scroll bar), it follows again.
  // The observer hears of the insertion, of the view (ViewMoved, the text having grown either
  // way), and of the caret only when it moved.
  void AddLine(const std::string& line);
  void HoldUpdates() { ++holds_; }
  // Ends a hold; without one, does nothing.
  void ReleaseUpdates();

  // ---- rows and the view ----
  MemoLayout& Layout() { return layout_; }
  const MemoLayout& Layout() const { return layout_; }
  bool WordWrap() const { return layout_.WordWrap(); }

  // ---- characters counted as assistive technology counts them (see MemoDocument.h) ----
  int64_t CharacterCount() const { return document_.CharacterCount(); }
  int64_t OffsetOf(ViewPlace place) const { return document_.OffsetOf(place); }
  ViewPlace PlaceOf(int64_t offset) const { return document_.PlaceOf(offset); }
  std::string TextBetween(int64_t start, int64_t end) const {
    return document_.TextBetween(start, end);
  }
  ViewPlace EndPlace() const { return document_.EndPlace(); }
  // ---- and in code points, as AT-SPI counts them (see MemoDocument.h) ----
  int64_t CodePointCount() const { return document_.CodePointCount(); }
  int64_t CodePointOffsetOf(ViewPlace place) const { return document_.CodePointOffsetOf(place); }
  ViewPlace PlaceOfCodePoint(int64_t offset) const { return document_.PlaceOfCodePoint(offset); }

  // ---- the caret and the selection ----
  ViewPlace Caret() const { return selection_.caret; }
  ViewPlace Anchor() const { return selection_.anchor; }
  const Selection& Selected() const { return selection_; }
  bool HasSelection() const { return !selection_.empty(); }
  std::string SelectedText() const;
  // Puts the caret at place, the anchor too unless extend, and shows it. A move that is not up
  // or down a row forgets the column that such moves keep.
  void MoveCaret(ViewPlace place, bool extend);
  void Move(CaretMove move, bool extend);
  // Selects from anchor to caret and shows the caret.
  void Select(ViewPlace anchor, ViewPlace caret);
  void SelectAll();
  // Selects the word of the character at place, its blanks left out, or the blanks there.
  void SelectWordAt(ViewPlace place);

  // ---- the mouse, at points of the layout's view ----
  // A click puts the caret between the characters nearest point; extend (Shift held) keeps
  // the anchor.
  void Click(ViewPoint point, bool extend) { MoveCaret(layout_.PlaceAt(point), extend); }
  // A double-click selects the word of the character under point.
  void DoubleClick(ViewPoint point) { SelectWordAt(layout_.CharacterAt(point)); }
  // The button held down moved to point: dragged past the top or the bottom of the view, it
  // scrolls a row as it selects.
  void DragTo(ViewPoint point);

  // ---- the user's edits ----
  // Each asks the policy: a read-only view refuses it, the text limit cuts what it brings, and
  // one that changes the text marks it modified. A refused or cut edit tells the observer.
  MemoPolicy& Policy() { return policy_; }
  const MemoPolicy& Policy() const { return policy_; }
  // Replaces the selection with text (line breaks as "\n", "\r\n" or "\r").
  void Type(const std::string& text);
  // Replaces the text from from up to to as typing would: the caret after the new text, the
  // edit Undo's step.
  void ReplaceAsTyped(ViewPlace from, ViewPlace to, const std::string& text);
  // Takes the selection, or the character before (Backspace) or at (Delete) the caret. Backspace
  // takes one character, not one grapheme, so that a combining mark can go alone.
  void Backspace();
  void Delete();
  // Takes the selection; without one, does nothing.
  void DeleteSelection();
  // Undo is itself an edit, so Undo again takes it back, as an edit control's single level of
  // undo does. Returns whether it took an edit back.
  bool CanUndo() const { return document_.Undo().has; }
  bool Undo();
  // Leaves Undo nothing to take back.
  void ForgetUndo() { document_.ForgetUndo(); }
  // The selection to the clipboard; false when the clipboard did not take it (or there is none).
  bool Copy();
  // The selection to the clipboard and out of the text; nothing without a selection. A selection
  // the clipboard does not take stays in the text, with nothing new to undo: the edit is refused
  // (the observer is told).
  void Cut();
  // The clipboard's text typed over the selection; nothing when the clipboard cannot be read.
  void Paste();

  // ---- the program's edit ----
  // Replaces the selection with text as the user would, but in a read-only view too and past the
  // text limit; marks the text modified when it changes it. Undo can take it back if undoable.
  void ReplaceSelection(const std::string& text, bool undoable);

 private:
  ViewPlace RowMove(ViewPlace from, int rows);
  // What the lines about to come will do with the caret and the view, decided on the place the
  // user has before the first of them.
  void KeepPlace();
  void ShowAppended();
  // Puts the caret at the end of the text, nothing selected, without moving the view.
  void CaretToEnd();
  void Replace(ViewPlace from, ViewPlace to, const std::string& text);
  // The user's replacement within the text limit, marking the text modified; false when
  // nothing changed.
  bool Edit(ViewPlace from, ViewPlace to, const std::string& text);
  // Whether the view is read-only, which refuses the user's edit (the observer is told).
  bool Refused();
  // The characters counted as the text limit counts them (a line break as two).
  int64_t LimitUnits(ViewPlace from, ViewPlace to) const;

  MemoClipboard& clipboard_;
  MemoObserver& observer_;
  MemoDocument document_;
  MemoLayout layout_;
  MemoPolicy policy_;
  int holds_ = 0;
  bool appendPending_ = false;
  // The lines added since the last time: where they begin, and what they do once shown.
  struct Append {
    int64_t from = 0;
    bool followEnd = false;
    bool caretToEnd = false;
  };
  Append append_;
  // The user placed the caret (a key, the mouse, an edit, a reader) since the text was set.
  bool caretPlaced_ = false;
  Selection selection_;
  int goalX_ = -1;  // the x that moves up and down keep to; none when negative
};

}  // namespace vcl::internal
