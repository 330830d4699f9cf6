#include "StdCtrls.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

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

namespace {

constexpr char kEditPeerProperty[] = "QuillonEditPeer";
// The list shows this many entries at most; more scroll.
constexpr int kMaxListRows = 8;

// The entry contains filter, letters compared without case in the ANSI code page.
bool ContainsIgnoringCase(std::string entry, std::string filter) {
  if (filter.empty()) return true;
  CharLowerBuffA(entry.data(), static_cast<DWORD>(entry.size()));
  CharLowerBuffA(filter.data(), static_cast<DWORD>(filter.size()));
  return entry.find(filter) != std::string::npos;
}

std::string ListEntry(HWND list, WPARAM row) {
  std::string entry(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, row, 0)) + 1, '\0');
  const LRESULT length =
      SendMessageA(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(entry.data()));
  entry.resize(static_cast<size_t>(std::max<LRESULT>(0, length)));
  return entry;
}

// An edit field and the list of suggestions it may open below itself. The list is a popup
// LISTBOX that is never activated: the keyboard focus stays in the field, whose window
// procedure steers the list with the keys the list acts on.
class EditPeer : public vcl::internal::Peer {
 public:
  EditPeer() : Peer("EDIT", DWORD{WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL}, DWORD{WS_EX_CLIENTEDGE}) {
    SendMessageA(Window(), EM_SETLIMITTEXT, kNoTextLimit, 0);
    SetPropA(Window(), kEditPeerProperty, this);
    editProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditPeer::EditProc)));
  }
  ~EditPeer() override {
    if (GetPropA(Window(), kEditPeerProperty) == this) Detach();
  }

  void SetProvider(TSuggestionProvider provider) {
    CloseList();
    provider_ = std::move(provider);
  }

  std::vector<std::string> Shown() const {
    std::vector<std::string> entries;
    if (list_ == nullptr) return entries;
    const auto count = SendMessageA(list_, LB_GETCOUNT, 0, 0);
    for (WPARAM row = 0; row < static_cast<WPARAM>(count); ++row) {
      entries.push_back(ListEntry(list_, row));
    }
    return entries;
  }

 private:
  static EditPeer* Of(HWND window) {
    return static_cast<EditPeer*>(GetPropA(window, kEditPeerProperty));
  }

  static LRESULT CALLBACK EditProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Of(window)->OnEditMessage(msg, wParam, lParam);
  }

  static LRESULT CALLBACK ListProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Of(window)->OnListMessage(window, msg, wParam, lParam);
  }

  LRESULT CallEdit(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(editProc_, Window(), msg, wParam, lParam);
  }

  LRESULT OnEditMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
      case WM_GETDLGCODE: {
        // While the list is open, Enter and Esc are the list's, not the dialog manager's.
        LRESULT code = CallEdit(msg, wParam, lParam);
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (list_ != nullptr && key != nullptr && key->message == WM_KEYDOWN &&
            (key->wParam == VK_RETURN || key->wParam == VK_ESCAPE)) {
          code |= DLGC_WANTALLKEYS;
        }
        return code;
      }
      case WM_KEYDOWN:
        if (OnKey(wParam)) return 0;
        if (wParam == VK_DELETE) return Typed(msg, wParam, lParam);
        break;
      case WM_CHAR:
        // The character of an Enter or Esc that the list took is not the field's.
        if (std::exchange(swallowChar_, false) && (wParam == '\r' || wParam == VK_ESCAPE)) return 0;
        return Typed(msg, wParam, lParam);
      case WM_PASTE:
      case WM_CUT:
      case WM_CLEAR:
      case WM_UNDO:
        return Typed(msg, wParam, lParam);
      case WM_KILLFOCUS:
        if (reinterpret_cast<HWND>(wParam) != list_) CloseList();
        break;
      case WM_NCDESTROY: {
        const WNDPROC proc = editProc_;
        Detach();
        return CallWindowProcA(proc, Window(), msg, wParam, lParam);
      }
      default:
        break;
    }
    return CallEdit(msg, wParam, lParam);
  }

  // The list never takes the focus; a click on an entry chooses it.
  LRESULT OnListMessage(HWND list, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    if (msg == WM_LBUTTONDOWN) {
      const auto hit = static_cast<DWORD>(SendMessageA(list, LB_ITEMFROMPOINT, 0, lParam));
      if (HIWORD(hit) == 0) Choose(LOWORD(hit));
      return 0;
    }
    return CallWindowProcA(listProc_, list, msg, wParam, lParam);
  }

  // A key the list acts on, or Down that opens it; true when the key was taken.
  bool OnKey(WPARAM key) {
    if (list_ == nullptr) {
      if (key != VK_DOWN || !provider_ || ModifierDown()) return false;
      Offer("");
      return true;
    }
    const auto current = static_cast<int>(SendMessageA(list_, LB_GETCURSEL, 0, 0));
    switch (key) {
      case VK_UP:
      case VK_DOWN:
        MoveHighlight(current, key == VK_DOWN ? 1 : -1);
        return true;
      case VK_RETURN:
        swallowChar_ = true;
        if (current == LB_ERR) {
          CloseList();
        } else {
          Choose(current);
        }
        return true;
      case VK_ESCAPE:
        swallowChar_ = true;
        CloseList();
        return true;
      default:
        return false;
    }
  }

  static bool ModifierDown() {
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
  }

  // From no highlight Down goes to the first entry and Up to the last; past either end the
  // highlight goes, and comes back from the other end.
  void MoveHighlight(int current, int step) {
    const auto count = static_cast<int>(SendMessageA(list_, LB_GETCOUNT, 0, 0));
    int next = current == LB_ERR ? (step > 0 ? 0 : count - 1) : current + step;
    if (next < 0 || next >= count) next = -1;
    SendMessageA(list_, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
  }

  // A msg by which the user may change the text; a change opens or narrows the list. The
  // field sends itself some of them (Ctrl+V becomes WM_PASTE): only the outermost one counts.
  LRESULT Typed(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (typing_) return CallEdit(msg, wParam, lParam);
    typing_ = true;
    const std::string before = WindowText(Window());
    const LRESULT result = CallEdit(msg, wParam, lParam);
    typing_ = false;
    const std::string after = WindowText(Window());
    if (after != before) Offer(after);
    return result;
  }

  // Opens the list, reading the provider afresh, or narrows the open list, to the entries that
  // contain filter. With none left the list closes.
  void Offer(const std::string& filter) {
    if (!provider_) return;
    if (list_ == nullptr) entries_ = provider_();
    std::vector<const std::string*> shown;
    for (const std::string& entry : entries_) {
      if (ContainsIgnoringCase(entry, filter)) shown.push_back(&entry);
    }
    if (shown.empty()) {
      CloseList();
      return;
    }
    if (list_ == nullptr && !OpenList()) return;
    SendMessageA(list_, LB_RESETCONTENT, 0, 0);
    for (const std::string* entry : shown) {
      SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->c_str()));
    }
    PlaceList(static_cast<int>(shown.size()));
  }

  bool OpenList() {
    list_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "LISTBOX", "",
                            WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                            0, 0, 0, 0, GetAncestor(Window(), GA_ROOT), nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    if (list_ == nullptr) return false;  // no list then, but the field still works
    SendMessageA(list_, WM_SETFONT, reinterpret_cast<WPARAM>(vcl::internal::FontOf(Window())),
                 FALSE);
    SetPropA(list_, kEditPeerProperty, this);
    listProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditPeer::ListProc)));
    return true;
  }

  // Under the field, as wide as it, and shown without taking the activation from its window.
  void PlaceList(int rows) {
    RECT field{};
    GetWindowRect(Window(), &field);
    const auto rowHeight = static_cast<int>(SendMessageA(list_, LB_GETITEMHEIGHT, 0, 0));
    const int height = std::min(rows, kMaxListRows) * rowHeight + 2 * GetSystemMetrics(SM_CYBORDER);
    SetWindowPos(list_, HWND_TOPMOST, field.left, field.bottom, field.right - field.left, height,
                 SWP_NOACTIVATE);
    ShowWindow(list_, SW_SHOWNOACTIVATE);
    UpdateWindow(list_);
  }

  void CloseList() {
    if (list_ == nullptr) return;
    const HWND list = std::exchange(list_, nullptr);
    DestroyWindow(list);
  }

  // The entry becomes the whole text, as SetText makes it.
  void Choose(int row) {
    const std::string entry = ListEntry(list_, static_cast<WPARAM>(row));
    CloseList();
    SetWindowTextA(Window(), entry.c_str());
    SendMessageA(Window(), EM_SETSEL, kTextEnd, kTextEnd);  // SetText's caret
  }

  // Gives the field its own window procedure back.
  void Detach() {
    CloseList();
    RemovePropA(Window(), kEditPeerProperty);
    SetWindowLongPtrA(Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc_));
  }

  WNDPROC editProc_ = nullptr;
  WNDPROC listProc_ = nullptr;
  TSuggestionProvider provider_;
  std::vector<std::string> entries_;  // as the provider gave them when the list opened
  HWND list_ = nullptr;
  bool typing_ = false;
  bool swallowChar_ = false;
};

