// Structural edits: appending, inserting, removing, reversing, restarting and doubling contours.
#include <gtest/gtest.h>

#include <memory>

#include "test_nodes_support.h"

using namespace NODESUNIT;
using nodestest::addCubic;
using nodestest::addCubicCircle;
using nodestest::addQuad;
using nodestest::QPt;

namespace {

// Checks structural edits on the global NODES record, which the edit procedures change in place. A
// test lays out contours with addCubic or addQuad, runs an edit, and compares points, flags,
// counts and controls with values worked out by hand. Contours and points count from 1, and a
// closed contour ends with a copy of its first point, so four corners take five slots. The fixture
// empties NODES before a test; tests that run several cases must empty it again between them. Two
// helpers serve the checks: one reads a contour's points in order, the other verifies that
// contours lie end to end.
class NodesEdit : public ::testing::Test {
 protected:
  void SetUp() override { NODES = TNODES{}; }
};

// Goes through NODEREF, which turns a contour and a point number into a slot, so the result stays
// right after earlier contours grow or shrink. The closing copy of a closed contour is included:
// five distinct points give six entries.
std::vector<TPOINT> positions(int c) {
  std::vector<TPOINT> v;
  for (int k = 1; k <= NODES.ContourCount[c]; ++k) v.push_back(NODES.Points[NODEREF(c, k)]);
  return v;
}

// The layout rule that edits have to keep: contour 1 starts at slot 1, each later contour starts
// right after the one before it, and the counts add up to NumPoints. Counts of 3 and 2 need starts
// 1 and 4 and five points in total. An empty record passes.
bool packed(const TNODES& r) {
  int sum = 0, next = 1;
  for (int c = 1; c <= r.NumContours; ++c) {
    if (r.ContourStart[c] != next) return false;
    next += r.ContourCount[c];
    sum += r.ContourCount[c];
  }
  return sum == r.NumPoints;
}

}  // namespace

TEST_F(NodesEdit, AddPointStartsTheNextContourWhateverTheNumber) {
  addCubic(NODES, {{0, 0}, {10, 0}}, false);
  addCubic(NODES, {{0, 0}, {10, 0}}, false);
  // Contour 5 is asked for while only two exist, so the point opens contour 3. The first two
  // contours fill slots 1 to 4, which puts it in slot 5. Its incoming control (1, 1) marks
  // nothing, since the contour has no earlier point for a curve to leave from.
  ASSERT_TRUE(ADDPOINT(5, 7, 8, 1, 1, 0, 0));
  EXPECT_EQ(NODES.NumContours, 3);
  EXPECT_EQ(NODES.ContourStart[3], 5);
  EXPECT_EQ(NODES.Points[5], (TPOINT{7, 8}));
  EXPECT_EQ(NODES.PointFlags[5], PF_ONCURVE);
}

TEST_F(NodesEdit, AddPointIntoAMiddleContourShiftsTheRest) {
  addCubic(NODES, {{0, 0}, {10, 0}}, false);
  addCubic(NODES, {{50, 50}, {60, 60}}, false);
  // Selected beforehand so that the exact flag comparison after the append also shows the
  // selection being dropped.
  NODES.PointFlags[2] = PF_ONCURVE | PF_SELECTED;
  ASSERT_TRUE(ADDPOINT(1, 20, 0, 3, 0, 0, 0));  // non-zero incoming control
  EXPECT_EQ(NODES.PointFlags[2], PF_ONCURVE | PF_CURVE);  // the previous last point
  // The new point takes slot 3, where contour 2 used to start, so that contour moves up by one.
  EXPECT_EQ(NODES.ContourStart[2], 4);
  EXPECT_EQ(positions(2), (std::vector<TPOINT>{{50, 50}, {60, 60}}));
  EXPECT_TRUE(packed(NODES));
  ASSERT_TRUE(ADDPOINT(1, 30, 0, 0, 0, 5, 5));  // outgoing control marks the new point
  // PF_CURVE sits on the point a curve leaves. An incoming control therefore marks the previous
  // point, an outgoing one the new point itself, here in slot 4.
  EXPECT_EQ(NODES.PointFlags[4], PF_ONCURVE | PF_CURVE);
}

