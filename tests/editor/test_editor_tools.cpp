// The drawing, shape and transform tools driven through synthetic mouse events on the canvas: a
// table of press, move and release inputs (font units) and the contours each must leave, one undo
// step per action, the refusals of a full outline, and the touch-up button's actions.
#include "editor_fixture.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/zelk3_glyphstate.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_transforms.h"
#include "editor/thtoolbox.h"
#include "geometry/validate.h"
#include "model/nodesunit_transform.h"
#include "support/scripted.h"

namespace editortest {
namespace {

using namespace ZELK3;
using NODESUNIT::TPOINT;
using zelktest::ScriptedMessageBox;

// One input: 'p' press, 'm' move, 'r' release, 'c' click (press and release) at font (x, y).
struct Step {
  char kind;
  int x, y;
  // The 'c' kind hands the same modifiers to its press and its release. In a drag the move and the
  // release have to repeat Shift themselves, as the Shift rows below do.
  Qt::KeyboardModifiers mods = {};
};

// One row of the big tool table. The row's setup runs on a blank glyph, its steps are replayed
// with the given tool, and then the contour sizes, the extra check and the number of undo steps
// are compared in that order.
struct ToolCase {
  const char* name;
  // The value goes straight into EDITMODE. By the rows of this table, 2 is the pen, 7 the polygon,
  // 8 the line, 9 the rectangle, 10 the ellipse, 15 freehand and 16 the knife.
  int32_t mode;
  std::function<void()> setup;  // the outline and options before the input
  std::vector<Step> steps;
  // A closed contour counts its closing copy, so a triangle is 4. The single value {0} is a marker
  // that switches the comparison off, for rows where the node count is left to the check.
  std::vector<int> counts;        // point count of every contour afterwards
  std::function<void()> check;    // more about the result (may be empty)
  // These are subtracted from the presses when the undo steps are checked. The pen row that joins
  // two contours has two clicks, the first of which only picks an end, so 2 - 1 = 1 step is
  // expected.
  int picks = 0;                  // presses that only pick a node to go on from: no step of their own
};

// Fixture for the tool tests. It puts the global drawing options into a known state on top of the
// base fixture and offers helpers that replay steps in font units and read the contours back.
class DrawingTools : public EditPanel {
 protected:
  void SetUp() override {
    EditPanel::SetUp();
    // The stroke test depends on this em: its width limit is a seventh of it, 1000 / 7 = 143
    // units.
    ZELK3H::METRICS.unitsPerEm = 1000;
    auto& T = ZELK3H::TTOOLBOX;
    // The toolbox options are globals that single tests and table rows change, so they start here
    // from fixed values: square corners and a plain five-sided polygon.
    T.RectRadius = 0;
    T.PolyPoints = 5;
    T.PolyRadius = 50;
    T.PolyMode = 0;
    NODES.IsCubic = 1;
    BLOCK = false;  // the palette may return to the Select tool
  }
  // BLOCK is global and goes back to true before the base fixture cleans up, so the palette
  // setting of these tests does not leak into others.
  void TearDown() override {
    BLOCK = true;
    EditPanel::TearDown();
  }
  // Turns font units into canvas pixels. The y axis flips: with the origin at pixel (300, 300) and
  // zoom 1, font (100, 100) is pixel (400, 200).
  static QPoint at(int x, int y) { return {XMETRIC(x), YMETRIC(y)}; }
  // Replays the inputs in order through the fixture's mouse helpers. A click is a press and a
  // release at the same spot with no move between them, which the tools may treat differently from
  // a drag. An unknown kind is skipped.
  void run(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      switch (s.kind) {
        case 'p': press(at(s.x, s.y), s.mods); break;
        case 'm': moveTo(at(s.x, s.y), s.mods); break;
        case 'r': release(at(s.x, s.y), s.mods); break;
        case 'c':
          press(at(s.x, s.y), s.mods);
          release(at(s.x, s.y), s.mods);
          break;
        default: break;
      }
    }
  }
  // Contours are numbered from 1, so the result's element 0 belongs to contour 1.
  static std::vector<int> counts() {
    std::vector<int> v;
    for (int c = 1; c <= NODES.NumContours; ++c) v.push_back(NODES.ContourCount[c]);
    return v;
  }
  // A closed contour stores its first point again as its last, and that is what is compared here.
  // A contour of a single node would pass as well, so the callers also check the node count.
  static bool closed(int c) { return point(c, 1) == point(c, NODES.ContourCount[c]); }
  // Five nodes with the closing copy. The order matters to the cases below: node 1 is (x0, y1), so
  // the first segment is the side at y1, and the fourth runs along x0 from (x0, y0) back to the
  // start.
  static void square(int x0, int y0, int x1, int y1) { addContour({{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}, true); }
};

// A ring of samples around (cx, cy) for the freehand tool, ending back at the start.
std::vector<Step> ring(int cx, int cy, int r, int n) {
  // One press, n moves and one release, so the whole ring counts as a single press. With i = n the
  // angle is a full turn, and the last move lands on the start again before the release.
  std::vector<Step> s{{'p', cx + r, cy}};
  for (int i = 1; i <= n; ++i) {
    const double a = 2 * 3.14159265358979 * i / n;
    // Steps hold whole font units, so the samples are rounded to the nearest one instead of being
    // cut towards zero.
    s.push_back({'m', cx + static_cast<int>(std::lround(r * std::cos(a))), cy + static_cast<int>(std::lround(r * std::sin(a)))});
  }
  s.push_back({'r', cx + r, cy});
  return s;
}

// Runs the rows against the one global outline. Since the rows share it, the loop at the end
// rebuilds the state for each of them before its steps are played.
TEST_F(DrawingTools, EachToolLeavesItsContoursInOneUndoStep) {
  const std::vector<ToolCase> cases = {
      {"pen triangle closed on its first point", 2, nullptr,
       {{'c', 100, 100}, {'c', 300, 100}, {'c', 200, 300}, {'c', 100, 100}}, {4},
       [] {
         // Four clicks leave four nodes: the three corners and the closing copy, which the click
         // on the first point adds.
         EXPECT_TRUE(closed(1));
         EXPECT_EQ(point(1, 3), (TPOINT{200, 300}));
         EXPECT_EQ(SELCONTOUR, 0) << "closing forgets the current point";
       }},
      {"pen drag gives mirrored handles", 2, nullptr,
       {{'c', 0, 0}, {'p', 200, 0}, {'m', 250, 50}, {'r', 250, 50}}, {2},
       [] {
         // Handles are stored as offsets from their node. The drag from (200, 0) to (250, 50)
         // therefore gives (50, 50) on the outgoing side and its mirror (-50, -50) on the incoming
         // one.
         const int s = NODESUNIT::NODEREF(1, 2);
         EXPECT_EQ(NODES.Control2[s], (TPOINT{50, 50}));
         EXPECT_EQ(NODES.Control1[s], (TPOINT{-50, -50}));
       }},
      {"pen drag with Shift leaves the incoming handle alone", 2, nullptr,
       {{'c', 0, 0}, {'p', 200, 0}, {'m', 250, 50, Qt::ShiftModifier}, {'r', 250, 50, Qt::ShiftModifier}}, {2},
       [] { EXPECT_EQ(NODES.Control1[NODESUNIT::NODEREF(1, 2)], (TPOINT{0, 0})); }},
      {"pen on a quadratic outline leaves no control after the open end", 2, [] { NODES.IsCubic = 0; },
       {{'c', 0, 0}, {'c', 100, 0}, {'c', 100, 100}}, {3},
       [] {
         for (int k = 1; k <= 3; ++k)
           EXPECT_EQ(NODES.PointFlags[NODESUNIT::NODEREF(1, k)] & NODESUNIT::PF_CURVE, 0) << k;
       }},
      {"pen ending on another open contour's first point joins the two", 2,
       [] {
         // The first click picks the end of this contour and the second lands on the start of the
         // next. The result is one contour of 2 + 2 nodes whose last point is the far end of the
         // second.
         addContour({{-200, 0}, {-100, 0}});
         addContour({{100, 0}, {200, 0}});
       },
       {{'c', -100, 0}, {'c', 100, 0}}, {4},
       [] {
         EXPECT_EQ(point(1, 4), (TPOINT{200, 0}));
         EXPECT_EQ(SELCONTOUR, 0);
       },
       1},
      {"pen extends the open contour whose last point it picks", 2, [] { addContour({{-200, 0}, {-100, 0}}); },
       {{'c', -100, 0}, {'c', 0, 100}}, {3}, nullptr, 1},
      {"corner curve inserts a node into a segment", 3, [] { square(0, 0, 200, 200); },
       {{'c', 100, 200}}, {6},
       [] {
         // The clicked side is level at y = 200, so y must match exactly, while x may differ by a
         // few units from the click. The square's five nodes become six.
         EXPECT_EQ(point(1, 2).y, 200);
         EXPECT_NEAR(point(1, 2).x, 100, 3) << "the press moves onto the segment";
       }},
      {"smooth curve drag mirrors the new node's handles", 4, nullptr,
       {{'c', 0, 0}, {'p', 200, 0}, {'m', 250, 50}, {'r', 250, 50}}, {2},
       [] {
         const int s = NODESUNIT::NODEREF(1, 2);
         EXPECT_EQ(NODES.Control2[s], (TPOINT{50, 50}));
         EXPECT_EQ(NODES.Control1[s], (TPOINT{-50, -50}));
       }},
      {"corner curve keeps only the incoming handle once the next node is placed", 3, nullptr,
       {{'c', 0, 0}, {'p', 200, 0}, {'m', 250, 50}, {'r', 250, 50}, {'c', 300, -100}}, {3},
       [] {
         // The first four inputs match the smooth curve row above, which ends with both handles.
         // Here the click at (300, -100) follows, after which the outgoing handle has to be zero
         // and the incoming one unchanged.
         const int s = NODESUNIT::NODEREF(1, 2);
         EXPECT_EQ(NODES.Control2[s], (TPOINT{0, 0}));
         EXPECT_EQ(NODES.Control1[s], (TPOINT{-50, -50}));
       }},
      {"on-curve tool inserts a plain node into a straight segment", 5, [] { square(0, 0, 200, 200); },
       {{'c', 100, 200}}, {6},
       [] {
         // Zero offsets on both sides mean that the new node has no handles, so the segment stays
         // straight on either side of it.
         const int s = NODESUNIT::NODEREF(1, 2);
         EXPECT_EQ(NODES.Points[s].y, 200);
         EXPECT_EQ(NODES.Control1[s], (TPOINT{0, 0}));
         EXPECT_EQ(NODES.Control2[s], (TPOINT{0, 0}));
       }},
      {"on-curve tool in the points view inserts an on-curve point into a quadratic segment", 5,
       [] {
         square(0, 0, 200, 200);
         NODES.IsCubic = 0;
         VIEWMODE = 2;
       },
       {{'c', 100, 200}}, {6},
       [] {
         const int s = NODESUNIT::NODEREF(1, 2);
         EXPECT_TRUE(NODES.PointFlags[s] & NODESUNIT::PF_ONCURVE);
         EXPECT_EQ(NODES.Points[s].y, 200);
         EXPECT_NEAR(NODES.Points[s].x, 100, 3);
       }},
      {"off-curve tool in the points view inserts a control into a quadratic segment", 6,
       [] {
         square(0, 0, 200, 200);
         NODES.IsCubic = 0;
         VIEWMODE = 2;
       },
       {{'c', 100, 200}}, {5},
       [] {
         // The node count stays at 5 because a quadratic control is no node of its own. It is kept
         // in QControl at the slot of the node that starts the segment, with PF_CURVE marking it
         // as present. The clicked side starts at node 1.
         const int s = NODESUNIT::NODEREF(1, 1);
         EXPECT_TRUE(NODES.PointFlags[s] & NODESUNIT::PF_CURVE);
         EXPECT_EQ(NODES.QControl[s].y, 200);
       }},
      {"off-curve tool in the points view bends the straight segment that closes a quadratic contour", 6,
       [] {
         square(0, 0, 200, 200);
         NODES.IsCubic = 0;
         NODESUNIT::ADDALLCONTROLS();
         VIEWMODE = 2;
       },
       {{'c', 0, 100}}, {5},
       [] {
         // The side along x = 0 runs from node 4 to the closing copy, so the control belongs to
         // node 4. This covers the segment that ends at the contour's last slot.
         const int s = NODESUNIT::NODEREF(1, 4);
         EXPECT_TRUE(NODES.PointFlags[s] & NODESUNIT::PF_CURVE);
         EXPECT_EQ(NODES.QControl[s].x, 0);
         EXPECT_NEAR(NODES.QControl[s].y, 100, 3);
       }},
      {"off-curve tool adds controls after the end of a quadratic contour", 6,
       [] {
         NODES.IsCubic = 0;
         VIEWMODE = 2;
       },
       {{'c', 0, 0}, {'c', 100, 100}, {'c', 200, 0}}, {2},
       [] {
         // Three clicks fit into two nodes. The first places node 1, the second becomes its
         // control, and the third is the control held at the second node.
         const int s = NODESUNIT::NODEREF(1, 1);
         EXPECT_EQ(NODES.QControl[s], (TPOINT{100, 100}));
         EXPECT_TRUE(NODES.PointFlags[s] & NODESUNIT::PF_CURVE);
         EXPECT_EQ(NODES.QControl[s + 1], (TPOINT{200, 0}));
       }},
      {"on-curve tool appends straight nodes", 5, nullptr,
       {{'c', 0, 0}, {'c', 100, 0}, {'c', 100, 100}}, {3}, nullptr},
      {"rectangle", 9, nullptr, {{'p', 100, 100}, {'m', 300, -100}, {'r', 300, -100}}, {5},
       [] {
         // Node 1 is the corner of the press and node 3 the one diagonally across. The drag to
         // (300, -100) is drawn to (299, -99), one unit less in x and y, as a pixel is one unit at
         // zoom 1.
         EXPECT_EQ(point(1, 1), (TPOINT{100, 100}));
         EXPECT_EQ(point(1, 3), (TPOINT{299, -99})) << "the far sides come in by one pixel";
         EXPECT_TRUE(closed(1));
       }},
      {"rectangle with Shift is square", 9, nullptr,
       {{'p', 0, 0}, {'m', 200, -100, Qt::ShiftModifier}, {'r', 200, -100, Qt::ShiftModifier}}, {5},
       [] { EXPECT_EQ(point(1, 3), (TPOINT{199, -199})); }},
      {"rounded rectangle", 9, [] { ZELK3H::TTOOLBOX.RectRadius = 50; },
       {{'p', 0, 0}, {'m', 300, -200}, {'r', 300, -200}}, {9},
       [] {
         // Nine nodes are two for each of the four corners plus the closing copy. The handle of 28
         // is about 0.55 of the radius of 50, the usual length for a quarter circle drawn as a
         // cubic.
         EXPECT_TRUE(closed(1));
         EXPECT_EQ(NODES.Control2[NODESUNIT::NODEREF(1, 1)], (TPOINT{28, 0}));
       }},
      {"ellipse of 100 units has handles of 28", 10, nullptr, {{'p', 0, 0}, {'m', 100, -100}, {'r', 100, -100}}, {5},
       [] {
         // Unlike the rectangle, the ellipse reaches the full dragged box: its nodes lie in the
         // middle of the sides, at (50, 0) and (100, -50). Four nodes and the closing copy make
         // five.
         EXPECT_EQ(point(1, 1), (TPOINT{50, 0}));
         EXPECT_EQ(point(1, 2), (TPOINT{100, -50}));
         EXPECT_EQ(NODES.Control2[NODESUNIT::NODEREF(1, 1)], (TPOINT{28, 0}));
         EXPECT_TRUE(closed(1));
       }},
      {"pentagon", 7, nullptr, {{'p', 0, 0}, {'m', 0, 100}, {'r', 0, 100}}, {6},
       [] {
         // The press sets the centre and the drag gives the first corner. Five corners and the
         // closing copy make six nodes, and the star below has five more inner corners, which
         // gives eleven.
         EXPECT_EQ(point(1, 1), (TPOINT{0, 100}));
         EXPECT_TRUE(closed(1));
       }},
      {"five-point star", 7, [] { ZELK3H::TTOOLBOX.PolyMode = 1; }, {{'p', 0, 0}, {'m', 0, 100}, {'r', 0, 100}},
       {11}, [] { EXPECT_TRUE(closed(1)); }},
      {"line", 8, nullptr, {{'p', 0, 0}, {'m', 100, 50}, {'r', 100, 50}}, {2},
       [] { EXPECT_EQ(point(1, 2), (TPOINT{100, 50})); }},
      {"line with Shift is horizontal", 8, nullptr,
       {{'p', 0, 0}, {'m', 100, 40, Qt::ShiftModifier}, {'r', 100, 40, Qt::ShiftModifier}}, {2},
       [] { EXPECT_EQ(point(1, 2), (TPOINT{100, 0})); }},
      {"line from an open end to another's first point joins them", 8,
       [] {
         // The same two contours as in the pen's join, but here a single press and drag joins
         // them, so the row needs no picks and still expects one undo step.
         addContour({{-200, 0}, {-100, 0}});
         addContour({{100, 0}, {200, 0}});
       },
       {{'p', -100, 0}, {'m', 100, 0}, {'r', 100, 0}}, {4}, nullptr},
      {"freehand loop", 15, nullptr, ring(0, 0, 150, 48), {0},
       [] {
         // The assertion guards the reads of contour 1 that follow. Inside a lambda it leaves only
         // the lambda, so the undo check after it still runs.
         ASSERT_EQ(NODES.NumContours, 1);
         EXPECT_GE(NODES.ContourCount[1], 4);
         EXPECT_LT(NODES.ContourCount[1], 30) << "the fit keeps fewer nodes than samples";
         EXPECT_TRUE(closed(1)) << "a trail ending at its start closes";
       }},
      {"freehand loop ending beside another contour's point", 15, [] { addContour({{153, 2}, {400, 400}}); },
       ring(0, 0, 150, 48), {0},
       [] {
         // The foreign point (153, 2) lies about 3.6 units from the trail's start at (150, 0). The
         // end of the trail must not be caught by it, and the old contour must keep its point.
         ASSERT_EQ(NODES.NumContours, 2);
         EXPECT_TRUE(closed(2)) << "the trail still closes on its own start";
         EXPECT_EQ(point(1, 1), (TPOINT{153, 2}));
       }},
      {"knife cuts a square in two", 16, [] { square(0, 0, 200, 200); },
       {{'p', 100, -50}, {'m', 100, 250}, {'r', 100, 250}}, {0},
       [] { EXPECT_EQ(NODES.NumContours, 2); }},
  };
  for (const ToolCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto zero = NODESUNIT::newNodes();
    // Copying a fresh record over the global outline also resets the component count, the flags
    // and the cubic setting that a former row may have changed.
    NODES = *zero;
    NODES.IsCubic = 1;
    SELTYPE = SELCONTOUR = SELPOINT = SELPOINTS = 0;
    HOVER = HOVER2 = 0;
    VIEWMODE = 1;
    ZELK3H::TTOOLBOX.RectRadius = 0;
    ZELK3H::TTOOLBOX.PolyMode = 0;
    // The setup comes after the resets, since some rows change the cubic setting, the view or the
    // toolbox options, and before CLEARUNDO, so that nothing it does counts as a step of the tool.
    if (tc.setup) tc.setup();
    ZELK3::CLEARUNDO();
    EDITMODE = tc.mode;
    int clicks = 0;
    // A click and a press each open one action, while moves and releases belong to the action
    // already open.
    for (const Step& s : tc.steps) clicks += s.kind == 'c' || s.kind == 'p';
    run(tc.steps);
    if (tc.counts != std::vector<int>{0}) {
      EXPECT_EQ(counts(), tc.counts);
    }
    if (tc.check) tc.check();
    // The history holds at most MAXSTEPS entries, hence the minimum. The pen triangle, for
    // example, has four clicks and no picks, so four steps are expected, while the 48 moves of a
    // freehand ring still make one.
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), std::min(clicks - tc.picks, UNDOUNIT::MAXSTEPS))
        << "one undo step per press that changes the outline";
    EXPECT_FALSE(MDOWN);
  }
}

