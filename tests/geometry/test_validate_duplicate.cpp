// Contours drawn twice. A copy of a contour, node for node and running its way, winds round every
// point inside it a second time: deleting it keeps the fill (unless contours running the other
// way leave those points filled only while both copies are there), and the area a merge must keep
// counts the doubled edges once, so the copy is deleted and the contours crossing it are merged.
// Shapes in a 1000-unit em, and glyph uni2C7E of EB Garamond (a tail crossing an S, and the S
// drawn a second time).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fill_compare.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_edit.h"
#include "nodes_builder.h"
#include "validate_fixtures.h"

using NODESUNIT::NODES;
using NODESUNIT::TNODES;
using geomtest::copyOf;
using geomtest::describe;
using geomtest::FillDiff;
using geomtest::fillDiff;
using geomtest::firstOfKind;
using geomtest::kinds;
using geomtest::outlineState;

namespace {

using DuplicateShapes = geomtest::ValidatorShapes<1100>;

struct ShapeCase {
  const char* name;
  std::function<void(TNODES&)> draw;  // the contours drawn once
  std::function<void(TNODES&)> copy;  // the contour drawn again
  bool deleted;                       // the repair deletes the copy, else it is refused
};

// The repair of "Duplicate contour" deletes the copy where that keeps the fill, and leaves the
// outline and its rows as they were where it does not.
TEST_F(DuplicateShapes, TheRepairDeletesTheCopyWhereTheFillStays) {
  const auto circle = [](int r, bool ccw = false) {
    return [=](TNODES& n) { geomtest::addCircle(n, 500, 400, r, ccw); };
  };
  const std::vector<ShapeCase> cases = {
      {"circle r=100", circle(100), circle(100), true},
      {"circle r=250", circle(250), circle(250), true},
      {"circle r=100 counter-clockwise", circle(100, true), circle(100, true), true},
      {"square", [](TNODES& n) { geomtest::addSquare(n, 100, 100, 300); },
       [](TNODES& n) { geomtest::addSquare(n, 100, 100, 300); }, true},
      {"a circle beside a square",
       [](TNODES& n) {
         geomtest::addSquare(n, 0, 0, 200);
         geomtest::addCircle(n, 500, 400, 100);
       },
       circle(100), true},
      // the outer contour drawn twice winds round the counter's points 1 + 1 - 1: the counter is
      // ink, and the copy deleted would open it
      {"a ring's outer contour drawn again",
       [](TNODES& n) {
         geomtest::addCircle(n, 500, 400, 250);
         geomtest::addCircle(n, 500, 400, 100, true);
       },
       circle(250), false},
      // the counter drawn twice winds round its points 1 - 1 - 1: the same
      {"a ring's counter drawn again",
       [](TNODES& n) {
         geomtest::addCircle(n, 500, 400, 250);
         geomtest::addCircle(n, 500, 400, 100, true);
       },
       circle(100, true), false},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.draw(NODES);
    const auto once = copyOf(NODES);
    c.copy(NODES);
    VALIDATE::VALIDATETHISGLYPH(3);
    const int e = firstOfKind(5);
    ASSERT_NE(e, 0) << describe(kinds());
    const auto before = copyOf(NODES);
    const VALIDATE::TGlyphErrorRecord rows = VALIDATE::THISERROR;
    VALIDATE::REPAIRERROR(e, 0);
    EXPECT_EQ(VALIDATE::REPAIRREFUSED, !c.deleted);
    if (!c.deleted) {
      EXPECT_TRUE(NODESUNIT::SAMENODES(NODES, *before));
      EXPECT_TRUE(VALIDATE::THISERROR == rows);
      continue;
    }
    EXPECT_EQ(outlineState(NODES), outlineState(*once)) << "the copy, and nothing else, goes";
    const FillDiff d = fillDiff(*before, NODES);
    EXPECT_EQ(d.lost, 0);
    EXPECT_EQ(d.gained, 0);
    VALIDATE::VALIDATETHISGLYPH(3);
    EXPECT_EQ(firstOfKind(5), 0) << describe(kinds());
  }
}

// Glyph uni2C7E of EB Garamond 12 Regular: a tail crossing an S, and the S again node for node.
class GaramondDuplicate : public geomtest::ValidatorFonts<bool> {
 protected:
  void openGlyph() { geomtest::openValidatedGlyph("fixtures/garamond-duplicate.otf", kGlyph, 3); }
  static constexpr uint16_t kGlyph = 1;
};

// Both rows are repaired, whichever comes first: the copy goes and the tail and the S are merged
// into one contour, nothing refused, the fill kept at every step, and no crossing or duplicate left.
TEST_P(GaramondDuplicate, TheDuplicateAndTheCrossingAreRepaired) {
  const bool duplicateFirst = GetParam();
  openGlyph();
  if (HasFatalFailure()) return;
  ASSERT_NE(firstOfKind(4), 0) << describe(kinds());
  ASSERT_NE(firstOfKind(5), 0) << describe(kinds());
  EXPECT_EQ(VALIDATE::THISERROR.entries[firstOfKind(5)].a, 3) << "the second S is the copy";
  const auto start = copyOf(NODES);
  std::string trail = describe(kinds());
  for (int press = 1; press <= 6; ++press) {
    int e = duplicateFirst ? firstOfKind(5) : firstOfKind(4);
    if (e == 0) e = firstOfKind(duplicateFirst ? 4 : 5);
    if (e == 0) break;
    const int kind = VALIDATE::THISERROR.entries[e].kind;
    const auto before = copyOf(NODES);
    VALIDATE::REPAIRERROR(e, 0);
    ASSERT_FALSE(VALIDATE::REPAIRREFUSED) << "the repair of kind " << kind << " was refused;" << trail;
    const FillDiff d = fillDiff(*before, NODES);
    EXPECT_EQ(d.lost, 0) << trail;
    EXPECT_EQ(d.gained, 0) << trail;
    if (kind == 5 && press == 1) {
      // the copy goes: the tail and the S stay as they were
      const auto repaired = copyOf(NODES);
      NODES = *start;
      NODESUNIT::DELETECONTOUR(3);
      EXPECT_EQ(outlineState(*repaired), outlineState(NODES));
      NODES = *repaired;
    }
    VALIDATE::VALIDATETHISGLYPH(kGlyph);
    trail += " ->" + describe(kinds());
  }
  EXPECT_EQ(firstOfKind(4), 0) << trail;
  EXPECT_EQ(firstOfKind(5), 0) << trail;
  EXPECT_EQ(NODES.NumContours, 1) << trail;
  const FillDiff d = fillDiff(*start, NODES);
  EXPECT_EQ(d.lost, 0) << trail;
  EXPECT_EQ(d.gained, 0) << trail;
}

INSTANTIATE_TEST_SUITE_P(EBGaramond, GaramondDuplicate, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return std::string(p.param ? "DuplicateFirst" : "CrossingFirst");
                         });

}  // namespace
