// The file calls: opening files and ports, reading, writing, closing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "Win32Api.h"
#include "handles.h"
#include "lasterror.h"
#include "portname.h"
#include "serialio.h"

using quillon::winapi_posix::Fail;
using quillon::winapi_posix::FailWithErrno;
using quillon::winapi_posix::FindHandle;
using quillon::winapi_posix::HandleObject;
using quillon::winapi_posix::UniqueFd;

namespace {

// Narrowed by the umask, as for any new file.
constexpr mode_t kNewFileMode = 0666;
// O_NONBLOCK: neither a fifo nor a terminal waiting for its carrier can block the open.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

HANDLE FailOpen(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

HANDLE FailOpenWithErrno(int err) {
  FailWithErrno(err);
  return INVALID_HANDLE_VALUE;
}

// No access at all opens for reading: Linux has no lockable descriptor without access.
int AccessFlags(DWORD desiredAccess) {
  const bool read = (desiredAccess & GENERIC_READ) != 0;
  const bool write = (desiredAccess & GENERIC_WRITE) != 0;
  if (read && write) return O_RDWR;
  return write ? O_WRONLY : O_RDONLY;
}

bool IsFifoOrSocket(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

// Windows cannot open a folder without backup semantics, and has no fifos or sockets.
bool RefusedType(mode_t mode) { return S_ISDIR(mode) || IsFifoOrSocket(mode); }

struct OpenedFile {
  UniqueFd fd;
  bool existed = false;
};

// Opens without truncating; the caller truncates once it holds the lock. ENXIO on open is a
// fifo without a reader or a socket, refused like any fifo, or a device node with no device.
std::optional<OpenedFile> OpenPath(const std::string& path, int flags, DWORD disposition) {
  const auto open = [&](int extra) {
    return quillon::winapi_posix::OpenRetry(path.c_str(), flags | extra, kNewFileMode);
  };
  OpenedFile opened;
  int fd = -1;
  switch (disposition) {
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
      fd = open(0);
      opened.existed = true;
      break;
    case CREATE_NEW:
      fd = open(O_CREAT | O_EXCL);
      break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
      // Existing first, then new; one more look at existing covers a file created in between.
      fd = open(0);
      opened.existed = fd >= 0;
      if (fd < 0 && errno == ENOENT) fd = open(O_CREAT | O_EXCL);
      if (fd < 0 && errno == EEXIST) {
        fd = open(0);
        opened.existed = true;
      }
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return std::nullopt;
  }
  if (fd < 0) {
    struct stat st {};
    if (errno == ENXIO && stat(path.c_str(), &st) == 0 && IsFifoOrSocket(st.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
    } else {
      FailWithErrno(errno);
    }
    return std::nullopt;
  }
  opened.fd = UniqueFd(fd);
  return opened;
}

// Share mode 0 takes an exclusive flock on the open file description, any other share mode a
// shared one, so opens exclude each other across processes and within this one. A terminal is
// always taken exclusively, as Windows opens every COM port. Other devices (/dev/null) are not
// locked: their one inode is shared by everybody on the machine.
bool LockOpenFile(int fd, bool exclusive, bool terminal) {
  if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
  if (errno == EWOULDBLOCK) {
    // Windows reports a port in use as access denied, a file in use as a sharing violation.
    SetLastError(terminal ? ERROR_ACCESS_DENIED : ERROR_SHARING_VIOLATION);
  } else {
    FailWithErrno(errno);
  }
  return false;
}

// Makes the opened file this open's own: refuses types Windows cannot open, locks, truncates
// for CREATE_ALWAYS and TRUNCATE_EXISTING, and makes non-terminals blocking. Sets the last
// error on failure.
bool Claim(int fd, bool terminal, DWORD shareMode, DWORD disposition) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return FailWithErrno(errno);
  if (RefusedType(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  const bool locks = S_ISREG(st.st_mode) || terminal;
  if (locks && !LockOpenFile(fd, shareMode == 0 || terminal, terminal)) return false;
  const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  if (truncates && S_ISREG(st.st_mode) && st.st_size != 0 && ftruncate(fd, 0) != 0) {
    return FailWithErrno(errno);
  }
  // Terminals stay non-blocking for the timed reads and writes; anything else reads and writes
  // synchronously, like a Windows file.
  if (!terminal && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    return FailWithErrno(errno);
  }
  return true;
}

// Enters the descriptor in the handle table; a terminal is then made exclusive with TIOCEXCL,
// which also stops opens that skip flock (root passes TIOCEXCL by, so for root the flock is
// what holds; both are needed).
HANDLE Register(UniqueFd fd, bool terminal) {
  const int raw = fd.Get();
  auto object = std::make_unique<HandleObject>();
  object->fd = std::move(fd);
  object->isTerminal = terminal;
  const HANDLE handle = quillon::winapi_posix::AddHandle(std::move(object));
  if (handle == INVALID_HANDLE_VALUE || !terminal || ioctl(raw, TIOCEXCL) == 0) return handle;
  const int err = errno;
  quillon::winapi_posix::TakeHandle(handle);  // closes the descriptor
  return FailOpenWithErrno(err);
}

}  // namespace

// A missing or empty path is INVALID_FILE_ATTRIBUTES; a folder is a directory; a file with no
// write permission bit is read-only, as the read-only attribute belongs to the file on Windows.
DWORD GetFileAttributesA(LPCSTR fileName) {
  if (fileName == nullptr || fileName[0] == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat st {};
  if (stat(fileName, &st) != 0) {
    FailWithErrno(errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return FILE_ATTRIBUTE_READONLY;
  return FILE_ATTRIBUTE_NORMAL;
}

// Opens a file, or the device behind a COMn name, with Windows' sharing rules (LockOpenFile);
// CREATE_ALWAYS truncates only once the lock is held, so a refused create leaves the file whole.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES /*securityAttributes*/, DWORD creationDisposition,
                   DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  if (fileName == nullptr || fileName[0] == '\0') return FailOpen(ERROR_PATH_NOT_FOUND);
  if (creationDisposition == TRUNCATE_EXISTING && !(desiredAccess & GENERIC_WRITE)) {
    return FailOpen(ERROR_INVALID_PARAMETER);
  }
  const std::string path = quillon::winapi_posix::PortDevicePath(fileName);
  std::optional<OpenedFile> opened =
      OpenPath(path, AccessFlags(desiredAccess) | kOpenFlags, creationDisposition);
  if (!opened) return INVALID_HANDLE_VALUE;
  const bool terminal = isatty(opened->fd.Get()) == 1;
  if (!Claim(opened->fd.Get(), terminal, shareMode, creationDisposition)) {
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE handle = Register(std::move(opened->fd), terminal);
  if (handle == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  const bool reportsExisting = opened->existed && (creationDisposition == CREATE_ALWAYS ||
                                                   creationDisposition == OPEN_ALWAYS);
  SetLastError(reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Synchronous read. A file gives what it has, 0 bytes with TRUE at its end; a terminal waits
// as its COMMTIMEOUTS say. No overlapped I/O: nothing here opens with FILE_FLAG_OVERLAPPED.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped) {
  if (bytesRead != nullptr) *bytesRead = 0;
  HandleObject* object = FindHandle(file);
  if (object == nullptr) return FALSE;
  if (overlapped != nullptr || bytesRead == nullptr || (buffer == nullptr && bytesToRead != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  auto* bytes = static_cast<BYTE*>(buffer);
  if (object->isTerminal) {
    return quillon::winapi_posix::ReadTerminal(object->fd.Get(), bytes, bytesToRead,
                                               object->timeouts, *bytesRead);
  }
  std::size_t done = 0;
  const int result = quillon::winapi_posix::ReadFull(object->fd.Get(), bytes, bytesToRead, done);
  *bytesRead = static_cast<DWORD>(done);
  return result == 0 ? TRUE : FailWithErrno(errno);
}

// Synchronous write of every byte to a file; a terminal stops at its total write time-out.
// The count reports what went out, also when the write fails part way.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped) {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  HandleObject* object = FindHandle(file);
  if (object == nullptr) return FALSE;
  if (overlapped != nullptr || bytesWritten == nullptr ||
      (buffer == nullptr && bytesToWrite != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const auto* bytes = static_cast<const BYTE*>(buffer);
  if (object->isTerminal) {
    return quillon::winapi_posix::WriteTerminal(object->fd.Get(), bytes, bytesToWrite,
                                                object->timeouts, *bytesWritten);
  }
  std::size_t done = 0;
  const int result = quillon::winapi_posix::WriteFull(object->fd.Get(), bytes, bytesToWrite, done);
  *bytesWritten = static_cast<DWORD>(done);
  return result == 0 ? TRUE : FailWithErrno(errno);
}

// fdatasync: the data and the size that reading it back needs. EINVAL and EROFS name a device
// that buffers nothing of its own, which Windows reports as a success.
BOOL FlushFileBuffers(HANDLE file) {
  HandleObject* object = FindHandle(file);
  if (object == nullptr) return FALSE;
  if (object->isTerminal) return TRUE;
  for (;;) {
    if (fdatasync(object->fd.Get()) == 0) return TRUE;
    if (errno == EINVAL || errno == EROFS) return TRUE;
    if (errno != EINTR) return FailWithErrno(errno);
  }
}

// Closes the handle; its value is then invalid (ERROR_INVALID_HANDLE) until reused. A terminal
// gets TIOCNXCL first, because the device outlives this descriptor when others hold it.
BOOL CloseHandle(HANDLE object) {
  std::unique_ptr<HandleObject> closing = quillon::winapi_posix::TakeHandle(object);
  if (!closing) return FALSE;
  // Result ignored on purpose: a hung-up line refuses every ioctl, and the close must go on.
  if (closing->isTerminal) ioctl(closing->fd.Get(), TIOCNXCL);
  const int err = closing->fd.Close();
  return err == 0 ? TRUE : FailWithErrno(err);
}
