#include "SerialPorts.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace quillon {
namespace {

// The first size tried for the list of DOS device names; it doubles until the list fits.
constexpr DWORD kFirstListSize = 16 * 1024;
constexpr DWORD kMaxListSize = 4 * 1024 * 1024;

// The number n of a name "COM<n>", or -1 for any other name.
long ComNumber(std::string_view name) {
  constexpr std::string_view kPrefix = "COM";
  if (name.size() <= kPrefix.size() || name.size() > kPrefix.size() + 3) return -1;
  if (name.substr(0, kPrefix.size()) != kPrefix) return -1;
  long number = 0;
  for (const char c : name.substr(kPrefix.size())) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// Every DOS device name ("C:", "COM3", "NUL", ...): QueryDosDeviceA with no name fills the
// buffer with names separated by NULs, and fails with ERROR_INSUFFICIENT_BUFFER while it is small.
std::string DosDeviceNames() {
  std::string names(kFirstListSize, '\0');
  for (;;) {
    const DWORD length = QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size()));
    if (length != 0) {
      names.resize(length);
      return names;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || names.size() >= kMaxListSize) return {};
    names.resize(names.size() * 2);
  }
}

}  // namespace

// The COM ports that the system names now, by number (COM2 before COM10). Reading the DOS
// device names opens no port.
std::vector<std::string> ListSerialPorts() {
  const std::string names = DosDeviceNames();
  std::vector<std::pair<long, std::string>> found;
  for (size_t start = 0; start < names.size();) {
    const size_t end = std::min(names.find('\0', start), names.size());
    const std::string_view name(names.data() + start, end - start);
    const long number = ComNumber(name);
    if (number >= 0) found.emplace_back(number, std::string(name));
    start = end + 1;
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> ports;
  for (auto& entry : found) ports.push_back(std::move(entry.second));
  return ports;
}

}  // namespace quillon
