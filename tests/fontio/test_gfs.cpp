// Glyph data files: whole-font round trips of every test font, partial and group files, and the
// refusal of damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "gfs_earlier.h"
#include "fontio/groups_files.h"
#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfssums.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_tabledir.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/nodesunit_core.h"
#include "model/seams.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"
#include "test_load_util.h"
#include "variation/varimod_install.h"

namespace {

using TTHMOD::GLYPHDATA;
using TTHMOD::HMTX;
using TTHMOD::NUMGLYPHS;

// The bytes of glyph g's store entry; a raw entry in the type 1 form it decodes to, which is the
// form a glyph data file carries.
std::vector<uint8_t> entryOf(uint16_t g) {
  UNISTORE::USSELECT(uint16_t(g + 1));
  std::vector<uint8_t> e(UNISTORE::USLENGTH());
  if (!e.empty()) UNISTORE::USREAD(e.data(), uint32_t(e.size()));
  std::vector<uint8_t> decoded;
  if (TTHMOD::RAWTODECODED(e.data(), e.size(), GLYPHDATA[g], decoded)) return decoded;
  return e;
}

// Everything of the open font that a whole-font file must bring back.
struct FontState {
  uint16_t numGlyphs = 0;
  int32_t postscript = 0;
  std::vector<std::array<uint8_t, 32>> records;
  std::vector<std::vector<uint8_t>> entries;
  std::vector<TTHMOD::THMETRIC> metrics;
  std::array<uint8_t, 264> fontMetrics{};
  std::vector<uint16_t> cmap, cmapex;
  std::vector<std::array<uint8_t, 12>> nameRecords;
  std::vector<std::u16string> nameStrings;
  std::vector<std::array<uint8_t, 6>> kerns;
  std::vector<std::string> psNames;
  std::array<uint8_t, 407> guides{};
  std::array<uint8_t, 768> hints{};
  std::vector<std::string> groups;
  bool operator==(const FontState&) const = default;

  static FontState take() {
    FontState s;
    s.numGlyphs = NUMGLYPHS;
    s.postscript = NODESUNIT::FPOSTSCRIPT;
    for (uint16_t g = 0; g < NUMGLYPHS; ++g) {
      TTHMOD::TGLYPHDATA r = GLYPHDATA[g];
      r.setDecodedMark(-1);
      s.records.push_back(r.raw);
      s.entries.push_back(entryOf(g));
      s.metrics.push_back(HMTX[g + 1]);
      s.psNames.push_back(ZELK3H::OTPS().name(g));
    }
    ZELK3H::serialiseMetrics(ZELK3H::METRICS, s.fontMetrics.data());
    for (const auto* m : {&CMAPEX::CMAP2, &CMAPEX::CMAP2EX}) {
      auto& out = m == &CMAPEX::CMAP2 ? s.cmap : s.cmapex;
      for (uint32_t k = 1; k <= m->Count; ++k)
        out.insert(out.end(), {m->StartCode[k], m->EndCode[k], m->StartGlyph[k], m->Plane[k]});
    }
    for (uint32_t k = 1; k <= TTHMOD::NAMECOUNT; ++k) {
      auto r = TTHMOD::NAMESDATA.records[k].raw;
      std::memset(r.data() + 10, 0, 2);  // string offsets depend on the string storage's order
      s.nameRecords.push_back(r);
      s.nameStrings.push_back(TTHMOD::NAMESDATA.strings[k]);
    }
    for (uint32_t k = 1; k <= KERNST::NUMKERNS; ++k) s.kerns.push_back(KERNST::KERNDATA[k].raw);
    ZELK3H::serialiseGuides(ZELK3H::GUIDELINES, s.guides.data());
    ZELK3H::TCCDSTORE hints = ZELK3H::CCDSTORE;
    hints.LENGTH = 768;  // the chunk's length, set when it is written
    ZELK3H::serialiseCCDStore(hints, s.hints.data());
    for (int32_t i = 1; i <= GROUPS::NUMGROUPS; ++i) {
      std::string g = GROUPS::GROUPLIST[i].NAME() + ":" + std::to_string(GROUPS::GROUPLIST[i].flags);
      for (const auto& d : *GROUPS::GROUPLIST[i].defs) g += " " + d;
      s.groups.push_back(g);
    }
    return s;
  }
};

class Gfs : public ::testing::Test {
 protected:
  void SetUp() override {
    zelktest::installQuietSeams();
    loadtest::initReferenceData();
    VARIMOD::INSTALLVARIATIONHOOKS();  // the program reads the variation tables of every font it opens
    zelk::setClock([] { return std::time_t(1700000000); });
  }
  void TearDown() override {
    zelk::setClock({});
    GROUPS::CLEARGROUPS();
  }
  void load(const std::string& font) {
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0)) << font << " stage " << TTHMOD::ETRACK;
  }
  // A few private data to carry: groups, guides, hint values, a feature-file entry.
  static void addPrivateData() {
    GROUPS::CLEARGROUPS();
    GROUPS::GROUP_ADD("caps");
    GROUPS::GROUPLIST[1].flags = GROUPS::KERN_CLASS;
    GROUPS::GROUP_ADDINPUTSTRING(1, "A-C");
    GROUPS::GROUP_ADD("linked");
    GROUPS::GROUPLIST[2].flags = GROUPS::LINK_LSB;
    GROUPS::GROUP_ADDINPUTSTRING(2, "a.sc b.sc");
    auto& gl = ZELK3H::GUIDELINES;
    gl.NUMX = 2;
    gl.X[1] = 100;
    gl.X[2] = -40;
    gl.NUMY = 1;
    gl.Y[1] = 512;
    gl.SHOWN = 1;
    ZELK3H::OTRECORD.COUNT = 1;
    ZELK3H::OTRECORD.setName(1, "liga.feax");
    ZELK3H::OTRECORD.SELECTED[1] = 1;
  }
  std::vector<uint8_t> bytesOf(const std::filesystem::path& p) { return *zelk::readWholeFile(p); }
  zelktest::TempDir dir_;
};

// ---- whole fonts -------------------------------------------------------------------------------

class GfsRoundTrip : public Gfs, public ::testing::WithParamInterface<const char*> {};

TEST_P(GfsRoundTrip, WholeFontReadsBackAndWritesIdentically) {
  load(GetParam());
  addPrivateData();
  const auto file = dir_ / "font.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(file.string(), 0, uint16_t(NUMGLYPHS - 1), true));
  const FontState before = FontState::take();
  const auto first = bytesOf(file);

  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, file.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
  const FontState after = FontState::take();
  EXPECT_EQ(after.numGlyphs, before.numGlyphs);
  EXPECT_EQ(after.records, before.records);
  EXPECT_TRUE(after.entries == before.entries);
  EXPECT_EQ(after.metrics, before.metrics);
  EXPECT_EQ(after.cmap, before.cmap);
  EXPECT_EQ(after.cmapex, before.cmapex);
  EXPECT_EQ(after.nameRecords, before.nameRecords);
  EXPECT_EQ(after.nameStrings, before.nameStrings);
  EXPECT_EQ(after.kerns, before.kerns);
  EXPECT_EQ(after.psNames, before.psNames);
  EXPECT_EQ(after.guides, before.guides);
  EXPECT_EQ(after.hints, before.hints);
  EXPECT_EQ(after.groups, before.groups);
  EXPECT_EQ(after.postscript, before.postscript);
  EXPECT_EQ(ZELK3H::OTRECORD.name(1), "liga.feax");

  // The reopened font writes the same file again.
  const auto again = dir_ / "again.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(again.string(), 0, uint16_t(NUMGLYPHS - 1), true));
  EXPECT_TRUE(bytesOf(again) == first);
}

INSTANTIATE_TEST_SUITE_P(Fonts, GfsRoundTrip,
                         ::testing::Values("NotoSansLycian-Regular.ttf", "LiberationSans-Regular.ttf",
                                           "DejaVuSans.ttf", "quad-tricky.ttf", "colr-v0.ttf",
                                           "sbix-2strikes.ttf", "svg-docs.ttf", "var-2axes.ttf",
                                           "StandardSymbolsPS.otf", "LeagueSpartan-Regular.otf",
                                           "Cantarell-Regular.otf", "cubic-tricky.otf",
                                           "Inter-roman.var.ttf", "TwemojiMozilla.ttf"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST_F(Gfs, HeaderAndChunks) {
  load("LiberationSans-Regular.ttf");
  const auto file = dir_ / "lib.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(file.string(), 0, uint16_t(NUMGLYPHS - 1), true));
  const auto b = bytesOf(file);
  const TTHMOD::TGHEAD h = TTHMOD::deserialiseGHead(b.data(), b.size());
  EXPECT_EQ(h.FIRSTRECORD, TTHMOD::GFIRSTRECORDNOW);  // the header and its check values
  EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 15), std::string("\x0aVYKzelk2.0"));
  EXPECT_EQ(b[15], 0);
  EXPECT_EQ(h.NUMRECORDS, NUMGLYPHS);
  EXPECT_EQ(h.SOURCEGLYPHS, NUMGLYPHS);
  EXPECT_EQ(h.VERSION, 3);
  EXPECT_EQ(h.PARTIAL, 0);
  EXPECT_EQ(h.METRICSLENGTH, 264u);

  // The chunks the file carries, each inside the file; nothing of the source font's own
  // tables that the file does not hold (glyf, loca, head, hmtx, ...).
  std::vector<std::string> tags;
  for (int i = 1; i <= h.NUMCHUNKS; ++i) {
    const auto& r = h.DIR[i];
    const auto tag = r.tag();
    tags.emplace_back(tag.begin(), tag.end());
    EXPECT_LE(uint64_t(r.offset()) + r.length(), b.size()) << tags.back();
  }
  // (OS/2 and cmap ride along for the table version and the subtables kept as they came.)
  for (const char* t : {"cvt ", "fpgm", "prep", "gasp", "kern", "GPOS", "GSUB", "name", "VYKa", "VYKb",
                        "VYKc", "VYKd", "VYKe", "VYKf", "OS/2", "cmap"})
    EXPECT_NE(std::find(tags.begin(), tags.end(), t), tags.end()) << t;
  for (const char* t : {"glyf", "loca", "head", "hmtx", "hhea", "maxp", "post", "hdmx", "VYKv"})
    EXPECT_EQ(std::find(tags.begin(), tags.end(), t), tags.end()) << t;

  // Copied chunks are the source's tables byte for byte.
  const loadtest::FontBytes src("LiberationSans-Regular.ttf");
  for (const char* t : {"fpgm", "prep", "GSUB"}) {
    const auto& st = src.table(t);
    const int i = int(std::find(tags.begin(), tags.end(), t) - tags.begin()) + 1;
    ASSERT_EQ(h.DIR[i].length(), st.length);
    EXPECT_EQ(0, std::memcmp(b.data() + h.DIR[i].offset(), src.bytes.data() + st.offset, st.length)) << t;
  }
}

