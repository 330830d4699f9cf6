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
#include <utility>
#include <vector>

#include "Win32Api.h"
#include "Win32Comm.h"
#include "support/BoardProcess.h"
#include "support/CaseName.h"
#include "support/LineFacts.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace quillon::board {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using ::quillon::PrintTo;  // rows print by name
using test::BoardFinished;
using test::BoardProcess;
using test::CaseName;
using test::TempDir;

// `first` is a byte offset into the pattern stream, not a record number: record 1 starts at offset
// 16.
Bytes PatternBytes(std::uint64_t first, std::size_t count) {
  Bytes bytes(count);
  FillPattern(first, bytes);
  return bytes;
}

// The seed fixes the bytes, so a failing case fails again with the same data. The cast keeps the
// low eight bits of each draw.
Bytes RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes bytes(count);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
  return bytes;
}

// Copies by iterator range, so zero bytes inside the data survive; a C string would end at the
// first one.
std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// --- The pattern --------------------------------------------------------------------------

struct RecordRow {
  const char* name;
  // Multiplied by the record size to get a stream offset, so it may be at most 0x0FFFFFFFFFFFFFFF:
  // times 16 that is 0xFFFFFFFFFFFFFFF0, the last record that fits in 64 bits.
  std::uint64_t record;
  Bytes bytes;  // the 16 bytes of the record
};

class PatternRecordTest : public ::testing::TestWithParam<RecordRow> {};

// Checks the block fill and the single-byte lookup against the same literal bytes, so the two
// cannot drift apart. Record 0x100 starts at offset 0x1000; its number puts a 1 in byte 6, and the
// complement turns byte 14 into 0xFE.
TEST_P(PatternRecordTest, HoldsItsNumberBigEndianThenTheComplement) {
  const RecordRow& row = GetParam();
  EXPECT_EQ(PatternBytes(row.record * kPatternRecordSize, kPatternRecordSize), row.bytes);
  for (std::size_t k = 0; k < kPatternRecordSize; ++k) {
    EXPECT_EQ(PatternByteAt(row.record * kPatternRecordSize + k), row.bytes[k]) << "byte " << k;
  }
}

// The rows move the number through its bytes: a carry out of the low byte, a number whose eight
// bytes all differ so that a wrong byte order shows, and the last record, whose final byte sits at
// the highest 64-bit offset.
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
  // Must be at least half of kPatternLocateBytes, because the test looks at a window that begins
  // that far before it; a smaller value would wrap the unsigned subtraction.
  std::size_t at;        // the first byte that is not what the pattern has there
  std::size_t dropped;   // bytes lost at `at`
  std::size_t repeated;  // bytes before `at` delivered a second time at `at`
};

class PatternDamageTest : public ::testing::TestWithParam<DamageRow> {};

