// What forms and the application object do alike on every window system: the title rule, the
// text of the error box, the font's properties, the program's run from the main form's showing
// to the end, and the reporting of escaped errors.
#include "Forms.h"

#include <cctype>
#include <filesystem>

#include "ModalHook.h"
#include "Win32User.h"
#include "internal/Backend.h"

namespace {

constexpr char kUnknownExceptionText[] = "Unknown exception";
constexpr char kOkCaption[] = "OK";

}  // namespace

namespace vcl {

std::string TitleFromFileName(const std::string& path) {
  // The platform's own separators end the folders: '/' on Linux, '\' and '/' on Windows.
  std::string name = std::filesystem::path(path).filename().string();
  name = name.substr(0, name.find('.'));
  for (size_t i = 1; i < name.size(); ++i) {
    name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  }
  return name;
}

std::string ExceptionBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace vcl

// ---- TFont ----

void TFont::SetName(const std::string& name) {
  name_ = name;
  if (changed_) changed_();
}

void TFont::SetHeight(int height) {
  height_ = height;
  if (changed_) changed_();
}

// ---- TForm ----

void TForm::SetClientWidth(int width) {
  clientWidth_ = width;
  ApplyClientSize();
}

void TForm::SetClientHeight(int height) {
  clientHeight_ = height;
  ApplyClientSize();
}

void TForm::SetMenu(TMainMenu* menu) {
  if (menu_ == menu) return;
  if (menu_ != nullptr) menu_->form_ = nullptr;
  menu_ = menu;
  if (menu_ != nullptr) {
    if (menu_->form_ != nullptr) menu_->form_->SetMenu(nullptr);
    menu_->form_ = this;
  }
  ShowMenuBar();
}

// ---- TApplication ----

TApplication* Application = nullptr;

namespace {
// The program's application object, made before main runs.
TApplication theApplication;
}  // namespace

TApplication::TApplication()
    : TComponent(nullptr), title_(vcl::TitleFromFileName(vcl::internal::ExecutablePath())) {
  if (Application == nullptr) Application = this;
}

TApplication::~TApplication() {
  DestroyComponents();
  if (Application == this) Application = nullptr;
}

void TApplication::Run() {
  if (mainForm_ != nullptr) vcl::internal::ShowMainForm(*mainForm_);
  if (!terminated_) vcl::internal::RunMessageLoop(*this);
  terminated_ = true;
  // The program ends: the forms and their controls go, which stops their timers.
  mainForm_ = nullptr;
  DestroyComponents();
}

void TApplication::Terminate() {
  terminated_ = true;
  vcl::internal::EndMessageLoop();
}

// ---- TApplication: escaped errors ----

void TApplication::HandleException(TObject* /*Sender*/) {
  if (!std::current_exception()) return;
  try {
    throw;
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowExceptionMessage(kUnknownExceptionText);
  }
}

void TApplication::ShowException(const std::exception& e) { ShowExceptionMessage(e.what()); }

void TApplication::ShowExceptionMessage(const std::string& message) {
  vcl::ModalRequest request;
  request.kind = vcl::ModalKind::ApplicationError;
  request.caption = title_;
  request.text = vcl::ExceptionBoxText(message);
  request.icon = vcl::ModalIcon::Error;
  request.buttons = {{IDOK, kOkCaption}};
  request.defaultButton = IDOK;
  request.escapeButton = IDOK;
  vcl::RunModal(request);
}
