// What the platform's serial driver does with a line it cannot hold, for suites that run on
// both platforms. One PortFacts.cpp per platform (support/posix, support/win32).
#pragma once

namespace quillon::test {

// Linux: our SetCommState reads the line back and refuses what the device did not take (a
// pseudo-terminal keeps 8 data bits and no parity; termios has no 14400 baud). Wine's sets it
// without reading back, so the refusals cannot be shown on the board's pseudo-terminal there.
bool PortRefusesWhatItCannotHold();

// Windows' mode grammar has rts=hs (RTS handshake, for RTS/CTS flow control), and so has our
// BuildCommDCBA on Linux; Wine 8's refuses it.
bool BuildCommDcbTakesRtsHandshake();

}  // namespace quillon::test
