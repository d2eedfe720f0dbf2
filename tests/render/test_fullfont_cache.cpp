// The full-font cache: the code lists against fontTools' character map, the outline cache,
// glyph names, pair kerning (with class leaders) against HarfBuzz, the coverage bitmap, the
// Unicode block table and the colour-glyph test and SVG documents through the colour seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "colour/colourmod.h"
#include "fontio/tthmod_savefont.h"
#include "model/groups_linked.h"
#include "model/pascal.h"
#include "model/kernst.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "render/freetypeman.h"
#include "render_support.h"

namespace {

using FREETYPEMAN::CFONT;
using FREETYPEMAN::TGLYPHENCODE;

struct CmapOracle {
  std::vector<TGLYPHENCODE> byCode;
  int numGlyphs = 0;
};
// "code glyph" lines of fontTools' best character map, and the glyph count. The editor's character
// map is the same: it takes no control codes from a Macintosh subtable beside a Unicode one.
CmapOracle fontToolsCmap(const std::string& path) {
  bool ok = false;
  const std::string out = zelktest::runPython(
      "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
      "order = f.getGlyphOrder()\nids = {n: i for i, n in enumerate(order)}\nprint(len(order))\n"
      "for c, n in sorted(f.getBestCmap().items()):\n    print(c, ids[n])\n",
      {path}, &ok);
  CmapOracle o;
  EXPECT_TRUE(ok) << out;
  std::istringstream in(out);
  in >> o.numGlyphs;
  uint32_t c = 0, g = 0;
  while (in >> c >> g)
    if (g != 0) o.byCode.push_back({uint16_t(g), c});
  return o;
}

void expectListsMatch(const CmapOracle& o) {
  ASSERT_EQ(CFONT.numGlyphs, o.numGlyphs);
  {
    std::set<std::pair<uint32_t, uint16_t>> want, got;
    for (const auto& e : o.byCode) want.insert({e.code, e.glyph});
    for (const auto& e : CFONT.byCode) got.insert({e.code, e.glyph});
    for (const auto& e : got)
      EXPECT_TRUE(want.count(e)) << "extra code " << std::hex << e.first << " glyph " << std::dec << e.second;
    for (const auto& e : want)
      EXPECT_TRUE(got.count(e)) << "missing code " << std::hex << e.first << " glyph " << std::dec << e.second;
  }
  ASSERT_EQ(CFONT.numCodes, int(o.byCode.size()));
  EXPECT_EQ(CFONT.byCode, o.byCode);
  // byGlyph: sorted by glyph, the codes of one glyph ascending; each record keeps the highest code
  std::vector<TGLYPHENCODE> byGlyph = o.byCode;
  std::stable_sort(byGlyph.begin(), byGlyph.end(), [](auto& a, auto& b) { return a.glyph < b.glyph; });
  EXPECT_EQ(CFONT.byGlyph, byGlyph);
  std::map<uint16_t, uint32_t> highest;
  for (const auto& e : o.byCode) highest[e.glyph] = std::max(highest[e.glyph], e.code);
  std::vector<uint16_t> unmapped;
  for (int g = 0; g < o.numGlyphs; ++g) {
    const auto it = highest.find(uint16_t(g));
    EXPECT_EQ(CFONT.glyphs[size_t(g)].code, it == highest.end() ? 0u : it->second) << g;
    if (it == highest.end()) unmapped.push_back(uint16_t(g));
  }
  EXPECT_EQ(CFONT.unmapped, unmapped);
  EXPECT_GT(CFONT.spaceGlyph, 0);
}

TEST(FullFontCache, CodeListsEqualFontToolsForTheOpenFontAndTheFile) {
  const std::string path = zelktest::fontPath("DejaVuSans.ttf").string();
  // DejaVu's Macintosh subtable maps 8, 9, 13 and 29, which its Unicode subtables leave out
  const CmapOracle o = fontToolsCmap(path);
  ASSERT_GT(o.byCode.size(), 5000u);
  ASSERT_TRUE(rendertest::openFont(path));
  FREETYPEMAN::FTLIB = FREETYPEINT::FTINIT();
  ASSERT_TRUE(FREETYPEMAN::CF_LOAD(""));
  EXPECT_EQ(CFONT.isOpenFont, 1);
  EXPECT_EQ(CFONT.unitsPerEm, 2048);
  expectListsMatch(o);
  ASSERT_TRUE(FREETYPEMAN::CF_LOAD(path));
  EXPECT_EQ(CFONT.isOpenFont, 0);
  ASSERT_NE(CFONT.face, nullptr);
  expectListsMatch(o);
  FREETYPEMAN::CF_RELEASE();
  EXPECT_EQ(CFONT.face, nullptr);  // the file's face goes with the release
  EXPECT_FALSE(FREETYPEMAN::CF_LOAD("/nonexistent/font.ttf"));
}

TEST(FullFontCache, RatiosOfTheOpenFontAreClamped) {
  ASSERT_TRUE(rendertest::openShared("DejaVuSans.ttf"));
  const ZELK3H::TMETRICS saved = ZELK3H::METRICS;
  struct Case {
    uint16_t ascent, descent, upm;
    double ascentRatio, heightRatio;
    bool wide;
  };
  const Case cases[] = {
      {1901, 483, 2048, 1901.0 / 2048, (1901.0 + 483) / 2048, false},
      {0, 483, 2048, 0.8, 483.0 / 2048, false},
      {0, 0, 2048, 0.8, 1.0, false},
      {1901, 483, 64, 1901.0 / 64, (1901.0 + 483) / 64, true},  // glyphs far wider than 3 em
  };
  for (const Case& c : cases) {
    ZELK3H::METRICS.usWinAscent = c.ascent;
    ZELK3H::METRICS.usWinDescent = c.descent;
    ZELK3H::METRICS.unitsPerEm = c.upm;
    ASSERT_TRUE(FREETYPEMAN::CF_LOAD(""));
    EXPECT_DOUBLE_EQ(CFONT.ascentRatio, c.ascentRatio);
    EXPECT_DOUBLE_EQ(CFONT.heightRatio, c.heightRatio);
    if (c.wide) EXPECT_EQ(CFONT.advanceRatio, 3.0);
    else EXPECT_DOUBLE_EQ(CFONT.advanceRatio, TTHMOD::GETMAXGLYPHWIDTH() / double(c.upm));
  }
  ZELK3H::METRICS = saved;
}

TEST(FullFontCache, OutlinesAreCachedPerPixelSize) {
  ASSERT_TRUE(rendertest::openShared("DejaVuSans.ttf"));
  ASSERT_TRUE(FREETYPEMAN::CF_LOAD(""));
  const uint16_t a = FREETYPEMAN::CF_GET_CHAR_INDEX(CFONT.face, 'A');
  ASSERT_NE(a, 0);
  CFONT.pixelSize = 32;
  FT_Outline o1{}, o2{}, o3{};
  ASSERT_TRUE(FREETYPEMAN::CF_LOADGLYPH(CFONT.face, a, o1));
  ASSERT_GT(o1.n_points, 0);
  const FT_Glyph_Metrics m32 = CFONT.glyphs[a].metrics;
  ASSERT_TRUE(FREETYPEMAN::CF_LOADGLYPH(CFONT.face, a, o2));
  EXPECT_EQ(o1.points, o2.points);  // the same cached points, not made again
  // the cached outline equals an uncached one at the same scale
  FT_Outline fresh{};
  ASSERT_TRUE(FREETYPEMAN::TT_LOADGLYPH(a, fresh, 32.0 / 2048));
  ASSERT_EQ(fresh.n_points, o1.n_points);
  for (int i = 0; i < fresh.n_points; ++i) EXPECT_EQ(fresh.points[i].x, o1.points[i].x);
  FT_Outline_Done(FREETYPEMAN::FTLIB, &fresh);
  // metrics scaled to the pixel size: DejaVu Sans 'A' advances 1401 units
  EXPECT_EQ(m32.horiAdvance, zelk::pround(1401 * 64 * 32.0 / 2048));
  CFONT.pixelSize = 64;
  ASSERT_TRUE(FREETYPEMAN::CF_LOADGLYPH(CFONT.face, a, o3));
  EXPECT_EQ(CFONT.glyphs[a].outlineSize, 64);
  EXPECT_NEAR(double(CFONT.glyphs[a].metrics.horiAdvance), 2.0 * double(m32.horiAdvance), 1.0);
  FT_BBox box{};
  FT_Outline_Get_CBox(&o3, &box);
  EXPECT_NEAR(double(box.yMax) / 64, 1493 * 64.0 / 2048, 1.0);  // cap height of A
  FREETYPEMAN::CF_CLEAR_GLYPH(a);
  EXPECT_EQ(CFONT.glyphs[a].outline.n_points, 0);
  // a glyph id beyond the table answers false
  EXPECT_FALSE(FREETYPEMAN::CF_LOADGLYPH(CFONT.face, 70000, o1));
  // the same through a font file: hinted outlines of FreeType itself
  ASSERT_TRUE(FREETYPEMAN::CF_LOAD(zelktest::fontPath("DejaVuSans.ttf").string()));
  CFONT.pixelSize = 32;
  ASSERT_TRUE(FREETYPEMAN::CF_LOADGLYPH(CFONT.face, a, o1));
  EXPECT_EQ(CFONT.glyphs[a].metrics.horiAdvance, CFONT.face->glyph->metrics.horiAdvance);
  EXPECT_EQ(CFONT.glyphs[a].metrics.horiAdvance % 64, 0);  // hinted: whole pixels
  FREETYPEMAN::CF_RELEASE();
}

TEST(FullFontCache, GlyphNames) {
  ASSERT_TRUE(rendertest::openShared("DejaVuSans.ttf"));
  ASSERT_TRUE(FREETYPEMAN::CF_LOAD(""));
  const uint16_t a = FREETYPEMAN::CF_GET_CHAR_INDEX(CFONT.face, 'A');
  EXPECT_EQ(FREETYPEMAN::CF_GETGLYPHNAME(a, 'A'), "A");
  EXPECT_EQ(CFONT.glyphs[a].name, "A");
  ASSERT_FALSE(CFONT.unmapped.empty());
  const uint16_t u = CFONT.unmapped.back();
  const std::string stored = ZELK3H::OTPS().name(u);
  EXPECT_EQ(FREETYPEMAN::CF_GETGLYPHNAME(u, 0), stored.empty() ? "glyph" + std::to_string(u) : stored);
  ASSERT_TRUE(FREETYPEMAN::CF_LOAD(zelktest::fontPath("DejaVuSans.ttf").string()));
  EXPECT_EQ(FREETYPEMAN::CF_GETGLYPHNAME(a, 0), "A");
  FREETYPEMAN::CF_RELEASE();
}

// Pair kerning in font units: one pixel per unit.
double kern(uint16_t l, uint16_t r) { return FREETYPEMAN::CT_GET_KERNING(CFONT.face, l, r); }

TEST(FullFontCache, KerningWithClassLeadersEqualsHarfBuzz) {
  ASSERT_TRUE(rendertest::openShared("LiberationSans-Regular.ttf"));
  ASSERT_GT(KERNST::NUMKERNS, 0);
  zelktest::TempDir dir;
  const std::string saved = (dir / "saved.ttf").string(), plain = (dir / "plain.ttf").string();
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, saved, false, false), TTHMOD::TSAVERESULT::WRITTEN);
  bool ok = false;
  zelktest::runPython("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                      "for t in ('GPOS', 'GSUB', 'GDEF'):\n    if t in f: del f[t]\nf.save(sys.argv[2])\n",
                      {saved, plain}, &ok);
  ASSERT_TRUE(ok);
  // HarfBuzz's kerning of a pair: the first advance of the pair less the glyph's own advance
  auto shape = [&](const std::string& text) -> int {
    std::string out;
    EXPECT_EQ(zelktest::runCommand("hb-shape --font-size=2048 --output-format=json --no-glyph-names " +
                                       zelktest::shellQuote(plain) + " " + zelktest::shellQuote(text),
                                   &out),
              0);
    std::vector<int> ax;
    const std::regex item(R"re("ax":(-?\d+))re");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), item); it != std::sregex_iterator(); ++it)
      ax.push_back(std::stoi((*it)[1]));
    EXPECT_EQ(ax.size(), text.size()) << out;
    int sum = 0;
    for (int a : ax) sum += a;
    return sum;
  };
  ASSERT_TRUE(FREETYPEMAN::CF_LOAD(""));
  CFONT.pixelSize = CFONT.unitsPerEm;
  auto g = [](char c) { return FREETYPEMAN::CF_GET_CHAR_INDEX(CFONT.face, uint8_t(c)); };
  const std::string pairs[] = {"AV", "AT", "LT", "Yo", "To", "P.", "F,", "Wa", "AB"};
  std::map<std::string, double> hb;
  for (const std::string& p : pairs) {
    // HarfBuzz may split a pair's kerning between both glyphs: compare whole advances
    hb[p] = shape(p) - shape(p.substr(0, 1)) - shape(p.substr(1, 1));
    GROUPS::KERNING_TT = false;
    EXPECT_EQ(kern(g(p[0]), g(p[1])), hb[p]) << p;
  }
  EXPECT_LT(hb["AV"], 0);
  EXPECT_EQ(hb["AB"], 0);
  // class leaders: Q joins A's class (leader A), U joins V's (leader V), B leads nothing
  GROUPS::KERNCLASS_TT.fill(0);
  const uint16_t A = g('A'), V = g('V'), Q = g('Q'), U = g('U'), B = g('B'), T = g('T');
  ASSERT_EQ(TTHMOD::KERNPAIR(Q, V), 0);
  ASSERT_EQ(TTHMOD::KERNPAIR(Q, U), 0);
  GROUPS::KERNCLASS_TT[Q] = A;
  GROUPS::KERNCLASS_TT[U] = V;
  GROUPS::KERNING_TT = true;
  EXPECT_EQ(kern(Q, T), hb["AT"]);  // left leader only
  EXPECT_EQ(kern(A, U), hb["AV"]);  // right leader only (A itself leads no class entry)
  EXPECT_EQ(kern(Q, U), hb["AV"]);  // both leaders
  EXPECT_EQ(kern(B, U), 0);         // (B, V) has no value
  // with both leaders set only the pair of leaders counts: (Q, V) would be tried neither way
  GROUPS::KERNCLASS_TT[V] = B;
  EXPECT_EQ(kern(Q, V), 0);
  GROUPS::KERNING_TT = false;
  EXPECT_EQ(kern(Q, U), 0);
  // scaled to the pixel size, not rounded
  CFONT.pixelSize = 16;
  EXPECT_DOUBLE_EQ(kern(A, V), hb["AV"] * 16 / 2048);
  GROUPS::KERNCLASS_TT.fill(0);
  // a font file: FreeType's kern table reading at the face's size
  ASSERT_TRUE(FREETYPEMAN::CF_LOAD(plain));
  CFONT.pixelSize = 2048;
  FT_Outline o{};
  ASSERT_TRUE(FREETYPEMAN::CF_LOADGLYPH(CFONT.face, A, o));  // sets the face's size
  EXPECT_EQ(kern(A, V), hb["AV"]);
  FREETYPEMAN::CF_RELEASE();
}

