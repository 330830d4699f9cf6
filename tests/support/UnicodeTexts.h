// The texts a user may type or pick, one of each script and kind, for the suites that check
// that every field, file name and the data view keep them whole. Written as UTF-8, the
// program's own encoding of text on every platform.
#pragma once

#include <ostream>
#include <string>

namespace quillon::test {

struct UnicodeText {
  const char* name;
  std::string text;
  // Its last character as the user sees it (a grapheme cluster): what Shift+Left selects from
  // the end.
  std::string last;
  // Characters as AT-SPI counts them (code points), and where the last one starts.
  int codePoints;
  int lastAt;
  // As Qt's strings and UI Automation count them (UTF-16 units).
  int utf16Units;
  // Drawn from right to left: the arrow keys and points on the screen run against its offsets.
  bool rightToLeft = false;
};

// A row by its name in test output.
inline void PrintTo(const UnicodeText& row, std::ostream* os) { *os << row.name; }

// clang-format off
inline const UnicodeText kUnicodeTexts[] = {
  {"Ascii",           "firmware v2",          "2",         11, 10, 11},
  {"Latin1",          "Übungen café",         "é",         12, 11, 12},
  {"Cyrillic",        "прошивка",             "а",         8,  7,  8},
  {"Greek",           "υλικολογισμικό",       "ό",         14, 13, 14},
  {"Chinese",         "固件",                 "件",        2,  1,  2},
  {"CombiningAccent", "cafe\u0301",           "e\u0301",   5,  3,  5},
  {"OutsideTheBmp",   "Σ 固件 ✓ 🙂",          "🙂",        8,  7,  9},
  {"RightToLeft",     "קושחה",                "ה",         5,  4,  5, true},
};
// clang-format on

}  // namespace quillon::test
