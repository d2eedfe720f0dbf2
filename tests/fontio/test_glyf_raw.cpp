// Simple glyphs are kept as their glyf bytes until they are stored back: the reader checks them as
// it always did, opening decodes them to the outline the decoded form gives without touching the
// stored bytes, their digest is that of the decoded form, and saving copies them unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "fontio/tthmod_glyfread.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "fontio/tthmod_workbytes.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"
#include "support/glyph_entries.h"
#include "support/program_init.h"
#include "test_load_util.h"

namespace {

using loadtest::FontBytes;

// One simple glyph as the file has it, and what reading it gives.
struct GlyphCase {
  const char* what;
  std::vector<uint16_t> ends;   // end points as in the file
  std::vector<uint8_t> instr;   // instructions
  std::vector<uint8_t> body;    // flags and coordinates as in the file
  size_t pad = 0;               // bytes after them inside the glyph's loca range
  std::vector<uint16_t> kept;   // end points once contours without points are dropped
  std::vector<std::array<int32_t, 3>> points;  // x, y and flag byte of every point, as read
};

const std::vector<GlyphCase>& goodGlyphs() {
  static const std::vector<GlyphCase> list = {
      {"flag repeats, short, long and same coordinates",
       {5},
       {},
       {0x25, 0x2A, 2, 0x11, 0x17,          // flags: the second one repeated twice
        0x01, 0x2C, 5, 6, 7, 20,            // x: +300 (word), -5 -6 -7 (short), same, +20
        10, 0xFC, 0x18, 30},                // y: +10, same x3, -1000 (word), -30
       3,
       {5},
       {{300, 10, 0x25}, {295, 10, 0x2A}, {289, 10, 0x2A}, {282, 10, 0x2A}, {282, -990, 0x11}, {302, -1020, 0x17}}},
      {"overlap flag and instructions",
       {2},
       {0xB0, 0x05, 0x00},
       {0x77, 0x37, 0x22, 10, 20, 5, 15, 25},
       0,
       {2},
       {{10, 15, 0x77}, {30, 40, 0x37}, {25, 40, 0x22}}},
      {"contours without points are dropped",
       {2, 2, 2, 5},
       {},
       {0x3B, 5, 1, 2, 3, 4, 5, 6},
       1,
       {2, 5},
       {{1, 0, 0x3B}, {3, 0, 0x3B}, {6, 0, 0x3B}, {10, 0, 0x3B}, {15, 0, 0x3B}, {21, 0, 0x3B}}},
      {"sums wrap in 16 bits",
       {1},
       {},
       {0x29, 1, 0x75, 0x30, 0x75, 0x30},
       2,
       {1},
       {{30000, 0, 0x29}, {-5536, 0, 0x29}}},
  };
  return list;
}

constexpr uint16_t FIRST = 1;       // glyph of the first case
constexpr uint16_t COMPOSITE = 6;   // a composite of the first case's glyph
constexpr uint16_t TOOLARGE = 7;    // more points than an outline holds: read as empty
constexpr uint16_t SPARE = 10;      // an empty glyph the tests may use

void putBox(std::vector<uint8_t>& g, const std::vector<std::array<int32_t, 3>>& pts) {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    x0 = i ? std::min(x0, pts[i][0]) : pts[i][0];
    x1 = i ? std::max(x1, pts[i][0]) : pts[i][0];
    y0 = i ? std::min(y0, pts[i][1]) : pts[i][1];
    y1 = i ? std::max(y1, pts[i][1]) : pts[i][1];
  }
  for (int32_t v : {x0, y0, x1, y1}) {
    g.push_back(uint8_t(uint16_t(v) >> 8));
    g.push_back(uint8_t(v));
  }
}

// The glyf data of a simple glyph: header, the given end points, instructions, then body.
std::vector<uint8_t> simpleGlyph(const GlyphCase& c, const std::vector<uint16_t>& ends) {
  zelk::ByteWriter w;
  w.u16be(uint16_t(ends.size()));
  std::vector<uint8_t> box;
  putBox(box, c.points);
  w.append(box);
  for (uint16_t e : ends) w.u16be(e);
  w.u16be(uint16_t(c.instr.size()));
  w.append(c.instr);
  w.append(c.body);
  return std::move(w.buffer());
}