EditPeer& EditPeerOf(const TEdit& edit) { return static_cast<EditPeer&>(edit.Peer()); }

}  // namespace

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner, std::make_unique<EditPeer>()) {}

std::string TEdit::Text() const { return WindowText(WindowOf(*this)); }

// The caret goes after the text, where typing continues it (WM_SETTEXT alone leaves it first).
void TEdit::SetText(const std::string& text) {
  SetWindowTextA(WindowOf(*this), text.c_str());
  SendMessageA(WindowOf(*this), EM_SETSEL, kTextEnd, kTextEnd);
}

void TEdit::SetSuggestionProvider(TSuggestionProvider provider) {
  EditPeerOf(*this).SetProvider(std::move(provider));
}

std::vector<std::string> TEdit::SuggestionsShown() const { return EditPeerOf(*this).Shown(); }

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

// The memo's window, and the lines added inside an update bracket that it does not show yet,
// already in the control's form and each ended with its line break.
class MemoPeer : public vcl::internal::Peer {
 public:
  MemoPeer() : Peer("EDIT", kMemoStyle, DWORD{WS_EX_CLIENTEDGE}) {}

  std::string held;
  int updateCount = 0;
};

MemoPeer& MemoPeerOf(const TMemo& memo) { return static_cast<MemoPeer&>(memo.Peer()); }

