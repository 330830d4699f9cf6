// Renaming, removing and telling the type of files.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "Win32Api.h"
#include "handles.h"
#include "lasterror.h"

using quillon::winapi_posix::Fail;
using quillon::winapi_posix::FailWithErrno;

// Windows moves over neither a folder nor a read-only file; rename(2) would do both, so they are
// refused first. Without MOVEFILE_REPLACE_EXISTING an existing target fails as on Windows.
BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
  if (existingFileName == nullptr || newFileName == nullptr || existingFileName[0] == '\0' ||
      newFileName[0] == '\0') {
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  struct stat target {};
  if (lstat(newFileName, &target) == 0) {
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) return Fail(ERROR_ALREADY_EXISTS);
    // Read-only as GetFileAttributesA tells it: no write bit at all (root passes access(2)).
    const bool readOnly = (target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (S_ISDIR(target.st_mode) || readOnly) {
      return Fail(ERROR_ACCESS_DENIED);
    }
  }
  return std::rename(existingFileName, newFileName) == 0 ? TRUE : FailWithErrno(errno);
}

// unlink(2) refuses a folder with EISDIR (EPERM on some systems): access denied either way.
BOOL DeleteFileA(LPCSTR fileName) {
  if (fileName == nullptr || fileName[0] == '\0') return Fail(ERROR_PATH_NOT_FOUND);
  return unlink(fileName) == 0 ? TRUE : FailWithErrno(errno);
}

// fstat's kind of file: a regular file is on a disk, a device is a character device.
DWORD GetFileType(HANDLE file) {
  quillon::winapi_posix::HandleObject* object = quillon::winapi_posix::FindHandle(file);
  if (object == nullptr) return FILE_TYPE_UNKNOWN;
  struct stat st {};
  if (fstat(object->fd.Get(), &st) != 0) {
    FailWithErrno(errno);
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(ERROR_SUCCESS);
  if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}
