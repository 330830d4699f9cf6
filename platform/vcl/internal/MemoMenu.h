// The data view's context menu, the same on every backend: its items in order, as the system's
// edit control offers them, when each is enabled and what each does. A backend shows the menu in
// its toolkit and runs the item picked here, through the editor's policy.
#pragma once

#include <span>

namespace vcl::internal {

class MemoEditor;

enum class MemoCommand { kSeparator, kUndo, kCut, kCopy, kPaste, kDelete, kSelectAll };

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
// All some text.
bool MemoCommandEnabled(const MemoEditor& editor, MemoCommand command, MemoMenuState state);

// Does what command's item does (nothing for a separator).
void RunMemoCommand(MemoEditor& editor, MemoCommand command);

}  // namespace vcl::internal