// Builds a stream that is clean up to `at`, damages it there and lets it run on, then asks two
// things: that the mismatch search stops close behind the damage, and that a window across the
// damage is not accepted as a piece of the pattern.
TEST_P(PatternDamageTest, IsFoundWithinTwoRecordsOfTheDamage) {
  const DamageRow& row = GetParam();
  // Generates as many extra bytes as will be dropped, so that 8192 bytes remain even after 4096
  // are lost and there is plenty of stream behind the damage.
  const Bytes clean = PatternBytes(0, 8192 + row.dropped);
  Bytes damaged(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(row.at));
  damaged.insert(damaged.end(), damaged.end() - static_cast<std::ptrdiff_t>(row.repeated),
                 damaged.end());
  // Resumes the clean stream past the lost bytes; with nothing dropped it continues exactly at
  // `at`.
  damaged.insert(damaged.end(), clean.begin() + static_cast<std::ptrdiff_t>(row.at + row.dropped),
                 clean.end());

  // The mismatch may show later than the damage, since neighbouring bytes can be equal. With one
  // byte lost at 1000, the stream is inside the FF bytes of record 62 and still looks right until
  // 1006, where that record's last byte, 0xC1, arrives one place early. With 4096 bytes lost at
  // 2048, record 384 stands in place of 128; the low bytes agree and byte 6 differs, so the answer
  // is 2054.
  const std::size_t found = FirstPatternMismatch(damaged, 0);
  EXPECT_GE(found, row.at);
  EXPECT_LT(found, row.at + 2 * kPatternRecordSize);
  // The window starts half a locate length before the damage and is two locate lengths long, so it
  // holds good pattern on the near side and shifted pattern beyond. Accepting it on the strength
  // of its first bytes would be wrong.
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

// Swaps records 64 and 65. Their numbers differ only in the low byte, 0x40 against 0x41, which is
// byte 7 of the record, so the seven zero bytes before it still match.
TEST(PatternTest, RecordsSwappedAreFoundAtTheFirstOfThem) {
  Bytes bytes = PatternBytes(0, 4096);
  std::swap_ranges(bytes.begin() + 1024, bytes.begin() + 1040, bytes.begin() + 1040);
  EXPECT_EQ(FirstPatternMismatch(bytes, 0), 1024 + 7u) << "the low byte of the record number";
}

// A listener may join the stream in the middle of a record, so the start must be recovered exactly
// from any phase, also where the number changes in several bytes between one record and the next.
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
      // The largest start is 0xFFFFFFFFFFFFFFDF, which leaves 33 offsets before 64 bits run out; a
      // higher record in the list could make the requested bytes run past the end.
      const std::uint64_t start = record * kPatternRecordSize + phase;
      EXPECT_EQ(LocatePattern(PatternBytes(start, kPatternLocateBytes)), start)
          << "record " << record << " phase " << phase;
    }
  }
}

TEST(PatternTest, LocateRefusesWhatItCannotBeSureOf) {
  EXPECT_EQ(LocatePattern(PatternBytes(12345, kPatternLocateBytes - 1)), std::nullopt) << "short";
  // Zeros cannot be pattern: the second half of a record is the complement of the first, so a full
  // record holds bytes other than zero.
  EXPECT_EQ(LocatePattern(Bytes(256, 0)), std::nullopt) << "a silent line";
  EXPECT_EQ(LocatePattern(RandomBytes(256, 7)), std::nullopt) << "noise";
  Bytes flipped = PatternBytes(777, 256);
  // Offset 777 + 200 = 977 is byte 1 of record 61, a zero that becomes 0x04. The start could still
  // be worked out from the bytes before it, so refusing this needs a check that reaches that far
  // into the span.
  flipped[200] ^= 0x04;
  EXPECT_EQ(LocatePattern(flipped), std::nullopt) << "one bit wrong";
}

// --- Pacing -------------------------------------------------------------------------------

