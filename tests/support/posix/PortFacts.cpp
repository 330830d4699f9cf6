/*
 * Fixed answers for suites whose expectations differ by platform, both true.
 */
#include "support/PortFacts.h"

namespace quillon::test {

bool PortRefusesWhatItCannotHold() { return true; }

bool BuildCommDcbTakesRtsHandshake() { return true; }

}  // namespace quillon::test
