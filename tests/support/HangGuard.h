// Ending the test program when a call on the main thread never returns.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace quillon::test {

// Ends the test program if the guard still lives after `limit`: a hang fails the run with what
// hung instead of stalling it. Nothing outside can unblock the main thread once it waits in a
// system call or spins in a loop, so leaving the process is the only way out.
class HangGuard {
 public:
  HangGuard(std::string what, std::chrono::milliseconds limit)
      : watcher_([this, what = std::move(what), limit] {
          std::unique_lock lock(mutex_);
          if (!returned_cv_.wait_for(lock, limit, [this] { return returned_; })) {
            std::fprintf(stderr, "\n%s did not return within %lld ms, it hangs\n", what.c_str(),
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
          }
        }) {}
  ~HangGuard() {
    {
      std::lock_guard lock(mutex_);
      returned_ = true;
    }
    returned_cv_.notify_one();
    watcher_.join();
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable returned_cv_;
  bool returned_ = false;
  std::thread watcher_;  // last, so it starts once the members above exist
};

}  // namespace quillon::test
