// quillon-cli through its command line, against a pseudo-terminal board: one table of cases
// (each command's successes and failures: exit code, stdout, stderr, the bytes on the line and
// in the files, the line settings the board's end shows), then the faults of a long capture.
// The same cases run the Windows program under Wine (support/CliTarget.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
  // "{port}" is the board's port; "{dir}/" starts a path in the case's folder.
  std::vector<std::string> arguments{};
  std::map<std::string, std::string> filesBefore{};  // name in the folder -> bytes
  std::string boardSends{};                        // waiting on the line when the program starts
  int exitCode = 0;
  std::string out{};                 // stdout exactly
  std::vector<std::string> errHas{}; // stderr holds each
  std::string lineGets{};            // the bytes the board received, exactly
  std::map<std::string, std::optional<std::string>> filesAfter{};  // nullopt: no such file
  std::optional<LineShown> line{};   // the line as the board's end shows it afterwards
  bool anyOut = false;               // stdout depends on the machine (ports)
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
      {"HelpAfterACommand", {"receive", "{port}", "--help"}, {}, "", kSuccess, "", {}, "", {},
       {}, true},
      {"NoCommand", {}, {}, "", kUsage, "", {"quillon-cli: no command given", kUsageLine}},
      {"UnknownCommand", {"flash", "{port}"}, {}, "", kUsage, "",
       {"quillon-cli: unknown command: flash", kUsageLine}},
      {"UnknownOption", {"receive", "--baud", "9600", "{port}"}, {}, "", kUsage, "",
       {"unknown option for receive: --baud", kUsageLine}},
      {"OptionWithoutValue", {"receive", "{port}", "--count"}, {}, "", kUsage, "",
       {"--count needs a value"}},
      {"CountNotANumber", {"receive", "--count", "ten", "{port}"}, {}, "", kUsage, "",
       {"--count takes a number of bytes above 0: ten"}},
      {"SecondsNotANumber", {"receive", "--seconds=soon", "{port}"}, {}, "", kUsage, "",
       {"--seconds takes a number of seconds above 0: soon"}},
      {"ExpectNotHex", {"receive", "--expect", "4X", "{port}"}, {}, "", kUsage, "",
       {"--expect takes pairs of hex digits: 4X"}},
      // ports
      {"Ports", {"ports"}, {}, "", kSuccess, "", {}, "", {}, {}, true},
      {"PortsTakesNoArgument", {"ports", "COM1"}, {}, "", kUsage, "",
       {"ports takes no arguments"}},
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
      {"ConvertOneArgument", {"convert", "{dir}/in.asm"}, {}, "", kUsage, "",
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
       {"send", "{port}", "{dir}/b.bin", "--line", "baud=115200 parity=n data=8 stop=2 octs=on rts=hs"},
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
      {"SendOneArgument", {"send", "{port}"}, {}, "", kUsage, "",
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
      {"SendHexNotHex", {"send", "--hex", "A5 0G", "{port}"}, {}, "", kUsage, "",
       {"--hex takes pairs of hex digits: A5 0G"}, ""},
      {"SendHexOddDigits", {"send", "--hex", "A5 0", "{port}"}, {}, "", kUsage, "",
       {"--hex takes pairs of hex digits: A5 0"}, ""},
      {"SendHexAndABinFile", {"send", "--hex", "A5", "{port}", "{dir}/five.bin"}, {}, "", kUsage,
       "", {"send takes PORT with --hex"}, ""},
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
      {"ReceiveTwoPorts", {"receive", "{port}", "{port}"}, {}, "", kUsage, "",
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
