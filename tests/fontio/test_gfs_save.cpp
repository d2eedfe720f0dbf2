// A font reopened from a glyph data file saves to the same font as the original, and the file's
// private chunks never leak into the saved font.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "model/bytes.h"
#include "model/groups.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "support/scripted.h"
#include "test_load_util.h"
#include "variation/varimod_install.h"

namespace {


// fontTools: the glyphs of two fonts agree (end points, coordinates, on-curve flags, instructions,
// components and boxes). Prints "OK" or the first glyphs that differ.
const char* kSameGlyphs = R"PY(
import sys
from fontTools.ttLib import TTFont
a, b = TTFont(sys.argv[1]), TTFont(sys.argv[2])
ga, gb = a['glyf'], b['glyf']
bad = []
def comps(g):
    return [(c.glyphName, getattr(c, 'x', None), getattr(c, 'y', None), c.flags, getattr(c, 'transform', None),
             getattr(c, 'firstPt', None), getattr(c, 'secondPt', None)) for c in g.components]
def prog(g):
    return g.program.getBytecode() if hasattr(g, 'program') and g.program else b''
for name in a.getGlyphOrder():
    x, y = ga[name], gb[name]
    same = x.numberOfContours == y.numberOfContours and prog(x) == prog(y)
    if same and x.numberOfContours > 0:
        same = (list(x.coordinates) == list(y.coordinates) and list(x.endPtsOfContours) == list(y.endPtsOfContours)
                and [f & 1 for f in x.flags] == [f & 1 for f in y.flags])
    if same and x.isComposite():
        same = comps(x) == comps(y)
    if same and x.numberOfContours != 0:
        same = (x.xMin, x.yMin, x.xMax, x.yMax) == (y.xMin, y.yMin, y.xMax, y.yMax)
    if not same: bad.append(name)
print('OK' if not bad else 'glyphs differ: ' + ' '.join(bad[:10]))
)PY";

// Loads `font`, saves it directly, saves it as a whole-font glyph data file, reopens that file
// and saves again; expects the two saved fonts to hold the same tables with the same bytes
// (head aside: dates and checksum adjustment), but for glyf and loca, whose glyphs must agree
// (the direct save copies the source's glyf bytes, the reopened font encodes its glyphs anew).
// Returns the tables of the direct save. `afterLoad` sets the options of the opened font.
std::map<std::string, std::vector<uint8_t>> roundTrip(const zelktest::TempDir& dir, const std::string& font,
                                                      const std::function<void()>& afterLoad = {}) {
  const bool cff = font.ends_with(".otf");
  const std::string ext = cff ? ".otf" : ".ttf";
  std::map<std::string, std::vector<uint8_t>> none;
  EXPECT_TRUE(TTHMOD::LOADFONT(font, 0)) << "stage " << TTHMOD::ETRACK;
  if (afterLoad) afterLoad();
  TTHMOD::OUTPUTTYPE = cff ? 1 : 0;
  auto direct = dir / ("direct" + ext);
  EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, direct.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);

  auto gfs = dir / "copy.gfs";
  EXPECT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  EXPECT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
  TTHMOD::OUTPUTTYPE = cff ? 1 : 0;
  auto again = dir / ("again" + ext);
  EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, again.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);

  auto a = zelktest::sfntTables(direct), b = zelktest::sfntTables(again);
  for (const auto& [tag, bytes] : b) EXPECT_NE(tag.substr(0, 3), "VYK") << "private chunk " << tag << " in a font";
  std::vector<std::string> tagsA, tagsB;
  for (const auto& kv : a) tagsA.push_back(kv.first);
  for (const auto& kv : b) tagsB.push_back(kv.first);
  EXPECT_EQ(tagsA, tagsB);
  if (a.count("glyf")) {
    bool ok = false;
    const std::string same = zelktest::runPython(kSameGlyphs, {direct.string(), again.string()}, &ok);
    EXPECT_TRUE(ok && same == "OK\n") << same;
  }
  for (const auto& [tag, bytes] : a) {
    if (tag == "head" || tag == "glyf" || tag == "loca") continue;  // head: checksum adjustment and dates
    auto it = b.find(tag);
    if (it != b.end()) {
      EXPECT_TRUE(bytes == it->second) << tag << " differs";
    }
  }
  return a;
}

class GfsSaveBase : public ::testing::Test {
 protected:
  void SetUp() override {
    zelktest::installQuietSeams();
    loadtest::initReferenceData();
    VARIMOD::INSTALLVARIATIONHOOKS();  // the program reads the variation tables of every font it opens
    zelk::setClock([] { return std::time_t(1700000000); });
  }
  void TearDown() override {
    zelk::setClock({});
    GROUPS::CLEARGROUPS();
  }
  zelktest::TempDir dir_;
};

class GfsSave : public GfsSaveBase, public ::testing::WithParamInterface<const char*> {};

TEST_P(GfsSave, ReopenedFileSavesLikeTheOriginal) { roundTrip(dir_, zelktest::fontPath(GetParam()).string()); }

