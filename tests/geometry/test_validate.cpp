// The outline validator: findings on small outlines, the record's limits, the display outline and
// the repairs (each removes its finding without creating another).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "geometry/nodesunit_bridge.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_knife.h"
#include "model/zelk3h_records.h"
#include "nodes_builder.h"
#include "validate_fixtures.h"

using namespace NODESUNIT;
using geomtest::addContour;
using geomtest::addSquare;

namespace {

struct Finding {
  int kind;
  int a;
};

std::vector<Finding> findings() {
  std::vector<Finding> v;
  for (int e = 1; e <= VALIDATE::THISERROR.count; ++e)
    v.push_back({VALIDATE::THISERROR.entries[e].kind, VALIDATE::THISERROR.entries[e].a});
  return v;
}

std::map<int, int> kindCounts() {
  std::map<int, int> m;
  for (const Finding& f : findings()) ++m[f.kind];
  return m;
}

std::string describe(const std::vector<Finding>& v) {
  std::string s;
  for (const Finding& f : v) s += "(" + std::to_string(f.kind) + "," + std::to_string(f.a) + ")";
  return s;
}

// One clockwise contour drawn as two overlapping squares: it crosses itself once.
void loopedSquare(TNODES& r) {
  addContour(r, {{0, 0}, {0, 300}, {300, 300}, {300, 100}, {100, 100}, {100, 400}, {400, 400}, {400, 0}});
}

struct Case {
  const char* name;
  std::function<void(TNODES&)> build;
  std::vector<Finding> expected;
  std::vector<int> only = {};  // when set, every other check is switched off
  // kinds that repairing the first finding may leave (a merge keeps the directions it was given)
  std::vector<int> repairLeaves = {};
  // the first finding's repair would change the area the glyph fills, and is not made
  bool refused = false;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> list = {
      {"empty", [](TNODES&) {}, {}},
      {"clean square", [](TNODES& r) { addSquare(r, 0, 0, 500); }, {}},
      {"clean circle", [](TNODES& r) { geomtest::addCircle(r, 300, 300, 250); }, {}},
      {"self-intersecting", loopedSquare, {{2, 1}, {50, 0}}},
      {"open contour", [](TNODES& r) { addContour(r, {{0, 0}, {0, 500}, {500, 500}}, false); }, {{3, 1}, {50, 0}}},
      {"an O cut across by the knife: four open contours",
       [](TNODES& r) {
         geomtest::addCircle(r, 0, 0, 300);
         const int k = 110;  // the counter, counter-clockwise
         addContour(r, {{200, 0, 0, -k, 0, k}, {0, 200, k, 0, -k, 0}, {-200, 0, 0, k, 0, -k}, {0, -200, -k, 0, k, 0}});
         CUTCONTOURS(-500, -20, 500, -20, 0.3L, true);
       },
       {{3, 1}, {3, 2}, {3, 3}, {3, 4}},
       {3}},
      {"intersecting contours",
       [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addSquare(r, 200, 200, 300);
       },
       {{4, 1}, {50, 0}}},
      {"duplicate contours",
       [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addSquare(r, 0, 0, 300);
       },
       {{5, 2}, {50, 0}}},
      {"third duplicate not reported in the same pass",
       [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addSquare(r, 0, 0, 300);
         addSquare(r, 0, 0, 300);
       },
       {{5, 2}},
       {5}},
      {"longer contour starting like another is no duplicate",
       [](TNODES& r) {
         addContour(r, {{0, 0}, {0, 300}, {300, 300}});
         addContour(r, {{0, 0}, {0, 300}, {300, 300}, {300, 0}});
       },
       {},
       {5}},
      {"nested contours both clockwise",
       [](TNODES& r) {
         addSquare(r, 0, 0, 600);
         addSquare(r, 100, 100, 200);
       },
       {{7, 2}},
       {},
       {},
       true},
      {"nested contours in opposite directions", [](TNODES& r) {
         addSquare(r, 0, 0, 600);
         addSquare(r, 100, 100, 200, true);
       },
       {}},
      {"composite duplicate component",
       [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addSquare(r, 0, 0, 300);
         r.ContourTag[1] = 1;
         r.ContourTag[2] = 2;
         r.NumComponents = 2;
         r.Components[1].setGlyph(7);
         r.Components[2].setGlyph(7);
         r.Components[2].setFlags(MORE_COMPONENTS);
       },
       {{9, 2}}},
      {"composite intersecting components",
       [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addSquare(r, 200, 200, 300);
         r.ContourTag[1] = 1;
         r.ContourTag[2] = 2;
         r.NumComponents = 2;
         r.Components[1].setGlyph(7);
         r.Components[2].setGlyph(7);
         r.Components[2].setArg1(200);
         r.Components[2].setArg2(200);
       },
       {{109, 1}}},
      {"closed contour of two nodes", [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addContour(r, {{600, 0}, {700, 0}});
       },
       {{12, 2}}},
      {"single-point contour is reported, not removed",
       [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addContour(r, {{600, 600}}, false);
       },
       {{12, 2}}},
      {"contour 7 by 7 is too small", [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addContour(r, {{600, 0}, {600, 7}, {607, 7}, {607, 0}});
       },
       {{13, 2}}},
      {"contour 8 by 7 is not too small", [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addContour(r, {{600, 0}, {600, 7}, {608, 7}, {608, 0}});
       },
       {},
       {13}},
      {"adjacent nodes in the same place",
       [](TNODES& r) { addContour(r, {{0, 0}, {0, 500}, {0, 500}, {500, 500}, {500, 0}}); },
       {{14, 1}}},
      {"missing node at extreme",
       [](TNODES& r) { addContour(r, {{0, 0}, {0, 500}, {500, 500, 0, 0, 200, 0}, {500, 0, 200, 0, 0, 0}}); },
       {{15, 650}}},
      {"missing node at extreme, node nearby",
       [](TNODES& r) { addContour(r, {{0, 0}, {0, 500}, {500, 500, 0, 0, 4, 0}, {500, 0, 4, 0, 0, 0}}); },
       {{101, 503}}},
      {"nodes very close together",
       [](TNODES& r) { addContour(r, {{0, 0}, {0, 500}, {250, 500}, {252, 500}, {500, 500}, {500, 0}}); },
       {{103, 1}, {108, 1}, {108, 1}}},
      {"curve practically a straight line",
       [](TNODES& r) { addContour(r, {{0, 0}, {0, 500, 0, 0, 100, 0}, {500, 500, -100, 0, 0, 0}, {500, 0}}); },
       {{104, 1}}},
      {"line almost vertical", [](TNODES& r) { addContour(r, {{0, 0}, {0, 500}, {500, 500}, {502, 0}}); },
       {{105, 1}}},
      {"line 4 in 100 is not almost vertical",
       [](TNODES& r) { addContour(r, {{0, 0}, {0, 100}, {100, 100}, {104, 0}}); },
       {},
       {105}},
      {"almost a smooth curve",
       [](TNODES& r) {
         const int k = 138;  // circle of radius 250 about (300, 300); the right node's handles kinked
         addContour(r, {{300, 550, -k, 0, k, 0},
                        {550, 300, 0, k, 1, -k},
                        {300, 50, k, 0, -k, 0},
                        {50, 300, 0, -k, 0, k}});
       },
       {{106, 1}}},
      {"line with a redundant node",
       [](TNODES& r) { addContour(r, {{0, 0}, {0, 250}, {0, 500}, {500, 500}, {500, 0}}); },
       {{108, 1}}},
      {"nodes outside clipping area",
       [](TNODES& r) { addContour(r, {{0, 0}, {0, 1100}, {500, 1100}, {500, 0}}); },
       {{110, 1}}},
      // Contours that meet at a point or along an edge: crossing there is an intersection, only
      // touching is none (and the direction check then looks beside the touch).
      {"square and circle through two of its corners",
       [](TNODES& r) {
         addSquare(r, 100, 100, 400);
         geomtest::addCircle(r, 500, 300, 200);
       },
       {{4, 1}, {50, 0}}},
      {"square and counter-clockwise circle through two of its corners",
       [](TNODES& r) {
         addSquare(r, 100, 100, 400);
         geomtest::addCircle(r, 500, 300, 200, true);
       },
       {{4, 1}, {50, 0}},
       {},
       {7}},
      {"square and circle crossing off its corners",
       [](TNODES& r) {
         addSquare(r, 100, 100, 400);
         geomtest::addCircle(r, 550, 300, 200);
       },
       {{4, 1}, {50, 0}}},
      {"diamond through two corners of a square",
       [](TNODES& r) {
         addSquare(r, 100, 100, 400);
         addContour(r, {{500, 500}, {700, 300}, {500, 100}, {300, 300}});
       },
       {{4, 1}, {50, 0}}},
      {"contour crossing another's edge at two of its nodes",
       [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addContour(r, {{300, 100}, {200, 150}, {300, 200}, {400, 150}});
       },
       {{4, 1}, {50, 0}}},
      {"squares sharing a corner",
       [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addSquare(r, 300, 300, 300);
       },
       {}},
      {"squares sharing an edge",
       [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addSquare(r, 300, 0, 300);
       },
       {}},
      {"squares sharing part of an edge",
       [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addSquare(r, 300, 100, 300);
       },
       {}},
      {"circles touching at a node",
       [](TNODES& r) {
         geomtest::addCircle(r, 300, 300, 200);
         geomtest::addCircle(r, 700, 300, 200);
       },
       {}},
      {"edge touching a corner from outside",
       [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addContour(r, {{200, 400}, {400, 400}, {400, 200}});
       },
       {}},
      {"counter touching its outline at a node",
       [](TNODES& r) {
         addSquare(r, 0, 0, 400);
         addContour(r, {{0, 200}, {200, 50}, {350, 200}, {200, 350}});
       },
       {}},
      {"clockwise counter touching its outline at a node",
       [](TNODES& r) {
         addSquare(r, 0, 0, 400);
         addContour(r, {{0, 200}, {200, 350}, {350, 200}, {200, 50}});
       },
       {{7, 2}},
       {},
       {},
       true},
      {"contour crossing itself at a node",
       [](TNODES& r) { addContour(r, {{200, 200}, {400, 0}, {400, 400}, {200, 200}, {0, 0}, {0, 400}}); },
       {{2, 1}},
       {2}},
      {"contour touching itself at a node",
       [](TNODES& r) { addContour(r, {{0, 0}, {200, 200}, {400, 0}, {400, 400}, {200, 200}, {0, 400}}); },
       {},
       {2}},
      {"contour very far away",
       [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addSquare(r, 3100, 0, 100);
       },
       {{111, 2}}},
  };
  return list;
}

class ValidatorTest : public geomtest::ValidatorShapes<1000> {
 protected:
  static void only(const std::vector<int>& kinds) {
    if (kinds.empty()) return;
    for (int k = 1; k <= 150; ++k)
      if (k != 100) VALIDATE::VALIDATE_OPTIONS[k] = 0;
    for (int k : kinds) VALIDATE::VALIDATE_OPTIONS[k] = 1;
  }
};

TEST_F(ValidatorTest, EachFixtureGivesExactlyItsFindings) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.build(NODES);
    only(c.only);
    auto before = newNodes();
    *before = NODES;
    VALIDATE::VALIDATETHISGLYPH(5);
    EXPECT_EQ(describe(findings()), describe(c.expected));
    EXPECT_TRUE(NODES == *before) << "validation changed the outline";
    EXPECT_EQ(VALIDATE::THISERROR.glyph, 5);
    const int expectStatus = c.expected.empty() ? 3 : (c.expected.front().kind < 100 ? 1 : 2);
    EXPECT_EQ(VALIDATE::THISERROR.status, expectStatus);
  }
}

