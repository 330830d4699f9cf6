// The one seam for modal boxes. Every modal box of the layer (MessageBoxA, the application's
// error box, MessageDlg, TOpenDialog) is first described as a ModalRequest. With a hook set,
// the hook answers it and no window opens, so tests never block; without one, the real Qt
// dialog runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vcl {

enum class ModalKind {
  MessageBox,        // MessageBoxA
  ApplicationError,  // an exception that escaped an event handler
  Confirmation,      // MessageDlg
  OpenDialog,        // TOpenDialog::Execute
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
};

struct ModalAnswer {
  int button = 0;  // the id of the chosen button; for the open dialog unused
  // The open dialog only: confirmed (true) or cancelled, with the full path and filter chosen.
  bool accepted = false;
  std::string fileName;
  int filterIndex = 1;
};

using ModalHook = std::function<ModalAnswer(const ModalRequest&)>;

// Installs hook (an empty one restores the real dialogs) and returns the one it replaces.
ModalHook SetModalHook(ModalHook hook);

// Shows the box described by request: through the hook when one is set, else as a Qt dialog.
ModalAnswer RunModal(const ModalRequest& request);

}  // namespace vcl
