// The paths of FileFaults.h on this platform.
#include "support/FileFaults.h"

namespace quillon::test {

std::string FullDevicePath() { return "/dev/full"; }

std::string FailingReadPath() { return "/proc/self/mem"; }

}  // namespace quillon::test