// The type 1 entry the decoded form of the case is.
std::vector<uint8_t> decodedEntry(const GlyphCase& c) {
  zelk::ByteWriter w;
  w.u8(TTHMOD::ENTRY_TRUETYPE);
  w.append(c.instr);
  uint32_t first = 0;
  for (uint16_t e : c.kept) {
    w.u16le(uint16_t(e + 1 - first));
    for (uint32_t i = first; i <= e; ++i) w.u8(uint8_t(c.points[i][2]));
    first = e + 1u;
  }
  for (const auto& p : c.points) {
    w.u32le(uint32_t(p[0]));
    w.u32le(uint32_t(p[1]));
  }
  return std::move(w.buffer());
}

// quad-tricky.ttf with its glyf and loca replaced: glyph g's data is glyphs[g] (none when absent).
FontBytes fontWith(const std::vector<std::vector<uint8_t>>& glyphs) {
  const FontBytes src("quad-tricky.ttf");
  const uint16_t count = src.u16(src.table("maxp").offset + 4);
  zelk::ByteWriter glyf, loca;
  for (uint16_t g = 0; g < count; ++g) {
    loca.u32be(uint32_t(glyf.size()));
    if (g < glyphs.size()) glyf.append(glyphs[g]);
  }
  loca.u32be(uint32_t(glyf.size()));
  const uint16_t n = src.u16(4);
  zelk::ByteWriter out;
  out.append(src.bytes.data(), 12);
  std::vector<std::vector<uint8_t>> data;
  for (uint16_t i = 0; i < n; ++i) {
    const size_t rec = 12 + 16 * size_t(i);
    const std::string tag(reinterpret_cast<const char*>(src.bytes.data() + rec), 4);
    const loadtest::Table& t = src.table(tag);
    std::vector<uint8_t> d(src.bytes.begin() + t.offset, src.bytes.begin() + t.offset + t.length);
    if (tag == "glyf") d = glyf.buffer();
    if (tag == "loca") d = loca.buffer();
    if (tag == "head") zelk::putBE16(d.data() + 50, 1);
    data.push_back(std::move(d));
  }
  uint32_t at = 12 + 16u * n;
  for (uint16_t i = 0; i < n; ++i) {
    out.append(src.bytes.data() + 12 + 16 * size_t(i), 8);
    out.u32be(at);
    out.u32be(uint32_t(data[i].size()));
    at += uint32_t((data[i].size() + 3) & ~size_t(3));
  }
  for (const auto& d : data) {
    out.append(d);
    out.pad(4);
  }
  return FontBytes(out.buffer());
}

FontBytes goodFont() {
  std::vector<std::vector<uint8_t>> glyphs(SPARE + 1);
  for (size_t k = 0; k < goodGlyphs().size(); ++k) {
    const GlyphCase& c = goodGlyphs()[k];
    glyphs[FIRST + k] = simpleGlyph(c, c.ends);
    glyphs[FIRST + k].resize(glyphs[FIRST + k].size() + c.pad, 0);
  }
  // a composite of the first case moved by (100, -50)
  glyphs[COMPOSITE] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x03, 0x00, FIRST, 0x00, 0x64, 0xFF, 0xCE};
  zelk::ByteWriter big;
  big.u16be(1);
  big.zeros(8);
  big.u16be(16000);  // 16,001 points
  big.u16be(0);
  glyphs[TOOLARGE] = big.buffer();
  return fontWith(glyphs);
}

// The bytes of glyph g in a saved font, from its loca range.
std::vector<uint8_t> savedGlyph(const FontBytes& f, uint32_t g) {
  const uint32_t a = f.glyphOffset(g), b = f.glyphOffset(g + 1);
  return std::vector<uint8_t>(f.bytes.begin() + a, f.bytes.begin() + b);
}

class GlyfRaw : public ::testing::Test {
 protected:
  void SetUp() override {
    zelktest::initFontProgram();
    loadtest::initReferenceData();
    source_ = goodFont().write(dir_, "raw.ttf");
    ASSERT_TRUE(TTHMOD::LOADFONT(source_.string(), 0)) << "stage " << TTHMOD::ETRACK;
  }
  std::filesystem::path save(const std::string& name) {
    const auto out = dir_ / name;
    TTHMOD::OUTPUTTYPE = 0;
    EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN)
        << "stage " << TTHMOD::ETRACK;
    return out;
  }
  zelktest::TempDir dir_;
  std::filesystem::path source_;
};

