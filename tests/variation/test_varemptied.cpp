// A glyph kept empty because its outline could not be read (a glyf record that cannot be read, a
// glyph data file record damaged beyond its check value, or one that holds a point no font can
// hold, its check value holding or written before check values) takes its variations along: the saved
// gvar holds no delta for a point it no longer has, fontTools reads and instances the font, and
// its advance at every axis end and corner is the same in fontTools' instancer and in HarfBuzz
// with both font functions: the source's where the font tells it.
#include <gtest/gtest.h>

#include <fstream>

#include "fontio/gfs_earlier.h"
#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_glyfread.h"
#include "fontio/tthmod_savefont.h"
#include "model/bytes.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "var_support.h"
#include "variation/varimod_gvar.h"

namespace {

using namespace vartest;

// "ok", or what does not hold: the glyph's variations in the saved font, and its advance at the
// axis corners (each axis at its minimum, default or maximum) against the source's.
constexpr const char* kCheck = R"(
import itertools, re, subprocess, sys
from fontTools.ttLib import TTFont
from fontTools.varLib.instancer import instantiateVariableFont
src, out, name, code, kept = sys.argv[1:6]
faults = []
f = TTFont(out)
if f['glyf'][name].numberOfContours != 0:
    faults.append('the glyph is not empty')
for t in f['gvar'].variations.get(name, []):
    if len(t.coordinates) != 4:
        faults.append('a tuple with %d points' % len(t.coordinates))
axes = [(a.axisTag, (a.minValue, a.defaultValue, a.maxValue)) for a in f['fvar'].axes]
gid = str(f.getGlyphID(name))
for values in itertools.product(*[v for _, v in axes]):
    loc = {tag: v for (tag, _), v in zip(axes, values)}
    want = instantiateVariableFont(TTFont(src), loc)['hmtx'][name][0]
    got = instantiateVariableFont(TTFont(out), loc)['hmtx'][name][0]
    if kept != '1':
        want = got
    elif got != want:
        faults.append('fontTools %s: %d where the source gives %d' % (loc, got, want))
    for funcs in ('ot', 'ft'):
        shaped = subprocess.run(['hb-shape', '--font-funcs=' + funcs, '--no-glyph-names',
                                 '--variations=' + ','.join('%s=%g' % kv for kv in loc.items()),
                                 out, '--unicodes=' + code], capture_output=True, text=True).stdout
        adv = int(re.search(r'\+(-?\d+)', shaped).group(1))
        if adv != want:
            faults.append('HarfBuzz (%s) %s: %d where the source gives %d' % (funcs, loc, adv, want))
print('; '.join(faults) or 'ok')
)";

// The font's gvar with every tuple variation of glyph argv[2] listing every point.
constexpr const char* kAllPoints = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
for t in f['gvar'].variations[sys.argv[2]]:
    t.coordinates = [c if c is not None else (0, 0) for c in t.coordinates]
f.save(sys.argv[1])
)";

struct TEmptiedCase {
  const char* font;
  const char* glyph;    // its name
  uint16_t gid;
  const char* unicode;  // its code, for hb-shape
  bool allPoints;       // its tuple variations made to list every point (kAllPoints)
  // Its advance varies as in the source: the font has HVAR, or its gvar data tell its old point
  // count. Else they list some of its points only and no advance variation is left (the
  // renderers agree on the default advance).
  bool keepsAdvance;
};

const TEmptiedCase kCases[] = {
    {"Inter-roman.var.ttf", "uni0041", 2, "U+0041", false, true},
    {"fixtures/lent-metrics-var.ttf", "L", 2, "U+004C", false, true},
    {"var-2axes.ttf", "A", 2, "U+0041", false, false},  // no HVAR, two axes
    {"var-2axes.ttf", "A", 2, "U+0041", true, true},
};

// The roads a glyph is kept empty on.
enum TRoad {
  GLYF,             // a glyf record whose contour count is below -1
  GFSDAMAGED,       // a glyph data file record damaged in two bits of its contour count
  GFSWRITTEN,       // one holding a point at -99,483,398 units, its check value made to hold
  GFSBEFORECHECKS,  // the same in a file written before check values (none in its records or behind its header)
};

class VarEmptied : public ::testing::TestWithParam<TRoad> {
 protected:
  void SetUp() override { initProgram(); }

