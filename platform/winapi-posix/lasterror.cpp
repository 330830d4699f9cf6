#include "lasterror.h"

#include <cerrno>
#include <string>

namespace {

// Per thread, as on Windows.
thread_local DWORD lastError = ERROR_SUCCESS;

struct ErrorName {
  DWORD code;
  const char* name;
  const char* meaning;
};

constexpr ErrorName kErrorNames[] = {
    {ERROR_SUCCESS, "ERROR_SUCCESS", "no error"},
    {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND", "the file or device does not exist"},
    {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND", "the path does not lead to a file"},
    {ERROR_TOO_MANY_OPEN_FILES, "ERROR_TOO_MANY_OPEN_FILES", "no descriptor left to open with"},
    {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED", "access refused or the device is in use"},
    {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE", "the handle is not open"},
    {ERROR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY", "out of memory"},
    {ERROR_GEN_FAILURE, "ERROR_GEN_FAILURE", "the system call failed for another reason"},
    {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION", "another open holds the file"},
    {ERROR_HANDLE_EOF, "ERROR_HANDLE_EOF", "end of file"},
    {ERROR_NOT_SUPPORTED, "ERROR_NOT_SUPPORTED", "the handle does not support the request"},
    {ERROR_FILE_EXISTS, "ERROR_FILE_EXISTS", "the file already exists"},
    {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER", "a parameter is not acceptable"},
    {ERROR_DISK_FULL, "ERROR_DISK_FULL", "no space left on the device"},
    {ERROR_INVALID_NAME, "ERROR_INVALID_NAME", "the name is not acceptable"},
    {ERROR_ALREADY_EXISTS, "ERROR_ALREADY_EXISTS", "the file existed before"},
    {ERROR_OPERATION_ABORTED, "ERROR_OPERATION_ABORTED", "the operation was cancelled"},
    {ERROR_IO_DEVICE, "ERROR_IO_DEVICE", "the device has failed or gone away"},
};

}  // namespace

// The calling thread's last error, as on Windows: a thread-local value.
DWORD GetLastError() { return lastError; }

// Sets the calling thread's last error.
void SetLastError(DWORD error) { lastError = error; }

// "2 ERROR_FILE_NOT_FOUND: ..." in our own words, for messages; Windows would use FormatMessage.
std::string LastErrorText(DWORD error) {
  for (const ErrorName& entry : kErrorNames) {
    if (entry.code == error) {
      return std::to_string(error) + " " + entry.name + ": " + entry.meaning;
    }
  }
  return std::to_string(error) + ": unknown error";
}

namespace quillon::winapi_posix {

DWORD LastErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
    case ENXIO:  // a device node without a device behind it, like a missing COM port
    case ENODEV:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG:
      return ERROR_INVALID_NAME;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:  // Windows refuses to open a folder as a file
    case EBADF:   // the table catches stale handles; this is a read on a write-only handle
    case EBUSY:   // TIOCEXCL refused the open: Windows reports a port in use as access denied
      return ERROR_ACCESS_DENIED;
    case EWOULDBLOCK:  // the only call that gets here with it is the non-blocking flock
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EIO:  // also what a terminal whose far end has hung up reports
      return ERROR_IO_DEVICE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOTTY:
    case EOPNOTSUPP:
    case ENOSYS:
      return ERROR_NOT_SUPPORTED;
    default:
      return ERROR_GEN_FAILURE;
  }
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL FailWithErrno(int err) { return Fail(LastErrorFromErrno(err)); }

}  // namespace quillon::winapi_posix
