// Region scalars, delta inference, the variation point walk, interpolation at a location, master
// editing round trips and metric variation.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/quad_outline.h"

#include "variation/interpolate.h"
#include "variation/interpolate_walk.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_tables.h"

namespace {

using namespace VARIMOD;
using INTERPOLATE::TNODES;

Ttuples host(std::initializer_list<int16_t> v) {
  Ttuples t{};
  size_t i = 0;
  for (int16_t x : v) t[i++] = x;
  return t;
}
Ttuples file(std::initializer_list<int16_t> v) {
  Ttuples t = host(v);
  for (auto& x : t) x = SWAPWORDSN(x);
  return t;
}

constexpr int16_t ONE = 0x4000, HALF = 0x2000, QUARTER = 0x1000;

TEST(RegionScalar, ImpliedAndExplicitRegions) {
  auto implied = [](int16_t peak, int16_t at) {
    Ttuples p = host({peak}), s{}, e{};
    GENERATENOINTERMEDIATEREGION(p, s, e);
    return INTERPOLATE::REGIONSCALAR(s, p, e, host({at}));
  };
  EXPECT_DOUBLE_EQ(implied(ONE, HALF), 0.5);
  EXPECT_DOUBLE_EQ(implied(ONE, 0), 0);
  EXPECT_DOUBLE_EQ(implied(ONE, -HALF), 0);
  // A peak of 0.5 without a region: from the default up to the peak.
  EXPECT_DOUBLE_EQ(implied(HALF, QUARTER), 0.5);
  EXPECT_DOUBLE_EQ(implied(HALF, HALF), 1);
  EXPECT_DOUBLE_EQ(implied(HALF, 3 * QUARTER), 0);
  EXPECT_DOUBLE_EQ(implied(HALF, ONE), 0);
  EXPECT_DOUBLE_EQ(implied(-HALF, -QUARTER), 0.5);

  const int16_t s02 = int16_t(0.2 * 16384), s08 = int16_t(0.8 * 16384), s035 = int16_t(0.35 * 16384);
  EXPECT_NEAR(INTERPOLATE::REGIONSCALAR(host({s02}), host({HALF}), host({s08}), host({s035})), 0.5, 1e-4);
  EXPECT_DOUBLE_EQ(INTERPOLATE::REGIONSCALAR(host({s02}), host({HALF}), host({s08}), host({int16_t(0.9 * 16384)})), 0);
  EXPECT_DOUBLE_EQ(INTERPOLATE::REGIONSCALAR(host({0, 0}), host({ONE, ONE}), host({ONE, ONE}), host({HALF, HALF})), 0.25);
  EXPECT_DOUBLE_EQ(INTERPOLATE::REGIONSCALAR(host({}), host({}), host({}), host({-ONE})), 1);
  // A region crossing the default is ignored on its axis.
  EXPECT_DOUBLE_EQ(INTERPOLATE::REGIONSCALAR(host({-HALF}), host({HALF}), host({ONE}), host({-ONE})), 1);
}

TEST(InferDelta, BetweenAndBeyondTheReferences) {
  const struct {
    int16_t c1, d1, p, c2, d2, want;
  } cases[] = {{0, 10, 50, 100, 20, 15}, {0, 10, 150, 100, 20, 20}, {0, 10, -5, 100, 20, 10},
               {50, 10, 50, 50, 10, 10}, {50, 10, 60, 50, 12, 0},    {100, 20, 25, 0, 10, 12}};
  for (const auto& c : cases)
    EXPECT_EQ(INTERPOLATE::INFERDELTA(c.c1, c.d1, c.p, c.c2, c.d2), c.want) << c.c1 << " " << c.p << " " << c.c2;
}

// A closed contour of four real nodes (five entries with the closing copy), optionally with a
// quadratic control after every node.
std::unique_ptr<TNODES> square(bool controls) {
  auto n = NODESUNIT::newNodes();
  const NODESUNIT::TPOINT pts[] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}};
  n->NumContours = 1;
  n->ContourStart[1] = 1;
  n->ContourCount[1] = 5;
  n->NumPoints = 5;
  for (int i = 1; i <= 5; ++i) {
    n->Points[i] = pts[i - 1];
    n->PointFlags[i] = NODESUNIT::PF_ONCURVE | (controls ? NODESUNIT::PF_CURVE : 0);
    n->QControl[i] = {pts[i - 1].x + 10, pts[i - 1].y + 20};
  }
  n->AdvanceX = 200;
  return n;
}