TEST(FullFontCache, OrderArrayIsStable) {
  FREETYPEMAN::TGLYPHENCODEARRAY list = {{5, 70}, {2, 90}, {5, 10}, {2, 20}, {1, 99}};
  FREETYPEMAN::ORDERARRAY(list, true);
  EXPECT_EQ(list, (FREETYPEMAN::TGLYPHENCODEARRAY{{1, 99}, {2, 90}, {2, 20}, {5, 70}, {5, 10}}));
  FREETYPEMAN::ORDERARRAY(list, false);
  EXPECT_EQ(list, (FREETYPEMAN::TGLYPHENCODEARRAY{{5, 10}, {2, 20}, {5, 70}, {2, 90}, {1, 99}}));
  // 60,000 entries in reverse order sort at once
  FREETYPEMAN::TGLYPHENCODEARRAY big;
  for (uint32_t i = 0; i < 60000; ++i) big.push_back({uint16_t(60000 - i), i});
  FREETYPEMAN::ORDERARRAY(big, true);
  EXPECT_TRUE(std::is_sorted(big.begin(), big.end(), [](auto& a, auto& b) { return a.glyph < b.glyph; }));
}

TEST(FullFontCache, CoverageBitmapPlacesTheOriginFromTheTop) {
  ASSERT_TRUE(rendertest::openShared("DejaVuSans.ttf"));
  ASSERT_TRUE(FREETYPEMAN::CF_LOAD(""));
  FT_Bitmap bm;
  FT_Bitmap_Init(&bm);
  for (int w : {1, 3, 4, 97, 100}) {
    FREETYPEMAN::INITBMPBUFFER(bm, w, 7);
    EXPECT_EQ(int(bm.width), w);
    EXPECT_EQ(int(bm.rows), 7);
    EXPECT_EQ(bm.pitch, (w + 3) / 4 * 4);
    EXPECT_TRUE(std::all_of(bm.buffer, bm.buffer + bm.pitch * 7, [](uint8_t v) { return v == 0; }));
  }
  FREETYPEMAN::INITBMPBUFFER(bm, 200, 100);
  CFONT.pixelSize = 40;
  const uint16_t h = FREETYPEMAN::CF_GET_CHAR_INDEX(CFONT.face, 'H');
  FT_Outline o{};
  ASSERT_TRUE(FREETYPEMAN::CF_LOADGLYPH(CFONT.face, h, o));
  ASSERT_TRUE(FREETYPEMAN::BMPBUFFER_PUTGLYPH(bm, o, 50, 60));
  // ink of H (x 201..1339, y 0..1493 units) lies above row 60 and right of column 50
  int top = 100, bottom = -1, left = 200, right = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (bm.buffer[y * bm.pitch + x] > 128) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  EXPECT_EQ(bottom, 59);
  EXPECT_NEAR(top, 60 - 1493 * 40 / 2048.0, 1.0);
  EXPECT_NEAR(left, 50 + 201 * 40 / 2048.0, 1.5);
  EXPECT_NEAR(right, 50 + 1339 * 40 / 2048.0, 1.5);
  // far outside the bitmap: nothing drawn, nothing written outside
  FREETYPEMAN::CLEARBMPBUFFER(bm);
  ASSERT_TRUE(FREETYPEMAN::BMPBUFFER_PUTGLYPH(bm, o, 50, 40000));
  ASSERT_TRUE(FREETYPEMAN::BMPBUFFER_PUTGLYPH(bm, o, -30000, 60));
  EXPECT_TRUE(std::all_of(bm.buffer, bm.buffer + bm.pitch * 100, [](uint8_t v) { return v == 0; }));
  FREETYPEMAN::DONEBMPBUFFER(bm);
  EXPECT_EQ(bm.buffer, nullptr);
}