TEST_F(Gfs, CubicFontsWriteVersion2) {
  load("cubic-tricky.otf");
  const auto file = dir_ / "c.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(file.string(), 0, uint16_t(NUMGLYPHS - 1), true));
  const auto b = bytesOf(file);
  const auto h = TTHMOD::deserialiseGHead(b.data(), b.size());
  EXPECT_EQ(h.VERSION, 2);
  EXPECT_EQ(h.POSTSCRIPT, 1);
}

TEST_F(Gfs, NoPairsAndNoRangesWriteNoChunks) {
  load("LiberationSans-Regular.ttf");
  KERNST::NUMKERNS = 0;
  ZELK3H::GASP.setNumRanges(0);
  const auto file = dir_ / "bare.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(file.string(), 0, uint16_t(NUMGLYPHS - 1), true));
  const auto b = bytesOf(file);
  const auto h = TTHMOD::deserialiseGHead(b.data(), b.size());
  for (int i = 1; i <= h.NUMCHUNKS; ++i) {
    EXPECT_NE(h.DIR[i].tag(), TTHMOD::TAG("kern"));
    EXPECT_NE(h.DIR[i].tag(), TTHMOD::TAG("gasp"));
    EXPECT_NE(h.DIR[i].tag(), TTHMOD::TAG("xern")) << "no renamed record either";
  }
}

// A file from outside whose pairs are out of order, some of them twice, reads back in key order
// with the first of each key: the pair store is searched by halving.
TEST_F(Gfs, PairsOutOfOrderReadBackInKeyOrder) {
  load("LiberationSans-Regular.ttf");
  const KERNST::TKERN written[] = {{40, 7, -5}, {36, 9, -10}, {40, 7, 30}, {36, 2, -20}, {38, 1, 4}};
  KERNST::NUMKERNS = 0;
  for (const auto& p : written) KERNST::KERNDATAW()[++KERNST::NUMKERNS].set(p);
  const auto file = dir_ / "unsorted.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(file.string(), 0, uint16_t(NUMGLYPHS - 1), true));
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, file.string()), TTHMOD::GFS_READ);
  std::vector<KERNST::TKERN> read;
  for (uint32_t k = 1; k <= KERNST::NUMKERNS; ++k) read.push_back(KERNST::KERNDATA[k].get());
  EXPECT_EQ(read, (std::vector<KERNST::TKERN>{{36, 2, -20}, {36, 9, -10}, {38, 1, 4}, {40, 7, -5}}));
  KERNST::TKERN again{38, 1, 0};
  EXPECT_EQ(TTHMOD::KERNINSERT(again), 3);
  EXPECT_EQ(again.value, 4);
}

// ---- partial files ------------------------------------------------------------------------------

TEST_F(Gfs, PartialRangeAddsGlyphsWithoutCodes) {
  load("LiberationSans-Regular.ttf");
  const auto file = dir_ / "part.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(file.string(), 36, 40, false));
  std::vector<std::vector<uint8_t>> entries;
  std::vector<TTHMOD::THMETRIC> metrics;
  std::vector<uint32_t> codes;
  for (uint16_t g = 36; g <= 40; ++g) {
    ASSERT_EQ(TTHMOD::GCOMPS(g), 0);
    auto e = entryOf(g);
    const uint16_t L = GLYPHDATA[g].instructionLength();
    e.erase(e.begin() + 1, e.begin() + 1 + L);  // partial files carry no instructions
    entries.push_back(e);
    metrics.push_back(HMTX[g + 1]);
    codes.push_back(TTHMOD::GETGUCODEEX(g));
  }
  const auto b = bytesOf(file);
  const auto h = TTHMOD::deserialiseGHead(b.data(), b.size());
  EXPECT_EQ(h.PARTIAL, -1);
  EXPECT_EQ(h.NUMRECORDS, 5);
  EXPECT_EQ(h.NUMCHUNKS, 0);
  // the font's metrics record rides along, for its em
  EXPECT_EQ(h.METRICSLENGTH, 264u);
  EXPECT_EQ(uint64_t(h.METRICSOFFSET) + h.METRICSLENGTH, b.size());

  load("DejaVuSans.ttf");  // the same em (2048): the glyphs come as they are
  const uint16_t base = NUMGLYPHS;
  const auto cmapBefore = FontState::take().cmap;
  // A partial file needs an open font; a whole font needs none.
  EXPECT_EQ(TTHMOD::ADDGLYPHSEL(false, file.string()), TTHMOD::GFS_WRONGKIND);
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(true, file.string()), TTHMOD::GFS_READ);
  ASSERT_EQ(NUMGLYPHS, base + 5);
  for (int k = 0; k < 5; ++k) {
    const uint16_t g = uint16_t(base + k);
    EXPECT_EQ(entryOf(g), entries[k]);
    EXPECT_EQ(HMTX[g + 1], metrics[k]);
    EXPECT_EQ(GLYPHDATA[g].instructionLength(), 0);
    EXPECT_EQ(GLYPHDATA[g].decodedMark(), -1);
    EXPECT_EQ(uint32_t(GLYPHDATA[g].codeHigh()) << 16 | GLYPHDATA[g].codeLow(), codes[k]);
    EXPECT_EQ(TTHMOD::GETGUCODEEX(g), 0u) << "no code point in the character map";
  }
  EXPECT_EQ(FontState::take().cmap, cmapBefore);

  // The whole font file is refused while a font is open.
  const auto whole = dir_ / "whole.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(whole.string(), 0, uint16_t(NUMGLYPHS - 1), true));
  EXPECT_EQ(TTHMOD::ADDGLYPHSEL(true, whole.string()), TTHMOD::GFS_WRONGKIND);
}

TEST_F(Gfs, PartialRangeLeavesOutComposites) {
  load("quad-tricky.ttf");
  int simple = 0;
  for (uint16_t g = 1; g < NUMGLYPHS; ++g) simple += TTHMOD::GCOMPS(g) == 0;
  const auto file = dir_ / "q.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(file.string(), 1, uint16_t(NUMGLYPHS - 1), false));
  const auto b = bytesOf(file);
  EXPECT_EQ(TTHMOD::deserialiseGHead(b.data(), b.size()).NUMRECORDS, simple);
  ASSERT_LT(simple, NUMGLYPHS - 1) << "the font has composites";
}

TEST_F(Gfs, GroupFileCarriesTheGroupsGlyphs) {
  load("LiberationSans-Regular.ttf");
  GROUPS::CLEARGROUPS();
  GROUPS::GROUP_ADD("abc");
  GROUPS::GROUP_ADDINPUTSTRING(1, "C A B nosuchglyph");
  GROUPS::GROUP_ADD("nothing");
  GROUPS::GROUP_ADDINPUTSTRING(2, "nosuchglyph");
  const auto none = dir_ / "none.gfs";
  EXPECT_FALSE(TTHMOD::SAVEGLYPHSEL(none.string(), 2, 0, false));
  EXPECT_FALSE(std::filesystem::exists(none));

  const auto file = dir_ / "grp.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(file.string(), 1, 0, false));
  std::vector<std::vector<uint8_t>> entries;
  for (char c : {'C', 'A', 'B'}) {  // in the order of the definitions
    const uint16_t g = TTHMOD::GETCMAP(uint16_t(c));
    auto e = entryOf(g);
    e.erase(e.begin() + 1, e.begin() + 1 + GLYPHDATA[g].instructionLength());
    entries.push_back(e);
  }
  load("DejaVuSans.ttf");  // the same em
  const uint16_t base = NUMGLYPHS;
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(true, file.string()), TTHMOD::GFS_READ);
  ASSERT_EQ(NUMGLYPHS, base + 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(entryOf(uint16_t(base + k)), entries[k]);
}

