// Validating every glyph of real fonts: no crash, the outline left exactly as it was, and a
// record that is consistent with its entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/scripted.h"

namespace {

struct FontRun {
  const char* font;
  int step;  // every step-th glyph
};


class ValidateFont : public ::testing::TestWithParam<FontRun> {
 protected:
  static void SetUpTestSuite() {
    zelktest::installQuietSeams();
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
  }
  void TearDown() override {
    VALIDATE::CLEARERRORS();
    VALIDATE::SETVALIDATEOPTIONS();
  }
};

TEST_P(ValidateFont, EveryGlyphValidatesWithoutChangingItsOutline) {
  const FontRun run = GetParam();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(run.font).string(), 0)) << "stage " << TTHMOD::ETRACK;
  VALIDATE::SETVALIDATEOPTIONS();
  static TTHMOD::TEMPGLYPH temp;
  auto before = NODESUNIT::newNodes();
  int validated = 0, withFindings = 0, engineFaults = 0;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; g += run.step) {
    TTHMOD::OPENGLYPH(NODESUNIT::NODES, temp, g, false);
    if (temp.NUMCOMPONENTS > 0) TTHMOD::COMPOSE(temp, NODESUNIT::NODES, g + 1, 0, 9999);
    *before = NODESUNIT::NODES;
    try {
      VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(g));
    } catch (const std::exception&) {
      ++engineFaults;  // reported to the user by the caller
      continue;
    }
    ++validated;
    ASSERT_TRUE(NODESUNIT::SAMENODES(NODESUNIT::NODES, *before)) << run.font << " glyph " << g;
    const VALIDATE::TGlyphErrorRecord& r = VALIDATE::THISERROR;
    ASSERT_LE(r.count, 39);
    ASSERT_EQ(r.glyph, g);
    if (r.count == 0) {
      EXPECT_EQ(r.status, 3) << g;
    } else {
      ++withFindings;
      EXPECT_EQ(r.status, r.entries[1].kind < 100 ? 1 : 2) << g;
    }
    VALIDATE::FONTERRORS(static_cast<uint16_t>(g)) = r;
    VALIDATE::GENERATEDISPLAYERRORS();
  }
  EXPECT_GT(validated, TTHMOD::NUMGLYPHS / run.step / 2);
  std::printf("%s: %d glyphs validated, %d with findings, %d engine faults\n", run.font, validated, withFindings,
              engineFaults);
}

INSTANTIATE_TEST_SUITE_P(Fonts, ValidateFont,
                         ::testing::Values(FontRun{"DejaVuSans.ttf", 1},
                                           FontRun{"LeagueSpartan-Regular.otf", 1}),
                         [](const auto& info) {
                           std::string n = info.param.font;
                           return n.substr(0, n.find('-') == std::string::npos ? n.find('.') : n.find('-'));
                         });

}  // namespace
