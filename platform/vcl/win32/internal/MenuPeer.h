// Inside the widget layer only: the Win32 side of a menu item.
#pragma once

#include "Win32Api.h"

class TMenuItem;

namespace vcl::internal {

// A command has an id that WM_COMMAND carries; an item with items also gets a popup menu.
class MenuPeer {
 public:
  explicit MenuPeer(TMenuItem& item);
  ~MenuPeer();
  MenuPeer(const MenuPeer&) = delete;
  MenuPeer& operator=(const MenuPeer&) = delete;

  WORD Id() const { return id_; }
  HMENU Submenu(bool create);

 private:
  WORD id_;
  HMENU submenu_ = nullptr;
};

// The menu item whose command has id, or nullptr.
TMenuItem* MenuItemOf(WORD id);

// Appends item to menu: its popup menu when it has items, else its command.
void AppendItem(HMENU menu, const TMenuItem& item);

// Takes every entry out of menu without destroying the popup menus they stand for.
void ClearMenu(HMENU menu);

}  // namespace vcl::internal
