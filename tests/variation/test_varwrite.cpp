// The variation table writers: packed point numbers and deltas, and whole fonts written from the
// model checked by fontTools, hb-shape and ots-sanitize against the fonts they came from.
#include <gtest/gtest.h>

#include <cstring>

#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "var_support.h"
#include "variation/varimod_tables.h"
#include "variation/varimod_write.h"

namespace {

using namespace vartest;
using Bytes = std::vector<uint8_t>;

// ---- packing -------------------------------------------------------------------------------------

struct TDeltaCase {
  std::vector<int16_t> values;
  Bytes packed;
};

TEST(GvarPacking, Deltas) {
  std::vector<int16_t> zeros70(70, 0);
  const TDeltaCase cases[] = {
      {{0, 0, 0, 5, -3, 200, 1, 0, 0}, {0x82, 0x01, 0x05, 0xFD, 0x40, 0x00, 0xC8, 0x00, 0x01, 0x81}},
      {{5, 0, 7}, {0x02, 0x05, 0x00, 0x07}},
      {{300, 2, 400}, {0x42, 0x01, 0x2C, 0x00, 0x02, 0x01, 0x90}},
      {zeros70, {0xBF, 0x85}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    zelk::ByteWriter f;
    EXPECT_EQ(VARIMOD::WRITEPACKEDDELTAS(f, c.values, c.values.size()), c.packed.size());
    EXPECT_EQ(f.buffer(), c.packed) << "first value " << (c.values.empty() ? 0 : c.values[0]);
  }
}

// Slots with the listed indexes referenced, the others marked.
std::vector<VARIMOD::Tpointdelta> slotsReferencing(size_t n, const std::vector<size_t>& listed) {
  std::vector<VARIMOD::Tpointdelta> s(n, {VARIMOD::NOTREFERENCED, VARIMOD::NOTREFERENCED});
  for (size_t i : listed) s[i] = {0, 0};
  return s;
}

TEST(GvarPacking, PointNumbers) {
  std::vector<size_t> many;
  for (size_t i = 0; i < 130; ++i) many.push_back(i);
  Bytes manyBytes = {0x80, 0x82, 0x7F};
  for (int i = 0; i < 128; ++i) manyBytes.push_back(i == 0 ? 0 : 1);
  manyBytes.insert(manyBytes.end(), {0x01, 0x01, 0x01});
  const struct {
    size_t slots;
    std::vector<size_t> listed;
    Bytes packed;
  } cases[] = {
      {14, {1, 3, 6}, {0x03, 0x02, 0x01, 0x02, 0x03}},
      {400, {0, 300}, {0x02, 0x00, 0x00, 0x80, 0x01, 0x2C}},
      {200, many, manyBytes},
      {5, {0, 1, 2, 3, 4}, {0x00}},
  };
  for (const auto& c : cases) {
    zelk::ByteWriter f;
    uint32_t counter = 0;
    EXPECT_EQ(VARIMOD::WRITEPACKEDPOINTS(f, slotsReferencing(c.slots, c.listed), uint16_t(c.slots - 1), counter),
              c.listed.size());
    EXPECT_EQ(f.buffer(), c.packed) << c.listed.size() << " points";
    EXPECT_EQ(counter, c.packed.size());
  }
}

// ---- whole fonts ---------------------------------------------------------------------------------

struct TRewrite {
  const char* font;
  int step;  // every step-th glyph is compared
};

class VariationTablesRewritten : public ::testing::TestWithParam<TRewrite> {
 protected:
  void TearDown() override { VARIMOD::FORCEVARREWRITE = false; }
};

// Written from the model, the font varies as the source does everywhere fontTools and HarfBuzz
// look; HVAR (not written by the program) stays because the advances did not change.
TEST_P(VariationTablesRewritten, VaryAsTheSource) {
  const fs::path font = zelktest::fontPath(GetParam().font);
  zelktest::TempDir dir;
  ASSERT_TRUE(openFont(font));
  VARIMOD::FORCEVARREWRITE = true;
  TTHMOD::OUTPUTTYPE = 0;
  const fs::path saved = dir / "saved.ttf";
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, saved.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);

  const auto source = zelktest::sfntTables(font), written = zelktest::sfntTables(saved);
  EXPECT_NE(written.at("gvar"), source.at("gvar")) << "gvar was copied, not written";
  for (const char* tag : {"HVAR", "STAT"})
    if (source.count(tag)) {
      EXPECT_EQ(written.at(tag), source.at(tag)) << tag;
    }

  std::string out;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(saved.string()) + " 2>&1", &out), 0) << out;
  bool ok = false;
  const std::string log = zelktest::runPython(
      oracleScript(), {"compare", font.string(), saved.string(), std::to_string(GetParam().step)}, &ok);
  ASSERT_TRUE(ok) << log;
  EXPECT_EQ(log.substr(0, 4), "same") << log;

  // Opened again, the written tables give the same model.
  ASSERT_TRUE(openFont(saved));
  EXPECT_EQ(TTHMOD::VARSKIPSTAGE, 0);
  zelk::ByteWriter again;
  VARIMOD::WRITEGVAR(again, TTHMOD::NUMGLYPHS);
  EXPECT_TRUE(again.buffer() == written.at("gvar")) << "gvar written twice differs";
}

