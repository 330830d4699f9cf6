// The memo's window: a window class of our own that draws the rows in sight of a MemoEditor,
// which holds the text and does the editing. Its cost per change follows what is shown, not what
// is held.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Win32Api.h"
#include "internal/MemoEditor.h"
#include "internal/MemoUia.h"

namespace vcl::internal {

// Win32's side of the data view: measuring and drawing rows in the window's font (WM_SETFONT),
// the system caret, keys, the mouse, the input method, the clipboard (CF_TEXT), scroll bars when
// the window has WS_HSCROLL or WS_VSCROLL, the context menu, and what assistive technology and
// automation tools read: the edit control's messages (WM_GETTEXT, EM_*), an MSAA object and a UI
// Automation element with the Text pattern (MemoUia.h, which reads the view through
// MemoUiaSite).
//
// The edit messages count as an edit control does: a line break is "\r\n", two characters, and
// their "lines" are the rows as laid out.
class MemoView : private TextMeasurer, private MemoClipboard, private MemoObserver {
  friend class MemoUiaSite;

 public:
  // The window class, registered on first use.
  static const char* ClassName();
  // Takes over window, a window of ClassName(), until the view goes.
  explicit MemoView(HWND window);
  ~MemoView() override;
  MemoView(const MemoView&) = delete;
  MemoView& operator=(const MemoView&) = delete;

  MemoEditor& Editor() { return editor_; }
  const MemoEditor& Editor() const { return editor_; }
  // The view of window; null for a window that is not a live view's.
  static MemoView* Of(HWND window);
  MemoUiaRoot& Uia() { return uia_; }

  // After the window's scroll bars were shown or hidden.
  void ScrollBarsChanged();

 private:
  // A block's text and the x at which each of its bytes starts, measured in one call.
  struct Extents {
    std::string text;
    std::vector<int> x;           // x[i]: the width of the first i bytes; one more than bytes
    std::vector<int> byteOfUnit;  // the byte of each column; empty when they are the same
    std::vector<int> advance;     // each byte's advance, for ExtTextOutA; empty unless single-byte
    int units = 0;                // the columns of the text
    int ByteOf(int column) const;
    int X(int column) const { return x[static_cast<size_t>(ByteOf(column))]; }
  };
  static std::vector<int> ByteOfEachUnit(std::string_view text);
  // The width of block's text on one row.
  int BlockWidth(int block);

  // Where the first row starts in the client area, and the caret's width, at 96 pixels per
  // inch; scaled with the font to the density the form is laid out for.
  static constexpr int kTopMargin = 1;
  static constexpr int kSideMargin = 2;
  static constexpr int kCaretWidth = 1;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The edit control's messages (MemoMessages.cpp); false for any other message.
  bool OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // TextMeasurer
  int Width(int block, int from, int to) override;
  int Fit(int block, int from, int to, int width) override;
  const Extents& ExtentsOf(int block);
  // MemoClipboard
  std::string ClipboardText() const override;
  void SetClipboardText(const std::string& text) override;
  // MemoObserver
  void Removing(int start, int end) override;
  void Inserted(int start, int end) override;
  void RowsForgotten(int first, int end) override;
  void CaretMoved(ViewPlace previous, bool hadSelection) override;
  void ViewMoved() override;

  // ---- layout and drawing ----
  void SetFont(HFONT font, bool redraw);
  int TextWidth() const;
  int RowsInSight() const;
  void SyncPage();
  void SyncScrollBars();
  void Paint();
  void PaintRows(HDC dc, const RECT& client);
  // One row of extents' block: runs[0] to runs[3], the columns from runs[1] to runs[2] selected.
  void PaintRow(HDC dc, const Extents& extents, const std::array<int, 4>& runs, bool enabled, int y,
                const RECT& client);
  // The y of block's first row in the client area; none for a block above the top row's block or
  // one that starts below the view.
  std::optional<int> BlockTop(int block);
  // The place between characters nearest the client point.
  ViewPlace PlaceAt(int x, int y);
  // Where the caret is drawn; none when its row is out of sight.
  std::optional<POINT> CaretPoint();
  void UpdateCaret();
  void Redraw() const;

  // ---- input ----
  void OnKeyDown(WPARAM key);
  void OnChar(WPARAM character);
  // Types the text that the input method committed.
  void OnImeComposition();
  void OnMouse(UINT message, WPARAM wParam, LPARAM lParam);
  void OnWheel(int delta);
  void OnScroll(int bar, WPARAM request);
  void ShowContextMenu(LPARAM at);
  // Greys the context menu's items that have nothing to act on.
  void EnableMenuItems(HMENU menu) const;
  // Whether the user may change the text now: not in a read-only view. A change then marks the
  // text as modified.
  bool MayEdit();
  // Puts text typed or pasted in place of the selection, within the limit of text.
  void InsertTyped(std::string text);

  // ---- the edit control's counting (MemoMessages.cpp) ----
  // Characters with each line break counted as two.
  int EditLength() const;
  int EditOffsetOf(ViewPlace place) const;
  ViewPlace PlaceOfEditOffset(int offset) const;
  // The laid-out rows before block, counted from the first block.
  int RowIndexOf(int block);
  int RowIndexOf(ViewPlace place) { return RowIndexOf(place.block) + editor_.RowOf(place); }
  // The row of the given index; none past the last.
  std::optional<RowPlace> RowAtIndex(int index);
  int RowCount();
  // The rows of block, measured without keeping them for a block out of sight.
  int CountRows(int block);
  // Counts the rows of blocks until rowsBefore_ holds the start of block (or of every block).
  void CountRowsUpTo(int block);
  // The columns of row, and its text.
  std::pair<int, int> RowSpan(RowPlace row);
  std::string RowText(RowPlace row);
  LRESULT LineLength(int offset);
  LRESULT SetSelection(int start, int end);
  LRESULT PositionOf(int offset);
  LRESULT CopyText(WPARAM size, char* buffer) const;
  LRESULT GetObject(WPARAM flags, LPARAM object);

  HWND window_;
  mutable MemoEditor editor_;
  HFONT font_ = nullptr;
  HDC measuring_ = nullptr;  // a memory DC with the font selected
  // What Paint draws into before it copies to the screen, kept between paints.
  HDC offscreen_ = nullptr;
  HGDIOBJ offscreenDefault_ = nullptr;  // the bitmap the DC came with
  HBITMAP offscreenBitmap_ = nullptr;
  SIZE offscreenSize_{};
  int rowHeight_ = 1;
  int averageChar_ = 1;
  int topMargin_ = kTopMargin;
  int sideMargin_ = kSideMargin;
  int caretWidth_ = kCaretWidth;
  // The advance of each byte in the font, where the ANSI code page has a character a byte.
  bool singleByte_ = false;
  std::array<int, 256> byteWidths_{};
  std::unordered_map<int, Extents> extents_;
  int widestSeen_ = 0;
  int wheelDelta_ = 0;
  bool syncing_ = false;
  bool readOnly_ = false;
  bool modified_ = false;
  unsigned limit_;
  // The rows before each block, for the edit messages' row numbers: counted when first asked
  // for and kept up to the first block whose rows were forgotten.
  std::vector<int> rowsBefore_;
  MemoUiaRoot uia_{window_};
};

}  // namespace vcl::internal
