#include "HexDump.h"

#include <array>
#include <cstring>

#include "HexDigits.h"

namespace quillon {

namespace {

// The two digits of every byte value, high nibble first.
constexpr std::array<std::array<char, 2>, 256> kPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (int b = 0; b < 256; ++b)
    pairs[static_cast<size_t>(b)] = {hex::kDigits[b >> 4], hex::kDigits[b & 0x0F]};
  return pairs;
}();

}  // namespace

void RenderHexDumpLine(const BYTE* bytes, int count, std::string& line) {
  constexpr int kBytesPerGroup = kDigitsPerGroup / 2;
  constexpr size_t kSeparatorLength = sizeof kGroupSeparator - 1;
  // Sized and written in place: a display of a whole file renders millions of lines into one
  // string, which then keeps its room.
  const int groups = count / kBytesPerGroup;
  line.resize(static_cast<size_t>(count) * 2 + static_cast<size_t>(groups) * kSeparatorLength);
  char* out = line.data();
  int i = 0;
  for (int g = 0; g < groups; ++g) {
    for (int k = 0; k < kBytesPerGroup; ++k, ++i) {
      std::memcpy(out, kPairs[bytes[i]].data(), 2);
      out += 2;
    }
    std::memcpy(out, kGroupSeparator, kSeparatorLength);
    out += kSeparatorLength;
  }
  for (; i < count; ++i) {
    std::memcpy(out, kPairs[bytes[i]].data(), 2);
    out += 2;
  }
}

std::vector<std::string> RenderHexDump(const BYTE* bytes, int count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count / kBytesPerDumpLine) + 1);
  int at = 0;
  for (; count - at >= kBytesPerDumpLine; at += kBytesPerDumpLine) {
    RenderHexDumpLine(bytes + at, kBytesPerDumpLine, lines.emplace_back());
  }
  RenderHexDumpLine(bytes + at, count - at, lines.emplace_back());  // even when empty
  return lines;
}

}  // namespace quillon
