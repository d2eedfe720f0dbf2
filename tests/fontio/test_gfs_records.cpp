// Glyph data files whose glyph records disagree with their outlines (boxes, counts), fonts whose
// boxes are not those of their points coming back through a glyph data file as they were, a seeded
// sweep of damaged record and header words whose every font written must pass ots-sanitize and
// open again, and files larger than any font or glyph data file can be.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_tabledir.h"
#include "fontio/tthmod_workbytes.h"
#include "model/bytes.h"
#include "model/nodesunit_core.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_removal.h"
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

// Where the parts of a decoded TrueType outline stored after the record at `at` start: each
// contour's point count word, and the first point's x.
struct TrueTypeParts {
  std::vector<size_t> counts;
  size_t points = 0;
};
TrueTypeParts trueTypeParts(const std::vector<uint8_t>& b, size_t at) {
  const TTHMOD::TGLYPHDATA r = recordAt(b, at);
  TrueTypeParts parts;
  size_t p = at + 32 + 1 + r.instructionLength();
  for (int k = 0; k < r.numberOfContours(); ++k) {
    parts.counts.push_back(p);
    p += 2 + zelk::getLE16(b.data() + p);
  }
  parts.points = p;
  return parts;
}

// The record at `at` given the check value of what it now holds, as the writer gives it: the
// record reads as written, whatever it holds.
void seal(std::vector<uint8_t>& b, size_t at) {
  TTHMOD::TGLYPHDATA r = recordAt(b, at);
  const uint32_t len = r.storeLength();
  const uint8_t* m = b.data() + at + 32 + len;
  r.setReserved(TTHMOD::GLYPHRECORDCHECK(r, b.data() + at + 32, len, int16_t(zelk::getBE16(m)), zelk::getBE16(m + 2)));
  std::copy(r.raw.begin(), r.raw.end(), b.begin() + long(at));
}

