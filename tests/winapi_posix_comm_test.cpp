// The serial calls of the Win32-shaped layer, against a pseudo-terminal board.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Win32Comm.h"
#include "support/ChildProcess.h"
#include "support/LineFacts.h"
#include "support/PtyBoard.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using quillon::test::ExitCodeOfChild;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// Total time-outs of the calls that run into them; a call never returns before its time-out.
constexpr DWORD kReadTotalMs = 200;
// Goes into the last field of COMMTIMEOUTS, with the per-byte multiplier left at 0, so the limit
// is 200 ms whatever the size of the write.
constexpr DWORD kWriteTotalMs = 200;
constexpr Milliseconds kReadTotal{kReadTotalMs};
constexpr Milliseconds kWriteTotal{kWriteTotalMs};
// A time-out so long that only a call that waits for it reaches half of it, however loaded the
// machine: returning before that shows the call did not wait for it.
constexpr DWORD kLongTimeoutMs = 40000;
// 20 seconds. Tests that must show an early return compare against this instead of a tight limit,
// so a slow machine does not make them fail.
constexpr Milliseconds kWellBeforeLongTimeout{kLongTimeoutMs / 2};
// The uid a root test process drops to, to try an open as an ordinary user would.
constexpr uid_t kUnprivilegedUid = 65534;
// The child's exit code otherwise carries 0 or an errno, so this value has to lie outside Linux's
// errno numbers and still fit into the eight bits of an exit status.
constexpr int kCannotDropPrivileges = 200;

// True while the thread sleeps in a call that waits ('S' in its /proc stat).
bool ThreadIsAsleep(pid_t tid) {
  // The path goes through /proc/self, so the tid must belong to this process. If the thread has
  // ended the open fails, the line stays empty and the answer is false.
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');  // the name in parentheses may hold anything
  // For "12 (a) b) S 1" the last ')' is the one after b, and the three characters that follow are
  // " S ". A running thread has " R " there.
  return end != std::string::npos && line.compare(end + 1, 3, " S ") == 0;
}

// Bytes the thread has taken with read calls so far (its rchar count).
std::uint64_t BytesReadByThread(pid_t tid) {
  std::ifstream io("/proc/self/task/" + std::to_string(tid) + "/io");
  std::string key;
  std::uint64_t value = 0;
  // Each line is a name with its colon, then a number, so the key is compared as "rchar:" with the
  // colon included.
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  // Also the result when the file cannot be read. A caller that waits for the count to grow then
  // runs into its own time-out.
  return 0;
}

// ERROR_SUCCESS if the port opens (it is closed again at once), or the last error.
DWORD OpenError(const std::string& name) {
  const HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  // The error is read before any other call can replace it. It is returned as a plain number so
  // that a child process can hand it on as its exit code.
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(handle);
  return ERROR_SUCCESS;
}

// Compares field by field, because a memcmp of the whole struct would also compare padding. The
// speeds go through their accessors, and c_line is left out.
bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// The period of 251 does not divide the power-of-two buffer sizes, so data from a wrong offset
// shows up. Byte 4096 is 4096 % 251 = 80, for example, while byte 0 is 0.
std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  return bytes;
}

// The error means something only when ok is false. A call that runs into its time-out is expected
// to be ok with a count below the size asked for.
struct TimedResult {
  BOOL ok;
  DWORD count;
  DWORD error;
  Milliseconds elapsed;
};

TimedResult TimedRead(HANDLE port, void* buffer, DWORD size) {
  // The clock starts before the call and stops after it, so elapsed covers the whole wait. It is
  // cut down to whole milliseconds: 199.9 ms becomes 199 and would fail a check for 200.
  const auto start = Clock::now();
  DWORD count = 0;
  const BOOL ok = ReadFile(port, buffer, size, &count, nullptr);
  // Taken straight after the call, before anything else can change the last error.
  const DWORD error = GetLastError();
  return {ok, count, error, std::chrono::duration_cast<Milliseconds>(Clock::now() - start)};
}

// Works as TimedRead does; count starts at 0, so it holds a defined number even if the call fails
// without setting it.
TimedResult TimedWrite(HANDLE port, const void* buffer, DWORD size) {
  const auto start = Clock::now();
  DWORD count = 0;
  const BOOL ok = WriteFile(port, buffer, size, &count, nullptr);
  const DWORD error = GetLastError();
  return {ok, count, error, std::chrono::duration_cast<Milliseconds>(Clock::now() - start)};
}

