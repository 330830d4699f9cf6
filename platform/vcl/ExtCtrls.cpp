// What the timer does alike on every window system: when it runs, and its one error.
#include "ExtCtrls.h"

#include "internal/TimerPeer.h"

namespace {
constexpr char kNoTimersText[] = "Not enough timers available";
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned interval) {
  if (interval == interval_) return;
  interval_ = interval;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent onTimer) {
  onTimer_ = std::move(onTimer);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  peer_->Stop();
  if (!enabled_ || interval_ == 0 || !onTimer_) return;
  if (!peer_->Start(interval_)) throw EOutOfResources(kNoTimersText);
}
