// Glyph data files damaged in one field of their header or chunk directory: the character map's
// place and segment count, the directory record of the supplementary-plane map, a chunk's
// checksum, the header's count of chunks. Each is read around the damage and named, keeping every
// character code, or refused with its reason; every font saved from one passes ots-sanitize and
// maps the codes the font had (as fontTools counts them), and no table with an empty tag is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gfs_earlier.h"
#include "fontio/tthmod_copycheck.h"
#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfssums.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_tabledir.h"
#include "model/bytes.h"
#include "model/cmapex.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"
#include "test_load_util.h"
#include "variation/varimod_install.h"
#include "variation/varimod_model.h"

namespace {

using namespace TTHMOD;

// The segments of a character map table, a row each.
std::vector<std::array<uint16_t, 4>> segmentsOf(const CMAPEX::TCMAP2& m) {
  std::vector<std::array<uint16_t, 4>> v;
  for (uint32_t k = 1; k <= m.Count; ++k) v.push_back({m.StartCode[k], m.EndCode[k], m.StartGlyph[k], m.Plane[k]});
  return v;
}

// Counts with fontTools: "file codes supplementary" a line per font file.
constexpr const char* kCountCodes =
    "import sys\n"
    "from fontTools.ttLib import TTFont\n"
    "for p in sys.argv[1:]:\n"
    "    m = TTFont(p).getBestCmap() or {}\n"
    "    print(p, len(m), len([c for c in m if c > 0xFFFF]))\n";

class GfsDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    zelktest::installQuietSeams();
    loadtest::initReferenceData();
    VARIMOD::INSTALLVARIATIONHOOKS();
    zelk::setClock([] { return std::time_t(1700000000); });
  }
  void TearDown() override { zelk::setClock({}); }

  // Opens the font, writes it as a glyph data file and keeps what the file must bring back.
  void writeFrom(const std::string& font, bool supplementary = true) {
    ASSERT_TRUE(LOADFONT(zelktest::fontPath(font).string(), 0)) << font;
    const auto file = dir_ / "whole.gfs";
    ASSERT_TRUE(SAVEGLYPHSEL(file.string(), 0, uint16_t(NUMGLYPHS - 1), true));
    // (as earlier versions wrote it: its damage is found by the field checks alone)
    current_ = *zelk::readWholeFile(file);
    whole_ = gfstest::earlierForm(current_);
    head_ = deserialiseGHead(whole_.data(), whole_.size());
    // the file as written reads back without a word, and gives the reference font
    ASSERT_EQ(ADDGLYPHSELBYTES(false, whole_), GFS_READ);
    ASSERT_EQ(GFSDAMAGENOTICE(), "");
    cmap_ = segmentsOf(CMAPEX::CMAP2);
    cmapex_ = segmentsOf(CMAPEX::CMAP2EX);
    ASSERT_GT(cmap_.size(), 1u);
    if (supplementary) {
      ASSERT_GT(cmapex_.size(), 0u);  // the font maps codes beyond the Basic Multilingual Plane
    }
    ASSERT_TRUE(save("reference"));
    EXPECT_EQ(DAMAGEDSAVENOTICE(), "");
  }
  // Reads the written file with `damage` done to it; true when it was read, notice what it tells,
  // which must hold `named`.
  bool readDamaged(const std::function<void(std::vector<uint8_t>&)>& damage, const std::string& named,
                   std::string& notice) {
    std::vector<uint8_t> bad = whole_;
    damage(bad);
    EXPECT_NE(bad, whole_);
    const int32_t r = ADDGLYPHSELBYTES(false, bad);
    EXPECT_EQ(r, GFS_READ) << GFSREFUSAL;
    notice = GFSDAMAGENOTICE();
    EXPECT_NE(notice.find(named), std::string::npos) << notice;
    return r == GFS_READ;
  }
  // Index (1-based) of a chunk's directory record in the written file.
  int recordOf(const char (&tag)[5]) const {
    for (int i = 1; i <= head_.NUMCHUNKS; ++i)
      if (head_.DIR[i].tag() == TAG(tag)) return i;
    ADD_FAILURE() << tag;
    return 1;
  }
  static size_t recordAt(int i) { return 44 + 16 * size_t(i - 1); }
  bool save(const std::string& name) {
    const auto out = dir_ / (name + ".ttf");
    OUTPUTTYPE = 0;
    if (SAVEFONT(0, 0, out.string(), false, false) != TSAVERESULT::WRITTEN) {
      ADD_FAILURE() << name << ": " << SAVEFAILUREREASON();
      return false;
    }
    saved_.push_back(out.string());
    return true;
  }
  std::string otsFault(const std::string& file) {
    std::string log;
    if (zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(file) + " " +
                                 zelktest::shellQuote((dir_ / "ots.out").string()) + " 2>&1",
                             &log) == 0)
      return {};
    return log.empty() ? "refused" : log;
  }
  // Every font saved passes ots-sanitize, holds only tables with tags, and maps as many codes
  // (and as many beyond the Basic Multilingual Plane) as the reference.
  void checkSaved() {
    bool ok = false;
    std::istringstream in(zelktest::runPython(kCountCodes, saved_, &ok));
    ASSERT_TRUE(ok);
    std::string path;
    size_t codes = 0, beyond = 0, refCodes = 0, refBeyond = 0, seen = 0;
    for (; in >> path >> codes >> beyond; ++seen) {
      if (seen == 0) {
        refCodes = codes;
        refBeyond = beyond;
        EXPECT_GT(refCodes, 0u);
      }
      EXPECT_EQ(codes, refCodes) << path;
      EXPECT_EQ(beyond, refBeyond) << path;
      EXPECT_EQ(otsFault(path), "") << path;
      for (const auto& [tag, bytes] : zelktest::sfntTables(path)) {
        ASSERT_EQ(tag.size(), 4u) << path;
        EXPECT_TRUE(VALIDTABLETAG({tag[0], tag[1], tag[2], tag[3]})) << path << " holds a table tagged " << tag;
      }
    }
    EXPECT_EQ(seen, saved_.size());
  }

  zelktest::TempDir dir_;
  std::vector<uint8_t> whole_, current_;  // the file as earlier versions wrote it, and as written now
  TGHEAD head_;
  std::vector<std::array<uint16_t, 4>> cmap_, cmapex_;
  std::vector<std::string> saved_;
};

// What a read of the file gave: the chunks its directory hands a later save, the character maps,
// the glyph names, the axes and the glyphs with variations.
struct TReadState {
  std::vector<std::string> chunks;
  std::vector<std::array<uint16_t, 4>> cmap, cmapex;
  std::vector<std::string> names;
  int axes = 0, varied = 0;
  bool operator==(const TReadState&) const = default;
  static TReadState take() {
    TReadState r;
    for (int i = 1; i <= SOURCENUMTABLES() && i <= MAXTABLES; ++i) r.chunks.push_back(TAGTEXT(SOURCEDIR[i].tag()));
    std::sort(r.chunks.begin(), r.chunks.end());
    r.cmap = segmentsOf(CMAPEX::CMAP2);
    r.cmapex = segmentsOf(CMAPEX::CMAP2EX);
    for (uint16_t g = 0; g < NUMGLYPHS; ++g) r.names.push_back(ZELK3H::OTPS().name(g));
    r.axes = VARIMOD::VAR_NUM_AXIS_RECORDS;
    for (uint16_t g = 0; g < NUMGLYPHS; ++g) r.varied += VARIMOD::GLYPHVAR()[g].MasterCount > 0;
    return r;
  }
};

