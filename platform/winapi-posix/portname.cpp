/*
 * Maps a port name to a device path in steps: strip the device namespace, match the COM prefix,
 * parse the digits; failing any check returns name whole, namespace included.
 */
#include "portname.h"

#include <charconv>
#include <cstdint>

namespace quillon::winapi_posix {

namespace {

constexpr std::string_view kDeviceNamespace = "\\\\.\\";
constexpr std::string_view kPortPrefix = "COM";
constexpr std::string_view kSerialDevicePrefix = "/dev/ttyS";

// Only text is raised to capitals, so prefix must already be in them.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    const char lower = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string PortDevicePath(std::string_view name) {
  std::string_view port = name;
  if (port.substr(0, kDeviceNamespace.size()) == kDeviceNamespace) {
    port.remove_prefix(kDeviceNamespace.size());
  }
  if (!StartsWithNoCase(port, kPortPrefix)) return std::string(name);
  const std::string_view digits = port.substr(kPortPrefix.size());
  // Windows numbers ports from 1 and writes no leading zero.
  if (digits.empty() || digits.front() == '0') return std::string(name);
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Refuses a number too big for 32 bits, and trailing characters as in COM3x.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::string(name);
  // With a leading zero refused above, number is at least 1 and cannot wrap: COM3 gives
  // /dev/ttyS2.
  return std::string(kSerialDevicePrefix) + std::to_string(number - 1);
}

}  // namespace quillon::winapi_posix
