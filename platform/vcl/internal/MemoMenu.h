// The data view's context menu, the same on every backend: its items in order, as the system's
// edit control offers them, and when each is enabled. A backend shows the menu in its toolkit
// and runs the item picked through its own editing path (where the view's read-only state and
// text limit apply).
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
  bool readOnly = false;          // the user may not change the text
  bool clipboardHasText = false;  // a paste would bring text
};

// Whether command's item is enabled: the editing items need a view the user may change, Cut,
// Copy and Delete a selection, Undo something to undo, Paste text on the clipboard and Select
// All some text.
bool MemoCommandEnabled(const MemoEditor& editor, MemoCommand command, MemoMenuState state);

}  // namespace vcl::internal
