/*
 * Keeps the context menu as a fixed table, tells which commands are enabled and runs a command as
 * a single call on the editor. MemoCommandEnabled only reads the editor and the clipboard flag
 * handed to it. RunMemoCommand does not ask it first, so refusing an edit is left to the editor,
 * whether a menu item or a key led there.
 */
#include "internal/MemoMenu.h"

#include "internal/MemoEditor.h"

namespace vcl::internal {
namespace {

constexpr MemoMenuItem kMenu[] = {
    {MemoCommand::kUndo, "&Undo"},      {MemoCommand::kSeparator, nullptr},
    {MemoCommand::kCut, "Cu&t"},        {MemoCommand::kCopy, "&Copy"},
    {MemoCommand::kPaste, "&Paste"},    {MemoCommand::kDelete, "&Delete"},
    {MemoCommand::kSeparator, nullptr}, {MemoCommand::kSelectAll, "Select &All"},
};

}  // namespace

// The span looks into a constant table that lasts as long as the program, so a caller may keep it.
std::span<const MemoMenuItem> MemoMenu() { return kMenu; }

bool MemoCommandEnabled(const MemoEditor& editor, MemoCommand command, MemoMenuState state) {
  // Copy and Select All do not use this: they change no text and stay enabled in a read-only view.
  const bool editable = !editor.Policy().ReadOnly();
  const bool selection = editor.HasSelection();
  switch (command) {
    case MemoCommand::kUndo:
      return editable && editor.CanUndo();
    case MemoCommand::kCut:
    case MemoCommand::kDelete:
      return editable && selection;
    case MemoCommand::kCopy:
      return selection;
    case MemoCommand::kPaste:
      return editable && state.clipboardHasText;
    case MemoCommand::kSelectAll:
      return editor.CharacterCount() > 0;
    // Listed one by one without a default, so that a compiler that checks enum switches can point
    // out a new command that has no case.
    case MemoCommand::kSeparator:
    case MemoCommand::kBackspace:
    case MemoCommand::kDeleteCharacter:
    case MemoCommand::kNewLine:
    case MemoCommand::kMove:
    case MemoCommand::kExtend:
      break;
  }
  return false;
}

void RunMemoCommand(MemoEditor& editor, MemoCommand command) {
  switch (command) {
    case MemoCommand::kUndo:
      editor.Undo();
      break;
    case MemoCommand::kCut:
      editor.Cut();
      break;
    case MemoCommand::kCopy:
      editor.Copy();  // a copy that failed changed nothing: nothing more to do
      break;
    case MemoCommand::kPaste:
      editor.Paste();
      break;
    case MemoCommand::kDelete:
      editor.DeleteSelection();
      break;
    case MemoCommand::kSelectAll:
      editor.SelectAll();
      break;
    case MemoCommand::kBackspace:
      editor.Backspace();
      break;
    case MemoCommand::kDeleteCharacter:
      editor.Delete();
      break;
    case MemoCommand::kNewLine:
      editor.Type("\n");
      break;
    case MemoCommand::kSeparator:
    case MemoCommand::kMove:
    case MemoCommand::kExtend:
      break;
  }
}

}  // namespace vcl::internal
