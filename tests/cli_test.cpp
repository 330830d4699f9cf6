// quillon-cli through its command line, against a pseudo-terminal board: one table of cases
// (each command's successes and failures: exit code, stdout, stderr, the bytes on the line and
// in the files, the line settings the board's end shows), then the faults of a long capture.
// The same cases run the Windows program under Wine (support/CliTarget.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BoardPattern.h"
#include "PtyPair.h"
#include "support/BoardProcess.h"
#include "support/CaseName.h"
#include "support/CliTarget.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace quillon::test {
namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

// What the board's end of the line shows of the settings the program made.
struct LineShown {
  speed_t speed = B38400;
  bool twoStopBits = false;
  bool rtsCts = false;
  bool xonXoff = false;
};

struct CliCase {
  const char* name;
  // "{port}" is the board's port; "{dir}/" starts a path in the case's folder; "{rtscts}" the
  // mode keys of RTS/CTS flow control.
  std::vector<std::string> arguments{};
  std::map<std::string, std::string> filesBefore{};  // name in the folder -> bytes
  std::string boardSends{};                          // waiting on the line when the program starts
  int exitCode = 0;
  std::string out{};                  // stdout exactly
  std::vector<std::string> errHas{};  // stderr holds each
  std::string lineGets{};             // the bytes the board received, exactly
  std::map<std::string, std::optional<std::string>> filesAfter{};  // nullopt: no such file
  std::optional<LineShown> line{};  // the line as the board's end shows it afterwards
  bool anyOut = false;              // stdout depends on the machine (ports)
};

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int v : values) bytes += static_cast<char>(v);
  return bytes;
}

std::string Sequence(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>(i * 7 + 1);
  return bytes;
}

const std::string kUsageLine = "Usage:\n  quillon-cli ports";