// Boxes shorter than twice the corner radius or a unit longer, of odd and even sides: every rounded
// rectangle fills its box and validates without a finding, cubic or quadratic.
TEST_F(DrawingTools, RoundedRectangleOfAnyBoxIsASimpleContour) {
  struct Box {
    int w, h;
    // Nine nodes, less two for each direction in which the corner arcs meet or leave just one unit
    // between them. With the radius of 100, 300 by 500 keeps nine. 201 by 400 has one unit left
    // across and gives seven. 147 by 147 gives five.
    int nodes;  // cubic: nodes with the closing copy
  };
  const std::vector<Box> boxes = {
      {147, 147, 5}, {167, 300, 7}, {300, 199, 7}, {199, 198, 5}, {146, 146, 5},
      {200, 200, 5}, {201, 400, 7}, {300, 500, 9}, {21, 21, 5},  {5, 50, 7},
  };
  // The boxes hang down from y = 200, the tallest to 200 - 500 = -300. These two values just cover
  // that span.
  ZELK3H::METRICS.usWinAscent = 1000;
  ZELK3H::METRICS.usWinDescent = 300;
  for (const bool cubic : {true, false}) {
    for (const Box& b : boxes) {
      SCOPED_TRACE(std::to_string(b.w) + " by " + std::to_string(b.h) + (cubic ? " cubic" : " quadratic"));
      NODES = *NODESUNIT::newNodes();
      NODES.IsCubic = cubic ? 1 : 0;
      ZELK3H::TTOOLBOX.RectRadius = 100;
      EDITMODE = 9;
      // the far sides come in by one pixel
      run({{'p', 0, 200}, {'m', b.w + 1, 199 - b.h}, {'r', b.w + 1, 199 - b.h}});
      ASSERT_EQ(NODES.NumContours, 1);
      // The expected counts are for cubic outlines, so a quadratic one is judged by its closure,
      // its box and the validation alone.
      if (cubic) EXPECT_EQ(NODES.ContourCount[1], b.nodes);
      EXPECT_TRUE(closed(1));
      const NODESUNIT::TRECT box = NODESUNIT::BOUNDCONTOURN(1, NODES);
      // For the 147 by 147 box the drag goes from (0, 200) to (148, 52). Less one pixel at the far
      // sides, that is right = 147 and bottom = 53 = 200 - 147. Top and Bottom are compared by
      // minimum and maximum, so their order in the record does not matter.
      EXPECT_EQ(box.Left, 0);
      EXPECT_EQ(box.Right, b.w);
      EXPECT_EQ(std::min(box.Top, box.Bottom), 200 - b.h);
      EXPECT_EQ(std::max(box.Top, box.Bottom), 200);
      VALIDATE::SETVALIDATEOPTIONS();
      VALIDATE::VALIDATETHISGLYPH(0);
      // The names of the findings are joined into one string, so a failure shows which ones
      // appeared and not merely that there were some. The entries are counted from 1.
      std::string found;
      for (int e = 1; e <= VALIDATE::THISERROR.count; ++e)
        found += VALIDATE::GETERRORNAME(VALIDATE::THISERROR.entries[e].kind) + "; ";
      EXPECT_EQ(found, "");
    }
  }
  VALIDATE::CLEARERRORS();
}

