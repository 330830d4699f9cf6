// The file calls of the Win32-shaped layer: attributes, opening with sharing rules, reading,
// writing, closing, and the COMn name mapping.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Win32Api.h"
#include "portname.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using quillon::test::ExitCodeOfChild;

// An open that blocks would hang the suite; the alarm ends it as a failure instead.
constexpr unsigned kBlockedOpenAlarmSeconds = 5;

// Closes the handle it holds when it goes out of scope.
class ScopedHandle {
 public:
  // Takes ownership of the handle. A failed open may be passed in as it is: INVALID_HANDLE_VALUE
  // counts as not open, so the test can check IsOpen() and the destructor leaves it alone.
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  // A copy would close the same handle a second time, so the class can be neither copied nor
  // assigned.
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ~ScopedHandle() {
    if (IsOpen()) CloseHandle(handle_);
  }
  HANDLE Get() const { return handle_; }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  // The member is set to INVALID_HANDLE_VALUE before CloseHandle runs, so the destructor does not
  // close the handle again, whatever CloseHandle returns.
  BOOL Close() { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)); }

 private:
  HANDLE handle_;
};

HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileA(path.c_str(), access, share, nullptr, disposition, 0, nullptr);
}

// ERROR_SUCCESS if `path` opens (it is closed again at once), or the last error of the failure.
DWORD OpenError(const std::string& path, DWORD access = GENERIC_READ, DWORD share = 0,
                DWORD disposition = OPEN_EXISTING) {
  const HANDLE handle = Open(path, access, share, disposition);
  // The last error is read at once, before another call can replace it.
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  // Closing here keeps the probe from holding the file, which would turn the next open in the same
  // test into a sharing violation.
  CloseHandle(handle);
  return ERROR_SUCCESS;
}

// OpenError in another process. The last-error values concerned all fit an exit code.
int OpenErrorInChild(const std::string& path) {
  // The value the lambda returns becomes the exit code of the child. The defaults of OpenError
  // apply: reading, share mode 0, existing files only.
  return ExitCodeOfChild([&] { return static_cast<int>(OpenError(path)); });
}

// GoogleTest builds a new fixture object for each test, so each test has its own dir_ and file
// names need to be unique only within one test.
class FileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return dir_.File(name); }
  std::string MakeFile(const std::string& name, const std::string& content) const {
    return dir_.Write(name, content);
  }
  // A file that cannot be read yields a marker text, so the comparison in the test fails with a
  // readable message.
  static std::string Content(const std::string& path) {
    return quillon::test::ReadWholeFile(path).value_or("<unreadable>");
  }

 private:
  quillon::test::TempDir dir_;
};

// --- GetFileAttributesA -------------------------------------------------------------------

