// Floating-window hooks: kerning partner, variation and validation windows, sbix strikes, the
// colour-layer list and the background picture.
#include "app/test_session_support.h"

#include <QWidget>

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;

// Checks how the floating windows change the editing state when they open, close or refresh. The
// fixture builds a six-glyph font, opens it and loads glyph 1, and the tests then call the ZELK3
// entry points and read back the globals these share. Where font tables or image work are needed,
// a test puts lambdas into ZELK3SEAMS that return fixed answers or count calls.
class SessionHooks : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    makeFont(6);
    // The left edge tells which glyph was loaded: glyph g starts at x = 10 * g, so 10 means glyph
    // 1 and 40 means glyph 4. Glyph 0 gets no outline.
    for (int g = 1; g < 6; ++g) putSimple(g, {square(10 * g, 0, 100)});
    ZELK3::DOFOPEN(true);
    // GGG is the glyph number plus one, so 2 stands for glyph 1.
    ZELK3::GGG = 2;
    ZELK3::GETGLYPH(2);
  }
  static void addPair(uint16_t l, uint16_t r, int16_t v) {
    KERNST::TKERN k{l, r, v};
    TTHMOD::KERNINSERT(k);
  }
};

// The only pair starts with glyph 3 while glyph 1 is shown, so the range is empty (KERNFIRST 0)
// and the partner falls back to glyph 0. With KERNALL the range covers the whole table, here pair
// 1 to 1.
TEST_F(SessionHooks, KerningPartnerOfAGlyphWithoutPairs) {
  ZELK3::KERNON = true;
  addPair(3, 4, -50);
  ZELK3::GETKERN(0);
  EXPECT_EQ(ZELK3::KERNFIRST, 0);
  EXPECT_EQ(ZELK3::KERNSELECT, 1);
  EXPECT_EQ(ZELK3::KERND, KERNST::TKERN{});
  EXPECT_EQ(ZELK3::GGKERN, 0);
  EXPECT_EQ(ZELK3::KERNPOS, 0);
  EXPECT_EQ(ZELK3::KERNNODES.NumContours, 0);  // glyph 0 decoded
  EXPECT_TRUE(ZELK3::DOINITKERN);
  ZELK3::KERNALL = true;
  ZELK3::KERNSELECT = 0;
  ZELK3::GETKERN(0);
  EXPECT_EQ(ZELK3::KERNSELECT, 0);
  EXPECT_EQ(ZELK3::KERNFIRST, 1);
  EXPECT_EQ(ZELK3::KERNLAST, 1);
}

TEST_F(SessionHooks, KerningPartnerIsChosenAndTheDraggedValueKept) {
  ZELK3::KERNON = true;
  addPair(1, 2, -10);
  addPair(1, 4, -30);
  addPair(3, 4, -50);
  // The argument names the right-hand glyph wanted. Glyph 1 owns pairs 1 and 2, and glyph 4 is in
  // the second, hence KERNSELECT 2 and the value -30.
  ZELK3::GETKERN(4);
  EXPECT_EQ(ZELK3::KERNFIRST, 1);
  EXPECT_EQ(ZELK3::KERNLAST, 2);
  EXPECT_EQ(ZELK3::KERNSELECT, 2);
  EXPECT_EQ(ZELK3::GGKERN, 4);
  EXPECT_EQ(ZELK3::KERNPOS, -30);
  EXPECT_EQ(ZELK3::KERNNODES.Points[ZELK3::KERNNODES.ContourStart[1]].x, 40);
  ZELK3::KERNPOS = -44;  // dragged
  // The dragged value has to go into the pair still selected, (1, 4), before the selection moves
  // to pair 1; otherwise -44 would be lost or land on (1, 2).
  ZELK3::GETKERN(0);
  EXPECT_EQ(TTHMOD::KERNPAIR(1, 4), -44);
  EXPECT_EQ(ZELK3::KERNSELECT, 1);  // the first pair of the glyph
  EXPECT_EQ(ZELK3::GGKERN, 2);
}

