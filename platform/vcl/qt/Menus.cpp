/*
 * Backs each menu item with a Qt action and, once it has children, a submenu; caption and enabled
 * state go to both, and rebuilding runs from the item up to the bar.
 */
#include "Menus.h"

#include "Forms.h"
#include "internal/MenuPeer.h"
#include "internal/Peer.h"

namespace vcl::internal {

// The comma operator has the application made before the action.
MenuPeer::MenuPeer() : command_((EnsureQtApplication(), new QAction)) {}

MenuPeer::~MenuPeer() {
  delete submenu_.data();
  delete command_;
}

QMenu* MenuPeer::Submenu(bool create) {
  if (!submenu_ && create) {
    submenu_ = new QMenu;
    // Values set before the submenu existed reached only the action, so they are copied here.
    submenu_->setTitle(command_->text());
    submenu_->setEnabled(command_->isEnabled());
  }
  return submenu_.data();
}

}  // namespace vcl::internal

using vcl::internal::ToQ;

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner)
    : TComponent(AOwner), peer_(std::make_unique<vcl::internal::MenuPeer>()) {
  QObject::connect(peer_->Command(), &QAction::triggered, [this] { Click(); });
}

void TMenuItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  peer_->Command()->setText(ToQ(caption));
  if (QMenu* submenu = peer_->Submenu(false)) submenu->setTitle(ToQ(caption));
}

void TMenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  peer_->Command()->setEnabled(enabled);
  if (QMenu* submenu = peer_->Submenu(false)) submenu->setEnabled(enabled);
}

void TMenuItem::Rebuild() {
  // An item without children gets no new submenu, but one it already has is still emptied.
  if (QMenu* submenu = peer_->Submenu(!items_.empty())) {
    submenu->clear();
    for (TMenuItem* item : items_) submenu->addAction(item->peer_->Shown());
  }
  // A submenu that appeared changes how this item shows in the menu above.
  if (parent_ != nullptr) parent_->Rebuild();
  if (menu_ != nullptr) menu_->RebuildBar();
}
