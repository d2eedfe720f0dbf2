// A glyph's metrics at a location (VARIMOD::METRICSAT) are those the saved font gives it there:
// its own masters' moves, or, for a composite that follows the glyph lending it its metrics once
// that glyph changed at a master, that glyph's. HarfBuzz (both font functions), FreeType and
// fontTools (through HVAR and through gvar alone) read the saved font at the masters, between
// them and at the axis ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fontio/tthmod_glyfwrite.h"
#include "support/master_edit.h"
#include "support/readers_metrics.h"
#include "var_support.h"
#include "variation/varimod_metricsat.h"
#include "variation/varimod_write.h"

namespace {

using namespace vartest;

// Glyph g's advance at master m (1-based) grown by `grow`, as the Glyph metrics dialog stores it
// with that master's outline shown.
void growAtMaster(int g, uint16_t m, int grow) {
  zelktest::editAtMaster(g, m, [grow](NODESUNIT::TNODES& n) { n.AdvanceX = int16_t(n.AdvanceX + grow); });
}

// The location of a weight on the wght axis (the only one), file order.
VARIMOD::Ttuples weightAt(int wght) {
  VARIMOD::Ttuples t{};
  t[0] = VARIMOD::SNSWAPWORD(VARIMOD::NORMALISE(wght << 16, 1, true));
  return t;
}

struct TCase {
  const char* what;
  const char* font;
  uint16_t master;               // L's master whose advance grows
  int grow;                      // by
  std::vector<int> following;    // the composites that follow L at every master
  std::vector<int> notFollowing; // those that take their metrics from L but keep their own moves
  std::vector<int> skipped;      // composites the check leaves out (below)
  const char* text;              // shapes to every glyph with a code
};

constexpr int kL = 2;

const TCase kCases[] = {
    // Ldot (7) keeps its own moves and an hmtx pair unlike L's: written with its own, it is
    // shown with its own at every location
    {"two masters", "fixtures/lent-metrics-var.ttf", 1, 40, {8}, {6, 7}, {}, "L/.\u02DA\u0141\u013F\u023D\u1E38"},
    {"two masters, narrower", "fixtures/lent-metrics-var.ttf", 1, -20, {8}, {6, 7}, {},
     "L/.\u02DA\u0141\u013F\u023D\u1E38"},
    // Ldot (5) lacks L's master at 550, Lslash (6) varies otherwise
    {"three masters", "fixtures/lent-metrics-rounded.ttf", 2, 40, {}, {5, 6}, {}, "L./\u013F\u0141"},
};

TEST(MetricsAt, AreWhatTheSavedFontGivesAtEveryLocation) {
  zelktest::TempDir dir;
  for (const TCase& k : kCases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(openFont(zelktest::fontPath(k.font)));
    TTHMOD::OUTPUTTYPE = 0;
    for (const int c : k.following) EXPECT_EQ(VARIMOD::METRICSMASTERSOF(uint16_t(c)), c) << "glyph " << c;
    growAtMaster(kL, k.master, k.grow);
    if (HasFatalFailure()) return;
    for (const int c : k.following) EXPECT_EQ(VARIMOD::METRICSMASTERSOF(uint16_t(c)), kL) << "glyph " << c;
    for (const int c : k.notFollowing) EXPECT_EQ(VARIMOD::METRICSMASTERSOF(uint16_t(c)), c) << "glyph " << c;
    std::vector<std::vector<VARIMOD::TMETRICSAT>> at;
    const std::vector<int> weights{400, 475, 550, 625, 700};
    for (const int w : weights) {
      at.emplace_back();
      for (uint32_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) at.back().push_back(VARIMOD::METRICSAT(uint16_t(g), weightAt(w)));
    }
    for (const int c : k.following)
      for (size_t i = 0; i < weights.size(); ++i) EXPECT_EQ(at[i][size_t(c)], at[i][kL]) << "glyph " << c;
    const fs::path out = dir / "saved.ttf";
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    for (size_t i = 0; i < weights.size(); ++i) {
      SCOPED_TRACE("at weight " + std::to_string(weights[i]));
      const auto read = zelktest::readersMetrics(out, k.text, "wght=" + std::to_string(weights[i]));
      ASSERT_EQ(read.size(), TTHMOD::NUMGLYPHS);
      for (const auto& [g, r] : read) {
        if (std::find(k.skipped.begin(), k.skipped.end(), g) != k.skipped.end()) continue;
        const int advance = at[i][size_t(g)].advance - at[i][size_t(g)].origin;
        SCOPED_TRACE("glyph " + std::to_string(g));
        if (r.shaped) {
          EXPECT_EQ(r.hbOt, advance) << "HarfBuzz";
          EXPECT_EQ(r.hbFt, advance) << "HarfBuzz with FreeType's font functions";
        }
        EXPECT_EQ(r.ft, advance) << "FreeType";
        EXPECT_EQ(r.toolsHvar, advance) << "fontTools through HVAR";
        EXPECT_EQ(r.toolsGvar, advance) << "fontTools through gvar";
        if (r.outlined) EXPECT_EQ(r.toolsOrigin, at[i][size_t(g)].origin) << "fontTools' origin";
      }
    }
  }
}

// The saved font names, among the composites that no longer take their metrics from L, the one
// that lacks a master L's moves need apart from the one whose advance varies otherwise.
TEST(MetricsAt, TheCompositesLeftAreToldWhy) {
  zelktest::TempDir dir;
  ASSERT_TRUE(openFont(zelktest::fontPath("fixtures/lent-metrics-rounded.ttf")));
  TTHMOD::OUTPUTTYPE = 0;
  growAtMaster(kL, 2, 40);
  if (HasFatalFailure()) return;
  EXPECT_EQ(VARIMOD::LENDERMASTERS(5, kL), VARIMOD::LM_LACKING);
  EXPECT_EQ(VARIMOD::LENDERMASTERS(6, kL), VARIMOD::LM_APART);
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, (dir / "saved.ttf").string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  EXPECT_EQ(TTHMOD::LASTLENDERSLEFT, (std::vector<uint16_t>{5, 6}));
  EXPECT_EQ(TTHMOD::LASTLENDERSLACKING, (std::vector<uint16_t>{5}));
  EXPECT_EQ(TTHMOD::LENDERSLEFTNOTICE(),
            "These composite glyphs took their metrics from a component whose advance or origin changed, by default "
            "or at a master, while their advance varies otherwise across the font's masters: they keep their own "
            "metrics and no longer take them from the component: glyphs 6\r\n"
            "These composite glyphs took their metrics from a component whose advance or origin changed, by default "
            "or at a master, while they lack a master at a location where the component's masters move its advance "
            "or origin: they keep their own metrics and no longer take them from the component: glyphs 5\r\n");
}

}  // namespace
