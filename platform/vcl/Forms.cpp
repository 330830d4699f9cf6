// What forms and the application object do alike on every window system: the title rule, the
// text of the error box, the font's properties, the program's run from the main form's showing
// to the end, and the reporting of escaped errors.
#include "Forms.h"

#include <cctype>
#include <cmath>
#include <filesystem>

#include "ModalHook.h"
#include "Win32User.h"
#include "internal/Backend.h"

namespace {

constexpr char kUnknownExceptionText[] = "Unknown exception";
constexpr char kOkCaption[] = "OK";

// value * to / from rounded to the nearest integer, halves away from zero, as MulDiv rounds.
int Scaled(int value, int to, int from) {
  return static_cast<int>(std::lround(static_cast<double>(value) * to / from));
}

void ScaleChildren(TWinControl& parent, int to, int from) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* control = parent.Controls(i);
    control->SetBounds(Scaled(control->Left(), to, from), Scaled(control->Top(), to, from),
                       Scaled(control->Width(), to, from), Scaled(control->Height(), to, from));
    if (auto* win = dynamic_cast<TWinControl*>(control)) ScaleChildren(*win, to, from);
  }
}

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

// The controls are placed first and the font applied after, so that an auto-sized label takes
// its size from its caption in the new font.
void TForm::ScaleForPPI(int ppi) {
  if (ppi <= 0 || ppi == ppi_) return;
  ScaleChildren(*this, ppi, ppi_);
  clientWidth_ = Scaled(clientWidth_, ppi, ppi_);
  clientHeight_ = Scaled(clientHeight_, ppi, ppi_);
  font_.height_ = Scaled(font_.height_, ppi, ppi_);
  ppi_ = ppi;
  ApplyFont();
  ApplyClientSize();
}

void TForm::Created() { ScaleForPPI(vcl::internal::MonitorPPIOf(*this)); }

void TForm::SetMenu(TMainMenu* menu) {
  if (menu_ == menu) return;
  if (menu_ != nullptr) menu_->host_ = nullptr;
  menu_ = menu;
  if (menu_ != nullptr) {
    if (menu_->host_ != nullptr) menu_->host_->MenuGone();
    menu_->host_ = this;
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
  vcl::SetEscapedExceptionHandler([](TObject* sender) {
    if (Application != nullptr) Application->HandleException(sender);
  });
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
