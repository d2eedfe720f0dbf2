// A side bearing changed at a master of a variable glyph (its origin set elsewhere there, as the
// Glyph metrics dialog and the origin line set it) is held as a move of that master's points and
// advance point: the origin never varies. Renderers that read HVAR (HarfBuzz's own functions,
// fontTools) and those that read gvar's phantom points (FreeType, HarfBuzz through FreeType, the
// fontTools instancer without HVAR) then give the glyph, and the composites taking its metrics,
// one advance and one side bearing at every location.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_glyfwrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "model/nodesunit_record.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "support/master_edit.h"
#include "support/program_init.h"
#include "support/scripted.h"
#include "variation/interpolate.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_install.h"
#include "variation/varimod_model.h"

namespace {

namespace fs = std::filesystem;

const char* const kFont = "fixtures/master-bearing-var.ttf";
constexpr int kO = 3;                          // o
const std::vector<int> kFollowing = {6, 7};    // oacute, odieresis: o lends them its metrics

// (wght, wdth) at the axes' ends, middles and corners.
const std::vector<std::pair<double, double>> kLocations = {
    {100, 100}, {400, 100}, {700, 100}, {100, 112.5}, {400, 112.5}, {700, 112.5}, {100, 125}, {400, 125}, {700, 125}};

// At every spot (user coordinates, one value per fvar axis, colon-separated; or "auto": each
// axis's ends and middles alone, every corner of the axes' ends, halfway along all of them): each
// reader's advance and side bearing of the glyphs (the first, and the composites taking its
// metrics), and the first glyph's points as the fontTools instancer places them.
//   spot <i> <value per axis>
//   <reader> <i> <glyph> <advance> <lsb>     readers: hb-ot, hb-ft (glyphs with a code only),
//                                            tools (instancer with HVAR), gvar (instancer without
//                                            HVAR); lsb 99999 where hmtx does not put the origin
//                                            at x = 0
//   points <i> x y x y ...
const char* const kReadersScript = R"PY(
import itertools, json, subprocess, sys
from fontTools.ttLib import TTFont
from fontTools.misc.roundTools import otRound
from fontTools.varLib import instancer
path, glyphs, spots = sys.argv[1], [int(g) for g in sys.argv[2].split(',')], sys.argv[3]
f = TTFont(path)
axes = [(a.axisTag, a.minValue, a.defaultValue, a.maxValue) for a in f['fvar'].axes]
if spots == 'auto':
    found = [tuple(a[2] for a in axes)]
    for k, (tag, lo, default, hi) in enumerate(axes):
        for v in (lo, (lo + default) / 2, (default + hi) / 2, hi):
            found.append(tuple(v if j == k else a[2] for j, a in enumerate(axes)))
    found += list(itertools.product(*[(a[1], a[3]) for a in axes]))
    found.append(tuple((a[1] + a[3]) / 2 for a in axes))
    spots = list(dict.fromkeys(found))
else:
    spots = [tuple(float(v) for v in s.split(':')) for s in spots.split(',')]
order = f.getGlyphOrder()
chars = {}
for c, n in sorted(f.getBestCmap().items()):
    chars.setdefault(order.index(n), chr(c))
text = ''.join(chars[g] for g in glyphs if g in chars)
for i, spot in enumerate(spots):
    print('spot', i, *spot)
    where = ','.join('%s=%g' % (a[0], v) for a, v in zip(axes, spot))
    for funcs in ('ot', 'ft'):
        # (the fallback shaper: advances as the font functions give them, no kerning)
        out = subprocess.run(['hb-shape', '--output-format=json', '--show-extents', '--no-glyph-names',
                              '--shaper=fallback', '--font-funcs=' + funcs, '--variations=' + where, path, text],
                             capture_output=True, text=True, check=True).stdout
        for g in json.loads(out):
            print('hb-' + funcs, i, g['g'], g['ax'], g['xb'])
    for name, hvar in (('tools', True), ('gvar', False)):
        f = TTFont(path)
        if not hvar and 'HVAR' in f:
            del f['HVAR']
        s = instancer.instantiateVariableFont(f, {a[0]: v for a, v in zip(axes, spot)})
        order = s.getGlyphOrder()
        glyf = s['glyf']
        for g in glyphs:
            adv, lsb = s['hmtx'][order[g]]
            glyph = glyf[order[g]]
            glyph.recalcBounds(glyf)
            print(name, i, g, adv, lsb if glyph.numberOfContours == 0 or glyph.xMin == lsb else 99999)
        if not hvar:
            coords = glyf[order[glyphs[0]]].getCoordinates(glyf)[0]
            print('points', i, *[otRound(v) for p in coords for v in p])
)PY";

