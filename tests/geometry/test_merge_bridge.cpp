// Converting outlines to engine contours and back, and the overlap merges on the outline.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/j_boolean.h"
#include "geometry/nodesunit_bridge.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_edit.h"
#include "model/tthmod_codec.h"
#include "nodes_builder.h"

using namespace NODESUNIT;
using geomtest::addContour;
using geomtest::addSquare;

namespace {

class MergeBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    NODES = TNODES{};
    NODES.IsCubic = 1;
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(1);
  }
};

TEST_F(MergeBridge, ContourRoundTrip) {
  addContour(NODES, {{0, 0, 0, 0, 0, 40}, {0, 100, 0, -40, 30, 0}, {100, 100}, {100, 0}});
  const Jpolybezier p = CONTOURTOJPOLYBEZIER(NODES, 1);
  ASSERT_EQ(NODES.ContourCount[1], 5);
  ASSERT_EQ(p.Count, 4);
  EXPECT_EQ(p.Curves[0].Degree, 3);
  EXPECT_EQ(p.Curves[2].Degree, 1);
  auto out = newNodes();
  out->IsCubic = 1;
  ASSERT_TRUE(JPOLYBEZIERTOCONTOUR(*out, p));
  ASSERT_EQ(out->NumContours, 1);
  ASSERT_EQ(out->ContourCount[1], 5);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(out->Points[k], NODES.Points[k]) << k;
    EXPECT_EQ(out->Control2[k], NODES.Control2[k]) << k;
  }
  EXPECT_EQ(out->Points[5], out->Points[1]);
  EXPECT_EQ(out->Control1[1], out->Control1[5]);
}

TEST_F(MergeBridge, WritingCurvesSetsFlagsAndHandles) {
  auto r = newNodes();
  r->Control2[1] = {5, 5};
  r->Control1[2] = {5, 5};
  JBEZIERTONODE(*r, 1, J_BEZIER::JBEZIER_CREATE(J_POINT::JPoint{0.4, 1.5}, J_POINT::JPoint{10, 2.5}));
  EXPECT_EQ(r->PointFlags[1], 0x80);
  EXPECT_EQ(r->Control2[1], (TPOINT{0, 0}));
  EXPECT_EQ(r->Control1[2], (TPOINT{0, 0}));
  EXPECT_EQ(r->Points[1], (TPOINT{0, 2}));  // halves to even
  JBEZIERTONODE(*r, 1, J_BEZIER::JBEZIER_CREATE(J_POINT::JPoint{0, 0}, J_POINT::JPoint{5, 9}, J_POINT::JPoint{10, 0}));
  EXPECT_EQ(r->PointFlags[1], 0xC0);
  EXPECT_EQ(r->QControl[1], (TPOINT{5, 9}));
}

TEST_F(MergeBridge, OverlappingSquaresMergeIntoOneClosedContour) {
  addSquare(NODES, 0, 0, 200);
  addSquare(NODES, 100, 100, 200);
  ASSERT_EQ(BMERGEOVERLAPALL(NODES, 0), 1);
  ASSERT_EQ(NODES.NumContours, 1);
  const int s = NODES.ContourStart[1], n = NODES.ContourCount[1];
  EXPECT_EQ(NODES.Points[s], NODES.Points[s + n - 1]);
  EXPECT_NEAR(geomtest::polygonArea(NODES, 1), 70000, 700);
  EXPECT_EQ(NODES.NumPoints, n);
}

// A glyph pasted onto itself again and again: the copies lie exactly on the first contours and
// the merge gives what one copy gives (16 copies took 17 seconds and left a sliver before).
TEST_F(MergeBridge, CopiesOfAGlyphMergeLikeOneCopy) {
  auto shapes = [](int copies, bool rotated) {
    NODES = TNODES{};
    NODES.IsCubic = 1;
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(1);
    for (int i = 0; i < copies; ++i) {
      addSquare(NODES, 0, 0, 400);
      addSquare(NODES, 200, 200, 400);
      if (rotated && i % 2 == 1)  // the same circle starting at another node
        addContour(NODES, {{700, 600, 0, 110, 0, -110}, {500, 400, 110, 0, -110, 0},
                           {300, 600, 0, -110, 0, 110}, {500, 800, -110, 0, 110, 0}});
      else
        geomtest::addCircle(NODES, 500, 600, 200);
    }
    EXPECT_EQ(BMERGEOVERLAPALL(NODES, 0), 1) << copies;
    std::vector<int> counts;
    for (int c = 1; c <= NODES.NumContours; ++c) counts.push_back(NODES.ContourCount[c]);
    return counts;
  };
  const std::vector<int> one = shapes(1, false);
  ASSERT_EQ(one.size(), 1u);
  for (int copies : {2, 3, 8, 16}) {
    EXPECT_EQ(shapes(copies, false), one) << copies;
    EXPECT_EQ(shapes(copies, true), one) << copies << " rotated";
  }
}

