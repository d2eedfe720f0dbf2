// The glyph store against a plain in-memory model: every operation sequence must leave the same
// entries, byte for byte, wherever the boundary between memory and overflow file falls.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "model/seams.h"
#include "model/unistore.h"
#include "support/scripted.h"

namespace {

using Bytes = std::vector<uint8_t>;

class StoreTest : public ::testing::Test {
 protected:
  void useBoundary(uint32_t b) {
    UNISTORE::USSETBOUNDARY(b);
    UNISTORE::USCLEAR("");
  }
  void TearDown() override { UNISTORE::USSETBOUNDARY(0); }

  static Bytes pattern(size_t n, uint32_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((seed * 131 + i * 7 + (i >> 8)) & 0xFF);
    return b;
  }
  static void append(const Bytes& b) {
    ASSERT_TRUE(UNISTORE::USSTARTNEW());
    UNISTORE::USWRITE(b.data(), static_cast<uint32_t>(b.size()));
    UNISTORE::USENDNEW();
  }
  static Bytes entry(uint16_t i) {
    UNISTORE::USSELECT(i);
    Bytes b(UNISTORE::USLENGTH());
    UNISTORE::USREAD(b.data(), static_cast<uint32_t>(b.size()));
    return b;
  }
  static void expectModel(const std::vector<Bytes>& model, const std::string& where) {
    ASSERT_EQ(UNISTORE::STORE().count(), model.size()) << where;
    uint64_t total = 0;
    for (size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(entry(static_cast<uint16_t>(i + 1)), model[i]) << where << ": entry " << i + 1;
      // the digest reads the same bytes wherever the entry lies (before, after or across the gap)
      const std::string_view bytes(reinterpret_cast<const char*>(model[i].data()), model[i].size());
      EXPECT_EQ(UNISTORE::STORE().entryDigest(static_cast<uint16_t>(i + 1)),
                bytes.empty() ? 0 : std::hash<std::string_view>{}(bytes))
          << where << ": entry " << i + 1;
      total += model[i].size();
    }
    uint32_t cap = 0;
    EXPECT_EQ(UNISTORE::USGETMEMORY(cap), total) << where;
  }
};

// Random append, rewrite-with-resize, remove and truncate runs for several boundaries, compared
// with the model after every step.
TEST_F(StoreTest, RandomRunsMatchTheModel) {
  for (uint32_t boundary : {37u, 400u, 1000u, 4096u, 1u << 20}) {
    useBoundary(boundary);
    std::mt19937 rng(boundary);
    std::vector<Bytes> model;
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int step = 0; step < 600; ++step) {
      int op = rnd(0, 9);
      std::string where = "boundary " + std::to_string(boundary) + " step " + std::to_string(step);
      if (model.empty() || op <= 2) {
        Bytes b = pattern(rnd(0, 150), step);
        append(b);
        model.push_back(b);
      } else if (op <= 6) {
        uint16_t i = static_cast<uint16_t>(rnd(1, static_cast<int>(model.size())));
        uint32_t n = static_cast<uint32_t>(rnd(0, 220));
        UNISTORE::USSELECT(i);
        // Put the cursor somewhere else: the resize works from the entry start regardless.
        UNISTORE::USFORWARD(static_cast<uint32_t>(rnd(0, 5)));
        ASSERT_TRUE(UNISTORE::USRESIZE(n));
        Bytes& m = model[i - 1];
        size_t keep = std::min<size_t>(m.size(), n);
        Bytes head = entry(i);
        ASSERT_EQ(head.size(), n) << where;
        ASSERT_TRUE(std::equal(head.begin(), head.begin() + keep, m.begin())) << where << " kept head";
        // Callers skip the kept head and write the rest.
        Bytes fresh = pattern(n, step + 7);
        std::copy(m.begin(), m.begin() + keep, fresh.begin());
        UNISTORE::USSELECT(i);
        UNISTORE::USFORWARD(static_cast<uint32_t>(keep));
        UNISTORE::USWRITE(fresh.data() + keep, static_cast<uint32_t>(n - keep));
        m = fresh;
      } else if (op <= 8) {
        int first = rnd(1, static_cast<int>(model.size()));
        int last = std::min<int>(static_cast<int>(model.size()), first + rnd(0, 3));
        EXPECT_EQ(UNISTORE::USREMOVE(static_cast<uint16_t>(first), static_cast<uint16_t>(last)), 0);
        model.erase(model.begin() + first - 1, model.begin() + last);
      } else {
        uint16_t i = static_cast<uint16_t>(rnd(0, static_cast<int>(model.size())));
        UNISTORE::USSELECT(i);
        UNISTORE::USSETEND(i);
        model.resize(i);
      }
      expectModel(model, where);
    }
  }
}

