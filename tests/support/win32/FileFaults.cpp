// The paths of FileFaults.h on this platform.
#include "support/FileFaults.h"

namespace quillon::test {

std::string FullDevicePath() { return "Z:\\dev\\full"; }

std::string FailingReadPath() { return "Z:\\proc\\self\\mem"; }

}  // namespace quillon::test
