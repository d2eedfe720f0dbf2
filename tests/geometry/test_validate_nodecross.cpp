// Contours that cross themselves where they pass through one of their nodes a second time (a
// figure eight, a bow tie whose lobes meet at a node, a loop running round a smaller loop inside
// it), with counters in their lobes or without, running either way, in lines, quadratic and cubic
// curves, built and made from the contours of real glyphs: every row repaired in turn until none
// is offered leaves the lobes as contours of their own (a loop that adds nothing to the fill
// gone), the fill as it was, no error, no direction row refused, and no repair that was made
// without changing the outline. Also the direction check when the checks it needs are off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "geometry/nodesunit_bridge.h"
#include "geometry/validate.h"
#include "geometry/j_bezier.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "nodes_builder.h"
#include "support/scripted.h"
#include "validate_fixtures.h"

using NODESUNIT::NODES;
using NODESUNIT::TNODES;
using geomtest::addContour;
using geomtest::addQuadContour;
using geomtest::addSquare;
using geomtest::describe;
using geomtest::kinds;

namespace {

double filledArea() { return VALIDATE::FILLEDAREA(NODESUNIT::GLYPHTOJPOLYBEZIERS(NODES)); }

// The errors of a finding list.
std::multiset<int> errors(std::multiset<int> s) {
  for (auto it = s.begin(); it != s.end();) it = (*it >= 100) ? s.erase(it) : std::next(it);
  return s;
}

// What repairing every row in turn came to.
struct RowRun {
  int repairs = 0, refused = 0, unchanged = 0, steps = 0;
  std::multiset<int> refusedKinds;
  double crossingDrift = 0;  // the most a repair of a crossing moved the filled area
  std::string trail;
};

// Repairs the first row offered (repairable and not refused on this outline) until none is left.
// A repair that is made must change the outline.
RowRun repairEveryRow(uint16_t glyph) {
  RowRun run;
  VALIDATE::VALIDATETHISGLYPH(glyph);
  run.trail = describe(kinds());
  auto before = NODESUNIT::newNodes();
  std::set<int> refusedRows;  // rows refused on the outline as it is now
  for (; run.steps < 60; ++run.steps) {
    int e = 0;
    for (int k = 1; k <= VALIDATE::THISERROR.count && e == 0; ++k)
      if (VALIDATE::CANREPAIR(VALIDATE::THISERROR.entries[k].kind) && refusedRows.count(k) == 0) e = k;
    if (e == 0) break;
    *before = NODES;
    const int kind = VALIDATE::THISERROR.entries[e].kind;
    const double area = filledArea();
    VALIDATE::REPAIRERROR(e, 0);
    if (kind == 2) run.crossingDrift = std::max(run.crossingDrift, std::fabs(filledArea() - area));
    if (VALIDATE::REPAIRREFUSED) {
      ++run.refused;
      run.refusedKinds.insert(kind);
      refusedRows.insert(e);
      continue;
    }
    ++run.repairs;
    if (NODESUNIT::SAMENODES(NODES, *before)) {
      ++run.unchanged;
      ADD_FAILURE() << "the repair of a row of kind " << kind << " changed nothing; " << run.trail;
      break;
    }
    refusedRows.clear();
    VALIDATE::VALIDATETHISGLYPH(glyph);
    run.trail += " ->" + describe(kinds());
  }
  return run;
}

struct Shape {
  const char* name;
  bool cubic;
  std::function<void(TNODES&)> build;
  int contoursAfter;
};

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> list = {
      {"a bow tie of lines", true,
       [](TNODES& r) { addContour(r, {{0, 0}, {0, 400}, {200, 200}, {400, 0}, {400, 400}, {200, 200}}); }, 2},
      {"a bow tie of lines starting at its crossing", true,
       [](TNODES& r) { addContour(r, {{200, 200}, {0, 400}, {0, 0}, {200, 200}, {400, 400}, {400, 0}}); }, 2},
      {"a bow tie of lines in a quadratic outline", false,
       [](TNODES& r) { addContour(r, {{0, 0}, {0, 400}, {200, 200}, {400, 0}, {400, 400}, {200, 200}}); }, 2},
      {"a figure eight of quadratic curves", false,
       [](TNODES& r) {
         addQuadContour(r, {{500, 500, true, 300, 900},
                            {100, 500, true, 300, 100},
                            {500, 500, true, 700, 900},
                            {900, 500, true, 700, 100}});
       },
       2},
      {"a figure eight of cubic curves", true,
       [](TNODES& r) {
         addContour(r, {{500, 500, 100, -250, -100, 250},
                        {100, 500, 0, 250, 0, -250},
                        {500, 500, -100, -250, 100, 250},
                        {900, 500, 0, 250, 0, -250}});
       },
       2},
      {"a bow tie with a counter in one lobe", true,
       [](TNODES& r) {
         addContour(r, {{0, 0}, {0, 600}, {300, 300}, {600, 0}, {600, 600}, {300, 300}});
         addSquare(r, 420, 250, 100);
       },
       3},
      // lobes with counters: the lobes of a figure eight run opposite ways, each counter against
      // its lobe
      {"a bow tie with a counter in each lobe", true,
       [](TNODES& r) {
         addContour(r, {{0, 0}, {0, 600}, {300, 300}, {600, 0}, {600, 600}, {300, 300}});
         addSquare(r, 40, 260, 80, true);
         addSquare(r, 480, 260, 80);
       },
       4},
      {"a figure eight of quadratic curves with a counter in each lobe", false,
       [](TNODES& r) {
         addQuadContour(r, {{500, 500, true, 300, 900},
                            {100, 500, true, 300, 100},
                            {500, 500, true, 700, 900},
                            {900, 500, true, 700, 100}});
         addSquare(r, 250, 450, 100);
         addSquare(r, 650, 450, 100, true);
       },
       4},
      {"a figure eight of cubic curves with a counter in each lobe", true,
       [](TNODES& r) {
         addContour(r, {{500, 500, 100, -250, -100, 250},
                        {100, 500, 0, 250, 0, -250},
                        {500, 500, -100, -250, 100, 250},
                        {900, 500, 0, 250, 0, -250}});
         addSquare(r, 250, 450, 100);
         addSquare(r, 650, 450, 100, true);
       },
       4},
      {"a figure eight of cubic curves coming into its crossing without handles, with a counter in a lobe", true,
       [](TNODES& r) {
         addContour(r, {{500, 500, 0, 0, -100, 250},
                        {100, 500, 0, 250, 0, -250},
                        {500, 500, 0, 0, 100, 250},
                        {900, 500, 0, 250, 0, -250}});
         addSquare(r, 250, 450, 100);
       },
       3},
      // lobes inside lobes: a contour that runs round a square and then round a smaller loop
      // inside it, the same way, crossing at a corner node; the inner loop adds nothing
      {"a loop inside a loop, clockwise", true,
       [](TNODES& r) {
         addContour(r, {{0, 0}, {0, 600}, {600, 600}, {600, 0}, {0, 0}, {100, 300}, {300, 300}, {300, 100}});
       },
       1},
      {"a loop inside a loop, counter-clockwise", true,
       [](TNODES& r) {
         addContour(r, {{0, 0}, {600, 0}, {600, 600}, {0, 600}, {0, 0}, {300, 100}, {300, 300}, {100, 300}});
       },
       1},
      {"a loop inside a loop in a quadratic outline, with a counter beside it", false,
       [](TNODES& r) {
         addQuadContour(r, {{0, 0}, {0, 600}, {600, 600, true, 700, 300}, {600, 0}, {0, 0}, {100, 300},
                            {300, 300, true, 330, 200}, {300, 100}});
         addSquare(r, 400, 400, 100, true);
       },
       2},
      {"a loop inside a loop of cubic curves, counter-clockwise, with a counter beside it", true,
       [](TNODES& r) {
         addContour(r, {{0, 0}, {600, 0, 0, 0, 150, 200}, {600, 600}, {0, 600}, {0, 0}, {300, 100, 0, 0, 60, 60},
                        {300, 300}, {100, 300}});
         addSquare(r, 400, 400, 100);
       },
       2},
      {"three lobes crossing at two nodes", true,
       [](TNODES& r) {
         addContour(r, {{0, 0}, {0, 400}, {200, 200}, {400, 0}, {600, 200}, {800, 400}, {800, 0}, {600, 200},
                        {400, 400}, {200, 200}});
       },
       3},
  };
  return list;
}