// Removing a run of entries at once leaves the store as removing them one by one does: the
// entries, the selected entry, the cursor and the published status values.
TEST_F(StoreTest, RemovingARunLeavesWhatRemovingItsEntriesOneByOneLeaves) {
  struct State {
    std::vector<Bytes> entries;
    uint16_t selected;
    uint64_t cursor, thisAt, length, end;
  };
  auto state = [] {
    State s{{}, UNISTORE::STORE().selected(), UNISTORE::STORE().cursor(), UNISTORE::STATTHIS, UNISTORE::STATLENGTH,
            UNISTORE::STORE().endOfData()};
    for (uint16_t i = 1; i <= UNISTORE::STORE().count(); ++i) s.entries.push_back(entry(i));
    return s;
  };
  const struct {
    uint16_t first, last;
  } runs[] = {{1, 1}, {1, 5}, {3, 8}, {8, 12}, {12, 12}, {1, 12}};
  for (uint32_t boundary : {300u, 1u << 20}) {
    for (const auto& run : runs) {
      SCOPED_TRACE("boundary " + std::to_string(boundary) + " run " + std::to_string(run.first) + "-" +
                   std::to_string(run.last));
      State byRun, oneByOne;
      for (int way = 0; way < 2; ++way) {
        useBoundary(boundary);
        for (uint32_t k = 0; k < 12; ++k) append(pattern(10 + 9 * k, k));
        if (way == 0) {
          UNISTORE::USREMOVE(run.first, run.last);
          byRun = state();
        } else {
          for (int k = run.first; k <= run.last; ++k) UNISTORE::USREMOVE(run.first, run.first);
          oneByOne = state();
        }
      }
      EXPECT_EQ(byRun.entries, oneByOne.entries);
      EXPECT_EQ(byRun.entries.size(), 12u - (run.last - run.first + 1));
      EXPECT_EQ(byRun.selected, oneByOne.selected);
      EXPECT_EQ(byRun.cursor, oneByOne.cursor);
      EXPECT_EQ(byRun.thisAt, oneByOne.thisAt);
      EXPECT_EQ(byRun.length, oneByOne.length);
      EXPECT_EQ(byRun.end, oneByOne.end);
    }
  }
}

TEST_F(StoreTest, StraddlingWriteSplitsBetweenMemoryAndFile) {
  const uint32_t b = 1000;
  useBoundary(b);
  append(pattern(b - 10, 1));
  Bytes tail = pattern(20, 2);
  append(tail);
  EXPECT_TRUE(UNISTORE::STORE().overflowUsed());
  EXPECT_EQ(entry(2), tail);
  EXPECT_EQ(UNISTORE::STOREFLAG, 2u);
  // 10 bytes went to the overflow file at offset 0.
  auto file = zelk::readWholeFile(UNISTORE::STORE().overflowPath());
  ASSERT_TRUE(file);
  ASSERT_GE(file->size(), 10u);
  EXPECT_TRUE(std::equal(tail.begin() + 10, tail.end(), file->begin()));
  UNISTORE::USSELECT(1);
  Bytes first(5);
  UNISTORE::USREAD(first.data(), 5);
  EXPECT_EQ(UNISTORE::STOREFLAG, 1u);
}