struct TRead {
  int advance = 0, lsb = 0;
};

struct TReaders {
  std::map<int, std::vector<double>> spots;  // spot -> its value on each axis
  // spot -> reader -> glyph -> metrics
  std::map<int, std::map<std::string, std::map<int, TRead>>> metrics;
  std::map<int, std::vector<int>> points;  // spot -> the first glyph's x, y, x, y ...
};

// What every reader gives `glyphs` at the spots (see kReadersScript), FreeType itself among them
// ("freetype": the advance and the side bearing of the unscaled glyph).
TReaders readersOf(const fs::path& font, const fs::path& dir, const std::vector<int>& glyphs,
                   const std::string& spots) {
  const fs::path script = dir / "readers.py";
  std::ofstream(script, std::ios::binary) << kReadersScript;
  std::string list, out;
  for (const int g : glyphs) list += (list.empty() ? "" : ",") + std::to_string(g);
  EXPECT_EQ(zelktest::runCommand("/usr/bin/python3 " + zelktest::shellQuote(script.string()) + " " +
                                     zelktest::shellQuote(font.string()) + " " + list + " " +
                                     zelktest::shellQuote(spots),
                                 &out),
            0)
      << out;
  TReaders r;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string reader;
    int i = 0;
    l >> reader >> i;
    if (reader == "points") {
      for (int v = 0; l >> v;) r.points[i].push_back(v);
    } else if (reader == "spot") {
      for (double v = 0; l >> v;) r.spots[i].push_back(v);
    } else {
      int g = 0;
      TRead m;
      l >> g >> m.advance >> m.lsb;
      r.metrics[i][reader][g] = m;
    }
  }
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  EXPECT_EQ(FT_New_Face(lib, font.c_str(), 0, &face), 0);
  for (const auto& [i, values] : r.spots) {
    if (!face) break;
    std::vector<FT_Fixed> coords;
    for (const double v : values) coords.push_back(FT_Fixed(std::lround(v * 65536)));
    EXPECT_EQ(FT_Set_Var_Design_Coordinates(face, FT_UInt(coords.size()), coords.data()), 0);
    for (const int g : glyphs)
      if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
        r.metrics[i]["freetype"][g] = {int(face->glyph->advance.x), int(face->glyph->metrics.horiBearingX)};
  }
  if (face) FT_Done_Face(face);
  if (lib) FT_Done_FreeType(lib);
  return r;
}

TReaders readersOf(const fs::path& font, const fs::path& dir) {
  std::vector<int> glyphs = {kO};
  glyphs.insert(glyphs.end(), kFollowing.begin(), kFollowing.end());
  std::string spots;
  for (const auto& [w, d] : kLocations) {
    std::ostringstream l;
    l << w << ':' << d;
    spots += (spots.empty() ? "" : ",") + l.str();
  }
  return readersOf(font, dir, glyphs, spots);
}

void initProgram() { zelktest::initFontProgram(VARIMOD::INSTALLVARIATIONHOOKS); }

// Glyph g's master whose peak is `peak` (normalised, host order; one value per axis), 1-based; 0
// when it has none.
uint16_t masterAt(int g, const std::vector<int16_t>& peak) {
  const VARIMOD::Tglyphcoordset& r = VARIMOD::GLYPHVAR()[size_t(g)];
  for (uint16_t m = 1; m <= r.MasterCount; ++m) {
    VARIMOD::Ttuples t{};
    VARIMOD::GETTUPLE(uint16_t(g), m - 1, t);
    bool same = true;
    for (size_t a = 0; a < peak.size(); ++a) same = same && VARIMOD::SWAPWORDSN(t[a]) == peak[a];
    if (same) return m;
  }
  return 0;
}

