#include "internal/MemoView.h"

#include <imm.h>
#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "internal/ByteText.h"
#include "internal/Clipboard.h"
#include "internal/Dpi.h"
#include "internal/MemoAccessible.h"
#include "internal/MemoKeys.h"
#include "internal/MemoMenu.h"
#include "internal/MemoUia.h"
#include "internal/WideText.h"

namespace vcl::internal {
namespace {

constexpr wchar_t kClassName[] = L"QuillonMemo";
constexpr wchar_t kViewProperty[] = L"QuillonMemoView";
// A multi-line edit control's limit when it is given none: no practical limit.
constexpr unsigned kNoTextLimit = 0x7FFFFFFE;

// A context menu item's identifier: its command, which is never 0.
UINT IdOf(MemoCommand command) { return static_cast<UINT>(command); }

bool KeyDown(int key) { return GetKeyState(key) < 0; }

// The keys WM_KEYDOWN brings that the core's key map holds; Backspace and Enter come as WM_CHAR.
constexpr struct {
  WPARAM virtualKey;
  MemoKey key;
} kVirtualKeys[] = {
    {VK_LEFT, MemoKey::kLeft},     {VK_RIGHT, MemoKey::kRight},  {VK_UP, MemoKey::kUp},
    {VK_DOWN, MemoKey::kDown},     {VK_PRIOR, MemoKey::kPageUp}, {VK_NEXT, MemoKey::kPageDown},
    {VK_HOME, MemoKey::kHome},     {VK_END, MemoKey::kEnd},      {VK_DELETE, MemoKey::kDelete},
    {VK_INSERT, MemoKey::kInsert},
};

// The control characters TranslateMessage makes of Ctrl with a letter, 1 for A to 26 for Z,
// whose letters the key map holds; Shift makes the same ones.
constexpr struct {
  WPARAM character;
  MemoKey key;
} kControlCharacters[] = {
    {0x01, MemoKey::kA}, {0x03, MemoKey::kC}, {0x16, MemoKey::kV},
    {0x18, MemoKey::kX}, {0x1A, MemoKey::kZ},
};

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// The timer whose ticks count stale rows again (MemoLayout::CountStaleRowsFor), and how long a
// tick counts: about the timer's period, so that an idle view counts without pausing, while
// input and painting, which the message loop serves before a timer, wait a tick at most.
constexpr UINT_PTR kRecountTimer = 1;
constexpr std::chrono::milliseconds kRecountSlice{USER_TIMER_MINIMUM};

}  // namespace

const wchar_t* MemoView::ClassName() {
  static const ATOM registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass);
  }();
  if (registered == 0) throw std::runtime_error("RegisterClassExW failed for the memo");
  return kClassName;
}

MemoView::MemoView(HWND window)
    : window_(window), editor_(*this, *this, *this), measuring_(CreateCompatibleDC(nullptr)) {
  uia_ = std::make_unique<MemoUiaRoot>(window_);
  SetPropW(window_, kViewProperty, this);
  editor_.Policy().SetTextLimit(kNoTextLimit);
  // The edit messages ask for rows over the whole text: they are counted as the lines come,
  // which the advances of a line's bytes make cheap.
  Layout().CountRowsAsTheyCome(true);
  SetFont(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), false);
}

MemoView::~MemoView() {
  RemovePropW(window_, kViewProperty);
  if (GetFocus() == window_) DestroyCaret();
  DeleteDC(measuring_);
}

MemoView* MemoView::Of(HWND window) {
  return static_cast<MemoView*>(GetPropW(window, kViewProperty));
}

LRESULT CALLBACK MemoView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* view = static_cast<MemoView*>(GetPropW(window, kViewProperty));
  if (view == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return view->OnMessage(message, wParam, lParam);
}

