// Remove overlap over a range of glyphs of a hinted font, and on the current glyph: a glyph whose
// contours neither cross nor lie in one another is not stored again and keeps its points and its
// instructions (TrueType) or hints (CFF); a glyph given an overlapping contour is merged. A
// composite is stored as its components, which the merge leaves as they are: it keeps its
// instructions, also when a component it uses was given the overlapping contour.
#include "test_session_support.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/zelk3_batch.h"
#include "app/zelkmain_glyphcmds.h"
#include "geometry/action_run.h"
#include "geometry/j_boolean.h"
#include "geometry/nodes_builder.h"
#include "model/nodesunit_core.h"

namespace {

namespace fs = std::filesystem;
using namespace sessiontest;
using NODESUNIT::NODES;

struct HintedFont {
  const char* name;
  const char* file;
  int first, last;  // glyph numbers (0-based) of the range
  int hinted;        // glyphs of the range with instructions or hints, at least
};

class OverlapOverARange : public ::testing::TestWithParam<HintedFont> {
 protected:
  void SetUp() override {
    openRealFont(zelktest::fontPath(GetParam().file).string());
    if (HasFatalFailure()) return;
    ZELK3H::TRANSPATH = ACTION::ATHISPATH = tmp.path().string();
    fs::create_directories(tmp.path() / "actions");
    std::ofstream(tmp.path() / "actions" / "ro.atn", std::ios::binary) << "removeoverlap\n";
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(5);
  }
  void TearDown() override { resetSession(); }

  // Glyph n (0-based) given a square over the first point of its first contour, stored.
  static void addOverlap(int n) {
    ZELK3::GGG = n + 1;
    ASSERT_TRUE(ZELK3::GETGLYPH(n + 1));
    ASSERT_GT(NODES.NumContours, 0);
    const NODESUNIT::TPOINT p = NODES.Points[NODES.ContourStart[1]];
    // in the direction of that contour, so that the two fill together
    geomtest::addSquare(NODES, p.x - 20, p.y - 20, 40, geomtest::polygonArea(NODES, 1) < 0);
    NODES.Changed = 1;
    ASSERT_TRUE(ZELK3::SAVEGLYPH(n + 1));
  }

  static int contours(int n) {
    EXPECT_TRUE(ZELK3::GETGLYPH(n + 1));
    return NODES.NumContours;
  }

  zelktest::TempDir tmp;
};

TEST_P(OverlapOverARange, GlyphsWithNothingToMergeKeepPointsAndHints) {
  const HintedFont& f = GetParam();
  // the first glyph of the range with one contour gets an overlapping square
  int overlapped = -1;
  for (int n = f.first; n <= f.last && overlapped < 0; ++n)
    if (contours(n) == 1) overlapped = n;
  ASSERT_GE(overlapped, 0);
  addOverlap(overlapped);
  if (HasFatalFailure()) return;
  const int contoursBefore = contours(overlapped);
  const Store before = stored();
  std::vector<uint16_t> hints;
  int hinted = 0;
  for (int n = 0; n < TTHMOD::NUMGLYPHS; ++n) {
    hints.push_back(TTHMOD::GLYPHDATA[n].instructionLength());
    hinted += n >= f.first && n <= f.last && n != overlapped && hints.back() > 0;
  }
  ASSERT_GE(hinted, f.hinted) << "the range holds glyphs with instructions or hints";

  DIABASE::ACTIONDATA.LASTACTION = "ro";
  DIABASE::ACTIONDATA.MODE = 0;
  DIABASE::ACTIONDATA.FIRST = uint16_t(f.first);
  DIABASE::ACTIONDATA.LAST = uint16_t(f.last);
  ASSERT_TRUE(ZELK3::DOGLOBAL(12, "Running ro..."));

  const Store after = stored();
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (int n = 0; n < TTHMOD::NUMGLYPHS; ++n) {
    if (n == overlapped) continue;
    const bool same =
        after[size_t(n)] == before[size_t(n)] && TTHMOD::GLYPHDATA[n].instructionLength() == hints[size_t(n)];
    if (!same && ++changed <= 5) ADD_FAILURE() << "glyph " << n << " was stored again";
  }
  EXPECT_EQ(changed, 0);
  EXPECT_NE(after[size_t(overlapped)], before[size_t(overlapped)]);
  EXPECT_EQ(contours(overlapped), contoursBefore - 1) << "the square merged into the contour it overlaps";
}

// The Contour menu's command on the current glyph: with nothing to merge the glyph is not marked
// as edited, and storing it keeps its points and instructions or hints.
TEST_P(OverlapOverARange, CurrentGlyphWithNothingToMergeStaysUnedited) {
  const HintedFont& f = GetParam();
  int checked = 0;
  for (int n = f.first; n <= f.last && checked < 8; ++n) {
    if (contours(n) < 2 || TTHMOD::GLYPHDATA[n].instructionLength() == 0) continue;
    SCOPED_TRACE("glyph " + std::to_string(n));
    ++checked;
    ZELK3::GGG = n + 1;
    ASSERT_TRUE(ZELK3::GETGLYPH(n + 1));
    const std::vector<uint8_t> entry = zelktest::entryBytes(n);
    const uint16_t hints = TTHMOD::GLYPHDATA[n].instructionLength();
    auto opened = NODESUNIT::newNodes();
    *opened = NODES;
    ZELKMAIN::REMOVEOVERLAP();
    EXPECT_EQ(NODES.Changed, 0);
    EXPECT_EQ(NODES.NumPoints, opened->NumPoints);
    ASSERT_TRUE(ZELK3::SAVEGLYPH(n + 1));
    EXPECT_EQ(TTHMOD::GLYPHDATA[n].instructionLength(), hints);
    ASSERT_TRUE(ZELK3::GETGLYPH(n + 1));
    EXPECT_EQ(NODES.NumPoints, opened->NumPoints);
  }
  EXPECT_GT(checked, 0);
}

// (DejaVu's glyph 88 has a contour of one point, which encloses nothing: the merge would drop it,
// but nothing else of the glyph merges. composite-hinted.ttf: the square goes on glyph 2, which two
// composites use.)
INSTANTIATE_TEST_SUITE_P(Fonts, OverlapOverARange,
                         ::testing::Values(HintedFont{"TrueType", "DejaVuSans.ttf", 36, 88, 11},
                                           HintedFont{"Cff", "Cantarell-Regular.otf", 1, 90, 11},
                                           HintedFont{"Composites", "fixtures/composite-hinted.ttf", 2, 8, 6}),
                         [](const ::testing::TestParamInfo<HintedFont>& i) { return std::string(i.param.name); });

}  // namespace