TEST_F(FileTest, AttributesOfPaths) {
  const std::string file = MakeFile("plain.txt", "x");
  const std::string readOnly = MakeFile("locked.txt", "x");
  // Mode 0444 has no write bit for anyone, which is what the last row expects to see reported as
  // FILE_ATTRIBUTE_READONLY.
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0) << std::strerror(errno);
  fs::create_directory(PathOf("folder"));

  struct Row {
    std::string path;
    DWORD attributes;
    DWORD error;  // checked when attributes is INVALID_FILE_ATTRIBUTES
  };
  // The two errors are kept apart: a name missing from an existing folder is ERROR_FILE_NOT_FOUND,
  // while an empty name or a path that runs through a regular file is ERROR_PATH_NOT_FOUND.
  const std::vector<Row> rows = {
      {PathOf("missing.txt"), INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
      {"", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
      {file + "/below-a-file", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
      {PathOf("folder"), FILE_ATTRIBUTE_DIRECTORY, ERROR_SUCCESS},
      {file, FILE_ATTRIBUTE_NORMAL, ERROR_SUCCESS},
      {readOnly, FILE_ATTRIBUTE_READONLY, ERROR_SUCCESS},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("path \"" + row.path + "\"");
    // Clears what the previous row left. Rows two and three both expect ERROR_PATH_NOT_FOUND, so
    // without this the third could pass on the value set by the second.
    SetLastError(ERROR_SUCCESS);
    const DWORD attributes = GetFileAttributesA(row.path.c_str());
    EXPECT_EQ(attributes, row.attributes) << LastErrorText(GetLastError());
    // The last error is compared only after an expected failure; the ERROR_SUCCESS in the other
    // rows is a filler.
    if (row.attributes == INVALID_FILE_ATTRIBUTES) {
      EXPECT_EQ(GetLastError(), row.error) << LastErrorText(GetLastError());
    }
  }
}

// --- Sharing ------------------------------------------------------------------------------

TEST_F(FileTest, ShareModeZeroExcludesOtherOpensUntilClosed) {
  const std::string path = MakeFile("held.bin", "content");
  ScopedHandle held(Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING));
  ASSERT_TRUE(held.IsOpen()) << LastErrorText(GetLastError());

  // The rule must hold between two handles of one process as well. Classic fcntl record locks
  // belong to the process and would not notice this second open.
  EXPECT_EQ(OpenError(path), ERROR_SHARING_VIOLATION) << "second open in this process";
  EXPECT_EQ(OpenErrorInChild(path), static_cast<int>(ERROR_SHARING_VIOLATION))
      << "open from another process";

  ASSERT_TRUE(held.Close()) << LastErrorText(GetLastError());
  // OpenError closes what it opened, so the file is free again for the child on the next line. The
  // second call, in the message, runs only if the expectation fails.
  EXPECT_EQ(OpenError(path), ERROR_SUCCESS) << LastErrorText(OpenError(path));
  EXPECT_EQ(OpenErrorInChild(path), static_cast<int>(ERROR_SUCCESS));
}

// Both opens ask only for reading, so the share modes alone decide. The second open succeeds only
// when both sides share reading; a zero on either side, first or second, is enough to refuse it.
TEST_F(FileTest, ShareModesCombineLikeWindows) {
  struct Row {
    DWORD first;
    DWORD second;
    DWORD error;
  };
  constexpr DWORD kShareBoth = FILE_SHARE_READ | FILE_SHARE_WRITE;
  const std::vector<Row> rows = {
      {0, 0, ERROR_SHARING_VIOLATION},
      {0, FILE_SHARE_READ, ERROR_SHARING_VIOLATION},
      {FILE_SHARE_READ, 0, ERROR_SHARING_VIOLATION},
      {FILE_SHARE_READ, FILE_SHARE_READ, ERROR_SUCCESS},
      {kShareBoth, kShareBoth, ERROR_SUCCESS},
  };
  const std::string path = MakeFile("shared.bin", "content");
  for (const Row& row : rows) {
    SCOPED_TRACE("share modes " + std::to_string(row.first) + " then " +
                 std::to_string(row.second));
    // Declared inside the loop so that it closes at the end of the row. If it stayed open, the
    // share mode of one row would decide the result of the next.
    ScopedHandle first(Open(path, GENERIC_READ, row.first, OPEN_EXISTING));
    ASSERT_TRUE(first.IsOpen()) << LastErrorText(GetLastError());
    const DWORD error = OpenError(path, GENERIC_READ, row.second);
    EXPECT_EQ(error, row.error) << LastErrorText(error);
  }
}

TEST_F(FileTest, CreateAlwaysOfHeldFileFailsAndKeepsContent) {
  const std::string path = MakeFile("precious.bin", "precious content");
  ScopedHandle held(Open(path, GENERIC_READ, 0, OPEN_EXISTING));
  ASSERT_TRUE(held.IsOpen()) << LastErrorText(GetLastError());

  // CREATE_ALWAYS empties an existing file, so the sharing check has to come before the
  // truncation. Truncating as part of the open would lose the content even though the call then
  // reports a violation.
  const DWORD error = OpenError(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  EXPECT_EQ(error, ERROR_SHARING_VIOLATION) << LastErrorText(error);
  EXPECT_EQ(Content(path), "precious content");
}

TEST_F(FileTest, CreateAlwaysTruncatesAnExistingFileAndSaysSo) {
  struct Row {
    bool exists;
    DWORD lastError;
  };
  for (const Row& row : {Row{true, ERROR_ALREADY_EXISTS}, Row{false, ERROR_SUCCESS}}) {
    SCOPED_TRACE(row.exists ? "existing file" : "new file");
    const std::string path = PathOf(row.exists ? "old.bin" : "new.bin");
    if (row.exists) MakeFile("old.bin", "old content that must go");
    // A value neither row expects. The new-file row wants ERROR_SUCCESS, so a successful open has
    // to set the last error itself; leaving the old value in place would show up as
    // ERROR_GEN_FAILURE.
    SetLastError(ERROR_GEN_FAILURE);
    ScopedHandle created(Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS));
    ASSERT_TRUE(created.IsOpen()) << LastErrorText(GetLastError());
    // ERROR_ALREADY_EXISTS accompanies a valid handle here: it tells the caller that an old file
    // was replaced and is no failure.
    EXPECT_EQ(GetLastError(), row.lastError) << LastErrorText(GetLastError());
    EXPECT_EQ(Content(path), "");
  }
}

// --- Reading and writing ------------------------------------------------------------------

TEST_F(FileTest, ReadsOneByteAtATimeThenZeroBytesAtEnd) {
  const std::string path = PathOf("two.bin");
  {
    // The inner scope closes the writer before the reader opens. With share mode 0 on both, the
    // later open would otherwise be refused.
    ScopedHandle out(Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS));
    ASSERT_TRUE(out.IsOpen()) << LastErrorText(GetLastError());
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(out.Get(), "AB", 2, &written, nullptr)) << LastErrorText(GetLastError());
    EXPECT_EQ(written, 2u);
  }
  ScopedHandle in(Open(path, GENERIC_READ, 0, OPEN_EXISTING));
  ASSERT_TRUE(in.IsOpen()) << LastErrorText(GetLastError());
  std::string seen;
  for (int i = 0; i < 2; ++i) {
    char byte = 0;
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(in.Get(), &byte, 1, &read, nullptr)) << LastErrorText(GetLastError());
    ASSERT_EQ(read, 1u);
    seen += byte;
  }
  EXPECT_EQ(seen, "AB");
  for (int i = 0; i < 2; ++i) {  // the end stays the end
    char byte = 0;
    // The 99 shows that the call stores the count itself. End of file is a successful read of zero
    // bytes, not an error, and asking again gives the same answer.
    DWORD read = 99;
    EXPECT_TRUE(ReadFile(in.Get(), &byte, 1, &read, nullptr)) << LastErrorText(GetLastError());
    EXPECT_EQ(read, 0u);
  }
}

