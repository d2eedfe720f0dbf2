// The preview strip: bitmap, waterfall layout, text line with pair kerning (positions against
// HarfBuzz shaping the saved font with its kern table), the single-glyph box, and the parser of
// the strip's text with its character entities.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "fontio/tthmod_savefont.h"
#include "model/cmapex.h"
#include "model/kernst.h"
#include "model/pascal.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_glyphs.h"
#include "render/freetypeint_preview.h"
#include "render_support.h"

namespace {

using FREETYPEINT::TPreview;
using NODESUNIT::TNODES;

std::unique_ptr<TPreview> newPreview(uint16_t w, uint16_t h) {
  auto p = std::make_unique<TPreview>();
  p->requestedWidth = w;
  p->requestedHeight = h;
  EXPECT_TRUE(FREETYPEINT::PV_CREATEBITMAP(*p));
  return p;
}

// Ink of the strip row r rows above the bottom (the strip is the bitmap's bottom rows).
int inkInRow(const TPreview& p, int r) {
  const int row = int(p.bitmap.rows) - 1 - r;
  int sum = 0;
  for (unsigned x = 0; x < p.bitmap.width; ++x) sum += p.bitmap.buffer[size_t(row) * size_t(p.bitmap.pitch) + x];
  return sum;
}

TEST(Strip, BitmapSizes) {
  TPreview p;
  p.requestedWidth = 0;
  p.requestedHeight = 100;
  EXPECT_FALSE(FREETYPEINT::PV_CREATEBITMAP(p));
  p.requestedWidth = 400;
  p.x = 86;
  p.y = 46;
  ASSERT_TRUE(FREETYPEINT::PV_CREATEBITMAP(p));
  EXPECT_EQ(p.bitmap.width, 400u);
  EXPECT_EQ(p.bitmap.rows, 100u);
  EXPECT_GE(p.bitmap.pitch, 400);
  EXPECT_EQ(p.frame, (FREETYPEINT::TPVRECT{86, 46, 486, 146}));
  EXPECT_TRUE(FREETYPEINT::PV_INRECT(FREETYPEINT::PV_PREVIEWRECT(p), 486, 146));
  EXPECT_FALSE(FREETYPEINT::PV_INRECT(FREETYPEINT::PV_PREVIEWRECT(p), 487, 146));
  EXPECT_EQ(FREETYPEINT::PV_LEFTRECT(p), (FREETYPEINT::TPVRECT{85, 45, 96, 56}));
  EXPECT_EQ(FREETYPEINT::PV_RIGHTRECT(p), (FREETYPEINT::TPVRECT{476, 45, 487, 56}));
}

TEST(Strip, WaterfallLayout) {
  auto p = newPreview(400, 100);
  p->unitsPerEm = 1000;
  auto n = NODESUNIT::newNodes();
  // a narrow glyph (100 units) is spaced as if it were 390.625 units wide
  rendertest::addPolygon(*n, {{0, 0}, {100, 0}, {100, 700}, {0, 700}});
  n->AdvanceX = 200;
  p->sizeIndex = 17;
  FREETYPEINT::PV_CREATEPREVIEW(*p, *n);
  EXPECT_EQ(p->rendered, 1);
  EXPECT_EQ(p->pixelSize[17], 48);
  EXPECT_EQ(p->cellWidth[17], 30);  // round(1.6 x 391 x 0.048)
  EXPECT_EQ(p->inkWidth[17], 5);
  EXPECT_GT(p->sizesDrawn, 3);
  // size index out of the ladder is clamped
  p->sizeIndex = 0;
  FREETYPEINT::PV_CREATEPREVIEW(*p, *n);
  EXPECT_EQ(p->sizeIndex, 1);
  p->sizeIndex = 30;
  FREETYPEINT::PV_CREATEPREVIEW(*p, *n);
  EXPECT_EQ(p->sizeIndex, 26);
  // at the top of the ladder only the 160-pixel glyph and smaller ones to its left are drawn
  EXPECT_EQ(p->pixelSize[26], 160);
  EXPECT_GT(p->pixelSize[25], 0);
  // a glyph whose box ends at y = 0 hangs from the row height - 8
  auto below = NODESUNIT::newNodes();
  rendertest::addPolygon(*below, {{0, -300}, {500, -300}, {500, 0}, {0, 0}});
  below->AdvanceX = 600;
  p->sizeIndex = 10;
  FREETYPEINT::PV_CREATEPREVIEW(*p, *below);
  EXPECT_GT(inkInRow(*p, 100 - 9), 0);
  EXPECT_EQ(inkInRow(*p, 100 - 8), 0);
}

// A 170 x 170 box at the screen's pixel ratio: the bitmap's side, and in its pixels the side of
// a square of 0.8 em, its left edge (an advance of one em centred) and the baseline.
struct BoxCase {
  double ratio;
  uint16_t side;
  int ink, left, baseline;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << "ratio " << c.ratio; }

class StripBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(StripBox, SingleGlyphBox) {
  const BoxCase c = GetParam();
  auto p = newPreview(c.side, c.side);
  p->unitsPerEm = 1000;
  p->pixelRatio = c.ratio;
  auto n = NODESUNIT::newNodes();
  rendertest::addPolygon(*n, {{0, 0}, {800, 0}, {800, 800}, {0, 800}});
  n->AdvanceX = 1000;
  FREETYPEINT::PV_DRAWGLYPH(*p, *n);
  // 50 pixels to the em at ratio 1, the baseline 64 rows above the bottom; both times the ratio
  EXPECT_EQ(inkInRow(*p, c.baseline - 1), 0);
  EXPECT_EQ(inkInRow(*p, c.baseline), c.ink * 255);
  EXPECT_EQ(inkInRow(*p, c.baseline + c.ink - 1), c.ink * 255);
  EXPECT_EQ(inkInRow(*p, c.baseline + c.ink), 0);
  int first = -1;
  const size_t row = size_t(p->bitmap.rows) - 1 - size_t(c.baseline);
  for (unsigned x = 0; x < p->bitmap.width && first < 0; ++x)
    if (p->bitmap.buffer[row * size_t(p->bitmap.pitch) + x]) first = int(x);
  EXPECT_EQ(first, c.left);
}

INSTANTIATE_TEST_SUITE_P(Ratios, StripBox,
                         ::testing::Values(BoxCase{1.0, 170, 40, 60, 64}, BoxCase{1.25, 213, 50, 75, 80},
                                           BoxCase{2.0, 340, 80, 120, 128}));

// The strip at a screen's pixel ratio r: a bitmap of r times the window's pixels on each side
// (rounded up), the waterfall's pixel sizes in bitmap pixels (cells as wide as at ratio 1) on a
// baseline r times as high, and a text line at r times the size laid out r times as wide.
class StripRatio : public ::testing::TestWithParam<double> {};

int lowestInkRow(const TPreview& p) {
  for (int r = 0; r < int(p.bitmap.rows); ++r)
    if (inkInRow(p, r) > 0) return r;
  return -1;
}

std::unique_ptr<TPreview> stripAt(double ratio) {
  auto p = newPreview(uint16_t(std::ceil(400 * ratio - 1e-9)), uint16_t(std::ceil(100 * ratio - 1e-9)));
  p->width = 400;  // the window's drawing area
  p->height = 100;
  p->pixelRatio = ratio;
  p->unitsPerEm = 1000;
  return p;
}

TEST_P(StripRatio, WaterfallAndTextLine) {
  const double r = GetParam();
  auto one = stripAt(1.0), p = stripAt(r);
  EXPECT_EQ(p->bitmap.rows, unsigned(std::ceil(100 * r - 1e-9)));
  auto n = NODESUNIT::newNodes();
  rendertest::addPolygon(*n, {{0, 0}, {500, 0}, {500, 700}, {0, 700}});
  n->AdvanceX = 600;
  FREETYPEINT::PV_CREATEPREVIEW(*one, *n);
  FREETYPEINT::PV_CREATEPREVIEW(*p, *n);
  EXPECT_EQ(p->pixelSize[17], 48);
  for (int i = 1; i <= FREETYPEINT::LADDERSIZES; ++i) {
    if (one->pixelSize[size_t(i)] != 0) {
      EXPECT_EQ(p->cellWidth[size_t(i)], one->cellWidth[size_t(i)]) << i;
    }
  }
  EXPECT_GE(p->sizesDrawn, one->sizesDrawn);
  ASSERT_GT(lowestInkRow(*one), 0);
  EXPECT_EQ(lowestInkRow(*p), zelk::pround(lowestInkRow(*one) * r));

  ASSERT_TRUE(rendertest::openShared("LiberationSans-Regular.ttf"));
  for (auto* q : {one.get(), p.get()}) {
    q->unitsPerEm = ZELK3H::METRICS.unitsPerEm;
    q->textSize = uint16_t(zelk::pround(32 * q->pixelRatio));
    FREETYPEINT::PV_PARSEPREVIEW(*q, "HAVE");
    ASSERT_TRUE(FREETYPEINT::PV_CREATEPREVIEWSTRING(*q, 0xFFFF, 0));
  }
  EXPECT_EQ(p->baselineRow, zelk::pround(25 * r));
  EXPECT_EQ(lowestInkRow(*p), p->baselineRow);  // H stands on the baseline
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(p->slotX[size_t(i)], one->slotX[size_t(i)] * r, 1.0) << "slot " << i;
}

INSTANTIATE_TEST_SUITE_P(Ratios, StripRatio, ::testing::Values(1.0, 1.25, 2.0));

// The glyph of a character of the open font.
uint16_t glyphOf(uint32_t code) { return TTHMOD::GETCMAPEX(code); }

std::vector<uint16_t> slots(TPreview& p, const std::string& text) {
  FREETYPEINT::PV_PARSEPREVIEW(p, text);
  return std::vector<uint16_t>(p.slotGlyph.begin() + 1, p.slotGlyph.begin() + 1 + p.slotCount);
}

TEST(StripText, EntitiesAndPlainCharacters) {
  ASSERT_TRUE(rendertest::openShared("LiberationSans-Regular.ttf"));
  TPreview p;
  const uint16_t A = glyphOf('A'), B = glyphOf('B'), C = glyphOf('C'), amp = glyphOf('&');
  struct Case {
    std::string text;
    std::vector<uint16_t> glyphs;
  };
  const Case cases[] = {
      {"A&#66;C", {A, B, C}},
      {"A&#x42;C", {A, B, C}},
      {"A&#X42;C", {A, B, C}},
      {"&amp", {amp, glyphOf('a'), glyphOf('m'), glyphOf('p')}},
      {"&&", {amp, amp}},
      {"&B;", {B}},                            // a glyph name of the font
      {"&glyph5;", {5}},                       // a glyph no character maps to
      {"&uni0042;", {B}},                      // a uni name
      {"&nosuchglyph;", {0}},                  // names nothing
      {"&#xZZ;", {0}},                         // an unreadable number counts as 0
      {"\xC3\xA9", {glyphOf(0xC3), glyphOf(0xA9)}},  // bytes of a multi-byte character
  };
  for (const Case& c : cases) EXPECT_EQ(slots(p, c.text), c.glyphs) << c.text;
  EXPECT_EQ(p.parsed, 1);
  EXPECT_EQ(p.rendered, 0);
  // the slots stop at 100
  EXPECT_EQ(slots(p, std::string(150, 'A')).size(), 100u);
  EXPECT_EQ(slots(p, std::string(99, 'A') + "&#66;&#67;").back(), B);
}

TEST(StripText, CharactersAboveTheBasicPlane) {
  ASSERT_TRUE(rendertest::openShared("NotoSansLycian-Regular.ttf"));
  TPreview p;
  const uint16_t lycian = glyphOf(0x10280);
  ASSERT_NE(lycian, 0);
  EXPECT_EQ(slots(p, "&#x10280;"), std::vector<uint16_t>{lycian});
  EXPECT_EQ(slots(p, "&#66176;"), std::vector<uint16_t>{lycian});
  // older texts store the two halves of the surrogate pair
  EXPECT_EQ(slots(p, "&#xD800;&#xDE80;"), std::vector<uint16_t>{lycian});
  // a lone half is a character of its own
  EXPECT_EQ(slots(p, "&#xD800;A").size(), 2u);
  EXPECT_EQ(FREETYPEINT::PREVIEWTEXTFROMUTF16(u"\u00e9\r\nA\U0001F600\U00010280"), "&#x00E9;A&#x1F600;&#x10280;");
  int32_t length = 0;
  EXPECT_EQ(FREETYPEINT::GETEXTCHARWIDE(length, u"#x10280;rest"), lycian);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(FREETYPEINT::GETEXTCHARWIDE(length, u"#66176;"), 0);  // decimal codes are not read here
  EXPECT_EQ(length, 0);
}

TEST(StripText, EntityReader) {
  struct Case {
    std::string text, result;
    char kind;
    int32_t length;
  };
  const Case cases[] = {
      {"#66;C", "66", '#', 4}, {"#x42;", "42", 'x', 5}, {"name;x", "name", ' ', 5},
      {"amp", "amp", ' ', 0},  {"&x;", "", ' ', 0},     {"ab&c;", "", ' ', 0},
  };
  for (const Case& c : cases) {
    char kind = '?';
    int32_t length = -1;
    EXPECT_EQ(FREETYPEINT::GETEXTCHAR(kind, length, c.text), c.result) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
  }
}

TEST(StripLine, KerningCurrentSlotAndPositions) {
  ASSERT_TRUE(rendertest::openShared("quad-tricky.ttf"));
  auto p = newPreview(600, 100);
  p->unitsPerEm = ZELK3H::METRICS.unitsPerEm;
  ASSERT_EQ(p->unitsPerEm, 1000);
  p->textSize = 32;
  p->kerning = 1;
  // two glyphs of the font with a -50 pair between them
  const uint16_t a = 1, b = 2;
  TTHMOD::KERNCLEAR();
  KERNST::TKERN pair{a, b, -50};
  TTHMOD::KERNINSERT(pair);
  p->slotCount = 4;
  p->slotGlyph[1] = a;
  p->slotGlyph[2] = b;
  p->slotGlyph[3] = a;
  p->slotGlyph[4] = 3;
  const double adv1 = TTHMOD::HMTX[a + 1].advance(), adv2 = TTHMOD::HMTX[b + 1].advance();
  // the edited glyph is drawn from the live outline
  NODESUNIT::NODES = *NODESUNIT::newNodes();
  NODESUNIT::NODES.AdvanceX = int16_t(adv1);
  ASSERT_TRUE(FREETYPEINT::PV_CREATEPREVIEWSTRING(*p, a, 0));
  EXPECT_EQ(p->slotKerning[2], -50);
  EXPECT_EQ(p->slotKerning[3], FREETYPEINT::NOKERN);
  EXPECT_EQ(p->slotX[1], 10);
  EXPECT_EQ(p->slotX[2], zelk::pround(10 + adv1 * 0.032));
  EXPECT_EQ(p->slotX[3], zelk::pround(10 + (adv1 - 50 + adv2) * 0.032));
  EXPECT_EQ(p->currentSlot, 1);
  // a later occurrence followed by the partner wins
  ASSERT_TRUE(FREETYPEINT::PV_CREATEPREVIEWSTRING(*p, a, 3));
  EXPECT_EQ(p->currentSlot, 3);
  TTHMOD::KERNCLEAR();
}

TEST(StripLine, PositionsEqualHarfBuzzWithTheKernTable) {
  ASSERT_TRUE(rendertest::openShared("LiberationSans-Regular.ttf"));
  ASSERT_GT(KERNST::NUMKERNS, 0);
  zelktest::TempDir dir;
  const std::string saved = (dir / "saved.ttf").string(), plain = (dir / "plain.ttf").string();
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, saved, false, false), TTHMOD::TSAVERESULT::WRITTEN);
  // HarfBuzz takes GPOS kerning before the kern table: shape a copy without layout tables
  bool ok = false;
  zelktest::runPython("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                      "for t in ('GPOS', 'GSUB', 'GDEF'):\n    if t in f: del f[t]\nf.save(sys.argv[2])\n",
                      {saved, plain}, &ok);
  ASSERT_TRUE(ok);
  const std::string text = "AVATAR To Yo. LT \"Wa\" F, P.";
  const uint16_t upm = ZELK3H::METRICS.unitsPerEm;
  std::string out;
  ASSERT_EQ(zelktest::runCommand("hb-shape --font-size=" + std::to_string(upm) +
                                     " --output-format=json --no-glyph-names " + zelktest::shellQuote(plain) + " " +
                                     zelktest::shellQuote(text),
                                 &out),
            0);
  std::vector<int> gids, ax, dx;
  const std::regex item(R"re(\{"g":(\d+),"cl":\d+,"dx":(-?\d+),"dy":-?\d+,"ax":(-?\d+))re");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), item); it != std::sregex_iterator(); ++it) {
    gids.push_back(std::stoi((*it)[1]));
    dx.push_back(std::stoi((*it)[2]));
    ax.push_back(std::stoi((*it)[3]));
  }
  ASSERT_EQ(gids.size(), text.size()) << out;
  auto p = newPreview(600, 100);
  p->unitsPerEm = upm;
  p->textSize = upm;  // one pixel per font unit
  p->kerning = 1;
  FREETYPEINT::PV_PARSEPREVIEW(*p, text);
  ASSERT_EQ(p->slotCount, int(text.size()));
  ASSERT_TRUE(FREETYPEINT::PV_CREATEPREVIEWSTRING(*p, 0xFFFF, 0));
  int pen = 0;
  for (size_t i = 0; i < gids.size(); ++i) {
    const size_t s = i + 1;
    EXPECT_EQ(p->slotGlyph[s], gids[i]);
    const int k = p->slotKerning[s] == FREETYPEINT::NOKERN ? 0 : p->slotKerning[s];
    EXPECT_EQ(p->slotX[s] - 10 + k, pen + dx[i]) << "slot " << s;
    pen += ax[i];
  }
  EXPECT_EQ(p->slotX[gids.size() + 1] - 10, pen);
}

}  // namespace