TEST(UnicodeBlocks, RowsAndLookups) {
  FREETYPEMAN::POPULATESCRIPTS();
  ASSERT_EQ(FREETYPEMAN::SC.size(), 241u);
  struct Case {
    uint32_t code;
    int32_t row;
  };
  // the last row reaches from U+11000 up and takes every code there that no earlier row holds
  // (Ahom's U+11700, Adlam's U+1E900 to U+1E95F); codes below U+11000 between rows have none
  const Case cases[] = {{0x41, 0},       {0x10FFFF, 239}, {0x1F0A0, 225}, {0x110000, 240},
                        {0xFFFFFFFF, 240}, {0x845, -1},    {0x1AB0, -1},   {0xAAE0, -1},
                        {0x11000, 188},  {0x11700, 240},  {0x1F900, 235}, {0x7F, 0},
                        {0x1E900, 240},  {0x1E95F, 240},  {0x1E8DF, 221}, {0x10FFF, -1}};
  for (const Case& c : cases) EXPECT_EQ(FREETYPEMAN::GETSCRIPTFM(c.code), c.row) << std::hex << c.code;
  EXPECT_FALSE(FREETYPEMAN::INSCRIPT(-1, 0x845));
  EXPECT_FALSE(FREETYPEMAN::INSCRIPT(241, 0x110000));
  EXPECT_TRUE(FREETYPEMAN::INSCRIPT(0, 0x7F));
  EXPECT_FALSE(FREETYPEMAN::INSCRIPT(0, 0x80));
  EXPECT_EQ(FREETYPEMAN::SC[5].name, "Spacing Modifier Letters ");
  EXPECT_EQ(FREETYPEMAN::SC[188].name, "Brahmi");
  EXPECT_EQ(FREETYPEMAN::SC[240].name, "Higher Planes >13 (Unassigned)");
  // rows ascend and do not overlap, but for the last, which lies over every row from U+11000 on
  for (size_t i = 1; i + 1 < FREETYPEMAN::SC.size(); ++i)
    EXPECT_GT(FREETYPEMAN::SC[i].start, FREETYPEMAN::SC[i - 1].end);
  EXPECT_EQ(FREETYPEMAN::SC.back().start, 0x11000u);
  EXPECT_EQ(FREETYPEMAN::SC.back().end, 0xFFFFFFFFu);
  const auto before = FREETYPEMAN::SC;
  FREETYPEMAN::POPULATESCRIPTS();
  EXPECT_EQ(FREETYPEMAN::SC.size(), before.size());
  EXPECT_EQ(FREETYPEMAN::SC.back().name, before.back().name);
}

