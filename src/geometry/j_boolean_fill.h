// The fill tests of the overlap cleanup: which shapes wind around a point, and how much a shape
// encloses, on the shapes' outlines flattened as J_POLYBEZIER::windingOutline flattens them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/j_polybezier.h"

namespace J_BOOLEAN {

using J_POLYBEZIER::ArrayOfPolyBezier;
using J_POLYBEZIER::Jpolybezier;
using J_POLYBEZIER::JPoint;

// The box of a contour's end points and controls, which holds the whole contour.
J_BEZIERCOMPUTER::TBBOX controlBox(const Jpolybezier& c);

// The shapes' boxes, and their flattened outlines. A curve is flattened only when a test reaches
// it: a curve's polyline lies within the box of its controls (and of the point it starts from),
// so a curve whose box lies wholly above or below a point adds nothing to the winding around it,
// and one whose box lies farther from a point than a distance has no step nearer than that. The
// shapes' curves must stay as they are while the cache is in use (dropped shapes, whose Count is
// set to 0, are passed over by the callers).
class ShapeCache {
 public:
  explicit ShapeCache(const ArrayOfPolyBezier& shapes);
  explicit ShapeCache(ArrayOfPolyBezier&&) = delete;  // the cache refers to the shapes

  std::vector<J_BEZIERCOMPUTER::TBBOX> boxes;

  // J_POLYBEZIER::windingAround(windingOutline(shape k), p)
  int32_t winding(size_t k, const JPoint& p);
  // Whether a step of shape k's flattened outline passes within r of p; steps whose ends both
  // lie more than reach off p on one side are not measured (reach >= r).
  bool passesWithin(size_t k, const JPoint& p, double r, double reach);
  // Whether the flattened outline of shape k encloses less than four square units, its steps'
  // areas added up in order: a loop that runs out and back along itself.
  bool enclosesNextToNothing(size_t k);
  // The whole flattened outline of shape k: windingOutline(shape k).
  const std::vector<JPoint>& outline(size_t k);

 private:
  // the lowest and highest x and y the points of a stretch of the polyline can have
  struct Reach {
    double xlo, ylo, xhi, yhi;
  };
  // Shape k's polyline: the points of curve i at pts[at[i] + 1 .. at[i + 1]], pts[0] the first
  // curve's start and the last point closing the outline; reach[i] holds curve i's steps (from the
  // point before its first one), reach[count] the closing step.
  struct Flat {
    bool laidOut = false;
    std::vector<JPoint> pts;
    std::vector<size_t> at;
    std::vector<int> steps;
    std::vector<uint8_t> done;
    std::vector<Reach> reach;
    std::optional<bool> tiny;
  };

  Flat& laidOut(size_t k);
  void flattenCurve(size_t k, Flat& f, size_t i);
  // flattens curve i and the curve before it (whose last point starts curve i's first step)
  void flattenStep(size_t k, Flat& f, size_t i);
  // whether twice the area shape k encloses is certainly 8 or more in magnitude, however its
  // flattened outline rounds it, without flattening it
  bool clearlyEnclosesMore(size_t k) const;

  const ArrayOfPolyBezier& shapes_;
  std::vector<Flat> flat_;
};

}  // namespace J_BOOLEAN