TEST_F(ValidatorTest, EachRepairRemovesItsFindingWithoutCreatingAnother) {
  for (const Case& c : cases()) {
    if (c.expected.empty() || !c.only.empty()) continue;
    const int kind = c.expected.front().kind;
    // components deleted or decomposed: the caller composes the outline again (tested below)
    if (!VALIDATE::CANREPAIR(kind) || kind == 9 || kind == 109) continue;
    SCOPED_TRACE(c.name);
    SetUp();
    c.build(NODES);
    VALIDATE::VALIDATETHISGLYPH(0);
    const std::map<int, int> before = kindCounts();
    auto outline = newNodes();
    *outline = NODES;
    VALIDATE::REPAIRERROR(1, 0);
    EXPECT_EQ(VALIDATE::REPAIRREFUSED, c.refused);
    if (c.refused) {
      EXPECT_TRUE(NODES == *outline) << "a repair not made changed the outline";
      continue;
    }
    VALIDATE::VALIDATETHISGLYPH(0);
    std::map<int, int> after = kindCounts();
    EXPECT_LT(after[kind], before.at(kind)) << describe(findings());
    for (const auto& [k, n] : after) {
      if (std::find(c.repairLeaves.begin(), c.repairLeaves.end(), k) != c.repairLeaves.end()) continue;
      const auto it = before.find(k);
      EXPECT_LE(n, it == before.end() ? 0 : it->second) << "repair created kind " << k;
    }
  }
}

