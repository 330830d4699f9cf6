#include "internal/MemoEditor.h"

#include <algorithm>
#include <utility>

#include "internal/ByteText.h"

namespace vcl::internal {
namespace {

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A column inside a surrogate pair stands for the start of the pair.
int PairStart(const std::u16string& text, int column) {
  const auto at = static_cast<size_t>(column);
  return column > 0 && at < text.size() && IsLow(text[at]) && IsHigh(text[at - 1]) ? column - 1
                                                                                   : column;
}

bool IsBlank(char16_t unit) {
  return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == 0x85 || unit == 0xA0 ||
         unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
         unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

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

// The text as the program keeps it: line breaks as "\n" whatever the clipboard or the input
// method used.
std::string ProgramText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

}  // namespace

int TextMeasurer::Fit(int block, int from, int to, int width) {
  int low = from;
  int high = to;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    if (Width(block, from, middle) <= width) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

MemoEditor::MemoEditor(TextMeasurer& measurer, MemoClipboard& clipboard, MemoObserver& observer)
    : measurer_(measurer), clipboard_(clipboard), observer_(observer) {}

std::u16string MemoEditor::BlockText(int block) const {
  std::string scratch;
  return ToUtf16(lines_.BlockView(block, scratch));
}

// ---- the program's changes ----

void MemoEditor::SetText(const std::string& text) {
  const ViewPlace previous = caret_;
  const bool hadSelection = HasSelection();
  observer_.Removing(0, CharacterCount());
  lines_.SetText(text);
  ForgetRows(0);
  caret_ = anchor_ = ViewPlace{};
  top_ = RowPlace{};
  shift_ = 0;
  goalX_ = -1;
  undo_ = UndoStep{};
  appendPending_ = false;
  observer_.ViewMoved();
  observer_.Inserted(0, CharacterCount());
  observer_.CaretMoved(previous, hadSelection);
}

void MemoEditor::AddLine(const std::string& line) {
  // Only the last block changes: the blocks added after it have no rows yet.
  ForgetRows(lines_.BlockCount() - 1, lines_.BlockCount());
  if (!appendPending_) appendFrom_ = CharacterCount();
  lines_.AddLine(line);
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

// ---- rows ----

void MemoEditor::SetPage(int width, int rows) {
  width = std::max(1, width);
  pageRows_ = std::max(1, rows);
  if (width == width_) return;
  width_ = width;
  ForgetRows(0);
  top_.row = std::min(top_.row, RowsOf(top_.block) - 1);
}

void MemoEditor::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  shift_ = 0;
  Remeasure();
  observer_.ViewMoved();
}

void MemoEditor::Remeasure() {
  ForgetRows(0);
  top_.row = 0;
}

void MemoEditor::ForgetRows(int first, int end) {
  if (end == first + 1) {
    rows_.erase(first);
  } else {
    std::erase_if(rows_, [&](const auto& entry) {
      return entry.first >= first && (end == MemoObserver::kToTheEnd || entry.first < end);
    });
  }
  observer_.RowsForgotten(first, end);
}

void MemoEditor::KeepRowsOf(int first, int last) {
  std::erase_if(rows_,
                [&](const auto& entry) { return entry.first < first || entry.first > last; });
}

const std::vector<int>& MemoEditor::RowStarts(int block) {
  const auto found = rows_.find(block);
  if (found != rows_.end()) return found->second;
  return rows_.emplace(block, Wrap(block)).first->second;
}

// Rows break as a multi-line edit control breaks them. Of the characters from a row's start that
// fit in the width, the control keeps the last one for the next row; the row ends before the last
// word that starts among the rest, or, where none does, after them: inside a word wider than a
// row, or inside a run of blanks that reaches past the edge. A block that fits costs one measure.
std::vector<int> MemoEditor::Wrap(int block) {
  std::vector<int> starts{0};
  if (!wordWrap_) return starts;
  const int length = lines_.BlockLength(block);
  if (length == 0 || measurer_.Width(block, 0, length) <= width_) return starts;
  const std::u16string text = BlockText(block);
  const auto startsWord = [&](int column) {
    return IsBlank(text[static_cast<size_t>(column) - 1]) &&
           !IsBlank(text[static_cast<size_t>(column)]);
  };
  for (int start = 0; measurer_.Width(block, start, length) > width_;) {
    // One character at least, and a surrogate pair whole.
    const int fit = measurer_.Fit(block, start, length - 1, width_);
    int kept = PairStart(text, std::max(start + 1, fit - 1));
    if (kept == start) kept = start + 2;
    if (kept >= length) break;
    int next = kept;
    while (next > start && !startsWord(next)) --next;
    if (next == start) next = kept;
    starts.push_back(next);
    start = next;
  }
  return starts;
}

int MemoEditor::RowOf(ViewPlace place) {
  const std::vector<int>& starts = RowStarts(place.block);
  return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), place.column) -
                          starts.begin()) -
         1;
}