TEST_F(DrawingTools, UndoTakesBackOneShape) {
  EDITMODE = 9;
  run({{'p', 0, 0}, {'m', 100, -100}, {'r', 100, -100}});
  // The mode is set again before the second shape because the palette may go back to the Select
  // tool after the first, as BLOCK is false in this fixture.
  EDITMODE = 10;
  run({{'p', 200, 0}, {'m', 300, -100}, {'r', 300, -100}});
  ASSERT_EQ(NODES.NumContours, 2);
  ZELK3::RESTOREUNDO();
  EXPECT_EQ(NODES.NumContours, 1);
  ZELK3::RESTOREUNDO();
  EXPECT_EQ(NODES.NumContours, 0);
}

struct TransformCase {
  const char* name;
  int32_t mode;
  // The loop reads the position and the modifiers and sends its own moves and release, so the kind
  // 'm' in the rows has no effect.
  Step to;  // the drag from the centre (0, 0)
  TPOINT p1, p2;  // where the points (100, 0) and (200, 0) end up
};

// Rotation takes its angle from the drag's direction, clockwise from straight up: a drag to the
// right is a quarter turn and sends (100, 0) to (0, -100). With Shift, (100, 90) is about 48
// degrees and snaps to 45, giving (71, -71). Stretching scales by 1 + 150 / 150 = 2 for one
// quarter span, and 1400 / 150 is just past nine spans.
TEST_F(DrawingTools, DragTransformsWorkFromTheOutlineAtThePress) {
  // a 600-pixel canvas at zoom 1: a quarter span is 150 units
  const std::vector<TransformCase> cases = {
      {"rotate a quarter turn clockwise", 12, {'m', 100, 0}, {0, -100}, {0, -200}},
      {"rotate straight below is half a turn", 12, {'m', 0, -100}, {-100, 0}, {-200, 0}},
      {"rotate with Shift snaps to 45 degrees", 12, {'m', 100, 90, Qt::ShiftModifier}, {71, -71}, {141, -141}},
      {"stretch one quarter span doubles x", 13, {'m', 150, 0}, {200, 0}, {400, 0}},
      {"stretch with Shift keeps proportions", 13, {'m', 150, 0, Qt::ShiftModifier}, {200, 0}, {400, 0}},
      {"stretch past nine spans mirrors", 13, {'m', 1400, 0}, {-100, 0}, {-200, 0}},
  };
  for (const TransformCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto zero = NODESUNIT::newNodes();
    NODES = *zero;
    addContour({{100, 0}, {200, 0}});
    SELTYPE = SELCONTOUR = SELPOINT = SELPOINTS = 0;
    ZELK3::CLEARUNDO();
    EDITMODE = tc.mode;
    press(at(0, 0));
    // several moves: each starts again from the outline at the press
    moveTo(at(tc.to.x / 2 + 1, tc.to.y / 2 + 1), tc.to.mods);
    // Only this last position may count. If the moves added up, the halfway move of the first row
    // to (51, 1), itself nearly a quarter turn, would be applied on top of the final one.
    moveTo(at(tc.to.x, tc.to.y), tc.to.mods);
    release(at(tc.to.x, tc.to.y), tc.to.mods);
    EXPECT_EQ(point(1, 1), tc.p1);
    EXPECT_EQ(point(1, 2), tc.p2);
    // The moves share the one step of their press, so a single undo takes back the whole drag.
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
    EXPECT_EQ(EDITMODE, 1) << "back to the Select tool";
  }
}

