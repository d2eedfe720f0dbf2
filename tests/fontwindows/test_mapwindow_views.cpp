// The map window: what each row stands for in the three views, painting, selecting and opening
// glyphs with the mouse, the view key, showing a glyph on request, and bookmarks.
// the fixture brings the outline model in before any Qt header
#include "fontwindows/mapwindow_fixture.h"

#include "app/zelk3_command.h"

#include "app/zelk3_hooks.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "fontwindows/gfs_builder.h"
#include "fontwindows/glyphlist.h"
#include "model/windows2.h"

using namespace maptest;
using MAPWINDOW::GETGLYPHINCMAP;

namespace {

struct Row {
  int32_t row;
  uint32_t code;
  uint16_t glyph;
};

void expectRows(const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    uint32_t code = 0xDEAD;
    EXPECT_EQ(GETGLYPHINCMAP(r.row, code), r.glyph) << "row " << r.row;
    EXPECT_EQ(code, r.code) << "row " << r.row;
  }
}

// The row of code page 1 that holds code point c.
int32_t pageRow(uint16_t c) {
  for (int r = 1; r <= ZELK3H::SCRIPTS.PAGE[1].COUNT; ++r)
    if (ZELK3H::UCODEBUFFER[r] == c) return r;
  return 0;
}

TEST_F(MapWindowTest, UnicodeScriptRowsAreTheBlocksCodePointsWithTheirGlyphs) {
  showView(MAPWINDOW::VIEW_SCRIPTS);
  ASSERT_EQ(ZELK3H::SCRIPTS.SCRIPT[1].FIRST, 0);
  EXPECT_EQ(MAPWINDOW::ROWCOUNT(), 128);
  expectRows({{1, 0x00, 0}, {0x42, 0x41, 1}, {0x43, 0x42, 2}, {0x44, 0x43, 0}, {128, 0x7F, 0}});
  // block 2 starts at U+0080: row 0x6A is U+00E9
  showView(MAPWINDOW::VIEW_SCRIPTS, 2);
  expectRows({{0xE9 - 0x80 + 1, 0xE9, 3}});
}

TEST_F(MapWindowTest, CodePageRowsFollowThePageTable) {
  showView(MAPWINDOW::VIEW_PAGES);
  ASSERT_GT(MAPWINDOW::ROWCOUNT(), 200);
  const int32_t a = pageRow(0x41), e = pageRow(0xE9);
  ASSERT_NE(a, 0);
  ASSERT_NE(e, 0);
  expectRows({{a, 0x41, 1}, {e, 0xE9, 3}, {pageRow(0x43), 0x43, 0}});
}

TEST_F(MapWindowTest, GlyphListRowsAreGlyphsWithTheirFirstCodePoint) {
  showView(MAPWINDOW::VIEW_GLYPHS);
  EXPECT_EQ(MAPWINDOW::ROWCOUNT(), kGlyphs);
  expectRows({{1, 0, 0}, {2, 0x41, 1}, {4, 0xE9, 3}, {5, 0, 4}, {6, 0x1F600, 5}});
}

TEST_F(MapWindowTest, ReferenceFontRowsTakeTheirCodesFromTheGlyphList) {
  zelktest::TempDir dir;
  const std::string path = (dir / "ref.gfs").string();
  gfstest::write(path, gfstest::file({gfstest::trueType({gfstest::square(0, 0, 100)}, 0x61),
                                      gfstest::trueType({gfstest::square(0, 0, 100)}, 0)}));
  GLYPHLIST::DROPCACHE();
  ASSERT_TRUE(GLYPHLIST::LOADGLYPHLIST([&](const std::string&, const std::string&) { return path; }));
  showView(MAPWINDOW::VIEW_GLYPHS, 2);
  EXPECT_EQ(DIABASE::RANGESEL, 2);
  EXPECT_EQ(MAPWINDOW::ROWCOUNT(), 2);
  expectRows({{1, 0x61, 0}, {2, 0, 1}});
  // the buttons act on the font only
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 1;
  MAPWINDOW::SETCMAPBUTTONS();
  EXPECT_FALSE(window->hb1->isEnabled());
  EXPECT_FALSE(window->hb3->isEnabled());
  window->grab();  // paints reference rows without a crash
}

TEST_F(MapWindowTest, ABadViewValueShowsTheScriptsAndIsStoredAsOne) {
  for (uint16_t bad : {uint16_t(0), uint16_t(4)}) {
    ZELK3H::MAPVIEW = bad;
    window->initcmap();
    EXPECT_EQ(ZELK3H::MAPVIEW, 1);
  }
}

