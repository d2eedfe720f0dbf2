// Character map store: edits with split and merge, lookups both ways, the walk, the subtable
// images and the format 12 writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "model/cmapex.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"

namespace {

using Seg = std::tuple<int, int, int>;  // start, end, glyph

// Segments are stored from index 1, so element 0 of the result is segment 1. The plane is not part
// of a Seg; tests that depend on it read Plane directly.
std::vector<Seg> segs(const CMAPEX::TCMAP2& m = CMAPEX::CMAP2) {
  std::vector<Seg> out;
  for (int s = 1; s <= m.Count; ++s) out.emplace_back(m.StartCode[s], m.EndCode[s], m.StartGlyph[s]);
  return out;
}

// Writes the segments as given, without sorting, joining or checking them, so a test can set up
// overlapping, reversed or unordered tables that the editing calls would not be asked to make. All
// get the same plane; a test that needs two planes changes Plane afterwards.
void setSegs(CMAPEX::TCMAP2& m, const std::vector<Seg>& v, uint16_t plane = 0) {
  m.clear();
  for (const auto& [s, e, g] : v) {
    ++m.Count;
    m.StartCode[m.Count] = uint16_t(s);
    m.EndCode[m.Count] = uint16_t(e);
    m.StartGlyph[m.Count] = uint16_t(g);
    m.Plane[m.Count] = plane;
  }
}

class CmapStore : public ::testing::Test {
 protected:
  // Each test starts with one segment in the basic map, code 0 on glyph 0, and an empty
  // supplementary map. The expected lists therefore begin with {0, 0, 0}. The glyph count of 1000
  // matters wherever a map is clipped to the font, and tests that need another limit set it
  // themselves.
  void SetUp() override {
    TTHMOD::CLEARCMAP();
    setSegs(CMAPEX::CMAP2W(), {{0, 0, 0}});
    TTHMOD::NUMGLYPHS = 1000;
    ZELK3H::METRICS = ZELK3H::TMETRICS{};
  }
  // The maps and the glyph count are globals, so they are reset for whatever test runs next.
  void TearDown() override {
    TTHMOD::CLEARCMAP();
    TTHMOD::NUMGLYPHS = 0;
  }
};

// Inside the range code 0x41 has glyph 3 + (0x41 - 0x20) = 36. Glyph 5 there splits the range in
// three, and the right part starts at glyph 37 so that its codes keep their glyphs. Writing 36
// back makes codes and glyphs run on again on both sides, and the three parts become one.
TEST_F(CmapStore, MappingInsideARangeSplitsItAndMappingBackJoinsIt) {
  setSegs(CMAPEX::CMAP2W(), {{0, 0, 0}, {0x20, 0x7E, 3}});
  TTHMOD::SETCMAP(5, 0x41, 0);
  EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 0}, {0x20, 0x40, 3}, {0x41, 0x41, 5}, {0x42, 0x7E, 37}}));
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 5);
  EXPECT_EQ(TTHMOD::GETCMAP(0x42), 37);
  TTHMOD::SETCMAP(36, 0x41, 0);
  EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 0}, {0x20, 0x7E, 3}}));
}

// An edit at an end of the range leaves two parts, with no empty segment beside them. When the
// first code goes, the start glyph moves up with the start code, from 3 to 4; when the last goes,
// only the end code changes.
TEST_F(CmapStore, SplitAtTheFirstOrLastCodeOfARange) {
  setSegs(CMAPEX::CMAP2W(), {{0, 0, 0}, {0x20, 0x7E, 3}});
  TTHMOD::SETCMAP(9, 0x20, 0);
  EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 0}, {0x20, 0x20, 9}, {0x21, 0x7E, 4}}));
  TTHMOD::SETCMAP(9, 0x7E, 0);
  EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 0}, {0x20, 0x20, 9}, {0x21, 0x7D, 4}, {0x7E, 0x7E, 9}}));
}

// Segments join only when both the code and the glyph go up by one. Taking 0x42 out of the joined
// range leaves 0x43 on glyph 12, the glyph it had.
TEST_F(CmapStore, ConsecutiveMappingsJoinAndUnmappingSplits) {
  TTHMOD::SETCMAP(10, 0x41, 0);
  TTHMOD::SETCMAP(11, 0x42, 0);
  TTHMOD::SETCMAP(12, 0x43, 0);
  EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 0}, {0x41, 0x43, 10}}));
  TTHMOD::DELCMAP(0x42);
  EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 0}, {0x41, 0x41, 10}, {0x43, 0x43, 12}}));
  TTHMOD::SETCMAP(0, 0x41, 0);  // glyph 0 unmaps
  EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 0}, {0x43, 0x43, 12}}));
  TTHMOD::DELCMAP(0x50);  // not mapped: nothing changes
  EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 0}, {0x43, 0x43, 12}}));
}

TEST_F(CmapStore, TheCodeZeroSegmentStaysApart) {
  // Code 1 on glyph 1 would continue {0, 0, 0} in both code and glyph, and must still get a
  // segment of its own.
  TTHMOD::SETCMAP(1, 1, 0);
  EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 0}, {1, 1, 1}}));
  setSegs(CMAPEX::CMAP2W(), {{0, 0, 1}, {0x41, 0x41, 5}});
  // The lookup answers 0 for code 0 even though its segment names glyph 1.
  EXPECT_EQ(TTHMOD::GETCMAP(0), 0);
  TTHMOD::DELCMAP(0);  // never unmaps segment 1
  EXPECT_EQ(std::get<2>(segs()[0]), 1);
}

// DELCMAP clears the name of the glyph the code was on, SETCMAP that of the glyph the code is put
// on.
TEST_F(CmapStore, MappingAndUnmappingClearTheStoredName) {
  setSegs(CMAPEX::CMAP2W(), {{0, 0, 0}, {0x41, 0x41, 5}});
  ZELK3H::OTPSW().setName(5, "Alpha");
  ZELK3H::OTPSW().setName(7, "Gamma");
  TTHMOD::DELCMAP(0x41);
  EXPECT_EQ(ZELK3H::OTPS().name(5), "");
  TTHMOD::SETCMAP(7, 0x60, 0);
  EXPECT_EQ(ZELK3H::OTPS().name(7), "");
}