bool MemoEditor::RowUp(RowPlace& place) {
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

bool MemoEditor::RowDown(RowPlace& place) {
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

RowPlace MemoEditor::LowestTop() {
  const int last = lines_.BlockCount() - 1;
  RowPlace place{last, RowsOf(last) - 1};
  for (int back = pageRows_ - 1; back > 0 && RowUp(place); --back) {
  }
  return place;
}

void MemoEditor::ScrollTo(int block, int shift) {
  top_ = {std::clamp(block, 0, lines_.BlockCount() - 1), 0};
  shift_ = shift;
}

void MemoEditor::ScrollRows(int rows) {
  const RowPlace lowest = LowestTop();
  for (; rows > 0 && top_ < lowest && RowDown(top_); --rows) {
  }
  for (; rows < 0 && RowUp(top_); ++rows) {
  }
  observer_.ViewMoved();
}

// Only the rows between place and the edge of the view are measured, so this costs what the
// view shows.
void MemoEditor::ShowPlace(ViewPlace at) {
  const RowPlace row{at.block, RowOf(at)};
  if (row < top_) {
    top_ = row;
  } else {
    RowPlace place = row;
    for (int back = pageRows_ - 1; back > 0 && place != top_ && RowUp(place); --back) {
    }
    if (place != top_) top_ = place;
  }
  if (wordWrap_) {
    shift_ = 0;
  } else {
    const int x = measurer_.Width(at.block, 0, at.column);
    if (x < shift_) shift_ = std::max(0, x - width_ / 4);
    if (x >= shift_ + width_) shift_ = x - width_ * 3 / 4;
  }
  KeepRowsOf(top_.block, top_.block + pageRows_ + 1);
  observer_.ViewMoved();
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
ViewPlace MemoEditor::PlaceOf(int offset) const {
  offset = std::clamp(offset, 0, CharacterCount());
  const int block = lines_.BlockAt(offset);
  const int end = block + 1 < lines_.BlockCount()
                      ? lines_.StartOf(block + 1) - 1
                      : lines_.StartOf(block) + lines_.BlockLength(block);
  return {block, std::min(offset, end) - lines_.StartOf(block)};
}

std::string MemoEditor::TextBetween(int start, int end) const {
  return lines_.Extract(ToText(PlaceOf(start)), ToText(PlaceOf(std::max(start, end))));
}

// ---- the caret and the selection ----

std::string MemoEditor::SelectedText() const {
  return lines_.Extract(ToText(std::min(anchor_, caret_)), ToText(std::max(anchor_, caret_)));
}

void MemoEditor::MoveCaret(ViewPlace place, bool extend) {
  goalX_ = -1;
  const ViewPlace previous = caret_;
  const bool hadSelection = HasSelection();
  caret_ = place;
  if (!extend) anchor_ = place;
  ShowPlace(caret_);
  observer_.CaretMoved(previous, hadSelection);
}

void MemoEditor::Move(CaretMove move, bool extend) {
  ViewPlace to = caret_;
  switch (move) {
    case CaretMove::NextCharacter:
      to = NextCharacter(caret_);
      break;
    case CaretMove::PreviousCharacter:
      to = PreviousCharacter(caret_);
      break;
    case CaretMove::NextWord:
      to = NextWord(caret_);
      break;
    case CaretMove::PreviousWord:
      to = PreviousWord(caret_);
      break;
    case CaretMove::NextRow:
    case CaretMove::PreviousRow:
    case CaretMove::NextPage:
    case CaretMove::PreviousPage: {
      // Up and down keep to the x the caret stood at when such moves began.
      const int rows = move == CaretMove::NextRow       ? 1
                       : move == CaretMove::PreviousRow ? -1
                       : move == CaretMove::NextPage    ? pageRows_
                                                        : -pageRows_;
      to = RowMove(caret_, rows);
      const int goal = goalX_;
      MoveCaret(to, extend);
      goalX_ = goal;
      return;
    }
    case CaretMove::RowStart:
    case CaretMove::RowEnd:
      to = RowEdge(caret_, move == CaretMove::RowEnd);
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
  anchor_ = anchor;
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

int MemoEditor::XOf(ViewPlace place) {
  const int start = RowStarts(place.block)[static_cast<size_t>(RowOf(place))];
  return measurer_.Width(place.block, start, place.column);
}

// The nearest place between characters: the last that x reaches, or the next one when x is
// nearer to it.
int MemoEditor::ColumnAtX(RowPlace row, int x) {
  const int start = RowStarts(row.block)[static_cast<size_t>(row.row)];
  const int end = RowEdge({row.block, start}, true).column;
  int low = start;
  int high = end;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    if (measurer_.Width(row.block, start, middle) <= x) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  if (low < end &&
      measurer_.Width(row.block, start, low + 1) - x < x - measurer_.Width(row.block, start, low)) {
    ++low;
  }
  return PairStart(BlockText(row.block), low);
}

ViewPlace MemoEditor::RowMove(ViewPlace from, int rows) {
  RowPlace place{from.block, RowOf(from)};
  if (goalX_ < 0) goalX_ = XOf(from);
  for (; rows > 0; --rows) {
    if (!RowDown(place)) return EndPlace();
  }
  for (; rows < 0; ++rows) {
    if (!RowUp(place)) return ViewPlace{};
  }
  return {place.block, ColumnAtX(place, goalX_)};
}

ViewPlace MemoEditor::RowEdge(ViewPlace at, bool end) {
  const std::vector<int>& starts = RowStarts(at.block);
  const auto row = static_cast<size_t>(RowOf(at));
  const int start = starts[row];
  if (!end) return {at.block, start};
  if (row + 1 == starts.size()) return {at.block, lines_.BlockLength(at.block)};
  // A wrapped row ends before the break, so that the caret stays on it.
  return {at.block, std::max(start, starts[row + 1] - 1)};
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
  const TextPlace after = lines_.Replace(start, end, ProgramText(text));
  ForgetRows(from.block);
  const ViewPlace placeAfter = ToView(after);
  observer_.Inserted(OffsetOf(from), OffsetOf(placeAfter));
  undo_ = UndoStep{true, from, placeAfter, std::move(removed)};
  MoveCaret(placeAfter, false);
}

void MemoEditor::ReplaceAsTyped(ViewPlace from, ViewPlace to, const std::string& text) {
  Replace(std::min(from, to), std::max(from, to), text);
}

void MemoEditor::Type(const std::string& text) { ReplaceAsTyped(anchor_, caret_, text); }

void MemoEditor::Backspace() {
  if (HasSelection()) {
    DeleteSelection();
  } else if (caret_.column > 0) {
    Replace({caret_.block, PairStart(BlockText(caret_.block), caret_.column - 1)}, caret_, {});
  } else if (caret_.block > 0) {
    Replace(PreviousCharacter(caret_), caret_, {});
  }
}

void MemoEditor::Delete() {
  if (HasSelection()) {
    DeleteSelection();
  } else {
    Replace(caret_, NextCharacter(caret_), {});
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
