#include "ComboBox.h"

#include <algorithm>

#include "internal/Peer.h"

using vcl::internal::SetWindowTextOf;
using vcl::internal::WideOf;
using vcl::internal::WindowText;

namespace {

// The open list shows this many items at most; more scroll.
constexpr int kListRows = 8;

DWORD StyleOf(TComboBoxStyle style) {
  return WS_TABSTOP | WS_VSCROLL |
         (style == TComboBoxStyle::csDropDown ? DWORD{CBS_DROPDOWN | CBS_AUTOHSCROLL}
                                              : DWORD{CBS_DROPDOWNLIST});
}

HWND BoxOf(const TComboBox& box) { return box.Peer().Window(); }

std::string ItemText(HWND box, WPARAM index) {
  const LRESULT length = SendMessageW(box, CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied =
      SendMessageW(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(std::max<LRESULT>(0, copied)));
  return vcl::internal::ProgramTextOrRefused(text, "Combo box item");
}

// The item whose text is exactly text (CB_FINDSTRINGEXACT ignores case), or -1.
int FindItem(HWND box, const std::string& text) {
  const auto count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (ItemText(box, static_cast<WPARAM>(i)) == text) return i;
  }
  return -1;
}

}  // namespace

// The system's COMBOBOX: its list and its field are the system's, and so is what screen readers
// read of it, its name taken from the label just before it (see TLabel::SetFocusControl).
TComboBox::TComboBox(TComponent* AOwner, TComboBoxStyle style)
    : TWinControl(AOwner, vcl::internal::MakePeer(L"COMBOBOX", StyleOf(style), DWORD{0})),
      style_(style) {
  Peer().notified = [this](WORD code) {
    if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) vcl::Dispatch(OnChange, this);
  };
}

std::vector<std::string> TComboBox::Items() const {
  std::vector<std::string> items;
  const auto count = static_cast<WPARAM>(SendMessageW(BoxOf(*this), CB_GETCOUNT, 0, 0));
  for (WPARAM i = 0; i < count; ++i) items.push_back(ItemText(BoxOf(*this), i));
  return items;
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
  const HWND box = BoxOf(*this);
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items) {
    const std::wstring text = WideOf(item);
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

int TComboBox::ItemIndex() const {
  const HWND box = BoxOf(*this);
  const auto index = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
  // A typed text that differs from the item last chosen chooses none.
  if (index >= 0 && style_ == TComboBoxStyle::csDropDown &&
      WindowText(box) != ItemText(box, static_cast<WPARAM>(index))) {
    return -1;
  }
  return index < 0 ? -1 : index;
}

void TComboBox::SetItemIndex(int index) {
  SendMessageW(BoxOf(*this), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string TComboBox::Text() const { return WindowText(BoxOf(*this)); }

void TComboBox::SetText(const std::string& text) {
  const HWND box = BoxOf(*this);
  SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(FindItem(box, text)), 0);
  if (style_ == TComboBoxStyle::csDropDown) SetWindowTextOf(box, text);
}

// The window's height is the closed box's, which the system makes from the font; what the
// window is given beyond it is the height of the open list.
void TComboBox::SetBounds(int left, int top, int width, int height) {
  const HWND box = BoxOf(*this);
  const auto itemHeight = static_cast<int>(SendMessageW(box, CB_GETITEMHEIGHT, 0, 0));
  SetWindowPos(box, nullptr, left, top, width, height + kListRows * std::max(itemHeight, 1) + 2,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}
