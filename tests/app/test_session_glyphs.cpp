// Opening and storing glyphs, glyph changes, new glyphs, composite repair and colour layers.
#include <memory>
#include <vector>

#include "app/test_session_support.h"
#include "fontio/tthmod_loadfont.h"
#include "model/cmapex.h"
#include "model/zelk3h_stdtables.h"

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;

// The points of the working outline, contour by contour (a closed contour ends with its closing
// point).
std::vector<std::vector<std::pair<int, int>>> outlinePoints(const NODESUNIT::TNODES& n) {
  std::vector<std::vector<std::pair<int, int>>> out;
  for (int c = 1; c <= n.NumContours; ++c) {
    std::vector<std::pair<int, int>> pts;
    for (int k = 0; k < n.ContourCount[c]; ++k) {
      const auto p = n.Points[n.ContourStart[c] + k];
      pts.push_back({p.x, p.y});
    }
    out.push_back(pts);
  }
  return out;
}

// The meaning of a store entry: the flag bytes of a simple glyph cut to their on-curve bit (the
// font reader keeps the file's other flag bits), and the component flags cut to the bits the
// glyph codec keeps (it rewrites USE_MY_METRICS and clears the higher ones).
std::vector<uint8_t> meaningful(std::vector<uint8_t> e, const TTHMOD::TGLYPHDATA& r) {
  if (e.empty() || e[0] != 1) return e;
  if (r.numberOfContours() < 0) {
    for (size_t pos = 1 + r.instructionLength(); pos + 18 <= e.size(); pos += 18) zelk::putBE16(&e[pos], zelk::getBE16(&e[pos]) & 0x01FF);
    return e;
  }
  size_t pos = 1 + r.instructionLength();
  for (int c = 0; c < r.numberOfContours() && pos + 2 <= e.size(); ++c) {
    const size_t n = zelk::getLE16(&e[pos]);
    pos += 2;
    for (size_t k = 0; k < n && pos < e.size(); ++k, ++pos) e[pos] &= 1;
  }
  return e;
}

bool hasDegenerateContour(const std::vector<uint8_t>& e, const TTHMOD::TGLYPHDATA& r) {
  if (e.empty() || r.numberOfContours() <= 0) return false;
  size_t pos = 1 + r.instructionLength();
  for (int c = 0; c < r.numberOfContours() && pos + 2 <= e.size(); ++c) {
    const size_t n = zelk::getLE16(&e[pos]);
    if (n < 3) return true;
    pos += 2 + n;
  }
  return false;
}

bool usesComponentMetrics(const std::vector<uint8_t>& e, const TTHMOD::TGLYPHDATA& r) {
  if (e.empty() || r.numberOfContours() >= 0) return false;
  for (size_t pos = 1 + r.instructionLength(); pos + 18 <= e.size(); pos += 18)
    if (zelk::getBE16(&e[pos]) & NODESUNIT::USE_MY_METRICS) return true;
  return false;
}

