// The virtual board: plays the target board at the far end of a pseudo-terminal, so that the
// program can be tried, and soak-tested, without hardware.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "BoardOptions.h"
#include "BoardPacer.h"
#include "BoardPattern.h"
#include "PtyPair.h"

namespace quillon::board {

struct BoardTotals {
  std::uint64_t sent = 0;      // bytes written to the line
  std::uint64_t received = 0;  // bytes read from the line
};

// One board on one pseudo-terminal pair. Echo mode writes back what it reads; the sending modes
// send their bytes through a Pacer and only count (and log) what they read. Nothing is lost: when
// the program does not read, the line fills and the board waits, as with flow control.
//
// With waitOpen the board watches the slave device for an open by another process (inotify
// IN_OPEN) and sends nothing before it. The watch starts in the constructor, so a program told
// the device name after construction cannot open it unseen. Any open counts, the first one
// starts the stream, and later closes and opens do not stop it.
class Board {
 public:
  // fileBytes: the bytes of kSendFile. Progress and received bytes are reported on `log`.
  // Throws std::system_error when the open watch cannot be set up.
  Board(PtyPair& pty, const BoardOptions& options, std::vector<std::uint8_t> fileBytes,
        std::ostream& log);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Plays the board until stopFd becomes readable (true) or the line fails (false, with the
  // reason on the log).
  bool Run(int stopFd);

  const BoardTotals& Totals() const noexcept { return totals_; }
  // One human line saying what this board does.
  std::string Description() const;

 private:
  class OpenWatch;
  enum class Step { kGoOn, kStop, kFailed };

  bool Sending() const noexcept { return options_.mode != BoardMode::kEcho; }
  bool Started() const noexcept { return !watch_; }
  bool Exhausted() const noexcept;
  void Produce(Pacer::Clock::time_point now);
  std::size_t NextBytes(std::span<std::uint8_t> out);
  Step ReadLine();
  Step WriteLine();
  void LogReceived(std::span<const std::uint8_t> bytes);

  PtyPair& pty_;
  BoardOptions options_;
  std::vector<std::uint8_t> file_;
  std::ostream& log_;
  std::unique_ptr<OpenWatch> watch_;
  std::optional<Pacer> pacer_;
  std::uint64_t produced_ = 0;  // bytes taken from the source so far
  std::size_t fileOffset_ = 0;
  std::vector<std::uint8_t> pending_;  // bytes read or produced that are still to be written
  std::size_t pendingOffset_ = 0;
  BoardTotals totals_;
};

// The whole program: parse, open the pair, print the device name on stdout, play the board until
// SIGINT, SIGTERM or SIGHUP, print the summary. Returns the exit code.
int RunBoardProgram(int argc, char** argv);

}  // namespace quillon::board
