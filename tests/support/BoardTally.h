// For suites that run against the virtual board through scripts/wine-board.sh: the port to open
// and the tally of what the board should have sent and received, which the script compares
// with the board's own report when the program has ended.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace quillon::test {

inline std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The COM port the script mapped the board to; empty when the suite was started without it.
inline std::string BoardPort() { return EnvText("QUILLON_TEST_PORT"); }

// What the board should report at the end of the run, summed over the tests.
struct BoardTally {
  std::uint64_t boardSent = 0;
  std::uint64_t boardReceived = 0;
};

inline BoardTally& Tally() {
  static BoardTally tally;
  return tally;
}

// Writes the tally as "sent=N received=M" to $QUILLON_TEST_TALLY when the run ends.
class TallyWriter : public ::testing::Environment {
 public:
  void TearDown() override {
    const std::string path = EnvText("QUILLON_TEST_TALLY");
    if (path.empty()) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "sent=" << Tally().boardSent << " received=" << Tally().boardReceived << '\n';
  }
};

// Every byte value, 0x11 and 0x13 among them, then more that depend on their position.
inline std::vector<std::uint8_t> MixedBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i < 256 ? i : i * 7 + i / 256);
  }
  return bytes;
}

// Hex text that the conversion turns into exactly these bytes.
inline std::string HexText(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

}  // namespace quillon::test
