// The timer.
#pragma once

#include <memory>

#include "Classes.h"

namespace vcl::internal {
class TimerPeer;
}

// Raises OnTimer every Interval milliseconds while Enabled, the first time one whole interval
// after it was enabled. Ticks are served by the message loop, the loops of modal boxes
// included. Setting Enabled or Interval to the value it has changes nothing, so the rhythm
// goes on; any other change starts it anew. A timer with no OnTimer or an Interval of 0 does
// not run.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  // Raises EOutOfResources("Not enough timers available") when the system gives no timer; the
  // timer then counts as enabled but does not tick until it is disabled and enabled again.
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned interval);
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent onTimer);

 private:
  friend class vcl::internal::TimerPeer;
  void UpdateTimer();

  bool enabled_ = true;
  unsigned interval_ = 1000;
  TNotifyEvent onTimer_;
  std::unique_ptr<vcl::internal::TimerPeer> peer_;
};
