// The knife: crossings, inserted nodes and cut contours.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "test_nodes_support.h"

using namespace NODESUNIT;
using nodestest::addCubic;
using nodestest::addCubicCircle;
using nodestest::addQuad;
using nodestest::QPt;

namespace {

class NodesKnife : public ::testing::Test {
 protected:
  void SetUp() override { NODES = TNODES{}; }
};

void square() { addCubic(NODES, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true); }

bool near(const TPOINT& p, const TPOINT& q, int tol) { return std::abs(p.x - q.x) <= tol && std::abs(p.y - q.y) <= tol; }

// All samples of the outline lie within tol of the reference samples, and the other way round.
void expectSameShape(const TNODES& ref, double tol) {
  std::vector<nodestest::DPt> a, b;
  for (int c = 1; c <= ref.NumContours; ++c) {
    auto s = nodestest::sampleContour(ref, c, 60);
    a.insert(a.end(), s.begin(), s.end());
  }
  for (int c = 1; c <= NODES.NumContours; ++c) {
    auto s = nodestest::sampleContour(NODES, c, 60);
    b.insert(b.end(), s.begin(), s.end());
  }
  EXPECT_LE(nodestest::maxDistance(a, b), tol);
  EXPECT_LE(nodestest::maxDistance(b, a), tol);
}

}  // namespace

TEST_F(NodesKnife, CutThroughASquareLeavesTwoOpenHalves) {
  square();
  CUTCONTOURS(-50, 50, 150, 50, 1, true);
  ASSERT_EQ(NODES.NumContours, 2);
  for (int c = 1; c <= 2; ++c) {
    EXPECT_FALSE(CONTOURCLOSED(c));
    const TPOINT first = NODES.Points[NODEREF(c, 1)];
    const TPOINT last = NODES.Points[NODEREF(c, NODES.ContourCount[c])];
    EXPECT_EQ(std::abs(first.y - 50) <= 1 && std::abs(last.y - 50) <= 1, true) << c;
  }
  EXPECT_EQ(NODES.NumPoints, 8);
}

TEST_F(NodesKnife, WithoutCutOnlyNodesAreAdded) {
  square();
  CUTCONTOURS(-50, 50, 150, 50, 1, false);
  ASSERT_EQ(NODES.NumContours, 1);
  EXPECT_TRUE(CONTOURCLOSED(1));
  EXPECT_EQ(NODES.ContourCount[1], 7);
  int atCut = 0;
  for (int k = 1; k <= 7; ++k) atCut += near(NODES.Points[k], {0, 50}, 1) || near(NODES.Points[k], {100, 50}, 1);
  EXPECT_EQ(atCut, 2);
}

TEST_F(NodesKnife, CrossingNearANodeCutsAtThatNode) {
  square();
  CUTCONTOURS(-50, 1, 150, 1, 1, true);
  for (int i = 1; i <= NODES.NumPoints; ++i) EXPECT_NE(NODES.Points[i].y, 1) << i;
  EXPECT_EQ(NODES.NumContours, 2);
  EXPECT_FALSE(CONTOURCLOSED(1));
  // near in pixels: at magnification 0.1 a crossing 15 units away is within 2 pixels
  NODES = TNODES{};
  square();
  CUTCONTOURS(-50, 15, 150, 15, 0.1L, false);
  EXPECT_EQ(NODES.NumPoints, 5);
}

TEST_F(NodesKnife, LineEndingInsideOpensTheContourWithoutSplittingIt) {
  square();
  CUTCONTOURS(-50, 50, 50, 50, 1, true);
  ASSERT_EQ(NODES.NumContours, 1);
  EXPECT_FALSE(CONTOURCLOSED(1));
  EXPECT_EQ(NODES.ContourCount[1], 6);
  EXPECT_TRUE(near(NODES.Points[1], {0, 50}, 1));
}

TEST_F(NodesKnife, SegmentCrossings) {
  struct Case { TPOINT a, b, c, d; bool hit; TPOINT r; } cases[] = {
      {{0, 0}, {100, 0}, {50, -50}, {50, 50}, true, {50, 0}},
      {{0, 0}, {100, 100}, {0, 100}, {100, 0}, true, {50, 50}},
      {{0, 0}, {100, 0}, {0, 10}, {100, 10}, false, {}},     // parallel
      {{0, 0}, {100, 0}, {200, -5}, {200, 5}, false, {}},    // beyond the end
  };
  for (auto cs : cases) {
    TPOINT r{-1, -1};
    EXPECT_EQ(INTERSECTNEW2(cs.a, cs.b, cs.c, cs.d, r), cs.hit);
    if (cs.hit) {
      EXPECT_TRUE(near(r, cs.r, 1));
    }
  }
  EXPECT_TRUE(SAME_SIGNSD(0, -3));
  EXPECT_FALSE(SAME_SIGNSD(2, -3));
}

