// Overlap removal on contours squashed flat (every point on one line, as stretching to 0 % leaves
// them): they enclose no area and draw nothing, so both merges drop them and keep the ink of the
// other contours as it was. Parts of a contour squashed flat (a hair that runs out and back, the
// two sides of a slit) are merged as the same outline drawn with lines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "geometry/j_boolean.h"
#include "geometry/nodesunit_bridge.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_transform.h"
#include "nodes_builder.h"

using namespace NODESUNIT;

namespace {

// Maps contours from..NumContours about the origin, as the rotate and stretch actions do.
void transform(TNODES& r, const TTRANS& t, int from) {
  auto copy = newNodes();
  *copy = r;
  for (int c = from; c <= r.NumContours; ++c) NTRANSCONTOUR(r, *copy, c, t, TPOINT{0, 0});
}

// "rotate degrees", then "stretch across up" (percent).
void turnAndStretch(TNODES& r, int from, int degrees, int across, int up) {
  const long double a = (360.0L - degrees) * std::numbers::pi_v<long double> / 180;
  transform(r, TTRANS{std::cos(a), -std::sin(a), std::sin(a), std::cos(a)}, from);
  transform(r, TTRANS{across / 100.0L, 0, 0, up / 100.0L}, from);
}

// Two overlapping squares and a circle (lines and cubic arcs).
void squaresAndCircle(TNODES& r) {
  geomtest::addSquare(r, 0, 0, 400);
  geomtest::addSquare(r, 200, 200, 400);
  geomtest::addCircle(r, 400, 300, 250);
}

// The ink: two squares of 100 units overlapping by 50 x 50 far from the flat contours.
void ink(TNODES& r) {
  geomtest::addSquare(r, 2000, 0, 100);
  geomtest::addSquare(r, 2050, 50, 100);
}

// Two squares and a circle turned and stretched (after the ink, when asked for).
std::function<void(TNODES&)> squashed(bool withInk, int degrees, int across, int up) {
  return [=](TNODES& r) {
    if (withInk) ink(r);
    squaresAndCircle(r);
    turnAndStretch(r, withInk ? 3 : 1, degrees, across, up);
  };
}

struct Case {
  const char* name;
  std::function<void(TNODES&)> build;
  // what remove overlap and the self-overlap merge leave: contours, point slots, area
  int mergedContours, mergedPoints;
  double mergedArea;
  int leakContours, leakPoints;
  double leakArea;
};

TEST(FlatContours, MergesDropThemAndKeepTheInkOfTheRest) {
  const Case cases[] = {
      {"squares and a circle turned 1 degree, stretched 0 % across and 200 % up", squashed(false, 1, 0, 200), 0, 0,
       0, 0, 0, 0},
      {"the same turned 10 degrees, 300 % up, beside the ink", squashed(true, 10, 0, 300), 1, 9, 17500, 2, 10, 20000},
      {"squares and a circle stretched 0 % up (on a level line)", squashed(false, 0, 100, 0), 0, 0, 0, 0, 0, 0},
      {"a slanting line traced by lines and one traced by curves, beside the ink",
       [](TNODES& r) {
         ink(r);
         geomtest::addContour(r, {{0, 0}, {100, 200}, {300, 600}, {100, 200}});
         geomtest::addContour(r, {{0, 0, 0, 0, 10, 20}, {200, 400, -20, -40, 40, 80}, {400, 800, 0, 0, 0, 0}});
       },
       1, 9, 17500, 2, 10, 20000},
      {"a square with a flat square running through it",
       [](TNODES& r) {
         geomtest::addSquare(r, 0, 0, 200);
         geomtest::addSquare(r, 50, -100, 400);
         turnAndStretch(r, 2, 0, 0, 100);
         for (int k = r.ContourStart[2]; k <= r.NumPoints; ++k) r.Points[k].x += 50;
       },
       1, 5, 40000, 1, 5, 40000},
      {"a square with a flat hair of two curves on top of each other, and a square over it",
       [](TNODES& r) {
         geomtest::addContour(r, {{0, 0},
                                  {0, 400, 0, 0, 0, 1000},
                                  {0, 3400, 0, -750, 0, 0},
                                  {0, 400, 0, 1500, 0, 0},
                                  {400, 400},
                                  {400, 0}});
         geomtest::addSquare(r, 200, 200, 400);
       },
       1, 9, 280000, 2, 10, 320000},
      {"a ring traced as one contour through a slit of two flat curves on top of each other",
       [](TNODES& r) {
         geomtest::addContour(r, {{0, 0},
                                  {0, 800},
                                  {800, 800},
                                  {800, 0},
                                  {400, 0, 0, 0, 0, -50},
                                  {400, 300, 0, 50, 0, 0},
                                  {600, 300},
                                  {600, 700},
                                  {200, 700},
                                  {200, 300},
                                  {400, 300, 0, 0, 0, 80},
                                  {400, 0, 0, -80, 0, 0}});
       },
       2, 12, 800000, 2, 12, 800000},
  };
  for (const Case& c : cases) {
    for (const bool leak : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (leak ? " (self-overlap only)" : " (remove overlap)"));
      NODES = TNODES{};
      NODES.IsCubic = 1;
      c.build(NODES);
      J_BOOLEAN::JBOOLEAN_SEEDJITTER(1);
      const int32_t merged = leak ? BMERGETESTLEAK(NODES, 0) : BMERGEOVERLAPALL(NODES, 0);
      EXPECT_EQ(merged, 1);
      if (merged != 1) continue;
      double area = 0;
      for (int k = 1; k <= NODES.NumContours; ++k) area += std::fabs(geomtest::polygonArea(NODES, k));
      EXPECT_EQ(NODES.NumContours, leak ? c.leakContours : c.mergedContours);
      EXPECT_EQ(NODES.NumPoints, leak ? c.leakPoints : c.mergedPoints);
      EXPECT_EQ(area, leak ? c.leakArea : c.mergedArea);
    }
  }
}

}  // namespace