TEST_F(MapWindowTest, SelectedRowIsPaintedInThePanelColour) {
  showView(MAPWINDOW::VIEW_GLYPHS);
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 2;
  const QImage img = window->hclist->grab().toImage();
  const int pitch = MAPWINDOW::ROWPITCH();
  // far right of the selected row (second) and of the first row
  EXPECT_EQ(img.pixelColor(img.width() - 5, pitch + 25).rgb(), QColor(0, 200, 255).rgb());
  EXPECT_EQ(img.pixelColor(img.width() - 5, 25).rgb(), QColor(255, 255, 255).rgb());
}

TEST_F(MapWindowTest, ClickSelectsAndShiftClickExtendsFromTheAnchor) {
  showView(MAPWINDOW::VIEW_GLYPHS);
  QTest::mouseClick(window->hclist, Qt::LeftButton, Qt::NoModifier, QPoint(120, rowY(4)));
  EXPECT_EQ(ZELK3::CMAPSEL, 4);
  EXPECT_EQ(ZELK3::CMAPSELLAST, 4);
  EXPECT_TRUE(window->hb1->isEnabled());
  QTest::mouseClick(window->hclist, Qt::LeftButton, Qt::ShiftModifier, QPoint(120, rowY(2)));
  EXPECT_EQ(ZELK3::CMAPSEL, 2);
  EXPECT_EQ(ZELK3::CMAPSELLAST, 4);
  // below the last row nothing is selected
  QTest::mouseClick(window->hclist, Qt::LeftButton, Qt::NoModifier, QPoint(120, rowY(kGlyphs + 2)));
  EXPECT_EQ(ZELK3::CMAPSEL, 0);
  EXPECT_FALSE(window->hb1->isEnabled());
}

TEST_F(MapWindowTest, DoubleClickOpensTheRowsGlyphThroughTheSession) {
  showView(MAPWINDOW::VIEW_GLYPHS);
  ZELK3::GGG = 1;
  QTest::mouseClick(window->hclist, Qt::LeftButton, Qt::NoModifier, QPoint(120, rowY(4)));
  QTest::mouseDClick(window->hclist, Qt::LeftButton, Qt::NoModifier, QPoint(120, rowY(4)));
  EXPECT_EQ(ZELK3::GGG, 4);  // row 4 is glyph 3
}

TEST_F(MapWindowTest, EditOnACodePointWithoutGlyphCreatesAMappedGlyphAfterAsking) {
  showView(MAPWINDOW::VIEW_SCRIPTS);
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 0x44;  // U+0043, unmapped
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDCANCEL);
  EXPECT_EQ(MAPWINDOW::EDITSELGLYPH(), 0);
  EXPECT_EQ(TTHMOD::NUMGLYPHS, kGlyphs);
  box.answer(WINDOWS2::IDOK);
  const uint16_t g = MAPWINDOW::EDITSELGLYPH();
  ASSERT_EQ(box.calls().size(), 2u);
  EXPECT_EQ(box.calls()[1].caption, "New glyph");
  EXPECT_EQ(box.calls()[1].flags, WINDOWS2::MB_OKCANCEL_QUESTION);
  EXPECT_EQ(g, kGlyphs);
  EXPECT_EQ(TTHMOD::NUMGLYPHS, kGlyphs + 1);
  EXPECT_EQ(TTHMOD::GETCMAP(0x43), g);
  EXPECT_EQ(ZELK3::GGG, g + 1);
}

TEST_F(MapWindowTest, UnmapInTheGlyphListRemovesOnlyRealMappings) {
  showView(MAPWINDOW::VIEW_GLYPHS);
  TTHMOD::SETCMAP(5, 0, 0);     // U+0000 belongs to glyph 5
  TTHMOD::SETCMAP(1, 0x61, 0);  // glyph 1 has two code points
  // the map's own record of U+0000 (lookups of code 0 always answer glyph 0)
  const auto zeroGlyph = [] {
    const auto& m = CMAPEX::CMAP2;
    return m.Count >= 1 && m.StartCode[1] == 0 ? m.StartGlyph[1] : uint16_t(0xFFFF);
  };
  ASSERT_EQ(zeroGlyph(), 5);
  ZELK3H::OTPSW().setName(0, "nullglyph");
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 1;  // glyph 0, no code point: nothing to unmap
  window->UnmapClick();
  EXPECT_EQ(zeroGlyph(), 5);
  EXPECT_EQ(ZELK3H::OTPS().name(0), "nullglyph");
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 2;  // glyph 1
  window->UnmapClick();
  EXPECT_EQ(zeroGlyph(), 5);
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 0);
  EXPECT_EQ(TTHMOD::GETCMAP(0x61), 1);  // the second code point stays
}