TEST_F(DrawingTools, RulerMeasuresFromAPointAndChangesNothing) {
  addContour({{100, 0}, {200, 0}});
  EDITMODE = 11;
  press(at(100, 0));
  moveTo(at(130, 40));
  EXPECT_EQ(XDOWN, 100) << "the ruler starts exactly on the point";
  EXPECT_EQ(XEND, 130);
  EXPECT_EQ(YEND, 40);
  // The drag spans 30 units across and 40 up, so the distance is the square root of 900 + 1600,
  // which is 50.
  EXPECT_NE(STATUSTEXT[2].find("r=50"), std::string::npos) << STATUSTEXT[2];
  release(at(130, 40));
  EXPECT_EQ(SELTYPE, 0);
  EXPECT_EQ(SELCONTOUR, 0);
  EXPECT_EQ(point(1, 1), (TPOINT{100, 0}));
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
}

// The counterpart of the drags above: the press alone must not record a step, since nothing has
// been transformed yet.
TEST_F(DrawingTools, TransformClickWithoutMoveChangesNothing) {
  addContour({{100, 0}, {200, 0}});
  EDITMODE = 12;
  press(at(0, 0));
  release(at(0, 0));
  EXPECT_EQ(point(1, 1), (TPOINT{100, 0}));
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
}

