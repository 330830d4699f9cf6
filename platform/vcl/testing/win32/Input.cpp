#include "testing/Input.h"

#include <string>

#include "Forms.h"
#include "internal/Peer.h"
#include "testing/win32/Clipboard.h"

namespace vcl::testing {
namespace {

// Bits 30 and 31 of a key message's lParam: the key was down, and is being released.
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30;
constexpr LPARAM kKeyReleased = LPARAM{1} << 31;

// The window that has the keyboard after the control became the focus of its shown, active
// window. An open suggestion list never takes the focus: the field keeps the keys and steers
// the list with them, as it does for the user.
HWND KeyboardTarget(TWinControl& control) {
  const HWND window = control.Peer().Window();
  const HWND root = GetAncestor(window, GA_ROOT);
  if (!IsWindowVisible(root)) {
    if (auto* form = dynamic_cast<TForm*>(internal::Peer::ControlOf(root))) {
      form->Show();
    } else {
      ShowWindow(root, SW_SHOW);
    }
  }
  if (GetForegroundWindow() != root) SetForegroundWindow(root);
  if (GetFocus() != window) SetFocus(window);
  const HWND focus = GetFocus();
  return focus != nullptr ? focus : window;
}

// A key press as the message loop delivers it: WM_KEYDOWN, the WM_CHAR that TranslateMessage
// makes of it (for keys that type a character), WM_KEYUP. Each goes where the keyboard is at
// that moment, since the press may have moved it.
void Send(TWinControl& control, UINT key, wchar_t character) {
  const auto scan = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
  const LPARAM press = 1 | (scan << 16);
  if (key != 0) SendMessageA(KeyboardTarget(control), WM_KEYDOWN, key, press);
  if (character != L'\0') SendMessageW(KeyboardTarget(control), WM_CHAR, character, press);
  if (key != 0) {
    SendMessageA(KeyboardTarget(control), WM_KEYUP, key, press | kKeyWasDown | kKeyReleased);
  }
}

// A key pressed with a modifier held: the keyboard state says the modifier is down while the
// key's messages arrive.
void SendWithModifier(TWinControl& control, BYTE modifier, UINT key, wchar_t character) {
  BYTE state[256];
  GetKeyboardState(state);
  const BYTE before = state[modifier];
  state[modifier] |= 0x80;
  SetKeyboardState(state);
  Send(control, key, character);
  state[modifier] = before;
  SetKeyboardState(state);
}

// A letter pressed with Ctrl held; its WM_CHAR is the control character, as TranslateMessage
// makes it.
void SendWithCtrl(TWinControl& control, char letter) {
  SendWithModifier(control, VK_CONTROL, static_cast<UINT>(letter),
                   static_cast<wchar_t>(letter - 'A' + 1));
}

void SendWithShift(TWinControl& control, UINT key) {
  SendWithModifier(control, VK_SHIFT, key, L'\0');
}

LPARAM PointParam(int x, int y) {
  return static_cast<LPARAM>(static_cast<WORD>(x)) |
         (static_cast<LPARAM>(static_cast<WORD>(y)) << 16);
}

}  // namespace

// Each UTF-16 unit as its WM_CHAR, as TranslateMessage makes them for a Unicode window: a
// character above the basic plane comes as its two surrogates, and a character that no key of
// the layout types comes as the system sends a packet of Unicode input (VK_PACKET).
void TypeText(TWinControl& control, const std::string& text) {
  for (const wchar_t unit : internal::WideOf(text)) {
    // The key of the character in the current layout; none for a character it lacks.
    const SHORT key = VkKeyScanW(unit);
    Send(control, key == -1 ? 0 : LOBYTE(key), unit);
  }
}

void PressKey(TWinControl& control, Key key) {
  switch (key) {
    case Key::Up:
      return Send(control, VK_UP, L'\0');
    case Key::Down:
      return Send(control, VK_DOWN, L'\0');
    case Key::Left:
      return Send(control, VK_LEFT, L'\0');
    case Key::Right:
      return Send(control, VK_RIGHT, L'\0');
    case Key::Home:
      return Send(control, VK_HOME, L'\0');
    case Key::End:
      return Send(control, VK_END, L'\0');
    case Key::Enter:
      return Send(control, VK_RETURN, L'\r');
    case Key::Escape:
      return Send(control, VK_ESCAPE, L'\x1b');
    case Key::Backspace:
      return Send(control, VK_BACK, L'\b');
    case Key::Delete:
      return Send(control, VK_DELETE, L'\0');
    case Key::SelectLeft:
      return SendWithShift(control, VK_LEFT);
    case Key::SelectRight:
      return SendWithShift(control, VK_RIGHT);
    case Key::SelectHome:
      return SendWithShift(control, VK_HOME);
    case Key::SelectEnd:
      return SendWithShift(control, VK_END);
    case Key::Copy:
      return SendWithCtrl(control, 'C');
    case Key::Cut:
      return SendWithCtrl(control, 'X');
    case Key::Paste:
      return SendWithCtrl(control, 'V');
    case Key::Undo:
      return SendWithCtrl(control, 'Z');
    case Key::TextEnd:
      return SendWithModifier(control, VK_CONTROL, VK_END, L'\0');
    case Key::Tab:
      return Send(control, VK_TAB, L'\t');
    case Key::BackTab:
      return SendWithShift(control, VK_TAB);
  }
}

namespace {

// Context code of a key message: Alt is held.
constexpr LPARAM kAltHeld = LPARAM{1} << 29;

// The key's press and release posted to the window with the focus and served by the message
// loop, which hands them to the dialog manager and translates what it leaves into characters,
// the modifier (if any) held meanwhile.
void PostKey(TWinControl& control, UINT key, BYTE modifier) {
  const HWND target = KeyboardTarget(control);
  BYTE state[256];
  GetKeyboardState(state);
  const BYTE before = modifier != 0 ? state[modifier] : 0;
  if (modifier != 0) {
    state[modifier] |= 0x80;
    SetKeyboardState(state);
  }
  const bool alt = modifier == VK_MENU;
  const auto scan = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
  const LPARAM press = 1 | (scan << 16) | (alt ? kAltHeld : 0);
  PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, press);
  PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, key, press | kKeyWasDown | kKeyReleased);
  Application->ProcessMessages();
  if (modifier != 0) {
    state[modifier] = before;
    SetKeyboardState(state);
  }
}

}  // namespace