// The digest of an entry follows its bytes wherever they lie (memory, both, overflow file) and
// moves neither the cursor nor the published status values.
TEST_F(StoreTest, EntryDigestFollowsTheBytesAndMovesNothing) {
  const uint32_t b = 1000;
  useBoundary(b);
  const Bytes inMemory = pattern(b - 10, 1), straddling = pattern(20, 2), inFile = pattern(30, 3);
  append(inMemory);
  append(straddling);
  append(inFile);
  append(inMemory);  // the same bytes as entry 1, in the file
  UNISTORE::TStore& s = UNISTORE::STORE();
  UNISTORE::USSELECT(2);
  UNISTORE::USFORWARD(3);
  const uint64_t cursor = s.cursor(), start = UNISTORE::STATTHIS, length = UNISTORE::STATLENGTH;
  const uint64_t flag = UNISTORE::STOREFLAG;
  EXPECT_EQ(s.entryDigest(1), s.entryDigest(4));
  EXPECT_NE(s.entryDigest(1), s.entryDigest(2));
  EXPECT_NE(s.entryDigest(2), s.entryDigest(3));
  EXPECT_EQ(s.entryDigest(0), 0u);
  EXPECT_EQ(s.entryDigest(5), 0u);
  EXPECT_EQ(s.selected(), 2);
  EXPECT_EQ(s.cursor(), cursor);
  EXPECT_EQ(UNISTORE::STATTHIS, start);
  EXPECT_EQ(UNISTORE::STATLENGTH, length);
  EXPECT_EQ(UNISTORE::STOREFLAG, flag);
  // one byte rewritten in the file part: that entry's digest changes, the others' stay
  const uint64_t before1 = s.entryDigest(1), before2 = s.entryDigest(2);
  Bytes changed = straddling;
  changed[15] ^= 1;
  UNISTORE::USSELECT(2);
  UNISTORE::USWRITE(changed.data(), static_cast<uint32_t>(changed.size()));
  EXPECT_NE(s.entryDigest(2), before2);
  EXPECT_EQ(s.entryDigest(1), before1);
  UNISTORE::USSELECT(2);
  UNISTORE::USWRITE(straddling.data(), static_cast<uint32_t>(straddling.size()));
  EXPECT_EQ(s.entryDigest(2), before2);
}

TEST_F(StoreTest, ResizeCasesKeepHeadAndTail) {
  // One table row per case: where the entry starts, its length and its new length, with a
  // boundary of 500 and a 300-byte entry after it.
  struct Case { const char* name; uint32_t before, len, newLen; };
  const Case cases[] = {
      {"memory only, grow", 10, 50, 60},
      {"same length", 10, 50, 50},
      {"a: grows, pushes tail into file", 100, 50, 150},
      {"a: shrinks, pulls tail from file", 100, 150, 40},
      {"b: grows across the boundary", 300, 100, 350},
      {"c: shrinks below the boundary", 300, 350, 20},
      {"d: beyond the boundary, grows", 600, 100, 170},
      {"d: across the boundary, shrinks", 450, 200, 80},
  };
  for (const auto& c : cases) {
    useBoundary(500);
    std::vector<Bytes> model = {pattern(c.before, 1), pattern(c.len, 2), pattern(300, 3), pattern(70, 4)};
    for (auto& m : model) append(m);
    UNISTORE::USSELECT(2);
    ASSERT_TRUE(UNISTORE::USRESIZE(c.newLen));
    Bytes e2 = entry(2);
    ASSERT_EQ(e2.size(), c.newLen) << c.name;
    size_t keep = std::min(c.len, c.newLen);
    EXPECT_TRUE(std::equal(e2.begin(), e2.begin() + keep, model[1].begin())) << c.name;
    // Grown bytes that lie in the file are zero.
    for (size_t k = keep; k < c.newLen; ++k)
      if (c.before + k >= 500) {
        EXPECT_EQ(e2[k], 0) << c.name << " byte " << k;
      }
    EXPECT_EQ(entry(1), model[0]) << c.name;
    EXPECT_EQ(entry(3), model[2]) << c.name;
    EXPECT_EQ(entry(4), model[3]) << c.name;
  }
}