TEST_F(SessionHooks, WithoutKerningModeOnlyTheListIsRebuilt) {
  QWidget window, field;
  QWidget* const saved = ZELK3::GLOBAL_HKERNEDITK;
  QWidget* const savedWindow = ZELK3::GLOBAL_HKERN;
  ZELK3::GLOBAL_HKERN = &window;
  ZELK3::GLOBAL_HKERNEDITK = &field;
  ZELK3::GGKERN = 3;
  ZELK3::DOINITKERN = false;
  ZELK3::GETKERN(0);
  EXPECT_FALSE(field.isEnabled());
  EXPECT_TRUE(ZELK3::DOINITKERN);
  EXPECT_EQ(ZELK3::GGKERN, 3);
  // The globals must stop pointing at the local widgets before these are destroyed at the end of
  // the test.
  ZELK3::GLOBAL_HKERNEDITK = saved;
  ZELK3::GLOBAL_HKERN = savedWindow;
}

TEST_F(SessionHooks, SbixStrikeTest) {
  ZELK3SEAMS::SBIXNUMSTRIKES = [] { return 2; };
  // Glyph 1 lists two strikes but has no graphic in the second; other glyphs list one. Each
  // rejection below thus fails for a different reason.
  ZELK3SEAMS::SBIXGLYPHSTRIKES = [](uint16_t g) { return g == 1 ? 2 : 1; };
  ZELK3SEAMS::SBIXGRAPHICTYPE = [](uint16_t g, int32_t s) -> uint32_t { return g == 1 && s == 2 ? 0 : 0x706E6720; };
  EXPECT_FALSE(ZELK3::SBIX_HAS_STRIKE(2, 1));  // not an sbix font
  ZELK3H::METRICS.COLOURKIND = ZELK3H::COLOUR_SBIX;
  EXPECT_TRUE(ZELK3::SBIX_HAS_STRIKE(2, 1));
  EXPECT_FALSE(ZELK3::SBIX_HAS_STRIKE(2, 0));
  EXPECT_FALSE(ZELK3::SBIX_HAS_STRIKE(2, 3));  // above the strike count
  EXPECT_FALSE(ZELK3::SBIX_HAS_STRIKE(2, 2));  // the glyph's list is shorter
  EXPECT_FALSE(ZELK3::SBIX_HAS_STRIKE(1, 2));  // no graphic in that strike
}

TEST_F(SessionHooks, VariationWindowOpensOnceAndClosesToTheDefault) {
  int opens = 0;
  ZELK3SEAMS::GETTUPLE = [&](uint16_t, int32_t, TTHMOD::TTUPLES& t) {
    ++opens;
    t.fill(0);
  };
  ZELK3SEAMS::MATCH_MASTER_COORDSET = [](int32_t, int32_t, uint16_t sel) { return sel; };
  ZELK3SEAMS::GLYPHHASMASTER = [](uint16_t g) { return g == 1; };
  // Any selected master moves the first point by 1000, so x = 10 + 1000 = 1010 proves that the
  // master was applied on loading.
  ZELK3SEAMS::INTERPOLATE_COORDSET = [](NODESUNIT::TNODES& n, uint16_t sel, uint16_t) {
    if (sel > 0) n.Points[n.ContourStart[1]].x += 1000;  // the master is far from the default
  };
  uint16_t savedMaster = 0;
  ZELK3SEAMS::SAVE_DELTAS = [&](const NODESUNIT::TNODES&, const NODESUNIT::TNODES&, uint16_t m, uint16_t) {
    savedMaster = m;
  };
  ZELK3H::METRICS.VARSTATE = 1;
  ZELK3::KERNON = true;
  ZELK3::COLOURON = true;
  ZELK3::OPENVARWINDOW();
  ZELK3::OPENVARWINDOW();
  EXPECT_EQ(opens, 1);
  EXPECT_TRUE(ZELK3H::VARON);
  EXPECT_FALSE(ZELK3::KERNON);
  EXPECT_FALSE(ZELK3::COLOURON);
  EXPECT_EQ(ZELK3SEAMS::BACKLAYER, 2);  // the default outline behind the master
  ZELK3H::VARSEL = 2;
  ZELK3::GETGLYPH(2);
  EXPECT_EQ(NODES.Points[NODES.ContourStart[1]].x, 1010);
  // the master shown, only looked at, has nothing to store
  ZELK3::SAVEGLYPH(2);
  EXPECT_EQ(savedMaster, 0);
  NODES.Points[NODES.ContourStart[1]].x += 5;
  // An edit counts only with Changed set; the SAVEGLYPH call above, made without it, left
  // savedMaster at 0.
  NODES.Changed = 1;
  ZELK3::CLOSEVARWINDOW();
  EXPECT_EQ(savedMaster, 2);  // the master edited was stored before it went
  EXPECT_FALSE(ZELK3H::VARON);
  EXPECT_EQ(ZELK3H::VARSEL, 0);
  EXPECT_EQ(NODES.Points[NODES.ContourStart[1]].x, 10);
  EXPECT_EQ(ZELK3SEAMS::BACKLAYER, 0);
}

