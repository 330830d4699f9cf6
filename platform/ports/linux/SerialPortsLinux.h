// The Linux side of the port list, open to tests: the device folder and the UART check are
// parameters, so a test can list a made-up device tree.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quillon {

// Whether the terminal device at path is a UART that the driver knows.
using UartProbe = std::function<bool(const std::string& path)>;

// The serial ports under devRoot (normally "/dev"), in the order to offer them:
//   1. the links in devRoot/serial/by-id, by name (stable across plugging; dangling ones skipped),
//   2. ttyUSB<n>, 3. ttyACM<n>, 4. rfcomm<n>, each by number,
//   5. ttyS<n> for which isUart holds, by number.
// Pseudo-terminals and every other name are left out. Only folders are read; isUart is the one
// thing that may touch a device. Paths are devRoot + "/" + name.
std::vector<std::string> ListSerialPortsUnder(const std::string& devRoot, const UartProbe& isUart);

// The driver's answer for path: TIOCGSERIAL succeeds with a type other than PORT_UNKNOWN. The
// device is opened read-only and non-blocking without becoming the controlling terminal, and
// closed at once; nothing is read or written and the line settings stay. False when it cannot
// be opened, is no serial driver (a pseudo-terminal, a file) or reports no UART.
bool IsRealUart(const std::string& path);

}  // namespace quillon
