// Visible controls: TControl (position, size, enabled state) and TWinControl (children and tab
// order). Each control stands on one widget of the backend (a Qt widget, a Win32 child
// window), kept out of sight behind an opaque peer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Win32User.h"

namespace vcl::internal {
class Peer;
}

class TWinControl;

class TControl : public TComponent {
 public:
  ~TControl() override;

  // Position and size in pixels, relative to the parent's client area.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  virtual void SetBounds(int left, int top, int width, int height);

  // The control's own enabled state; a disabled control takes no input and raises no click.
  bool Enabled() const;
  void SetEnabled(bool enabled);

  // The control's own visibility (a visible control inside a hidden form stays Visible).
  bool Visible() const;
  void SetVisible(bool visible);

  TWinControl* Parent() const { return parent_; }
  // Places the control inside parent's client area (or takes it out with nullptr).
  virtual void SetParent(TWinControl* parent);

  // The font the control draws with once the system matched it: family and pixel size.
  std::string FontFamily() const;
  int FontPixelSize() const;

  vcl::internal::Peer& Peer() const { return *peer_; }

 protected:
  TControl(TComponent* AOwner, std::unique_ptr<vcl::internal::Peer> peer);

 private:
  std::unique_ptr<vcl::internal::Peer> peer_;
  TWinControl* parent_ = nullptr;
};

// A control that can hold the keyboard focus and hold other controls.
class TWinControl : public TControl {
 public:
  ~TWinControl() override;

  // The opaque handle that owns message boxes (MessageBoxA).
  HWND Handle() const;

  // Position among the parent's tab stops, 0 first; -1 without a parent. Setting it moves the
  // control to that place and shifts the others, as the tab key then visits them.
  int TabOrder() const;
  void SetTabOrder(int tabOrder);

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }

  // Gives the control the keyboard focus, as a click or the tab key would; Focused tells
  // whether it holds it (inside an editable combo box, its field counts as the box).
  void SetFocus();
  bool Focused() const;

  // The child that the tab key moves to from current, as the underlying toolkit has it.
  TWinControl* FindNextControl(TWinControl* current) const;

  void SetParent(TWinControl* parent) override;

 protected:
  TWinControl(TComponent* AOwner, std::unique_ptr<vcl::internal::Peer> peer);

 private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void ApplyTabOrder();

  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
};
