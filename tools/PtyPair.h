// A pseudo-terminal pair that stands in for a serial board.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillon {

// The program opens SlaveName() as its port; the board reads and writes MasterFd().
// On construction the pair keeps one slave descriptor of its own, so the board does not see a
// hang-up before the program opens the slave, and sets the slave to raw mode, so nothing is
// echoed back to the board. Closes what is still open on destruction. Not copyable.
class PtyPair {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{2000};

  // Throws std::system_error when no pseudo-terminal can be had.
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // Path of the slave device, e.g. /dev/pts/3.
  const std::string& SlaveName() const noexcept { return slaveName_; }
  // Non-blocking master descriptor; -1 after CloseMaster().
  int MasterFd() const noexcept { return master_; }
  // The slave descriptor the pair keeps; -1 after ReleaseSlave().
  int SlaveFd() const noexcept { return slave_; }

  // Writes all bytes to the master. False when the timeout passed first (the slave side does
  // not drain) or the master failed; `written` then says how many went.
  bool WriteAll(std::span<const std::uint8_t> bytes,
                std::chrono::milliseconds timeout = kDefaultTimeout);
  bool WriteAll(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout,
                std::size_t& written);

  // Reads from the master until `count` bytes arrived or the timeout passed; returns what
  // arrived. Stops early when the slave side is closed everywhere (the master reads EIO).
  std::vector<std::uint8_t> ReadExactly(std::size_t count,
                                        std::chrono::milliseconds timeout = kDefaultTimeout);

  // Closes the master: a board that disappears. The slave side then sees a hang-up (POLLHUP,
  // reads end, writes fail with EIO).
  void CloseMaster() noexcept;
  // Closes the slave descriptor the pair keeps.
  void ReleaseSlave() noexcept;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
};

}  // namespace quillon
