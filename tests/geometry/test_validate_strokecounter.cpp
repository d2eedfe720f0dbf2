// Contours that cross each other over a counter: a stroke laid over a ring, reaching into the
// ring's counter or covering all of it. Where the stroke covers the counter, the non-zero fill is
// ink (the stroke and the ring wind round it once more than the counter takes away). Repairing
// the rows of intersecting contours, in lines, quadratic and cubic curves, leaves every point of
// that ink filled (no crescent cut out along the counter's edge, which the area alone can miss),
// the area kept, and a glyph without errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/j_polybezier.h"
#include "geometry/nodesunit_bridge.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"
#include "nodes_builder.h"
#include "validate_fixtures.h"

using J_POINT::JPoint;
using NODESUNIT::NODES;
using NODESUNIT::TNODES;
using geomtest::addQuadContour;
using geomtest::describe;
using geomtest::kinds;

namespace {

double filledArea() { return VALIDATE::FILLEDAREA(NODESUNIT::GLYPHTOJPOLYBEZIERS(NODES)); }

// A ring about (500, 300): an outer contour of radius 250, clockwise, and a counter of radius 150
// against it, in cubic quarter arcs or (quadratic) one curve a quarter with its control at the
// corner of the box.
void addRing(TNODES& r, bool cubic) {
  if (cubic) {
    geomtest::addCircle(r, 500, 300, 250);
    geomtest::addCircle(r, 500, 300, 150, true);
    return;
  }
  for (const int rad : {250, 150}) {
    const int x0 = 500 - rad, x1 = 500 + rad, y0 = 300 - rad, y1 = 300 + rad;
    if (rad == 250)
      addQuadContour(r, {{500, y1, true, x1, y1}, {x1, 300, true, x1, y0}, {500, y0, true, x0, y0},
                         {x0, 300, true, x0, y1}});
    else
      addQuadContour(r, {{500, y1, true, x0, y1}, {x0, 300, true, x0, y0}, {500, y0, true, x1, y0},
                         {x1, 300, true, x1, y1}});
  }
}

struct Case {
  const char* name;
  std::function<void(TNODES&, bool cubic)> build;
};

// A stroke drawn first, then the ring about (500, 300).
std::function<void(TNODES&, bool)> overRing(std::vector<geomtest::Node> stroke) {
  return [stroke](TNODES& r, bool cubic) {
    geomtest::addContour(r, stroke);
    addRing(r, cubic);
  };
}

const std::vector<Case>& cases() {
  static const std::vector<Case> list = {
      // its foot five units into the counter, below the counter's top: the crescent between them
      // is a few hundred square units, within what rounding may move in a glyph this size
      {"a stroke reaching into the counter", overRing({{380, 445}, {380, 800}, {620, 800}, {620, 445}})},
      {"a curved stroke reaching into the counter",
       overRing({{380, 445, 0, 0, -40, 120}, {300, 800}, {700, 800, 0, 0, -40, -120}, {620, 445}})},
      {"a bar covering the whole counter", overRing({{150, 130}, {150, 470}, {850, 470}, {850, 130}})},
      // all in lines: a strip of 100 by 5 units over the counter's top edge
      {"a stroke reaching into the counter of a square ring",
       [](TNODES& r, bool) {
         geomtest::addContour(r, {{300, 445}, {300, 780}, {400, 780}, {400, 445}});
         geomtest::addSquare(r, 100, 0, 600);
         geomtest::addSquare(r, 250, 150, 300, true);
       }},
  };
  return list;
}

// The non-zero fill of an outline at a point, from the crossings of its flattened contours with
// a line running right from the point (found once a row).
class Fill {
 public:
  explicit Fill(const TNODES& r) {
    for (const auto& c : NODESUNIT::GLYPHTOJPOLYBEZIERS(r))
      if (c.Count > 0) outlines_.push_back(J_POLYBEZIER::windingOutline(c));
  }
  bool at(const JPoint& p) {
    int w = 0;
    for (const auto& [x, dir] : row(p.Y))
      if (x > p.X) w += dir;
    return w != 0;
  }
  // Filled here and everywhere within 1.5 units: clear of what rounding to whole units moves.
  bool deepAt(const JPoint& p) {
    for (const double dx : {-1.5, 0.0, 1.5})
      for (const double dy : {-1.5, 0.0, 1.5})
        if (!at(JPoint{p.X + dx, p.Y + dy})) return false;
    return true;
  }

