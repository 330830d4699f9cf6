// The Windows side of FileFaults.h's read failure, for the suites run under Wine. A read part
// way through a file fails at the program's call of ReadFile: suites that use ArmReadFailureAfter
// are linked with --wrap=__imp_ReadFile, so the import slot the program's code calls through holds
// FaultyReadFile, which passes every other read to the real one.
#include <windows.h>

#include <atomic>

#include "support/FileFaults.h"

namespace {

std::atomic<bool> armed{false};
BY_HANDLE_FILE_INFORMATION armedFile{};
long long budget = 0;  // bytes still delivered before the failure
constexpr DWORD kFailingDiskError = ERROR_IO_DEVICE;

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool IsArmedFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return armed && GetFileInformationByHandle(file, &info) && SameFile(info, armedFile);
}

}  // namespace

extern "C" decltype(&ReadFile) __real___imp_ReadFile;

static BOOL WINAPI FaultyReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got,
                                  LPOVERLAPPED overlapped) {
  if (!IsArmedFile(file)) return __real___imp_ReadFile(file, buffer, count, got, overlapped);
  if (got != nullptr) *got = 0;
  if (budget == 0) {
    SetLastError(kFailingDiskError);
    return FALSE;
  }
  const DWORD asked = count < budget ? count : static_cast<DWORD>(budget);
  const BOOL ok = __real___imp_ReadFile(file, buffer, asked, got, overlapped);
  if (ok && got != nullptr) budget -= *got;
  return ok;
}

extern "C" {
decltype(&ReadFile) __wrap___imp_ReadFile = &FaultyReadFile;
}

namespace quillon::test {

bool ArmReadFailureAfter(const std::string& path, long long bytes) {
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, &armedFile) != 0;
  CloseHandle(file);
  if (!known) return false;
  budget = bytes;
  armed = true;
  return true;
}

void DisarmReadFailure() { armed = false; }

unsigned long ArmedReadError() { return kFailingDiskError; }

}  // namespace quillon::test
