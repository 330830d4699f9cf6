#include "serialio.h"

#include <poll.h>

#include <cerrno>
#include <cstdint>

#include "lasterror.h"
#include "posixio.h"

namespace quillon::winapi_posix {

namespace {

constexpr short kGoneEvents = POLLHUP | POLLERR;

// multiplier * count + constant, with both 0 meaning no total limit.
Deadline TotalDeadline(DWORD multiplier, DWORD constant, DWORD count) {
  if (multiplier == 0 && constant == 0) return Deadline::Never();
  return Deadline::After(std::uint64_t{multiplier} * count + constant);
}

// Waits until the deadline for input and reads what is there, at most `count` bytes.
// Returns the bytes read, 0 when the deadline passed with none, or -1 with errno set
// (EIO when the far end has gone).
ssize_t ReadSomeUntil(int fd, BYTE* buffer, DWORD count, const Deadline& deadline) {
  for (;;) {
    short revents = 0;
    const int ready = PollUntil(fd, POLLIN, deadline, revents);
    if (ready <= 0) return ready;
    if (revents & POLLNVAL) {
      errno = EBADF;
      return -1;
    }
    if (revents & POLLIN) {
      // A hang-up can come together with data still queued: the data is delivered first.
      const ssize_t got = ReadRetry(fd, buffer, count);
      if (got > 0) return got;
      // With VMIN = VTIME = 0 an empty read gives 0, not EAGAIN; only a hang-up makes it final.
      if (got < 0 && errno != EAGAIN) return -1;
    }
    if (revents & kGoneEvents) {
      errno = EIO;  // the same report as a read on a hung-up line
      return -1;
    }
  }
}

// Nothing but what is already queued, at once.
bool ReturnsAtOnce(const COMMTIMEOUTS& t) {
  return t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
         t.ReadTotalTimeoutConstant == 0;
}

// What is queued, or else the first byte to arrive within the constant.
bool WaitsForFirstByte(const COMMTIMEOUTS& t) {
  return t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
         t.ReadTotalTimeoutConstant != 0 && t.ReadTotalTimeoutConstant != MAXDWORD;
}

}  // namespace

BOOL ReadTerminal(int fd, BYTE* buffer, DWORD count, const COMMTIMEOUTS& timeouts, DWORD& done) {
  done = 0;
  Deadline total =
      TotalDeadline(timeouts.ReadTotalTimeoutMultiplier, timeouts.ReadTotalTimeoutConstant, count);
  if (ReturnsAtOnce(timeouts)) total = Deadline::After(0);
  if (WaitsForFirstByte(timeouts)) total = Deadline::After(timeouts.ReadTotalTimeoutConstant);
  const bool hasInterval =
      timeouts.ReadIntervalTimeout != 0 && timeouts.ReadIntervalTimeout != MAXDWORD;

  while (done < count) {
    Deadline wait = total;
    if (done > 0 && hasInterval) {
      wait = Deadline::Earlier(total, Deadline::After(timeouts.ReadIntervalTimeout));
    }
    if (done > 0 && WaitsForFirstByte(timeouts)) wait = Deadline::After(0);
    const ssize_t got = ReadSomeUntil(fd, buffer + done, count - done, wait);
    if (got == 0) break;  // a time-out: TRUE with what arrived
    if (got < 0) {
      // Bytes that made it before the hang-up are this call's result; the next read fails.
      if (done > 0 && errno == EIO) break;
      return FailWithErrno(errno);
    }
    done += static_cast<DWORD>(got);
  }
  return TRUE;
}

BOOL WriteTerminal(int fd, const BYTE* buffer, DWORD count, const COMMTIMEOUTS& timeouts,
                   DWORD& done) {
  done = 0;
  const Deadline total = TotalDeadline(timeouts.WriteTotalTimeoutMultiplier,
                                       timeouts.WriteTotalTimeoutConstant, count);
  while (done < count) {
    short revents = 0;
    const int ready = PollUntil(fd, POLLOUT, total, revents);
    if (ready < 0) return FailWithErrno(errno);
    if (ready == 0) break;  // the time-out: TRUE with the count that went out
    if (revents & POLLNVAL) return FailWithErrno(EBADF);
    if (revents & POLLOUT) {
      const ssize_t sent = WriteRetry(fd, buffer + done, count - done);
      if (sent > 0) {
        done += static_cast<DWORD>(sent);
        continue;
      }
      if (sent < 0 && errno != EAGAIN) return FailWithErrno(errno);
    }
    if (revents & kGoneEvents) return FailWithErrno(EIO);
  }
  return TRUE;
}

}  // namespace quillon::winapi_posix