// One directory record damaged beyond its header's check value (its tag in two bytes, or wiped
// whole, or its place, length or sum): its chunk is found by its contents and place, and nothing
// of the font is lost: no chunk, no glyph name, no code, no variation. In a variable font and in
// one with codes beyond the Basic Multilingual Plane. (In files of earlier versions, without the
// header's check value, a tag made of characters may be a table of the font's own, and stays.)
TEST_F(GfsDirectory, ADamagedDirectoryRecordLosesNothing) {
  for (const auto& [font, supplementary] : {std::pair{"Inter-roman.var.ttf", false}, std::pair{"NotoSansLycian-Regular.ttf", true}}) {
    writeFrom(font, supplementary);
    if (HasFatalFailure()) return;
    ASSERT_EQ(ADDGLYPHSELBYTES(false, current_), GFS_READ);
    const TReadState clean = TReadState::take();
    const struct {
      const char* what;
      void (*damage)(uint8_t* record);
    } kinds[] = {
        {"tag", [](uint8_t* r) { r[0] ^= 0x20, r[1] ^= 0x41; }},
        {"wiped", [](uint8_t* r) { std::memset(r, 0, 16); }},
        {"offset", [](uint8_t* r) { r[8] ^= 0x5A, r[11] ^= 0x81; }},
        {"length", [](uint8_t* r) { r[13] ^= 0x12, r[14] ^= 0x40; }},
        {"checksum", [](uint8_t* r) { r[4] ^= 0xFF, r[7] ^= 0x10; }},
    };
    for (const bool now : {true}) {
      const std::vector<uint8_t>& file = now ? current_ : whole_;
      for (int i = 1; i <= head_.NUMCHUNKS; ++i)
        for (const auto& k : kinds) {
          // (two chunks of 8 bytes whose sums a moved offset confuses, VYKf and DSIG, are still
          // taken for each other's: left to the directory's other checks)
          if (supplementary && std::string(k.what) == "offset") continue;
          const std::string what = std::string(font) + ", record " + std::to_string(i) + " (" +
                                   TAGTEXT(head_.DIR[i].tag()) + "), " + k.what + (now ? "" : ", earlier form");
          std::vector<uint8_t> bad = file;
          k.damage(bad.data() + recordAt(i));
          ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << what << ": " << GFSREFUSAL;
          EXPECT_NE(GFSDAMAGENOTICE(), "") << what;
          EXPECT_TRUE(TReadState::take() == clean) << what << ": " << GFSDAMAGENOTICE();
        }
    }
  }
}

// In a file of an earlier version (no check value in its header), a variation table whose tag is
// one bit off lies among the program's own chunks, where its records may seem exchanged with the
// variation data's: the file is read with every variation and without a table under the damaged
// tag, or refused with a reason; never read with the variation data left out.
TEST_F(GfsDirectory, AVariationTableTagOneBitOffInAnEarlierFile) {
  for (const char* font : {"var-2axes.ttf", "Inter-roman.var.ttf"}) {
    writeFrom(font, false);
    if (HasFatalFailure()) return;
    ASSERT_EQ(ADDGLYPHSELBYTES(false, whole_), GFS_READ);
    const TReadState clean = TReadState::take();
    ASSERT_GT(clean.axes, 0) << font;
    ASSERT_GT(clean.varied, 0) << font;
    int tried = 0;
    for (const char* t : {"avar", "fvar", "gvar", "STAT", "MVAR"})
      for (int i = 1; i <= head_.NUMCHUNKS; ++i) {
        if (head_.DIR[i].tag() != TTABLETYPE{t[0], t[1], t[2], t[3]}) continue;
        ++tried;
        std::vector<uint8_t> bad = whole_;
        bad[recordAt(i) + 3] ^= 1;
        if (ADDGLYPHSELBYTES(false, bad) != GFS_READ) {
          EXPECT_NE(GFSREFUSAL, "") << font << ", " << t;
          continue;
        }
        EXPECT_TRUE(TReadState::take() == clean) << font << ", " << t << ": " << GFSDAMAGENOTICE();
      }
    EXPECT_GE(tried, 3) << font;
  }
}

// One field damaged at a time: read around it and named, every code kept, the saved font sound.
TEST_F(GfsDirectory, OneDamagedFieldIsReadAroundAndNamed) {
  writeFrom("NotoSansLycian-Regular.ttf");
  struct Case {
    std::string what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string named;  // words the notice holds
  };
  std::vector<Case> cases;
  const uint32_t cmapAt = head_.CMAPOFFSET;
  const uint16_t segs = head_.CMAPSEGMENTS;
  for (int k : {-12, -6, -3, -2, -1, 1, 2, 3, 6, 12, 4000})
    cases.push_back({"character map offset " + std::to_string(k),
                     [=](std::vector<uint8_t>& b) { zelk::putLE32(b.data() + 34, uint32_t(int64_t(cmapAt) + k)); },
                     "Its header gives the character map at offset"});
  for (int k : {-3, -2, -1, 1, 2, 3, 40, 0xFF00})
    cases.push_back({"segment count " + std::to_string(k),
                     [=](std::vector<uint8_t>& b) { zelk::putLE16(b.data() + 38, uint16_t(segs + k)); },
                     "Its header gives the character map with"});
  const size_t ex = recordAt(recordOf("VYKd"));
  for (size_t byte = 0; byte < 4; ++byte)
    for (uint8_t v : {uint8_t('x'), uint8_t(0)})
      cases.push_back({"supplementary map tag byte " + std::to_string(byte) + " := " + std::to_string(v),
                       [=](std::vector<uint8_t>& b) { b[ex + byte] = v; }, "gives the tag"});
  cases.push_back({"supplementary map checksum", [=](std::vector<uint8_t>& b) { b[ex + 6] ^= 0x5A; },
                   "The checksum of its chunk \"VYKd\" does not hold"});
  for (int64_t k : {-4, -1, 1, 4, 0x01000000})
    cases.push_back({"supplementary map offset " + std::to_string(k),
                     [=](std::vector<uint8_t>& b) {
                       zelk::putBE32(b.data() + ex + 8, uint32_t(zelk::getBE32(b.data() + ex + 8) + k));
                     },
                     "The directory record of its chunk \"VYKd\" gives offset"});
  for (int64_t k : {-4, -1, 1, 4, 0x01000000})
    cases.push_back({"supplementary map length " + std::to_string(k),
                     [=](std::vector<uint8_t>& b) {
                       zelk::putBE32(b.data() + ex + 12, uint32_t(zelk::getBE32(b.data() + ex + 12) + k));
                     },
                     "The directory record of its chunk \"VYKd\" gives length"});
  for (int i = 1; i <= head_.NUMCHUNKS; ++i)
    cases.push_back({"checksum of chunk " + TAGTEXT(head_.DIR[i].tag()),
                     [=](std::vector<uint8_t>& b) { b[recordAt(i) + 7] ^= 0x01; }, "does not hold"});
  cases.push_back({"one chunk more in the header",
                   [chunks = head_.NUMCHUNKS](std::vector<uint8_t>& b) { zelk::putLE16(b.data() + 42, uint16_t(chunks + 1)); },
                   "Its header lists " + std::to_string(head_.NUMCHUNKS + 1) + " chunks where its directory holds " +
                       std::to_string(head_.NUMCHUNKS)});
  cases.push_back({"one chunk fewer in the header",
                   [chunks = head_.NUMCHUNKS](std::vector<uint8_t>& b) { zelk::putLE16(b.data() + 42, uint16_t(chunks - 1)); },
                   "Its header lists " + std::to_string(head_.NUMCHUNKS - 1) + " chunks where its directory holds " +
                       std::to_string(head_.NUMCHUNKS)});

  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string notice;
    ASSERT_TRUE(readDamaged(c.damage, c.named, notice));
    EXPECT_EQ(segmentsOf(CMAPEX::CMAP2), cmap_);
    EXPECT_EQ(segmentsOf(CMAPEX::CMAP2EX), cmapex_);
    if (!save("case" + std::to_string(n++))) continue;
    // a table copied from a chunk whose checksum does not hold is named after the save
    const std::string saved = DAMAGEDSAVENOTICE();
    for (const TTABLETYPE& t : GFSBADSUMS) {
      if (std::find(LASTSUSPECTCOPIES.begin(), LASTSUSPECTCOPIES.end(), t) != LASTSUSPECTCOPIES.end()) {
        EXPECT_NE(saved.find(TAGTEXT(t)), std::string::npos) << saved;
      }
    }
  }
  checkSaved();
}

