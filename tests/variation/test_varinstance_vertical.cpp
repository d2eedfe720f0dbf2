// A named instance saved as a static font holds the control values and the vertical metrics of
// its location: cvt with cvar's deltas applied, vmtx (advance heights and top side bearings from
// gvar's phantom points, or VVAR), vhea and VORG, against fontTools' instancer and hb-shape on the
// variable font in horizontal and vertical text; and the readers of cvar, vmtx, VVAR and VORG on
// damaged tables.
#include <gtest/gtest.h>

#include "fontio/tthmod_gfsvertical.h"
#include "var_support.h"
#include "variation/varimod_cvar.h"
#include "variation/varimod_layout.h"

namespace {

using namespace vartest;

struct TTablesCase {
  const char* font;
  int instance;  // 1-based
};

class InstanceHintingVertical : public ::testing::TestWithParam<TTablesCase> {};

TEST_P(InstanceHintingVertical, MatchesFontToolsInstancerAndHarfBuzz) {
  const uint16_t k = uint16_t(GetParam().instance);
  const fs::path source = zelktest::fontPath(GetParam().font);
  ASSERT_TRUE(openFont(source)) << "stage " << TTHMOD::ETRACK;
  ASSERT_GE(VARIMOD::VAR_NUM_INSTANCES, k);
  const std::string location = instanceVariations(k);
  zelktest::TempDir dir;
  const fs::path ttf = dir / "instance.ttf";
  ASSERT_NO_FATAL_FAILURE(saveInstance(k, dir, ttf));
  bool ok = false;
  const std::string report = zelktest::runPython(testScript("instance_tables_compare.py"),
                                                 {ZELK_SOURCE_DIR "/tools", source.string(), ttf.string(), location}, &ok);
  ASSERT_TRUE(ok) << report;
  EXPECT_EQ(report, "OK\n") << location;
}

// var-hinted: Thin, ExtraLight, Regular, Book (525), Bold, Black; var-vertical and
// var-vertical-novvar: Thin, Light, Regular, Book (525), Bold, Black.
std::vector<TTablesCase> tablesCases() {
  std::vector<TTablesCase> cases;
  for (const char* font : {"fixtures/var-hinted.ttf", "fixtures/var-vertical.ttf", "fixtures/var-vertical-novvar.ttf"})
    for (int k = 1; k <= 6; ++k) cases.push_back({font, k});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(NamedInstances, InstanceHintingVertical, ::testing::ValuesIn(tablesCases()),
                         [](const testing::TestParamInfo<TTablesCase>& info) {
                           std::string name = fs::path(info.param.font).stem().string();
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name + "_instance" + std::to_string(info.param.instance);
                         });

// Cut at every length and with a byte changed throughout, each table is read within its bytes
// (the sanitizer build catches any stray read): a cvar either moves the control values or is
// refused leaving them as they were.
TEST(InstanceCvt, DamagedCvarIsReadWithinItsBytes) {
  const std::vector<uint8_t> cvar = zelktest::fontTable("fixtures/var-hinted.ttf", "cvar");
  const std::vector<uint8_t> cvt = zelktest::fontTable("fixtures/var-hinted.ttf", "cvt ");
  ASSERT_FALSE(cvar.empty());
  ASSERT_FALSE(cvt.empty());
  for (const int16_t at : {-16384, -4096, 4096, 8192, 16384}) {
    std::vector<uint8_t> moved = cvt;
    ASSERT_TRUE(VARIMOD::INSTANCECVT(moved, cvar, {at})) << at;
    EXPECT_NE(moved, cvt) << at;
  }
  auto check = [&](const std::vector<uint8_t>& t) {
    std::vector<uint8_t> moved = cvt;
    if (!VARIMOD::INSTANCECVT(moved, t, {12000})) EXPECT_EQ(moved, cvt);
  };
  for (size_t len = 0; len < cvar.size(); ++len) check(std::vector<uint8_t>(cvar.begin(), cvar.begin() + std::ptrdiff_t(len)));
  for (size_t at = 0; at < cvar.size(); ++at) {
    std::vector<uint8_t> t = cvar;
    t[at] ^= 0xA5;
    check(t);
  }
  // Without its peak a tuple cannot be placed: cvar has no shared tuples to take one from.
  std::vector<uint8_t> noPeak = cvar, moved = cvt;
  noPeak[10] &= 0x7F;  // the first tuple's index: embedded peak flag cleared
  EXPECT_FALSE(VARIMOD::INSTANCECVT(moved, noPeak, {16384}));
  EXPECT_EQ(moved, cvt);
  // A cvt of an odd length keeps its last byte.
  std::vector<uint8_t> odd = cvt;
  odd.push_back(0x5A);
  ASSERT_TRUE(VARIMOD::INSTANCECVT(odd, cvar, {16384}));
  EXPECT_EQ(odd.back(), 0x5A);
}

TEST(InstanceVerticalTables, DamagedTablesAreReadWithinTheirBytes) {
  const char* font = "fixtures/var-vertical.ttf";
  const std::vector<uint8_t> vvar = zelktest::fontTable(font, "VVAR"), vorg = zelktest::fontTable(font, "VORG"),
                             vmtx = zelktest::fontTable(font, "vmtx");
  ASSERT_FALSE(vvar.empty());
  ASSERT_FALSE(vorg.empty());
  ASSERT_FALSE(vmtx.empty());
  const uint16_t glyphs = 6;
  const std::vector<int16_t> black{16384};
  auto checkVvar = [&](const std::vector<uint8_t>& t) {
    for (uint8_t map = 0; map <= 3; ++map) {
      std::vector<int32_t> deltas{1};
      const bool read = VARIMOD::METRICSVARDELTAS(t, map, glyphs, black, deltas);
      EXPECT_EQ(deltas.size(), read ? glyphs : 0u);
    }
  };
  auto checkVorg = [&](const std::vector<uint8_t>& t) {
    const std::vector<uint8_t> out = TTHMOD::INSTANCEVORG(t, std::vector<int32_t>(glyphs, 3));
    if (!out.empty()) EXPECT_EQ(out.size(), 8 + 4 * size_t(zelk::getBE16(out.data() + 6)));
  };
  for (const auto* table : {&vvar, &vorg, &vmtx}) {
    auto check = [&](const std::vector<uint8_t>& t) {
      if (table == &vvar) checkVvar(t);
      else if (table == &vorg) checkVorg(t);
      else EXPECT_LE(TTHMOD::READVMETRICS(t, glyphs, glyphs).size(), glyphs);
    };
    for (size_t len = 0; len < table->size(); ++len)
      check(std::vector<uint8_t>(table->begin(), table->begin() + std::ptrdiff_t(len)));
    for (size_t at = 0; at < table->size(); ++at) {
      std::vector<uint8_t> t = *table;
      t[at] ^= 0xA5;
      check(t);
    }
  }
  // VVAR has no top side bearings: the advance heights and vertical origins only.
  std::vector<int32_t> deltas;
  EXPECT_TRUE(VARIMOD::METRICSVARDELTAS(vvar, 0, glyphs, black, deltas));
  EXPECT_FALSE(VARIMOD::METRICSVARDELTAS(vvar, 1, glyphs, black, deltas));
  EXPECT_TRUE(VARIMOD::METRICSVARDELTAS(vvar, 3, glyphs, black, deltas));
}

// A glyph whose origin comes back to the default loses its record, one that leaves it gets one.
TEST(InstanceVerticalTables, VorgListsTheOriginsApartFromTheDefault) {
  const std::vector<uint8_t> vorg{0, 1, 0, 0, 0x03, 0x70 /* 880 */, 0, 1, 0, 2, 0x03, 0x84 /* glyph 2: 900 */};
  const std::vector<uint8_t> out = TTHMOD::INSTANCEVORG(vorg, {0, 5, -20});
  const std::vector<uint8_t> expected{0, 1, 0, 0, 0x03, 0x70, 0, 1, 0, 1, 0x03, 0x75 /* glyph 1: 885 */};
  EXPECT_EQ(out, expected);
}

}  // namespace
