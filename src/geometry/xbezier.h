// Curve simplification of outline runs: sends a run of nodes to the Bezier approximation,
// simplifies it and writes the shorter chain back into the outline.
#pragma once

#include <cstdint>

#include "model/nodesunit_record.h"

namespace XBEZIER {

using NODESUNIT::TNODES;

// Resets the approximation and adds the run first..last; 0, or 1 when the reset failed.
int32_t X_BEZIER_SENDNODES(TNODES& n, int first, int last);
// Simplifies the chain sent; 0, or 1 when the simplification failed (the chain is then kept).
int32_t X_BEZIER_SIMPLIFY(int32_t maxerror, int32_t limit);
// Replaces nodes first..last by the simplified chain and returns the number of points removed.
// A chain that is cut short, malformed, does not keep the run's ends or does not fit in the
// record leaves the run unchanged (result 0).
int32_t X_BEZIER_RETRIEVENODES(TNODES& n, int first, int last);
// Simplifies every listed run of NODESUNIT::SEGMENTS, starting again from `original` (the
// outline as it was before any simplification): maximum error and the limit multiplier in tenths.
void SIMPLIFYNODES(TNODES& n, const TNODES& original, int32_t maxerror, int32_t limitTenths);

}  // namespace XBEZIER
