// One crossing of the overlap removal: the pieces of each contour that arrive at it and leave it.
#pragma once

#include <cstdint>

#include "geometry/j_polybezier.h"

namespace J_INTERSECTIONS {

using J_POLYBEZIER::Jpolybezier;

struct Jintersections {
  int32_t Spare0 = 0, Spare1 = -1;
  Jpolybezier In1, Out1;  // contour 1 (mode 1)
  Jpolybezier In2, Out2;  // contour 2 (mode 2)
  double T1 = 0, T2 = 0;  // the crossing's contour parameters
};

Jintersections JINTERSECTIONS_CREATE();
bool JINTERSECTIONS_ISNULL(const Jintersections& x);
bool JINTERSECTIONS_ISNULL(const Jintersections& x, int32_t mode);
void JINTERSECTIONS_SETIN(Jintersections& x, const Jpolybezier& piece, int32_t mode);
void JINTERSECTIONS_SETOUT(Jintersections& x, const Jpolybezier& piece, int32_t mode);
int32_t JINTERSECTIONS_INDEXOFIN(const Jintersections& x, const Jpolybezier& piece);
double JINTERSECTIONS_GETT(const Jintersections& x, int32_t mode);
int32_t JINTERSECTIONS_SWAPMODE(int32_t mode);
const Jpolybezier& JINTERSECTIONS_GETINMODE(const Jintersections& x, int32_t mode);
const Jpolybezier& JINTERSECTIONS_GETOUTMODE(const Jintersections& x, int32_t mode);

}  // namespace J_INTERSECTIONS