TEST_F(CmapStore, LookupsBothWays) {
  setSegs(CMAPEX::CMAP2W(), {{0, 0, 0}, {0x20, 0x7E, 3}, {0x100, 0x101, 50}, {0x200, 0x200, 4}});
  // Both segments are stored with plane 1; the next line moves the second to plane 2.
  setSegs(CMAPEX::CMAP2EXW(), {{0xF600, 0xF64F, 200}, {0x0000, 0x0001, 4}}, 1);
  CMAPEX::CMAP2EXW().Plane[2] = 2;
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 36);
  EXPECT_EQ(TTHMOD::GETCMAP(0x7F), 0);
  EXPECT_EQ(TTHMOD::GETGUCODE(4), 0x21);  // the first code in table order
  EXPECT_EQ(TTHMOD::GETGUCODE(0), 0);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x1F601), 201);
  // The low 16 bits match a plane 1 code, so this fails if the plane is not compared.
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x2F601), 0);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x20001), 5);
  // The way back puts the plane in front of the stored code: 0x10000 + 0xF601 for glyph 201.
  EXPECT_EQ(TTHMOD::GETGUCODEEX(201), 0x1F601u);
  EXPECT_EQ(TTHMOD::GETGUCODEEX(36), 0x41u);

  // Every code of glyph 4, basic plane first.
  int32_t cursor = 1, phase = 0;
  std::vector<uint32_t> codes;
  // The call moves cursor and phase forward, so both must be kept unchanged between calls. A
  // result of 0 ends the walk.
  for (uint32_t c; (c = TTHMOD::GETGUCODEALL(4, cursor, phase)) != 0;) codes.push_back(c);
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x21, 0x200, 0x20000}));

  // One shared code is enough: 0x10 to 0x20 touches the range starting at 0x20. The last call lies
  // wholly in the gap between 0x101 and 0x200.
  EXPECT_TRUE(TTHMOD::CHECKRANGE(0x10, 0x20));
  EXPECT_TRUE(TTHMOD::CHECKRANGE(0xF0, 0x300));
  EXPECT_FALSE(TTHMOD::CHECKRANGE(0x102, 0x1FF));
}

TEST_F(CmapStore, SupplementarySegmentsDoNotJoinAcrossPlanes) {
  for (uint32_t k = 0; k < 3; ++k) TTHMOD::SETCMAPEX(uint16_t(20 + k), 0x10000 + k, 0);
  TTHMOD::SETCMAPEX(30, 0x20010, 0);
  ASSERT_EQ(segs(CMAPEX::CMAP2EX), (std::vector<Seg>{{0, 2, 20}, {0x10, 0x10, 30}}));
  // Between a plane 1 and a plane 2 segment: low codes and glyphs continue the plane 1 segment,
  // but the new segment keeps its own plane.
  TTHMOD::SETCMAPEX(23, 0x20003, 0);
  EXPECT_EQ(segs(CMAPEX::CMAP2EX), (std::vector<Seg>{{0, 2, 20}, {3, 3, 23}, {0x10, 0x10, 30}}));
  EXPECT_EQ(CMAPEX::CMAP2EX.Plane[1], 1);
  EXPECT_EQ(CMAPEX::CMAP2EX.Plane[2], 2);
  // The call returns the glyph the code was on, here 20 + 1, and 0 when there was nothing to
  // remove, as the repeat below shows.
  EXPECT_EQ(CMAPEX::DELCMAPEX(0x10001), 21);
  EXPECT_EQ(segs(CMAPEX::CMAP2EX), (std::vector<Seg>{{0, 0, 20}, {2, 2, 22}, {3, 3, 23}, {0x10, 0x10, 30}}));
  EXPECT_EQ(CMAPEX::DELCMAPEX(0x10001), 0);
  TTHMOD::SETCMAPEX(0, 0x20003, 0);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x20003), 0);
  // The plane 1 neighbour just before the removed code keeps its glyph.
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x10002), 22);
}

// Random edits against a plain code-to-glyph model: lookups, first codes and the segment
// invariants must agree after every step.
TEST_F(CmapStore, RandomEditsAgreeWithASimpleModel) {
  // The seed is fixed, so a failure comes back at the same step.
  std::mt19937 rng(12345);
  for (bool supplementary : {false, true}) {
    // The second round needs empty maps again to match its new, empty model.
    SetUp();
    std::map<uint32_t, uint16_t> model;
    // From 0x1FF00 the 400 codes run from 0x1FF01 to 0x20090, across the border between planes 1
    // and 2, where segments must not join.
    const uint32_t base = supplementary ? 0x1FF00 : 0;
    for (int step = 0; step < 4000; ++step) {
      const uint32_t code = base + 1 + rng() % 400;
      // About one edit in five carries glyph 0, which unmaps the code; the model erases it in the
      // same way.
      const uint16_t glyph = uint16_t(rng() % 5 == 0 ? 0 : 1 + rng() % 40);
      // Mostly continue a neighbour's run so that joins happen.
      uint16_t g = glyph;
      if (rng() % 2 && model.count(code - 1)) g = uint16_t(model[code - 1] + 1);
      TTHMOD::SETCMAPEX(g, code, 0);
      if (g == 0)
        model.erase(code);
      else
        model[code] = g;
      // Comparing everything is slow, so it is done at every 97th step and at each of the last
      // nine.
      if (step % 97 == 0 || step > 3990) {
        // The last code, base + 401, is never edited and must stay unmapped.
        for (uint32_t c = base + 1; c <= base + 401; ++c) {
          auto it = model.find(c);
          ASSERT_EQ(TTHMOD::GETCMAPEX(c), it == model.end() ? 0 : it->second) << "code " << c << " step " << step;
        }
        for (uint16_t gl = 1; gl <= 41; ++gl) {
          uint32_t first = 0;
          // The model is ordered by code, so the first match is the lowest code. The table gives
          // the same one as long as its segments ascend.
          for (auto& [c, v] : model)
            if (v == gl) {
              first = c;
              break;
            }
          ASSERT_EQ(TTHMOD::GETGUCODEEX(gl), first) << "glyph " << gl;
        }
        const auto& m = supplementary ? CMAPEX::CMAP2EX : CMAPEX::CMAP2;
        for (int s = 1; s <= m.Count; ++s) {
          ASSERT_LE(m.StartCode[s], m.EndCode[s]);
          if (s > 1) {
            // Plane and code are compared as one number, so the low codes may start again from 0
            // in the next plane.
            ASSERT_LT(uint32_t(m.Plane[s - 1]) * 65536 + m.EndCode[s - 1], uint32_t(m.Plane[s]) * 65536 + m.StartCode[s]);
          }
        }
      }
    }
  }
}