 private:
  const std::vector<std::pair<double, int>>& row(double y) {
    auto [it, added] = rows_.try_emplace(y);
    if (!added) return it->second;
    for (const auto& o : outlines_)
      for (size_t i = 0; i < o.size(); ++i) {
        const JPoint& a = o[i];
        const JPoint& b = o[(i + 1) % o.size()];
        if ((a.Y <= y) == (b.Y <= y)) continue;
        it->second.emplace_back(a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y), b.Y > a.Y ? 1 : -1);
      }
    return it->second;
  }
  std::vector<std::vector<JPoint>> outlines_;
  std::map<double, std::vector<std::pair<double, int>>> rows_;
};

// The points of a grid over the glyph that lie deep in the ink before and are empty after.
std::vector<JPoint> inkLost(const TNODES& before, const TNODES& after) {
  Fill was(before), now(after);
  std::vector<JPoint> lost;
  for (double y = -19; y <= 820; y += 2)
    for (double x = 81; x <= 870; x += 2) {
      const JPoint p{x + 0.25, y + 0.25};
      if (!now.at(p) && was.deepAt(p)) lost.push_back(p);
    }
  return lost;
}

class StrokeOverCounter : public geomtest::ValidatorShapes<1100> {
 protected:
  void build(const Case& c, bool cubic) {
    SetUp();
    NODES.IsCubic = cubic ? 1 : 0;
    c.build(NODES, cubic);
  }
};

// Each row of intersecting contours repaired first, then every row left until none is offered.
TEST_F(StrokeOverCounter, TheStrokeStaysInkOverTheCounter) {
  for (const Case& c : cases()) {
    for (const bool cubic : {true, false}) {
      build(c, cubic);
      VALIDATE::VALIDATETHISGLYPH(0);
      std::vector<int> rows;
      for (int k = 1; k <= VALIDATE::THISERROR.count; ++k)
        if (VALIDATE::THISERROR.entries[k].kind == 4) rows.push_back(k);
      ASSERT_FALSE(rows.empty()) << c.name;
      for (const int first : rows) {
        SCOPED_TRACE(std::string(c.name) + (cubic ? ", cubic" : ", quadratic") + ", row " + std::to_string(first) +
                     " first");
        build(c, cubic);
        auto before = NODESUNIT::newNodes();
        *before = NODES;
        const double area = filledArea();
        VALIDATE::VALIDATETHISGLYPH(0);
        std::string trail = describe(kinds());
        int e = first;
        for (int step = 0; step < 10 && e != 0; ++step) {
          VALIDATE::REPAIRERROR(e, 0);
          ASSERT_FALSE(VALIDATE::REPAIRREFUSED) << trail;
          VALIDATE::VALIDATETHISGLYPH(0);
          trail += " ->" + describe(kinds());
          e = 0;
          for (int k = 1; k <= VALIDATE::THISERROR.count && e == 0; ++k)
            if (VALIDATE::THISERROR.entries[k].kind < 50) e = k;
        }
        EXPECT_EQ(e, 0) << trail;
        const std::vector<JPoint> lost = inkLost(*before, NODES);
        EXPECT_TRUE(lost.empty()) << lost.size() << " points of ink lost, the first at (" << lost.front().X << ", "
                                  << lost.front().Y << "); " << trail;
        EXPECT_NEAR(filledArea(), area, VALIDATE::AREASLACK(4, area)) << trail;
      }
    }
  }
}

}  // namespace