// Unmap pressed in the glyph list marks the font only when a code goes: at a glyph without one it
// changes nothing and marks nothing. The button is pressed as a user presses it.
TEST_F(MapWindowTest, UnmapMarksTheFontOnlyWhenACodeGoes) {
  showView(MAPWINDOW::VIEW_GLYPHS);
  ZELK3::GGG = 0;  // no glyph in hand: nothing else is stored
  // a press another test left without its release ends at the next press: this one
  QTest::mouseClick(window->hb2, Qt::RightButton);
  for (const auto& [row, marked] : {std::pair{5, false}, std::pair{2, true}}) {  // glyph 4 unmapped, glyph 1 A
    SCOPED_TRACE(row);
    ZELK3::FONTEDITED = false;
    ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = row;
    window->hb2->setEnabled(true);
    QTest::mouseClick(window->hb2, Qt::LeftButton);
    EXPECT_EQ(ZELK3::FONTEDITED, marked);
  }
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 0);
  ZELK3::GGG = 1;
}

TEST_F(MapWindowTest, MapInABlockGivesTheCurrentAndFollowingGlyphsTheSelectedCodes) {
  showView(MAPWINDOW::VIEW_SCRIPTS);
  ZELK3::GGG = 3;  // glyph 2 is current
  ZELK3::CMAPSEL = 0x51;  // U+0050..U+0052
  ZELK3::CMAPSELLAST = 0x53;
  window->MapClick();
  EXPECT_EQ(TTHMOD::GETCMAP(0x50), 2);
  EXPECT_EQ(TTHMOD::GETCMAP(0x51), 3);
  EXPECT_EQ(TTHMOD::GETCMAP(0x52), 4);
  EXPECT_EQ(ZELK3H::METRICS.LINKEDMETRICS & 1, 0);
}

// Map at a code that shows the glyph in hand already, and Unmap at a code that shows no glyph,
// leave the map and every stored name as they were (mapping a code again would clear the glyph's
// stored name, unmapping nothing glyph 0's) and mark nothing.
TEST_F(MapWindowTest, MapAndUnmapWhereTheMapHoldsAlreadyChangeNothing) {
  showView(MAPWINDOW::VIEW_SCRIPTS);  // Basic Latin: row r is U+0000 + r - 1
  ZELK3H::OTPSW().setName(0, "nullglyph");
  ZELK3H::OTPSW().setName(1, "A.own");  // glyph 1 shows U+0041
  ZELK3::GGG = 2;
  ZELK3::GETGLYPH(2);
  const std::string font = ZELK3::FONTSTATE();
  struct Case {
    const char* what;
    uint32_t code;
    void (MAPWINDOW::Thcmapwnd::*press)();
  };
  for (const Case& c : {Case{"Map at the glyph's own code", 0x41, &MAPWINDOW::Thcmapwnd::MapClick},
                        Case{"Unmap at a code without a glyph", 0x50, &MAPWINDOW::Thcmapwnd::UnmapClick}}) {
    SCOPED_TRACE(c.what);
    ZELK3::FONTEDITED = false;
    ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = int32_t(c.code) + 1;
    {
      const ZELK3::TCOMMAND command;
      (window.get()->*c.press)();
    }
    EXPECT_EQ(ZELK3H::OTPS().name(1), "A.own");
    EXPECT_EQ(ZELK3H::OTPS().name(0), "nullglyph");
    EXPECT_EQ(TTHMOD::GETCMAP(0x41), 1);
    EXPECT_TRUE(ZELK3::FONTSTATE() == font) << "the font's data changed";
    EXPECT_FALSE(ZELK3::FONTEDITED);
  }
  // at another code the glyph is mapped there, and the font marked
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 0x51 + 1;
  {
    const ZELK3::TCOMMAND command;
    window->MapClick();
  }
  EXPECT_EQ(TTHMOD::GETCMAP(0x51), 1);
  EXPECT_TRUE(ZELK3::FONTEDITED);
}

TEST_F(MapWindowTest, ControlYCyclesTheViewsEachOnItsFirstRange) {
  ZELK3H::MAPVIEW = 3;
  window->initcmap();
  const std::vector<uint16_t> expected = {1, 2, 3, 1};
  for (uint16_t v : expected) {
    ZELK3::CMAPSEL = 5;
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(ZELK3H::MAPVIEW, v);
    EXPECT_EQ(ZELK3::CMAPSEL, 0);
  }
}