struct RateRow {
  const char* name;
  std::uint64_t rate;
  // A hundredth of a second's worth, rounded down, but at least 1 and at most 4096: 3840 gives 38,
  // and 10,000,000 gives 4096 instead of 100,000.
  std::size_t chunk;
  // A tenth of a second's worth, at least 1 and without the upper limit that the chunk has: 3840
  // gives 384, and 10,000,000 gives 1,000,000. It is the most that unused time can save up.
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
  // Time is simulated: the pacer is handed each moment as an argument, so ten minutes pass without
  // any sleeping and the load of the machine plays no part.
  const Clock::time_point start{};
  Pacer pacer(rate, start);
  std::mt19937 generator(42);
  // At most 60 ms between wakes stays under the tenth of a second that the backlog covers, so no
  // allowance is lost to the cap and the exact total at the end can be demanded. The lower limit
  // of 1 keeps time moving, so the loop ends.
  std::uniform_int_distribution<int> lateness(1, 60'000);  // microseconds, under the backlog
  std::uint64_t taken = 0;
  Clock::time_point now = start;
  const Clock::time_point end = start + 10min;
  while (now < end) {
    // Clamping the last step lands it exactly on ten minutes; an overshoot would allow more bytes
    // than the final check expects.
    now = std::min(end, now + std::chrono::microseconds(lateness(generator)));
    const std::uint64_t available = pacer.Available(now);
    pacer.Take(available);
    taken += available;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
    // The division rounds down, and the 1 allows for that. The product peaks at 10,000,000 *
    // 600,000,000 = 6e15, well inside 64 bits.
    ASSERT_LE(taken, rate * static_cast<std::uint64_t>(micros) / 1'000'000 + 1) << micros;
  }
  // Equality proves that fractions of a byte are carried over. At 1920 bytes per second a wake
  // after 1 ms earns 1.92 bytes; losing the .92 each time would leave the total short of
  // 1,152,000.
  EXPECT_EQ(taken, rate * 600);
}

TEST_P(PacerTest, WhenAvailableIsTheFirstMomentThatAllows) {
  Pacer pacer(GetParam().rate, Clock::time_point{});
  // Uses up what has been saved, so that the moments asked for below lie in the future and are not
  // already past.
  pacer.Take(pacer.Available(Clock::time_point{} + 3s));
  // The backlog is the largest amount worth asking for: more than that is never available at one
  // time, whatever the wait.
  for (const std::uint64_t bytes :
       {std::uint64_t{1}, std::uint64_t{GetParam().chunk}, GetParam().backlog}) {
    const Clock::time_point when = pacer.WhenAvailable(bytes);
    // One nanosecond earlier must not be enough, so the answer has to be rounded up to the first
    // sufficient tick. At 3840 bytes per second one byte takes 260,416.67 ns, which is not a whole
    // tick.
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
  // Empties the allowance before the stall, so that whatever is available ten seconds later was
  // earned during the stall alone.
  pacer.Take(pacer.Available(start + 1s));
  EXPECT_EQ(pacer.Available(start + 11s), pacer.Backlog());
  std::uint64_t afterStall = 0;
  // The first poll, at 11 s, collects the saved backlog, and the hundred after it collect one
  // second's worth. At 3840 bytes per second the total may lie between 3840 and 4224; catching up
  // on the stall would add about 38,400.
  for (auto t = start + 11s; t <= start + 12s; t += 10ms) {
    const std::uint64_t available = pacer.Available(t);
    pacer.Take(available);
    afterStall += available;
  }
  EXPECT_LE(afterStall, rate + pacer.Backlog());
  EXPECT_GE(afterStall, rate);
}

// The names give the baud and the rate is a tenth of it, as a byte takes ten bits on the line with
// its start and stop bits. The two outer rows reach the lower limits of chunk and backlog and the
// upper limit of the chunk.
INSTANTIATE_TEST_SUITE_P(Rates, PacerTest,
                         ::testing::Values(RateRow{"OneBytePerSecond", 1, 1, 1},
                                           RateRow{"Baud19200", 1920, 19, 192},
                                           RateRow{"Baud38400", 3840, 38, 384},
                                           RateRow{"Baud921600", 92160, 921, 9216},
                                           RateRow{"FastPipe", 10'000'000, 4096, 1'000'000}),
                         CaseName());

// --- Command line -------------------------------------------------------------------------

ParsedArguments Parse(std::initializer_list<std::string_view> arguments) {
  // The span looks into the list's own array, which lives until the end of the caller's full
  // expression and so outlasts the parse.
  return ParseArguments(std::span(arguments.begin(), arguments.size()));
}

TEST(ArgumentsTest, NoArgumentsIsAnEchoBoard) {
  const ParsedArguments parsed = Parse({});
  ASSERT_EQ(parsed.outcome, ParseOutcome::kRun) << parsed.error;
  EXPECT_EQ(parsed.options.mode, BoardMode::kEcho);
  // The same bytes per second as a 38400 baud line, the setting with which the tests below open
  // the port.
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

  // The path holds a blank and must come through whole: an argument is split at the equals sign,
  // not at blanks.
  parsed = Parse({"--send-file=a b.bin", "--repeat", "--log", "--report-file", "r.txt"});
  ASSERT_EQ(parsed.outcome, ParseOutcome::kRun) << parsed.error;
  EXPECT_EQ(parsed.options.mode, BoardMode::kSendFile);
  EXPECT_EQ(parsed.options.sendFile, "a b.bin");
  EXPECT_TRUE(parsed.options.repeat);
  EXPECT_TRUE(parsed.options.log);
  EXPECT_EQ(parsed.options.reportFile, "r.txt");

  // Help wins even after a valid mode has been given.
  EXPECT_EQ(Parse({"--pattern", "--help"}).outcome, ParseOutcome::kHelp);
}

struct BadArgumentsRow {
  const char* name;
  std::vector<std::string_view> arguments;
  // The whole message, compared for equality, so a change of wording in the parser has to be made
  // here too.
  const char* error;
};

class BadArgumentsTest : public ::testing::TestWithParam<BadArgumentsRow> {};

TEST_P(BadArgumentsTest, AreRefusedWithAReason) {
  const ParsedArguments parsed = ParseArguments(GetParam().arguments);
  EXPECT_EQ(parsed.outcome, ParseOutcome::kError);
  EXPECT_EQ(parsed.error, GetParam().error);
}

// The three "OnEcho" rows name no mode, so the options are judged against the default mode as well
// as one that was asked for. "-5" and "12k" show that a value must be a number from its first
// character to its last.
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

// Generous: only a hung board reaches them.
constexpr std::chrono::milliseconds kTransferTimeout{30000};
// How long a read waits on a quiet line before it returns with nothing; this bounds how late
// ReadUntil notices that its deadline has passed.
constexpr DWORD kReadSliceMs = 100;
// Limits a write to a board that has stopped reading, so the test fails instead of hanging.
constexpr DWORD kBoardWriteTimeoutMs = 2000;
// A rate fast enough that the transfer tests do not wait on the pacing.
constexpr char kFastRate[] = "1000000";

// "sent N bytes, received M bytes" from the summary line; nothing if there is none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> Summary(const std::string& err) {
  // The closing `$` ties the match to the end of the text, so a board that prints anything after
  // its summary counts as having none. Being static, the expression is compiled once.
  static const std::regex kSummary(R"(quillon-board: sent (\d+) bytes, received (\d+) bytes\n$)");
  std::smatch match;
  if (!std::regex_search(err, match, kSummary)) return std::nullopt;
  // Both groups are digits only, so the conversion can fail only by throwing on a number too large
  // for 64 bits.
  return std::pair{std::stoull(match[1]), std::stoull(match[2])};
}

// The device the board printed, opened as Quillon opens its port.
class Port {
 public:
  // A failed open is kept as INVALID_HANDLE_VALUE for the caller to check with IsOpen, because a
  // fatal gtest assertion cannot be used in a constructor.
  explicit Port(const std::string& name) {
    handle_ = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~Port() {
    if (IsOpen()) CloseHandle(handle_);
  }
  // The object owns the handle; a copy would close it a second time.
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

  // Line settings and time-outs as Quillon sets them, with a short read slice for polling.
  void Configure() {
    // Reads the current settings first because BuildCommDCBA fills in only the members its text
    // names; the others go back to the port as they were.
    DCB dcb{};
    ASSERT_TRUE(GetCommState(handle_, &dcb)) << LastErrorText(GetLastError());
    ASSERT_TRUE(BuildCommDCBA(test::kLine38400, &dcb)) << LastErrorText(GetLastError());
    ASSERT_TRUE(SetCommState(handle_, &dcb)) << LastErrorText(GetLastError());
    // The fields are read interval, read multiplier, read constant, write multiplier and write
    // constant. With only the constants set, a read or write has a fixed limit that does not grow
    // with the number of bytes.
    COMMTIMEOUTS timeouts{0, 0, kReadSliceMs, 0, kBoardWriteTimeoutMs};
    ASSERT_TRUE(SetCommTimeouts(handle_, &timeouts)) << LastErrorText(GetLastError());
  }

  void Write(const Bytes& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(
        WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        << LastErrorText(GetLastError());
    // A write that runs into its time-out can still report success with fewer bytes, so the count
    // is checked separately.
    ASSERT_EQ(written, bytes.size());
  }

  // Reads until `count` bytes arrived or the deadline passed.
  Bytes ReadUntil(std::size_t count, Clock::time_point deadline) {
    // Sized for everything wanted, so that each read can append in place, and cut down to what
    // arrived at the end. A result shorter than `count` therefore means a time-out or a failed
    // read.
    Bytes bytes(count);
    std::size_t got = 0;
    while (got < count && Clock::now() < deadline) {
      DWORD n = 0;
      // Success with n at 0 is just a quiet slice and the loop goes on. A failure is recorded
      // without ASSERT, which cannot leave a function that returns a value.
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
    // The bytes are thrown away; callers want to know only whether the line is still up and how
    // much came.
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
    // The first line the board prints on stdout is the path of its device, which Open needs; so
    // Start has to come before Open.
    board_.emplace(QUILLON_BOARD_PATH, std::move(arguments));
    portName_ = board_->FirstLine();
    ASSERT_TRUE(portName_.starts_with("/dev/")) << "first line: '" << portName_ << "'";
  }
  // Separate from Start so that a test can act between the two, as the pacing test does when it
  // reads the clock just before the open.
  void Open() {
    port_.emplace(portName_);
    ASSERT_TRUE(port_->IsOpen()) << portName_ << ": " << LastErrorText(GetLastError());
    port_->Configure();
  }
  void StartAndOpen(std::vector<std::string> arguments) {
    // An ASSERT leaves only the function it stands in. Without this wrapper a failed Start would
    // go on to open an empty or wrong port name.
    ASSERT_NO_FATAL_FAILURE(Start(std::move(arguments)));
    ASSERT_NO_FATAL_FAILURE(Open());
  }
  // Ends the board with `signal`; it must exit cleanly with its summary.
  BoardFinished Stop(int signal = SIGTERM) {
    // The port stays open while the board ends, so a test can still look at the line afterwards.
    // These are EXPECTs because the function returns a value, and the output is handed back even
    // when a check fails.
    EXPECT_TRUE(board_->Signal(signal)) << std::strerror(errno);
    BoardFinished finished = board_->Wait();
    EXPECT_EQ(finished.exitCode, 0) << finished.err;
    EXPECT_TRUE(Summary(finished.err)) << finished.err;
    return finished;
  }

  // Members are destroyed in reverse order: the port closes first, then the board goes, and the
  // folder with the files it reads and writes goes last.
  TempDir dir_;
  std::optional<BoardProcess> board_;
  std::string portName_;
  std::optional<Port> port_;
};

TEST_F(BoardTest, EchoReturnsExactlyWhatWasWritten) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen({"--echo"}));
  // All 256 values include carriage return, Ctrl+C and the XON/XOFF bytes, which a terminal line
  // not in raw mode would translate or swallow.
  Bytes everyValue(256);
  for (std::size_t i = 0; i < everyValue.size(); ++i) everyValue[i] = static_cast<std::uint8_t>(i);
  const std::vector<Bytes> writes = {
      {'h', 'e', 'l', 'l', 'o', '\r', '\n'}, everyValue, RandomBytes(8192, 1)};
  std::uint64_t total = 0;
  for (const Bytes& bytes : writes) {
    ASSERT_NO_FATAL_FAILURE(port_->Write(bytes));
    // Each echo is read back in full before the next write, so a mismatch belongs to one block and
    // the blocks never mix.
    EXPECT_EQ(port_->Read(bytes.size()), bytes) << bytes.size() << " bytes";
    total += bytes.size();
  }
  // The summary counts every byte the board sent: nothing beyond the echo went out.
  const BoardFinished finished = Stop();
  EXPECT_EQ(Summary(finished.err), std::pair(total, total));
}

TEST_F(BoardTest, LogShowsReceivedBytesAsHex) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen({"--log"}));
  // With the 17 pattern bytes this makes 20: a full log line of 16 and a second one of 4 at offset
  // 0x10. The last byte, 00, is the first of record 1.
  Bytes bytes = {0x01, 0xAB, 0xFF};
  const Bytes tail = PatternBytes(0, 17);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  ASSERT_NO_FATAL_FAILURE(port_->Write(bytes));
  ASSERT_EQ(port_->Read(bytes.size()), bytes);
  const BoardFinished finished = Stop();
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