TEST_F(MergeBridge, OnlyExactCopiesInTheSameDirectionAreDropped) {
  addSquare(NODES, 0, 0, 400);
  addSquare(NODES, 0, 0, 400);        // a copy
  addSquare(NODES, 0, 0, 400, true);  // the same square the other way round
  addSquare(NODES, 1, 0, 400);        // one unit apart
  const auto kept = J_BOOLEAN::DROPDUPLICATECONTOURS(CONTOURSTOJPOLYBEZIERS(NODES));
  EXPECT_EQ(kept.size(), 3u);
}

TEST_F(MergeBridge, OnlyOpenContoursLeaveTheOutlineAlone) {
  addContour(NODES, {{0, 0}, {0, 100}, {100, 100}}, false);
  auto before = newNodes();
  *before = NODES;
  EXPECT_EQ(BMERGEOVERLAPALL(NODES, 0), 0);
  EXPECT_TRUE(NODES == *before);
}

TEST_F(MergeBridge, SelectedContoursOnly) {
  addSquare(NODES, 0, 0, 200);
  addSquare(NODES, 100, 100, 200);
  addSquare(NODES, 150, 150, 200);
  // select the first two
  for (int k = 1; k <= 10; ++k) NODES.PointFlags[k] |= PF_SELECTED;
  ASSERT_EQ(BMERGEOVERLAPSELECTED(NODES, 1), 1);
  EXPECT_EQ(NODES.NumContours, 2);
}

TEST_F(MergeBridge, ResultThatDoesNotFitLeavesTheOutlineExactlyAsItWas) {
  // a figure eight becomes two contours; with the contour table full it cannot be written back
  addContour(NODES, {{0, 0}, {0, 200}, {200, 0}, {200, 200}});
  while (NODES.NumContours < MAXCONTOURS) addContour(NODES, {{500, 0}, {600, 0}}, false);
  auto before = newNodes();
  *before = NODES;
  EXPECT_EQ(BMERGEOVERLAPALL(NODES, 0), MERGE_FAILED);
  EXPECT_TRUE(NODES == *before);
  EXPECT_EQ(BMERGETESTLEAK(NODES, 0), MERGE_FAILED);
  EXPECT_TRUE(NODES == *before);
}

TEST_F(MergeBridge, MergeOnPoints) {
  addSquare(NODES, 0, 0, 200);
  addSquare(NODES, 100, 100, 200);
  ASSERT_EQ(BMERGEONPOINT(NODES, 1, 2, 2, 3), 1);
  ASSERT_EQ(NODES.NumContours, 1);
  EXPECT_NEAR(std::fabs(geomtest::polygonArea(NODES, 1)), 70000, 700);
}

TEST_F(MergeBridge, MergeOnPointsOfApartContoursChangesNothingButStarts) {
  addSquare(NODES, 0, 0, 100);
  addSquare(NODES, 300, 0, 100);
  EXPECT_EQ(BMERGEONPOINT(NODES, 1, 1, 2, 1), 0);
  EXPECT_EQ(NODES.NumContours, 2);
  EXPECT_EQ(NODES.ContourCount[1], 5);
  EXPECT_EQ(NODES.ContourCount[2], 5);
}


// Uniting a figure eight with itself from one node traces one of its lobes: the other lobe's ink
// would be lost, so the outline is left as it was (but for the start point) and the merge says so.
TEST_F(MergeBridge, MergeOnPointsThatWouldLoseALobeIsRefused) {
  addContour(NODES, {{0, 0}, {0, 200}, {200, 0}, {200, 200}});
  SETFIRSTNODEB(NODES, 1, 1);
  auto before = newNodes();
  *before = NODES;
  EXPECT_EQ(BMERGEONPOINT(NODES, 1, 1, 0, 0), MERGE_FAILED);
  EXPECT_TRUE(NODES == *before);
}

// Written points are rounded to whole units, halves to even, as std::nearbyint rounds them, and
// kept inside the 32-bit range; a coordinate that is not a number is written as 0.
struct RoundingCase {
  double v;
  int32_t written;
};

class WrittenRounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(WrittenRounding, RoundsHalvesToEven) {
  const RoundingCase& k = GetParam();
  auto r = newNodes();
  JBEZIERTONODE(*r, 1, J_BEZIER::JBEZIER_CREATE(J_POINT::JPoint{k.v, -k.v}, J_POINT::JPoint{10, 0}));
  EXPECT_EQ(r->Points[1].x, k.written) << k.v;
  EXPECT_EQ(r->Points[1].y, k.written == 0 ? 0 : -k.written) << k.v;
  if (std::isfinite(k.v) && std::fabs(k.v) < 2147483647.0) {
    EXPECT_EQ(static_cast<double>(k.written), std::nearbyint(k.v)) << k.v;
  }
}