INSTANTIATE_TEST_SUITE_P(Fonts, VariationTablesRewritten,
                         ::testing::Values(TRewrite{"var-2axes.ttf", 1}, TRewrite{"Inter-roman.var.ttf", 5}),
                         [](const auto& info) { return std::string(info.param.font).substr(0, 3); });

// A table whose data changed is written, the others still copied; a changed advance makes HVAR anew.
TEST(VariationTables, OnlyChangedTablesAreWritten) {
  const fs::path font = zelktest::fontPath("Inter-roman.var.ttf");
  zelktest::TempDir dir;
  ASSERT_TRUE(openFont(font));
  const auto source = zelktest::sfntTables(font);
  uint16_t g = 0;
  while (g < TTHMOD::NUMGLYPHS && (VARIMOD::GLYPHVAR()[g].MasterCount == 0 || VARIMOD::GLYPHVAR()[g].VarPoints < 4)) ++g;
  ASSERT_LT(g, TTHMOD::NUMGLYPHS);
  auto& d = VARIMOD::GLYPHVAR()[g].MasterDeltas[0];
  d[0] = {int16_t(d[0].dx == VARIMOD::NOTREFERENCED ? 7 : d[0].dx + 7), 3};
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, (dir / "point.ttf").string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  auto written = zelktest::sfntTables(dir / "point.ttf");
  EXPECT_NE(written.at("gvar"), source.at("gvar"));
  for (const char* tag : {"fvar", "STAT", "HVAR"}) EXPECT_EQ(written.at(tag), source.at(tag)) << tag;

  // The advance point of that master moves: HVAR is made anew. That glyph's advance moves by 40
  // at the master's peak; every other glyph keeps the advance the source's HVAR gives it at every
  // location (fontTools evaluates both tables).
  auto& phantom = d[d.size() - 3];
  phantom.dx = int16_t(phantom.dx == VARIMOD::NOTREFERENCED ? 40 : phantom.dx + 40);
  if (phantom.dy == VARIMOD::NOTREFERENCED) phantom.dy = 0;
  if (d[d.size() - 4].dx == VARIMOD::NOTREFERENCED) d[d.size() - 4] = {0, 0};
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, (dir / "advance.ttf").string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  written = zelktest::sfntTables(dir / "advance.ttf");
  ASSERT_EQ(written.count("HVAR"), 1u);
  std::string out;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote((dir / "advance.ttf").string()) + " 2>&1", &out), 0)
      << out;
  VARIMOD::Ttuples peak{}, start{}, end{};
  ASSERT_NE(VARIMOD::GETTUPLEREGION(g, 0, peak, start, end), 0);
  std::string location;
  for (uint16_t a = 1; a <= VARIMOD::VAR_NUM_AXIS_RECORDS; ++a) {
    const auto tag = VARIMOD::VAR_AXIS_RECORDS[a].tag();
    location += std::string(tag.begin(), tag.end()) + "=" +
                std::to_string(double(VARIMOD::SWAPWORDSN(peak[a - 1])) / 16384.0) + " ";
  }
  bool ok = false;
  const std::string report = zelktest::runPython(R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib.varStore import VarStoreInstancer
def advances(path, loc):
    f = TTFont(path)
    h = f['HVAR'].table
    inst = VarStoreInstancer(h.VarStore, f['fvar'].axes, loc)
    mapping = h.AdvWidthMap.mapping if h.AdvWidthMap else None
    return [f['hmtx'][name][0] + inst[mapping[name] if mapping else gid]
            for gid, name in enumerate(f.getGlyphOrder())]
peak = {k: float(v) for k, v in (w.split('=') for w in sys.argv[3].split())}
for loc in (peak, {k: v / 2 for k, v in peak.items()}, {k: -1.0 for k in peak}, {k: 1.0 for k in peak}):
    a, b = advances(sys.argv[1], loc), advances(sys.argv[2], loc)
    for gid in range(len(a)):
        if abs(a[gid] - b[gid]) > 1e-6:
            print('%d %g' % (gid, b[gid] - a[gid]))
)PY",
                                                 {font.string(), (dir / "advance.ttf").string(), location}, &ok);
  ASSERT_TRUE(ok) << report;
  const std::string name = std::to_string(g);
  EXPECT_EQ(report.substr(0, name.size() + 4), name + " 40\n") << report;
  for (size_t at = 0; (at = report.find('\n', at)) != std::string::npos && at + 1 < report.size(); ++at)
    EXPECT_EQ(report.compare(at + 1, name.size() + 1, name + " "), 0) << "another glyph's advance moved:\n" << report;
}

