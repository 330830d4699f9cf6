// A LineSettings object for tests: the mode string that Connect applies, changeable per test.
// Link tests/support/TestLineSettings.cpp instead of one of the program's line settings.
#pragma once

#include <cstddef>

namespace quillon::test {

inline constexpr std::size_t kTestLineCapacity = 128;

// What LineSettings points at; write a mode string here before Connect.
extern char TestLine[kTestLineCapacity];

}  // namespace quillon::test