TEST(SessionRoundTrip, EveryGlyphOfAFontIsStoredBackUnchanged) {
  resetSession();
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("LiberationSans-Regular.ttf").string(), 0));
  const int n = TTHMOD::NUMGLYPHS;
  ASSERT_GT(n, 1000);
  struct Glyph {
    std::vector<uint8_t> entry;
    TTHMOD::TGLYPHDATA record;
    TTHMOD::THMETRIC metric;
  };
  std::vector<Glyph> before(static_cast<size_t>(n));
  // simple glyphs as opening them gives them (the reader keeps them raw until they are stored back)
  for (int g = 0; g < n; ++g)
    before[size_t(g)] = {zelktest::decodedEntryBytes(g), TTHMOD::GLYPHDATA[g], TTHMOD::HMTX[g + 1]};
  ZELK3::DOFOPEN(true);
  ZELK3::DOPROGRESS = true;  // a run over all glyphs, as the batch commands do it
  for (int k = 1; k <= n; ++k) {
    ZELK3::GGG = k;
    ASSERT_TRUE(ZELK3::GETGLYPH(k));
    ASSERT_TRUE(ZELK3::SAVEGLYPH(k));
  }
  int composites = 0, degenerate = 0;
  for (int g = 0; g < n; ++g) {
    const Glyph& b = before[size_t(g)];
    if (b.record.numberOfContours() < 0) ++composites;
    // an outline stored back unchanged keeps even its contours of one or two points
    ASSERT_EQ(meaningful(entryBytes(g), b.record), meaningful(b.entry, b.record)) << "glyph " << g;
    EXPECT_EQ(TTHMOD::GLYPHDATA[g].numberOfContours(), b.record.numberOfContours()) << "glyph " << g;
    EXPECT_EQ(TTHMOD::GLYPHDATA[g].instructionLength(), b.record.instructionLength()) << "glyph " << g;
    // (the bounds storing works out leave out a contour of a point and a control, which the box
    // the reader works out from all points takes in: LiberationSans' uni25D5 has one at (0, 0),
    // which the font's own glyf header and lsb leave out as storing does)
    if (hasDegenerateContour(b.entry, b.record)) {
      ++degenerate;
      continue;
    }
    EXPECT_EQ(TTHMOD::GLYPHDATA[g].box(), b.record.box()) << "glyph " << g;
    // a component with USE_MY_METRICS lends the glyph its metrics when the glyph is opened
    if (usesComponentMetrics(b.entry, b.record))
      EXPECT_EQ(TTHMOD::HMTX[g + 1].advance(), b.metric.advance()) << "glyph " << g;
    else
      EXPECT_EQ(TTHMOD::HMTX[g + 1], b.metric) << "glyph " << g;
  }
  EXPECT_GT(composites, 10);  // the font's accented letters took the composite road
  EXPECT_GT(degenerate, 0);
  // a second pass changes no byte of a simple glyph (the metrics a composite borrows through
  // USE_MY_METRICS are worked out again at every open)
  std::vector<std::vector<uint8_t>> first(static_cast<size_t>(n));
  for (int g = 0; g < n; ++g) first[size_t(g)] = entryBytes(g);
  for (int k = 1; k <= n; ++k) {
    ZELK3::GGG = k;
    ZELK3::GETGLYPH(k);
    ZELK3::SAVEGLYPH(k);
  }
  for (int g = 0; g < n; ++g) {
    if (TTHMOD::ISCOMPOSITE(static_cast<uint16_t>(g))) continue;
    ASSERT_EQ(entryBytes(g), first[size_t(g)]) << "glyph " << g;
  }
  resetSession();
  TTHMOD::NUMGLYPHS = 0;
}

class SessionGlyphs : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    makeFont(4);
    putSimple(1, {square(100, 0, 300)});
    putSimple(2, {square(0, 0, 200), square(50, 50, 100)});
    putComposite(3, {component(1, 10, 20)});
    ZELK3::DOFOPEN(true);
    ZELK3::GGG = 2;
    ZELK3::GETGLYPH(2);
  }
};

TEST_F(SessionGlyphs, GlyphChangeStoresTheEditClearsUndoAndShowsTheNewGlyph) {
  ZELK3::SAVEUNDO();
  NODES.Points[NODES.ContourStart[1]].x += 7;
  NODES.Changed = 1;
  ASSERT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  ZELK3::ZELK3_GETGLYPH(2);  // glyph index 2 = glyph number 3
  EXPECT_EQ(ZELK3::GGG, 3);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  EXPECT_EQ(ZELK3::STATUSTEXT[1], "Glyph #: 2    TT");
  EXPECT_EQ(outlinePoints(NODES), (std::vector<std::vector<std::pair<int, int>>>{{{0, 0}, {0, 200}, {200, 200}, {200, 0}, {0, 0}},
                                                                             {{50, 50}, {50, 150}, {150, 150}, {150, 50}, {50, 50}}}));
  // back to glyph 2 (index 1): the moved point was stored
  ZELK3::ZELK3_GETGLYPH(1);
  EXPECT_EQ(NODES.Points[NODES.ContourStart[1]].x, 107);
}

TEST_F(SessionGlyphs, GlyphChangeWithoutAFontChangesNothing) {
  ZELK3::DOFOPEN(false);
  const auto before = std::make_unique<NODESUNIT::TNODES>(NODES);
  ZELK3::ZELK3_GETGLYPH(2);
  EXPECT_EQ(ZELK3::GGG, 2);
  EXPECT_TRUE(NODES == *before);
}

TEST_F(SessionGlyphs, CompositeOpensWithItsComponentAndStoresFlatWhenDecomposed) {
  ZELK3::GGG = 4;
  ZELK3::GETGLYPH(4);
  ASSERT_EQ(NODES.NumComponents, 1);
  const auto shape = outlinePoints(NODES);
  ASSERT_EQ(shape, (std::vector<std::vector<std::pair<int, int>>>{{{110, 20}, {110, 320}, {410, 320}, {410, 20}, {110, 20}}}));
  EXPECT_EQ(ZELK3::STATUSTEXT[1], "Glyph #: 3  (composite)");
  NODES.NumComponents = 0;
  ZELK3::SAVEGLYPH(4);
  EXPECT_FALSE(TTHMOD::ISCOMPOSITE(3));
  ZELK3::GETGLYPH(4);
  EXPECT_EQ(NODES.NumComponents, 0);
  EXPECT_EQ(outlinePoints(NODES), shape);
}

