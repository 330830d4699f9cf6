#include "SerialPorts.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "SerialPortsLinux.h"

namespace quillon {
namespace {

constexpr char kDevRoot[] = "/dev";
constexpr char kByIdFolder[] = "serial/by-id";

// Families of device names whose every member is a serial port, in the order they are offered.
constexpr std::string_view kPortFamilies[] = {"ttyUSB", "ttyACM", "rfcomm"};
// ttyS<n> nodes exist whether or not a UART stands behind them; each is asked.
constexpr std::string_view kBuiltinFamily = "ttyS";

// The number n of a name "<family><n>", or -1 for any other name.
long MemberNumber(std::string_view name, std::string_view family) {
  if (name.size() <= family.size() || name.substr(0, family.size()) != family) return -1;
  const std::string_view digits = name.substr(family.size());
  if (digits.size() > 9) return -1;
  long number = 0;
  for (const char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// Names in a folder; an absent or unreadable folder has none.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

// The members of family among names, by number (ttyUSB2 before ttyUSB10).
std::vector<std::string> Members(const std::vector<std::string>& names, std::string_view family) {
  std::vector<std::pair<long, std::string>> found;
  for (const std::string& name : names) {
    const long number = MemberNumber(name, family);
    if (number >= 0) found.emplace_back(number, name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> members;
  for (auto& entry : found) members.push_back(std::move(entry.second));
  return members;
}

}  // namespace

std::vector<std::string> ListSerialPortsUnder(const std::string& devRoot, const UartProbe& isUart) {
  const std::filesystem::path root(devRoot);
  std::vector<std::string> ports;

  const std::filesystem::path byId = root / kByIdFolder;
  std::vector<std::string> links = NamesIn(byId);
  std::sort(links.begin(), links.end());
  for (const std::string& link : links) {
    std::error_code error;
    // A link left behind by a device that has gone points nowhere.
    if (std::filesystem::exists(byId / link, error)) ports.push_back((byId / link).string());
  }

  const std::vector<std::string> names = NamesIn(root);
  for (const std::string_view family : kPortFamilies) {
    for (const std::string& name : Members(names, family)) ports.push_back((root / name).string());
  }
  for (const std::string& name : Members(names, kBuiltinFamily)) {
    const std::string path = (root / name).string();
    if (isUart(path)) ports.push_back(path);
  }
  return ports;
}

bool IsRealUart(const std::string& path) {
  // O_NONBLOCK: the open does not wait for carrier; O_NOCTTY: the program gains no controlling
  // terminal. TIOCGSERIAL only reads the driver's description of the port.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  serial_struct info{};
  const bool described = ioctl(fd, TIOCGSERIAL, &info) == 0;
  close(fd);  // nothing was written, so the close result tells nothing
  return described && info.type != PORT_UNKNOWN;
}

std::vector<std::string> ListSerialPorts() { return ListSerialPortsUnder(kDevRoot, IsRealUart); }

}  // namespace quillon