TEST_F(CmapStore, AFullTableRefusesFurtherSegments) {
  auto& m = CMAPEX::CMAP2;
  // Neighbouring codes alternate between glyphs 7 and 9, so none can join. With the code 0 segment
  // that makes 65535 segments, the highest number 16 bits can hold.
  for (uint32_t c = 1; c <= 65534; ++c) TTHMOD::SETCMAP(uint16_t(c % 2 ? 7 : 9), uint16_t(c), 0);
  ASSERT_EQ(m.Count, 65535);
  TTHMOD::SETCMAP(9, 0xFFFF, 0);  // would append
  TTHMOD::SETCMAP(12, 0x100, 0);  // a one-code segment is retargeted in place
  EXPECT_EQ(m.Count, 65535);
  EXPECT_EQ(TTHMOD::GETCMAP(0xFFFF), 0);
  EXPECT_EQ(TTHMOD::GETCMAP(0x100), 12);
  // Removing a one-code segment frees its place, so the count goes down by one.
  TTHMOD::DELCMAP(0x200);
  EXPECT_EQ(m.Count, 65534);
}

// Codes 8 and 29 on glyph 1 and codes 9 and 13 on glyph 2 are the arrangement that reports
// nothing. Code 9 on glyph 4 is reported, and so is code 10 on glyph 1.
TEST_F(CmapStore, ControlCodes) {
  for (auto [code, glyph] : {std::pair{8, 1}, {29, 1}, {9, 2}, {13, 2}}) TTHMOD::SETCMAP(uint16_t(glyph), uint16_t(code), 0);
  EXPECT_FALSE(TTHMOD::CHECKCONTROLS());
  TTHMOD::SETCMAP(4, 9, 0);
  EXPECT_TRUE(TTHMOD::CHECKCONTROLS());
  // Code 9 goes back to glyph 2 first, so that the next result can come from code 10 alone.
  TTHMOD::SETCMAP(2, 9, 0);
  TTHMOD::SETCMAP(1, 10, 0);
  EXPECT_TRUE(TTHMOD::CHECKCONTROLS());
}

TEST_F(CmapStore, TheWalkVisitsEveryCodeOnce) {
  setSegs(CMAPEX::CMAP2W(), {{0, 0, 0}, {0x41, 0x42, 10}});
  setSegs(CMAPEX::CMAP2EXW(), {{0, 1, 20}}, 1);
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  // The odd start value shows that the walk sets the glyph itself; it is 0 once the walk has
  // ended.
  uint32_t glyph = 99;
  // A returned 0 means the end, so code 0 is never visited even though it has a segment.
  for (uint32_t c = TTHMOD::INT_GET_FIRST_CHAR(glyph); c != 0; c = TTHMOD::INT_GET_NEXT_CHAR(c, glyph))
    seen.emplace_back(c, glyph);
  EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{0x41, 10}, {0x42, 11}, {0x10000, 20}, {0x10001, 21}}));
  EXPECT_EQ(glyph, 0u);
}

TEST_F(CmapStore, LimitAndTruncate) {
  // The maps hold full-size tables, so the two extra ones are made by newCmap and not as local
  // objects.
  auto srcp = CMAPEX::newCmap(), dstp = CMAPEX::newCmap();
  auto& src = *srcp;
  auto& dst = *dstp;
  setSegs(src, {{0x10, 0x12, 3}, {0x20, 0x22, 6}, {0x30, 0x31, 9}});
  // a range reaching into the glyphs that go is cut there, keeping its codes of the glyphs before
  // and after them, renumbered
  CMAPEX::LIMITCMAP2(dst, src, 5, 7);
  EXPECT_EQ(segs(dst), (std::vector<Seg>{{0x10, 0x11, 3}, {0x22, 0x22, 5}, {0x30, 0x31, 6}}));
  CMAPEX::LIMITCMAP2(dst, src, 4, 7);
  EXPECT_EQ(segs(dst), (std::vector<Seg>{{0x10, 0x10, 3}, {0x22, 0x22, 4}, {0x30, 0x31, 5}}));
  // Here 7 is the last glyph kept, so 0x21 on glyph 7 stays and 0x22 on glyph 8 goes.
  CMAPEX::LIMITCMAP(dst, src, 7);
  EXPECT_EQ(segs(dst), (std::vector<Seg>{{0x10, 0x12, 3}, {0x20, 0x21, 6}}));

  setSegs(CMAPEX::CMAP2W(), {{0, 0, 0}, {0x20, 0x7E, 3}});
  setSegs(CMAPEX::CMAP2EXW(), {{0xF600, 0xF64F, 200}}, 1);
  TTHMOD::TRUNCATECMAP(10);
  // Glyph 10 is the last one kept: 3 + (0x27 - 0x20) = 10. The supplementary range starts at glyph
  // 200 and goes entirely.
  EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 0}, {0x20, 0x27, 3}}));
  EXPECT_EQ(CMAPEX::CMAP2EX.Count, 0);
  // the code-0 segment stays first once its glyph goes, showing none
  setSegs(CMAPEX::CMAP2W(), {{0, 0, 12}, {0x20, 0x7E, 3}});
  TTHMOD::TRUNCATECMAP(11);
  EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 0}, {0x20, 0x28, 3}}));
  setSegs(CMAPEX::CMAP2W(), {{0, 0, 12}, {0x20, 0x7E, 3}});
  // Only glyph 12 goes. Code 0x29 was on it and leaves a gap, and 0x2A comes down from 13 to 12.
  CMAPEX::TRUNCATECMAPEX2(12, 12);
  EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 0}, {0x20, 0x28, 3}, {0x2A, 0x7E, 12}}));
}

