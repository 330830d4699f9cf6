#include "internal/MemoEditor.h"

#include <algorithm>
#include <utility>

#include "internal/ByteText.h"

namespace vcl::internal {

MemoEditor::MemoEditor(MemoSurface& surface, MemoClipboard& clipboard, MemoObserver& observer)
    : clipboard_(clipboard), observer_(observer), layout_(document_.Lines(), surface, observer) {}

// ---- the program's changes ----

void MemoEditor::SetText(const std::string& text) {
  const ViewPlace previous = selection_.caret;
  const bool hadSelection = HasSelection();
  observer_.Removing(0, CharacterCount());
  document_.SetText(text);
  layout_.TextReplaced();
  selection_ = Selection{};
  goalX_ = -1;
  caretPlaced_ = false;
  appendPending_ = false;
  observer_.ViewMoved();
  observer_.Inserted(0, CharacterCount());
  observer_.CaretMoved(previous, hadSelection);
}

void MemoEditor::AddLine(const std::string& line) {
  // Only the last block changes, and blocks come after it.
  const int blocks = Lines().BlockCount();
  if (!appendPending_) KeepPlace();
  document_.AddLine(line);
  layout_.TextChanged(blocks - 1, blocks, Lines().BlockCount());
  appendPending_ = true;
  if (holds_ == 0) ShowAppended();
}

void MemoEditor::ReleaseUpdates() {
  if (holds_ > 0 && --holds_ == 0) ShowAppended();
}

// Asked once a change, before its first line: the walk over the page costs what the view shows.
void MemoEditor::KeepPlace() {
  const bool selected = HasSelection();
  append_.from = CharacterCount();
  append_.followEnd = !selected && layout_.LastRowInSight();
  append_.caretToEnd = !selected && (!caretPlaced_ || Caret() == EndPlace());
}

// Lines come after every place of the text, so a caret and a selection that stay keep their
// places and their text; only a caret at the end moves, with it.
void MemoEditor::ShowAppended() {
  if (!appendPending_) return;
  appendPending_ = false;
  observer_.Inserted(append_.from, CharacterCount());
  if (append_.followEnd) {
    layout_.ShowLastRow();
  } else {
    observer_.ViewMoved();
  }
  if (append_.caretToEnd) CaretToEnd();
}

void MemoEditor::CaretToEnd() {
  const ViewPlace previous = selection_.caret;
  goalX_ = -1;
  selection_.caret = selection_.anchor = EndPlace();
  observer_.CaretMoved(previous, false);
}

// ---- the caret and the selection ----

std::string MemoEditor::SelectedText() const {
  return document_.Extract(selection_.begin(), selection_.end());
}

void MemoEditor::MoveCaret(ViewPlace place, bool extend) {
  caretPlaced_ = true;
  goalX_ = -1;
  const ViewPlace previous = selection_.caret;
  const bool hadSelection = HasSelection();
  selection_.caret = place;
  if (!extend) selection_.anchor = place;
  layout_.ShowPlace(place);
  observer_.CaretMoved(previous, hadSelection);
}

void MemoEditor::Move(CaretMove move, bool extend) {
  const ViewPlace caret = selection_.caret;
  ViewPlace to = caret;
  switch (move) {
    case CaretMove::NextCharacter:
      to = document_.NextCharacter(caret);
      break;
    case CaretMove::PreviousCharacter:
      to = document_.PreviousCharacter(caret);
      break;
    case CaretMove::NextWord:
      to = document_.NextWord(caret);
      break;
    case CaretMove::PreviousWord:
      to = document_.PreviousWord(caret);
      break;
    case CaretMove::NextRow:
    case CaretMove::PreviousRow:
    case CaretMove::NextPage:
    case CaretMove::PreviousPage: {
      // Up and down keep to the x the caret stood at when such moves began.
      const int rows = move == CaretMove::NextRow       ? 1
                       : move == CaretMove::PreviousRow ? -1
                       : move == CaretMove::NextPage    ? layout_.PageRows()
                                                        : -layout_.PageRows();
      to = RowMove(caret, rows);
      const int goal = goalX_;
      MoveCaret(to, extend);
      goalX_ = goal;
      return;
    }
    case CaretMove::RowStart:
    case CaretMove::RowEnd:
      to = layout_.RowEdge(caret, move == CaretMove::RowEnd);
      break;
    case CaretMove::TextStart:
      to = ViewPlace{};
      break;
    case CaretMove::TextEnd:
      to = EndPlace();
      break;
  }
  MoveCaret(to, extend);
}

void MemoEditor::Select(ViewPlace anchor, ViewPlace caret) {
  selection_.anchor = anchor;
  MoveCaret(caret, true);
}

void MemoEditor::SelectAll() { Select(ViewPlace{}, EndPlace()); }

void MemoEditor::SelectWordAt(ViewPlace at) {
  const Selection word = document_.WordAt(at);
  Select(word.anchor, word.caret);
}

void MemoEditor::DragTo(ViewPoint point) {
  if (point.y < 0) layout_.ScrollRows(-1);
  if (point.y >= layout_.ViewHeight()) layout_.ScrollRows(1);
  MoveCaret(layout_.PlaceAt(point), true);
}

ViewPlace MemoEditor::RowMove(ViewPlace from, int rows) {
  RowPlace place{from.block, layout_.RowOf(from)};
  if (goalX_ < 0) goalX_ = layout_.XOf(from);
  for (; rows > 0; --rows) {
    if (!layout_.RowDown(place)) return EndPlace();
  }
  for (; rows < 0; ++rows) {
    if (!layout_.RowUp(place)) return ViewPlace{};
  }
  return {place.block, layout_.ColumnAtX(place, goalX_)};
}

// ---- the user's edits ----

// The backend hears of the removal while its text can still be read, and of the insertion once
// the layout has forgotten what it changed.
void MemoEditor::Replace(ViewPlace from, ViewPlace to, const std::string& text) {
  observer_.Removing(OffsetOf(from), OffsetOf(to));
  const ViewPlace after = document_.Replace(from, to, text);
  layout_.TextChanged(from.block, to.block + 1, after.block + 1);
  observer_.Inserted(OffsetOf(from), OffsetOf(after));
  MoveCaret(after, false);
}

bool MemoEditor::Refused() {
  if (!policy_.ReadOnly()) return false;
  observer_.EditRefused();
  return true;
}

int64_t MemoEditor::LimitUnits(ViewPlace from, ViewPlace to) const {
  return OffsetOf(to) + to.block - OffsetOf(from) - from.block;
}

// What does not fit in the limit is cut off, and what is left typed; a text of which nothing
// fits types nothing. Read-only is asked by each command, once, before it comes here.
bool MemoEditor::Edit(ViewPlace from, ViewPlace to, const std::string& text) {
  const int64_t room =
      policy_.TextLimit() - (LimitUnits(ViewPlace{}, EndPlace()) - LimitUnits(from, to));
  std::string fitting = MemoPolicy::Fitting(text, room);
  if (fitting.size() != text.size()) {
    observer_.EditRefused();
    if (fitting.empty()) return false;
  }
  if (from == to && fitting.empty()) return false;
  Replace(from, to, fitting);
  policy_.SetModified(true);
  return true;
}

void MemoEditor::ReplaceAsTyped(ViewPlace from, ViewPlace to, const std::string& text) {
  const Selection range{from, to};
  if (!Refused()) Edit(range.begin(), range.end(), text);
}

void MemoEditor::Type(const std::string& text) {
  if (!Refused()) Edit(selection_.begin(), selection_.end(), text);
}

// A read-only view refuses the key even where there is nothing to take.
void MemoEditor::Backspace() {
  const ViewPlace caret = selection_.caret;
  if (Refused()) return;
  if (HasSelection()) {
    Edit(selection_.begin(), selection_.end(), {});
  } else if (caret.column > 0) {
    Edit({caret.block, PairStart(BlockText(caret.block), caret.column - 1)}, caret, {});
  } else if (caret.block > 0) {
    Edit(document_.PreviousCharacter(caret), caret, {});
  }
}

void MemoEditor::Delete() {
  if (Refused()) return;
  const ViewPlace end = HasSelection() ? selection_.end() : document_.NextCharacter(Caret());
  Edit(selection_.begin(), end, {});
}

void MemoEditor::DeleteSelection() {
  if (HasSelection() && !Refused()) Edit(selection_.begin(), selection_.end(), {});
}

// Not cut to the limit: Undo brings back what was there.
bool MemoEditor::Undo() {
  if (!CanUndo() || Refused()) return false;
  const MemoDocument::UndoStep step = document_.Undo();
  Replace(step.from, step.to, step.text);
  policy_.SetModified(true);
  return true;
}

bool MemoEditor::Copy() { return HasSelection() && clipboard_.SetClipboardText(SelectedText()); }

// The text goes only once the clipboard holds it: a cut whose copy failed would lose it.
void MemoEditor::Cut() {
  if (!HasSelection() || Refused()) return;
  if (!Copy()) {
    observer_.EditRefused();
    return;
  }
  Edit(selection_.begin(), selection_.end(), {});
}

void MemoEditor::Paste() {
  const std::string text = clipboard_.ClipboardText();
  if (!text.empty()) Type(text);
}

// ---- the program's edit ----

void MemoEditor::ReplaceSelection(const std::string& text, bool undoable) {
  const bool changes = HasSelection() || !text.empty();
  Replace(selection_.begin(), selection_.end(), text);
  if (changes) policy_.SetModified(true);
  if (!undoable) ForgetUndo();
}

}  // namespace vcl::internal