TEST_F(ValidatorTest, RepairResultsAndRecordUpkeep) {
  // of three apart, the one clockwise runs against the others
  addSquare(NODES, 0, 0, 300, true);
  addSquare(NODES, 400, 0, 300, true);
  addSquare(NODES, 800, 0, 300);
  VALIDATE::VALIDATETHISGLYPH(0);
  ASSERT_EQ(describe(findings()), "(7,3)");
  EXPECT_EQ(VALIDATE::REPAIRERROR(1, 0), 1);  // reversed: the entry goes, the record stays valid
  EXPECT_EQ(VALIDATE::THISERROR.count, 0);
  EXPECT_EQ(VALIDATE::THISERROR.status, 3);
  EXPECT_EQ(VALIDATE::REPAIRERROR(1, 0), 0);  // nothing to repair on a clean record

  SetUp();
  addSquare(NODES, 0, 0, 300);
  addContour(NODES, {{600, 0}, {600, 7}, {607, 7}, {607, 0}});
  VALIDATE::VALIDATETHISGLYPH(0);
  const VALIDATE::TGlyphErrorRecord rec = VALIDATE::THISERROR;
  EXPECT_EQ(VALIDATE::REPAIRERROR(1, 0), 0);  // contour deleted: validate again
  EXPECT_EQ(NODES.NumContours, 1);
  EXPECT_TRUE(VALIDATE::THISERROR == rec);
}

