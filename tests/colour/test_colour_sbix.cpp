// Bitmap strikes: image kinds, strike editing, image loading and bounds, and the sbix reader and
// writer on small tables.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include "colour/coloursbix.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "colour_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace COLOURSBIX;
using colourtest::initProgram;

// Only the eight-byte PNG signature, with no picture behind it. It is enough wherever a record is
// recognised or copied by its bytes but never decoded.
const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// One strike at 20 ppem over three glyphs: a PNG, a 'dupe' of glyph 0, a 'mask'.
std::vector<uint8_t> smallTable() {
  // The header takes 12 bytes (two 16-bit fields, the strike count and one strike offset), so the
  // strike starts at 12.
  zelk::ByteWriter f;
  f.u16be(1);
  f.u16be(1);
  f.u32be(1);
  f.u32be(12);
  const size_t strike = f.size();
  f.u16be(20);
  f.u16be(72);
  // Glyph offsets count from the start of the strike. Three glyphs need four of them, the last
  // marking the end of the data, so the first record follows ppem, dpi and 16 bytes of offsets, at
  // 20.
  const uint32_t base = 4 + 4 * 4;
  // Each record is an 8-byte header (two origins and a tag) plus its data, which gives offsets 20,
  // 36, 46 and 57 and a table of 69 bytes.
  const uint32_t o0 = base, o1 = o0 + 8 + 8, o2 = o1 + 8 + 2, o3 = o2 + 8 + 3;
  for (uint32_t o : {o0, o1, o2, o3}) f.u32be(o);
  EXPECT_EQ(f.size() - strike, base);
  f.u16be(uint16_t(-3));
  f.u16be(5);
  f.append("png ", 4);
  f.append(kPng, 8);
  f.u16be(0);
  f.u16be(0);
  f.append("dupe", 4);
  // The data of a 'dupe' record is the number of the glyph it repeats, here 0.
  f.u16be(0);
  f.u16be(1);
  f.u16be(2);
  f.append("mask", 4);
  f.append("abc", 3);
  return f.buffer();
}

// Case does not matter in an extension, an unknown one counts as kind 1, and a kind out of range
// gives a tag too.
TEST(ColourSbix, ImageKindsFromFileNames) {
  struct Case {
    const char* name;
    uint8_t kind;
  } cases[] = {{"photo.JPEG", 3}, {"a.TIF", 2}, {"x.gif", 1}, {"a.b", 1}, {"pic.tiff", 2}, {"pic.jpg", 3}, {"pic.png", 1}};
  for (const Case& c : cases) EXPECT_EQ(GETTYPEFROMEXT(c.name), c.kind) << c.name;
  EXPECT_EQ(GETTYPE(3), "jpg ");
  EXPECT_EQ(GETTYPE(9), "png");
}

TEST(ColourSbix, StrikesAreAddedInOrderMovedAndDeleted) {
  initProgram();
  COLOURMOD::CLEARCOLOURINFO();
  NUMSTRIKES = 2;
  SBIX_PPEM[1] = 32;
  SBIX_PPEM[2] = 64;
  // The strike arrays count from 1 but a glyph's image list counts from 0, so element 0 belongs to
  // SBIX_PPEM[1].
  SBIXGLYPHS()[5].assign(2, Tsbixglyph{});
  SBIXGLYPHS()[5][0].kind = 1;
  SBIXGLYPHS()[5][1].kind = 3;
  // 48 goes between 32 and 64 and its index, 2, is returned; a size already there gives 0. Glyph 5
  // gets an empty image in the middle, moving its kind 3 to element 2, while a glyph without a
  // list stays without one.
  EXPECT_EQ(SBIX_ADD_STRIKE(10, 48), 2);
  EXPECT_EQ(SBIX_ADD_STRIKE(10, 64), 0);
  ASSERT_EQ(SBIXGLYPHS()[5].size(), 3u);
  EXPECT_EQ(SBIXGLYPHS()[5][1].kind, 0);
  EXPECT_EQ(SBIXGLYPHS()[5][2].kind, 3);
  EXPECT_TRUE(SBIXGLYPHS()[4].empty());
  EXPECT_EQ(SBIX_DPI[2], 72);
  EXPECT_TRUE(SBIX_DELETE_STRIKE(10, 1));
  EXPECT_EQ(NUMSTRIKES, 2u);
  EXPECT_EQ(SBIX_PPEM[1], 48);
  EXPECT_EQ(SBIXGLYPHS()[5][1].kind, 3);
  // Sizes from 100 up cannot meet the 48 and 64 still there, so each call must succeed until the
  // list is full.
  for (uint16_t p = 100; NUMSTRIKES < MAXSTRIKES; ++p) ASSERT_NE(SBIX_ADD_STRIKE(10, p), 0);
  EXPECT_EQ(SBIX_ADD_STRIKE(10, 9999), 0);  // a 257th strike is refused
  COLOURMOD::CLEARCOLOURINFO(2);
  EXPECT_EQ(NUMSTRIKES, MAXSTRIKES);
  EXPECT_TRUE(SBIXGLYPHS()[5].empty());
}

