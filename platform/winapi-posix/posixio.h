// Inside the Win32-shaped layer: the descriptor level. Owns descriptors, and is the only place
// that retries EINTR and finishes partial transfers.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quillon::winapi_posix {

// Owns one file descriptor and closes it when destroyed.
class UniqueFd {
 public:
  UniqueFd() noexcept = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Close(); }

  int Get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }
  int Release() noexcept;
  // Closes the descriptor; returns 0, or the errno of close(), which has closed it anyway.
  int Close() noexcept;

 private:
  int fd_ = -1;
};

// A point on the monotonic clock after which a wait gives up; an unlimited one never passes.
class Deadline {
 public:
  static Deadline Never() noexcept { return Deadline(); }
  static Deadline After(std::uint64_t milliseconds) noexcept;
  static Deadline Earlier(const Deadline& a, const Deadline& b) noexcept;

  bool IsNever() const noexcept { return never_; }
  // Milliseconds left, rounded up, for poll(): -1 when unlimited, 0 once passed.
  int PollTimeoutMs() const noexcept;

 private:
  using Clock = std::chrono::steady_clock;
  Deadline() noexcept = default;
  explicit Deadline(Clock::time_point at) noexcept : never_(false), at_(at) {}

  bool never_ = true;
  Clock::time_point at_{};
};

// The calls below fail like the system calls they wrap: -1 with errno set.
int OpenRetry(const char* path, int flags, mode_t mode) noexcept;
ssize_t ReadRetry(int fd, void* buffer, std::size_t count) noexcept;
ssize_t WriteRetry(int fd, const void* buffer, std::size_t count) noexcept;

// Waits for `events` on fd until the deadline. Returns 1 with revents filled, 0 when the
// deadline passed first.
int PollUntil(int fd, short events, const Deadline& deadline, short& revents) noexcept;

// Reads until `count` bytes or end of file; `done` holds what arrived even on failure.
// Meant for descriptors that block (files and devices other than terminals).
int ReadFull(int fd, void* buffer, std::size_t count, std::size_t& done) noexcept;

// Writes all `count` bytes; `done` holds what went out even on failure.
int WriteFull(int fd, const void* buffer, std::size_t count, std::size_t& done) noexcept;

}  // namespace quillon::winapi_posix
