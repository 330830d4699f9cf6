#include "ExtCtrls.h"

#include <QObject>
#include <QTimerEvent>
#include <limits>

#include "internal/Peer.h"

namespace vcl::internal {

// Receives the ticks of one Qt timer and hands them to the TTimer.
class TimerPeer : public QObject {
 public:
  explicit TimerPeer(TTimer& owner) : owner_(owner) {}

  // Returns false when Qt gives no timer.
  bool Start(unsigned interval) {
    Stop();
    // Qt takes a signed interval; a longer one cannot be had.
    if (interval > static_cast<unsigned>(std::numeric_limits<int>::max())) return false;
    // A precise timer keeps a one-second rhythm instead of drifting by up to 5 %.
    id_ = startTimer(static_cast<int>(interval), Qt::PreciseTimer);
    return id_ != 0;
  }

  void Stop() {
    if (id_ != 0) killTimer(id_);
    id_ = 0;
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() == id_) vcl::Dispatch(owner_.onTimer_, &owner_);
  }

 private:
  TTimer& owner_;
  int id_ = 0;
};

}  // namespace vcl::internal

namespace {
constexpr char kNoTimersText[] = "Not enough timers available";
}

TTimer::TTimer(TComponent* AOwner)
    : TComponent(AOwner),
      peer_((vcl::internal::EnsureQtApplication(),
             std::make_unique<vcl::internal::TimerPeer>(*this))) {}

TTimer::~TTimer() = default;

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