INSTANTIATE_TEST_SUITE_P(Fonts, GfsSave,
                         ::testing::Values("LiberationSans-Regular.ttf", "NotoSansLycian-Regular.ttf",
                                           "quad-tricky.ttf", "LeagueSpartan-Regular.otf", "DejaVuSans.ttf",
                                           "Inter-roman.var.ttf", "colr-v0.ttf", "StandardSymbolsPS.otf"),
                         [](const auto& info) {
                           std::string s = info.param;
                           for (char& c : s) if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return s;
                         });

// Fonts made from quad-tricky.ttf for what the shared fonts do not show.
struct TDerived {
  const char* name;
  const char* edit;                  // Python lines working on the font `f`
  std::vector<std::string> present;  // tables the direct save must hold for the case to count
  bool keepHdmx = false;             // the device metrics are kept (include state 3)
  int unicodeNames = -1;             // 1/0: the direct save has / has no Unicode-platform names
};

// Whether a name table has a record of the Unicode platform.
bool hasUnicodeNames(const std::vector<uint8_t>& name) {
  if (name.size() < 6) return false;
  const uint16_t count = zelk::getBE16(name.data() + 2);
  for (size_t k = 0; k < count && 6 + 12 * k + 12 <= name.size(); ++k)
    if (zelk::getBE16(name.data() + 6 + 12 * k) == 0) return true;
  return false;
}

const TDerived kDerived[] = {
    // Device metrics and more tables the program does not model than lookups search (39),
    // some of them behind the 39th directory record.
    {"ExtraTables",
     "from fontTools.ttLib import newTable\n"
     "from fontTools.ttLib.tables.DefaultTable import DefaultTable\n"
     "h = newTable('hdmx')\n"
     "h.hdmx = {ppem: {g: ppem for g in f.getGlyphOrder()} for ppem in (12, 16, 20)}\n"
     "f['hdmx'] = h\n"
     "for k in range(30):\n"
     "    t = DefaultTable('zz%02d' % k)\n"
     "    t.data = bytes([k]) * (k + 1)\n"
     "    f['zz%02d' % k] = t\n",
     {"hdmx", "zz00", "zz29"},
     true},
    // A character map without a Unicode-platform subtable must not gain one.
    {"NoUnicodePlatformMap",
     "c = f['cmap']\n"
     "c.tables = [t for t in c.tables if t.platformID != 0]\n",
     {"cmap"},
     false,
     0},
    // Unicode-platform names travel as names.
    {"UnicodePlatformNames",
     "n = f['name']\n"
     "for rec in [r for r in n.names if r.platformID == 3 and r.nameID in (1, 2, 4)]:\n"
     "    n.setName(rec.toUnicode(), rec.nameID, 0, 3, 0)\n",
     {"name"},
     false,
     1},
};

void PrintTo(const TDerived& d, std::ostream* os) { *os << d.name; }

class GfsSaveDerived : public GfsSaveBase, public ::testing::WithParamInterface<TDerived> {};

TEST_P(GfsSaveDerived, ReopenedFileSavesLikeTheOriginal) {
  const TDerived& c = GetParam();
  const auto made = dir_ / "made.ttf";
  bool ok = false;
  const std::string out = zelktest::runPython(
      std::string("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n") + c.edit +
          "f.save(sys.argv[2])\n",
      {zelktest::fontPath("quad-tricky.ttf").string(), made.string()}, &ok);
  ASSERT_TRUE(ok) << out;
  const auto direct = roundTrip(dir_, made.string(), [&] {
    if (c.keepHdmx) ZELK3H::METRICS.HDMXSTATE = 3;
  });
  for (const auto& tag : c.present) EXPECT_TRUE(direct.count(tag)) << tag << " missing from the direct save";
  if (c.unicodeNames >= 0 && direct.count("name")) {
    EXPECT_EQ(hasUnicodeNames(direct.at("name")), c.unicodeNames == 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Made, GfsSaveDerived, ::testing::ValuesIn(kDerived),
                         [](const auto& info) { return std::string(info.param.name); });

// An instance file holds the font at one location: the variation tables a whole file carries
// for copying are left out, the others stay.
TEST_F(GfsSaveBase, AnInstanceFileCarriesNoVariationTables) {
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("var-2axes.ttf").string(), 0));
  auto chunkTags = [](const std::filesystem::path& p) {
    const auto bytes = *zelk::readWholeFile(p);
    const TTHMOD::TGHEAD h = TTHMOD::deserialiseGHead(bytes.data(), bytes.size());
    std::set<std::string> tags;
    for (int i = 1; i <= h.NUMCHUNKS; ++i) tags.insert(std::string(h.DIR[i].tag().data(), 4));
    return tags;
  };
  const auto whole = dir_ / "whole.gfs", instance = dir_ / "instance.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(whole.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(instance.string(), 1, 0, true));
  const auto w = chunkTags(whole), i = chunkTags(instance);
  for (const char* t : {"avar", "fvar", "gvar", "MVAR", "STAT"}) {
    EXPECT_TRUE(w.count(t)) << t;
    EXPECT_FALSE(i.count(t)) << t;
  }
  for (const char* t : {"name", "VYKa", "VYKb"}) EXPECT_TRUE(i.count(t)) << t;
}

}  // namespace
