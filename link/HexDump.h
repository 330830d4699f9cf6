// Received bytes to the data view's lines of hexadecimal text.
#pragma once

#include <string>
#include <vector>

#include "Win32Api.h"

namespace quillon {

constexpr int kDigitsPerGroup = 8;
constexpr int kDigitsPerLine = 64;
constexpr int kBytesPerDumpLine = kDigitsPerLine / 2;
inline constexpr char kGroupSeparator[] = "   ";

// Two upper-case digits per byte, grouped by 8 digits each followed by three spaces, 64 digits
// to a line; always ends with the line in progress, which is empty when 2*count is a multiple
// of 64. count is 1 to 4096.
std::vector<std::string> RenderHexDump(const BYTE* bytes, int count);

// One line of the same layout: the count bytes (0 to kBytesPerDumpLine) into line, replacing
// what it held. A dump of any length is its full lines of kBytesPerDumpLine bytes, then the
// line of the bytes left over, which is empty when none are.
void RenderHexDumpLine(const BYTE* bytes, int count, std::string& line);

}  // namespace quillon