// A press, or a press and drag, that leaves every point where it was takes no undo step and
// leaves the glyph's mark as it was: a knife line that crosses nothing, a stroke dragged back to
// nothing, a pen or On curve press that picks a contour's last node to go on from, an On curve
// press on a node where the outline's structure is locked. The pen's next press still adds its
// point in a step of its own.
TEST_F(DrawingTools, PressesThatChangeNothingTakeNoStepAndNoMark) {
  const struct {
    const char* name;
    int32_t mode;
    std::function<void()> setup;
    std::vector<Step> steps;
  } cases[] = {
      {"a knife line beside the square", 16, [] { square(0, 0, 200, 200); },
       {{'p', 300, -50}, {'m', 300, 100}, {'r', 300, 250}}},
      {"a knife press without a move", 16, [] { square(0, 0, 200, 200); }, {{'c', 300, 100}}},
      {"a stroke dragged back to nothing", 18, [] { square(0, 0, 200, 200); },
       {{'p', 100, 100}, {'m', 130, 100}, {'m', 100, 100}, {'r', 100, 100}}},
      {"a pen press on an open contour's last node", 2, [] { addContour({{0, 0}, {100, 0}, {100, 100}}); },
       {{'c', 100, 100}}},
      {"an On curve press on an open contour's last node", 5, [] { addContour({{0, 0}, {100, 0}, {100, 100}}); },
       {{'c', 100, 100}}},
      {"an On curve press on a node at a locked structure", 5,
       [] {
         square(0, 0, 200, 200);
         // This level makes the structure locked for the row. It is global, so the loop sets it
         // back to 0 after each pass, before the next setup runs.
         ZELK3H::EDITLEVEL = 2;
       },
       {{'c', 200, 200}}},
  };
  for (const auto& c : cases) {
    // Both starting values are needed. From 0 the test notices a press that sets the mark, and
    // from 1 it notices one that clears it.
    for (const uint8_t mark : {uint8_t(0), uint8_t(1)}) {
      SCOPED_TRACE(std::string(c.name) + (mark ? ", the glyph marked before" : ""));
      NODES = *NODESUNIT::newNodes();
      NODES.IsCubic = 1;
      SELTYPE = SELCONTOUR = SELPOINT = SELPOINTS = 0;
      CLEARUNDO();
      c.setup();
      // Set after the setup, which may touch the mark itself, and before the snapshot and the
      // input.
      NODES.Changed = mark;
      const std::string points = POINTSSTATE(NODES);
      EDITMODE = c.mode;
      run(c.steps);
      EXPECT_EQ(POINTSSTATE(NODES), points);
      EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
      EXPECT_EQ(NODES.Changed, mark);
      ZELK3H::EDITLEVEL = 0;
      EDITMODE = 1;
    }
  }
  // the pen goes on from the last node it picked: the next press adds a point in one step
  NODES = *NODESUNIT::newNodes();
  NODES.IsCubic = 1;
  SELTYPE = SELCONTOUR = SELPOINT = SELPOINTS = 0;
  CLEARUNDO();
  addContour({{0, 0}, {100, 0}, {100, 100}});
  NODES.Changed = 0;
  EDITMODE = 5;
  // The first click picks the node at (100, 100) and the second adds (0, 100). Three nodes become
  // four, and the two presses together leave one undo step.
  run({{'c', 100, 100}, {'c', 0, 100}});
  EXPECT_EQ(counts(), std::vector<int>{4});
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_EQ(NODES.Changed, 1);
  EDITMODE = 1;
}

