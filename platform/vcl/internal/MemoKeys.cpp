/*
 * Turns a key stroke into an edit or a caret move through one constant table, in which a key and
 * its exact modifiers select a command and, for moves, a direction. RunKey looks the stroke up
 * with BindingOf, then either moves the editor's caret itself or hands the command to
 * RunMemoCommand. The table is the only data here and is never written, so lookups keep no state
 * between strokes.
 */
#include "internal/MemoKeys.h"

#include <algorithm>

namespace vcl::internal {
namespace {

using C = MemoCommand;
using K = MemoKey;
using M = CaretMove;
constexpr MemoModifiers kNone = kNoModifier;
// The header's operator| keeps the result a MemoModifiers; the built-in one would give an integer,
// which does not convert back implicitly. The value is 1 | 2 = 3, distinct from either flag alone.
constexpr MemoModifiers kCtrlShift = kCtrl | kShift;

// The keys of the system's multi-line edit control. Shift extends each move; Ctrl makes Left
// and Right go by words and Home and End to the text's ends, and is no matter to Up, Down and
// the page keys. Enter makes a line break with any of the modifiers; Backspace takes with Shift
// too, and Ctrl+Backspace nothing.
constexpr MemoKeyBinding kMap[] = {
    {K::kLeft, kNone, C::kMove, M::PreviousCharacter},
    {K::kLeft, kShift, C::kExtend, M::PreviousCharacter},
    {K::kLeft, kCtrl, C::kMove, M::PreviousWord},
    {K::kLeft, kCtrlShift, C::kExtend, M::PreviousWord},
    {K::kRight, kNone, C::kMove, M::NextCharacter},
    {K::kRight, kShift, C::kExtend, M::NextCharacter},
    {K::kRight, kCtrl, C::kMove, M::NextWord},
    {K::kRight, kCtrlShift, C::kExtend, M::NextWord},
    {K::kUp, kNone, C::kMove, M::PreviousRow},
    {K::kUp, kShift, C::kExtend, M::PreviousRow},
    {K::kUp, kCtrl, C::kMove, M::PreviousRow},
    {K::kUp, kCtrlShift, C::kExtend, M::PreviousRow},
    {K::kDown, kNone, C::kMove, M::NextRow},
    {K::kDown, kShift, C::kExtend, M::NextRow},
    {K::kDown, kCtrl, C::kMove, M::NextRow},
    {K::kDown, kCtrlShift, C::kExtend, M::NextRow},
    {K::kPageUp, kNone, C::kMove, M::PreviousPage},
    {K::kPageUp, kShift, C::kExtend, M::PreviousPage},
    {K::kPageUp, kCtrl, C::kMove, M::PreviousPage},
    {K::kPageUp, kCtrlShift, C::kExtend, M::PreviousPage},
    {K::kPageDown, kNone, C::kMove, M::NextPage},
    {K::kPageDown, kShift, C::kExtend, M::NextPage},
    {K::kPageDown, kCtrl, C::kMove, M::NextPage},
    {K::kPageDown, kCtrlShift, C::kExtend, M::NextPage},
    {K::kHome, kNone, C::kMove, M::RowStart},
    {K::kHome, kShift, C::kExtend, M::RowStart},
    {K::kHome, kCtrl, C::kMove, M::TextStart},
    {K::kHome, kCtrlShift, C::kExtend, M::TextStart},
    {K::kEnd, kNone, C::kMove, M::RowEnd},
    {K::kEnd, kShift, C::kExtend, M::RowEnd},
    {K::kEnd, kCtrl, C::kMove, M::TextEnd},
    {K::kEnd, kCtrlShift, C::kExtend, M::TextEnd},
    {K::kBackspace, kNone, C::kBackspace},
    {K::kBackspace, kShift, C::kBackspace},
    {K::kDelete, kNone, C::kDeleteCharacter},
    {K::kDelete, kShift, C::kCut},
    {K::kInsert, kShift, C::kPaste},
    {K::kInsert, kCtrl, C::kCopy},
    {K::kEnter, kNone, C::kNewLine},
    {K::kEnter, kShift, C::kNewLine},
    {K::kEnter, kCtrl, C::kNewLine},
    {K::kEnter, kCtrlShift, C::kNewLine},
    {K::kA, kCtrl, C::kSelectAll},
    {K::kC, kCtrl, C::kCopy},
    {K::kV, kCtrl, C::kPaste},
    {K::kX, kCtrl, C::kCut},
    {K::kZ, kCtrl, C::kUndo},
};

}  // namespace

// The span views the static table, so it and pointers to its bindings stay valid for the whole
// run.
std::span<const MemoKeyBinding> MemoKeyMap() { return kMap; }

const MemoKeyBinding* BindingOf(MemoKey key, MemoModifiers modifiers) {
  // Modifiers are compared whole, not tested as flags: Ctrl+Shift+Z (3) does not match the kCtrl
  // (2) binding of Z and yields null. Each stroke stands in the table once, so the order of the
  // rows does not matter.
  const auto* found = std::find_if(std::begin(kMap), std::end(kMap), [&](const auto& binding) {
    return binding.key == key && binding.modifiers == modifiers;
  });
  return found == std::end(kMap) ? nullptr : found;
}

const MemoKeyBinding* RunKey(MemoEditor& editor, MemoKey key, MemoModifiers modifiers) {
  const MemoKeyBinding* binding = BindingOf(key, modifiers);
  if (binding == nullptr) return nullptr;
  // Only these two commands read the binding's move; the other rows leave it at its default,
  // NextCharacter, which means nothing there. Shift+End, for example, becomes Move(RowEnd, true),
  // which keeps the anchor.
  if (binding->command == C::kMove || binding->command == C::kExtend) {
    editor.Move(binding->move, binding->command == C::kExtend);
  } else {
    RunMemoCommand(editor, binding->command);
  }
  // Non-null says that the stroke was bound, not that anything changed: Ctrl+Home with the caret
  // already at the start still returns its binding.
  return binding;
}

}  // namespace vcl::internal
