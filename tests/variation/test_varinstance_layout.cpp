// A named instance saved as a static font is a valid static font that shapes as the variable
// font does at the instance: every named instance of Inter through an instance glyph data file
// to a ".ttf", checked by ots-sanitize, fontTools and hb-shape against hb-shape on Inter with the
// instance's variations; and the layout resolver against fontTools' item variation store and on
// damaged tables.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_savefont.h"
#include "var_support.h"
#include "variation/varimod_install.h"
#include "variation/varimod_layout.h"
#include "variation/varimod_model.h"
#include "variation/varimod_tables.h"

namespace {

using namespace vartest;

// A variable font and one of its named instances (1-based).
struct TInstanceCase {
  const char* font;
  int instance;
};

class NamedInstance : public ::testing::TestWithParam<TInstanceCase> {};

TEST_P(NamedInstance, ShapesAsTheVariableFontAtItsLocation) {
  const uint16_t k = uint16_t(GetParam().instance);
  const fs::path source = zelktest::fontPath(GetParam().font);
  ASSERT_TRUE(openFont(source)) << "stage " << TTHMOD::ETRACK;
  ASSERT_GE(VARIMOD::VAR_NUM_INSTANCES, k);
  const std::string variations = instanceVariations(k);
  zelktest::TempDir dir;
  const fs::path ttf = dir / "instance.ttf";
  ASSERT_NO_FATAL_FAILURE(saveInstance(k, dir, ttf));
  bool ok = false;
  const std::string report =
      zelktest::runPython(testScript("instance_compare.py"),
                          {source.string(), ttf.string(), variations,
                           (fs::path(ZELK_SOURCE_DIR) / "tests" / "variation" / "instance_words.txt").string()},
                          &ok);
  ASSERT_TRUE(ok) << report;
  EXPECT_EQ(report, "OK\n") << variations;
}

std::vector<TInstanceCase> instanceCases() {
  std::vector<TInstanceCase> cases;
  for (int k = 1; k <= 9; ++k) cases.push_back({"Inter-roman.var.ttf", k});
  // Ligature carets and feature variations that choose other glyphs from wght 700 on.
  for (int k = 1; k <= 4; ++k) cases.push_back({"fixtures/var-layout.ttf", k});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(NamedInstances, NamedInstance, ::testing::ValuesIn(instanceCases()),
                         [](const testing::TestParamInfo<TInstanceCase>& info) {
                           return std::string(info.param.font[0] == 'I' ? "Inter" : "VarLayout") + "_instance" +
                                  std::to_string(info.param.instance);
                         });

// The deltas of GDEF's item variation store against fontTools' reading of the same store, at the
// ends of the axis and between them.
TEST(InstanceLayout, StoreDeltasMatchFontTools) {
  const std::vector<uint8_t> gdef = zelktest::fontTable("Inter-roman.var.ttf", "GDEF");
  ASSERT_FALSE(gdef.empty());
  bool ok = false;
  const std::string reference = zelktest::runPython(R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib.varStore import VarStoreInstancer
f = TTFont(sys.argv[1])
store = f['GDEF'].table.VarStore
fvar = f['fvar'].axes
for loc in (-16384, -5000, 0, 4321, 9000, 16384):
    inst = VarStoreInstancer(store, fvar, {'wght': loc / 16384})
    for outer, data in enumerate(store.VarData):
        for inner in range(0, data.ItemCount, max(1, data.ItemCount // 7)):
            print(loc, outer, inner, repr(inst[(outer << 16) + inner]))
)PY",
                                                     {zelktest::fontPath("Inter-roman.var.ttf").string()}, &ok);
  ASSERT_TRUE(ok) << reference;
  std::istringstream in(reference);
  int loc, outer, inner;
  double expected;
  int n = 0;
  while (in >> loc >> outer >> inner >> expected) {
    ++n;
    EXPECT_NEAR(VARIMOD::LAYOUTDELTA(gdef, uint16_t(outer), uint16_t(inner), {int16_t(loc)}), expected, 1e-6)
        << "(" << outer << ", " << inner << ") at " << loc;
  }
  EXPECT_GT(n, 30);
}

// HVAR's advance deltas of every glyph (through the advance map) against fontTools' reading of
// Inter's HVAR, rounded halves up, at the ends of the axis and between them; a glyph count past
// the map takes its last entry.
TEST(InstanceAdvances, HvarDeltasMatchFontTools) {
  const std::vector<uint8_t> hvar = zelktest::fontTable("Inter-roman.var.ttf", "HVAR");
  ASSERT_FALSE(hvar.empty());
  bool ok = false;
  const std::string reference = zelktest::runPython(R"PY(
import math, sys
from fontTools.ttLib import TTFont
from fontTools.varLib.varStore import VarStoreInstancer
f = TTFont(sys.argv[1])
t = f['HVAR'].table
order = f.getGlyphOrder()
for loc in (-16384, -5000, 4321, 16384):
    inst = VarStoreInstancer(t.VarStore, f['fvar'].axes, {'wght': loc / 16384})
    print(loc, ' '.join(str(math.floor(inst[t.AdvWidthMap.mapping[g]] + 0.5)) for g in order))
)PY",
                                                     {zelktest::fontPath("Inter-roman.var.ttf").string()}, &ok);
  ASSERT_TRUE(ok) << reference;
  std::istringstream in(reference);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    int loc;
    row >> loc;
    std::vector<int32_t> expected;
    for (int32_t d; row >> d;) expected.push_back(d);
    std::vector<int32_t> deltas;
    ASSERT_TRUE(VARIMOD::HVARADVANCEDELTAS(hvar, uint16_t(expected.size()), {int16_t(loc)}, deltas));
    EXPECT_EQ(deltas, expected) << "at " << loc;
    ASSERT_TRUE(VARIMOD::HVARADVANCEDELTAS(hvar, uint16_t(expected.size() + 3), {int16_t(loc)}, deltas));
    ASSERT_EQ(deltas.size(), expected.size() + 3);
    EXPECT_EQ(deltas.back(), expected.back());
    ++n;
  }
  EXPECT_EQ(n, 4);
}

// A damaged HVAR, cut at every length and with a byte changed throughout, is read within its
// bytes (the sanitizer build catches any stray read): either refused, with no deltas, or a delta
// for every glyph.
TEST(InstanceAdvances, DamagedHvarIsReadWithinItsBytes) {
  const std::vector<uint8_t> hvar = zelktest::fontTable("Inter-roman.var.ttf", "HVAR");
  ASSERT_FALSE(hvar.empty());
  const std::vector<int16_t> black{16384};
  auto check = [&](const std::vector<uint8_t>& t) {
    std::vector<int32_t> deltas{1};
    const bool read = VARIMOD::HVARADVANCEDELTAS(t, 2600, black, deltas);
    EXPECT_EQ(deltas.size(), read ? 2600u : 0u);
  };
  for (size_t len = 0; len < hvar.size(); len += 1 + len / 16)
    check(std::vector<uint8_t>(hvar.begin(), hvar.begin() + std::ptrdiff_t(len)));
  for (size_t at = 0; at < hvar.size(); at += 3) {
    std::vector<uint8_t> t = hvar;
    t[at] ^= 0xA5;
    check(t);
  }
  std::vector<int32_t> deltas;
  EXPECT_FALSE(VARIMOD::HVARADVANCEDELTAS({}, 10, black, deltas));
}

// Damaged tables: cut at every length and with a byte changed throughout, resolving never reads
// outside them (the sanitizer build catches any stray read); GPOS keeps its size, GDEF at most
// loses its variation store.
TEST(InstanceLayout, DamagedTablesAreResolvedWithinTheirBytes) {
  const std::vector<uint8_t> gdef = zelktest::fontTable("Inter-roman.var.ttf", "GDEF");
  const std::vector<uint8_t> gpos = zelktest::fontTable("Inter-roman.var.ttf", "GPOS");
  ASSERT_FALSE(gdef.empty());
  ASSERT_FALSE(gpos.empty());
  const std::vector<int16_t> black{16384};
  for (size_t len = 0; len < gdef.size(); len += 1 + len / 8) {
    std::vector<uint8_t> a(gdef.begin(), gdef.begin() + std::ptrdiff_t(len)), b = gpos;
    VARIMOD::INSTANCELAYOUT(a, b, black);
    EXPECT_LE(a.size(), len);
    EXPECT_EQ(b.size(), gpos.size());
  }
  for (size_t len = 0; len < gpos.size(); len += 1 + len / 4) {
    std::vector<uint8_t> a = gdef, b(gpos.begin(), gpos.begin() + std::ptrdiff_t(len));
    EXPECT_TRUE(VARIMOD::INSTANCELAYOUT(a, b, black));
    EXPECT_EQ(b.size(), len);
  }
  for (size_t at = 0; at < 4096 && at < gpos.size(); at += 7) {
    std::vector<uint8_t> a = gdef, b = gpos;
    b[at] ^= 0xA5;
    a[std::min(at, a.size() - 1)] ^= 0x5A;
    VARIMOD::INSTANCELAYOUT(a, b, black);
    EXPECT_EQ(b.size(), gpos.size());
  }
}

// Inter's GDEF (version 1.3, no mark glyph sets, its store at the end) becomes version 1.0
// without the store's bytes.
TEST(InstanceLayout, GdefFallsBackToVersionOneWithoutItsStore) {
  std::vector<uint8_t> gdef = zelktest::fontTable("Inter-roman.var.ttf", "GDEF");
  std::vector<uint8_t> gpos = zelktest::fontTable("Inter-roman.var.ttf", "GPOS");
  ASSERT_GE(gdef.size(), 18u);
  ASSERT_EQ(zelk::getBE32(gdef.data()), 0x00010003u);
  const uint32_t store = zelk::getBE32(gdef.data() + 14);
  const std::vector<uint8_t> before(gdef.begin(), gdef.begin() + store);
  ASSERT_TRUE(VARIMOD::INSTANCELAYOUT(gdef, gpos, {0}));
  ASSERT_EQ(gdef.size(), store);
  EXPECT_EQ(zelk::getBE32(gdef.data()), 0x00010000u);
  EXPECT_EQ(zelk::getBE32(gdef.data() + 14), 0u);
  EXPECT_TRUE(std::equal(gdef.begin() + 4, gdef.begin() + 14, before.begin() + 4));
}

// GDEF 1.3 whose store moves item (0, 0) by -100 at the end of the first axis.
std::vector<uint8_t> oneDeltaGdef() {
  zelk::ByteWriter w;
  w.u32be(0x00010003);
  for (int k = 0; k < 5; ++k) w.u16be(0);
  w.u32be(18);                        // the store
  w.u16be(1); w.u32be(12); w.u16be(1); w.u32be(22);   // format, regions, one item variation data
  w.u16be(1); w.u16be(1); w.u16be(0); w.u16be(0x4000); w.u16be(0x4000);  // one region: 0..1, peak 1
  w.u16be(1); w.u16be(1); w.u16be(1); w.u16be(0); w.u16be(uint16_t(-100));  // one item: -100
  return w.buffer();
}

// A pair adjustment whose 32,000 first glyphs all share one pair set of `pairs` records, each an
// advance of 50 with a variation index device table for item (0, 0).
std::vector<uint8_t> sharedPairSetGpos(uint16_t pairs) {
  zelk::ByteWriter w;
  w.u32be(0x00010000);
  w.u16be(0); w.u16be(0); w.u16be(10);                    // no scripts or features; the lookups
  w.u16be(1); w.u16be(4);                                 // one lookup
  w.u16be(2); w.u16be(0); w.u16be(1); w.u16be(8);         // pair adjustment, one subtable
  const uint16_t sets = 32000;
  w.u16be(1); w.u16be(0); w.u16be(0x0044); w.u16be(0); w.u16be(sets);
  for (uint32_t k = 0; k < sets; ++k) w.u16be(uint16_t(10 + 2 * uint32_t(sets)));  // all the same set
  w.u16be(pairs);
  for (uint16_t k = 0; k < pairs; ++k) {
    w.u16be(k);
    w.u16be(50);
    w.u16be(uint16_t(2 + 6 * uint32_t(pairs)));  // the device table after the records (from the set)
  }
  w.u16be(0); w.u16be(0); w.u16be(0x8000);
  return w.buffer();
}

// A pair set shared by every first glyph is resolved once: each of its values moves once, and the
// walk does not go through the set again for every glyph that shares it.
TEST(InstanceLayout, ASharedPairSetIsResolvedOnce) {
  const uint16_t pairs = 10000;
  std::vector<uint8_t> gdef = oneDeltaGdef(), gpos = sharedPairSetGpos(pairs);
  ASSERT_TRUE(VARIMOD::INSTANCELAYOUT(gdef, gpos, {16384}));
  const size_t set = 14 + 8 + 10 + 2 * size_t(32000);
  ASSERT_EQ(zelk::getBE16(gpos.data() + set), pairs);
  for (uint16_t k = 0; k < pairs; ++k) {
    const uint8_t* rec = gpos.data() + set + 2 + 6 * size_t(k);
    ASSERT_EQ(int16_t(zelk::getBE16(rec + 2)), -50) << "pair " << k;
    ASSERT_EQ(zelk::getBE16(rec + 4), 0) << "pair " << k;
  }
  EXPECT_EQ(zelk::getBE32(gdef.data()), 0x00010000u);
  EXPECT_EQ(gdef.size(), 18u);
}

// A font whose GDEF has no variation store keeps its tables as they are.
TEST(InstanceLayout, TablesWithoutAStoreStayAsTheyAre) {
  std::vector<uint8_t> gdef = zelktest::fontTable("LiberationSans-Regular.ttf", "GDEF");
  std::vector<uint8_t> gpos = zelktest::fontTable("LiberationSans-Regular.ttf", "GPOS");
  ASSERT_FALSE(gpos.empty());
  const auto gdef0 = gdef, gpos0 = gpos;
  EXPECT_FALSE(VARIMOD::INSTANCELAYOUT(gdef, gpos, {16384}));
  EXPECT_EQ(gdef, gdef0);
  EXPECT_EQ(gpos, gpos0);
}

// Ligature carets of format 3 whose device table is a variation index: at the instance each is a
// caret of format 1 at its resolved coordinate (format 3 without a device table is invalid), and a
// caret of format 1 stays as it is. fontTools builds the table and reads the result.
TEST(InstanceLayout, ResolvedCaretsBecomePlainCoordinates) {
  bool ok = false;
  const std::string hex = zelktest::runPython(R"PY(
import sys
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import otTables as ot
from fontTools.varLib import builder
f = TTFont()
f.setGlyphOrder(['.notdef', 'f_i', 'f_f_i'])
store = builder.buildVarStore(builder.buildVarRegionList([{'wght': (0, 1.0, 1.0)}], ['wght']),
                              [builder.buildVarData([0], [[40], [-30]])])
def caret(fmt, coord, var=None):
    c = ot.CaretValue(); c.Format = fmt; c.Coordinate = coord
    if fmt == 3:
        d = ot.Device(); d.DeltaFormat = 0x8000; d.StartSize = 0; d.EndSize = var; c.DeviceTable = d
    return c
lig = ot.LigCaretList(); lig.Coverage = ot.Coverage(); lig.Coverage.glyphs = ['f_i', 'f_f_i']
lig.LigGlyph = []
for carets in ([caret(3, 250, 0)], [caret(3, 200, 1), caret(1, 420)]):
    g = ot.LigGlyph(); g.CaretValue = carets; g.CaretCount = len(carets); lig.LigGlyph.append(g)
lig.LigGlyphCount = 2
t = ot.GDEF(); t.Version = 0x00010003; t.GlyphClassDef = None; t.AttachList = None
t.LigCaretList = lig; t.MarkAttachClassDef = None; t.MarkGlyphSetsDef = None; t.VarStore = store
g = newTable('GDEF'); g.table = t
sys.stdout.write(g.compile(f).hex())
)PY", {}, &ok);
  ASSERT_TRUE(ok) << hex;
  std::vector<uint8_t> gdef;
  for (size_t k = 0; k + 1 < hex.size(); k += 2) gdef.push_back(uint8_t(std::stoi(hex.substr(k, 2), nullptr, 16)));
  const struct {
    int16_t wght;
    const char* carets;
  } cases[] = {{16384, "f_i 1:290\nf_f_i 1:170 1:420\n"}, {0, "f_i 1:250\nf_f_i 1:200 1:420\n"},
               {8192, "f_i 1:270\nf_f_i 1:185 1:420\n"}};
  for (const auto& c : cases) {
    std::vector<uint8_t> a = gdef, gpos;
    ASSERT_TRUE(VARIMOD::INSTANCELAYOUT(a, gpos, {c.wght}));
    std::string bytes;
    for (uint8_t b : a) bytes += "0123456789abcdef"[b >> 4], bytes += "0123456789abcdef"[b & 15];
    const std::string read = zelktest::runPython(R"PY(
import sys
from fontTools.ttLib import TTFont, newTable
f = TTFont()
f.setGlyphOrder(['.notdef', 'f_i', 'f_f_i'])
g = newTable('GDEF')
g.decompile(bytes.fromhex(sys.argv[1]), f)
lig = g.table.LigCaretList
for name, glyph in zip(lig.Coverage.glyphs, lig.LigGlyph):
    print(name, ' '.join('%d:%d' % (c.Format, c.Coordinate) for c in glyph.CaretValue))
)PY",
                                                 {bytes}, &ok);
    ASSERT_TRUE(ok) << read;
    EXPECT_EQ(read, c.carets) << "wght " << c.wght;
  }
}

