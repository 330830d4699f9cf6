#include "StdCtrls.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "internal/Backend.h"
#include "internal/Peer.h"

using vcl::internal::MakePeer;
using vcl::internal::WindowText;

namespace {

// EM_SETLIMITTEXT's largest limit: an edit control otherwise stops at 32767 characters, which a
// long acquisition in the data view would reach.
constexpr WPARAM kNoTextLimit = 0x7FFFFFFE;
// EM_SETSEL clamps a position past the end to the end.
constexpr WPARAM kTextEnd = INT_MAX;
constexpr char kLineBreak[] = "\r\n";
constexpr char kOldMemoProc[] = "QuillonOldProc";

HWND WindowOf(const TControl& control) { return control.Peer().Window(); }

// The program's lines end with "\n"; an edit control's with "\r\n".
std::string ToControlText(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string FromControlText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner)
    : TControl(AOwner, MakePeer("STATIC", DWORD{SS_LEFT | SS_NOPREFIX}, DWORD{0})) {
  Peer().fontChanged = [this] { AdjustSize(); };
}

std::string TLabel::Caption() const { return WindowText(WindowOf(*this)); }

void TLabel::SetCaption(const std::string& caption) {
  SetWindowTextA(WindowOf(*this), caption.c_str());
  AdjustSize();
}

// The caption's extent in the font the label draws with, at least one line high.
void TLabel::AdjustSize() {
  if (!autoSize_) return;
  const HWND window = WindowOf(*this);
  const std::string caption = Caption();
  const HDC dc = GetDC(window);
  const HGDIOBJ previous = SelectObject(dc, vcl::internal::FontOf(window));
  SIZE extent{};
  GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  SetWindowPos(window, nullptr, 0, 0, extent.cx, std::max(extent.cy, metrics.tmHeight),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner)
    : TWinControl(AOwner, MakePeer("EDIT", DWORD{WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL},
                                   DWORD{WS_EX_CLIENTEDGE})) {
  SendMessageA(WindowOf(*this), EM_SETLIMITTEXT, kNoTextLimit, 0);
}

std::string TEdit::Text() const { return WindowText(WindowOf(*this)); }

void TEdit::SetText(const std::string& text) { SetWindowTextA(WindowOf(*this), text.c_str()); }

// ---- TButton ----

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner, MakePeer("BUTTON", DWORD{WS_TABSTOP | BS_PUSHBUTTON}, DWORD{0})) {
  Peer().notified = [this](WORD code) {
    if (code == BN_CLICKED) vcl::Dispatch(OnClick, this);
  };
}

std::string TButton::Caption() const { return WindowText(WindowOf(*this)); }

void TButton::SetCaption(const std::string& caption) {
  SetWindowTextA(WindowOf(*this), caption.c_str());
}

// A disabled window takes no click, so nothing is raised then.
void TButton::Click() {
  if (IsWindowEnabled(WindowOf(*this))) vcl::Dispatch(OnClick, this);
}

// ---- TCheckBox ----

TCheckBox::TCheckBox(TComponent* AOwner)
    : TWinControl(AOwner, MakePeer("BUTTON", DWORD{WS_TABSTOP | BS_AUTOCHECKBOX}, DWORD{0})) {}

std::string TCheckBox::Caption() const { return WindowText(WindowOf(*this)); }

void TCheckBox::SetCaption(const std::string& caption) {
  SetWindowTextA(WindowOf(*this), caption.c_str());
}

bool TCheckBox::Checked() const {
  return SendMessageA(WindowOf(*this), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
  SendMessageA(WindowOf(*this), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// ---- TMemo ----

namespace {

// Without ES_AUTOHSCROLL a multi-line edit control wraps its lines at its width.
constexpr DWORD kMemoStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_LEFT |
                             ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;

// A multi-line edit control asks the dialog manager for every key, Tab included; the memo
// leaves Tab to the dialog manager, so that it moves to the next control as in an edit field.
LRESULT CALLBACK MemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto previous = reinterpret_cast<WNDPROC>(GetPropA(window, kOldMemoProc));
  LRESULT result = CallWindowProcA(previous, window, message, wParam, lParam);
  if (message == WM_GETDLGCODE) {
    result &= ~DLGC_WANTTAB;
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB) {
      result &= ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
    }
  }
  if (message == WM_NCDESTROY) RemovePropA(window, kOldMemoProc);
  return result;
}

void PrepareMemoWindow(HWND window) {
  SendMessageA(window, EM_SETLIMITTEXT, kNoTextLimit, 0);
  SetPropA(window, kOldMemoProc,
           reinterpret_cast<HANDLE>(
               SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MemoProc))));
}

}  // namespace

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, MakePeer("EDIT", kMemoStyle, DWORD{WS_EX_CLIENTEDGE})),
      Lines(new TStrings(*this)) {
  PrepareMemoWindow(WindowOf(*this));
  // The new window takes the old one's style, scroll bars included.
  Peer().recreated = [this] { PrepareMemoWindow(WindowOf(*this)); };
}