// An entry rewritten to a new length, then a later run removed with nothing read in between (a
// glyph stored, then glyphs after it deleted): every entry left reads back as it was written,
// those between the two as well as those after the run.
TEST_F(StoreTest, RemovingARunAfterAnEntryChangedLengthKeepsTheEntriesBetween) {
  const struct {
    uint16_t resized;
    uint32_t length;  // its new length
    uint16_t first, last;
    bool readFirst;  // every entry read once before the resize, as after opening a font
  } cases[] = {
      {1, 90, 4, 4, false},  {1, 90, 8, 8, true},  {1, 3, 8, 9, true},  {2, 200, 12, 12, true},
      {3, 60, 5, 7, true},   {5, 0, 9, 11, true},  {1, 90, 2, 2, true}, {6, 15, 6, 6, true},
      {7, 150, 3, 4, true},  {12, 5, 11, 11, true},
  };
  for (uint32_t boundary : {300u, 1u << 20}) {
    for (const auto& c : cases) {
      SCOPED_TRACE("boundary " + std::to_string(boundary) + ", entry " + std::to_string(c.resized) + " to " +
                   std::to_string(c.length) + " bytes, then " + std::to_string(c.first) + "-" + std::to_string(c.last));
      useBoundary(boundary);
      std::vector<Bytes> model;
      for (uint32_t k = 0; k < 12; ++k) {
        model.push_back(pattern(10 + 9 * k, k));
        append(model.back());
      }
      if (c.readFirst)
        for (uint16_t i = 1; i <= 12; ++i) entry(i);
      UNISTORE::USSELECT(c.resized);
      ASSERT_TRUE(UNISTORE::USRESIZEOVER(c.length));
      model[c.resized - 1] = pattern(c.length, 99);
      UNISTORE::USSELECT(c.resized);
      UNISTORE::USWRITE(model[c.resized - 1].data(), c.length);
      UNISTORE::USREMOVE(c.first, c.last);
      model.erase(model.begin() + c.first - 1, model.begin() + c.last);
      expectModel(model, "after the removal");
    }
  }
}

TEST_F(StoreTest, RemoveAndSetEnd) {
  useBoundary(300);
  std::vector<Bytes> model;
  for (int i = 0; i < 10; ++i) { model.push_back(pattern(40 + i, i)); append(model.back()); }
  UNISTORE::USREMOVE(5, 7);
  EXPECT_EQ(UNISTORE::STORE().count(), 7);
  EXPECT_EQ(entry(5), model[7]);
  UNISTORE::USSELECT(3);
  UNISTORE::USSETEND(3);
  EXPECT_EQ(UNISTORE::STORE().count(), 3);
  uint32_t cap = 0;
  EXPECT_EQ(UNISTORE::USGETMEMORY(cap), uint64_t(40 + 41 + 42));
  EXPECT_EQ(cap, 310u);
}

// Entries of more than 65,535 bytes survive the file copy routines and resizes on both sides.
TEST_F(StoreTest, LargeEntriesCopyCompletely) {
  zelktest::TempDir dir;
  useBoundary(100000);
  Bytes big = pattern(150000, 9);
  {
    std::FILE* f = std::fopen((dir / "in.bin").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(big.data(), 1, big.size(), f);
    std::fclose(f);
  }
  append(pattern(70000, 1));
  std::FILE* in = std::fopen((dir / "in.bin").c_str(), "rb");
  ASSERT_TRUE(in);
  ASSERT_TRUE(UNISTORE::USSTARTNEW());
  EXPECT_EQ(UNISTORE::USREADFILE(in, 150000), 150000u);
  UNISTORE::USENDNEW();
  std::fclose(in);
  append(pattern(80000, 3));
  EXPECT_EQ(entry(2), big);

  for (uint32_t n : {200000u, 66000u, 150000u}) {
    UNISTORE::USSELECT(1);
    UNISTORE::USRESIZE(n);
    EXPECT_EQ(entry(2), big) << n;
    EXPECT_EQ(entry(3), pattern(80000, 3)) << n;
  }
  UNISTORE::USSELECT(2);
  std::FILE* out = std::fopen((dir / "out.bin").c_str(), "wb");
  ASSERT_TRUE(out);
  EXPECT_EQ(UNISTORE::USWRITEFILE(out, 150000), 150000u);
  std::fclose(out);
  auto back = zelk::readWholeFile(dir / "out.bin");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, big);
}

TEST_F(StoreTest, OverflowFileLivesInThePrivateFolder) {
  useBoundary(100);
  UNISTORE::USCLEAR("../x/y");
  auto p = UNISTORE::STORE().overflowPath();
  EXPECT_EQ(p.parent_path(), zelk::privateTempDir());
  EXPECT_EQ(p.filename(), "unisxy.tmp");
  EXPECT_TRUE(std::filesystem::exists(p));
}

}  // namespace
