// PostScript hint records of one glyph and the font-wide alignment zones.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "model/ohint.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"

namespace {

using Zone = std::pair<int16_t, int16_t>;  // (bottom, top)

// Entries count from 1: COUNT is raised before the write, so the first value lands in VALUE[1].
ZELK3H::TDELTA delta(std::vector<int32_t> v) {
  ZELK3H::TDELTA d;
  for (int32_t x : v) d.VALUE[++d.COUNT] = x;
  return d;
}
// Reads only up to COUNT, so values left behind the end of the list do not affect a comparison.
std::vector<Zone> zones(const ZELK3H::TBLUEVALUE& b) {
  std::vector<Zone> z;
  for (int k = 1; k <= b.COUNT; ++k) z.push_back({b.BOTTOM[k], b.TOP[k]});
  return z;
}
std::vector<Zone> combined() {
  std::vector<Zone> z;
  for (int k = 1; k <= ZELK3H::CCDSTORE.NUMZONES; ++k) z.push_back({ZELK3H::CCDSTORE.ZONEBOTTOM[k], ZELK3H::CCDSTORE.ZONETOP[k]});
  return z;
}
// Overwrites only the zones it is given. Older ones may remain behind NUMZONES, which combined()
// does not read.
void setCombined(const std::vector<Zone>& z) {
  ZELK3H::CCDSTORE.NUMZONES = static_cast<uint16_t>(z.size());
  for (size_t k = 0; k < z.size(); ++k) {
    ZELK3H::CCDSTORE.ZONEBOTTOM[k + 1] = z[k].first;
    ZELK3H::CCDSTORE.ZONETOP[k + 1] = z[k].second;
  }
}

TEST(OHint, StemEdgesRunOnWithinAnOperator) {
  // The hint arrays are global and no fixture resets them, so the test has to clear them itself.
  OHINT::OH_CLEAR();
  EXPECT_TRUE(OHINT::OH_ADDHSTEM(10, 20, true));
  EXPECT_TRUE(OHINT::OH_ADDHSTEM(30, 40, false));
  EXPECT_TRUE(OHINT::OH_ADDHSTEM(0, 10, true));  // a second hstem operator starts again
  EXPECT_TRUE(OHINT::OH_ADDVSTEM(5, -21, true));
  EXPECT_TRUE(OHINT::OH_ADDVSTEM(100, 30, false));
  // Each edge is relative to the end of the stem before it, unless a new operator starts from 0
  // again. The second hstem starts at 10 + 20 + 30 = 60. A negative width counts as well: 5 - 21 +
  // 100 = 84. Horizontal stems come first in OSTEMS, followed by the vertical ones.
  const OHINT::TOSTEM want[] = {{10, 20}, {60, 40}, {0, 10}, {5, -21}, {84, 30}};
  ASSERT_EQ(OHINT::OHINTHEAD.HSTEMS, 3);
  ASSERT_EQ(OHINT::OHINTHEAD.VSTEMS, 2);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(OHINT::OSTEMS[k + 1], want[k]) << k;
}

TEST(OHint, StemAndMaskLimits) {
  OHINT::OH_CLEAR();
  // Both directions share one limit, so filling it with vertical stems also blocks a horizontal
  // one.
  for (int k = 0; k < OHINT::MAXSTEMS; ++k) ASSERT_TRUE(OHINT::OH_ADDVSTEM(1, 1, false));
  EXPECT_FALSE(OHINT::OH_ADDHSTEM(1, 1, false));
  EXPECT_EQ(OHINT::OHINTHEAD.VSTEMS, OHINT::MAXSTEMS);

  OHINT::OH_CLEAR();
  const uint8_t first[2] = {0xAB, 0xC0};
  const uint8_t later[3] = {0x12, 0x34, 0x56};
  EXPECT_TRUE(OHINT::OH_ADDMASK(first, 2));  // 12 stems: 2 bytes per mask
  EXPECT_TRUE(OHINT::OH_ADDMASK(later, 3));  // 20 stems now, but only the first 2 bytes are kept
  EXPECT_EQ(OHINT::OHINTHEAD.MASKBYTES, 2);
  EXPECT_EQ(OHINT::OMASKDATA[3], 0x12);
  EXPECT_EQ(OHINT::OMASKDATA[4], 0x34);
  EXPECT_EQ(OHINT::OMASKDATA[5], 0);
  // Two masks are stored already, so the count starts at 2. With 2 bytes per mask, MAXMASKBYTES /
  // 2 of them fit.
  int added = 2;
  while (OHINT::OH_ADDMASK(first, 2)) ++added;
  EXPECT_EQ(added, OHINT::MAXMASKBYTES / 2);
}

TEST(OHint, BlockRoundTripsThroughTheStore) {
  UNISTORE::USSETBOUNDARY(40);  // the block straddles the overflow file
  UNISTORE::USCLEAR("");
  OHINT::OH_CLEAR();
  EXPECT_EQ(OHINT::OH_GETLENGTH(), 0);  // no hints: no block
  OHINT::OH_ADDHSTEM(-20, 40, true);
  OHINT::OH_ADDVSTEM(50, 70, true);
  OHINT::OH_ADDVSTEM(30, 70, false);
  const uint8_t m = 0xE0;
  OHINT::OH_ADDMASK(&m, 1);
  OHINT::OH_ADDHINT({1, 1, OHINT::K_HINTMASK, 1, 0, 0});
  OHINT::OH_ADDHINT({2, 4, OHINT::K_FLEX, 50, 0, 0});
  OHINT::OHINTHEAD.GLYPH = 17;
  // 16 bytes of head, 3 stems of 4 bytes, 1 mask byte and 2 records of 12 bytes make 53.
  EXPECT_EQ(OHINT::OH_GETLENGTH(), 16 + 12 + 1 + 24);
  EXPECT_EQ(OHINT::OHINTHEAD.FLEXCOUNT, 1);
  // Copies, because OH_CLEAR wipes the globals before the block is read back.
  const auto head = OHINT::OHINTHEAD;
  const auto stems = OHINT::OSTEMS;
  const auto hints = OHINT::OHINTS;

  UNISTORE::USSTARTNEW();
  // A leading byte keeps the block from starting at the beginning of the entry. The entry is
  // therefore 1 + 53 bytes long, and the reader must step over that byte first.
  UNISTORE::USWRITE("\x07", 1);
  OHINT::OH_WRITE();
  UNISTORE::USENDNEW();
  EXPECT_EQ(UNISTORE::USLENGTH(), 1u + 53u);

  OHINT::OH_CLEAR();
  UNISTORE::USSELECT(1);
  UNISTORE::USFORWARD(1);
  EXPECT_TRUE(OHINT::OH_READ(53));
  EXPECT_EQ(OHINT::OHINTHEAD, head);
  EXPECT_EQ(OHINT::OSTEMS, stems);
  EXPECT_EQ(OHINT::OHINTS, hints);
  EXPECT_EQ(OHINT::OMASKDATA[1], 0xE0);
  // The boundary is global to the store, so it is set back for whatever runs next.
  UNISTORE::USSETBOUNDARY(0);
}

// Clearing touches only the entries written since the last clear: every one of them, also where
// the counts in the head no longer reach it.
TEST(OHint, ClearingClearsEveryEntryWrittenSinceTheLastClear) {
  // Puts entries into each of the three arrays, stems, masks and records, so a clear that misses
  // one of them shows up.
  auto addSome = [] {
    OHINT::OH_ADDHSTEM(-20, 40, true);
    OHINT::OH_ADDVSTEM(50, 70, true);
    const uint8_t m[2] = {0xC0, 0x80};
    OHINT::OH_ADDMASK(m, 2);
    OHINT::OH_ADDHINT({1, 1, OHINT::K_HINTMASK, 1, 0, 0});
    OHINT::OH_ADDHINT({1, 3, OHINT::K_FLEX, 50, 0, 0});
  };
  struct Case { const char* name; std::function<void()> fill; };
  const Case cases[] = {
      {"added", addSome},
      {"added, head cleared", [&] { addSome(); OHINT::OHINTHEAD = {}; }},
      {"read from bytes, head cleared",
       [] {
         // The block adds up to 16 + 2 x 4 + 1 + 12 = 37 bytes, laid out in the order head, stems,
         // masks, records.
         const std::vector<uint8_t> block = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0,  // head
                                             5, 0, 6, 0, 7, 0, 8, 0,                          // 2 stems
                                             0xC0,                                            // 1 mask
                                             1, 0, 1, 0, 5, 0, 1, 0, 0, 0, 0, 0};              // 1 record
         zelk::ByteReader r(block);
         ASSERT_TRUE(OHINT::OH_FROMBYTES(r));
         OHINT::OHINTHEAD = {};
       }},
      {"merged records behind the last", [&] {
         addSome();
         // Written straight into slot 40, far behind the two records that the head counts.
         // OH_NOTERECORDS(40) is what tells the next clear how far it has to go.
         OHINT::OHINTS[40] = {1, 2, OHINT::K_HINTMASK | OHINT::K_FLEX, 0, 1, 0};
         OHINT::OH_NOTERECORDS(40);
       }},
  };
  for (const auto& c : cases) {
    OHINT::OH_CLEAR();
    c.fill();
    OHINT::OH_CLEAR();
    // The arrays are compared whole, including slot 0 and the part behind the counts, because a
    // leftover there would be invisible to a check that follows the head.
    EXPECT_EQ(OHINT::OHINTHEAD, OHINT::TOHINTHEAD{}) << c.name;
    EXPECT_EQ(OHINT::OSTEMS, (std::array<OHINT::TOSTEM, OHINT::MAXSTEMS + 1>{})) << c.name;
    EXPECT_EQ(OHINT::OHINTS, (std::array<OHINT::TOHINT, OHINT::MAXHINTS + 1>{})) << c.name;
    EXPECT_EQ(OHINT::OMASKDATA, (std::array<uint8_t, OHINT::MAXMASKBYTES + 1>{})) << c.name;
  }
}