// The first simple glyph stored in decoded TrueType form with at least `contours` contours.
size_t simpleGlyph(const std::vector<uint8_t>& b, const std::vector<size_t>& at, int contours) {
  for (size_t g = 1; g < at.size(); ++g) {
    const auto r = recordAt(b, at[g]);
    if (r.numberOfContours() >= contours && r.components() == 0 && b[at[g] + 32] == TTHMOD::ENTRY_TRUETYPE) return g;
  }
  return 0;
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
  // Saves the open font as a TrueType (cff false) or CFF font file; the file, or empty when the
  // save stopped (its reason in why).
  std::filesystem::path saveAs(bool cff, std::string* why) {
    const auto out = dir_ / (cff ? "out.otf" : "out.ttf");
    TTHMOD::OUTPUTTYPE = cff ? 1 : 0;
    if (TTHMOD::SAVEFONT(0, 0, out.string(), false, false) == TTHMOD::TSAVERESULT::WRITTEN) return out;
    *why = TTHMOD::SAVEFAILUREREASON();
    return {};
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
  std::string saveAndCheck(const std::string& name) { return saveAndCheck(name, NODESUNIT::FPOSTSCRIPT != 0); }
  std::string saveAndCheck(const std::string& name, bool cff) {
    const auto out = dir_ / (name + (cff ? ".otf" : ".ttf"));
    TTHMOD::OUTPUTTYPE = cff ? 1 : 0;
    if (TTHMOD::SAVEFONT(0, 0, out.string(), false, false) != TTHMOD::TSAVERESULT::WRITTEN) return {};
    ++written_;
    if (std::string fault = otsFault(out); !fault.empty()) return "ots-sanitize: " + fault;
    if (!TTHMOD::LOADFONT(out.string(), 0)) return "the saved font does not open: stage " + std::to_string(TTHMOD::ETRACK);
    return {};
  }
  // What tools/composite_check.py finds where `saved` does not draw a glyph exactly where `direct`
  // does (it places each glyph as renderers do); empty when every glyph is drawn alike.
  std::string drawnApart(const std::filesystem::path& direct, const std::filesystem::path& saved) {
    std::string report;
    const int rc = zelktest::runCommand("/usr/bin/python3 " ZELK_SOURCE_DIR "/tools/composite_check.py --limit 0 " +
                                            zelktest::shellQuote(direct.string()) + " " +
                                            zelktest::shellQuote(saved.string()) + " 2>&1",
                                        &report);
    return rc == 0 ? std::string() : report;
  }
  // Every glyph's box and lsb as the open font holds them.
  struct TPlaced {
    std::vector<TTHMOD::TGLYPHDATA> records;
    std::vector<int16_t> lsb;
  };
  static TPlaced placed() {
    TPlaced p{{GLYPHDATA.begin(), GLYPHDATA.begin() + NUMGLYPHS}, {}};
    for (uint32_t g = 0; g < NUMGLYPHS; ++g) p.lsb.push_back(TTHMOD::HMTX[g + 1].lsb());
    return p;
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
// stores the outline (the box of its curves), and keeps the origin the damaged box gave it.
TEST_F(GfsRecords, CubicBoxesAreMeasuredAgain) {
  const std::vector<uint8_t> whole = gfsOf("cubic-tricky.otf");
  const auto at = recordOffsets(whole);
  size_t g = 1;
  while (g < at.size() && recordAt(whole, at[g]).numberOfContours() < 1) ++g;
  ASSERT_LT(g, at.size());
  const int16_t sourceLsb = TTHMOD::HMTX[g + 1].lsb();
  struct Case {
    const char* what;
    size_t field;
    int16_t word;
    int16_t lsbMoved;  // how far the lsb moves with the xMin
  };
  const Case cases[] = {
      {"yMin above yMax", 4, 32767, 0},
      {"xMin 50 units inside the outline", 2, int16_t(source_[g].xMin() + 50), -50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = whole;
    zelk::putBE16(bad.data() + at[g] + c.field, uint16_t(c.word));
    ASSERT_EQ(TTHMOD::ADDGLYPHSELBYTES(false, bad), TTHMOD::GFS_READ) << TTHMOD::GFSREFUSAL;
    EXPECT_EQ(TTHMOD::GFSMENDED, std::vector<uint16_t>{uint16_t(g)});
    EXPECT_EQ(GLYPHDATA[g].box(), source_[g].box());
    EXPECT_EQ(TTHMOD::HMTX[g + 1].lsb(), sourceLsb + c.lsbMoved);
    EXPECT_EQ(saveAndCheck("cubic"), "");
  }
}

// Fonts whose glyf headers hold boxes that are not the boxes of their points (an icon font's
// square around each icon, the box of the curves' extremes, a box beside its points) and lsbs
// apart from their xMin, and fonts of both outline kinds: the whole-font file written from the
// unedited font reads back with nothing mended, every glyph with the box and lsb it had, and the
// font saved from it draws every glyph exactly where the font saved directly draws it. A partial
// file of the glyphs added to an open font brings them as they were too.
TEST_F(GfsRecords, BoxesApartFromTheirPointsComeBackAsTheyWere) {
  if (zelktest::runCommand("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") != 0) GTEST_SKIP() << "no fontTools";
  for (const char* font : {"fixtures/boxes-apart.ttf", "quad-tricky.ttf", "cubic-tricky.otf"}) {
    SCOPED_TRACE(font);
    const std::vector<uint8_t> whole = gfsOf(font);
    const TPlaced was = placed();
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0));
    const bool cff = NODESUNIT::FPOSTSCRIPT != 0;
    std::string why;
    const auto saved = saveAs(cff, &why);
    ASSERT_FALSE(saved.empty()) << why;
    const auto direct = dir_ / (std::string("direct") + (cff ? ".otf" : ".ttf"));
    std::filesystem::rename(saved, direct);

    ASSERT_EQ(TTHMOD::ADDGLYPHSELBYTES(false, whole), TTHMOD::GFS_READ) << TTHMOD::GFSREFUSAL;
    EXPECT_TRUE(TTHMOD::GFSMENDED.empty()) << TTHMOD::GFSMENDNOTICE();
    const TPlaced read = placed();
    ASSERT_EQ(read.records.size(), was.records.size());
    for (size_t g = 0; g < was.records.size(); ++g) {
      EXPECT_EQ(read.records[g].box(), was.records[g].box()) << "glyph " << g;
      EXPECT_EQ(read.lsb[g], was.lsb[g]) << "glyph " << g;
    }
    const auto through = saveAs(cff, &why);
    ASSERT_FALSE(through.empty()) << why;
    EXPECT_EQ(drawnApart(direct, through), "");

    // the simple glyphs as a partial file, added to the open font
    const uint16_t count = NUMGLYPHS;
    const auto part = dir_ / "part.gfs";
    ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(part.string(), 0, uint16_t(count - 1), false));
    ASSERT_EQ(TTHMOD::ADDGLYPHSEL(true, part.string()), TTHMOD::GFS_READ) << TTHMOD::GFSREFUSAL;
    EXPECT_TRUE(TTHMOD::GFSMENDED.empty()) << TTHMOD::GFSMENDNOTICE();
    uint32_t added = count;
    for (uint16_t g = 0; g < count; ++g) {
      if (was.records[g].components() > 0) continue;  // composites stay out of partial files
      ASSERT_LT(added, NUMGLYPHS);
      EXPECT_EQ(GLYPHDATA[added].box(), was.records[g].box()) << "glyph " << g;
      EXPECT_EQ(TTHMOD::HMTX[added + 1].lsb(), was.lsb[g]) << "glyph " << g;
      ++added;
    }
    EXPECT_EQ(added, NUMGLYPHS);
  }
}

// A glyph data file whose records carry no check value (as files written before they did) holds
// boxes that are not those of the points as damage: the boxes are worked out again, and every
// glyph keeps the origin its box gave it (its lsb moves with its xMin), so that the font saved
// from the file draws each glyph where the font saved directly does. A box turned over from left
// to right places nothing: its glyph keeps its lsb. A check value that holds for a box turned over
// does not keep it.
TEST_F(GfsRecords, BoxesWorkedOutAgainKeepTheGlyphsWhereTheyWereDrawn) {
  if (zelktest::runCommand("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") != 0) GTEST_SKIP() << "no fontTools";
  const std::vector<uint8_t> whole = gfsOf("fixtures/boxes-apart.ttf");
  const TPlaced was = placed();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/boxes-apart.ttf").string(), 0));
  std::string why;
  const auto direct = saveAs(false, &why);
  ASSERT_FALSE(direct.empty()) << why;
  std::filesystem::rename(direct, dir_ / "direct.ttf");

  const auto at = recordOffsets(whole);
  std::vector<uint8_t> old = whole;
  for (const size_t r : at) zelk::putLE32(old.data() + r + 28, 0);
  ASSERT_EQ(TTHMOD::ADDGLYPHSELBYTES(false, old), TTHMOD::GFS_READ) << TTHMOD::GFSREFUSAL;
  // square (a square around its points), apart (beside them) and both (around them, lsb apart)
  EXPECT_EQ(TTHMOD::GFSMENDED, (std::vector<uint16_t>{2, 4, 6}));
  for (const uint16_t g : {2, 4, 6}) {
    SCOPED_TRACE("glyph " + std::to_string(g));
    EXPECT_NE(GLYPHDATA[g].box(), was.records[g].box());
    EXPECT_EQ(GLYPHDATA[g].xMin() - TTHMOD::HMTX[g + 1].lsb(), was.records[g].xMin() - was.lsb[g]);
  }
  const auto through = saveAs(false, &why);
  ASSERT_FALSE(through.empty()) << why;
  EXPECT_EQ(drawnApart(dir_ / "direct.ttf", through), "");

  // lsbapart's box turned over from left to right, with and without a check value that holds
  const size_t lsbapart = at[5];
  for (const bool sealed : {false, true}) {
    SCOPED_TRACE(sealed ? "check value holds" : "no check value");
    std::vector<uint8_t> turned = old;
    TTHMOD::TGLYPHDATA rec = recordAt(turned, lsbapart);
    NODESUNIT::TBOUND box = rec.box();
    std::swap(box.xMin, box.xMax);
    rec.setBox(box);
    rec.setReserved(sealed ? TTHMOD::GLYPHRECORDCHECK(rec, turned.data() + lsbapart + 32, rec.storeLength()) : 0);
    std::copy(rec.raw.begin(), rec.raw.end(), turned.begin() + long(lsbapart));
    ASSERT_EQ(TTHMOD::ADDGLYPHSELBYTES(false, turned), TTHMOD::GFS_READ) << TTHMOD::GFSREFUSAL;
    EXPECT_EQ(GLYPHDATA[5].box(), was.records[5].box());
    EXPECT_EQ(TTHMOD::HMTX[6].lsb(), was.lsb[5]);
  }
}

// A point far off (past 16 bits, or near the 32-bit edge), an lsb at the end of its range, and a
// contour count of 0 (the points going to the next contour): the file opens with the glyph named;
// a save either writes a font ots-sanitize takes, with its head box the right way round, or
// stops naming the glyph, in both outline formats and with no overflow on the way. A record with a
// point no font can hold keeps its glyph empty, named, and the font saves, whether its check value
// holds (written so) or not (damage): read as it stands it would stop every save of the font.
TEST_F(GfsRecords, FarPointsMetricsAndEmptyContours) {
  if (zelktest::runCommand("command -v ots-sanitize >/dev/null") != 0) GTEST_SKIP() << "no ots-sanitize";
  const std::vector<uint8_t> whole = gfsOf("NotoSansLycian-Regular.ttf");
  const auto at = recordOffsets(whole);
  const size_t g = simpleGlyph(whole, at, 2);
  ASSERT_NE(g, 0u);
  const TrueTypeParts parts = trueTypeParts(whole, at[g]);
  const size_t metric = at[g] + 32 + recordAt(whole, at[g]).storeLength();  // lsb, advance (big-endian)
  const std::string named = "glyph #" + std::to_string(g) + " ";
  enum Expect { REFUSED, WRITTEN, EITHER };
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> patch;
    Expect ttf, otf;  // with the record's check value made to hold
    bool emptied;  // a contour without points was left out
    bool far = false;  // a point past 16 bits: the glyph is kept empty
  };
  const uint16_t first = zelk::getLE16(whole.data() + parts.counts[0]);
  const uint16_t second = zelk::getLE16(whole.data() + parts.counts[1]);
  const Case cases[] = {
      {"x near the 32-bit edge", [&](auto& b) { zelk::putLE32(b.data() + parts.points, 0x7FFFFF00u); }, WRITTEN, WRITTEN,
       false, true},
      {"y near the negative 32-bit edge", [&](auto& b) { zelk::putLE32(b.data() + parts.points + 4, 0x80000010u); },
       WRITTEN, WRITTEN, false, true},
      {"x just past 16 bits", [&](auto& b) { zelk::putLE32(b.data() + parts.points, 40000u); }, WRITTEN, WRITTEN, false,
       true},
      {"lsb 32767", [&](auto& b) { zelk::putBE16(b.data() + metric, 32767); }, WRITTEN, EITHER, false},
      {"lsb -32768", [&](auto& b) { zelk::putBE16(b.data() + metric, 0x8000); }, WRITTEN, EITHER, false},
      {"first contour without points",  // its flags go to the second contour
       [&](auto& b) {
         const auto flags = [&](int k, uint16_t n) {
           return std::vector<uint8_t>(b.begin() + long(parts.counts[size_t(k)] + 2),
                                       b.begin() + long(parts.counts[size_t(k)] + 2 + n));
         };
         const std::vector<uint8_t> f0 = flags(0, first), f1 = flags(1, second);
         uint8_t* p = b.data() + parts.counts[0];
         zelk::putLE16(p, 0);
         zelk::putLE16(p + 2, uint16_t(first + second));
         std::copy(f1.begin(), f1.end(), std::copy(f0.begin(), f0.end(), p + 4));
       },
       WRITTEN, WRITTEN, true},
  };
  for (const Case& c : cases)
   for (const bool sealed : {true, false}) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(sealed ? "check value holds" : "check value does not hold");
    std::vector<uint8_t> bad = whole;
    c.patch(bad);
    if (sealed) seal(bad, at[g]);
    const bool keptEmpty = c.far;
    for (const bool cff : {false, true}) {
      SCOPED_TRACE(cff ? "CFF" : "TrueType");
      ASSERT_EQ(TTHMOD::ADDGLYPHSELBYTES(false, bad), TTHMOD::GFS_READ) << TTHMOD::GFSREFUSAL;
      if (keptEmpty) {
        EXPECT_EQ(GLYPHDATA[g].numberOfContours(), 0);
        const std::string notice = TTHMOD::GFSDAMAGENOTICE();
        EXPECT_NE(notice.find("glyph record of glyph " + std::to_string(g) + " "), std::string::npos) << notice;
        EXPECT_NE(notice.find(sealed ? "holds what no glyph can: its outline data hold a point at "
                                     : "-32768 to 32767 units a font's coordinates can hold). The glyph was kept empty"),
                  std::string::npos)
            << notice;
        EXPECT_NE(notice.find("The glyph was kept empty: its outline is lost."), std::string::npos) << notice;
      }
      if (c.emptied) {
        EXPECT_EQ(TTHMOD::GFSMENDED, std::vector<uint16_t>{uint16_t(g)});
        EXPECT_NE(TTHMOD::GFSMENDNOTICE().find("contours without points left out"), std::string::npos);
        EXPECT_EQ(GLYPHDATA[g].numberOfContours(), source_[g].numberOfContours() - 1);
        EXPECT_EQ(GLYPHDATA[g].points(), source_[g].points());
      }
      const Expect want = cff ? c.otf : c.ttf;
      std::string why;
      const auto out = saveAs(cff, &why);
      if (out.empty()) {
        EXPECT_NE(want, WRITTEN) << why;
        EXPECT_NE(why.find(named), std::string::npos) << why;
        EXPECT_NE(why.find("-32768 to 32767"), std::string::npos) << why;
        continue;
      }
      EXPECT_NE(want, REFUSED);
      EXPECT_EQ(otsFault(out), "");
      ASSERT_TRUE(TTHMOD::LOADFONT(out.string(), 0)) << TTHMOD::ETRACK;
      const loadtest::FontBytes font(*zelk::readWholeFile(out));
      const uint32_t head = font.table("head").offset;
      EXPECT_LE(int16_t(font.u16(head + 36)), int16_t(font.u16(head + 40)));
      EXPECT_LE(int16_t(font.u16(head + 38)), int16_t(font.u16(head + 42)));
      if (c.emptied) {
        EXPECT_EQ(GLYPHDATA[g].numberOfContours(), source_[g].numberOfContours() - 1);
      }
    }
  }
}

