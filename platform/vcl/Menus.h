// The main menu of a form: a tree of TMenuItem under TMainMenu::Items.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes.h"

namespace vcl::internal {
class MenuPeer;
}

class TMainMenu;
class TForm;

namespace vcl {

// What shows a main menu (a form): told when the menu's items change and when the menu goes.
class MenuHost {
 public:
  virtual void MenuChanged() = 0;
  virtual void MenuGone() = 0;

 protected:
  ~MenuHost() = default;
};

}  // namespace vcl

// One menu command, or a submenu when it holds items.
class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Appends item at the end of this item's submenu.
  void Add(TMenuItem* item);
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
  TMenuItem* Parent() const { return parent_; }

  // Raised when the user chooses the command, or by Click().
  TNotifyEvent OnClick;
  // Chooses the command as the user would: nothing happens while it is disabled.
  void Click();

  vcl::internal::MenuPeer& Peer() const { return *peer_; }

 private:
  friend class TMainMenu;
  void Remove(TMenuItem* item);
  // Shows the current items in the submenu, and tells the menu bar above.
  void Rebuild();

  std::string caption_;
  bool enabled_ = true;
  TMenuItem* parent_ = nullptr;
  TMainMenu* menu_ = nullptr;  // set on the root item of a main menu only
  std::vector<TMenuItem*> items_;
  std::unique_ptr<vcl::internal::MenuPeer> peer_;
};

// The menu bar of a form; its top-level entries are the items of Items.
class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;

  TMenuItem* const Items;

 private:
  friend class TMenuItem;
  friend class TForm;
  void RebuildBar();

  vcl::MenuHost* host_ = nullptr;  // the form that shows this menu
};
