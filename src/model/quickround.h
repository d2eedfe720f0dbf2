// pround() without the library call, for the curve arithmetic run on every point of a font.
#pragma once

#include <cmath>
#include <cstdint>

#include "model/pascal.h"

namespace zelk {

// The same value as pround(x): adding 1.5 * 2^52 leaves no bit below the units, so the sum is x
// rounded in the current rounding mode (halves to even by default), and taking the constant away
// again is exact. That holds for |x| < 2^51; other values (and NaN) go to pround.
inline int64_t qround(double x) {
  constexpr double SHIFT = 6755399441055744.0;  // 1.5 * 2^52
  constexpr double LIMIT = 2251799813685248.0;  // 2^51
  if (!(std::fabs(x) < LIMIT)) return pround(x);
  return static_cast<int64_t>((x + SHIFT) - SHIFT);
}

// The same for a float, with 1.5 * 2^23 for |x| < 2^22.
inline int64_t qround(float x) {
  constexpr float SHIFT = 12582912.0f;  // 1.5 * 2^23
  constexpr float LIMIT = 4194304.0f;   // 2^22
  if (!(std::fabs(x) < LIMIT)) return pround(x);
  return static_cast<int64_t>((x + SHIFT) - SHIFT);
}

}  // namespace zelk
