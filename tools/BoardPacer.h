// Paces a byte stream to a fixed rate on the monotonic clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quillon::board {

// Hands out permission to send at `bytesPerSecond`, measured from a fixed origin: after t
// seconds exactly floor(t * rate) bytes have been allowed in all, so the rate does not drift
// however long it runs, whatever the lateness of single wake-ups.
//
// A sender that falls behind (its reader stopped reading) keeps at most kMaxBacklog worth of
// unused permission and then starts a new schedule, so it never bursts to catch up: over any
// interval of length d it is allowed at most rate * d + Backlog() + 1 bytes.
class Pacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Wake-ups are planned this far apart; a sender moves ChunkSize() bytes at each.
  static constexpr std::chrono::milliseconds kTick{10};
  static constexpr std::size_t kMaxChunk = 4096;
  static constexpr std::chrono::milliseconds kMaxBacklog{100};
  // Above this the arithmetic would no longer be exact.
  static constexpr std::uint64_t kMaxRate = 1'000'000'000;

  // bytesPerSecond is 1 to kMaxRate.
  Pacer(std::uint64_t bytesPerSecond, Clock::time_point start) noexcept;

  std::uint64_t Rate() const noexcept { return rate_; }
  // Bytes per kTick, at least 1 and at most kMaxChunk.
  std::size_t ChunkSize() const noexcept;
  // The most permission that can build up: kMaxBacklog worth, at least one chunk.
  std::uint64_t Backlog() const noexcept;

  // Bytes that may be sent at `now` on top of those already taken.
  std::uint64_t Available(Clock::time_point now) noexcept;
  // Records that `bytes` of the available permission were used.
  void Take(std::uint64_t bytes) noexcept;
  // The earliest time at which Available() reaches `bytes`, if nothing more is taken.
  Clock::time_point WhenAvailable(std::uint64_t bytes) const noexcept;

 private:
  std::uint64_t rate_;
  Clock::time_point origin_;
  std::uint64_t carried_ = 0;  // permission brought into a new schedule
  std::uint64_t taken_ = 0;    // taken since origin_
};

}  // namespace quillon::board