// A GSUB with feature variations, cut at every length and with a byte changed throughout:
// resolving never reads outside it (the sanitizer build catches any stray read), and a table it
// refuses stays as it was. Whole, it resolves to a table without feature variations.
TEST(InstanceLayout, DamagedFeatureVariationsAreResolvedWithinTheirBytes) {
  const std::vector<uint8_t> gsub = zelktest::fontTable("fixtures/var-layout.ttf", "GSUB");
  ASSERT_GE(gsub.size(), 14u);
  for (const int16_t wght : {int16_t(0), int16_t(16384)}) {
    std::vector<uint8_t> whole = gsub;
    ASSERT_TRUE(VARIMOD::RESOLVEFEATUREVARIATIONS(whole, {wght}));
    EXPECT_EQ(zelk::getBE32(whole.data()), 0x00010000u);
    EXPECT_FALSE(VARIMOD::RESOLVEFEATUREVARIATIONS(whole, {wght}));
  }
  for (size_t len = 0; len < gsub.size(); ++len) {
    std::vector<uint8_t> cut(gsub.begin(), gsub.begin() + std::ptrdiff_t(len));
    const std::vector<uint8_t> before = cut;
    if (!VARIMOD::RESOLVEFEATUREVARIATIONS(cut, {16384})) EXPECT_EQ(cut, before);
  }
  for (size_t at = 0; at < gsub.size(); ++at)
    for (const uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
      std::vector<uint8_t> t = gsub;
      t[at] ^= flip;
      const std::vector<uint8_t> before = t;
      if (!VARIMOD::RESOLVEFEATUREVARIATIONS(t, {16384})) EXPECT_EQ(t, before);
    }
}

