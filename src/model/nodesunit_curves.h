// Quadratic controls and derived cubic handles, cubic-to-quadratic conversion, smooth and linked
// node rules, the curve hit test and the collinearity test.
#pragma once

#include <cstdint>

#include "model/nbezier.h"
#include "model/nodesunit_record.h"

namespace NODESUNIT {

// Handle derivation on quadratic outlines (nothing on a cubic outline).
void ADDCONTROL(int c);
void ADDCONTROLN(TNODES& r, int c);
void ADDALLCONTROLS();
void ADDALLCONTROLSN(TNODES& r);
void ADJUSTCONTROL2(int c, int k);
void ADJUSTCONTROL1(int c, int k);
// Node k of contour c has moved by (dx, dy) with its handles: the quadratic controls of the
// segments that end and start at it move by exactly (dx, dy), as ADJUSTCONTROL1 and ADJUSTCONTROL2
// would place them without the rounding of the handles (a node moved twice to and fro ends where
// it was; an implied node lands on the position asked for).
void CARRYCONTROLS(int c, int k, int32_t dx, int32_t dy);
void ADJUSTCURVE(int c, int k);

// Turns the cubic segment that ends at point k (the last point of contour c) into quadratic
// segments; returns the number of points the segment now spans, 0 when nothing changed.
uint16_t MAKEQUAD(int c, int k);
// Converts the cubic outline NODES (r must be NODES) into a quadratic one. tidy: r holds nothing
// beyond its used point slots, so only those are cleared before the quadratic outline is built.
bool PSTOTT(TNODES& r, bool tidy = false);
bool SETPSFLAGS(TNODES& r);
bool SETLINKFLAGS(TNODES& r);
void MAKESMOOTHAV(TPOINT& c1, TPOINT& c2);
bool CHECKCURVES(int32_t& x, int32_t& y, long double mag, int16_t unused, int& c, int& k, bool& half,
                 NBEZIER::CNOUT& cn);
bool ISCOLINEAR(const TPOINT& p1, const TPOINT& p2, const TPOINT& p3, double& dist, double tol);

}  // namespace NODESUNIT