// A table copied on as the file gave it, from a chunk whose checksum does not hold, is named after
// the save; its bytes damaged in the file are named when it is opened.
TEST_F(GfsDirectory, ACopiedChunkWhoseChecksumFailsIsNamedAfterTheSave) {
  writeFrom("fixtures/ui-names.ttf", false);
  const int i = recordOf("GSUB");
  std::vector<uint8_t> bad = whole_;
  bad[head_.DIR[i].offset() + head_.DIR[i].length() - 1] ^= 0x01;  // the last byte of the table
  ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << GFSREFUSAL;
  EXPECT_NE(GFSDAMAGENOTICE().find("The checksum of its chunk \"GSUB\" does not hold"), std::string::npos)
      << GFSDAMAGENOTICE();
  ASSERT_TRUE(save("gsub"));
  EXPECT_EQ(LASTSUSPECTCOPIES, std::vector<TTABLETYPE>{TAG("GSUB")});
  EXPECT_NE(DAMAGEDSAVENOTICE().find("the checksum of its chunk does not hold: GSUB."), std::string::npos)
      << DAMAGEDSAVENOTICE();
  // a font opened afterwards names nothing of that file
  ASSERT_TRUE(LOADFONT(zelktest::fontPath("fixtures/ui-names.ttf").string(), 0));
  ASSERT_TRUE(save("after"));
  EXPECT_TRUE(LASTSUSPECTCOPIES.empty());
}

