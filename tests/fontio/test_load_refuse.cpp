// Fonts the loader must refuse at a known stage, without crashing, reading past a buffer or
// leaving anything of the previous font behind.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/cmapex.h"
#include "model/kernst.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "test_load_util.h"

namespace {

using loadtest::FontBytes;

class LoadRefuses : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::initReferenceData(); }
  bool load(const FontBytes& f, uint16_t face = 0) { return TTHMOD::LOADFONT(f.write(dir_, "f.ttf").string(), face); }
  zelktest::TempDir dir_;
};

// A copy of the font whose directory lists 60 tables (50 more records for the head table).
FontBytes sixtyTables(const FontBytes& src) {
  const uint16_t n = src.u16(4);
  zelk::ByteWriter w;
  w.append(src.bytes.data(), 4);
  w.u16be(60);
  w.zeros(6);
  const uint32_t shift = 16u * (60 - n);
  for (uint16_t i = 0; i < n; ++i) {
    const size_t rec = 12 + 16 * size_t(i);
    w.append(src.bytes.data() + rec, 8);
    w.u32be(src.u32(rec + 8) + shift);
    w.u32be(src.u32(rec + 12));
  }
  const loadtest::Table& head = src.table("head");
  for (int k = n; k < 60; ++k) {
    const std::string tag = "Z" + std::to_string(100 + k);
    w.append(tag.data(), 4);
    w.u32be(0);
    w.u32be(head.offset + shift);
    w.u32be(head.length);
  }
  w.append(src.bytes.data() + 12 + 16 * size_t(n), src.bytes.size() - 12 - 16 * size_t(n));
  return FontBytes(w.buffer());
}

struct Corruption {
  const char* what;
  const char* font;
  std::function<void(FontBytes&)> patch;
  int32_t stage;
};

const std::vector<Corruption>& corruptions() {
  static const std::vector<Corruption> list = {
      {"needed table beyond the file", "quad-tricky.ttf", [](FontBytes& f) { f.put32(f.table("hmtx").record + 8, uint32_t(f.bytes.size())); }, 0},
      {"name table missing", "quad-tricky.ttf", [](FontBytes& f) { f.rename("name", "nXme"); }, 1},
      {"name count beyond the table", "quad-tricky.ttf", [](FontBytes& f) { f.put16(f.table("name").offset + 2, 5000); }, 1},
      {"name string beyond the table", "quad-tricky.ttf", [](FontBytes& f) { f.put16(f.table("name").offset + 6 + 10, 0xFFF0); }, 1},
      {"cmap missing", "quad-tricky.ttf", [](FontBytes& f) { f.rename("cmap", "cXap"); }, 2},
      {"hhea missing", "quad-tricky.ttf", [](FontBytes& f) { f.rename("hhea", "hXea"); }, 3},
      {"maxp missing", "quad-tricky.ttf", [](FontBytes& f) { f.rename("maxp", "mXxp"); }, 3},
      {"more long metrics than glyphs", "quad-tricky.ttf", [](FontBytes& f) { f.put16(f.table("hhea").offset + 34, 19); }, 3},
      {"no long metrics", "quad-tricky.ttf", [](FontBytes& f) { f.put16(f.table("hhea").offset + 34, 0); }, 3},
      {"hmtx missing", "quad-tricky.ttf", [](FontBytes& f) { f.rename("hmtx", "hXtx"); }, 6},
      {"hmtx shorter than its metrics", "quad-tricky.ttf", [](FontBytes& f) { f.put32(f.table("hmtx").record + 12, 8); }, 6},
      {"numGlyphs beyond hmtx", "quad-tricky.ttf", [](FontBytes& f) { f.put16(f.table("maxp").offset + 4, 60000); }, 6},
      {"head missing", "quad-tricky.ttf", [](FontBytes& f) { f.rename("head", "hXad"); }, 6},
      {"loca shorter than numGlyphs", "quad-tricky.ttf", [](FontBytes& f) { f.put32(f.table("loca").record + 12, 8); }, 8},
      {"kern pairs beyond the table", "LiberationSans-Regular.ttf", [](FontBytes& f) { f.put16(f.table("kern").offset + 10, 0xFFFF); }, 8},
      {"loca out of order", "quad-tricky.ttf",
       [](FontBytes& f) {
         const bool longLoca = f.u16(f.table("head").offset + 50) == 1;
         const uint32_t at = f.table("loca").offset;
         if (longLoca) f.put32(at + 4 * 3, f.u32(at + 4 * 5));
         else f.put16(at + 2 * 3, f.u16(at + 2 * 5));
       },
       9},
      {"loca beyond glyf", "quad-tricky.ttf", [](FontBytes& f) { f.put32(f.table("glyf").record + 12, 40); }, 9},
      {"neither glyf nor CFF", "quad-tricky.ttf",
       [](FontBytes& f) {
         f.rename("glyf", "gXyf");
         f.rename("loca", "lXca");
       },
       10},
  };
  return list;
}

TEST_F(LoadRefuses, DamagedFontsStopAtTheirStage) {
  for (const Corruption& c : corruptions()) {
    FontBytes f(c.font);
    c.patch(f);
    EXPECT_FALSE(load(f)) << c.what;
    EXPECT_EQ(TTHMOD::ETRACK, c.stage) << c.what;
  }
}

