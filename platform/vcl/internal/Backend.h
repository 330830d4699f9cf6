// Inside the widget layer only: what each backend gives the code the backends share.
#pragma once

#include <string>

class TApplication;
class TForm;
class TMemo;

namespace vcl::internal {

class MemoEditor;

// The full path of the running program's executable; empty when the system does not tell.
std::string ExecutablePath();

// The pixels per inch of the monitor that form is on, as the toolkit wants forms laid out for it.
int MonitorPPIOf(const TForm& form);

// Shows the main form as the program was started (on Windows maximised or minimised when
// started so), before the message loop runs.
void ShowMainForm(TForm& form);

// Serves events until application.Terminated(); returns at once when it already is.
void RunMessageLoop(const TApplication& application);

// Makes the running message loop, and any modal loop inside it, see that the application is
// terminated; outside a loop this does nothing.
void EndMessageLoop();

// Modal forms (TForm::ShowModal): the frame of a border style; showing the form over owner
// (which may be nullptr) with owner disabled, centred on it and focused on its first tab stop;
// serving events until form.ModalResult() is set or application terminates; hiding it again
// and giving owner back its input and activation.
void ApplyBorderStyle(TForm& form);
void ShowModalForm(TForm& form, TForm* owner);
void RunModalLoop(const TForm& form, const TApplication& application);
void HideModalForm(TForm& form, TForm* owner);

// Shows or hides the memo's scroll bars.
void ShowScrollBars(TMemo& memo, bool horizontal, bool vertical);

// Whether the memo shows its horizontal and its vertical scroll bar.
struct ShownScrollBars {
  bool horizontal = false;
  bool vertical = false;
};
ShownScrollBars ScrollBarsOf(const TMemo& memo);

// The editing core that holds the memo's text and that its view draws.
MemoEditor& EditorOf(const TMemo& memo);

}  // namespace vcl::internal