// The last line of the control is an open one: the text is not empty and ends without a break.
bool EndsOpenLine(HWND window) {
  const LRESULT lastLine = SendMessageA(window, EM_GETLINECOUNT, 0, 0) - 1;
  const LRESULT lastStart = SendMessageA(window, EM_LINEINDEX, static_cast<WPARAM>(lastLine), 0);
  return SendMessageA(window, EM_LINELENGTH, static_cast<WPARAM>(lastStart), 0) != 0;
}

// Puts the held lines into the control as one replacement of the empty selection at its end:
// the control neither copies nor re-reads the text before it, and the caret follows the new
// lines. A batch is put in with drawing off, so the control paints once, after it.
void ShowHeldLines(MemoPeer& peer, bool batch) {
  if (peer.held.empty()) return;
  const HWND window = peer.Window();
  if (batch) SendMessageA(window, WM_SETREDRAW, FALSE, 0);
  SendMessageA(window, EM_SETSEL, kTextEnd, kTextEnd);
  SendMessageA(window, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(peer.held.c_str()));
  std::string().swap(peer.held);  // gives the buffer back, not only its contents
  if (!batch) return;
  SendMessageA(window, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(window, nullptr, TRUE);
  SendMessageA(window, EM_SCROLLCARET, 0, 0);
}

}  // namespace

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, std::make_unique<MemoPeer>()), Lines(new TStrings(*this)) {
  PrepareMemoWindow(WindowOf(*this));
  // The new window takes the old one's style, scroll bars included.
  Peer().recreated = [this] { PrepareMemoWindow(WindowOf(*this)); };
}

