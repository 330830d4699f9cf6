// The serial ports present on this machine, for offering them to the user.
#pragma once

#include <string>
#include <vector>

namespace quillon {

// The names of the serial ports present now, in the order to offer them, each one as the user
// would type it into the port field. Every call reads the system afresh. Listing opens no port for
// I/O and returns in a few milliseconds; a port the system cannot describe is left out.
std::vector<std::string> ListSerialPorts();

}  // namespace quillon