class NodeCrossing : public geomtest::ValidatorShapes<1100> {};

TEST_F(NodeCrossing, RepairedIntoItsLobesWithTheFillKept) {
  for (const Shape& s : shapes()) {
    SCOPED_TRACE(s.name);
    SetUp();
    NODES.IsCubic = s.cubic ? 1 : 0;
    s.build(NODES);
    const double area = filledArea();
    VALIDATE::VALIDATETHISGLYPH(0);
    EXPECT_EQ(kinds().count(2), 1u) << describe(kinds());
    const RowRun run = repairEveryRow(0);
    EXPECT_EQ(run.refused, 0) << run.trail;
    EXPECT_EQ(run.unchanged, 0) << run.trail;
    EXPECT_EQ(describe(kinds()), " none") << run.trail;
    EXPECT_EQ(NODES.NumContours, s.contoursAfter) << run.trail;
    // cut into its loops, the contour fills what it filled (to the anti-aliased pixels at the
    // node, measured); nodes added at the extremes afterwards fall on whole units
    EXPECT_LT(run.crossingDrift, 2.0) << run.trail;
    EXPECT_NEAR(filledArea(), area, VALIDATE::AREASLACK(15, area)) << run.trail;
    EXPECT_EQ(NODES.IsCubic, s.cubic ? 1 : 0);
  }
}