// After opening a glyph, the default and base copies hold it as opened, during a long job too.
TEST_F(SessionGlyphs, TheDefaultAndBaseCopiesHoldTheOpenedGlyph) {
  struct Case { const char* what; int32_t glyph; bool longJob; };
  const Case cases[] = {
      {"simple glyph", 3, false}, {"simple glyph in a long job", 3, true},
      {"composite", 4, false},    {"composite in a long job", 4, true},
  };
  for (const Case& c : cases) {
    ZELK3::GETGLYPH(2);  // the copies hold another glyph first
    ZELK3::DOPROGRESS = c.longJob;
    ZELK3::GETGLYPH(c.glyph);
    ZELK3::DOPROGRESS = false;
    EXPECT_GT(NODES.NumContours, 0) << c.what;
    EXPECT_TRUE(NODESUNIT::DEFAULTNODES == NODES) << c.what;
    EXPECT_TRUE(NODESUNIT::BASENODES == NODES) << c.what;
  }
}

TEST_F(SessionGlyphs, NewGlyphIsAppendedEmptyWithGlyphZerosAdvance) {
  TTHMOD::HMTXW()[1].setAdvance(640);
  ZELK3H::OTPSW().setName(4, "stale");
  ASSERT_TRUE(ZELK3::MAKENEWGLYPH());
  EXPECT_EQ(TTHMOD::NUMGLYPHS, 5);
  EXPECT_EQ(ZELK3::GGG, 5);
  EXPECT_EQ(NODES.NumContours, 0);
  EXPECT_EQ(TTHMOD::HMTX[5].advance(), 640);
  EXPECT_EQ(ZELK3H::OTPS().name(4), "");
  ZELK3::GETGLYPH(5);
  EXPECT_EQ(NODES.NumContours, 0);
  EXPECT_EQ(NODES.AdvanceX - NODES.OriginX, 640);
}

TEST_F(SessionGlyphs, NewGlyphAtTheLimitIsRefusedWithAMessage) {
  zelktest::ScriptedMessageBox box;
  TTHMOD::NUMGLYPHS = TTHMOD::MAXGLYPHS;
  EXPECT_FALSE(ZELK3::MAKENEWGLYPH());
  EXPECT_EQ(TTHMOD::NUMGLYPHS, TTHMOD::MAXGLYPHS);
  EXPECT_EQ(ZELK3::GGG, 2);
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].flags, 48u);
  TTHMOD::NUMGLYPHS = 4;
}

TEST_F(SessionGlyphs, IncompatibleVariableEditIsKeptAndReported) {
  zelktest::ScriptedMessageBox box;
  ZELK3H::METRICS.VARSTATE = 1;
  ZELK3SEAMS::GLYPHHASMASTER = [](uint16_t g) { return g == 1; };
  ZELK3SEAMS::CHECK_VAR_NODES_COMPATIBLE = [](const NODESUNIT::TNODES& base, const NODESUNIT::TNODES& n) {
    return base.NumPoints == n.NumPoints ? 0 : 3;
  };
  ZELK3::GETGLYPH(2);
  EXPECT_EQ(ZELK3H::EDITLEVEL, 2);
  const auto stored = entryBytes(1);
  NODES.NumPoints = static_cast<uint16_t>(NODES.NumPoints + 1);  // a point structure change
  ZELK3::ZELK3_GETGLYPH(2);
  EXPECT_EQ(ZELK3::GGG, 2);  // the glyph stays current
  EXPECT_EQ(entryBytes(1), stored);
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].caption, "Warning");
  // a compatible outline of a master is stored as that master's deltas only
  int deltaMaster = 0;
  ZELK3SEAMS::SAVE_DELTAS = [&](const NODESUNIT::TNODES&, const NODESUNIT::TNODES&, uint16_t m, uint16_t g) {
    deltaMaster = m * 100 + g;
  };
  ZELK3::GETGLYPH(2);
  ZELK3H::VARON = true;
  ZELK3H::VARSEL = 2;
  NODES.Points[1].x += 5;
  EXPECT_TRUE(ZELK3::SAVEGLYPH(2));
  EXPECT_EQ(deltaMaster, 201);
  EXPECT_EQ(entryBytes(1), stored);
}

