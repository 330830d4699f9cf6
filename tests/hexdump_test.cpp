/*
 * Pins down the text that RenderHexDump makes of a byte buffer: two digits a byte, three spaces
 * after each full group of four, a new line after 32 bytes. The table compares whole results at
 * the counts where a group or a line fills up. The two tests after it check one line character by
 * character, then decode a 4096-byte buffer back to its bytes.
 */
#include "HexDump.h"

#include <gtest/gtest.h>

#include <numeric>

#include "support/CaseName.h"
#include "support/LineFacts.h"

namespace quillon {
namespace {

// The full line that 32 bytes of one value fill.
std::string FullLineOf(const std::string& twoDigits) {
  std::string group;
  for (int i = 0; i < 4; ++i) group += twoDigits;
  std::string line;
  // Eight digits and three spaces make 11 characters, so eight groups make a line of 88.
  for (int g = 0; g < 8; ++g) line += group + "   ";
  return line;
}

struct DumpCase {
  const char* name;
  std::vector<BYTE> bytes;
  std::vector<std::string> lines;
};

class HexDumpTest : public ::testing::TestWithParam<DumpCase> {};

TEST_P(HexDumpTest, LaysOutLinesAndGroups) {
  const DumpCase& c = GetParam();
  EXPECT_EQ(RenderHexDump(c.bytes.data(), static_cast<int>(c.bytes.size())), c.lines);
}

std::vector<BYTE> Repeat(BYTE value, int count) {
  return std::vector<BYTE>(static_cast<size_t>(count), value);
}

// A line that fills up opens the next one at once, so a count that 32 divides ends in an empty
// line: 4096 bytes give 128 full lines and then "".
std::vector<std::string> FullLinesThen(int fullLines, const std::string& last) {
  std::vector<std::string> lines(static_cast<size_t>(fullLines), FullLineOf("7E"));
  lines.push_back(last);
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, HexDumpTest,
    ::testing::Values(DumpCase{"OneByte", {0x5A}, {"5A"}},
                      DumpCase{"OneGroup", {0xDE, 0xAD, 0xBE, 0xEF}, {"DEADBEEF   "}},
                      DumpCase{"GroupAndAHalf", {0x01, 0x02, 0x03, 0x04, 0x05}, {"01020304   05"}},
                      DumpCase{"LowNibbles", {0x0F, 0xF0, 0x00}, {"0FF000"}},
                      DumpCase{"ThirtyTwo", Repeat(0x7E, 32), FullLinesThen(1, "")},
                      DumpCase{"ThirtyThree", Repeat(0x7E, 33), FullLinesThen(1, "7E")},
                      DumpCase{"FullBuffer", Repeat(0x7E, 4096), FullLinesThen(128, "")}),
    test::CaseName());

TEST(HexDump, FullLineIsEightGroupsEndingInSpaces) {
  std::vector<BYTE> bytes(32);
  std::iota(bytes.begin(), bytes.end(), BYTE{0});
  const auto lines = RenderHexDump(bytes.data(), 32);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "00010203   04050607   08090A0B   0C0D0E0F   10111213   14151617   18191A1B   "
            "1C1D1E1F   ");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[0].size(), test::kFullDumpLineLength);
}

TEST(HexDump, EveryByteValueDecodesBackInOrder) {
  std::vector<BYTE> bytes(4096);
  // 7 is odd, so each run of 256 bytes takes every value once, and i / 256 moves each run on by
  // one: byte 256 is 1 where byte 0 is 0, so a repeated or swapped run shows up.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7 + i / 256);
  std::string digits;
  for (const auto& line : RenderHexDump(bytes.data(), 4096))
    for (char ch : line)
      if (ch != ' ') digits += ch;
  ASSERT_EQ(digits.size(), 8192u);
  for (size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_EQ(std::stoi(digits.substr(2 * i, 2), nullptr, 16), bytes[i]) << "byte " << i;
  }
}

}  // namespace
}  // namespace quillon
