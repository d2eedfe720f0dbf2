// The crossings of two curves found once and read both ways: the list for (b, a) worked out from
// the halving of (a, b) must be exactly the one the halving of (b, a) gives, and a contour's
// crossings with itself must be those of every ordered pair of its curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "geometry/j_bezier.h"
#include "geometry/j_bezierpair.h"
#include "geometry/j_polybezier.h"
#include "bezier_compare.h"
#include "shapes.h"

using namespace J_BEZIER;
using J_BEZIERPAIR::ArrayBezierPair;
using J_BEZIERPAIR::JbezierPair;
using J_POINT::JPoint;
using J_POLYBEZIER::Jpolybezier;

namespace {

using beziertest::differs;

// The size check uses ASSERT, which leaves only this helper, so the loop never indexes past the
// shorter list, but the calling test carries on and has to ask for failures itself. Entries are
// compared by position: the same crossings in another order count as a difference.
void expectSameList(const ArrayBezierPair& got, const ArrayBezierPair& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t k = 0; k < got.size(); ++k) {
    const std::string d = differs(got[k], want[k]);
    EXPECT_TRUE(d.empty()) << what << ": crossing " << k << " differs in " << d;
  }
}

Jbezier cubic(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
  return JBEZIER_CREATE(JPoint{x0, y0}, JPoint{x1, y1}, JPoint{x2, y2}, JPoint{x3, y3});
}

struct CurvePair {
  const char* name;
  Jbezier a, b;
};

std::vector<CurvePair> namedPairs() {
  return {
      {"two waves crossing thrice", cubic(0, 0, 100, 300, 200, -300, 300, 0),
       cubic(0, 10, 100, -290, 200, 310, 300, 10)},
      {"loop and line", cubic(0, 0, 300, 300, -100, 300, 200, 0), JBEZIER_CREATE(JPoint{-50, 120}, JPoint{250, 130})},
      {"quadratic and cubic", JBEZIER_CREATE(JPoint{0, 0}, JPoint{150, 400}, JPoint{300, 0}),
       cubic(0, 150, 100, 50, 200, 250, 300, 150)},
      {"bowl through a straight cubic, run the other way", cubic(0, 0, 100, 0, 200, 0, 300, 0),
       JBEZIER_CREATE(JPoint{300, 50}, JPoint{150, -100}, JPoint{0, 50})},
      {"touching at an end", cubic(0, 0, 50, 100, 150, 100, 200, 0), cubic(200, 0, 250, -100, 350, -100, 400, 0)},
      {"the same curve", cubic(0, 0, 50, 100, 150, 100, 200, 0), cubic(0, 0, 50, 100, 150, 100, 200, 0)},
      {"the same curve reversed", cubic(0, 0, 50, 100, 150, 100, 200, 0), cubic(200, 0, 150, 100, 50, 100, 0, 0)},
      {"vertical and horizontal lines", JBEZIER_CREATE(JPoint{0, -50}, JPoint{0, 50}),
       JBEZIER_CREATE(JPoint{-50, 0}, JPoint{50, 0})},
      {"lines on one line", JBEZIER_CREATE(JPoint{0, 0}, JPoint{100, 0}),
       JBEZIER_CREATE(JPoint{50, 0}, JPoint{150, 0})},
  };
}

// Random curves of every degree in a small field, so that many pairs cross more than once.
std::vector<CurvePair> randomPairs(int count) {
  // The seed is fixed, so a failing pair can be found again by the index printed with it.
  std::mt19937 gen(4711u);
  std::uniform_real_distribution<double> coord(0, 400);
  std::uniform_int_distribution<int> degree(1, 3);
  auto curve = [&] {
    // All four points are drawn before the degree is known, so each curve takes eight coordinates
    // from the generator whether or not it uses them. Braced lists are evaluated left to right,
    // which keeps the order of the draws fixed.
    const JPoint p0{coord(gen), coord(gen)}, p1{coord(gen), coord(gen)}, p2{coord(gen), coord(gen)},
        p3{coord(gen), coord(gen)};
    // The ends are p0 and p3 for each degree; a line ignores p1 and p2, and a quadratic ignores
    // p2.
    switch (degree(gen)) {
      case 1:
        return JBEZIER_CREATE(p0, p3);
      case 2:
        return JBEZIER_CREATE(p0, p1, p3);
      default:
        return JBEZIER_CREATE(p0, p1, p2, p3);
    }
  };
  std::vector<CurvePair> out;
  for (int k = 0; k < count; ++k) out.push_back({"random", curve(), curve()});
  return out;
}