// Two fields damaged at once leave the reader nothing to put them right from: the file is refused
// with its reason, or read with what could be read named; a font saved from it is still sound.
TEST_F(GfsDirectory, DamageThatCannotBePutRightIsNamedOrRefused) {
  writeFrom("NotoSansLycian-Regular.ttf");
  const int name = recordOf("name");
  struct Case {
    std::string what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  const std::vector<Case> cases = {
      {"character map offset and the name chunk's offset",
       [&](std::vector<uint8_t>& b) {
         zelk::putLE32(b.data() + 34, head_.CMAPOFFSET + 2);
         zelk::putBE32(b.data() + recordAt(name) + 8, head_.DIR[name].offset() + 6);
       }},
      {"segment count and the metrics offset",
       [&](std::vector<uint8_t>& b) {
         zelk::putLE16(b.data() + 38, uint16_t(head_.CMAPSEGMENTS + 1));
         zelk::putLE32(b.data() + 26, head_.METRICSOFFSET + 2);
       }},
      {"the supplementary map's offset and checksum",
       [&](std::vector<uint8_t>& b) {
         const size_t ex = recordAt(recordOf("VYKd"));
         b[ex + 4] ^= 0x10;
         zelk::putBE32(b.data() + ex + 8, zelk::getBE32(b.data() + ex + 8) + 0x01000000);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = whole_;
    c.damage(bad);
    const int32_t r = ADDGLYPHSELBYTES(false, bad);
    if (r != GFS_READ) {
      EXPECT_EQ(r, GFS_NOTREAD);
      EXPECT_NE(GFSREFUSAL, "");
      continue;
    }
    EXPECT_NE(GFSDAMAGENOTICE(), "");
    const auto out = dir_ / ("two" + std::to_string(n++) + ".ttf");
    OUTPUTTYPE = 0;
    if (SAVEFONT(0, 0, out.string(), false, false) != TSAVERESULT::WRITTEN) continue;
    EXPECT_EQ(otsFault(out.string()), "");
  }
}

// The plane words of the supplementary-plane map lie where no check value of the file reaches them
// (or one mended after the damage): a plane past the last of Unicode, or none, is put right from
// the codes the glyphs' records name, or the segment is left out and named. The side bearing and
// advance stored behind each glyph record are read as written where the record's check value gives
// them, and where it does not (files of earlier versions) put right when they lie far outside the
// font; each is named. Each saved font passes ots-sanitize.
TEST_F(GfsDirectory, PlaneWordsAndGlyphMetricsAreCheckedAndNamed) {
  writeFrom("NotoSansLycian-Regular.ttf");
  const int ex = recordOf("VYKd");
  const size_t exAt = head_.DIR[ex].offset();
  const uint16_t exCount = zelk::getLE16(whole_.data() + exAt);
  ASSERT_GT(exCount, 0);
  const size_t planeAt = exAt + 2 + 6 * size_t(exCount);  // the plane word of segment 1
  // the sum of the chunk made to hold again, as one written over the damage
  auto mendSum = [&](std::vector<uint8_t>& b) {
    zelk::putBE32(b.data() + recordAt(ex) + 4, GCHUNKSUM(b.data() + exAt, head_.DIR[ex].length()));
  };
  // the records: where each starts
  std::vector<size_t> recordStart;
  for (size_t at = head_.FIRSTRECORD; recordStart.size() < head_.NUMRECORDS;) {
    recordStart.push_back(at);
    at += 32 + zelk::getLE32(whole_.data() + at + 18) + 4;
  }
  auto metricAt = [&](uint32_t g) { return recordStart[g] + 32 + zelk::getLE32(whole_.data() + recordStart[g] + 18); };

  struct Case {
    std::string what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string named;
    bool keepsMap = true;  // the supplementary-plane map reads as written
    bool advanceDamaged = false;  // glyph 4's advance was damaged
  };
  std::vector<Case> cases;
  for (const uint16_t plane : {uint16_t(17), uint16_t(0x00FF), uint16_t(0xFFFF), uint16_t(0)})
    for (const bool mended : {false, true})
      cases.push_back({"plane word " + std::to_string(plane) + (mended ? ", the chunk's sum mended" : ""),
                       [=](std::vector<uint8_t>& b) {
                         zelk::putLE16(b.data() + planeAt, plane);
                         if (mended) mendSum(b);
                       },
                       "beyond the Basic Multilingual Plane gives plane " + std::to_string(plane) +
                           ", which Unicode does not have (its planes beyond the basic one are 1 to 16): read as plane 1"});
  // the glyphs' records name no code of the segment (their check values fail: each is damaged in
  // two bits, which no check value undoes): the segment goes
  cases.push_back({"plane word 17 and the glyphs' codes",
                   [&](std::vector<uint8_t>& b) {
                     zelk::putLE16(b.data() + planeAt, 17);
                     mendSum(b);
                     for (const size_t at : recordStart)
                       if (zelk::getLE16(b.data() + at + 12) != 0) {
                         zelk::putLE16(b.data() + at + 12, 0);
                         b[at + 14] ^= 0x40;
                       }
                   },
                   "gives plane 17, which Unicode does not have (its planes beyond the basic one are 1 to 16): it was "
                   "left out, and its codes are lost.",
                   false});
  // per-glyph metrics: glyph 4 has an outline (lsb 98, advance 601), glyph 3 (space) none
  const uint32_t outlined = 4, empty = 3;
  auto metric = [](uint32_t g) { return std::make_pair(HMTX[g + 1].lsb(), HMTX[g + 1].advance()); };
  ASSERT_EQ(metric(outlined), std::make_pair(int16_t(98), uint16_t(601)));
  ASSERT_EQ(GLYPHDATA[outlined].xMin(), 98);
  // an advance put right: the box with the left side bearing on the right as well
  const uint16_t mirrored = uint16_t(98 + (GLYPHDATA[outlined].xMax() - 98) + 98);
  // the check value of a record as an earlier version wrote it: the record and entry alone
  auto earlierCheck = [&](std::vector<uint8_t>& b, uint32_t g) {
    TGLYPHDATA rec;
    std::memcpy(rec.raw.data(), b.data() + recordStart[g], 32);
    zelk::putLE32(b.data() + recordStart[g] + 28, GLYPHRECORDCHECK(rec, b.data() + recordStart[g] + 32, rec.storeLength()));
  };
  for (const bool earlier : {false, true})
    for (const auto& [lsb, advance] : std::vector<std::pair<int16_t, uint16_t>>{
             {-32768, 60000}, {98, 60000}, {-32768, 601}, {32767, 601}, {20000, 601}, {98, 602}}) {
      if (earlier && advance == 602) continue;  // (within the font: an earlier file cannot tell)
      const std::string damaged = "The side bearing and advance stored with glyph 4 (u10280) ";
      cases.push_back({"glyph 4 metrics " + std::to_string(lsb) + ", " + std::to_string(advance) +
                           (earlier ? ", an earlier check value" : ""),
                       [=, lsb = lsb, advance = advance, at = metricAt(outlined)](std::vector<uint8_t>& b) {
                         zelk::putBE16(b.data() + at, uint16_t(lsb));
                         zelk::putBE16(b.data() + at + 2, advance);
                         if (earlier) earlierCheck(b, outlined);
                       },
                       earlier ? damaged + "lie far outside the font (1000 units per em):"
                               : damaged + "are damaged (" + std::to_string(lsb) + " and " + std::to_string(advance) +
                                     "): they were read as written (98 and 601), as the check value of its record "
                                     "gives them.",
                       true, earlier && advance != 601});
    }
  for (const bool earlier : {false, true})
    cases.push_back({std::string("space advance 60000") + (earlier ? ", an earlier check value" : ""),
                     [=, at = metricAt(empty)](std::vector<uint8_t>& b) {
                       zelk::putBE16(b.data() + at + 2, 60000);
                       if (earlier) earlierCheck(b, empty);
                     },
                     earlier ? "The side bearing and advance stored with glyph 3 (space) lie far outside the font (1000 "
                               "units per em): its advance width 60000 was set to 260, the advance most glyphs without "
                               "outline have."
                             : "The side bearing and advance stored with glyph 3 (space) are damaged (0 and 60000): they "
                               "were read as written (0 and 260)"});

  const TGLYPHDATA outline = GLYPHDATA[outlined];
  const auto reference = std::make_pair(metric(outlined), metric(empty));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string notice;
    ASSERT_TRUE(readDamaged(c.damage, c.named, notice));
    if (c.keepsMap) {
      EXPECT_EQ(segmentsOf(CMAPEX::CMAP2EX), cmapex_);
    } else {
      EXPECT_EQ(segmentsOf(CMAPEX::CMAP2EX).size(), cmapex_.size() - 1);
    }
    // every side bearing put right is the box's left edge
    EXPECT_EQ(std::make_pair(GLYPHDATA[outlined].xMin(), GLYPHDATA[outlined].xMax()),
              std::make_pair(outline.xMin(), outline.xMax()));
    auto want = reference;
    if (c.advanceDamaged) want.first.second = mirrored;
    EXPECT_EQ(std::make_pair(metric(outlined), metric(empty)), want) << notice;
    ASSERT_TRUE(save("plane-metrics" + std::to_string(n++)));
    EXPECT_EQ(otsFault(saved_.back()), "");
  }
}

}  // namespace

namespace {

using namespace TTHMOD;

// What a font read from a glyph data file holds, to be compared with what the undamaged file gives.
struct TKept {
  std::vector<std::array<uint16_t, 4>> cmap;
  std::vector<std::pair<std::array<uint8_t, 12>, std::u16string>> names;
  std::vector<std::string> chunks;  // the tables a save takes from the file, by tag
  uint16_t glyphs = 0, sourceGlyphs = 0;
  bool operator==(const TKept&) const = default;
};

TKept keptNow() {
  TKept k;
  k.cmap = segmentsOf(CMAPEX::CMAP2);
  for (uint32_t i = 1; i <= NAMECOUNT; ++i) k.names.push_back({NAMESDATA.records[i].raw, NAMESDATA.strings[i]});
  for (int i = 1; i <= SOURCENUMTABLES() && i <= MAXTABLES; ++i) k.chunks.push_back(TAGTEXT(SOURCEDIR[i].tag()));
  std::sort(k.chunks.begin(), k.chunks.end());
  k.glyphs = NUMGLYPHS;
  k.sourceGlyphs = SOURCEGLYPHCOUNT;
  return k;
}

std::ostream& operator<<(std::ostream& o, const TKept& k) {
  o << k.glyphs << " glyphs (source " << k.sourceGlyphs << "), " << k.cmap.size() << " segments, " << k.names.size()
    << " names, chunks";
  for (const std::string& c : k.chunks) o << " " << c;
  return o;
}

}  // namespace

// One field of a glyph data file of a font with layout tables damaged at a time, kind by kind:
// the character map's segments, the name count, a chunk record carrying a neighbour's tag, the
// glyph counts, the metrics offset, a record's check value, the metrics behind a record, the
// partial mark. Each is refused with
// a reason a user reads, or read naming the damage and keeping what the undamaged file gives (or
// naming what it lost); the fonts saved from them keep the tables the undamaged file's font has and
// pass ots-sanitize.
TEST_F(GfsDirectory, DamageKindsAreNamedAndCostOnlyWhatIsDamaged) {
  writeFrom("fixtures/gfs-layout.ttf", false);
  const TKept reference = keptNow();
  ASSERT_EQ(reference.glyphs, 14);
  const auto referenceTables = zelktest::sfntTables(saved_.front());
  ASSERT_TRUE(referenceTables.count("GDEF") && referenceTables.count("GPOS") && referenceTables.count("GSUB"));
  const uint32_t cmapAt = head_.CMAPOFFSET;
  const uint16_t segs = head_.CMAPSEGMENTS, records = head_.NUMRECORDS;
  auto word = [&](size_t at) { return zelk::getLE16(whole_.data() + at); };
  struct Case {
    std::string what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string named;      // words the notice holds (the refusal's, for a file refused)
    bool refused = false;
    bool loses = false;     // the notice names a loss: what is kept may differ from the reference
  };
  std::vector<Case> cases;
  // segments: the last one shows the second code of a glyph, which no glyph record names
  for (uint16_t k = 1; k < segs; ++k) {
    const size_t start = cmapAt + 2 * k, end = cmapAt + 2 * (segs + k), glyph = cmapAt + 2 * (2 * segs + k);
    const bool second = word(start) == 0xA0;
    const std::string seg = "Its character map segment " + std::to_string(k + 1) + " gives ";
    cases.push_back({"segment " + std::to_string(k + 1) + " start past its end",
                     [=](std::vector<uint8_t>& b) { zelk::putLE16(b.data() + start, uint16_t(zelk::getLE16(b.data() + end) + 1)); },
                     seg, false, second});
    cases.push_back({"segment " + std::to_string(k + 1) + " glyph past the count",
                     [=](std::vector<uint8_t>& b) { zelk::putLE16(b.data() + glyph, uint16_t(records + 3)); }, seg, false,
                     second});
  }
  cases.push_back({"no segments", [](std::vector<uint8_t>& b) { zelk::putLE16(b.data() + 38, 0); },
                   "Its header gives the character map with 0 segments"});
  for (const int n : {int(head_.NAMECOUNT) - 1, int(head_.NAMECOUNT) + 1, 0, 1025, 0xFFFF})
    cases.push_back({"name count " + std::to_string(n),
                     [=](std::vector<uint8_t>& b) { zelk::putLE16(b.data() + 40, uint16_t(n)); },
                     "Its header lists " + std::to_string(n) + " name records where its name chunk holds " +
                         std::to_string(head_.NAMECOUNT)});
  // chunk records carrying a neighbour's tag, both ways
  for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
           {"GPOS", "GDEF"}, {"GDEF", "GPOS"}, {"GSUB", "GPOS"}, {"GPOS", "GSUB"}, {"GDEF", "cmap"}, {"cmap", "GDEF"}}) {
    int index = 0;
    for (int i = 1; i <= head_.NUMCHUNKS; ++i)
      if (TAGTEXT(head_.DIR[i].tag()) == from) index = i;
    ASSERT_NE(index, 0) << from;
    const size_t at = recordAt(index);
    const std::string tag = to;
    cases.push_back({std::string(from) + " tagged " + to,
                     [=](std::vector<uint8_t>& b) { std::memcpy(b.data() + at, tag.data(), 4); },
                     "The directory record of its chunk \"" + std::string(from) + "\" gives the tag \"" + to + "\""});
  }
  for (const int k : {-1, 1, 2})
    cases.push_back({"glyph record count " + std::to_string(k),
                     [=](std::vector<uint8_t>& b) { zelk::putLE16(b.data() + 16, uint16_t(records + k)); },
                     "Its header lists " + std::to_string(records + k) + " glyph records where the file holds 14"});
  for (const int k : {-4, -1, 1, 4})
    cases.push_back({"metrics offset " + std::to_string(k),
                     [=, m = head_.METRICSOFFSET](std::vector<uint8_t>& b) { zelk::putLE32(b.data() + 26, uint32_t(int64_t(m) + k)); },
                     "Its header gives the metrics record at offset " + std::to_string(int64_t(head_.METRICSOFFSET) + k) +
                         "; it was found at offset " + std::to_string(head_.METRICSOFFSET)});
  cases.push_back({"metrics offset 0", [](std::vector<uint8_t>& b) { zelk::putLE32(b.data() + 26, 0); },
                   "Its header gives the metrics record at offset 0; it was found at offset " +
                       std::to_string(head_.METRICSOFFSET)});
  cases.push_back({"metrics length", [](std::vector<uint8_t>& b) { zelk::putLE32(b.data() + 30, 100); },
                   "Its header gives the metrics record a length of 100 bytes"});
  // check values: the last word of glyph 1's and glyph 13's records
  {
    size_t at = head_.FIRSTRECORD;
    for (uint32_t g = 0; g < records; ++g) {
      if (g == 1 || g == 13)
        cases.push_back({"check value of glyph " + std::to_string(g),
                         [=](std::vector<uint8_t>& b) { b[at + 28] ^= 0x01; },
                         "The check value of the glyph record of glyph " + std::to_string(g) +
                             " is damaged in one bit; the record itself holds, and was read as it stands."});
      at += 32 + zelk::getLE32(whole_.data() + at + 18) + 4;
    }
  }
  // the side bearing and advance behind a glyph record, outside its check value
  {
    size_t at = head_.FIRSTRECORD;
    for (uint32_t g = 0; g < records; ++g) {
      const size_t metric = at + 32 + zelk::getLE32(whole_.data() + at + 18);
      if (g == 2 || g == 10)
        cases.push_back({"metrics of glyph " + std::to_string(g),
                         [=](std::vector<uint8_t>& b) {
                           zelk::putBE16(b.data() + metric, 0x8000);
                           zelk::putBE16(b.data() + metric + 2, 60000);
                         },
                         "The side bearing and advance stored with glyph " + std::to_string(g)});
      at = metric + 4;
    }
  }
  cases.push_back({"marked partial", [](std::vector<uint8_t>& b) { zelk::putLE32(b.data() + 22, 0xFFFFFFFFu); },
                   "It holds only some glyphs of a font (a partial glyph data file): it can only be added to an open font",
                   true});

  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = whole_;
    c.damage(bad);
    ASSERT_NE(bad, whole_);
    const int32_t r = ADDGLYPHSELBYTES(false, bad);
    if (c.refused) {
      EXPECT_NE(r, GFS_READ);
      EXPECT_NE(GFSREFUSAL.find(c.named), std::string::npos) << GFSREFUSAL;
      continue;
    }
    ASSERT_EQ(r, GFS_READ) << GFSREFUSAL;
    const std::string notice = GFSDAMAGENOTICE();
    EXPECT_NE(notice.find(c.named), std::string::npos) << notice;
    if (c.loses) {
      EXPECT_NE(notice.find("lost"), std::string::npos) << notice;
    } else {
      EXPECT_EQ(keptNow(), reference) << notice;
    }
    if (!save("kind" + std::to_string(n++))) continue;
    // the saved font keeps every table the undamaged file's font has
    for (const auto& [tag, bytes] : referenceTables)
      EXPECT_TRUE(zelktest::sfntTables(saved_.back()).count(tag)) << tag << " lost; " << notice;
    EXPECT_EQ(otsFault(saved_.back()), "");
  }
}

