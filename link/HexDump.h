// Received bytes to the data view's lines of hexadecimal text.
#pragma once

#include <string>
#include <vector>

#include "Win32Api.h"

namespace quillon {

constexpr int kDigitsPerGroup = 8;
constexpr int kDigitsPerLine = 64;
inline constexpr char kGroupSeparator[] = "   ";

// Two upper-case digits per byte, grouped by 8 digits each followed by three spaces, 64 digits
// to a line; always ends with the line in progress, which is empty when 2*count is a multiple
// of 64. count is 1 to 4096.
std::vector<std::string> RenderHexDump(const BYTE* bytes, int count);

}  // namespace quillon
