// The build-time mode string of the line; the only difference between the two programs.
#pragma once

namespace quillon {

// "baud=38400 parity=n data=8 stop=1" in Quillon, "baud=19200 ..." in Quillon-19200.
extern const char* const LineSettings;

}  // namespace quillon