// The program's port on the slave side of a pseudo-terminal board.
class PortTest : public quillon::test::PtyBoard {
 protected:
  void SetUp() override {
    port_ = CreateFileA(PortName().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        0, nullptr);
    // A fatal failure here makes gtest skip the test body but still run TearDown, which therefore
    // has to cope with an invalid handle.
    ASSERT_NE(port_, INVALID_HANDLE_VALUE) << LastErrorText(GetLastError());
  }
  void TearDown() override {
    // Tests that close the port themselves put INVALID_HANDLE_VALUE in port_, so the handle is not
    // closed twice.
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
  }

  // As the program connects: read the state, apply the mode string, set it.
  void Configure(const char* mode) {
    // The DCB is filled from the line first because the mode string changes just some of its
    // fields; the rest must hold valid values when SetCommState gets them. A failed assertion
    // leaves this method but not the calling test, which runs on.
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port_, &dcb)) << LastErrorText(GetLastError());
    ASSERT_TRUE(BuildCommDCBA(mode, &dcb)) << mode << ": " << LastErrorText(GetLastError());
    ASSERT_TRUE(SetCommState(port_, &dcb)) << mode << ": " << LastErrorText(GetLastError());
  }

  // Taken by value so that tests can pass a braced list. The order is read interval, read
  // multiplier per byte, read constant, write multiplier per byte, write constant.
  void SetTimeouts(COMMTIMEOUTS timeouts) {
    ASSERT_TRUE(SetCommTimeouts(port_, &timeouts)) << LastErrorText(GetLastError());
  }

  DCB State() {
    DCB dcb{};
    // EXPECT and not ASSERT, since gtest's fatal assertions need a function that returns void.
    // After a failure the caller gets a DCB that may still be all zero.
    EXPECT_TRUE(GetCommState(port_, &dcb)) << LastErrorText(GetLastError());
    return dcb;
  }

  // The line as the board's own slave descriptor sees it.
  termios Line() const {
    // Asks termios directly and not through the layer under test, so a setting that the layer
    // merely remembers but did not apply is found out.
    termios settings{};
    EXPECT_EQ(tcgetattr(SlaveFd(), &settings), 0) << std::strerror(errno);
    return settings;
  }

  // A line in the cooked state of a fresh terminal, so raw mode has something to undo.
  void MakeLineCooked() {
    termios cooked = Line();
    cooked.c_iflag |= BRKINT | ICRNL | INLCR | IXON | IXANY | ISTRIP;
    cooked.c_oflag |= OPOST | ONLCR;
    cooked.c_lflag |= ECHO | ECHOE | ICANON | ISIG | IEXTEN;
    // The raw line is expected to have VMIN 0, so 1 is a value that has to change.
    cooked.c_cc[VMIN] = 1;
    // Most mode strings in the table ask for another rate, so their speed checks cannot pass
    // unless the rate was really set.
    cfsetispeed(&cooked, B9600);
    cfsetospeed(&cooked, B9600);
    ASSERT_EQ(tcsetattr(SlaveFd(), TCSANOW, &cooked), 0) << std::strerror(errno);
  }

  HANDLE port_ = INVALID_HANDLE_VALUE;
};

// --- Opening ------------------------------------------------------------------------------

TEST_F(PortTest, OpenIsExclusiveUntilClosed) {
  // OpenError uses the same CreateFileA arguments as SetUp, so the refusal comes from the port
  // being held already and not from a different kind of access.
  EXPECT_EQ(OpenError(PortName()), ERROR_ACCESS_DENIED) << "second open in this process";
  // The child's last error travels back as its exit code. ERROR_ACCESS_DENIED is 5, so it survives
  // the cut to eight bits.
  EXPECT_EQ(ExitCodeOfChild([&] { return static_cast<int>(OpenError(PortName())); }),
            static_cast<int>(ERROR_ACCESS_DENIED))
      << "open from another process";
  int exclusive = -1;
  // The exclusive flag belongs to the terminal and not to one descriptor, so the board's own slave
  // descriptor can read what the port's open has set.
  ASSERT_EQ(ioctl(SlaveFd(), TIOCGEXCL, &exclusive), 0) << std::strerror(errno);
  EXPECT_EQ(exclusive, 1) << "TIOCEXCL set while open";

  // The exchange empties port_ before the close, which keeps TearDown from closing the same handle
  // again.
  ASSERT_TRUE(CloseHandle(std::exchange(port_, INVALID_HANDLE_VALUE)))
      << LastErrorText(GetLastError());
  // The board's descriptor keeps the line alive: the close must have cleared TIOCEXCL.
  ASSERT_EQ(ioctl(SlaveFd(), TIOCGEXCL, &exclusive), 0) << std::strerror(errno);
  EXPECT_EQ(exclusive, 0) << "TIOCNXCL on close";
  // OpenError closes the port again before it returns; otherwise the child's open on the next line
  // would be refused.
  EXPECT_EQ(OpenError(PortName()), ERROR_SUCCESS);
  EXPECT_EQ(ExitCodeOfChild([&] { return static_cast<int>(OpenError(PortName())); }),
            static_cast<int>(ERROR_SUCCESS));
}

