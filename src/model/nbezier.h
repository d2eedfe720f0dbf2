// Integer Bezier primitives in font units.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "model/nodesunit_record.h"

namespace NBEZIER {

using NODESUNIT::TPOINT;

// The control polygon of a cubic segment, P0..P3 in [0]..[3] (absolute positions).
using BPOINT = std::array<TPOINT, 4>;
// The inner control points of a split at t: cubic (e, h, f', g), quadratic (P0, d, e, P2).
using CNOUT = std::array<TPOINT, 4>;
// The point list of a cubic-to-quadratic conversion, entries 1..count (at most 34 used).
using PARRAY = std::array<TPOINT, 35>;

// How far, in font units, the quadratic curves of a conversion may stray from the cubic segment.
constexpr double QUADTOLERANCE = 1.0;
// How many lists FINERQUAD tries, from the first within QUADTOLERANCE, for one that keeps within
// it once its points are rounded to whole units.
constexpr int ROUNDINGTRIES = 3;

TPOINT MIDLINE(const TPOINT& a, const TPOINT& b);
void SUBDIVIDEBEZIER(const BPOINT& b, BPOINT& left, BPOINT& right);
uint16_t DIST(const TPOINT& a, const TPOINT& b);
int32_t DDIST(const BPOINT& b, TPOINT& q);
TPOINT ADIVIDE(const TPOINT& a, const TPOINT& b, double t);
// Length of the control polygon (not cut to 16 bits: it only sets sample counts).
int32_t MAXLEN(const TPOINT& a, const TPOINT& b, const TPOINT& c, const TPOINT& d);
TPOINT CUBICBEZIER2(const TPOINT& p0, const TPOINT& p1, const TPOINT& p2, const TPOINT& p3, double t,
                    CNOUT& cn);
TPOINT QUADBEZIER2(const TPOINT& p0, const TPOINT& p1, const TPOINT& p2, double t, CNOUT& cn);
// The quadratic point list (P0 first, P3 last) approximating one cubic segment; returns 3 to 34.
// The three-quarter rule gives 3 to 6 points; a segment whose list by it strays farther than
// QUADTOLERANCE from the cubic gets the finer list of FINERQUAD instead.
uint16_t CUBICTOQUAD(const BPOINT& b, PARRAY& out);
// The list of two or more quadratic curves, as few as keep within QUADTOLERANCE of the cubic
// before and after their points are rounded, the cubic cut into spans of equal parameter length;
// returns its length (4 to 34). When rounding keeps ROUNDINGTRIES lists that are within before it
// farther, the one of them that strays least; the most curves a list holds, when even they stray
// farther before rounding.
uint16_t FINERQUAD(const BPOINT& b, PARRAY& out);
// The points of a conversion list that the conversion keeps, list[lo..hi]: a first control on
// the start point and a last one on the end point add nothing and are left out.
inline void KEPTPOINTS(const PARRAY& list, int count, int& lo, int& hi) {
  lo = 1, hi = count;
  if (hi - lo >= 1 && list[lo] == list[lo + 1]) ++lo;
  if (hi - lo >= 1 && list[hi - 1] == list[hi]) --hi;
}
// The greatest distance, in font units, between a cubic segment and the quadratic curves of a
// conversion list of count points (as the conversion keeps them: the ends first and last, the
// others controls, a node midway between two successive controls), measured both ways. Given
// enough, it answers whether the distance is within it: some distance within enough that the
// curves stray no farther than, or some distance farther than enough that they do stray.
double QUADDEVIATION(const BPOINT& b, const PARRAY& list, int count, double enough = HUGE_VAL);

}  // namespace NBEZIER