LRESULT MemoView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT result = 0; OnEditMessage(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the painting fills every pixel
    case WM_SIZE:
      SyncPage();
      SyncScrollBars();
      Redraw();
      return 0;
    case WM_SETFONT:
      SetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_ENABLE:
      Redraw();
      return 0;
    case WM_GETDLGCODE: {
      // Every key but Tab, which the dialog manager keeps to move to the next control.
      const auto* key = reinterpret_cast<const MSG*>(lParam);
      const bool tab = key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB;
      return DLGC_WANTCHARS | DLGC_WANTARROWS | (tab ? 0 : DLGC_WANTALLKEYS);
    }
    case WM_SETFOCUS:
      CreateCaret(window_, nullptr, caretWidth_, Layout().Metrics().rowHeight);
      UpdateCaret();
      ShowCaret(window_);
      uia_->Raise(uia::kFocusChangedEventId);
      return 0;
    case WM_KILLFOCUS:
      DestroyCaret();
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(wParam);
      return 0;
    case WM_CHAR:
      OnChar(wParam);
      return 0;
    case WM_IME_CHAR:
      // A Unicode window's: one UTF-16 unit, as WM_CHAR.
      OnChar(wParam);
      return 0;
    case WM_IME_STARTCOMPOSITION:
      UpdateCaret();
      break;
    case WM_IME_COMPOSITION:
      if ((lParam & GCS_RESULTSTR) == 0) break;
      // The committed text is taken here, so the default handling makes no WM_IME_CHAR of it.
      OnImeComposition();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      OnMouse(message, wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_VSCROLL:
      OnScroll(SB_VERT, wParam);
      return 0;
    case WM_HSCROLL:
      OnScroll(SB_HORZ, wParam);
      return 0;
    case WM_CONTEXTMENU:
      ShowContextMenu(lParam);
      return 0;
    case WM_INITMENUPOPUP:
      EnableMenuItems(reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_GETOBJECT:
      return GetObject(wParam, lParam);
    case WM_TIMER:
      if (wParam != kRecountTimer) break;
      CountStaleRows();
      return 0;
    case WM_DESTROY:
      uia_->WindowGoing();
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// ---- what the editor asks of the view, and what it tells it ----

// A block of ASCII, as every dump line is, is measured as the sum of its characters' advances,
// which the view also gives ExtTextOutW, so that what is drawn stands where it was measured; any
// other block in one call of GDI over its UTF-16. The second unit of a surrogate pair stands
// where the pair starts.
void MemoView::MeasureBlock(int, std::string_view text, BlockMeasure& out) {
  if (IsAscii(text)) {
    out.x.resize(text.size() + 1);
    out.x[0] = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      out.x[i + 1] = out.x[i] + asciiWidths_[static_cast<unsigned char>(text[i])];
    }
    out.width = out.x.back();
    return;
  }
  const std::wstring units = WideOfViewText(text);
  std::vector<int>& x = unitX_;
  x.assign(units.size(), 0);
  // A run a font, each placed after the one before.
  fallback_.Split(measuring_, units, fontRuns_);
  int left = 0;
  for (const FallbackFonts::Run& run : fontRuns_) {
    if (run.font != font_) SelectObject(measuring_, run.font);
    SIZE size{};
    int* after = x.data() + run.start;
    GetTextExtentExPointW(measuring_, units.data() + run.start, run.end - run.start, 0, nullptr,
                          after, &size);
    for (int i = 0; i < run.end - run.start; ++i) after[i] += left;
    left = x[static_cast<size_t>(run.end) - 1];
    if (run.font != font_) SelectObject(measuring_, font_);
  }
  out.x.resize(units.size() + 1);
  out.x[0] = 0;
  for (size_t unit = 0; unit < units.size(); ++unit) {
    const bool secondOfPair =
        unit > 0 && IS_LOW_SURROGATE(units[unit]) && IS_HIGH_SURROGATE(units[unit - 1]);
    out.x[unit + 1] = x[unit];
    if (secondOfPair) out.x[unit] = out.x[unit - 1];
  }
  out.width = out.x.back();
}

// CF_UNICODETEXT: the system makes it of the clipboard's CF_TEXT too, and CF_TEXT of it. A
// clipboard held by another program past the tries reads as empty: Paste inserts nothing.
std::string MemoView::ClipboardText() const {
  std::string text;
  if (!OpenClipboardFor(window_)) return text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = ViewTextOf(units);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;  // the editor takes "\r\n" as one line break
}

// A clipboard held by another program past the tries is left as it was, and the editor told so:
// a Cut then keeps its text.
bool MemoView::SetClipboardText(const std::string& text) {
  const std::wstring crlf = WideOfViewText(WithCrLf(text));
  const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (crlf.size() + 1) * sizeof(wchar_t));
  if (data == nullptr) return false;
  auto* units = static_cast<wchar_t*>(GlobalLock(data));
  std::copy(crlf.begin(), crlf.end(), units);
  units[crlf.size()] = L'\0';
  GlobalUnlock(data);
  if (!OpenClipboardFor(window_)) {
    GlobalFree(data);
    return false;
  }
  // The clipboard owns the memory once it takes it.
  const bool taken = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, data) != nullptr;
  if (!taken) GlobalFree(data);
  CloseClipboard();
  return taken;
}

