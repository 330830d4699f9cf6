// Any 1 to 4096 bytes: the layout holds and the digits decode back to the input.
#include <cstdlib>
#include <string>

#include "HexDump.h"
#include "support/LineFacts.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case or anything else is a fault
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return -1;  // outside what a read can deliver
  const int count = static_cast<int>(size);
  const auto lines = quillon::RenderHexDump(data, count);
  Check(lines.size() == size / 32 + 1);

  std::string digits;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (i + 1 < lines.size()) Check(line.size() == quillon::test::kFullDumpLineLength);
    // Every group of 8 digits is followed by three spaces; nothing else is a space.
    for (size_t pos = 0; pos < line.size(); ++pos) {
      const bool separator = pos % 11 >= 8;
      Check((line[pos] == ' ') == separator);
      if (!separator) digits += line[pos];
    }
    if (!line.empty() && line.size() % 11 != 0) Check(line.size() % 11 < 8);
  }
  Check(digits.size() == 2 * size);
  for (size_t i = 0; i < size; ++i) {
    const int hi = Digit(digits[2 * i]);
    const int lo = Digit(digits[2 * i + 1]);
    Check(hi >= 0 && lo >= 0 && (hi << 4 | lo) == data[i]);
  }
  return 0;
}