TEST_F(FileTest, WritesAndReadsALargeBlockWhole) {
  // This is 3145745 bytes; the odd 17 leaves a partial piece at the end of a transfer done in
  // power-of-two blocks.
  constexpr std::size_t kSize = 3 * 1024 * 1024 + 17;
  std::vector<std::uint8_t> block(kSize);
  // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256 is
  // 1792 + 1, stored as 1. Bytes 65536 apart differ by 5 or 6, so a 64 KiB piece that is repeated
  // or misplaced is noticed.
  for (std::size_t i = 0; i < kSize; ++i) block[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  const std::string path = PathOf("large.bin");
  {
    ScopedHandle out(Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS));
    ASSERT_TRUE(out.IsOpen()) << LastErrorText(GetLastError());
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(out.Get(), block.data(), kSize, &written, nullptr))
        << LastErrorText(GetLastError());
    EXPECT_EQ(written, kSize);
  }
  ScopedHandle in(Open(path, GENERIC_READ, 0, OPEN_EXISTING));
  ASSERT_TRUE(in.IsOpen()) << LastErrorText(GetLastError());
  // The buffer is 100 bytes longer than the file, so the read runs into the end. It must still
  // succeed and report 3145745, the bytes present, and not the size asked for.
  std::vector<std::uint8_t> back(kSize + 100);
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(in.Get(), back.data(), back.size(), &read, nullptr))
      << LastErrorText(GetLastError());
  ASSERT_EQ(read, kSize);
  // Cuts off the unused 100 bytes; vectors of different length never compare equal.
  back.resize(read);
  EXPECT_TRUE(back == block);
}

