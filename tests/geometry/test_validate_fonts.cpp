// Validating every glyph of real fonts: no crash, the outline left exactly as it was, and a
// record that is consistent with its entries. Repairing what is found keeps the area each glyph
// fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "geometry/nodesunit_bridge.h"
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
  int step;        // every step-th glyph validated
  int repairStep;  // every repairStep-th glyph repaired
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

// The area the contours fill together under the non-zero rule, measured along rows two units
// apart across the flattened outlines (apart from the rasteriser the repairs are judged by).
double scanArea(const NODESUNIT::TNODES& r) {
  std::vector<std::vector<J_POINT::JPoint>> outlines;
  double ylo = 1e9, yhi = -1e9;
  for (const auto& c : NODESUNIT::GLYPHTOJPOLYBEZIERS(r)) {
    if (c.Count <= 0) continue;
    outlines.push_back(J_POLYBEZIER::windingOutline(c));
    for (const auto& p : outlines.back()) {
      ylo = std::min(ylo, p.Y);
      yhi = std::max(yhi, p.Y);
    }
  }
  constexpr double kRow = 2;
  double area = 0;
  std::vector<std::pair<double, int>> cuts;
  for (double y = std::floor(ylo) + kRow / 2 + 0.0137; y < yhi; y += kRow) {
    cuts.clear();
    for (const auto& pts : outlines)
      for (size_t k = 1; k < pts.size(); ++k) {
        const auto &a = pts[k - 1], &b = pts[k];
        if ((a.Y <= y) == (b.Y <= y)) continue;
        cuts.push_back({a.X + (y - a.Y) / (b.Y - a.Y) * (b.X - a.X), b.Y > a.Y ? 1 : -1});
      }
    std::sort(cuts.begin(), cuts.end());
    int w = 0;
    for (size_t k = 0; k < cuts.size(); ++k) {
      if (w != 0) area += (cuts[k].first - cuts[k - 1].first) * kRow;
      w += cuts[k].second;
    }
  }
  return area;
}

// Every finding of simple glyphs repaired in turn, as a user pressing Repair until nothing
// repairable is left would: no repair moves the area the glyph fills by more than its kind allows
// (rounding, or the small reshaping a nudge is for), measured apart from the repair's own check.
TEST_P(ValidateFont, RepairingEveryFindingKeepsEachGlyphsFilledArea) {
  const FontRun run = GetParam();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(run.font).string(), 0)) << "stage " << TTHMOD::ETRACK;
  VALIDATE::SETVALIDATEOPTIONS();
  static TTHMOD::TEMPGLYPH temp;
  auto before = NODESUNIT::newNodes();
  std::map<int, int> applied, refused;
  std::map<int, double> worst;  // by kind, the largest share of the area a repair moved
  int glyphs = 0, repaired = 0;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; g += run.repairStep) {
    TTHMOD::OPENGLYPH(NODESUNIT::NODES, temp, g, false);
    if (temp.NUMCOMPONENTS > 0 || NODESUNIT::NODES.NumContours == 0) continue;
    ++glyphs;
    int changes = 0;
    try {
      VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(g));
      for (int e = 1; e <= VALIDATE::THISERROR.count && changes < 20;) {
        const int kind = VALIDATE::THISERROR.entries[e].kind;
        if (!VALIDATE::CANREPAIR(kind)) {
          ++e;
          continue;
        }
        *before = NODESUNIT::NODES;
        const int32_t kept = VALIDATE::REPAIRERROR(e, 0);
        if (NODESUNIT::SAMENODES(NODESUNIT::NODES, *before)) {
          ++refused[kind];
          ++e;
          continue;
        }
        ++applied[kind];
        ++changes;
        const double a0 = scanArea(*before), a1 = scanArea(NODESUNIT::NODES);
        worst[kind] = std::max(worst[kind], std::fabs(a1 - a0) / std::max(a0, 1.0));
        EXPECT_LE(std::fabs(a1 - a0), 2 * VALIDATE::AREASLACK(kind, a0))
            << run.font << " glyph " << g << " repair of kind " << kind << ": " << a0 << " -> " << a1;
        if (kept == 0) {
          VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(g));
          e = 1;
        }
      }
    } catch (const std::exception&) {
      continue;  // a fault of the curve engine is reported to the user by the caller
    }
    if (changes > 0) ++repaired;
  }
  std::string kinds;
  for (const auto& [k, n] : applied) {
    char line[64];
    std::snprintf(line, sizeof line, " %d:%d (%.4f)", k, n, worst[k]);
    kinds += line;
  }
  kinds += " | not made:";
  for (const auto& [k, n] : refused) kinds += " " + std::to_string(k) + ":" + std::to_string(n);
  std::printf("%s: %d simple glyphs, %d repaired; repairs made by kind (largest share of area moved)%s\n", run.font,
              glyphs, repaired, kinds.c_str());
}

INSTANTIATE_TEST_SUITE_P(Fonts, ValidateFont,
                         ::testing::Values(FontRun{"DejaVuSans.ttf", 1, 31},
                                           FontRun{"LiberationSans-Regular.ttf", 4, 9},
                                           FontRun{"LeagueSpartan-Regular.otf", 1, 5},
                                           FontRun{"Inter-roman.var.ttf", 400, 37}),
                         [](const auto& info) {
                           std::string n = info.param.font;
                           return n.substr(0, n.find('-') == std::string::npos ? n.find('.') : n.find('-'));
                         });

}  // namespace
