// The bytes that a memo's hex dump shows, read back from its lines.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "StdCtrls.h"

namespace quillon::test {

// The digits of lines first to last, spaces skipped, paired into bytes. A character that is
// neither a digit nor a space, or an odd digit count, fails the calling test.
inline std::vector<std::uint8_t> ShownBytes(const TStrings& lines, int first) {
  std::string digits;
  for (int i = first; i < lines.Count(); ++i) {
    for (const char c : lines.Strings(i)) {
      if (c == ' ') continue;
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << "line " << i << ": " << c;
      digits += c;
    }
  }
  EXPECT_EQ(digits.size() % 2, 0u);
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace quillon::test
