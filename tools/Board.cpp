/*
 * Acts as a serial device on a pseudo-terminal, either echoing input or sending a file or pattern
 * at a set rate until a signal arrives. RunBoardProgram parses the arguments and loads the file;
 * Play then blocks the stop signals, builds the pair and the board, and only after that prints the
 * device name. Run is a single loop around ppoll: Produce or an echoing ReadLine fills pending_,
 * WriteLine empties it, and new bytes enter only when it is empty. While the open watch exists the
 * sending modes stay silent, and the pacer's schedule starts once it is gone.
 */
#include "Board.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>
#include <system_error>
#include <utility>
#include <variant>

#include "ThrowErrno.h"

namespace quillon::board {

namespace {

using Clock = Pacer::Clock;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// One read from the line, and at most this much echo waiting to go back.
constexpr std::size_t kReadSize = 4096;
constexpr std::size_t kLogBytesPerLine = 16;
constexpr std::size_t kInotifyBufferSize = 4096;

std::string ErrnoText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// --- Files --------------------------------------------------------------------------------

// The whole file, or the errno of the call that failed.
std::variant<std::vector<std::uint8_t>, int> ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, kReadSize> buffer;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got > 0) {
      bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      // Saved first, because close may overwrite errno.
      const int error = errno;
      ::close(fd);
      return error;
    }
  }
  ::close(fd);  // read-only: nothing is lost if the close fails
  return bytes;
}

// --- Signals ------------------------------------------------------------------------------

// Turns SIGINT, SIGTERM and SIGHUP into a readable descriptor, so the loop ends at a point of
// its own choosing and can still report. The signals stay blocked for the life of the process.
class StopSignals {
 public:
  StopSignals() {
    sigemptyset(&set_);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set_, signal);
    // Blocking comes before signalfd: an unblocked signal would still take its default action and
    // end the process without a summary.
    if (sigprocmask(SIG_BLOCK, &set_, nullptr) != 0) ThrowErrno("sigprocmask");
    fd_ = signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) ThrowErrno("signalfd");
  }
  ~StopSignals() { ::close(fd_); }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  int Fd() const noexcept { return fd_; }

 private:
  sigset_t set_{};
  int fd_ = -1;
};

// Rounds up, because a wait cut short would wake the loop before the bytes are allowed and make it
// spin. A time already past becomes 0, since ppoll rejects a negative timeout. At 3840 bytes/s a
// first chunk of 38 bytes is due after 9,895,834 ns, giving {0, 9895834}.
timespec ToTimespec(Clock::duration wait) {
  const auto nanos =
      std::max<std::int64_t>(std::chrono::ceil<std::chrono::nanoseconds>(wait).count(), 0);
  constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
  return timespec{static_cast<time_t>(nanos / kNanosPerSecond),
                  static_cast<long>(nanos % kNanosPerSecond)};
}

}  // namespace

// --- The open watch -----------------------------------------------------------------------

class Board::OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) ThrowErrno("inotify_init1");
    if (inotify_add_watch(fd_, path.c_str(), IN_OPEN) < 0) {
      // The destructor does not run when a constructor throws, so the descriptor is closed here,
      // after errno is saved.
      const int error = errno;
      ::close(fd_);
      throw std::system_error(error, std::generic_category(), "inotify_add_watch " + path);
    }
  }
  ~OpenWatch() { ::close(fd_); }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  int Fd() const noexcept { return fd_; }

  // Reads the queued events; true when one of them was an open.
  bool Opened() {
    bool opened = false;
    alignas(inotify_event) std::array<char, kInotifyBufferSize> buffer;
    for (;;) {
      const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
      if (got <= 0) return opened;  // EAGAIN: drained
      for (ssize_t at = 0; at < got;) {
        inotify_event event;
        std::memcpy(&event, buffer.data() + at, sizeof event);
        opened = opened || (event.mask & IN_OPEN) != 0;
        // Events vary in size: each header is followed by event.len bytes of name, so both are
        // skipped to reach the next one.
        at += static_cast<ssize_t>(sizeof event + event.len);
      }
    }
  }

 private:
  int fd_ = -1;
};

// --- The board ----------------------------------------------------------------------------

