// Reference fonts: the list of the glyph-list view and the glyph-list (".gfs") reader.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "fontwindows/gfs_builder.h"
#include "fontwindows/glyphlist.h"
#include "fontwindows/glyphlist_gfs.h"
#include "model/nodesunit_core.h"
#include "model/zelk3h_refdata.h"
#include "support/scripted.h"

using namespace gfstest;

namespace {

class GlyphListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZELK3H::SCRIPTS.NUMGLYPHLISTS = 0;
    GLYPHLIST::DROPCACHE();
    zelktest::clearMessages();
  }
  void TearDown() override {
    ZELK3H::SCRIPTS.NUMGLYPHLISTS = 0;
    GLYPHLIST::DROPCACHE();
  }
  // Writes a glyph list and loads glyph g of it into *nodes.
  int32_t load(const std::vector<Glyph>& glyphs, uint16_t g, uint16_t& code) {
    path_ = (dir_ / "list.gfs").string();
    write(path_, file(glyphs));
    GLYPHLIST::DROPCACHE();
    return GLYPHLIST::LOADGLYPH2(*nodes, code, path_, g);
  }
  std::string chooserResult(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string p = (dir_ / name).string();
    write(p, bytes);
    return p;
  }

  zelktest::TempDir dir_;
  std::string path_;
  std::unique_ptr<NODESUNIT::TNODES> nodes = NODESUNIT::newNodes();
};

TEST_F(GlyphListTest, SimpleGlyphNumbersNodesPerContourWithClosingCopies) {
  uint16_t code = 0;
  const Glyph g = trueType({square(10, 0, 100), {{0, 0, true}, {50, 80, true}, {100, 0, true}}}, 0x41, 10, 600);
  ASSERT_EQ(load({g}, 0, code), 0);
  const auto& n = *nodes;
  EXPECT_EQ(code, 0x41);
  EXPECT_EQ(n.NumContours, 2);
  EXPECT_EQ(n.ContourStart[1], 1);
  EXPECT_EQ(n.ContourCount[1], 5);
  EXPECT_EQ(n.ContourStart[2], 6);
  EXPECT_EQ(n.ContourCount[2], 4);
  EXPECT_EQ(n.NumPoints, 9);
  EXPECT_EQ(n.Points[5], n.Points[1]);  // the closing copy
  EXPECT_EQ(n.Points[7], (NODESUNIT::TPOINT{50, 80}));
  EXPECT_EQ(n.IsCubic, 0);
  // origin = xMin (0, from the second contour) - side bearing, advance = origin + advance width
  EXPECT_EQ(n.OriginX, -10);
  EXPECT_EQ(n.AdvanceX, 590);
}

TEST_F(GlyphListTest, ContourStartingOffCurveIsRotatedToItsFirstOnCurvePoint) {
  uint16_t code = 0;
  const Glyph g = trueType({{{0, 100, false}, {100, 100, true}, {100, 0, true}, {0, 0, true}}});
  ASSERT_EQ(load({g}, 0, code), 0);
  EXPECT_EQ(nodes->Points[1], (NODESUNIT::TPOINT{100, 100}));
  EXPECT_EQ(nodes->PointFlags[1] & 0x80, 0x80);
  // the off-curve point now ends the contour: the last node carries it as its control
  const int last = nodes->ContourCount[1];
  EXPECT_EQ(nodes->Points[last], nodes->Points[1]);
  EXPECT_EQ(nodes->QControl[last - 1], (NODESUNIT::TPOINT{0, 100}));
  EXPECT_TRUE(nodes->PointFlags[last - 1] & 0x40);
}

TEST_F(GlyphListTest, AllOffCurveContourBecomesImpliedNodesAtMidpoints) {
  uint16_t code = 0;
  const Glyph g = trueType({{{0, 0, false}, {0, 100, false}, {100, 100, false}, {100, 0, false}}});
  ASSERT_EQ(load({g}, 0, code), 0);
  const auto& n = *nodes;
  ASSERT_EQ(n.ContourCount[1], 5);
  EXPECT_EQ(n.Points[2], (NODESUNIT::TPOINT{0, 50}));
  EXPECT_EQ(n.Points[3], (NODESUNIT::TPOINT{50, 100}));
  EXPECT_EQ(n.Points[4], (NODESUNIT::TPOINT{100, 50}));
  EXPECT_EQ(n.Points[5], (NODESUNIT::TPOINT{50, 0}));
  EXPECT_EQ(n.Points[1], n.Points[5]);  // closed
}

TEST_F(GlyphListTest, IdentityComponentIsMovedByItsOffset) {
  uint16_t code = 0;
  ASSERT_EQ(load({trueType({square(10, 20, 100)}), composite(0, 100, 0)}, 1, code), 0);
  EXPECT_EQ(nodes->NumComponents, 0);
  ASSERT_EQ(nodes->NumContours, 1);
  EXPECT_EQ(nodes->Points[1], (NODESUNIT::TPOINT{110, 20}));
  EXPECT_EQ(nodes->Points[3], (NODESUNIT::TPOINT{210, 120}));
}

