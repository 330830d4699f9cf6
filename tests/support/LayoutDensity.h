// The density that a run lays the windows out for, and the designed sizes at it. A run in a Wine
// prefix of another screen density names it in QUILLON_TEST_PPI, so that a program that ignored
// the density fails there instead of passing with its designed pixels.
#pragma once

#include <cmath>
#include <cstdlib>

namespace quillon::test {

inline constexpr int kDesignPPI = 96;

// QUILLON_TEST_PPI when set, else 96 (Qt always lays out in device-independent pixels).
inline int TestPPI() {
  const char* value = std::getenv("QUILLON_TEST_PPI");
  const int ppi = value != nullptr ? std::atoi(value) : 0;
  return ppi > 0 ? ppi : kDesignPPI;
}

// A designed size at ppi, rounded as MulDiv rounds.
inline int ScaledTo(int ppi, int designed) {
  return static_cast<int>(std::lround(static_cast<double>(designed) * ppi / kDesignPPI));
}

inline int Scaled(int designed) { return ScaledTo(TestPPI(), designed); }

}  // namespace quillon::test
