// What the dialogs do alike on every window system: each box is described as a ModalRequest
// here and shown by the backend's RunModal.
#include "Dialogs.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Forms.h"
#include "ModalHook.h"
#include "internal/ProgressWindow.h"

namespace vcl {

// Splits the text at each bar first and pairs the pieces afterwards. "Text|*.txt|All" gives three
// parts and one filter, since "All" has no partner.
std::vector<FileFilter> ParseFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The empty check keeps an empty filter from giving one empty part. After a closing bar start
  // equals the size, which is still a valid position for substr and adds a last, empty part.
  while (start <= filter.size() && !filter.empty()) {
    const size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? bar : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<FileFilter> filters;
  // Written as i + 1 < size because size() - 1 would wrap round to a huge number when there are no
  // parts.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) filters.push_back({parts[i], parts[i + 1]});
  return filters;
}

}  // namespace vcl

// ---- MessageDlg ----

namespace {

// Ties a button of the caller's set to the result it returns and the caption it shows.
struct ButtonLook {
  TMsgDlgBtn button;
  TModalResult result;
  const char* caption;
};

// In the order the buttons are shown.
constexpr ButtonLook kButtonLooks[] = {
    {TMsgDlgBtn::mbYes, mrYes, "&Yes"},
    {TMsgDlgBtn::mbNo, mrNo, "&No"},
    {TMsgDlgBtn::mbOK, mrOk, "OK"},
    {TMsgDlgBtn::mbCancel, mrCancel, "Cancel"},
};

bool Contains(TMsgDlgButtons buttons, TMsgDlgBtn button) {
  for (TMsgDlgBtn b : buttons) {
    if (b == button) return true;
  }
  return false;
}

// Only mtCustom leaves the switch; it takes the application's title, or an empty caption while no
// application object exists.
std::string DialogCaption(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return "Warning";
    case TMsgDlgType::mtError:
      return "Error";
    case TMsgDlgType::mtInformation:
      return "Information";
    case TMsgDlgType::mtConfirmation:
      return "Confirm";
    case TMsgDlgType::mtCustom:
      break;
  }
  return Application != nullptr ? Application->Title() : std::string();
}

vcl::ModalIcon DialogIcon(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return vcl::ModalIcon::Warning;
    case TMsgDlgType::mtError:
      return vcl::ModalIcon::Error;
    case TMsgDlgType::mtInformation:
      return vcl::ModalIcon::Information;
    case TMsgDlgType::mtConfirmation:
      return vcl::ModalIcon::Question;
    case TMsgDlgType::mtCustom:
      break;
  }
  return vcl::ModalIcon::None;
}

}  // namespace

TModalResult MessageDlg(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                        int /*helpCtx: no help system*/) {
  vcl::ModalRequest request;
  request.kind = vcl::ModalKind::Confirmation;
  request.caption = DialogCaption(dlgType);
  request.text = msg;
  request.icon = DialogIcon(dlgType);
  // Walking the table instead of the caller's list fixes the order on screen and adds a button
  // once even if the caller names it twice.
  for (const ButtonLook& look : kButtonLooks) {
    if (Contains(buttons, look.button)) request.buttons.push_back({look.result, look.caption});
  }
  // With no button there is nothing to choose, and front() and back() below need at least one
  // entry.
  if (request.buttons.empty()) return mrNone;
  // The last case is reached only with No and Cancel: the set {mbCancel, mbNo} makes No the
  // default, as it stands first in the table.
  request.defaultButton = Contains(buttons, TMsgDlgBtn::mbOK)    ? mrOk
                          : Contains(buttons, TMsgDlgBtn::mbYes) ? mrYes
                                                                 : request.buttons.front().id;
  // The last case is reached only when Yes is the sole button, so Esc then answers Yes.
  request.escapeButton = Contains(buttons, TMsgDlgBtn::mbCancel) ? mrCancel
                         : Contains(buttons, TMsgDlgBtn::mbNo)   ? mrNo
                         : Contains(buttons, TMsgDlgBtn::mbOK)   ? mrOk
                                                                 : request.buttons.back().id;
  return vcl::RunModal(request).button;
}

// ---- TOpenDialog ----

