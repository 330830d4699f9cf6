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
  // With Ctrl held.
  Copy,
  Cut,
  Paste,
  Undo,
};

// Types text one character at a time, as key presses.
void TypeText(TWinControl& control, const std::string& text);

// Presses and releases one key.
void PressKey(TWinControl& control, Key key);

}  // namespace vcl::testing