TEST(VarWalk, CountsAndNumbersThePoints) {
  auto plain = square(false), curved = square(true);
  EXPECT_EQ(INTERPOLATE::COUNT_VAR_POINTS(*plain), 4);
  EXPECT_EQ(INTERPOLATE::COUNT_VAR_POINTS(*curved), 8);
  EXPECT_EQ(INTERPOLATE::GET_VAR_POINT_NUM(*plain, 3, true), 3);
  EXPECT_EQ(INTERPOLATE::GET_VAR_POINT_NUM(*plain, 3, false), 0);
  EXPECT_EQ(INTERPOLATE::GET_VAR_POINT_NUM(*curved, 2, false), 4);
  EXPECT_EQ(INTERPOLATE::GET_VAR_CONTOUR_NUM(*curved, 1), 1);
  // A first node implied (its control first) with a real closing entry counts that entry.
  curved->PointFlags[1] = NODESUNIT::PF_CURVE;
  EXPECT_EQ(INTERPOLATE::COUNT_VAR_POINTS(*curved), 8);
  curved->PointFlags[5] = NODESUNIT::PF_CURVE;
  EXPECT_EQ(INTERPOLATE::COUNT_VAR_POINTS(*curved), 7);
  plain->NumComponents = 3;
  EXPECT_EQ(INTERPOLATE::COUNT_VAR_POINTS(*plain), 3);
}

// Contours a font stores starting with an off-curve point and ending with a real node: the walk
// numbers their points in the font's order (the first node's control first, the node's own point
// last), and a delta given to that last point moves the first node and its closing copy.
TEST(VarWalk, NumbersContoursStartingOffCurveInTheFontsOrder) {
  using zelktest::Contour;
  const std::vector<Contour> glyph = {
      {{203, 60, false}, {110, 160}, {110, 331, false}, {220, 420}, {461, 60, false}, {300, 60}},
      {{640, 153, false}, {701, 300, false}, {820, 300}, {820, 40}, {640, 40}},
      {{950, 251, false}, {1030, 330}, {1130, 331, false}, {1160, 200, false}, {1101, 70, false}, {950, 70}},
  };
  auto n = NODESUNIT::newNodes();
  zelktest::buildQuadratic(*n, glyph);
  const auto items = INTERPOLATE::VARITEMS(*n);
  std::vector<zelktest::Pt> walked, font;
  for (const auto& it : items) {
    const auto& p = INTERPOLATE::ITEMPOINT(*n, it);
    walked.push_back({p.x, p.y, !it.control});
  }
  for (const Contour& c : glyph) font.insert(font.end(), c.begin(), c.end());
  EXPECT_EQ(walked, font);
  EXPECT_EQ(INTERPOLATE::GET_VAR_CONTOUR_NUM(*n, 2), 7);
  // the last point of contour 1 moved by a delta
  auto& last = INTERPOLATE::ITEMPOINT(*n, items[5]);
  last.x += 7;
  last.y -= 3;
  INTERPOLATE::CLOSECONTOURS(*n);
  const int first = n->ContourStart[1], closing = first + n->ContourCount[1] - 1;
  EXPECT_EQ(n->Points[first], (NODESUNIT::TPOINT{307, 57}));
  EXPECT_EQ(n->Points[closing], (NODESUNIT::TPOINT{307, 57}));
}

// Glyph 0: the plain square with masters at wght +1 and at wdth +1 (embedded peaks, two axes).
class Interpolation : public ::testing::Test {
 protected:
  void SetUp() override {
    CLEAR_VARS();
    VAR_NUM_AXIS_RECORDS = 2;
    VAR_GLYPHCOUNT = 1;
    auto& r = GLYPHVAR()[0];
    r.VarPoints = 4;
    r.MasterCount = 2;
    r.CoordSetData = {{0, CS_EMBEDDEDPEAK}, {0, CS_EMBEDDEDPEAK}};
    r.MasterTuples = {{file({ONE, 0})}, {file({0, ONE})}};
    r.MasterDeltas = {std::vector<Tpointdelta>(8, {100, -37}), std::vector<Tpointdelta>(8, {0, 10})};
  }
  void TearDown() override { CLEAR_VARS(); }
};