Board::Board(PtyPair& pty, const BoardOptions& options, std::vector<std::uint8_t> fileBytes,
             std::ostream& log)
    : pty_(pty), options_(options), file_(std::move(fileBytes)), log_(log) {
  // The watch reports only opens made after it is added, so it has to exist before Play prints the
  // device name.
  if (Sending() && options_.waitOpen) watch_ = std::make_unique<OpenWatch>(pty_.SlaveName());
}

// Defined here because unique_ptr needs the complete OpenWatch type to delete it.
Board::~Board() = default;

std::string Board::Description() const {
  std::ostringstream text;
  text << "board on " << pty_.SlaveName();
  switch (options_.mode) {
    case BoardMode::kEcho:
      text << ": sends back every byte it receives";
      break;
    case BoardMode::kSendFile:
      text << ": sends " << options_.sendFile << " (" << file_.size() << " bytes) "
           << (options_.repeat ? "over and over" : "once");
      break;
    case BoardMode::kPattern:
      text << ": sends the test pattern";
      break;
  }
  if (Sending()) {
    if (options_.count) text << ", " << *options_.count << " bytes at most";
    text << " at " << options_.rate << " bytes/s";
    if (options_.waitOpen) text << ", from the moment the port is opened";
  }
  if (options_.log) text << "; shows what it receives";
  text << "; Ctrl+C ends it";
  return text.str();
}

// True when the source has no more to give, though bytes already in pending_ may still be unsent.
// A count of 0 is exhausted from the start, and so is an empty file, even with repeat.
bool Board::Exhausted() const noexcept {
  if (options_.count && produced_ >= *options_.count) return true;
  if (options_.mode != BoardMode::kSendFile) return false;
  return file_.empty() || (!options_.repeat && fileOffset_ == file_.size());
}

// Fills out from the source and returns how much was filled. The pattern is addressed by
// produced_, so the caller must add to produced_ only afterwards. A file continues at fileOffset_:
// with repeat, a 3-byte file fills 8 bytes as 3 + 3 + 2 and leaves the offset at 2; without repeat
// it yields 3. The empty check keeps an empty file from looping forever.
std::size_t Board::NextBytes(std::span<std::uint8_t> out) {
  if (options_.mode == BoardMode::kPattern) {
    FillPattern(produced_, out);
    return out.size();
  }
  std::size_t filled = 0;
  while (filled < out.size() && !file_.empty()) {
    if (fileOffset_ == file_.size()) {
      if (!options_.repeat) break;
      fileOffset_ = 0;
    }
    const std::size_t n = std::min(out.size() - filled, file_.size() - fileOffset_);
    std::copy_n(file_.begin() + static_cast<std::ptrdiff_t>(fileOffset_), n, out.begin() + filled);
    fileOffset_ += n;
    filled += n;
  }
  return filled;
}

// Takes the next chunk from the source when the line is free and the pacer allows a chunk.
void Board::Produce(Clock::time_point now) {
  if (!pending_.empty() || Exhausted()) return;
  const std::uint64_t left =
      options_.count ? *options_.count - produced_ : std::numeric_limits<std::uint64_t>::max();
  // Waiting for a whole chunk avoids a wake-up per byte, but the last chunk before the count may
  // be smaller. At 3840 bytes/s a chunk is 38 bytes, so with a count of 100 the chunks can be 38,
  // 38 and 24; insisting on 38 would hold back the last 24.
  const std::uint64_t chunk = std::min<std::uint64_t>(pacer_->ChunkSize(), left);
  const std::uint64_t available = pacer_->Available(now);
  if (available < chunk) return;
  // Takes all that is allowed, which after a late wake-up can exceed one chunk, capped by the
  // count and the buffer size.
  pending_.resize(static_cast<std::size_t>(std::min<std::uint64_t>({available, left, kReadSize})));
  // Shrinks to what the source really gave, so that the pacer and produced_ are charged for no
  // more than that at the end of a file.
  pending_.resize(NextBytes(pending_));
  pendingOffset_ = 0;
  pacer_->Take(pending_.size());
  produced_ += pending_.size();
}