// A square and a circle through two of its corners, the left half of the circle over the square:
// found crossing whichever way the circle runs, and repaired until nothing is left to repair with
// the area the two fill kept (the union, or the square with the overlap cut out and the circle's
// right half beside it).
TEST_F(ValidatorTest, CircleThroughCornersIsMergedKeepingTheArea) {
  constexpr double kPi = 3.14159265358979;
  for (const bool ccw : {false, true}) {
    SCOPED_TRACE(ccw ? "counter-clockwise circle" : "clockwise circle");
    SetUp();
    addSquare(NODES, 100, 100, 400);
    geomtest::addCircle(NODES, 500, 300, 200, ccw);
    const double area0 = VALIDATE::FILLEDAREA(GLYPHTOJPOLYBEZIERS(NODES));
    EXPECT_NEAR(area0, ccw ? 160000 : 160000 + kPi * 200 * 200 / 2, 0.005 * area0);
    VALIDATE::VALIDATETHISGLYPH(0);
    ASSERT_EQ(describe(findings()), "(4,1)(50,0)");
    for (int round = 0; round < 5 && VALIDATE::THISERROR.count > 0; ++round) {
      VALIDATE::REPAIRERROR(1, 0);
      EXPECT_FALSE(VALIDATE::REPAIRREFUSED) << describe(findings());
      VALIDATE::VALIDATETHISGLYPH(0);
    }
    EXPECT_EQ(describe(findings()), "");
    EXPECT_NEAR(VALIDATE::FILLEDAREA(GLYPHTOJPOLYBEZIERS(NODES)), area0, VALIDATE::AREASLACK(4, area0));
  }
}