TEST_F(Interpolation, WeighsEveryMasterAtTheLocation) {
  auto n = square(false);
  EXPECT_FALSE(INTERPOLATE::INTERPOLATE_TUPLE(*n, 0, 0, file({HALF, 0})));
  EXPECT_EQ(n->Points[2], (NODESUNIT::TPOINT{50, 82}));  // (100, -37) * 0.5 = (50, -18.5 -> -18)
  EXPECT_EQ(n->Points[5], n->Points[1]);                  // the closing copy follows
  EXPECT_EQ(n->AdvanceX, 250);
  n = square(false);
  EXPECT_TRUE(INTERPOLATE::INTERPOLATE_TUPLE(*n, 0, 0, file({ONE, ONE})));
  EXPECT_EQ(n->Points[1], (NODESUNIT::TPOINT{100, -27}));
  n = square(false);
  EXPECT_TRUE(INTERPOLATE::INTERPOLATE_TUPLE(*n, 0, 0, file({ONE, ONE})));
  n = square(false);
  EXPECT_FALSE(INTERPOLATE::INTERPOLATE_TUPLE(*n, 2, 0, file({ONE, ONE})));  // master 2 left out
  EXPECT_EQ(n->Points[1], (NODESUNIT::TPOINT{100, -37}));
}

// The unlisted points move by the deltas inferred from their contour; the master keeps them
// unlisted (a glyph only drawn is written back as it came) until COMPLETE_COORDSET fills them in.
TEST_F(Interpolation, InfersUnlistedPointsFromTheirContour) {
  auto& r = GLYPHVAR()[0];
  auto& d = r.MasterDeltas[0];
  for (int i = 1; i < 4; ++i) d[i] = {NOTREFERENCED, NOTREFERENCED};
  d[0] = {7, 9};
  d[4] = d[5] = {NOTREFERENCED, NOTREFERENCED};  // phantoms unlisted too
  r.CoordSetData[0].flags |= CS_NOTREFERENCED;
  const auto record = r.MasterDeltas;
  auto n = square(false);
  INTERPOLATE::INTERPOLATE_TUPLE(*n, 0, 0, file({ONE, 0}));
  EXPECT_EQ(n->Points[3], (NODESUNIT::TPOINT{107, 109}));
  EXPECT_EQ(n->AdvanceX, 200);
  EXPECT_EQ(r.MasterDeltas, record);
  EXPECT_NE(r.CoordSetData[0].flags & CS_NOTREFERENCED, 0);
  // the same at the master itself
  auto m = square(false);
  INTERPOLATE::INTERPOLATE_COORDSET(*m, 1, 0);
  EXPECT_EQ(m->Points[3], (NODESUNIT::TPOINT{107, 109}));
  EXPECT_EQ(r.MasterDeltas, record);
  INTERPOLATE::COMPLETE_COORDSET(*square(false), 1, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d[i], (Tpointdelta{7, 9})) << i;
  EXPECT_EQ(r.CoordSetData[0].flags & CS_NOTREFERENCED, 0);
}

TEST_F(Interpolation, AStoredUnchangedMasterKeepsItsDeltas) {
  const auto before = GLYPHVAR()[0].MasterDeltas;
  for (uint16_t m = 1; m <= 2; ++m) {
    Ttuples peak{};
    GETTUPLE(0, m - 1, peak);
    auto base = square(false);
    INTERPOLATE::INTERPOLATE_TUPLE(*base, m, 0, peak);
    auto edited = std::make_unique<TNODES>(*base);
    INTERPOLATE::INTERPOLATE_COORDSET(*edited, m, 0);
    EXPECT_TRUE(INTERPOLATE::SAVE_DELTAS(*base, *edited, m, 0));
    edited->Points[2].x += 5;
    edited->AdvanceX += 3;
    INTERPOLATE::SAVE_DELTAS(*base, *edited, m, 0);
    EXPECT_EQ(GLYPHVAR()[0].MasterDeltas[m - 1][1].dx, before[m - 1][1].dx + 5);
    EXPECT_EQ(GLYPHVAR()[0].MasterDeltas[m - 1][5].dx, before[m - 1][5].dx + 3);
    EXPECT_EQ(GLYPHVAR()[0].MasterDeltas[m - 1][0], before[m - 1][0]);
  }
  EXPECT_FALSE(INTERPOLATE::SAVE_DELTAS(*square(false), *square(false), 3, 0));
}