// The contours of real glyphs made to cross themselves at one of their nodes: a contour whose only
// farthest point in one of eight directions is a node is run from that node and then on round a
// second loop through it. The second loop is the contour's mirror image across the line through
// the node square to that direction (a figure eight, its lobes running opposite ways), or a copy
// of the contour made smaller into the corner at the node, running its way (a loop inside a loop
// that adds nothing), taken where it lies inside the contour, or that copy turned over (running
// the other way, inside or out). Each is taken where it keeps clear of the glyph's other
// contours; the glyph keeps that contour alone, or its other contours too (its counters then lie
// in one lobe). `way` picks the way-th direction that gives such a loop.
enum class Loop { Mirror, Inside, Turned };
struct Mirror {
  int ux, uy;  // the direction
};
constexpr Mirror kMirrors[] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

J_POINT::JPoint mirrored(const J_POINT::JPoint& p, const Mirror& m, const J_POINT::JPoint& at) {
  const double c = m.ux * at.X + m.uy * at.Y;  // the line: ux x + uy y = c
  const double d = (m.ux * p.X + m.uy * p.Y - c) / (m.ux * m.ux + m.uy * m.uy);
  return {p.X - 2 * d * m.ux, p.Y - 2 * d * m.uy};
}

// The way a curve leaves its start (`start`) or comes into its end, as a direction away from
// that end; zero when the curve has no length.
J_POINT::JPoint armAt(const J_BEZIER::Jbezier& b, bool start) {
  std::vector<J_POINT::JPoint> pts{b.P0};
  if (b.Degree >= 2) pts.push_back(b.P1);
  if (b.Degree == 3) pts.push_back(b.P2);
  pts.push_back(b.P3);
  if (!start) std::reverse(pts.begin(), pts.end());
  for (size_t k = 1; k < pts.size(); ++k) {
    const double dx = pts[k].X - pts[0].X, dy = pts[k].Y - pts[0].Y, len = std::hypot(dx, dy);
    if (len > 1e-9) return {dx / len, dy / len};
  }
  return {0, 0};
}

