// Inside the widget layer only: what each backend gives the code the backends share.
#pragma once

#include <string>

class TMemo;

namespace vcl::internal {

class MemoEditor;

// The full path of the running program's executable; empty when the system does not tell.
std::string ExecutablePath();

// Shows or hides the memo's scroll bars.
void ShowScrollBars(TMemo& memo, bool horizontal, bool vertical);

// The editing core that holds the memo's text and that its view draws.
MemoEditor& EditorOf(const TMemo& memo);

}  // namespace vcl::internal