TEST_F(NodesKnife, CutAtTheEndsOfAnOpenContourChangesNothing) {
  addCubic(NODES, {{0, 0}, {10, 0}, {20, 0}}, false);
  auto before = newNodes();
  *before = NODES;
  auto marks = std::make_unique<TCREF>();
  for (int k : {1, 3}) {
    int c = 1, kk = k;
    EXPECT_FALSE(CUTONPOINT(c, kk, *marks));
    EXPECT_TRUE(NODES == *before);
  }
  int c = 1, k = 2;
  EXPECT_TRUE(CUTONPOINT(c, k, *marks));
  EXPECT_EQ(c, 2);
  EXPECT_EQ(k, 1);
  EXPECT_EQ(NODES.ContourCount[1], 2);
  EXPECT_EQ(NODES.ContourCount[2], 2);
}

TEST_F(NodesKnife, CurvesKeepTheirShapeWhenNodesAreInserted) {
  addCubicCircle(NODES, 0, 0, 300);
  auto ref = newNodes();
  *ref = NODES;
  CUTCONTOURS(-500, 40, 500, 60, 1, false);
  EXPECT_EQ(NODES.ContourCount[1], 7);
  expectSameShape(*ref, 2.0);

  NODES = *ref;
  CUTCONTOURS(-500, 40, 500, 60, 1, true);
  EXPECT_EQ(NODES.NumContours, 2);
  expectSameShape(*ref, 2.0);
}

TEST_F(NodesKnife, QuadraticCurvesKeepTheirShape) {
  // a quadratic circle-like contour: four real points with a control after each
  addQuad(NODES,
          {{300, 0, true, true, 300, 300}, {0, 300, true, true, -300, 300}, {-300, 0, true, true, -300, -300},
           {0, -300, true, true, 300, -300}},
          true);
  auto ref = newNodes();
  *ref = NODES;
  CUTCONTOURSQUAD(-500, 40, 500, 60, 1, false);
  EXPECT_GT(NODES.ContourCount[1], ref->ContourCount[1]);
  expectSameShape(*ref, 2.0);
  NODES = *ref;
  CUTCONTOURSQUAD(-500, 40, 500, 60, 1, true);
  EXPECT_EQ(NODES.NumContours, 2);
  expectSameShape(*ref, 2.0);
}

// ---- every crossing of the knife with curves is cut ----------------------------------------------

namespace {

constexpr double kPi = 3.14159265358979323846;

// A TrueType-like ring: real nodes at the four extremes, implied nodes between them, a control
// before each node; clockwise (an outer contour) or counter-clockwise (a counter).
void quadRing(int32_t rad, bool clockwise) {
  std::vector<QPt> pts;
  const double sign = clockwise ? -1 : 1;
  for (int i = 0; i < 8; ++i) {
    const double a = sign * i * kPi / 4, ac = sign * (i + 0.5) * kPi / 4;
    const double rc = rad / std::cos(kPi / 8);
    pts.push_back({static_cast<int32_t>(std::lround(rad * std::cos(a))), static_cast<int32_t>(std::lround(rad * std::sin(a))),
                   i % 2 == 0, true, static_cast<int32_t>(std::lround(rc * std::cos(ac))),
                   static_cast<int32_t>(std::lround(rc * std::sin(ac)))});
  }
  addQuad(NODES, pts, true);
}

// A cubic ring of four smooth extreme nodes, in either direction.
void cubicRing(int32_t rad, bool clockwise) {
  const int32_t k = static_cast<int32_t>(std::lround(rad * 0.5523));
  if (!clockwise) {
    addCubicCircle(NODES, 0, 0, rad);
    return;
  }
  addCubic(NODES,
           {{rad, 0, 0, k, 0, -k}, {0, -rad, k, 0, -k, 0}, {-rad, 0, 0, -k, 0, k}, {0, rad, -k, 0, k, 0}}, true);
}

struct KnifeCase {
  const char* name;
  void (*build)();
  int32_t y;          // the knife runs across at this height, from x = -500 to x = 500
  long double mag;    // pixels per font unit
  int crossings;      // nodes inserted without cutting
  int above, below;   // contours left on either side when cutting
};

class KnifeCrossings : public NodesKnife, public ::testing::WithParamInterface<KnifeCase> {};

// Where contour c lies: 1 above the knife, -1 below, 0 on both sides.
int side(int c, int32_t y) {
  bool up = false, down = false;
  for (const auto& p : nodestest::sampleContour(NODES, c, 40)) {
    up = up || p.y > y + 1.5;
    down = down || p.y < y - 1.5;
  }
  return up == down ? 0 : (up ? 1 : -1);
}

}  // namespace

