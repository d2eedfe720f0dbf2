// A repair's result depends only on the glyph and the repair chosen. The overlap merge draws the
// small shifts that keep contours off each other's edges from one generator, started afresh from
// the same seed for every merge: the same rows repaired on the same outline, alone or after the
// repairs of other glyphs, leave the same outline point for point, and so does the remove-overlap
// command. The shapes are ones whose merge depends on the shifts drawn.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "geometry/j_boolean.h"
#include "geometry/nodesunit_bridge.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"
#include "nodes_builder.h"
#include "validate_fixtures.h"

using NODESUNIT::NODES;
using NODESUNIT::TNODES;
using geomtest::addContour;
using geomtest::addQuadContour;

namespace {

struct Shape {
  const char* name;
  bool cubic;
  std::function<void(TNODES&)> build;
};

// Contours that cross each other at slants, where a crossing lies near half a unit.
const std::vector<Shape>& shapes() {
  static const std::vector<Shape> list = {
      {"two slanted quadrilaterals", true,
       [](TNODES& r) {
         addContour(r, {{0, 0}, {37, 611}, {413, 598}, {398, 7}});
         addContour(r, {{201, 103}, {233, 701}, {617, 689}, {591, 93}});
       }},
      {"two cubic triangles", true,
       [](TNODES& r) {
         addContour(r, {{0, 0, 0, 0, 50, 130}, {300, 500, -90, -33, 77, 41}, {600, 100}});
         addContour(r, {{50, 300, 0, 0, 120, -71}, {610, 350}, {330, -20}});
       }},
      {"two quadratic triangles", false,
       [](TNODES& r) {
         addQuadContour(r, {{0, 0, true, 41, 263}, {300, 500, true, 473, 341}, {600, 100}});
         addQuadContour(r, {{50, 300, true, 337, 251}, {610, 350}, {330, -20}});
       }},
  };
  return list;
}

class RepairHistory : public geomtest::ValidatorShapes<1100> {
 protected:
  void build(const Shape& s) {
    SetUp();
    NODES.IsCubic = s.cubic ? 1 : 0;
    s.build(NODES);
  }
  // Repairs the first repairable row until none is left (or a repair is refused); the outline.
  std::unique_ptr<TNODES> repaired(const Shape& s) {
    build(s);
    VALIDATE::VALIDATETHISGLYPH(0);
    for (int step = 0; step < 20; ++step) {
      int e = 0;
      for (int k = 1; k <= VALIDATE::THISERROR.count && e == 0; ++k)
        if (VALIDATE::CANREPAIR(VALIDATE::THISERROR.entries[k].kind)) e = k;
      if (e == 0) break;
      VALIDATE::REPAIRERROR(e, 0);
      if (VALIDATE::REPAIRREFUSED) break;
      VALIDATE::VALIDATETHISGLYPH(0);
    }
    auto out = NODESUNIT::newNodes();
    *out = NODES;
    return out;
  }
  std::unique_ptr<TNODES> merged(const Shape& s) {
    build(s);
    NODESUNIT::BMERGEOVERLAPALL(NODES, 0);
    auto out = NODESUNIT::newNodes();
    *out = NODES;
    return out;
  }
};

std::string points(const TNODES& r) {
  std::string out;
  for (int i = 1; i <= r.NumPoints; ++i)
    out += " (" + std::to_string(r.Points[i].x) + "," + std::to_string(r.Points[i].y) + ")";
  return out;
}

TEST_F(RepairHistory, TheSameRowsGiveTheSameOutlineWhateverWasRepairedBefore) {
  const auto& list = shapes();
  for (size_t i = 0; i < list.size(); ++i) {
    const Shape& s = list[i];
    SCOPED_TRACE(s.name);
    for (const bool command : {false, true}) {
      SCOPED_TRACE(command ? "remove overlap" : "validator repairs");
      auto run = [&](const Shape& x) { return command ? merged(x) : repaired(x); };
      const auto alone = run(s);
      for (int earlier = 1; earlier <= 13; ++earlier) {
        SCOPED_TRACE(std::to_string(earlier) + " glyphs before");
        for (int k = 0; k < earlier; ++k) run(list[(i + 1 + k) % list.size()]);
        const auto after = run(s);
        EXPECT_TRUE(NODESUNIT::SAMENODES(*alone, *after)) << points(*alone) << "\n" << points(*after);
      }
    }
  }
}

// Without this the test above would show nothing: each shape's merge depends on the shifts drawn.
TEST_F(RepairHistory, TheShapesMergeDependsOnTheShifts) {
  for (const Shape& s : shapes()) {
    SCOPED_TRACE(s.name);
    std::set<std::string> outlines;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      J_BOOLEAN::JBOOLEAN_SEEDJITTER(seed);
      outlines.insert(points(*repaired(s)));
    }
    EXPECT_GT(outlines.size(), 1u);
  }
}

}  // namespace
