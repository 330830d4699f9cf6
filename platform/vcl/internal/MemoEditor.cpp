#include "internal/MemoEditor.h"

#include <algorithm>
#include <utility>

#include "internal/ByteText.h"

namespace vcl::internal {
namespace {

// Punctuation ends a word for the word moves, as a run of its own.
bool IsSeparator(char16_t unit) {
  return unit < 0x80 && std::u16string_view(u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\").find(unit) !=
                            std::u16string_view::npos;
}

// Marks that combine with the character before them, so that the caret steps over them with it.
bool IsCombining(char16_t unit) {
  return (unit >= 0x0300 && unit <= 0x036F) || (unit >= 0x1AB0 && unit <= 0x1AFF) ||
         (unit >= 0x1DC0 && unit <= 0x1DFF) || (unit >= 0x20D0 && unit <= 0x20FF) ||
         (unit >= 0xFE20 && unit <= 0xFE2F);
}

}  // namespace

MemoEditor::MemoEditor(MemoSurface& surface, MemoClipboard& clipboard, MemoObserver& observer)
    : clipboard_(clipboard), observer_(observer), layout_(lines_, surface, observer) {}

std::u16string MemoEditor::BlockText(int block) const {
  std::string scratch;
  return ToUtf16(lines_.BlockView(block, scratch));
}

// ---- the program's changes ----

void MemoEditor::SetText(const std::string& text) {
  const ViewPlace previous = selection_.caret;
  const bool hadSelection = HasSelection();
  observer_.Removing(0, CharacterCount());
  lines_.SetText(text);
  layout_.TextReplaced();
  selection_ = Selection{};
  goalX_ = -1;
  undo_ = UndoStep{};
  appendPending_ = false;
  observer_.ViewMoved();
  observer_.Inserted(0, CharacterCount());
  observer_.CaretMoved(previous, hadSelection);
}

void MemoEditor::AddLine(const std::string& line) {
  // Only the last block changes, and blocks come after it.
  const int blocks = lines_.BlockCount();
  if (!appendPending_) appendFrom_ = CharacterCount();
  lines_.AddLine(line);
  layout_.TextChanged(blocks - 1, blocks, lines_.BlockCount());
  appendPending_ = true;
  if (holds_ == 0) ShowAppended();
}

void MemoEditor::ReleaseUpdates() {
  if (holds_ > 0 && --holds_ == 0) ShowAppended();
}

void MemoEditor::ShowAppended() {
  if (!appendPending_) return;
  appendPending_ = false;
  observer_.Inserted(appendFrom_, CharacterCount());
  MoveCaret(EndPlace(), false);
}

// ---- characters ----

TextPlace MemoEditor::ToText(ViewPlace place) const {
  std::string scratch;
  return {place.block, ByteOffsetOf(lines_.BlockView(place.block, scratch), place.column)};
}

ViewPlace MemoEditor::ToView(TextPlace place) const {
  std::string scratch;
  const std::string_view block = lines_.BlockView(place.block, scratch);
  return {place.block, static_cast<int>(Utf16Length(block.substr(0, place.offset)))};
}

ViewPlace MemoEditor::EndPlace() const { return ToView(lines_.End()); }

// The index alone answers: a block's length is where the next one starts, less its line break,
// so no block's text is read but the last one's.
ViewPlace MemoEditor::PlaceOf(int64_t offset) const {
  offset = std::clamp<int64_t>(offset, 0, CharacterCount());
  const int block = lines_.BlockAt(offset);
  const int64_t end = block + 1 < lines_.BlockCount()
                          ? lines_.StartOf(block + 1) - 1
                          : lines_.StartOf(block) + lines_.BlockLength(block);
  return {block, static_cast<int>(std::min(offset, end) - lines_.StartOf(block))};
}

std::string MemoEditor::TextBetween(int64_t start, int64_t end) const {
  return lines_.Extract(ToText(PlaceOf(start)), ToText(PlaceOf(std::max(start, end))));
}

// ---- the caret and the selection ----

std::string MemoEditor::SelectedText() const {
  return lines_.Extract(ToText(selection_.begin()), ToText(selection_.end()));
}

void MemoEditor::MoveCaret(ViewPlace place, bool extend) {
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
      to = NextCharacter(caret);
      break;
    case CaretMove::PreviousCharacter:
      to = PreviousCharacter(caret);
      break;
    case CaretMove::NextWord:
      to = NextWord(caret);
      break;
    case CaretMove::PreviousWord:
      to = PreviousWord(caret);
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
  const std::u16string text = BlockText(at.block);
  const auto inWord = [&](int i) {
    return i >= 0 && i < static_cast<int>(text.size()) && !IsBlank(text[static_cast<size_t>(i)]);
  };
  int start = at.column;
  int end = at.column;
  while (inWord(start - 1)) --start;
  while (inWord(end)) ++end;
  Select({at.block, start}, {at.block, end});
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

ViewPlace MemoEditor::NextCharacter(ViewPlace at) const {
  const std::u16string text = BlockText(at.block);
  const int length = static_cast<int>(text.size());
  if (at.column < length) {
    int column = at.column + 1;
    if (PairStart(text, column) == at.column) ++column;
    while (column < length && IsCombining(text[static_cast<size_t>(column)])) ++column;
    return {at.block, column};
  }
  if (at.block + 1 < lines_.BlockCount()) return {at.block + 1, 0};
  return at;
}

ViewPlace MemoEditor::PreviousCharacter(ViewPlace at) const {
  if (at.column > 0) {
    const std::u16string text = BlockText(at.block);
    int column = at.column - 1;
    while (column > 0 && IsCombining(text[static_cast<size_t>(column)])) --column;
    return {at.block, PairStart(text, column)};
  }
  if (at.block > 0) {
    return {at.block - 1, lines_.BlockLength(at.block - 1)};
  }
  return at;
}

// A word move goes over a word or a run of punctuation, and the blanks after it.
ViewPlace MemoEditor::NextWord(ViewPlace at) const {
  const std::u16string text = BlockText(at.block);
  const int length = static_cast<int>(text.size());
  if (at.column >= length) return NextCharacter(at);
  const auto unit = [&](int i) { return text[static_cast<size_t>(i)]; };
  int column = at.column;
  if (IsSeparator(unit(column))) {
    while (column < length && IsSeparator(unit(column))) ++column;
  } else {
    while (column < length && !IsBlank(unit(column)) && !IsSeparator(unit(column))) ++column;
  }
  while (column < length && IsBlank(unit(column))) ++column;
  return {at.block, column};
}

ViewPlace MemoEditor::PreviousWord(ViewPlace at) const {
  if (at.column == 0) return PreviousCharacter(at);
  const std::u16string text = BlockText(at.block);
  const auto unit = [&](int i) { return text[static_cast<size_t>(i)]; };
  int column = at.column;
  while (column > 0 && IsBlank(unit(column - 1))) --column;
  if (column > 0 && IsSeparator(unit(column - 1))) {
    while (column > 0 && IsSeparator(unit(column - 1))) --column;
  } else {
    while (column > 0 && !IsBlank(unit(column - 1)) && !IsSeparator(unit(column - 1))) --column;
  }
  return {at.block, column};
}

// ---- the user's edits ----

void MemoEditor::Replace(ViewPlace from, ViewPlace to, const std::string& text) {
  const TextPlace start = ToText(from);
  const TextPlace end = ToText(to);
  std::string removed = lines_.Extract(start, end);
  observer_.Removing(OffsetOf(from), OffsetOf(to));
  const TextPlace after = lines_.Replace(start, end, WithLf(text));
  layout_.TextChanged(from.block, to.block + 1, after.block + 1);
  const ViewPlace placeAfter = ToView(after);
  observer_.Inserted(OffsetOf(from), OffsetOf(placeAfter));
  undo_ = UndoStep{true, from, placeAfter, std::move(removed)};
  MoveCaret(placeAfter, false);
}

void MemoEditor::ReplaceAsTyped(ViewPlace from, ViewPlace to, const std::string& text) {
  const Selection range{from, to};
  Replace(range.begin(), range.end(), text);
}

void MemoEditor::Type(const std::string& text) {
  Replace(selection_.begin(), selection_.end(), text);
}

void MemoEditor::Backspace() {
  const ViewPlace caret = selection_.caret;
  if (HasSelection()) {
    DeleteSelection();
  } else if (caret.column > 0) {
    Replace({caret.block, PairStart(BlockText(caret.block), caret.column - 1)}, caret, {});
  } else if (caret.block > 0) {
    Replace(PreviousCharacter(caret), caret, {});
  }
}

void MemoEditor::Delete() {
  if (HasSelection()) {
    DeleteSelection();
  } else {
    Replace(selection_.caret, NextCharacter(selection_.caret), {});
  }
}

void MemoEditor::Undo() {
  if (!undo_.has) return;
  const UndoStep step = undo_;
  Replace(step.from, step.to, step.text);
}

void MemoEditor::Copy() {
  if (HasSelection()) clipboard_.SetClipboardText(SelectedText());
}

void MemoEditor::Cut() {
  if (!HasSelection()) return;
  Copy();
  DeleteSelection();
}

void MemoEditor::Paste() {
  const std::string text = clipboard_.ClipboardText();
  if (!text.empty()) Type(text);
}

}  // namespace vcl::internal
