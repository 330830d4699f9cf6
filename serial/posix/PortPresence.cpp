#include "Capture.h"

namespace quillon {

// A device node, or a link to one (/dev/serial/by-id/...), that resolves now; a link whose
// device has gone resolves to nothing.
bool PortPresent(const std::string& portName) {
  return GetFileAttributesA(portName.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace quillon