void MemoView::Removing(int64_t, int64_t) {}

void MemoView::Inserted(int64_t, int64_t) {
  Redraw();
  // An edit's value changed (a removal comes with its insertion, perhaps empty). Lines added
  // while updates are held arrive here once, when the hold ends.
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window_, OBJID_CLIENT, CHILDID_SELF);
  uia_->Raise(uia::kTextChangedEventId);
}

void MemoView::RowsForgotten(int, int) {}

void MemoView::CaretMoved(ViewPlace, bool hadSelection) {
  if (hadSelection || editor_.HasSelection()) Redraw();
  UpdateCaret();
  const Selection& now = editor_.Selected();
  if (now.anchor == toldSelection_.anchor && now.caret == toldSelection_.caret) return;
  toldSelection_ = now;
  uia_->Raise(uia::kTextSelectionChangedEventId);
}

void MemoView::ViewMoved() {
  SyncScrollBars();
  Redraw();
  UpdateCaret();
}

// A timer rather than a posted message: the message loop serves input and painting first, and
// a loop that serves what is queued (ProcessMessages) returns between ticks.
void MemoView::StaleRowsLeft() { SetTimer(window_, kRecountTimer, USER_TIMER_MINIMUM, nullptr); }

// The rows in sight were measured when drawn, the vertical bar counts blocks and the text is
// the same: counting again changes only the answers about rows, so no one is told.
void MemoView::CountStaleRows() {
  if (!Layout().CountStaleRowsFor(kRecountSlice)) KillTimer(window_, kRecountTimer);
}

// ---- the surface ----