// Glyph g's left side bearing at master m changed by `change` as an edit of that master's outline
// sets it: the origin line moved the other way, the advance line left where it was.
void changeBearingAtMaster(int g, uint16_t m, int change) {
  zelktest::editAtMaster(g, m, [change](NODESUNIT::TNODES& n) { n.OriginX = int16_t(n.OriginX - change); });
}

// The weight of master (peak) at a location given in user units: the fixture's axes are linear
// from their default (wght 100, wdth 100) to their maximum (700, 125).
double scalarAt(const std::vector<int16_t>& peak, const std::pair<double, double>& at) {
  const double n[2] = {(at.first - 100) / 600, (at.second - 100) / 25};
  double s = 1;
  for (size_t a = 0; a < 2; ++a)
    if (peak[a] != 0) s *= n[a];
  return s;
}

bool sanitized(const fs::path& font) {
  std::string out;
  return zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(font.string()) + " " +
                                  zelktest::shellQuote(font.string() + ".ots"),
                              &out) == 0;
}

struct TBearingCase {
  const char* what;
  std::vector<int16_t> peak;  // the master changed (normalised peak, wght then wdth)
  int change;                 // its left side bearing changes by
};

const TBearingCase kBearingCases[] = {
    {"wght 700, lsb 20 -> -5", {16384, 0}, -25},
    {"the corner, lsb made larger", {16384, 16384}, 30},
};

