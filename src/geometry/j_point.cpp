/*
 * Builds a point from two coordinates, stored as given without rounding.
 */
#include "geometry/j_point.h"

#include <cmath>

namespace J_POINT {

JPoint JPOINT_CREATE(double x, double y) { return JPoint{x, y}; }

}  // namespace J_POINT