const std::vector<CliCase>& Cases() {
  static const std::vector<CliCase> cases = {
      // --help and usage errors.
      {"Help", {"--help"}, {}, "", kSuccess, "", {}, "", {}, {}, true},
      {"HelpAfterACommand",
       {"receive", "{port}", "--help"},
       {},
       "",
       kSuccess,
       "",
       {},
       "",
       {},
       {},
       true},
      {"NoCommand", {}, {}, "", kUsage, "", {"quillon-cli: no command given", kUsageLine}},
      {"UnknownCommand",
       {"flash", "{port}"},
       {},
       "",
       kUsage,
       "",
       {"quillon-cli: unknown command: flash", kUsageLine}},
      {"UnknownOption",
       {"receive", "--baud", "9600", "{port}"},
       {},
       "",
       kUsage,
       "",
       {"unknown option for receive: --baud", kUsageLine}},
      {"OptionWithoutValue",
       {"receive", "{port}", "--count"},
       {},
       "",
       kUsage,
       "",
       {"--count needs a value"}},
      {"CountNotANumber",
       {"receive", "--count", "ten", "{port}"},
       {},
       "",
       kUsage,
       "",
       {"--count takes a number of bytes above 0: ten"}},
      {"SecondsNotANumber",
       {"receive", "--seconds=soon", "{port}"},
       {},
       "",
       kUsage,
       "",
       {"--seconds takes a number of seconds above 0: soon"}},
      {"ExpectNotHex",
       {"receive", "--expect", "4X", "{port}"},
       {},
       "",
       kUsage,
       "",
       {"--expect takes pairs of hex digits: 4X"}},
      // ports
      {"Ports", {"ports"}, {}, "", kSuccess, "", {}, "", {}, {}, true},
      {"PortsTakesNoArgument", {"ports", "COM1"}, {}, "", kUsage, "", {"ports takes no arguments"}},
      // convert
      {"Convert",
       {"convert", "{dir}/in.asm", "{dir}/out.bin"},
       {{"in.asm", "0A1b\r\n"}},
       "",
       kSuccess,
       "2 bytes converted to binary\n",
       {},
       "",
       {{"out.bin", Bytes({0x0A, 0x1B})}}},
      {"ConvertStopsAtANonDigit",
       {"convert", "{dir}/in.asm", "{dir}/out.bin"},
       {{"in.asm", "AB\tCD"}},
       "",
       kSuccess,
       "1 bytes converted to binary\n",
       {},
       "",
       {{"out.bin", Bytes({0xAB})}}},
      {"ConvertNamesInEveryScript",
       {"convert", "{dir}/café.asm", "{dir}/файл 二.bin"},
       {{"café.asm", "12 34\r\n56"}},
       "",
       kSuccess,
       "3 bytes converted to binary\n",
       {},
       "",
       {{"файл 二.bin", Bytes({0x12, 0x34, 0x56})}}},
      {"ConvertMissingSource",
       {"convert", "{dir}/none.asm", "{dir}/out.bin"},
       {},
       "",
       kFailure,
       "",
       {"quillon-cli: Convert to bin: File does not exist on ",
        "File does not exist\n\rPlease check file name\n"},
       "",
       {{"out.bin", std::nullopt}}},
      {"ConvertBinInNoFolder",
       {"convert", "{dir}/in.asm", "{dir}/no/out.bin"},
       {{"in.asm", "00"}},
       "",
       kFailure,
       "",
       {"quillon-cli: Convert to bin: FileCreate error on ", "\nFileCreate error\n"}},
      {"ConvertOneArgument",
       {"convert", "{dir}/in.asm"},
       {},
       "",
       kUsage,
       "",
       {"convert takes ASM BIN"}},
      // send PORT BIN
      {"SendBinary",
       {"send", "{port}", "{dir}/five.bin"},
       {{"five.bin", "12345"}},
       "",
       kSuccess,
       "5 bytes read from binary file 5 bytes transmitted\n",
       {},
       "12345",
       {},
       LineShown{}},
      {"SendBinaryOptionsAfterArguments",
       {"send", "{port}", "{dir}/b.bin", "--line", "baud=115200 parity=n data=8 stop=2 {rtscts}"},
       {{"b.bin", Bytes({0x00, 0x11, 0x13, 0xFF})}},
       "",
       kSuccess,
       "4 bytes read from binary file 4 bytes transmitted\n",
       {},
       Bytes({0x00, 0x11, 0x13, 0xFF}),
       {},
       LineShown{B115200, true, true, false}},
      {"SendBinaryMissingFile",
       {"send", "{port}", "{dir}/none.bin"},
       {},
       "",
       kFailure,
       "",
       {"quillon-cli: Send binary: FileOpen error on ", "\nFileOpen error\n"},
       ""},
      {"SendBinaryTooLarge",
       {"send", "{port}", "{dir}/big.bin"},
       {{"big.bin", std::string(8193, 'x')}},
       "",
       kFailure,
       "",
       {"Bin file too large"},
       ""},
      {"SendMissingPort",
       {"send", "{dir}/no-such-port", "{dir}/five.bin"},
       {{"five.bin", "12345"}},
       "",
       kFailure,
       "",
       {"quillon-cli: Connect: Failure to open COM port on ", "\nFailure to open COM port\n"}},
      {"SendModeTheSystemRefuses",
       {"send", "--line", "baud=fast", "{port}", "{dir}/five.bin"},
       {{"five.bin", "12345"}},
       "",
       kFailure,
       "",
       {"quillon-cli: Connect: BuildCommDCB() failed on ", "\nBuildCommDCB() failed\n"},
       ""},
      {"SendOneArgument",
       {"send", "{port}"},
       {},
       "",
       kUsage,
       "",
       {"send takes PORT BIN (or --hex DIGITS PORT)"}},
      // send --hex DIGITS PORT
      {"SendHex",
       {"send", "--hex", "A5 01 FF", "{port}"},
       {},
       "",
       kSuccess,
       "3 bytes transmitted\n",
       {},
       Bytes({0xA5, 0x01, 0xFF}),
       {},
       LineShown{}},
      {"SendHexWithXonXoff",
       {"send", "{port}", "--line=baud=9600 parity=n data=8 stop=1 xon=on", "--hex=0d0A"},
       {},
       "",
       kSuccess,
       "2 bytes transmitted\n",
       {},
       Bytes({0x0D, 0x0A}),
       {},
       LineShown{B9600, false, false, true}},
      {"SendHexNotHex",
       {"send", "--hex", "A5 0G", "{port}"},
       {},
       "",
       kUsage,
       "",
       {"--hex takes pairs of hex digits: A5 0G"},
       ""},
      {"SendHexOddDigits",
       {"send", "--hex", "A5 0", "{port}"},
       {},
       "",
       kUsage,
       "",
       {"--hex takes pairs of hex digits: A5 0"},
       ""},
      {"SendHexAndABinFile",
       {"send", "--hex", "A5", "{port}", "{dir}/five.bin"},
       {},
       "",
       kUsage,
       "",
       {"send takes PORT with --hex"},
       ""},
      // receive
      {"ReceiveCount",
       {"receive", "--count", "5", "{port}"},
       {},
       Bytes({1, 2, 3, 4, 5, 6, 7}),
       kSuccess,
       "01020304   05\n5 bytes read\n"},
      {"ReceiveIntoAFile",
       {"receive", "{port}", "--out", "{dir}/cap.bin", "--count=40"},
       {},
       Sequence(40),
       kSuccess,
       "40 bytes read\n",
       {},
       "",
       {{"cap.bin", Sequence(40)}}},
      {"ReceiveIntoAFileWithTheDump",
       {"receive", "--hex", "--idle", "300", "--out", "{dir}/cap.bin", "{port}"},
       {},
       Sequence(40),
       kSuccess,
       "01080F16   1D242B32   3940474E   555C636A   71787F86   8D949BA2   A9B0B7BE   C5CCD3DA   \n"
       "E1E8EFF6   FD040B12   \n40 bytes read\n",
       {},
       "",
       {{"cap.bin", Sequence(40)}}},
      {"ReceiveExpected",
       {"receive", "--expect", "de ad", "--seconds", "30", "{port}"},
       {},
       Bytes({0x01, 0xDE, 0xAD, 0x02}),
       kSuccess,
       "01DEAD02   \n4 bytes read\n"},
      {"ReceiveExpectedMissing",
       {"receive", "--expect", "BE EF", "--idle", "300", "{port}"},
       {},
       Bytes({0x01, 0xBE, 0x02}),
       kFailure,
       "01BE02\n",
       {"quillon-cli: Receive: Expected bytes did not come on ", ": 1 of 2 bytes came (BE)\n",
        "\nExpected bytes did not come\n"}},
      {"ReceiveNothing",
       {"receive", "--seconds", "0.3", "{port}"},
       {},
       "",
       kSuccess,
       "Zero bytes read\n"},
      {"ReceiveMissingPort",
       {"receive", "--idle", "300", "{dir}/no-such-port"},
       {},
       "",
       kFailure,
       "",
       {"quillon-cli: Connect: Failure to open COM port on ", "\nFailure to open COM port\n"}},
      {"ReceiveFileInNoFolder",
       {"receive", "--idle", "300", "--out", "{dir}/no/cap.bin", "{port}"},
       {},
       "",
       kFailure,
       "",
       {"quillon-cli: Receive: FileCreate error on ", "\nFileCreate error\n"}},
      {"ReceiveIntoAFullDisk",
       {"receive", "--count", "10", "--out", "/dev/full", "{port}"},
       {},
       Sequence(10),
       kFailure,
       "",
       {"quillon-cli: Receive: WriteFile failed on ", "\nWriteFile failed\n"}},
      {"ReceiveTwoPorts",
       {"receive", "{port}", "{port}"},
       {},
       "",
       kUsage,
       "",
       {"receive takes PORT"}},
  };
  return cases;
}

