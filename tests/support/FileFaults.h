// Files that fail as a disk or a device fails, for the operations' failure paths: one
// implementation per platform (posix/, win32/), chosen in CMake.
#pragma once

#include <string>

namespace quillon::test {

// A device that takes no byte written to it: every write fails as a full disk does
// (ERROR_DISK_FULL). /dev/full; under Wine the same device through its drive Z:.
std::string FullDevicePath();

// A device that never ends: every read gives bytes (/dev/zero; under Wine through Z:).
std::string EndlessDevicePath();

// A file that opens for reading and whose first read fails: the process's own memory, read
// from address 0, which is never mapped (EIO). FailingReadError is the last error that read
// leaves: ERROR_IO_DEVICE on Linux, ERROR_NOT_READY under Wine, which maps EIO to it.
std::string FailingReadPath();
unsigned long FailingReadError();

// From now on, reads of the regular file at path deliver its first `bytes` bytes, then fail as
// a failing disk does; other files read as ever. Returns false where the platform's suite has no
// way to make a read fail part way (the test is then skipped). Disarm ends it.
bool ArmReadFailureAfter(const std::string& path, long long bytes);
void DisarmReadFailure();

// The last error a read failed by ArmReadFailureAfter leaves.
unsigned long ArmedReadError();

}  // namespace quillon::test
