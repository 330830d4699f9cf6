// Bytes as hex text, two lower-case digits a byte: what a source file for the conversion holds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillon::test {

inline std::string HexText(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * bytes.size());
  for (const std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

inline std::string HexText(std::string_view bytes) {
  return HexText(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace quillon::test
