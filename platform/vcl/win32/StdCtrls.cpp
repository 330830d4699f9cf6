#include "StdCtrls.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "internal/Backend.h"
#include "internal/ByteText.h"
#include "internal/MemoView.h"
#include "internal/Peer.h"

using vcl::internal::MakePeer;
using vcl::internal::SetWindowTextOf;
using vcl::internal::WideOf;
using vcl::internal::WideWindowText;
using vcl::internal::WindowText;

namespace {

// EM_SETLIMITTEXT's largest limit: an edit control otherwise stops at 32767 characters, which a
// long acquisition in the data view would reach.
constexpr WPARAM kNoTextLimit = 0x7FFFFFFE;
// EM_SETSEL clamps a position past the end to the end.
constexpr WPARAM kTextEnd = INT_MAX;

HWND WindowOf(const TControl& control) { return control.Peer().Window(); }

}  // namespace

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner)
    : TControl(AOwner, MakePeer(L"STATIC", DWORD{SS_LEFT | SS_NOPREFIX}, DWORD{0})) {
  Peer().fontChanged = [this] { AdjustSize(); };
}

std::string TLabel::Caption() const { return WindowText(WindowOf(*this)); }

void TLabel::SetCaption(const std::string& caption) {
  SetWindowTextOf(WindowOf(*this), caption);
  AdjustSize();
}

// A label that names a control shows its access key ("&") and stands just before the control
// in the z-order: the dialog manager's access key moves on from it to the next tab stop, and
// the system's accessibility names the control by the label before it.
void TLabel::SetFocusControl(TWinControl* control) {
  focusControl_ = control;
  const HWND label = WindowOf(*this);
  const LONG style = GetWindowLongW(label, GWL_STYLE);
  SetWindowLongW(label, GWL_STYLE, control != nullptr ? style & ~SS_NOPREFIX : style | SS_NOPREFIX);
  if (control != nullptr) vcl::internal::PlaceBefore(label, control->Handle());
  InvalidateRect(label, nullptr, TRUE);
}

