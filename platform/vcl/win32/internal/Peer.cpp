#include "internal/Peer.h"

#include <stdexcept>

#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "internal/Dpi.h"
#include "internal/MenuPeer.h"

namespace vcl::internal {

namespace {

constexpr wchar_t kWindowClass[] = L"QuillonWindow";
constexpr char kControlProperty[] = "QuillonControl";
constexpr char kMainIconResource[] = "MAINICON";
constexpr WORD kFirstControlId = 100;  // above IDOK .. IDNO, which the dialog manager sends
// Posted to the parking window with a task of RunLater.
constexpr UINT kRunTaskMessage = WM_APP + 1;

// Enter in a dialog: the button with the focus, else the default button. Forms of other
// frames answer as the default window procedure does, with none.
LRESULT DefaultButtonId(const TForm& form) {
  if (form.BorderStyle() != TFormBorderStyle::bsDialog) return 0;
  const HWND focus = GetFocus();
  auto* focused = dynamic_cast<TButton*>(Peer::ControlOf(focus));
  if (focused != nullptr && focused->Parent() == &form) {
    return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
  }
  for (int i = 0; i < form.ControlCount(); ++i) {
    auto* button = dynamic_cast<TButton*>(form.Controls(i));
    if (button != nullptr && button->Default()) {
      return MAKELRESULT(GetDlgCtrlID(button->Handle()), DC_HASDEFID);
    }
  }
  return 0;
}

WORD NextControlId() {
  static WORD next = kFirstControlId;
  return next++;
}

// Forms and the parking window: notifications of child controls go to their control, menu
// commands to their item, anything else to the form's own handler or the default.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && lParam != 0) {
    if (TControl* child = Peer::ControlOf(reinterpret_cast<HWND>(lParam))) {
      if (child->Peer().notified) child->Peer().notified(HIWORD(wParam));
    }
    return 0;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == 0) {
    if (TMenuItem* item = MenuItemOf(LOWORD(wParam))) item->Click();
    return 0;
  }
  if (message == DM_GETDEFID) {
    const auto* form = dynamic_cast<const TForm*>(Peer::ControlOf(window));
    return form != nullptr ? DefaultButtonId(*form) : 0;
  }
  if (message == kRunTaskMessage) {
    const std::unique_ptr<std::function<void()>> task(
        reinterpret_cast<std::function<void()>*>(lParam));
    (*task)();
    return 0;
  }
  if (TControl* control = Peer::ControlOf(window)) {
    if (control->Peer().message && control->Peer().message(message, wParam, lParam)) return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

const wchar_t* WindowClassName() {
  static const ATOM registered = [] {
    // Every window of the layer is made after this class is: the first is laid out per monitor.
    DeclareDpiAwareness();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    // The program's own icon when it has one, else the system's.
    windowClass.hIcon = LoadIconA(windowClass.hInstance, kMainIconResource);
    if (windowClass.hIcon == nullptr) windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass);
  }();
  if (registered == 0) throw std::runtime_error("RegisterClassExW failed");
  return kWindowClass;
}

HWND ParkingWindow() {
  // A hidden tool window: no taskbar button, and it never shows.
  static const HWND parking =
      CreateWindowExW(WS_EX_TOOLWINDOW, WindowClassName(), L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                      nullptr, GetModuleHandleA(nullptr), nullptr);
  if (parking == nullptr) throw std::runtime_error("CreateWindowExW failed for the parking window");
  return parking;
}

void RunLater(std::function<void()> task) {
  auto* posted = new std::function<void()>(std::move(task));
  if (!PostMessageA(ParkingWindow(), kRunTaskMessage, 0, reinterpret_cast<LPARAM>(posted))) {
    delete posted;
    throw std::runtime_error("PostMessageA failed");
  }
}

void PlaceBefore(HWND window, HWND next) {
  if (window == next) return;
  HWND previous = GetWindow(next, GW_HWNDPREV);
  if (previous == window) return;
  SetWindowPos(window, previous != nullptr ? previous : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

HFONT FontOf(HWND window) {
  if (auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0))) return font;
  if (TControl* control = Peer::ControlOf(window)) {
    if (HFONT font = control->Peer().Font()) return font;
  }
  return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

Peer::Peer(const wchar_t* className, DWORD style, DWORD exStyle)
    : window_(CreateWindowExW(
          exStyle, className, L"", style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0,
          ParkingWindow(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId())),
          GetModuleHandleA(nullptr), nullptr)) {
  if (window_ == nullptr)
    throw std::runtime_error("CreateWindowExW failed for " + ViewTextOf(className));
}

Peer::Peer(HWND window) : window_(window) {
  if (window_ == nullptr) throw std::runtime_error("CreateWindowExW failed");
}

Peer::~Peer() {
  // Messages sent while the window goes find no control any more.
  RemovePropA(window_, kControlProperty);
  DestroyWindow(window_);
}

void Peer::SetFont(HFONT font) {
  font_ = font;
  SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (fontChanged) fontChanged();
}

void Peer::Bind(TControl* control) {
  control_ = control;
  SetPropA(window_, kControlProperty, control);
}

TControl* Peer::ControlOf(HWND window) {
  return static_cast<TControl*>(GetPropA(window, kControlProperty));
}

}  // namespace vcl::internal
