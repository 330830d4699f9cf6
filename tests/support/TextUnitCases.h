// One table of texts and offsets for every reader of the data view's text units: the caret's
// word moves, a double-click, UI Automation's units and AT-SPI's boundaries are asked the same
// places and must give the spans written here. Offsets are UTF-16 units with one for each line
// break, as UI Automation counts; AT-SPI counts code points, given where they differ.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quillon::test {

struct UnitSpan {
  int start = 0;
  int end = 0;
  friend bool operator==(const UnitSpan&, const UnitSpan&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const UnitSpan& span) {
  return os << "[" << span.start << ", " << span.end << ")";
}

struct UnitCase {
  int offset;
  UnitSpan character;  // the character (a grapheme) that holds offset
  UnitSpan word;       // the word that holds it, from its start to the next word's start
  UnitSpan line;       // the row on the screen, its line break included
  UnitSpan paragraph;  // the block, its line break included
  int nextWord;        // where Ctrl+Right goes from offset
  int previousWord;    // where Ctrl+Left goes
  UnitSpan clicked;    // what a double-click on the character at offset selects
};

struct UnitText {
  const char* name;
  std::string text;
  // Laid out in a view as wide as "abcdefghijkl abcdef" in its font, so that a line of two
  // such words wraps after the first; otherwise wide enough for every line.
  bool narrow;
  // The code point offset of each UTF-16 offset from 0 to the length, where they differ.
  std::vector<int> codePoints;
  std::vector<UnitCase> cases;
};

inline void PrintTo(const UnitText& text, std::ostream* os) { *os << text.name; }

// The narrow view's width, in the text of its font.
inline constexpr const char* kNarrowWidthText = "abcdefghijkl abcdef";

// clang-format off
inline const std::vector<UnitText> kUnitTexts = {
  {"Blanks", "  ab  cd  ", false, {}, {
    // offset char     word     line     paragraph next prev double-click
    {0,  {0, 1},   {0, 2},  {0, 10}, {0, 10}, 2,  0, {0, 2}},
    {3,  {3, 4},   {2, 6},  {0, 10}, {0, 10}, 6,  2, {2, 4}},
    {5,  {5, 6},   {2, 6},  {0, 10}, {0, 10}, 6,  2, {4, 6}},
    {9,  {9, 10},  {6, 10}, {0, 10}, {0, 10}, 10, 6, {8, 10}},
    {10, {10, 10}, {10, 10},{0, 10}, {0, 10}, 10, 6, {8, 10}},
  }},
  {"PunctuationRuns", "a.b,,c  !?d", false, {}, {
    {1,  {1, 2},   {1, 2},  {0, 11}, {0, 11}, 2,  0, {1, 2}},
    {4,  {4, 5},   {3, 5},  {0, 11}, {0, 11}, 5,  3, {3, 5}},
    {6,  {6, 7},   {5, 8},  {0, 11}, {0, 11}, 8,  5, {6, 8}},
    {9,  {9, 10},  {8, 10}, {0, 11}, {0, 11}, 10, 8, {8, 10}},
  }},
  {"HexGroups", "0000: 48 65 6C", false, {}, {
    {2,  {2, 3},   {0, 4},  {0, 14}, {0, 14}, 4,  0,  {0, 4}},
    {4,  {4, 5},   {4, 6},  {0, 14}, {0, 14}, 6,  0,  {4, 5}},
    {7,  {7, 8},   {6, 9},  {0, 14}, {0, 14}, 9,  6,  {6, 8}},
    {13, {13, 14}, {12, 14},{0, 14}, {0, 14}, 14, 12, {12, 14}},
  }},
  {"CombiningMarks", "e\u0301te\u0301 x", false, {}, {
    {0,  {0, 2},   {0, 6},  {0, 7},  {0, 7},  6,  0, {0, 5}},
    {3,  {3, 5},   {0, 6},  {0, 7},  {0, 7},  6,  0, {0, 5}},
    {5,  {5, 6},   {0, 6},  {0, 7},  {0, 7},  6,  0, {5, 6}},
    {6,  {6, 7},   {6, 7},  {0, 7},  {0, 7},  7,  0, {6, 7}},
  }},
  {"SurrogatePairs", "a\U0001F642b \U0001F642", false, {0, 1, 1, 2, 3, 4, 4, 5}, {
    {1,  {1, 3},   {0, 5},  {0, 7},  {0, 7},  5,  0, {0, 4}},
    {3,  {3, 4},   {0, 5},  {0, 7},  {0, 7},  5,  0, {0, 4}},
    {4,  {4, 5},   {0, 5},  {0, 7},  {0, 7},  5,  0, {4, 5}},
    {5,  {5, 7},   {5, 7},  {0, 7},  {0, 7},  7,  0, {5, 7}},
  }},
  {"LineBreaksAndAnEmptyLastLine", "ab\ncd\n", false, {}, {
    {1,  {1, 2},   {0, 2},  {0, 3},  {0, 3},  2,  0, {0, 2}},
    {2,  {2, 3},   {2, 3},  {0, 3},  {0, 3},  3,  0, {0, 2}},
    {3,  {3, 4},   {3, 5},  {3, 6},  {3, 6},  5,  2, {3, 5}},
    {6,  {6, 6},   {6, 6},  {6, 6},  {6, 6},  6,  5, {6, 6}},
  }},
  {"ALineThatWraps", "abcdefghijkl abcdefghijkl\nxy", true, {}, {
    {5,  {5, 6},   {0, 13}, {0, 13}, {0, 26}, 13, 0,  {0, 12}},
    {12, {12, 13}, {0, 13}, {0, 13}, {0, 26}, 13, 0,  {12, 13}},
    {13, {13, 14}, {13, 25},{13, 26},{0, 26}, 25, 0,  {13, 25}},
    {25, {25, 26}, {25, 26},{13, 26},{0, 26}, 26, 13, {13, 25}},
    {27, {27, 28}, {26, 28},{26, 28},{26, 28}, 28, 26, {26, 28}},
  }},
};
// clang-format on

}  // namespace quillon::test
