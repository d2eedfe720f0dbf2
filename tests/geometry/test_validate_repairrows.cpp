// Repairing row after row: a contour's direction is never turned where that changes what the glyph
// fills (a contour inside ink running the way of the ink would become a hole), and repairing the
// crossings of a contour leaves the union of what it filled, with no part inside its ink that the
// next validation reports. On small shapes, and on glyphs of a heavy static instance whose strokes
// run on past the strokes they join and whose accents, drawn into the outline, overlap the letter.
#include <gtest/gtest.h>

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
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "nodes_builder.h"
#include "support/scripted.h"
#include "validate_fixtures.h"

using NODESUNIT::NODES;
using NODESUNIT::TNODES;
using geomtest::addContour;
using geomtest::addSquare;
using geomtest::kinds;
using geomtest::describe;
using geomtest::firstOfKind;

namespace {

// The errors of a finding list, without those that only say what was not checked.
std::multiset<int> errors(std::multiset<int> s) {
  for (auto it = s.begin(); it != s.end();) it = (*it >= 50) ? s.erase(it) : std::next(it);
  return s;
}

double filledArea() { return VALIDATE::FILLEDAREA(NODESUNIT::GLYPHTOJPOLYBEZIERS(NODES)); }

bool sameOutline(const TNODES& a, const TNODES& b) {
  if (a.NumContours != b.NumContours || a.NumPoints != b.NumPoints) return false;
  for (int k = 1; k <= a.NumContours; ++k)
    if (a.ContourStart[k] != b.ContourStart[k] || a.ContourCount[k] != b.ContourCount[k]) return false;
  for (int p = 1; p <= a.NumPoints; ++p)
    if (!(a.Points[p] == b.Points[p]) || !(a.Control1[p] == b.Control1[p]) || !(a.Control2[p] == b.Control2[p]))
      return false;
  return true;
}

struct DirectionCase {
  const char* name;
  std::function<void(TNODES&)> build;
  bool turned;  // the repair turns the contour round; else it is refused and nothing changes
};

// Each glyph has one contour in the wrong direction.
const std::vector<DirectionCase>& directionCases() {
  static const std::vector<DirectionCase> list = {
      {"a 30 unit square inside a 1000 by 600 one, running its way",
       [](TNODES& r) {
         addContour(r, {{0, 0}, {0, 600}, {1000, 600}, {1000, 0}});
         addSquare(r, 400, 300, 30);
       },
       false},
      {"an O whose counter runs the way of its outline",
       [](TNODES& r) {
         addSquare(r, 0, 0, 600);
         addSquare(r, 100, 100, 400);
       },
       false},
      {"a square beside another, running the other way",
       [](TNODES& r) {
         addSquare(r, 0, 0, 300);
         addSquare(r, 500, 0, 300, true);
         addSquare(r, 0, 500, 300);
       },
       true},
      {"an island in an O's counter running the way of the counter",
       [](TNODES& r) {
         addSquare(r, 0, 0, 600);
         addSquare(r, 100, 100, 400, true);
         addSquare(r, 200, 200, 200, true);
       },
       true},
      {"a 9 unit square inside ink, running its way",
       [](TNODES& r) {
         addSquare(r, 0, 0, 600);
         addSquare(r, 300, 300, 9);
       },
       false},
  };
  return list;
}

class DirectionRepair : public geomtest::ValidatorShapes<1100> {};

// Turning a contour round keeps what the glyph fills exactly: one that adds nothing to the fill
// (inside ink running the way of the ink) is refused, the outline and the row kept; one whose
// turn fills what it filled before is turned, and the glyph is clean.
TEST_F(DirectionRepair, NeverOpensAHole) {
  for (const DirectionCase& c : directionCases()) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.build(NODES);
    VALIDATE::VALIDATETHISGLYPH(0);
    ASSERT_EQ(describe(errors(kinds())), " 7");
    const double area = filledArea();
    auto before = NODESUNIT::newNodes();
    *before = NODES;
    VALIDATE::REPAIRERROR(firstOfKind(7), 0);
    EXPECT_EQ(VALIDATE::REPAIRREFUSED, !c.turned);
    EXPECT_NEAR(filledArea(), area, 1.0);
    if (!c.turned) {
      EXPECT_TRUE(sameOutline(*before, NODES));
      EXPECT_EQ(describe(errors(kinds())), " 7");
    } else {
      VALIDATE::VALIDATETHISGLYPH(0);
      EXPECT_EQ(describe(kinds()), " none");
    }
  }
}

// Every row of every glyph repaired in turn, the glyph validated again after each: a row refused is
// passed over, and the run ends when every row left is refused or none is left. A repair of an
// overlap keeps the area within the rounding of its merge, any other within what its kind may
// move (a contour turned round: nothing); no repair leaves an error the glyph did not have apart
// from its crossings (a part inside ink running the wrong way above all); a repair that is made
// changes the outline; in the end no error is left but the glyph's own that no repair is offered
// for. Also over the glyphs of a regular font, where few contours overlap.
struct RowRun {
  const char* font;
  int minRepairs;  // overlap repairs made over the font, at least
};

class RepairEveryRow : public geomtest::ValidatorFonts<RowRun> {};

