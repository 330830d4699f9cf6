// Inside the widget layer only: the Win32 side of the controls. Never included by ui/.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Win32Api.h"
#include "internal/WideText.h"

class TControl;

namespace vcl::internal {

// The class of every form, and of the hidden window that holds controls without a parent.
const wchar_t* WindowClassName();

// A child window needs a parent from the start: controls wait under this hidden window until
// they are placed on a form.
HWND ParkingWindow();

// Runs task from the message loop that serves the thread next, a modal box's loop included:
// after what is being done now, such as the activation of a window, has ended.
void RunLater(std::function<void()> task);

// Moves window in the z-order of its siblings to just before next.
void PlaceBefore(HWND window, HWND next);

// The font a window draws with: what WM_GETFONT gives, else the one the peer was given, else
// the system font.
HFONT FontOf(HWND window);

// The window a control stands on, destroyed with the peer.
class Peer {
 public:
  // A child window, a Unicode window, of a registered class (BUTTON, EDIT, STATIC, or one of our
  // own) with the given styles.
  Peer(const wchar_t* className, DWORD style, DWORD exStyle);
  // A window made by the caller, such as a form's.
  explicit Peer(HWND window);
  virtual ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  HWND Window() const { return window_; }

  // WM_SETFONT; the font stays the caller's to delete. Tells fontChanged.
  void SetFont(HFONT font);
  HFONT Font() const { return font_; }

  void Bind(TControl* control);
  // The control standing on window, or nullptr for a window of no control.
  static TControl* ControlOf(HWND window);

  // A notification (BN_CLICKED, EN_CHANGE, ...) that the window sent its parent.
  std::function<void(WORD code)> notified;
  // After SetFont.
  std::function<void()> fontChanged;
  // For a window of WindowClassName(): a message it handles itself; returns true when handled.
  std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)> message;

 private:
  HWND window_;
  HFONT font_ = nullptr;
  TControl* control_ = nullptr;
};

template <class... Args>
std::unique_ptr<Peer> MakePeer(Args... args) {
  return std::make_unique<Peer>(args...);
}

}  // namespace vcl::internal
