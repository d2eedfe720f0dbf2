// Repairs that would go round without end. A glyph of 45 contours lying over one another, whose
// crossing contours touch at shared nodes, repaired by its first row of crossings again and again:
// a merge that gives the contours back as they were, only starting at other nodes, or that only
// joins contours at nodes they share, is refused with its row kept, so the run ends and no repair
// cuts ink away or fills what was empty. And whatever the repair, one that would bring back an
// outline the glyph's run of repairs already went through is refused, the outline and the rows
// kept; the run is the glyph's own and starts anew once the outline is changed otherwise.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fill_compare.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "geometry/j_boolean.h"
#include "geometry/nodesunit_bridge.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "nodes_builder.h"
#include "support/scripted.h"
#include "validate_fixtures.h"

using NODESUNIT::NODES;
using NODESUNIT::TNODES;
using geomtest::contourSet;
using geomtest::copyOf;
using geomtest::describe;
using geomtest::FillDiff;
using geomtest::fillDiff;
using geomtest::firstOfKind;
using geomtest::kinds;
using geomtest::outlineState;

namespace {

class RepairCycle : public geomtest::ValidatorFonts<int> {
 protected:
  // Glyph uniE3ED of Linux Libertine Regular, in hand and validated.
  void openGlyph() { geomtest::openValidatedGlyph("fixtures/libertine-cycle.otf", kGlyph, 45); }
  static constexpr uint16_t kGlyph = 1;
};

// The first row of crossings: "Self-intersecting contour" or "Intersecting contours" (a merge can
// leave a contour crossing itself), 0 when there is none.
int firstCrossingRow() {
  const int self = firstOfKind(2);
  return self != 0 ? self : firstOfKind(4);
}

struct RunEnd {
  bool ended = false;
  int repairs = 0;
  std::string outline;  // where the run ended
};

// The seeds of the merges' small shifts: the program's own, whose merges went round only starting
// the contours at other nodes, and one whose merges joined contours at nodes they share, which the
// repair of the contour crossing itself there cut apart again.
constexpr uint32_t kProgramSeed = 20240611u;  // the program's own

// Repair of the first row of crossings, validate, again: the run ends within 40 presses,
// with no such row left or with a refusal that leaves the outline and the rows as they were. Each
// repair made moves a point, keeps the ink where it was and leads to an outline the run has not
// had before.
TEST_P(RepairCycle, TheFirstCrossingRowRepairedAgainEnds) {
  for (const uint32_t seed : {kProgramSeed, 8u}) {
    RunEnd first;
    // the second time the glyph is opened afresh after the first run: the same run again
    for (int time = 1; time <= 2; ++time) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(time));
      J_BOOLEAN::JBOOLEAN_SEEDJITTER(seed);
      openGlyph();
      if (HasFatalFailure()) return;
      const auto start = copyOf(NODES);
      std::set<std::string> seen{outlineState(NODES)};
      std::string trail = describe(kinds());
      RunEnd run;
      for (int press = 1; press <= 40 && !run.ended; ++press) {
        const int e = firstCrossingRow();
        if (e == 0) {
          run.ended = true;
          break;
        }
        const auto before = copyOf(NODES);
        const VALIDATE::TGlyphErrorRecord rows = VALIDATE::THISERROR;
        VALIDATE::REPAIRERROR(e, 0);
        if (VALIDATE::REPAIRREFUSED) {
          trail += VALIDATE::REPAIRREPEATS ? " (refused: it repeats)" : " (refused)";
          EXPECT_TRUE(NODESUNIT::SAMENODES(NODES, *before)) << "a refused repair changed the outline;" << trail;
          EXPECT_TRUE(VALIDATE::THISERROR == rows) << "a refused repair changed the rows;" << trail;
          // the refusal says why: the merge would move no point, or the run would go round
          EXPECT_TRUE(VALIDATE::REPAIRUNMOVED || VALIDATE::REPAIRREPEATS) << trail;
          run.ended = true;
          break;
        }
        ++run.repairs;
        EXPECT_NE(contourSet(NODES), contourSet(*before)) << "repair " << press << " moved no point;" << trail;
        const FillDiff d = fillDiff(*before, NODES);
        EXPECT_EQ(d.lost, 0) << "repair " << press << " cut ink away;" << trail;
        EXPECT_EQ(d.gained, 0) << "repair " << press << " filled what was empty;" << trail;
        VALIDATE::VALIDATETHISGLYPH(kGlyph);
        trail += " ->" + describe(kinds());
        EXPECT_TRUE(seen.insert(outlineState(NODES)).second)
            << "repair " << press << " came back to an outline;" << trail;
      }
      EXPECT_TRUE(run.ended) << "the repairs never end;" << trail;
      EXPECT_GE(run.repairs, 1) << trail;
      const FillDiff d = fillDiff(*start, NODES);
      EXPECT_EQ(d.lost, 0) << trail;
      EXPECT_EQ(d.gained, 0) << trail;
      run.outline = outlineState(NODES);
      if (time == 1) {
        first = run;
      } else {
        EXPECT_EQ(run.repairs, first.repairs);
        EXPECT_EQ(run.outline, first.outline);
      }
    }
  }
  J_BOOLEAN::JBOOLEAN_SEEDJITTER(kProgramSeed);
}

