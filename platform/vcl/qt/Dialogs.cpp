#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <map>
#include <system_error>

#include "Forms.h"
#include "ModalHook.h"
#include "Win32User.h"
#include "internal/Peer.h"

using vcl::internal::FromQ;
using vcl::internal::ToQ;

namespace vcl {

namespace {

ModalHook& Hook() {
  static ModalHook hook;
  return hook;
}

// The window a box without a named owner belongs to: the active one, else the main form.
QWidget* DefaultOwner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  if (Application != nullptr && Application->MainForm() != nullptr) {
    return Application->MainForm()->Peer().Widget();
  }
  return nullptr;
}

QMessageBox::Icon QtIcon(ModalIcon icon) {
  switch (icon) {
    case ModalIcon::Error:
      return QMessageBox::Critical;
    case ModalIcon::Warning:
      return QMessageBox::Warning;
    case ModalIcon::Question:
      return QMessageBox::Question;
    case ModalIcon::Information:
      return QMessageBox::Information;
    case ModalIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// A line feed and a carriage return next to each other, in either order, end one line, as in
// a Windows message box; Qt would draw the carriage return as a glyph.
QString DisplayText(const std::string& text) {
  QString shown = ToQ(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  shown.replace(QChar('\r'), QChar('\n'));
  return shown;
}

ModalAnswer RunMessageBox(const ModalRequest& request, QWidget* owner) {
  QMessageBox box(owner);
  box.setWindowTitle(ToQ(request.caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(DisplayText(request.text));
  box.setIcon(QtIcon(request.icon));
  std::map<QAbstractButton*, int> ids;
  for (const ModalButton& button : request.buttons) {
    // One role for all keeps the buttons in the order given on every desktop.
    QPushButton* shown = box.addButton(ToQ(button.caption), QMessageBox::ActionRole);
    ids[shown] = button.id;
    if (button.id == request.defaultButton) box.setDefaultButton(shown);
    if (button.id == request.escapeButton) box.setEscapeButton(shown);
  }
  box.exec();
  const auto chosen = ids.find(box.clickedButton());
  ModalAnswer answer;
  answer.button = chosen != ids.end() ? chosen->second : request.escapeButton;
  return answer;
}

// "*.asm;*.s" becomes Qt's "description (*.asm *.s)".
QString QtFilter(const FileFilter& filter) {
  QString patterns = ToQ(filter.pattern);
  patterns.replace(QChar(';'), QChar(' '));
  return ToQ(filter.description) + QStringLiteral(" (") + patterns + QStringLiteral(")");
}

// The open and the save chooser.
ModalAnswer RunOpenDialog(const ModalRequest& request, QWidget* owner) {
  QFileDialog dialog(owner, ToQ(request.caption));
  // In the window's font, which a window does not pass on to the windows it owns.
  if (owner != nullptr) dialog.setFont(owner->font());
  // Qt's own chooser honours every option below on every desktop.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Shows each filter's description as given, without the patterns Qt needs appended.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  if (request.kind == ModalKind::SaveDialog) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's chooser asks before it confirms an existing file unless told not to.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    dialog.setDefaultSuffix(ToQ(request.defaultExt));
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  QStringList filters;
  for (const FileFilter& filter : request.filters) filters << QtFilter(filter);
  dialog.setNameFilters(filters);
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
    dialog.selectNameFilter(filters[request.filterIndex - 1]);
  }
  dialog.setDirectory(ToQ(request.directory));
  if (!request.fileName.empty()) dialog.selectFile(ToQ(request.fileName));
  if (!request.sizable) {
    dialog.setSizeGripEnabled(false);
    dialog.setFixedSize(dialog.sizeHint());
  }
  ModalAnswer answer;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return answer;
  answer.accepted = true;
  answer.fileName = FromQ(dialog.selectedFiles().front());
  answer.filterIndex = request.filterIndex;
  const QString chosen = dialog.selectedNameFilter();
  for (qsizetype i = 0; i < filters.size(); ++i) {
    if (chosen == filters[i] || chosen == ToQ(request.filters[i].description)) {
      answer.filterIndex = static_cast<int>(i) + 1;
    }
  }
  return answer;
}

}  // namespace

namespace internal {

// Every box goes through here; owner is the window the box belongs to, or nullptr.
ModalAnswer RunModalOwned(const ModalRequest& request, QWidget* owner) {
  if (Hook()) return Hook()(request);
  EnsureQtApplication();
  if (owner == nullptr) owner = DefaultOwner();
  if (request.kind == ModalKind::OpenDialog || request.kind == ModalKind::SaveDialog) {
    return RunOpenDialog(request, owner);
  }
  // The progress window is shown by its own code; only a hook answers it.
  if (request.kind == ModalKind::Progress) return {};
  return RunMessageBox(request, owner);
}

}  // namespace internal

ModalHook SetModalHook(ModalHook hook) {
  ModalHook previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

ModalAnswer RunModal(const ModalRequest& request) {
  return internal::RunModalOwned(request, nullptr);
}

ModalHook CurrentModalHook() { return Hook(); }

}  // namespace vcl

// ---- MessageBoxA ----

namespace {

constexpr UINT kButtonsMask = 0x0000000Fu;
constexpr UINT kIconMask = 0x000000F0u;
constexpr char kDefaultBoxCaption[] = "Error";  // what Windows shows for a null caption

vcl::ModalIcon BoxIcon(UINT type) {
  switch (type & kIconMask) {
    case MB_ICONERROR:
      return vcl::ModalIcon::Error;
    case MB_ICONQUESTION:
      return vcl::ModalIcon::Question;
    case MB_ICONWARNING:
      return vcl::ModalIcon::Warning;
    case MB_ICONINFORMATION:
      return vcl::ModalIcon::Information;
    default:
      return vcl::ModalIcon::None;
  }
}

}  // namespace

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  vcl::ModalRequest request;
  request.kind = vcl::ModalKind::MessageBox;
  request.caption = lpCaption != nullptr ? lpCaption : kDefaultBoxCaption;
  request.text = lpText != nullptr ? lpText : "";
  request.icon = BoxIcon(uType);
  switch (uType & kButtonsMask) {
    case MB_OK:
      request.buttons = {{IDOK, "OK"}};
      request.escapeButton = IDOK;
      break;
    case MB_OKCANCEL:
      request.buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
      request.escapeButton = IDCANCEL;
      break;
    case MB_YESNO:
      // Without a Cancel button neither Esc nor the close button ends the box.
      request.buttons = {{IDYES, "&Yes"}, {IDNO, "&No"}};
      break;
    default:
      return 0;
  }
  request.defaultButton = request.buttons.front().id;
  TWinControl* owner = vcl::internal::WinControlFromHandle(hWnd);
  QWidget* ownerWindow = owner != nullptr ? owner->Peer().Widget()->window() : nullptr;
  return vcl::internal::RunModalOwned(request, ownerWindow).button;
}