TEST_F(DrawingTools, StrokeTurnsALineIntoAClosedOutlineWithinTheEmLimit) {
  addContour({{0, 0}, {300, 0}});
  EDITMODE = 18;
  press(at(0, 0));
  moveTo(at(30, 0));
  release(at(30, 0));
  ASSERT_EQ(NODES.NumContours, 1);
  EXPECT_TRUE(closed(1));
  EXPECT_GT(NODES.ContourCount[1], 4);
  // The line lies level on y = 0, so the height of the stroked outline's box is the stroke width.
  const auto b = NODESUNIT::BOUNDS_GLYPHN(NODES);
  EXPECT_EQ(b.yMax - b.yMin, 40) << "200 x 30 / 150 units wide";
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_EQ(EDITMODE, 1);

  // far to the right: the width stops at a seventh of the em (143 units)
  auto zero = NODESUNIT::newNodes();
  NODES = *zero;
  addContour({{0, 0}, {300, 0}});
  // The first stroke ended by going back to the Select tool, so the mode has to be chosen again.
  // Without the limit, the drag of 500 would give 200 x 500 / 150, about 667 units.
  EDITMODE = 18;
  press(at(0, 0));
  moveTo(at(500, 0));
  release(at(500, 0));
  const auto w = NODESUNIT::BOUNDS_GLYPHN(NODES);
  EXPECT_NEAR(w.yMax - w.yMin, 143, 1);
}

TEST_F(DrawingTools, AFullOutlineRefusesNewPointsAndStaysAsItWas) {
  // one open contour close to the record's limit
  NODES.IsCubic = 1;
  NODESUNIT::ADDPOINT(1, 0, 0, 0, 0, 0, 0);
  // Fills contour 1 until three slots are left, fewer than the five nodes of a rectangle or an
  // ellipse or the eleven of a star. The points run in rows of 500, so the coordinates stay well
  // inside 16 bits.
  for (int i = 2; i <= NODESUNIT::MAXPOINTS - 3; ++i) NODESUNIT::ADDPOINT(1, int16_t(i % 500), int16_t(-i / 500), 0, 0, 0, 0);
  auto before = NODESUNIT::newNodes();
  *before = NODES;
  struct Refusal {
    const char* name;
    int32_t mode;
    std::vector<Step> steps;
  };
  const std::vector<Refusal> cases = {
      {"rectangle", 9, {{'p', 600, 100}, {'m', 800, 300}, {'r', 800, 300}}},
      {"ellipse", 10, {{'p', 600, 100}, {'m', 800, 300}, {'r', 800, 300}}},
      {"star", 7, {{'p', 700, 200}, {'m', 700, 300}, {'r', 700, 300}}},
      {"freehand", 15, ring(700, 200, 100, 40)},
  };
  for (const Refusal& rc : cases) {
    SCOPED_TRACE(rc.name);
    ScriptedMessageBox box;
    ZELK3H::TTOOLBOX.PolyMode = 1;
    EDITMODE = rc.mode;
    SELTYPE = SELCONTOUR = SELPOINT = 0;
    run(rc.steps);
    EXPECT_TRUE(NODES.NumPoints == before->NumPoints && NODES.NumContours == before->NumContours);
    EXPECT_TRUE(NODES.Points == before->Points);
    // One message for each refused action, even for the freehand ring with its 40 moves. The
    // assertion also guards the access to the first call below.
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_NE(box.calls()[0].text.find("Too many"), std::string::npos);
  }
}

TEST_F(DrawingTools, KnifeOnAFullOutlineTakesTheWholeCutBack) {
  NODES.IsCubic = 1;
  square(0, 0, 200, 200);
  NODESUNIT::ADDPOINT(2, 1000, 1000, 0, 0, 0, 0);
  // The loop tests NumPoints and not i because the square's nodes count towards the limit as well.
  // Two slots stay free, too few for two closed halves of the square, and the filler at y = 1000
  // lies away from the cut.
  for (int i = 2; NODES.NumPoints < NODESUNIT::MAXPOINTS - 2; ++i) NODESUNIT::ADDPOINT(2, int16_t(1000 + i % 500), 1000, 0, 0, 0, 0);
  auto before = NODESUNIT::newNodes();
  *before = NODES;
  ScriptedMessageBox box;
  EDITMODE = 16;
  run({{'p', 100, -50}, {'m', 100, 250}, {'r', 100, 250}});
  // A cut needs several edits of the outline. When the room runs out on the way, the counts must
  // be back at their values from before the press, with one message shown.
  EXPECT_EQ(NODES.NumContours, before->NumContours);
  EXPECT_EQ(NODES.NumPoints, before->NumPoints);
  EXPECT_EQ(box.calls().size(), 1u);
}