namespace {

constexpr char kOpenDialogCaption[] = "Open";

// The overload taking an error code makes a path that can't be examined count as no folder instead
// of throwing.
bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

TOpenDialog::TOpenDialog(TComponent* AOwner)
    : TOpenDialog(AOwner, vcl::ModalKind::OpenDialog, kOpenDialogCaption,
                  ofHideReadOnly | ofEnableSizing) {}

TOpenDialog::TOpenDialog(TComponent* AOwner, vcl::ModalKind kind, const char* defaultTitle,
                         TOpenOptions options)
    : TComponent(AOwner), kind_(kind), defaultTitle_(defaultTitle), options_(options) {}

void TOpenDialog::Describe(vcl::ModalRequest& /*request*/) const {}

bool TOpenDialog::Execute() {
  vcl::ModalRequest request;
  request.kind = kind_;
  request.caption = title_.empty() ? defaultTitle_ : title_;
  request.filters = vcl::ParseFilter(filter_);
  request.filterIndex = filterIndex_;
  // "/home/a/b.txt" gives "/home/a". A bare file name gives an empty path, which IsFolder turns
  // down, so InitialDir is tried next.
  const std::string lastFolder = std::filesystem::path(fileName_).parent_path().string();
  std::error_code error;
  request.directory = IsFolder(lastFolder)    ? lastFolder
                      : IsFolder(initialDir_) ? initialDir_
                                              : std::filesystem::current_path(error).string();
  request.fileName = fileName_;
  request.fileMustExist = (options_ & ofFileMustExist) != 0;
  request.sizable = (options_ & ofEnableSizing) != 0;
  request.hideReadOnly = (options_ & ofHideReadOnly) != 0;
  // Runs once the shared fields are filled in, so an override only has to add its own.
  Describe(request);
  const vcl::ModalAnswer answer = vcl::RunModal(request);
  // Leaving here on a cancelled chooser keeps the file name and filter index of the last confirmed
  // run.
  if (!answer.accepted) return false;
  fileName_ = answer.fileName;
  filterIndex_ = answer.filterIndex;
  return true;
}

// ---- TSaveDialog ----

namespace {

constexpr char kSaveDialogCaption[] = "Save As";

}  // namespace

TSaveDialog::TSaveDialog(TComponent* AOwner)
    : TOpenDialog(AOwner, vcl::ModalKind::SaveDialog, kSaveDialogCaption,
                  ofHideReadOnly | ofEnableSizing | ofOverwritePrompt) {}

void TSaveDialog::Describe(vcl::ModalRequest& request) const {
  request.overwritePrompt = (Options() & ofOverwritePrompt) != 0;
  request.defaultExt = defaultExt_;
}

// ---- TProgressDialog ----

TProgressDialog::TProgressDialog(TComponent* AOwner) : TComponent(AOwner) {}

// Before the window shows, the loop serves everything but the user's input, which waits for the
// work to end; once it shows, the window is modal and the loop serves all.
bool TProgressDialog::Execute(const std::function<bool()>& step,
                              const std::function<double()>& fraction) {
  // A steady clock, so that a change of the system time can't bring the window forward or hold it
  // back.
  const auto start = std::chrono::steady_clock::now();
  const auto delay = std::chrono::milliseconds(showDelay_);
  // Empty until the delay has passed; owning the window here takes it down on every way out, an
  // exception from step included.
  std::unique_ptr<vcl::internal::ProgressWindow> window;
  // The work comes before any event is served: if the first call returns false, no window shows. A
  // running step is not interrupted, so with a delay of 1000 a first step of 3000 ms brings up the
  // window only after those 3000 ms.
  while (step()) {
    if (!window && std::chrono::steady_clock::now() - start >= delay) {
      vcl::ModalRequest request;
      request.kind = vcl::ModalKind::Progress;
      request.caption = caption_;
      request.text = text_;
      request.buttons = {{mrCancel, "Cancel"}};
      request.defaultButton = mrCancel;
      request.escapeButton = mrCancel;
      window = vcl::internal::ShowProgressWindow(request);
    }
    // Also taken in the round that made the window, so it has its fraction before its first events
    // are served.
    if (window) {
      window->SetFraction(fraction());
      vcl::internal::ServeEvents(true);
      // Asked after the events are served, as that is when a press of Cancel comes in, and before
      // the loop can call step again.
      if (window->Cancelled()) return false;
    } else {
      vcl::internal::ServeEvents(false);
    }
  }
  return true;
}
