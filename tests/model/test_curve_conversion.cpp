// The conversion of cubic outlines to quadratic ones (PSTOTT) against the whole-record form of it,
// the rounding without a library call against pround, and raw glyph points read with and without
// all their coordinate bytes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"
#include "model/quickround.h"
#include "model/tthmod_codec.h"
#include "test_nodes_support.h"

using namespace NODESUNIT;
using nodestest::addCubic;
using nodestest::addCubicCircle;
using nodestest::addQuad;

namespace {

// PSTOTT as the whole record: a copy of it, the record cleared whole, the components and colour
// layers put back, then every contour added again point by point and made quadratic, its last
// node without a control.
void wholeRecordPSTOTT(TNODES& r) {
  // r is source and target at once: the copy keeps the old contours readable after ZERONODES(r).
  // ADDPOINT and MAKEQUAD are given no record, and their effect is read back through r, so r has
  // to be the global NODES, as it is in the test below.
  auto copy = newNodes();
  *copy = r;
  const TNODES& src = *copy;
  ZERONODES(r);
  r.OriginX = src.OriginX;
  r.AdvanceX = src.AdvanceX;
  r.Changed = 1;
  r.NumComponents = src.NumComponents;
  r.Components = src.Components;
  r.ColourLayers = src.ColourLayers;
  // Coordinates are cut to their low 16 bits on the way into ADDPOINT: 20000 passes unchanged,
  // while 40000 would arrive as -25536.
  auto w = [](int32_t v) { return static_cast<int16_t>(v); };
  for (int c = 1; c <= src.NumContours; ++c) {
    const int s = src.ContourStart[c];
    // An empty contour is passed over without taking a number, so the contours after it move down
    // by one. That is why the target is r.NumContours + 1 and not c.
    if (src.ContourCount[c] == 0) continue;
    // The first point opens the contour. If it is refused, the whole conversion ends there and the
    // contours already converted stay.
    if (!ADDPOINT(r.NumContours + 1, w(src.Points[s].x), w(src.Points[s].y), w(src.Control1[s].x),
                  w(src.Control1[s].y), w(src.Control2[s].x), w(src.Control2[s].y)))
      break;
    // Read after the first ADDPOINT, because the contour is counted from then on.
    const int nc = r.NumContours;
    // k counts from 1 within the contour: with s = 10, k = 2 reads slot 11. A refused point ends
    // just this contour, and the outer loop goes on.
    for (int k = 2; k <= src.ContourCount[c]; ++k) {
      const int j = s + k - 1;
      if (!ADDPOINT(nc, w(src.Points[j].x), w(src.Points[j].y), w(src.Control1[j].x), w(src.Control1[j].y),
                    w(src.Control2[j].x), w(src.Control2[j].y)))
        break;
      // The index is the contour's count as it stands now, not k, so the call means the last point
      // of the contour even where the two numbers differ.
      MAKEQUAD(nc, r.ContourCount[nc]);
    }
    // the last node carries no control: nothing follows it
    r.PointFlags[r.ContourStart[nc] + r.ContourCount[nc] - 1] &= static_cast<uint8_t>(~PF_CURVE);
  }
  r.IsCubic = 0;
}

// Fills the 1-based component slot k with a glyph placed by an offset; the flags mark both
// arguments as 16-bit x and y distances rather than point numbers. NumComponents is left to the
// caller.
void setComponent(TNODES& r, int k, uint16_t glyph, int16_t dx, int16_t dy) {
  r.Components[k].setFlags(ARGS_ARE_XY_VALUES | ARG_1_AND_2_ARE_WORDS);
  r.Components[k].setGlyph(glyph);
  r.Components[k].setArg1(dx);
  r.Components[k].setArg2(dy);
  r.ComponentFlags[k] = 1;
}

// A build function starts from a cleared record and fills it in. With stale set, the case runs
// with tidy off and is skipped with tidy on.
struct TOutlineCase {
  std::string name;
  std::function<void(TNODES&)> build;
  bool stale;  // the record holds something beyond its used slots (only the whole clearing applies)
};

// Built once, on the first call. The builders hold no state of their own, so the test can run the
// same one for both values of tidy.
const std::vector<TOutlineCase>& outlineCases() {
  static const std::vector<TOutlineCase> cases = {
      {"empty", [](TNODES& r) { r.IsCubic = 1; }, false},
      {"simple cubic",
       [](TNODES& r) {
         addCubicCircle(r, 300, 300, 250);
         addCubic(r, {{0, 0, 0, 0, 200, 300}, {800, 0, -100, 400, 0, 0}, {400, -300, 0, 0, 0, 0}}, true);
         r.OriginX = -20;
         r.AdvanceX = 700;
         // The whole-record form carries over neither Bounds nor PointHint, so PSTOTT has to end
         // with the same contents in them as a record that was cleared first.
         r.Bounds = {550, 50, 550, 50};
         r.PointHint[2] = 3;
       },
       false},
      {"straight lines and a long curve",
       [](TNODES& r) {
         addCubic(r, {{0, 0}, {0, 700}, {50, 700}}, true);
         addCubic(r, {{0, 0, 0, 0, 9000, 12000}, {20000, 0, -9000, 12000, 0, 0}}, false);
       },
       false},
      {"composite",
       [](TNODES& r) {
         addCubicCircle(r, 100, 100, 80);
         addCubic(r, {{0, 0}, {10, 0, 0, 0, 40, 40}, {60, 60}}, true);
         r.NumComponents = 2;
         setComponent(r, 1, 5, 10, 0);
         setComponent(r, 2, 7, -30, 200);
         // The whole-record form puts back Components and NumComponents but not ContourTag or
         // ComponentFlags, so the comparison also covers what PSTOTT leaves in those two.
         r.ContourTag[1] = 1;
         r.ContourTag[2] = 2;
       },
       false},
      {"nested composite with colour layers",
       [](TNODES& r) {
         addCubicCircle(r, 0, 0, 500);
         r.NumComponents = 3;
         setComponent(r, 1, 12, 0, 0);   // itself a composite
         setComponent(r, 2, 12, 600, 0);
         setComponent(r, 3, 40, 0, -100);
         r.ColourLayers.flags = 1;
         r.ColourLayers.layerCount = 2;
         r.ColourLayers.layers[1] = {30, 2};
         r.ColourLayers.layers[2] = {31, -1};
       },
       false},
      {"quadratic with implied points",
       [](TNODES& r) {
         addQuad(r, {{0, 0, false, true, 0, 100}, {0, 0, false, true, 100, 100}, {0, 0, false, true, 100, 0}}, true);
         addQuad(r, {{0, 0, true, true, 150, 150}, {300, 0}, {300, 300, true, true, 200, 400}}, true);
       },
       false},
      {"a contour without points",
       [](TNODES& r) {
         addCubicCircle(r, 0, 0, 100);
         addCubic(r, {{500, 0, 0, -50, 0, 50}, {600, 100}}, false);
         // The third contour is made by hand: it starts at the next free slot and has a count of
         // 0. The conversion drops it.
         r.ContourStart[3] = static_cast<uint16_t>(nextFreeSlot(r));
         r.ContourCount[3] = 0;
         r.NumContours = 3;
       },
       false},
      {"stale slots beyond the outline",
       [](TNODES& r) {
         addCubicCircle(r, 0, 0, 100);
         // These slots are written without raising a count, so no contour reaches them and nothing
         // that walks the outline would clear them.
         r.Points[4000] = {7, 7};
         r.Control1[9000] = {1, 2};
         r.QControl[15000] = {3, 4};
         r.PointFlags[12000] = PF_ONCURVE;
         r.ContourStart[900] = 5;
         r.ContourTag[800] = 2;
       },
       true},
  };
  return cases;
}

// The conversions work on the global NODES, so it is cleared before and after each test and no
// outline passes from one to the next.
class CurveConversion : public ::testing::Test {
 protected:
  void SetUp() override { ZERONODES(NODES); }
  void TearDown() override { ZERONODES(NODES); }
};

// Each outline is converted twice from the same start, by the whole-record form and by PSTOTT, and
// the two records must be equal. The quadratic result is then marked as cubic and put through both
// once more.
TEST_F(CurveConversion, PSTOTTIsTheWholeRecordConversion) {
  auto built = newNodes();
  auto want = newNodes();
  for (const TOutlineCase& c : outlineCases()) {
    for (const bool tidy : {false, true}) {
      if (tidy && c.stale) continue;
      SCOPED_TRACE(c.name + (tidy ? " (tidy)" : ""));
      // The second half of the previous round left a converted outline in built, so it is cleared
      // before the builder runs.
      ZERONODES(*built);
      c.build(*built);
      NODES = *built;
      wholeRecordPSTOTT(NODES);
      *want = NODES;
      NODES = *built;
      ASSERT_TRUE(PSTOTT(NODES, tidy));
      EXPECT_TRUE(NODES == *want);
      EXPECT_EQ(NODES.IsCubic, 0);
      // built still holds the source outline here; a few lines on it is overwritten with the
      // converted one.
      EXPECT_EQ(NODES.Components, built->Components);
      EXPECT_EQ(NODES.ColourLayers, built->ColourLayers);
      // the quadratic result read as a cubic outline converts as the whole form converts it
      NODES.IsCubic = 1;
      *built = NODES;
      wholeRecordPSTOTT(NODES);
      *want = NODES;
      NODES = *built;
      ASSERT_TRUE(PSTOTT(NODES, tidy));
      EXPECT_TRUE(NODES == *want);
    }
  }
}

// The values sit where a quick rounding goes wrong: exact halves of both signs, the largest double
// below 0.5 (adding 0.5 to it gives 1.0), and the numbers around 2^51 and 2^52, where doubles run
// out of fraction bits.
TEST_F(CurveConversion, QuickRoundIsPround) {
  const std::vector<double> values = {0.0,   -0.0,  0.5,    1.5,    2.5,    -0.5,   -1.5,    -2.5,   0.49999999999999994,
                                      1e-300, 7.5,  -7.5,   1234.5, 1235.5, -4097.5, 32767.5, -32768.5, 2251799813685247.5,
                                      -2251799813685247.5, 2251799813685248.0, 4503599627370497.0, 1e18, -1e18,
                                      std::numeric_limits<double>::denorm_min()};
  for (const double v : values) EXPECT_EQ(zelk::qround(v), zelk::pround(v)) << v;
  // The same edges for float: 0.49999997f is the largest float below 0.5, and 4194304 is 2^22,
  // from which on floats are at most half a unit fine.
  const std::vector<float> floats = {0.0f, 0.5f, 1.5f, 2.5f, -0.5f, -1.5f, 4194303.5f, -4194303.5f, 4194304.0f,
                                     8388609.0f, 1e12f, -1e12f, 0.49999997f, 66.66667f};
  for (const float v : floats) EXPECT_EQ(zelk::qround(v), zelk::pround(v)) << v;
  // the forms the curve arithmetic rounds, over a range of whole numbers
  for (int32_t v = -70000; v <= 70000; ++v) {
    ASSERT_EQ(zelk::qround(v * 2.0 / 3.0), zelk::pround(v * 2.0 / 3.0)) << v;
    // An odd v gives an exact half, such as 4.5 for 3 and -4.5 for -3, while the thirds tested
    // before it never do.
    ASSERT_EQ(zelk::qround(1.5 * v), zelk::pround(1.5 * v)) << v;
    ASSERT_EQ(zelk::qround(static_cast<float>(2 * v) / 3.0f + 0.5f), zelk::pround(static_cast<float>(2 * v) / 3.0f + 0.5f))
        << v;
  }
  std::mt19937_64 rng(51);
  std::uniform_real_distribution<double> any(-1e7, 1e7);
  for (int k = 0; k < 200000; ++k) {
    const double v = any(rng);
    ASSERT_EQ(zelk::qround(v), zelk::pround(v)) << v;
    ASSERT_EQ(zelk::qround(static_cast<float>(v)), zelk::pround(static_cast<float>(v))) << v;
  }
}

// A raw simple glyph of one contour: the entry's bytes and its record.
struct TRawCase {
  std::string name;
  std::vector<uint8_t> flags;   // one per point, no repeats
  std::vector<uint8_t> coords;  // the x bytes, then the y bytes
  int cut;                      // bytes taken off the end (negative: bytes added)
  std::vector<NODESUNIT::TPOINT> want;  // empty: the entry is refused
};

TEST_F(CurveConversion, RawPointsWithAndWithoutAllTheirBytes) {
  // x: +100 (short), same, -3 (short), 0x0102 (word); y: 0x0080 (word), +5 (short), same, -7 (short)
  const std::vector<uint8_t> flags = {0x01 | 0x02 | 0x10, 0x01 | 0x10 | 0x04 | 0x20, 0x02 | 0x20, 0x01 | 0x04};
  // The x bytes are 100, 3 and the word 01 02; the y bytes are the word 00 80, then 5 and 7. A
  // short byte has no sign of its own: the flag gives it.
  const std::vector<uint8_t> coords = {100, 3, 0x01, 0x02, 0x00, 0x80, 5, 7};
  // The running sums of the steps: x goes 100, 100, 97, then 97 + 258 = 355; y goes 128, 133, 133,
  // then 133 - 7 = 126.
  const std::vector<NODESUNIT::TPOINT> points = {{100, 128}, {100, 133}, {97, 133}, {355, 126}};
  const std::vector<TRawCase> cases = {
      {"every byte", flags, coords, 0, points},
      {"bytes after the glyph", flags, coords, -3, points},
      {"one byte short", flags, coords, 1, {}},
      {"the y bytes missing", flags, coords, 4, {}},
      {"long words only", {0x01, 0x01}, {0xFF, 0xFE, 0x00, 0x10, 0x7F, 0xFF, 0x80, 0x00}, 0, {{-2, 32767}, {14, -1}}},
      {"repeated coordinates after the last byte", {0x01 | 0x02 | 0x10, 0x01 | 0x10 | 0x20}, {5, 0x00, 0x09}, 0, {{5, 9}, {5, 9}}},
      {"a long word cut in half", {0x01, 0x01}, {0xFF, 0xFE, 0x00, 0x10, 0x7F, 0xFF, 0x80}, 0, {}},
  };
  for (const TRawCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto P = static_cast<uint16_t>(c.flags.size());
    // A raw entry is its kind byte, the contour's last point index as a big-endian word (00 03 for
    // four points), the flags and the coordinates. The contour and point counts come from the
    // record.
    std::vector<uint8_t> e = {TTHMOD::ENTRY_RAW, 0x00, static_cast<uint8_t>(P - 1)};
    e.insert(e.end(), c.flags.begin(), c.flags.end());
    e.insert(e.end(), c.coords.begin(), c.coords.end());
    if (c.cut > 0) e.resize(e.size() - size_t(c.cut));
    for (int k = 0; k < -c.cut; ++k) e.push_back(0xEE);
    TTHMOD::TGLYPHDATA rec{};
    rec.setNumberOfContours(1);
    rec.setPoints(P);
    std::vector<uint8_t> out;
    const bool ok = TTHMOD::RAWTODECODED(e.data(), e.size(), rec, out);
    // Too few coordinate bytes refuse the entry, and out stays empty; bytes beyond the glyph do no
    // harm.
    ASSERT_EQ(ok, !c.want.empty());
    if (!ok) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    // The decoded entry has the point count low byte first, the flags unchanged, then x and y of
    // each point as absolute 32-bit little-endian numbers: -2 becomes FE FF FF FF.
    std::vector<uint8_t> want = {TTHMOD::ENTRY_TRUETYPE, static_cast<uint8_t>(P), 0};
    want.insert(want.end(), c.flags.begin(), c.flags.end());
    for (const NODESUNIT::TPOINT& p : c.want)
      for (const int32_t v : {p.x, p.y})
        for (int b = 0; b < 4; ++b) want.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
    EXPECT_EQ(out, want);
  }
}

}  // namespace