// A composite whose component lends it its metrics (USE_MY_METRICS) given another advance at a
// master: the flag goes, so that renderers take the composite's own advance; saved unedited, the
// flag stays.
TEST(VariationTables, CompositeWithItsOwnAdvanceNoLongerTakesItsComponents) {
  const fs::path font = zelktest::fontPath("fixtures/var-layout.ttf");
  zelktest::TempDir dir;
  const char* check = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib.varStore import VarStoreInstancer
f = TTFont(sys.argv[1])
flags = [c.flags & 0x200 for c in f['glyf']['Aacute'].components]
h = f['HVAR'].table
inst = VarStoreInstancer(h.VarStore, f['fvar'].axes, {'wght': 1.0})
m = h.AdvWidthMap.mapping if h.AdvWidthMap else None
adv = lambda n: f['hmtx'][n][0] + inst[m[n] if m else f.getGlyphID(n)]
print(flags, '%g' % (adv('Aacute') - adv('A')))
)PY";
  for (const int moved : {0, 30}) {
    ASSERT_TRUE(openFont(font));
    const uint16_t g = 11;  // Aacute
    auto& var = VARIMOD::GLYPHVAR()[g];
    int32_t heavy = -1;
    for (int32_t m = 0; m < int32_t(var.MasterDeltas.size()); ++m) {
      VARIMOD::Ttuples peak{}, start{}, end{};
      if (VARIMOD::GETTUPLEREGION(g, m, peak, start, end) != 0 && VARIMOD::SWAPWORDSN(peak[0]) == 16384) heavy = m;
    }
    ASSERT_GE(heavy, 0);
    auto& d = var.MasterDeltas[size_t(heavy)];
    if (d[d.size() - 4].dx == VARIMOD::NOTREFERENCED) d[d.size() - 4] = {0, 0};
    auto& advance = d[d.size() - 3];
    if (advance.dx == VARIMOD::NOTREFERENCED) advance = {0, 0};
    advance.dx = int16_t(advance.dx + moved);
    const fs::path out = dir / ("moved" + std::to_string(moved) + ".ttf");
    TTHMOD::OUTPUTTYPE = 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    bool ok = false;
    const std::string report = zelktest::runPython(check, {out.string()}, &ok);
    ASSERT_TRUE(ok) << report;
    EXPECT_EQ(report, moved == 0 ? "[512, 0] 0\n" : "[0, 0] 30\n");
  }
}