TEST_F(MapWindowTest, DisplayInMapShowsAGlyphOrACharacterSelected) {
  MAPWINDOW::DISPLAYINMAP(0, 4);
  EXPECT_EQ(ZELK3H::MAPVIEW, 3);
  EXPECT_EQ(DIABASE::RANGESEL, 1);
  EXPECT_EQ(ZELK3::CMAPSEL, 5);
  EXPECT_EQ(ZELK3::CMAPSELLAST, 5);

  MAPWINDOW::DISPLAYINMAP(1, 0xE9);
  EXPECT_EQ(ZELK3H::MAPVIEW, 1);
  EXPECT_EQ(DIABASE::RANGESEL, 2);  // Latin-1 Supplement
  uint32_t code = 0;
  EXPECT_EQ(GETGLYPHINCMAP(ZELK3::CMAPSEL, code), 3);
  EXPECT_EQ(code, 0xE9u);
  EXPECT_EQ(window->position(), (0xE9 - 0x80 - 1) * MAPWINDOW::ROWPITCH());
}

TEST_F(MapWindowTest, PagesScrollByTheListsHeightAndTheEditedGlyphStaysInView) {
  showView(1);  // Basic Latin: 128 rows, more than a list's height
  QScrollBar* bar = window->hcScrollBar;
  ASSERT_GT(bar->maximum(), window->listHeight());
  // the trough and Page Down go a list's height on; Page Up back; End and Home to the ends
  EXPECT_GE(bar->pageStep(), window->listHeight());
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(window->position(), bar->pageStep());
  window->setPosition(0);
  struct Case {
    Qt::Key key;
    int32_t expected;  // -1: the scroll maximum
  };
  const int32_t page = std::max(MAPWINDOW::ROWPITCH(), window->listHeight());
  for (const Case c : {Case{Qt::Key_PageDown, page}, Case{Qt::Key_PageDown, 2 * page}, Case{Qt::Key_PageUp, page},
                       Case{Qt::Key_End, -1}, Case{Qt::Key_PageDown, -1}, Case{Qt::Key_Home, 0},
                       Case{Qt::Key_PageUp, 0}}) {
    QTest::keyClick(window.get(), c.key);
    EXPECT_EQ(window->position(), c.expected < 0 ? bar->maximum() : std::min(c.expected, bar->maximum())) << c.key;
  }
  // a row below or above the shown band is scrolled just into view
  const int32_t pitch = MAPWINDOW::ROWPITCH();
  window->ENSUREROWVISIBLE(100);
  EXPECT_EQ(window->position(), 100 * pitch - window->listHeight());
  window->ENSUREROWVISIBLE(3);
  EXPECT_EQ(window->position(), 2 * pitch);
  window->ENSUREROWVISIBLE(4);  // already whole in view: no scrolling
  EXPECT_EQ(window->position(), 2 * pitch);
}

TEST_F(MapWindowTest, TheGlyphListFollowsTheEditedGlyph) {
  window->resize(300, 200);  // a list shorter than the six glyph rows
  showView(3);
  ASSERT_GT(window->hcScrollBar->maximum(), 0);
  MAPWINDOW::FOLLOWGLYPH(kGlyphs - 1);
  EXPECT_EQ(window->position(), window->hcScrollBar->maximum());
  MAPWINDOW::FOLLOWGLYPH(0);
  EXPECT_EQ(window->position(), 0);
  // other views keep their place
  showView(1);
  window->setPosition(200);
  MAPWINDOW::FOLLOWGLYPH(kGlyphs - 1);
  EXPECT_EQ(window->position(), 200);
}

// ---- bookmarks ------------------------------------------------------------------------------------

TEST_F(MapWindowTest, NewBookmarksTakeTheHighestFreeSlot) {
  ZELK3H::BOOKMARKS[1].USED = ZELK3H::BOOKMARKS[2].USED = true;
  ZELK3H::NUMBOOKMARKS = 2;
  showView(MAPWINDOW::VIEW_SCRIPTS);
  EXPECT_EQ(MAPWINDOW::ADDBOOKMARK(), 5);
  EXPECT_EQ(ZELK3H::BOOKMARKS[5].CAPTION, ">" + ZELK3H::SCRIPTS.SCRIPT[1].NAME);
  EXPECT_TRUE(window->hmBmk[5]->isVisible());
  EXPECT_FALSE(window->hmBmk[3]->isVisible());
  EXPECT_EQ(MAPWINDOW::ADDBOOKMARK(), 4);
  EXPECT_EQ(MAPWINDOW::ADDBOOKMARK(), 3);
  EXPECT_EQ(MAPWINDOW::ADDBOOKMARK(), 0);
  EXPECT_FALSE(window->hmAddbmk_8350->isEnabled());
}

