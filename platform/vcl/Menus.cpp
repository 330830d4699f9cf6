// What menus do alike on every window system: the tree of items and their commands.
#include "Menus.h"

#include <algorithm>

#include "internal/MenuPeer.h"

// ---- TMenuItem ----

TMenuItem::~TMenuItem() {
  // The tree does not own its items: children are only detached here, so that one destroyed later
  // does not call Remove on a parent that is gone.
  for (TMenuItem* item : items_) item->parent_ = nullptr;
  if (parent_ != nullptr) parent_->Remove(this);
}

void TMenuItem::Add(TMenuItem* item) {
  // An item sits in one submenu at a time; adding it again to the same parent moves it to the end.
  if (item->parent_ != nullptr) item->parent_->Remove(item);
  item->parent_ = this;
  items_.push_back(item);
  Rebuild();
}

void TMenuItem::Click() {
  if (enabled_) vcl::Dispatch(OnClick, this);
}

void TMenuItem::Remove(TMenuItem* item) {
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  item->parent_ = nullptr;
  Rebuild();
}

// ---- TMainMenu ----

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), Items(new TMenuItem(nullptr)) {
  Items->menu_ = this;
}

TMainMenu::~TMainMenu() {
  if (host_ != nullptr) host_->MenuGone();
  Items->menu_ = nullptr;
  // The root was created without an owner, so the menu must delete it itself.
  delete Items;
}

void TMainMenu::RebuildBar() {
  if (host_ != nullptr) host_->MenuChanged();
}
