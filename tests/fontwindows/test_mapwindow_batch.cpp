// The map window's batch operations: duplicating rows, adding rows to a group and taking
// reference glyphs over, run through the map window's own runner.
#include "fontwindows/mapwindow_fixture.h"

#include "fontwindows/gfs_builder.h"
#include "fontwindows/glyphlist.h"
#include "fontwindows/mapwindow_batch.h"
#include "app/zelk3_batch.h"
#include "app/cocoaprogress.h"
#include "model/groups.h"
#include "model/tthmod_codec.h"

using namespace maptest;

namespace {

// Stores a square of side s as glyph g.
void putSquare(uint16_t g, int32_t s) {
  auto n = NODESUNIT::newNodes();
  auto& r = *n;
  // Contours and points are counted from 1, so index 0 of these arrays stays unused.
  r.NumContours = 1;
  r.ContourStart[1] = 1;
  r.ContourCount[1] = 5;
  // The fifth point repeats the first to close the contour. Point 3 is the corner (s, s), which is
  // why the tests read point 3 to learn a glyph's side.
  const NODESUNIT::TPOINT pts[5] = {{0, 0}, {0, s}, {s, s}, {s, 0}, {0, 0}};
  for (int i = 1; i <= 5; ++i) {
    r.Points[i] = pts[i - 1];
    r.QControl[i] = pts[i - 1];
    r.PointFlags[i] = 0x80;
  }
  r.NumPoints = 5;
  // The cast holds for sides up to 32747; a larger s would overflow the 16-bit advance.
  r.AdvanceX = static_cast<int16_t>(s + 20);
  TTHMOD::CLOSEGLYPH(r, g);
}

// Counts the points of the first contour only, and gives 0 for a glyph without contours.
int32_t contourPoints(uint16_t g) {
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*n, temp, g, false);
  return n->NumContours ? n->ContourCount[1] : 0;
}

// Opens the glyph afresh on each call, so it reads what is stored now; i counts from 1.
NODESUNIT::TPOINT point(uint16_t g, int i) {
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*n, temp, g, false);
  return n->Points[i];
}

TEST_F(MapWindowTest, DuplicateAppendsUnmappedCopiesOfEachRowsGlyph) {
  putSquare(2, 300);
  showView(MAPWINDOW::VIEW_SCRIPTS);
  DIABASE::ACTIONDATA.FIRST = 0x41;  // rows of U+0041..U+0043: glyphs 1, 2 and none
  DIABASE::ACTIONDATA.LAST = 0x43;
  DIABASE::ACTIONDATA.DUPCOUNT = 2;
  ASSERT_TRUE(MAPWINDOW::RUNBATCH(15));
  // Two rows have a glyph and each is copied twice, which makes 4; the row without a glyph adds
  // nothing.
  EXPECT_EQ(TTHMOD::NUMGLYPHS, kGlyphs + 4);
  EXPECT_EQ(point(kGlyphs + 2, 3), (NODESUNIT::TPOINT{300, 300}));  // the copies of glyph 2
  EXPECT_EQ(point(kGlyphs + 3, 3), (NODESUNIT::TPOINT{300, 300}));
  for (uint16_t g = kGlyphs; g < kGlyphs + 4; ++g) EXPECT_EQ(TTHMOD::GETGUCODEEX(g), 0u);
}

TEST_F(MapWindowTest, DuplicateUnderTheProgressWindowAppendsTheCopiesCellByCell) {
  putSquare(1, 100);
  putSquare(2, 300);
  showView(MAPWINDOW::VIEW_GLYPHS);
  DIABASE::ACTIONDATA.FIRST = 1;  // cells of glyphs 1 and 2
  DIABASE::ACTIONDATA.LAST = 2;
  DIABASE::ACTIONDATA.DUPCOUNT = 3;
  ASSERT_TRUE(ZELK3::DOGLOBAL(15, "Duplicating glyphs..."));
  // Stops the test here on a wrong count, since the loop below reads all six new glyphs.
  ASSERT_EQ(TTHMOD::NUMGLYPHS, kGlyphs + 6);
  // All copies of one glyph come before those of the next: 100 three times, then 300 three times.
  const int32_t sides[6] = {100, 100, 100, 300, 300, 300};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(point(uint16_t(kGlyphs + k), 3).x, sides[k]) << k;
  EXPECT_FALSE(ZELK3::DOPROGRESS);
  EXPECT_FALSE(COCOAPROGRESS::SESSIONRUNNING());
  EXPECT_TRUE(window->isEnabled());
  // the last copy is the current glyph
  EXPECT_EQ(ZELK3::GGG, kGlyphs + 6);
}

TEST_F(MapWindowTest, AddToGroupNamesTheRowsGlyphs) {
  // The group list is global: emptying it first lets the new group get number 1, the one the batch
  // is given below.
  GROUPS::CLEARGROUPS();
  ASSERT_EQ(GROUPS::GROUP_ADD("caps"), 1);
  showView(MAPWINDOW::VIEW_GLYPHS);
  DIABASE::ACTIONDATA.FIRST = 0;  // glyph 0 (no code) is left out
  DIABASE::ACTIONDATA.LAST = 4;
  DIABASE::ACTIONDATA.GROUP = 1;
  ASSERT_TRUE(MAPWINDOW::RUNBATCH(21));
  ASSERT_TRUE(GROUPS::GROUPLIST[1].defs.has_value());
  const auto& defs = *GROUPS::GROUPLIST[1].defs;
  // Cells 0 to 4 are five glyphs; less glyph 0, four names remain.
  EXPECT_EQ(defs.size(), 4u);
  EXPECT_NE(std::find(defs.begin(), defs.end(), "ornament.alt"), defs.end());
  GROUPS::CLEARGROUPS();
}

TEST_F(MapWindowTest, TransferAndMapReplacesMappedGlyphsAndAppendsTheOthers) {
  // Side 300 differs from both reference squares, so a 700 read back can only come from the
  // transfer.
  putSquare(1, 300);
  zelktest::TempDir dir;
  const std::string path = (dir / "ref.gfs").string();
  gfstest::write(path, gfstest::file({gfstest::trueType({gfstest::square(0, 0, 700)}, 0x41),
                                      gfstest::trueType({gfstest::square(0, 0, 500)}, 0x5A)}));
  GLYPHLIST::DROPCACHE();
  ASSERT_TRUE(GLYPHLIST::LOADGLYPHLIST([&](const std::string&, const std::string&) { return path; }));
  // Range 2 is the reference font, so cells 0 and 1 are its glyphs, not those of the edited font.
  showView(MAPWINDOW::VIEW_GLYPHS, 2);
  DIABASE::ACTIONDATA.FIRST = 0;
  DIABASE::ACTIONDATA.LAST = 1;
  MAPWINDOW::TMERGE = false;
  ASSERT_TRUE(MAPWINDOW::RUNBATCH(19));
  EXPECT_EQ(point(1, 3), (NODESUNIT::TPOINT{700, 700}));  // U+0041 was glyph 1: replaced
  ASSERT_EQ(TTHMOD::NUMGLYPHS, kGlyphs + 1);                 // U+005A was not in the font
  // Glyphs count from 0, so the appended one has the old glyph count as its index.
  EXPECT_EQ(TTHMOD::GETCMAP(0x5A), kGlyphs);
  EXPECT_EQ(point(kGlyphs, 3), (NODESUNIT::TPOINT{500, 500}));
  EXPECT_EQ(contourPoints(kGlyphs), 5);
}

}  // namespace