TEST_F(GlyfRaw, SimpleGlyphsAreStoredAsTheirGlyfBytes) {
  for (size_t k = 0; k < goodGlyphs().size(); ++k) {
    const GlyphCase& c = goodGlyphs()[k];
    const int g = FIRST + int(k);
    std::vector<uint8_t> want = {TTHMOD::ENTRY_RAW};
    want.insert(want.end(), c.instr.begin(), c.instr.end());
    for (uint16_t e : c.kept) {
      want.push_back(uint8_t(e >> 8));
      want.push_back(uint8_t(e));
    }
    want.insert(want.end(), c.body.begin(), c.body.end());
    EXPECT_EQ(zelktest::entryBytes(g), want) << c.what;
    // the record is the one the decoded form had
    const TTHMOD::TGLYPHDATA& rec = TTHMOD::GLYPHDATA[g];
    EXPECT_EQ(rec.numberOfContours(), int16_t(c.kept.size())) << c.what;
    EXPECT_EQ(rec.points(), c.points.size()) << c.what;
    EXPECT_EQ(rec.instructionLength(), c.instr.size()) << c.what;
    EXPECT_EQ(rec.storeLength(), decodedEntry(c).size()) << c.what;
    EXPECT_EQ(rec.decodedMark(), -1) << c.what;
    std::vector<uint8_t> decoded;
    const auto e = zelktest::entryBytes(g);
    ASSERT_TRUE(TTHMOD::RAWTODECODED(e.data(), e.size(), rec, decoded)) << c.what;
    EXPECT_EQ(decoded, decodedEntry(c)) << c.what;
  }
  EXPECT_EQ(zelktest::entryBytes(COMPOSITE)[0], TTHMOD::ENTRY_TRUETYPE);
  EXPECT_TRUE(zelktest::entryBytes(TOOLARGE).empty());
  EXPECT_EQ(TTHMOD::GLYPHDATA[TOOLARGE].numberOfContours(), 0);
}

TEST_F(GlyfRaw, OpeningDecodesWithoutChangingTheStore) {
  auto n = NODESUNIT::newNodes(), want = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  for (size_t k = 0; k < goodGlyphs().size(); ++k) {
    const GlyphCase& c = goodGlyphs()[k];
    const int g = FIRST + int(k);
    const auto stored = zelktest::entryBytes(g);
    const auto record = TTHMOD::GLYPHDATA[g].raw;
    // the same glyph in decoded form, in a spare slot
    TTHMOD::GLYPHDATA[SPARE] = TTHMOD::GLYPHDATA[g];
    TTHMOD::HMTXW()[SPARE + 1] = TTHMOD::HMTXW()[g + 1];
    zelktest::putEntry(SPARE, decodedEntry(c));
    TTHMOD::OPENGLYPH(*want, temp, SPARE, false);
    TTHMOD::OPENGLYPH(*n, temp, g, false);
    EXPECT_GT(n->NumPoints, 0) << c.what;
    EXPECT_TRUE(*n == *want) << c.what;
    EXPECT_TRUE(TTHMOD::GLYPHCOMPONENTS(g).empty()) << c.what;
    EXPECT_EQ(zelktest::entryBytes(g), stored) << c.what;
    EXPECT_EQ(TTHMOD::GLYPHDATA[g].raw, record) << c.what;
    // digests: the raw entry counts as the decoded one
    EXPECT_EQ(TTHMOD::ENTRYDIGEST(uint16_t(g + 1)), TTHMOD::ENTRYDIGEST(SPARE + 1)) << c.what;
    EXPECT_EQ(TTHMOD::ENTRYDIGEST(SPARE + 1), UNISTORE::STORE().entryDigest(SPARE + 1)) << c.what;
    EXPECT_NE(TTHMOD::ENTRYDIGEST(uint16_t(g + 1)), UNISTORE::STORE().entryDigest(uint16_t(g + 1))) << c.what;
    // stored back unchanged, it reopens as the same outline
    TTHMOD::CLOSEGLYPH(*n, uint16_t(g));
    EXPECT_EQ(zelktest::entryBytes(g)[0], TTHMOD::ENTRY_TRUETYPE) << c.what;
    TTHMOD::OPENGLYPH(*n, temp, g, false);
    EXPECT_TRUE(*n == *want) << c.what;
  }
}