// Each instance is a style of its own: its full name joins the family and its style, its weight
// class is its wght coordinate, and the bold and regular bits follow its style name.
TEST(InstanceStyle, EachInstanceNamesAndWeighsItsStyle) {
  const struct {
    uint16_t instance;
    const char* expected;
  } cases[] = {{1, "Fixture Var Layout Thin|Thin|100|0x0|0"},
               {2, "Fixture Var Layout Regular|Regular|400|0x40|0"},
               {3, "Fixture Var Layout Bold|Bold|700|0x20|1"},
               {4, "Fixture Var Layout Black|Black|900|0x0|0"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(openFont(zelktest::fontPath("fixtures/var-layout.ttf"))) << "stage " << TTHMOD::ETRACK;
    zelktest::TempDir dir;
    const fs::path ttf = dir / "instance.ttf";
    ASSERT_NO_FATAL_FAILURE(saveInstance(c.instance, dir, ttf));
    bool ok = false;
    const std::string got = zelktest::runPython(R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
os2 = f['OS/2']
print('%s|%s|%d|%#x|%d' % (f['name'].getDebugName(4), f['name'].getDebugName(2), os2.usWeightClass,
                           os2.fsSelection & 0x61, f['head'].macStyle & 3))
)PY",
                                                {ttf.string()}, &ok);
    ASSERT_TRUE(ok) << got;
    EXPECT_EQ(got, std::string(c.expected) + "\n") << "instance " << c.instance;
  }
}