TEST(FullFontColour, ColourGlyphsThroughTheSeam) {
  const FREETYPEMAN::TCOLOURRENDERHOOKS saved = FREETYPEMAN::COLOURHOOKS();
  FREETYPEMAN::COLOURHOOKS() = {};
  ASSERT_TRUE(rendertest::openShared("colr-v0.ttf"));
  EXPECT_FALSE(FREETYPEMAN::ISCOLOURGLYPH(1));  // no colour subsystem: nothing is a colour glyph
  COLOURMOD::INSTALLCOLOURHOOKS();
  ASSERT_TRUE(rendertest::openShared("colr-v0.ttf"));
  EXPECT_EQ(FREETYPEMAN::COLOURKIND(), ZELK3H::COLOUR_COLR);
  EXPECT_TRUE(FREETYPEMAN::ISCOLOURGLYPH(1));
  EXPECT_FALSE(FREETYPEMAN::ISCOLOURGLYPH(4));  // a layer glyph
  ASSERT_TRUE(FREETYPEMAN::CF_LOAD(""));
  EXPECT_TRUE(CFONT.hasColour);
  EXPECT_GE(CFONT.numPalettes, 1);
  EXPECT_EQ(CFONT.glyphs[1].colourIndex, COLOURMOD::GETCOLOURINDEX(1));
  EXPECT_NE(CFONT.glyphs[1].colourIndex, 0u);
  EXPECT_EQ(CFONT.glyphs[4].colourIndex, 0u);
  // a font without colour kind has no colour glyphs
  ASSERT_TRUE(rendertest::openShared("DejaVuSans.ttf"));
  EXPECT_EQ(FREETYPEMAN::COLOURKIND(), 0);
  EXPECT_FALSE(FREETYPEMAN::ISCOLOURGLYPH(1));
  FREETYPEMAN::COLOURHOOKS() = saved;
}