TEST(CrossingMirror, ReversedListIsTheOtherOrdersList) {
  std::vector<CurvePair> pairs = namedPairs();
  const std::vector<CurvePair> random = randomPairs(3000);
  pairs.insert(pairs.end(), random.begin(), random.end());
  int reordered = 0;
  // Each pair is run with the flag off and on, since both the forward and the reversed list have
  // to hold in either mode.
  for (bool single : {false, true}) {
    for (size_t k = 0; k < pairs.size(); ++k) {
      const CurvePair& p = pairs[k];
      const std::string what = std::string(p.name) + " #" + std::to_string(k) + (single ? " (one contour)" : "");
      ArrayBezierPair reversed;
      const ArrayBezierPair forward = J_BEZIERPAIR::findIntersectionsBothWays(p.a, p.b, single, reversed);
      expectSameList(forward, J_BEZIERPAIR::FINDINTERSECTIONS(p.a, p.b, single), what + " forward");
      const ArrayBezierPair other = J_BEZIERPAIR::FINDINTERSECTIONS(p.b, p.a, single);
      expectSameList(reversed, other, what + " reversed");
      // Stops at the first pair that fails. A fatal failure in the helper does not end this test,
      // and without the return the comparison below would go on with lists already known to be
      // wrong.
      if (::testing::Test::HasFailure()) return;
      // the cases must include lists whose order changes with the order of the curves
      bool sameOrder = true;
      // The roles swap with the order of the arguments: the piece of p.a is CurveA in the forward
      // list and CurveB in the other. Matching pieces at each position mean the order did not
      // change; an empty list counts as unchanged.
      for (size_t h = 0; h < forward.size(); ++h)
        sameOrder = sameOrder && differs(forward[h].CurveA, other[h].CurveB).empty();
      if (!sameOrder) ++reordered;
    }
  }
  // Keeps the test from passing on easy cases only: if hardly any list changed its order,
  // reversing the forward list without sorting it anew would go unnoticed.
  EXPECT_GT(reordered, 10);
}

// Every ordered pair of curves tested on its own, as the contour's crossings were once found.
ArrayBezierPair everyOrderedPair(const Jpolybezier& c) {
  // Hits are gathered curve by curve in contour order, and the comparison is by position, so the
  // order of this loop is part of the expected result.
  ArrayBezierPair hits;
  for (int32_t i = 0; i < c.Count; ++i) {
    for (auto& h : J_POLYBEZIER::JPOLYBEZIER_INTERSECTS(c, c.Curves[i], 0, true)) {
      h.CurveA = c.Curves[i];
      // The parameter becomes a position along the whole contour, curve index plus parameter on
      // that curve: 0.25 on the curve with index 2 gives 2.25.
      h.TA = i + h.TA;
      hits.push_back(h);
    }
  }
  return hits;
}

// Curves are appended in the order given and their ends are not compared here, so the caller has
// to pass curves that join.
Jpolybezier chain(const std::vector<Jbezier>& curves) {
  Jpolybezier c = J_POLYBEZIER::JPOLYBEZIER_CREATE(static_cast<int32_t>(curves.size()));
  for (const Jbezier& b : curves) J_POLYBEZIER::JPOLYBEZIER_ADDCURVE(c, b);
  return c;
}

// A closed contour of random curves through random points: it crosses itself many times.
Jpolybezier scribble(uint32_t seed, int curves) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> coord(0, 500);
  std::vector<JPoint> on;
  for (int k = 0; k < curves; ++k) on.push_back({coord(gen), coord(gen)});
  std::vector<Jbezier> out;
  for (int k = 0; k < curves; ++k) {
    // The index wraps round, so the last curve ends where the first begins: with 10 curves, curve
    // 9 runs from on[9] to on[0].
    const JPoint a = on[k], b = on[(k + 1) % curves];
    // Lines, quadratics and cubics take turns, so each scribble mixes the degrees: 10 curves give
    // 4 lines, 3 quadratics and 3 cubics.
    switch (k % 3) {
      case 0:
        out.push_back(JBEZIER_CREATE(a, b));
        break;
      case 1:
        out.push_back(JBEZIER_CREATE(a, JPoint{coord(gen), coord(gen)}, b));
        break;
      default:
        out.push_back(JBEZIER_CREATE(a, JPoint{coord(gen), coord(gen)}, JPoint{coord(gen), coord(gen)}, b));
    }
  }
  return chain(out);
}

TEST(CrossingMirror, ContourCrossingsMatchEveryOrderedPair) {
  struct Case {
    std::string name;
    Jpolybezier contour;
  };
  std::vector<Case> cases{
      {"star", geomtest::polygon({{0, 0}, {200, 600}, {400, 0}, {-100, 380}, {500, 380}})},
      {"figure eight", chain({cubic(0, 0, 300, 300, 300, -300, 0, 0), cubic(0, 0, -300, 300, -300, -300, 0, 0)})},
      {"circle", geomtest::circle(0, 0, 300)},
      {"square", geomtest::rect(0, 0, 100, 100)},
      {"empty", J_POLYBEZIER::JPOLYBEZIER_CREATE(0)},
  };
  // The seed also sets the size, from 10 curves for seed 1 to 21 for seed 12.
  for (uint32_t seed = 1; seed <= 12; ++seed)
    cases.push_back({"scribble " + std::to_string(seed), scribble(seed, 9 + seed)});
  size_t total = 0;
  for (const Case& c : cases) {
    const ArrayBezierPair want = everyOrderedPair(c.contour);
    total += want.size();
    expectSameList(J_POLYBEZIER::JPOLYBEZIER_GETSINGLEINTERSECTIONS(c.contour), want, c.name);
  }
  // The sum over all contours shows that the lists compared were not mostly empty, as two empty
  // lists always agree.
  EXPECT_GT(total, 200u);
}

}  // namespace