// An advance edited in a master: HVAR and VVAR are made anew, not dropped. Every glyph's
// advance width and height (hmtx or vmtx and the table's delta) at the masters and between them
// against the source font's, by fontTools: only the edited glyph moves, by the edit in its own
// direction.
TEST(VariationTables, MetricsVariationsAreMadeAnewAfterAnAdvanceEdit) {
  const fs::path source = zelktest::fontPath("fixtures/var-instances.ttf");
  zelktest::TempDir dir;
  const char* check = R"PY(
import subprocess, sys
from fontTools.ttLib import TTFont
from fontTools.varLib.varStore import VarStoreInstancer
a, b = TTFont(sys.argv[1]), TTFont(sys.argv[2])
missing = [t for t in ('HVAR', 'VVAR') if t not in b]
if missing:
    print('lost', *missing)
    sys.exit(0)
r = subprocess.run(['ots-sanitize', sys.argv[2]], capture_output=True, text=True)
if r.returncode != 0:
    print('ots-sanitize:', (r.stdout + r.stderr).strip().splitlines()[:3])
def advance(f, table, mtx, name, loc):
    t = f[table].table
    inst = VarStoreInstancer(t.VarStore, f['fvar'].axes, loc)
    m = t.AdvWidthMap if table == 'HVAR' else t.AdvHeightMap
    index = m.mapping[name] if m else f.getGlyphID(name)
    return f[mtx][name][0] + inst[index]
for loc in ({'wght': 1.0}, {'wght': 0.5}, {'wght': -1.0}, {'wght': 1.0, 'slnt': -1.0}, {'slnt': -0.5}):
    for table, mtx in (('HVAR', 'hmtx'), ('VVAR', 'vmtx')):
        for name in a.getGlyphOrder():
            d = advance(b, table, mtx, name, loc) - advance(a, table, mtx, name, loc)
            if d:
                print(table, name, ','.join('%s=%g' % kv for kv in sorted(loc.items())), '%+g' % d)
)PY";
  const struct {
    int width, height;  // added to the advances of I at the heaviest master
    const char* expected;
  } cases[] = {
      {30, 0, "HVAR I wght=1 +30\nHVAR I wght=0.5 +15\nHVAR I slnt=-1,wght=1 +30\n"},
      {0, 50, "VVAR I wght=1 +50\nVVAR I wght=0.5 +25\nVVAR I slnt=-1,wght=1 +50\n"},
      {-20, 40, "HVAR I wght=1 -20\nVVAR I wght=1 +40\nHVAR I wght=0.5 -10\nVVAR I wght=0.5 +20\n"
                "HVAR I slnt=-1,wght=1 -20\nVVAR I slnt=-1,wght=1 +40\n"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(openFont(source));
    const uint16_t g = 5;  // I
    auto& var = VARIMOD::GLYPHVAR()[g];
    int32_t heavy = -1;
    for (int32_t m = 0; m < int32_t(var.MasterDeltas.size()); ++m) {
      VARIMOD::Ttuples peak{}, start{}, end{};
      if (VARIMOD::GETTUPLEREGION(g, m, peak, start, end) != 0 && VARIMOD::SWAPWORDSN(peak[0]) == 16384 &&
          VARIMOD::SWAPWORDSN(peak[1]) == 0)
        heavy = m;
    }
    ASSERT_GE(heavy, 0);
    auto& d = var.MasterDeltas[size_t(heavy)];
    for (size_t k = d.size() - 4; k < d.size(); ++k)
      if (d[k].dx == VARIMOD::NOTREFERENCED) d[k] = {0, 0};
    d[d.size() - 3].dx = int16_t(d[d.size() - 3].dx + c.width);    // the right phantom point
    d[d.size() - 1].dy = int16_t(d[d.size() - 1].dy - c.height);   // the bottom phantom point
    EXPECT_TRUE(TTHMOD::DROPPEDTABLES().empty());
    const fs::path out = dir / "edited.ttf";
    TTHMOD::OUTPUTTYPE = 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    bool ok = false;
    const std::string report = zelktest::runPython(check, {source.string(), out.string()}, &ok);
    ASSERT_TRUE(ok) << report;
    EXPECT_EQ(report, c.expected) << c.width << " " << c.height;
  }
}