TEST_F(ValidatorTest, FailedOverlapRepairKeepsOutlineAndFinding) {
  // An open self-crossing contour cannot be merged: the outline stays as it was.
  addContour(NODES, {{0, 0}, {500, 500}, {500, 0}, {0, 500}}, false);
  VALIDATE::VALIDATETHISGLYPH(0);
  ASSERT_EQ(findings().front().kind, 2);
  auto before = newNodes();
  *before = NODES;
  VALIDATE::REPAIRERROR(1, 0);
  EXPECT_TRUE(NODES == *before);
  // refused for no merge could be made, not for one that would move no point
  EXPECT_TRUE(VALIDATE::REPAIRREFUSED);
  EXPECT_TRUE(VALIDATE::REPAIRNOMERGE);
  EXPECT_FALSE(VALIDATE::REPAIRUNMOVED);
  VALIDATE::VALIDATETHISGLYPH(0);
  EXPECT_EQ(findings().front().kind, 2);
}

TEST_F(ValidatorTest, FullRecordEndsWithTheMoreEntry) {
  for (int i = 0; i < 40; ++i) addContour(NODES, {{i * 20, 0}, {i * 20, 5}, {i * 20 + 5, 5}, {i * 20 + 5, 0}});
  VALIDATE::VALIDATETHISGLYPH(0);
  const auto counts = kindCounts();
  EXPECT_EQ(counts.at(13), 38);
  EXPECT_EQ(counts.at(60), 1);
  EXPECT_EQ(VALIDATE::THISERROR.count, 39);
  EXPECT_EQ(VALIDATE::THISERROR.status, 1);
}

TEST_F(ValidatorTest, TooManyNodes) {
  std::vector<geomtest::Node> ring;
  for (int i = 0; i < 1600; ++i) ring.push_back({i, i % 2 == 0 ? 0 : 1});
  addContour(NODES, ring);
  only({1});
  VALIDATE::VALIDATETHISGLYPH(0);
  EXPECT_EQ(describe(findings()), "(1,0)");
}

TEST_F(ValidatorTest, DirectionModesAndUncheckableDirection) {
  addSquare(NODES, 0, 0, 300, true);  // counter-clockwise
  VALIDATE::VALIDATETHISGLYPH(0);
  EXPECT_EQ(describe(findings()), "");  // automatic: one contour sets the reference
  VALIDATE::VALIDATE_OPTIONS[100] = 2;
  VALIDATE::VALIDATETHISGLYPH(0);
  EXPECT_EQ(describe(findings()), "(7,1)");
  VALIDATE::VALIDATE_OPTIONS[100] = 3;
  VALIDATE::VALIDATETHISGLYPH(0);
  EXPECT_EQ(describe(findings()), "");
  VALIDATE::VALIDATE_OPTIONS[3] = 0;  // direction needs the open-contour check: it does not run
  VALIDATE::VALIDATETHISGLYPH(0);
  EXPECT_EQ(describe(findings()), "");
  EXPECT_EQ(VALIDATE::THISERROR.status, 3);
  EXPECT_EQ(VALIDATE::THISERROR.notRun, VALIDATE::CHECKBIT(7));
}

TEST_F(ValidatorTest, ErrorNamesAndRepairability) {
  EXPECT_EQ(VALIDATE::GETERRORNAME(0), "Glyph OK - no errors, no warnings");
  EXPECT_EQ(VALIDATE::GETERRORNAME(2), "Self-intersecting contour");
  EXPECT_EQ(VALIDATE::GETERRORNAME(50), "Cannot check direction (fix earlier errors)");
  EXPECT_EQ(VALIDATE::GETERRORNAME(77), "Unknown error");
  for (int k : {0, 1, 3, 50, 60, 110}) EXPECT_FALSE(VALIDATE::CANREPAIR(k)) << k;
  for (int k : {2, 4, 5, 7, 9, 12, 13, 14, 15, 101, 103, 104, 105, 106, 108, 109, 111}) EXPECT_TRUE(VALIDATE::CANREPAIR(k)) << k;
  ZELK3H::METRICS.VARSTATE = 1;
  EXPECT_FALSE(VALIDATE::CANREPAIR(111));
  EXPECT_EQ(VALIDATE::GETERRORNAME(50), "Cannot check direction (due to overlap)");
}