// A composite placed far off by its component's offset, and a font glyph whose xMin was damaged
// (so that its origin lies 32,768 units from its points): each save writes a font ots-sanitize
// takes, with a head box the right way round, or stops naming the glyph, never a box or an
// outline wrapped around.
TEST_F(GfsRecords, FarComponentsAndOriginsAreWrittenOrNamed) {
  if (zelktest::runCommand("command -v ots-sanitize >/dev/null") != 0) GTEST_SKIP() << "no ots-sanitize";
  struct Case {
    const char* what;
    std::function<bool()> open;  // opens the damaged font or file
    uint16_t glyph;
    bool ttfWritten;  // else the TrueType save stops; the CFF save may do either
  };
  // glyph 3 of composite-boxes (c_offsets) is made of two offset copies of glyph 2 (lens)
  const std::vector<uint8_t> composites = gfsOf("fixtures/composite-boxes.ttf");
  const auto at = recordOffsets(composites);
  ASSERT_GE(at.size(), 4u);
  ASSERT_EQ(recordAt(composites, at[3]).components(), 2);
  const size_t arg1 = at[3] + 32 + 1 + recordAt(composites, at[3]).instructionLength() + 4;
  // (sealed: the record's check value made to hold, so that it reads as written; else it is
  // damage, and a component placed far outside the font keeps the glyph empty)
  const auto farOffset = [&](int16_t dx, bool sealed) {
    std::vector<uint8_t> bad = composites;
    zelk::putBE16(bad.data() + arg1, uint16_t(dx));
    if (sealed) seal(bad, at[3]);
    return TTHMOD::ADDGLYPHSELBYTES(false, bad) == TTHMOD::GFS_READ &&
           (sealed || (GLYPHDATA[3].components() == 0 &&
                       TTHMOD::GFSDAMAGENOTICE().find("its component 1 is placed " + std::to_string(dx) +
                                                      " units from the origin, far outside the font). The glyph was "
                                                      "kept empty") != std::string::npos));
  };
  // glyph 2 of the test font starts at its lsb; its xMin damaged to -32752
  const auto damagedXMin = [&] {
    loadtest::FontBytes font("fixtures/composite-boxes.ttf");
    font.put16(font.glyphOffset(2) + 2, uint16_t(int16_t(-32752)));
    return TTHMOD::LOADFONT(font.write(dir_, "xmin.ttf").string(), 0);
  };
  const Case cases[] = {
      {"component offset -32700 (the copy still fits)", [&] { return farOffset(-32700, true); }, 3, true},
      {"component offset 32700", [&] { return farOffset(32700, true); }, 3, false},
      {"component offset 32700, damage", [&] { return farOffset(32700, false); }, 3, true},
      {"glyph xMin -32752", damagedXMin, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool cff : {false, true}) {
      SCOPED_TRACE(cff ? "CFF" : "TrueType");
      ASSERT_TRUE(c.open());
      std::string why;
      const auto out = saveAs(cff, &why);
      if (out.empty()) {
        EXPECT_TRUE(cff || !c.ttfWritten) << why;
        EXPECT_NE(why.find("glyph #" + std::to_string(c.glyph) + " "), std::string::npos) << why;
        EXPECT_NE(why.find("-32768 to 32767"), std::string::npos) << why;
        continue;
      }
      EXPECT_TRUE(cff || c.ttfWritten);
      EXPECT_EQ(otsFault(out), "");
      const loadtest::FontBytes font(*zelk::readWholeFile(out));
      const uint32_t head = font.table("head").offset;
      EXPECT_LE(int16_t(font.u16(head + 36)), int16_t(font.u16(head + 40)));
      EXPECT_LE(int16_t(font.u16(head + 38)), int16_t(font.u16(head + 42)));
    }
  }
}

