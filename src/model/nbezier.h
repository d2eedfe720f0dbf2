// Integer Bezier primitives in font units.
#pragma once

#include <array>
#include <cstdint>

#include "model/nodesunit_record.h"

namespace NBEZIER {

using NODESUNIT::TPOINT;

// The control polygon of a cubic segment, P0..P3 in [0]..[3] (absolute positions).
using BPOINT = std::array<TPOINT, 4>;
// The inner control points of a split at t: cubic (e, h, f', g), quadratic (P0, d, e, P2).
using CNOUT = std::array<TPOINT, 4>;
// The point list of a cubic-to-quadratic conversion, entries 1..count (at most 6 used).
using PARRAY = std::array<TPOINT, 17>;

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
// The quadratic point list (P0 first, P3 last) approximating one cubic segment; returns 3 to 6.
uint16_t CUBICTOQUAD(const BPOINT& b, PARRAY& out);

}  // namespace NBEZIER