TEST_F(CmapStore, Format12Writer) {
  setSegs(CMAPEX::CMAP2W(), {{0, 0, 0}, {0x20, 0x7E, 3}});
  setSegs(CMAPEX::CMAP2EXW(), {{0xF600, 0xF64F, 200}}, 1);
  zelk::ByteWriter w;
  // A limit of 0 keeps all glyphs. The length is a 16-byte header and 12 bytes for each of the two
  // groups.
  EXPECT_EQ(CMAPEX::WRITECMAPEX(w, 0, false), 40u);
  // The header is the format with its reserved half, the length, the language and the group count.
  // Each group is start, end and first glyph, with the plane already added to the code.
  const std::vector<uint32_t> words = {0x000C0000, 40, 0, 2, 0x20, 0x7E, 3, 0x1F600, 0x1F64F, 200};
  ASSERT_EQ(w.size(), 40u);
  for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(zelk::getBE32(w.buffer().data() + 4 * i), words[i]) << i;

  zelk::ByteWriter w2;
  // Glyphs 3 to 9 remain, seven codes from 0x20 to 0x26, so one group and 16 + 12 bytes.
  EXPECT_EQ(CMAPEX::WRITECMAPEX(w2, 10, false), 28u);  // only glyphs below 10: the range is cut, plane 1 dropped
  EXPECT_EQ(zelk::getBE32(w2.buffer().data() + 12), 1u);
  EXPECT_EQ(zelk::getBE32(w2.buffer().data() + 16 + 4), 0x26u);
}

// The subtables written hold every code once, in ascending order, whatever order the tables are
// in (a glyph data file loads them as stored): where segments overlap, the one earlier in the
// table keeps the codes. The format 12 subtable holds the basic-plane codes the format 4 one
// holds: control codes only when they are written, code 0 from its own segment unless another
// segment maps it too.
TEST_F(CmapStore, WrittenSubtablesHoldEveryCodeOnceInOrder) {
  using Groups = std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>;
  // In the last case 0x41 to 0x43 come first in the table and win, so the range from 0x42 keeps
  // only 0x44 and 0x45, starting at 20 + 2 = 22. The segment {0x30, 0x2F} ends before it starts
  // and holds nothing. Without control codes the range from 0x1E is cut to 0x20, on glyph 4 + 2 =
  // 6.
  const struct {
    const char* what;
    std::vector<Seg> basic, supplementary;
    bool controls;
    Groups groups;
  } cases[] = {
      {"code 0 mapped twice", {{0, 0, 128}, {0, 0, 1}, {0x20, 0x7E, 3}}, {{0xF600, 0xF601, 200}}, true,
       {{0, 0, 1}, {0x20, 0x7E, 3}, {0x1F600, 0x1F601, 200}}},
      {"code 0 mapped by its segment alone", {{0, 0, 128}, {0x20, 0x7E, 3}}, {}, true, {{0, 0, 128}, {0x20, 0x7E, 3}}},
      {"code 0 left out with the control codes", {{0, 0, 128}, {0x20, 0x7E, 3}}, {}, false, {{0x20, 0x7E, 3}}},
      {"control codes left out", {{0, 0, 1}, {0, 0, 5}, {9, 9, 2}, {0x1E, 0x22, 4}, {0x41, 0x41, 9}}, {}, false,
       {{0x20, 0x22, 6}, {0x41, 0x41, 9}}},
      {"control codes kept", {{0, 0, 1}, {0, 0, 5}, {9, 9, 2}, {0x1E, 0x22, 4}, {0x41, 0x41, 9}}, {}, true,
       {{0, 0, 5}, {9, 9, 2}, {0x1E, 0x22, 4}, {0x41, 0x41, 9}}},
      {"out of order and overlapping", {{0, 0, 0}, {0x41, 0x43, 10}, {0x20, 0x20, 2}, {0x42, 0x45, 20}, {0x30, 0x2F, 5}},
       {{0xF610, 0xF611, 7}, {0xF600, 0xF610, 30}}, true,
       {{0x20, 0x20, 2}, {0x41, 0x43, 10}, {0x44, 0x45, 22}, {0x1F600, 0x1F60F, 30}, {0x1F610, 0x1F611, 7}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setSegs(CMAPEX::CMAP2W(), c.basic);
    setSegs(CMAPEX::CMAP2EXW(), c.supplementary, 1);
    zelk::ByteWriter w;
    const uint32_t len = CMAPEX::WRITECMAPEX(w, 0, c.controls);
    ASSERT_EQ(len, w.size());
    ASSERT_EQ(zelk::getBE32(w.buffer().data() + 12), c.groups.size());
    Groups groups;
    // Groups follow the 16-byte header; the word at offset 12 checked above is their count.
    for (size_t at = 16; at + 12 <= w.size(); at += 12)
      groups.emplace_back(zelk::getBE32(w.buffer().data() + at), zelk::getBE32(w.buffer().data() + at + 4),
                          zelk::getBE32(w.buffer().data() + at + 8));
    EXPECT_EQ(groups, c.groups);
    // the format 4 image of the basic plane: ascending segments, code 0 never twice, each code on
    // the glyph the format 12 subtable gives it
    ASSERT_TRUE(TTHMOD::CMAP2TOCMAP(CMAPEX::CMAP2W(), c.controls));
    const auto& d = TTHMOD::CMAPDELTA;
    // This loop includes the terminator, so the last real segment must also end below it.
    for (uint32_t k = 2; k <= d.segCount(); ++k) EXPECT_GT(d.startCode[k], d.endCode[k - 1]) << k;
    std::map<uint32_t, uint32_t> format4, format12;
    // An idRangeOffset counts bytes from its own entry. Half of it, less the entries from k to the
    // end, is the index in the glyph array: with two segments, offset 4 at k = 1 gives 2 - (2 - 1
    // + 1) = 0. The terminator is left out of the loop.
    for (uint32_t k = 1; k < d.segCount(); ++k)
      for (uint32_t code = d.startCode[k]; code <= d.endCode[k]; ++code)
        format4[code] = d.idRangeOffset[k] == 0
                            ? uint16_t(code + d.idDelta[k])
                            : d.glyphIdArray[d.idRangeOffset[k] / 2 - (d.segCount() - k + 1) + (code - d.startCode[k])];
    // Supplementary groups add nothing here, because a format 4 subtable holds 16-bit codes only.
    for (const auto& [start, end, glyph] : groups)
      for (uint32_t code = start; code <= end && code <= 0xFFFF; ++code) format12[code] = glyph + (code - start);
    EXPECT_EQ(format4, format12);
  }
}

// ---- format 4 image ------------------------------------------------------------------------------

TEST_F(CmapStore, Format4GlyphArrayBecomesOneCodeSegments) {
  auto imgp = std::make_unique<TTHMOD::TCMAPDELTA>();  // large: kept off the stack
  auto& img = *imgp;
  img.segCountX2 = 4;
  img.startCode[1] = 0x41;
  img.endCode[1] = 0x43;
  img.idDelta[1] = 2;
  img.idRangeOffset[1] = 4;  // two entries ahead: glyphIdArray[0]
  // A format 4 subtable ends with the segment 0xFFFF, whose delta of 1 wraps to glyph 0.
  img.startCode[2] = img.endCode[2] = 0xFFFF;
  img.idDelta[2] = 1;
  img.glyphIdArray[0] = 7;
  img.glyphIdArray[1] = 0;
  img.glyphIdArray[2] = 9;
  img.glyphArrayBytes = 6;
  TTHMOD::CMAPTOCMAP2(img);
  // The delta is added to what the array holds, 7 + 2 = 9 and 9 + 2 = 11, but not to a 0, which
  // means no glyph. That code still gets a segment, on glyph 0.
  EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 0}, {0x41, 0x41, 9}, {0x42, 0x42, 0}, {0x43, 0x43, 11}}));
  // An index beyond the entries the image holds reads as glyph 0.
  img.glyphArrayBytes = 4;
  TTHMOD::CMAPTOCMAP2(img);
  EXPECT_EQ(TTHMOD::GETCMAP(0x43), 0);
}