TEST_F(NodesEdit, InsertionsBeyondTheLimitsAreRefused) {
  // a record holding 16,000 points in 1000 contours
  for (int c = 1; c <= MAXCONTOURS; ++c) {
    // Sixteen slots to a contour: contour 2 starts at 17, and contour 1000 starts at 15985 and
    // ends at 16000, the last slot.
    NODES.ContourStart[c] = static_cast<uint16_t>((c - 1) * 16 + 1);
    NODES.ContourCount[c] = 16;
  }
  NODES.NumContours = MAXCONTOURS;
  NODES.NumPoints = MAXPOINTS;
  NODES.PointFlags.fill(PF_ONCURVE);
  // A copy of the full record, so that a refused call is also shown to have changed nothing on its
  // way out.
  auto before = newNodes();
  *before = NODES;
  EXPECT_FALSE(ADDPOINT(3, 1, 1, 0, 0, 0, 0));
  EXPECT_FALSE(ADDPOINT(MAXCONTOURS + 1, 1, 1, 0, 0, 0, 0));
  EXPECT_FALSE(ADDPOINTINSIDE(3, 2, 1, 1, 0, 0, 0, 0));
  EXPECT_FALSE(ADDSPACE(5, 3));
  int c = 2, k = 3;
  bool on = true;
  // No result is checked here; the refusal shows only in the comparison of the whole record below.
  ADDNEWONPOINTINSIDE(c, k, on, 5, 5);
  EXPECT_FALSE(DOUBLECONTOUR(7));
  EXPECT_TRUE(NODES == *before);

  // contours are full but points are not: a new contour is still refused
  NODES.NumPoints = 100;
  for (int j = 1; j <= MAXCONTOURS; ++j) NODES.ContourCount[j] = 0;
  // The other 999 entries stay as empty contours, so NumContours is still at its limit while point
  // slots are free. Only the contour limit can cause this refusal.
  NODES.ContourCount[MAXCONTOURS] = 100;
  NODES.ContourStart[MAXCONTOURS] = 1;
  *before = NODES;
  EXPECT_FALSE(ADDPOINT(MAXCONTOURS + 1, 1, 1, 0, 0, 0, 0));
  EXPECT_TRUE(NODES == *before);
}

TEST_F(NodesEdit, AddPointInsideKeepsTheOrder) {
  const int c = addCubic(NODES, {{0, 0}, {10, 0}, {20, 0}}, false);
  addCubic(NODES, {{99, 99}, {98, 98}}, false);
  // The point goes in after point 1 and so becomes point 2. One non-zero coordinate of the
  // outgoing control, (1, 0), is enough to mark it with PF_CURVE.
  ASSERT_TRUE(ADDPOINTINSIDE(c, 1, 5, 5, 0, 0, 1, 0));
  EXPECT_EQ(positions(c), (std::vector<TPOINT>{{0, 0}, {5, 5}, {10, 0}, {20, 0}}));
  EXPECT_EQ(NODES.PointFlags[2], PF_ONCURVE | PF_CURVE);
  EXPECT_EQ(positions(2), (std::vector<TPOINT>{{99, 99}, {98, 98}}));
  EXPECT_TRUE(packed(NODES));
}