TEST_F(SessionHooks, ValidationWindowEndsKerningAndColourModes) {
  ZELK3::KERNON = true;
  ZELK3::COLOURON = true;
  ZELK3H::VARON = true;
  DIABASE::FILLTYPE = 3;
  ZELK3::OPENVALIDATEWINDOW();
  EXPECT_TRUE(ZELK3H::VALIDATEON);
  EXPECT_FALSE(ZELK3H::VARON);
  EXPECT_FALSE(ZELK3::KERNON);
  EXPECT_FALSE(ZELK3::COLOURON);
  EXPECT_EQ(DIABASE::FILLTYPE, 0);
}

TEST_F(SessionHooks, SbixBackgroundIsRescaledOncePerZoom) {
  int sized = 0;
  ZELK3SEAMS::SIZE_IMAGESBIX = [&](double) { ++sized; };
  ZELK3::COLOURON = true;
  ZELK3SEAMS::BACKBMP.STRIKE = 1;
  ZELK3::MAG = 0.75;
  ZELK3::DOBACKRESIZE();
  // The zoom has not changed since the last call, so the image is not sized again.
  ZELK3::DOBACKRESIZE();
  EXPECT_EQ(sized, 1);
  ZELK3::MAG = 0.5;
  ZELK3::DOBACKRESIZE();
  EXPECT_EQ(sized, 2);
}

TEST_F(SessionHooks, PickingALayerRowOpensThatLayerGlyph) {
  ZELK3H::METRICS.COLOURKIND = ZELK3H::COLOUR_COLR;
  NODES.ColourLayers.baseGlyph = 1;
  NODES.ColourLayers.layerCount = 3;
  NODES.ColourLayers.layers[1] = {3, 0};
  NODES.ColourLayers.layers[2] = {4, 1};
  NODES.ColourLayers.layers[3] = {5, 2};
  const auto before = TTHMOD::GLYPHDATA[4];
  // Row numbers run one ahead of the layers: row 4 is layer 3, whose entry {5, 2} gives GGG 5,
  // shown as glyph 4.
  ZELK3::UPDATEGLYPH_966(0x00010004);  // row 4 (low word)
  EXPECT_EQ(ZELK3::GGG, 5);
  EXPECT_EQ(ZELK3::LAYERSEL, 4);
  EXPECT_EQ(NODES.ColourLayers.currentLayer, 3);
  EXPECT_EQ(NODES.ColourLayers.flags, 3);
  EXPECT_EQ(ZELK3::STATUSTEXT[1], "Glyph #: 4    TT");
  EXPECT_EQ(TTHMOD::GLYPHDATA[4].box(), before.box());  // stored with the same shape
}

TEST_F(SessionHooks, SettingsChangeReloadsTheGlyph) {
  NODES.Points[NODES.ContourStart[1]].x = 999;
  ZELK3SEAMS::BACKLAYER = 1;
  // Reloading drops the unsaved 999 and takes the stored outline, so x is 10 again.
  ZELK3::RELOADGLYPH_997();
  EXPECT_EQ(NODES.Points[NODES.ContourStart[1]].x, 10);
  EXPECT_EQ(ZELK3SEAMS::BACKLAYER, 0);
}

}  // namespace
