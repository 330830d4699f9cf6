// Inside the widget layer only: the progress window of TProgressDialog, one per backend.
#pragma once

#include <memory>

#include "ModalHook.h"

namespace vcl::internal {

// A shown progress window: request's caption and text over a bar, and its one button (Cancel,
// also Esc and the close button). Modal to the window it belongs to (the active one, else the
// main form) while it lives; closed when destroyed.
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  // How far the work is, 0 to 1.
  virtual void SetFraction(double fraction) = 0;
  // Whether the user has pressed Cancel, Esc or the close button.
  virtual bool Cancelled() const = 0;
};

// Shows the window. With a modal hook set, the hook is asked once the window shows, and an
// answer of request.escapeButton presses the window's own Cancel button.
std::unique_ptr<ProgressWindow> ShowProgressWindow(const ModalRequest& request);

// Serves the events waiting now: with userInput, all of them; without, all but the user's
// keys and mouse, which wait for a later loop (timers, paints and posted events are served).
void ServeEvents(bool userInput);

}  // namespace vcl::internal