TEST_F(CmapStore, Format4BuilderJoinsOneCodeRunsIntoTheGlyphArray) {
  TTHMOD::NUMGLYPHS = 100;
  setSegs(CMAPEX::CMAP2W(), {{0, 0, 0}, {0x41, 0x41, 7}, {0x42, 0x42, 3}, {0x43, 0x43, 9}});
  ASSERT_TRUE(TTHMOD::CMAP2TOCMAP(CMAPEX::CMAP2W(), false));
  const auto& d = TTHMOD::CMAPDELTA;
  ASSERT_EQ(d.segCountX2, 4);
  EXPECT_EQ(d.startCode[1], 0x41);
  EXPECT_EQ(d.endCode[1], 0x43);
  EXPECT_EQ(d.idDelta[1], 0);
  // From the entry of segment 1, four bytes pass it and the terminator's entry and reach the start
  // of the glyph array.
  EXPECT_EQ(d.idRangeOffset[1], 4);
  EXPECT_EQ(d.glyphIdArray[0], 7);
  EXPECT_EQ(d.glyphIdArray[1], 3);
  EXPECT_EQ(d.glyphIdArray[2], 9);
  EXPECT_EQ(d.glyphArrayBytes, 6);
  // 16 bytes of header and padding, 8 for each segment with the terminator, and 2 for each of the
  // three glyphs.
  EXPECT_EQ(d.length, 16 + 8 * 2 + 6);
}

// Every code of the image on its glyph, as a reader of the subtable finds it.
std::map<uint32_t, uint32_t> imageMap(const TTHMOD::TCMAPDELTA& d) {
  std::map<uint32_t, uint32_t> out;
  for (uint32_t k = 1; k < d.segCount(); ++k)
    for (uint32_t code = d.startCode[k]; code <= d.endCode[k]; ++code) {
      // Array entries are taken as the glyph itself, without adding idDelta, which the builder is
      // expected to leave at 0 for such a segment.
      const uint32_t g =
          d.idRangeOffset[k] == 0
              ? uint16_t(code + d.idDelta[k])
              : d.glyphIdArray[d.idRangeOffset[k] / 2 - (d.segCount() - k + 1) + (code - d.startCode[k])];
      // Codes without a glyph are skipped, so an array that fills a gap with 0 compares equal to a
      // map that lacks the code.
      if (g != 0) out[code] = g;
    }
  return out;
}