// A range of glyphs from a font of another em is brought to the em of the font it is added to:
// outlines, bounding boxes, side bearings and advances; hint blocks (cubic glyphs) do not come
// along, and the reader says what it did. A file of a font of the same em adds its glyphs as they
// are.
TEST_F(Gfs, PartialRangeOfAnotherEmIsScaledToTheOpenFont) {
  const struct {
    const char* from;
    const char* to;
    uint16_t fromEm, toEm;
    char first, last;
  } cases[] = {
      {"LeagueSpartan-Regular.otf", "Cantarell-Regular.otf", 2000, 1000, 'A', 'Z'},  // cubic, hinted
      {"LiberationSans-Regular.ttf", "NotoSansLycian-Regular.ttf", 2048, 1000, 'A', 'Z'},  // quadratic
      {"NotoSansLycian-Regular.ttf", "LiberationSans-Regular.ttf", 1000, 2048, '\0', '\0'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " into " + c.to);
    load(c.from);
    ASSERT_EQ(ZELK3H::METRICS.unitsPerEm, c.fromEm);
    uint16_t first = TTHMOD::GETCMAP(uint16_t(c.first)), last = TTHMOD::GETCMAP(uint16_t(c.last));
    if (c.first == 0) {
      first = 1;
      last = uint16_t(NUMGLYPHS - 1);
    }
    ASSERT_GT(first, 0);
    ASSERT_GE(last, first);
    // the glyphs the file carries (composites stay behind), as the source font has them
    struct Glyph {
      std::vector<NODESUNIT::TPOINT> points;
      NODESUNIT::TBOUND box;
      TTHMOD::THMETRIC metric;
    };
    std::vector<Glyph> glyphs;
    uint32_t hinted = 0;
    auto outline = [](uint16_t g) {
      auto nodes = NODESUNIT::newNodes();
      TTHMOD::TEMPGLYPH temp;
      TTHMOD::OPENGLYPH(*nodes, temp, g, false);
      std::vector<NODESUNIT::TPOINT> pts;
      for (int i = 1; i <= nodes->NumPoints; ++i) {
        pts.push_back(nodes->Points[i]);
        if (nodes->IsCubic) pts.insert(pts.end(), {nodes->Control1[i], nodes->Control2[i]});
      }
      return pts;
    };
    for (uint16_t g = first; g <= last; ++g) {
      if (TTHMOD::GCOMPS(g) > 0) continue;
      glyphs.push_back({outline(g), GLYPHDATA[g].box(), HMTX[g + 1]});
      hinted += NODESUNIT::FPOSTSCRIPT && GLYPHDATA[g].instructionLength() > 0;
    }
    ASSERT_GT(glyphs.size(), 2u);
    const auto file = dir_ / "range.gfs";
    ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(file.string(), first, last, false));

    load(c.to);
    ASSERT_EQ(ZELK3H::METRICS.unitsPerEm, c.toEm);
    const uint16_t base = NUMGLYPHS;
    ASSERT_EQ(TTHMOD::ADDGLYPHSEL(true, file.string()), TTHMOD::GFS_READ);
    ASSERT_EQ(NUMGLYPHS, base + glyphs.size());
    EXPECT_EQ(TTHMOD::GFSADDED.fromEm, c.fromEm);
    EXPECT_EQ(TTHMOD::GFSADDED.toEm, c.toEm);
    EXPECT_EQ(TTHMOD::GFSADDED.hintsDropped, hinted);
    const double f = double(c.toEm) / c.fromEm;
    auto scaled = [&](int32_t v) { return int32_t(std::nearbyint(double(v) * c.toEm / c.fromEm)); };
    for (size_t k = 0; k < glyphs.size(); ++k) {
      const uint16_t g = uint16_t(base + k);
      const Glyph& src = glyphs[k];
      SCOPED_TRACE("glyph " + std::to_string(k));
      EXPECT_EQ(HMTX[g + 1].advance(), scaled(src.metric.advance()));
      EXPECT_EQ(HMTX[g + 1].lsb(), scaled(src.metric.lsb()));
      const NODESUNIT::TBOUND b = GLYPHDATA[g].box();
      EXPECT_EQ(std::vector<int>({b.xMin, b.yMin, b.xMax, b.yMax}),
                std::vector<int>({scaled(src.box.xMin), scaled(src.box.yMin), scaled(src.box.xMax), scaled(src.box.yMax)}));
      EXPECT_EQ(GLYPHDATA[g].instructionLength(), 0);
      const auto pts = outline(g);
      ASSERT_EQ(pts.size(), src.points.size());
      // a point the decoder derives (a midpoint between two off-curve points) is rounded once in
      // the source font, that half unit scaled, and once more here
      const double tolerance = 1.01 + 0.5 * f;
      for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].x, src.points[i].x * f, tolerance) << "point " << i;
        EXPECT_NEAR(pts[i].y, src.points[i].y * f, tolerance) << "point " << i;
      }
    }

    // The font saved with them: sanitary, and the added glyphs' advances and outline boxes, as
    // fontTools reads them, at the open font's em.
    const auto saved = dir_ / (NODESUNIT::FPOSTSCRIPT ? "added.otf" : "added.ttf");
    TTHMOD::OUTPUTTYPE = NODESUNIT::FPOSTSCRIPT ? 1 : 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, saved.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
    std::string log;
    if (zelktest::runCommand("command -v ots-sanitize >/dev/null") == 0) {
      EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(saved.string()) + " " +
                                         zelktest::shellQuote((dir_ / "o").string()) + " 2>&1",
                                     &log),
                0)
          << log;
    }
    const char* script =
        "import sys\nfrom fontTools.ttLib import TTFont\nfrom fontTools.pens.boundsPen import BoundsPen, ControlBoundsPen\n"
        "f = TTFont(sys.argv[1]); order = f.getGlyphOrder(); gs = f.getGlyphSet()\n"
        "assert f['head'].unitsPerEm == int(sys.argv[4])\n"
        "for i in range(int(sys.argv[2]), int(sys.argv[3])):\n"
        "    p = (BoundsPen if 'CFF ' in f else ControlBoundsPen)(gs); gs[order[i]].draw(p)\n"
        "    b = p.bounds or (0, 0, 0, 0)\n"
        "    print(f['hmtx'][order[i]][0], *[round(v) for v in b])\n";
    ASSERT_EQ(zelktest::runCommand("/usr/bin/python3 -c " + zelktest::shellQuote(script) + " " +
                                       zelktest::shellQuote(saved.string()) + " " + std::to_string(base) + " " +
                                       std::to_string(base + glyphs.size()) + " " + std::to_string(c.toEm) + " 2>&1",
                                   &log),
              0)
        << log;
    std::istringstream read(log);
    for (size_t k = 0; k < glyphs.size(); ++k) {
      const Glyph& src = glyphs[k];
      int advance = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0;
      ASSERT_TRUE(read >> advance >> xMin >> yMin >> xMax >> yMax) << log;
      EXPECT_EQ(advance, scaled(src.metric.advance())) << "glyph " << k;
      if (src.box.xMax <= src.box.xMin) continue;  // no outline
      // a cubic outline's box is that of its curves, found anew from the scaled ones
      EXPECT_NEAR(xMin, scaled(src.box.xMin), 1.01) << "glyph " << k;
      EXPECT_NEAR(yMin, scaled(src.box.yMin), 1.01) << "glyph " << k;
      EXPECT_NEAR(xMax, scaled(src.box.xMax), 1.01) << "glyph " << k;
      EXPECT_NEAR(yMax, scaled(src.box.yMax), 1.01) << "glyph " << k;
    }
  }
}

TEST_F(Gfs, AddingStopsBelowTheGlyphLimit) {
  load("LiberationSans-Regular.ttf");
  const auto file = dir_ / "p.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(file.string(), 36, 45, false));
  load("NotoSansLycian-Regular.ttf");
  NUMGLYPHS = 65530;  // as if the font were nearly full
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(true, file.string()), TTHMOD::GFS_READ);
  EXPECT_EQ(NUMGLYPHS, 65533);
}

// ---- damaged files -------------------------------------------------------------------------------

class GfsDamage : public Gfs {
 protected:
  void SetUp() override {
    Gfs::SetUp();
    load("NotoSansLycian-Regular.ttf");
    addPrivateData();
    ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL((dir_ / "w.gfs").string(), 0, uint16_t(NUMGLYPHS - 1), true));
    ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL((dir_ / "p.gfs").string(), 1, 20, false));
    // (files as earlier versions wrote them: their damage is found by the field checks alone)
    whole_ = gfstest::earlierForm(bytesOf(dir_ / "w.gfs"));
    partial_ = gfstest::earlierForm(bytesOf(dir_ / "p.gfs"));
    partialNow_ = bytesOf(dir_ / "p.gfs");
    head_ = TTHMOD::deserialiseGHead(whole_.data(), whole_.size());
    state_ = FontState::take();
    source_ = TTHMOD::SOURCEFILE;
  }
  // Offset of a chunk of the whole file.
  uint32_t chunkAt(const char (&tag)[5]) const {
    for (int i = 1; i <= head_.NUMCHUNKS; ++i)
      if (head_.DIR[i].tag() == TTHMOD::TAG(tag)) return head_.DIR[i].offset();
    ADD_FAILURE() << tag;
    return 0;
  }
  // The font is as it was.
  void expectUnchanged(const std::string& what) {
    EXPECT_TRUE(FontState::take() == state_) << what;
    EXPECT_EQ(TTHMOD::SOURCEFILE, source_) << what;
  }
  std::vector<uint8_t> whole_, partial_;
  std::vector<uint8_t> partialNow_;  // the partial file as written, with its check values
  TTHMOD::TGHEAD head_;
  FontState state_;
  std::string source_;
};

