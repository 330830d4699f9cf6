// The memo's window: a window class of our own that draws the rows in sight that the layout of a
// MemoEditor gives, the editor holding the text and doing the editing. Its cost per change
// follows what is shown, not what is held.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Win32Api.h"
#include "internal/FallbackFonts.h"
#include "internal/MemoEditor.h"

namespace vcl::internal {

class MemoUiaRoot;

// Win32's side of the data view: measuring blocks and drawing runs in the window's font
// (WM_SETFONT), the system caret, keys, the mouse, the input method, the clipboard
// (CF_UNICODETEXT),
// scroll bars when the window has WS_HSCROLL or WS_VSCROLL, the context menu, and what assistive
// technology and automation tools read: the edit control's messages (WM_GETTEXT, EM_*), an MSAA
// object and a UI Automation element with the Text pattern (MemoUia.h, which reads the view
// through MemoUiaSite and this class's public accessors).
//
// The window is a Unicode window, its text UTF-16 as the core counts it (ByteText). The edit
// messages count as an edit control does: in UTF-16 units, a line break is "\r\n", two of
// them, and their "lines" are the rows as laid out. Their ANSI forms reach it converted by the
// system, as they reach the system's edit control of a Unicode window.
class MemoView : private MemoSurface, private MemoClipboard, private MemoObserver {
 public:
  // The window class, registered on first use.
  static const wchar_t* ClassName();
  // Takes over window, a window of ClassName(), until the view goes.
  explicit MemoView(HWND window);
  ~MemoView() override;
  MemoView(const MemoView&) = delete;
  MemoView& operator=(const MemoView&) = delete;

  HWND Window() const { return window_; }
  MemoEditor& Editor() { return editor_; }
  const MemoEditor& Editor() const { return editor_; }
  MemoLayout& Layout() { return editor_.Layout(); }
  // Whether the user may not change the text (ES_READONLY, EM_SETREADONLY).
  bool ReadOnly() const { return editor_.Policy().ReadOnly(); }
  // The view of window; null for a window that is not a live view's.
  static MemoView* Of(HWND window);
  MemoUiaRoot& Uia() { return *uia_; }

  // After the window's scroll bars were shown or hidden.
  void ScrollBarsChanged();
  // Read-only as the editor's policy holds it, and the window's ES_READONLY style with it, which
  // tools read as they read an edit control's.
  void SetReadOnly(bool readOnly);

 private:
  // Where the first row starts in the client area, and the caret's width, at 96 pixels per
  // inch; scaled with the font to the density the form is laid out for.
  static constexpr int kTopMargin = 1;
  static constexpr int kSideMargin = 2;
  static constexpr int kCaretWidth = 1;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The edit control's messages (MemoMessages.cpp); false for any other message.
  bool OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // MemoSurface: one GDI call a block, or the sum of its ASCII characters' advances.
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
  void EditRefused() override;
  // Starts the timer whose slices count the stale rows again.
  void StaleRowsLeft() override;
  // One slice of counting again, a timer's tick; stops the timer once none are left.
  void CountStaleRows();

  // ---- the surface ----
  void SetFont(HFONT font, bool redraw);
  void SyncPage();
  void SyncScrollBars();
  void Paint();
  void PaintRows(HDC dc, const RECT& client);
  // One row of a block's text (units, ASCII or not, in runs of the fonts that draw them) in up
  // to three runs, the middle one selected. advances: room for the advances of a run. Fills the
  // row from its text to the right edge of client too.
  void PaintRow(HDC dc, const RowInSight& row, std::wstring_view units, bool ascii,
                const std::vector<FallbackFonts::Run>& fonts, const BlockMeasure& measure,
                bool enabled, const RECT& client, std::vector<int>& advances);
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

  // ---- the edit control's counting (MemoMessages.cpp) ----
  // Characters with each line break counted as two, held at INT_MAX.
  int EditLength() const;
  int EditOffsetOf(ViewPlace place) const;
  ViewPlace PlaceOfEditOffset(int offset) const;
  // The row of place among all rows, held at INT_MAX.
  int RowNumberOf(ViewPlace place);
  std::wstring RowText(RowPlace row);
  LRESULT LineLength(int offset);
  LRESULT SetSelection(int start, int end);
  LRESULT PositionOf(int offset);
  LRESULT CopyText(WPARAM size, wchar_t* buffer) const;
  LRESULT GetObject(WPARAM flags, LPARAM object);

  HWND window_;
  MemoEditor editor_;
  HFONT font_ = nullptr;
  HDC measuring_ = nullptr;  // a memory DC with the font selected
  int averageChar_ = 1;
  int caretWidth_ = kCaretWidth;
  // The advance of each ASCII character in the font.
  static constexpr int kAsciiEnd = 0x80;
  std::array<int, kAsciiEnd> asciiWidths_{};
  // The x after each unit of the block measured last, kept to be filled again.
  std::vector<int> unitX_;
  // The faces for what the font has no glyph for, and the runs of the block measured last.
  FallbackFonts fallback_;
  std::vector<FallbackFonts::Run> fontRuns_;
  // The first half of a surrogate pair typed, until its second comes.
  wchar_t highSurrogate_ = L'\0';
  bool syncing_ = false;
  // The selection as UI Automation's clients were last told it: a command that leaves the
  // caret and the selection where they were tells them nothing.
  Selection toldSelection_{};
  // The UI Automation element's root (MemoUia.h), made with the view.
  std::unique_ptr<MemoUiaRoot> uia_;
};

}  // namespace vcl::internal
