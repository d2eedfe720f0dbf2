// Filled areas: of outlines larger than the sampling bitmap, pixel centres inside the outline are
// counted, each pixel standing for its share of the box; of the others, every place the contours
// cover is counted once, however many of them lie on it.
#include <gtest/gtest.h>

#include <cmath>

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

// Contours lying on one another fill their place once (non-zero winding): a contour drawn twice
// fills what it fills drawn once, curved and slanted edges included, and the area of crossing or
// touching contours is that of their union.
TEST(FillArea, PlacesCoveredTwiceCountOnce) {
  const Jpolybezier triangle = polygon({{0, 0}, {130.5, 377.25}, {411, 23}});
  const double triangleArea = std::fabs(area(triangle));
  const struct {
    const char* name;
    J_POLYBEZIER::ArrayOfPolyBezier contours;
    double area;
    double within;
  } cases[] = {
      {"square", {rect(0, 0, 300, 300)}, 90000, 1e-9},
      {"square drawn twice", {rect(0, 0, 300, 300), rect(0, 0, 300, 300)}, 90000, 1e-9},
      {"square and its copy running the other way", {rect(0, 0, 300, 300), rect(0, 0, 300, 300, true)}, 0, 1e-9},
      {"slanted triangle drawn twice", {triangle, triangle}, triangleArea, 1e-6},
      {"slanted triangle drawn three times", {triangle, triangle, triangle}, triangleArea, 1e-6},
      {"two squares sharing an edge", {rect(0, 0, 300, 300), rect(300, 0, 600, 300)}, 180000, 1e-9},
      {"two squares crossing", {rect(0, 0, 300, 300), rect(200, 200, 500, 500)}, 170000, 1e-9},
      {"a bar across a square ring's hole",
       {rect(0, 0, 600, 600), rect(100, 100, 500, 500, true), rect(50, 250, 550, 350)}, 360000 - 160000 + 40000,
       1e-9},
      // the curves followed to within a small fraction of a unit
      {"circle r=100", {circle(500, 400, 100)}, std::fabs(area(circle(500, 400, 100))), 0.001 * 31416},
      {"circle r=250", {circle(500, 400, 250)}, std::fabs(area(circle(500, 400, 250))), 0.001 * 196350},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(FILLAREA::FILLEDAREA(c.contours), c.area, c.within);
  }
  // a circle drawn twice fills what it fills drawn once, measured alone and compared at full size
  for (const double r : {100.0, 250.0}) {
    SCOPED_TRACE(r);
    const J_POLYBEZIER::ArrayOfPolyBezier once{circle(500, 400, r)}, twice{circle(500, 400, r), circle(500, 400, r)};
    EXPECT_NEAR(FILLAREA::FILLEDAREA(twice), FILLAREA::FILLEDAREA(once), 1e-6);
    double a = -1, b = -1;
    FILLAREA::FILLEDAREAS(once, twice, 1 << 30, a, b);
    EXPECT_NEAR(a, b, 1e-6);
  }
}

}  // namespace