TEST_F(GlyfRaw, SavingCopiesTheGlyfBytes) {
  const FontBytes out(*zelk::readWholeFile(save("unedited.ttf")));
  for (size_t k = 0; k < goodGlyphs().size(); ++k) {
    const GlyphCase& c = goodGlyphs()[k];
    std::vector<uint8_t> want = simpleGlyph(c, c.kept);
    want.resize((want.size() + 3) & ~size_t(3), 0);
    EXPECT_EQ(savedGlyph(out, FIRST + uint32_t(k)), want) << c.what;
  }
  const std::vector<uint8_t> comp = savedGlyph(out, COMPOSITE);
  ASSERT_GE(comp.size(), 18u);
  EXPECT_EQ(std::vector<uint8_t>(comp.begin() + 10, comp.begin() + 18),
            (std::vector<uint8_t>{0x00, 0x03, 0x00, FIRST, 0x00, 0x64, 0xFF, 0xCE}));
}

TEST_F(GlyfRaw, EditingOneGlyphChangesOnlyThatGlyph) {
  const FontBytes before(*zelk::readWholeFile(save("unedited.ttf")));
  const int edited = FIRST + 1;
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*n, temp, edited, false);
  for (int i = 1; i <= n->NumPoints; ++i) {
    n->Points[i].x += 7;
    n->QControl[i].x += 7;
  }
  n->Changed = 1;
  TTHMOD::CLOSEGLYPH(*n, uint16_t(edited));
  const FontBytes after(*zelk::readWholeFile(save("edited.ttf")));
  const uint16_t count = before.u16(before.table("maxp").offset + 4);
  for (uint32_t g = 0; g < count; ++g) {
    if (g == uint32_t(edited)) EXPECT_NE(savedGlyph(after, g), savedGlyph(before, g));
    else EXPECT_EQ(savedGlyph(after, g), savedGlyph(before, g)) << "glyph " << g;
  }
}

// A glyph whose flags or coordinates run past its loca range is kept empty and named after
// opening; the font opens.
TEST(GlyfRawMalformed, NamedAndKeptEmpty) {
  zelktest::initFontProgram();
  loadtest::initReferenceData();
  struct Case {
    const char* what;
    std::vector<uint16_t> ends;
    std::vector<uint8_t> body;
  };
  const Case cases[] = {
      {"a flag repeat past the last point", {2}, {0x39, 5, 1, 2, 3}},
      {"coordinates past the glyph's range", {2}, {0x33, 0x33, 0x33, 1, 2}},
      {"flags past the glyph's range", {4}, {0x01}},
  };
  zelktest::TempDir dir;
  for (const Case& c : cases) {
    GlyphCase g{c.what, c.ends, {}, c.body, 0, c.ends, {}};
    std::vector<std::vector<uint8_t>> glyphs(3);
    glyphs[1] = simpleGlyph(g, g.ends);
    ASSERT_TRUE(TTHMOD::LOADFONT(fontWith(glyphs).write(dir, "bad.ttf").string(), 0)) << c.what;
    ASSERT_EQ(TTHMOD::GLYFDAMAGE.size(), 1u) << c.what;
    EXPECT_EQ(TTHMOD::GLYFDAMAGE[0].glyph, 1) << c.what;
    EXPECT_EQ(TTHMOD::GLYFDAMAGE[0].what, "the flags or coordinates of its " + std::to_string(c.ends.back() + 1) +
                                              " points run past the end of its data")
        << c.what;
    EXPECT_EQ(TTHMOD::GLYPHDATA[1].numberOfContours(), 0) << c.what;
    EXPECT_TRUE(zelktest::entryBytes(1).empty()) << c.what;
  }
}

