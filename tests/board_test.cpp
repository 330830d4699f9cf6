// The virtual board: its pattern, its pacing and command line, and the real program driven
// through the port the way Quillon drives it.
#include "Board.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Win32Comm.h"
#include "support/CaseName.h"
#include "support/TempDir.h"
#include "Win32Api.h"

namespace quillon::board {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using ::quillon::PrintTo;  // rows print by name
using test::CaseName;
using test::TempDir;

Bytes PatternBytes(std::uint64_t first, std::size_t count) {
  Bytes bytes(count);
  FillPattern(first, bytes);
  return bytes;
}

Bytes RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes bytes(count);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
  return bytes;
}

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// --- The pattern --------------------------------------------------------------------------

struct RecordRow {
  const char* name;
  std::uint64_t record;
  Bytes bytes;  // the 16 bytes of the record
};

class PatternRecordTest : public ::testing::TestWithParam<RecordRow> {};

TEST_P(PatternRecordTest, HoldsItsNumberBigEndianThenTheComplement) {
  const RecordRow& row = GetParam();
  EXPECT_EQ(PatternBytes(row.record * kPatternRecordSize, kPatternRecordSize), row.bytes);
  for (std::size_t k = 0; k < kPatternRecordSize; ++k) {
    EXPECT_EQ(PatternByteAt(row.record * kPatternRecordSize + k), row.bytes[k]) << "byte " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, PatternRecordTest,
    ::testing::Values(
        RecordRow{
            "First", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        RecordRow{
            "Second", 1, {0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        RecordRow{"PastOneByte",
                  0x100,
                  {0, 0, 0, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF}},
        RecordRow{"Mixed",
                  0x0123456789ABCDEF,
                  {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA, 0x98, 0x76,
                   0x54, 0x32, 0x10}},
        RecordRow{"Last",
                  0x0FFFFFFFFFFFFFFF,
                  {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0, 0, 0, 0, 0}}),
    CaseName());

// A stream damaged as a serial line can damage it.
struct DamageRow {
  const char* name;
  std::size_t at;        // the first byte that is not what the pattern has there
  std::size_t dropped;   // bytes lost at `at`
  std::size_t repeated;  // bytes before `at` delivered a second time at `at`
};

class PatternDamageTest : public ::testing::TestWithParam<DamageRow> {};

TEST_P(PatternDamageTest, IsFoundWithinTwoRecordsOfTheDamage) {
  const DamageRow& row = GetParam();
  const Bytes clean = PatternBytes(0, 8192 + row.dropped);
  Bytes damaged(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(row.at));
  damaged.insert(damaged.end(), damaged.end() - static_cast<std::ptrdiff_t>(row.repeated),
                 damaged.end());
  damaged.insert(damaged.end(), clean.begin() + static_cast<std::ptrdiff_t>(row.at + row.dropped),
                 clean.end());

  const std::size_t found = FirstPatternMismatch(damaged, 0);
  EXPECT_GE(found, row.at);
  EXPECT_LT(found, row.at + 2 * kPatternRecordSize);
  EXPECT_EQ(LocatePattern(std::span(damaged).subspan(row.at - kPatternLocateBytes / 2,
                                                     kPatternLocateBytes * 2)),
            std::nullopt);
}

// Losses of whole multiples of 256 bytes are the ones a wrapping byte counter would miss.
INSTANTIATE_TEST_SUITE_P(Damage, PatternDamageTest,
                         ::testing::Values(DamageRow{"OneByteLost", 1000, 1, 0},
                                           DamageRow{"RecordLost", 1024, 16, 0},
                                           DamageRow{"BlockOf256Lost", 1000, 256, 0},
                                           DamageRow{"BlockOf4096Lost", 2048, 4096, 0},
                                           DamageRow{"RecordRepeated", 1040, 0, 16},
                                           DamageRow{"BlockOf256Repeated", 3000, 0, 256}),
                         CaseName());

TEST(PatternTest, RecordsSwappedAreFoundAtTheFirstOfThem) {
  Bytes bytes = PatternBytes(0, 4096);
  std::swap_ranges(bytes.begin() + 1024, bytes.begin() + 1040, bytes.begin() + 1040);
  EXPECT_EQ(FirstPatternMismatch(bytes, 0), 1024 + 7u) << "the low byte of the record number";
}

TEST(PatternTest, LocateFindsEveryPhaseAroundCarries) {
  // Record numbers where bytes of the number carry, each entered at all 16 phases.
  const std::uint64_t records[] = {0,
                                   1,
                                   0xFF,
                                   0x100,
                                   0xFFFF,
                                   0x10000,
                                   0xFFFFFFFF,
                                   0x100000000,
                                   0x00FFFFFFFFFFFFFE,
                                   0x0FFFFFFFFFFFFFFD};
  for (const std::uint64_t record : records) {
    for (std::uint64_t phase = 0; phase < kPatternRecordSize; ++phase) {
      const std::uint64_t start = record * kPatternRecordSize + phase;
      EXPECT_EQ(LocatePattern(PatternBytes(start, kPatternLocateBytes)), start)
          << "record " << record << " phase " << phase;
    }
  }
}

TEST(PatternTest, LocateRefusesWhatItCannotBeSureOf) {
  EXPECT_EQ(LocatePattern(PatternBytes(12345, kPatternLocateBytes - 1)), std::nullopt) << "short";
  EXPECT_EQ(LocatePattern(Bytes(256, 0)), std::nullopt) << "a silent line";
  EXPECT_EQ(LocatePattern(RandomBytes(256, 7)), std::nullopt) << "noise";
  Bytes flipped = PatternBytes(777, 256);
  flipped[200] ^= 0x04;
  EXPECT_EQ(LocatePattern(flipped), std::nullopt) << "one bit wrong";
}

// --- Pacing -------------------------------------------------------------------------------

struct RateRow {
  const char* name;
  std::uint64_t rate;
  std::size_t chunk;
  std::uint64_t backlog;
};

class PacerTest : public ::testing::TestWithParam<RateRow> {};

TEST_P(PacerTest, ChunkAndBacklogFollowTheRate) {
  const Pacer pacer(GetParam().rate, Clock::now());
  EXPECT_EQ(pacer.ChunkSize(), GetParam().chunk);
  EXPECT_EQ(pacer.Backlog(), GetParam().backlog);
}

// A sender that wakes at irregular times and takes all it may, for ten simulated minutes:
// never ahead of rate * t, and at the end exactly at it.
TEST_P(PacerTest, TakingAllThatIsAllowedKeepsTheRateWithoutDrift) {
  const std::uint64_t rate = GetParam().rate;
  const Clock::time_point start{};
  Pacer pacer(rate, start);
  std::mt19937 generator(42);
  std::uniform_int_distribution<int> lateness(1, 60'000);  // microseconds, under the backlog
  std::uint64_t taken = 0;
  Clock::time_point now = start;
  const Clock::time_point end = start + 10min;
  while (now < end) {
    now = std::min(end, now + std::chrono::microseconds(lateness(generator)));
    const std::uint64_t available = pacer.Available(now);
    pacer.Take(available);
    taken += available;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
    ASSERT_LE(taken, rate * static_cast<std::uint64_t>(micros) / 1'000'000 + 1) << micros;
  }
  EXPECT_EQ(taken, rate * 600);
}

TEST_P(PacerTest, WhenAvailableIsTheFirstMomentThatAllows) {
  Pacer pacer(GetParam().rate, Clock::time_point{});
  pacer.Take(pacer.Available(Clock::time_point{} + 3s));
  for (const std::uint64_t bytes :
       {std::uint64_t{1}, std::uint64_t{GetParam().chunk}, GetParam().backlog}) {
    const Clock::time_point when = pacer.WhenAvailable(bytes);
    EXPECT_LT(pacer.Available(when - 1ns), bytes) << bytes;
    EXPECT_GE(pacer.Available(when), bytes) << bytes;
  }
}

// A reader that stops reading for ten seconds gets no catch-up burst afterwards: over the next
// second the sender is allowed one second's worth plus the backlog, no more.
TEST_P(PacerTest, AStallEarnsNoMoreThanTheBacklog) {
  const std::uint64_t rate = GetParam().rate;
  const Clock::time_point start{};
  Pacer pacer(rate, start);
  pacer.Take(pacer.Available(start + 1s));
  EXPECT_EQ(pacer.Available(start + 11s), pacer.Backlog());
  std::uint64_t afterStall = 0;
  for (auto t = start + 11s; t <= start + 12s; t += 10ms) {
    const std::uint64_t available = pacer.Available(t);
    pacer.Take(available);
    afterStall += available;
  }
  EXPECT_LE(afterStall, rate + pacer.Backlog());
  EXPECT_GE(afterStall, rate);
}

INSTANTIATE_TEST_SUITE_P(Rates, PacerTest,
                         ::testing::Values(RateRow{"OneBytePerSecond", 1, 1, 1},
                                           RateRow{"Baud19200", 1920, 19, 192},
                                           RateRow{"Baud38400", 3840, 38, 384},
                                           RateRow{"Baud921600", 92160, 921, 9216},
                                           RateRow{"FastPipe", 10'000'000, 4096, 1'000'000}),
                         CaseName());

// --- Command line -------------------------------------------------------------------------

ParsedArguments Parse(std::initializer_list<std::string_view> arguments) {
  return ParseArguments(std::span(arguments.begin(), arguments.size()));
}

TEST(ArgumentsTest, NoArgumentsIsAnEchoBoard) {
  const ParsedArguments parsed = Parse({});
  ASSERT_EQ(parsed.outcome, ParseOutcome::kRun) << parsed.error;
  EXPECT_EQ(parsed.options.mode, BoardMode::kEcho);
  EXPECT_EQ(parsed.options.rate, 3840u);
  EXPECT_FALSE(parsed.options.log);
}

TEST(ArgumentsTest, TakesValuesAfterASpaceOrAnEqualsSign) {
  ParsedArguments parsed = Parse({"--pattern", "--count", "100", "--rate=1920", "--wait-open"});
  ASSERT_EQ(parsed.outcome, ParseOutcome::kRun) << parsed.error;
  EXPECT_EQ(parsed.options.mode, BoardMode::kPattern);
  EXPECT_EQ(parsed.options.count, 100u);
  EXPECT_EQ(parsed.options.rate, 1920u);
  EXPECT_TRUE(parsed.options.waitOpen);

  parsed = Parse({"--send-file=a b.bin", "--repeat", "--log", "--report-file", "r.txt"});
  ASSERT_EQ(parsed.outcome, ParseOutcome::kRun) << parsed.error;
  EXPECT_EQ(parsed.options.mode, BoardMode::kSendFile);
  EXPECT_EQ(parsed.options.sendFile, "a b.bin");
  EXPECT_TRUE(parsed.options.repeat);
  EXPECT_TRUE(parsed.options.log);
  EXPECT_EQ(parsed.options.reportFile, "r.txt");

  EXPECT_EQ(Parse({"--pattern", "--help"}).outcome, ParseOutcome::kHelp);
}

struct BadArgumentsRow {
  const char* name;
  std::vector<std::string_view> arguments;
  const char* error;
};

class BadArgumentsTest : public ::testing::TestWithParam<BadArgumentsRow> {};

TEST_P(BadArgumentsTest, AreRefusedWithAReason) {
  const ParsedArguments parsed = ParseArguments(GetParam().arguments);
  EXPECT_EQ(parsed.outcome, ParseOutcome::kError);
  EXPECT_EQ(parsed.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, BadArgumentsTest,
    ::testing::Values(
        BadArgumentsRow{"Unknown", {"--bogus"}, "unknown argument '--bogus'"},
        BadArgumentsRow{"MissingValue", {"--pattern", "--rate"}, "--rate needs a value"},
        BadArgumentsRow{"ValueOnAFlag", {"--log=yes"}, "--log takes no value"},
        BadArgumentsRow{"ZeroRate",
                        {"--pattern", "--rate", "0"},
                        "--rate takes 1 to 1000000000 bytes per second, not '0'"},
        BadArgumentsRow{"NegativeCount",
                        {"--pattern", "--count", "-5"},
                        "--count takes a number of bytes, not '-5'"},
        BadArgumentsRow{"CountWithJunk",
                        {"--pattern", "--count", "12k"},
                        "--count takes a number of bytes, not '12k'"},
        BadArgumentsRow{"EmptyPath", {"--send-file="}, "--send-file needs a path"},
        BadArgumentsRow{
            "TwoModes", {"--echo", "--pattern"}, "choose one of --echo, --send-file and --pattern"},
        BadArgumentsRow{
            "RepeatWithoutFile", {"--pattern", "--repeat"}, "--repeat goes with --send-file"},
        BadArgumentsRow{
            "RateOnEcho", {"--rate", "100"}, "--rate goes with --send-file or --pattern"},
        BadArgumentsRow{
            "CountOnEcho", {"--count", "1"}, "--count goes with --send-file or --pattern"},
        BadArgumentsRow{
            "WaitOnEcho", {"--wait-open"}, "--wait-open goes with --send-file or --pattern"}),
    CaseName());

// --- The program --------------------------------------------------------------------------

constexpr std::chrono::milliseconds kStartTimeout{5000};
constexpr std::chrono::milliseconds kExitTimeout{5000};
constexpr std::chrono::milliseconds kTransferTimeout{5000};
// Long enough for a board that should stay silent to have shown that it does not.
constexpr std::chrono::milliseconds kQuietTime{300};
constexpr DWORD kReadSliceMs = 100;
constexpr DWORD kWriteTimeoutMs = 2000;
constexpr char kLine38400[] = "baud=38400 parity=n data=8 stop=1";
// A rate fast enough that the transfer tests do not wait on the pacing.
constexpr char kFastRate[] = "1000000";

struct Finished {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Reads what is left on a pipe until its end or the deadline.
void Drain(int fd, std::string& text, Clock::time_point deadline) {
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd entry{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0) return;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// quillon-board as a child process, with its stdout and stderr on pipes. Killed and reaped on
// destruction if a test left it running.
class BoardProcess {
 public:
  explicit BoardProcess(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QUILLON_BOARD_PATH);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test leaves no board behind
      if (getppid() != parent) _exit(127);
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~BoardProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  BoardProcess(const BoardProcess&) = delete;
  BoardProcess& operator=(const BoardProcess&) = delete;

  // The first line of stdout, without its line end; empty if none came in time.
  std::string FirstLine() {
    const Clock::time_point deadline = Clock::now() + kStartTimeout;
    while (out_text_.find('\n') == std::string::npos && Clock::now() < deadline) {
      const std::size_t before = out_text_.size();
      DrainSome(out_, out_text_, deadline);
      if (out_text_.size() == before) break;
    }
    const std::size_t end = out_text_.find('\n');
    return end == std::string::npos ? std::string() : out_text_.substr(0, end);
  }

  void Signal(int signal) { ASSERT_EQ(kill(pid_, signal), 0) << std::strerror(errno); }

  // Waits for the exit and collects the rest of both outputs.
  Finished Wait() {
    Finished finished;
    const Clock::time_point deadline = Clock::now() + kExitTimeout;
    Drain(out_, out_text_, deadline);
    Drain(err_, finished.err, deadline);
    finished.out = out_text_;
    int status = 0;
    while (Clock::now() < deadline) {
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        if (WIFEXITED(status)) finished.exitCode = WEXITSTATUS(status);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    return finished;
  }

 private:
  static void DrainSome(int fd, std::string& text, Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd entry{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0) return;
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string out_text_;
};

// "sent N bytes, received M bytes" from the summary line; nothing if there is none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> Summary(const std::string& err) {
  static const std::regex kSummary(R"(quillon-board: sent (\d+) bytes, received (\d+) bytes\n$)");
  std::smatch match;
  if (!std::regex_search(err, match, kSummary)) return std::nullopt;
  return std::pair{std::stoull(match[1]), std::stoull(match[2])};
}

// The device the board printed, opened as Quillon opens its port.
class Port {
 public:
  explicit Port(const std::string& name) {
    handle_ = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~Port() {
    if (IsOpen()) CloseHandle(handle_);
  }
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

  // Line settings and time-outs as Quillon sets them, with a short read slice for polling.
  void Configure() {
    DCB dcb{};
    ASSERT_TRUE(GetCommState(handle_, &dcb)) << LastErrorText(GetLastError());
    ASSERT_TRUE(BuildCommDCBA(kLine38400, &dcb)) << LastErrorText(GetLastError());
    ASSERT_TRUE(SetCommState(handle_, &dcb)) << LastErrorText(GetLastError());
    COMMTIMEOUTS timeouts{0, 0, kReadSliceMs, 0, kWriteTimeoutMs};
    ASSERT_TRUE(SetCommTimeouts(handle_, &timeouts)) << LastErrorText(GetLastError());
  }

  void Write(const Bytes& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(
        WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        << LastErrorText(GetLastError());
    ASSERT_EQ(written, bytes.size());
  }

  // Reads until `count` bytes arrived or the deadline passed.
  Bytes ReadUntil(std::size_t count, Clock::time_point deadline) {
    Bytes bytes(count);
    std::size_t got = 0;
    while (got < count && Clock::now() < deadline) {
      DWORD n = 0;
      if (!ReadFile(handle_, bytes.data() + got, static_cast<DWORD>(count - got), &n, nullptr)) {
        ADD_FAILURE() << "ReadFile: " << LastErrorText(GetLastError());
        break;
      }
      got += n;
    }
    bytes.resize(got);
    return bytes;
  }
  Bytes Read(std::size_t count, std::chrono::milliseconds within = kTransferTimeout) {
    return ReadUntil(count, Clock::now() + within);
  }

  // One read slice: false once the board has gone (the line hung up).
  bool ReadSlice(DWORD& got) {
    std::uint8_t buffer[256];
    return ReadFile(handle_, buffer, sizeof buffer, &got, nullptr) != FALSE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A running board and the port opened on it.
class BoardTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> arguments) {
    board_.emplace(std::move(arguments));
    portName_ = board_->FirstLine();
    ASSERT_TRUE(portName_.starts_with("/dev/")) << "first line: '" << portName_ << "'";
  }
  void Open() {
    port_.emplace(portName_);
    ASSERT_TRUE(port_->IsOpen()) << portName_ << ": " << LastErrorText(GetLastError());
    port_->Configure();
  }
  void StartAndOpen(std::vector<std::string> arguments) {
    ASSERT_NO_FATAL_FAILURE(Start(std::move(arguments)));
    ASSERT_NO_FATAL_FAILURE(Open());
  }
  // Ends the board with `signal`; it must exit cleanly with its summary.
  Finished Stop(int signal = SIGTERM) {
    board_->Signal(signal);
    Finished finished = board_->Wait();
    EXPECT_EQ(finished.exitCode, 0) << finished.err;
    EXPECT_TRUE(Summary(finished.err)) << finished.err;
    return finished;
  }
  // Nothing more arrives within kQuietTime.
  void ExpectQuiet() { EXPECT_EQ(port_->Read(1, kQuietTime).size(), 0u) << "the board sent more"; }

  TempDir dir_;
  std::optional<BoardProcess> board_;
  std::string portName_;
  std::optional<Port> port_;
};

TEST_F(BoardTest, EchoReturnsExactlyWhatWasWritten) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen({"--echo"}));
  Bytes everyValue(256);
  for (std::size_t i = 0; i < everyValue.size(); ++i) everyValue[i] = static_cast<std::uint8_t>(i);
  const std::vector<Bytes> writes = {
      {'h', 'e', 'l', 'l', 'o', '\r', '\n'}, everyValue, RandomBytes(8192, 1)};
  std::uint64_t total = 0;
  for (const Bytes& bytes : writes) {
    ASSERT_NO_FATAL_FAILURE(port_->Write(bytes));
    EXPECT_EQ(port_->Read(bytes.size()), bytes) << bytes.size() << " bytes";
    total += bytes.size();
  }
  ExpectQuiet();
  const Finished finished = Stop();
  EXPECT_EQ(Summary(finished.err), std::pair(total, total));
}

TEST_F(BoardTest, LogShowsReceivedBytesAsHex) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen({"--log"}));
  Bytes bytes = {0x01, 0xAB, 0xFF};
  const Bytes tail = PatternBytes(0, 17);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  ASSERT_NO_FATAL_FAILURE(port_->Write(bytes));
  ASSERT_EQ(port_->Read(bytes.size()), bytes);
  const Finished finished = Stop();
  EXPECT_NE(finished.err.find("rx 00000000  01 AB FF 00 00 00 00 00 00 00 00 FF FF FF FF FF\n"
                              "rx 00000010  FF FF FF 00\n"),
            std::string::npos)
      << finished.err;
}

struct SendFileRow {
  const char* name;
  bool repeat;
  std::size_t fileSize;
  std::size_t expected;  // bytes that arrive in all
};

class SendFileTest : public BoardTest, public ::testing::WithParamInterface<SendFileRow> {};

TEST_P(SendFileTest, DeliversTheFileExactly) {
  const SendFileRow& row = GetParam();
  const Bytes file = RandomBytes(row.fileSize, 3);
  const std::string path = dir_.Write("firmware.bin", AsText(file));
  std::vector<std::string> arguments = {"--send-file", path, "--rate", kFastRate};
  if (row.repeat) arguments.push_back("--repeat");
  ASSERT_NO_FATAL_FAILURE(StartAndOpen(arguments));

  Bytes expected;
  while (expected.size() < row.expected) expected.insert(expected.end(), file.begin(), file.end());
  expected.resize(row.expected);
  EXPECT_EQ(port_->Read(row.expected), expected);
  if (!row.repeat) ExpectQuiet();
  const Finished finished = Stop();
  if (!row.repeat) {
    EXPECT_EQ(Summary(finished.err), std::pair(std::uint64_t{row.fileSize}, std::uint64_t{0}));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, SendFileTest,
                         ::testing::Values(SendFileRow{"Once", false, 5000, 5000},
                                           SendFileRow{"Repeated", true, 5000, 12500},
                                           SendFileRow{"TinyRepeated", true, 3, 1000}),
                         CaseName());

TEST_F(BoardTest, PatternWithCountDeliversVerifiableBytesAndStops) {
  constexpr std::size_t kCount = 20000;
  const std::string report = dir_.File("report.txt");
  ASSERT_NO_FATAL_FAILURE(StartAndOpen({"--pattern", "--count", std::to_string(kCount), "--rate",
                                        kFastRate, "--report-file", report}));
  const Bytes bytes = port_->Read(kCount);
  ASSERT_EQ(bytes.size(), kCount);
  EXPECT_EQ(FirstPatternMismatch(bytes, 0), kCount);
  ExpectQuiet();
  ASSERT_NO_FATAL_FAILURE(port_->Write({0x55, 0xAA}));
  std::this_thread::sleep_for(kQuietTime);  // let the board count them before it is stopped
  Stop();
  EXPECT_EQ(test::ReadWholeFile(report), "sent=20000 received=2\n");
}

struct PacedRow {
  const char* name;
  std::vector<std::string> rateArguments;
  double bytesPerSecond;
};

class PacedTest : public BoardTest, public ::testing::WithParamInterface<PacedRow> {};

// The board starts at the open (--wait-open), so what arrives over the measured time is what
// the pacing let through: loosely the rate, and the pattern from its first byte on.
TEST_P(PacedTest, DeliversAtTheRate) {
  constexpr auto kMeasured = 1500ms;
  std::vector<std::string> arguments = {"--pattern", "--wait-open"};
  arguments.insert(arguments.end(), GetParam().rateArguments.begin(),
                   GetParam().rateArguments.end());
  ASSERT_NO_FATAL_FAILURE(Start(arguments));
  std::this_thread::sleep_for(kQuietTime);  // a board that did not wait would queue bytes now
  const Clock::time_point opened = Clock::now();
  ASSERT_NO_FATAL_FAILURE(Open());
  const Bytes bytes = port_->ReadUntil(1'000'000, opened + kMeasured);
  const double expected =
      GetParam().bytesPerSecond * std::chrono::duration<double>(kMeasured).count();
  EXPECT_GE(static_cast<double>(bytes.size()), 0.6 * expected);
  EXPECT_LE(static_cast<double>(bytes.size()), 1.3 * expected);
  EXPECT_EQ(FirstPatternMismatch(bytes, 0), bytes.size());
  Stop();
}

INSTANTIATE_TEST_SUITE_P(Rates, PacedTest,
                         ::testing::Values(PacedRow{"Default38400", {}, 3840.0},
                                           PacedRow{"Given19200", {"--rate", "1920"}, 1920.0}),
                         CaseName());

struct WaitRow {
  const char* name;
  bool waitOpen;
};

class WaitOpenTest : public BoardTest, public ::testing::WithParamInterface<WaitRow> {};

// Left alone for a while with no program on the port: a waiting board sends nothing, the
// other one fills the line.
TEST_P(WaitOpenTest, DecidesWhetherTheBoardSendsBeforeTheOpen) {
  std::vector<std::string> arguments = {"--pattern"};
  if (GetParam().waitOpen) arguments.push_back("--wait-open");
  ASSERT_NO_FATAL_FAILURE(Start(arguments));
  std::this_thread::sleep_for(2 * kQuietTime);
  const auto summary = Summary(Stop().err);
  ASSERT_TRUE(summary);
  if (GetParam().waitOpen) {
    EXPECT_EQ(summary->first, 0u);
  } else {
    EXPECT_GT(summary->first, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, WaitOpenTest,
                         ::testing::Values(WaitRow{"Waits", true}, WaitRow{"DoesNotWait", false}),
                         CaseName());

struct SignalRow {
  const char* name;
  int signal;
};

class StopSignalTest : public BoardTest, public ::testing::WithParamInterface<SignalRow> {};

TEST_P(StopSignalTest, EndsCleanlyWithTheSummaryAndTheLineHangsUp) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen({}));
  const Bytes bytes = RandomBytes(10, 9);
  ASSERT_NO_FATAL_FAILURE(port_->Write(bytes));
  ASSERT_EQ(port_->Read(bytes.size()), bytes);

  const Finished finished = Stop(GetParam().signal);
  EXPECT_EQ(finished.err.find("quillon-board: board on " + portName_), 0u) << finished.err;
  EXPECT_EQ(Summary(finished.err), std::pair(std::uint64_t{10}, std::uint64_t{10}));
  DWORD got = 0;
  EXPECT_FALSE(port_->ReadSlice(got)) << "the port still reads " << got << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
                         ::testing::Values(SignalRow{"Interrupt", SIGINT},
                                           SignalRow{"Terminate", SIGTERM},
                                           SignalRow{"HangUp", SIGHUP}),
                         CaseName());

struct CommandLineRow {
  const char* name;
  std::vector<std::string> arguments;
  int exitCode;
  const char* stdoutStart;  // what stdout starts with
  const char* stderrText;   // found in stderr
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineRow> {};

TEST_P(CommandLineTest, EndsAtOnceWithAClearMessage) {
  BoardProcess board(GetParam().arguments);
  const Finished finished = board.Wait();
  EXPECT_EQ(finished.exitCode, GetParam().exitCode) << finished.err;
  EXPECT_TRUE(finished.out.starts_with(GetParam().stdoutStart)) << finished.out;
  if (*GetParam().stdoutStart == '\0') {
    EXPECT_EQ(finished.out, "") << "no device when it fails";
  }
  EXPECT_NE(finished.err.find(GetParam().stderrText), std::string::npos) << finished.err;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandLineRow{"MissingFile",
                       {"--send-file", "/nonexistent/quillon/firmware.bin"},
                       1,
                       "",
                       "quillon-board: cannot read /nonexistent/quillon/firmware.bin: No such file "
                       "or directory\n"},
        CommandLineRow{
            "FolderAsFile", {"--send-file", "/"}, 1, "", "cannot read /: Is a directory"},
        CommandLineRow{"Unknown",
                       {"--baud", "38400"},
                       2,
                       "",
                       "unknown argument '--baud'\nTry 'quillon-board --help'.\n"},
        CommandLineRow{"Help", {"--help"}, 0, "Usage: quillon-board", ""}),
    CaseName());

}  // namespace
}  // namespace quillon::board
