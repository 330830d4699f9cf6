#include "Controls.h"

#include "StdCtrls.h"
#include "internal/Peer.h"

namespace {

// The window's rectangle in its parent's client coordinates, or on the screen for a top-level
// window (whose position is that of its frame).
RECT BoundsOf(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  if ((GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0) {
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
  }
  return bounds;
}

bool HasStyle(HWND window, LONG style) { return (GetWindowLongA(window, GWL_STYLE) & style) != 0; }

}  // namespace

// ---- TControl ----

int TControl::Left() const { return BoundsOf(peer_->Window()).left; }
int TControl::Top() const { return BoundsOf(peer_->Window()).top; }
int TControl::Width() const {
  const RECT bounds = BoundsOf(peer_->Window());
  return bounds.right - bounds.left;
}
int TControl::Height() const {
  const RECT bounds = BoundsOf(peer_->Window());
  return bounds.bottom - bounds.top;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  SetWindowPos(peer_->Window(), nullptr, left, top, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

bool TControl::Enabled() const { return !HasStyle(peer_->Window(), WS_DISABLED); }

void TControl::SetEnabled(bool enabled) { EnableWindow(peer_->Window(), enabled ? TRUE : FALSE); }

bool TControl::Visible() const { return HasStyle(peer_->Window(), WS_VISIBLE); }

void TControl::SetVisible(bool visible) {
  ShowWindow(peer_->Window(), visible ? SW_SHOWNA : SW_HIDE);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) parent_->RemoveControl(this);
  parent_ = parent;
  // A child window keeps its own visibility when it changes parents.
  ::SetParent(peer_->Window(),
              parent != nullptr ? parent->Peer().Window() : vcl::internal::ParkingWindow());
  // It draws with its parent's font; without a parent, with the system's.
  peer_->SetFont(parent != nullptr ? parent->Peer().Font() : nullptr);
  if (parent != nullptr) parent->InsertControl(this);
}

std::string TControl::FontFamily() const {
  const HDC dc = GetDC(peer_->Window());
  const HGDIOBJ previous = SelectObject(dc, vcl::internal::FontOf(peer_->Window()));
  char face[LF_FACESIZE] = {};
  GetTextFaceA(dc, sizeof face, face);
  SelectObject(dc, previous);
  ReleaseDC(peer_->Window(), dc);
  return face;
}

int TControl::FontPixelSize() const {
  const HDC dc = GetDC(peer_->Window());
  const HGDIOBJ previous = SelectObject(dc, vcl::internal::FontOf(peer_->Window()));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(peer_->Window(), dc);
  // The character height, as a negative font height asks for it.
  return metrics.tmHeight - metrics.tmInternalLeading;
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner, std::unique_ptr<vcl::internal::Peer> peer)
    : TControl(AOwner, std::move(peer)) {}

TWinControl::~TWinControl() {
  // Children owned elsewhere only lose their place here; their owner destroys them.
  for (TControl* control : std::vector<TControl*>(controls_)) control->SetParent(nullptr);
}

HWND TWinControl::Handle() const { return Peer().Window(); }

void TWinControl::SetParent(TWinControl* parent) { TControl::SetParent(parent); }

// The dialog manager moves the focus along the z-order of the tab stops, as here; disabled
// controls keep their place in that order.
TWinControl* TWinControl::FindNextControl(TWinControl* current) const {
  const HWND start = current->Handle();
  HWND window = start;
  for (;;) {
    window = GetWindow(window, GW_HWNDNEXT);
    if (window == nullptr) window = GetWindow(Peer().Window(), GW_CHILD);
    if (window == nullptr || window == start) return nullptr;
    if (!HasStyle(window, WS_TABSTOP)) continue;
    if (auto* control = dynamic_cast<TWinControl*>(vcl::internal::Peer::ControlOf(window))) {
      return control;
    }
  }
}

// The z-order of the children is the tab order: the first tab stop goes on top, each label
// that names a control just before it.
void TWinControl::ApplyTabOrder() {
  HWND after = HWND_TOP;
  for (TWinControl* control : tabList_) {
    SetWindowPos(control->Handle(), after, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    after = control->Handle();
  }
  for (TControl* control : controls_) {
    auto* label = dynamic_cast<TLabel*>(control);
    if (label != nullptr && label->FocusControl() != nullptr) {
      vcl::internal::PlaceBefore(label->Peer().Window(), label->FocusControl()->Handle());
    }
  }
}

void TWinControl::SetFocus() { ::SetFocus(Handle()); }

// An editable combo box gives its focus to its field, a child window of its own.
bool TWinControl::Focused() const {
  const HWND focus = GetFocus();
  return focus != nullptr && (focus == Handle() || IsChild(Handle(), focus));
}