// Once read, the work copy's glyf bytes go back to the system, unless another table shares them:
// that table is then still saved whole.
TEST(GlyfRelease, TheWorkCopyKeepsGlyfOnlyWhenAnotherTableSharesIt) {
  zelktest::initFontProgram();
  loadtest::initReferenceData();
  zelktest::TempDir dir;
  for (const bool shared : {false, true}) {
    FontBytes f("DejaVuSans.ttf");
    const loadtest::Table glyf = f.table("glyf");
    ASSERT_GT(glyf.length, 3u * 4096);
    if (shared) {  // FFTM, a table the save copies as it is, names the glyf bytes
      f.put32(f.table("FFTM").record + 8, glyf.offset);
      f.put32(f.table("FFTM").record + 12, glyf.length);
    }
    ASSERT_TRUE(TTHMOD::LOADFONT(f.write(dir, "f.ttf").string(), 0)) << "stage " << TTHMOD::ETRACK;
    const std::span<const uint8_t> work = TTHMOD::WORKBYTES();
    ASSERT_EQ(work.size(), f.bytes.size());
    // a whole page inside glyf
    const size_t page = (glyf.offset + 4095) / 4096 * 4096 + 4096;
    const bool kept = std::equal(work.begin() + long(page), work.begin() + long(page) + 4096, f.bytes.begin() + long(page));
    const bool zero = std::all_of(work.begin() + long(page), work.begin() + long(page) + 4096, [](uint8_t b) { return b == 0; });
    EXPECT_EQ(kept, shared);
    EXPECT_EQ(zero, !shared);
    const auto out = dir / "out.ttf";
    TTHMOD::OUTPUTTYPE = 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    const FontBytes saved(*zelk::readWholeFile(out));
    const loadtest::Table fftm = saved.table("FFTM");
    ASSERT_EQ(fftm.length, shared ? glyf.length : 28u);
    EXPECT_TRUE(std::equal(saved.bytes.begin() + fftm.offset, saved.bytes.begin() + fftm.offset + fftm.length,
                           f.bytes.begin() + (shared ? glyf.offset : f.table("FFTM").offset)));
  }
}

}  // namespace

namespace {

// The walk over a simple glyph's flags and coordinates: how many bytes it takes (and stores), or
// that the data is refused as malformed.
TEST(GlyfRawWalk, TakesExactlyTheFlagsAndCoordinates) {
  zelktest::initFontProgram();
  struct Case {
    const char* what;
    uint32_t points;
    std::vector<uint8_t> data;  // flags, coordinates and anything after them
    long used;                  // bytes taken, -1 when malformed
  };
  std::vector<uint8_t> tenPoints(10, 0x37);  // x and y short and positive: 2 bytes a point
  tenPoints.resize(10 + 20 + 3, 1);
  std::vector<uint8_t> repeatInEight = {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x09, 2, 0x31};
  repeatInEight.resize(repeatInEight.size() + 4 * 10, 0);  // long x and y for ten points, same for the last
  std::vector<uint8_t> sixteenLong(16, 0x01);  // long x and y
  sixteenLong.resize(16 + 16 * 4, 0);
  const std::vector<Case> cases = {
      {"one point, same x and y", 1, {0x31, 0xAA}, 1},
      {"one point, long x and y", 1, {0x01, 0, 1, 0, 2, 0xAA}, 5},
      {"repeated flag", 4, {0x39, 3, 0xAA}, 2},
      {"repeated flag with short coordinates", 4, {0x3F, 3, 1, 2, 3, 4, 5, 6, 7, 8, 0xAA}, 10},
      {"ten short points with bytes after them", 10, tenPoints, 30},
      {"a repeat in the last of eight flags", 11, repeatInEight, long(repeatInEight.size())},
      {"sixteen long points", 16, sixteenLong, long(sixteenLong.size())},
      {"flags end early", 10, std::vector<uint8_t>(9, 0x31), -1},
      {"eight flags without their coordinates", 8, std::vector<uint8_t>(8, 0x01), -1},
      {"coordinates one byte short", 1, {0x01, 0, 1, 0}, -1},
      {"repeat past the last point", 3, {0x39, 3}, -1},
      {"repeat count missing", 2, {0x39}, -1},
      {"repeat past the last point after eight flags", 9, {0x31, 0x31, 0x31, 0x31, 0x31, 0x31, 0x31, 0x31, 0x39, 1}, -1},
  };
  UNISTORE::USCLEAR(TTHMOD::THISINSTR);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zelk::ByteReader r(c.data);
    UNISTORE::USSTARTNEW();
    const TTHMOD::TGLYFRESULT res = TTHMOD::READGLYPHDATA(r, c.points);
    UNISTORE::USENDNEW();
    if (c.used < 0) {
      EXPECT_EQ(res, TTHMOD::TGLYFRESULT::MALFORMED);
      continue;
    }
    ASSERT_EQ(res, TTHMOD::TGLYFRESULT::OK);
    EXPECT_EQ(long(r.pos()), c.used);
    EXPECT_EQ(long(UNISTORE::USLENGTH()), c.used);
  }
  zelk::ByteReader big(tenPoints);
  EXPECT_EQ(TTHMOD::READGLYPHDATA(big, uint32_t(NODESUNIT::MAXPOINTS) + 1), TTHMOD::TGLYFRESULT::REFUSED);
}

