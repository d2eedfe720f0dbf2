// Curls: contours that run round their outline and then on round a smaller copy of it, crossing
// themselves where they pass from one lap to the other. A curl in a lobe of a figure eight, a curl
// round a curl (the copy a curl itself, or a second contour), a curl round its reflected copy,
// quadratic and cubic: every row repaired in turn until none is offered ends, each repair either
// refused with the outline exactly as it was or moving a point (no step for a repair that only
// renumbers the contours, no cycle of steps), and the fill, sampled with the non-zero rule, keeps
// every point it had: no wedge cut out of the ink, no lobe filled in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "geometry/j_boolean.h"
#include "geometry/j_polybezier.h"
#include "geometry/nodesunit_bridge.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_transform.h"
#include "fill_compare.h"
#include "nodes_builder.h"
#include "validate_fixtures.h"

using NODESUNIT::NODES;
using NODESUNIT::TNODES;
using geomtest::contourSet;
using geomtest::describe;
using geomtest::FillDiff;
using geomtest::fillDiff;
using geomtest::kinds;
using geomtest::outlineState;
using J_BEZIER::Jbezier;
using J_POINT::JPoint;

namespace {

using Curves = std::vector<Jbezier>;
using Map = std::function<JPoint(const JPoint&)>;

Jbezier mapped(const Jbezier& b, const Map& f) {
  const J_BEZIER::TJPOINTARRAY_4 pts = {f(b.P0), f(b.P1), f(b.P2), f(b.P3)};
  return J_BEZIER::JBEZIER_CREATE(pts, b.Degree);
}
Curves mapped(const Curves& c, const Map& f) {
  Curves out;
  for (const Jbezier& b : c) out.push_back(mapped(b, f));
  return out;
}
Map scaled(JPoint at, double k) {
  return [=](const JPoint& p) { return JPoint{at.X + k * (p.X - at.X), at.Y + k * (p.Y - at.Y)}; };
}
Map mirroredX(double x) {
  return [=](const JPoint& p) { return JPoint{2 * x - p.X, p.Y}; };
}
// b with its end (or start) moved to p, the control next to it moved along
Jbezier withEnd(Jbezier b, const JPoint& p, bool start) {
  JPoint& e = start ? b.P0 : b.P3;
  const double dx = p.X - e.X, dy = p.Y - e.Y;
  e = p;
  if (b.Degree == 3) {
    JPoint& h = start ? b.P1 : b.P2;
    h.X += dx;
    h.Y += dy;
  } else if (b.Degree == 1) {
    b.P1 = b.P0;
    b.P2 = b.P3;
  }
  return b;
}
// The contour runs round `outer`, then on round `inner`, and back: the closing curve of each
// runs to the start of the other.
Curves curl(const Curves& outer, const Curves& inner) {
  Curves out(outer.begin(), outer.end() - 1);
  out.push_back(withEnd(outer.back(), inner.front().P0, false));
  out.insert(out.end(), inner.begin(), inner.end() - 1);
  out.push_back(withEnd(inner.back(), outer.front().P0, false));
  return out;
}
// A circle of four arcs (cubic) or eight (quadratic), clockwise (y up) unless ccw, from its top.
Curves circle(double cx, double cy, double r, bool cubic, bool ccw = false) {
  Curves out;
  const int n = cubic ? 4 : 8;
  const double step = 2 * M_PI / n * (ccw ? 1 : -1);
  for (int i = 0; i < n; ++i) {
    const double a0 = M_PI / 2 + i * step, a1 = a0 + step;
    const JPoint p0{cx + r * std::cos(a0), cy + r * std::sin(a0)}, p3{cx + r * std::cos(a1), cy + r * std::sin(a1)};
    if (cubic) {
      const double k = 4.0 / 3 * std::tan(step / 4) * r;
      out.push_back(J_BEZIER::JBEZIER_CREATE(p0, JPoint{p0.X - k * std::sin(a0), p0.Y + k * std::cos(a0)},
                                             JPoint{p3.X + k * std::sin(a1), p3.Y - k * std::cos(a1)}, p3));
    } else {
      const double am = (a0 + a1) / 2, rr = r / std::cos(step / 2);
      out.push_back(J_BEZIER::JBEZIER_CREATE(p0, JPoint{cx + rr * std::cos(am), cy + rr * std::sin(am)}, p3));
    }
  }
  return out;
}
Curves polygon(const std::vector<JPoint>& pts) {
  Curves out;
  for (size_t i = 0; i < pts.size(); ++i) out.push_back(J_BEZIER::JBEZIER_CREATE(pts[i], pts[(i + 1) % pts.size()]));
  return out;
}
// A figure eight: two circles' arcs meeting at (cx, cy), lobes to the left and right.
Curves figureEight(double cx, double cy, double r, bool cubic) {
  Curves left = circle(cx - r, cy, r, cubic), right = circle(cx + r, cy, r, cubic, true);
  // start both at the crossing (their rightmost / leftmost node)
  auto rotateTo = [](Curves c, const JPoint& p) {
    size_t k = 0;
    for (size_t i = 0; i < c.size(); ++i)
      if (std::hypot(c[i].P0.X - p.X, c[i].P0.Y - p.Y) < 1e-6) k = i;
    std::rotate(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(k), c.end());
    return c;
  };
  left = rotateTo(left, {cx, cy});
  right = rotateTo(right, {cx, cy});
  Curves out = left;
  out.insert(out.end(), right.begin(), right.end());
  return out;
}

void add(TNODES& r, const Curves& c) {
  ASSERT_TRUE(NODESUNIT::JPOLYBEZIERTOCONTOUR(r, J_POLYBEZIER::JPOLYBEZIER_FROMCURVES(c)));
}

struct Shape {
  std::string name;
  bool cubic;
  std::function<void(TNODES&)> build;
  // every error repaired in the end; else (laps lying along each other, leaving slivers that touch)
  // the rows left are refused, each saying why
  bool allRepaired = true;
};

std::vector<Shape> shapes() {
  std::vector<Shape> list;
  for (const bool cubic : {true, false}) {
    const std::string kind = cubic ? ", cubic" : ", quadratic";
    for (const double k : {0.5, 0.7}) {
      const std::string ks = ", inner lap " + std::to_string(int(k * 100)) + " %";
      const std::string in = kind + ks;
      list.push_back({"a curl in the left lobe of a figure eight" + in, cubic, [=](TNODES& r) {
                        add(r, figureEight(500, 500, 250, cubic));
                        const Curves c = circle(250, 500, 150, cubic);
                        add(r, curl(c, mapped(c, scaled({250, 500}, k))));
                      }});
      list.push_back({"a curl running the other way in the right lobe of a figure eight" + in, cubic,
                      [=](TNODES& r) {
                        add(r, figureEight(500, 500, 250, cubic));
                        const Curves c = circle(750, 500, 150, cubic, true);
                        add(r, curl(c, mapped(c, scaled({750, 500}, k))));
                      }});
      // the curl reaches out of the lobe across the figure eight's crossing
      list.push_back({"a curl in a lobe of a figure eight, crossing its outline" + in, cubic, [=](TNODES& r) {
                        add(r, figureEight(500, 500, 250, cubic));
                        const Curves c = circle(310, 500, 200, cubic);
                        add(r, curl(c, mapped(c, scaled({310, 560}, k))));
                      }});
      list.push_back({"a curl round a curl, one contour" + in, cubic, [=](TNODES& r) {
                        const Curves c = circle(500, 500, 400, cubic);
                        const JPoint at{500, 620};
                        const Curves cc = curl(c, mapped(c, scaled(at, k)));
                        add(r, curl(cc, mapped(cc, scaled(at, 0.6))));
                      }});
      list.push_back({"a curl round a smaller curl" + in, cubic, [=](TNODES& r) {
                        const Curves c = circle(500, 500, 400, cubic);
                        const Curves cc = curl(c, mapped(c, scaled({500, 500}, k)));
                        add(r, cc);
                        add(r, mapped(cc, scaled({500, 440}, 0.45)));
                      }});
      // reflected across a line beside its middle (across the middle its laps would run back along
      // the curl's own)
      list.push_back({"a curl round its reflected copy" + in, cubic, [=](TNODES& r) {
                        const Curves c = circle(500, 500, 400, cubic);
                        const Curves cc = curl(c, mapped(c, scaled({500, 500}, k)));
                        add(r, cc);
                        add(r, mapped(cc, mirroredX(560)));
                      }});
      list.push_back({"a curl round its copy reflected across its middle, the laps running back along its own" + in,
                      cubic,
                      [=](TNODES& r) {
                        const Curves c = circle(500, 500, 400, cubic);
                        const Curves cc = curl(c, mapped(c, scaled({500, 500}, k)));
                        add(r, cc);
                        add(r, mapped(cc, mirroredX(500)));
                      },
                      false});
      list.push_back({"a curl round its reflected copy made smaller" + in, cubic, [=](TNODES& r) {
                        const Curves c = circle(500, 500, 400, cubic);
                        const Curves cc = curl(c, mapped(c, scaled({500, 500}, k)));
                        add(r, cc);
                        add(r, mapped(mapped(cc, mirroredX(500)), scaled({500, 500}, 0.4)));
                      }});
    }
  }
  // of straight lines, as a TrueType glyph drawn with lines has them
  list.push_back({"a square curl round its reflected copy made smaller, of lines", false, [](TNODES& r) {
                    const Curves c = polygon({{100, 100}, {100, 700}, {700, 700}, {700, 100}});
                    const Curves cc = curl(c, mapped(c, scaled({400, 400}, 0.5)));
                    add(r, cc);
                    add(r, mapped(mapped(cc, mirroredX(400)), scaled({400, 400}, 0.4)));
                  }});
  return list;
}

class Curls : public geomtest::ValidatorShapes<1100> {};

TEST_F(Curls, EveryRowRepairedEndsWithTheInkKept) {
  for (const Shape& s : shapes()) {
    SCOPED_TRACE(s.name);
    SetUp();
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(7);
    NODES.IsCubic = s.cubic ? 1 : 0;
    s.build(NODES);
    auto start = NODESUNIT::newNodes();
    *start = NODES;
    VALIDATE::VALIDATETHISGLYPH(0);
    ASSERT_GE(kinds().count(2), 1u) << describe(kinds());
    std::string trail = describe(kinds());
    auto before = NODESUNIT::newNodes();
    std::set<int> refusedRows;  // rows refused on the outline as it is now
    std::set<std::string> seen{outlineState(NODES)};
    bool ended = false;
    for (int step = 0; step < 40 && !ended; ++step) {
      int e = 0;
      for (int k = 1; k <= VALIDATE::THISERROR.count && e == 0; ++k)
        if (VALIDATE::CANREPAIR(VALIDATE::THISERROR.entries[k].kind) && refusedRows.count(k) == 0) e = k;
      if (e == 0) {
        ended = true;
        break;
      }
      *before = NODES;
      const int kind = VALIDATE::THISERROR.entries[e].kind;
      VALIDATE::REPAIRERROR(e, 0);
      if (VALIDATE::REPAIRREFUSED) {
        trail += " (" + std::to_string(kind) + " refused)";
        EXPECT_TRUE(NODESUNIT::SAMENODES(NODES, *before)) << "a refused repair changed the outline;" << trail;
        refusedRows.insert(e);
        continue;
      }
      // a repair made moves a point: one that only renumbers the contours is refused
      EXPECT_NE(contourSet(NODES), contourSet(*before)) << "a repair of kind " << kind << " moved no point;" << trail;
      const FillDiff d = fillDiff(*before, NODES);
      EXPECT_EQ(d.lost, 0) << "a repair of kind " << kind << " cut ink away;" << trail;
      EXPECT_EQ(d.gained, 0) << "a repair of kind " << kind << " filled what was empty;" << trail;
      refusedRows.clear();
      VALIDATE::VALIDATETHISGLYPH(0);
      trail += " ->" + describe(kinds());
      EXPECT_TRUE(seen.insert(outlineState(NODES)).second) << "the repairs came back to an outline;" << trail;
    }
    EXPECT_TRUE(ended) << "the repairs never end;" << trail;
    const FillDiff d = fillDiff(*start, NODES);
    EXPECT_EQ(d.lost, 0) << trail;
    EXPECT_EQ(d.gained, 0) << trail;
    std::multiset<int> errors = kinds();
    errors.erase(errors.lower_bound(100), errors.end());
    if (s.allRepaired) {
      EXPECT_EQ(describe(errors), " none") << trail;
    }
  }
}

}  // namespace
