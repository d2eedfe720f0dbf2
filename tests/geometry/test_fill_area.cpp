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
      // six pixels that only the sweep for dropouts added along the edge no longer count
      {"circle", {circle(500, 500, 500)}, 785675.048828125},
      // a contour of no height lying on a row of pixel centres (y = 101 * 1000 / 1024 here)
      // covers no pixel: only the bar's five rows count
      {"bar and a flat contour on a row of centres",
       {rect(0, 0, 1000, 10), rect(0, 101 * 1000.0 / 1024, 1000, 101 * 1000.0 / 1024)},
       9765.625},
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