void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class CliTable : public ::testing::TestWithParam<CliCase> {
 protected:
  std::string Substitute(const std::string& text, const std::string& port) const {
    if (text == "{port}") return port;
    const std::string dir = "{dir}/";
    if (text.rfind(dir, 0) == 0) return target_.Path(dir_.File(text.substr(dir.size())));
    if (text == "/dev/full") return target_.Path(text);
    const std::string rtsCts = "{rtscts}";
    if (const std::size_t at = text.find(rtsCts); at != std::string::npos) {
      // Termios has one switch for both directions, so the Linux layer takes both keys or
      // neither; Wine's BuildCommDCBA knows no rts=hs (Windows' does) and sets both from octs.
      return text.substr(0, at) + (target_.UnderWine() ? "octs=on" : "octs=on rts=hs") +
             text.substr(at + rtsCts.size());
    }
    return text;
  }

  // All the board received, without waiting: the program has ended and its writes are in.
  std::string BoardReceived() {
    std::string bytes;
    char buffer[4096];
    for (;;) {
      const ssize_t got = read(pty_.MasterFd(), buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }

  const CliTarget& target_ = CliTarget::Get();
  TempDir dir_;
  PtyPair pty_;
};

TEST_P(CliTable, Runs) {
  const CliCase& c = GetParam();
  for (const auto& [name, bytes] : c.filesBefore) dir_.Write(name, bytes);
  const CliTarget::PortName port(target_, pty_.SlaveName());
  if (!c.boardSends.empty()) {
    ASSERT_TRUE(pty_.WriteAll(std::span(reinterpret_cast<const std::uint8_t*>(c.boardSends.data()),
                                        c.boardSends.size())));
  }
  std::vector<std::string> arguments;
  for (const std::string& a : c.arguments) arguments.push_back(Substitute(a, port.Name()));

  const BoardFinished run = target_.Start(arguments)->Wait();
  const std::string out = target_.Lines(run.out);
  const std::string err = target_.Lines(run.err);
  EXPECT_EQ(run.exitCode, c.exitCode) << "stdout: " << out << "\nstderr: " << err;
  if (c.anyOut) {
    EXPECT_EQ(out.empty() || out.back() == '\n', true) << out;
    if (c.exitCode == kSuccess && std::string(c.name).rfind("Help", 0) == 0) {
      EXPECT_EQ(out.rfind(kUsageLine, 0), 0u) << out;
    }
  } else {
    EXPECT_EQ(out, c.out);
  }
  if (c.errHas.empty()) {
    EXPECT_EQ(err, "");
  }
  for (const std::string& text : c.errHas) {
    EXPECT_NE(err.find(text), std::string::npos) << "stderr lacks \"" << text << "\":\n" << err;
  }
  EXPECT_EQ(BoardReceived(), c.lineGets);
  for (const auto& [name, bytes] : c.filesAfter) {
    EXPECT_EQ(ReadWholeFile(dir_.File(name)), bytes) << name;
  }
  if (c.line) {
    termios shown{};
    ASSERT_EQ(tcgetattr(pty_.SlaveFd(), &shown), 0) << std::strerror(errno);
    EXPECT_EQ(cfgetospeed(&shown), c.line->speed);
    EXPECT_EQ((shown.c_cflag & CSTOPB) != 0, c.line->twoStopBits);
    EXPECT_EQ((shown.c_cflag & CRTSCTS) != 0, c.line->rtsCts);
    EXPECT_EQ((shown.c_iflag & IXON) != 0, c.line->xonXoff);
    EXPECT_EQ((shown.c_iflag & IXOFF) != 0, c.line->xonXoff);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CliTable, ::testing::ValuesIn(Cases()), CaseName());

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

// A long capture's faults: the port vanishing, the program killed or stopped, a full disk, a
// port that goes and comes back under the same name.
class CliFaults : public ::testing::Test {
 protected:
  static std::span<const std::uint8_t> Span(const std::string& bytes) {
    return std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  // The line at a speed of its own tells that the program's Connect has set it.
  static constexpr char kMark[] = "baud=57600 parity=n data=8 stop=1";
  static bool LineSet(const PtyPair& pty) {
    termios shown{};
    return tcgetattr(pty.SlaveFd(), &shown) == 0 && cfgetospeed(&shown) == B57600;
  }
  std::uintmax_t FileSize(const std::string& path) const {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
  }

  const CliTarget& target_ = CliTarget::Get();
  TempDir dir_;
};

// The board goes while it streams as fast as the line takes bytes: every byte read before it
// went is in the file, in order, and counted; then "ReadFile failed" and why. (What still
// waited in the terminal when its far end closed, the kernel drops with the hang-up.)
TEST_F(CliFaults, PortVanishingKeepsWhatCameBeforeIt) {
  if (target_.UnderWine()) GTEST_SKIP() << "Wine's ReadFile reports a hung-up line as no bytes";
  BoardProcess board(QUILLON_BOARD_PATH, {"--pattern", "--rate", "1000000000", "--wait-open"});
  const std::string device = board.FirstLine();
  ASSERT_FALSE(device.empty());
  const std::string file = dir_.File("cap.bin");
  auto cli = target_.Start({"receive", "--out", target_.Path(file), device});
  constexpr std::uintmax_t kInFlight = 256 * 1024;
  ASSERT_TRUE(WaitUntil([&] { return FileSize(file) >= kInFlight; })) << FileSize(file);
  ASSERT_TRUE(board.Signal(SIGKILL));
  const BoardFinished run = cli->Wait();
  EXPECT_EQ(run.exitCode, kFailure) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("quillon-cli: Receive: ReadFile failed on " + device + ": "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("\nReadFile failed\n"), std::string::npos) << run.err;
  const std::optional<std::string> kept = ReadWholeFile(file);
  ASSERT_TRUE(kept.has_value());
  EXPECT_GE(kept->size(), kInFlight);
  EXPECT_NE(run.err.find("quillon-cli: " + std::to_string(kept->size()) + " bytes kept in " + file),
            std::string::npos)
      << run.err;
  EXPECT_EQ(board::FirstPatternMismatch(Span(*kept), 0), kept->size());
}

// Every read is in the file before the next: killed without warning, the file holds it all.
TEST_F(CliFaults, KillLosesNothingAlreadyRead) {
  PtyPair pty;
  const CliTarget::PortName port(target_, pty.SlaveName());
  const std::string file = dir_.File("cap.bin");
  auto cli = target_.Start({"receive", "--line", kMark, "--out", target_.Path(file), port.Name()});
  ASSERT_TRUE(WaitUntil([&] { return LineSet(pty); }));
  const std::string bytes = Sequence(3000);
  ASSERT_TRUE(pty.WriteAll(Span(bytes)));
  ASSERT_TRUE(WaitUntil([&] { return FileSize(file) == bytes.size(); })) << FileSize(file);
  ASSERT_TRUE(cli->Signal(SIGKILL));
  EXPECT_EQ(cli->Wait().exitCode, -1);  // killed, not ended
  EXPECT_EQ(ReadWholeFile(file), bytes);
}

// Ctrl+C (SIGINT) and SIGTERM end the capture as a limit would: the file complete, the count
// on stdout and on stderr.
class CliStop : public CliFaults, public ::testing::WithParamInterface<int> {};

TEST_P(CliStop, EndsWithTheFileComplete) {
  if (target_.UnderWine() && GetParam() != SIGINT) {
    GTEST_SKIP() << "a Windows console program has Ctrl+C, not SIGTERM";
  }
  PtyPair pty;
  const CliTarget::PortName port(target_, pty.SlaveName());
  const std::string file = dir_.File("cap.bin");
  auto cli = target_.Start({"receive", port.Name(), "--out", target_.Path(file), "--line", kMark});
  ASSERT_TRUE(WaitUntil([&] { return LineSet(pty); }));
  const std::string bytes = Sequence(100);
  ASSERT_TRUE(pty.WriteAll(Span(bytes)));
  ASSERT_TRUE(WaitUntil([&] { return FileSize(file) == bytes.size(); }));
  ASSERT_TRUE(cli->Signal(GetParam()));
  const BoardFinished run = cli->Wait();
  EXPECT_EQ(run.exitCode, kSuccess) << run.err;
  EXPECT_EQ(target_.Lines(run.out), "100 bytes read\n");
  EXPECT_NE(target_.Lines(run.err).find("quillon-cli: Capture stopped: 100 bytes read\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadWholeFile(file), bytes);
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStop, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& row) {
                           return std::string(row.param == SIGINT ? "Interrupt" : "Terminate");
                         });

// A disk that fills part way (a file size limit stands for it): what was written stays intact.
TEST_F(CliFaults, FullDiskKeepsWhatWasWritten) {
  if (target_.UnderWine()) GTEST_SKIP() << "the size limit is set by a Linux shell";
  PtyPair pty;
  const std::string bytes = Sequence(3000);
  ASSERT_TRUE(pty.WriteAll(Span(bytes)));
  const std::string file = dir_.File("cap.bin");
  // bash counts ulimit -f in blocks of 1024 bytes.
  BoardProcess cli("/bin/bash", {"-c", "ulimit -f 2 && exec \"$0\" \"$@\"", QUILLON_CLI_PROGRAM,
                                 "receive", "--count", "3000", "--out", file, pty.SlaveName()});
  const BoardFinished run = cli.Wait();
  EXPECT_EQ(run.exitCode, kFailure) << run.err;
  EXPECT_NE(run.err.find("quillon-cli: Receive: WriteFile failed on " + file), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("quillon-cli: 2048 bytes kept in " + file), std::string::npos) << run.err;
  EXPECT_EQ(ReadWholeFile(file), bytes.substr(0, 2048));
}

// A port name that is a link (as /dev/serial/by-id/... names are) goes away with its device and
// comes back pointing at another: the capture waits, connects again with the same line and goes
// on appending to the same file.
TEST_F(CliFaults, ReconnectFollowsAPortThatComesBack) {
  if (target_.UnderWine()) GTEST_SKIP() << "Wine's ReadFile reports a hung-up line as no bytes";
  auto first = std::make_unique<PtyPair>();
  const std::string link = dir_.File("ttyBOARD");
  std::filesystem::create_symlink(first->SlaveName(), link);
  const std::string file = dir_.File("cap.bin");
  BoardProcess cli(QUILLON_CLI_PROGRAM,
                   {"receive", "--reconnect", "--line", kMark, "--out", file, link});
  ASSERT_TRUE(WaitUntil([&] { return LineSet(*first); }));
  ASSERT_TRUE(first->WriteAll(Span("AAAA")));
  ASSERT_TRUE(WaitUntil([&] { return FileSize(file) == 4; }));

  first.reset();  // the adapter is pulled out: its device goes
  ASSERT_TRUE(cli.WaitForLog("quillon-cli: Port gone, waiting for it to come back: " + link));
  PtyPair second;
  const std::string moved = dir_.File("ttyBOARD.new");
  std::filesystem::create_symlink(second.SlaveName(), moved);
  std::filesystem::rename(moved, link);  // the name comes back, at once, for another device
  ASSERT_TRUE(cli.WaitForLog("quillon-cli: Port back, capture goes on: " + link));
  EXPECT_TRUE(LineSet(second));  // connected again with the same line
  ASSERT_TRUE(second.WriteAll(Span("BBBB")));
  ASSERT_TRUE(WaitUntil([&] { return FileSize(file) == 8; }));
  ASSERT_TRUE(cli.Signal(SIGINT));
  const BoardFinished run = cli.Wait();
  EXPECT_EQ(run.exitCode, kSuccess) << run.err;
  EXPECT_EQ(run.out, "8 bytes read\n");
  EXPECT_NE(run.err.find("quillon-cli: Capture stopped: 8 bytes read"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(file), "AAAABBBB");
}

// Progress (bytes and rate) goes to stderr while it is a terminal; on a pipe stderr stays quiet
// (the table's successful receives show that).
TEST_F(CliFaults, ProgressOnATerminal) {
  if (target_.UnderWine()) GTEST_SKIP() << "the terminal is a Linux pseudo-terminal";
  PtyPair board;
  ASSERT_TRUE(board.WriteAll(Span(Sequence(5))));
  PtyPair terminal;  // the user's terminal: the program's stderr is its slave
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(terminal.SlaveName().c_str(), O_WRONLY | O_NOCTTY);
    const int null = open("/dev/null", O_WRONLY);
    if (err < 0 || null < 0 || dup2(err, STDERR_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0) {
      _exit(127);
    }
    execl(QUILLON_CLI_PROGRAM, QUILLON_CLI_PROGRAM, "receive", "--idle", "300",
          board.SlaveName().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  std::string shown;
  int status = 0;
  ASSERT_TRUE(WaitUntil([&] {
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(terminal.MasterFd(), buffer, sizeof buffer)) > 0) {
      shown.append(buffer, static_cast<std::size_t>(got));
    }
    return waitpid(child, &status, WNOHANG) == child;
  }));
  char rest[256];
  for (ssize_t got = 0; (got = read(terminal.MasterFd(), rest, sizeof rest)) > 0;) {
    shown.append(rest, static_cast<std::size_t>(got));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kSuccess) << status;
  EXPECT_NE(shown.find("\r5 bytes, "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" bytes/s"), std::string::npos) << shown;
}

}  // namespace
}  // namespace quillon::test