// Each case saved directly and through a glyph data file: at every location every reader gives o
// and the composites taking its metrics one advance and one side bearing, the source's changed by
// the change weighted at that location; o's points are the source's moved by as much; both roads
// write the same font, the change taken back saves what the unedited save writes, and every save
// passes ots-sanitize.
TEST(MasterBearing, AChangeAtAMasterMovesThePointsNotTheOrigin) {
  zelktest::TempDir dir;
  const TReaders source = readersOf(zelktest::fontPath(kFont), dir.path());
  ASSERT_EQ(source.metrics.size(), kLocations.size());
  for (const TBearingCase& k : kBearingCases) {
    std::map<std::string, std::vector<uint8_t>> direct;
    for (const bool glyphData : {false, true}) {
      SCOPED_TRACE(std::string(k.what) + (glyphData ? ", through a glyph data file" : ", directly"));
      initProgram();
      ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(kFont).string(), 0)) << TTHMOD::ETRACK;
      TTHMOD::OUTPUTTYPE = 0;
      const fs::path plain = dir / "plain.ttf", back = dir / "back.ttf";
      const fs::path moved = dir / (glyphData ? "moved-gfs.ttf" : "moved-direct.ttf");
      ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, plain.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
      const uint16_t m = masterAt(kO, k.peak);
      ASSERT_NE(m, 0);
      changeBearingAtMaster(kO, m, k.change);
      if (HasFatalFailure()) return;
      if (glyphData) {
        const fs::path gfs = dir / "font.gfs";
        ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
        initProgram();
        ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
      }
      ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, moved.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
      EXPECT_TRUE(TTHMOD::LASTLENDERSLEFT.empty());
      EXPECT_TRUE(sanitized(moved));
      const TReaders saved = readersOf(moved, dir.path());
      ASSERT_EQ(saved.metrics.size(), kLocations.size());
      for (size_t i = 0; i < kLocations.size(); ++i) {
        SCOPED_TRACE("at wght " + std::to_string(kLocations[i].first) + ", wdth " +
                     std::to_string(kLocations[i].second));
        const double moves = k.change * scalarAt(k.peak, kLocations[i]);
        const auto& was = source.metrics.at(int(i)).at("gvar").at(kO);
        const auto& readers = saved.metrics.at(int(i));
        ASSERT_EQ(readers.size(), 5u);
        for (const auto& [reader, glyphs] : readers) {
          ASSERT_EQ(glyphs.count(kO), 1u) << reader;
          const TRead o = glyphs.at(kO);
          EXPECT_LE(std::abs(o.lsb - (was.lsb + moves)), 1.0) << reader << ": o's lsb " << o.lsb;
          EXPECT_LE(std::abs(o.advance - (was.advance + moves)), 1.0) << reader << ": o's advance " << o.advance;
          for (const int c : kFollowing) {
            ASSERT_EQ(glyphs.count(c), 1u) << reader << ", glyph " << c;
            EXPECT_EQ(glyphs.at(c).advance, o.advance) << reader << ", glyph " << c;
            EXPECT_EQ(glyphs.at(c).lsb, o.lsb) << reader << ", glyph " << c;
          }
        }
        // the points of o: the source's moved by the change at this location, up and down not at all
        const std::vector<int>& p = saved.points.at(int(i));
        const std::vector<int>& q = source.points.at(int(i));
        ASSERT_EQ(p.size(), q.size());
        for (size_t v = 0; v < p.size(); v += 2) {
          EXPECT_LE(std::abs(p[v] - (q[v] + moves)), 1.0) << "o's point " << v / 2 << " x";
          EXPECT_EQ(p[v + 1], q[v + 1]) << "o's point " << v / 2 << " y";
        }
      }
      const auto tables = zelktest::sfntTables(moved);
      if (!glyphData) {
        direct = tables;
      } else {
        for (const char* tag : {"hmtx", "glyf", "HVAR", "hhea"}) {
          ASSERT_EQ(tables.count(tag), direct.count(tag)) << tag;
          if (tables.count(tag)) EXPECT_EQ(tables.at(tag), direct.at(tag)) << tag << " differs between the roads";
        }
        // (the glyphs left alone keep the source's gvar data on the direct road)
        EXPECT_EQ(zelktest::decodedGvar(moved), zelktest::decodedGvar(dir / "moved-direct.ttf")) << "gvar differs between the roads";
      }
      // taken back
      changeBearingAtMaster(kO, m, -k.change);
      if (HasFatalFailure()) return;
      ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, back.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
      EXPECT_TRUE(sanitized(back));
      if (glyphData) continue;  // (the file opened holds the change as it came)
      const auto before = zelktest::sfntTables(plain), after = zelktest::sfntTables(back);
      for (const char* tag : {"hmtx", "glyf", "gvar", "HVAR", "hhea"}) {
        ASSERT_EQ(after.count(tag), before.count(tag)) << tag;
        if (before.count(tag)) EXPECT_EQ(after.at(tag), before.at(tag)) << tag << " after the change taken back";
      }
    }
  }
}

// The composites whose component g lends them its metrics (USE_MY_METRICS), by glyph index.
std::vector<int> borrowersOf(const fs::path& font, int g) {
  std::string out;
  EXPECT_EQ(zelktest::runCommand(
                "/usr/bin/python3 -c " +
                    zelktest::shellQuote("import sys\nfrom fontTools.ttLib import TTFont\n"
                                         "f = TTFont(sys.argv[1])\norder = f.getGlyphOrder()\n"
                                         "lender = order[int(sys.argv[2])]\n"
                                         "for k, n in enumerate(order):\n"
                                         "    c = f['glyf'][n]\n"
                                         "    if c.isComposite() and any(x.glyphName == lender and x.flags & 0x200 "
                                         "for x in c.components):\n"
                                         "        print(k)") +
                    " " + zelktest::shellQuote(font.string()) + " " + std::to_string(g),
                &out),
            0)
      << out;
  std::vector<int> v;
  std::istringstream in(out);
  for (int k = 0; in >> k;) v.push_back(k);
  return v;
}

