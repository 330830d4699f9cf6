// For tests: the keyboard as the user works it. Each backend delivers the keys as its window
// system would: to the open popup list when there is one, else to the control, which first
// becomes the focused control of its active, shown window.
#pragma once

#include <string>

#include "Controls.h"

namespace vcl::testing {

enum class Key {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  Enter,
  Escape,
  Backspace,
  Delete,
  // With Shift held: the selection grows from where it is anchored.
  SelectLeft,
  SelectRight,
  SelectHome,
  SelectEnd,
  // With Ctrl held.
  Copy,
  Cut,
  Paste,
  Undo,
  TextEnd,  // Ctrl+End
  // For PressFormKey: Tab, and Tab with Shift held.
  Tab,
  BackTab,
};

// Types text one character at a time, as key presses.
void TypeText(TWinControl& control, const std::string& text);

// Presses and releases one key.
void PressKey(TWinControl& control, Key key);

// Presses and releases one key where control has the focus, as the window system delivers it
// to the window's message loop: what the form does with it comes first (Enter, Esc and Tab in a
// dialog), then the control. Serves the events the key brings about.
void PressFormKey(TWinControl& control, Key key);
// The access key letter (a lower-case letter) with Alt held, delivered as PressFormKey does.
void PressAccessKey(TWinControl& control, char letter);

// Drags with the left mouse button from one point of the control to another, in the control's
// client coordinates: a press at the first, a move to the second and a release there.
void DragMouse(TWinControl& control, int fromX, int fromY, int toX, int toY);

// Turns the mouse wheel over the middle of the control by delta (120 a notch; positive turns it
// away from the user, which scrolls back towards the start).
void TurnWheel(TWinControl& control, int delta);

// The text on the system's clipboard, empty when it holds none; and a text put there, as
// another program would put it. Both wait while another program holds the clipboard (on Windows
// under a deadline only a hang reaches, testing/win32/Clipboard.h).
std::string ClipboardText();
void SetClipboardText(const std::string& text);

}  // namespace vcl::testing
