#include "SoakBoard.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quillon::bench {

namespace {

std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

// scripts/wine-board.sh names the board's COM port, and the file where the program writes what
// the board should report ("sent=N received=M"), in these.
struct SoakBoard::Impl {
  std::string port = EnvText("QUILLON_TEST_PORT");
  std::string tallyFile = EnvText("QUILLON_TEST_TALLY");
};

// The script gave the board its count and rate, the same that the soak works out.
SoakBoard::SoakBoard(std::uint64_t /*count*/, std::uint64_t /*rate*/, const std::string& program)
    : impl_(std::make_unique<Impl>()) {
  if (!program.empty()) {
    throw std::runtime_error("scripts/wine-board.sh starts the board, not the soak");
  }
}

SoakBoard::~SoakBoard() = default;

std::string SoakBoard::Port() {
  if (impl_->port.empty()) {
    throw std::runtime_error(
        "QUILLON_TEST_PORT names no port: run the soak with bench/soak-wine.sh");
  }
  return impl_->port;
}

// Wine runs no Linux process of ours: the script sees the board's end, and fails the run for it.
bool SoakBoard::EndedEarly() const { return false; }

// What the view showed is what the board must report having sent.
std::optional<std::uint64_t> SoakBoard::Finish(std::uint64_t shown) {
  if (!impl_->tallyFile.empty()) {
    std::ofstream(impl_->tallyFile, std::ios::binary | std::ios::trunc)
        << "sent=" << shown << " received=0\n";
  }
  return std::nullopt;
}

}  // namespace quillon::bench
