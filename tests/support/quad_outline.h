// TrueType contours put into an outline record as the glyph reader builds them, and read back as a
// font stores them.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "support/glyph_entries.h"

namespace zelktest {

// Replaces the outline r with the given TrueType contours.
inline void buildQuadratic(NODESUNIT::TNODES& r, const std::vector<Contour>& contours) {
  NODESUNIT::ZERONODES(r);
  std::vector<std::vector<NODESUNIT::TPOINT>> pts(1);
  std::vector<std::vector<uint8_t>> on(1);
  for (const Contour& c : contours) {
    pts.emplace_back();
    on.emplace_back();
    for (const Pt& p : c) {
      pts.back().push_back({p.x, p.y});
      on.back().push_back(p.on ? 1 : 0);
    }
  }
  TTHMOD::BUILDQUADCONTOURS(r, pts, on);
}

// The points of contour c as a font stores them: each real node, then the off-curve point of the
// curve that leaves it (a closed contour's closing copy left out); a contour stored from the
// off-curve point after its first node has that node's point last.
inline Contour storedPoints(const NODESUNIT::TNODES& r, int c) {
  const int first = NODESUNIT::firstSlot(r, c), last = NODESUNIT::lastSlot(r, c);
  const int end = r.Points[first] == r.Points[last] ? last - 1 : last;
  const bool fromControl = NODESUNIT::STOREDFROMCONTROL(r, c);
  Contour out;
  for (int s = first; s <= end; ++s) {
    if ((r.PointFlags[s] & NODESUNIT::PF_ONCURVE) && !(fromControl && s == first))
      out.push_back({r.Points[s].x, r.Points[s].y, true});
    if (r.PointFlags[s] & NODESUNIT::PF_CURVE) out.push_back({r.QControl[s].x, r.QControl[s].y, false});
  }
  if (fromControl) out.push_back({r.Points[first].x, r.Points[first].y, true});
  return out;
}

inline void PrintTo(const Pt& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << (p.on ? ")" : " off)"); }

}  // namespace zelktest

namespace NODESUNIT {
inline void PrintTo(const TPOINT& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace NODESUNIT