// A seeded sweep of damaged words: box words, counts and lengths of glyph records, header words,
// metric records, and the contour counts and first point of decoded outlines. Each file is
// refused with a reason or opens; every font written from one that opens, as a TrueType and as a
// CFF font and with a glyph deleted, passes ots-sanitize and opens again, and so does the glyph
// data file written from it.
// A save may stop (with its reason) where a far-off point cannot be written.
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
      const size_t metric = r + 32 + recordAt(whole, r).storeLength();
      words.push_back({metric, 2});
      const auto rec = recordAt(whole, r);
      if (rec.numberOfContours() > 0 && rec.components() == 0 && whole[r + 32] == TTHMOD::ENTRY_TRUETYPE) {
        const TrueTypeParts parts = trueTypeParts(whole, r);
        words.push_back({parts.counts[0], 2});
        words.push_back({parts.points, 4});
        words.push_back({parts.points + 4, 4});
      }
    }
    const uint32_t values[] = {0, 1, 2, 0x7FFF, 0x8000, 0xFFFF, 32767, 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0x7FFFFF00};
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
      const bool cubic = NODESUNIT::FPOSTSCRIPT != 0;
      EXPECT_EQ(saveAndCheck("swept", cubic), "") << what;
      if (!cubic) {  // the same outlines as charstrings
        ASSERT_EQ(TTHMOD::ADDGLYPHSELBYTES(false, bad), TTHMOD::GFS_READ) << what;
        EXPECT_EQ(saveAndCheck("swept-cff", true), "") << what;
      }
      EXPECT_EQ(TTHMOD::ADDGLYPHSEL(false, again.string()), TTHMOD::GFS_READ) << what << ": " << TTHMOD::GFSREFUSAL;
      EXPECT_EQ(saveAndCheck("swept-again"), "") << what;
      // and with glyph 1 deleted, as the command deletes a glyph in the middle of the font
      ASSERT_EQ(TTHMOD::ADDGLYPHSELBYTES(false, bad), TTHMOD::GFS_READ) << what;
      if (NUMGLYPHS > 2 && TTHMOD::UNCOMPOSEREMOVED(1, 1).empty()) {
        TTHMOD::REMOVEGLYPHS(1, 1);
        TTHMOD::REMOVETABLES(true);
        EXPECT_EQ(saveAndCheck("swept-deleted"), "") << what;
      }
    }
    EXPECT_GT(opened, src.rounds / 4);
    EXPECT_GE(written_, opened);  // most files that open save (a far-off point stops a save)
  }
}