// A form scaled to another density gives its controls a font scaled alike: the margins and the
// caret follow it here.
void MemoView::SetFont(HFONT font, bool redraw) {
  const int ppi = LayoutPPI(window_);
  const auto scaled = [ppi](int value) { return MulDiv(value, ppi, kDesignPPI); };
  caretWidth_ = scaled(kCaretWidth);
  font_ = font != nullptr ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  SelectObject(measuring_, font_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(measuring_, &metrics);
  const int rowHeight = std::max(1, static_cast<int>(metrics.tmHeight));
  averageChar_ = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
  if (!GetCharWidth32W(measuring_, 0, kAsciiEnd - 1, asciiWidths_.data())) {
    asciiWidths_.fill(averageChar_);  // never seen; the text is still laid out
  }
  fallback_.Reset(measuring_, font_);
  Layout().SetMetrics({rowHeight, scaled(kTopMargin), scaled(kSideMargin)});
  Layout().Remeasure();
  SyncPage();
  SyncScrollBars();
  if (GetFocus() == window_) {
    CreateCaret(window_, nullptr, caretWidth_, rowHeight);
    UpdateCaret();
    ShowCaret(window_);
  }
  if (redraw) Redraw();
}

void MemoView::SyncPage() {
  RECT client{};
  GetClientRect(window_, &client);
  Layout().SetViewport(client.right, client.bottom);
}

void MemoView::SetReadOnly(bool readOnly) {
  editor_.Policy().SetReadOnly(readOnly);
  const auto style = GetWindowLongW(window_, GWL_STYLE);
  SetWindowLongW(window_, GWL_STYLE, readOnly ? style | ES_READONLY : style & ~ES_READONLY);
}

void MemoView::ScrollBarsChanged() {
  SyncPage();
  SyncScrollBars();
  Redraw();
}

// The layout says what each bar counts (MemoLayout::VerticalBar).
void MemoView::SyncScrollBars() {
  const auto style = GetWindowLongA(window_, GWL_STYLE);
  if ((style & (WS_VSCROLL | WS_HSCROLL)) == 0 || syncing_) return;
  syncing_ = true;
  const auto show = [&](int bar, const ScrollBarRange& range) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    info.nMax = std::max(0, range.count - 1);
    info.nPage = static_cast<UINT>(range.page);
    info.nPos = range.position;
    SetScrollInfo(window_, bar, &info, TRUE);
  };
  if ((style & WS_VSCROLL) != 0) show(SB_VERT, Layout().VerticalBar());
  if ((style & WS_HSCROLL) != 0) show(SB_HORZ, Layout().HorizontalBar());
  syncing_ = false;
}

void MemoView::Redraw() const { InvalidateRect(window_, nullptr, FALSE); }

// ---- painting ----

// Drawn straight into the window, as the system's edit control draws, each pixel once: a run of
// text fills its cell as it draws, the rest of its row and what lies above, below and left of
// the rows are filled beside it, so nothing flickers and no bitmap of the window is copied.
void MemoView::Paint() {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window_, &paint);
  RECT client{};
  GetClientRect(window_, &client);
  // The font goes back out of the DC after, so that the window's owner may delete it.
  const HGDIOBJ oldFont = SelectObject(dc, font_);
  const int widestBefore = Layout().Widest();
  PaintRows(dc, client);
  SelectObject(dc, oldFont);
  EndPaint(window_, &paint);
  // The horizontal bar reaches as far as the widest row drawn.
  if (Layout().Widest() != widestBefore && !editor_.WordWrap()) SyncScrollBars();
}

void MemoView::PaintRows(HDC dc, const RECT& client) {
  const bool enabled = IsWindowEnabled(window_) != FALSE;
  const HBRUSH background = GetSysColorBrush(COLOR_WINDOW);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  const int rowHeight = Layout().Metrics().rowHeight;
  const std::vector<RowInSight> rows = Layout().RowsInSight(editor_.Selected());
  const LONG top = rows.empty() ? client.bottom : std::max(client.top, LONG{rows.front().y});
  const LONG bottom = rows.empty() ? client.bottom : rows.back().y + rowHeight;
  const LONG left =
      rows.empty() ? client.left : std::clamp(LONG{rows.front().x}, client.left, client.right);
  const auto fill = [&](LONG fromX, LONG fromY, LONG toX, LONG toY) {
    const RECT area{fromX, fromY, toX, toY};
    if (fromX < toX && fromY < toY) FillRect(dc, &area, background);
  };
  fill(client.left, client.top, client.right, top);
  fill(client.left, top, left, bottom);
  fill(client.left, bottom, client.right, client.bottom);
  std::string scratch;
  std::wstring units;
  std::vector<int> advances;
  std::vector<FallbackFonts::Run> fonts;
  bool ascii = true;
  int block = -1;
  for (const RowInSight& row : rows) {
    if (row.row.block != block) {
      block = row.row.block;
      const std::string_view text = editor_.Lines().BlockView(block, scratch);
      // A dump line is ASCII: its units are its bytes, its advances the table's, its font the
      // view's.
      ascii = IsAscii(text);
      units.assign(text.begin(), text.end());
      if (!ascii) units = WideOfViewText(text);
      fonts.assign(1, {0, static_cast<int>(units.size()), font_});
      if (!ascii) fallback_.Split(dc, units, fonts);
    }
    PaintRow(dc, row, units, ascii, fonts, Layout().Measure(block), enabled,
             RECT{left, client.top, client.right, client.bottom}, advances);
  }
}

