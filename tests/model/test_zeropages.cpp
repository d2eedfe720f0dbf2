#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/bytes.h"
#include "model/cmapex.h"
#include "model/nodesunit_record.h"
#include "model/zeropages.h"
#include "model/zerountouched.h"

namespace {

struct Record {
  uint16_t count = 0;
  std::vector<int> items;
};
using RecordList = std::vector<Record, zelk::ZeroPageAllocator<Record>>;

}  // namespace

// Whatever the list went through, the records it makes empty are empty.
TEST(ZeroPages, EmptyRecordsAfterEveryChangeOfSize) {
  struct Case {
    const char* name;
    void (*change)(RecordList&);
    size_t kept;  // records before this one keep their contents
  } cases[] = {
      {"made afresh", [](RecordList& l) { l = RecordList(8); }, 0},
      {"shrunk and grown", [](RecordList& l) { l.resize(2); l.resize(8); }, 2},
      {"cleared and grown", [](RecordList& l) { l.clear(); l.resize(8); }, 0},
      {"grown past its room", [](RecordList& l) { l.resize(4096); }, 8},
      {"popped and grown", [](RecordList& l) { l.pop_back(); l.resize(8); }, 7},
  };
  for (const auto& c : cases) {
    RecordList list(8);
    for (auto& r : list) {
      r.count = 7;
      r.items.assign(100, 5);
    }
    c.change(list);
    for (size_t k = 0; k < list.size(); ++k) {
      EXPECT_EQ(list[k].count, k < c.kept ? 7 : 0) << c.name << " " << k;
      EXPECT_EQ(list[k].items.size(), k < c.kept ? 100u : 0u) << c.name << " " << k;
    }
  }
}

TEST(ZeroPages, ClearingZeroesEveryByteWhereverItLies) {
  const size_t at[] = {0, 1, 4095, 4096, 4097, 9000, 12287};
  for (size_t k : at) {
    std::vector<uint8_t> v(12288, 0);
    v[k] = 0x5A;
    zelk::zeroBytesLazily(v.data(), v.size());
    EXPECT_TRUE(zelk::allZero(v.data(), v.size())) << k;
  }
  std::array<uint16_t, 5000> a{};
  a.fill(3);
  zelk::zeroFirst(a, 2500);
  EXPECT_EQ(a[2499], 0);
  EXPECT_EQ(a[2500], 3);
}

// Large tables cleared without looking at pages never used: the written bytes go wherever
// they lie, in a block fresh from the system or one written all over.
TEST(ZeroPages, ClearingUntouchedPagesZeroesEveryWrittenByte) {
  constexpr size_t kSize = 1 << 20;
  const size_t at[] = {0, 1, 4095, 4096, 4097, 300000, kSize - 4097, kSize - 2};
  for (size_t shift : {size_t{0}, size_t{1}, size_t{2048}}) {
    for (size_t k : at) {
      auto* block = static_cast<uint8_t*>(std::calloc(kSize + shift, 1));
      ASSERT_NE(block, nullptr);
      uint8_t* t = block + shift;
      t[k] = 0x5A;
      zelk::zeroUntouchedLazily(t, kSize - 1);
      EXPECT_TRUE(zelk::allZero(t, kSize - 1)) << shift << " " << k;
      std::free(block);
    }
    std::vector<uint8_t> full(kSize + shift, 0x33);
    zelk::zeroUntouchedLazily(full.data() + shift, kSize);
    EXPECT_TRUE(zelk::allZero(full.data() + shift, kSize)) << shift;
    EXPECT_EQ(full[0], shift ? 0x33 : 0);
  }
  auto m = CMAPEX::newCmap();
  m->Count = 3;
  m->StartCode[65535] = 7;
  m->Plane[1] = 1;
  m->clear();
  EXPECT_EQ(m->Count, 0);
  EXPECT_TRUE(zelk::allZero(m.get(), sizeof *m));
}

TEST(ZeroPages, NewCharacterMapIsEmpty) {
  auto m = CMAPEX::newCmap();
  EXPECT_EQ(m->Count, 0);
  EXPECT_TRUE(zelk::allZero(m->StartCode.data(), sizeof m->StartCode));
  EXPECT_TRUE(zelk::allZero(m->Plane.data(), sizeof m->Plane));
}

// A zeroed record is the record its default values make, and a cleared outline record is all
// zero again wherever its outline reached.
TEST(ZeroPages, ZeroedOutlineRecordIsTheEmptyOne) {
  const auto zeroed = NODESUNIT::newNodes();
  const auto made = std::make_unique<NODESUNIT::TNODES>();
  EXPECT_TRUE(*zeroed == *made);
  zeroed->NumContours = 1;
  zeroed->ContourStart[1] = 1;
  zeroed->ContourCount[1] = 3;
  for (int k = 1; k <= 4; ++k) zeroed->Points[k] = {k, -k};
  zeroed->PointHint[2] = 5;
  NODESUNIT::CLEARNODES(*zeroed);
  EXPECT_TRUE(zelk::allZero(zeroed.get(), sizeof(NODESUNIT::TNODES)));
}

// A zeroed array reads as zeros, keeps what is written and is zeroed again by the page-map clear.
TEST(ZeroPages, ZeroedArrayStartsAndEndsEmpty) {
  for (size_t n : {size_t(0), size_t(1), size_t(1000), size_t(65536)}) {
    SCOPED_TRACE(n);
    zelk::ZeroedArray<uint32_t> a(n);
    ASSERT_EQ(a.size(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(a[i], 0u);
    for (size_t i = 0; i < n; i += 997) a[i] = uint32_t(i + 1);
    for (size_t i = 0; i < n; i += 997) ASSERT_EQ(a[i], i + 1);
    zelk::zeroFillUntouched(a);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(a[i], 0u);
  }
}