TEST(ColourSbix, DupesAreResolvedAndUnknownRecordsKept) {
  initProgram();
  COLOURMOD::CLEARCOLOURINFO();
  const std::vector<uint8_t> t = smallTable();
  ASSERT_TRUE(READSBIXINFO(t.data(), t.size(), 3, false));
  ASSERT_EQ(SBIXGLYPHS()[1].size(), 1u);
  EXPECT_EQ(SBIXGLYPHS()[1][0].kind, 1);
  // The dupe gets a picture file of its own, holding the bytes of glyph 0's image.
  EXPECT_EQ(zelk::readWholeFile(GETSBIXFILENAME(1, 20, 1)), std::vector<uint8_t>(kPng, kPng + 8));
  EXPECT_EQ(SBIXGLYPHS()[2][0].kind, 0);
  EXPECT_EQ(SBIXGLYPHS()[0][0].tableoriginx, -3);
  EXPECT_TRUE(COLOURMOD::SOURCE.sbixUnknown);

  zelk::ByteWriter f;
  ASSERT_GT(WRITESBIX(f, 3, false), 0u);
  const auto& w = f.buffer();
  // Glyph 0 keeps its origin; the mask record comes back as it was.
  const size_t strike = zelk::getBE32(w.data() + 8);
  // Entries of the offset array follow the strike's 4-byte ppem and dpi, so glyph 0's is at 4 and
  // glyph 2's at 12. Adding 4 to a record's offset skips its two origins and lands on the tag.
  const uint32_t g0 = zelk::getBE32(w.data() + strike + 4), g2 = zelk::getBE32(w.data() + strike + 12);
  EXPECT_EQ(int16_t(zelk::getBE16(w.data() + strike + g0)), -3);
  EXPECT_EQ(zelk::getBE16(w.data() + strike + g0 + 2), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.data() + strike + g2 + 4), 7), "maskabc");
}

TEST(ColourSbix, TablesPointingOutsideThemselvesAreRefused) {
  initProgram();
  const std::vector<uint8_t> t = smallTable();
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {{"strike beyond the end", 8, 500}, {"glyph data beyond the end", 12 + 4 + 12, 900},
               {"record shorter than its header", 12 + 4 + 4, 22}, {"more strikes than offsets", 4, 40}};
  // Every case spoils one 32-bit field of a fresh copy. With 22 as the second glyph offset, for
  // example, glyph 0's record would run from 20 to 22, two bytes where its header needs eight. A
  // refused table must leave no strike data behind.
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = t;
    zelk::putBE32(bad.data() + c.at, c.value);
    EXPECT_FALSE(READSBIXRECORDS(bad.data(), bad.size(), 3)) << c.what;
    EXPECT_FALSE(HASDATA()) << c.what;
  }
  // 60 glyphs need 61 offsets, 248 bytes with ppem and dpi, but the strike has only 57.
  EXPECT_FALSE(READSBIXRECORDS(t.data(), t.size(), 60));  // the offsets of 60 glyphs do not fit
}