  // Whole copies of the file are strung together and the surplus cut off: 12,500 bytes of a
  // 5000-byte file are two copies and a half, and 1000 bytes of a 3-byte file are 333 copies and
  // one byte.
  Bytes expected;
  while (expected.size() < row.expected) expected.insert(expected.end(), file.begin(), file.end());
  expected.resize(row.expected);
  EXPECT_EQ(port_->Read(row.expected), expected);
  const BoardFinished finished = Stop();
  // A repeating board goes on sending until the signal reaches it, so its total cannot be known in
  // advance.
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
                                        kFastRate, "--log", "--report-file", report}));
  const Bytes bytes = port_->Read(kCount);
  ASSERT_EQ(bytes.size(), kCount);
  // A result equal to the length means that no byte differed.
  EXPECT_EQ(FirstPatternMismatch(bytes, 0), kCount);
  ASSERT_NO_FATAL_FAILURE(port_->Write({0x55, 0xAA}));
  // Waits until the board has logged the two bytes. A signal sent straight after the write could
  // end it before it read them, and the report would then not say received=2.
  ASSERT_TRUE(board_->WaitForLog("rx 00000000  55 AA\n")) << "the board did not take them";
  Stop();
  EXPECT_EQ(test::ReadWholeFile(report), "sent=20000 received=2\n") << "no byte beyond the count";
}

