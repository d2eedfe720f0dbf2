// The crossing search of two curves halves them as the engine's pair routines do, level by level:
// JBEZIERPAIR_CREATE for the first pair, JBEZIERPAIR_SPLITANDCOMBINE for the halves, and
// JBEZIERPAIR_SMALLENOUGH and JBEZIERPAIR_CROSSINGLINES to stop. The search works on small pieces
// and skips pairs that cannot cross; its crossings must be exactly those of that procedure, also
// for a curve that carries the construction of an earlier split.
// The ray count of the containment test passes over curves far from the ray; the counts of a
// table of rays must stay what the curves give.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "geometry/j_beziercomputer.h"
#include "geometry/j_bezierpair.h"
#include "geometry/j_polybezier.h"
#include "bezier_compare.h"

using namespace J_BEZIER;
using J_BEZIERPAIR::ArrayBezierPair;
using J_BEZIERPAIR::JbezierPair;
using J_POINT::JPoint;

namespace {

// The halving procedure spelled out with the pair routines.
ArrayBezierPair halvingByRoutines(const Jbezier& a, const Jbezier& b, bool single) {
  using namespace J_BEZIERPAIR;
  std::vector<JbezierPair> level{JBEZIERPAIR_CREATE(a, b, single)}, next;
  ArrayBezierPair hits;
  while (!level.empty()) {
    for (JbezierPair& p : level) {
      if (!p.Hit) continue;
      auto chordsCross = [&p] {
        return J_BEZIERCOMPUTER::DOLINESEGMENTSINTERSECT(p.CurveA.P0.X, p.CurveA.P0.Y, p.CurveA.P3.X, p.CurveA.P3.Y,
                                                         p.CurveB.P0.X, p.CurveB.P0.Y, p.CurveB.P3.X, p.CurveB.P3.Y);
      };
      if (p.CurveA.Degree == 1 && p.CurveB.Degree == 1) {
        if (chordsCross() && JBEZIERPAIR_CROSSINGLINES(p)) hits.push_back(p);
      } else if (!JBEZIERPAIR_SMALLENOUGH(p) && !p.Collinear) {
        if (!JBEZIER_ISEQUALWITH(p.CurveA, p.CurveB) || p.Single)
          for (const JbezierPair& q : JBEZIERPAIR_SPLITANDCOMBINE(p)) next.push_back(q);
      } else if (chordsCross()) {
        hits.push_back(p);
      }
    }
    level.swap(next);
    next.clear();
  }
  return hits;
}

using beziertest::differs;

Jbezier cubic(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
  return JBEZIER_CREATE(JPoint{x0, y0}, JPoint{x1, y1}, JPoint{x2, y2}, JPoint{x3, y3});
}

// A curve split in the middle once and then moved: splitting it in the middle again reuses the
// construction stored by the first split, made before the move.
Jbezier movedAfterSplit(Jbezier c, double dx, double dy) {
  JBEZIER_SPLIT(c);
  for (JPoint* p : {&c.P0, &c.P1, &c.P2, &c.P3}) *p = JPoint{p->X + dx, p->Y + dy};
  return c;
}

struct CurvePair {
  const char* name;
  Jbezier a, b;
};

std::vector<CurvePair> pairs() {
  std::vector<CurvePair> out = {
      {"two waves crossing thrice", cubic(0, 0, 100, 300, 200, -300, 300, 0),
       cubic(0, 10, 100, -290, 200, 310, 300, 10)},
      {"loop and line", cubic(0, 0, 300, 300, -100, 300, 200, 0), JBEZIER_CREATE(JPoint{-50, 120}, JPoint{250, 130})},
      {"a loop against itself", cubic(0, 0, 300, 300, -100, 300, 200, 0), cubic(0, 0, 300, 300, -100, 300, 200, 0)},
      {"quadratic and cubic", JBEZIER_CREATE(JPoint{0, 0}, JPoint{150, 400}, JPoint{300, 0}),
       cubic(0, 150, 100, 50, 200, 250, 300, 150)},
      {"joined at a vertex", JBEZIER_CREATE(JPoint{0, 0}, JPoint{100, 200}, JPoint{200, 0}),
       JBEZIER_CREATE(JPoint{200, 0}, JPoint{300, -200}, JPoint{400, 0})},
      {"crossing lines", JBEZIER_CREATE(JPoint{0, 0}, JPoint{100, 100}),
       JBEZIER_CREATE(JPoint{0, 100}, JPoint{100, 0})},
      {"lines on one line", JBEZIER_CREATE(JPoint{0, 0}, JPoint{100, 0}),
       JBEZIER_CREATE(JPoint{50, 0}, JPoint{150, 0})},
      {"the same curve reversed", cubic(0, 0, 50, 100, 150, 100, 200, 0), cubic(200, 0, 150, 100, 50, 100, 0, 0)},
      {"ends a hair apart", cubic(0, 0, 50, 100, 150, 100, 200, 0), cubic(200.05, 0.05, 100, -100, 100, 200, 0, 40)},
      {"a curve with an earlier split, moved", movedAfterSplit(cubic(0, 0, 100, 300, 200, -300, 300, 0), 0, 7),
       cubic(0, 10, 100, -290, 200, 310, 300, 10)},
      {"a line with an earlier split, moved", movedAfterSplit(JBEZIER_CREATE(JPoint{0, 0}, JPoint{300, 40}), 3, -2),
       JBEZIER_CREATE(JPoint{0, 80}, JPoint{150, -300}, JPoint{300, 60})},
  };
  std::mt19937 gen(1234u);
  std::uniform_real_distribution<double> coord(0, 400);
  std::uniform_int_distribution<int> degree(1, 3);
  auto curve = [&] {
    const JPoint p0{coord(gen), coord(gen)}, p1{coord(gen), coord(gen)}, p2{coord(gen), coord(gen)},
        p3{coord(gen), coord(gen)};
    const int d = degree(gen);
    return d == 1 ? JBEZIER_CREATE(p0, p3) : d == 2 ? JBEZIER_CREATE(p0, p1, p3) : JBEZIER_CREATE(p0, p1, p2, p3);
  };
  for (int k = 0; k < 2000; ++k) out.push_back({"random", curve(), curve()});
  return out;
}

TEST(HalvingModel, CrossingsAreThoseOfThePairRoutines) {
  struct ResetMode {
    ~ResetMode() { J_BEZIERCOMPUTER::MODE_REJECTPOINTS = 0; }
  } reset;
  const std::vector<CurvePair> table = pairs();
  size_t found = 0;
  for (int mode : {0, 1}) {
    J_BEZIERCOMPUTER::MODE_REJECTPOINTS = mode;
    for (bool single : {false, true})
      for (size_t k = 0; k < table.size(); ++k) {
        const CurvePair& p = table[k];
        const ArrayBezierPair want = halvingByRoutines(p.a, p.b, single);
        const ArrayBezierPair got = J_BEZIERPAIR::FINDINTERSECTIONS(p.a, p.b, single);
        const std::string what = std::string(p.name) + " #" + std::to_string(k) + " mode " + std::to_string(mode) +
                                 (single ? " (one contour)" : "");
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t h = 0; h < got.size(); ++h) {
          const std::string d = differs(got[h], want[h]);
          ASSERT_TRUE(d.empty()) << what << ": crossing " << h << " differs in " << d;
        }
        found += got.size();
      }
  }
  EXPECT_GT(found, 1000u);
}

