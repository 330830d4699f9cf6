/*
 * Fixes the program's own line at build time and refuses to compile without one.
 */
#include "LineSettings.h"

#ifndef QUILLON_LINE_SETTINGS
#error "QUILLON_LINE_SETTINGS must be defined by the build"
#endif

namespace quillon {

const char* const LineSettings = QUILLON_LINE_SETTINGS;

}  // namespace quillon