// The caption's extent in the font the label draws with, at least one line high.
void TLabel::AdjustSize() {
  if (!autoSize_) return;
  const HWND window = WindowOf(*this);
  const std::wstring caption = WideWindowText(window);
  const HDC dc = GetDC(window);
  const HGDIOBJ previous = SelectObject(dc, vcl::internal::FontOf(window));
  SIZE extent{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  SetWindowPos(window, nullptr, 0, 0, extent.cx, std::max(extent.cy, metrics.tmHeight),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- TEdit ----

namespace {

constexpr wchar_t kEditPeerProperty[] = L"QuillonEditPeer";
// The list shows this many entries at most; more scroll.
constexpr int kMaxListRows = 8;

// The entry contains filter, letters compared without case.
bool ContainsIgnoringCase(std::wstring entry, std::wstring filter) {
  if (filter.empty()) return true;
  CharLowerBuffW(entry.data(), static_cast<DWORD>(entry.size()));
  CharLowerBuffW(filter.data(), static_cast<DWORD>(filter.size()));
  return entry.find(filter) != std::wstring::npos;
}

std::string ListEntry(HWND list, WPARAM row) {
  std::wstring entry(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, row, 0)) + 1, L'\0');
  const LRESULT length =
      SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(entry.data()));
  entry.resize(static_cast<size_t>(std::max<LRESULT>(0, length)));
  return vcl::internal::ProgramTextOrRefused(entry, "Suggestion");
}

// An edit field and the list of suggestions it may open below itself. The list is a popup
// LISTBOX that is never activated: the keyboard focus stays in the field, whose window
// procedure steers the list with the keys the list acts on.
class EditPeer : public vcl::internal::Peer {
 public:
  EditPeer()
      : Peer(L"EDIT", DWORD{WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL}, DWORD{WS_EX_CLIENTEDGE}) {
    SendMessageA(Window(), EM_SETLIMITTEXT, kNoTextLimit, 0);
    SetPropW(Window(), kEditPeerProperty, this);
    editProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditPeer::EditProc)));
  }
  ~EditPeer() override {
    if (GetPropW(Window(), kEditPeerProperty) == this) Detach();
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
    return static_cast<EditPeer*>(GetPropW(window, kEditPeerProperty));
  }

  static LRESULT CALLBACK EditProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Of(window)->OnEditMessage(msg, wParam, lParam);
  }

  static LRESULT CALLBACK ListProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Of(window)->OnListMessage(window, msg, wParam, lParam);
  }

  LRESULT CallEdit(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(editProc_, Window(), msg, wParam, lParam);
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
        if (wParam == VK_LEFT || wParam == VK_RIGHT) return Step(msg, wParam, lParam);
        if (wParam == VK_DELETE) {
          SelectCharacter(true);
          return Typed(msg, wParam, lParam);
        }
        break;
      case WM_CHAR:
        // The character of an Enter or Esc that the list took is not the field's.
        if (std::exchange(swallowChar_, false) && (wParam == '\r' || wParam == VK_ESCAPE)) return 0;
        if (wParam == '\b') SelectCharacter(false);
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
        return CallWindowProcW(proc, Window(), msg, wParam, lParam);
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
    return CallWindowProcW(listProc_, list, msg, wParam, lParam);
  }

  // The edit control steps and deletes a UTF-16 unit at a time (Wine's does): a character is a
  // pair of surrogates, or a letter with the marks that combine with it, and is kept whole.
  static bool InsideCharacter(const std::wstring& text, DWORD at) {
    if (at == 0 || at >= text.size()) return false;
    return (IS_LOW_SURROGATE(text[at]) && IS_HIGH_SURROGATE(text[at - 1])) ||
           vcl::internal::IsCombining(text[at]);
  }

  // Left or Right, with or without Shift, again until neither end of the selection is inside a
  // character.
  LRESULT Step(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = CallEdit(msg, wParam, lParam);
    const std::wstring text = WideWindowText(Window());
    for (size_t steps = 0; steps < text.size(); ++steps) {
      DWORD start = 0;
      DWORD end = 0;
      CallEdit(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      if (!InsideCharacter(text, start) && !InsideCharacter(text, end)) break;
      result = CallEdit(msg, wParam, lParam);
    }
    return result;
  }

  // Before Backspace (forward: Delete) at a caret with no selection: the whole character before
  // (after) it is selected, and goes as one.
  void SelectCharacter(bool forward) {
    DWORD start = 0;
    DWORD end = 0;
    CallEdit(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start != end) return;
    const std::wstring text = WideWindowText(Window());
    DWORD other = start;
    if (forward && other < text.size()) {
      do ++other;
      while (InsideCharacter(text, other));
    } else if (!forward && other > 0) {
      do --other;
      while (InsideCharacter(text, other));
    }
    if (other + 1 < start || start + 1 < other) {
      CallEdit(EM_SETSEL, std::min(start, other), std::max(start, other));
    }
  }

  // A key the list acts on, or Down that opens it; true when the key was taken.
  bool OnKey(WPARAM key) {
    if (list_ == nullptr) {
      if (key != VK_DOWN || !provider_ || ModifierDown()) return false;
      Offer(L"");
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
    const std::wstring before = WideWindowText(Window());
    const LRESULT result = CallEdit(msg, wParam, lParam);
    typing_ = false;
    const std::wstring after = WideWindowText(Window());
    if (after != before) Offer(after);
    return result;
  }

  // Opens the list, reading the provider afresh, or narrows the open list, to the entries that
  // contain filter. With none left the list closes.
  void Offer(const std::wstring& filter) {
    if (!provider_) return;
    if (list_ == nullptr) entries_ = provider_();
    std::vector<const std::string*> shown;
    for (const std::string& entry : entries_) {
      if (ContainsIgnoringCase(WideOf(entry), filter)) shown.push_back(&entry);
    }
    if (shown.empty()) {
      CloseList();
      return;
    }
    if (list_ == nullptr && !OpenList()) return;
    SendMessageA(list_, LB_RESETCONTENT, 0, 0);
    for (const std::string* entry : shown) {
      SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideOf(*entry).c_str()));
    }
    PlaceList(static_cast<int>(shown.size()));
  }

  bool OpenList() {
    list_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"LISTBOX", L"",
                            WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                            0, 0, 0, 0, GetAncestor(Window(), GA_ROOT), nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    if (list_ == nullptr) return false;  // no list then, but the field still works
    SendMessageA(list_, WM_SETFONT, reinterpret_cast<WPARAM>(vcl::internal::FontOf(Window())),
                 FALSE);
    SetPropW(list_, kEditPeerProperty, this);
    listProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditPeer::ListProc)));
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
    SetWindowTextOf(Window(), entry);
    SendMessageA(Window(), EM_SETSEL, kTextEnd, kTextEnd);  // SetText's caret
  }

  // Gives the field its own window procedure back.
  void Detach() {
    CloseList();
    RemovePropW(Window(), kEditPeerProperty);
    SetWindowLongPtrW(Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc_));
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
  SetWindowTextOf(WindowOf(*this), text);
  SendMessageA(WindowOf(*this), EM_SETSEL, kTextEnd, kTextEnd);
}

