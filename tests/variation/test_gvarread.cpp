// The gvar reader: packed point numbers and deltas, shared and private points, shared, embedded
// and intermediate tuples, tables that must be refused, and glyphs whose own data are damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "variation/varimod_coords.h"
#include "variation/varimod_gvar.h"
#include "variation/varimod_model.h"

namespace {

using namespace VARIMOD;
using Bytes = std::vector<uint8_t>;

void be16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void be32(Bytes& b, uint32_t v) {
  be16(b, uint16_t(v >> 16));
  be16(b, uint16_t(v));
}

// A gvar table with one axis, long offsets, the shared tuples (host F2Dot14), the glyph data
// and the glyphs' offsets into them (glyph count + 1).
Bytes makeGvarAt(const std::vector<int16_t>& shared, const Bytes& data, const std::vector<uint32_t>& offsets,
                 uint16_t axes = 1) {
  Bytes t;
  const uint32_t sharedAt = 20 + 4 * uint32_t(offsets.size());
  const uint32_t dataAt = sharedAt + 2 * uint32_t(shared.size()) * axes;
  be16(t, 1);
  be16(t, 0);
  be16(t, axes);
  be16(t, uint16_t(shared.size()));
  be32(t, sharedAt);
  be16(t, uint16_t(offsets.size() - 1));
  be16(t, 1);
  be32(t, dataAt);
  for (uint32_t o : offsets) be32(t, o);
  for (int16_t s : shared)
    for (int a = 0; a < axes; ++a) be16(t, uint16_t(a == 0 ? s : 0));
  t.insert(t.end(), data.begin(), data.end());
  return t;
}

// The same with the glyphs' data one after the other.
Bytes makeGvar(const std::vector<int16_t>& shared, const std::vector<Bytes>& glyphs, uint16_t axes = 1) {
  Bytes data;
  std::vector<uint32_t> offsets{0};
  for (const auto& g : glyphs) {
    data.insert(data.end(), g.begin(), g.end());
    offsets.push_back(uint32_t(data.size()));
  }
  return makeGvarAt(shared, data, offsets, axes);
}

// One glyph's data: the headers (size, tupleIndex, extra tuple words) and the serialised data of
// each tuple, optionally shared points first.
struct TTuple {
  uint16_t index;
  std::vector<int16_t> tuples;  // embedded peak / start / end values (one axis)
  Bytes data;
};
Bytes glyphData(const std::vector<TTuple>& tuples, const Bytes& sharedPoints = {}) {
  Bytes h, d = sharedPoints;
  for (const auto& tv : tuples) {
    be16(h, uint16_t(tv.data.size()));
    be16(h, tv.index);
    for (int16_t v : tv.tuples) be16(h, uint16_t(v));
    d.insert(d.end(), tv.data.begin(), tv.data.end());
  }
  Bytes g;
  be16(g, uint16_t(tuples.size() | (sharedPoints.empty() ? 0 : 0x8000)));
  be16(g, uint16_t(4 + h.size()));
  g.insert(g.end(), h.begin(), h.end());
  g.insert(g.end(), d.begin(), d.end());
  return g;
}

class GvarRead : public ::testing::Test {
 protected:
  void SetUp() override {
    CLEAR_VARS();
    VAR_NUM_AXIS_RECORDS = 1;
    SETGLYPHVAR(0, 10, false);
    SETGLYPHVAR(1, 10, false);
  }
  void TearDown() override { CLEAR_VARS(); }
  bool read(const Bytes& t, uint16_t glyphs = 2) {
    zelk::ByteReader r(t);
    return READGVAR(r, glyphs);
  }
};

TEST(GvarPacked, PointNumbers) {
  const struct {
    Bytes data;
    std::vector<int> listed;
  } cases[] = {
      {{0x03, 0x02, 0x01, 0x02, 0x03}, {1, 3, 6}},
      {{0x80, 0x05, 0x81, 0x00, 0x02, 0x00, 0x01, 0x02, 0x01, 0x01, 0x01}, {2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    std::vector<int16_t> counts(14);
    zelk::ByteReader r(c.data);
    ASSERT_TRUE(READSERIALISEDPOINTS(r, counts));
    for (int k = 0; k < 14; ++k) {
      const bool listed = std::find(c.listed.begin(), c.listed.end(), k) != c.listed.end();
      EXPECT_EQ(counts[k], listed ? 0 : -1) << k;
    }
  }
  std::vector<int16_t> counts(14, 5);
  const Bytes all{0x00};
  zelk::ByteReader r(all);
  ASSERT_TRUE(READSERIALISEDPOINTS(r, counts));
  EXPECT_EQ(counts, std::vector<int16_t>(14, 0));
  // A point past the glyph's slots, and a list cut short.
  for (const Bytes& bad : {Bytes{0x01, 0x00, 0x0E}, Bytes{0x03, 0x02, 0x01}}) {
    zelk::ByteReader rb(bad);
    EXPECT_FALSE(READSERIALISEDPOINTS(rb, counts));
  }
}

TEST(GvarPacked, DeltaRunsCarryFromXIntoY) {
  // Two points, both listed: one zero run covers both x deltas and the first y delta.
  const Bytes data{0x82, 0x00, 0x05};  // three zeros, then one byte delta 5
  std::vector<int16_t> counts(2, 0);
  std::vector<Tpointdelta> d;
  bool marked = false;
  zelk::ByteReader r(data);
  ASSERT_TRUE(READSERIALISEDDELTAS(r, counts, d, marked));
  EXPECT_EQ(d[0], (Tpointdelta{0, 0}));
  EXPECT_EQ(d[1], (Tpointdelta{0, 5}));
  EXPECT_FALSE(marked);

  const Bytes words{0x41, 0x01, 0x2C, 0xFF, 0x38, 0x00, 0xFD, 0x00, 0x07};
  counts = {0, -1, 0};
  zelk::ByteReader w(words);
  ASSERT_TRUE(READSERIALISEDDELTAS(w, counts, d, marked));
  EXPECT_EQ(d[0], (Tpointdelta{300, -3}));
  EXPECT_EQ(d[1], (Tpointdelta{NOTREFERENCED, NOTREFERENCED}));
  EXPECT_EQ(d[2], (Tpointdelta{-200, 7}));
  EXPECT_TRUE(marked);
  const Bytes shortRun{0x41, 0x01};
  zelk::ByteReader s(shortRun);
  EXPECT_FALSE(READSERIALISEDDELTAS(s, counts, d, marked));
}

TEST_F(GvarRead, SharedAndPrivatePointsAndTupleKinds) {
  // Glyph 0: three masters on shared points {1, 3, 6}; the second has private points (all).
  const Bytes shared{0x03, 0x02, 0x01, 0x02, 0x03};
  const Bytes threeDeltas{0x02, 1, 2, 3, 0x02, 4, 5, 6};
  Bytes all{0x0D};  // 14 byte x deltas 0..13, then 14 zero y deltas
  for (int k = 0; k < 14; ++k) all.push_back(uint8_t(k));
  all.push_back(0x8D);  // 14 zero y deltas
  Bytes allPoints{0x00};
  allPoints.insert(allPoints.end(), all.begin(), all.end());
  const Bytes g0 = glyphData({{0x0000, {}, threeDeltas}, {0x2001, {}, allPoints}, {0x4003, {0x1000, 0x3000}, threeDeltas}},
                             shared);
  // Glyph 1: no data (equal offsets).
  const Bytes t = makeGvar({0x4000, int16_t(0xC000), 0x1000, 0x2000}, {g0, {}});
  ASSERT_TRUE(read(t));
  EXPECT_EQ(VAR_GLYPHCOUNT, 2);
  EXPECT_EQ(NUM_SHAREDTUPLES(), 4);
  const auto& r = GLYPHVAR()[0];
  ASSERT_EQ(r.MasterCount, 3);
  EXPECT_EQ(r.SharedPointsFlag, 1);
  EXPECT_EQ(r.MasterDeltas[0][1], (Tpointdelta{1, 4}));
  EXPECT_EQ(r.MasterDeltas[0][6], (Tpointdelta{3, 6}));
  EXPECT_EQ(r.MasterDeltas[0][0], (Tpointdelta{NOTREFERENCED, NOTREFERENCED}));
  EXPECT_EQ(r.CoordSetData[0].flags, CS_NOTREFERENCED);
  EXPECT_EQ(r.MasterDeltas[1][13], (Tpointdelta{13, 0}));
  EXPECT_EQ(r.CoordSetData[1].flags, CS_PRIVATEPOINTS);
  EXPECT_EQ(r.MasterDeltas[2][3], (Tpointdelta{2, 5}));
  EXPECT_EQ(r.CoordSetData[2].flags, CS_INTERMEDIATE | CS_NOTREFERENCED);
  ASSERT_EQ(r.MasterTuples[2].size(), 3u);
  EXPECT_EQ(r.MasterTuples[2][0][0], 0);
  EXPECT_EQ(SWAPWORDSN(r.MasterTuples[2][1][0]), 0x1000);
  Ttuples peak{};
  EXPECT_EQ(GETTUPLE(0, 2, peak), 4);
  EXPECT_EQ(SWAPWORDSN(peak[0]), 0x2000);
  EXPECT_FALSE(GLYPHHASMASTER(1));
}

TEST_F(GvarRead, EmbeddedPeak) {
  const Bytes g = glyphData({{0xA000, {int16_t(0xE000)}, {0x00, 0x8D, 0x8D}}});
  ASSERT_TRUE(read(makeGvar({}, {g})));
  const auto& r = GLYPHVAR()[0];
  ASSERT_EQ(r.MasterCount, 1);
  EXPECT_EQ(r.CoordSetData[0].flags, CS_EMBEDDEDPEAK | CS_PRIVATEPOINTS);
  Ttuples peak{};
  EXPECT_EQ(GETTUPLE(0, 0, peak), 0);
  EXPECT_EQ(SWAPWORDSN(peak[0]), int16_t(0xE000));
}

TEST_F(GvarRead, RefusesDamagedHeaders) {
  const Bytes good = glyphData({{0x2000, {}, {0x00, 0x8D, 0x8D}}});
  ASSERT_TRUE(read(makeGvar({0x4000}, {good})));
  Bytes t = makeGvar({0x4000}, {good});
  struct {
    const char* what;
    size_t at;
    uint16_t value;
  } patches[] = {
      {"glyph count above the font's", 12, 3},
      {"axis count unlike fvar's", 4, 2},
      {"shared tuples past the table", 6, 0x7FFF},
      {"unknown version", 0, 2},
  };
  for (const auto& p : patches) {
    Bytes bad = t;
    zelk::putBE16(bad.data() + p.at, p.value);
    EXPECT_FALSE(read(bad, 3 - (p.at == 12 ? 1 : 0))) << p.what;
  }
}

// A glyph whose own data are damaged loses its variations, is named with what is wrong, and the
// other glyphs keep theirs.
TEST_F(GvarRead, DamagedGlyphLosesOnlyItsOwnVariations) {
  SETGLYPHVAR(2, 10, false);
  const Bytes good = glyphData({{0x2000, {}, {0x00, 0x8D, 0x8D}}});
  const uint32_t n = uint32_t(good.size());
  // good with its tuple's data size 11 bytes too large: the tuple's data run into the next glyph's
  Bytes overlong = good;
  zelk::putBE16(overlong.data() + 4, uint16_t(3 + n));
  // A glyph whose x deltas hold the bytes of `good`: data that begin 10 bytes into it read as a
  // whole glyph of their own.
  Bytes carrier{0x00, 0x0D};
  carrier.insert(carrier.end(), good.begin(), good.end());
  carrier.resize(2 + 14, 0);
  carrier.push_back(0x8D);
  carrier = glyphData({{0x2000, {}, carrier}});
  const uint32_t c = uint32_t(carrier.size()), inside = 8 + 2;  // good, behind the header and two bytes
  auto cat = [](std::vector<Bytes> parts) {
    Bytes b;
    for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
  };
  const struct {
    const char* what;
    Bytes blob;
    std::vector<uint32_t> offsets;
    std::vector<uint16_t> damaged;
    const char* words;  // in what the damaged glyph is said to have
  } cases[] = {
      {"an offset into the next glyph's data", cat({good, good, good}), {0, 2 * n + 3, 2 * n, 3 * n}, {1}, "before they start"},
      {"an offset past the table", cat({good, good, good}), {0, n, 5000, 3 * n}, {2}, "past the end of the table"},
      {"tuple data running into the next glyph's", cat({good, overlong, good}), {0, n, 2 * n, 3 * n}, {1}, "end before"},
      {"a shared tuple the table lacks", cat({good, glyphData({{0x2001, {}, {0x00, 0x8D, 0x8D}}}), good}),
       {0, n, 2 * n, 3 * n}, {1}, "shared tuple 1"},
      {"deltas cut short", cat({good, glyphData({{0x2000, {}, {0x00, 0x8D}}}), good}), {0, n, 2 * n - 1, 3 * n - 1}, {1}, "deltas"},
      {"a point past the glyph", cat({good, glyphData({{0x2000, {}, {0x01, 0x00, 0x0E, 0x00, 0x00}}}), good}),
       {0, n, 2 * n + 2, 3 * n + 2}, {1}, "point numbers"},
      {"data that begin inside another glyph's", cat({carrier, good}), {0, c, inside, c}, {1, 2}, "inside the data of glyph 0"},
  };
  for (const auto& k : cases) {
    const Bytes t = makeGvarAt({0x4000}, k.blob, k.offsets);
    ASSERT_TRUE(read(t, 3)) << k.what;
    std::vector<uint16_t> named;
    for (const auto& d : GVARDAMAGED) named.push_back(d.glyph);
    EXPECT_EQ(named, k.damaged) << k.what;
    if (!GVARDAMAGED.empty()) EXPECT_NE(GVARDAMAGED.back().what.find(k.words), std::string::npos) << k.what << ": " << GVARDAMAGED.back().what;
    for (uint16_t g = 0; g < 3; ++g) {
      const bool lost = std::find(k.damaged.begin(), k.damaged.end(), g) != k.damaged.end();
      EXPECT_EQ(GLYPHHASMASTER(g), !lost) << k.what << ": glyph " << g;
      if (!lost) EXPECT_EQ(GLYPHVAR()[g].MasterCount, 1) << k.what << ": glyph " << g;
    }
  }
}

}  // namespace
