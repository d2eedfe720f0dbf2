// A contour whose last point repeats its first (as some tools write TrueType contours, closed by a
// line or by a curve) is reported as adjacent points in the same place, and the repair drops the
// repeat: the drawing and the area stay as they were and the next validation finds nothing new.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "geometry/nodesunit_bridge.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"
#include "validate_fixtures.h"

using NODESUNIT::NODES;
using geomtest::kinds;
using geomtest::describe;
using geomtest::firstOfKind;

namespace {

class ClosingRepeat : public geomtest::ValidatorFonts<int> {};

TEST_F(ClosingRepeat, RepairDropsTheRepeatAndKeepsTheDrawing) {
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/closing-repeat.ttf").string(), 0))
      << "stage " << TTHMOD::ETRACK;
  VALIDATE::SETVALIDATEOPTIONS();
  static TTHMOD::TEMPGLYPH temp;
  struct Expect {
    int glyph;
    const char* name;
    int repeats;
  };
  for (const Expect& x : {Expect{1, "square closed by a line", 1}, Expect{2, "D closed by a curve", 1},
                          Expect{3, "square with a repeat in the middle", 1}, Expect{4, "O, both contours", 2}}) {
    SCOPED_TRACE(x.name);
    TTHMOD::OPENGLYPH(NODES, temp, x.glyph, false);
    const auto before = NODESUNIT::newNodes();
    *before = NODES;
    VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(x.glyph));
    ASSERT_EQ(static_cast<int>(kinds().count(14)), x.repeats) << describe(kinds());
    std::multiset<int> others = kinds();
    others.erase(14);
    for (int k = 0; k < x.repeats; ++k) {
      VALIDATE::REPAIRERROR(firstOfKind(14), 0);
      ASSERT_FALSE(VALIDATE::REPAIRREFUSED);
      VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(x.glyph));
    }
    EXPECT_EQ(describe(kinds()), describe(others));
    EXPECT_EQ(NODES.NumPoints, before->NumPoints - x.repeats);
    // the same drawing: nothing moved, and every contour keeps the area it filled
    EXPECT_EQ(VALIDATE::DRAWINGMOVED(*before, NODES), 0.0);
    EXPECT_DOUBLE_EQ(VALIDATE::FILLEDAREA(NODESUNIT::GLYPHTOJPOLYBEZIERS(NODES)),
                     VALIDATE::FILLEDAREA(NODESUNIT::GLYPHTOJPOLYBEZIERS(*before)));
    for (int c = 1; c <= NODES.NumContours; ++c) {
      const int first = NODESUNIT::firstSlot(NODES, c), last = NODESUNIT::lastSlot(NODES, c);
      EXPECT_EQ(NODES.Points[first], NODES.Points[last]) << "contour " << c << " stays closed";
      EXPECT_EQ(NODES.Control1[first], NODES.Control1[last]) << "point 1 keeps the closing handle";
    }
  }
}

}  // namespace
