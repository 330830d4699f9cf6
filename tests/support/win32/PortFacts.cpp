#include "support/PortFacts.h"

namespace quillon::test {

bool PortRefusesWhatItCannotHold() { return false; }

}  // namespace quillon::test