// A row in up to three runs: before the selection, in it, after it; one ExtTextOutW each (a
// piece each where fallback faces draw some of it), which fills its cell as it draws. The last run
// that is not selected fills on to the right edge. A run is drawn at the advances it was measured
// with, but for a run with a surrogate pair, whose glyph GDI places itself as it measured it.
void MemoView::PaintRow(HDC dc, const RowInSight& row, std::wstring_view units, bool ascii,
                        const std::vector<FallbackFonts::Run>& fonts, const BlockMeasure& measure,
                        bool enabled, const RECT& client, std::vector<int>& advances) {
  const auto x = [&](int column) {
    return static_cast<int>(measure.x[static_cast<size_t>(column)]);
  };
  const int left = row.x - x(row.start);
  const int rowHeight = Layout().Metrics().rowHeight;
  const std::array<int, 4> runs{row.start, row.selectedFrom, row.selectedTo, row.end};
  LONG filledTo = client.left;
  for (int run = 0; run < 3; ++run) {
    const int start = runs[run];
    const int end = runs[run + 1];
    if (start >= end) continue;
    const bool highlighted = run == 1 && enabled;
    const bool last = end == row.end && !highlighted;
    const LONG right =
        last ? client.right : std::min(client.right, static_cast<LONG>(left + x(end)));
    if (std::max(client.left, static_cast<LONG>(left + x(start))) >= right) continue;
    const COLORREF oldText =
        highlighted ? SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT)) : CLR_INVALID;
    const COLORREF oldBack =
        highlighted ? SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT)) : CLR_INVALID;
    // A piece a font; the last piece's cell reaches as far as the run's.
    for (const FallbackFonts::Run& font : fonts) {
      const int from = std::max(start, font.start);
      const int to = std::min(end, font.end);
      if (from >= to) continue;
      RECT cell{std::max(client.left, static_cast<LONG>(left + x(from))), row.y,
                to == end ? right : std::min(right, static_cast<LONG>(left + x(to))),
                row.y + rowHeight};
      if (cell.left >= cell.right) continue;
      const auto count = static_cast<size_t>(to - from);
      const wchar_t* first = units.data() + from;
      bool placed = true;
      advances.resize(count);
      for (size_t i = 0; i < count && placed; ++i) {
        if (ascii) {
          advances[i] = asciiWidths_[first[i]];
        } else {
          placed = !IS_HIGH_SURROGATE(first[i]) && !IS_LOW_SURROGATE(first[i]);
          advances[i] = x(from + static_cast<int>(i) + 1) - x(from + static_cast<int>(i));
        }
      }
      if (font.font != font_) SelectObject(dc, font.font);
      ExtTextOutW(dc, left + x(from), row.y, ETO_OPAQUE | ETO_CLIPPED, &cell, first,
                  static_cast<UINT>(count), placed ? advances.data() : nullptr);
      if (font.font != font_) SelectObject(dc, font_);
      filledTo = cell.right;
    }
    if (highlighted) {
      SetTextColor(dc, oldText);
      SetBkColor(dc, oldBack);
    }
  }
  if (filledTo < client.right) {
    const RECT rest{std::max(filledTo, client.left), row.y, client.right, row.y + rowHeight};
    FillRect(dc, &rest, GetSysColorBrush(COLOR_WINDOW));
  }
}

std::optional<POINT> MemoView::CaretPoint() {
  const std::optional<ViewPoint> point = Layout().PointOf(editor_.Caret());
  if (!point) return std::nullopt;
  return POINT{point->x, point->y};
}

