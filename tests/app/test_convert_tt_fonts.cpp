// Convert to TT curves on a CFF font, then a save as .ttf: every glyph's stored box is the box of
// its converted points, and every glyph is drawn where the CFF glyph was drawn (its origin, xMin
// less lsb, unchanged). Checked with fontTools (tools/composite_check.py) on the saved font, for
// the font as it opens and after overlaps were removed from every glyph (which rewrites contours
// before they are converted). The glyphs of tests/fonts/fixtures/tt-conversion.otf begin with a
// curve and come back to their start along a line, far from the origin; two of them have a stray
// contour of one point beside them, which storing drops (their box is that of the points kept).
// The converted curves keep within 2 units of the cubic ones (tools/curve_distance_check.py), also
// those of a stroke of S-shaped curves with long handles.
#include <filesystem>
#include <fstream>
#include <string>

#include "app/test_session_support.h"
#include "app/zelk3_batch.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "geometry/action_run.h"
#include "model/nodesunit.h"

namespace {

using namespace sessiontest;
namespace fs = std::filesystem;

struct Case {
  const char* name;
  bool mergeFirst;  // overlaps removed from every glyph before the conversion
};

class ConvertToTTOnFonts : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { resetSession(); }

  // The action "removeoverlap" over every glyph, as Run action over the whole font runs it.
  void removeOverlaps() {
    fs::create_directories(tmp.path() / "actions");
    std::ofstream(tmp.path() / "actions" / "merge.atn") << "removeoverlap\n";
    ZELK3H::TRANSPATH = ACTION::ATHISPATH = tmp.path().string();
    DIABASE::ACTIONDATA.MODE = 0;
    DIABASE::ACTIONDATA.FIRST = 0;
    DIABASE::ACTIONDATA.LAST = uint16_t(TTHMOD::NUMGLYPHS - 1);
    DIABASE::ACTIONDATA.LASTACTION = "merge";
    ASSERT_TRUE(ZELK3::DOGLOBAL(12, "Running merge..."));
  }

  // Saves the open font; .otf keeps its cubic outlines.
  fs::path save(const std::string& name) {
    const fs::path out = tmp.path() / name;
    ZELK3::SAVEGLYPH(ZELK3::GGG);
    TTHMOD::OUTPUTTYPE = out.extension() == ".otf" ? 1 : 0;
    EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
    return out;
  }

  zelktest::TempDir tmp;
};

TEST_P(ConvertToTTOnFonts, StoreThePointsBoxAndKeepTheOrigin) {
  openRealFont(zelktest::fontPath("fixtures/tt-conversion.otf").string());
  if (HasFatalFailure()) return;
  fs::path source = zelktest::fontPath("fixtures/tt-conversion.otf");
  if (GetParam().mergeFirst) {
    removeOverlaps();
    if (HasFatalFailure()) return;
    source = save("merged.otf");  // what the CFF glyphs draw once merged
  }
  NODESUNIT::FPOSTSCRIPT = 0;
  ASSERT_TRUE(ZELK3::DOGLOBAL(1, "Converting..."));
  const fs::path out = save("converted.ttf");
  std::string report;
  const int rc = zelktest::runCommand("/usr/bin/python3 " ZELK_SOURCE_DIR "/tools/composite_check.py --converted " +
                                          zelktest::shellQuote(source.string()) + " " +
                                          zelktest::shellQuote(out.string()),
                                      &report);
  EXPECT_EQ(rc, 0) << report;
  const int curves = zelktest::runCommand("/usr/bin/python3 " ZELK_SOURCE_DIR "/tools/curve_distance_check.py " +
                                              zelktest::shellQuote(source.string()) + " " +
                                              zelktest::shellQuote(out.string()),
                                          &report);
  EXPECT_EQ(curves, 0) << report;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertToTTOnFonts,
                         ::testing::Values(Case{"AsOpened", false}, Case{"OverlapsRemovedFirst", true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