// ---- the touch-up button ----------------------------------------------------------------------------

TEST_F(DrawingTools, TouchupRemoveOverlapMergesTwoRectangles) {
  square(0, 0, 200, 200);
  square(100, 100, 300, 300);
  // one node of each contour selected
  NODES.PointFlags[NODESUNIT::NODEREF(1, 1)] |= 1;
  NODES.PointFlags[NODESUNIT::NODEREF(2, 1)] |= 1;
  // The selection bits above are written directly, so the count of selected points has to be set
  // by hand to agree with them.
  SELPOINTS = 2;
  ZELK3H::TTOOLBOX.TouchupTool = 4;
  TOOLBOX::TOUCHUPACTION();
  EXPECT_EQ(NODES.NumContours, 1);
  EXPECT_EQ(EDITMODE, 1);
  EXPECT_EQ(SELPOINTS, 0);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
}

TEST_F(DrawingTools, TouchupInsertExtremaOnARotatedRing) {
  // The box gives a circle of radius 100 about the origin with its four nodes already at the
  // extremes. The rotation below moves them off, so that there is something to insert.
  EDITMODE = 10;
  run({{'p', -100, 100}, {'m', 100, -100}, {'r', 100, -100}});
  ASSERT_EQ(NODES.NumContours, 1);
  for (int k = 1; k <= NODES.ContourCount[1]; ++k) NODES.PointFlags[NODESUNIT::NODEREF(1, k)] |= 1;
  // The copy is taken after the selection bits are set, so both records hold the same selected
  // outline when DOROTATE runs.
  NODESUNDO = NODES;
  DIABASE::TRANINFO.CX = DIABASE::TRANINFO.CY = 0;
  DIABASE::TRANINFO.V1 = 30;
  DOROTATE();
  NODESUNIT::ZEROFLAGS(NODES);
  const int before = NODES.ContourCount[1];
  // The history is emptied once the drawing and the rotation are done, so the single step checked
  // below is the touch-up's own.
  ZELK3::CLEARUNDO();
  ZELK3H::TTOOLBOX.TouchupTool = 6;
  TOOLBOX::TOUCHUPACTION();
  EXPECT_EQ(NODES.ContourCount[1], before + 4) << "one new node at each of the four extremes";
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
}

TEST_F(DrawingTools, TouchupSmoothWorksOnTheSelectionInOneUndoStep) {
  addContour({{0, 0}, {100, 100}, {200, 0}});
  for (int k = 1; k <= 3; ++k) NODES.PointFlags[NODESUNIT::NODEREF(1, k)] |= 3;
  SELPOINTS = 3;
  ZELK3H::TTOOLBOX.TouchupTool = 1;
  TOOLBOX::TOUCHUPACTION();
  const int s = NODESUNIT::NODEREF(1, 2);
  EXPECT_NE(NODES.Control1[s], (TPOINT{0, 0})) << "the selected corner became smooth";
  // The corner is the top of a symmetric peak between (0, 0) and (200, 0), so its two handles must
  // reach equally far to the left and to the right.
  EXPECT_EQ(NODES.Control1[s].x, -NODES.Control2[s].x);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_EQ(SELPOINTS, 0);
  EXPECT_EQ(NODES.PointFlags[s] & 1, 0) << "the selection is cleared";
}

TEST_F(DrawingTools, TouchupAsksForASelectionAndRefusesComposites) {
  square(0, 0, 200, 200);
  {
    ScriptedMessageBox box;
    // The square has no selected node, and this action needs a selection. It has to end with its
    // message, without an undo step and with the Select tool active.
    ZELK3H::TTOOLBOX.TouchupTool = 1;
    TOOLBOX::TOUCHUPACTION();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, "No points selected.");
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
    EXPECT_EQ(EDITMODE, 1);
  }
  {
    ScriptedMessageBox box;
    // One component is enough to make the glyph count as a composite. The field belongs to the
    // global outline and is set back to 0 below.
    NODES.NumComponents = 1;
    ZELK3H::TTOOLBOX.TouchupTool = 4;
    TOOLBOX::TOUCHUPACTION();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, "Cannot touch-up composite glyphs - decompose first.");
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
    NODES.NumComponents = 0;
  }
}

TEST_F(DrawingTools, StrokeRefusesACompositeAndLeavesItAsItWas) {
  // the composed outline of two components; a drag with the stroke tool previews a stroke of it
  square(0, 0, 200, 200);
  square(300, 0, 400, 100);
  NODES.IsCubic = 0;
  NODES.NumComponents = 2;
  BLOCK = true;  // the tool stays after its release, unless the glyph refuses it
  // with nothing selected (the press selects everything) and with a component selected
  for (const auto& [moved, selected] : {std::pair{true, false}, {false, false}, {true, true}}) {
    SCOPED_TRACE(std::string(moved ? "dragged" : "clicked") + (selected ? ", a component selected" : ""));
    ZELK3::CLEARUNDO();
    NODESUNIT::ZEROFLAGS(NODES);
    if (selected) NODESUNIT::SELECTCONTOUR(1);
    auto before = NODESUNIT::newNodes();  // an outline is too large for the stack
    *before = NODES;
    ScriptedMessageBox box;
    EDITMODE = 18;
    CURRENTTOOL = 18;
    press(at(0, 0));
    if (moved) {
      moveTo(at(40, 0));
      // The preview has already changed the outline and recorded a step here. The refusal at the
      // release must therefore undo both, which the checks on the points, the undo count and the
      // redo count below cover.
      ASSERT_EQ(UNDOUNIT::NUMBERUNDOS(), 1) << "the drag previews a stroke as one step";
    }
    release(at(40, 0));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, "Cannot stroke composite glyphs - decompose first.");
    EXPECT_EQ(box.calls()[0].caption, "Error");
    EXPECT_EQ(NODES.NumContours, 2);
    EXPECT_EQ(NODES.NumPoints, before->NumPoints);
    for (int s = 1; s <= before->NumPoints; ++s) EXPECT_EQ(NODES.Points[s], before->Points[s]) << s;
    EXPECT_EQ(NODES.NumComponents, 2);
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
    EXPECT_EQ(UNDOUNIT::NUMBERREDOS(), 0) << "nothing to redo either";
    // With BLOCK true the tool would stay active after a normal release, so the return to mode 1
    // shows that the refusal itself switched it.
    EXPECT_EQ(EDITMODE, 1);
  }
  NODES.NumComponents = 0;
  BLOCK = false;
}