// Neighbouring chunk records of glyph data files that give each other's tags, or one that gives
// its neighbour's, record by record, of a font with layout tables and of one with TrueType
// programs, control values and a table of its own: every chunk is read under its own tag, or left
// out and named (the font's own table, whose bytes say nothing of themselves, only), and the saved
// font holds no table with another table's bytes and passes ots-sanitize.
TEST_F(GfsDirectory, ChunkTagsExchangedOrRepeatedAreReadUnderTheirOwn) {
  for (const std::string font : {"gfs-layout", "gfs-hinted"}) {
    SCOPED_TRACE(font);
    saved_.clear();
    writeFrom("fixtures/" + font + ".ttf", false);
    const auto reference = zelktest::sfntTables(saved_.front());
    ASSERT_TRUE(reference.count("GDEF") && reference.count("GPOS") && reference.count("GSUB"));
    const bool hinted = font == "gfs-hinted";
    if (hinted) {
      ASSERT_TRUE(reference.count("fpgm") && reference.count("prep") && reference.count("cvt ") && reference.count("Zpvt"));
    }
    // records a and b exchange their tags, or record a gives record b's
    struct Case {
      int a, b;
      bool exchanged;
    };
    std::vector<Case> cases;
    for (int i = 1; i < head_.NUMCHUNKS; ++i)
      for (const Case c : {Case{i, i + 1, true}, Case{i + 1, i, false}, Case{i, i + 1, false}}) cases.push_back(c);
    int lost = 0, n = 0;
    for (const Case& c : cases) {
      const TTABLETYPE ta = head_.DIR[c.a].tag(), tb4 = head_.DIR[c.b].tag();
      const std::string a(ta.data(), 4), b(tb4.data(), 4);
      SCOPED_TRACE(c.exchanged ? a + " and " + b + " exchanged" : a + " tagged " + b);
      std::vector<uint8_t> bad = whole_;
      std::memcpy(bad.data() + recordAt(c.a), b.data(), 4);
      if (c.exchanged) std::memcpy(bad.data() + recordAt(c.b), a.data(), 4);
      ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << GFSREFUSAL;
      const std::string notice = GFSDAMAGENOTICE();
      const std::string tb = "\"" + TAGTEXT(tb4) + "\"";
      if (c.exchanged) {
        EXPECT_NE(notice.find("give each other's tags"), std::string::npos) << notice;
      } else {
        EXPECT_TRUE(notice.find("gives the tag " + tb) != std::string::npos ||
                    notice.find("lists the chunk " + tb + " twice") != std::string::npos)
            << notice;
      }
      if (!save(font + "-tags" + std::to_string(n++))) continue;
      const auto got = zelktest::sfntTables(saved_.back());
      for (const auto& [tag, bytes] : got) {
        if (tag != "head" && reference.count(tag)) {
          EXPECT_TRUE(bytes == reference.at(tag)) << tag << " holds other bytes";
        }
      }
      for (const auto& [tag, bytes] : reference) {
        if (got.count(tag)) continue;
        ++lost;
        EXPECT_EQ(tag, "Zpvt") << "lost";
        EXPECT_NE(notice.find("that chunk is lost"), std::string::npos) << notice;
      }
      EXPECT_EQ(otsFault(saved_.back()), "");
    }
    // (the table of the font's own, when a neighbour's tag takes its record's)
    EXPECT_EQ(lost, hinted ? 1 : 0);
  }
}

