// Polygon and star builders, freehand contours and their small geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "test_nodes_support.h"

using namespace NODESUNIT;

namespace {

class NodesShapes : public ::testing::Test {
 protected:
  void SetUp() override { NODES = TNODES{}; }
};

}  // namespace

TEST_F(NodesShapes, SquarePolygon) {
  std::vector<TPOINT> pts;
  ASSERT_EQ(POLYBUILD(0, 0, 100, 0, 4, 50, 0, pts), 5);
  const std::vector<TPOINT> expected{{100, 0}, {0, -100}, {-100, 0}, {0, 100}, {100, 0}};
  EXPECT_EQ(std::vector<TPOINT>(pts.begin() + 1, pts.begin() + 6), expected);
}

TEST_F(NodesShapes, StarAlternatesBetweenTheRadii) {
  struct Case { int32_t cx, cy, dx, dy; uint16_t n, inner; } cases[] = {
      {0, 0, 100, 0, 5, 50}, {200, -50, 260, 30, 7, 30}, {10, 10, 10, 400, 3, 80}};
  for (auto cs : cases) {
    std::vector<TPOINT> pts;
    const int count = POLYBUILD(cs.cx, cs.cy, cs.dx, cs.dy, cs.n, cs.inner, 1, pts);
    ASSERT_EQ(count, 2 * cs.n + 1);
    const double r = std::hypot(cs.dx - cs.cx, cs.dy - cs.cy);
    EXPECT_EQ(pts[1], (TPOINT{cs.dx, cs.dy}));
    EXPECT_EQ(pts[count], (TPOINT{cs.dx, cs.dy}));
    for (int j = 1; j < count; ++j) {
      const double want = (j % 2 == 1) ? r : std::round(r * cs.inner / 100.0);
      EXPECT_NEAR(std::hypot(pts[j].x - cs.cx, pts[j].y - cs.cy), want, 1.0) << j;
    }
  }
  // a drag of zero length gives radius 1
  std::vector<TPOINT> pts;
  ASSERT_EQ(POLYBUILD(5, 5, 5, 5, 4, 50, 0, pts), 5);
  for (int j = 1; j <= 5; ++j) EXPECT_LE(std::hypot(pts[j].x - 5, pts[j].y - 5), 1.0);
  EXPECT_EQ(POLYBUILD(0, 0, 10, 0, 0, 50, 1, pts), 0);
}

TEST_F(NodesShapes, PolygonRadiusAndBox) {
  EXPECT_EQ(POLYRADIUS({0, 0, 30, 40}), 50);
  EXPECT_EQ(POLYRADIUS({0, 0, 0, 0}), 1);  // both squares at least 1: sqrt(2) rounds to 1
  EXPECT_EQ(POLYBOUND({10, 20, 40, 60}), (TRECT{-41, -31, 61, 71}));
}

TEST_F(NodesShapes, Directions) {
  struct Case { int16_t a, b; uint16_t deg; } cases[] = {
      {0, 5, 0}, {5, 0, 90}, {0, -5, 180}, {-5, 0, 270}, {-5, 5, 315}, {5, 5, 45}, {5, -5, 135}, {-5, -5, 225}};
  for (auto cs : cases) EXPECT_EQ(ATAN2(cs.a, cs.b), cs.deg) << cs.a << "," << cs.b;
  EXPECT_EQ(DIST({0, 0}, {3, 4}), 5);
  EXPECT_EQ(DIST({0, 0}, {-30000, 30000}), 42426);
}

TEST_F(NodesShapes, SolveEquations) {
  int32_t x = 7, y = 9;
  EXPECT_FALSE(SOLVEEQ(x, y, 0, 1, 2, 3, 4, 5));
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
  EXPECT_FALSE(SOLVEEQ(x, y, 1, 2, 3, 2, 4, 6));  // no single solution
  ASSERT_TRUE(SOLVEEQ(x, y, 2, 1, 7, 1, -1, -1));  // 2x + y = 7, x - y = -1
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
}

TEST_F(NodesShapes, CurveThroughFourPoints) {
  // four samples of a known cubic: the fit goes back through the middle two
  const TPOINT p0{0, 0}, p1{180, 260}, p2{540, 280}, p3{800, 0};
  TPOINT c1{}, c2{};
  ASSERT_TRUE(GETPOINTSCURVE(p0, p1, p2, p3, c1, c2));
  const double l01 = DIST(p0, p1), l12 = DIST(p1, p2), l23 = DIST(p2, p3), len = l01 + l12 + l23;
  for (auto [t, p] : {std::pair{l01 / len, p1}, std::pair{(l01 + l12) / len, p2}}) {
    const double u = 1 - t;
    const double x = u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x;
    const double y = u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y;
    EXPECT_NEAR(x, p.x, 1.5);
    EXPECT_NEAR(y, p.y, 1.5);
  }
}

TEST_F(NodesShapes, FreehandContours) {
  // three samples: only the first and the last
  TFREEPTS three{{}, {0, 0}, {10, 5}, {20, 0}};
  MAKEFREECONTOUR(three, 3);
  ASSERT_EQ(NODES.NumContours, 1);
  EXPECT_EQ(NODES.ContourCount[1], 2);
  EXPECT_EQ(NODES.Points[2], (TPOINT{20, 0}));

  // samples on a line add no curve nodes
  NODES = TNODES{};
  NODES.IsCubic = 1;
  TFREEPTS line{{}};
  for (int j = 0; j < 12; ++j) line.push_back({j * 10, j * 20});
  MAKEFREECONTOUR(line, 12);
  EXPECT_EQ(NODES.ContourCount[1], 2);
  EXPECT_EQ(NODES.Control2[1], (TPOINT{}));

  // samples of an arc make a smooth curve through them
  NODES = TNODES{};
  NODES.IsCubic = 1;
  TFREEPTS arc{{}};
  for (int j = 0; j <= 12; ++j) {
    const double a = j * 3.14159265 / 12;
    arc.push_back({static_cast<int32_t>(std::lround(400 * std::cos(a))), static_cast<int32_t>(std::lround(400 * std::sin(a)))});
  }
  MAKEFREECONTOUR(arc, 13);
  ASSERT_EQ(NODES.NumContours, 1);
  EXPECT_GE(NODES.ContourCount[1], 4);
  for (auto p : nodestest::sampleContour(NODES, 1, 40)) EXPECT_NEAR(std::hypot(p.x, p.y), 400, 12);

  // on a quadratic outline the curves are converted
  NODES = TNODES{};
  NODES.IsCubic = 0;
  MAKEFREECONTOUR(arc, 13);
  for (auto p : nodestest::sampleContour(NODES, 1, 40)) EXPECT_NEAR(std::hypot(p.x, p.y), 400, 14);
  EXPECT_TRUE(OFFPOINT(NODES, 1));

  // repeated samples (the mouse stood still) give no stray handles
  NODES = TNODES{};
  NODES.IsCubic = 1;
  TFREEPTS still{{}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}};
  MAKEFREECONTOUR(still, 5);
  for (int i = 1; i <= NODES.NumPoints; ++i) {
    EXPECT_EQ(NODES.Control1[i], (TPOINT{}));
    EXPECT_EQ(NODES.Control2[i], (TPOINT{}));
  }
}
