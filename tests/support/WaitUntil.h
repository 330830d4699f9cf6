// Waiting for a condition that another process or thread brings about.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace quillon::test {

// Long enough that only a hang reaches it, on a loaded machine too.
inline constexpr std::chrono::milliseconds kHangDeadline{30000};

// Checks `done` until it holds, pausing a millisecond between checks; false only when it still
// does not hold at the deadline.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds deadline = kHangDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace quillon::test