INSTANTIATE_TEST_SUITE_P(MergeBridge, WrittenRounding,
                         ::testing::Values(RoundingCase{0, 0}, RoundingCase{-0.0, 0}, RoundingCase{0.5, 0},
                                           RoundingCase{1.5, 2}, RoundingCase{2.5, 2}, RoundingCase{-0.5, 0},
                                           RoundingCase{-1.5, -2}, RoundingCase{-2.5, -2},
                                           RoundingCase{0.49999999999999994, 0}, RoundingCase{2.4999999, 2},
                                           RoundingCase{-7.5000001, -8}, RoundingCase{1234567.5, 1234568},
                                           RoundingCase{2147483646.5, 2147483646},
                                           RoundingCase{4503599627370495.5, 2147483647},
                                           RoundingCase{9007199254740993.0, 2147483647},
                                           RoundingCase{-1e300, -2147483647},
                                           RoundingCase{std::nan(""), 0}));


// Quadratic outlines as a TrueType glyph holds them (runs of off-curve points, whose implied
// on-curve points fall on half units): a glyph with nothing to merge keeps every point as it
// was; one whose contours cross, cross themselves or lie in one another of the same direction is
// merged.
struct QuadGlyph {
  const char* name;
  std::vector<std::vector<TPOINT>> contours;
  std::vector<std::vector<uint8_t>> on;  // bit 0: on-curve
  bool merged;
};

class NothingToMerge : public ::testing::TestWithParam<QuadGlyph> {};

TEST_P(NothingToMerge, KeepsTheOutlineExactly) {
  const QuadGlyph& q = GetParam();
  NODES = TNODES{};
  std::vector<std::vector<TPOINT>> pts{{}};
  std::vector<std::vector<uint8_t>> on{{}};
  for (size_t c = 0; c < q.contours.size(); ++c) {
    pts.push_back(q.contours[c]);
    on.push_back(q.on[c]);
  }
  TTHMOD::BUILDQUADCONTOURS(NODES, pts, on);
  ASSERT_EQ(NODES.NumContours, q.contours.size());
  J_BOOLEAN::JBOOLEAN_SEEDJITTER(7);
  auto before = newNodes();
  *before = NODES;
  for (const bool all : {true, false}) {
    SCOPED_TRACE(all ? "all contours" : "none selected");
    NODES = *before;
    bool unchanged = !q.merged;
    const int32_t result = all ? BMERGEOVERLAPALL(NODES, 0, &unchanged) : BMERGEOVERLAPSELECTED(NODES, 1, &unchanged);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(unchanged, !q.merged);
    if (q.merged) {
      EXPECT_FALSE(NODES == *before);
    } else {
      EXPECT_TRUE(NODES == *before);
      EXPECT_EQ(NODES.NumPoints, before->NumPoints);
    }
  }
}

// Off-curve corners of odd-sized boxes: the implied points between them lie on half units.
std::vector<TPOINT> roundBox(int x0, int y0, int x1, int y1, bool clockwise) {
  if (clockwise) return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

const std::vector<uint8_t> kOff4{0, 0, 0, 0};
const std::vector<uint8_t> kOn4{1, 1, 1, 1};

INSTANTIATE_TEST_SUITE_P(
    MergeBridge, NothingToMerge,
    ::testing::Values(
        QuadGlyph{"PlainO",
                  {roundBox(0, 0, 601, 701, true), roundBox(151, 151, 451, 551, false)},
                  {kOff4, kOff4},
                  false},
        QuadGlyph{"TwoApart",
                  {roundBox(0, 0, 201, 501, true), {{0, 601}, {0, 801}, {101, 801}, {201, 701}, {201, 601}}},
                  {kOff4, {1, 1, 0, 0, 1}},
                  false},
        QuadGlyph{"Overlapping",
                  {roundBox(0, 0, 401, 401, true), roundBox(201, 201, 601, 601, true)},
                  {kOff4, kOff4},
                  true},
        QuadGlyph{"SelfCrossing", {{{0, 0}, {0, 400}, {400, 0}, {400, 400}}}, {kOn4}, true},
        QuadGlyph{"InsideSameDirection",
                  {roundBox(0, 0, 601, 601, true), roundBox(201, 201, 401, 401, true)},
                  {kOn4, kOn4},
                  true}),
    [](const ::testing::TestParamInfo<QuadGlyph>& i) { return std::string(i.param.name); });

}  // namespace
