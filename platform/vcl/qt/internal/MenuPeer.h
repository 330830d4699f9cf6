// Inside the widget layer only: the Qt side of a menu item.
#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace vcl::internal {

// A command is a QAction; an item with items also gets a QMenu, whose own action stands for it
// in the menu above.
class MenuPeer {
 public:
  MenuPeer();
  ~MenuPeer();
  MenuPeer(const MenuPeer&) = delete;
  MenuPeer& operator=(const MenuPeer&) = delete;

  QAction* Command() const { return command_; }
  QMenu* Submenu(bool create);
  // The action to put into the menu or the bar above.
  QAction* Shown() const { return submenu_ ? submenu_->menuAction() : command_; }

 private:
  QAction* command_;
  QPointer<QMenu> submenu_;
};

}  // namespace vcl::internal