TEST_F(FileTest, TransferAgainstTheOpenedAccessIsDenied) {
  const std::string path = MakeFile("access.bin", "data");
  char byte = 0;
  DWORD count = 99;
  {
    ScopedHandle writeOnly(Open(path, GENERIC_WRITE, 0, OPEN_EXISTING));
    ASSERT_TRUE(writeOnly.IsOpen()) << LastErrorText(GetLastError());
    EXPECT_FALSE(ReadFile(writeOnly.Get(), &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << LastErrorText(GetLastError());
    // A refused transfer must also set the count to zero, so a caller that looks only at the count
    // does not take the old 99 for data.
    EXPECT_EQ(count, 0u);
  }
  ScopedHandle readOnly(Open(path, GENERIC_READ, 0, OPEN_EXISTING));
  ASSERT_TRUE(readOnly.IsOpen()) << LastErrorText(GetLastError());
  // Set again because the refused read has left zero in it, which would satisfy the check below
  // without the write touching it.
  count = 99;
  EXPECT_FALSE(WriteFile(readOnly.Get(), "z", 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << LastErrorText(GetLastError());
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Content(path), "data");
}

TEST_F(FileTest, CallsOnHandlesThatAreNotOpenFail) {
  // Kept as a plain HANDLE because the test needs the value after the close. Nothing is opened
  // between that close and the loop, so the value cannot have been issued again.
  const HANDLE closed = Open(MakeFile("closed.bin", "x"), GENERIC_READ, 0, OPEN_EXISTING);
  ASSERT_NE(closed, INVALID_HANDLE_VALUE) << LastErrorText(GetLastError());
  ASSERT_TRUE(CloseHandle(closed)) << LastErrorText(GetLastError());

  struct Row {
    const char* what;
    HANDLE handle;
  };
  // The last two values fail for different reasons: 0x40000 is 4 * 65536 and has the right form
  // but belongs to no open handle, while 6 leaves a remainder of 2 and must not be rounded to a
  // neighbouring handle.
  const std::vector<Row> rows = {
      {"closed handle", closed},
      {"INVALID_HANDLE_VALUE", INVALID_HANDLE_VALUE},
      {"null handle", nullptr},
      {"never issued", reinterpret_cast<HANDLE>(std::uintptr_t{0x40000})},
      {"not a multiple of 4", reinterpret_cast<HANDLE>(std::uintptr_t{6})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    char byte = 0;
    DWORD count = 99;
    EXPECT_FALSE(ReadFile(row.handle, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << LastErrorText(GetLastError());
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(WriteFile(row.handle, "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << LastErrorText(GetLastError());
    EXPECT_FALSE(CloseHandle(row.handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << LastErrorText(GetLastError());
  }
}

// --- What CreateFileA refuses -------------------------------------------------------------

TEST_F(FileTest, RefusesWhatWindowsCannotOpenWithoutBlocking) {
  const std::string file = MakeFile("exists.bin", "x");
  fs::create_directory(PathOf("folder"));
  const std::string fifo = PathOf("fifo");
  // A plain POSIX open of a fifo for reading waits until a writer appears, and none ever does
  // here. The fifo rows therefore check that the call returns as well as which error it gives.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::string socketPath = PathOf("sock");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0) << std::strerror(errno);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, because strcpy below also copies the terminating zero: a path exactly as long
  // as sun_path would write one byte past it.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  // Binding is what creates the socket file at this path; no listen or connection is needed for
  // the row that opens it.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
      << std::strerror(errno);

  struct Row {
    const char* what;
    std::string path;
    DWORD access;
    DWORD disposition;
    DWORD error;
  };
  // The type of the object decides before access or disposition: folder, fifo and socket give
  // ERROR_ACCESS_DENIED in each combination listed. The last row names a file that exists, so only
  // the disposition 0 can be the cause of its error.
  const std::vector<Row> rows = {
      {"folder for reading", PathOf("folder"), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"folder for writing", PathOf("folder"), GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"folder, create always", PathOf("folder"), GENERIC_WRITE, CREATE_ALWAYS,
       ERROR_ACCESS_DENIED},
      {"fifo for reading", fifo, GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"fifo for writing, no reader", fifo, GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"fifo, both ways", fifo, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"socket", socketPath, GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"missing file", PathOf("missing.bin"), GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"empty name", "", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"below a file", file + "/x", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"create new over a file", file, GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
      {"unknown disposition", file, GENERIC_READ, 0, ERROR_INVALID_PARAMETER},
  };
  // One limit of five seconds covers the whole table, not each row. The default action of SIGALRM
  // ends the test process.
  alarm(kBlockedOpenAlarmSeconds);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const DWORD error = OpenError(row.path, row.access, 0, row.disposition);
    EXPECT_EQ(error, row.error) << LastErrorText(error);
  }
  // Cancels the alarm; left pending, it would end the process during a later test.
  alarm(0);
  close(listener);
  // The refused CREATE_NEW and the unknown disposition must leave the existing file as it was.
  EXPECT_EQ(Content(file), "x");
}

TEST(DevNullTest, DevicesOtherThanTerminalsAreNotLocked) {
  // /dev/null is one inode for the whole machine; locking it would let any program that
  // holds it open block every other.
  ScopedHandle first(CreateFileA("/dev/null", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(first.IsOpen()) << LastErrorText(GetLastError());
  ScopedHandle second(CreateFileA("/dev/null", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  // Both handles are open together with share mode 0, which gives ERROR_SHARING_VIOLATION for a
  // regular file.
  ASSERT_TRUE(second.IsOpen()) << LastErrorText(GetLastError());
  DWORD count = 0;
  EXPECT_TRUE(WriteFile(first.Get(), "abc", 3, &count, nullptr)) << LastErrorText(GetLastError());
  EXPECT_EQ(count, 3u);
  char buffer[4];
  count = 99;
  EXPECT_TRUE(ReadFile(second.Get(), buffer, sizeof buffer, &count, nullptr))
      << LastErrorText(GetLastError());
  // Reading /dev/null gives end of file at once, so the call succeeds with a count of zero; the
  // abc written through the other handle is gone.
  EXPECT_EQ(count, 0u);
}

// --- Port names ---------------------------------------------------------------------------

TEST(PortDevicePathTest, MapsComNamesAndPassesOtherNames) {
  struct Row {
    const char* name;
    const char* path;
  };
  const std::vector<Row> rows = {
      {"COM1", "/dev/ttyS0"},
      {"COM2", "/dev/ttyS1"},
      {"com3", "/dev/ttyS2"},
      {"CoM10", "/dev/ttyS9"},
      {"\\\\.\\COM1", "/dev/ttyS0"},
      {"\\\\.\\com12", "/dev/ttyS11"},
      {"COM0", "COM0"},
      {"COM01", "COM01"},
      {"COM", "COM"},
      {"COM1:", "COM1:"},
      {"COM1x", "COM1x"},
      {"COM-1", "COM-1"},
      {"COM99999999999", "COM99999999999"},
      {"\\\\.\\pipe", "\\\\.\\pipe"},
      {"/dev/pts/4", "/dev/pts/4"},
      {"firmware.bin", "firmware.bin"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(quillon::winapi_posix::PortDevicePath(row.name), row.path) << "name " << row.name;
  }
}

}  // namespace