// Real variable fonts, named by ZELK_MASTER_BEARING_FONTS ("font#glyph index" entries separated by
// ';'): the glyph's side bearing made 25 units smaller at its first master of the first axis alone
// (else its first master) and the font saved. At each axis's ends and middles, every corner and
// halfway along all axes, every reader gives the glyph and each composite following it one advance
// and one side bearing, the composites the glyph's advance; the glyph's points are the source's
// moved by one amount, that by which its side bearing and its advance changed, none at the
// default.
TEST(MasterBearing, RealFontsFromTheEnvironment) {
  const char* list = std::getenv("ZELK_MASTER_BEARING_FONTS");
  if (!list || !*list) GTEST_SKIP() << "ZELK_MASTER_BEARING_FONTS names no fonts";
  zelktest::TempDir dir;
  std::istringstream entries(list);
  for (std::string entry; std::getline(entries, entry, ';');) {
    SCOPED_TRACE(entry);
    const size_t hash = entry.rfind('#');
    ASSERT_NE(hash, std::string::npos);
    const fs::path font = entry.substr(0, hash);
    const int g = std::stoi(entry.substr(hash + 1));
    std::vector<int> glyphs = {g};
    const std::vector<int> lent = borrowersOf(font, g);
    glyphs.insert(glyphs.end(), lent.begin(), lent.end());
    const TReaders source = readersOf(font, dir.path(), glyphs, "auto");
    initProgram();
    ASSERT_TRUE(TTHMOD::LOADFONT(font.string(), 0)) << TTHMOD::ETRACK;
    TTHMOD::OUTPUTTYPE = 0;
    const uint16_t axes = VARIMOD::VAR_NUM_AXIS_RECORDS;
    std::vector<int16_t> peak(axes, 0);
    peak[0] = 16384;
    uint16_t m = masterAt(g, peak);
    if (m == 0) m = 1;
    changeBearingAtMaster(g, m, -25);
    if (HasFatalFailure()) return;
    const fs::path moved = dir / "moved.ttf";
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, moved.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    const std::vector<uint16_t> left = TTHMOD::LASTLENDERSLEFT;
    EXPECT_TRUE(sanitized(moved));
    const TReaders saved = readersOf(moved, dir.path(), glyphs, "auto");
    ASSERT_EQ(saved.spots, source.spots);
    for (const auto& [i, readers] : saved.metrics) {
      std::ostringstream at;
      for (const double v : saved.spots.at(i)) at << v << ' ';
      SCOPED_TRACE("at " + at.str());
      ASSERT_TRUE(readers.count("gvar"));
      const auto& reference = readers.at("gvar");
      for (const auto& [reader, metrics] : readers)
        for (const int c : glyphs) {
          if (metrics.count(c) == 0 && reader.rfind("hb-", 0) == 0) continue;  // (a glyph without a code)
          ASSERT_EQ(metrics.count(c), 1u) << reader << ", glyph " << c;
          EXPECT_LE(std::abs(metrics.at(c).advance - reference.at(c).advance), 1) << reader << ", glyph " << c;
          EXPECT_LE(std::abs(metrics.at(c).lsb - reference.at(c).lsb), 1) << reader << ", glyph " << c;
          const bool follows = c != g && std::find(left.begin(), left.end(), uint16_t(c)) == left.end();
          if (follows) EXPECT_EQ(metrics.at(c).advance, metrics.at(g).advance) << reader << ", glyph " << c;
        }
      const std::vector<int>& p = saved.points.at(i);
      const std::vector<int>& q = source.points.at(i);
      ASSERT_EQ(p.size(), q.size());
      if (p.empty()) continue;
      const int shift = p[0] - q[0];
      for (size_t v = 0; v < p.size(); v += 2) {
        EXPECT_LE(std::abs(p[v] - q[v] - shift), 1) << "point " << v / 2 << " x";
        EXPECT_EQ(p[v + 1], q[v + 1]) << "point " << v / 2 << " y";
      }
      const TRead was = source.metrics.at(i).at("gvar").at(g);
      EXPECT_LE(std::abs(reference.at(g).lsb - was.lsb - shift), 1) << "the side bearing";
      EXPECT_LE(std::abs(reference.at(g).advance - was.advance - shift), 1) << "the advance";
      if (i == 0) EXPECT_EQ(shift, 0) << "at the default";
    }
  }
}

}  // namespace