TMemo::~TMemo() { delete Lines; }

std::string TMemo::Text() const { return FromControlText(WindowText(WindowOf(*this))); }

void TMemo::SetText(const std::string& text) {
  SetWindowTextA(WindowOf(*this), ToControlText(text).c_str());
}

bool TMemo::WordWrap() const {
  return (GetWindowLongA(WindowOf(*this), GWL_STYLE) & ES_AUTOHSCROLL) == 0;
}

// An edit control takes ES_AUTOHSCROLL only when it is created.
void TMemo::SetWordWrap(bool wordWrap) {
  if (wordWrap == WordWrap()) return;
  const DWORD style = static_cast<DWORD>(GetWindowLongA(WindowOf(*this), GWL_STYLE));
  Peer().Recreate(wordWrap ? style & ~DWORD{ES_AUTOHSCROLL} : style | ES_AUTOHSCROLL);
}

TScrollStyle TMemo::ScrollBars() const {
  const LONG style = GetWindowLongA(WindowOf(*this), GWL_STYLE);
  const bool horizontal = (style & WS_HSCROLL) != 0;
  const bool vertical = (style & WS_VSCROLL) != 0;
  if (horizontal && vertical) return TScrollStyle::ssBoth;
  if (horizontal) return TScrollStyle::ssHorizontal;
  return vertical ? TScrollStyle::ssVertical : TScrollStyle::ssNone;
}

namespace vcl::internal {

void ShowScrollBars(TMemo& memo, bool horizontal, bool vertical) {
  ShowScrollBar(WindowOf(memo), SB_HORZ, horizontal ? TRUE : FALSE);
  ShowScrollBar(WindowOf(memo), SB_VERT, vertical ? TRUE : FALSE);
}

}  // namespace vcl::internal

// ---- TStrings ----
//
// The control's text is the only store. A text that ends with a line break has an empty last
// line that is no line of its own, so it is not counted.

int TStrings::Count() const {
  const std::string text = memo_.Text();
  const auto breaks = std::count(text.begin(), text.end(), '\n');
  return static_cast<int>(breaks) + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

std::string TStrings::Strings(int index) const {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  const std::string text = memo_.Text();
  size_t start = 0;
  for (int line = 0; line < index; ++line) start = text.find('\n', start) + 1;
  const size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Replaces the empty selection at the end: the control neither copies nor re-reads the text
// before it, and the caret follows the new line, so the view shows the latest lines.
void TStrings::Add(const std::string& line) {
  const HWND window = WindowOf(memo_);
  SendMessageA(window, EM_SETSEL, kTextEnd, kTextEnd);
  // The last (display) line is empty exactly when the text is empty or ends with a break.
  const LRESULT lastLine = SendMessageA(window, EM_GETLINECOUNT, 0, 0) - 1;
  const LRESULT lastStart = SendMessageA(window, EM_LINEINDEX, static_cast<WPARAM>(lastLine), 0);
  const bool openLastLine =
      SendMessageA(window, EM_LINELENGTH, static_cast<WPARAM>(lastStart), 0) != 0;
  std::string piece = openLastLine ? kLineBreak : "";
  piece += ToControlText(line);
  piece += kLineBreak;
  SendMessageA(window, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
}

void TStrings::Clear() { SetWindowTextA(WindowOf(memo_), ""); }
