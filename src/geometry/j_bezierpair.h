// Crossings of two curve segments (or of one curve with itself), found by recursive halving.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/j_bezier.h"

namespace J_BEZIERPAIR {

using J_BEZIER::Jbezier;

struct JbezierPair {
  bool Hit = false;  // the pieces may cross
  Jbezier CurveA, CurveB;
  double TA = 0, TB = 0;  // crossing parameters on the curves handed in
  int32_t YA0 = 0, YA3 = 0;
  bool Single = false;     // one contour tested against itself
  bool Collinear = false;  // two lines, both vertical or both horizontal
};

using TJBEZIERPAIRARRAY_4 = std::array<JbezierPair, 4>;
using ArrayBezierPair = std::vector<JbezierPair>;

// All crossings between a and b; TA and TB are set only for hits between two lines.
ArrayBezierPair FINDINTERSECTIONS(const Jbezier& a, const Jbezier& b, bool single);
// FINDINTERSECTIONS(a, b, single), and in reversed what FINDINTERSECTIONS(b, a, single) returns,
// worked out from the same halving.
ArrayBezierPair findIntersectionsBothWays(const Jbezier& a, const Jbezier& b, bool single, ArrayBezierPair& reversed);
JbezierPair JBEZIERPAIR_CREATE(const Jbezier& a, const Jbezier& b, bool single);
JbezierPair JBEZIERPAIR_CREATE(const Jbezier& a, const Jbezier& b);
void JBEZIERPAIR_SETTVALUES(JbezierPair& pair);
TJBEZIERPAIRARRAY_4 JBEZIERPAIR_SPLITANDCOMBINE(JbezierPair& pair);
bool JBEZIERPAIR_CROSSINGLINES(JbezierPair& pair);
bool JBEZIERPAIR_SMALLENOUGH(JbezierPair& pair);
// Refines level after level until no pair is left; hits are appended to results in order.
void REFINEINTERSECTIONS(std::vector<JbezierPair>& work, std::vector<JbezierPair>& results);
void CLEARBEZIERPAIRLIST(std::vector<JbezierPair>& list);

}  // namespace J_BEZIERPAIR