TEST_F(GfsDamage, DamagedFilesAreRefusedWithTheirStage) {
  using namespace TTHMOD;
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> put;
    int32_t stage;
  };
  auto le16 = [](uint16_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)}; };
  auto le32 = [](uint32_t v) {
    return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  };
  const std::vector<Case> cases = {
      {"signature", 5, {'X'}, GSTAGE_HEADER},
      {"version 4", 20, le16(4), GSTAGE_HEADER},
      {"first record inside the header", 0, le32(100), GSTAGE_HEADER},
      {"first record beyond the end", 0, le32(0x7FFFFFFF), GSTAGE_HEADER},
      {"store length beyond the end", 848 + 18, le32(0x7FFFFFF0), GSTAGE_GLYPHS},
      // (a record whose outline data do not hold what it says keeps its glyph empty:
      // GlyphsNoFontCanHoldAreKeptEmptyAndNamed)
      // (the metrics offset alone is put right from the records before it and the character map
      // behind it; with the character map's offset damaged too nothing tells where it is)
      {"metrics and character map beyond the end", 26,
       [&] {
         std::vector<uint8_t> v = le32(0x7FFFFFFF);
         for (const auto& w : {le32(264), le32(0x7FFFFFFF)}) v.insert(v.end(), w.begin(), w.end());
         return v;
       }(),
       GSTAGE_METRICS},
      {"51 directory records", 42, le16(51), GSTAGE_DIRECTORY},
      // (a segment count or a chunk's place damaged alone is read around: test_gfs_directory.cpp)
      // (a name count damaged alone is read around: test_gfs_directory.cpp)
      // (a chunk's counts damaged cost that chunk only: DamagedChunksCostOnlyThemselves)
  };
  // (the glyph records without their check values, as versions before them wrote records: a file
  // whose records carry check values is read around a damaged one, AGlyphRecordWipedWholeCostsOnlyThatGlyph)
  std::vector<uint8_t> unchecked = whole_;
  for (size_t p = 848, k = 0; k < head_.NUMRECORDS; ++k, p += 32 + zelk::getLE32(unchecked.data() + p + 18) + 4)
    zelk::putLE32(unchecked.data() + p + 28, 0);
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = c.stage == GSTAGE_GLYPHS ? unchecked : whole_;
    std::copy(c.put.begin(), c.put.end(), bad.begin() + c.at);
    ETRACK = 0;
    EXPECT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_NOTREAD) << c.what;
    EXPECT_EQ(ETRACK, c.stage) << c.what;
    EXPECT_FALSE(GFSREFUSAL.empty()) << c.what;  // the refusal says why
    expectUnchanged(c.what);
  }
}

// The check value the writer gives the record at `at` of a file, as its record, outline data and
// metrics now stand: a record damaged so reads as one written so.
void sealRecord(std::vector<uint8_t>& b, size_t at) {
  TTHMOD::TGLYPHDATA r;
  std::memcpy(r.raw.data(), b.data() + at, 32);
  const uint32_t len = r.storeLength();
  const uint8_t* m = b.data() + at + 32 + len;
  zelk::putLE32(b.data() + at + 28,
                TTHMOD::GLYPHRECORDCHECK(r, b.data() + at + 32, len, int16_t(zelk::getBE16(m)), zelk::getBE16(m + 2)));
}

// Where each glyph record of a file starts.
std::vector<size_t> recordsOf(const std::vector<uint8_t>& b);

// "" when ots-sanitize and fontTools both take the saved font (or are not installed), else what
// they said.
std::string checkersFault(const std::filesystem::path& font) {
  std::string said, log;
  if (zelktest::runCommand("command -v ots-sanitize >/dev/null") == 0 &&
      zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(font.string()) + " /dev/null 2>&1", &log) != 0)
    said += "ots-sanitize: " + log;
  bool ok = true;
  const std::string out = zelktest::runPython(
      "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
      "for t in f.keys():\n  f[t]\nf.getGlyphSet()\nprint('ok')\n",
      {font.string()}, &ok);
  if (!ok || out != "ok\n") said += "fontTools: " + out;
  return said;
}

// A glyph record that holds what no glyph can (outline data that do not hold what it says, a point
// no font's coordinates can hold, a component naming a glyph past the font's last), read from a
// file written before records carried check values or from one whose check value holds (written
// so): the glyph is kept empty and named, every other glyph reads as written, and the font saves
// and reads in ots-sanitize and fontTools. Read as it stood, it would stop every save of the font.
TEST_F(GfsDamage, GlyphsNoFontCanHoldAreKeptEmptyAndNamed) {
  using namespace TTHMOD;
  const std::vector<uint8_t> now = bytesOf(dir_ / "w.gfs");
  ASSERT_EQ(ADDGLYPHSELBYTES(false, now), GFS_READ);
  const FontState want = FontState::take();
  // the first glyph stored with two contours or more, and where its points start
  const auto at = recordsOf(now);
  size_t g = 1;
  while (g < at.size() && (GLYPHDATA[g].numberOfContours() < 2 || now[at[g] + 32] != ENTRY_TRUETYPE)) ++g;
  ASSERT_LT(g, at.size());
  size_t points = at[g] + 32 + 1 + GLYPHDATA[g].instructionLength();
  for (int c = 0; c < GLYPHDATA[g].numberOfContours(); ++c) points += 2 + zelk::getLE16(now.data() + points);
  const size_t rec = at[g];
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&, size_t)> patch;  // (the file, where its records start against now)
    const char* named;
    bool sealedIsDamage = false;
  };
  const Case cases[] = {
      // (a record that gives an unknown type byte never holds its check value: it is damage, named so)
      {"an unknown type byte", [&](auto& b, size_t d) { b[rec - d + 32] = 0x33; }, "its outline data do not hold what it says", true},
      {"a contour count above its room", [&](auto& b, size_t d) { zelk::putLE16(b.data() + rec - d, 0x7FFF); },
       "its outline data do not hold what it says"},
      {"an instruction length beyond its outline data", [&](auto& b, size_t d) { zelk::putBE16(b.data() + rec - d + 10, 0xFFFF); },
       "its outline data do not hold what it says"},
      {"a component count beyond its outline data", [&](auto& b, size_t d) { zelk::putLE16(b.data() + rec - d + 22, 5000); },
       "its outline data do not hold what it says"},
      {"a point at -99,483,398 units", [&](auto& b, size_t d) { zelk::putLE32(b.data() + points - d, uint32_t(-99483398)); },
       "its outline data hold a point at -99483398 units, past the -32768 to 32767 units"},
      {"a point at 40,000 units", [&](auto& b, size_t d) { zelk::putLE32(b.data() + points - d + 12, 40000u); },
       "its outline data hold a point at 40000 units"},
  };
  // the file as written (each record sealed after the damage), and as versions before the
  // records' check values wrote it (every record's check word 0)
  std::vector<uint8_t> earlier = whole_;
  for (const size_t p : recordsOf(earlier)) zelk::putLE32(earlier.data() + p + 28, 0);
  const size_t shift = now.size() - earlier.size();  // (the check values behind the header)
  for (const bool sealed : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (sealed ? ", its check value holding" : ", written before check values"));
      std::vector<uint8_t> bad = sealed ? now : earlier;
      c.patch(bad, sealed ? 0 : shift);
      if (sealed) sealRecord(bad, rec);
      ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << GFSREFUSAL;
      const FontState got = FontState::take();
      ASSERT_EQ(got.numGlyphs, want.numGlyphs);
      for (size_t k = 0; k < at.size(); ++k) {
        if (k == g) continue;
        EXPECT_EQ(got.records[k], want.records[k]) << "glyph " << k;
        EXPECT_EQ(got.entries[k], want.entries[k]) << "glyph " << k;
        EXPECT_EQ(got.metrics[k], want.metrics[k]) << "glyph " << k;
      }
      EXPECT_EQ(got.cmap, want.cmap);
      EXPECT_EQ(GLYPHDATA[g].numberOfContours(), 0);
      EXPECT_EQ(GLYPHDATA[g].components(), 0);
      EXPECT_TRUE(got.entries[g].empty());
      EXPECT_EQ(got.metrics[g], want.metrics[g]);  // (its advance stays)
      const std::string notice = GFSDAMAGENOTICE();
      const std::string named = !(sealed && c.sealedIsDamage) ? "The glyph record of glyph " + std::to_string(g) + " (" +
                                                         want.psNames[g] + ") holds what no glyph can: " + c.named
                                : "glyph record of glyph " + std::to_string(g) + " ";
      EXPECT_NE(notice.find(named), std::string::npos) << notice;
      EXPECT_NE(notice.find("The glyph was kept empty: its outline is lost."), std::string::npos) << notice;
      for (size_t k = 0; k < at.size(); ++k)
        if (k != g) EXPECT_EQ(notice.find("glyph " + std::to_string(k) + " "), std::string::npos) << k << "\n" << notice;
      const auto saved = dir_ / "saved.ttf";
      TTHMOD::OUTPUTTYPE = 0;
      ASSERT_EQ(SAVEFONT(0, 0, saved.string(), false, false), TSAVERESULT::WRITTEN) << SAVEFAILUREREASON();
      EXPECT_EQ(checkersFault(saved), "");
    }
  }
}

