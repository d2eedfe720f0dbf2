// Random runs of the glyph store's operations on tiny boundaries against a plain list of strings:
// after every step each entry's bytes (read through the cursor and through entryView), its length,
// the published status values and, read by name, the overflow file must agree with the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "model/seams.h"
#include "model/unistore.h"

namespace {

struct Row {
  const char* name;
  uint32_t boundary;
  int steps;
  int maxLength;    // longest entry written or resized to
  int growPercent;  // how often a resize grows rather than shrinks
  int fileEvery;    // the overflow file is read by name every this many steps (0: at the end only)
  uint32_t seed;
  int overPercent = 0;  // how often a resize is for a whole rewrite (the old bytes not kept)
};

const Row kRows[] = {
    {"boundary 1, nearly everything in the file", 1, 300, 80, 50, 1, 11},
    {"boundary 37, short entries", 37, 500, 60, 50, 1, 12},
    {"boundary 100, entries longer than the boundary", 100, 500, 300, 50, 1, 13},
    {"boundary 1000, mostly growing", 1000, 700, 200, 80, 1, 14},
    {"boundary 1000, mostly shrinking", 1000, 700, 200, 20, 1, 15},
    {"boundary 4096, many steps between file reads", 4096, 900, 400, 65, 9, 16},
    {"boundary 600, file read at the end only", 600, 700, 150, 60, 0, 17},
    {"boundary 20000, all in memory", 20000, 400, 300, 60, 1, 18},
    {"boundary 20000, rewrites in memory", 20000, 600, 300, 60, 1, 19, 50},
    {"boundary 1000, rewrites across the boundary", 1000, 700, 200, 70, 1, 20, 40},
};

class StoreRuns : public ::testing::TestWithParam<Row> {
 protected:
  void TearDown() override { UNISTORE::USSETBOUNDARY(0); }
};

std::string randomBytes(std::mt19937& rng, size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// Where a read of [p, p + n) comes from, as the store publishes it.
uint64_t expectedFlag(uint64_t p, uint64_t n, uint64_t b) {
  if (n == 0) return p < b ? 1 : 3;
  return p + n <= b ? 1 : p < b ? 2 : 3;
}

void checkAll(const std::vector<std::string>& model, uint32_t b, bool everBeyond, bool readFile,
              const std::string& where) {
  UNISTORE::TStore& s = UNISTORE::STORE();
  ASSERT_EQ(s.count(), model.size()) << where;
  std::string all;
  for (size_t i = 0; i < model.size(); ++i) {
    const auto e = static_cast<uint16_t>(i + 1);
    const std::string at = where + ": entry " + std::to_string(e);
    UNISTORE::USSELECT(e);
    ASSERT_EQ(UNISTORE::STATTHIS, all.size()) << at;
    ASSERT_EQ(UNISTORE::STATLENGTH, model[i].size()) << at;
    ASSERT_EQ(UNISTORE::STATTOP, b) << at;
    ASSERT_EQ(UNISTORE::USLENGTH(), model[i].size()) << at;
    std::string got(model[i].size(), '\0');
    ASSERT_TRUE(UNISTORE::USREAD(got.data(), static_cast<uint32_t>(got.size())));
    ASSERT_EQ(got, model[i]) << at;
    ASSERT_EQ(UNISTORE::STOREFLAG, expectedFlag(all.size(), got.size(), b)) << at;
    ASSERT_EQ(s.cursor(), all.size() + got.size()) << at;
    std::string scratch;
    ASSERT_EQ(s.entryView(e, scratch), std::string_view(model[i])) << at;
    all += model[i];
  }
  uint32_t capacity = 0;
  ASSERT_EQ(UNISTORE::USGETMEMORY(capacity), all.size()) << where;
  ASSERT_EQ(capacity, b + 10) << where;
  ASSERT_EQ(s.overflowUsed(), everBeyond) << where;
  if (!readFile) return;
  const auto file = zelk::readWholeFile(s.overflowPath());
  ASSERT_TRUE(file) << where;
  if (all.size() <= b) return;
  const std::string_view beyond = std::string_view(all).substr(b);
  ASSERT_GE(file->size(), beyond.size()) << where;
  ASSERT_EQ(std::string_view(reinterpret_cast<const char*>(file->data()), beyond.size()), beyond) << where;
}

TEST_P(StoreRuns, MatchTheModelAfterEveryStep) {
  const Row& row = GetParam();
  const uint32_t b = row.boundary;
  UNISTORE::USSETBOUNDARY(b);
  UNISTORE::USCLEAR("runs");
  std::mt19937 rng(row.seed);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<std::string> model;
  bool everBeyond = false;
  auto total = [&] {
    return std::accumulate(model.begin(), model.end(), size_t(0), [](size_t t, const std::string& e) { return t + e.size(); });
  };
  // The first and last entries are picked often: their resizes move the most and the least.
  auto pickEntry = [&] {
    const int n = static_cast<int>(model.size());
    const int k = rnd(0, 9);
    return static_cast<uint16_t>(k == 0 ? 1 : k == 1 ? n : rnd(1, n));
  };
  for (int step = 0; step < row.steps; ++step) {
    const std::string where = std::string(row.name) + ", step " + std::to_string(step);
    const int op = model.empty() ? 0 : rnd(0, 19);
    if (op <= 4) {  // a new entry at the end
      const std::string bytes = randomBytes(rng, static_cast<size_t>(rnd(0, row.maxLength)));
      ASSERT_TRUE(UNISTORE::USSTARTNEW());
      ASSERT_TRUE(UNISTORE::USWRITE(bytes.data(), static_cast<uint32_t>(bytes.size())));
      ASSERT_TRUE(UNISTORE::USENDNEW());
      model.push_back(bytes);
    } else if (op <= 12) {  // a resize, then the rest written as the codec does
      const uint16_t e = pickEntry();
      std::string& m = model[e - 1];
      const bool grow = rnd(0, 99) < row.growPercent;
      const int len = static_cast<int>(m.size());
      const uint32_t n = static_cast<uint32_t>(grow ? rnd(len, std::max(len, row.maxLength)) : rnd(0, len));
      UNISTORE::USSELECT(e);
      UNISTORE::USFORWARD(static_cast<uint32_t>(rnd(0, 3)));
      const bool over = row.overPercent > 0 && rnd(0, 99) < row.overPercent;
      ASSERT_TRUE(over ? UNISTORE::USRESIZEOVER(n) : UNISTORE::USRESIZE(n)) << where;
      ASSERT_EQ(UNISTORE::STORE().entryLength(e), n) << where;
      if (over) {  // resized for a rewrite from the start: only the new bytes count
        m = randomBytes(rng, n);
        UNISTORE::USSELECT(e);
        UNISTORE::USWRITE(m.data(), n);
      } else {
        const size_t keep = std::min<size_t>(m.size(), n);
        UNISTORE::USSELECT(e);
        std::string head(keep, '\0');
        UNISTORE::USREAD(head.data(), static_cast<uint32_t>(keep));
        ASSERT_EQ(head, m.substr(0, keep)) << where << ": the kept head";
        m = m.substr(0, keep) + randomBytes(rng, n - keep);
        if (rnd(0, 1)) {
          UNISTORE::USWRITE(m.data() + keep, static_cast<uint32_t>(n - keep));
        } else {  // written whole, from the entry's start
          UNISTORE::USSELECT(e);
          UNISTORE::USWRITE(m.data(), n);
        }
      }
    } else if (op <= 14) {  // a partial read from inside an entry
      const uint16_t e = pickEntry();
      const std::string& m = model[e - 1];
      const uint32_t from = static_cast<uint32_t>(rnd(0, static_cast<int>(m.size())));
      const uint32_t n = static_cast<uint32_t>(rnd(0, static_cast<int>(m.size()) - static_cast<int>(from)));
      UNISTORE::USSELECT(e);
      const uint64_t start = UNISTORE::STATTHIS;
      UNISTORE::USFORWARD(from);
      std::string got(n, '\0');
      UNISTORE::USREAD(got.data(), n);
      ASSERT_EQ(got, m.substr(from, n)) << where;
      ASSERT_EQ(UNISTORE::STOREFLAG, expectedFlag(start + from, n, b)) << where;
    } else if (op <= 16) {  // a removed run of entries
      const int first = pickEntry();
      const int last = std::min<int>(static_cast<int>(model.size()), first + rnd(0, 2));
      ASSERT_EQ(UNISTORE::USREMOVE(static_cast<uint16_t>(first), static_cast<uint16_t>(last)), 0);
      model.erase(model.begin() + first - 1, model.begin() + last);
    } else if (op == 17) {  // the store cut after an entry
      const uint16_t e = static_cast<uint16_t>(rnd(0, static_cast<int>(model.size())));
      UNISTORE::USSELECT(e);
      UNISTORE::USSETEND(e);
      model.resize(e);
    } else {  // an entry rewritten in place, its length kept
      const uint16_t e = pickEntry();
      std::string& m = model[e - 1];
      m = randomBytes(rng, m.size());
      UNISTORE::USSELECT(e);
      UNISTORE::USWRITE(m.data(), static_cast<uint32_t>(m.size()));
    }
    everBeyond = everBeyond || total() > b;
    const bool readFile = row.fileEvery ? step % row.fileEvery == 0 : step + 1 == row.steps;
    checkAll(model, b, everBeyond, readFile, where);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StoreRuns, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return "row" + std::to_string(info.index); });

}  // namespace

namespace {

// A pass of growing resizes from the first entry to the last, with most of the store in the
// overflow file, writes to the file a few times the store's size in all, not the file once per
// entry; every entry keeps its bytes, in passes from the last entry to the first as well.
TEST(StorePass, GrowingEveryEntryWritesTheFileAFewTimesInAll) {
  // over: each entry resized for its whole rewrite, its old bytes not kept
  struct Case { const char* name; uint32_t boundary; int entries; int length; int growth; bool backwards; bool over = false; };
  const Case cases[] = {
      {"most of the store in the file", 1000, 400, 50, 10, false},
      {"store crossing the boundary during the pass", 18000, 400, 40, 20, false},
      {"entries longer than the boundary", 100, 100, 300, 150, false},
      {"backwards, most of the store in the file", 1000, 400, 50, 10, true},
      {"backwards, crossing the boundary", 18000, 400, 40, 20, true},
      {"backwards, in memory, growing", 1 << 20, 400, 40, 90, true},
      {"backwards, in memory, shrinking", 1 << 20, 400, 40, -30, true},
      {"rewritten, in memory, growing", 1 << 20, 400, 40, 90, false, true},
      {"rewritten backwards, in memory, growing", 1 << 20, 400, 40, 90, true, true},
      {"rewritten backwards, in memory, shrinking", 1 << 20, 400, 40, -30, true, true},
      {"rewritten backwards, crossing the boundary", 18000, 400, 40, 20, true, true},
      {"rewritten, most of the store in the file", 1000, 400, 50, 10, false, true},
  };
  for (const Case& c : cases) {
    UNISTORE::USSETBOUNDARY(c.boundary);
    UNISTORE::USCLEAR("pass");
    std::mt19937 rng(c.entries);
    std::vector<std::string> model;
    for (int i = 0; i < c.entries; ++i) {
      model.push_back(randomBytes(rng, static_cast<size_t>(c.length)));
      UNISTORE::USSTARTNEW();
      UNISTORE::USWRITE(model.back().data(), static_cast<uint32_t>(c.length));
      UNISTORE::USENDNEW();
    }
    const uint64_t before = UNISTORE::STORE().overflowBytesWritten();
    for (int k = 0; k < c.entries; ++k) {
      const int i = c.backwards ? c.entries - 1 - k : k;
      const auto e = static_cast<uint16_t>(i + 1);
      std::string& m = model[i];
      if (c.growth >= 0) m += randomBytes(rng, static_cast<size_t>(c.growth));
      else m.resize(m.size() - static_cast<size_t>(-c.growth));
      UNISTORE::USSELECT(e);
      const auto n = static_cast<uint32_t>(m.size());
      ASSERT_TRUE(c.over ? UNISTORE::USRESIZEOVER(n) : UNISTORE::USRESIZE(n));
      UNISTORE::USSELECT(e);
      UNISTORE::USWRITE(m.data(), static_cast<uint32_t>(m.size()));
    }
    const uint64_t size = uint64_t(c.entries) * uint64_t(c.length + std::max(c.growth, 0));
    EXPECT_LE(UNISTORE::STORE().overflowBytesWritten() - before, 4 * size) << c.name;
    checkAll(model, c.boundary, size > c.boundary, true, c.name);
  }
  UNISTORE::USSETBOUNDARY(0);
}

}  // namespace

namespace {

// New entries made as the font readers make them (an empty entry, resized for its whole rewrite,
// written in pieces and its first byte again last), most of them in the overflow file, reach the
// file once: their bytes are not written first as zeros by the resize.
TEST(StorePass, NewEntriesRewrittenInFullWriteTheFileOnce) {
  struct Case { const char* name; uint32_t boundary; int entries; int length; };
  const Case cases[] = {
      {"short entries, nearly all in the file", 500, 600, 40},
      {"entries longer than the boundary", 100, 50, 700},
      {"store crossing the boundary half way", 12000, 600, 40},
  };
  for (const Case& c : cases) {
    UNISTORE::USSETBOUNDARY(c.boundary);
    UNISTORE::USCLEAR("new");
    std::mt19937 rng(static_cast<uint32_t>(c.entries));
    std::vector<std::string> model;
    for (int i = 0; i < c.entries; ++i) {
      const auto e = static_cast<uint16_t>(i + 1);
      model.push_back(randomBytes(rng, static_cast<size_t>(c.length)));
      const std::string& m = model.back();
      UNISTORE::USSTARTNEW();
      UNISTORE::USENDNEW();
      UNISTORE::USSELECT(e);
      ASSERT_TRUE(UNISTORE::USRESIZEOVER(static_cast<uint32_t>(m.size()))) << c.name;
      UNISTORE::USSELECT(e);
      UNISTORE::USWRITE(m.data(), 1);
      const size_t half = m.size() / 2;
      UNISTORE::USWRITE(m.data() + 1, static_cast<uint32_t>(half - 1));
      UNISTORE::USWRITE(m.data() + half, static_cast<uint32_t>(m.size() - half));
      UNISTORE::USSETTOSTART();
      UNISTORE::USWRITE(m.data(), 1);
    }
    const uint64_t size = uint64_t(c.entries) * uint64_t(c.length);
    const uint64_t beyond = size - c.boundary;
    // each entry's first byte is written twice
    EXPECT_LE(UNISTORE::STORE().overflowBytesWritten(), beyond + uint64_t(c.entries)) << c.name;
    checkAll(model, c.boundary, true, true, c.name);
  }
  UNISTORE::USSETBOUNDARY(0);
}

}  // namespace