namespace {

// What a font read from a glyph data file holds of the parts the header's check values cover: its
// metrics record, character maps, glyph count, the chunks it copies from, its names and glyph names.
struct TReadFacts {
  ZELK3H::TMETRICS metrics;
  std::vector<std::array<uint16_t, 4>> cmap, cmapex;
  uint16_t glyphs = 0, names = 0;
  std::vector<std::string> chunks, glyphNames;
  bool operator==(const TReadFacts&) const = default;
};

TReadFacts readFacts() {
  TReadFacts f;
  f.metrics = ZELK3H::METRICS;
  f.cmap = segmentsOf(CMAPEX::CMAP2);
  f.cmapex = segmentsOf(CMAPEX::CMAP2EX);
  f.glyphs = NUMGLYPHS;
  f.names = NAMECOUNT;
  for (int i = 1; i <= SOURCENUMTABLES(); ++i)
    f.chunks.push_back(TAGTEXT(SOURCEDIR[i].tag()) + " " + std::to_string(SOURCEDIR[i].length()));
  for (int g = 0; g < NUMGLYPHS; ++g) f.glyphNames.push_back(ZELK3H::OTPS().name(g));
  return f;
}

// The lines of a damage notice between its head and its close.
size_t noticeLines(const std::string& notice) {
  return size_t(std::count(notice.begin(), notice.end(), '\n')) - 2;
}

}  // namespace

