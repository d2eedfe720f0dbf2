// Dragging a handle of the current node with the Select tool in the nodes view: on a TrueType glyph
// opened as the program opens it, the dragged handle's off-curve point follows the pointer and the
// node's other side stays put unless the node's kind makes it follow (a smooth node turns it, a
// symmetric one mirrors it); a cubic smooth node's other handle keeps its length however the pointer
// gets there; a handle brought back to the press pixel leaves the glyph as it was; undo and a save
// keep exactly what the drag left.
#include "editor_fixture.h"
#include "support/quad_outline.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/test_session_support.h"

namespace editortest {
namespace {

using namespace ZELK3;
using NODESUNIT::TPOINT;
using zelktest::Contour;

// Off-curve points where the handles shown (two thirds of the way to them, rounded) do not lead
// back: an off-curve point rebuilt from its handle lands a unit away. The glyph of
// tests/fonts/fixtures/handle-drag.ttf. Contour 1: node 1 (150, 400) lies between the closing curve
// and the first curve, node 2 (300, 500) between two curves. Contour 2: node 3 (720, 160) between
// two curves, node 5 an implied node (850, 470) between the off-curve points (880, 440) and
// (820, 500).
const std::vector<Contour> GLYPH = {
    {{150, 400}, {181, 490, false}, {300, 500}, {431, 511, false}, {450, 620}, {450, 700}, {50, 700}, {50, 300},
     {119, 309, false}},
    {{560, 460}, {560, 40}, {625, 66, false}, {720, 160}, {851, 290, false}, {880, 380}, {880, 440, false},
     {820, 500, false}},
};

enum class Kind { corner, smooth, symmetric };

struct HandleCase {
  const char* what;
  int c, k;       // the node (contour, node in the editor's contour)
  bool incoming;  // which of its handles is dragged
  Kind kind;
  size_t dragged, other;  // places in the stored contour of the two off-curve points beside the node
};

void PrintTo(const HandleCase& t, std::ostream* os) { *os << t.what; }

// Pointer paths from the handle's pixel: every move event of a drag, the last one where it ends.
const std::vector<std::vector<QPoint>> PATHS = {
    {{3, 0}, {8, 0}, {14, 0}},      // out along x
    {{0, -4}, {0, -9}, {0, -13}},   // up
    {{-5, 5}, {-9, 9}, {-11, 12}},  // down and left
    {{2, -1}, {6, -7}, {10, -3}},   // there and back a little
    {{1, 1}, {-2, 1}, {-3, -2}},    // a few pixels round the handle
};

int32_t half_even(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

class HandleDrag : public EditPanel, public ::testing::WithParamInterface<HandleCase> {
 protected:
  void SetUp() override {
    sessiontest::resetSession();
    EditPanel::SetUp();
    sessiontest::makeFont(2);
    zelktest::putSimple(1, GLYPH);
    GGG = 2;
    MAG = 0.5;  // the whole glyph on the canvas
    panel->doscrolls(false);
  }
  void TearDown() override {
    EditPanel::TearDown();
    sessiontest::resetSession();
    UNISTORE::USSETBOUNDARY(0);
    TTHMOD::NUMGLYPHS = 0;
  }
  // The glyph as the program opens it, with node (c, k) of the given kind, current (clicked on).
  void open(int c, int k, Kind kind) {
    ASSERT_TRUE(GETGLYPH(2, 0));
    ASSERT_EQ(NODES.IsCubic, 0);
    const int s = NODESUNIT::NODEREF(c, k);
    const uint8_t f = NODES.PointFlags[s];
    // as opened: real nodes are corners, an implied node is symmetric
    ASSERT_EQ(kind == Kind::symmetric, !(f & NODESUNIT::PF_ONCURVE)) << "node " << c << "," << k;
    if (kind != Kind::symmetric) ASSERT_FALSE(f & NODESUNIT::PF_LINKED);
    if (kind == Kind::smooth) NODES.PointFlags[s] |= NODESUNIT::PF_LINKED;
    CLEARUNDO();
    press(pixel(c, k));
    release(pixel(c, k));
    ASSERT_EQ(SELCONTOUR, c);
    ASSERT_EQ(SELPOINT, k);
  }
  static TPOINT handle(int c, int k, bool incoming) {
    const int s = NODESUNIT::NODEREF(c, k);
    const TPOINT h = incoming ? NODES.Control1[s] : NODES.Control2[s];
    return {NODES.Points[s].x + h.x, NODES.Points[s].y + h.y};
  }
  static QPoint at(const TPOINT& p) { return {XMETRIC(p.x), YMETRIC(p.y)}; }
  // Presses on the handle, moves the pointer along the path (offsets from the press pixel) and
  // releases; returns the handle the pointer made (font units from the node).
  TPOINT dragHandle(int c, int k, bool incoming, const std::vector<QPoint>& path) {
    const QPoint from = at(handle(c, k, incoming));
    press(from);
    EXPECT_EQ(SELTYPE, incoming ? 2 : 3) << "the press takes the handle";
    for (const QPoint& d : path) moveTo(from + d);
    release(from + path.back());
    const QPoint end = from + path.back();
    const TPOINT node = point(c, k);
    return {XEMU(end.x()) - node.x, YEMU(end.y()) - node.y};
  }
};

TEST_P(HandleDrag, MovesItsOwnOffCurvePointAndTheOtherSideOnlyAsTheNodeKindSays) {
  const HandleCase& t = GetParam();
  for (size_t n = 0; n < PATHS.size(); ++n) {
    SCOPED_TRACE(n);
    open(t.c, t.k, t.kind);
    const Contour source1 = zelktest::storedPoints(NODES, 1), source2 = zelktest::storedPoints(NODES, 2);
    const Contour& source = t.c == 1 ? source1 : source2;
    const TPOINT node = point(t.c, t.k);
    const TPOINT h = dragHandle(t.c, t.k, t.incoming, PATHS[n]);
    ASSERT_TRUE(h.x != 0 || h.y != 0);
    const Contour got = zelktest::storedPoints(NODES, t.c);
    ASSERT_EQ(got.size(), source.size());
    // the dragged handle's off-curve point: one and a half times the handle from the node
    EXPECT_EQ(got[t.dragged], (zelktest::Pt{node.x + half_even(1.5 * h.x), node.y + half_even(1.5 * h.y), false}));
    EXPECT_EQ(point(t.c, t.k), node) << "the node stays";
    Contour want = source;
    want[t.dragged] = got[t.dragged];
    if (t.kind == Kind::symmetric) {
      want[t.other] = {node.x - half_even(1.5 * h.x), node.y - half_even(1.5 * h.y), false};
    } else if (t.kind == Kind::smooth) {
      // turned about the node to point away from the handle, at its distance from the node
      const double ox = got[t.other].x - node.x, oy = got[t.other].y - node.y;
      const double sx = source[t.other].x - node.x, sy = source[t.other].y - node.y;
      const double len = std::hypot(double(h.x), double(h.y));
      EXPECT_NEAR(std::hypot(ox, oy), std::hypot(sx, sy), 0.75) << "it keeps its distance";
      EXPECT_LE(std::fabs(ox * h.y - oy * h.x) / len, 0.75) << "it lies on the handle's line";
      EXPECT_LT(ox * h.x + oy * h.y, 0) << "on the other side of the node";
      want[t.other] = got[t.other];
    }
    EXPECT_EQ(got, want) << "nothing else of the contour moves";
    const Contour& untouched = t.c == 1 ? source2 : source1;
    EXPECT_EQ(zelktest::storedPoints(NODES, 3 - t.c), untouched) << "nor the other contour";
    for (int c : {1, 2}) EXPECT_EQ(point(c, 1), point(c, NODES.ContourCount[c])) << "contour " << c << " stays closed";
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);

    // saved and opened again: what the drag left
    const Contour dragged1 = zelktest::storedPoints(NODES, 1), dragged2 = zelktest::storedPoints(NODES, 2);
    ASSERT_TRUE(SAVEGLYPH(2));
    ASSERT_TRUE(GETGLYPH(2, 0));
    EXPECT_EQ(zelktest::storedPoints(NODES, 1), dragged1) << "saved";
    EXPECT_EQ(zelktest::storedPoints(NODES, 2), dragged2) << "saved";
    // undo gives the glyph back as it was opened
    RESTOREUNDO();
    EXPECT_EQ(zelktest::storedPoints(NODES, 1), source1) << "undo";
    EXPECT_EQ(zelktest::storedPoints(NODES, 2), source2) << "undo";
    zelktest::putSimple(1, GLYPH);
  }
}

// Stored places: contour 1 is (150,400) (181,490 off) (300,500) (431,511 off) (450,620) (450,700)
// (50,700) (50,300) (119,309 off); contour 2 is (560,460) (560,40) (625,66 off) (720,160)
// (851,290 off) (880,380) (880,440 off) (820,500 off).
INSTANTIATE_TEST_SUITE_P(
    Nodes, HandleDrag,
    ::testing::Values(
        HandleCase{"FirstNodeIncoming", 1, 1, true, Kind::corner, 8, 1},
        HandleCase{"FirstNodeOutgoing", 1, 1, false, Kind::corner, 1, 8},
        HandleCase{"NodeBetweenCurvesIncoming", 1, 2, true, Kind::corner, 1, 3},
        HandleCase{"NodeBetweenCurvesOutgoing", 1, 2, false, Kind::corner, 3, 1},
        HandleCase{"NearlyInLineIncoming", 2, 3, true, Kind::corner, 2, 4},
        HandleCase{"NearlyInLineOutgoing", 2, 3, false, Kind::corner, 4, 2},
        HandleCase{"SmoothIncoming", 2, 3, true, Kind::smooth, 2, 4},
        HandleCase{"SmoothOutgoing", 2, 3, false, Kind::smooth, 4, 2},
        HandleCase{"SmoothFirstNodeIncoming", 1, 1, true, Kind::smooth, 8, 1},
        HandleCase{"SmoothFirstNodeOutgoing", 1, 1, false, Kind::smooth, 1, 8},
        HandleCase{"ImpliedNodeIncoming", 2, 5, true, Kind::symmetric, 6, 7},
        HandleCase{"ImpliedNodeOutgoing", 2, 5, false, Kind::symmetric, 7, 6}),
    [](const auto& info) { return std::string(info.param.what); });

class HandleDragOnce : public HandleDrag {};

// However the pointer got to its last pixel, a smooth node's other side is where a single move there
// puts it (a handle ending on its node, which gives no direction, leaves it as it was); a handle brought back to the press pixel leaves the glyph as it was, without an undo step.
TEST_F(HandleDragOnce, TheOtherSideOfASmoothNodeDependsOnlyOnWhereThePointerEnds) {
  for (bool incoming : {true, false}) {
    SCOPED_TRACE(incoming);
    std::vector<QPoint> wander;
    for (int i = 1; i <= 40; ++i) wander.push_back({i % 7 - 3 + i / 4, (i * 5) % 9 - 4});
    open(2, 3, Kind::smooth);
    dragHandle(2, 3, incoming, {wander.back()});
    const Contour once = zelktest::storedPoints(NODES, 2);
    open(2, 3, Kind::smooth);
    dragHandle(2, 3, incoming, wander);
    EXPECT_EQ(zelktest::storedPoints(NODES, 2), once);
    // by way of the node itself, where the handle has no direction
    open(2, 3, Kind::smooth);
    const QPoint toNode = pixel(2, 3) - at(handle(2, 3, incoming));
    dragHandle(2, 3, incoming, {wander[5], toNode, wander.back()});
    EXPECT_EQ(zelktest::storedPoints(NODES, 2), once) << "by way of the node";
    // ending on the node: the other side as it was at the press
    open(2, 3, Kind::smooth);
    const Contour source = zelktest::storedPoints(NODES, 2);
    dragHandle(2, 3, incoming, {wander[5], toNode});
    const Contour onNode = zelktest::storedPoints(NODES, 2);
    EXPECT_EQ(onNode[incoming ? 4 : 2], source[incoming ? 4 : 2]) << "ending on the node";
    EXPECT_EQ(onNode[incoming ? 2 : 4], (zelktest::Pt{720, 160, false})) << "the dragged off-curve point on the node";
  }
}

TEST_F(HandleDragOnce, HandleBroughtBackToThePressPixelChangesNothing) {
  for (Kind kind : {Kind::corner, Kind::smooth}) {
    for (bool incoming : {true, false}) {
      SCOPED_TRACE(static_cast<int>(kind) * 2 + incoming);
      open(2, 3, kind);
      const Contour one = zelktest::storedPoints(NODES, 1), two = zelktest::storedPoints(NODES, 2);
      dragHandle(2, 3, incoming, {{4, 2}, {9, 5}, {3, 1}, {0, 0}});
      EXPECT_EQ(zelktest::storedPoints(NODES, 1), one);
      EXPECT_EQ(zelktest::storedPoints(NODES, 2), two);
      EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
      EXPECT_EQ(SELTYPE, 1);
    }
  }
}

// Cubic nodes: a corner keeps its other handle, a symmetric node mirrors the dragged one, and a
// smooth node turns its other handle, which keeps the length it had at the press.
class CubicHandleDrag : public EditPanel {
 protected:
  void SetUp() override {
    EditPanel::SetUp();
    addContour({{100, 100}, {300, 100}, {500, 100}});
  }
  void setNode(uint8_t flags) {
    const int s = NODESUNIT::NODEREF(1, 2);
    NODES.Control1[s] = {-61, -29};
    NODES.Control2[s] = {83, 40};
    NODES.PointFlags[s] = flags;
    CLEARUNDO();
    press(pixel(1, 2));
    release(pixel(1, 2));
  }
};

TEST_F(CubicHandleDrag, TheOtherHandleFollowsAsTheNodeKindSays) {
  const int s = NODESUNIT::NODEREF(1, 2);
  const std::vector<QPoint> wander = {{3, 2}, {-4, 7}, {9, -3}, {2, 11}, {-6, -5}, {12, 4}, {5, 9}};
  for (bool incoming : {true, false}) {
    for (uint8_t flags : {uint8_t(0x80), uint8_t(0x88), uint8_t(0x00)}) {
      SCOPED_TRACE(std::to_string(incoming) + " " + std::to_string(flags));
      setNode(flags);
      const TPOINT other = incoming ? NODES.Control2[s] : NODES.Control1[s];
      const TPOINT from = {NODES.Points[s].x + (incoming ? NODES.Control1[s].x : NODES.Control2[s].x),
                           NODES.Points[s].y + (incoming ? NODES.Control1[s].y : NODES.Control2[s].y)};
      const QPoint press0(XMETRIC(from.x), YMETRIC(from.y));
      press(press0);
      ASSERT_EQ(SELTYPE, incoming ? 2 : 3);
      for (const QPoint& d : wander) moveTo(press0 + d);
      release(press0 + wander.back());
      const TPOINT h = {XEMU(press0.x() + wander.back().x()) - 300, YEMU(press0.y() + wander.back().y()) - 100};
      const TPOINT dragged = incoming ? NODES.Control1[s] : NODES.Control2[s];
      const TPOINT now = incoming ? NODES.Control2[s] : NODES.Control1[s];
      EXPECT_EQ(dragged, h);
      if (flags == 0x80) {
        EXPECT_EQ(now, other) << "a corner keeps its other handle";
      } else if (flags == 0x00) {
        EXPECT_EQ(now, (TPOINT{-h.x, -h.y})) << "a symmetric node mirrors it";
      } else {
        const double len = std::hypot(double(other.x), double(other.y));
        const double want = len / std::hypot(double(h.x), double(h.y));
        EXPECT_EQ(now, (TPOINT{-half_even(h.x * want), -half_even(h.y * want)})) << "a smooth node turns it";
      }
      RESTOREUNDO();
      EXPECT_EQ(NODES.Control1[s], (TPOINT{-61, -29}));
      EXPECT_EQ(NODES.Control2[s], (TPOINT{83, 40}));
    }
  }
}

}  // namespace
}  // namespace editortest
