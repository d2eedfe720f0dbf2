// Exact comparison of curves and curve pairs, field by field, for the crossing tests.
#pragma once

#include <string>

#include "geometry/j_bezier.h"
#include "geometry/j_bezierpair.h"

namespace beziertest {

// "" when x and y are equal in every field; else the first field that differs.
inline std::string differs(const J_BEZIER::Jbezier& x, const J_BEZIER::Jbezier& y) {
  if (x.Degree != y.Degree) return "degree";
  const J_POINT::JPoint* px[4] = {&x.P0, &x.P1, &x.P2, &x.P3};
  const J_POINT::JPoint* py[4] = {&y.P0, &y.P1, &y.P2, &y.P3};
  for (int k = 0; k < 4; ++k)
    if (px[k]->X != py[k]->X || px[k]->Y != py[k]->Y) return "point " + std::to_string(k);
  if (x.T0 != y.T0 || x.T1 != y.T1) return "interval";
  return "";
}

inline std::string differs(const J_BEZIERPAIR::JbezierPair& x, const J_BEZIERPAIR::JbezierPair& y) {
  if (x.Hit != y.Hit || x.Single != y.Single || x.Collinear != y.Collinear) return "flags";
  if (x.TA != y.TA || x.TB != y.TB) return "parameters";
  if (x.YA0 != y.YA0 || x.YA3 != y.YA3) return "rounded ends";
  if (std::string d = differs(x.CurveA, y.CurveA); !d.empty()) return "curve A " + d;
  if (std::string d = differs(x.CurveB, y.CurveB); !d.empty()) return "curve B " + d;
  return "";
}

}  // namespace beziertest