TEST_F(CmapStore, Format4BuilderTakesTheFewestBytes) {
  // Lone codes and runs whose glyphs run on go through idDelta; codes that follow each other
  // with unrelated glyphs share the glyph array where that takes fewer bytes.
  const struct {
    const char* what;
    std::vector<Seg> map;
    // The terminator is not counted in segments; the checks below add it.
    int segments, arrayEntries;
  } cases[] = {
      {"lone codes", {{0, 0, 0}, {0x41, 0x41, 7}, {0x43, 0x43, 3}, {0x45, 0x45, 9}}, 3, 0},
      {"one code beside a range", {{0, 0, 0}, {0x41, 0x41, 7}, {0x42, 0x50, 20}}, 2, 0},
      {"one-code segments whose glyphs run on", {{0, 0, 0}, {0x41, 0x41, 7}, {0x42, 0x42, 8}, {0x43, 0x43, 9}}, 1, 0},
      {"two codes with unrelated glyphs", {{0, 0, 0}, {0x41, 0x41, 7}, {0x42, 0x42, 3}}, 1, 2},
      {"a long run between unrelated codes",
       {{0, 0, 0}, {0x41, 0x41, 5}, {0x42, 0x42, 9}, {0x43, 0x55, 30}, {0x56, 0x56, 3}, {0x57, 0x57, 1}},
       3, 4},
      {"a short run among unrelated codes",
       {{0, 0, 0}, {0x41, 0x41, 5}, {0x42, 0x42, 9}, {0x43, 0x44, 30}, {0x45, 0x45, 3}, {0x46, 0x46, 1}},
       1, 6},
      {"a code the glyph array gave no glyph, after a mapped one",
       {{0, 0, 0}, {0x41, 0x41, 5}, {0x42, 0x42, 0}, {0x43, 0x43, 9}}, 1, 3},
  };
  TTHMOD::NUMGLYPHS = 100;
  // A segment costs 8 bytes and an array entry 2. The long run of 19 codes is cheaper apart: three
  // segments and four entries take 32 bytes, against 8 + 2 * 23 = 54 in one. The short run of two
  // is cheaper inside: 8 + 2 * 6 = 20, against 32.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setSegs(CMAPEX::CMAP2W(), c.map);
    std::map<uint32_t, uint32_t> want;
    // A segment on glyph 0 adds nothing to the expected map, since imageMap skips such codes too.
    for (const auto& [start, end, glyph] : c.map)
      for (int code = start; code <= end && glyph != 0; ++code) want[uint32_t(code)] = uint32_t(glyph + code - start);
    ASSERT_TRUE(TTHMOD::CMAP2TOCMAP(CMAPEX::CMAP2W(), false));
    const auto& d = TTHMOD::CMAPDELTA;
    EXPECT_EQ(d.segCount(), c.segments + 1);
    EXPECT_EQ(d.glyphArrayBytes, 2 * c.arrayEntries);
    EXPECT_EQ(d.length, 16 + 8 * (c.segments + 1) + 2 * c.arrayEntries);
    EXPECT_EQ(imageMap(d), want);
    EXPECT_EQ(TTHMOD::CMAPDELTALEFTOUT, 0u);
  }
}

TEST_F(CmapStore, Format4BuilderHoldsWhatFitsAndCountsTheRest) {
  // The subtable's length is a 16-bit field: 8,188 segments and the terminator fill it. What does
  // not fit is counted, from the first code left out; the codes below it are all held.
  const struct {
    const char* what;
    // With 8,188 lone codes the length is 16 + 8 * 8189 = 65528, and one more segment would make
    // 65536. Shuffled codes share one segment: 16 + 16 + 2 * 32751 = 65534, and the next entry
    // would again pass 65535.
    uint32_t codes;
    bool shuffled;  // consecutive codes on glyphs out of order; else every other code in glyph order
    uint32_t held;
  } cases[] = {
      {"lone codes at the limit", 8188, false, 8188},
      {"lone codes just past it", 8189, false, 8188},
      {"lone codes far past it", 20000, false, 8188},
      {"shuffled glyphs at the limit", 32751, true, 32751},
      {"shuffled glyphs just past it", 32752, true, 32751},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Glyphs run from 1 to the number of codes, so the count must be one higher or the last glyph
    // would be clipped.
    TTHMOD::NUMGLYPHS = uint16_t(c.codes + 1);
    std::vector<uint16_t> glyphs(c.codes);
    for (uint32_t i = 0; i < c.codes; ++i) glyphs[i] = uint16_t(i + 1);
    if (c.shuffled) std::shuffle(glyphs.begin(), glyphs.end(), std::mt19937(5));
    std::vector<Seg> map{{0, 0, 0}};
    std::map<uint32_t, uint32_t> want;
    for (uint32_t i = 0; i < c.codes; ++i) {
      // Leaving out every other code keeps lone codes from joining although their glyphs run on.
      const int code = int(c.shuffled ? 0x4E00 + i : 0x3000 + 2 * i);
      map.emplace_back(code, code, glyphs[i]);
      if (i < c.held) want[uint32_t(code)] = glyphs[i];
    }
    setSegs(CMAPEX::CMAP2W(), map);
    ASSERT_TRUE(TTHMOD::CMAP2TOCMAP(CMAPEX::CMAP2W(), false));
    const auto& d = TTHMOD::CMAPDELTA;
    EXPECT_EQ(d.image().size(), d.length);
    EXPECT_EQ(imageMap(d), want);
    EXPECT_EQ(TTHMOD::CMAPDELTALEFTOUT, c.codes - c.held);
    // Entry 0 of the map is the code 0 segment, so the first code left out is at held + 1. With
    // nothing left out the value is 0.
    EXPECT_EQ(TTHMOD::CMAPDELTAFIRSTLEFTOUT, c.held < c.codes ? std::get<0>(map[c.held + 1]) : 0);
  }
}

