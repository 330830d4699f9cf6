#include "HexDump.h"

#include "HexDigits.h"

namespace quillon {
std::vector<std::string> RenderHexDump(const BYTE* bytes, int count) {
  std::string hex;
  hex.reserve(static_cast<size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    hex += hex::kDigits[bytes[i] >> 4];
    hex += hex::kDigits[bytes[i] & 0x0F];
  }

  std::vector<std::string> lines;
  lines.reserve(hex.size() / kDigitsPerLine + 1);
  std::string line;
  int inGroup = 0;
  int inLine = 0;
  for (char digit : hex) {
    line += digit;
    if (++inGroup == kDigitsPerGroup) {
      line += kGroupSeparator;
      inGroup = 0;
    }
    if (++inLine == kDigitsPerLine) {
      lines.push_back(std::move(line));
      line.clear();
      inLine = 0;
    }
  }
  lines.push_back(std::move(line));  // the line in progress, even when empty
  return lines;
}

}  // namespace quillon