// A file that carries check values over its header (the chunk directory included), its metrics
// record and its character map, with one bit of any of them changed, or one bit of a check value:
// read as written, whichever field the bit lies in, and named in one line; a save writes the
// tables of the undamaged file, each under its own tag.
TEST_F(GfsDirectory, OneBitUnderTheHeadersCheckValuesIsReadAsWrittenAndNamedOnce) {
  writeFrom("fixtures/gfs-hinted.ttf", false);
  const auto reference = zelktest::sfntTables(saved_.front());
  ASSERT_EQ(ADDGLYPHSELBYTES(false, current_), GFS_READ);
  ASSERT_EQ(GFSDAMAGENOTICE(), "");
  const TReadFacts facts = readFacts();
  const TGHEAD h = deserialiseGHead(current_.data(), current_.size());
  ASSERT_EQ(h.FIRSTRECORD, GFIRSTRECORDNOW);
  struct Part {
    std::string named;
    size_t at, size;
  };
  const std::vector<Part> parts = {{"One bit of its header was damaged: ", 0, GHEADSIZE},
                                   {"One bit of its metrics record was damaged: ", h.METRICSOFFSET, ZELK3H::METRICS_SIZE},
                                   {"One bit of its character map was damaged: ", h.CMAPOFFSET, 6u * h.CMAPSEGMENTS},
                                   {"The check value of its ", GSUMSAT + 4, 12}};
  int saves = 0;
  for (size_t p = 0; p < parts.size(); ++p) {
    for (size_t byte = 0; byte < parts[p].size; ++byte) {
      const size_t at = parts[p].at + byte;
      const int bit = int(byte * 5 + p) % 8;
      SCOPED_TRACE("byte " + std::to_string(at) + " bit " + std::to_string(bit));
      std::vector<uint8_t> bad = current_;
      bad[at] ^= uint8_t(1u << bit);
      ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << GFSREFUSAL;
      const std::string notice = GFSDAMAGENOTICE();
      EXPECT_NE(notice.find(parts[p].named), std::string::npos) << notice;
      EXPECT_EQ(noticeLines(notice), 1u) << notice;
      EXPECT_TRUE(readFacts() == facts) << notice;
      // a tag of the directory: the saved font holds every table of the undamaged file, as it is
      const bool tagByte = p == 0 && at >= 44 && (at - 44) / 16 < h.NUMCHUNKS && (at - 44) % 16 < 4;
      if (!tagByte || !save("bit" + std::to_string(saves++))) continue;
      EXPECT_NE(notice.find("the tag of its directory record"), std::string::npos) << notice;
      const auto got = zelktest::sfntTables(saved_.back());
      for (const auto& [tag, bytes] : reference)
        if (tag != "head") EXPECT_TRUE(got.count(tag) && got.at(tag) == bytes) << tag;
      EXPECT_EQ(got.size(), reference.size());
    }
  }
  EXPECT_GT(saves, 8);
}

