// The port list: which device names a made-up /dev tree offers, in which order, and the check
// that tells a real UART behind a ttyS node.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "PtyPair.h"
#include "SerialPortsLinux.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// An entry of a made-up device tree: "name" is a node (a plain file stands in for a device),
// "name/" a folder, "name -> target" a symbolic link.
void MakeEntry(const fs::path& root, const std::string& entry) {
  // Without an arrow, find gives npos and substr(0, npos) is the whole entry. The entry must not
  // be empty, since back() is called on it below.
  const size_t arrow = entry.find(" -> ");
  const fs::path path = root / entry.substr(0, arrow);
  // Parents are made on demand, so a row may list "pts/0" or a by-id link without naming the
  // folder first.
  fs::create_directories(path.parent_path());
  if (arrow != std::string::npos) {
    // Skips the four characters of " -> ". The target is stored as written and need not exist,
    // which is how a row makes the stale link of an unplugged device. It resolves from the link's
    // own folder: from serial/by-id, "../../ttyUSB1" is ttyUSB1 in the root.
    fs::create_symlink(entry.substr(arrow + 4), path);
  } else if (entry.back() == '/') {
    fs::create_directories(path);
  } else {
    std::ofstream(path).put('\0');
  }
}

struct TreeRow {
  const char* name;
  std::vector<std::string> entries;
  // Bare file names, because the probe compares only the last part of the path it is given.
  std::set<std::string> uarts;        // the ttyS nodes the probe calls real UARTs
  std::vector<std::string> expected;  // relative to the tree's root
};

class PortTreeTest : public ::testing::TestWithParam<TreeRow> {};

TEST_P(PortTreeTest, OffersThePortsPresentInOrder) {
  const TreeRow& row = GetParam();
  TempDir dir;
  const fs::path root = dir.path() / "dev";
  // Made explicitly, because the row without entries would otherwise leave no root at all.
  fs::create_directories(root);
  for (const std::string& entry : row.entries) MakeEntry(root, entry);

  std::vector<std::string> probed;
  // Stands in for the real UART check and also records each name it is asked about, for the loop
  // at the end of the test.
  const auto probe = [&](const std::string& path) {
    probed.push_back(fs::path(path).filename().string());
    return row.uarts.count(probed.back()) != 0;
  };
  const std::vector<std::string> ports = ListSerialPortsUnder(root.string(), probe);

  std::vector<std::string> expected;
  for (const std::string& name : row.expected) expected.push_back((root / name).string());
  // Comparing whole vectors checks the order and the absence of extra or repeated ports as well as
  // the names.
  EXPECT_EQ(ports, expected);
  for (const std::string& name : probed) {
    // rfind with position 0 can match only at the start, so this is a prefix test. It holds for no
    // probes at all too.
    EXPECT_EQ(name.rfind("ttyS", 0), 0u) << "only ttyS nodes are probed, not " << name;
  }
}

const std::vector<std::string> kPtys = {"ptmx", "pts/", "pts/0", "pts/3", "ttyp0", "ptyp0"};
// Includes near misses of the port names: a family without a number ("ttyUSB", "rfcomm"), a letter
// in its place ("ttyACMx") and junk after it ("ttyS1a").
const std::vector<std::string> kOthers = {"tty",    "tty0",    "tty63",  "console", "ttyprintk",
                                          "ttyUSB", "ttyACMx", "ttyS1a", "null",    "rfcomm"};

// The first list is taken by value, so appending leaves the shared constants unchanged and calls
// can be nested.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// In the large tree, ttyUSB10 must follow ttyUSB2, which a plain text sort would reverse. A device
// with a stable name is listed again under its node, as ttyACM0 is, and ttyS1 drops out because
// the probe denies it.
INSTANTIATE_TEST_SUITE_P(
    Trees, PortTreeTest,
    ::testing::Values(TreeRow{"EmptyTree", {}, {}, {}},
                      TreeRow{"PtysAndOtherTerminalsOnly", Join(kPtys, kOthers), {}, {}},
                      TreeRow{"StableNamesFirstThenFamiliesByNumber",
                              Join(Join(kPtys, kOthers),
                                   {"serial/by-id/usb-FTDI_FT232R_A9-if00-port0 -> ../../ttyUSB1",
                                    "serial/by-id/usb-Arduino_Uno_8573-if00 -> ../../ttyACM0",
                                    "ttyUSB10", "ttyUSB2", "ttyUSB1", "ttyUSB0", "rfcomm0",
                                    "ttyACM0", "ttyS0", "ttyS1", "ttyS2"}),
                              {"ttyS0", "ttyS2"},
                              {"serial/by-id/usb-Arduino_Uno_8573-if00",
                               "serial/by-id/usb-FTDI_FT232R_A9-if00-port0", "ttyUSB0", "ttyUSB1",
                               "ttyUSB2", "ttyUSB10", "ttyACM0", "rfcomm0", "ttyS0", "ttyS2"}},
                      TreeRow{"StableNameOfAnUnpluggedDeviceIsLeftOut",
                              {"serial/by-id/usb-gone-if00 -> ../../ttyUSB5",
                               "serial/by-id/usb-here-if00 -> ../../ttyACM1", "ttyACM1"},
                              {},
                              {"serial/by-id/usb-here-if00", "ttyACM1"}},
                      TreeRow{"TtySWithoutAUartIsLeftOut",
                              {"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyS31"},
                              {"ttyS31"},
                              {"ttyS31"}}),
    test::CaseName());

// ---- the UART check ----

TEST(RealUartTest, NoUartBehindAPseudoTerminalAFileOrNothing) {
  PtyPair pty;
  TempDir dir;
  EXPECT_FALSE(IsRealUart(pty.SlaveName()));
  // The file bears a port's name, so the name alone must not be enough.
  EXPECT_FALSE(IsRealUart(dir.Write("ttyS0", "x")));
  EXPECT_FALSE(IsRealUart(dir.File("ttyS9")));
  EXPECT_FALSE(IsRealUart(dir.path().string()));
}

TEST(RealUartTest, AskingLeavesTheLineAsItWas) {
  PtyPair pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.SlaveFd(), &before), 0) << std::strerror(errno);
  // The answer is ignored; only the effect on the terminal settings counts here.
  IsRealUart(pty.SlaveName());
  termios after{};
  ASSERT_EQ(tcgetattr(pty.SlaveFd(), &after), 0) << std::strerror(errno);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// The kernel also publishes each serial port's type in sysfs; the check must agree with it.
TEST(RealUartTest, AgreesWithTheKernelOnTheMachinesTtyS) {
  int asked = 0;
  // With an error code, a missing sysfs folder gives an empty loop and not an exception, and the
  // test ends as skipped.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/sys/class/tty", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ttyS", 0) != 0) continue;
    std::ifstream typeFile(entry.path() / "type");
    int type = -1;
    if (!(typeFile >> type)) continue;
    const std::string device = "/dev/" + name;
    // Opened only to learn whether this user may. O_NONBLOCK keeps open from waiting for a
    // carrier, and O_NOCTTY keeps the port from becoming the controlling terminal.
    const int fd = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;  // not ours to open: the check cannot tell either
    close(fd);
    // Type 0 is the kernel's "unknown", a ttyS node with no UART found behind it.
    EXPECT_EQ(IsRealUart(device), type != 0) << device << " has sysfs type " << type;
    ++asked;
  }
  // With nothing compared, a pass would claim agreement that was never checked.
  if (asked == 0) GTEST_SKIP() << "no ttyS port that this user may open";
}

}  // namespace
}  // namespace quillon