// The system caret, which magnifiers and screen readers follow, and the input method's window
// beside it. A caret out of sight is put above the window.
void MemoView::UpdateCaret() {
  if (GetFocus() != window_) return;
  const POINT point = CaretPoint().value_or(POINT{0, -2 * Layout().Metrics().rowHeight});
  SetCaretPos(point.x, point.y);
  if (const HIMC context = ImmGetContext(window_)) {
    COMPOSITIONFORM form{};
    form.dwStyle = CFS_POINT;
    form.ptCurrentPos = point;
    ImmSetCompositionWindow(context, &form);
    ImmReleaseContext(window_, context);
  }
}

// ---- keyboard, mouse, input method ----

// The system's edit control beeps at a refused edit and at text past its limit.
void MemoView::EditRefused() { MessageBeep(MB_OK); }

void MemoView::OnKeyDown(WPARAM virtualKey) {
  const auto* found =
      std::find_if(std::begin(kVirtualKeys), std::end(kVirtualKeys),
                   [&](const auto& entry) { return entry.virtualKey == virtualKey; });
  if (found == std::end(kVirtualKeys)) return;
  const MemoModifiers modifiers =
      (KeyDown(VK_SHIFT) ? kShift : kNoModifier) | (KeyDown(VK_CONTROL) ? kCtrl : kNoModifier);
  RunKey(editor_, found->key, modifiers);
}

// A UTF-16 unit; a character above the basic plane comes as two, its surrogates, and is typed
// once both are in. Backspace, Enter and Ctrl with a letter arrive as control characters.
void MemoView::OnChar(WPARAM character) {
  const auto unit = static_cast<wchar_t>(character);
  const wchar_t high = std::exchange(highSurrogate_, L'\0');
  if (IS_HIGH_SURROGATE(unit)) {
    highSurrogate_ = unit;
    return;
  }
  if (IS_LOW_SURROGATE(unit)) {
    // A second half without its first types nothing.
    if (high != L'\0') editor_.Type(ViewTextOf(std::wstring{high, unit}));
    return;
  }
  if (character == '\b') {
    RunKey(editor_, MemoKey::kBackspace, kNoModifier);
  } else if (character == '\r') {
    RunKey(editor_, MemoKey::kEnter, kNoModifier);
  } else if (character >= 0x20 && character != 0x7F) {
    editor_.Type(ViewTextOf(std::wstring(1, unit)));
  } else {
    // Other control characters (Tab, Esc, Ctrl+Backspace, Ctrl with other letters) do nothing.
    for (const auto& control : kControlCharacters) {
      if (control.character == character) RunKey(editor_, control.key, kCtrl);
    }
  }
}

void MemoView::OnImeComposition() {
  const HIMC context = ImmGetContext(window_);
  if (context == nullptr) return;
  // The length comes in bytes, the text in UTF-16.
  const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
  std::wstring text(static_cast<size_t>(std::max(0L, bytes)) / sizeof(wchar_t), L'\0');
  if (!text.empty()) {
    ImmGetCompositionStringW(context, GCS_RESULTSTR, text.data(), static_cast<DWORD>(bytes));
  }
  ImmReleaseContext(window_, context);
  if (!text.empty()) editor_.Type(ViewTextOf(text));
}

void MemoView::OnMouse(UINT message, WPARAM wParam, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_LBUTTONDOWN:
      if (GetFocus() != window_) SetFocus(window_);
      editor_.Click({x, y}, (wParam & MK_SHIFT) != 0);
      SetCapture(window_);
      return;
    case WM_LBUTTONDBLCLK:
      editor_.DoubleClick({x, y});
      return;
    case WM_MOUSEMOVE:
      if (GetCapture() == window_ && (wParam & MK_LBUTTON) != 0) editor_.DragTo({x, y});
      return;
    case WM_LBUTTONUP:
      if (GetCapture() == window_) ReleaseCapture();
      return;
    default:
      return;
  }
}