TEST_F(PortTest, ExclusiveLineStopsOpensThatSkipTheLock) {
  // Without these permissions the unprivileged child could be refused with EACCES, and the test
  // would not reach the exclusive flag at all.
  ASSERT_EQ(chmod(PortName().c_str(), 0666), 0) << std::strerror(errno);
  // A plain open(2) as an ordinary user: no flock, so only TIOCEXCL can refuse it.
  const auto plainOpenErrno = [&] {
    return ExitCodeOfChild([&] {
      // TIOCEXCL does not hold back a privileged process, so a root child must give up its uid
      // first. This happens in the child, and the test process keeps its own rights.
      if (geteuid() == 0 && setuid(kUnprivilegedUid) != 0) return kCannotDropPrivileges;
      // O_NOCTTY keeps the terminal from becoming the child's controlling terminal, and O_NONBLOCK
      // keeps the open from waiting for a carrier.
      const int fd = open(PortName().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      if (fd < 0) return errno;
      close(fd);
      return 0;
    });
  };
  const int whileOpen = plainOpenErrno();
  if (whileOpen == kCannotDropPrivileges) GTEST_SKIP() << "cannot run a process as a user";
  // EBUSY is what the kernel gives for an open of an exclusive terminal; a permission problem
  // would show as EACCES.
  EXPECT_EQ(whileOpen, EBUSY) << std::strerror(whileOpen);

  ASSERT_TRUE(CloseHandle(std::exchange(port_, INVALID_HANDLE_VALUE)))
      << LastErrorText(GetLastError());
  const int afterClose = plainOpenErrno();
  EXPECT_EQ(afterClose, 0) << std::strerror(afterClose);
}

// --- Calls on handles that are not ports --------------------------------------------------

TEST(NotATerminalTest, SerialCallsAreNotSupported) {
  const quillon::test::TempDir dir;
  // One regular file and one character device. The second shows that being a device is not enough:
  // the calls need a terminal.
  for (const std::string& path : {dir.Write("plain.bin", "x"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << LastErrorText(GetLastError());
    DCB dcb{};
    // Rate and byte size are valid, and the zeros left in parity and stop bits mean none and one,
    // so SetCommState has no reason to refuse except the handle.
    dcb.BaudRate = CBR_38400;
    dcb.ByteSize = 8;
    COMMTIMEOUTS timeouts{0, 0, kReadTotalMs, 0, kWriteTotalMs};
    const std::vector<std::pair<const char*, std::function<BOOL()>>> calls = {
        {"SetupComm", [&] { return SetupComm(handle, 8192, 8192); }},
        {"GetCommState", [&] { return GetCommState(handle, &dcb); }},
        {"SetCommState", [&] { return SetCommState(handle, &dcb); }},
        {"SetCommTimeouts", [&] { return SetCommTimeouts(handle, &timeouts); }},
        {"GetCommTimeouts", [&] { return GetCommTimeouts(handle, &timeouts); }},
    };
    for (const auto& [name, call] : calls) {
      // Clears what the previous call left, since a stale ERROR_NOT_SUPPORTED would let a call
      // pass that failed without setting an error.
      SetLastError(ERROR_SUCCESS);
      EXPECT_FALSE(call()) << name;
      EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED)
          << name << ": " << LastErrorText(GetLastError());
    }
    // The handle itself is an ordinary open file, so closing it must still succeed after all the
    // refusals.
    EXPECT_TRUE(CloseHandle(handle)) << LastErrorText(GetLastError());
  }
}

// --- Line settings ------------------------------------------------------------------------

struct LineRow {
  // speed is the constant termios reports and baud the plain number the DCB holds. They are kept
  // apart because termios does not promise that its constants equal the rates.
  const char* mode;
  speed_t speed;
  DWORD baud;
  bool twoStopBits;
  bool xonXoff;
  bool rtsCts;
};

// Lets gtest name a failing row by its mode string instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const LineRow& row) { return out << row.mode; }

class AppliesModeString : public PortTest, public ::testing::WithParamInterface<LineRow> {};

TEST_P(AppliesModeString, InRawModeAsReadBack) {
  const LineRow& row = GetParam();
  // Without this step the line might already be raw, and the cleared flags below would prove
  // nothing.
  MakeLineCooked();
  Configure(row.mode);

  const termios line = Line();
  EXPECT_EQ(line.c_lflag & (ECHO | ECHOE | ECHONL | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(line.c_oflag & OPOST, 0u);
  // IXON and IXOFF are missing from this mask because they depend on the row and are checked next.
  EXPECT_EQ(line.c_iflag & (IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY), 0u);
  EXPECT_EQ((line.c_iflag & IXON) != 0, row.xonXoff);
  EXPECT_EQ((line.c_iflag & IXOFF) != 0, row.xonXoff);
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(line.c_cflag & PARENB, 0u);
  EXPECT_EQ((line.c_cflag & CSTOPB) != 0, row.twoStopBits);
  EXPECT_EQ((line.c_cflag & CRTSCTS) != 0, row.rtsCts);
  // CREAD turns the receiver on, and CLOCAL makes the terminal ignore the modem status lines, so a
  // missing carrier does not count as a hang-up.
  EXPECT_EQ(line.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
  // With VMIN and VTIME both 0, read(2) returns at once with whatever is queued. The waiting that
  // the time-out tests measure therefore has to come from the layer and not from the terminal.
  EXPECT_EQ(line.c_cc[VMIN], 0);
  EXPECT_EQ(line.c_cc[VTIME], 0);
  EXPECT_EQ(cfgetospeed(&line), row.speed);
  EXPECT_EQ(cfgetispeed(&line), row.speed);

  // The second half goes the other way: the same settings read back through the layer as a DCB.
  const DCB state = State();
  EXPECT_EQ(state.DCBlength, sizeof(DCB));
  EXPECT_EQ(state.BaudRate, row.baud);
  EXPECT_EQ(state.ByteSize, 8);
  EXPECT_EQ(state.Parity, NOPARITY);
  EXPECT_EQ(state.StopBits, row.twoStopBits ? TWOSTOPBITS : ONESTOPBIT);
  EXPECT_EQ(state.fBinary, 1u);
  EXPECT_EQ(state.fOutX, row.xonXoff ? 1u : 0u);
  EXPECT_EQ(state.fOutxCtsFlow, row.rtsCts ? 1u : 0u);
  EXPECT_EQ(state.fRtsControl, row.rtsCts ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE);
}

// The rows mix the keyword form, the short comma form, where 96 gives 9600, and a form with a port
// prefix. Two stop bits, XON/XOFF and RTS/CTS are each switched on in exactly one row, so a mix-up
// between them is seen.
INSTANTIATE_TEST_SUITE_P(
    Lines, AppliesModeString,
    ::testing::Values(
        LineRow{quillon::test::kLine38400, B38400, 38400, false, false, false},
        LineRow{"baud=19200 parity=n data=8 stop=1", B19200, 19200, false, false, false},
        LineRow{"96,n,8,1", B9600, 9600, false, false, false},
        LineRow{"COM1: baud=115200 parity=n data=8 stop=2", B115200, 115200, true, false, false},
        LineRow{"baud=57600 parity=n data=8 xon=on", B57600, 57600, false, true, false},
        LineRow{"baud=38400 parity=n data=8 octs=on rts=hs", B38400, 38400, false, false, true}));

TEST_F(PortTest, RefusesWhatTermiosCannotExpressAndKeepsTheLine) {
  Configure(quillon::test::kLine38400);
  // Every row starts from a copy of this accepted state and spoils one setting or one combination,
  // so the refusal can be put down to that change.
  const DCB good = State();
  const termios before = Line();
  struct Row {
    const char* what;
    std::function<void(DCB&)> change;
  };
  // The two rows with just one half of RTS/CTS flow are here because termios has a single flag,
  // CRTSCTS, for both directions. The 5-bit row changes two fields because its stop bits are wrong
  // only for that size.
  const std::vector<Row> rows = {
      {"rate 12345", [](DCB& d) { d.BaudRate = 12345; }},
      {"rate 14400, not a termios rate", [](DCB& d) { d.BaudRate = CBR_14400; }},
      {"rate 0", [](DCB& d) { d.BaudRate = 0; }},
      {"9 data bits", [](DCB& d) { d.ByteSize = 9; }},
      {"4 data bits", [](DCB& d) { d.ByteSize = 4; }},
      {"1.5 stop bits with 8 data bits", [](DCB& d) { d.StopBits = ONE5STOPBITS; }},
      {"2 stop bits with 5 data bits",
       [](DCB& d) {
         d.ByteSize = 5;
         d.StopBits = TWOSTOPBITS;
       }},
      {"stop bits 3", [](DCB& d) { d.StopBits = 3; }},
      {"parity 5", [](DCB& d) { d.Parity = 5; }},
      {"DSR output flow", [](DCB& d) { d.fOutxDsrFlow = 1; }},
      {"DSR sensitivity", [](DCB& d) { d.fDsrSensitivity = 1; }},
      {"DTR handshake", [](DCB& d) { d.fDtrControl = DTR_CONTROL_HANDSHAKE; }},
      {"RTS toggle", [](DCB& d) { d.fRtsControl = RTS_CONTROL_TOGGLE; }},
      {"CTS flow without RTS handshake", [](DCB& d) { d.fOutxCtsFlow = 1; }},
      {"RTS handshake without CTS flow", [](DCB& d) { d.fRtsControl = RTS_CONTROL_HANDSHAKE; }},
      {"null stripping", [](DCB& d) { d.fNull = 1; }},
      {"error character", [](DCB& d) { d.fErrorChar = 1; }},
      {"XON/XOFF with one character for both",
       [](DCB& d) {
         d.fInX = 1;
         d.XonChar = d.XoffChar = 0x11;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DCB dcb = good;
    row.change(dcb);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SetCommState(port_, &dcb));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << LastErrorText(GetLastError());
    // Checked after each row and not once at the end, so a row that changed the line is named in
    // the failure, even if a later row would have put it back.
    EXPECT_TRUE(SameTermios(Line(), before));
  }
}

TEST_F(PortTest, SettingTheDriverDropsIsCaughtAndUndone) {
  // Linux pseudo-terminals keep 8-bit characters without parity whatever is asked, and
  // tcsetattr reports success when any other part of the request (here the rate) took effect.
  // A setting that does not stick must fail rather than pass for done.
  termios probe = Line();
  probe.c_cflag = (probe.c_cflag & ~CSIZE) | CS7 | PARENB;
  // Success from tcsetattr is not enough, so the flag is read back. If parity did stick, the
  // driver drops nothing and the test has nothing to show.
  if (tcsetattr(SlaveFd(), TCSANOW, &probe) == 0 && (Line().c_cflag & PARENB) != 0) {
    GTEST_SKIP() << "this kernel's ptys keep parity";
  }

  // Comes after the probe, which may have altered the line; the state saved next must be a known
  // one.
  Configure(quillon::test::kLine38400);
  const termios before = Line();
  DCB dcb = State();
  // The rate goes from 38400 to 9600 as well, which gives tcsetattr a part it can carry out. The
  // failure then has to come from noticing that parity and 7 bits are missing.
  ASSERT_TRUE(BuildCommDCBA("baud=9600 parity=e data=7 stop=1", &dcb))
      << LastErrorText(GetLastError());
  EXPECT_FALSE(SetCommState(port_, &dcb));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << LastErrorText(GetLastError());
  // SameTermios compares the speeds too, so the rate must be back at 38400 although that part of
  // the request had worked.
  EXPECT_TRUE(SameTermios(Line(), before)) << "the line is put back as it was";
}

TEST_F(PortTest, ModemLineControlsHoldOnALineWithoutModemLines) {
  // A pseudo-terminal has no DTR or RTS level to read, so the values checked below cannot come
  // from the line. Setting them must not fail for that reason either.
  Configure("baud=38400 parity=n data=8 dtr=off rts=off");
  const DCB state = State();
  EXPECT_EQ(state.fDtrControl, DTR_CONTROL_DISABLE);
  EXPECT_EQ(state.fRtsControl, RTS_CONTROL_DISABLE);
}

TEST_F(PortTest, SetupCommKeepsSizesAndRefusesZero) {
  struct Row {
    DWORD in;
    DWORD out;
    BOOL ok;
  };
  // One size is zero at a time, so a check that looks at just one of the two arguments is caught.
  for (const Row& row : {Row{8192, 8192, TRUE}, Row{0, 8192, FALSE}, Row{8192, 0, FALSE}}) {
    SCOPED_TRACE(std::to_string(row.in) + "/" + std::to_string(row.out));
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(SetupComm(port_, row.in, row.out), row.ok) << LastErrorText(GetLastError());
    if (!row.ok) {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << LastErrorText(GetLastError());
    }
  }
}

TEST_F(PortTest, TimeoutsAreKeptOnTheHandle) {
  // Filled with ones so that a call that reports success without writing anything does not pass as
  // all zeros.
  COMMTIMEOUTS timeouts{1, 1, 1, 1, 1};
  ASSERT_TRUE(GetCommTimeouts(port_, &timeouts)) << LastErrorText(GetLastError());
  // The OR of the five fields is 0 only if every one of them is 0.
  EXPECT_EQ(timeouts.ReadIntervalTimeout | timeouts.ReadTotalTimeoutMultiplier |
                timeouts.ReadTotalTimeoutConstant | timeouts.WriteTotalTimeoutMultiplier |
                timeouts.WriteTotalTimeoutConstant,
            0u)
      << "a fresh handle has no time-outs";

  // Five different values, so fields swapped on the way in or out would show in the comparison.
  COMMTIMEOUTS set{MAXDWORD, 2, 3, 4, 5};
  ASSERT_TRUE(SetCommTimeouts(port_, &set)) << LastErrorText(GetLastError());
  COMMTIMEOUTS got{};
  ASSERT_TRUE(GetCommTimeouts(port_, &got)) << LastErrorText(GetLastError());
  // The struct is five DWORDs without padding, so comparing its bytes compares just its fields.
  EXPECT_EQ(std::memcmp(&got, &set, sizeof set), 0);

  EXPECT_FALSE(SetCommTimeouts(port_, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << LastErrorText(GetLastError());
}

// --- Reading ------------------------------------------------------------------------------

TEST_F(PortTest, ReadGivesWhatCameWhenTheTotalTimeoutPasses) {
  Configure(quillon::test::kLine38400);
  // The limit is 0 ms for each of the 4096 bytes plus 200 ms. Five bytes cannot fill the buffer,
  // so the read has to run until that limit.
  SetTimeouts({0, 0, kReadTotalMs, 0, kWriteTotalMs});
  BoardSends("12345");
  std::vector<std::uint8_t> buffer(4096);
  const TimedResult read = TimedRead(port_, buffer.data(), buffer.size());
  // Running into the time-out is a success with a short count, not an error.
  ASSERT_TRUE(read.ok) << LastErrorText(read.error);
  ASSERT_EQ(read.count, 5u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 5), "12345");
  EXPECT_GE(read.elapsed, kReadTotal);
}

TEST_F(PortTest, ReadReturnsOnceAllAskedForAreThereAndLeavesTheRest) {
  Configure(quillon::test::kLine38400);
  const std::vector<std::uint8_t> sent = Pattern(6000);
  BoardSends(sent);

  // With 40 seconds allowed, a quick return can only mean that the full buffer ended the read.
  SetTimeouts({0, 0, kLongTimeoutMs, 0, kWriteTotalMs});
  std::vector<std::uint8_t> first(4096);
  const TimedResult read = TimedRead(port_, first.data(), first.size());
  ASSERT_TRUE(read.ok) << LastErrorText(read.error);
  ASSERT_EQ(read.count, 4096u);
  EXPECT_LT(read.elapsed, kWellBeforeLongTimeout);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), sent.begin()));

  // 6000 - 4096 = 1904 bytes must be queued before the next read starts; otherwise its 200 ms
  // might pass while some of them are still on the way.
  ASSERT_NO_FATAL_FAILURE(WaitForBytesOnLine(static_cast<int>(sent.size() - 4096)));
  SetTimeouts({0, 0, kReadTotalMs, 0, kWriteTotalMs});
  std::vector<std::uint8_t> rest(4096);
  // The buffer is larger than the 1904 bytes left, so this read ends at its time-out and shows
  // that nothing was lost or added between the two calls.
  const TimedResult next = TimedRead(port_, rest.data(), rest.size());
  ASSERT_TRUE(next.ok) << LastErrorText(next.error);
  ASSERT_EQ(next.count, sent.size() - 4096);
  EXPECT_TRUE(std::equal(sent.begin() + 4096, sent.end(), rest.begin()));
}

TEST_F(PortTest, IntervalTimeoutEndsTheReadAfterAGap) {
  Configure(quillon::test::kLine38400);
  // The 50 ms gap after the last byte has to end this read: three bytes do not fill the buffer of
  // 100, and the total limit is 40 seconds away.
  SetTimeouts({50, 0, kLongTimeoutMs, 0, kWriteTotalMs});
  BoardSends("abc");
  char buffer[100];
  const TimedResult read = TimedRead(port_, buffer, sizeof buffer);
  ASSERT_TRUE(read.ok) << LastErrorText(read.error);
  EXPECT_EQ(read.count, 3u);
  EXPECT_LT(read.elapsed, kWellBeforeLongTimeout);
}

TEST_F(PortTest, MaxDwordIntervalReturnsWhatIsThereAtOnce) {
  Configure(quillon::test::kLine38400);
  // MAXDWORD as the interval with both read totals 0 means no waiting at all. The ten bytes must
  // therefore be on the line before the read starts.
  SetTimeouts({MAXDWORD, 0, 0, 0, kWriteTotalMs});
  BoardSends("0123456789");
  char buffer[100];
  const TimedResult read = TimedRead(port_, buffer, sizeof buffer);
  ASSERT_TRUE(read.ok) << LastErrorText(read.error);
  EXPECT_EQ(read.count, 10u);
  EXPECT_EQ(std::string(buffer, read.count), "0123456789");
  EXPECT_LT(read.elapsed, kWellBeforeLongTimeout) << "it waited";
}

struct QuietRow {
  COMMTIMEOUTS timeouts;
  DWORD size;
  Milliseconds atLeast;  // the time-out these settings give
};

// Prints just the three read fields and the size, since the write fields play no part in these
// rows.
std::ostream& operator<<(std::ostream& out, const QuietRow& row) {
  const COMMTIMEOUTS& t = row.timeouts;
  return out << "{" << t.ReadIntervalTimeout << "," << t.ReadTotalTimeoutMultiplier << ","
             << t.ReadTotalTimeoutConstant << "} size " << row.size;
}

class QuietLine : public PortTest, public ::testing::WithParamInterface<QuietRow> {};

TEST_P(QuietLine, ReadGivesZeroBytesAtItsTimeout) {
  const QuietRow& row = GetParam();
  Configure(quillon::test::kLine38400);
  SetTimeouts(row.timeouts);
  std::vector<std::uint8_t> buffer(row.size);
  // The size matters even on a quiet line, because the multiplier counts the bytes asked for, not
  // those received.
  const TimedResult read = TimedRead(port_, buffer.data(), row.size);
  ASSERT_TRUE(read.ok) << LastErrorText(read.error);
  EXPECT_EQ(read.count, 0u);
  // Only a lower bound, as a loaded machine may take longer. For the row with 0 ms it holds by
  // itself, so that row checks just the success with zero bytes.
  EXPECT_GE(read.elapsed, row.atLeast);
}

INSTANTIATE_TEST_SUITE_P(Timeouts, QuietLine,
                         ::testing::Values(
                             // The program's settings: 200 ms in all.
                             QuietRow{{0, 0, kReadTotalMs, 0, 0}, 4096, kReadTotal},
                             // 10 ms a byte for 16 bytes plus 100 ms: 260 ms.
                             QuietRow{{0, 10, 100, 0, 0}, 16, 260ms},
                             // Only what is queued: at once.
                             QuietRow{{MAXDWORD, 0, 0, 0, 0}, 4096, 0ms},
                             // The first byte to come within 300 ms.
                             QuietRow{{MAXDWORD, MAXDWORD, 300, 0, 0}, 4096, 300ms}));

// --- Writing ------------------------------------------------------------------------------

TEST_F(PortTest, ExchangesBytesWithTheBoardWithoutEcho) {
  Configure(quillon::test::kLine38400);
  SetTimeouts({0, 0, kReadTotalMs, 0, kWriteTotalMs});
  BoardSends("ping");
  // Exactly as long as "ping", so the read ends when the buffer is full and does not wait out its
  // 200 ms.
  char buffer[4];
  DWORD count = 0;
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &count, nullptr))
      << LastErrorText(GetLastError());
  EXPECT_EQ(std::string(buffer, count), "ping");

  // The line end is there to catch output processing: with ONLCR on, the board would get "\r\r\n"
  // and seven bytes instead of six.
  ASSERT_TRUE(WriteFile(port_, "pong\r\n", 6, &count, nullptr)) << LastErrorText(GetLastError());
  EXPECT_EQ(count, 6u);
  const std::vector<std::uint8_t> received = BoardReceives(6);
  EXPECT_EQ(std::string(received.begin(), received.end()), "pong\r\n") << "nothing translated";
  // Asks for one byte more than was written, with a short wait, so that any extra byte left on the
  // line shows up.
  EXPECT_TRUE(BoardReceives(1, 100ms).empty()) << "nothing echoed";
}

TEST_F(PortTest, WriteStopsAtItsTimeoutWhenTheLineDoesNotDrain) {
  Configure(quillon::test::kLine38400);
  SetTimeouts({0, 0, kReadTotalMs, 0, kWriteTotalMs});
  // 1048576 bytes. The board reads nothing until the write has returned, so the line fills up and
  // the write gets stuck part of the way.
  const std::vector<std::uint8_t> data = Pattern(1 << 20);  // far more than the pty holds
  const TimedResult write = TimedWrite(port_, data.data(), data.size());
  // A write that times out also succeeds, and the short count tells the caller where to go on.
  ASSERT_TRUE(write.ok) << LastErrorText(write.error);
  EXPECT_GT(write.count, 0u);
  EXPECT_LT(write.count, data.size());
  EXPECT_GE(write.elapsed, kWriteTotal);

  // The count is what really went: the board finds exactly those bytes.
  const std::vector<std::uint8_t> received = BoardReceives(write.count);
  ASSERT_EQ(received.size(), write.count);
  EXPECT_TRUE(std::equal(received.begin(), received.end(), data.begin()));
  // Together with the size check above, this shows that the count was neither too high nor too
  // low.
  EXPECT_TRUE(BoardReceives(1, 100ms).empty());
}

// --- A board that disappears --------------------------------------------------------------

TEST_F(PortTest, ReadAndWriteFailOnceTheBoardHasGone) {
  Configure(quillon::test::kLine38400);
  SetTimeouts({0, 0, kLongTimeoutMs, 0, kLongTimeoutMs});
  // The board goes before either call starts, so both must notice a hang-up that is already there.
  // The 40-second limits make waiting it out stand apart from noticing it.
  BoardDisappears();

  char buffer[16];
  const TimedResult read = TimedRead(port_, buffer, sizeof buffer);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, ERROR_IO_DEVICE) << LastErrorText(read.error);
  EXPECT_LT(read.elapsed, kWellBeforeLongTimeout) << "a hang-up is not a quiet line";

  const TimedResult write = TimedWrite(port_, "data", 4);
  EXPECT_FALSE(write.ok);
  EXPECT_EQ(write.error, ERROR_IO_DEVICE) << LastErrorText(write.error);
  EXPECT_EQ(write.count, 0u);
}

TEST_F(PortTest, ReadWaitingWithoutTimeoutEndsWhenTheBoardGoes) {
  Configure(quillon::test::kLine38400);
  SetTimeouts({0, 0, 0, 0, 0});  // wait for every byte, however long
  // The board goes once this thread sleeps in the read; the read must end after that.
  const pid_t reader = gettid();
  std::atomic<Clock::time_point> gone{};
  std::thread board([&] {
    // EXPECT and not ASSERT: a fatal assertion would leave the lambda before BoardDisappears, and
    // the read, which has no time-out, would hang the test.
    EXPECT_TRUE(quillon::test::WaitUntil([&] { return ThreadIsAsleep(reader); }));
    // Stored before the board goes, so a read that ends because of it cannot have an earlier end
    // time.
    gone = Clock::now();
    BoardDisappears();
  });
  char buffer[16];
  const TimedResult read = TimedRead(port_, buffer, sizeof buffer);
  // Taken before the join, which would otherwise add the other thread's run time and could hide a
  // read that ended too early.
  const Clock::time_point ended = Clock::now();
  board.join();
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, ERROR_IO_DEVICE) << LastErrorText(read.error);
  EXPECT_GE(ended, gone.load()) << "the read ended before the board went";
}

