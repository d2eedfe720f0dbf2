// Glyph data files whose glyph records disagree with their outlines (boxes, counts), a seeded
// sweep of damaged record and header words whose every font written must pass ots-sanitize and
// open again, and files larger than any font or glyph data file can be.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <vector>

#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "fontio/tthmod_workbytes.h"
#include "model/bytes.h"
#include "model/nodesunit_core.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "support/scripted.h"
#include "test_load_util.h"
#include "variation/varimod_install.h"

namespace {

using TTHMOD::GLYPHDATA;
using TTHMOD::NUMGLYPHS;

// Where each glyph record of a glyph data file starts.
std::vector<size_t> recordOffsets(const std::vector<uint8_t>& b) {
  const TTHMOD::TGHEAD h = TTHMOD::deserialiseGHead(b.data(), b.size());
  std::vector<size_t> at;
  size_t p = h.FIRSTRECORD;
  for (uint32_t k = 0; k < h.NUMRECORDS && p + 32 <= b.size(); ++k) {
    at.push_back(p);
    p += 32 + zelk::getLE32(b.data() + p + 18) + 4;
  }
  return at;
}

TTHMOD::TGLYPHDATA recordAt(const std::vector<uint8_t>& b, size_t at) {
  TTHMOD::TGLYPHDATA r;
  std::copy_n(b.begin() + long(at), 32, r.raw.begin());
  return r;
}

class GfsRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    zelktest::installQuietSeams();
    loadtest::initReferenceData();
    VARIMOD::INSTALLVARIATIONHOOKS();
    zelk::setClock([] { return std::time_t(1700000000); });
  }
  void TearDown() override { zelk::setClock({}); }
  // The whole-font file of a test font, and the font's records as it was opened.
  std::vector<uint8_t> gfsOf(const std::string& font) {
    EXPECT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0)) << font;
    source_.assign(GLYPHDATA.begin(), GLYPHDATA.begin() + NUMGLYPHS);
    const auto file = dir_ / "font.gfs";
    EXPECT_TRUE(TTHMOD::SAVEGLYPHSEL(file.string(), 0, uint16_t(NUMGLYPHS - 1), true));
    return *zelk::readWholeFile(file);
  }
  // ots-sanitize's verdict on a file; empty when it passes.
  std::string otsFault(const std::filesystem::path& file) {
    std::string log;
    if (zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(file.string()) + " " +
                                 zelktest::shellQuote((dir_ / "ots.out").string()) + " 2>&1",
                             &log) == 0)
      return {};
    return log.empty() ? "refused" : log;
  }
  // Saves the open font as a font file; empty when the written font passes ots-sanitize and opens
  // again, else what went wrong. A save the program refuses writes nothing to check.
  std::string saveAndCheck(const std::string& name) {
    const bool cff = NODESUNIT::FPOSTSCRIPT != 0;
    const auto out = dir_ / (name + (cff ? ".otf" : ".ttf"));
    TTHMOD::OUTPUTTYPE = cff ? 1 : 0;
    if (TTHMOD::SAVEFONT(0, 0, out.string(), false, false) != TTHMOD::TSAVERESULT::WRITTEN) return {};
    ++written_;
    if (std::string fault = otsFault(out); !fault.empty()) return "ots-sanitize: " + fault;
    if (!TTHMOD::LOADFONT(out.string(), 0)) return "the saved font does not open: stage " + std::to_string(TTHMOD::ETRACK);
    return {};
  }
  zelktest::TempDir dir_;
  std::vector<TTHMOD::TGLYPHDATA> source_;
  int written_ = 0;  // fonts saveAndCheck wrote
};

