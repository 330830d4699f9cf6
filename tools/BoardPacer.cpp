#include "BoardPacer.h"

#include <algorithm>

namespace quillon::board {

namespace {

constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;
constexpr std::uint64_t kTicksPerSecond = std::chrono::seconds{1} / Pacer::kTick;
constexpr std::uint64_t kBacklogsPerSecond = std::chrono::seconds{1} / Pacer::kMaxBacklog;

// floor(nanos * rate / 1e9) without overflow: whole seconds and the rest apart, the rest's product
// staying below 1e18 because rate <= kMaxRate.
std::uint64_t BytesIn(std::uint64_t nanos, std::uint64_t rate) noexcept {
  return nanos / kNanosPerSecond * rate + nanos % kNanosPerSecond * rate / kNanosPerSecond;
}

// ceil(bytes * 1e9 / rate), the inverse of BytesIn, computed the same way.
std::uint64_t NanosFor(std::uint64_t bytes, std::uint64_t rate) noexcept {
  return bytes / rate * kNanosPerSecond + (bytes % rate * kNanosPerSecond + rate - 1) / rate;
}

}  // namespace

Pacer::Pacer(std::uint64_t bytesPerSecond, Clock::time_point start) noexcept
    : rate_(std::clamp<std::uint64_t>(bytesPerSecond, 1, kMaxRate)), origin_(start) {}

std::size_t Pacer::ChunkSize() const noexcept {
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(rate_ / kTicksPerSecond, 1, kMaxChunk));
}

std::uint64_t Pacer::Backlog() const noexcept {
  return std::max<std::uint64_t>(rate_ / kBacklogsPerSecond, ChunkSize());
}

std::uint64_t Pacer::Available(Clock::time_point now) noexcept {
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - origin_).count();
  const std::uint64_t earned =
      carried_ + (elapsed > 0 ? BytesIn(static_cast<std::uint64_t>(elapsed), rate_) : 0);
  const std::uint64_t available = earned > taken_ ? earned - taken_ : 0;
  if (available <= Backlog()) return available;
  // Fallen behind: keep a backlog's worth and schedule afresh from here.
  origin_ = now;
  carried_ = Backlog();
  taken_ = 0;
  return carried_;
}

void Pacer::Take(std::uint64_t bytes) noexcept { taken_ += bytes; }

Pacer::Clock::time_point Pacer::WhenAvailable(std::uint64_t bytes) const noexcept {
  const std::uint64_t needed = taken_ + bytes;
  if (needed <= carried_) return origin_;
  return origin_ + std::chrono::nanoseconds{NanosFor(needed - carried_, rate_)};
}

}  // namespace quillon::board
