// The data view's commands and its context menu, the same on every backend: what the menu's items
// and the keys (MemoKeys.h) do, the menu's items in order, as the system's edit control offers
// them, and when each is enabled. A backend shows the menu in its toolkit and runs the item
// picked here, through the editor's policy.
#pragma once

#include <span>

namespace vcl::internal {

class MemoEditor;

enum class MemoCommand {
  kSeparator,  // between menu items; does nothing
  kUndo,
  kCut,
  kCopy,
  kPaste,
  kDelete,  // the selection
  kSelectAll,
  // Only keys run these:
  kBackspace,        // the selection, or the character before the caret
  kDeleteCharacter,  // the selection, or the character at the caret
  kNewLine,          // a line break typed in place of the selection
  kMove,             // the caret moves, the anchor with it (the key's CaretMove, RunKey)
  kExtend,           // the caret moves, the anchor stays: the selection grows or shrinks
};

struct MemoMenuItem {
  MemoCommand command;
  const char* caption;  // with '&' before the access key; null for a separator
};

std::span<const MemoMenuItem> MemoMenu();

// What an item's state depends on besides the editor.
struct MemoMenuState {
  bool clipboardHasText = false;  // a paste would bring text
};

// Whether command's item is enabled: the editing items need a view that is not read-only, Cut,
// Copy and Delete a selection, Undo something to undo, Paste text on the clipboard and Select
// All some text; the commands of keys only, which no menu offers, are never.
bool MemoCommandEnabled(const MemoEditor& editor, MemoCommand command, MemoMenuState state);

// Does what command does: nothing for a separator, nor for a caret move, which RunKey makes.
void RunMemoCommand(MemoEditor& editor, MemoCommand command);

}  // namespace vcl::internal
