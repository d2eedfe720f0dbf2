// Glyph data files damaged in one field of their header or chunk directory: the character map's
// place and segment count, the directory record of the supplementary-plane map, a chunk's
// checksum, the header's count of chunks. Each is read around the damage and named, keeping every
// character code, or refused with its reason; every font saved from one passes ots-sanitize and
// maps the codes the font had (as fontTools counts them), and no table with an empty tag is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gfs_earlier.h"
#include "fontio/tthmod_copycheck.h"
#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_tabledir.h"
#include "model/bytes.h"
#include "model/cmapex.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "support/scripted.h"
#include "test_load_util.h"
#include "variation/varimod_install.h"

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
    whole_ = gfstest::earlierForm(*zelk::readWholeFile(file));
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
  std::vector<uint8_t> whole_;
  TGHEAD head_;
  std::vector<std::array<uint16_t, 4>> cmap_, cmapex_;
  std::vector<std::string> saved_;
};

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
  // the glyphs' records name no code of the segment (their check values fail): the segment goes
  cases.push_back({"plane word 17 and the glyphs' codes",
                   [&](std::vector<uint8_t>& b) {
                     zelk::putLE16(b.data() + planeAt, 17);
                     mendSum(b);
                     for (const size_t at : recordStart)
                       if (zelk::getLE16(b.data() + at + 12) != 0) zelk::putLE16(b.data() + at + 12, 0);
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
                       [=, at = metricAt(outlined)](std::vector<uint8_t>& b) {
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
                         "The check value of the glyph record of glyph " + std::to_string(g) + " does not hold"});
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