TEST(FullFontColour, SvgDocumentsAndTheMissingMark) {
  COLOURMOD::INSTALLCOLOURHOOKS();
  ASSERT_TRUE(rendertest::openShared("svg-docs.ttf"));
  ASSERT_EQ(FREETYPEMAN::COLOURKIND(), ZELK3H::COLOUR_SVG);
  EXPECT_TRUE(FREETYPEMAN::ISCOLOURGLYPH(1));
  EXPECT_FALSE(FREETYPEMAN::ISCOLOURGLYPH(0));
  const int w = 120, h = 120;
  std::vector<uint8_t> px(size_t(w * h * 4), 0);
  auto painted = [&] { return std::count_if(px.begin(), px.end(), [](uint8_t v) { return v != 0; }); };
  auto at = [&](int x, int y) { return &px[size_t((y * w + x) * 4)]; };
  EXPECT_TRUE(FREETYPEMAN::FT_RENDER_COLOUR_SVGGLYPH(px.data(), w, h, 1, 20, 90, 64));
  EXPECT_GT(painted(), 100);
  // the document's orange square (#ff8000) in red, green, blue, alpha order
  const uint8_t* orange = at(30, 80);
  EXPECT_EQ(orange[0], 255);
  EXPECT_NEAR(orange[1], 128, 2);
  EXPECT_EQ(orange[2], 0);
  EXPECT_EQ(orange[3], 255);
  // no document: the red square with the white cross, whose corner lies 4 rows above y
  std::fill(px.begin(), px.end(), 0);
  EXPECT_FALSE(FREETYPEMAN::FT_RENDER_COLOUR_SVGGLYPH(px.data(), w, h, 0, 30, 50, 64));
  EXPECT_EQ(at(30, 46)[0], 255);  // i = j = 0: white
  EXPECT_EQ(at(30, 46)[1], 255);
  EXPECT_EQ(at(31, 46)[1], 0);    // red
  EXPECT_EQ(at(31, 46)[3], 255);
  EXPECT_EQ(at(40, 46)[1], 255);  // i + j = 10
  EXPECT_EQ(painted(), 11 * 11 * 2 + (11 + 11 - 1) * 2);
  // within 10 pixels of the right or bottom edge: no mark; half outside on the left: clipped
  std::fill(px.begin(), px.end(), 0);
  EXPECT_FALSE(FREETYPEMAN::FT_RENDER_COLOUR_SVGGLYPH(px.data(), w, h, 0, w - 10, 50, 64));
  EXPECT_FALSE(FREETYPEMAN::FT_RENDER_COLOUR_SVGGLYPH(px.data(), w, h, 0, 30, h - 10, 64));
  EXPECT_EQ(painted(), 0);
  EXPECT_FALSE(FREETYPEMAN::FT_RENDER_COLOUR_SVGGLYPH(px.data(), w, h, 0, -5, 2, 64));
  EXPECT_GT(painted(), 0);
}

}  // namespace