struct PacedRow {
  const char* name;
  // Empty means that the board's own default rate is under test.
  std::vector<std::string> rateArguments;
  std::uint64_t bytesPerSecond;
};

class PacedTest : public BoardTest, public ::testing::WithParamInterface<PacedRow> {};

// The board starts at the open (--wait-open), after the clock here started: a second's worth of
// the pattern, from its first byte on, cannot arrive before the pacing lets it through. A slow
// machine only makes it later; the figures of the pacing itself are PacerTest's.
TEST_P(PacedTest, DeliversThePatternNoFasterThanTheRate) {
  const std::uint64_t rate = GetParam().bytesPerSecond;
  std::vector<std::string> arguments = {"--pattern", "--wait-open"};
  arguments.insert(arguments.end(), GetParam().rateArguments.begin(),
                   GetParam().rateArguments.end());
  ASSERT_NO_FATAL_FAILURE(Start(arguments));
  // Taken before the open, and the board sends nothing until then, so the measured time can only
  // be longer than the sending took. That makes a lower limit on it reliable.
  const Clock::time_point beforeOpen = Clock::now();
  ASSERT_NO_FATAL_FAILURE(Open());
  const Bytes bytes = port_->Read(rate);
  const auto took = Clock::now() - beforeOpen;
  ASSERT_EQ(bytes.size(), rate);
  EXPECT_EQ(FirstPatternMismatch(bytes, 0), bytes.size());
  // At most the backlog (a tenth of a second's worth) comes at once, the rest at the rate.
  EXPECT_GE(took, 900ms);
  Stop();
}

