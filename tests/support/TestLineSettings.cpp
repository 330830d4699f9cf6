/*
 * Puts the line settings in a writable buffer, so a test can change the mode string before
 * connecting.
 */
#include "support/TestLineSettings.h"

#include "LineSettings.h"
#include "support/LineFacts.h"

namespace quillon {

namespace test {
char TestLine[kTestLineCapacity] = "baud=38400 parity=n data=8 stop=1";
static_assert(sizeof kLine38400 <= kTestLineCapacity);
}  // namespace test

const char* const LineSettings = test::TestLine;

}  // namespace quillon