TEST_P(RepairEveryRow, EndsCleanWithTheFillKept) {
  const RowRun run = GetParam();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(run.font).string(), 0)) << "stage " << TTHMOD::ETRACK;
  VALIDATE::SETVALIDATEOPTIONS();
  static TTHMOD::TEMPGLYPH temp;
  int glyphs = 0, repairs = 0, overlapRepairs = 0, refused = 0;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
    TTHMOD::OPENGLYPH(NODES, temp, g, false);
    if (temp.NUMCOMPONENTS > 0 || NODES.NumContours == 0) continue;
    VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(g));
    if (VALIDATE::THISERROR.count == 0) continue;
    ++glyphs;
    SCOPED_TRACE("glyph " + std::to_string(g));
    // the errors the glyph has apart from its crossings (which hide the direction check)
    std::multiset<int> others = errors(kinds());
    for (int k : {2, 4}) others.erase(k);
    int e = 1, steps = 0;
    while (e <= VALIDATE::THISERROR.count && steps < 150) {
      const VALIDATE::TGlyphErrorEntry row = VALIDATE::THISERROR.entries[e];
      if (!VALIDATE::CANREPAIR(row.kind)) {
        ++e;
        continue;
      }
      const std::multiset<int> before = kinds();
      const double area = filledArea();
      auto outline = NODESUNIT::newNodes();
      *outline = NODES;
      VALIDATE::REPAIRERROR(e, 0);
      if (VALIDATE::REPAIRREFUSED) {
        ++refused;
        ++e;
        continue;
      }
      if (NODESUNIT::SAMENODES(NODES, *outline)) {
        ADD_FAILURE() << "the repair of a row of kind " << int(row.kind) << " changed nothing";
        ++e;
        continue;
      }
      ++steps;
      ++repairs;
      const bool overlap = row.kind == 2 || row.kind == 4;
      if (overlap) ++overlapRepairs;
      const double now = filledArea();
      const double slack = row.kind == 7 ? 1.0 : VALIDATE::AREASLACK(row.kind, area);
      EXPECT_LE(area - now, slack) << "the fill dropped repairing a row of kind " << int(row.kind);
      if (overlap) {
        EXPECT_LE(now - area, slack) << "the fill grew repairing a row of kind " << int(row.kind);
      }
      VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(g));
      for (int k : errors(kinds()))
        if (errors(before).count(k) == 0 && others.count(k) == 0)
          ADD_FAILURE() << "repairing a row of kind " << int(row.kind) << " made an error of kind " << k << ";"
                        << describe(before) << " ->" << describe(kinds());
      e = 1;
    }
    EXPECT_LT(steps, 150) << "the repairs never end";
    // none but the glyph's own errors are left, and of those only what no repair is offered for
    for (int k : errors(kinds()))
      EXPECT_TRUE(others.count(k) > 0 && !VALIDATE::CANREPAIR(k))
          << "an error of kind " << k << " left; the glyph had" << describe(others);
  }
  EXPECT_GE(overlapRepairs, run.minRepairs);
  std::printf("%s: %d glyphs with findings, %d repairs (%d of overlaps), %d refusals\n", run.font, glyphs, repairs,
              overlapRepairs, refused);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RepairEveryRow,
                         ::testing::Values(RowRun{"fixtures/heavy-instance.ttf", 10},
                                           RowRun{"fixtures/selfcross-instances.ttf", 10},
                                           RowRun{"LiberationSans-Regular.ttf", 0}),
                         [](const auto& info) {
                           const std::string n = info.param.font;
                           return std::string(n.find("heavy") != std::string::npos     ? "Heavy"
                                              : n.find("Liberation") != std::string::npos ? "Regular"
                                                                                          : "Bold");
                         });

}  // namespace

namespace {

struct UnionCase {
  const char* name;
  std::function<void(TNODES&)> build;
  int contoursAfter;  // the union's outlines and counters
};

// A contour that winds twice round the middle of a square, crossing itself once, with other
// contours over it.
void doubleLap(TNODES& r) {
  addContour(r, {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 100}, {100, 100}, {100, 900}, {900, 900}, {900, 0}});
}

const std::vector<UnionCase>& unionCases() {
  static const std::vector<UnionCase> list = {
      {"a contour wound twice round the middle", [](TNODES& r) { doubleLap(r); }, 1},
      {"wound twice, a counter across the inner lap",
       [](TNODES& r) {
         addSquare(r, 400, 850, 200, true);
         doubleLap(r);
       },
       2},
      {"wound twice, a square across both laps",
       [](TNODES& r) {
         addSquare(r, 400, 850, 300);
         doubleLap(r);
       },
       1},
      {"wound twice, a counter inside the inner lap",
       [](TNODES& r) {
         addSquare(r, 400, 400, 200, true);
         doubleLap(r);
       },
       1},
      {"wound twice, a square over the crossing",
       [](TNODES& r) {
         addSquare(r, 850, 50, 100);
         doubleLap(r);
       },
       1},
  };
  return list;
}

class UnionRepair : public geomtest::ValidatorShapes<1100> {};

// The errors repaired one after the other until none is left: the glyph ends with the union of what
// it filled, the area kept, and no part the contour covered twice left inside the ink (a counter
// lying in such a part cuts no hole there and goes with it).
TEST_F(UnionRepair, LeavesNothingInsideInk) {
  for (const UnionCase& c : unionCases()) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.build(NODES);
    const double area = filledArea();
    VALIDATE::VALIDATETHISGLYPH(0);
    std::string trail = describe(kinds());
    for (int step = 0; step < 10; ++step) {
      int e = 0;
      for (int k = 1; k <= VALIDATE::THISERROR.count && e == 0; ++k)
        if (VALIDATE::THISERROR.entries[k].kind < 50) e = k;
      if (e == 0) break;
      VALIDATE::REPAIRERROR(e, 0);
      if (VALIDATE::REPAIRREFUSED) break;
      VALIDATE::VALIDATETHISGLYPH(0);
      trail += " ->" + describe(kinds());
    }
    EXPECT_EQ(describe(errors(kinds())), " none") << trail;
    EXPECT_EQ(NODES.NumContours, c.contoursAfter) << trail;
    EXPECT_NEAR(filledArea(), area, VALIDATE::AREASLACK(2, area)) << trail;
  }
}

}  // namespace