void TEdit::SetSuggestionProvider(TSuggestionProvider provider) {
  EditPeerOf(*this).SetProvider(std::move(provider));
}

std::vector<std::string> TEdit::SuggestionsShown() const { return EditPeerOf(*this).Shown(); }

// ---- TButton ----

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner, MakePeer(L"BUTTON", DWORD{WS_TABSTOP | BS_PUSHBUTTON}, DWORD{0})) {
  Peer().notified = [this](WORD code) {
    if (code == BN_CLICKED) vcl::Dispatch(OnClick, this);
  };
}

std::string TButton::Caption() const { return WindowText(WindowOf(*this)); }

void TButton::SetCaption(const std::string& caption) { SetWindowTextOf(WindowOf(*this), caption); }

// A disabled window takes no click, so nothing is raised then.
void TButton::Click() {
  if (IsWindowEnabled(WindowOf(*this))) vcl::Dispatch(OnClick, this);
}

// Drawn as the default; Enter finds it through its form's answer to DM_GETDEFID.
void TButton::SetDefault(bool value) {
  default_ = value;
  SendMessageW(WindowOf(*this), BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

namespace {
constexpr wchar_t kOwnIdProperty[] = L"QuillonOwnId";
}  // namespace

// The dialog manager sends Esc as IDCANCEL from the window of that id; the button's own id is
// kept for when it stops being the cancel button.
void TButton::SetCancel(bool value) {
  const HWND window = WindowOf(*this);
  if (value && !cancel_) {
    SetPropW(window, kOwnIdProperty,
             reinterpret_cast<HANDLE>(static_cast<INT_PTR>(GetDlgCtrlID(window))));
    SetWindowLongPtrW(window, GWLP_ID, IDCANCEL);
  } else if (!value && cancel_) {
    SetWindowLongPtrW(window, GWLP_ID,
                      reinterpret_cast<LONG_PTR>(RemovePropW(window, kOwnIdProperty)));
  }
  cancel_ = value;
}

// ---- TCheckBox ----

TCheckBox::TCheckBox(TComponent* AOwner)
    : TWinControl(AOwner, MakePeer(L"BUTTON", DWORD{WS_TABSTOP | BS_AUTOCHECKBOX}, DWORD{0})) {}

std::string TCheckBox::Caption() const { return WindowText(WindowOf(*this)); }

void TCheckBox::SetCaption(const std::string& caption) {
  SetWindowTextOf(WindowOf(*this), caption);
}

bool TCheckBox::Checked() const {
  return SendMessageA(WindowOf(*this), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
  SendMessageA(WindowOf(*this), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// ---- TMemo ----

namespace {

using vcl::internal::MemoView;

// The memo's window, a window of our own class, and the view that draws and edits its text.
class MemoPeer : public vcl::internal::Peer {
 public:
  MemoPeer()
      : Peer(MemoView::ClassName(), DWORD{WS_TABSTOP}, DWORD{WS_EX_CLIENTEDGE}), view(Window()) {}

  MemoView view;
};

MemoView& ViewOf(const TMemo& memo) { return static_cast<MemoPeer&>(memo.Peer()).view; }

}  // namespace

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, std::make_unique<MemoPeer>()), Lines(new TStrings(*this)) {
  SetWordWrap(true);
  SetScrollBars(TScrollStyle::ssNone);
}

TMemo::~TMemo() { delete Lines; }

void TMemo::SetText(const std::string& text) { ViewOf(*this).Editor().SetText(text); }

namespace vcl::internal {

ShownScrollBars ScrollBarsOf(const TMemo& memo) {
  const LONG style = GetWindowLongA(WindowOf(memo), GWL_STYLE);
  return {(style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0};
}

void ShowScrollBars(TMemo& memo, bool horizontal, bool vertical) {
  ShowScrollBar(WindowOf(memo), SB_HORZ, horizontal ? TRUE : FALSE);
  ShowScrollBar(WindowOf(memo), SB_VERT, vertical ? TRUE : FALSE);
  ViewOf(memo).ScrollBarsChanged();
}

MemoEditor& EditorOf(const TMemo& memo) { return ViewOf(memo).Editor(); }

}  // namespace vcl::internal