// An edit of the default outline that changed its point structure takes the masters along and is
// stored; the same change made on a master is refused.
TEST_F(SessionGlyphs, DefaultOutlineStructureEditTakesTheMastersAlong) {
  zelktest::ScriptedMessageBox box;
  ZELK3H::METRICS.VARSTATE = 1;
  ZELK3SEAMS::GLYPHHASMASTER = [](uint16_t g) { return g == 1; };
  // The scripted structure: the origin stands for the point count.
  ZELK3SEAMS::CHECK_VAR_NODES_COMPATIBLE = [](const NODESUNIT::TNODES& base, const NODESUNIT::TNODES& n) {
    return base.OriginX == n.OriginX ? 0 : 3;
  };
  int calls = 0;
  ZELK3SEAMS::VARMATCHSTRUCTURE = [&](const NODESUNIT::TNODES& edited, NODESUNIT::TNODES& base, uint16_t g) {
    ++calls;
    EXPECT_EQ(g, 1);
    base = edited;
    return true;
  };
  ZELK3::GETGLYPH(2);
  NODES.OriginX = static_cast<int16_t>(NODES.OriginX + 3);
  EXPECT_TRUE(ZELK3::SAVEGLYPH(2));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(box.calls().empty());

  ZELK3::GETGLYPH(2);
  ZELK3H::VARON = true;
  ZELK3H::VARSEL = 1;
  NODES.OriginX = static_cast<int16_t>(NODES.OriginX + 3);
  EXPECT_FALSE(ZELK3::SAVEGLYPH(2));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(box.calls().size(), 1u);
  ZELK3H::VARON = false;
  ZELK3H::VARSEL = 0;
}

TEST_F(SessionGlyphs, GlyphsInMapCells) {
  uint32_t code = 99;
  ZELK3H::MAPVIEW = 3;
  TTHMOD::CLEARCMAP();
  TTHMOD::SETCMAP(2, 0x41, 1);
  EXPECT_EQ(ZELK3::GETGLYPHINCMAP(3, code), 2);
  EXPECT_EQ(code, 0x41u);
  ZELK3H::MAPVIEW = 1;
  DIABASE::RANGESEL = 0;  // no block chosen
  EXPECT_EQ(ZELK3::GETGLYPHINCMAP(1, code), 0);
  ZELK3H::MAPVIEW = 7;
  EXPECT_EQ(ZELK3::GETGLYPHINCMAP(1, code), 0);
  EXPECT_EQ(code, 0u);
}

TEST_F(SessionGlyphs, LayeredColourGlyphGivesEveryLayerItsMetrics) {
  ZELK3H::METRICS.COLOURKIND = ZELK3H::COLOUR_COLR;
  ZELK3SEAMS::GETCOLOURINFO = [](uint16_t g, NODESUNIT::TNODES& n) {
    if (g != 3) return;
    n.ColourLayers.baseGlyph = 3;
    n.ColourLayers.layerCount = 2;
    n.ColourLayers.layers[1] = {1, 0};
    n.ColourLayers.layers[2] = {2, 1};
  };
  ZELK3::GGG = 4;
  ZELK3::GETGLYPH(4);
  NODES.NumComponents = 0;
  NODES.AdvanceX = static_cast<int16_t>(NODES.OriginX + 720);
  ZELK3::SAVEGLYPH(4);
  for (int g : {1, 2, 3}) EXPECT_EQ(TTHMOD::HMTX[g + 1].advance(), 720) << g;
  // the layers composed for display: last layer first, each contour tagged with its position
  ASSERT_TRUE(ZELK3::COMPOSECOLOURCOMPOSITE());
  const auto& c = NODESUNIT::COLOURNODES;
  EXPECT_EQ(c.NumComponents, 2);
  ASSERT_EQ(c.NumContours, 3);
  EXPECT_EQ(c.ContourTag[1], 1);  // glyph 2 (two contours) first
  EXPECT_EQ(c.ContourTag[2], 1);
  EXPECT_EQ(c.ContourTag[3], 2);  // then glyph 1
  EXPECT_EQ(c.ContourStart[2], c.ContourStart[1] + c.ContourCount[1]);
  EXPECT_EQ(c.NumPoints, c.ContourStart[3] + c.ContourCount[3] - 1);
  EXPECT_EQ(c.Points[c.ContourStart[3]].x, 100);
}

class SessionRemoval : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    makeFont(20);
    for (int g = 1; g < 17; ++g) putSimple(g, {square(g, 0, 100)});
    putComposite(17, {component(15, 0, 0)});
    putComposite(18, {component(11, 5, 0)});
    putComposite(19, {component(3, 0, 0), component(16, 0, 9)});
    putComposite(4, {component(16, 0, 0)});
    putComposite(5, {component(15, 0, 0)});
    ZELK3::DOFOPEN(true);
  }
};

