// Arithmetic with the exact rounding and wrap-around rules the font data relies on.
#pragma once

#include <cmath>
#include <cstdint>

namespace zelk {

// round(): to the nearest integer, halves to even (the default floating-point rounding mode).
inline int64_t pround(long double x) { return static_cast<int64_t>(std::nearbyintl(x)); }
inline int64_t pround(double x) { return static_cast<int64_t>(std::nearbyint(x)); }
inline int64_t pround(float x) { return static_cast<int64_t>(std::nearbyintf(x)); }

// trunc(): toward zero.
inline int64_t ptrunc(long double x) { return static_cast<int64_t>(std::truncl(x)); }

// A value kept in a 16-bit field where the data format lets it wrap around.
inline int16_t wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu)); }
inline uint16_t wrapu16(int64_t v) { return static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu); }

// Clamp into the signed 16-bit range.
inline int16_t clamp16(int64_t v) {
  return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// 2.14 fixed point (component scales).
inline double f2dot14ToDouble(int16_t v) { return static_cast<double>(v) / 16384.0; }
inline int16_t doubleToF2dot14(long double v) { return clamp16(pround(v * 16384.0L)); }

// 16.16 fixed point (variation data, revisions, italic angle).
inline double fixedToDouble(int32_t v) { return static_cast<double>(v) / 65536.0; }
inline int32_t doubleToFixed(long double v) { return static_cast<int32_t>(pround(v * 65536.0L)); }

}  // namespace zelk