TEST_F(CmapStore, Format4BuilderClipsRanges) {
  struct Case {
    uint16_t glyphs;
    Seg seg;
    bool controls;
    int start, end;
  } cases[] = {
      {200, {0x10, 0x7F, 5}, false, 32, 0x7F},   // control codes left out, code 32 keeps glyph 21
      {200, {0x10, 0x7F, 5}, true, 0x10, 0x7F},
      {110, {0x41, 0x5A, 100}, false, 0x41, 0x4A},  // the last glyph stays below the count
  };
  for (const Case& c : cases) {
    TTHMOD::NUMGLYPHS = c.glyphs;
    setSegs(CMAPEX::CMAP2W(), {{0, 0, 0}, c.seg});
    TTHMOD::CMAP2TOCMAP(CMAPEX::CMAP2W(), c.controls);
    const auto& d = TTHMOD::CMAPDELTA;
    ASSERT_EQ(d.segCountX2, 4);
    EXPECT_EQ(d.startCode[1], c.start);
    EXPECT_EQ(d.endCode[1], c.end);
    // Raising the start must raise the glyph as well: code 32 gets 5 + (32 - 16) = 21. The sum is
    // cut to 16 bits because idDelta wraps; here it stands for -11.
    EXPECT_EQ(uint16_t(d.startCode[1] + d.idDelta[1]), std::get<2>(c.seg) + (c.start - std::get<0>(c.seg)));
  }
  // Clipped below its raised start: the range is left out rather than written backwards.
  TTHMOD::NUMGLYPHS = 10;
  // With 10 glyphs the range ends at 0x14 on glyph 9, while leaving out the control codes moves
  // its start to 0x20. Only the terminator remains.
  setSegs(CMAPEX::CMAP2W(), {{0, 0, 0}, {0x10, 0x7F, 5}});
  TTHMOD::CMAP2TOCMAP(CMAPEX::CMAP2W(), false);
  EXPECT_EQ(TTHMOD::CMAPDELTA.segCountX2, 2);
}

TEST_F(CmapStore, EmptyFormat4ImageHoldsTheTerminatorOnly) {
  TTHMOD::CMAP2TOCMAP(CMAPEX::CMAP2W(), false);
  const auto& d = TTHMOD::CMAPDELTA;
  EXPECT_EQ(d.segCountX2, 2);
  EXPECT_EQ(d.searchRange, 2);
  EXPECT_EQ(d.entrySelector, 0);
  EXPECT_EQ(d.rangeShift, 0);
  // 16 bytes of header and padding and 8 for the terminator.
  EXPECT_EQ(d.length, 24);
  const auto img = d.image();
  // After the seven header words come end code, padding, start code, delta and range offset of the
  // terminator.
  EXPECT_EQ(img, (std::vector<uint8_t>{0, 4, 0, 24, 0, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 1, 0, 0}));
}

TEST_F(CmapStore, Format4ImageOutAndInKeepsEveryMapping) {
  TTHMOD::NUMGLYPHS = 3000;
  std::mt19937 rng(7);
  for (uint32_t c = 0x20; c < 0x2000; ++c) {
    if (rng() % 7 == 0) continue;
    // About a third of the codes get a random glyph and the others one that follows the code, so
    // the image needs both glyph arrays and deltas. The codes skipped above leave gaps.
    const uint16_t g = rng() % 3 == 0 ? uint16_t(1 + rng() % 2999) : uint16_t(1 + (c % 2999));
    TTHMOD::SETCMAP(g, uint16_t(c), 0);
  }
  // The table goes 0x100 codes past the last one mapped, to show that nothing appears there.
  std::vector<uint16_t> before(0x2100);
  for (uint32_t c = 0; c < 0x2100; ++c) before[c] = TTHMOD::GETCMAP(uint16_t(c));
  TTHMOD::CMAP2TOCMAP(CMAPEX::CMAP2W(), false);
  const auto image = TTHMOD::CMAPDELTA.image();
  ASSERT_EQ(image.size(), TTHMOD::CMAPDELTA.length);

  // Read the bytes back into a fresh image and a fresh map.
  zelk::ByteReader r(image);
  auto backp = std::make_unique<TTHMOD::TCMAPDELTA>();
  auto& back = *backp;
  // Format, length and language are passed over, and further down the three search fields; the
  // reading back needs only the segment count.
  r.skip(6);
  back.segCountX2 = r.u16be();
  r.skip(6);
  const int n = back.segCountX2 / 2;
  // Format 4 stores all end codes before the start codes, with two bytes of padding between them.
  for (int i = 1; i <= n; ++i) back.endCode[i] = r.u16be();
  r.skip(2);
  for (int i = 1; i <= n; ++i) back.startCode[i] = r.u16be();
  for (int i = 1; i <= n; ++i) back.idDelta[i] = r.u16be();
  for (int i = 1; i <= n; ++i) back.idRangeOffset[i] = r.u16be();
  // Whatever follows the four segment arrays is the glyph array. Its size must be taken before the
  // loop below uses up the bytes.
  back.glyphArrayBytes = uint16_t(r.remaining());
  for (int i = 0; r.remaining(); ++i) back.glyphIdArray[i] = r.u16be();
  ASSERT_TRUE(r.ok());
  // Without clearing first, the old map could hide mappings the image lost.
  TTHMOD::CLEARCMAP();
  TTHMOD::CMAPTOCMAP2(back);
  for (uint32_t c = 0; c < 0x2100; ++c) ASSERT_EQ(TTHMOD::GETCMAP(uint16_t(c)), before[c]) << c;
}

TEST_F(CmapStore, SymbolImageTakesTheF000Page) {
  TTHMOD::NUMGLYPHS = 50;
  setSegs(CMAPEX::CMAP2W(), {{0, 0, 0}, {0x41, 0x41, 3}, {0xEFFF, 0xF001, 4}, {0xF020, 0xF022, 10}, {0xF0FF, 0xF100, 20}});
  TTHMOD::SYMBOLTOCMAP();
  const auto& d = TTHMOD::CMAPDELTA;
  // Three segments and the terminator. Code 0x41 is outside the page and left out, while a range
  // that only partly touches 0xF000 to 0xF0FF is taken with its own start, as 0xEFFF shows.
  ASSERT_EQ(d.segCountX2 / 2, 4);
  EXPECT_EQ(d.startCode[1], 0xEFFF);
  EXPECT_EQ(d.startCode[2], 0xF020);
  EXPECT_EQ(d.startCode[3], 0xF0FF);
}

