// The edit control's messages on the memo's window, which automation tools and screen readers
// send to any edit. The window is a Unicode window: texts come and go in UTF-16 and offsets count
// its units, a line break as two ("\r\n"); the system converts the ANSI forms. "Lines" are the
// rows as laid out, as a word-wrapped edit control counts them. Offsets are found through the
// model's index of block starts, rows through the layout's index of rows; both are counted in
// 64 bits and held at INT_MAX here, where the messages count in int.
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "internal/ByteText.h"
#include "internal/MemoView.h"
#include "internal/WideText.h"

namespace vcl::internal {
namespace {

// EM_GETSEL's packed answer holds two 16-bit offsets.
constexpr int kLargestPackedOffset = 0xFFFF;

// A message's text (WM_SETTEXT, EM_REPLACESEL) as the program keeps it: line breaks as "\n".
std::string ProgramTextFromMessage(const wchar_t* text) {
  return WithLf(ViewTextOf(text != nullptr ? text : L""));
}

int Held(int64_t value) { return HeldToInt(value); }

}  // namespace

bool MemoView::OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const auto text = reinterpret_cast<const wchar_t*>(lParam);
  result = 0;
  switch (message) {
    case WM_GETTEXT:
      result = CopyText(wParam, reinterpret_cast<wchar_t*>(lParam));
      return true;
    case WM_GETTEXTLENGTH:
      result = EditLength();
      return true;
    case WM_SETTEXT:
      editor_.SetText(ProgramTextFromMessage(text));
      editor_.Policy().SetModified(false);
      result = TRUE;
      return true;
    case EM_GETLINECOUNT:
      result = Held(Layout().RowCount());
      return true;
    case EM_LINEINDEX: {
      const int64_t row = static_cast<int>(wParam) == -1 ? Layout().RowIndexOf(editor_.Caret())
                                                         : static_cast<int>(wParam);
      const std::optional<RowPlace> place = Layout().RowAtIndex(row);
      result = place ? EditOffsetOf({place->block, Layout().RowSpan(*place).first}) : -1;
      return true;
    }
    case EM_LINELENGTH:
      result = LineLength(static_cast<int>(wParam));
      return true;
    case EM_GETLINE: {
      // The buffer's first WORD gives its size in units; the row is copied without a
      // terminating zero.
      const std::optional<RowPlace> row = Layout().RowAtIndex(static_cast<int>(wParam));
      if (!row || lParam == 0) return true;
      auto* buffer = reinterpret_cast<wchar_t*>(lParam);
      WORD size = 0;
      std::memcpy(&size, buffer, sizeof size);
      const std::wstring line = RowText(*row);
      const size_t copied = std::min<size_t>(size, line.size());
      std::copy_n(line.data(), copied, buffer);
      result = static_cast<LRESULT>(copied);
      return true;
    }
    case EM_GETSEL: {
      const auto start = static_cast<DWORD>(EditOffsetOf(editor_.Selected().begin()));
      const auto end = static_cast<DWORD>(EditOffsetOf(editor_.Selected().end()));
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = end;
      result = end > kLargestPackedOffset ? -1 : static_cast<LRESULT>(MAKELONG(start, end));
      return true;
    }
    case EM_SETSEL:
      result = SetSelection(static_cast<int>(wParam), static_cast<int>(lParam));
      return true;
    case EM_REPLACESEL:
      editor_.ReplaceSelection(ProgramTextFromMessage(text), wParam != FALSE);
      return true;
    case EM_LINEFROMCHAR: {
      // -1: the row of the selection's start, or of the caret.
      const int offset = static_cast<int>(wParam);
      result = RowNumberOf(offset == -1 ? editor_.Selected().begin() : PlaceOfEditOffset(offset));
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
      const ViewPlace place = Layout().PlaceAt({x, y});
      result = MAKELONG(LOWORD(EditOffsetOf(place)), LOWORD(RowNumberOf(place)));
      return true;
    }
    case EM_GETFIRSTVISIBLELINE:
      result = Held(Layout().RowIndexOf(Layout().Top().block) + Layout().Top().row);
      return true;
    case EM_SCROLLCARET:
      Layout().ShowPlace(editor_.Caret());
      result = TRUE;
      return true;
    case EM_LINESCROLL:
      if (lParam != 0) Layout().ScrollRows(static_cast<int>(lParam));
      result = TRUE;
      return true;
    // ---- what the user may do: translated into the editor's policy and commands ----
    case EM_SETLIMITTEXT:  // 0: as large as a multi-line edit control allows
      editor_.Policy().SetTextLimit(wParam == 0 ? UINT_MAX : static_cast<unsigned>(wParam));
      return true;
    case EM_GETLIMITTEXT:
      result = static_cast<LRESULT>(editor_.Policy().TextLimit());
      return true;
    case EM_GETMODIFY:
      result = editor_.Policy().Modified() ? TRUE : FALSE;
      return true;
    case EM_SETMODIFY:
      editor_.Policy().SetModified(wParam != FALSE);
      return true;
    case EM_SETREADONLY:
      SetReadOnly(wParam != FALSE);
      result = TRUE;
      return true;
    case EM_CANUNDO:
      result = editor_.CanUndo() ? TRUE : FALSE;
      return true;
    case EM_UNDO:
    case WM_UNDO:
      result = editor_.Undo() ? TRUE : FALSE;
      return true;
    case EM_EMPTYUNDOBUFFER:
      editor_.ForgetUndo();
      return true;
    case WM_COPY:
      editor_.Copy();  // WM_COPY returns no value: a failed copy changed nothing
      return true;
    case WM_CUT:
      editor_.Cut();
      return true;
    case WM_CLEAR:
      editor_.DeleteSelection();
      return true;
    case WM_PASTE:
      editor_.Paste();
      return true;
    default:
      return false;
  }
}

