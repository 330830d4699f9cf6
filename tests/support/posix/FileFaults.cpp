// The paths of FileFaults.h on this platform.
#include "support/FileFaults.h"

#include "Win32Api.h"

namespace quillon::test {

std::string FullDevicePath() { return "/dev/full"; }

std::string EndlessDevicePath() { return "/dev/zero"; }

std::string FailingReadPath() { return "/proc/self/mem"; }

unsigned long FailingReadError() { return ERROR_IO_DEVICE; }

}  // namespace quillon::test
