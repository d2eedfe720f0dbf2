// Overlap removal: the union of closed contours. Builds the crossing structure of one contour
// with itself or of two contours, traces and cleans the loops, and runs the merge passes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "geometry/j_polybezier.h"
#include "geometry/j_tracker.h"

namespace J_BOOLEAN {

using J_BEZIERPAIR::ArrayBezierPair;
using J_POLYBEZIER::ArrayOfPolyBezier;
using J_POLYBEZIER::Jpolybezier;
using J_TRACKER::JTracker;
using Tindexarray = std::vector<int32_t>;

struct Jboolean {
  Jpolybezier PolyA;
  Jpolybezier PolyB;  // a copy of PolyA when Single
  ArrayBezierPair Hits;
  Tindexarray HitOrder;  // per sorted position, the crossing's index before sorting
  ArrayOfPolyBezier PiecesA, PiecesB;
  JTracker Tracker;
  bool Single = false;
};

// Raised when the merge passes do not settle within their limit.
struct OverlapError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The generator behind the small random shifts that keep merged contours off each other's
// exact edges. Seeding sets the seed and starts the generator from it; restarting starts it from
// that seed again, so that a merge started afresh draws the same shifts whatever merges ran before.
void JBOOLEAN_SEEDJITTER(uint32_t seed);
void JBOOLEAN_RESTARTJITTER();

ArrayOfPolyBezier JBOOLEAN_GETOVERLAPALL(ArrayOfPolyBezier contours);
ArrayOfPolyBezier JBOOLEAN_GETOVERLAPTESTLEAK(ArrayOfPolyBezier contours);
Jboolean JBOOLEAN_CREATE(const Jpolybezier& a, const Jpolybezier& b);
Jboolean JBOOLEAN_CREATE(const Jpolybezier& a);
// One union loop traced from the first crossing; call only when Hits is not empty.
Jpolybezier JBOOLEAN_GETUNION(const Jboolean& j, int32_t& found, bool unused);

void JBOOLEAN_SEGMENT(Jboolean& j);
void JBOOLEAN_SORTCURVEPAIRS(const Jboolean& j, ArrayBezierPair& hits, int32_t type, Tindexarray& order);
ArrayOfPolyBezier JBOOLEAN_BUILDSEGMENTS(const Jboolean& j, Jpolybezier contour, const ArrayBezierPair& hits,
                                         int32_t mode, JTracker& tracker);
ArrayOfPolyBezier JBOOLEAN_GETOVERLAP(const Jboolean& j);
int32_t JBOOLEAN_CLEANSINGLEOVERLAP(ArrayOfPolyBezier& shapes);
// The contours without the later copies of any contour that has the same curves in the same
// direction (from any starting curve).
ArrayOfPolyBezier DROPDUPLICATECONTOURS(const ArrayOfPolyBezier& contours);
// One pass of the merge: the first contour merged with the first other it crosses. The contours
// of list are moved into the result (list is left to be replaced by it).
ArrayOfPolyBezier INTERATEOVERLAP(ArrayOfPolyBezier& list, int32_t& idle, int32_t pass);
void JBOOLEAN_ADDPOLYBEZIER(ArrayOfPolyBezier& target, const Jpolybezier& c);
void JBOOLEAN_ADDPOLYBEZIERS(ArrayOfPolyBezier& target, const ArrayOfPolyBezier& source);
void JBOOLEAN_ADDPOLYBEZIERS(ArrayOfPolyBezier& target, const ArrayOfPolyBezier& source, int32_t tag1,
                             int32_t generation, int32_t tag3);
int32_t MAX(int32_t a, int32_t b);
int32_t MIN(int32_t a, int32_t b);

}  // namespace J_BOOLEAN