// An origin moved at a master (a side bearing changed there) is held as a move of every point and
// of the advance point the other way: the master's origin delta stays as it was, listed or not, so
// that the origin never varies, and drawn again the master has the side bearings and the advance
// as edited.
TEST_F(Interpolation, AnOriginMovedAtAMasterMovesItsPointsInstead) {
  const struct {
    const char* what;
    bool originListed;  // the master lists its origin point (with a delta of 100)
    int origin, advance;
  } cases[] = {
      {"origin moved right, its point listed", true, 25, 0},
      {"origin moved left, its point unlisted", false, -30, 0},
      {"origin and advance moved", true, 12, 40},
      {"advance alone moved", true, 0, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    auto& r = GLYPHVAR()[0];
    if (!c.originListed) r.MasterDeltas[0][4] = {NOTREFERENCED, NOTREFERENCED};
    const std::vector<Tpointdelta> before = r.MasterDeltas[0];
    Ttuples peak{};
    GETTUPLE(0, 0, peak);
    auto base = square(false);
    INTERPOLATE::INTERPOLATE_TUPLE(*base, 1, 0, peak);
    auto edited = std::make_unique<TNODES>(*base);
    INTERPOLATE::INTERPOLATE_COORDSET(*edited, 1, 0);
    const int16_t origin = edited->OriginX;
    edited->OriginX = int16_t(edited->OriginX + c.origin);
    edited->AdvanceX = int16_t(edited->AdvanceX + c.advance);
    ASSERT_TRUE(INTERPOLATE::SAVE_DELTAS(*base, *edited, 1, 0));
    const auto& d = r.MasterDeltas[0];
    EXPECT_EQ(d[4], before[4]) << "the origin point";
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(d[i], (Tpointdelta{int16_t(before[i].dx - c.origin), before[i].dy})) << "slot " << i;
    EXPECT_EQ(d[5], (Tpointdelta{int16_t(before[5].dx + c.advance - c.origin), before[5].dy})) << "the advance point";
    auto again = std::make_unique<TNODES>(*base);
    INTERPOLATE::INTERPOLATE_COORDSET(*again, 1, 0);
    EXPECT_EQ(again->OriginX, origin);
    EXPECT_EQ(again->AdvanceX - again->OriginX, edited->AdvanceX - edited->OriginX);
    for (int k = 1; k <= 5; ++k) {
      EXPECT_EQ(again->Points[k].x - again->OriginX, edited->Points[k].x - edited->OriginX) << "node " << k;
      EXPECT_EQ(again->Points[k].y, edited->Points[k].y) << "node " << k;
    }
  }
}

// A master stored from its outline keeps unlisted the points it left unlisted while they come
// where the edit leaves them; a point the edit moved, and an unlisted one whose listed neighbour
// it moved, are listed with their deltas as edited: drawn again, the master is the outline edited.
TEST_F(Interpolation, AStoredMasterDrawsAsEditedAndKeepsUnlistedWhatStillComesThere) {
  auto& r = GLYPHVAR()[0];
  const std::vector<Tpointdelta> master = {{0, 0}, {NOTREFERENCED, NOTREFERENCED}, {10, 20},
                                           {NOTREFERENCED, NOTREFERENCED}, {NOTREFERENCED, NOTREFERENCED},
                                           {NOTREFERENCED, NOTREFERENCED}, {0, 0}, {NOTREFERENCED, NOTREFERENCED}};
  const auto reference = square(false);  // the default outline
  const auto open = [&](std::unique_ptr<TNODES>& base, std::unique_ptr<TNODES>& edited) {
    r.MasterDeltas[0] = master;
    r.CoordSetData[0].flags |= CS_NOTREFERENCED;
    Ttuples peak{};
    GETTUPLE(0, 0, peak);
    base = square(false);
    INTERPOLATE::INTERPOLATE_TUPLE(*base, 1, 0, peak);
    edited = std::make_unique<TNODES>(*base);
    INTERPOLATE::INTERPOLATE_COORDSET(*edited, 1, 0, reference.get());
  };
  const Tpointdelta unlisted{NOTREFERENCED, NOTREFERENCED};
  std::unique_ptr<TNODES> base, edited;
  const struct {
    const char* what;
    int node;      // the node moved (1-based; 0: none), its closing copy with it
    int dx, dy;
    bool withReference;
    std::vector<Tpointdelta> stored;  // the master's slots 0..3 after the save
  } cases[] = {
      {"nothing moved", 0, 0, 0, true, {master.begin(), master.begin() + 4}},
      {"a listed point moved", 1, 4, 0, true, {{4, 0}, {0, 20}, {10, 20}, unlisted}},
      {"an unlisted point moved", 2, 0, 3, true, {{0, 0}, {0, 23}, {10, 20}, unlisted}},
      {"nothing to infer from", 0, 0, 0, false, {{0, 0}, {0, 20}, {10, 20}, {10, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open(base, edited);
    if (c.node) {
      edited->Points[c.node].x += c.dx;
      edited->Points[c.node].y += c.dy;
      if (c.node == 1) edited->Points[5] = edited->Points[1];
    }
    EXPECT_TRUE(INTERPOLATE::SAVE_DELTAS(*base, *edited, 1, 0, c.withReference ? reference.get() : nullptr));
    const auto& d = r.MasterDeltas[0];
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(d[i], c.stored[i]) << "slot " << i;
    // the phantom points did not move: they stay as they were
    for (size_t i = 4; i < 8; ++i) EXPECT_EQ(d[i], master[i]) << "slot " << i;
    EXPECT_EQ((r.CoordSetData[0].flags & CS_NOTREFERENCED) != 0, true);
    // drawn again, the master gives the outline edited
    auto again = std::make_unique<TNODES>(*base);
    INTERPOLATE::INTERPOLATE_COORDSET(*again, 1, 0, reference.get());
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(again->Points[k], edited->Points[k]) << "node " << k;
  }
}

TEST_F(Interpolation, MetricsAtARegionPeak) {
  MVAR_REGIONLIST = {{host({0, 0}), host({ONE, 0}), host({ONE, 0})}};
  SETMVARDELTA("xhgt", 0, 12);
  SETMVARDELTA("cpht", 0, 8);
  SETMVARDELTA("undo", 0, -3);
  SETMVARDELTA("zzzz", 0, 50);  // kept, applied to nothing
  ZELK3H::TMETRICS m{};
  m.sxHeight = 500;
  m.sCapHeight = 700;
  m.underlinePosition = -100;
  ZELK3H::TMETRICS half = m;
  EXPECT_TRUE(INTERPOLATE::INTERPOLATE_METRICS(m, file({ONE, 0})));
  EXPECT_EQ(m.sxHeight, 512);
  EXPECT_EQ(m.sCapHeight, 708);
  EXPECT_EQ(m.underlinePosition, -103);
  INTERPOLATE::INTERPOLATE_METRICS(half, file({HALF, 0}));
  EXPECT_EQ(half.sxHeight, 506);
  EXPECT_EQ(half.underlinePosition, -102);  // -1.5 rounds to even
}

}  // namespace

namespace {

// An outline without the glyph's points cannot tell the neighbours: its listed points alone move;
// the master keeps its marks either way.
TEST_F(Interpolation, AnOutlineOfOtherPointsLeavesTheMarksForLater) {
  auto& r = GLYPHVAR()[0];
  r.MasterDeltas[0][2] = {NOTREFERENCED, NOTREFERENCED};
  r.CoordSetData[0].flags |= CS_NOTREFERENCED;
  auto n = square(true);  // 8 points against the glyph's 4
  INTERPOLATE::INTERPOLATE_TUPLE(*n, 0, 0, file({ONE, 0}));
  EXPECT_EQ(n->Points[1], (NODESUNIT::TPOINT{0, 0}));
  EXPECT_EQ(r.MasterDeltas[0][2], (Tpointdelta{NOTREFERENCED, NOTREFERENCED}));
  EXPECT_NE(r.CoordSetData[0].flags & CS_NOTREFERENCED, 0);
  auto plain = square(false);
  INTERPOLATE::INTERPOLATE_TUPLE(*plain, 0, 0, file({ONE, 0}));
  EXPECT_EQ(plain->Points[3], (NODESUNIT::TPOINT{200, 63}));  // inferred from its neighbours
  EXPECT_EQ(r.MasterDeltas[0][2], (Tpointdelta{NOTREFERENCED, NOTREFERENCED}));
  EXPECT_NE(r.CoordSetData[0].flags & CS_NOTREFERENCED, 0);
}

}  // namespace
