// Repairing a self-intersecting contour leaves the outline of the area it filled: no loop of the
// contour that lies inside its ink and runs the way of the loop round it (which the direction
// check then reports, and cannot turn round without opening a hole), the area kept, and nothing
// for the next validation that the repair made. On small shapes and on glyphs of bold static
// instances, where a bar or a bowl runs on into the stroke it joins.
#include <gtest/gtest.h>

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
using geomtest::kinds;
using geomtest::describe;
using geomtest::firstOfKind;

namespace {

double filledArea() { return VALIDATE::FILLEDAREA(NODESUNIT::GLYPHTOJPOLYBEZIERS(NODES)); }

struct Shape {
  const char* name;
  std::function<void(TNODES&)> build;
  int contoursAfter;  // the union: the outline and its counters
};

// One contour each, clockwise: a stroke or a bar runs on past the edge it joins, into the ink of
// the same contour. Cut at its crossings, the contour falls into the outline, its counter (the
// other way round) and the part run on, which lies inside the ink and runs the way of the outline.
const std::vector<Shape>& shapes() {
  static const std::vector<Shape> list = {
      {"a P whose bowl runs on into its stem",
       [](TNODES& r) {
         addContour(r, {{0, 0}, {0, 1000}, {600, 1000}, {600, 400}, {50, 400}, {50, 500}, {500, 500}, {500, 900},
                        {200, 900}, {200, 0}});
       },
       2},
      {"an e whose bar runs on into its left stroke",
       [](TNODES& r) {
         addContour(r, {{0, 0}, {0, 600}, {600, 600}, {600, 250}, {50, 250}, {50, 350}, {450, 350}, {450, 450},
                        {150, 450}, {150, 150}, {600, 150}, {600, 0}});
       },
       2},
      {"an e whose bar crosses the edge of its counter a unit from a node",
       [](TNODES& r) {
         addContour(r, {{0, 0}, {0, 600}, {600, 600}, {600, 250}, {50, 250}, {50, 350}, {450, 350}, {450, 450},
                        {150, 450}, {150, 249}, {600, 150}, {600, 0}});
       },
       2},
      {"a round e whose bar runs on into its bowl",
       [](TNODES& r) {
         const int k = 166;  // quarter arcs of radius 300 about (300, 300), clockwise from the bottom
         addContour(r, {{300, 0, k, 0, -k, 0},
                        {0, 300, 0, -k, 0, k},
                        {300, 600, -k, 0, k, 0},
                        {600, 300, 0, k, 0, 0},
                        {600, 280},
                        {40, 280},
                        {40, 360},
                        {480, 360},
                        {480, 460},
                        {120, 460},
                        {120, 120},
                        {600, 120, 0, 0, 0, -66}});
       },
       2},
  };
  return list;
}

class SelfCrossRepair : public geomtest::ValidatorShapes<1100> {};

// The validator's repair and the remove-overlap command (which shares the merge) both leave the
// outline and its counter, and a glyph the next validation finds without errors; after the
// repair, which also tidies the vertices the merge made, without warnings either.
TEST_F(SelfCrossRepair, RunOnPartsLeaveNoLoopInsideTheInk) {
  for (const Shape& s : shapes()) {
    for (const bool command : {false, true}) {
      SCOPED_TRACE(std::string(s.name) + (command ? ", remove overlap" : ", validator repair"));
      SetUp();
      s.build(NODES);
      const double area = filledArea();
      VALIDATE::VALIDATETHISGLYPH(0);
      ASSERT_EQ(describe(kinds()), " 2 50");
      if (command) {
        ASSERT_EQ(NODESUNIT::BMERGEOVERLAPALL(NODES, 0), 1);
      } else {
        VALIDATE::REPAIRERROR(firstOfKind(2), 0);
        ASSERT_FALSE(VALIDATE::REPAIRREFUSED);
      }
      EXPECT_EQ(NODES.NumContours, s.contoursAfter);
      EXPECT_NEAR(filledArea(), area, VALIDATE::AREASLACK(2, area));
      VALIDATE::VALIDATETHISGLYPH(0);
      std::multiset<int> found = kinds();
      if (command) found.erase(found.lower_bound(100), found.end());
      EXPECT_EQ(describe(found), " none");
    }
  }
}

// Glyphs whose contours cross themselves: every self-intersection repaired in turn, each followed
// by a validation that finds no error the glyph did not have (a contour in the wrong direction
// above all), the area each repair leaves as it was, and in the end no error but those the glyph
// had apart from the crossings. On Inter's glyphs no repair leaves a warning either (a vertex of
// the merge on a straight line or a unit from a node, a piece of a curve cut practically
// straight); on the others a few do, where rounding a crossing to whole units leaves one.
struct FontGlyphs {
  const char* font;
  bool allRepaired;    // every glyph with a self-intersection is repaired (none is refused)
  bool noWarningMade;  // nor does any repair leave a warning the glyph did not have
};

class SelfCrossFont : public geomtest::ValidatorFonts<FontGlyphs> {};

TEST_P(SelfCrossFont, RepairsLeaveNothingNew) {
  const FontGlyphs run = GetParam();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(run.font).string(), 0)) << "stage " << TTHMOD::ETRACK;
  VALIDATE::SETVALIDATEOPTIONS();
  static TTHMOD::TEMPGLYPH temp;
  int glyphs = 0, repairs = 0, warned = 0;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
    TTHMOD::OPENGLYPH(NODES, temp, g, false);
    // (a glyph of a thousand contours, made so that no merge fits, is left to the overlap tests)
    if (temp.NUMCOMPONENTS > 0 || NODES.NumContours == 0 || NODES.NumContours > 50) continue;
    VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(g));
    if (firstOfKind(2) == 0) continue;
    ++glyphs;
    SCOPED_TRACE("glyph " + std::to_string(g));
    // the errors the glyph has apart from its crossings (which hide the direction check)
    std::multiset<int> others = kinds();
    for (int k : {2, 50, 60}) others.erase(k);
    for (auto it = others.begin(); it != others.end();) it = *it >= 100 ? others.erase(it) : std::next(it);
    for (int round = 0; round < 8; ++round) {
      const int e = firstOfKind(2);
      if (e == 0) break;
      const std::multiset<int> before = kinds();
      const double area = filledArea();
      VALIDATE::REPAIRERROR(e, 0);
      if (VALIDATE::REPAIRREFUSED) {
        EXPECT_FALSE(run.allRepaired) << "repair refused";
        break;
      }
      ++repairs;
      EXPECT_NEAR(filledArea(), area, VALIDATE::AREASLACK(2, area));
      VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(g));
      const std::multiset<int> now = kinds();
      for (int k : std::set<int>(now.begin(), now.end())) {
        if (k < 100 && k != 50 && before.count(k) == 0 && others.count(k) == 0)
          ADD_FAILURE() << "repair made an error of kind " << k << ";" << describe(before) << " ->" << describe(now);
        if (k >= 100 && now.count(k) > before.count(k)) {
          ++warned;
          if (run.noWarningMade)
            ADD_FAILURE() << "repair made a warning of kind " << k << ";" << describe(before) << " ->" << describe(now);
        }
      }
    }
    std::multiset<int> errors = kinds();
    errors.erase(50);  // the direction is not checked while contours cross each other
    for (auto it = errors.begin(); it != errors.end();) it = *it >= 100 ? errors.erase(it) : std::next(it);
    if (run.allRepaired) {
      EXPECT_EQ(describe(errors), describe(others)) << "errors left";
    }
  }
  EXPECT_GT(glyphs, 0);
  std::printf("%s: %d glyphs crossing themselves, %d repairs, %d leaving a warning the glyph did not have\n",
              run.font, glyphs, repairs, warned);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SelfCrossFont,
                         ::testing::Values(FontGlyphs{"fixtures/selfcross-instances.ttf", true, true},
                                           FontGlyphs{"fixtures/overlap-instances.ttf", false, false}),
                         [](const auto& info) {
                           const std::string n = info.param.font;
                           return std::string(n.find("selfcross") != std::string::npos ? "Inter" : "Others");
                         });

}  // namespace