TEST_F(NodesEdit, RemovePoint) {
  // REMOVEPOINT takes the contour and point by reference and leaves them naming the point to go on
  // from; expectC and expectK are those values. The closed flag has no effect when
  // quadFirstControl is set.
  struct Case {
    const char* what;
    bool closed, quadFirstControl;
    int k, count;
    int expectC, expectK, expectCount;
  } cases[] = {
      {"first point of a closed contour removes the closing point", true, false, 1, 5, 1, 4, 4},
      {"middle point", false, false, 2, 4, 1, 1, 3},
      {"quadratic first point carrying a control stays", false, true, 1, 4, 1, 1, 4},
  };
  for (auto cs : cases) {
    NODES = TNODES{};
    if (cs.quadFirstControl)
      addQuad(NODES, {{0, 0, true, true, 5, 5}, {10, 0}, {20, 0}, {30, 0}}, false);
    else if (cs.closed)
      addCubic(NODES, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true);
    else
      addCubic(NODES, {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, false);
    int c = 1, k = cs.k;
    REMOVEPOINT(c, k);
    EXPECT_EQ(c, cs.expectC) << cs.what;
    EXPECT_EQ(k, cs.expectK) << cs.what;
    EXPECT_EQ(NODES.ContourCount[1], cs.expectCount) << cs.what;
    // Slot 1 holds (0, 0) in each case: the closed contour gives up its closing copy instead of
    // its first point, and the quadratic one gives up no point.
    EXPECT_EQ(NODES.Points[1], (TPOINT{0, 0})) << cs.what;
  }
  NODES = TNODES{};
  addCubic(NODES, {{1, 1}}, false);
  addCubic(NODES, {{2, 2}, {3, 3}}, false);
  int c = 1, k = 1;
  // Removing a contour's only point removes the contour. Both references become 0, as there is no
  // neighbour to name, and the second contour takes number 1.
  REMOVEPOINT(c, k);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(NODES.NumContours, 1);
  EXPECT_EQ(positions(1), (std::vector<TPOINT>{{2, 2}, {3, 3}}));
}

TEST_F(NodesEdit, DeletePointBetweenTwoControlsBecomesImplied) {
  addQuad(NODES, {{0, 0, true, true, 50, 100}, {100, 0, true, true, 150, -100}, {200, 0}}, false);
  int c = 1, k = 2;
  // Tells which part of node k is meant: true for the point itself, false for the control that
  // follows it.
  bool on = true;
  DELETEPOINT(c, k, on);
  EXPECT_EQ(NODES.ContourCount[1], 3);
  EXPECT_FALSE(ONNODE(NODES, 2));
  // The count stays 3 because the node is only turned into an implied one. The current position
  // steps back to the control of point 1.
  EXPECT_EQ(k, 1);
  EXPECT_FALSE(on);
  // deleting the control of a real point clears it and absorbs a following implied node
  NODES = TNODES{};
  addQuad(NODES, {{0, 0, true, true, 50, 100}, {0, 0, false, true, 150, 100}, {200, 0}}, false);
  c = 1, k = 1, on = false;
  DELETEPOINT(c, k, on);
  EXPECT_EQ(NODES.ContourCount[1], 2);
  EXPECT_EQ(NODES.PointFlags[1], PF_ONCURVE | PF_CURVE);
  EXPECT_EQ(NODES.QControl[1], (TPOINT{150, 100}));
  EXPECT_TRUE(on);
}

TEST_F(NodesEdit, PenBuildsAQuadraticContour) {
  // start a contour, then alternate controls and on-curve points as the pen tool does
  ASSERT_TRUE(ADDPOINT(1, 0, 0, 0, 0, 0, 0));
  int c = 1, k = 1;
  bool on = true;
  // The control is stored with point 1 and adds no point; only the current position moves, from
  // the point to its control.
  ADDNEWOFFPOINTINSIDE(c, k, on, 50, 100);
  EXPECT_FALSE(on);
  ADDNEWONPOINTINSIDE(c, k, on, 100, 0);
  EXPECT_TRUE(on);
  EXPECT_EQ(k, 2);
  ADDNEWOFFPOINTINSIDE(c, k, on, 150, -100);
  ADDNEWOFFPOINTINSIDE(c, k, on, 250, -100);  // a second control: an implied node between
  EXPECT_EQ(NODES.ContourCount[1], 3);
  EXPECT_FALSE(ONNODE(NODES, 3));
  // Halfway between the two controls: (150 + 250) / 2 = 200, with y unchanged at -100.
  EXPECT_EQ(NODES.Points[3], (TPOINT{200, -100}));
  EXPECT_EQ(NODES.QControl[2], (TPOINT{150, -100}));
  EXPECT_EQ(NODES.QControl[3], (TPOINT{250, -100}));
  EXPECT_EQ(k, 3);
}

TEST_F(NodesEdit, CleanGlyphKeepsOnlyRealContours) {
  addCubic(NODES, {{5, 5}}, false);
  addCubic(NODES, {{5, 5}}, true);  // closed, two points
  addCubic(NODES, {{0, 0}, {10, 0}, {10, 10}}, false);
  // The result tells whether something was removed. The single point and the closed pair, a point
  // plus its closing copy, both go; the second call finds nothing more to do and returns false.
  EXPECT_TRUE(CLEANGLYPH());
  ASSERT_EQ(NODES.NumContours, 1);
  EXPECT_EQ(NODES.ContourCount[1], 3);
  EXPECT_TRUE(packed(NODES));
  EXPECT_FALSE(CLEANGLYPH());
}

// Removing contours leaves nothing in the slots they freed: clearing the used slots then clears
// the whole record (whole-font conversions rely on it when they open the next glyph).
TEST_F(NodesEdit, RemovedContoursLeaveNoPointsBehind) {
  using Build = void (*)();
  // The builders capture nothing, so they convert to plain function pointers and work on the
  // global NODES. The cases put removed contours after, between and in place of the kept ones, as
  // each needs a different move of the later slots.
  const std::vector<std::pair<const char*, Build>> cases = {
      {"dots at the end", [] {
         addCubic(NODES, {{0, 0}, {10, 0}, {10, 10}}, false);
         addCubic(NODES, {{7, 7}, {8, 8}, {9, 9}, {6, 6}}, false);
         addCubic(NODES, {{5, 5}}, false);
         addCubic(NODES, {{5, 5}}, true);
         addCubic(NODES, {{3, 3}}, false);
       }},
      {"dots in the middle", [] {
         addCubic(NODES, {{0, 0}, {10, 0}, {10, 10}}, false);
         addCubic(NODES, {{5, 5}}, true);
         addCubic(NODES, {{20, 20}, {21, 21}, {22, 22}, {23, 23}}, false);
         addCubic(NODES, {{5, 5}}, false);
         addCubic(NODES, {{30, 30}, {31, 31}, {32, 32}}, false);
       }},
      {"every contour", [] {
         addCubic(NODES, {{5, 5}}, true);
         addCubic(NODES, {{6, 6}}, false);
       }},
  };
  for (const auto& [name, build] : cases) {
    SCOPED_TRACE(name);
    NODES = TNODES{};
    build();
    for (int i = 1; i <= NODES.NumPoints; ++i) {
      // Non-zero values in the per-point arrays, so that a slot vacated without being cleared
      // shows up in the comparison with the zero record.
      NODES.Control1[i] = {1, 2};
      NODES.Control2[i] = {3, 4};
      NODES.QControl[i] = {5, 6};
      NODES.PointHint[i] = 7;
    }
    for (int c = 1; c <= NODES.NumContours; ++c) NODES.ContourTag[c] = static_cast<uint16_t>(c);
    EXPECT_TRUE(CLEANGLYPH());
    static const TNODES zero{};  // static storage: the record never lives on the stack
    // the contour entries the removed contours freed are clear too
    static TNODES used;
    // Cleared as a copy, so that NODES is still intact for the second way of clearing below. The
    // assignment replaces the whole static record, so nothing carries over from the previous case.
    used = NODES;
    CLEARUSED(used);
    EXPECT_TRUE(used == zero) << "cleared through its used parts";
    CLEARNODES(NODES);
    EXPECT_TRUE(NODES == zero);
  }
}

// Removing points leaves nothing in the slots the points after them moved down from, however
// many are removed one after another.
TEST_F(NodesEdit, RemovedPointsLeaveNothingBehind) {
  const struct {
    const char* name;
    int contour, point, times;
  } cases[] = {
      {"last point of the last contour", 2, 5, 1},
      {"three points from the end of the last contour", 2, 3, 3},
      {"three points from the start of the last contour", 2, 1, 3},
      {"three points of the first contour", 1, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NODES = TNODES{};
    addCubic(NODES, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}, false);
    addCubic(NODES, {{20, 20}, {30, 20}, {30, 30}, {20, 30}, {20, 25}}, false);
    for (int i = 1; i <= NODES.NumPoints; ++i) {
      NODES.Control1[i] = {1, 2};
      NODES.Control2[i] = {3, 4};
      NODES.QControl[i] = {5, 6};
    }
    const int points = NODES.NumPoints;
    for (int n = 0; n < c.times; ++n) {
      // Fresh copies each round, because REMOVEPOINT changes its arguments. The same number is
      // thus removed again and again: point 3 three times takes away the original points 3, 4 and
      // 5.
      int contour = c.contour, point = c.point;
      REMOVEPOINT(contour, point);
    }
    ASSERT_EQ(NODES.NumPoints, points - c.times);
    CLEARNODES(NODES);
    static const TNODES zero{};  // static storage: the record never lives on the stack
    EXPECT_TRUE(NODES == zero);
  }
}

TEST_F(NodesEdit, DeleteMiddleContour) {
  addCubic(NODES, {{0, 0}, {1, 1}, {2, 2}}, false);
  addCubic(NODES, {{10, 10}, {11, 11}}, false);
  addCubic(NODES, {{20, 20}, {21, 21}, {22, 22}, {23, 23}}, false);
  NODES.ContourTag[3] = 7;
  DELETECONTOUR(2);
  EXPECT_EQ(NODES.NumContours, 2);
  // Nine points less the two of the middle contour. The last contour becomes number 2 and must
  // bring its tag along.
  EXPECT_EQ(NODES.NumPoints, 7);
  EXPECT_EQ(positions(2), (std::vector<TPOINT>{{20, 20}, {21, 21}, {22, 22}, {23, 23}}));
  EXPECT_EQ(NODES.ContourTag[2], 7);
  EXPECT_TRUE(packed(NODES));
}

TEST_F(NodesEdit, SetFirstNode) {
  const int c = addCubic(NODES, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, true);
  // Marks the old first point so that its flag can be followed to its new place.
  NODES.PointFlags[NODEREF(c, 1)] |= PF_CURVE;
  SETFIRSTNODEB(NODES, 3, c);
  EXPECT_EQ(positions(c), (std::vector<TPOINT>{{3, 0}, {4, 0}, {5, 0}, {1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(NODES.PointFlags[NODEREF(c, 4)], PF_ONCURVE | PF_CURVE);
  // Position 6 is the new closing copy of (3, 0). No segment leaves it, so it must not carry
  // PF_CURVE.
  EXPECT_EQ(NODES.PointFlags[NODEREF(c, 6)] & PF_CURVE, 0);
  // an open contour has no start to move
  NODES = TNODES{};
  addCubic(NODES, {{1, 0}, {2, 0}, {3, 0}}, false);
  SETFIRSTNODEB(NODES, 2, 1);
  EXPECT_EQ(positions(1), (std::vector<TPOINT>{{1, 0}, {2, 0}, {3, 0}}));
}

TEST_F(NodesEdit, ReversingEveryContourTwiceRestoresTheRecord) {
  // cubic glyph: circle, open path with handles, triangle
  addCubicCircle(NODES, 300, 300, 200);
  addCubic(NODES, {{0, 0, 0, 0, 10, 20}, {100, 50, -30, 0, 30, 0}, {200, 0, -5, 5, 0, 0}}, false);
  addCubic(NODES, {{0, 0}, {50, 80}, {100, 0}}, true);
  // Selection flags have to travel with their point as well, or the double reversal would not give
  // back an equal record.
  NODES.PointFlags[3] |= PF_SELECTED | PF_QSELECTED;
  auto cubic = newNodes();
  *cubic = NODES;
  for (int c = 1; c <= NODES.NumContours; ++c) REVERSECONTOUR(c);
  // Guards against a reversal that does nothing, which would pass the comparison after the second
  // run.
  EXPECT_FALSE(NODES == *cubic);
  for (int c = 1; c <= NODES.NumContours; ++c) REVERSECONTOUR(c);
  EXPECT_TRUE(NODES == *cubic);

  // quadratic glyph with implied nodes and controls
  NODES = TNODES{};
  addQuad(NODES, {{0, 0, true, true, 50, 100}, {100, 0, true, true, 150, -100}, {200, 0}}, true);
  addQuad(NODES, {{0, 0, false, true, 0, 100}, {0, 0, false, true, 100, 100}, {0, 0, false, true, 100, 0}}, true);
  auto quad = newNodes();
  *quad = NODES;
  for (int c = 1; c <= NODES.NumContours; ++c) REVERSECONTOURB(NODES, c);
  for (int c = 1; c <= NODES.NumContours; ++c) REVERSECONTOURB(NODES, c);
  EXPECT_TRUE(NODES == *quad);
}

TEST_F(NodesEdit, ReverseRunsBackwardsAndKeepsTheCurve) {
  addQuad(NODES, {{0, 0, true, true, 50, 100}, {100, 0}, {200, 0}}, false);
  // A control is stored with the point its curve leaves, so reversing must hand it from one end of
  // the curve to the other, here from (0, 0) to (100, 0).
  REVERSECONTOUR(1);
  EXPECT_EQ(positions(1), (std::vector<TPOINT>{{200, 0}, {100, 0}, {0, 0}}));
  EXPECT_FALSE(OFFPOINT(NODES, 1));
  EXPECT_TRUE(OFFPOINT(NODES, 2));  // the curve now starts at (100, 0)
  EXPECT_EQ(NODES.QControl[2], (TPOINT{50, 100}));
  EXPECT_FALSE(OFFPOINT(NODES, 3));
}

TEST_F(NodesEdit, DoubleContourRunsThereAndBack) {
  const int c = addCubic(NODES, {{0, 0, 0, 0, 10, 0}, {100, 0, -10, 0, 0, 0}, {100, 100}}, false);
  addCubic(NODES, {{500, 500}, {600, 600}}, false);
  ASSERT_TRUE(DOUBLECONTOUR(c));
  // Three points out, three back and the closing copy. The turning point (100, 100) appears twice
  // in a row.
  EXPECT_EQ(NODES.ContourCount[c], 7);
  EXPECT_EQ(positions(c), (std::vector<TPOINT>{{0, 0}, {100, 0}, {100, 100}, {100, 100}, {100, 0}, {0, 0}, {0, 0}}));
  EXPECT_TRUE(CONTOURCLOSED(c));
  // Position 5 is the returning copy of (100, 0). Its handles swap roles: the incoming (-10, 0)
  // becomes the outgoing one. The value itself stays, since cubic handles are offsets from their
  // point.
  EXPECT_EQ(NODES.Control1[NODEREF(c, 5)], (TPOINT{0, 0}));
  EXPECT_EQ(NODES.Control2[NODEREF(c, 5)], (TPOINT{-10, 0}));
  EXPECT_EQ(NODES.PointFlags[NODEREF(c, 4)], 3);
  EXPECT_EQ(positions(2), (std::vector<TPOINT>{{500, 500}, {600, 600}}));
  EXPECT_TRUE(packed(NODES));
}

TEST_F(NodesEdit, DeleteSelectedPoints) {
  addCubic(NODES, {{0, 0}, {10, 0}, {20, 0}}, false);
  addCubic(NODES, {{0, 50}, {10, 50}}, false);
  addCubic(NODES, {{0, 90}, {10, 90}, {20, 90}, {30, 90}}, false);
  NODES.PointFlags[2] |= PF_SELECTED;      // contour 1 keeps 2 points
  NODES.PointFlags[4] |= PF_SELECTED;      // contour 2 loses both points
  // Slots run on across contours: 1 to 3, 4 to 5, then 6 to 9. This one carries only PF_QSELECTED,
  // yet contour 2 is still expected to disappear.
  NODES.PointFlags[5] |= PF_QSELECTED;
  NODES.PointFlags[9] |= PF_SELECTED;      // contour 3 loses its last point
  DELETESELECTPOINTS();
  ASSERT_EQ(NODES.NumContours, 2);
  EXPECT_EQ(positions(1), (std::vector<TPOINT>{{0, 0}, {20, 0}}));
  EXPECT_EQ(positions(2), (std::vector<TPOINT>{{0, 90}, {10, 90}, {20, 90}}));
  EXPECT_TRUE(packed(NODES));
}

TEST_F(NodesEdit, DeleteComponent) {
  NODES.NumComponents = 3;
  for (int j = 1; j <= 3; ++j) NODES.Components[j].setGlyph(static_cast<uint16_t>(j * 10));
  NODES.ComponentFlags[3] = 1;
  // Component 3 moves down into place 2, and its entry in the parallel ComponentFlags array has to
  // move with it.
  DELETECOMPONENT(2);
  EXPECT_EQ(NODES.NumComponents, 2);
  EXPECT_EQ(NODES.Components[2].glyph(), 30);
  EXPECT_EQ(NODES.ComponentFlags[2], 1);
}

TEST_F(NodesEdit, QuadraticDoublingAndDeletion) {
  addQuad(NODES, {{0, 0, true, true, 50, 100}, {100, 0}, {200, 0}}, false);
  ASSERT_TRUE(DOUBLECONTOURTTF(1));
  ASSERT_EQ(NODES.ContourCount[1], 7);
  EXPECT_TRUE(CONTOURCLOSED(1));
  // the way back runs the curve backwards: from the copy of (100, 0) to the copy of (0, 0)
  EXPECT_EQ(NODES.Points[5], (TPOINT{100, 0}));
  EXPECT_TRUE(OFFPOINT(NODES, 5));
  // Quadratic controls are absolute positions, unlike cubic handles, so the way back keeps (50,
  // 100) as it is.
  EXPECT_EQ(NODES.QControl[5], (TPOINT{50, 100}));
  EXPECT_FALSE(OFFPOINT(NODES, 4));
  EXPECT_FALSE(OFFPOINT(NODES, 6));
  EXPECT_EQ(NODES.PointFlags[7], PF_ONCURVE | 3);

  // deleting a selected control and a selected on-curve point between two controls
  NODES = TNODES{};
  addQuad(NODES, {{0, 0, true, true, 50, 100}, {100, 0, true, true, 150, -100}, {200, 0}, {300, 0}}, false);
  NODES.PointFlags[2] |= PF_SELECTED;
  NODEDRAW::DELETETTSELECTPOINTS();
  ASSERT_EQ(NODES.NumContours, 1);
  EXPECT_EQ(NODES.ContourCount[1], 4);
  EXPECT_FALSE(ONNODE(NODES, 2));  // now an implied node between the two controls
  // The implied node lies midway between (50, 100) and (150, -100), which is where the deleted
  // on-curve point was.
  EXPECT_EQ(NODES.Points[2], (TPOINT{100, 0}));
  // The node survived the first deletion, so its selection is dropped to leave the control of
  // point 1 as the only thing selected. PF_QSELECTED selects a point's control, PF_SELECTED the
  // point.
  NODES.PointFlags[2] &= static_cast<uint8_t>(~PF_SELECTED);
  NODES.PointFlags[1] |= PF_QSELECTED;
  NODEDRAW::DELETETTSELECTPOINTS();
  // the control went; point 1 takes over the control of the implied node that followed it
  EXPECT_EQ(NODES.ContourCount[1], 3);
  EXPECT_TRUE(OFFPOINT(NODES, 1));
  EXPECT_EQ(NODES.QControl[1], (TPOINT{150, -100}));
  EXPECT_EQ(NODES.Points[2], (TPOINT{200, 0}));
}

TEST_F(NodesEdit, AddControlsAtTheEndAndSwitchPointKinds) {
  ASSERT_TRUE(ADDPOINT(1, 0, 0, 0, 0, 0, 0));
  ADDNEWOFFPOINT(1, 50, 100);
  EXPECT_TRUE(OFFPOINT(NODES, 1));
  ADDNEWOFFPOINT(1, 150, 100);  // a second control adds an implied node
  ASSERT_EQ(NODES.ContourCount[1], 2);
  // PF_CURVE without PF_ONCURVE is what marks an implied node that has a control after it. It lies
  // midway between (50, 100) and (150, 100).
  EXPECT_EQ(NODES.PointFlags[2], PF_CURVE);
  EXPECT_EQ(NODES.Points[2], (TPOINT{100, 100}));
  ASSERT_TRUE(ADDPOINT(1, 200, 0, 0, 0, 0, 0));
  ADDCONTROL(1);
  // turning the implied node into an on-curve point and back
  int c = 1, k = 2;
  bool on = false;
  CHANGEOFFONPOINT(c, k, on, true);
  EXPECT_TRUE(on);
  int onCurve = 0;
  // The point number serves directly as a slot here, which holds only because contour 1 starts at
  // slot 1.
  for (int i = 1; i <= NODES.ContourCount[1]; ++i) onCurve += ONNODE(NODES, i);
  EXPECT_EQ(onCurve, 3);
}