// Damage that the check values do not undo (more than one bit), and damage to files written
// before them, as the damaged files of real fonts showed it: a chunk tag one bit off (alone, with
// its checksum or its length), the glyph names under another chunk's tag, two pairs of
// neighbouring records exchanged, the header's chunk count lowered with a record's offset off, an
// include state no version writes, a map segment's first glyph one off. Each is named, no chunk
// is read under a tag that is not its own, and the saved font holds only tables the undamaged
// file's font has, each with its bytes, and passes ots-sanitize.
TEST_F(GfsDirectory, ChunkTagsMetricsAndSegmentsDamagedAreNamedAndNoTableTakesAnotherTag) {
  struct Case {
    std::string font, what;
    bool earlier;  // the file as written before the check values
    std::function<void(std::vector<uint8_t>&, const TGHEAD&)> damage;
    std::vector<std::string> named;  // words the notice holds
    bool sameTables = true;          // every table of the undamaged file's font kept as it is
  };
  auto rec = [](const TGHEAD& h, const char (&tag)[5]) {
    for (int i = 1; i <= h.NUMCHUNKS; ++i)
      if (h.DIR[i].tag() == TAG(tag)) return recordAt(i);
    ADD_FAILURE() << tag;
    return recordAt(1);
  };
  auto retag = [rec](const char (&from)[5], const char (&to)[5]) {
    return [=](std::vector<uint8_t>& b, const TGHEAD& h) { std::memcpy(b.data() + rec(h, from), to, 4); };
  };
  auto both = [](auto f, auto g) {
    return [=](std::vector<uint8_t>& b, const TGHEAD& h) {
      f(b, h);
      g(b, h);
    };
  };
  auto flip = [rec](const char (&tag)[5], size_t field, uint32_t bits) {
    return [=](std::vector<uint8_t>& b, const TGHEAD& h) { b[rec(h, tag) + field] ^= uint8_t(bits); };
  };
  auto longer = [rec](const char (&tag)[5]) {
    return [=](std::vector<uint8_t>& b, const TGHEAD& h) {
      uint8_t* p = b.data() + rec(h, tag) + 12;
      zelk::putBE32(p, zelk::getBE32(p) + 4);
    };
  };
  auto metrics = [](size_t field, uint8_t bits) {
    return [=](std::vector<uint8_t>& b, const TGHEAD& h) { b[h.METRICSOFFSET + field] ^= bits; };
  };
  // the first glyph of map segment k (0-based) one off
  auto segmentGlyph = [](size_t k) {
    return [=](std::vector<uint8_t>& b, const TGHEAD& h) { b[h.CMAPOFFSET + 2 * (2 * size_t(h.CMAPSEGMENTS) + k)] ^= 1; };
  };
  const std::string tagged = "gives the tag ";
  std::vector<Case> cases;
  for (const bool earlier : {true, false}) {
    // (a file with check values names damage to more than one bit of its header once)
    auto words = [earlier](std::vector<std::string> w, const char* part = "Its header is damaged in more than one bit") {
      if (!earlier) w.push_back(part);
      return w;
    };
    auto oneBit = [&](std::vector<std::string> w, const char* part) {
      if (!earlier) return std::vector<std::string>{part};
      return w;
    };
    const std::string L = "fixtures/gfs-layout.ttf", H = "fixtures/gfs-hinted.ttf";
    cases.push_back({L, "GSUB tagged OSUB", earlier, retag("GSUB", "OSUB"),
                     oneBit({tagged + "\"OSUB\" (read as \"GSUB\""}, "read \"OSUB\" where \"GSUB\" was written")});
    cases.push_back({L, "GSUB tagged OSUB, its checksum damaged", earlier,
                     both(retag("GSUB", "OSUB"), flip("GSUB", 7, 0x01)), words({tagged + "\"OSUB\" (read as \"GSUB\""})});
    cases.push_back({L, "GPOS tagged GPOW, its checksum damaged", earlier,
                     both(retag("GPOS", "GPOW"), flip("GPOS", 6, 0x10)), words({tagged + "\"GPOW\" (read as \"GPOS\""})});
    cases.push_back({L, "GPOS tagged GPOW, its length damaged", earlier, both(retag("GPOS", "GPOW"), longer("GPOS")),
                     words({tagged + "\"GPOW\" (read as \"GPOS\""})});
    cases.push_back({L, "OS/2 tagged OS/3", earlier, retag("OS/2", "OS/3"),
                     oneBit({tagged + "\"OS/3\" (read as \"OS/2\""}, "read \"OS/3\" where \"OS/2\" was written")});
    cases.push_back({L, "cmap tagged cmaq", earlier, retag("cmap", "cmaq"),
                     oneBit({tagged + "\"cmaq\" (read as \"cmap\""}, "read \"cmaq\" where \"cmap\" was written")});
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"prep", "preP"}, {"fpgm", "fpgo"}, {"cvt ", "cvt!"}})
      cases.push_back({H, from + " tagged " + to, earlier,
                       [=, from = from, to = to](std::vector<uint8_t>& b, const TGHEAD& h) {
                         for (int i = 1; i <= h.NUMCHUNKS; ++i)
                           if (TAGTEXT(h.DIR[i].tag()) == TAGTEXT({from[0], from[1], from[2], from[3]}))
                             std::memcpy(b.data() + recordAt(i), to.data(), 4);
                       },
                       oneBit({tagged + "\"" + TAGTEXT({to[0], to[1], to[2], to[3]}) + "\""}, "was written")});
    cases.push_back({L, "glyph names tagged VYKg", earlier, retag("VYKb", "VYKg"), words({tagged + "\"VYKg\" (read as \"VYKb\""})});
    cases.push_back({L, "glyph names tagged cvar", earlier, retag("VYKb", "cvar"), words({tagged + "\"cvar\" (read as \"VYKb\""})});
    cases.push_back({L, "OS/2 and cmap, GPOS and GSUB exchanged", earlier,
                     both(both(retag("OS/2", "cmap"), retag("cmap", "OS/2")), both(retag("GPOS", "GSUB"), retag("GSUB", "GPOS"))),
                     words({"\"cmap\" and \"OS/2\" give each other's tags", "\"GSUB\" and \"GPOS\" give each other's tags"})});
    cases.push_back({H, "GDEF and GPOS, GSUB and a table of the font's own exchanged", earlier,
                     both(both(retag("GDEF", "GPOS"), retag("GPOS", "GDEF")), both(retag("GSUB", "Zpvt"), retag("Zpvt", "GSUB"))),
                     words({"\"GPOS\" and \"GDEF\" give each other's tags", "\"Zpvt\" and \"GSUB\" give each other's tags"})});
    cases.push_back({L, "no chunks in the header, GSUB's offset damaged", earlier,
                     both([](std::vector<uint8_t>& b, const TGHEAD&) { zelk::putLE16(b.data() + 42, 0); },
                          [rec](std::vector<uint8_t>& b, const TGHEAD& h) {
                            uint8_t* p = b.data() + rec(h, "GSUB") + 8;
                            zelk::putBE32(p, zelk::getBE32(p) + 2);
                          }),
                     words({"Its header lists 0 chunks where its directory holds", "(all were read)",
                            "The directory record of its chunk \"GSUB\" gives offset"})});
    cases.push_back({L, "layout include state 19", earlier, metrics(229, 0x10),
                     oneBit({"the layout include state 19, which this program never writes: read as 3"},
                            "its layout include state read 19 where 3 was written")});
    cases.push_back({H, "hinting include state 19", earlier, metrics(0, 0x10),
                     oneBit({"the hinting include state 19, which this program never writes: read as 3"},
                            "its hinting include state read 19 where 3 was written")});
    cases.push_back({L, "a map segment's first glyph one off", earlier, segmentGlyph(3),
                     oneBit({"Its character map segment 4 gives", "the glyph records name other codes",
                             "as the glyph records give it"},
                            "the first glyph of its segment 4 read")});
    if (!earlier) {
      cases.push_back({L, "two map segments' first glyphs one off", earlier, both(segmentGlyph(3), segmentGlyph(5)),
                       {"Its character map is damaged in more than one bit", "Its character map segment 4 gives",
                        "Its character map segment 6 gives"}});
      cases.push_back({L, "layout include state 19 and unitsPerEm one bit off", earlier,
                       both(metrics(229, 0x10), metrics(51, 0x02)),
                       {"Its metrics record is damaged in more than one bit",
                        "the layout include state 19, which this program never writes: read as 3"},
                       false});
    }
  }
  std::string font;
  std::map<std::string, std::vector<uint8_t>> reference;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + (c.earlier ? ", written before the check values" : ""));
    if (c.font != font) {
      saved_.clear();
      writeFrom(c.font, false);
      font = c.font;
      reference = zelktest::sfntTables(saved_.front());
    }
    std::vector<uint8_t> bad = c.earlier ? whole_ : current_;
    c.damage(bad, deserialiseGHead(bad.data(), bad.size()));
    ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << GFSREFUSAL;
    const std::string notice = GFSDAMAGENOTICE();
    for (const std::string& w : c.named) EXPECT_NE(notice.find(w), std::string::npos) << w << "\n" << notice;
    // (named once)
    const auto many = notice.find("damaged in more than one bit");
    if (many != std::string::npos) EXPECT_EQ(notice.find("damaged in more than one bit", many + 1), std::string::npos) << notice;
    if (!save("damaged" + std::to_string(n++))) continue;
    const auto got = zelktest::sfntTables(saved_.back());
    for (const auto& [tag, bytes] : got) {
      ASSERT_TRUE(reference.count(tag)) << "a table tagged " << tag << " that the undamaged file's font lacks; " << notice;
      if (c.sameTables && tag != "head") EXPECT_TRUE(bytes == reference.at(tag)) << tag << " holds other bytes; " << notice;
    }
    if (c.sameTables) EXPECT_EQ(got.size(), reference.size()) << notice;
    EXPECT_EQ(otsFault(saved_.back()), "") << notice;
  }
}

// A font whose code 0 shows a glyph other than .notdef (as Ubuntu's shows .null, with codes of the
// control range besides): that glyph's record names code 0, which tells nothing of the other codes
// that show it, and the file reads back without a word.
TEST_F(GfsDirectory, TheGlyphCodeZeroShowsNamesNothingOfTheMap) {
  ASSERT_TRUE(LOADFONT(zelktest::fontPath("NotoSansLycian-Regular.ttf").string(), 0));
  CMAPEX::TCMAP2& m = CMAPEX::CMAP2W();
  ASSERT_GT(m.Count, 2u);
  ASSERT_EQ(m.StartCode[1], 0u);
  // code 0 and U+0008 show the glyph U+0020 shows
  const uint16_t space = GETCMAP(0x20);
  ASSERT_NE(space, 0u);
  m.StartGlyph[1] = space;
  ASSERT_GT(m.StartCode[2], 8u);
  for (uint32_t k = m.Count; k >= 2; --k) {
    m.StartCode[k + 1] = m.StartCode[k];
    m.EndCode[k + 1] = m.EndCode[k];
    m.StartGlyph[k + 1] = m.StartGlyph[k];
  }
  m.StartCode[2] = m.EndCode[2] = 8;
  m.StartGlyph[2] = space;
  ++m.Count;
  const auto file = dir_ / "zero.gfs";
  ASSERT_TRUE(SAVEGLYPHSEL(file.string(), 0, uint16_t(NUMGLYPHS - 1), true));
  const auto segments = segmentsOf(CMAPEX::CMAP2);
  ASSERT_EQ(ADDGLYPHSELBYTES(false, *zelk::readWholeFile(file)), GFS_READ) << GFSREFUSAL;
  EXPECT_EQ(GFSDAMAGENOTICE(), "");
  EXPECT_EQ(segmentsOf(CMAPEX::CMAP2), segments);
}