void MemoView::OnWheel(int delta) {
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  Layout().Wheel(delta, lines == WHEEL_PAGESCROLL ? Layout().PageRows() : static_cast<int>(lines));
}

// Lines and pages move the view by rows, or sideways by a character's width and the text's
// width; the thumb and the ends put it at a block, or at a shift.
// The layout tells the view of the move.
void MemoView::OnScroll(int bar, WPARAM request) {
  const bool vertical = bar == SB_VERT;
  const auto step = [&](ScrollStep to) { Layout().ScrollBarStep(vertical, to, averageChar_); };
  switch (LOWORD(request)) {
    case SB_LINEUP:
      return step(ScrollStep::LineBack);
    case SB_LINEDOWN:
      return step(ScrollStep::LineForward);
    case SB_PAGEUP:
      return step(ScrollStep::PageBack);
    case SB_PAGEDOWN:
      return step(ScrollStep::PageForward);
    case SB_TOP:
      return step(ScrollStep::Start);
    case SB_BOTTOM:
      return step(ScrollStep::End);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(window_, bar, &info);
      const ScrollBarRange other = vertical ? Layout().HorizontalBar() : Layout().VerticalBar();
      if (vertical) {
        Layout().ScrollToBars(info.nTrackPos, other.position);
      } else if (!editor_.WordWrap()) {
        Layout().ScrollToBars(other.position, info.nTrackPos);
      }
      return;
    }
    default:
      return;
  }
}

// ---- the context menu ----

void MemoView::ShowContextMenu(LPARAM at) {
  POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  // From the keyboard (Shift+F10, the menu key): at the caret.
  if (at == -1) {
    point = CaretPoint().value_or(POINT{0, 0});
    ClientToScreen(window_, &point);
  }
  if (GetFocus() != window_) SetFocus(window_);
  const HMENU menu = CreatePopupMenu();
  for (const MemoMenuItem& item : MemoMenu()) {
    const bool separator = item.command == MemoCommand::kSeparator;
    AppendMenuA(menu, separator ? MF_SEPARATOR : MF_STRING, separator ? 0 : IdOf(item.command),
                item.caption);
  }
  // The menu asks its owner, this window, which items to grey (WM_INITMENUPOPUP).
  const auto picked = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, window_, nullptr));
  DestroyMenu(menu);
  for (const MemoMenuItem& item : MemoMenu()) {
    if (item.command != MemoCommand::kSeparator && IdOf(item.command) == picked) {
      RunMemoCommand(editor_, item.command);
    }
  }
}

void MemoView::EnableMenuItems(HMENU menu) const {
  const MemoMenuState state{IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE};
  for (const MemoMenuItem& item : MemoMenu()) {
    if (item.command == MemoCommand::kSeparator) continue;
    const bool enabled = MemoCommandEnabled(editor_, item.command, state);
    EnableMenuItem(menu, IdOf(item.command), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  }
}

// ---- assistive technology ----

// An object of our own: the system's proxy for an edit control would serve as well on Windows,
// but Wine has none. UI Automation asks for its root object; OBJID_CLIENT keeps the MSAA object.
LRESULT MemoView::GetObject(WPARAM flags, LPARAM object) {
  if (LRESULT result = 0; uia_->Answer(flags, object, result)) return result;
  if (static_cast<LONG>(object) != static_cast<LONG>(OBJID_CLIENT)) {
    return DefWindowProcW(window_, WM_GETOBJECT, flags, object);
  }
  IAccessible* accessible = NewMemoAccessible(window_);
  LRESULT result = LresultFromObject(IID_IAccessible, flags, accessible);
  // Where IAccessible cannot be marshalled (Wine), the object goes as IUnknown: the client's
  // ObjectFromLresult asks it for IAccessible.
  if (FAILED(result)) result = LresultFromObject(IID_IUnknown, flags, accessible);
  accessible->Release();
  return result;
}

}  // namespace vcl::internal
