// The Linux side of FileFaults.h's read failure. A read part way through a file fails through the
// system call itself: suites that use ArmReadFailureAfter are linked with --wrap=read, so the
// read(2) the Win32-shaped layer calls comes here first.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "Win32Api.h"
#include "support/FileFaults.h"

namespace {

std::atomic<bool> armed{false};
dev_t armedDevice = 0;
ino_t armedInode = 0;
long long budget = 0;  // bytes still delivered before the failure

bool IsArmedFile(int fd) {
  struct stat st {};
  return armed && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == armedDevice &&
         st.st_ino == armedInode;
}

}  // namespace

extern "C" ssize_t __real_read(int fd, void* buffer, size_t count);
extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t count) {
  if (!IsArmedFile(fd)) return __real_read(fd, buffer, count);
  if (budget == 0) {
    errno = EIO;
    return -1;
  }
  const size_t asked = count < static_cast<size_t>(budget) ? count : static_cast<size_t>(budget);
  const ssize_t got = __real_read(fd, buffer, asked);
  if (got > 0) budget -= got;
  return got;
}

namespace quillon::test {

bool ArmReadFailureAfter(const std::string& path, long long bytes) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  armedDevice = st.st_dev;
  armedInode = st.st_ino;
  budget = bytes;
  armed = true;
  return true;
}

void DisarmReadFailure() { armed = false; }

unsigned long ArmedReadError() { return ERROR_IO_DEVICE; }

}  // namespace quillon::test