TEST_F(ValidatorTest, DisplayItemsFollowTheMarkers) {
  addContour(NODES, {{0, 0}, {0, 500}, {0, 500}, {500, 500}, {500, 0}});  // kind 14: a point item
  addSquare(NODES, 100, 100, 200);                                          // kind 7: a contour copy
  VALIDATE::VALIDATETHISGLYPH(0);
  ASSERT_EQ(describe(findings()), "(7,2)(14,1)");
  EXPECT_EQ(VALIDATE::GENERATEDISPLAYERRORS(), 2);
  const TNODES& d = VALIDATE::ERRNODES;
  EXPECT_EQ(d.ContourTag[1], 1);
  EXPECT_EQ(d.ContourCount[1], 5);
  EXPECT_EQ(d.Points[d.ContourStart[1]], (TPOINT{100, 100}));
  EXPECT_EQ(d.ContourTag[2], 2);
  EXPECT_EQ(d.ContourCount[2], 1);
  EXPECT_EQ(d.Points[d.ContourStart[2]], (TPOINT{0, 500}));
  // a stale record naming contours that are gone draws nothing for them
  NODES = TNODES{};
  EXPECT_EQ(VALIDATE::GENERATEDISPLAYERRORS(), 0);
}

TEST_F(ValidatorTest, StoredRecordsAndClearing) {
  EXPECT_EQ(VALIDATE::STATUSOF(3), 0);
  EXPECT_FALSE(VALIDATE::HASRECORDS());
  addSquare(NODES, 0, 0, 300);
  VALIDATE::VALIDATETHISGLYPH(3);
  VALIDATE::FONTERRORS(3) = VALIDATE::THISERROR;
  EXPECT_EQ(VALIDATE::STATUSOF(3), 3);
  VALIDATE::CLEARERROR(3);
  EXPECT_EQ(VALIDATE::STATUSOF(3), 0);
  EXPECT_EQ(VALIDATE::THISERROR.status, 0);
  VALIDATE::FONTERRORS(9).status = 1;
  VALIDATE::CLEARERRORS();
  EXPECT_EQ(VALIDATE::STATUSOF(9), 0);
  EXPECT_FALSE(VALIDATE::HASRECORDS());
}

}  // namespace

namespace {

TEST_F(ValidatorTest, CompositeRepairsDeleteOrDecompose) {
  for (const Case& c : cases()) {
    const std::string name = c.name;
    if (name.rfind("composite", 0) != 0) continue;
    SCOPED_TRACE(name);
    SetUp();
    c.build(NODES);
    VALIDATE::VALIDATETHISGLYPH(0);
    ASSERT_EQ(VALIDATE::THISERROR.count, 1);
    const int kind = VALIDATE::THISERROR.entries[1].kind;
    EXPECT_EQ(VALIDATE::REPAIRERROR(1, 0), 0);  // the caller composes and validates again
    EXPECT_EQ(NODES.NumComponents, kind == 9 ? 1 : 0);
    EXPECT_EQ(NODES.NumContours, 2);  // a decomposed composite keeps its outline
  }
}

}  // namespace