bool crossingAtNode(const TNODES& glyph, int c, Loop loop, bool withOthers, TNODES& out, int way = 0) {
  const J_POLYBEZIER::Jpolybezier poly = NODESUNIT::CONTOURTOJPOLYBEZIER(glyph, c);
  if (poly.Count < 3) return false;
  for (const Mirror& m : kMirrors) {
    auto reach = [&](const J_POINT::JPoint& p) { return m.ux * p.X + m.uy * p.Y; };
    double best = -1e18;
    int bestCurve = -1, ties = 0;
    for (int i = 0; i < poly.Count; ++i) {
      const J_BEZIER::Jbezier& b = poly.Curves[static_cast<size_t>(i)];
      const J_POINT::JPoint pts[] = {b.P0, b.P1, b.P2};
      for (int k = 0; k < (b.Degree == 3 ? 3 : b.Degree == 2 ? 2 : 1); ++k) {
        const double v = reach(pts[k]);
        if (v > best + 1e-9) {
          best = v;
          ties = 1;
          bestCurve = k == 0 ? i : -1;
        } else if (v > best - 1e-9) {
          ++ties;
        }
      }
    }
    if (ties != 1 || bestCurve < 0) continue;
    const J_POINT::JPoint at = poly.Curves[static_cast<size_t>(bestCurve)].P0;
    std::vector<J_BEZIER::Jbezier> curves;
    for (int j = 0; j < poly.Count; ++j) curves.push_back(poly.Curves[static_cast<size_t>((bestCurve + j) % poly.Count)]);
    std::function<J_POINT::JPoint(const J_POINT::JPoint&)> second = [&](const J_POINT::JPoint& p) {
      return mirrored(p, m, at);
    };
    if (loop != Loop::Mirror) {
      // into the corner between the two arms at the node (the node is a corner of the contour's
      // hull): half the size, and drawn a little towards the middle of the corner so that its
      // arms lie between the contour's own
      const J_POINT::JPoint d1 = armAt(curves.front(), true), d2 = armAt(curves.back(), false);
      const double det = d1.X * d2.Y - d1.Y * d2.X;
      if (std::fabs(det) < 0.25) continue;
      constexpr double s = 0.5, e = 0.15;
      const bool turned = loop == Loop::Turned;
      second = [=](const J_POINT::JPoint& p) {
        const double x = p.X - at.X, y = p.Y - at.Y;
        const double a = (x * d2.Y - y * d2.X) / det, b = (d1.X * y - d1.Y * x) / det;  // p = a d1 + b d2
        const double na = s * (turned ? b + e * a : a + e * b), nb = s * (turned ? a + e * b : b + e * a);
        return J_POINT::JPoint{at.X + na * d1.X + nb * d2.X, at.Y + na * d1.Y + nb * d2.Y};
      };
    }
    const size_t n = curves.size();
    for (size_t j = 0; j < n; ++j) {
      const J_BEZIER::Jbezier& b = curves[j];
      const J_BEZIER::TJPOINTARRAY_4 pts = {second(b.P0), second(b.P1), second(b.P2), second(b.P3)};
      curves.push_back(J_BEZIER::JBEZIER_CREATE(pts, b.Degree));
    }
    {
      // the copy lies inside the contour (clear of its outline but at the node), and clear of
      // the glyph's other contours: the lobes cross nothing but each other at the node
      const std::vector<J_POINT::JPoint> own = J_POLYBEZIER::windingOutline(poly);
      const std::vector<J_POINT::JPoint> copy = J_POLYBEZIER::windingOutline(J_POLYBEZIER::JPOLYBEZIER_FROMCURVES(
          std::vector<J_BEZIER::Jbezier>(curves.begin() + static_cast<std::ptrdiff_t>(n), curves.end())));
      bool clear = true;
      for (const J_POINT::JPoint& p : copy)
        clear = clear && (loop != Loop::Inside || std::hypot(p.X - at.X, p.Y - at.Y) < 4 ||
                          J_POLYBEZIER::windingAround(own, p) != 0);
      for (int k = 1; k <= glyph.NumContours && clear && withOthers; ++k) {
        if (k == c) continue;
        const std::vector<J_POINT::JPoint> other =
            J_POLYBEZIER::windingOutline(NODESUNIT::CONTOURTOJPOLYBEZIER(glyph, k));
        for (const J_POINT::JPoint& p : copy) clear = clear && J_POLYBEZIER::windingAround(other, p) == 0;
        for (const J_POINT::JPoint& p : other) clear = clear && J_POLYBEZIER::windingAround(copy, p) == 0;
      }
      if (!clear) continue;
    }
    if (way-- > 0) continue;  // the way-th direction that gives such a loop
    out = *NODESUNIT::newNodes();
    out.IsCubic = glyph.IsCubic;
    if (!NODESUNIT::JPOLYBEZIERTOCONTOUR(out, J_POLYBEZIER::JPOLYBEZIER_FROMCURVES(std::move(curves)))) return false;
    if (withOthers)
      for (int k = 1; k <= glyph.NumContours; ++k)
        if (k != c && !NODESUNIT::JPOLYBEZIERTOCONTOUR(out, NODESUNIT::CONTOURTOJPOLYBEZIER(glyph, k))) return false;
    return true;
  }
  return false;
}

struct FontCase {
  const char* name;
  const char* font;
  int step;     // every step-th glyph
  int atLeast;  // shapes repaired, at least
  Loop loop;
  bool withOthers;  // the glyph's other contours (its counters) kept
};

class NodeCrossingGlyphs : public geomtest::ValidatorFonts<FontCase> {};

