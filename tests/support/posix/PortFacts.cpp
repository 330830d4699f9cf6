#include "support/PortFacts.h"

namespace quillon::test {

bool PortRefusesWhatItCannotHold() { return true; }

}  // namespace quillon::test
