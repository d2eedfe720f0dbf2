// A contour of the Bezier engine: a chain of curve segments, with closing, direction, cutting,
// crossings with other contours and the point-in-contour test.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/j_bezier.h"
#include "geometry/j_bezierpair.h"

namespace J_POLYBEZIER {

using J_BEZIER::Jbezier;
using J_BEZIERPAIR::ArrayBezierPair;
using J_POINT::JPoint;

struct Jpolybezier {
  std::vector<Jbezier> Curves;  // capacity; the curves in use are the first Count
  int32_t Count = 0;            // 0 marks a dropped contour
  bool Closed = false;
  int32_t Serial = 0;
  double TStart = 0, TEnd = 0;  // where a piece lies on the contour it was cut from
  int32_t Direction = 0;        // 1 clockwise, -1 counter-clockwise (y up), 0 undetermined
  int32_t Generation = 0;       // merge depth
  int32_t Tag1 = 0, Tag3 = 0;   // merge bookkeeping
};

using ArrayOfPolyBezier = std::vector<Jpolybezier>;
using ARRAYOFPOLYBEZIER_2 = std::array<Jpolybezier, 2>;

Jpolybezier JPOLYBEZIER_CREATE(int32_t capacity);
Jpolybezier JPOLYBEZIER_CREATE();
void JPOLYBEZIER_ADDCURVE(Jpolybezier& c, const Jbezier& b);
// A contour of the curves given, as adding them one by one to an empty contour makes it (without
// the fresh serial for every curve added: one for the contour).
Jpolybezier JPOLYBEZIER_FROMCURVES(std::vector<Jbezier> curves);
void JPOLYBEZIER_APPEND(Jpolybezier& c, const Jpolybezier& piece);
void JPOLYBEZIER_PREPEND(Jpolybezier& c, const Jpolybezier& piece);
void JPOLYBEZIER_CHECKCLOSED(Jpolybezier& c);
// Snaps the last end onto the first start, or drops the contour when they are 4 or more units apart.
void JPOLYBEZIER_CLOSE(Jpolybezier& c);
double JPOLYBEZIER_SEGMENTDIRECTION(const Jbezier& b, bool controls);
void JPOLYBEZIER_CHECKDIRECTION(Jpolybezier& c);
// True when every end point and control of the curves in use lies on one straight line: the
// contour encloses no area, whatever way it runs along that line, and draws nothing.
bool JPOLYBEZIER_ISFLAT(const Jpolybezier& c);
void JPOLYBEZIER_SHIFT(Jpolybezier& c, double dx, double dy);
void JPOLYBEZIER_FLIP(Jpolybezier& c);
Jpolybezier JPOLYBEZIER_SPLIT(const Jpolybezier& c, double t1, double t2);
ARRAYOFPOLYBEZIER_2 JPOLYBEZIER_SPLIT(const Jpolybezier& c, double t);
bool JPOLYBEZIER_INCLUDESFIRST(const Jpolybezier& piece);
ArrayBezierPair JPOLYBEZIER_INTERSECTS(const Jpolybezier& c, const Jbezier& b, int32_t first, bool single);
ArrayBezierPair JPOLYBEZIER_GETINTERSECTIONS(const Jpolybezier& a, const Jpolybezier& b);
ArrayBezierPair JPOLYBEZIER_GETSINGLEINTERSECTIONS(const Jpolybezier& a);
bool EQD(double a, double b);
int32_t JPOLYBEZIER_GOTSUITABLE(const Jpolybezier& c);
bool JPOLYBEZIER_BADMATCH(const Jpolybezier& a, const Jbezier& b, double t);
// The point just off contour b at which the containment test of a starts.
JPoint JPOLYBEZIER_TESTPOINT(Jpolybezier& a, const Jpolybezier& b);
// Crossings of a along a ray from a point just off b; odd means b lies inside a.
int32_t JPOLYBEZIER_CONTAINS(Jpolybezier& a, const Jpolybezier& b, const JPoint& far, double unused);
int32_t JPOLYBEZIER_GETCROSSINGNUMBER(const Jpolybezier& c, const JPoint& p1, const JPoint& p2);
// Signed winding of c around p (+1 for each clockwise turn in y-up coordinates).
int32_t JPOLYBEZIER_GETWINDING(const Jpolybezier& c, const JPoint& p);
// The closed polyline JPOLYBEZIER_GETWINDING walks (empty for an empty contour), and its
// winding around p: flattening a contour once serves any number of points.
std::vector<JPoint> windingOutline(const Jpolybezier& c);
int32_t windingAround(const std::vector<JPoint>& outline, const JPoint& p);
// The polyline of one curve in windingOutline: how many points it adds for b, and those points
// (the end of a line, or n points at equal steps of t along a curve) written from `at` on.
int flatSteps(const Jbezier& b);
JPoint* flatten(const Jbezier& b, int n, JPoint* at);

}  // namespace J_POLYBEZIER
