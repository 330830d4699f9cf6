// The file chooser and the message dialog.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Classes.h"
#include "ModalHook.h"

enum TOpenOption {
  ofHideReadOnly = 1 << 0,     // no read-only check box (Qt's chooser never has one)
  ofFileMustExist = 1 << 1,    // only an existing file can be confirmed
  ofEnableSizing = 1 << 2,     // the user can resize the chooser
  ofOverwritePrompt = 1 << 3,  // the save chooser asks before an existing file is chosen
};
using TOpenOptions = unsigned;

// The file chooser. Remembers FileName (the last confirmed full path, shown in the name box
// next time) and FilterIndex (the last filter chosen) from one Execute to the next.
class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner);

  // "description|pattern|description|pattern...", patterns separated by ';'.
  std::string Filter() const { return filter_; }
  void SetFilter(const std::string& filter) { filter_ = filter; }
  // 1-based.
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int filterIndex) { filterIndex_ = filterIndex; }
  // The folder to open in, used only when it names an existing folder.
  std::string InitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& initialDir) { initialDir_ = initialDir; }
  std::string FileName() const { return fileName_; }
  void SetFileName(const std::string& fileName) { fileName_ = fileName; }
  // Window title; empty for the default "Open".
  std::string Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions options) { options_ = options; }

  // Runs the chooser; true when the user confirmed a file, whose full path is then FileName.
  // The chooser opens in the folder of FileName when that folder exists, else in InitialDir
  // when that exists, else in the current folder.
  bool Execute();

 protected:
  TOpenDialog(TComponent* AOwner, vcl::ModalKind kind, const char* defaultTitle,
              TOpenOptions options);
  // What the chooser is asked beyond what both choosers share.
  virtual void Describe(vcl::ModalRequest& request) const;

 private:
  vcl::ModalKind kind_ = vcl::ModalKind::OpenDialog;
  const char* defaultTitle_ = nullptr;
  std::string filter_;
  int filterIndex_ = 1;
  std::string initialDir_;
  std::string fileName_;
  std::string title_;
  TOpenOptions options_;
};

// The save chooser: the system's own, as TOpenDialog is, asking for a name to write to. With
// ofOverwritePrompt (the default, with ofHideReadOnly and ofEnableSizing) the chooser asks
// before it confirms an existing file. DefaultExt (without its dot) is added to a name typed
// without an extension.
class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* AOwner);

  std::string DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& defaultExt) { defaultExt_ = defaultExt; }

 protected:
  void Describe(vcl::ModalRequest& request) const override;

 private:
  std::string defaultExt_;
};

// Runs a long piece of work on the main thread a slice at a time, the events of the message
// loop served between slices: timers tick and windows paint, while the user's input waits.
// Once the work has taken ShowDelay milliseconds, a progress window owned by the active window
// shows Caption, Text and how far the work is, with a Cancel button (Esc too); while it is
// shown the other windows take no input. The window uses the owner's font and is laid out for
// the display's density; assistive technology reads it as the system's progress windows.
class TProgressDialog : public TComponent {
 public:
  explicit TProgressDialog(TComponent* AOwner);

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption) { caption_ = caption; }
  std::string Text() const { return text_; }
  void SetText(const std::string& text) { text_ = text; }
  int ShowDelay() const { return showDelay_; }
  void SetShowDelay(int milliseconds) { showDelay_ = milliseconds; }

  // Calls step until it returns false (the work is done), serving events between calls;
  // fraction tells how far the work is, 0 to 1. Returns true when the work ended, false when
  // the user cancelled it (step is not called again).
  bool Execute(const std::function<bool()>& step, const std::function<double()>& fraction);

 private:
  std::string caption_;
  std::string text_;
  int showDelay_ = 1000;
};

namespace vcl {
// The pairs of a filter text in order; a trailing description without pattern is dropped.
std::vector<FileFilter> ParseFilter(const std::string& filter);
}  // namespace vcl

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };
using TMsgDlgButtons = std::initializer_list<TMsgDlgBtn>;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

// A modal message dialog with the type's caption ("Confirm" for mtConfirmation, the
// application's title for mtCustom) and icon, and the buttons in the order Yes, No, OK, Cancel
// with the captions "&Yes", "&No", "OK", "Cancel". OK, else Yes, is the default button; Esc and
// closing choose Cancel, else No, else OK. Returns the chosen button's result.
TModalResult MessageDlg(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                        int helpCtx);