TEST_P(KnifeCrossings, EveryCrossingIsCut) {
  const KnifeCase k = GetParam();
  k.build();
  auto ref = newNodes();
  *ref = NODES;
  const bool quad = NODES.IsCubic == 0;
  auto knife = [&](bool cut) {
    if (quad) CUTCONTOURSQUAD(-500, static_cast<int16_t>(k.y), 500, static_cast<int16_t>(k.y), k.mag, cut);
    else CUTCONTOURS(-500, static_cast<int16_t>(k.y), 500, static_cast<int16_t>(k.y), k.mag, cut);
  };

  knife(false);
  EXPECT_EQ(NODES.NumContours, ref->NumContours);
  EXPECT_EQ(NODES.NumPoints - ref->NumPoints, k.crossings);
  expectSameShape(*ref, 2.0);

  NODES = *ref;
  knife(true);
  ASSERT_EQ(NODES.NumContours, k.above + k.below);
  int above = 0, below = 0;
  for (int c = 1; c <= NODES.NumContours; ++c) {
    EXPECT_FALSE(CONTOURCLOSED(c)) << c;
    const int s = side(c, k.y);
    EXPECT_NE(s, 0) << "contour " << c << " lies on both sides of the knife";
    above += s > 0;
    below += s < 0;
  }
  EXPECT_EQ(above, k.above);
  EXPECT_EQ(below, k.below);
  expectSameShape(*ref, 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Knife, KnifeCrossings,
    ::testing::Values(
        // an O: an outer contour and its counter, cut a little below the middle
        KnifeCase{"QuadraticO", [] { quadRing(300, true); quadRing(200, false); }, -20, 0.3L, 4, 2, 2},
        KnifeCase{"CubicO", [] { cubicRing(300, true); cubicRing(200, false); }, -20, 0.3L, 4, 2, 2},
        // an open curve crossed close to its first node
        KnifeCase{"QuadraticArc",
                  [] { addQuad(NODES, {{0, 0, true, true, 0, 300}, {300, 300}}, false); }, 30, 0.3L, 1, 1, 1},
        KnifeCase{"CubicArc", [] { addCubic(NODES, {{0, 0, 0, 0, 0, 165}, {300, 300, -165, 0, 0, 0}}, false); },
                  30, 0.3L, 1, 1, 1},
        // a straight-sided I
        KnifeCase{"StraightI", [] { addCubic(NODES, {{0, 0}, {0, 700}, {100, 700}, {100, 0}}, true); }, 300, 0.3L, 2,
                  1, 1}),
    [](const ::testing::TestParamInfo<KnifeCase>& i) { return std::string(i.param.name); });

// ---- the knife cuts exactly where its line meets a contour ---------------------------------------

namespace {

using PlaceKind = std::tuple<int32_t, int32_t, bool>;

// The points of every contour (a closed contour's closing copy left out) that lie further than
// `radius` units from each of `at`, with their kind (real node or implied).
std::map<PlaceKind, int> pointsAwayFrom(const TNODES& r, const std::vector<TPOINT>& at, double radius) {
  std::map<PlaceKind, int> out;
  for (int c = 1; c <= r.NumContours; ++c) {
    const int n = r.ContourCount[c];
    const bool closed = NCONTOURCLOSED(r, c);
    for (int k = 1; k <= n; ++k) {
      if (closed && k == n && n > 1) continue;
      const int i = r.ContourStart[c] + k - 1;
      const TPOINT p = r.Points[i];
      bool far = true;
      for (const TPOINT& a : at) far = far && std::hypot(double(p.x) - a.x, double(p.y) - a.y) > radius;
      if (far) ++out[{p.x, p.y, (r.PointFlags[i] & PF_ONCURVE) != 0}];
    }
  }
  return out;
}

int openContours() {
  int n = 0;
  for (int c = 1; c <= NODES.NumContours; ++c) n += !CONTOURCLOSED(c);
  return n;
}

void quadO() {
  quadRing(300, true);
  quadRing(200, false);
}
void cubicO() {
  cubicRing(300, true);
  cubicRing(200, false);
}
void quadBig() { quadRing(3000, true); }
void cubicBig() { addCubicCircle(NODES, 0, 0, 3000); }

struct ExactCase {
  const char* name;
  void (*build)();
  TPOINT from, to;       // the knife line
  long double mag;       // pixels per font unit
  bool cut;
  int contours;          // contours afterwards
  int open;              // open contours afterwards
  int added;             // points added
  std::vector<TPOINT> at;  // where the line meets the outline: only points near these may change
  double radius;         // how near (the ends of a crossed TrueType curve become real nodes)
};

class KnifeExact : public NodesKnife, public ::testing::WithParamInterface<ExactCase> {};

}  // namespace

TEST_P(KnifeExact, CutsWhereTheLineMeetsAContourAndNowhereElse) {
  const ExactCase k = GetParam();
  k.build();
  auto ref = newNodes();
  *ref = NODES;
  auto w = [](int32_t v) { return static_cast<int16_t>(v); };
  if (NODES.IsCubic)
    CUTCONTOURS(w(k.from.x), w(k.from.y), w(k.to.x), w(k.to.y), k.mag, k.cut);
  else
    CUTCONTOURSQUAD(w(k.from.x), w(k.from.y), w(k.to.x), w(k.to.y), k.mag, k.cut);
  if (k.at.empty()) {
    EXPECT_TRUE(NODES == *ref) << "a line that meets no contour changed the outline";
    return;
  }
  EXPECT_EQ(NODES.NumContours, k.contours);
  EXPECT_EQ(openContours(), k.open);
  EXPECT_EQ(NODES.NumPoints - ref->NumPoints, k.added);
  EXPECT_EQ(pointsAwayFrom(NODES, k.at, k.radius), pointsAwayFrom(*ref, k.at, k.radius))
      << "a point away from the crossings moved or changed its kind";
  expectSameShape(*ref, 2.0);
  // a cut contour starts and ends at a crossing
  for (int c = 1; c <= NODES.NumContours; ++c) {
    if (CONTOURCLOSED(c)) continue;
    for (const TPOINT& e : {NODES.Points[NODEREF(c, 1)], NODES.Points[NODEREF(c, NODES.ContourCount[c])]}) {
      bool onCrossing = false;
      for (const TPOINT& a : k.at) onCrossing = onCrossing || near(e, a, 2);
      EXPECT_TRUE(onCrossing) << "contour " << c << " is cut open at (" << e.x << ", " << e.y << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Knife, KnifeExact,
    ::testing::Values(
        // from the bottom node of the outer ring (the press a unit off it, as a pixel gives it)
        // straight down into empty canvas: the ring is cut at that node, the counter kept
        ExactCase{"QuadraticFromANode", quadO, {1, -301}, {1, -450}, 0.3L, true, 2, 1, 0, {{0, -300}}, 2},
        ExactCase{"CubicFromANode", cubicO, {1, -301}, {1, -450}, 0.3L, true, 2, 1, 0, {{0, -300}}, 2},
        ExactCase{"QuadraticEndingOnANode", quadO, {-150, -450}, {-1, -301}, 0.3L, true, 2, 1, 0, {{0, -300}}, 2},
        ExactCase{"QuadraticFromANodeOnlyMarking", quadO, {1, -301}, {1, -450}, 0.3L, false, 2, 0, 0, {}, 0},
        // lines near a curve that do not meet it
        ExactCase{"QuadraticShortOfACurve", quadBig, {0, 0}, {2870, -878}, 0.01L, true, 1, 0, 0, {}, 0},
        ExactCase{"CubicShortOfACurve", cubicBig, {0, 0}, {2650, 1369}, 0.01L, true, 1, 0, 0, {}, 0},
        ExactCase{"QuadraticPassingOutside", quadO, {-500, 305}, {500, 305}, 1.0L, true, 2, 0, 0, {}, 0},
        ExactCase{"CubicPassingOutside", cubicO, {-500, 305}, {500, 305}, 1.0L, true, 2, 0, 0, {}, 0},
        // a line that crosses the outer ring but stops short of the counter (the crossed TrueType
        // curve's implied end becomes a real node)
        ExactCase{"QuadraticOneContourOfTwo", quadO, {-400, 10}, {-250, 10}, 0.3L, true, 2, 1, 1, {{-300, 10}}, 225},
        ExactCase{"CubicOneContourOfTwo", cubicO, {-400, 10}, {-250, 10}, 0.3L, true, 2, 1, 1, {{-300, 10}}, 2},
        // a line through a node: cut there, no node added, every other point keeps its kind
        ExactCase{"QuadraticThroughANode", quadO, {-500, 0}, {-250, 0}, 0.3L, true, 2, 1, 0, {{-300, 0}}, 2},
        ExactCase{"CubicThroughANode", cubicO, {-500, 0}, {-250, 0}, 0.3L, true, 2, 1, 0, {{-300, 0}}, 2},
        ExactCase{"QuadraticThroughANodeOnlyMarking", quadO, {-500, 0}, {-250, 0}, 0.3L, false, 2, 0, 0, {}, 0}),
    [](const ::testing::TestParamInfo<ExactCase>& i) { return std::string(i.param.name); });
