#include "Menus.h"

#include <map>
#include <stdexcept>

#include "Forms.h"
#include "internal/MenuPeer.h"
#include "internal/WideText.h"

namespace vcl::internal {

namespace {

// Above the ids of controls and of the dialog manager's IDOK .. IDNO.
constexpr WORD kFirstCommandId = 1000;

std::map<WORD, TMenuItem*>& Commands() {
  static std::map<WORD, TMenuItem*> commands;
  return commands;
}

WORD NextCommandId() {
  static WORD next = kFirstCommandId;
  return next++;
}

}  // namespace

MenuPeer::MenuPeer(TMenuItem& item) : id_(NextCommandId()) { Commands()[id_] = &item; }

MenuPeer::~MenuPeer() {
  Commands().erase(id_);
  if (submenu_ != nullptr) {
    // The items' own popup menus go with their items, not with this one.
    ClearMenu(submenu_);
    DestroyMenu(submenu_);
  }
}

HMENU MenuPeer::Submenu(bool create) {
  if (submenu_ == nullptr && create) {
    submenu_ = CreatePopupMenu();
    if (submenu_ == nullptr) throw std::runtime_error("CreatePopupMenu failed");
  }
  return submenu_;
}

TMenuItem* MenuItemOf(WORD id) {
  const auto found = Commands().find(id);
  return found != Commands().end() ? found->second : nullptr;
}

void AppendItem(HMENU menu, const TMenuItem& item) {
  const UINT state = item.Enabled() ? MF_ENABLED : MF_GRAYED;
  if (HMENU submenu = item.Count() > 0 ? item.Peer().Submenu(false) : nullptr) {
    AppendMenuW(menu, MF_STRING | MF_POPUP | state, reinterpret_cast<UINT_PTR>(submenu),
                WideOf(item.Caption()).c_str());
  } else {
    AppendMenuW(menu, MF_STRING | state, item.Peer().Id(), WideOf(item.Caption()).c_str());
  }
}

void ClearMenu(HMENU menu) {
  while (GetMenuItemCount(menu) > 0) RemoveMenu(menu, 0, MF_BYPOSITION);
}

}  // namespace vcl::internal

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner)
    : TComponent(AOwner), peer_(std::make_unique<vcl::internal::MenuPeer>(*this)) {}

// A menu entry shows the caption and state it was appended with: the menu above is rebuilt.
void TMenuItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (parent_ != nullptr) parent_->Rebuild();
}

void TMenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (parent_ != nullptr) parent_->Rebuild();
}

void TMenuItem::Rebuild() {
  if (HMENU submenu = peer_->Submenu(!items_.empty())) {
    vcl::internal::ClearMenu(submenu);
    for (TMenuItem* item : items_) vcl::internal::AppendItem(submenu, *item);
  }
  // A submenu that appeared changes how this item shows in the menu above.
  if (parent_ != nullptr) parent_->Rebuild();
  if (menu_ != nullptr) menu_->RebuildBar();
}
