// Hexadecimal digits as Quillon writes and reads them, in one table: the dump writes them, the
// conversion of the asm file reads them, and the data view's line store packs a dump line into
// its bytes and writes the same digits back.
#pragma once

#include <array>

namespace quillon::hex {

// The digit of each value 0 to 15, as the dump writes it: upper case.
inline constexpr char kDigits[] = "0123456789ABCDEF";

namespace detail {
constexpr std::array<signed char, 256> ValuesOf(bool lowerToo) {
  std::array<signed char, 256> values{};
  values.fill(-1);
  for (int value = 0; value < 16; ++value) {
    const char digit = kDigits[value];
    values[static_cast<unsigned char>(digit)] = static_cast<signed char>(value);
    if (lowerToo && digit >= 'A') {
      values[static_cast<unsigned char>(digit - 'A' + 'a')] = static_cast<signed char>(value);
    }
  }
  return values;
}
inline constexpr std::array<signed char, 256> kValues = ValuesOf(true);
inline constexpr std::array<signed char, 256> kWrittenValues = ValuesOf(false);
}  // namespace detail

// The value of a digit of either case; -1 for any other byte.
constexpr int ValueOf(char c) { return detail::kValues[static_cast<unsigned char>(c)]; }

// The value of a digit as the dump writes it (upper case); -1 for any other byte, a lower-case
// digit included, so that text packed by it is written back byte for byte.
constexpr int WrittenValueOf(char c) {
  return detail::kWrittenValues[static_cast<unsigned char>(c)];
}

}  // namespace quillon::hex