// A glyph kept empty (its record holding what no glyph can, or damaged beyond its check value) is
// named with the composites that use it, directly or through other composites, in the same
// sentence: they are drawn without it. A component naming a glyph past the font's last keeps its
// composite empty, named so too. The font saves and reads in ots-sanitize and fontTools.
TEST_F(Gfs, CompositesOfAGlyphKeptEmptyAreNamedWithIt) {
  using namespace TTHMOD;
  // glyph 2 (base) is used by withtail, self, loopc and accent, and through them by loopa, loopb,
  // deep1, deep2 and twice; glyph 3 (mark) by loopa, accent, deep1
  load("fixtures/composite-loops.ttf");
  const auto path = dir_ / "loops.gfs";
  ASSERT_TRUE(SAVEGLYPHSEL(path.string(), 0, uint16_t(NUMGLYPHS - 1), true));
  const std::vector<uint8_t> file = bytesOf(path);
  const auto at = recordsOf(file);
  ASSERT_EQ(at.size(), 14u);
  ASSERT_EQ(file[at[2] + 32], ENTRY_TRUETYPE);
  TGLYPHDATA base;
  std::memcpy(base.raw.data(), file.data() + at[2], 32);
  const size_t points = at[2] + 32 + 1 + base.instructionLength() + 2 * size_t(base.numberOfContours()) + base.points();
  ASSERT_EQ(base.numberOfContours(), 1);  // (one contour: its count word and flags, then its points)
  const std::string users =
      "The composite glyphs that use it are drawn without it: glyphs 4 (withtail), 5 (self), 6 (loopa), 7 (loopb), "
      "8 (loopc), 9 (accent), 10 (deep1), 11 (deep2), 12 (twice).";
  TGLYPHDATA accent;
  std::memcpy(accent.raw.data(), file.data() + at[9], 32);
  const size_t accentParts = at[9] + 32 + 1 + accent.instructionLength();
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> patch;
    size_t emptied;
    std::string named;
  };
  const Case cases[] = {
      {"a point past 16 bits, written so",
       [&](auto& b) {
         zelk::putLE32(b.data() + points, uint32_t(-99483398));
         sealRecord(b, at[2]);
       },
       2, "units a font's coordinates can hold. The glyph was kept empty: its outline is lost. " + users},
      {"a point past 16 bits, damaged", [&](auto& b) { zelk::putLE32(b.data() + points, uint32_t(-99483398)); }, 2,
       "The glyph was kept empty: its outline is lost. " + users},
      {"a component past the font's last glyph, written so",
       [&](auto& b) {
         zelk::putBE16(b.data() + accentParts + 2, 300);
         sealRecord(b, at[9]);
       },
       9,
       "The glyph record of glyph 9 (accent) holds what no glyph can: its component 1 is glyph 300, but the font has "
       "only 14 glyphs. The glyph was kept empty: its outline is lost. The composite glyphs that use it are drawn "
       "without it: glyphs 10 (deep1), 11 (deep2), 12 (twice)."},
      {"a component past the font's last glyph, damaged", [&](auto& b) { zelk::putBE16(b.data() + accentParts + 2, 300); },
       9,
       "it is damaged in more than one bit (its component 1 is glyph 300, but the font has only 14 glyphs). The glyph "
       "was kept empty: its outline is lost. The composite glyphs that use it are drawn without it: glyphs 10 (deep1), "
       "11 (deep2), 12 (twice)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = file;
    c.patch(bad);
    ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << GFSREFUSAL;
    EXPECT_EQ(GLYPHDATA[c.emptied].numberOfContours(), 0);
    EXPECT_EQ(GLYPHDATA[c.emptied].components(), 0);
    const std::string notice = GFSDAMAGENOTICE();
    EXPECT_NE(notice.find(c.named), std::string::npos) << notice;
    const auto saved = dir_ / "saved.ttf";
    TTHMOD::OUTPUTTYPE = 0;
    ASSERT_EQ(SAVEFONT(0, 0, saved.string(), false, false), TSAVERESULT::WRITTEN) << SAVEFAILUREREASON();
    EXPECT_EQ(checkersFault(saved), "");
  }
}

// The header values a file's metrics record gives are checked as a font's open checks its head
// table: one damaged word (a unitsPerEm of 32149 would give a font no program opens) refuses the
// file, naming the field, and leaves the font as it was. A partial file's em is checked so too.
TEST_F(GfsDamage, HeaderValuesAreCheckedAsAFontsOpenChecksThem) {
  using namespace TTHMOD;
  const TGHEAD partialHead = deserialiseGHead(partial_.data(), partial_.size());
  ASSERT_NE(partialHead.METRICSOFFSET, 0u);
  struct Case {
    bool partial;
    size_t field;  // byte of the metrics record
    uint16_t value;
    const char* refusal;
  };
  const std::string em = "Its metrics record is damaged: unitsPerEm is ";
  const Case cases[] = {
      {false, 50, 32149, "32149, outside the range 16 to 16384."},
      {false, 50, 15, "15, outside the range 16 to 16384."},
      {false, 50, 0, "0, outside the range 16 to 16384."},
      {true, 50, 32149, "32149, outside the range 16 to 16384."},
      {false, 82, 2, "indexToLocFormat is 2, where 0 (short loca offsets) or 1 (long ones) is needed to find the glyphs."},
      {false, 82, 0xFFFF, "indexToLocFormat is -1, where 0 (short loca offsets) or 1 (long ones) is needed to find the glyphs."},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = c.partial ? partial_ : whole_;
    const size_t at = (c.partial ? partialHead : head_).METRICSOFFSET + c.field;
    // (the field holds the font's own value, little-endian, before the damage)
    EXPECT_EQ(zelk::getLE16(bad.data() + at),
              c.field == 50 ? ZELK3H::METRICS.unitsPerEm : uint16_t(ZELK3H::METRICS.indexToLocFormat))
        << c.refusal;
    bad[at] = uint8_t(c.value);
    bad[at + 1] = uint8_t(c.value >> 8);
    EXPECT_EQ(ADDGLYPHSELBYTES(c.partial, bad), GFS_NOTREAD) << c.refusal;
    EXPECT_EQ(ETRACK, GSTAGE_METRICS) << c.refusal;
    const std::string refusal = c.field == 50 ? em + c.refusal : std::string("Its metrics record is damaged: ") + c.refusal;
    EXPECT_EQ(GFSREFUSAL, refusal);
    expectUnchanged(c.refusal);
  }
  // the file as it was reads, and says nothing
  EXPECT_EQ(ADDGLYPHSELBYTES(true, partial_), GFS_READ);
  EXPECT_EQ(GFSREFUSAL, "");
}