// A seeded sweep of damaged fonts: one bit flipped in a glyph's box (its top bit half of those
// times) or in the rest of its data (coordinates, flags, component records). Every damaged font ots-sanitize takes and the program opens is saved as a
// TrueType and as a CFF font: each font written passes ots-sanitize and opens again; a save may
// stop, naming the glyph, where the damage put it past 16-bit coordinates.
TEST_F(GfsRecords, DamagedGlyphBitsNeverYieldARefusedFont) {
  if (zelktest::runCommand("command -v ots-sanitize >/dev/null") != 0) GTEST_SKIP() << "no ots-sanitize";
  for (const char* name : {"fixtures/composite-boxes.ttf", "quad-tricky.ttf"}) {
    SCOPED_TRACE(name);
    const loadtest::FontBytes whole(name);
    const uint32_t glyphs = whole.u16(whole.table("maxp").offset + 4);
    std::mt19937 rng(87);
    int opened = 0, written = 0;
    for (int round = 0; round < 24; ++round) {
      loadtest::FontBytes bad = whole;
      const uint32_t g = 1 + rng() % (glyphs - 1);
      const uint32_t from = bad.glyphOffset(g), to = bad.glyphOffset(g + 1);
      if (to <= from + 10) continue;  // an empty glyph
      // the top bit of a box word (32,768 units off), any bit of one, or any bit of the glyph's data
      const uint32_t kind = rng() % 3;
      const uint32_t at = from + (kind == 2 ? 10 + rng() % (to - from - 10) : 2 + 2 * (rng() % 4));
      bad.bytes[at] ^= uint8_t(kind == 0 ? 0x80 : 1u << (rng() % 8));
      const std::string what = "round " + std::to_string(round) + ": glyph " + std::to_string(g) + ", byte " +
                               std::to_string(at - from);
      const auto in = bad.write(dir_, "in.ttf");
      if (!otsFault(in).empty()) continue;  // the checkers refuse the input already
      for (const bool cff : {false, true}) {
        if (!TTHMOD::LOADFONT(in.string(), 0)) break;
        ++opened;
        std::string why;
        const auto out = saveAs(cff, &why);
        if (out.empty()) {
          EXPECT_NE(why.find("-32768 to 32767"), std::string::npos) << what << ": " << why;
          continue;
        }
        ++written;
        EXPECT_EQ(otsFault(out), "") << what << (cff ? " (CFF)" : "");
        EXPECT_TRUE(TTHMOD::LOADFONT(out.string(), 0)) << what;
      }
    }
    EXPECT_GT(opened, 12);
    EXPECT_GT(written, opened / 2);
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