// A port pulled out mid-burst: the bytes already taken by a waiting read are its result, and
// only the next read reports the hang-up.
TEST_F(PortTest, ReadKeepsTheBytesThatCameBeforeTheBoardWent) {
  Configure(quillon::test::kLine38400);
  SetTimeouts({0, 0, kLongTimeoutMs, 0, kLongTimeoutMs});
  const pid_t reader = gettid();
  std::thread board([&] {
    // The read waits; the board sends five bytes, and goes once the read has taken all five
    // and waits for more.
    EXPECT_TRUE(quillon::test::WaitUntil([&] { return ThreadIsAsleep(reader); }));
    // The baseline is taken once the reader sleeps, so later growth comes from this read. The
    // /proc files read here count for the board's thread, not for the reader.
    const std::uint64_t readBefore = BytesReadByThread(reader);
    std::size_t written = 0;
    EXPECT_TRUE(Pty().WriteAll(std::span(reinterpret_cast<const std::uint8_t*>("12345"), 5),
                               kBoardTimeout, written));
    EXPECT_TRUE(quillon::test::WaitUntil([&] {
      // Both halves are needed. The count shows that the five bytes were taken, and the sleep
      // shows that the read is waiting again with them in hand; going earlier could end it before
      // that state.
      return BytesReadByThread(reader) >= readBefore + 5 && ThreadIsAsleep(reader);
    })) << "the read did not take the five bytes";
    BoardDisappears();
  });
  char buffer[16] = {};
  const TimedResult read = TimedRead(port_, buffer, sizeof buffer);
  // The join has to come before the first ASSERT, since leaving the test with a joinable
  // std::thread would end the whole process.
  board.join();
  ASSERT_TRUE(read.ok) << LastErrorText(read.error);
  ASSERT_EQ(read.count, 5u);
  EXPECT_EQ(std::string(buffer, 5), "12345");
  EXPECT_LT(read.elapsed, kWellBeforeLongTimeout) << "a hang-up is not a quiet line";

  // The first read hid the hang-up behind its five bytes, so this one must report it, with a count
  // of 0 and no byte delivered twice.
  const TimedResult next = TimedRead(port_, buffer, sizeof buffer);
  EXPECT_FALSE(next.ok);
  EXPECT_EQ(next.error, ERROR_IO_DEVICE) << LastErrorText(next.error);
  EXPECT_EQ(next.count, 0u);
}
}  // namespace