// A partial file carries the check values of its header, metrics record and glyph records too: one
// bit of its record count, its metrics offset, its em or a glyph record changed adds its glyphs as
// written, at the em they were drawn on, and names the bit.
TEST_F(GfsDamage, APartialFileWithOneBitChangedAddsItsGlyphsAsWritten) {
  using namespace TTHMOD;
  const TGHEAD h = deserialiseGHead(partialNow_.data(), partialNow_.size());
  ASSERT_EQ(h.FIRSTRECORD, GFIRSTRECORDNOW);
  ASSERT_NE(h.METRICSOFFSET, 0u);
  struct Case {
    const char* what;
    size_t at;
    uint8_t bit;
    const char* named;
  };
  const Case cases[] = {
      {"record count", 16, 0x02, "One bit of its header was damaged: its count of glyph records read"},
      {"metrics offset", 27, 0x10, "One bit of its header was damaged: the offset of its metrics record read"},
      {"unitsPerEm", h.METRICSOFFSET + 51, 0x08, "One bit of its metrics record was damaged: unitsPerEm read"},
      {"first glyph record's contour count", h.FIRSTRECORD + 1, 0x04, "was damaged: its contour count read"},
      {"first glyph record's outline length", h.FIRSTRECORD + 19, 0x01, "was damaged: the length of its outline data read"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = partialNow_;
    bad[c.at] ^= c.bit;
    const uint16_t before = NUMGLYPHS;
    ASSERT_EQ(ADDGLYPHSELBYTES(true, bad), GFS_READ) << c.what << ": " << GFSREFUSAL;
    EXPECT_EQ(NUMGLYPHS, before + h.NUMRECORDS) << c.what;
    EXPECT_NE(GFSDAMAGENOTICE().find(c.named), std::string::npos) << c.what << "\n" << GFSDAMAGENOTICE();
    EXPECT_EQ(GFSADDED.fromEm, 0u) << c.what;  // (the glyphs come at the open font's em)
  }
}

// ---- one glyph record damaged -----------------------------------------------------------------------

// Where each glyph record of a file starts (from the offset in the header's first word; each record:
// 32 bytes, its entry, 4 of metrics).
std::vector<size_t> recordsOf(const std::vector<uint8_t>& b) {
  std::vector<size_t> at;
  size_t p = zelk::getLE32(b.data());
  for (uint32_t k = 0; k < zelk::getLE16(b.data() + 16); ++k) {
    at.push_back(p);
    p += 32 + zelk::getLE32(b.data() + p + 18) + 4;
  }
  return at;
}

// Every bit of a glyph record (its counts, box, instruction or hint length, code, entry length,
// component count, check value), of its outline data (instructions or hint block, contour counts,
// flags, points, components) and of the side bearing and advance behind it, changed on its own, is
// undone by the record's check value: the file reads as it was written, naming the glyph. Glyphs
// of a TrueType font with instructions and composites, and of a CFF font with hint blocks.
TEST_F(Gfs, OneBitOfAGlyphRecordIsUndoneAndNamed) {
  using namespace TTHMOD;
  for (const char* font : {"fixtures/composite-hinted.ttf", "fixtures/cff-stems.otf"}) {
    load(font);
    const auto path = dir_ / "bits.gfs";
    ASSERT_TRUE(SAVEGLYPHSEL(path.string(), 0, uint16_t(NUMGLYPHS - 1), true));
    const std::vector<uint8_t> file = bytesOf(path);
    ASSERT_EQ(ADDGLYPHSELBYTES(false, file), GFS_READ) << font;
    const FontState want = FontState::take();
    const auto at = recordsOf(file);
    // a glyph with instructions or hints, a composite, the last glyph
    std::vector<size_t> chosen{at.size() - 1};
    for (size_t g = 0; g < at.size(); ++g)
      if (GLYPHDATA[g].instructionLength() > 0) {
        chosen.push_back(g);
        break;
      }
    for (size_t g = 0; g < at.size(); ++g)
      if (GLYPHDATA[g].components() > 0) {
        chosen.push_back(g);
        break;
      }
    ASSERT_EQ(chosen.size(), std::string(font).ends_with(".ttf") ? 3u : 2u) << font;
    // every bit of the record of a glyph with instructions or hints; of the others, and of the
    // outline data and metrics, one bit of each byte (a byte of outline data of every 24)
    for (size_t pick = 0; pick < chosen.size(); ++pick) {
      const size_t g = chosen[pick];
      const size_t entry = zelk::getLE32(file.data() + at[g] + 18);
      std::vector<std::pair<size_t, int>> bits;
      for (size_t k = 0; k < 32; ++k)
        for (int bit = 0; bit < 8; ++bit)
          if (pick == 1 || bit == int(k % 8)) bits.push_back({k, bit});
      for (size_t k = 0; k < entry; k += std::max<size_t>(1, entry / 24)) bits.push_back({32 + k, int(k % 8)});
      for (size_t k = 0; k < 4; ++k) bits.push_back({32 + entry + k, int(k + 3)});
      for (const auto& [byte, bit] : bits) {
        const std::string what = std::string(font) + " glyph " + std::to_string(g) + " byte " + std::to_string(byte) +
                                 " bit " + std::to_string(bit);
        std::vector<uint8_t> bad = file;
        bad[at[g] + byte] ^= uint8_t(1u << bit);
        ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << what << ": " << GFSREFUSAL;
        // the glyphs and the map as written
        ASSERT_EQ(NUMGLYPHS, want.numGlyphs) << what;
        for (size_t k = 0; k < at.size(); ++k) {
          TGLYPHDATA r = GLYPHDATA[k];
          r.setDecodedMark(-1);
          EXPECT_EQ(r.raw, want.records[k]) << what << ": glyph " << k;
          EXPECT_EQ(HMTX[k + 1], want.metrics[k]) << what << ": glyph " << k;
        }
        EXPECT_EQ(entryOf(uint16_t(g)), want.entries[g]) << what;
        EXPECT_EQ(CMAPEX::CMAP2.Count, want.cmap.size() / 4) << what;
        const std::string notice = GFSDAMAGENOTICE();
        const std::string glyph = "glyph record of glyph " + std::to_string(g) + " ";
        const bool named = notice.find("One bit of the " + glyph) != std::string::npos ||
                           notice.find("The check value of the " + glyph) != std::string::npos;
        EXPECT_TRUE(named) << what << "\n" << notice;
        EXPECT_EQ(notice.find("lost"), std::string::npos) << what << "\n" << notice;
        EXPECT_EQ(GFSMENDNOTICE(), "") << what;
      }
    }
  }
  // the field is named with what it read (here a hint block length 2 off)
  load("fixtures/cff-stems.otf");
  const auto path = dir_ / "hint.gfs";
  ASSERT_TRUE(SAVEGLYPHSEL(path.string(), 0, uint16_t(NUMGLYPHS - 1), true));
  std::vector<uint8_t> bad = bytesOf(path);
  size_t g = 0;
  while (GLYPHDATA[g].instructionLength() == 0) ++g;
  const uint16_t hints = GLYPHDATA[g].instructionLength();
  bad[recordsOf(bad)[g] + 11] ^= 0x02;
  ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << GFSREFUSAL;
  EXPECT_NE(GFSDAMAGENOTICE().find("its instruction or hint length read " + std::to_string(hints ^ 2) + " where " +
                                   std::to_string(hints) + " was written. It was read as written"),
            std::string::npos)
      << GFSDAMAGENOTICE();
}

// A glyph record damaged in more than one bit costs that glyph only: the records behind it are found
// where their check values hold, whatever length it gives; it is read as it stands where its outline
// data hold exactly what it says, else kept empty, and named with what became of it. A record whose
// check value holds yet says what its outline data do not hold is still refused (test above).
TEST_F(GfsDamage, AGlyphRecordDamagedInMoreBitsCostsOnlyThatGlyph) {
  using namespace TTHMOD;
  const std::vector<uint8_t> file = bytesOf(dir_ / "w.gfs");
  ASSERT_EQ(ADDGLYPHSELBYTES(false, file), GFS_READ);
  const FontState want = FontState::take();
  const auto at = recordsOf(file);
  size_t g = 1;
  while (GLYPHDATA[g].numberOfContours() < 2) ++g;
  const size_t last = at.size() - 1;
  struct Case {
    const char* what;
    size_t glyph, byte;
    std::vector<uint8_t> put;
    bool lost;  // kept empty; else read as written
  };
  const std::vector<Case> cases = {
      {"its outline data's length far past the end", g, 18, {0xF0, 0xFF, 0xFF, 0x7F}, false},
      {"its outline data's length 3 shorter", g, 18, {uint8_t(file[at[g] + 18] - 3)}, false},
      {"the last record's length 6 longer", last, 18, {uint8_t(file[at[last] + 18] + 6)}, false},
      {"its contour count above its room", g, 0, {0x7F, 0xFF}, true},
      {"its type byte", g, 32, {0x33}, true},
      {"its instruction length beyond its outline data", g, 10, {0xFF, 0xFF}, true},
      {"its component count beyond its outline data", g, 22, {0x88, 0x13}, true},
      {"two bits of its point count", g, 16, {uint8_t(file[at[g] + 16] ^ 0x05)}, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = file;
    std::copy(c.put.begin(), c.put.end(), bad.begin() + std::ptrdiff_t(at[c.glyph] + c.byte));
    ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << c.what << ": " << GFSREFUSAL;
    const FontState got = FontState::take();
    ASSERT_EQ(got.numGlyphs, want.numGlyphs) << c.what;
    for (size_t k = 0; k < at.size(); ++k) {
      if (k == c.glyph) continue;
      EXPECT_EQ(got.records[k], want.records[k]) << c.what << ": glyph " << k;
      EXPECT_EQ(got.entries[k], want.entries[k]) << c.what << ": glyph " << k;
      EXPECT_EQ(got.metrics[k], want.metrics[k]) << c.what << ": glyph " << k;
    }
    EXPECT_EQ(got.cmap, want.cmap) << c.what;  // (the codes of the other glyphs' records are trusted)
    const std::string notice = GFSDAMAGENOTICE();
    const std::string named = "glyph record of glyph " + std::to_string(c.glyph) + " ";
    EXPECT_NE(notice.find(named), std::string::npos) << c.what << "\n" << notice;
    EXPECT_EQ(notice.find("The glyph was kept empty: its outline is lost.") != std::string::npos, c.lost)
        << c.what << "\n" << notice;
    if (c.lost) {
      EXPECT_EQ(GLYPHDATA[c.glyph].numberOfContours(), 0) << c.what;
      EXPECT_TRUE(got.entries[c.glyph].empty()) << c.what;
    } else {
      EXPECT_EQ(got.entries[c.glyph], want.entries[c.glyph]) << c.what;  // (its outline as written)
    }
  }
}

// A glyph record wiped whole (zeros, ones, random bytes) or given another length, at the first, a
// middle and the last glyph, in a file as written and as versions before the header's check values
// wrote it: the records carry check values, so a word of 0 is damage like any other; the records
// behind it are found where their check values hold, not where its length says. It costs that glyph
// at most, named once: every other glyph and every code reads as written, nothing else is named.
TEST_F(GfsDamage, AGlyphRecordWipedWholeCostsOnlyThatGlyph) {
  using namespace TTHMOD;
  const std::vector<uint8_t> now = bytesOf(dir_ / "w.gfs");
  ASSERT_EQ(ADDGLYPHSELBYTES(false, now), GFS_READ);
  const FontState want = FontState::take();
  const size_t count = want.numGlyphs;
  size_t middle = 1;
  while (GLYPHDATA[middle].numberOfContours() < 2) ++middle;
  std::mt19937 rng(110);
  for (const std::vector<uint8_t>* file : {&now, static_cast<const std::vector<uint8_t>*>(&whole_)}) {
    const std::string form = file == &now ? "as written" : "as earlier versions wrote it";
    const auto at = recordsOf(*file);
    ASSERT_EQ(at.size(), count);
    for (const size_t g : {size_t(0), middle, count - 1}) {
      const uint32_t len = zelk::getLE32(file->data() + at[g] + 18);
      auto le32 = [](uint64_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
      std::vector<uint8_t> random(32);
      for (auto& b : random) b = uint8_t(rng());
      struct Case {
        std::string what;
        size_t byte;
        std::vector<uint8_t> put;
        bool wiped;  // its fields are lost; else only its length was changed
      };
      std::vector<Case> cases = {{"zeros", 0, std::vector<uint8_t>(32, 0x00), true},
                                 {"0xFF bytes", 0, std::vector<uint8_t>(32, 0xFF), true},
                                 {"random bytes", 0, random, true},
                                 {"its length 0", 18, le32(0), false},
                                 {"its length 12 longer", 18, le32(len + 12), false}};
      // a length that reaches just over the record behind it, to the one after that
      if (g + 2 < count) cases.push_back({"its length over the next record", 18, le32(at[g + 2] - at[g] - 36), false});
      for (const Case& c : cases) {
        const std::string what = form + ", glyph " + std::to_string(g) + "'s record, " + c.what;
        std::vector<uint8_t> bad = *file;
        std::copy(c.put.begin(), c.put.end(), bad.begin() + std::ptrdiff_t(at[g] + c.byte));
        if (bad == *file) continue;  // (a length already 0)
        ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << what << ": " << GFSREFUSAL;
        const FontState got = FontState::take();
        ASSERT_EQ(got.numGlyphs, want.numGlyphs) << what;
        for (size_t k = 0; k < count; ++k) {
          if (k == g) continue;
          EXPECT_EQ(got.records[k], want.records[k]) << what << ": glyph " << k;
          EXPECT_EQ(got.entries[k], want.entries[k]) << what << ": glyph " << k;
          EXPECT_EQ(got.metrics[k], want.metrics[k]) << what << ": glyph " << k;
          EXPECT_EQ(got.psNames[k], want.psNames[k]) << what << ": glyph " << k;
        }
        EXPECT_EQ(got.cmap, want.cmap) << what;
        EXPECT_EQ(got.cmapex, want.cmapex) << what;
        const std::string notice = GFSDAMAGENOTICE();
        for (size_t k = 0; k < count; ++k)
          EXPECT_EQ(notice.find("glyph record of glyph " + std::to_string(k) + " ") != std::string::npos, k == g)
              << what << ": glyph " << k << "\n" << notice;
        EXPECT_EQ(notice.find("character map"), std::string::npos) << what << "\n" << notice;
        EXPECT_EQ(GFSMENDNOTICE(), "") << what;
        // (a glyph without contours, its outline data a type byte alone, loses nothing either way)
        const bool lost = c.wiped && want.entries[g].size() > 1;
        if (lost || !c.wiped) {
          EXPECT_EQ(notice.find("The glyph was kept empty: its outline is lost.") != std::string::npos, lost)
              << what << "\n" << notice;
          EXPECT_EQ(got.entries[g], lost ? std::vector<uint8_t>() : want.entries[g]) << what;
        } else {
          EXPECT_LE(got.entries[g].size(), 1u) << what;
        }
        if (!c.wiped) {  // (its length alone: the check value gives the record as written)
          EXPECT_EQ(got.records[g], want.records[g]) << what;
          EXPECT_NE(notice.find("the length of its outline data read"), std::string::npos) << what << "\n" << notice;
        }
      }
    }
  }
  // a file written before check values (every record's word 0) reads as written, nothing named
  std::vector<uint8_t> before = whole_;
  for (const size_t p : recordsOf(before)) zelk::putLE32(before.data() + p + 28, 0);
  ASSERT_EQ(ADDGLYPHSELBYTES(false, before), GFS_READ) << GFSREFUSAL;
  EXPECT_TRUE(FontState::take() == want);
  EXPECT_EQ(GFSDAMAGENOTICE(), "");
  EXPECT_EQ(GFSMENDNOTICE(), "");
}

// Damage that other records' check values must not be fooled by, or that a record read as it
// stands must not bring into the font: it costs the glyphs it hits and no others, each named (no
// other glyph is), every other glyph, its metrics, name and code reading as written, and the font
// saves.
// - Outline data holding FF FF FF FF, 24 zero bytes, FF FF FF FF, 4 zero bytes: a record whose check
//   value holds (the CRC-32 of FF FF FF FF and zeros is FFFFFFFF at any length) when read from
//   there, found while the records behind a damaged one are sought; or a copy of another glyph's
//   record, whose check value holds wherever it lies.
// - A point at -99,483,398 units in a record damaged in more than one bit: its outline data hold
//   what the record says, but no font can hold that point.
// - Many records wiped: each found around in time linear in the file (a length of 0 is not tried
//   one bit off up to the end of the file); records side by side wiped or damaged: the glyphs
//   behind them keep their numbers (the header's count holds, and the stretch is cut where the
//   records in it tell, else its glyphs are kept empty).
TEST_F(GfsDamage, DamageInsideOutlineDataCostsOnlyTheGlyphsItHits) {
  using namespace TTHMOD;
  const std::vector<uint8_t> file = bytesOf(dir_ / "w.gfs");
  ASSERT_EQ(ADDGLYPHSELBYTES(false, file), GFS_READ);
  const FontState want = FontState::take();
  const auto at = recordsOf(file);
  const size_t count = at.size();
  // the first glyph with room for 36 bytes of points, and where its points start
  size_t g = 1, points = 0;
  for (; g < count; ++g) {
    const TGLYPHDATA r = GLYPHDATA[g];
    if (r.components() != 0 || r.numberOfContours() <= 0 || r.points() < 8 || file[at[g] + 32] != ENTRY_TRUETYPE) continue;
    points = at[g] + 32 + 1 + r.instructionLength();
    for (int c = 0; c < r.numberOfContours(); ++c) points += 2 + zelk::getLE16(file.data() + points);
    break;
  }
  ASSERT_LT(g + 3, count - 3);
  std::vector<uint8_t> pattern(36, 0);
  std::fill_n(pattern.begin(), 4, 0xFF);
  std::fill_n(pattern.begin() + 28, 4, 0xFF);
  auto put = [](std::vector<uint8_t>& b, size_t where, const std::vector<uint8_t>& v) {
    std::copy(v.begin(), v.end(), b.begin() + std::ptrdiff_t(where));
  };
  auto wipe = [](std::vector<uint8_t>& b, size_t where) { std::fill_n(b.begin() + std::ptrdiff_t(where), 32, 0); };
  // the shortest record of another glyph, whole (its check value holds wherever it lies)
  size_t shortest = g == 0 ? 1 : 0;
  const size_t recordsEnd = deserialiseGHead(file.data(), file.size()).METRICSOFFSET;
  auto sizeOf = [&](size_t k) { return (k + 1 < count ? at[k + 1] : recordsEnd) - at[k]; };
  for (size_t k = 0; k < count; ++k)
    if (k != g && sizeOf(k) < sizeOf(shortest)) shortest = k;
  const std::vector<uint8_t> copied(file.begin() + std::ptrdiff_t(at[shortest]),
                                    file.begin() + std::ptrdiff_t(at[shortest] + sizeOf(shortest)));
  ASSERT_LE(copied.size(), 8u * GLYPHDATA[g].points());
  // every third glyph from the first, but for glyph 0
  std::vector<size_t> thirds;
  for (size_t k = 1; k < count; k += 3) thirds.push_back(k);
  struct Case {
    std::string what;
    std::function<void(std::vector<uint8_t>&)> patch;
    std::vector<size_t> hit;
    bool lost;  // the glyphs hit are kept empty; else read as they stand
  };
  const std::vector<Case> cases = {
      {"a false record in the outline data", [&](auto& b) { put(b, points, pattern); }, {g}, false},
      {"a false record in the outline data, its check word 0",
       [&](auto& b) {
         put(b, points, pattern);
         zelk::putLE32(b.data() + at[g] + 28, 0);
       },
       {g}, false},
      {"a false record in the outline data, its record wiped",
       [&](auto& b) {
         put(b, points, pattern);
         wipe(b, at[g]);
       },
       {g}, true},
      {"a copy of another glyph's record in the outline data", [&](auto& b) { put(b, points, copied); }, {g}, false},
      {"a point at -99,483,398 units", [&](auto& b) { zelk::putLE32(b.data() + points, uint32_t(-99483398)); }, {g}, true},
      {"a point at -99,483,398 units, its check word 0",
       [&](auto& b) {
         zelk::putLE32(b.data() + points, uint32_t(-99483398));
         zelk::putLE32(b.data() + at[g] + 28, 0);
       },
       {g}, true},
      {"two records side by side wiped",
       [&](auto& b) {
         wipe(b, at[count / 2]);
         wipe(b, at[count / 2 + 1]);
       },
       {count / 2, count / 2 + 1}, true},
      {"three records side by side wiped, and two more",
       [&](auto& b) {
         for (const size_t k : {g, g + 1, g + 2, count - 3, count - 2}) wipe(b, at[k]);
       },
       {g, g + 1, g + 2, count - 3, count - 2}, true},
      {"a record's outline data damaged beside a wiped record",
       [&](auto& b) {
         put(b, points, {0x13, 0x77, 0x99});
         wipe(b, at[g + 1]);
       },
       {g, g + 1}, false},
      {"a wiped record beside one whose outline data are damaged",
       [&](auto& b) {
         wipe(b, at[g - 1]);
         put(b, points, {0x13, 0x77, 0x99});
       },
       {g - 1, g}, false},
      {"every third record wiped",
       [&](auto& b) {
         for (const size_t k : thirds) wipe(b, at[k]);
       },
       thirds, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = file;
    c.patch(bad);
    ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << GFSREFUSAL;
    const FontState got = FontState::take();
    ASSERT_EQ(got.numGlyphs, want.numGlyphs);
    const std::string notice = GFSDAMAGENOTICE();
    for (size_t k = 0; k < count; ++k) {
      const bool hit = std::find(c.hit.begin(), c.hit.end(), k) != c.hit.end();
      if (!hit) {
        EXPECT_EQ(got.records[k], want.records[k]) << "glyph " << k;
        EXPECT_EQ(got.entries[k], want.entries[k]) << "glyph " << k;
        EXPECT_EQ(got.metrics[k], want.metrics[k]) << "glyph " << k;
        EXPECT_EQ(got.psNames[k], want.psNames[k]) << "glyph " << k;
      } else if (c.lost) {
        EXPECT_LE(got.entries[k].size(), 1u) << "glyph " << k;  // (a type byte alone: no contours)
        EXPECT_EQ(GLYPHDATA[k].numberOfContours(), 0) << "glyph " << k;
      }
      // (past the first ten, the glyphs are listed by number)
      const bool named = notice.find("glyph record of glyph " + std::to_string(k) + " ") != std::string::npos ||
                         notice.find(" " + std::to_string(k) + ",") != std::string::npos ||
                         notice.find(" " + std::to_string(k) + ")") != std::string::npos;
      if (hit) EXPECT_TRUE(named) << "glyph " << k << "\n" << notice;
      if (!hit && k <= c.hit.back()) EXPECT_FALSE(named) << "glyph " << k << "\n" << notice;
    }
    EXPECT_EQ(got.cmap, want.cmap);
    EXPECT_EQ(notice.find("character map"), std::string::npos) << notice;
    if (c.lost && c.hit.size() == 1) EXPECT_NE(notice.find("The glyph was kept empty"), std::string::npos) << notice;
    const auto saved = dir_ / "saved.ttf";
    TTHMOD::OUTPUTTYPE = 0;
    EXPECT_EQ(SAVEFONT(0, 0, saved.string(), false, false), TSAVERESULT::WRITTEN) << SAVEFAILUREREASON();
  }
}

// A whole-font file whose record count was damaged to leave out glyphs (here the last glyph, which
// glyph 4 takes as its second component) is read whole: the records chain up to the metrics record
// behind them, and the damage is named. With the metrics offset damaged too nothing tells where the
// records end: the glyph records read (the composite naming a glyph past the count kept empty, as a
// glyf table's is) are followed by no metrics record, and the file is refused there.
TEST_F(Gfs, ARecordCountThatLeavesOutGlyphsIsReadAround) {
  using namespace TTHMOD;
  load("fixtures/composite-loops.ttf");
  const auto file = dir_ / "loops.gfs";
  ASSERT_TRUE(SAVEGLYPHSEL(file.string(), 0, uint16_t(NUMGLYPHS - 1), true));
  const auto whole = gfstest::earlierForm(bytesOf(file));
  const TGHEAD head = deserialiseGHead(whole.data(), whole.size());
  ASSERT_EQ(head.NUMRECORDS, 14u);
  for (const uint16_t records : {uint16_t(13), uint16_t(12), uint16_t(15), uint16_t(14)}) {
    std::vector<uint8_t> bad = whole;
    zelk::putLE16(bad.data() + 16, records);
    ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << records << ": " << GFSREFUSAL;
    EXPECT_EQ(NUMGLYPHS, 14) << records;
    EXPECT_EQ(GFSDAMAGENOTICE().find("Its header lists " + std::to_string(records) +
                                     " glyph records where the file holds 14") != std::string::npos,
              records != 14)
        << GFSDAMAGENOTICE();
  }
  const std::string source = SOURCEFILE;
  for (const uint16_t records : {uint16_t(13), uint16_t(12)}) {
    std::vector<uint8_t> bad = whole;
    zelk::putLE16(bad.data() + 16, records);
    zelk::putLE32(bad.data() + 26, head.METRICSOFFSET + 2);
    ETRACK = 0;
    EXPECT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_NOTREAD) << records;
    EXPECT_EQ(ETRACK, GSTAGE_METRICS) << records;
    EXPECT_EQ(NUMGLYPHS, 14) << records;
    EXPECT_EQ(SOURCEFILE, source) << records;
  }
}

// The parts of the font that differ between two states.
std::set<std::string> differing(const FontState& a, const FontState& b) {
  std::set<std::string> d;
  if (a.numGlyphs != b.numGlyphs || a.records != b.records || a.entries != b.entries) d.insert("glyphs");
  if (a.metrics != b.metrics) d.insert("metrics");
  if (a.postscript != b.postscript || a.fontMetrics != b.fontMetrics) d.insert("font metrics");
  if (a.cmap != b.cmap) d.insert("cmap");
  if (a.cmapex != b.cmapex) d.insert("cmapex");
  if (a.nameRecords != b.nameRecords || a.nameStrings != b.nameStrings) d.insert("names");
  if (a.kerns != b.kerns) d.insert("kerning");
  if (a.psNames != b.psNames) d.insert("glyph names");
  if (a.guides != b.guides) d.insert("guides");
  if (a.hints != b.hints) d.insert("hints");
  if (a.groups != b.groups) d.insert("groups");
  return d;
}

// A count damaged inside a chunk, or a file cut short inside its last chunk, costs that chunk
// only: it is read as far as it holds (or left out) and named, and everything else is read as
// written. In files written before the check values (whose damage the field checks alone find)
// and as written now.
TEST_F(GfsDamage, DamagedChunksCostOnlyThemselves) {
  using namespace TTHMOD;
  auto le16 = [](uint16_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)}; };
  auto le32 = [](uint32_t v) {
    return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  };
  // (with gasp ranges, which the font lacks)
  ZELK3H::GASP.setVersion(1);
  ZELK3H::GASP.setNumRanges(2);
  ZELK3H::GASP.setRange(1, 8, 2);
  ZELK3H::GASP.setRange(2, 0xFFFF, 15);
  ASSERT_TRUE(SAVEGLYPHSEL((dir_ / "g.gfs").string(), 0, uint16_t(NUMGLYPHS - 1), true));
  const std::vector<uint8_t> now = bytesOf(dir_ / "g.gfs"), earlier = gfstest::earlierForm(now);
  head_ = deserialiseGHead(earlier.data(), earlier.size());
  ASSERT_EQ(ADDGLYPHSELBYTES(false, earlier), GFS_READ);
  const FontState clean = FontState::take();
  ASSERT_EQ(ZELK3H::GASP.numRanges(), 2);
  const uint8_t nameLength = earlier[chunkAt("VYKb") + 4];
  struct Case {
    const char* what;
    uint32_t at;  // -1: the file is cut 4 bytes short
    std::vector<uint8_t> put;  // the bytes put there (empty: bit 0 of the byte flipped)
    const char* named;         // in the notice
    std::set<std::string> lost;
  };
  const std::vector<Case> cases = {
      {"gasp range count", chunkAt("gasp") + 3, {}, "\"gasp\"", {}},
      {"glyph-name width 3", chunkAt("VYKb"), le32(3), "\"VYKb\"", {"glyph names"}},
      {"a glyph name's length", chunkAt("VYKb") + 4, {uint8_t(nameLength ^ 0x04)}, "\"VYKb\"", {}},
      {"101 feature files", chunkAt("VYKc"), le32(101), "\"VYKc\"", {}},
      {"feature-file count", chunkAt("VYKc"), {}, "\"VYKc\"", {}},
      {"501 groups", chunkAt("VYKf") + 4, le32(501), "\"VYKf\"", {"groups"}},
      {"group count", chunkAt("VYKf") + 4, {}, "\"VYKf\"", {"groups"}},
      {"group name without terminator", chunkAt("VYKf") + 8 + 31, {'x'}, "\"VYKf\"", {"groups"}},
      {"supplementary segments beyond the chunk", chunkAt("VYKd"), le16(0xFFFF), "\"VYKd\"", {"cmapex"}},
      {"cut inside its last chunk", uint32_t(-1), {}, "short, inside its chunk", {}},
  };
  for (const bool current : {false, true}) {
    for (const Case& c : cases) {
      // (a file of earlier versions cut short is told from a damaged length by the sums alone:
      // TruncatedFilesAreRefusedOrLoseTheChunksCut)
      if (!current && c.at == uint32_t(-1)) continue;
      const std::string what = std::string(c.what) + (current ? " (as written now)" : "");
      std::vector<uint8_t> bad = current ? now : earlier;
      // (the chunks lie at the same places in both forms but for the 16 bytes of check values)
      const uint32_t shift = current ? GSUMSSIZE : 0;
      if (c.at == uint32_t(-1)) bad.resize(bad.size() - 4);
      else if (c.put.empty()) bad[c.at + shift] ^= 0x01;
      else std::copy(c.put.begin(), c.put.end(), bad.begin() + c.at + shift);
      ASSERT_EQ(ADDGLYPHSELBYTES(false, bad), GFS_READ) << what << ": " << GFSREFUSAL;
      const std::string notice = GFSDAMAGENOTICE();
      EXPECT_NE(notice.find(c.named), std::string::npos) << what << ": " << notice;
      const std::set<std::string> lost = differing(FontState::take(), clean);
      EXPECT_TRUE(std::includes(c.lost.begin(), c.lost.end(), lost.begin(), lost.end()))
          << what << ": " << ::testing::PrintToString(lost);
      EXPECT_EQ(ZELK3H::GASP.numRanges(), 2) << what;
      EXPECT_EQ(ZELK3H::GASP.rangeGaspBehavior(2), 15) << what;
      EXPECT_EQ(ZELK3H::OTRECORD.COUNT, 1) << what;
      EXPECT_EQ(ZELK3H::OTRECORD.name(1), "liga.feax") << what;
    }
  }
}

TEST_F(GfsDamage, TruncatedFilesAreRefusedOrLoseTheChunksCut) {
  for (const auto* file : {&whole_, &partial_}) {
    const bool partial = file == &partial_;
    for (size_t cut : {size_t(0), size_t(10), size_t(843), size_t(848), size_t(900), file->size() / 3,
                       file->size() / 2, file->size() - 400, file->size() - 1}) {
      std::vector<uint8_t> bad(file->begin(), file->begin() + std::min(cut, file->size()));
      const int32_t r = TTHMOD::ADDGLYPHSELBYTES(partial, bad);
      // A whole file cut short by zero bytes at the end of its last chunk gives the chunk whole
      // (its checksum holds): it is read, naming the length its record gave.
      if (!partial && cut == file->size() - 1 && bad.back() == 0 && r == TTHMOD::GFS_READ) {
        EXPECT_NE(TTHMOD::GFSDAMAGENOTICE().find("gives length"), std::string::npos) << TTHMOD::GFSDAMAGENOTICE();
        load("NotoSansLycian-Regular.ttf");
        addPrivateData();
        state_ = FontState::take();
        source_ = TTHMOD::SOURCEFILE;
        continue;
      }
      // One cut inside its chunks loses the chunks it ends in (and those behind it), named.
      if (!partial && r == TTHMOD::GFS_READ) {
        uint32_t firstChunk = UINT32_MAX;
        for (int i = 1; i <= head_.NUMCHUNKS; ++i) firstChunk = std::min(firstChunk, head_.DIR[i].offset());
        EXPECT_GT(cut, firstChunk);
        EXPECT_NE(TTHMOD::GFSDAMAGENOTICE().find("lies outside the file"), std::string::npos) << TTHMOD::GFSDAMAGENOTICE();
        load("NotoSansLycian-Regular.ttf");
        addPrivateData();
        state_ = FontState::take();
        source_ = TTHMOD::SOURCEFILE;
        continue;
      }
      EXPECT_EQ(r, TTHMOD::GFS_NOTREAD) << "cut at " << cut;
      expectUnchanged("cut at " + std::to_string(cut));
    }
  }
}

TEST_F(GfsDamage, RandomDamageNeverCrashes) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    const bool partial = round % 3 == 0;
    std::vector<uint8_t> bad = partial ? partial_ : whole_;
    const int flips = 1 + int(rng() % 8);
    for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] = uint8_t(rng());
    const int32_t r = TTHMOD::ADDGLYPHSELBYTES(partial, bad);
    // A damaged kind byte makes a whole file look partial (or the reverse): refused as well.
    EXPECT_TRUE(r == TTHMOD::GFS_READ || r == TTHMOD::GFS_NOTREAD || r == TTHMOD::GFS_WRONGKIND)
        << "round " << round << " result " << r;
    if (r != TTHMOD::GFS_READ) expectUnchanged("round " + std::to_string(round));
    if (r == TTHMOD::GFS_READ) {  // start the next round from the font again
      load("NotoSansLycian-Regular.ttf");
      addPrivateData();
      state_ = FontState::take();
      source_ = TTHMOD::SOURCEFILE;
    }
  }
}

}  // namespace