// A glyph record whose box or counts were damaged (one word changed) opens with the record worked
// out again from the outline, the glyph named, and a font saved from it that ots-sanitize takes.
TEST_F(GfsRecords, RecordsThatDisagreeWithTheirOutlinesAreMendedAndNamed) {
  const std::vector<uint8_t> whole = gfsOf("NotoSansLycian-Regular.ttf");
  const auto at = recordOffsets(whole);
  ASSERT_EQ(at.size(), NUMGLYPHS);
  // a simple glyph that reaches below the baseline, and a composite when the font has one
  size_t simple = 0;
  for (size_t g = 1; g < at.size() && simple == 0; ++g) {
    const auto r = recordAt(whole, at[g]);
    if (r.numberOfContours() > 1 && r.yMin() < 0 && r.components() == 0) simple = g;
  }
  ASSERT_NE(simple, 0u);
  const TTHMOD::TGLYPHDATA held = source_[simple];
  struct Case {
    const char* what;
    size_t field;  // byte of the record
    uint16_t word;
    bool bigEndian;
  };
  const Case cases[] = {
      {"yMin above yMax", 4, 32767, true},
      {"yMin far below the points", 4, uint16_t(-32768), true},
      {"xMin above every point", 2, 30000, true},
      {"xMax left of the points", 6, uint16_t(-5), true},
      {"yMax zero", 8, 0, true},
      {"box turned over", 2, uint16_t(held.xMax()), true},
      {"point count too high", 16, 60000, false},
      {"point count too low", 16, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = whole;
    uint8_t* w = bad.data() + at[simple] + c.field;
    if (c.bigEndian) zelk::putBE16(w, c.word);
    else zelk::putLE16(w, c.word);
    ASSERT_EQ(TTHMOD::ADDGLYPHSELBYTES(false, bad), TTHMOD::GFS_READ) << TTHMOD::GFSREFUSAL;
    EXPECT_EQ(TTHMOD::GFSMENDED, std::vector<uint16_t>{uint16_t(simple)});
    EXPECT_NE(TTHMOD::GFSMENDNOTICE().find("glyph " + std::to_string(simple) + " holds"), std::string::npos)
        << TTHMOD::GFSMENDNOTICE();
    // the font's own box and count again (its boxes are those of its points)
    EXPECT_EQ(GLYPHDATA[simple].box(), held.box());
    EXPECT_EQ(GLYPHDATA[simple].points(), held.points());
    EXPECT_EQ(saveAndCheck("mended"), "");
  }
  // the file as written mends nothing and says nothing
  ASSERT_EQ(TTHMOD::ADDGLYPHSELBYTES(false, whole), TTHMOD::GFS_READ);
  EXPECT_TRUE(TTHMOD::GFSMENDED.empty());
  EXPECT_EQ(TTHMOD::GFSMENDNOTICE(), "");
}

// Files written from fonts of every outline kind read back with no record mended: a box of the
// points, and a cubic outline's box of its curves' extremes, both fit their outlines.
TEST_F(GfsRecords, SoundFilesMendNothing) {
  for (const char* font : {"DejaVuSans.ttf", "quad-tricky.ttf", "cubic-tricky.otf", "Cantarell-Regular.otf",
                           "fixtures/composite-boxes.ttf", "var-2axes.ttf"}) {
    SCOPED_TRACE(font);
    const std::vector<uint8_t> whole = gfsOf(font);
    ASSERT_EQ(TTHMOD::ADDGLYPHSELBYTES(false, whole), TTHMOD::GFS_READ) << TTHMOD::GFSREFUSAL;
    EXPECT_TRUE(TTHMOD::GFSMENDED.empty()) << TTHMOD::GFSMENDNOTICE();
  }
}

// A cubic outline whose box was damaged is measured again as the program measures it when it
// stores the outline (the box of its curves).
TEST_F(GfsRecords, CubicBoxesAreMeasuredAgain) {
  const std::vector<uint8_t> whole = gfsOf("cubic-tricky.otf");
  const auto at = recordOffsets(whole);
  size_t g = 1;
  while (g < at.size() && recordAt(whole, at[g]).numberOfContours() < 1) ++g;
  ASSERT_LT(g, at.size());
  std::vector<uint8_t> bad = whole;
  zelk::putBE16(bad.data() + at[g] + 4, 32767);
  ASSERT_EQ(TTHMOD::ADDGLYPHSELBYTES(false, bad), TTHMOD::GFS_READ) << TTHMOD::GFSREFUSAL;
  EXPECT_EQ(TTHMOD::GFSMENDED, std::vector<uint16_t>{uint16_t(g)});
  EXPECT_EQ(GLYPHDATA[g].box(), source_[g].box());
  EXPECT_EQ(saveAndCheck("cubic"), "");
}

// A seeded sweep of damaged words: box words, counts and lengths of glyph records, and header
// words. Each file is refused with a reason or opens; every font written from one that opens
// passes ots-sanitize and opens again, and so does the glyph data file written from it.
TEST_F(GfsRecords, DamagedWordsNeverYieldARefusedFont) {
  if (zelktest::runCommand("command -v ots-sanitize >/dev/null") != 0) GTEST_SKIP() << "no ots-sanitize";
  struct Source {
    const char* font;
    int rounds;
  };
  for (const Source& src : {Source{"NotoSansLycian-Regular.ttf", 40}, Source{"fixtures/composite-boxes.ttf", 25},
                            Source{"cubic-tricky.otf", 15}}) {
    SCOPED_TRACE(src.font);
    const std::vector<uint8_t> whole = gfsOf(src.font);
    const auto at = recordOffsets(whole);
    std::mt19937 rng(84);
    // the words a sweep damages: header fields, then the box, count and length words of records
    std::vector<std::pair<size_t, int>> words;  // offset, width
    for (size_t h : {size_t(16), size_t(18), size_t(20), size_t(38), size_t(40), size_t(42)}) words.push_back({h, 2});
    for (size_t h : {size_t(26), size_t(30), size_t(34), size_t(844)}) words.push_back({h, 4});
    for (const size_t r : at) {
      for (size_t f : {size_t(0), size_t(2), size_t(4), size_t(6), size_t(8), size_t(10), size_t(16), size_t(22)})
        words.push_back({r + f, 2});
      words.push_back({r + 18, 4});
    }
    const uint32_t values[] = {0, 1, 2, 0x7FFF, 0x8000, 0xFFFF, 32767, 0x7FFFFFFF, 0xFFFFFFFF};
    int opened = 0;
    written_ = 0;
    for (int round = 0; round < src.rounds; ++round) {
      std::vector<uint8_t> bad = whole;
      const auto [off, width] = words[rng() % words.size()];
      const uint32_t v = rng() % 2 ? values[rng() % std::size(values)] : uint32_t(rng());
      for (int k = 0; k < width; ++k) bad[off + size_t(k)] = uint8_t(v >> (8 * k));
      const std::string what = "round " + std::to_string(round) + ": " + std::to_string(width) + " bytes at " +
                                std::to_string(off) + " := " + std::to_string(v);
      const int32_t r = TTHMOD::ADDGLYPHSELBYTES(false, bad);
      if (r != TTHMOD::GFS_READ) {
        EXPECT_FALSE(TTHMOD::GFSREFUSAL.empty()) << what;  // a refusal says why
        continue;
      }
      ++opened;
      const auto again = dir_ / "again.gfs";
      ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(again.string(), 0, uint16_t(NUMGLYPHS - 1), true)) << what;
      EXPECT_EQ(saveAndCheck("swept"), "") << what;
      EXPECT_EQ(TTHMOD::ADDGLYPHSEL(false, again.string()), TTHMOD::GFS_READ) << what << ": " << TTHMOD::GFSREFUSAL;
      EXPECT_EQ(saveAndCheck("swept-again"), "") << what;
    }
    EXPECT_GT(opened, src.rounds / 4);
    EXPECT_GE(written_, 2 * opened);  // a file that opens saves, and so does the one written from it
  }
}