void PressFormKey(TWinControl& control, Key key) {
  switch (key) {
    case Key::Enter:
      return PostKey(control, VK_RETURN, 0);
    case Key::Escape:
      return PostKey(control, VK_ESCAPE, 0);
    case Key::Tab:
      return PostKey(control, VK_TAB, 0);
    case Key::BackTab:
      return PostKey(control, VK_TAB, VK_SHIFT);
    case Key::Up:
      return PostKey(control, VK_UP, 0);
    case Key::Down:
      return PostKey(control, VK_DOWN, 0);
    default:
      return PressKey(control, key);
  }
}

void PressAccessKey(TWinControl& control, char letter) {
  PostKey(control, static_cast<UINT>(letter - 'a' + 'A'), VK_MENU);
}

void DragMouse(TWinControl& control, int fromX, int fromY, int toX, int toY) {
  KeyboardTarget(control);  // the window shown and active, the control focused
  const HWND window = control.Peer().Window();
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(fromX, fromY));
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, PointParam(toX, toY));
  SendMessageA(window, WM_LBUTTONUP, 0, PointParam(toX, toY));
}

// WM_MOUSEWHEEL goes to the focused window, the pointer's place in screen coordinates.
void TurnWheel(TWinControl& control, int delta) {
  const HWND window = KeyboardTarget(control);
  RECT client{};
  GetClientRect(window, &client);
  POINT middle{client.right / 2, client.bottom / 2};
  ClientToScreen(window, &middle);
  SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
               PointParam(middle.x, middle.y));
}

// The clipboard waited for as another program uses it (testing/win32/Clipboard.h), its text
// converted from and to UTF-16 as the program's text is.
std::string ClipboardText() {
  const std::wstring units = ClipboardUnicode().value_or(std::wstring());
  if (units.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

void SetClipboardText(const std::string& text) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring units(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), units.data(), size);
  SetClipboardUnicode(units);
}

}  // namespace vcl::testing