TEST_P(NodeCrossingGlyphs, RepairedIntoItsLobesWithTheFillKept) {
  const FontCase run = GetParam();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(run.font).string(), 0)) << "stage " << TTHMOD::ETRACK;
  VALIDATE::SETVALIDATEOPTIONS();
  static TTHMOD::TEMPGLYPH temp;
  auto glyph = NODESUNIT::newNodes();
  int repaired = 0;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; g += run.step) {
    TTHMOD::OPENGLYPH(NODES, temp, g, false);
    if (temp.NUMCOMPONENTS > 0 || NODES.NumContours == 0) continue;
    *glyph = NODES;
    if (!crossingAtNode(*glyph, 1, run.loop, run.withOthers, NODES)) continue;
    SCOPED_TRACE("glyph " + std::to_string(g));
    const double area = filledArea();
    VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(g));
    const std::multiset<int> found = kinds();
    if (found.count(2) == 0) continue;  // the contour also crossed itself elsewhere: found as another kind
    const int errorsOfItsOwn = static_cast<int>(errors(found).size());
    const RowRun run2 = repairEveryRow(static_cast<uint16_t>(g));
    EXPECT_EQ(run2.unchanged, 0) << run2.trail;
    // a repair may be refused where the outline is not yet ready for it (a crossing tangled with
    // another contour's) or where it would change the fill; turning the lobes never is
    EXPECT_EQ(run2.refusedKinds.count(7), 0u) << run2.trail;
    EXPECT_EQ(kinds().count(2), 0u) << run2.trail;
    EXPECT_EQ(describe(errors(kinds())), " none") << run2.trail << " (" << errorsOfItsOwn << " errors at first)";
    EXPECT_LT(run2.crossingDrift, VALIDATE::AREASLACK(2, area)) << run2.trail;
    EXPECT_NEAR(filledArea(), area, VALIDATE::AREASLACK(15, area)) << run2.trail;
    ++repaired;
  }
  EXPECT_GE(repaired, run.atLeast);
  std::printf("%s: %d shapes repaired\n", run.name, repaired);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, NodeCrossingGlyphs,
    ::testing::Values(FontCase{"Quadratic", "LiberationSans-Regular.ttf", 9, 40, Loop::Mirror, false},
                      FontCase{"Cubic", "Cantarell-Regular.otf", 7, 40, Loop::Mirror, false},
                      FontCase{"Heavy", "fixtures/heavy-instance.ttf", 1, 10, Loop::Mirror, false},
                      FontCase{"QuadraticWithCounters", "LiberationSans-Regular.ttf", 9, 40, Loop::Mirror, true},
                      FontCase{"CubicWithCounters", "Cantarell-Regular.otf", 7, 40, Loop::Mirror, true},
                      FontCase{"QuadraticLoopInside", "LiberationSans-Regular.ttf", 9, 20, Loop::Inside, false},
                      FontCase{"CubicLoopInside", "Cantarell-Regular.otf", 7, 20, Loop::Inside, false},
                      FontCase{"QuadraticLoopInsideWithCounters", "LiberationSans-Regular.ttf", 9, 15, Loop::Inside,
                               true},
                      FontCase{"CubicLoopInsideWithCounters", "Cantarell-Regular.otf", 7, 20, Loop::Inside, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The outline of a serif A in a CFF font, its outer contour run on round a second loop at each
// corner where it can be (its mirror image, or a smaller copy turned over): the lobes run
// opposite ways and the counter lies in one of them. Where the crossing at the apex is found
// inside the curves (the curve into the apex has no handle there), the repair merges the
// contour, and the lobe with its counter is turned with it.
TEST_F(NodeCrossing, AnACrossingItselfAtACornerIsRepairedWithItsCounter) {
  auto glyph = NODESUNIT::newNodes();
  glyph->IsCubic = 1;
  addContour(*glyph, {{0, 0},           {236, 0},       {236, 39, 0, 0, -43, 4},   {146, 83, 0, -33, 0, 15},
                      {208, 249, -22, -49, 0, 0},       {497, 249, 0, 0, 7, -19},  {518, 197, -7, 16, 0, 0},
                      {537, 153, 0, 0, 13, -30},        {558, 78, 0, 20, 0, -33},  {469, 34, 36, 3, 0, 0},
                      {469, 0},         {755, 0},       {755, 36, 0, 0, -50, 7},   {673, 96, 16, -28, -7, 14},
                      {410, 743, 0, 0, -7, 0},          {342, 730, 11, 8, 0, 0},   {134, 210, 0, 0, -63, -157},
                      {0, 36, 60, 6, 0, 0}});
  addContour(*glyph, {{222, 292}, {351, 621}, {484, 292}});
  int shapes = 0;
  for (const Loop loop : {Loop::Mirror, Loop::Turned}) {
    for (int way = 0; crossingAtNode(*glyph, 1, loop, true, NODES, way); ++way) {
      SCOPED_TRACE(std::string(loop == Loop::Mirror ? "mirrored" : "turned") + ", direction " +
                   std::to_string(way + 1));
      const double area = filledArea();
      VALIDATE::VALIDATETHISGLYPH(0);
      if (kinds().count(2) == 0) continue;  // a loop turned over inside touches the contour, crossing nothing
      const RowRun run = repairEveryRow(0);
      EXPECT_EQ(run.refusedKinds.count(7), 0u) << run.trail;
      EXPECT_EQ(describe(errors(kinds())), " none") << run.trail;
      EXPECT_NEAR(filledArea(), area, VALIDATE::AREASLACK(15, area)) << run.trail;
      ++shapes;
    }
  }
  EXPECT_GE(shapes, 4);
}

// Lobes left by a repair that ran opposite ways, one with a counter: the lobe with its counter
// runs the wrong way, and both are reported. Neither can be turned alone without changing the
// fill; the repair of either row turns the two together, and the glyph is clean.
class LobeDirections : public geomtest::ValidatorShapes<1100> {};

TEST_F(LobeDirections, ALobeAndItsCounterTurnTogether) {
  for (const bool counterRow : {false, true}) {
    for (const bool cubic : {true, false}) {
      SCOPED_TRACE(std::string(counterRow ? "the counter's row" : "the lobe's row") +
                   (cubic ? ", cubic" : ", quadratic"));
      SetUp();
      NODES.IsCubic = cubic ? 1 : 0;
      addSquare(NODES, 0, 0, 400, true);      // counter-clockwise
      addSquare(NODES, 500, 0, 400);          // clockwise, against the first
      addSquare(NODES, 600, 100, 200, true);  // its counter, counter-clockwise
      addSquare(NODES, 1000, 0, 400, true);   // a third lobe: counter-clockwise is the way of most
      const double area = filledArea();
      VALIDATE::VALIDATETHISGLYPH(0);
      ASSERT_EQ(describe(errors(kinds())), " 7 7");
      const int e = counterRow ? 2 : 1;
      ASSERT_EQ(VALIDATE::THISERROR.entries[e].a, counterRow ? 3 : 2);
      VALIDATE::REPAIRERROR(e, 0);
      EXPECT_FALSE(VALIDATE::REPAIRREFUSED);
      EXPECT_NEAR(filledArea(), area, 1.0);
      VALIDATE::VALIDATETHISGLYPH(0);
      EXPECT_EQ(describe(kinds()), " none");
    }
  }
}

// With a check the direction check needs switched off, a clean glyph has no finding: the direction
// check is counted as not run (its bit in the record) rather than reported as an error.
class DirectionNeeds : public geomtest::ValidatorShapes<1100> {};

TEST_F(DirectionNeeds, ACleanGlyphHasNoFinding) {
  for (const int off : {2, 3, 4, 5}) {
    SCOPED_TRACE("check " + std::to_string(off) + " off");
    SetUp();
    addSquare(NODES, 0, 0, 300);
    VALIDATE::VALIDATE_OPTIONS[off] = 0;
    VALIDATE::VALIDATETHISGLYPH(0);
    EXPECT_EQ(describe(kinds()), " none");
    EXPECT_EQ(VALIDATE::THISERROR.status, 3);
    EXPECT_EQ(VALIDATE::THISERROR.skipped, VALIDATE::CHECKBIT(off) | VALIDATE::CHECKBIT(7));
    EXPECT_EQ(VALIDATE::THISERROR.notRun, VALIDATE::CHECKBIT(7));
  }
  // with the direction check itself off it is only skipped
  SetUp();
  addSquare(NODES, 0, 0, 300);
  VALIDATE::VALIDATE_OPTIONS[3] = 0;
  VALIDATE::VALIDATE_OPTIONS[7] = 0;
  VALIDATE::VALIDATETHISGLYPH(0);
  EXPECT_EQ(describe(kinds()), " none");
  EXPECT_EQ(VALIDATE::THISERROR.notRun, 0u);
  // a glyph with a crossing and every check on: the direction waits for the crossing's repair
  SetUp();
  addContour(NODES, {{0, 0}, {0, 400}, {200, 200}, {400, 0}, {400, 400}, {200, 200}});
  VALIDATE::VALIDATETHISGLYPH(0);
  EXPECT_EQ(describe(errors(kinds())), " 2 50");
  EXPECT_EQ(VALIDATE::THISERROR.notRun, 0u);
}

}  // namespace
