// The paths of FileFaults.h on this platform.
#include "support/FileFaults.h"

#include <windows.h>

namespace quillon::test {

std::string FullDevicePath() { return "Z:\\dev\\full"; }

std::string EndlessDevicePath() { return "Z:\\dev\\zero"; }

std::string FailingReadPath() { return "Z:\\proc\\self\\mem"; }

unsigned long FailingReadError() { return ERROR_NOT_READY; }

}  // namespace quillon::test
