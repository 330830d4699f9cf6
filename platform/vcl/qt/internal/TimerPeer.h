// Inside the widget layer only: the Qt timer behind a TTimer.
#pragma once

#include <QObject>
#include <QTimerEvent>
#include <limits>

#include "ExtCtrls.h"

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