// A master that lists no point is left out of gvar (it would read back as listing them all).
TEST(VariationTables, EmptyMasters) {
  ASSERT_TRUE(openFont(zelktest::fontPath("var-2axes.ttf")));
  uint16_t g = 0;
  while (g < TTHMOD::NUMGLYPHS && VARIMOD::GLYPHVAR()[g].MasterCount < 2) ++g;
  ASSERT_LT(g, TTHMOD::NUMGLYPHS);
  auto& r = VARIMOD::GLYPHVAR()[g];
  for (auto& d : r.MasterDeltas[0]) d = {VARIMOD::NOTREFERENCED, VARIMOD::NOTREFERENCED};
  r.CoordSetData[0].flags |= VARIMOD::CS_NOTREFERENCED;
  zelk::ByteWriter f;
  ASSERT_GT(VARIMOD::GVAR_WRITE_GLYPH(f, g), 0u);
  EXPECT_EQ(zelk::getBE16(f.buffer().data()), r.MasterCount - 1);
}

// CFF outlines carry no variations: a variable font saved with them is its default instance, a
// static font without the tables that only make sense with axes (named before the save), whose
// GDEF and GPOS are resolved at the default location and whose GSUB and GPOS take the features
// their feature variations choose there (version 1.0, named before the save too). fontTools finds
// no axes, ots-sanitize takes it and hb-shape gives what it gives for the default instance
// fontTools makes of the source. The open font stays variable.
TEST(VariationTables, CffOutputIsTheDefaultInstance) {
  const struct {
    const char* font;
    const char* left;      // the tables named as left out
    const char* resolved;  // the tables named as losing their feature variations
    const char* text;
  } cases[] = {
      {"var-2axes.ttf", "MVAR|STAT|avar|fvar|gvar|", "", "ABC"},
      {"Inter-roman.var.ttf", "HVAR|STAT|fvar|gvar|", "", "Wave To fi 1/2"},  // GDEF with a variation store
      {"fixtures/var-layout.ttf", "HVAR|STAT|fvar|gvar|", "GSUB|", "hnfi Ah"},  // GSUB feature variations
  };
  const char* script =
      "import subprocess, sys\n"
      "from fontTools.ttLib import TTFont\n"
      "from fontTools.varLib.instancer import instantiateVariableFont\n"
      "src, otf, ref, text = sys.argv[1:5]\n"
      "f = TTFont(src)\n"
      "instantiateVariableFont(f, {a.axisTag: a.defaultValue for a in f['fvar'].axes}, inplace=True)\n"
      "f.save(ref)\n"
      "o = TTFont(otf)\n"
      "left = [t for t in ('fvar', 'avar', 'gvar', 'HVAR', 'MVAR', 'STAT', 'cvar') if t in o]\n"
      "store = 'GDEF' in o and getattr(o['GDEF'].table, 'VarStore', None) is not None\n"
      "newer = [t for t in ('GSUB', 'GPOS') if t in o and o[t].table.Version != 0x10000]\n"
      "print('variation tables', left, 'GDEF store', store, 'layout past 1.0', newer)\n"
      "shape = lambda p: subprocess.run(['hb-shape', '--no-glyph-names', p, text], capture_output=True,\n"
      "                                 text=True, check=True).stdout.strip()\n"
      "print('shaped as the default instance' if shape(otf) == shape(ref) else shape(otf) + ' != ' + shape(ref))\n";
  for (const auto& c : cases) {
    ASSERT_TRUE(openFont(zelktest::fontPath(c.font))) << c.font;
    ASSERT_EQ(ZELK3H::METRICS.VARSTATE, 3);
    zelktest::TempDir dir;
    TTHMOD::OUTPUTTYPE = 1;
    std::string left, resolved;
    for (const auto& t : TTHMOD::VARIATIONTABLESLEFTOUT()) left += std::string(t.data(), 4) + "|";
    for (const auto& t : TTHMOD::FEATUREVARIATIONSLEFTOUT()) resolved += std::string(t.data(), 4) + "|";
    EXPECT_EQ(left, c.left) << c.font;
    EXPECT_EQ(resolved, c.resolved) << c.font;
    const std::string notice = TTHMOD::OTFVARIATIONNOTICE();
    EXPECT_NE(notice.find("Variable fonts must be .ttf\n"), std::string::npos);
    EXPECT_EQ(notice.find("feature variations") != std::string::npos, *c.resolved != 0) << notice;
    const fs::path otf = dir / "cff.otf";
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, otf.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << c.font;
    TTHMOD::OUTPUTTYPE = 0;
    EXPECT_TRUE(TTHMOD::VARIATIONTABLESLEFTOUT().empty());  // TrueType outlines keep them
    EXPECT_TRUE(TTHMOD::FEATUREVARIATIONSLEFTOUT().empty());
    EXPECT_EQ(ZELK3H::METRICS.VARSTATE, 3);
    std::string ots;
    EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(otf.string()) + " 2>&1", &ots), 0)
        << c.font << "\n" << ots;
    bool ok = false;
    const std::string report = zelktest::runPython(
        script, {zelktest::fontPath(c.font).string(), otf.string(), (dir / "default.ttf").string(), c.text}, &ok);
    ASSERT_TRUE(ok) << report;
    EXPECT_EQ(report, "variation tables [] GDEF store False layout past 1.0 []\nshaped as the default instance\n")
        << c.font;
  }
}

