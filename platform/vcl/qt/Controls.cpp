/*
 * Maps the position, state, font, parent and focus of controls onto the QWidget that each one's
 * peer holds. Geometry and flags are read from that widget and not kept twice, while the parent
 * link exists on both sides and SetParent changes them together. Each window control is also
 * entered in one process-wide set from constructor to destructor, so that a raw handle can be
 * checked before use.
 */
#include "Controls.h"

#include <QApplication>
#include <QFontInfo>
#include <algorithm>
#include <unordered_set>

#include "internal/Peer.h"

namespace {

// Handles given out by live window controls; MessageBoxA accepts nothing else as an owner.
std::unordered_set<const TWinControl*>& LiveHandles() {
  static std::unordered_set<const TWinControl*> handles;
  return handles;
}

}  // namespace

namespace vcl::internal {

// The pointer is looked up and not dereferenced, so a null or stale handle gives nullptr.
TWinControl* WinControlFromHandle(void* handle) {
  auto* control = static_cast<TWinControl*>(handle);
  return LiveHandles().count(control) != 0 ? control : nullptr;
}

}  // namespace vcl::internal

// ---- TControl ----

int TControl::Left() const { return peer_->Widget()->x(); }
int TControl::Top() const { return peer_->Widget()->y(); }
int TControl::Width() const { return peer_->Widget()->width(); }
int TControl::Height() const { return peer_->Widget()->height(); }

void TControl::SetBounds(int left, int top, int width, int height) {
  peer_->Widget()->setGeometry(left, top, width, height);
}

// Qt sets this attribute when the widget itself is disabled, so an enabled control in a disabled
// parent still reports true.
bool TControl::Enabled() const { return !peer_->Widget()->testAttribute(Qt::WA_ForceDisabled); }

void TControl::SetEnabled(bool enabled) { peer_->Widget()->setEnabled(enabled); }

// Unlike isVisible, isHidden stays false for a shown child whose window is not on screen yet.
bool TControl::Visible() const { return !peer_->Widget()->isHidden(); }

void TControl::SetVisible(bool visible) { peer_->Widget()->setVisible(visible); }

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  QWidget* widget = peer_->Widget();
  // A control is visible by default; Qt hides a widget that changes parents, so restore it.
  const bool visible = parent_ == nullptr || !widget->isHidden();
  if (parent_ != nullptr) parent_->RemoveControl(this);
  parent_ = parent;
  widget->setParent(parent != nullptr ? parent->Peer().Client() : nullptr);
  if (parent != nullptr) {
    parent->InsertControl(this);
    widget->setVisible(visible);
  }
}

std::string TControl::FontFamily() const {
  return vcl::internal::FromQ(QFontInfo(peer_->Widget()->font()).family());
}

int TControl::FontPixelSize() const { return QFontInfo(peer_->Widget()->font()).pixelSize(); }

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner, std::unique_ptr<vcl::internal::Peer> peer)
    : TControl(AOwner, std::move(peer)) {
  LiveHandles().insert(this);
}

// The loop walks a copy because SetParent(nullptr) calls back into RemoveControl. Detaching also
// keeps Qt from deleting the children's widgets along with this one's.
TWinControl::~TWinControl() {
  LiveHandles().erase(this);
  // Children owned elsewhere only lose their place here; their owner destroys them.
  for (TControl* control : std::vector<TControl*>(controls_)) control->SetParent(nullptr);
}

HWND TWinControl::Handle() const { return const_cast<TWinControl*>(this); }

void TWinControl::SetParent(TWinControl* parent) { TControl::SetParent(parent); }

void TWinControl::SetFocus() { Peer().Widget()->setFocus(Qt::OtherFocusReason); }

// An editable combo box gives its focus to its field, a child of its own.
bool TWinControl::Focused() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (focus == Peer().Widget() || Peer().Widget()->isAncestorOf(focus));
}

TWinControl* TWinControl::FindNextControl(TWinControl* current) const {
  QWidget* client = Peer().Client();
  QWidget* start = current->Peer().Widget();
  // The focus chain is a ring, so the walk ends back at current, giving nullptr when no other
  // direct child of the client qualifies.
  for (QWidget* w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) {
    if (w->parentWidget() != client || (w->focusPolicy() & Qt::TabFocus) == 0) continue;
    if (auto* control = dynamic_cast<TWinControl*>(vcl::internal::Peer::ControlOf(w)))
      return control;
  }
  return nullptr;
}

// Each call puts the second widget after the first, so pairs go front to back: A, B, C gives A-B,
// then B-C.
void TWinControl::ApplyTabOrder() {
  for (size_t i = 1; i < tabList_.size(); ++i) {
    QWidget::setTabOrder(tabList_[i - 1]->Peer().Widget(), tabList_[i]->Peer().Widget());
  }
}
