// Inside the widget layer only: what each backend gives the code the backends share.
#pragma once

#include <string>

class TForm;
class TMemo;

namespace vcl::internal {

class MemoEditor;

// The full path of the running program's executable; empty when the system does not tell.
std::string ExecutablePath();

// The pixels per inch of the monitor that form is on, as the toolkit wants forms laid out for it.
int MonitorPPIOf(const TForm& form);

// Shows or hides the memo's scroll bars.
void ShowScrollBars(TMemo& memo, bool horizontal, bool vertical);

// The editing core that holds the memo's text and that its view draws.
MemoEditor& EditorOf(const TMemo& memo);

}  // namespace vcl::internal