TEST_F(LoadRefuses, SixtyTables) {
  const FontBytes f = sixtyTables(FontBytes("quad-tricky.ttf"));
  ASSERT_EQ(f.u16(4), 60);
  EXPECT_FALSE(load(f));
  EXPECT_EQ(TTHMOD::ETRACK, 0);
  EXPECT_EQ(TTHMOD::NUMTABLES, 0);
}

TEST_F(LoadRefuses, OutlineKindsThatCannotBeEdited) {
  EXPECT_FALSE(TTHMOD::LOADFONT(zelktest::fontPath("cff2-var.otf").string(), 0));
  EXPECT_EQ(TTHMOD::ETRACK, 10);
  EXPECT_FALSE(TTHMOD::LOADFONT(zelktest::fontPath("cid-keyed.otf").string(), 0));
  EXPECT_EQ(TTHMOD::ETRACK, 199);
}

TEST_F(LoadRefuses, NothingOfThePreviousFontRemains) {
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("LiberationSans-Regular.ttf").string(), 0));
  ASSERT_GT(KERNST::NUMKERNS, 0);
  ASSERT_NE(TTHMOD::GETCMAPEX(0xE9), 0);
  EXPECT_FALSE(TTHMOD::LOADFONT(zelktest::fontPath("cff2-var.otf").string(), 0));
  EXPECT_EQ(KERNST::NUMKERNS, 0);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0xE9), 0);
  EXPECT_LE(TTHMOD::NUMGLYPHS, 4);
  EXPECT_EQ(TTHMOD::GLYPHDATA[100], TTHMOD::TGLYPHDATA{});
  EXPECT_EQ(TTHMOD::HMTX[101], TTHMOD::THMETRIC{});
  EXPECT_EQ(ZELK3H::OTPS().name(100), "");
}

// The end of the last table a face's directory lists.
uint64_t faceEnd(const FontBytes& f, uint32_t dir) {
  zelk::ByteReader r(f.bytes);
  uint64_t end = 0;
  const uint16_t n = r.peekU16be(dir + 4);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t rec = dir + 12 + 16 * i;
    end = std::max<uint64_t>(end, uint64_t(r.peekU32be(rec + 8)) + r.peekU32be(rec + 12));
  }
  return end;
}

TEST_F(LoadRefuses, TruncatedCopiesOfEverySharedFont) {
  for (const auto& entry : std::filesystem::directory_iterator(ZELK_FONTS_DIR)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if (ext != ".ttf" && ext != ".otf" && ext != ".ttc") continue;
    const FontBytes whole(name);
    // (face, end of its tables): face 0 for a single font, 1..n for the faces of a collection.
    std::vector<std::pair<uint16_t, uint64_t>> faces;
    if (ext == ".ttc") {
      for (uint32_t k = 0; k < whole.u32(8); ++k) faces.push_back({uint16_t(k + 1), faceEnd(whole, whole.u32(12 + 4 * k))});
    } else {
      faces.push_back({0, faceEnd(whole, 0)});
    }
    for (const auto& [face, end] : faces) {
      ASSERT_LE(end, whole.bytes.size()) << name;
      const size_t n = size_t(end);
      const uint32_t dir = face == 0 ? 0 : whole.u32(12 + 4 * (face - 1u));
      for (size_t cut : {size_t(0), size_t(4), size_t(12), size_t(40), n / 7, n / 3, n / 2, n - n / 10, n - 1}) {
        FontBytes f(std::vector<uint8_t>(whole.bytes.begin(), whole.bytes.begin() + cut));
        if (!load(f, face)) {
          EXPECT_NE(TTHMOD::ETRACK, TTHMOD::STAGE_DONE) << name << " cut at " << cut;
          continue;
        }
        // opened: every table the cut file ends within is one a font can do without, left out and
        // named
        std::vector<std::string> cutTags, named;
        for (uint32_t i = 0; i < whole.u16(dir + 4); ++i) {
          const uint32_t rec = dir + 12 + 16 * i;
          if (uint64_t(whole.u32(rec + 8)) + whole.u32(rec + 12) <= cut) continue;
          const TTHMOD::TTABLETYPE tag{char(whole.bytes[rec]), char(whole.bytes[rec + 1]), char(whole.bytes[rec + 2]),
                                       char(whole.bytes[rec + 3])};
          EXPECT_FALSE(TTHMOD::NEEDEDTABLE(tag)) << name << " cut at " << cut;
          cutTags.push_back(TTHMOD::TAGBYTES(tag));
        }
        for (const TTHMOD::TTableRecord& r : TTHMOD::CUTTABLES) named.push_back(TTHMOD::TAGBYTES(r.tag()));
        EXPECT_FALSE(cutTags.empty()) << name << " cut at " << cut;
        EXPECT_EQ(named, cutTags) << name << " cut at " << cut;
      }
    }
  }
}

// Random damage to small fonts: whatever the result, the load ends cleanly.
TEST_F(LoadRefuses, RandomDamageNeverCrashes) {
  std::mt19937 rng(20240101);
  for (const char* font : {"quad-tricky.ttf", "colr-v0.ttf", "tt-collection.ttc"}) {
    const FontBytes whole(font);
    for (int round = 0; round < 60; ++round) {
      FontBytes f = whole;
      const int flips = 1 + int(rng() % 8);
      for (int k = 0; k < flips; ++k) f.bytes[rng() % f.bytes.size()] = uint8_t(rng());
      const bool ok = load(f, std::string(font).ends_with(".ttc") ? 1 : 0);
      EXPECT_EQ(ok, TTHMOD::ETRACK == TTHMOD::STAGE_DONE) << font << " round " << round;
    }
  }
}

}  // namespace