// The earlier split of a curve is what its next split in the middle reuses.
TEST(HalvingModel, StoredConstructionCounts) {
  const Jbezier moved = movedAfterSplit(cubic(0, 0, 100, 300, 200, -300, 300, 0), 0, 7);
  const Jbezier fresh = cubic(0, 7, 100, 307, 200, -293, 300, 7);
  const Jbezier other = cubic(0, 10, 100, -290, 200, 310, 300, 10);
  const ArrayBezierPair a = J_BEZIERPAIR::FINDINTERSECTIONS(moved, other, false);
  const ArrayBezierPair b = J_BEZIERPAIR::FINDINTERSECTIONS(fresh, other, false);
  bool same = a.size() == b.size();
  for (size_t h = 0; same && h < a.size(); ++h) same = differs(a[h], b[h]).empty();
  EXPECT_FALSE(same);
}

// A square of side 100 with its lower left corner at the origin, drawn clockwise, and curves far
// from it: rays leaving (50, 50) to the left.
TEST(RayCount, CurvesFarFromTheRayAddNothing) {
  using namespace J_POLYBEZIER;
  auto square = [](bool withFarCurves) {
    Jpolybezier c = JPOLYBEZIER_CREATE(0);
    const JPoint pts[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    for (int k = 0; k < 4; ++k) {
      JPOLYBEZIER_ADDCURVE(c, JBEZIER_CREATE(pts[k], pts[(k + 1) % 4]));
      if (withFarCurves && k == 1) {
        // a detour far above the ray and back (it would not close the square, which does not matter)
        JPOLYBEZIER_ADDCURVE(c, cubic(100, 100, 100, 400, 300, 400, 300, 300));
        JPOLYBEZIER_ADDCURVE(c, JBEZIER_CREATE(JPoint{300, 300}, JPoint{400, 500}, JPoint{100, 100}));
      }
    }
    return c;
  };
  struct Ray {
    JPoint from, to;
    int crossings;
  };
  const Ray rays[] = {
      {{50, 50}, {-32767, 70.02}, 1},    // through the left edge
      {{150, 50}, {-32767, 70.02}, 2},   // from outside, through both upright edges
      {{50, 150}, {-32767, 170.02}, 0},  // above the square
      {{50, 97}, {-32767, 97}, 1},       // level, three units below the top edge
      {{50, 99.5}, {-32767, 99.5}, 2},   // level, half a unit below it: the edge counts as well
  };
  for (bool far : {false, true})
    for (const Ray& r : rays)
      EXPECT_EQ(JPOLYBEZIER_GETCROSSINGNUMBER(square(far), r.from, r.to), r.crossings)
          << r.from.X << "," << r.from.Y << (far ? " with far curves" : "");
}

}  // namespace
