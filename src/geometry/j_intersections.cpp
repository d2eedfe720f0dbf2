/*
 * Fills and reads the four piece slots of a crossing. Count 0 marks a slot empty, and the first
 * non-empty piece stored stays. Setters and getters treat any mode but 1 as contour 2.
 */
#include "geometry/j_intersections.h"

namespace J_INTERSECTIONS {

Jintersections JINTERSECTIONS_CREATE() { return Jintersections{}; }

bool JINTERSECTIONS_ISNULL(const Jintersections& x) {
  return x.In1.Count == 0 && x.Out1.Count == 0 && x.In2.Count == 0 && x.Out2.Count == 0;
}

// Looks at the arriving piece alone: with just Out1 set, mode 1 is null.
bool JINTERSECTIONS_ISNULL(const Jintersections& x, int32_t mode) {
  if (mode == 1) return x.In1.Count == 0;
  if (mode == 2) return x.In2.Count == 0;
  return false;
}

// A refused piece leaves T1 or T2 unchanged as well, so parameter and piece stay paired.
void JINTERSECTIONS_SETIN(Jintersections& x, const Jpolybezier& piece, int32_t mode) {
  if (mode == 1) {
    if (x.In1.Count != 0) return;
    x.In1 = piece;
    x.T1 = piece.TEnd;
  } else {
    if (x.In2.Count != 0) return;
    x.In2 = piece;
    x.T2 = piece.TEnd;
  }
}

void JINTERSECTIONS_SETOUT(Jintersections& x, const Jpolybezier& piece, int32_t mode) {
  Jpolybezier& slot = mode == 1 ? x.Out1 : x.Out2;
  if (slot.Count == 0) slot = piece;
}

// In1 wins when both serials match; an empty slot never matches.
int32_t JINTERSECTIONS_INDEXOFIN(const Jintersections& x, const Jpolybezier& piece) {
  if (x.In1.Serial == piece.Serial && x.In1.Count > 0) return 1;
  if (x.In2.Serial == piece.Serial && x.In2.Count > 0) return 2;
  return -1;
}

double JINTERSECTIONS_GETT(const Jintersections& x, int32_t mode) { return mode == 1 ? x.T1 : x.T2; }

int32_t JINTERSECTIONS_SWAPMODE(int32_t mode) { return mode == 1 ? 2 : 1; }

const Jpolybezier& JINTERSECTIONS_GETINMODE(const Jintersections& x, int32_t mode) { return mode == 1 ? x.In1 : x.In2; }

const Jpolybezier& JINTERSECTIONS_GETOUTMODE(const Jintersections& x, int32_t mode) {
  return mode == 1 ? x.Out1 : x.Out2;
}

}  // namespace J_INTERSECTIONS