namespace {

std::vector<TPOINT> contourPoints(const TNODES& r, int c) {
  std::vector<TPOINT> v;
  for (int k = 1; k < r.ContourCount[c]; ++k) v.push_back(r.Points[NODEREFB(r, c, k)]);
  return v;
}

int entryOfKind(int kind) {
  for (int e = 1; e <= VALIDATE::THISERROR.count; ++e)
    if (VALIDATE::THISERROR.entries[e].kind == kind) return e;
  return 0;
}

// A square and beside it a pentagon running the other way, whose right edge leans 2 units: turning
// the pentagon round numbers its nodes the other way, and the row of the leaning edge left after
// that repair still names the leaning edge, not the edge that now has its old node numbers.
TEST_F(ValidatorTest, RowsLeftAfterTurningAContourRoundNameTheSamePlaces) {
  addSquare(NODES, 0, 0, 300);
  addContour(NODES, {{600, 0}, {800, 0}, {802, 300}, {700, 450}, {600, 300}});
  VALIDATE::VALIDATETHISGLYPH(4);
  ASSERT_EQ(describe(findings()), "(7,2)(105,2)");
  EXPECT_EQ(VALIDATE::REPAIRERROR(entryOfKind(7), 0), 1);
  ASSERT_EQ(describe(findings()), "(105,2)");
  EXPECT_EQ(VALIDATE::THISERROR.glyph, 4);
  EXPECT_EQ(VALIDATE::THISERROR.status, 2);
  const VALIDATE::TGlyphErrorEntry row = VALIDATE::THISERROR.entries[1];
  // the row's nodes are the two ends of the leaning edge
  const std::vector<TPOINT> ends = {NODES.Points[NODEREFB(NODES, 2, row.b)], NODES.Points[NODEREFB(NODES, 2, row.c)]};
  EXPECT_TRUE((ends == std::vector<TPOINT>{{802, 300}, {800, 0}}) ||
              (ends == std::vector<TPOINT>{{800, 0}, {802, 300}}));
  std::vector<TPOINT> expected = contourPoints(NODES, 2);
  for (TPOINT& p : expected)
    if (p.x == 800 || p.x == 802) p.x = 801;
  EXPECT_EQ(VALIDATE::REPAIRERROR(1, 0), 1);
  EXPECT_EQ(contourPoints(NODES, 2), expected);
  EXPECT_EQ(describe(findings()), "");
  EXPECT_EQ(VALIDATE::THISERROR.status, 3);
}

// A quadratic outline at 2048 units per em: a practically straight curve along the top, and next to
// it a real curve whose middle lies 64 units off its chord. Making the first straight leaves the
// second a curve (its control and the curve flag of the node it starts from), so that no node
// becomes redundant; an outline with that curve flattened as well lies 64 units off the drawing,
// far beyond what the straight curve's repair may move, although the area it fills moves by less
// than 1%.
TEST_F(ValidatorTest, StraighteningACurveLeavesTheCurveNextToIt) {
  ZELK3H::METRICS.unitsPerEm = 2048;
  ZELK3H::METRICS.usWinAscent = 2000;
  ZELK3H::METRICS.usWinDescent = 500;
  NODES.IsCubic = 0;
  addContour(NODES, {{0, 0}, {0, 1000}, {1300, 1000}, {1500, 800}, {1500, 0}});
  NODES.PointFlags[2] |= PF_CURVE;
  NODES.QControl[2] = {650, 997};
  NODES.PointFlags[3] |= PF_CURVE;
  NODES.QControl[3] = {1491, 991};
  ADDCONTROLN(NODES, 1);
  VALIDATE::VALIDATETHISGLYPH(0);
  ASSERT_EQ(describe(findings()), "(104,1)");
  auto before = newNodes();
  *before = NODES;
  const VALIDATE::TGlyphErrorEntry row = VALIDATE::THISERROR.entries[1];
  EXPECT_EQ(VALIDATE::REPAIRERROR(1, 0), 1);
  EXPECT_FALSE(VALIDATE::REPAIRREFUSED);
  EXPECT_EQ(NODES.PointFlags[2] & PF_CURVE, 0);
  EXPECT_NE(NODES.PointFlags[3] & PF_CURVE, 0);
  EXPECT_EQ(NODES.QControl[3], (TPOINT{1491, 991}));
  EXPECT_LE(VALIDATE::DRAWINGMOVED(*before, NODES), VALIDATE::REPAIRREACH(row, *before));
  EXPECT_EQ(describe(findings()), "");  // nothing redundant, nothing left

  // the curve next to it flattened too: a bowl made a bevel
  auto bevel = newNodes();
  *bevel = NODES;
  bevel->PointFlags[3] &= static_cast<uint8_t>(~PF_CURVE);
  ADDCONTROLN(*bevel, 1);
  const double area = VALIDATE::FILLEDAREA(GLYPHTOJPOLYBEZIERS(*before));
  EXPECT_LT(area - VALIDATE::FILLEDAREA(GLYPHTOJPOLYBEZIERS(*bevel)), VALIDATE::NUDGESHARE * area);
  EXPECT_NEAR(VALIDATE::DRAWINGMOVED(*before, *bevel), 64, 2);
  EXPECT_GT(VALIDATE::DRAWINGMOVED(*before, *bevel), 10 * VALIDATE::REPAIRREACH(row, *before));
}

}  // namespace
