// Inside the widget layer only: the Win32 timer behind a TTimer.
#pragma once

#include "ExtCtrls.h"
#include "Win32Api.h"

namespace vcl::internal {

// One thread timer of SetTimer; its WM_TIMER reaches Tick through any message loop that
// dispatches, the modal loops of message boxes and dialogs included.
class TimerPeer {
 public:
  explicit TimerPeer(TTimer& owner) : owner_(owner) {}
  ~TimerPeer() { Stop(); }
  TimerPeer(const TimerPeer&) = delete;
  TimerPeer& operator=(const TimerPeer&) = delete;

  // Returns false when the system gives no timer.
  bool Start(unsigned interval);
  void Stop();

 private:
  static void CALLBACK Tick(HWND window, UINT message, UINT_PTR id, DWORD time);

  TTimer& owner_;
  UINT_PTR id_ = 0;
};

}  // namespace vcl::internal