// ---- files larger than a font can be ----------------------------------------------------------------

// A sparse file of the given size (it takes no disk) whose first bytes are `head`.
std::filesystem::path sparseFile(const std::filesystem::path& p, const std::vector<uint8_t>& head, uint64_t size) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(fd, 0);
  if (!head.empty()) {
    EXPECT_EQ(::write(fd, head.data(), head.size()), ssize_t(head.size()));
  }
  EXPECT_EQ(::ftruncate(fd, off_t(size)), 0);
  ::close(fd);
  return p;
}

TEST_F(GfsRecords, FilesLargerThanTheirOffsetsReachAreRefusedUnread) {
  constexpr uint64_t five = uint64_t(5) << 30;
  const auto zeros = sparseFile(dir_ / "zeros.ttf", {}, five);
  EXPECT_FALSE(TTHMOD::LOADFONT(zeros.string(), 0));
  EXPECT_EQ(TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK),
            "It is 5.0 GB long, larger than any font file can be (its offsets reach no further than 4 GB).");
  EXPECT_EQ(TTHMOD::ADDGLYPHSEL(false, zeros.string()), TTHMOD::GFS_NOTREAD);
  EXPECT_EQ(TTHMOD::GFSREFUSAL,
            "It is 5.0 GB long, larger than any glyph data file can be (its offsets reach no further than 4 GB).");
  // a glyph data file's own header on such a file is refused the same way
  const std::vector<uint8_t> gfs = gfsOf("NotoSansLycian-Regular.ttf");
  const auto bigGfs = sparseFile(dir_ / "big.gfs", gfs, five);
  EXPECT_EQ(TTHMOD::ADDGLYPHSEL(false, bigGfs.string()), TTHMOD::GFS_NOTREAD);
  EXPECT_NE(TTHMOD::GFSREFUSAL.find("5.0 GB"), std::string::npos);
  // text files have a limit of their own
  errno = 0;
  EXPECT_FALSE(zelk::readWholeText(sparseFile(dir_ / "kerning.txt", {}, zelk::MAXTEXTSIZE + 1)).has_value());
  EXPECT_EQ(errno, EFBIG);
  EXPECT_NE(zelk::readFailureWords(dir_ / "kerning.txt", zelk::MAXTEXTSIZE).find("256.0 MB"), std::string::npos);
}

// A font with a long tail after its last table (3 GB of it) opens reading only its tables, and a
// glyph data file that is no glyph data file is refused from its header alone.
TEST_F(GfsRecords, OnlyTheTablesOfAFontAreRead) {
  const auto font = zelktest::fontPath("NotoSansLycian-Regular.ttf");
  const std::vector<uint8_t> bytes = *zelk::readWholeFile(font);
  const auto tail = sparseFile(dir_ / "tail.ttf", bytes, uint64_t(3) << 30);
  ASSERT_TRUE(TTHMOD::LOADFONT(tail.string(), 0)) << TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK);
  EXPECT_LE(TTHMOD::WORKBYTES().size(), bytes.size());
  const auto notGfs = sparseFile(dir_ / "tail.gfs", bytes, uint64_t(3) << 30);
  EXPECT_EQ(TTHMOD::ADDGLYPHSEL(true, notGfs.string()), TTHMOD::GFS_NOTREAD);
  EXPECT_EQ(TTHMOD::GFSREFUSAL, "It is not a glyph data file: its header does not begin as one does.");
  EXPECT_EQ(TTHMOD::ADDGLYPHSEL(true, (dir_ / "missing.gfs").string()), TTHMOD::GFS_NOTREAD);
  EXPECT_EQ(TTHMOD::GFSREFUSAL, "The file does not exist (it may have been moved or deleted).");
}

}  // namespace
