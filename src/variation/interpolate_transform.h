// INTERPOLATE: a flip, turn, stretch or skew of the default outline carried to the masters.
#pragma once

#include <cstdint>
#include <vector>

#include "model/nodesunit_record.h"

namespace INTERPOLATE {

using NODESUNIT::TNODES;

// After points of glyph g's default outline were transformed point by point about centre
// (NODESUNIT::NTRANSPOINT): every master's deltas of those points turn with them, so that at each
// master a point lands where the transform takes it from the master's own place (the delta
// becomes T(p + d) - T(p), p the point before). `moved` has one flag per variation point of
// `before` (the outline before the transform; per component for a composite, whose deltas take
// the transform's linear part). The deltas a master leaves unlisted in a contour with a moved
// point are inferred from `before` and listed first, so that no other point moves at any location;
// the other contours keep theirs unlisted. False (nothing changed) when `before` does not have
// the glyph's variation points.
bool VARTRANSFORM(const TNODES& before, uint16_t g, const std::vector<bool>& moved, const NODESUNIT::TTRANS& m,
                  const NODESUNIT::TPOINT& centre);

}  // namespace INTERPOLATE