TEST(OHint, BadBlocksAreRefusedWithoutReadingPastThem) {
  struct Case { const char* name; std::vector<uint8_t> bytes; };
  // In the third case the head announces 2 records, which need 24 bytes, but only 4 follow; in the
  // last, 3 of the 16 head bytes are present.
  const Case cases[] = {
      {"too many stems", {0xE9, 0x03, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"masks beyond 998 bytes", {0, 0, 0, 0, 0xFF, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"records cut short", {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}},
      {"head cut short", {1, 0, 0}},
  };
  for (const auto& c : cases) {
    // With a stem already in place, the length of 0 afterwards shows that a refused block also
    // leaves no earlier hints behind.
    OHINT::OH_ADDHSTEM(1, 2, true);
    zelk::ByteReader r(c.bytes);
    EXPECT_FALSE(OHINT::OH_FROMBYTES(r)) << c.name;
    EXPECT_EQ(OHINT::OH_GETLENGTH(), 0) << c.name;
  }
}

TEST(Blues, DeltaToBlueAndBack) {
  ZELK3H::TBLUEVALUE b;
  // Values are taken in pairs of bottom and top, so five values give two zones, and converting
  // back gives four values.
  TTHMOD::DELTATOBLUE(b, delta({-15, 0, 500, 515, 700}));  // the unpaired 700 is ignored
  EXPECT_EQ(zones(b), (std::vector<Zone>{{-15, 0}, {500, 515}}));
  ZELK3H::TDELTA d;
  TTHMOD::BLUETODELTA(b, d);
  EXPECT_EQ(d, delta({-15, 0, 500, 515}));
  std::vector<int32_t> many;
  // 34 values make 17 pairs. The 13th pair is (240, 250), the last one kept.
  for (int k = 0; k < 34; ++k) many.push_back(k * 10);
  TTHMOD::DELTATOBLUE(b, delta(many));
  EXPECT_EQ(b.COUNT, 13);  // the list holds 13 zones
  EXPECT_EQ(b.TOP[13], 250);
}

TEST(Blues, CombineThenSplit) {
  auto& c = ZELK3H::CCDSTORE;
  // The store is global and outlives a test, so it is reset before the lists are filled.
  ZELK3H::resetCCDStore(c);
  TTHMOD::DELTATOBLUE(c.BLUEVALUES, delta({-15, 0, 500, 515}));
  TTHMOD::DELTATOBLUE(c.OTHERBLUES, delta({-250, -240}));
  // The combined list takes the BLUEVALUES zones first and the OTHERBLUES zones after them.
  TTHMOD::COMBINEBLUES();
  EXPECT_EQ(combined(), (std::vector<Zone>{{-15, 0}, {500, 515}, {-250, -240}}));
  // Plain auto copies the lists, so the comparison after SPLITBLUES is with the old contents and
  // not with the lists themselves.
  const auto bv = c.BLUEVALUES, ob = c.OTHERBLUES;
  TTHMOD::SPLITBLUES();
  EXPECT_EQ(c.BLUEVALUES, bv);
  EXPECT_EQ(c.OTHERBLUES, ob);

  // zone 1 decides the lists; each list is written in ascending order, so a zone added after the
  // others (the edit window appends) takes its place
  setCombined({{-15, 0}, {-250, -240}, {500, 515}, {300, 310}, {-400, -390}});
  // Zones above zone 1 join it in BLUEVALUES and zones below it go to OTHERBLUES. With (-15, 0)
  // first, 300 and 500 go to the former, -250 and -400 to the latter.
  TTHMOD::SPLITBLUES();
  EXPECT_EQ(zones(c.BLUEVALUES), (std::vector<Zone>{{-15, 0}, {300, 310}, {500, 515}}));
  EXPECT_EQ(zones(c.OTHERBLUES), (std::vector<Zone>{{-400, -390}, {-250, -240}}));

  std::vector<Zone> ten;
  // No zone lies below the first, so all ten belong in BLUEVALUES, which takes 7. The other three
  // are dropped and do not spill into OTHERBLUES.
  for (int k = 0; k < 10; ++k) ten.push_back({int16_t(100 * k), int16_t(100 * k + 10)});
  setCombined(ten);
  TTHMOD::SPLITBLUES();
  EXPECT_EQ(zones(c.BLUEVALUES), std::vector<Zone>(ten.begin(), ten.begin() + 7));
  EXPECT_EQ(c.OTHERBLUES.COUNT, 0);

  std::vector<Zone> below = {{0, 10}};
  // Runs downward from (-110, -100) to (-810, -800), so list order is the reverse of ascending
  // order. The five kept are those down to (-510, -500), which the reversed range expects lowest
  // first.
  for (int k = 1; k <= 8; ++k) below.push_back({int16_t(-100 * k - 10), int16_t(-100 * k)});
  setCombined(below);
  TTHMOD::SPLITBLUES();
  // the first five in list order are kept, written in ascending order
  EXPECT_EQ(zones(c.OTHERBLUES), std::vector<Zone>(below.rend() - 6, below.rend() - 1));

  // With no zone 1 to decide by, both lists must still come out empty and not keep the zones of
  // the previous split.
  setCombined({});
  TTHMOD::SPLITBLUES();
  EXPECT_EQ(c.BLUEVALUES.COUNT + c.OTHERBLUES.COUNT, 0);
}

}  // namespace
