#include "posixio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace quillon::winapi_posix {

namespace {

// Longer waits are treated as unlimited: they would overflow the clock and nobody waits 30 years.
constexpr std::uint64_t kLongestWaitMs = 1'000'000'000'000ull;

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

int UniqueFd::Release() noexcept {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int UniqueFd::Close() noexcept {
  if (fd_ < 0) return 0;
  // Not retried on EINTR: Linux has released the descriptor whatever close() returns.
  const int result = ::close(Release());
  return result == 0 ? 0 : errno;
}

Deadline Deadline::After(std::uint64_t milliseconds) noexcept {
  if (milliseconds > kLongestWaitMs) return Never();
  return Deadline(Clock::now() + std::chrono::milliseconds(milliseconds));
}

Deadline Deadline::Earlier(const Deadline& a, const Deadline& b) noexcept {
  if (a.never_) return b;
  if (b.never_) return a;
  return a.at_ <= b.at_ ? a : b;
}

int Deadline::PollTimeoutMs() const noexcept {
  if (never_) return -1;
  const auto left = at_ - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

int OpenRetry(const char* path, int flags, mode_t mode) noexcept {
  for (;;) {
    const int fd = ::open(path, flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

ssize_t ReadRetry(int fd, void* buffer, std::size_t count) noexcept {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, count);
    if (got >= 0 || errno != EINTR) return got;
  }
}

ssize_t WriteRetry(int fd, const void* buffer, std::size_t count) noexcept {
  for (;;) {
    const ssize_t sent = ::write(fd, buffer, count);
    if (sent >= 0 || errno != EINTR) return sent;
  }
}

int PollUntil(int fd, short events, const Deadline& deadline, short& revents) noexcept {
  pollfd entry{fd, events, 0};
  for (;;) {
    // The time left is worked out again after a signal, so EINTR does not stretch the wait.
    const int ready = ::poll(&entry, 1, deadline.PollTimeoutMs());
    if (ready >= 0) {
      revents = entry.revents;
      return ready;
    }
    if (errno != EINTR) return -1;
  }
}

int ReadFull(int fd, void* buffer, std::size_t count, std::size_t& done) noexcept {
  auto* bytes = static_cast<unsigned char*>(buffer);
  done = 0;
  while (done < count) {
    const ssize_t got = ReadRetry(fd, bytes + done, count - done);
    if (got < 0) return -1;
    if (got == 0) break;  // end of file
    done += static_cast<std::size_t>(got);
  }
  return 0;
}

int WriteFull(int fd, const void* buffer, std::size_t count, std::size_t& done) noexcept {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  done = 0;
  while (done < count) {
    const ssize_t sent = WriteRetry(fd, bytes + done, count - done);
    if (sent < 0) return -1;
    if (sent == 0) {  // a device that takes nothing would spin here for ever
      errno = EIO;
      return -1;
    }
    done += static_cast<std::size_t>(sent);
  }
  return 0;
}

}  // namespace quillon::winapi_posix