  // The font with glyph c.gid's record damaged on the road under test, opened.
  void openDamaged(const TEmptiedCase& c) {
    const fs::path font = dir_ / fs::path(c.font).filename().string();
    fs::copy_file(zelktest::fontPath(c.font), font, fs::copy_options::overwrite_existing);
    if (c.allPoints) {
      bool ok = true;
      zelktest::runPython(kAllPoints, {font.string(), c.glyph}, &ok);
      ASSERT_TRUE(ok);
    }
    std::vector<uint8_t> b = *zelk::readWholeFile(font);
    if (GetParam() == GLYF) {
      // the glyf road: a contour count below -1
      const auto tables = zelktest::sfntTables(font);
      const std::vector<uint8_t>& head = tables.at("head");
      const std::vector<uint8_t>& loca = tables.at("loca");
      const bool longLoca = zelk::getBE16(head.data() + 50) != 0;
      const uint32_t at = longLoca ? zelk::getBE32(loca.data() + 4 * c.gid) : 2u * zelk::getBE16(loca.data() + 2 * c.gid);
      const uint16_t n = zelk::getBE16(b.data() + 4);
      for (uint16_t i = 0; i < n; ++i) {
        const uint8_t* r = b.data() + 12 + 16 * i;
        if (std::memcmp(r, "glyf", 4) == 0) zelk::putBE16(b.data() + zelk::getBE32(r + 8) + at, uint16_t(-5));
      }
      std::ofstream(font, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
      ASSERT_TRUE(openFont(font));
      ASSERT_EQ(TTHMOD::GLYFDAMAGE.size(), 1u);
      return;
    }
    // the glyph data file roads
    ASSERT_TRUE(openFont(font));
    const fs::path gfs = dir_ / "whole.gfs";
    ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
    b = *zelk::readWholeFile(gfs);
    std::vector<uint64_t> records;
    for (uint64_t at = zelk::getLE32(b.data()), k = 0; k < zelk::getLE16(b.data() + 16); ++k) {
      records.push_back(at);
      at += 32 + zelk::getLE32(b.data() + at + 18) + 4;
    }
    const uint64_t at = records.at(c.gid);
    if (GetParam() == GFSDAMAGED) {
      b[at + 1] ^= 0x03;
    } else {
      // its first point's x (a decoded TrueType outline: type byte, instructions, each contour's
      // count and flags, then the points)
      TTHMOD::TGLYPHDATA rec;
      std::memcpy(rec.raw.data(), b.data() + at, 32);
      ASSERT_EQ(b[at + 32], TTHMOD::ENTRY_TRUETYPE);
      uint64_t p = at + 32 + 1 + rec.instructionLength();
      for (int k = 0; k < rec.numberOfContours(); ++k) p += 2 + zelk::getLE16(b.data() + p);
      zelk::putLE32(b.data() + p, uint32_t(-99483398));
      const uint32_t len = rec.storeLength();
      const uint8_t* m = b.data() + at + 32 + len;
      zelk::putLE32(b.data() + at + 28, GetParam() == GFSBEFORECHECKS ? 0u
                                            : TTHMOD::GLYPHRECORDCHECK(rec, b.data() + at + 32, len,
                                                                       int16_t(zelk::getBE16(m)), zelk::getBE16(m + 2)));
      if (GetParam() == GFSBEFORECHECKS) {
        for (const uint64_t r : records) zelk::putLE32(b.data() + r + 28, 0);
        b = gfstest::earlierForm(b);  // (nor check values behind its header)
      }
    }
    ASSERT_EQ(TTHMOD::ADDGLYPHSELBYTES(false, b), TTHMOD::GFS_READ) << TTHMOD::GFSREFUSAL;
    ASSERT_EQ(TTHMOD::GLYPHDATA[c.gid].numberOfContours(), 0);
    EXPECT_NE(TTHMOD::GFSDAMAGENOTICE().find("kept empty"), std::string::npos) << TTHMOD::GFSDAMAGENOTICE();
  }

  zelktest::TempDir dir_;
};

TEST_P(VarEmptied, VariationsGoWithTheOutline) {
  for (const TEmptiedCase& c : kCases) {
    SCOPED_TRACE(std::string(c.font) + (c.allPoints ? " (every point listed)" : ""));
    openDamaged(c);
    if (HasFatalFailure()) return;
    const fs::path out = dir_ / "saved.ttf";
    TTHMOD::OUTPUTTYPE = 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    std::string log;
    EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " /dev/null 2>&1", &log), 0)
        << log;
    bool ok = true;
    const std::string said =
        zelktest::runPython(kCheck, {zelktest::fontPath(c.font).string(), out.string(), c.glyph, c.unicode, c.keepsAdvance ? "1" : "0"}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(said, "ok\n");
  }
}

std::string roadName(const ::testing::TestParamInfo<TRoad>& info) {
  switch (info.param) {
    case GLYF: return "Glyf";
    case GFSDAMAGED: return "GlyphDataFile";
    case GFSWRITTEN: return "GlyphDataFileAsWritten";
    case GFSBEFORECHECKS: return "GlyphDataFileBeforeCheckValues";
  }
  return {};
}

INSTANTIATE_TEST_SUITE_P(Roads, VarEmptied, ::testing::Values(GLYF, GFSDAMAGED, GFSWRITTEN, GFSBEFORECHECKS), roadName);

}  // namespace