// The width class from the wdth percentage, and a font without the axes keeps its classes.
TEST(InstanceStyle, WidthClassFollowsTheWidthPercentage) {
  const struct {
    double wdth;
    uint16_t cls;
  } cases[] = {{25, 1}, {50, 1}, {62.5, 2}, {75, 3}, {80, 3}, {87.5, 4}, {100, 5}, {110, 6}, {125, 7}, {150, 8}, {180, 9}, {200, 9}, {300, 9}};
  for (const auto& c : cases) {
    ZELK3H::TMETRICS m{};
    VARIMOD::INSTANCESTYLE("Condensed", m, [&](const char (&tag)[5], double& v) {
      if (std::string(tag) != "wdth") return false;
      v = c.wdth;
      return true;
    });
    EXPECT_EQ(m.usWidthClass, c.cls) << c.wdth;
  }
  ZELK3H::TMETRICS m{};
  m.usWeightClass = 300;
  m.usWidthClass = 4;
  m.fsSelection = 0x41;
  VARIMOD::INSTANCESTYLE("Light Italic", m, [](const char (&)[5], double&) { return false; });
  EXPECT_EQ(m.usWeightClass, 300);
  EXPECT_EQ(m.usWidthClass, 4);
  EXPECT_EQ(m.fsSelection, 0x01);  // italic kept, regular cleared
}