TEST_F(GlyphListTest, ComponentsReferringToThemselvesStop) {
  uint16_t code = 0;
  // glyph 0 is a composite of glyph 1 and glyph 1 of glyph 0
  EXPECT_EQ(load({composite(1, 5, 0), composite(0, 5, 0)}, 0, code), 0);
  EXPECT_EQ(nodes->NumContours, 0);
}

// Glyph k + 1 is a composite of `width` copies of glyph k, glyph 0 a square: the last one is
// width^levels squares.
std::vector<Glyph> compositeChain(int levels, int width) {
  std::vector<Glyph> glyphs = {trueType({square(0, 0, 10)})};
  for (int k = 0; k < levels; ++k) glyphs.push_back(compositeOf(std::vector<uint16_t>(size_t(width), uint16_t(k)), 20));
  return glyphs;
}

TEST_F(GlyphListTest, ComponentWorkPerGlyphIsCapped) {
  uint16_t code = 0;
  // A decoded component is placed again without decoding it again: 27 squares.
  ASSERT_EQ(load(compositeChain(3, 3), 3, code), 0);
  EXPECT_EQ(nodes->NumContours, 27);
  // Eight levels of 20 components (a file of 3 KB, 20^8 squares) asks for more placements than
  // the cap: refused at once instead of running for hours.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(load(compositeChain(8, 20), 8, code), 1);
  EXPECT_EQ(load(compositeChain(8, 20), 4, code), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The glyphs of the chain that stay within the cap still load.
  ASSERT_EQ(load(compositeChain(8, 20), 1, code), 0);
  EXPECT_EQ(nodes->NumContours, 20);
  EXPECT_EQ(load(compositeChain(8, 20), 3, code), 0);
}

TEST_F(GlyphListTest, CoordinatesBeyondTheOutlineRangeRefuseTheGlyph) {
  uint16_t code = 0;
  const int32_t big = GLYPHLIST::MAXGFSCOORD;
  // Far apart off-curve points: their midpoint and the handle offsets would leave 32 bits.
  EXPECT_EQ(load({trueType({{{INT32_MIN, 0, false}, {INT32_MAX, 0, false}, {0, INT32_MAX, true}}})}, 0, code), 1);
  EXPECT_EQ(load({trueType({{{-big - 1, 0, true}, {0, 10, true}, {10, 0, true}}})}, 0, code), 1);
  ASSERT_EQ(load({trueType({{{-big, 0, false}, {big, 0, false}, {0, big, true}}})}, 0, code), 0);
  EXPECT_EQ(nodes->Points[1], (NODESUNIT::TPOINT{0, big}));

  // A cubic entry whose handle cannot be negated (found by fuzzing).
  Glyph g;
  g.contours = 1;
  g.entry.push_back(7);
  le16(g.entry, 1);
  le16(g.entry, 1);
  for (int k = 0; k < 3 * 3; ++k) {
    le32(g.entry, k == 5 ? uint32_t(INT32_MIN) : 0u);
    le32(g.entry, 0);
  }
  EXPECT_EQ(load({g}, 0, code), 1);
}

TEST_F(GlyphListTest, CodePointKeepsBothWordsAndTheCodeArgumentTheLowWord) {
  uint16_t code = 0;
  ASSERT_EQ(load({trueType({square(0, 0, 10)}), trueType({square(0, 0, 10)}, 0x1F600)}, 1, code), 0);
  EXPECT_EQ(code, 0xF600);
  EXPECT_EQ(GLYPHLIST::GETLASTMAPPINGEX(), 0x1F600u);
}

TEST_F(GlyphListTest, CubicEntryIsReadWithItsHandles) {
  Glyph g;
  g.contours = 1;
  g.advance = 400;
  g.entry.push_back(7);
  le16(g.entry, 1);  // start
  le16(g.entry, 3);  // count: two nodes and the closing copy
  // S = start + count + 1 = 5 slots of positions, incoming and outgoing handles
  const std::vector<std::pair<int32_t, int32_t>> pos = {{0, 0}, {200, 0}, {0, 0}, {0, 0}, {0, 0}};
  const std::vector<std::pair<int32_t, int32_t>> in = {{0, 0}, {0, 50}, {0, -50}, {0, 0}, {0, 0}};
  const std::vector<std::pair<int32_t, int32_t>> out = {{0, 50}, {0, -50}, {0, 0}, {0, 0}, {0, 0}};
  for (const auto* arr : {&pos, &in, &out})
    for (const auto& [x, y] : *arr) {
      le32(g.entry, static_cast<uint32_t>(x));
      le32(g.entry, static_cast<uint32_t>(y));
    }
  uint16_t code = 0;
  ASSERT_EQ(load({g}, 0, code), 0);
  EXPECT_EQ(nodes->IsCubic, 1);
  EXPECT_EQ(nodes->NumPoints, 5);
  EXPECT_EQ(nodes->Points[2], (NODESUNIT::TPOINT{200, 0}));
  EXPECT_EQ(nodes->Control2[1], (NODESUNIT::TPOINT{0, 50}));
}

TEST_F(GlyphListTest, DamagedFilesGiveNoGlyphAndNeverReadPastTheirEnd) {
  const std::vector<uint8_t> good = file({trueType({square(0, 0, 100)}), trueType({square(0, 0, 50)})});
  struct Case {
    const char* what;
    size_t keep;            // bytes kept of the good file
    size_t patchAt;         // byte patched (0 = none)
    uint8_t patch;
    uint16_t glyph;
  } cases[] = {
      {"cut inside the header", 100, 0, 0, 0},
      {"cut inside the first entry", 848 + 32 + 10, 0, 0, 0},
      {"second glyph cut short", good.size() - 10, 0, 0, 1},
      {"glyph index beyond the records", good.size(), 0, 0, 2},
      {"signature damaged", good.size(), 6, 'X', 0},
      {"store length far too large", good.size(), 848 + 21, 0x7F, 0},
      {"first-record offset beyond the end", good.size(), 3, 0x40, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + std::min(c.keep, good.size()));
    if (c.patchAt && c.patchAt < bytes.size()) bytes[c.patchAt] = c.patch;
    const std::string p = (dir_ / "bad.gfs").string();
    write(p, bytes);
    GLYPHLIST::DROPCACHE();
    uint16_t code = 0;
    EXPECT_EQ(GLYPHLIST::LOADGLYPH2(*nodes, code, p, c.glyph), 1) << c.what;
  }
}

TEST_F(GlyphListTest, AddingChecksNamesSignaturesAndTheLimit) {
  const auto gfs = file({trueType({square(0, 0, 100)}), trueType({square(0, 0, 50)})});
  const std::string first = chooserResult("serif.gfs", gfs);
  ASSERT_TRUE(GLYPHLIST::LOADGLYPHLIST([&](const std::string&, const std::string&) { return first; }));
  EXPECT_EQ(ZELK3H::SCRIPTS.NUMGLYPHLISTS, 1);
  EXPECT_EQ(ZELK3H::SCRIPTS.GLYPHLIST[1].NAME, "serif.gfs");
  EXPECT_EQ(ZELK3H::SCRIPTS.GLYPHLIST[1].COUNT, 2);
  EXPECT_EQ(GLYPHLIST::EXTERNDIR, dir_.path().string());

  // the same name in another letter case is refused with a message
  std::filesystem::create_directories(dir_ / "other");
  const std::string again = chooserResult("other/SERIF.GFS", gfs);
  zelktest::ScriptedMessageBox box;
  EXPECT_FALSE(GLYPHLIST::LOADGLYPHLIST([&](const std::string&, const std::string&) { return again; }));
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "A font with same name has already been loaded.");

  // a damaged signature is refused silently; a cancelled chooser adds nothing
  auto damaged = gfs;
  damaged[5] = 'Z';
  const std::string bad = chooserResult("damaged.gfs", damaged);
  EXPECT_FALSE(GLYPHLIST::LOADGLYPHLIST([&](const std::string&, const std::string&) { return bad; }));
  EXPECT_FALSE(GLYPHLIST::LOADGLYPHLIST([](const std::string&, const std::string&) { return std::string(); }));
  EXPECT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(ZELK3H::SCRIPTS.NUMGLYPHLISTS, 1);

  // fonts read through FreeType are reported as not available until the bridge exists
  const std::string ttf = chooserResult("face.ttf", gfs);
  EXPECT_FALSE(GLYPHLIST::LOADGLYPHLIST([&](const std::string&, const std::string&) { return ttf; }));
  EXPECT_EQ(box.calls().size(), 2u);

  // fifty entries fill the list: the chooser is not even asked
  ZELK3H::SCRIPTS.NUMGLYPHLISTS = ZELK3H::MAXGLYPHLISTS;
  bool asked = false;
  EXPECT_FALSE(GLYPHLIST::LOADGLYPHLIST([&](const std::string&, const std::string&) {
    asked = true;
    return first;
  }));
  EXPECT_FALSE(asked);
}

TEST_F(GlyphListTest, RemovingRenumbersLaterEntriesAndLookupIgnoresCase) {
  auto& s = ZELK3H::SCRIPTS;
  s.NUMGLYPHLISTS = 3;
  s.GLYPHLIST[1] = {"a.gfs", 1, "/x/a.gfs"};
  s.GLYPHLIST[2] = {"b.gfs", 2, "/x/b.gfs"};
  s.GLYPHLIST[3] = {"c.gfs", 3, "/x/c.gfs"};
  EXPECT_EQ(GLYPHLIST::GETGLYPHLISTINDEX("C.GFS"), 3);
  GLYPHLIST::REMOVEGLYPHLIST(2);
  EXPECT_EQ(s.NUMGLYPHLISTS, 2);
  EXPECT_EQ(s.GLYPHLIST[2].NAME, "c.gfs");
  EXPECT_EQ(s.GLYPHLIST[2].COUNT, 3);
  EXPECT_EQ(GLYPHLIST::GETGLYPHLISTINDEX("b.gfs"), 0);
  GLYPHLIST::REMOVEGLYPHLIST(7);
  EXPECT_EQ(s.NUMGLYPHLISTS, 2);
}

}  // namespace
