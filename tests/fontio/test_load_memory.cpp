// Opening a font from memory (the fuzzers' way in): the same readers and checks as opening a
// file, with no work copy on disk.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_newfont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/cmapex.h"
#include "model/kernst.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"
#include "test_load_util.h"

namespace {

using loadtest::FontBytes;

// What a load leaves behind, enough to tell two loads apart.
struct Loaded {
  bool ok;
  int32_t stage;
  uint16_t glyphs;
  uint32_t kerns;
  std::vector<TTHMOD::TGLYPHDATA> records;
  std::vector<std::vector<uint8_t>> entries;
  std::vector<uint16_t> cmap;
  uint16_t names;
  std::array<uint8_t, 264> metrics;
  bool operator==(const Loaded&) const = default;

  static Loaded take(bool ok) {
    Loaded l{ok, TTHMOD::ETRACK, TTHMOD::NUMGLYPHS, KERNST::NUMKERNS, {}, {}, {}, TTHMOD::NAMECOUNT, {}};
    l.metrics = ZELK3H::serialiseMetrics(ZELK3H::METRICS);
    for (uint16_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
      l.records.push_back(TTHMOD::GLYPHDATA[g]);
      UNISTORE::USSELECT(uint16_t(g + 1));
      std::vector<uint8_t> e(UNISTORE::USLENGTH());
      if (!e.empty()) UNISTORE::USREAD(e.data(), uint32_t(e.size()));
      l.entries.push_back(std::move(e));
    }
    for (uint32_t c = 0; c < 0x3000; ++c) l.cmap.push_back(TTHMOD::GETCMAPEX(c));
    return l;
  }
};

size_t filesIn(const std::filesystem::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

class LoadFromMemory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::initReferenceData(); }
  Loaded fromFile(const FontBytes& f, uint16_t face = 0) {
    return Loaded::take(TTHMOD::LOADFONT(f.write(dir_, "f.ttf").string(), face));
  }
  Loaded fromMemory(const FontBytes& f, uint16_t face = 0) {
    return Loaded::take(TTHMOD::LOADFONTBYTES(f.bytes.data(), f.bytes.size(), face));
  }
  zelktest::TempDir dir_;
};

TEST_F(LoadFromMemory, ReadsWhatTheFileWayReadsWithoutAWorkCopy) {
  for (const char* font : {"quad-tricky.ttf", "cubic-tricky.otf", "LiberationSans-Regular.ttf", "colr-v0.ttf"}) {
    const FontBytes f(font);
    const Loaded file = fromFile(f);
    ASSERT_TRUE(file.ok) << font;
    const size_t before = filesIn(zelk::privateTempDir());
    const Loaded memory = fromMemory(f);
    EXPECT_TRUE(memory == file) << font;
    EXPECT_TRUE(TTHMOD::SOURCEFILE.empty()) << font;
    // Neither way leaves a file behind: the file way's work copy is held in memory.
    EXPECT_EQ(filesIn(zelk::privateTempDir()), before) << font;
  }
}

TEST_F(LoadFromMemory, RefusesWhatTheFileWayRefusesAtTheSameStage) {
  const FontBytes ttc("tt-collection.ttc");
  ASSERT_TRUE(TTHMOD::READTTCBYTES(ttc.bytes.data(), ttc.bytes.size()));
  EXPECT_EQ(ZELK3H::TTCDATA.COUNT, ttc.u32(8));
  EXPECT_TRUE(fromMemory(ttc, 2) == fromFile(ttc, 2));

  FontBytes cut("quad-tricky.ttf");
  cut.bytes.resize(cut.bytes.size() / 2);
  FontBytes noCmap("quad-tricky.ttf");
  noCmap.rename("cmap", "cXap");
  for (const FontBytes* f : {&cut, &noCmap}) {
    const Loaded file = fromFile(*f);
    const Loaded memory = fromMemory(*f);
    EXPECT_FALSE(memory.ok);
    EXPECT_EQ(memory.stage, file.stage);
  }
  EXPECT_FALSE(TTHMOD::LOADFONTBYTES(nullptr, 0, 0));
  EXPECT_FALSE(TTHMOD::READTTCBYTES(nullptr, 0));
}

// The stores indexed by glyph are cleared only as far as fonts used them: nothing of a larger font,
// nor of a load that failed after reading its glyph count, nor of glyphs added and deleted again,
// is left beyond the next font's glyphs.
TEST_F(LoadFromMemory, NothingOfALargerFontOutlivesTheNextLoad) {
  const FontBytes large("DejaVuSans.ttf");
  FontBytes cut("LiberationSans-Regular.ttf");  // refused after its metrics, names and loca
  cut.rename("glyf", "gXyf");
  const FontBytes small("quad-tricky.ttf");
  const Loaded fresh = fromMemory(small);
  ASSERT_TRUE(fresh.ok);
  // the third way: glyphs added to the small font, then deleted again
  auto addAndDelete = [&] {
    const Loaded l = fromMemory(small);
    for (int k = 0; k < 1500; ++k) {
      TTHMOD::ADDNEWGLYPH();
      ZELK3H::OTPSW().setName(TTHMOD::NUMGLYPHS, "added");
      TTHMOD::NUMGLYPHS = uint16_t(TTHMOD::NUMGLYPHS + 1);
    }
    TTHMOD::DELETEGLYPHS(l.glyphs);
    return l;
  };
  for (int way = 0; way < 3; ++way) {
    const Loaded l = way == 0 ? fromMemory(large) : way == 1 ? fromMemory(cut) : addAndDelete();
    if (way < 2) ASSERT_GT(TTHMOD::NUMGLYPHS, 1000) << l.stage;
    EXPECT_TRUE(fromMemory(small) == fresh);
    const ZELK3H::TOTPS& ps = ZELK3H::OTPS();
    for (uint32_t g = TTHMOD::NUMGLYPHS; g < 7000; ++g) {
      ASSERT_TRUE(TTHMOD::GLYPHDATA[g] == TTHMOD::TGLYPHDATA{}) << g;
      ASSERT_EQ(TTHMOD::HMTX[g + 1].raw, (std::array<uint8_t, 4>{})) << g;
      ASSERT_EQ(TTHMOD::LOCALONG[g + 1], 0u) << g;
      ASSERT_EQ(TTHMOD::LOCASHORT[g + 1], 0u) << g;
      ASSERT_EQ(ps.IDS[g + 1], 0) << g;
      ASSERT_EQ(ps.name(int(g)), "") << g;
    }
  }
}

}  // namespace
