// A named instance saved as a static font is measured and marked as the variable font is at the
// instance: every glyph's advance (a composite whose component lends it its metrics included),
// the italic and bold bits of fsSelection and macStyle and post's italic angle, against fontTools'
// instancer and hb-shape on the variable font.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_savefont.h"
#include "var_support.h"
#include "variation/varimod_install.h"
#include "variation/varimod_model.h"

namespace {

using namespace vartest;

constexpr const char* FIXTURE = "fixtures/var-instances.ttf";

// The font (with or without HVAR) and its instance (1-based).
struct TMetricsCase {
  const char* font;
  int instance;
};

class InstanceMetrics : public ::testing::TestWithParam<TMetricsCase> {};

// Instances 1..8: Regular, Thin, Bold, Italic, Thin Italic, Bold Italic, Text Bold, Text Bold Italic.
TEST_P(InstanceMetrics, MatchFontToolsInstancerAndHarfBuzz) {
  const uint16_t k = uint16_t(GetParam().instance);
  const fs::path source = zelktest::fontPath(GetParam().font);
  ASSERT_TRUE(openFont(source)) << "stage " << TTHMOD::ETRACK;
  ASSERT_GE(VARIMOD::VAR_NUM_INSTANCES, k);
  const std::string location = instanceVariations(k);
  zelktest::TempDir dir;
  const fs::path ttf = dir / "instance.ttf";
  ASSERT_NO_FATAL_FAILURE(saveInstance(k, dir, ttf));
  bool ok = false;
  const std::string report =
      zelktest::runPython(testScript("instance_metrics_compare.py"), {source.string(), ttf.string(), location}, &ok);
  ASSERT_TRUE(ok) << report;
  EXPECT_EQ(report, "OK\n") << location;
}

std::vector<TMetricsCase> metricsCases() {
  std::vector<TMetricsCase> cases;
  for (const char* font : {FIXTURE, "fixtures/var-instances-nohvar.ttf"})
    for (int k = 1; k <= 8; ++k) cases.push_back({font, k});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(NamedInstances, InstanceMetrics, ::testing::ValuesIn(metricsCases()),
                         [](const testing::TestParamInfo<TMetricsCase>& info) {
                           return std::string(std::string(info.param.font).find("nohvar") != std::string::npos
                                                  ? "NoHvar"
                                                  : "Hvar") +
                                  "_instance" + std::to_string(info.param.instance);
                         });

// Exporting an instance leaves the glyphs' metrics as it found them: a second export (another
// instance, then the first again) gives the same file.
TEST(InstanceMetricsExport, LeavesTheFontsMetricsAlone) {
  ASSERT_TRUE(openFont(zelktest::fontPath(FIXTURE))) << "stage " << TTHMOD::ETRACK;
  const std::vector<TTHMOD::THMETRIC> before(TTHMOD::HMTX.begin(), TTHMOD::HMTX.begin() + TTHMOD::NUMGLYPHS + 1);
  zelktest::TempDir dir;
  auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL((dir / "a.gfs").string(), 5, 0, true));
  const std::vector<TTHMOD::THMETRIC> after(TTHMOD::HMTX.begin(), TTHMOD::HMTX.begin() + TTHMOD::NUMGLYPHS + 1);
  EXPECT_TRUE(before == after);
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL((dir / "b.gfs").string(), 3, 0, true));
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL((dir / "c.gfs").string(), 5, 0, true));
  EXPECT_EQ(bytes(dir / "a.gfs"), bytes(dir / "c.gfs"));
}

