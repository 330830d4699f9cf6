// The far end of a soak run: the virtual board, streaming its test pattern at a given rate from
// the moment the port is opened. On Linux the soak starts the board itself, on a
// pseudo-terminal. On Windows scripts/wine-board.sh has started it with the same options and
// mapped it into the Wine prefix as a COM port; that script reads the board's report when the
// soak has ended and compares it with what the soak showed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quillon::bench {

class SoakBoard {
 public:
  // The board that sends `count` bytes at `rate` bytes a second. `program` is the board's
  // executable where the soak starts it; empty for the one built beside the soak.
  SoakBoard(std::uint64_t count, std::uint64_t rate, const std::string& program);
  ~SoakBoard();
  SoakBoard(const SoakBoard&) = delete;
  SoakBoard& operator=(const SoakBoard&) = delete;

  // The name to type into the COM port field; throws std::runtime_error when there is none.
  std::string Port();
  // Whether the board is known to have ended before the soak stopped it.
  bool EndedEarly() const;
  // Ends the board, `shown` being the bytes the soak's view showed. Returns the bytes the board
  // says it sent; nothing when its report comes only after the soak (Windows), where `shown` is
  // handed on for the comparison.
  std::optional<std::uint64_t> Finish(std::uint64_t shown);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillon::bench
