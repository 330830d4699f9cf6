/*
 * Fixed answers for suites whose expectations differ by platform, both false.
 */
#include "support/PortFacts.h"

namespace quillon::test {

bool PortRefusesWhatItCannotHold() { return false; }

bool BuildCommDcbTakesRtsHandshake() { return false; }

}  // namespace quillon::test
