// Filled areas of outlines larger than the sampling bitmap: pixel centres inside the outline are
// counted, each pixel standing for its share of the box.
#include <gtest/gtest.h>

#include "geometry/fillarea.h"
#include "shapes.h"

namespace {

using namespace geomtest;

TEST(FillArea, SampledAreasCountThePixelsSet) {
  const struct {
    const char* name;
    J_POLYBEZIER::ArrayOfPolyBezier contours;
    double area;
  } cases[] = {
      {"square", {rect(0, 0, 1000, 1000)}, 1000000},
      {"square with a hole", {rect(0, 0, 1000, 1000), rect(250, 250, 750, 750, true)}, 750000},
      {"flat box, rows of odd length", {rect(0, 0, 1000, 999), rect(3, 7, 11, 13)}, 998046.875},
      {"circle", {circle(500, 500, 500)}, 785697.9370117188},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double a = -1, b = -1;
    FILLAREA::FILLEDAREAS(c.contours, {}, 512, a, b);
    EXPECT_EQ(a, c.area) << std::hexfloat << a;
    EXPECT_EQ(b, 0);
  }
}

}  // namespace