// The name IDs of a STAT table against fontTools' reading of Inter's, and none read outside a
// table cut short.
TEST(InstanceStyle, StatNameIdsMatchFontTools) {
  const std::vector<uint8_t> stat = zelktest::fontTable("Inter-roman.var.ttf", "STAT");
  ASSERT_FALSE(stat.empty());
  bool ok = false;
  const std::string expected = zelktest::runPython(R"PY(
import sys
from fontTools.ttLib import TTFont
t = TTFont(sys.argv[1])['STAT'].table
ids = [t.ElidedFallbackNameID] if t.Version >= 0x00010001 else []
ids += [a.AxisNameID for a in t.DesignAxisRecord.Axis]
ids += [v.ValueNameID for v in (t.AxisValueArray.AxisValue if t.AxisValueArray else [])]
print(' '.join(map(str, ids)))
)PY",
                                                     {zelktest::fontPath("Inter-roman.var.ttf").string()}, &ok);
  ASSERT_TRUE(ok) << expected;
  std::string got;
  for (uint16_t id : VARIMOD::STATNAMEIDS(stat)) got += (got.empty() ? "" : " ") + std::to_string(id);
  EXPECT_EQ(got + "\n", expected);
  for (size_t len = 0; len < stat.size(); ++len)
    VARIMOD::STATNAMEIDS(std::vector<uint8_t>(stat.begin(), stat.begin() + std::ptrdiff_t(len)));
}

}  // namespace