Board::Step Board::ReadLine() {
  std::array<std::uint8_t, kReadSize> buffer;
  const ssize_t got = ::read(pty_.MasterFd(), buffer.data(), buffer.size());
  if (got > 0) {
    const std::span<const std::uint8_t> bytes(buffer.data(), static_cast<std::size_t>(got));
    // Logged before the total grows, because LogReceived uses the old total as the offset of the
    // first byte.
    if (options_.log) LogReceived(bytes);
    totals_.received += bytes.size();
    if (!Sending()) {
      // Replaces pending_ outright, which loses nothing because Run lets echo mode read only when
      // pending_ is empty.
      pending_.assign(bytes.begin(), bytes.end());
      pendingOffset_ = 0;
    }
    return Step::kGoOn;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Step::kGoOn;
  // The pair keeps a slave descriptor, so not even a program that closes its port ends this.
  log_ << kProgramName << ": reading the line failed: " << ErrnoText(got < 0 ? errno : EIO)
       << std::endl;
  return Step::kFailed;
}

// Sends as much as the line takes. After a short write pendingOffset_ marks the rest for a later
// pass; clearing pending_ once all is out is what lets Produce or the next echo read go ahead.
Board::Step Board::WriteLine() {
  const ssize_t sent =
      ::write(pty_.MasterFd(), pending_.data() + pendingOffset_, pending_.size() - pendingOffset_);
  if (sent > 0) {
    pendingOffset_ += static_cast<std::size_t>(sent);
    totals_.sent += static_cast<std::uint64_t>(sent);
    if (pendingOffset_ == pending_.size()) pending_.clear();
    return Step::kGoOn;
  }
  if (sent < 0 && (errno == EAGAIN || errno == EINTR)) return Step::kGoOn;
  log_ << kProgramName << ": writing the line failed: " << ErrnoText(sent < 0 ? errno : EIO)
       << std::endl;
  return Step::kFailed;
}

// "rx 00000010  41 42 43": the offset of the first byte in all received, then the bytes.
void Board::LogReceived(std::span<const std::uint8_t> bytes) {
  std::ostringstream text;
  text << std::hex << std::uppercase << std::setfill('0');
  // One line per 16 bytes: 20 bytes arriving after the first 16 print as "rx 00000010" with 16
  // values and "rx 00000020" with 4.
  for (std::size_t i = 0; i < bytes.size(); i += kLogBytesPerLine) {
    text << "rx " << std::setw(8) << totals_.received + i << ' ';
    for (std::size_t j = i; j < std::min(bytes.size(), i + kLogBytesPerLine); ++j) {
      // The cast makes the stream print a number; a uint8_t would come out as a character.
      text << ' ' << std::setw(2) << static_cast<unsigned>(bytes[j]);
    }
    text << '\n';
  }
  log_ << text.str() << std::flush;
}

bool Board::Run(int stopFd) {
  // Without an open watch the schedule starts here; with one, it starts when the open is seen, so
  // waiting time earns no permission to send.
  if (Sending() && Started() && !pacer_) pacer_.emplace(options_.rate, Clock::now());
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (Sending() && Started()) Produce(now);

    const bool writing = !pending_.empty();
    // Echo reads only when the last read has gone back out, so a reader that stops reading
    // stops its own writes in turn.
    const bool reading = Sending() || !writing;
    std::array<pollfd, 3> fds = {{
        {stopFd, POLLIN, 0},
        {pty_.MasterFd(), static_cast<short>((reading ? POLLIN : 0) | (writing ? POLLOUT : 0)), 0},
        {watch_ ? watch_->Fd() : -1, POLLIN, 0},  // poll skips a negative descriptor
    }};
    timespec wait{};
    // A timeout is needed only when the clock alone holds back the next chunk. Otherwise ppoll
    // waits without limit: for room on the line, for the open, or, once the source is exhausted,
    // just for input or a signal.
    const bool paced = Sending() && Started() && !writing && !Exhausted();
    if (paced) {
      const std::uint64_t left =
          options_.count ? *options_.count - produced_ : std::numeric_limits<std::uint64_t>::max();
      // Must ask for the same amount as Produce does. If this were smaller, the wait would end
      // while Produce still refused, and the loop would spin.
      wait = ToTimespec(pacer_->WhenAvailable(std::min<std::uint64_t>(pacer_->ChunkSize(), left)) -
                        now);
    }
    if (::ppoll(fds.data(), fds.size(), paced ? &wait : nullptr, nullptr) < 0) {
      if (errno == EINTR) continue;
      log_ << kProgramName << ": poll failed: " << ErrnoText(errno) << std::endl;
      return false;
    }
    // Checked before the line, so a stop wins over waiting data; bytes still in pending_ are
    // dropped and not counted as sent.
    if (fds[0].revents != 0) return true;
    // A skipped descriptor reports no events, so watch_ is set whenever it is used here. Resetting
    // it makes Started() true for the next pass.
    if ((fds[2].revents & POLLIN) && watch_->Opened()) {
      watch_.reset();
      pacer_.emplace(options_.rate, Clock::now());
      log_ << kProgramName << ": the port was opened; sending starts" << std::endl;
    }
    // A hang-up or error goes to whichever call was waiting, which then fails with the reason.
    const short line = fds[1].revents;
    constexpr short kTrouble = POLLHUP | POLLERR;
    if (reading && (line & (POLLIN | kTrouble)) && ReadLine() == Step::kFailed) return false;
    // Uses the state from before the poll: bytes that ReadLine has just queued for echo wait for
    // the next pass, which asks for POLLOUT.
    if (writing && (line & (POLLOUT | kTrouble)) && WriteLine() == Step::kFailed) return false;
  }
}

