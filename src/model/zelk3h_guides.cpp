#include "model/zelk3h_guides.h"

#include <cmath>
#include <numbers>

#include "model/pascal.h"

namespace ZELK3H {

namespace {
// A count handed in never reaches past the list.
uint16_t usable(uint16_t count) { return count > MAXGUIDES ? MAXGUIDES : count; }
}  // namespace

int32_t HASGUIDE(int16_t position, const TGUIDELIST& list, uint16_t count) {
  const uint16_t n = usable(count);
  for (int k = 1; k <= n; ++k)
    if (list[k] == position) return k;
  return 0;
}

void ADDGUIDE(int16_t position, TGUIDELIST& list, uint16_t& count) {
  if (count >= MAXGUIDES) return;
  count += 1;
  list[count] = position;
}

void DELGUIDE(int16_t position, TGUIDELIST& list, uint16_t& count) {
  if (count == 0) return;
  count = usable(count);
  const int32_t k = HASGUIDE(position, list, count);
  if (k == 0) return;
  for (int i = k; i < count; ++i) list[i] = list[i + 1];
  count -= 1;
}

void GETSLOPE(int16_t angle, int16_t& rise, int16_t& run) {
  if (angle == 0) { rise = 1; run = 0; return; }
  if (angle >= 896) { rise = 0; run = -1; return; }
  if (angle <= -896) { rise = 0; run = 1; return; }
  const double a = (angle / 10.0) * std::numbers::pi / 180.0;
  const double c = -std::cos(a);
  const double s = std::sin(a);
  if (c == 0) { rise = 0; run = 1; return; }
  if (s == 0) { rise = 1; run = 0; return; }
  // Angles within a fifth of a degree of upright give slopes beyond 16 bits: keep the steepest
  // slope that fits rather than letting the value wrap to the other side.
  rise = zelk::clamp16(zelk::pround(100.0 * c / s));
  run = 100;
}

}  // namespace ZELK3H
