#include <windows.h>

#include "Capture.h"

namespace quillon {

// A port is a DOS device name (COM3, or \\.\COM12 as ports above 9 are typed): present while the
// system maps that name to a device. Asking opens nothing.
bool PortPresent(const std::string& portName) {
  constexpr char kDevicePrefix[] = "\\\\.\\";
  std::string device = portName;
  if (device.rfind(kDevicePrefix, 0) == 0) device.erase(0, sizeof kDevicePrefix - 1);
  char target[1024];
  return QueryDosDeviceA(device.c_str(), target, sizeof target) != 0;
}

}  // namespace quillon