// ---- counting as an edit control counts ----

int MemoView::EditLength() const {
  return Held(editor_.CharacterCount() + editor_.Lines().BlockCount() - 1);
}

int MemoView::EditOffsetOf(ViewPlace place) const {
  return Held(editor_.OffsetOf(place) + place.block);
}

// The model's index finds the block of an offset counted as the edit control counts it; an
// offset between a line's "\r" and "\n" stands for the end of the line.
ViewPlace MemoView::PlaceOfEditOffset(int offset) const {
  const MemoLines& lines = editor_.Lines();
  offset = std::clamp(offset, 0, EditLength());
  const int block = lines.BlockAtCrLf(offset);
  const int64_t blockEnd = lines.StartOf(block) + lines.BlockLength(block);
  return editor_.PlaceOf(std::min<int64_t>(blockEnd, int64_t{offset} - block));
}

int MemoView::RowNumberOf(ViewPlace place) { return Held(Layout().RowIndexOf(place)); }

std::wstring MemoView::RowText(RowPlace row) {
  const auto [from, to] = Layout().RowSpan(row);
  const std::wstring text = WideOfViewText(editor_.Lines().Block(row.block));
  return text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

// -1: the characters of the rows that the selection touches, less the selected ones. An offset
// past the end stands for the last row, as the edit control answers (although its documentation
// says 0).
LRESULT MemoView::LineLength(int offset) {
  if (offset != -1) {
    if (offset < 0) return 0;
    const ViewPlace place = PlaceOfEditOffset(std::min(offset, EditLength()));
    const auto [from, to] = Layout().RowSpan({place.block, Layout().RowOf(place)});
    return to - from;
  }
  const ViewPlace start = editor_.Selected().begin();
  const ViewPlace end = editor_.Selected().end();
  const int before = start.column - Layout().RowSpan({start.block, Layout().RowOf(start)}).first;
  const int after = Layout().RowSpan({end.block, Layout().RowOf(end)}).second - end.column;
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
  const ViewPoint point = Layout().PointAnywhere(PlaceOfEditOffset(offset));
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(point.x)),
                  static_cast<WORD>(static_cast<SHORT>(point.y)));
}

LRESULT MemoView::CopyText(WPARAM size, wchar_t* buffer) const {
  if (size == 0 || buffer == nullptr) return 0;
  const std::wstring text = WideOfViewText(WithCrLf(editor_.Lines().Text()));
  size_t copied = std::min(text.size(), static_cast<size_t>(size) - 1);
  // A line break is copied whole or not at all.
  if (copied > 0 && copied < text.size() && text[copied - 1] == L'\r' && text[copied] == L'\n') {
    --copied;
  }
  std::copy_n(text.data(), copied, buffer);
  buffer[copied] = L'\0';
  return static_cast<LRESULT>(copied);
}

}  // namespace vcl::internal