TEST_F(MapWindowTest, BookmarkRestoresViewRangeAndRow) {
  showView(MAPWINDOW::VIEW_SCRIPTS, 2);
  window->setPosition(510);
  const int32_t slot = MAPWINDOW::ADDBOOKMARK();
  EXPECT_EQ(ZELK3H::BOOKMARKS[slot].ROW, 10);
  showView(MAPWINDOW::VIEW_GLYPHS);
  MAPWINDOW::GOTOBOOKMARK(slot);
  EXPECT_EQ(ZELK3H::MAPVIEW, 1);
  EXPECT_EQ(DIABASE::RANGESEL, 2);
  EXPECT_EQ(window->hcombo->currentIndex(), 1);
  EXPECT_EQ(window->position(), 500);
  EXPECT_EQ(ZELK3::CMAPSEL, 0);
}

TEST_F(MapWindowTest, BookmarkOnALeadByteRestoresThatLeadByte) {
  int32_t page = 0;
  for (int k = 1; k <= ZELK3H::SCRIPTS.NUMPAGES && !page; ++k)
    if (ZELK3H::SCRIPTS.PAGE[k].BIT >= 17 && ZELK3H::SCRIPTS.PAGE[k].BIT <= 21 && ZELK3H::IFPEXIST(k, 0x82)) page = k;
  if (page == 0) GTEST_SKIP() << "no double-byte page with lead byte 82 in the shipped tables";
  showView(MAPWINDOW::VIEW_PAGES, page);
  ASSERT_TRUE(window->hcombo2->isVisible());
  EXPECT_EQ(window->hcombo2->itemText(0), "00");
  const int item = window->hcombo2->findText("82");
  ASSERT_GT(item, 0);
  window->hcombo2->setCurrentIndex(item);
  window->Combo2Change();
  EXPECT_EQ(DIABASE::BYTESEL, 0x82);
  const int32_t slot = MAPWINDOW::ADDBOOKMARK();
  showView(MAPWINDOW::VIEW_SCRIPTS);
  MAPWINDOW::GOTOBOOKMARK(slot);
  EXPECT_EQ(DIABASE::RANGESEL, page);
  EXPECT_EQ(DIABASE::BYTESEL, 0x82);
  EXPECT_EQ(window->hcombo2->currentText(), "82");
}

TEST_F(MapWindowTest, FindBookmarkPrefersTheNearestRowThenTheLowerSlot) {
  showView(MAPWINDOW::VIEW_SCRIPTS);
  auto put = [](int slot, int32_t row, int32_t range) {
    ZELK3H::BOOKMARKS[slot] = {1, range, 0, row, ">x", "", true};
    ZELK3H::NUMBOOKMARKS += 1;
  };
  put(2, 14, 1);
  put(3, 6, 1);
  put(4, 10, 2);  // another range
  window->setPosition(10 * 50);
  EXPECT_EQ(MAPWINDOW::FINDBOOKMARK(), 2);  // rows 14 and 6 are equally near: the lower slot
  MAPWINDOW::REMOVEBOOKMARK(2);
  EXPECT_EQ(MAPWINDOW::FINDBOOKMARK(), 3);
  EXPECT_EQ(ZELK3H::NUMBOOKMARKS, 2);
}

TEST_F(MapWindowTest, GlyphListBookmarksGoWithTheFontAndMissingReferenceFontsAreReported) {
  showView(MAPWINDOW::VIEW_SCRIPTS);
  const int32_t block = MAPWINDOW::ADDBOOKMARK();
  ZELK3H::BOOKMARKS[4] = {3, 2, 0, 0, ">gone.gfs", "gone.gfs", true};
  ZELK3H::NUMBOOKMARKS += 1;
  zelktest::ScriptedMessageBox box;
  MAPWINDOW::GOTOBOOKMARK(4);
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "External font not loaded. This bookmark will be removed.");
  EXPECT_FALSE(ZELK3H::BOOKMARKS[4].USED);
  EXPECT_EQ(DIABASE::RANGESEL, 1);  // "Glyph List" instead
  ZELK3H::BOOKMARKS[3] = {3, 1, 0, 0, ">Glyph List", "", true};
  ZELK3H::NUMBOOKMARKS += 1;
  MAPWINDOW::REMOVEGBOOKMARKS();
  EXPECT_FALSE(ZELK3H::BOOKMARKS[3].USED);
  EXPECT_TRUE(ZELK3H::BOOKMARKS[block].USED);
  EXPECT_EQ(ZELK3H::NUMBOOKMARKS, 1);
}

}  // namespace