// The flags walked many at a time agree with a walk of one flag after another on flag runs of
// every shape: repeat counts that themselves have the repeat bit set, runs of such bytes across
// the sixteen-byte steps, repeats running past the last point, coordinates cut short, and bytes
// that are not glyph data at all.
TEST(GlyfRawWalk, AgreesWithAFlagByFlagWalk) {
  zelktest::initFontProgram();
  // bytes taken by the plain walk, -1 when malformed
  const auto plainWalk = [](const std::vector<uint8_t>& d, uint32_t points) -> long {
    size_t p = 0, coords = 0;
    uint32_t left = points;
    while (left > 0) {
      if (p >= d.size()) return -1;
      const uint8_t flag = d[p++];
      uint32_t count = 1;
      if (flag & 0x08) {
        if (p >= d.size()) return -1;
        count += d[p++];
      }
      if (count > left) return -1;
      const int x = (flag & 0x02) ? 1 : (flag & 0x10) ? 0 : 2, y = (flag & 0x04) ? 1 : (flag & 0x20) ? 0 : 2;
      coords += size_t(x + y) * count;
      left -= count;
    }
    return coords > d.size() - p ? -1 : long(p + coords);
  };
  std::mt19937 random(20261215);
  const auto pick = [&random](uint32_t n) { return uint32_t(random() % n); };
  // flags that repeat and counts with the repeat bit, often
  const std::array<uint8_t, 10> flags = {0x01, 0x09, 0x37, 0x3F, 0x19, 0x29, 0x0B, 0x2D, 0x31, 0x39};
  const std::array<uint8_t, 8> counts = {0, 1, 8, 9, 15, 24, 200, 255};
  UNISTORE::USCLEAR(TTHMOD::THISINSTR);
  int malformed = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<uint8_t> d;
    uint32_t points = 0;
    if (round % 10 == 9) {
      // bytes that are not glyph data
      d.resize(pick(120));
      for (uint8_t& b : d) b = uint8_t(random());
      points = 1 + pick(300);
    } else {
      const uint32_t runs = 1 + pick(60);
      size_t coordBytes = 0;
      for (uint32_t k = 0; k < runs; ++k) {
        const uint8_t flag = flags[pick(uint32_t(flags.size()))];
        d.push_back(flag);
        uint32_t n = 1;
        if (flag & 0x08) {
          d.push_back(counts[pick(uint32_t(counts.size()))]);
          n += d.back();
        }
        points += n;
        const int x = (flag & 0x02) ? 1 : (flag & 0x10) ? 0 : 2, y = (flag & 0x04) ? 1 : (flag & 0x20) ? 0 : 2;
        coordBytes += size_t(x + y) * n;
      }
      d.resize(d.size() + coordBytes, 0x5A);
      switch (round % 5) {
        case 0: d.resize(d.size() + pick(40), 0x09); break;  // bytes after the glyph's data
        case 1: points = pick(points + 1); break;            // fewer points: a repeat may pass the last
        case 2: if (!d.empty()) d.pop_back(); break;          // the coordinates one byte short
        default: break;
      }
      if (points == 0) points = 1;
    }
    SCOPED_TRACE(::testing::Message() << "round " << round << ", " << points << " points, " << d.size() << " bytes");
    const long expected = plainWalk(d, points);
    zelk::ByteReader r(d.data(), d.size());
    UNISTORE::USSTARTNEW();
    const TTHMOD::TGLYFRESULT res = TTHMOD::READGLYPHDATA(r, points);
    UNISTORE::USENDNEW();
    if (expected < 0) {
      ++malformed;
      ASSERT_EQ(res, TTHMOD::TGLYFRESULT::MALFORMED);
      continue;
    }
    ASSERT_EQ(res, TTHMOD::TGLYFRESULT::OK);
    ASSERT_EQ(long(r.pos()), expected);
    ASSERT_EQ(long(UNISTORE::USLENGTH()), expected);
  }
  // both outcomes were met often
  EXPECT_GT(malformed, 400);
  EXPECT_LT(malformed, 3600);
}

}  // namespace
