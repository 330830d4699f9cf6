// What controls do alike on every window system: binding to the backend's peer, and the lists
// of children and of tab stops.
#include "Controls.h"

#include <algorithm>

#include "internal/Peer.h"

TControl::TControl(TComponent* AOwner, std::unique_ptr<vcl::internal::Peer> peer)
    : TComponent(AOwner), peer_(std::move(peer)) {
  peer_->Bind(this);
}

TControl::~TControl() {
  // The owner destroys its components before its own window, so a parent still stands here.
  if (parent_ != nullptr) parent_->RemoveControl(this);
}

int TWinControl::TabOrder() const {
  if (Parent() == nullptr) return -1;
  const auto& list = Parent()->tabList_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int tabOrder) {
  if (Parent() == nullptr) return;
  auto& list = Parent()->tabList_;
  list.erase(std::find(list.begin(), list.end(), this));
  // Out of range means last, as when the control was added.
  const auto place = tabOrder < 0 || static_cast<size_t>(tabOrder) > list.size()
                         ? list.size()
                         : static_cast<size_t>(tabOrder);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), this);
  Parent()->ApplyTabOrder();
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    tabList_.push_back(win);
    ApplyTabOrder();
  }
}

void TWinControl::RemoveControl(TControl* control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
}