TEST_F(SessionRemoval, RangeRemovalRenumbersOrFlattensComposites) {
  ZELK3::REMOVECOMPS2(10, 12);
  NODESUNIT::TNODES& n = NODES;
  TTHMOD::OPENGLYPH(n, ZELK3::THISGLYPH, 17, true);
  ASSERT_EQ(n.NumComponents, 1);
  EXPECT_EQ(n.Components[1].glyph(), 12);
  TTHMOD::OPENGLYPH(n, ZELK3::THISGLYPH, 18, true);
  EXPECT_EQ(n.NumComponents, 0);
  ASSERT_EQ(n.NumContours, 1);
  EXPECT_EQ(n.Points[n.ContourStart[1]].x, 16);  // glyph 11's square moved by 5
  TTHMOD::OPENGLYPH(n, ZELK3::THISGLYPH, 19, true);
  ASSERT_EQ(n.NumComponents, 2);
  EXPECT_EQ(n.Components[1].glyph(), 3);
  EXPECT_EQ(n.Components[2].glyph(), 13);
}

// A composite that only follows its components to their new numbers keeps its component flags:
// which component lends it its metrics is not worked out again against the glyph that held the
// new number before the removal.
TEST_F(SessionRemoval, RenumberedCompositesKeepTheComponentThatLendsTheirMetrics) {
  // glyph 19 takes its metrics from glyph 16 (to be 13); glyph 17, which uses glyph 15 (to be
  // 12), has the metrics of the glyph numbered 12 now
  putComposite(19, {component(3, 0, 0), zelktest::component(16, 0, 9, NODESUNIT::ARGS_ARE_XY_VALUES |
                                                                         NODESUNIT::ARG_1_AND_2_ARE_WORDS |
                                                                         NODESUNIT::USE_MY_METRICS)});
  TTHMOD::HMTXW()[17 + 1] = TTHMOD::HMTXW()[12 + 1];
  TTHMOD::HMTXW()[16 + 1].setAdvance(777);
  ZELK3::REMOVECOMPS2(10, 12);
  const auto lends = [](const NODESUNIT::TCOMP& c) { return (c.flags() & NODESUNIT::USE_MY_METRICS) != 0; };
  const std::vector<NODESUNIT::TCOMP> seventeen = TTHMOD::GLYPHCOMPONENTS(17);
  ASSERT_EQ(seventeen.size(), 1u);
  EXPECT_EQ(seventeen[0].glyph(), 12);
  EXPECT_FALSE(lends(seventeen[0]));
  const std::vector<NODESUNIT::TCOMP> nineteen = TTHMOD::GLYPHCOMPONENTS(19);
  ASSERT_EQ(nineteen.size(), 2u);
  EXPECT_EQ(nineteen[1].glyph(), 13);
  EXPECT_FALSE(lends(nineteen[0]));
  EXPECT_TRUE(lends(nineteen[1]));
}

TEST_F(SessionRemoval, TruncationFlattensCompositesThatReachBeyondTheCut) {
  ZELK3::REMOVECOMPS(16);
  EXPECT_FALSE(TTHMOD::ISCOMPOSITE(4));  // used glyph 16: now a simple glyph of the same shape
  TTHMOD::OPENGLYPH(NODES, ZELK3::THISGLYPH, 4, true);
  ASSERT_EQ(NODES.NumContours, 1);
  EXPECT_EQ(NODES.Points[NODES.ContourStart[1]].x, 16);
  EXPECT_TRUE(TTHMOD::ISCOMPOSITE(5));  // uses glyph 15, which stays
}

// Deleting the end of a large font checks every composite in the store: none is opened in the
// editor (each opening repaints the canvas), not even those it makes simple.
TEST_F(SessionRemoval, RemovalOpensNoCompositeInTheEditor) {
  int repaints = 0;
  ZELK3SEAMS::REPAINTPANEL = [&] { ++repaints; };
  ZELK3::REMOVECOMPS(16);  // glyph 4 (uses 16) is flattened, glyph 5 (uses 15) stays
  EXPECT_EQ(repaints, 0);
  repaints = 0;
  ZELK3::REMOVECOMPS(17);  // glyph 5 and glyph 4 (now simple) stay
  EXPECT_EQ(repaints, 0);
  EXPECT_TRUE(TTHMOD::ISCOMPOSITE(5));
}

}  // namespace
