// A transform of the default outline carried to the masters' deltas.
#include "variation/interpolate_transform.h"

#include <algorithm>

#include "model/pascal.h"
#include "variation/interpolate.h"
#include "variation/interpolate_walk.h"
#include "variation/varimod_model.h"

namespace INTERPOLATE {

namespace {

using VARIMOD::NOTREFERENCED;
using VARIMOD::Tpointdelta;

bool unlisted(const Tpointdelta& d) { return d.dx == NOTREFERENCED || d.dy == NOTREFERENCED; }

// A delta within the slot's range, never the unlisted mark.
int16_t deltaOf(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, NOTREFERENCED - 1)); }

// Where the transform takes a place given to fractions of a unit (as NODESUNIT::NTRANSPOINT
// takes a point).
NODESUNIT::TPOINT place(long double x, long double y, const NODESUNIT::TTRANS& m, const NODESUNIT::TPOINT& c) {
  const long double dx = x - c.x, dy = y - c.y;
  return {int32_t(c.x + zelk::pround(m.m11 * dx + m.m12 * dy)), int32_t(c.y + zelk::pround(m.m21 * dx + m.m22 * dy))};
}

}  // namespace

bool VARTRANSFORM(const TNODES& before, uint16_t g, const std::vector<bool>& moved, const NODESUNIT::TTRANS& m,
                  const NODESUNIT::TPOINT& centre) {
  if (g >= VARIMOD::MAXGLYPHRECORDS) return false;
  VARIMOD::Tglyphcoordset& r = VARIMOD::GLYPHVAR()[g];
  const bool composite = before.NumComponents > 0;
  const std::vector<TVARITEM> items = composite ? std::vector<TVARITEM>{} : VARITEMS(before);
  const size_t P = composite ? before.NumComponents : items.size();
  if (r.MasterCount == 0 || r.VarPoints != P || moved.size() != P) return false;
  // the contours a moved point belongs to: their unlisted points are inferred from it
  std::vector<bool> touched(size_t(before.NumContours) + 1, false);
  for (size_t k = 0; k < items.size(); ++k)
    if (moved[k] && items[k].contour < touched.size()) touched[items[k].contour] = true;
  for (uint16_t master = 1; master <= r.MasterCount && master <= r.MasterDeltas.size(); ++master) {
    std::vector<Tpointdelta>& d = r.MasterDeltas[master - 1];
    if (d.size() < P) continue;
    if (composite) {
      // a component's delta moves its offset: it takes the linear part (one left unlisted does
      // not move)
      for (size_t k = 0; k < P; ++k) {
        if (!moved[k] || unlisted(d[k])) continue;
        const NODESUNIT::TPOINT to = place(d[k].dx, d[k].dy, m, NODESUNIT::TPOINT{});
        d[k] = {deltaOf(to.x), deltaOf(to.y)};
      }
      continue;
    }
    // every point's delta as it moves the point, the unlisted ones to fractions of a unit
    std::vector<TDELTAF> f;
    if (!INFERREDDELTAS(before, master, g, f)) continue;
    bool marks = false;
    for (size_t k = 0; k < P; ++k) {
      if (unlisted(d[k]) && !touched[items[k].contour]) {
        marks = true;
        continue;
      }
      if (!moved[k]) {
        d[k] = {deltaOf(zelk::pround(f[k].dx)), deltaOf(zelk::pround(f[k].dy))};
        continue;
      }
      const NODESUNIT::TPOINT p = ITEMPOINT(before, items[k]);
      const NODESUNIT::TPOINT there = place(p.x + f[k].dx, p.y + f[k].dy, m, centre);
      const NODESUNIT::TPOINT here = place(p.x, p.y, m, centre);
      d[k] = {deltaOf(int64_t(there.x) - here.x), deltaOf(int64_t(there.y) - here.y)};
    }
    if (master <= r.CoordSetData.size()) {
      uint8_t& flags = r.CoordSetData[master - 1].flags;
      flags = marks ? uint8_t(flags | VARIMOD::CS_NOTREFERENCED) : uint8_t(flags & ~VARIMOD::CS_NOTREFERENCED);
    }
  }
  return true;
}

}  // namespace INTERPOLATE
