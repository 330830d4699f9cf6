#include "ExtCtrls.h"

#include <map>

#include "internal/TimerPeer.h"

namespace vcl::internal {

namespace {

// The running timers by the id SetTimer gave them.
std::map<UINT_PTR, TimerPeer*>& Running() {
  static std::map<UINT_PTR, TimerPeer*> running;
  return running;
}

}  // namespace

bool TimerPeer::Start(unsigned interval) {
  Stop();
  // SetTimer would shorten a longer interval to USER_TIMER_MAXIMUM without a word; such a
  // timer cannot be had.
  if (interval > USER_TIMER_MAXIMUM) return false;
  id_ = SetTimer(nullptr, 0, interval, Tick);
  if (id_ == 0) return false;
  Running()[id_] = this;
  return true;
}

void TimerPeer::Stop() {
  if (id_ == 0) return;
  KillTimer(nullptr, id_);
  Running().erase(id_);
  id_ = 0;
}

void CALLBACK TimerPeer::Tick(HWND /*window*/, UINT /*message*/, UINT_PTR id, DWORD /*time*/) {
  const auto found = Running().find(id);
  if (found == Running().end()) return;
  TTimer& owner = found->second->owner_;
  vcl::Dispatch(owner.onTimer_, &owner);
}

}  // namespace vcl::internal

TTimer::TTimer(TComponent* AOwner)
    : TComponent(AOwner), peer_(std::make_unique<vcl::internal::TimerPeer>(*this)) {}

TTimer::~TTimer() = default;