// A font whose gvar leaves a glyph's advance where it is while HVAR moves it: the instance
// advances every glyph as shapers advance it on the variable font (hmtx and HVAR), by
// ots-sanitize and hb-shape.
TEST(InstanceMetricsExport, AdvancesFollowHvarWhereGvarDisagrees) {
  const fs::path source = zelktest::fontPath("fixtures/var-instances-hvar-apart.ttf");
  const char* check = R"PY(
import subprocess, sys
from fontTools.ttLib import TTFont
source, instance, location = sys.argv[1:4]
r = subprocess.run(['ots-sanitize', instance], capture_output=True, text=True)
if r.returncode != 0:
    print('ots-sanitize:', (r.stdout + r.stderr).strip().splitlines()[:3])
codes = ','.join('U+%04X' % c for c in sorted(TTFont(source).getBestCmap()))
def shape(font, *options):
    r = subprocess.run(['hb-shape', font, '--no-clusters', '--features=-kern', '--unicodes=' + codes, *options],
                       capture_output=True, text=True)
    return r.stdout.strip() + r.stderr.strip()
a, b = shape(source, '--variations=' + location), shape(instance)
print('OK' if a == b else 'variable font %s, instance %s' % (a, b))
)PY";
  for (const uint16_t k : {1, 2, 3, 6}) {  // Regular, Thin, Bold, Bold Italic
    ASSERT_TRUE(openFont(source)) << "stage " << TTHMOD::ETRACK;
    const std::string location = instanceVariations(k);
    zelktest::TempDir dir;
    const fs::path ttf = dir / "instance.ttf";
    ASSERT_NO_FATAL_FAILURE(saveInstance(k, dir, ttf));
    bool ok = false;
    const std::string report = zelktest::runPython(check, {source.string(), ttf.string(), location}, &ok);
    ASSERT_TRUE(ok) << report;
    EXPECT_EQ(report, "OK\n") << location;
  }
}

// The style marks and italic angle of an instance's metrics from its style name and slnt.
TEST(InstanceMetricsStyle, ItalicAndBoldFollowTheStyleNameAndTheAngleTheSlant) {
  const struct {
    const char* style;
    uint16_t fsSelection;  // the font's
    bool slnt;             // the font has a slnt axis, the instance at -10
    uint16_t expectSelection;
    uint16_t expectMacStyle;
    int32_t expectAngle;  // 16.16
  } cases[] = {
      {"Thin Italic", 0x40, true, 0x01, 0x02, -10 * 65536},
      {"Black Italic", 0x40, false, 0x01, 0x02, 0},
      {"ExtraLight italic", 0x00, true, 0x01, 0x02, -10 * 65536},
      {"Italic", 0x40, true, 0x01, 0x02, -10 * 65536},
      {"Bold Italic", 0x40, true, 0x21, 0x03, -10 * 65536},
      {"Thin", 0x40, true, 0x00, 0x00, -10 * 65536},     // neither regular nor italic
      {"Thin", 0x01, false, 0x01, 0x02, 0},              // an italic font's instance stays italic
      {"Italicised Thin", 0x40, false, 0x00, 0x00, 0},   // a word that only begins with Italic
      {"Regular", 0x01, true, 0x40, 0x00, -10 * 65536},
      {"Condensed Bold", 0x40, false, 0x20, 0x01, 0},          // a style that names Bold is bold
      {"Mono Casual Bold Italic", 0x40, true, 0x21, 0x03, -10 * 65536},
      {"bold condensed", 0x01, false, 0x21, 0x03, 0},          // an italic font's instance stays italic
      {"SemiBold", 0x40, false, 0x00, 0x00, 0},                // words that only end in Bold
      {"ExtraBold Italic", 0x40, false, 0x01, 0x02, 0},
      {"Boldface", 0x40, false, 0x00, 0x00, 0},                // a word that only begins with Bold
  };
  for (const auto& c : cases) {
    ZELK3H::TMETRICS m{};
    m.fsSelection = c.fsSelection;
    m.macStyle = (c.fsSelection & 1) ? 2 : 0;
    VARIMOD::INSTANCESTYLE(c.style, m, [&](const char (&tag)[5], double& v) {
      if (std::string(tag) != "slnt" || !c.slnt) return false;
      v = -10;
      return true;
    });
    EXPECT_EQ(m.fsSelection, c.expectSelection) << c.style;
    EXPECT_EQ(m.macStyle, c.expectMacStyle) << c.style;
    EXPECT_EQ(m.italicAngle, c.expectAngle) << c.style;
  }
  // The angle keeps within -90..90 degrees, and a fractional slant keeps its fraction.
  for (const auto& [slant, angle] : std::vector<std::pair<double, int32_t>>{{-120, -90 * 65536}, {-7.5, -491520}, {95, 90 * 65536}}) {
    ZELK3H::TMETRICS m{};
    VARIMOD::INSTANCESTYLE("Italic", m, [&, slant = slant](const char (&tag)[5], double& v) {
      v = slant;
      return std::string(tag) == "slnt";
    });
    EXPECT_EQ(m.italicAngle, angle) << slant;
  }
}

}  // namespace