TMemo::~TMemo() { delete Lines; }

// The held lines follow the control's text, which they would end if they were shown.
std::string TMemo::Text() const {
  return FromControlText(WindowText(WindowOf(*this)) + MemoPeerOf(*this).held);
}

void TMemo::SetText(const std::string& text) {
  std::string().swap(MemoPeerOf(*this).held);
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

// The control counts rows (its lines as laid out) by the characters of its own text, where a
// line ends with "\r\n". A line's rows run from the row of its first character to the row of
// the first character of the next line, which exists (perhaps empty) after every line break.
int TMemo::LineRowCount(int index) const {
  if (index < 0 || index >= Lines->Count()) {
    throw std::out_of_range("Line index out of bounds (" + std::to_string(index) + ")");
  }
  ShowHeldLines(MemoPeerOf(*this), true);
  const HWND window = WindowOf(*this);
  const std::string text = WindowText(window);
  size_t start = 0;
  for (int line = 0; line < index; ++line) start = text.find(kLineBreak, start) + 2;
  const size_t end = text.find(kLineBreak, start);
  const LRESULT firstRow = SendMessageA(window, EM_LINEFROMCHAR, start, 0);
  const LRESULT nextRow = end == std::string::npos
                              ? SendMessageA(window, EM_GETLINECOUNT, 0, 0)
                              : SendMessageA(window, EM_LINEFROMCHAR, end + 2, 0);
  return std::max(1, static_cast<int>(nextRow - firstRow));
}

void TMemo::SelectAll() {
  ShowHeldLines(MemoPeerOf(*this), true);
  SendMessageA(WindowOf(*this), EM_SETSEL, 0, -1);
}

// The control names its top row; the line is the number of line breaks before the row's first
// character.
int TMemo::TopLine() const {
  ShowHeldLines(MemoPeerOf(*this), true);
  const HWND window = WindowOf(*this);
  const LRESULT topRow = SendMessageA(window, EM_GETFIRSTVISIBLELINE, 0, 0);
  const LRESULT first = SendMessageA(window, EM_LINEINDEX, static_cast<WPARAM>(topRow), 0);
  const std::string text = WindowText(window);
  const size_t rowStart = std::min(text.size(), static_cast<size_t>(std::max<LRESULT>(first, 0)));
  const std::string_view before(text.data(), rowStart);
  return static_cast<int>(std::count(before.begin(), before.end(), '\n'));
}

namespace vcl::internal {

void ShowScrollBars(TMemo& memo, bool horizontal, bool vertical) {
  ShowScrollBar(WindowOf(memo), SB_HORZ, horizontal ? TRUE : FALSE);
  ShowScrollBar(WindowOf(memo), SB_VERT, vertical ? TRUE : FALSE);
}

}  // namespace vcl::internal

// ---- TStrings ----
//
// The lines are the control's text followed by the held lines. A text that ends with a line
// break has an empty last line that is no line of its own, so it is not counted.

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

// Outside a bracket the line is shown at once.
void TStrings::Add(const std::string& line) {
  MemoPeer& peer = MemoPeerOf(memo_);
  if (peer.held.empty() && EndsOpenLine(peer.Window())) peer.held = kLineBreak;
  peer.held += ToControlText(line);
  peer.held += kLineBreak;
  if (peer.updateCount == 0) ShowHeldLines(peer, false);
}

void TStrings::Clear() {
  std::string().swap(MemoPeerOf(memo_).held);
  SetWindowTextA(WindowOf(memo_), "");
}

void TStrings::BeginUpdate() { ++MemoPeerOf(memo_).updateCount; }

void TStrings::EndUpdate() {
  MemoPeer& peer = MemoPeerOf(memo_);
  if (peer.updateCount == 0) return;
  if (--peer.updateCount == 0) ShowHeldLines(peer, true);
}