TEST_F(DrawingTools, ANewShapeGoesIntoEveryMasterOrIsWithdrawn) {
  int added = 0;
  int32_t incompatible = 0;
  ZELK3SEAMS::GLYPHHASMASTER = [](uint16_t) { return true; };
  // The lambda reads the local variable by reference, so the test can change the answer between
  // its two drags: 0 while the masters match and 3 once they do not.
  ZELK3SEAMS::CHECK_VAR_NODES_COMPATIBLE = [&](const NODESUNIT::TNODES&, const NODESUNIT::TNODES&) { return incompatible; };
  // Stands in for the real function: it counts the calls and copies the new outline into the
  // master, as if the contour had been added there.
  ZELK3SEAMS::VARADDCONTOUR = [&](const NODESUNIT::TNODES& n, NODESUNIT::TNODES& base, uint16_t) {
    ++added;
    base = n;
  };
  EDITMODE = 10;
  run({{'p', 0, 0}, {'m', 100, -100}, {'r', 100, -100}});
  EXPECT_EQ(NODES.NumContours, 1);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(ZELK3H::EDITLEVEL, 1);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0) << "the masters changed with it: no undo across that";
  incompatible = 3;
  run({{'p', 200, 0}, {'m', 300, -100}, {'r', 300, -100}});
  EXPECT_EQ(NODES.NumContours, 1) << "an outline out of step with its masters takes no new contour";
  EXPECT_EQ(added, 1);
  ZELK3H::EDITLEVEL = 0;
  // Two of the replaced functions refer to local variables of this test and must be gone before it
  // returns. The checks above are expectations and not assertions, so a failed one does not skip
  // this line.
  ZELK3SEAMS::RESETSEAMS();
}

TEST_F(DrawingTools, RandomDragsWithEveryToolKeepTheOutlineWellFormed) {
  // A fixed seed makes the same sequence in each run, so a failing round can be repeated.
  std::mt19937 rng(18);
  // Yields -280 to 279, which stays inside the 600-pixel canvas around its centre at zoom 1.
  auto coord = [&] { return static_cast<int>(rng() % 560) - 280; };
  const Qt::KeyboardModifiers mods[] = {{}, Qt::ShiftModifier, Qt::AltModifier};
  square(-100, -100, 100, 100);
  addContour({{-250, 200}, {-150, 250}, {-50, 200}});
  for (int round = 0; round < 150; ++round) {
    // The sum covers 2 to 18. The value 17 is replaced by 1, the Select tool, which the sum cannot
    // reach by itself.
    int32_t mode = 2 + static_cast<int32_t>(rng() % 17);
    if (mode == 17) mode = 1;
    EDITMODE = mode;
    // Rounds 0 to 49 and 100 to 149 are cubic and 50 to 99 quadratic, so the outline is also
    // carried over from one kind to the other with what the tools have made of it.
    NODES.IsCubic = (round / 50) % 2 == 0 ? 1 : 0;
    VIEWMODE = NODES.IsCubic ? 1 : 2;
    const Qt::KeyboardModifiers m = mods[rng() % 3];
    // Braces evaluate their elements from left to right, so x is drawn before y with any compiler.
    // In a plain function call that order would be open, and the seed would not fix the input.
    std::vector<Step> steps{{'p', coord(), coord(), m}};
    for (int i = 0, n = static_cast<int>(rng() % 4); i < n; ++i) steps.push_back({'m', coord(), coord(), m});
    steps.push_back({'r', coord(), coord(), m});
    run(steps);
    SCOPED_TRACE("round " + std::to_string(round) + " mode " + std::to_string(mode));
    ASSERT_FALSE(MDOWN);
    // Contours must lie in the point record without gaps or overlaps, starting at slot 1. The five
    // nodes of the square and the three of the open contour give the starts 1 and 6, and the next
    // free slot 9 means 8 points in total.
    uint16_t slot = 1;
    for (int c = 1; c <= NODES.NumContours; ++c) {
      ASSERT_EQ(NODES.ContourStart[c], slot) << c;
      slot = static_cast<uint16_t>(slot + NODES.ContourCount[c]);
    }
    ASSERT_EQ(NODES.NumPoints, slot - 1);
    if (NODES.NumPoints > 3000) {  // keep the rounds quick
      auto zero = NODESUNIT::newNodes();
      NODES = *zero;
      square(-100, -100, 100, 100);
    }
    EDITMODE = 1;
  }
}

// The glyph has a component but no contours of its own, so a contour found after a drag could only
// come from the tool. The selection of modes covers drawing, inserting, freehand and knife.
TEST_F(DrawingTools, DrawingToolsLeaveACompositeAlone) {
  NODES.NumComponents = 1;
  for (int32_t mode : {2, 3, 5, 7, 8, 9, 10, 15, 16}) {
    SCOPED_TRACE(mode);
    EDITMODE = mode;
    run({{'p', 0, 0}, {'m', 100, -100}, {'r', 100, -100}});
    EXPECT_EQ(NODES.NumContours, 0);
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  }
  NODES.NumComponents = 0;
}

}  // namespace
}  // namespace editortest
