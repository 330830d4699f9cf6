// What modal forms do alike on every window system: the frame, the density they are laid out
// for, the hook that works them in tests, and the result.
#include <utility>

#include "Dialogs.h"
#include "Forms.h"
#include "ModalHook.h"
#include "internal/Backend.h"

void TForm::SetBorderStyle(TFormBorderStyle style) {
  borderStyle_ = style;
  vcl::internal::ApplyBorderStyle(*this);
  ApplyClientSize();  // the frame changed around the client area
}

int TForm::ShowModal() {
  TForm* owner = Application != nullptr ? Application->MainForm() : nullptr;
  if (owner == this) owner = nullptr;
  // Described at 96 pixels per inch, laid out for the density its owner has now.
  ScaleForPPI(owner != nullptr ? owner->CurrentPPI() : vcl::internal::MonitorPPIOf(*this));
  modalResult_ = mrNone;
  modal_ = true;
  vcl::internal::ShowModalForm(*this, owner);
  if (const vcl::ModalHook hook = vcl::CurrentModalHook()) {
    vcl::ModalRequest request;
    request.kind = vcl::ModalKind::Form;
    request.caption = Caption();
    request.form = this;
    const vcl::ModalAnswer answer = hook(request);
    if (answer.act) answer.act(*this);
  } else if (Application != nullptr) {
    vcl::internal::RunModalLoop(*this, *Application);
  }
  // Still open: the script did not close it, or the application ends. Closed as by Esc.
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  vcl::internal::HideModalForm(*this, owner);
  modal_ = false;
  return modalResult_;
}
