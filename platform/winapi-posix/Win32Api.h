// The Win32-shaped file and serial API that Quillon uses, written over POSIX and termios.
//
// Every call keeps the signature and the failure contract of the Windows call it stands in for:
// FALSE or INVALID_HANDLE_VALUE, with the reason available from GetLastError(). A HANDLE is an
// opaque value; the descriptor behind it stays inside this layer.
#pragma once

#include <cstdint>
#include <string>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LPDWORD = DWORD*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPCSTR = const char*;
using HANDLE = void*;
using HWND = void*;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// Access rights.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

// Share modes. 0 opens exclusively; any other mode lets other non-exclusive opens in.
constexpr DWORD FILE_SHARE_READ = 0x01;
constexpr DWORD FILE_SHARE_WRITE = 0x02;

// Creation dispositions.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// File attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Last-error values this layer reports.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_OPERATION_ABORTED = 995;
constexpr DWORD ERROR_IO_DEVICE = 1117;

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPOVERLAPPED = OVERLAPPED*;

DWORD GetLastError();
void SetLastError(DWORD error);
// Text for a last-error value, for diagnostics and test failure messages.
std::string LastErrorText(DWORD error);

// Attributes of a path: INVALID_FILE_ATTRIBUTES for a missing or empty path,
// FILE_ATTRIBUTE_DIRECTORY for a folder.
DWORD GetFileAttributesA(LPCSTR fileName);

// Opens a file or a serial device. Share mode 0 makes the open exclusive across processes and
// within this one. A name of the form COMn opens /dev/ttyS<n-1>.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// Synchronous read. On a file, 0 bytes with TRUE at the end. On a serial device, honours the
// time-outs set by SetCommTimeouts; a device whose far end has gone fails.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped);

// Synchronous write; on a serial device returns at the total write time-out with the count written.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped);

// Writes what the system holds of the file through to its device (fdatasync). A handle whose
// device keeps nothing to flush (a terminal, /dev/null) succeeds, as Windows reports for it.
BOOL FlushFileBuffers(HANDLE file);

BOOL CloseHandle(HANDLE object);

// ---- Moving and removing files ----

// MoveFileExA flags.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x01;

// Renames a file within its file system. Without MOVEFILE_REPLACE_EXISTING an existing new
// name fails (ERROR_ALREADY_EXISTS); with it, a file of that name is replaced at once, as
// rename(2) does, but a folder or a read-only file is not (ERROR_ACCESS_DENIED), as on Windows.
BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);

// Removes a file; a folder is refused (ERROR_ACCESS_DENIED), as on Windows.
BOOL DeleteFileA(LPCSTR fileName);

// GetFileType results.
constexpr DWORD FILE_TYPE_UNKNOWN = 0;
constexpr DWORD FILE_TYPE_DISK = 1;  // a file on a disk
constexpr DWORD FILE_TYPE_CHAR = 2;  // a character device: a terminal, /dev/null, /dev/full
constexpr DWORD FILE_TYPE_PIPE = 3;

// What an open handle stands for; FILE_TYPE_UNKNOWN with a last error for a bad handle.
DWORD GetFileType(HANDLE file);
