// The full-font preview's layouts: sample texts, glyph runs with line breaking and kerning at
// three sizes, the grid's cells and groups at three sizes, fonts with hundreds of codes outside
// every block, thousands of cells in view, and the hit test.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "fontio/tthmod_loadfont.h"
#include "model/kernst.h"
#include "model/pascal.h"
#include "render/freetypeman.h"
#include "render/freetypetext.h"
#include "render_support.h"

namespace {

using FREETYPEMAN::CFONT;
namespace FTT = FREETYPETEXT;

struct Bitmap {
  FT_Bitmap bm;
  Bitmap(int w, int h) {
    FT_Bitmap_Init(&bm);
    FREETYPEMAN::INITBMPBUFFER(bm, w, h);
  }
  ~Bitmap() { FREETYPEMAN::DONEBMPBUFFER(bm); }
  int ink() const {
    int n = 0;
    for (unsigned y = 0; y < bm.rows; ++y)
      for (unsigned x = 0; x < bm.width; ++x) n += bm.buffer[y * unsigned(bm.pitch) + x] > 0;
    return n;
  }
};

void loadOpenFont(const std::string& name) {
  ASSERT_TRUE(rendertest::openShared(name));
  FTT::FTT_INIT();
  ASSERT_TRUE(FREETYPEMAN::CF_LOAD(""));
  FTT::YSCROLL = 0;
}

std::string writeFile(const zelktest::TempDir& dir, const std::string& name, const std::string& bytes) {
  const std::string path = (dir / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(SampleText, LinesParagraphMarksAndByteOrderMark) {
  zelktest::TempDir dir;
  const std::string plain = writeFile(dir, "a.txt", "  One line\ttwo \n\nThird\n\n\nFour\n");
  const std::string bom = writeFile(dir, "b.txt", "\xEF\xBB\xBF  One line\ttwo \n\nThird\n\n\nFour\n");
  const std::u16string want = u" One line\ttwo\r Third\r\r Four";
  EXPECT_EQ(FTT::FTT_LOADSAMPLETEXT(plain), want);
  EXPECT_EQ(FTT::FTT_LOADSAMPLETEXT(bom), want);
  // EF followed by other bytes is no byte-order mark: the bytes stay (as replacement characters)
  const std::string ef = writeFile(dir, "c.txt", "\xEF\x41\x42 x\n");
  EXPECT_EQ(FTT::FTT_LOADSAMPLETEXT(ef).size(), std::u16string(u" \uFFFDAB x").size());
  EXPECT_EQ(FTT::FTT_LOADSAMPLETEXT(writeFile(dir, "d.txt", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x90\xAD\n")), u" été \U0001F42D");
  const std::string missing = (dir / "none.txt").string();
  EXPECT_EQ(FTT::FTT_LOADSAMPLETEXT(missing), std::u16string(u"ERROR: Cannot load file: ") +
                                                  std::u16string(missing.begin(), missing.end()));
}

TEST(SampleText, GlyphArrayEntitiesSurrogatesAndUnmapped) {
  loadOpenFont("DejaVuSans.ttf");
  auto g = [](uint32_t c) { return int32_t(FREETYPEMAN::CF_GET_CHAR_INDEX(CFONT.face, c)); };
  const int32_t A = g('A'), amp = g('&'), hash = g('#'), mouse = g(0x1F42D);
  ASSERT_NE(mouse, 0);
  EXPECT_EQ(FTT::FTT_CREATEGLYPHARRAY(CFONT.face, u"&#x41;\r&#65;", false),
            (FTT::TGLYPHARRAY{A, -1, amp, hash, g('6'), g('5'), g(';')}));
  EXPECT_EQ(FTT::FTT_CREATEGLYPHARRAY(CFONT.face, u"A\U0001F42D", false), (FTT::TGLYPHARRAY{A, mouse}));
  EXPECT_EQ(FTT::FTT_CREATEGLYPHARRAY(CFONT.face, u"A\uE0FFA", false), (FTT::TGLYPHARRAY{A, 0, A}));
  EXPECT_EQ(FTT::FTT_CREATEGLYPHARRAY(CFONT.face, u"A\uE0FFA", true), (FTT::TGLYPHARRAY{A, A}));
  EXPECT_EQ(FTT::FTT_CREATEGLYPHARRAY(CFONT.face, u"a &", false), (FTT::TGLYPHARRAY{g('a'), g(' '), amp}));
  EXPECT_EQ(FTT::FORMATPOINTSIZE(12), "12");
  EXPECT_EQ(FTT::FORMATPOINTSIZE(12.5), "12.5");
  EXPECT_EQ(FTT::FORMATPOINTSIZE(12.25), "12.2");
  EXPECT_EQ(FTT::PARAGRAPHLABEL({9, 11, 0, 0}), "9 ON 11 POINT");
}

// A run of n glyphs laid out from x = 50 with the right limit R: the y it ends at.
double runEndY(FTT::TGLYPHARRAY glyphs, int32_t right, int32_t spacing, bool kerning, FT_Bitmap& bm) {
  FTT::FTTEXTFLAG f;
  f.left = 50;
  f.right = right;
  f.lineExtent = spacing;
  f.kerning = kerning;
  f.relayout = true;
  double x = 50, y = 100;
  FTT::FTT_PUTGLYPHARRAY(bm, CFONT.face, x, y, glyphs, f);
  return y;
}

TEST(ParagraphLayout, LineBreaksAtThreeSizes) {
  loadOpenFont("DejaVuSans.ttf");
  Bitmap b(800, 400);
  const uint16_t H = FREETYPEMAN::CF_GET_CHAR_INDEX(CFONT.face, 'H');
  const int32_t space = CFONT.spaceGlyph;
  for (const double points : {9.0, 12.0, 36.0}) {
    CFONT.pixelSize = int32_t(zelk::pround(96 * points / 72));
    FT_Outline o{};
    ASSERT_TRUE(FREETYPEMAN::CF_LOADGLYPH(CFONT.face, H, o));
    const double adv = double(CFONT.glyphs[H].metrics.horiAdvance) / 64;
    const int n = 7;
    const auto edge = int32_t(zelk::pround(50 + n * adv));
    const FTT::TGLYPHARRAY run(n, H);
    EXPECT_EQ(runEndY(run, edge, 20, false, b.bm), 100) << points << " pt: a line ending exactly at R stays";
    EXPECT_EQ(runEndY(run, edge - 1, 20, false, b.bm), 120) << points << " pt: one pixel less breaks";
    // the line breaks before the glyph that does not fit, once per overflowing glyph count
    EXPECT_EQ(runEndY(FTT::TGLYPHARRAY(3 * n, H), edge, 20, false, b.bm), 140) << points;
    // a space within 60 pixels of R starts the next line and is not drawn there
    FTT::TGLYPHARRAY spaced(n, H);
    spaced.push_back(space);
    spaced.push_back(H);
    EXPECT_EQ(runEndY(spaced, edge + 59, 20, false, b.bm), 120) << points;
    // paragraph marks move down two line spacings each; a leading space is skipped
    EXPECT_EQ(runEndY({H, -1, -1, space, H}, 700, 20, false, b.bm), 180) << points;
  }
  // nothing is drawn for a space at the start of a line
  FREETYPEMAN::CLEARBMPBUFFER(b.bm);
  runEndY({space, space}, 700, 20, false, b.bm);
  EXPECT_EQ(b.ink(), 0);
}

TEST(ParagraphLayout, KerningMovesThePen) {
  loadOpenFont("LiberationSans-Regular.ttf");
  ASSERT_GT(KERNST::NUMKERNS, 0);
  Bitmap b(800, 200);
  const uint16_t A = FREETYPEMAN::CF_GET_CHAR_INDEX(CFONT.face, 'A'), V = FREETYPEMAN::CF_GET_CHAR_INDEX(CFONT.face, 'V');
  CFONT.pixelSize = 64;
  FTT::FTTEXTFLAG f;
  f.left = 10;
  f.right = 790;
  f.lineExtent = 80;
  f.relayout = true;
  FTT::TGLYPHARRAY av{A, V};
  double x0 = 10, y = 100, x1 = 10, y1 = 100;
  FTT::FTT_PUTGLYPHARRAY(b.bm, CFONT.face, x0, y, av, f);
  f.kerning = true;
  FTT::FTT_PUTGLYPHARRAY(b.bm, CFONT.face, x1, y1, av, f);
  EXPECT_DOUBLE_EQ(x1 - x0, FREETYPEMAN::CT_GET_KERNING(CFONT.face, A, V));
  EXPECT_LT(x1, x0);
}

TEST(ParagraphLayout, ParagraphsLabelsAndScrolling) {
  loadOpenFont("DejaVuSans.ttf");
  Bitmap b(600, 300);
  FTT::TGLYPHARRAY glyphs = FTT::FTT_CREATEGLYPHARRAY(
      CFONT.face, std::u16string(400, u'x') + u"\r" + std::u16string(400, u'y'), false);
  FTT::FTT_LOADSINGLEPARADATA(12, 14);
  FTT::FTTEXTFLAG f;
  f.left = 50;
  f.right = 550;
  f.relayout = true;
  ASSERT_TRUE(FTT::FTT_PUTPARAPREVIEW(b.bm, CFONT.face, glyphs, f));
  const int64_t h = std::max<int64_t>(zelk::pround(CFONT.heightRatio * 1.2 * 12) + 3, 8);
  EXPECT_EQ(FTT::paragraphs[0].top, double(zelk::pround(h * 1.7) + 36));
  EXPECT_GT(FTT::YMAX, 300);
  EXPECT_GT(b.ink(), 1000);
  EXPECT_EQ(FTT::PARAGRAPHLABELY(FTT::paragraphs[0]), zelk::pround(FTT::paragraphs[0].top) - h);
  // scrolled: the same layout moved up, without laying out again, also from a new paragraph
  // record (the window makes one for every pass)
  const double top = FTT::paragraphs[0].top;
  const int32_t ymax = FTT::YMAX;
  FREETYPEMAN::CLEARBMPBUFFER(b.bm);
  f.relayout = false;
  FTT::YSCROLL = FTT::YMAX - 100;
  FTT::FTT_LOADSINGLEPARADATA(12, 14);
  FTT::FTT_PUTPARAPREVIEW(b.bm, CFONT.face, glyphs, f);
  EXPECT_EQ(FTT::paragraphs[0].top, top);
  EXPECT_EQ(FTT::YMAX, ymax);
  EXPECT_GT(b.ink(), 100);
  FTT::YSCROLL = 0;
}

// The grid of the open font laid out in a view of w x h at P points.
FTT::FTTEXTFLAG gridFlags(int w, int h, double points, bool gridView) {
  FTT::FTTEXTFLAG f;
  f.left = 50;
  f.right = w - 50;
  f.viewHeight = h;
  f.gridSize = points;
  f.gridView = gridView;
  f.lineExtent = int32_t(zelk::pround(CFONT.heightRatio * points)) + 2;
  f.relayout = true;
  FTT::FTT_LOADSINGLEPARADATA(12, 14);
  return f;
}

TEST(GridLayout, CellsFollowTheFormulasAtThreeSizes) {
  loadOpenFont("DejaVuSans.ttf");
  Bitmap b(700, 500);
  for (const double P : {1.0, 16.0, 40.0}) {
    for (const bool gridView : {false, true}) {
      FTT::FTTEXTFLAG f = gridFlags(700, 500, P, gridView);
      FTT::YSCROLL = 0;
      ASSERT_TRUE(FTT::FTT_PUTGRIDPREVIEW(b.bm, CFONT.face, f));
      int32_t w = int32_t(zelk::pround((CFONT.advanceRatio + 1) * P)) + (gridView ? 20 : 1);
      int32_t h = int32_t(zelk::pround((CFONT.heightRatio + 1) * P)) + (gridView ? 20 : 5);
      if (gridView && w < 50) w = 40;
      if (gridView && h < 50) h = 40;
      EXPECT_EQ(FTT::cellWidth, w) << P;
      EXPECT_EQ(FTT::baselineOffset, zelk::pround(h * CFONT.ascentRatio / CFONT.heightRatio)) << P;
      EXPECT_EQ(FTT::cellHeight, h + (gridView ? 16 : 0)) << P;
      EXPECT_EQ(FTT::columns, std::max(1, 600 / w)) << P;
      EXPECT_EQ(CFONT.pixelSize, zelk::pround(96 * P / 72));
      // the first group: Basic Latin, its first cell at the left margin of the first row
      ASSERT_GE(FTT::blockGroups.size(), 2u);
      const FTT::tscriptpreview& g0 = FTT::blockGroups[0];
      EXPECT_EQ(FTT::GROUPHEADING(g0), "BASIC LATIN");
      EXPECT_EQ(double(g0.top), gridView ? zelk::pround(double(FTT::cellHeight)) + 40
                                         : zelk::pround(1.2 * FTT::cellHeight) + 60);
      ASSERT_GT(FTT::gridCellCount, 0);
      EXPECT_EQ(FTT::gridCells[0].x, 50);
      EXPECT_EQ(FTT::gridCells[0].y, zelk::pround(double(g0.top)) - FTT::baselineOffset);
      EXPECT_EQ(FTT::gridCells[0].glyph, CFONT.byCode[0].glyph);
      if (FTT::gridCellCount > 1 && FTT::columns > 1) {
        EXPECT_EQ(FTT::gridCells[1].x, 50 + FTT::cellWidth);
      }
      // the hit test: inside, on the shared edge (the earlier cell), and outside every cell
      const FTT::TGRIDCELL& c = FTT::gridCells[0];
      EXPECT_EQ(FTT::FTT_GETGRIDGLYPH(c.x + 2, c.y + 2), c.glyph);
      if (FTT::columns > 1) {
        EXPECT_EQ(FTT::FTT_GETGRIDGLYPH(c.x + FTT::cellWidth, c.y + 2), c.glyph);
      }
      EXPECT_EQ(FTT::FTT_GETGRIDGLYPH(10, 2), -1);
      EXPECT_EQ(FTT::blockGroups.back().first, -2);
      EXPECT_EQ(FTT::GROUPHEADING(FTT::blockGroups[FTT::blockGroups.size() - 2]), "UNMAPPED GLYPHS");
    }
  }
  FTT::FTTEXTFLAG f = gridFlags(700, 500, 1, true);
  FTT::FTT_PUTGRIDPREVIEW(b.bm, CFONT.face, f);
  EXPECT_EQ(FTT::cellWidth, 40);
  EXPECT_EQ(FTT::cellHeight, 56);
  // a view narrower than a cell: one cell a row
  f = gridFlags(100, 500, 16, true);
  FTT::FTT_PUTGRIDPREVIEW(b.bm, CFONT.face, f);
  EXPECT_EQ(FTT::columns, 1);
  ASSERT_GT(FTT::gridCellCount, 1);
  EXPECT_EQ(FTT::gridCells[1].x, 50);
  EXPECT_EQ(FTT::gridCells[1].y, FTT::gridCells[0].y + FTT::cellHeight);
}

TEST(GridLayout, EveryGroupIsDrawnWhereverTheViewIs) {
  loadOpenFont("DejaVuSans.ttf");
  const int W = 722, H = 460;
  Bitmap b(W, H);
  FTT::FTTEXTFLAG f = gridFlags(W, H, 16, true);
  ASSERT_TRUE(FTT::FTT_PUTGRIDPREVIEW(b.bm, CFONT.face, f));
  const int32_t maxScroll = std::max(FTT::YMAX - H + 100, 0);
  // every group: the cells of its rows, glyph by glyph in code order, then the unmapped ones
  std::set<int> seen;
  f.relayout = false;
  for (int32_t y = 0; y < maxScroll + H / 2; y += H / 2) {
    FTT::YSCROLL = std::min(y, maxScroll);
    FTT::FTT_PUTGRIDPREVIEW(b.bm, CFONT.face, f);
    for (int i = 0; i < FTT::gridCellCount; ++i) seen.insert(FTT::gridCells[size_t(i)].glyph);
  }
  FTT::YSCROLL = maxScroll;
  FTT::FTT_PUTGRIDPREVIEW(b.bm, CFONT.face, f);
  ASSERT_GT(FTT::gridCellCount, 0) << "the end of the scroll range shows the last cells";
  EXPECT_EQ(FTT::gridCells[size_t(FTT::gridCellCount - 1)].glyph, CFONT.unmapped.back());
  EXPECT_GT(b.ink(), 500);
  size_t mapped = 0;
  for (const auto& e : CFONT.byCode) mapped += seen.count(e.glyph);
  EXPECT_EQ(mapped, CFONT.byCode.size());
  for (uint16_t u : CFONT.unmapped) EXPECT_TRUE(seen.count(u)) << u;
  FTT::YSCROLL = 0;
}

// A font of box glyphs, one a code of `codes` (a Python expression for a list), and two glyphs no
// code reaches (.notdef and "extra"), opened in the full-font cache.
void openFontOfCodes(const zelktest::TempDir& dir, const std::string& codes) {
  const std::string path = (dir / "codes.ttf").string();
  bool ok = false;
  zelktest::runPython(
      "import sys\nfrom fontTools.fontBuilder import FontBuilder\nfrom fontTools.pens.ttGlyphPen import TTGlyphPen\n"
      "codes = " + codes + "\n"
      "names = ['.notdef'] + ['g%d' % i for i in range(len(codes))] + ['extra']\n"
      "fb = FontBuilder(1000, isTTF=True)\nfb.setupGlyphOrder(names)\n"
      "fb.setupCharacterMap({c: 'g%d' % i for i, c in enumerate(codes)})\n"
      "def box():\n    p = TTGlyphPen(None)\n    p.moveTo((50, 0)); p.lineTo((450, 0)); p.lineTo((450, 700)); p.lineTo((50, 700)); p.closePath()\n"
      "    return p.glyph()\n"
      "fb.setupGlyf({n: box() for n in names})\nfb.setupHorizontalMetrics({n: (500, 50) for n in names})\n"
      "fb.setupHorizontalHeader(ascent=800, descent=-200)\nfb.setupNameTable({'familyName': 'Codes', 'styleName': 'Regular'})\n"
      "fb.setupOS2(usWinAscent=800, usWinDescent=200)\nfb.setupPost()\nfb.save(sys.argv[1])\n",
      {path}, &ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(rendertest::openFont(path));
  FTT::FTT_INIT();
  ASSERT_TRUE(FREETYPEMAN::CF_LOAD(""));
}

// The code groups of the last layout: heading and number of glyphs, in order (without the
// unmapped group and the end marker).
std::vector<std::pair<std::string, int32_t>> codeGroups() {
  std::vector<std::pair<std::string, int32_t>> out;
  for (const FTT::tscriptpreview& g : FTT::blockGroups)
    if (g.first >= 0) out.emplace_back(FTT::GROUPHEADING(g), g.count);
  return out;
}

// Codes from U+11000 on that no block names fall into the last block, one group however many
// (Adlam's 88 codes of Noto Sans Adlam); codes below U+11000 that no block holds each open a
// group of their own under "UNKNOWN".
TEST(GridLayout, CodesNoBlockNamesAreGrouped) {
  using Groups = std::vector<std::pair<std::string, int32_t>>;
  const std::string higher = "HIGHER PLANES >13 (UNASSIGNED)";
  const struct {
    const char* name;
    const char* codes;
    Groups groups;
  } cases[] = {
      {"Adlam's codes of Noto Sans Adlam",
       "list(range(0x1E900, 0x1E94C)) + list(range(0x1E950, 0x1E95A)) + [0x1E95E, 0x1E95F]", {{higher, 88}}},
      {"Latin, then Adlam", "[0x41, 0x42] + list(range(0x1E900, 0x1E910))", {{"BASIC LATIN", 2}, {higher, 16}}},
      // the last block holds every code from U+11000 on, so a group of it goes on over the codes
      // of named blocks after it
      {"a named block of plane 1, then codes no block names and a named block after them",
       "[0x1E800, 0x1E801, 0x1E900, 0x1EE00]", {{"MENDE KIKAKUI", 2}, {higher, 2}}},
      {"codes below U+11000 in no block", "[0x0840, 0x0841, 0x1AB0]", {{"UNKNOWN", 1}, {"UNKNOWN", 1}, {"UNKNOWN", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zelktest::TempDir dir;
    openFontOfCodes(dir, c.codes);
    if (HasFatalFailure()) return;
    Bitmap b(1200, 900);
    FTT::FTTEXTFLAG f = gridFlags(1200, 900, 12, true);
    FTT::YSCROLL = 0;
    ASSERT_TRUE(FTT::FTT_PUTGRIDPREVIEW(b.bm, CFONT.face, f));
    EXPECT_EQ(codeGroups(), c.groups);
  }
}

TEST(GridLayout, ThousandsOfCellsAndHundredsOfGroups) {
  // 576 codes below U+11000 outside every block of the table: each opens a group of its own; the 24
  // of Ahom after them fall into the last block together
  zelktest::TempDir dir;
  openFontOfCodes(dir,
                  "(list(range(0x0840, 0x0900)) + list(range(0x1AB0, 0x1B00)) + list(range(0x1C80, 0x1CD0))"
                  " + list(range(0xAAE0, 0xABC0)) + list(range(0x11700, 0x11740)))[:600]");
  if (HasFatalFailure()) return;
  ASSERT_EQ(CFONT.numCodes, 600);
  Bitmap b(1200, 900);
  FTT::FTTEXTFLAG f = gridFlags(1200, 900, 12, true);
  FTT::YSCROLL = 0;
  ASSERT_TRUE(FTT::FTT_PUTGRIDPREVIEW(b.bm, CFONT.face, f));
  // 576 groups of one glyph, Ahom's group, the unmapped group (.notdef and "extra") and the end marker
  ASSERT_EQ(FTT::blockGroups.size(), 579u);
  for (size_t i = 0; i < 576; ++i) {
    EXPECT_EQ(FTT::blockGroups[i].count, 1);
    EXPECT_EQ(FTT::GROUPHEADING(FTT::blockGroups[i]), "UNKNOWN") << i;
  }
  EXPECT_EQ(FTT::blockGroups[576].count, 24);
  EXPECT_EQ(FTT::GROUPHEADING(FTT::blockGroups[576]), "HIGHER PLANES >13 (UNASSIGNED)");
  // the last group is reachable: scrolled to the end it is drawn
  f.relayout = false;
  FTT::YSCROLL = std::max(FTT::YMAX - 900 + 100, 0);
  FTT::FTT_PUTGRIDPREVIEW(b.bm, CFONT.face, f);
  ASSERT_GT(FTT::gridCellCount, 0);
  EXPECT_EQ(FTT::gridCells[size_t(FTT::gridCellCount - 1)].glyph, CFONT.unmapped.back());
  FTT::YSCROLL = 0;

  // thousands of cells in one view: every one is recorded for the hit test
  loadOpenFont("DejaVuSans.ttf");
  Bitmap big(2400, 2400);
  f = gridFlags(2400, 2400, 2, false);
  FTT::FTT_PUTGRIDPREVIEW(big.bm, CFONT.face, f);
  ASSERT_GE(FTT::gridCellCount, 2000);
  const FTT::TGRIDCELL last = FTT::gridCells[size_t(FTT::gridCellCount - 1)];
  EXPECT_EQ(FTT::FTT_GETGRIDGLYPH(last.x + FTT::cellWidth / 2, last.y + FTT::cellHeight / 2), last.glyph);
}

}  // namespace