// --- The program --------------------------------------------------------------------------

namespace {

// Writes "sent=N received=M" to path; false (with the reason on stderr) when it cannot.
bool WriteReport(const std::string& path, const BoardTotals& totals) {
  std::ofstream out(path, std::ios::trunc);
  out << "sent=" << totals.sent << " received=" << totals.received << '\n';
  // Closing flushes the buffer, so a full disk shows up in the check below. A failed open also
  // leaves the stream in a failed state, so one check covers every step.
  out.close();
  if (out) return true;
  std::cerr << kProgramName << ": cannot write the report to " << path << '\n';
  return false;
}

int Play(const BoardOptions& options, std::vector<std::uint8_t> fileBytes) {
  // Comes first, so a signal during setup stays pending and ends Run at its first poll.
  const StopSignals stop;
  // A reader of stdout that went away must not end the board before its summary.
  ::signal(SIGPIPE, SIG_IGN);  // cannot fail for SIGPIPE
  PtyPair pty;
  Board board(pty, options, std::move(fileBytes), std::cerr);
  // Flushed at once, because a program reading this through a pipe needs the name while the board
  // is still running.
  std::cout << pty.SlaveName() << '\n' << std::flush;
  std::cerr << kProgramName << ": " << board.Description() << std::endl;

  const bool ran = board.Run(stop.Fd());
  pty.CloseMaster();  // the board disappears before it reports
  const BoardTotals& totals = board.Totals();
  std::cerr << kProgramName << ": sent " << totals.sent << " bytes, received " << totals.received
            << " bytes" << std::endl;
  // The report is written even when Run failed, but the exit code is 0 only if both succeeded.
  const bool reported = options.reportFile.empty() || WriteReport(options.reportFile, totals);
  return ran && reported ? 0 : kExitFailure;
}

}  // namespace

int RunBoardProgram(int argc, char** argv) {
  // Skips the program name; with argc 0 the range is simply empty.
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  ParsedArguments parsed = ParseArguments(arguments);
  if (parsed.outcome == ParseOutcome::kHelp) {
    std::cout << Usage();
    return 0;
  }
  if (parsed.outcome == ParseOutcome::kError) {
    std::cerr << kProgramName << ": " << parsed.error << "\nTry '" << kProgramName << " --help'.\n";
    return kExitUsage;
  }
  const BoardOptions& options = parsed.options;
  std::vector<std::uint8_t> fileBytes;
  if (options.mode == BoardMode::kSendFile) {
    // Read before the pair is created, so an unreadable file ends the program before any device
    // name is printed. Later changes to the file have no effect on what is sent.
    auto read = ReadWholeFile(options.sendFile);
    if (const int* error = std::get_if<int>(&read)) {
      std::cerr << kProgramName << ": cannot read " << options.sendFile << ": " << ErrnoText(*error)
                << '\n';
      return kExitFailure;
    }
    fileBytes = std::move(std::get<std::vector<std::uint8_t>>(read));
  }
  try {
    return Play(options, std::move(fileBytes));
  } catch (const std::system_error& error) {
    std::cerr << kProgramName << ": " << error.what() << '\n';
    return kExitFailure;
  }
}

}  // namespace quillon::board