INSTANTIATE_TEST_SUITE_P(Rates, PacedTest,
                         ::testing::Values(PacedRow{"Default38400", {}, 3840},
                                           PacedRow{"Given19200", {"--rate", "1920"}, 1920}),
                         CaseName());

// Two boards left alone with no program on their ports, the waiting one started first: by the
// time the other has written to its line, the waiting one has sent nothing.
TEST(WaitOpenTest, DecidesWhetherTheBoardSendsBeforeTheOpen) {
  // Started first, so it has had at least as long to send as the other one when both are stopped.
  BoardProcess waiting(QUILLON_BOARD_PATH, {"--pattern", "--wait-open"});
  ASSERT_TRUE(waiting.FirstLine().starts_with("/dev/"));
  BoardProcess eager(QUILLON_BOARD_PATH, {"--pattern"});
  ASSERT_TRUE(eager.FirstLine().starts_with("/dev/"));
  // Its two lines are all it prints before it ends; whatever more it writes went to the line.
  ASSERT_TRUE(eager.WaitForLog("Ctrl+C ends it\n"));
  ASSERT_TRUE(test::WaitUntil([&] {
    // The count may be unavailable; the condition is then false and is simply tried again until
    // the wait runs out.
    const auto written = eager.BytesWritten();
    return written && *written > eager.PrintedSoFar();
  })) << "the board that does not wait sent nothing";

  const auto waitingSummary = Summary(waiting.Stop().err);
  const auto eagerSummary = Summary(eager.Stop().err);
  ASSERT_TRUE(waitingSummary);
  ASSERT_TRUE(eagerSummary);
  EXPECT_EQ(waitingSummary->first, 0u);
  EXPECT_GT(eagerSummary->first, 0u);
}

