// The descriptor behind every handle is opened close-on-exec: a program this one starts later
// does not inherit the port or a file (on Windows, handles are not inherited unless asked for).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "PtyPair.h"
#include "Win32Api.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

using quillon::test::ExitCodeOfChild;
using quillon::test::TempDir;

// The descriptor of this process that is open on `path`, or -1.
int DescriptorOn(const std::string& path) {
  const std::filesystem::path wanted = std::filesystem::canonical(path);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path(), ec) == wanted) {
      return std::stoi(entry.path().filename().string());
    }
  }
  return -1;
}

struct OpenRow {
  const char* name;
  std::function<std::string(const TempDir&, const quillon::PtyPair&)> path;
};

class InheritTest : public ::testing::TestWithParam<OpenRow> {
 protected:
  TempDir dir_;
  quillon::PtyPair pty_;
};

TEST_P(InheritTest, DescriptorIsClosedOnExec) {
  const std::string path = GetParam().path(dir_, pty_);
  const int before = DescriptorOn(path);
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << LastErrorText(GetLastError());
  int fd = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int n = std::stoi(entry.path().filename().string());
    std::error_code ec;
    if (n != before &&
        std::filesystem::read_symlink(entry.path(), ec) == std::filesystem::canonical(path)) {
      fd = n;
    }
  }
  ASSERT_GE(fd, 0) << "no descriptor of this process is open on " << path;

  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  // A program started now does not find it among its descriptors.
  const std::string check = "test ! -e /proc/$$/fd/" + std::to_string(fd);
  EXPECT_EQ(ExitCodeOfChild([&] {
              execl("/bin/sh", "sh", "-c", check.c_str(), static_cast<char*>(nullptr));
              return 127;
            }),
            0)
      << "descriptor " << fd << " was inherited";
  CloseHandle(handle);
}

INSTANTIATE_TEST_SUITE_P(
    Opens, InheritTest,
    ::testing::Values(OpenRow{"File", [](const TempDir& d,
                                         const quillon::PtyPair&) { return d.Write("f", "x"); }},
                      OpenRow{"Port", [](const TempDir&,
                                         const quillon::PtyPair& p) { return p.SlaveName(); }}),
    quillon::test::CaseName());

}  // namespace