INSTANTIATE_TEST_SUITE_P(Libertine, RepairCycle, ::testing::Values(0));

// A repair of a row that brings back the outline its run started from: a lone square turned round
// by a row naming it, and turned back by the same row again.
struct BetweenCase {
  const char* name;
  std::function<void()> between;  // what happens after the first turn
  bool turnedBack;                // the second turn is made, else refused
};

class RepairRun : public geomtest::ValidatorShapes<1100> {
 protected:
  static constexpr uint16_t kGlyph = 7;
  // The row "Contour in wrong direction" on contour 1, as the list would show it.
  static void directionRow(uint16_t glyph) {
    VALIDATE::THISERROR = VALIDATE::TGlyphErrorRecord{};
    VALIDATE::THISERROR.glyph = glyph;
    VALIDATE::THISERROR.status = 1;
    VALIDATE::THISERROR.count = 1;
    VALIDATE::THISERROR.entries[1] = {7, 1, 1, 0, 0, 0};
  }
  static void square() {
    NODES = *NODESUNIT::newNodes();
    NODES.IsCubic = 1;
    geomtest::addSquare(NODES, 100, 100, 500);
  }
};

TEST_F(RepairRun, ARepairBringingBackAnOutlineOfItsRunIsRefused) {
  static std::unique_ptr<TNODES> turned;
  const std::vector<BetweenCase> cases = {
      {"nothing between", [] {}, false},
      {"another glyph repaired between",
       [] {
         square();
         directionRow(kGlyph + 1);
         VALIDATE::REPAIRERROR(1, 0);
         ASSERT_FALSE(VALIDATE::REPAIRREFUSED);
         NODES = *turned;  // this glyph opened again as it was
       },
       false},
      {"the glyph's record cleared", [] { VALIDATE::CLEARERROR(kGlyph); }, true},
      {"all records cleared (the window closed)", [] { VALIDATE::CLEARERRORS(); }, true},
      {"the turn taken back", [] { square(); }, true},
      {"a point moved", [] { NODES.Points[NODES.ContourStart[1] + 1].x += 10; }, true},
  };
  for (const BetweenCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    square();
    directionRow(kGlyph);
    VALIDATE::REPAIRERROR(1, 0);
    ASSERT_FALSE(VALIDATE::REPAIRREFUSED);
    turned = copyOf(NODES);
    c.between();
    if (HasFatalFailure()) return;
    const auto before = copyOf(NODES);
    directionRow(kGlyph);
    const VALIDATE::TGlyphErrorRecord rows = VALIDATE::THISERROR;
    VALIDATE::REPAIRERROR(1, 0);
    EXPECT_EQ(VALIDATE::REPAIRREFUSED, !c.turnedBack);
    EXPECT_EQ(VALIDATE::REPAIRREPEATS, !c.turnedBack);
    if (c.turnedBack) {
      EXPECT_FALSE(NODESUNIT::SAMENODES(NODES, *before));
    } else {
      EXPECT_TRUE(NODESUNIT::SAMENODES(NODES, *before));
      EXPECT_TRUE(VALIDATE::THISERROR == rows);
    }
  }
  turned.reset();
}

}  // namespace