// New axes get the STAT of design axes only; fvar, avar and MVAR written from the model read
// back as the model.
TEST(VariationTables, NewAxesGetAMinimalStat) {
  ASSERT_TRUE(openFont(zelktest::fontPath("var-2axes.ttf")));
  VARIMOD::FORGETVARSOURCE();
  zelktest::TempDir dir;
  TTHMOD::OUTPUTTYPE = 0;
  const fs::path saved = dir / "new.ttf";
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, saved.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  const auto stat = zelktest::sfntTables(saved).at("STAT");
  ASSERT_EQ(stat.size(), 20u + 2 * 8);
  EXPECT_EQ(zelk::getBE16(stat.data() + 2), 2);
  EXPECT_EQ(zelk::getBE16(stat.data() + 6), 2);
  EXPECT_EQ(zelk::getBE16(stat.data() + 12), 0);
  EXPECT_EQ(zelk::getBE16(stat.data() + 20 + 8 + 6), 1);  // second axis, ordering 1
  std::string out;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(saved.string()) + " 2>&1", &out), 0) << out;
  bool ok = false;
  const std::string log = zelktest::runPython(
      "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
      "print([a.AxisTag for a in f['STAT'].table.DesignAxisRecord.Axis], f['STAT'].table.AxisValueCount)\n",
      {saved.string()}, &ok);
  EXPECT_TRUE(ok) << log;
  EXPECT_EQ(log.substr(0, 18), "['wght', 'wdth'] 0") << log;
}

}  // namespace
