#include "LinkState.h"

namespace quillon {

// Namespace-scope objects are zero-initialised before the program starts.
TLinkState LinkState;
DCB LinkDcb;

}  // namespace quillon