TEST(ColourSbix, ImagesLoadFromTheBestStrikeAndGiveBounds) {
  ASSERT_TRUE(colourtest::openFont(zelktest::fontPath("sbix-2strikes.ttf")));
  int16_t x = 0, y = 0;
  FIBITMAP* b = FI_LOAD_SBIX(2, 40, x, y, 0);  // images at 32 and 64: the 64 one, scaled down
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SBIX_LOADED_NAME, "2_64.png");
  // SBIX_LOADED_WIDTH is the width before scaling: an image 64 pixels wide would come out 40 wide.
  EXPECT_EQ(FreeImage_GetWidth(b), unsigned(zelk::pround(40.0 / 64 * SBIX_LOADED_WIDTH)));
  EXPECT_EQ(FreeImage_GetBPP(b), 32u);
  // The caller owns the returned bitmap and must unload it before the pointer is used again.
  FreeImage_Unload(b);
  b = FI_LOAD_SBIX(1, 40, x, y, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SBIX_LOADED_NAME, "1_32.png");
  FreeImage_Unload(b);
  EXPECT_EQ(FI_LOAD_SBIX(0, 40, x, y, 0), nullptr);  // .notdef has no image
  int32_t l = 0, t = 0, r = 0, bo = 0;
  ASSERT_TRUE(FI_GETBOUNDS_SBIX(2, ZELK3H::METRICS.unitsPerEm, l, t, r, bo));
  EXPECT_LT(l, r);
  // The vertical axis points up, so the bottom is the smaller value.
  EXPECT_LT(bo, t);
  NODESUNIT::TRECT box;
  EXPECT_TRUE(TTHMOD::SBIXBOUNDSSEAM(2, ZELK3H::METRICS.unitsPerEm, box));
  EXPECT_EQ(box.Right, r);
}

TEST(ColourSbix, OtherPicturesAreConvertedToPngOrRefused) {
  initProgram();
  COLOURMOD::CLEARCOLOURINFO();
  const std::vector<uint8_t> t = smallTable();
  ASSERT_TRUE(READSBIXINFO(t.data(), t.size(), 3, false));
  // The user put a GIF where glyph 0's PNG was.
  FIBITMAP* gif = FreeImage_Allocate(4, 4, 8);
  // The file keeps the name meant for a PNG, so only its content shows that it has to be
  // converted.
  ASSERT_TRUE(FreeImage_Save(FIF_GIF, gif, GETSBIXFILENAME(0, 20, 1).c_str(), 0));
  FreeImage_Unload(gif);
  zelk::ByteWriter f;
  ASSERT_GT(WRITESBIX(f, 3, false), 0u);
  const auto& w = f.buffer();
  const size_t strike = zelk::getBE32(w.data() + 8);
  const uint32_t g0 = zelk::getBE32(w.data() + strike + 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.data() + strike + g0 + 4), 4), "png ");
  EXPECT_EQ(std::vector<uint8_t>(w.begin() + strike + g0 + 8, w.begin() + strike + g0 + 16),
            std::vector<uint8_t>(kPng, kPng + 8));

  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // writer reads it. One unreadable picture makes the whole write return 0, with a single message.
  std::ofstream(GETSBIXFILENAME(0, 20, 1), std::ios::trunc) << "no picture";
  zelktest::clearMessages();
  zelk::ByteWriter g;
  EXPECT_EQ(WRITESBIX(g, 3, false), 0u);
  EXPECT_EQ(zelktest::quietMessages().size(), 1u);
}

}  // namespace

namespace {

TEST(ColourSbix, EditedImagesAreWrittenWithTheOriginsTheFontHad) {
  zelktest::TempDir dir;
  ASSERT_TRUE(colourtest::openFont(zelktest::fontPath("sbix-2strikes.ttf")));
  FIBITMAP* img = FreeImage_Allocate(5, 7, 32);
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, img, GETSBIXFILENAME(1, 32, 1).c_str(), 0));
  FreeImage_Unload(img);
  ZELK3H::METRICS.COLOURFLAGS |= 0x20;  // a picture of the font's own kind was edited
  const fs::path out = dir / "out.ttf";
  ASSERT_TRUE(colourtest::saveFont(out));
  // Another reader checks the saved font: the edited image must match its file byte for byte, and
  // glyph B, left alone, must keep its origins 4 and -6. The two spaces in the expected output are
  // the one ending the tag 'png ' and the one print puts between values.
  const std::string script = R"PY(
import sys
from fontTools.ttLib import TTFont
s = TTFont(sys.argv[1])['sbix'].strikes
a, b = s[32].glyphs['A'], s[64].glyphs['B']
print(a.imageData == open(sys.argv[2], 'rb').read(), b.graphicType, b.originOffsetX, b.originOffsetY)
)PY";
  EXPECT_EQ(zelktest::runPython(script, {out.string(), GETSBIXFILENAME(1, 32, 1)}), "True png  4 -6\n");
}

}  // namespace
