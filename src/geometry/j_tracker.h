// The crossing tracker: which pieces arrive at and leave each crossing, and the walks from
// crossing to crossing that form closed loops.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/j_intersections.h"

namespace J_TRACKER {

using J_INTERSECTIONS::Jintersections;
using J_POLYBEZIER::ArrayOfPolyBezier;
using J_POLYBEZIER::Jpolybezier;

struct JTracker {
  // Shared by every copy of the tracker: a piece marked used through one copy is used for all.
  std::shared_ptr<std::vector<Jintersections>> Crossings = std::make_shared<std::vector<Jintersections>>();
  Jintersections Current;
  int32_t Mode = 1;
};

JTracker JTRACKER_CREATE(int32_t n);
void JTRACKER_TRACKIN(JTracker& t, int32_t index, const Jpolybezier& piece, int32_t mode);
void JTRACKER_TRACKOUT(JTracker& t, int32_t index, const Jpolybezier& piece, int32_t mode);
void JTRACKER_BLANK(JTracker& t, int32_t mode, int32_t index);
void JTRACKER_BLANKSINGLE(JTracker& t, int32_t mode, int32_t index);
Jintersections JTRACKER_GETFIRST(const JTracker& t, int32_t mode, int32_t& index);
bool JTRACKER_GETNEXT(JTracker& t, int32_t& index);
Jintersections JTRACKER_GETADJOINTMODE(const JTracker& t, const Jpolybezier& piece, int32_t mode, int32_t& index);
// Every loop of the arrangement, in the order traced.
ArrayOfPolyBezier JTRACKER_FORMALLSHAPES(JTracker& t, bool single);
// One loop of two contours from the crossing at the start of the first.
Jpolybezier JTRACKER_FORMSHAPEFROMFIRST(JTracker& t, int32_t& found);
// One loop of one contour with itself.
Jpolybezier JTRACKER_FORMSHAPEFROMFIRSTSINGLE(JTracker& t, int32_t& found);

}  // namespace J_TRACKER