struct SignalRow {
  const char* name;
  int signal;
};

class StopSignalTest : public BoardTest, public ::testing::WithParamInterface<SignalRow> {};

TEST_P(StopSignalTest, EndsCleanlyWithTheSummaryAndTheLineHangsUp) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen({}));
  const Bytes bytes = RandomBytes(10, 9);
  ASSERT_NO_FATAL_FAILURE(port_->Write(bytes));
  // Reading the whole echo back shows that the board has both received and sent the ten bytes
  // before the signal, so the summary must say 10 and 10.
  ASSERT_EQ(port_->Read(bytes.size()), bytes);

  const BoardFinished finished = Stop(GetParam().signal);
  // Position 0 means that stderr begins with this line, not merely that it contains it.
  EXPECT_EQ(finished.err.find("quillon-board: board on " + portName_), 0u) << finished.err;
  EXPECT_EQ(Summary(finished.err), std::pair(std::uint64_t{10}, std::uint64_t{10}));
  DWORD got = 0;
  // A quiet line would give a successful read of 0 bytes; only a failing read shows that the other
  // end has gone.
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
  // 0 for help, 1 when the file cannot be read and 2 when the command line is wrong, so a script
  // can tell the cases apart.
  int exitCode;
  const char* stdoutStart;  // what stdout starts with
  const char* stderrText;   // found in stderr
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineRow> {};

TEST_P(CommandLineTest, EndsAtOnceWithAClearMessage) {
  BoardProcess board(QUILLON_BOARD_PATH, GetParam().arguments);
  // No signal is sent: the board has to end by itself in every one of these cases.
  const BoardFinished finished = board.Wait();
  EXPECT_EQ(finished.exitCode, GetParam().exitCode) << finished.err;
  EXPECT_TRUE(finished.out.starts_with(GetParam().stdoutStart)) << finished.out;
  // Any text starts with an empty string, so the check above proves nothing for the failing rows;
  // this one demands that stdout stayed empty.
  if (*GetParam().stdoutStart == '\0') {
    EXPECT_EQ(finished.out, "") << "no device when it fails";
  }
  EXPECT_NE(finished.err.find(GetParam().stderrText), std::string::npos) << finished.err;
}

// In the folder row a plain open for reading would succeed on Linux, so reporting "Is a directory"
// takes more than checking that the open worked.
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
