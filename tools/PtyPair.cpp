/*
 * Opens a pseudo-terminal pair and moves bytes through its master end under a time limit. The
 * constructor needs the master first: the slave's name comes from it, and the slave is opened only
 * after grantpt and unlockpt. WriteAll and ReadExactly each fix one deadline on entry, then
 * alternate WaitFor with a single write or read, so a transfer in many small pieces gets no extra
 * time. A descriptor of -1 means closed; CloseFd sets it, and both loops test for it before they
 * poll.
 */
#include "PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>

#include "ThrowErrno.h"

namespace quillon {

namespace {

constexpr std::size_t kSlaveNameSize = 128;

using Clock = std::chrono::steady_clock;

void CloseFd(int& fd) noexcept {
  if (fd >= 0) ::close(fd);  // nothing to do about a failed close of a test device
  fd = -1;
}

int MillisecondsLeft(Clock::time_point deadline) {
  // Rounds up: 0.4 ms left becomes 1, where truncation would give 0 and make WaitFor report the
  // deadline early.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return 0;
  return left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
}

// Waits for `events` on fd until the deadline, retrying EINTR; returns revents, 0 at the
// deadline, -1 on failure.
int WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    // The time left is computed anew on each pass, so a signal doesn't restart the wait. Past the
    // deadline this still polls once with 0 and finds what is already there.
    const int ready = ::poll(&entry, 1, MillisecondsLeft(deadline));
    if (ready > 0) return entry.revents;
    if (ready == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

}  // namespace

PtyPair::PtyPair() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) ThrowErrno("posix_openpt");
  try {
    if (fcntl(master_, F_SETFD, FD_CLOEXEC) != 0) ThrowErrno("fcntl(FD_CLOEXEC)");
    // Without O_NONBLOCK, a write larger than the room poll found could sleep past the deadline.
    if (fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) {
      ThrowErrno("fcntl(O_NONBLOCK)");
    }
    if (grantpt(master_) != 0) ThrowErrno("grantpt");
    if (unlockpt(master_) != 0) ThrowErrno("unlockpt");
    char name[kSlaveNameSize];
    const int nameError = ptsname_r(master_, name, sizeof name);
    if (nameError != 0) {
      // ptsname_r returns its error number, while ThrowErrno reads errno.
      errno = nameError;
      ThrowErrno("ptsname_r");
    }
    slaveName_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) ThrowErrno("open slave");
    termios raw{};
    if (tcgetattr(slave_, &raw) != 0) ThrowErrno("tcgetattr");
    cfmakeraw(&raw);
    if (tcsetattr(slave_, TCSANOW, &raw) != 0) ThrowErrno("tcsetattr");
  } catch (...) {
    // The destructor doesn't run when the constructor throws, so both descriptors are closed here;
    // one never opened is still -1 and is skipped.
    CloseFd(slave_);
    CloseFd(master_);
    throw;
  }
}

PtyPair::~PtyPair() {
  CloseFd(slave_);
  CloseFd(master_);
}

bool PtyPair::WriteAll(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) {
  std::size_t written = 0;
  return WriteAll(bytes, timeout, written);
}

bool PtyPair::WriteAll(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout,
                       std::size_t& written) {
  written = 0;
  const Clock::time_point deadline = Clock::now() + timeout;
  while (written < bytes.size()) {
    if (master_ < 0) return false;
    const int revents = WaitFor(master_, POLLOUT, deadline);
    if (revents <= 0) return false;
    const ssize_t sent = ::write(master_, bytes.data() + written, bytes.size() - written);
    if (sent > 0) {
      written += static_cast<std::size_t>(sent);
    } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> PtyPair::ReadExactly(std::size_t count,
                                               std::chrono::milliseconds timeout) {
  std::vector<std::uint8_t> bytes(count);
  std::size_t got = 0;
  const Clock::time_point deadline = Clock::now() + timeout;
  while (got < count && master_ >= 0) {
    const int revents = WaitFor(master_, POLLIN, deadline);
    if (revents <= 0) break;
    // A hang-up also makes revents positive, so it is the read that tells remaining data from the
    // end.
    const ssize_t n = ::read(master_, bytes.data() + got, count - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      break;  // EIO: no slave descriptor is open any more
    }
  }
  // Cuts the buffer to what came: with count 8 and 5 bytes received, the caller gets 5.
  bytes.resize(got);
  return bytes;
}

void PtyPair::CloseMaster() noexcept { CloseFd(master_); }

void PtyPair::ReleaseSlave() noexcept { CloseFd(slave_); }

}  // namespace quillon