TEST_F(CmapStore, ByteEncodingImages) {
  TTHMOD::NUMGLYPHS = 400;
  ZELK3H::METRICS.SYMBOL = -1;
  // Byte 0x41 has two candidates, U+0041 on glyph 6 and U+F041 on glyph 7; with SYMBOL set the
  // second must win.
  setSegs(CMAPEX::CMAP2W(), {{0, 0, 0}, {0x1F, 0x1F, 5}, {0x41, 0x41, 6}, {0xF041, 0xF041, 7}, {0xF042, 0xF042, 300}});
  TTHMOD::CMAP2TOBENCODE();
  EXPECT_EQ(TTHMOD::BYTEENCODE[6 + 0x41], 7);  // byte 0x41 looks up U+F041
  EXPECT_EQ(TTHMOD::BYTEENCODE[6 + 0x1F], 5);  // byte 0x1F looks up U+001F
  EXPECT_EQ(TTHMOD::BYTEENCODE[6 + 0x42], 0);  // glyph 300 does not fit a byte
  // This image has a 10-byte header and two bytes for each glyph, so 300 fits here.
  EXPECT_EQ(zelk::getBE16(&TTHMOD::BYTEENCODE6[10 + 2 * 0x42]), 300);
  // The flag is false because the one-byte image cannot hold glyph 300.
  EXPECT_FALSE(TTHMOD::BYTEENCODESINGLE);
}

// Byte 0 (NUL) shows the glyph of U+0000, else glyph 1 only where that is an empty glyph (.null),
// never a glyph 1 that draws something.
TEST_F(CmapStore, ByteZeroShowsNoDrawnGlyph) {
  struct Case {
    const char* what;
    std::vector<Seg> segs;
    int16_t contours;
    uint16_t components, advance, expected;
  };
  // In the last case glyph 2000 is beyond the 1000 of the fixture, so the mapping does not count
  // and the empty glyph 1 is used. A segment {0, 1, 8} overrides the code 0 segment and gives 8.
  const std::vector<Case> cases = {
      {"glyph 1 empty, no width", {{0, 0, 0}, {0x41, 0x41, 2}}, 0, 0, 0, 1},
      {"glyph 1 the letter A", {{0, 0, 0}, {0x41, 0x41, 1}}, 2, 0, 600, 0},
      {"glyph 1 a composite", {{0, 0, 0}}, -1, 2, 0, 0},
      {"glyph 1 an empty glyph of some width", {{0, 0, 0}, {0x20, 0x20, 1}}, 0, 0, 250, 1},
      {"U+0000 mapped", {{0, 0, 7}, {0x41, 0x41, 1}}, 2, 0, 600, 7},
      {"U+0000 mapped by a segment of its own", {{0, 0, 0}, {0, 1, 8}}, 2, 0, 600, 8},
      {"U+0000 mapped past the glyphs", {{0, 0, 2000}}, 0, 0, 0, 1},
  };
  // SetUp and TearDown do not restore these two entries, so the test keeps them and puts them back
  // at the end.
  const auto keptData = TTHMOD::GLYPHDATA[1];
  const auto keptMetric = TTHMOD::HMTX[2];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setSegs(CMAPEX::CMAP2W(), c.segs);
    TTHMOD::GLYPHDATA[1].setNumberOfContours(c.contours);
    TTHMOD::GLYPHDATA[1].setComponents(c.components);
    // The advance that goes with glyph 1 is written at index 2.
    TTHMOD::HMTXW()[2].setAdvance(c.advance);
    TTHMOD::CMAP2TOBENCODE();
    EXPECT_EQ(TTHMOD::BYTEENCODE[6], c.expected);
    EXPECT_EQ(zelk::getBE16(&TTHMOD::BYTEENCODE6[10]), c.expected);
  }
  TTHMOD::GLYPHDATA[1] = keptData;
  TTHMOD::HMTXW()[2] = keptMetric;
}

}  // namespace

namespace {

// The codes of all glyphs at once are those of the lookup glyph by glyph, however the segments
// of the two maps overlap.
TEST_F(CmapStore, CodesOfAllGlyphsMatchTheLookupOfEach) {
  struct Case {
    const char* what;
    std::vector<Seg> basic, supplementary;
  };
  std::vector<Seg> crowded;  // more overlapping segments than are worth walking
  // Each range has 901 codes and starts 256 after the one before, so it overlaps the next three.
  // All of them run over glyphs 1 to 901.
  for (int k = 0; k < 100; ++k) crowded.emplace_back(0x100 * k, 0x100 * k + 900, 1);
  // The ranges beyond the font reach glyphs past the 1000 of the fixture, 950 + 94 = 1044 in the
  // basic map; these have no place in the result and must be passed over.
  const Case cases[] = {
      {"one range", {{0, 0, 0}, {0x41, 0x5A, 36}}, {}},
      {"overlapping ranges: the first wins", {{0x41, 0x5A, 36}, {0x61, 0x7A, 40}}, {}},
      {"a first code 0 gives way to the second map", {{0, 3, 5}, {0x30, 0x39, 5}}, {{0, 9, 5}, {0x100, 0x109, 5}}},
      {"supplementary only", {}, {{0x10, 0x20, 900}, {0x11, 0x30, 890}}},
      {"ranges beyond the font", {{0x20, 0x7E, 950}}, {{0, 0x4000, 990}}},
      {"a range ending before it starts", {{0x50, 0x40, 10}, {0x40, 0x50, 10}}, {}},
      {"glyph 0 has no code", {{0x20, 0x30, 0}}, {{0x20, 0x30, 0}}},
      {"many overlapping ranges", crowded, {{0x20, 0x30, 3}}},
  };
  for (const Case& c : cases) {
    setSegs(CMAPEX::CMAP2W(), c.basic);
    setSegs(CMAPEX::CMAP2EXW(), c.supplementary, 1);
    const std::vector<uint32_t> codes = TTHMOD::GETGUCODESEX(TTHMOD::NUMGLYPHS);
    // The result is indexed by glyph number and has a place for glyph 0, so its size is the glyph
    // count itself.
    ASSERT_EQ(codes.size(), TTHMOD::NUMGLYPHS) << c.what;
    for (uint16_t g = 0; g < TTHMOD::NUMGLYPHS; ++g)
      ASSERT_EQ(codes[g], TTHMOD::GETGUCODEEX(g)) << c.what << ", glyph " << g;
  }
}

}  // namespace
