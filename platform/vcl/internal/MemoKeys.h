// The data view's keys, the same on every backend, as Scintilla's key map: the keys the view
// handles, named apart from any toolkit, and the command each takes with Shift and Ctrl. A
// backend translates its key codes into these and runs the command (MemoMenu.h); a key
// the map does not hold is the backend's (a printable one types its text).
#pragma once

#include <span>

#include "internal/MemoEditor.h"
#include "internal/MemoMenu.h"

namespace vcl::internal {

enum class MemoKey {
  kLeft,
  kRight,
  kUp,
  kDown,
  kPageUp,
  kPageDown,
  kHome,
  kEnd,
  kBackspace,
  kDelete,
  kInsert,
  kEnter,
  kA,
  kC,
  kV,
  kX,
  kZ,
};

// The modifiers held with a key, as flags; a stroke matches a binding of exactly these.
enum MemoModifiers : unsigned { kNoModifier = 0, kShift = 1, kCtrl = 2 };
constexpr MemoModifiers operator|(MemoModifiers a, MemoModifiers b) {
  return static_cast<MemoModifiers>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

struct MemoKeyBinding {
  MemoKey key;
  MemoModifiers modifiers;
  MemoCommand command;
  CaretMove move = CaretMove::NextCharacter;  // for kMove and kExtend
};

// Every binding, each stroke once.
std::span<const MemoKeyBinding> MemoKeyMap();

// The binding of key with modifiers; null when the map holds none.
const MemoKeyBinding* BindingOf(MemoKey key, MemoModifiers modifiers);

// Runs the command bound to key with modifiers, edits through the editor's policy; returns
// the binding run, null (and nothing done) when there is none.
const MemoKeyBinding* RunKey(MemoEditor& editor, MemoKey key, MemoModifiers modifiers);

}  // namespace vcl::internal
