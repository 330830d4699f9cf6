// The edit control's messages on the memo's window, which automation tools and screen readers
// send to any edit. Offsets count a line break as two characters ("\r\n") and "lines" are the
// rows as laid out, as a word-wrapped edit control counts them. Offsets are found through the
// editor's index of block starts; rows are counted once, when first asked for, and kept.
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "internal/ByteText.h"
#include "internal/MemoView.h"

namespace vcl::internal {
namespace {

// EM_GETSEL's packed answer holds two 16-bit offsets.
constexpr int kLargestPackedOffset = 0xFFFF;

std::string WithoutCr(const char* text) {
  std::string out;
  for (; text != nullptr && *text != '\0'; ++text) {
    if (*text == '\r' && text[1] == '\n') continue;
    out += *text;
  }
  return out;
}

}  // namespace

bool MemoView::OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const auto text = reinterpret_cast<const char*>(lParam);
  result = 0;
  switch (message) {
    case WM_GETTEXT:
      result = CopyText(wParam, reinterpret_cast<char*>(lParam));
      return true;
    case WM_GETTEXTLENGTH:
      result = EditLength();
      return true;
    case WM_SETTEXT:
      editor_.SetText(WithoutCr(text));
      modified_ = false;
      result = TRUE;
      return true;
    case EM_GETLINECOUNT:
      result = RowCount();
      return true;
    case EM_LINEINDEX: {
      const int row =
          static_cast<int>(wParam) == -1 ? RowIndexOf(editor_.Caret()) : static_cast<int>(wParam);
      const std::optional<RowPlace> place = RowAtIndex(row);
      result = place ? EditOffsetOf({place->block, RowSpan(*place).first}) : -1;
      return true;
    }
    case EM_LINELENGTH:
      result = LineLength(static_cast<int>(wParam));
      return true;
    case EM_GETLINE: {
      // The buffer's first WORD gives its size; the row is copied without a terminating zero.
      const std::optional<RowPlace> row = RowAtIndex(static_cast<int>(wParam));
      if (!row || lParam == 0) return true;
      auto* buffer = reinterpret_cast<char*>(lParam);
      WORD size = 0;
      std::memcpy(&size, buffer, sizeof size);
      const std::string line = RowText(*row);
      const size_t copied = std::min<size_t>(size, line.size());
      std::memcpy(buffer, line.data(), copied);
      result = static_cast<LRESULT>(copied);
      return true;
    }
    case EM_GETSEL: {
      const auto start =
          static_cast<DWORD>(EditOffsetOf(std::min(editor_.Anchor(), editor_.Caret())));
      const auto end =
          static_cast<DWORD>(EditOffsetOf(std::max(editor_.Anchor(), editor_.Caret())));
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = end;
      result = end > kLargestPackedOffset ? -1 : static_cast<LRESULT>(MAKELONG(start, end));
      return true;
    }
    case EM_SETSEL:
      result = SetSelection(static_cast<int>(wParam), static_cast<int>(lParam));
      return true;
    case EM_REPLACESEL: {
      // The program's replacement, made in a read-only control too, marks the text modified
      // when it changes it.
      const std::string replacement = WithoutCr(text);
      if (editor_.HasSelection() || !replacement.empty()) modified_ = true;
      editor_.Type(replacement);
      if (wParam == FALSE) editor_.ForgetUndo();
      return true;
    }
    case EM_LINEFROMCHAR: {
      // -1: the row of the selection's start, or of the caret.
      const int offset = static_cast<int>(wParam);
      result = RowIndexOf(offset == -1 ? std::min(editor_.Anchor(), editor_.Caret())
                                       : PlaceOfEditOffset(offset));
      return true;
    }
    case EM_POSFROMCHAR:
      result = PositionOf(static_cast<int>(wParam));
      return true;
    case EM_CHARFROMPOS: {
      const int x = GET_X_LPARAM(lParam);
      const int y = GET_Y_LPARAM(lParam);
      RECT client{};
      GetClientRect(window_, &client);
      if (x < 0 || y < 0 || x >= client.right || y >= client.bottom) {
        result = -1;  // both words 65535: outside the window
        return true;
      }
      const ViewPlace place = PlaceAt(x, y);
      result = MAKELONG(LOWORD(EditOffsetOf(place)), LOWORD(RowIndexOf(place)));
      return true;
    }
    case EM_GETFIRSTVISIBLELINE:
      result = RowIndexOf(editor_.Top().block) + editor_.Top().row;
      return true;
    case EM_SCROLLCARET:
      editor_.ShowPlace(editor_.Caret());
      result = TRUE;
      return true;
    case EM_LINESCROLL:
      if (lParam != 0) editor_.ScrollRows(static_cast<int>(lParam));
      result = TRUE;
      return true;
    case EM_SETLIMITTEXT:
      // 0: as large as a multi-line edit control allows.
      limit_ = wParam == 0 ? UINT_MAX : static_cast<unsigned>(wParam);
      return true;
    case EM_GETLIMITTEXT:
      result = static_cast<LRESULT>(limit_);
      return true;
    case EM_CANUNDO:
      result = editor_.CanUndo() ? TRUE : FALSE;
      return true;
    case EM_UNDO:
    case WM_UNDO:
      if (editor_.CanUndo() && MayEdit()) {
        editor_.Undo();
        result = TRUE;
      }
      return true;
    case EM_EMPTYUNDOBUFFER:
      editor_.ForgetUndo();
      return true;
    case WM_COPY:
      editor_.Copy();
      return true;
    case WM_CUT:
      if (editor_.HasSelection() && MayEdit()) editor_.Cut();
      return true;
    case WM_CLEAR:
      if (editor_.HasSelection() && MayEdit()) editor_.DeleteSelection();
      return true;
    case WM_PASTE:
      if (const std::string pasted = ClipboardText(); !pasted.empty()) InsertTyped(pasted);
      return true;
    case EM_GETMODIFY:
      result = modified_ ? TRUE : FALSE;
      return true;
    case EM_SETMODIFY:
      modified_ = wParam != FALSE;
      return true;
    case EM_SETREADONLY: {
      readOnly_ = wParam != FALSE;
      const auto style = GetWindowLongA(window_, GWL_STYLE);
      SetWindowLongA(window_, GWL_STYLE, readOnly_ ? style | ES_READONLY : style & ~ES_READONLY);
      result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

// ---- counting as an edit control counts ----

int MemoView::EditLength() const {
  return editor_.CharacterCount() + editor_.Lines().BlockCount() - 1;
}

int MemoView::EditOffsetOf(ViewPlace place) const { return editor_.OffsetOf(place) + place.block; }

// The last block that starts at or before offset, found by halving over the index of starts. An
// offset between a line's "\r" and "\n" stands for the end of the line.
ViewPlace MemoView::PlaceOfEditOffset(int offset) const {
  const MemoLines& lines = editor_.Lines();
  offset = std::clamp(offset, 0, EditLength());
  int low = 0;
  int high = lines.BlockCount() - 1;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    if (lines.StartOf(middle) + middle <= offset) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  const int blockEnd =
      low + 1 < lines.BlockCount() ? lines.StartOf(low + 1) - 1 : editor_.CharacterCount();
  return editor_.PlaceOf(std::min(blockEnd, offset - low));
}

int MemoView::BlockWidth(int block) {
  const std::string text = editor_.Lines().Block(block);
  if (!singleByte_) return Width(block, 0, static_cast<int>(Utf16Length(text)));
  int width = 0;
  for (const char c : text) width += byteWidths_[static_cast<unsigned char>(c)];
  return width;
}

// A block that fits takes one row, found by adding its bytes' advances: only the blocks that
// wrap are laid out, and the rows laid out on the way are not kept.
int MemoView::CountRows(int block) {
  if (!editor_.WordWrap()) return 1;
  const bool measured = extents_.contains(block);
  const int rows = BlockWidth(block) <= editor_.PageWidth() ? 1 : editor_.RowsOf(block);
  if (!measured) extents_.erase(block);
  return rows;
}

void MemoView::CountRowsUpTo(int block) {
  const RowPlace top = editor_.Top();
  if (rowsBefore_.empty()) rowsBefore_.push_back(0);
  const size_t counted = rowsBefore_.size();
  while (static_cast<int>(rowsBefore_.size()) <= block) {
    const int next = static_cast<int>(rowsBefore_.size()) - 1;
    rowsBefore_.push_back(rowsBefore_.back() + CountRows(next));
  }
  // The rows measured on the way are kept only for the blocks in sight.
  if (rowsBefore_.size() != counted) editor_.KeepRowsOf(top.block, top.block + RowsInSight());
}

int MemoView::RowIndexOf(int block) {
  if (!editor_.WordWrap()) return block;
  CountRowsUpTo(block);
  return rowsBefore_[static_cast<size_t>(block)];
}

int MemoView::RowCount() { return RowIndexOf(editor_.Lines().BlockCount()); }

std::optional<RowPlace> MemoView::RowAtIndex(int index) {
  const int blocks = editor_.Lines().BlockCount();
  if (index < 0) return std::nullopt;
  if (!editor_.WordWrap()) {
    return index < blocks ? std::optional<RowPlace>(RowPlace{index, 0}) : std::nullopt;
  }
  if (rowsBefore_.empty()) rowsBefore_.push_back(0);
  // Counted only as far as the row asked for: a block takes a row at least, so the blocks still
  // to count are at most the rows still missing.
  while (rowsBefore_.back() <= index && static_cast<int>(rowsBefore_.size()) <= blocks) {
    const int counted = static_cast<int>(rowsBefore_.size()) - 1;
    CountRowsUpTo(std::min(blocks, counted + index - rowsBefore_.back() + 1));
  }
  const auto after = std::upper_bound(rowsBefore_.begin(), rowsBefore_.end(), index);
  const auto block = static_cast<int>(after - rowsBefore_.begin()) - 1;
  if (block >= blocks) return std::nullopt;
  return RowPlace{block, index - rowsBefore_[static_cast<size_t>(block)]};
}

std::pair<int, int> MemoView::RowSpan(RowPlace row) {
  const std::vector<int>& starts = editor_.RowStarts(row.block);
  const auto at = static_cast<size_t>(row.row);
  const int end = at + 1 < starts.size() ? starts[at + 1] : editor_.Lines().BlockLength(row.block);
  return {starts[at], end};
}

std::string MemoView::RowText(RowPlace row) {
  const auto [from, to] = RowSpan(row);
  const std::string text = editor_.Lines().Block(row.block);
  const size_t start = ByteOffsetOf(text, from);
  return text.substr(start, ByteOffsetOf(text, to) - start);
}

// -1: the characters of the rows that the selection touches, less the selected ones. An offset
// past the end stands for the last row, as the edit control answers (although its documentation
// says 0).
LRESULT MemoView::LineLength(int offset) {
  if (offset != -1) {
    if (offset < 0) return 0;
    const ViewPlace place = PlaceOfEditOffset(std::min(offset, EditLength()));
    const auto [from, to] = RowSpan({place.block, editor_.RowOf(place)});
    return to - from;
  }
  const ViewPlace start = std::min(editor_.Anchor(), editor_.Caret());
  const ViewPlace end = std::max(editor_.Anchor(), editor_.Caret());
  const int before = start.column - RowSpan({start.block, editor_.RowOf(start)}).first;
  const int after = RowSpan({end.block, editor_.RowOf(end)}).second - end.column;
  return before + after;
}

// Start -1 takes the selection away; an end below 0 stands for the end of the text. The caret
// goes to end, whichever of the two comes first.
LRESULT MemoView::SetSelection(int start, int end) {
  if (start == -1) {
    editor_.MoveCaret(editor_.Caret(), false);
    return 0;
  }
  const int length = EditLength();
  editor_.Select(PlaceOfEditOffset(start < 0 ? length : start),
                 PlaceOfEditOffset(end < 0 ? length : end));
  return 0;
}

// The top left of the character's cell in the client area, even out of sight; a line break's
// is just past its row's last character.
LRESULT MemoView::PositionOf(int offset) {
  if (offset < 0 || offset >= EditLength()) return -1;
  const ViewPlace place = PlaceOfEditOffset(offset);
  const RowPlace top = editor_.Top();
  const int rows = RowIndexOf(place) - (RowIndexOf(top.block) + top.row);
  const int x = sideMargin_ - editor_.Shift() + editor_.XOf(place);
  const int y = topMargin_ + rows * rowHeight_;
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(x)),
                  static_cast<WORD>(static_cast<SHORT>(y)));
}

LRESULT MemoView::CopyText(WPARAM size, char* buffer) const {
  if (size == 0 || buffer == nullptr) return 0;
  const std::string text = editor_.Lines().Text();
  size_t copied = 0;
  for (const char c : text) {
    const size_t needed = c == '\n' ? 2 : 1;
    if (copied + needed >= size) break;
    if (c == '\n') buffer[copied++] = '\r';
    buffer[copied++] = c;
  }
  buffer[copied] = '\0';
  return static_cast<LRESULT>(copied);
}

}  // namespace vcl::internal
