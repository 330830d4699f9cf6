// The one seam for modal boxes. Every modal box (MessageBoxA, the application's error box,
// MessageDlg, TOpenDialog, TSaveDialog, TProgressDialog's window) is described as a ModalRequest
// and, with a hook set, answered by the hook, so tests never block. On Qt the hook answers the
// description and no window opens; on Win32 the real message box opens and is read and answered as
// it appears (the open chooser is answered from its description there too; the save chooser opens
// and is filled in and confirmed or cancelled as the answer says). The progress window opens on
// both: the hook is asked once it shows, and an answer of mrCancel presses its Cancel button. A
// form of the program shown with ShowModal is real on both: with a hook set it is shown, and the
// answer's act works it as the user would.
#pragma once

#include <functional>
#include <string>
#include <vector>

// On Windows the SDK makes MessageBox a macro; with it included first, every file that names
// ModalKind::MessageBox spells it alike.
#include "Win32User.h"

class TForm;

namespace vcl {

enum class ModalKind {
  MessageBox,        // MessageBoxA
  ApplicationError,  // an exception that escaped an event handler
  Confirmation,      // MessageDlg
  OpenDialog,        // TOpenDialog::Execute
  Form,              // TForm::ShowModal
  SaveDialog,        // TSaveDialog::Execute
  Progress,          // TProgressDialog's window, once shown: answered mrCancel, it is cancelled
};

enum class ModalIcon { None, Error, Warning, Question, Information };

struct ModalButton {
  int id;               // what the box returns for it (IDOK, mrYes, ...)
  std::string caption;  // "&" marks the access key
};

struct FileFilter {
  std::string description;
  std::string pattern;  // patterns separated by ';', e.g. "*.asm"
};

struct ModalRequest {
  ModalKind kind = ModalKind::MessageBox;
  std::string caption;  // window title
  std::string text;
  ModalIcon icon = ModalIcon::None;
  std::vector<ModalButton> buttons;  // in the order shown
  int defaultButton = 0;             // id of the default button
  int escapeButton = 0;              // id chosen by Esc or by closing the box
  // The open dialog only.
  std::vector<FileFilter> filters;
  int filterIndex = 1;    // 1-based, the filter selected at first
  std::string directory;  // the folder the dialog opens in
  std::string fileName;   // shown in the name box
  bool fileMustExist = false;
  bool sizable = true;
  bool hideReadOnly = true;  // no read-only check box
  // A modal form only: the form, shown.
  TForm* form = nullptr;
  // The save dialog only.
  bool overwritePrompt = false;  // ask before an existing file is confirmed
  std::string defaultExt;        // added to a name typed without an extension
};

struct ModalAnswer {
  int button = 0;  // the id of the chosen button; for the open dialog unused
  // The open dialog only: confirmed (true) or cancelled, with the full path and filter chosen.
  bool accepted = false;
  std::string fileName;
  int filterIndex = 1;
  // A modal form only: works the shown form (chooses, types, clicks OK) before the hook
  // returns. A form still open afterwards is closed as by Esc.
  std::function<void(TForm&)> act;
};

using ModalHook = std::function<ModalAnswer(const ModalRequest&)>;

// Installs hook (an empty one restores the real dialogs) and returns the one it replaces.
ModalHook SetModalHook(ModalHook hook);

// Shows the box described by request, answered by the hook when one is set.
ModalAnswer RunModal(const ModalRequest& request);

// The hook in force; empty when the real dialogs run.
ModalHook CurrentModalHook();

}  // namespace vcl
