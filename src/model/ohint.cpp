// PostScript hints of one glyph and the font-wide alignment zones.
#include "model/ohint.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/pascal.h"
#include "model/unistore.h"

namespace OHINT {

// Keeps one glyph's hints in module-level tables and converts them to and from a packed block of
// 16-bit little-endian values and mask bytes. The counts in OHINTHEAD say how much of each table
// is in use, and entries start at slot 1. Hints arrive either one at a time through the adding
// functions after OH_CLEAR, or as a whole block through OH_READ and OH_FROMBYTES. High-water marks
// follow the writes so that the next clear touches only the used slots. The TTHMOD functions work
// on other shared state, the zone lists in ZELK3H::CCDSTORE, which they join for editing and split
// again.
TOHINTHEAD OHINTHEAD{};
std::array<TOSTEM, MAXSTEMS + 1> OSTEMS{};
std::array<uint8_t, MAXMASKBYTES + 1> OMASKDATA{};
std::array<TOHINT, MAXHINTS + 1> OHINTS{};
int16_t HEDGE = 0, VEDGE = 0;

namespace {

// The entries written since the records were last cleared, counted from 1: clearing them clears
// the records whole (a glyph uses a few of the 17 KB).
int gStemsUsed = MAXSTEMS, gMaskBytesUsed = MAXMASKBYTES, gHintsUsed = MAXHINTS;

}  // namespace

bool OH_CLEAR() {
  // the records the counts reach, the merged ones behind them included, may have been written
  // without the marks above
  const TOHINTHEAD& h = OHINTHEAD;
  const int64_t stems = std::min<int64_t>(std::max<int64_t>(gStemsUsed, int64_t(h.HSTEMS) + h.VSTEMS), MAXSTEMS);
  // Two 16-bit counts can multiply to more than an int holds, so the product is taken in 64 bits
  // before the cap brings it back inside the table.
  const int64_t maskBytes = std::min<int64_t>(std::max<int64_t>(gMaskBytesUsed, int64_t(h.MASKS) * h.MASKBYTES), MAXMASKBYTES);
  const int64_t hints = std::min<int64_t>(std::max<int64_t>(gHintsUsed, int64_t(h.RECORDS) + h.WORK), MAXHINTS);
  // h refers to this same head, so the three counts above have to be taken before it is reset.
  OHINTHEAD = TOHINTHEAD{};
  // One more than the count, because slot 0 is cleared along with slots 1 to hints; the cap at
  // MAXHINTS keeps this inside the array.
  std::fill_n(OHINTS.begin(), hints + 1, TOHINT{});
  std::fill_n(OSTEMS.begin(), stems + 1, TOSTEM{});
  std::fill_n(OMASKDATA.begin(), maskBytes + 1, uint8_t(0));
  gStemsUsed = gMaskBytesUsed = gHintsUsed = 0;
  HEDGE = VEDGE = 0;
  return true;
}

namespace {

int stemCount() { return OHINTHEAD.HSTEMS + OHINTHEAD.VSTEMS; }

// Turns a charstring's relative edge into an absolute one and leaves running at the stem's far
// side. A first stem (100, 20) gives EDGE 100 and running 120; a following (30, 10) gives EDGE 150
// and running 160. With first set, the old running value is ignored.
TOSTEM makeStem(int16_t& running, int16_t edge, int16_t width, bool first) {
  TOSTEM s;
  s.EDGE = first ? edge : zelk::wrap16(static_cast<int32_t>(running) + edge);
  s.WIDTH = width;
  running = zelk::wrap16(static_cast<int32_t>(s.EDGE) + width);
  return s;
}

}  // namespace

bool OH_ADDHSTEM(int16_t edge, int16_t width, bool first) {
  // Tested before makeStem runs, so a refused stem leaves HEDGE unchanged.
  if (stemCount() >= MAXSTEMS) return false;
  TOSTEM s = makeStem(HEDGE, edge, width, first);
  // Horizontal stems come before the vertical ones; keep that order if a caller mixes them.
  const int at = OHINTHEAD.HSTEMS + 1;
  // Runs from the top down so that no stem is overwritten before it has been copied. With 2
  // horizontal and 3 vertical stems, slots 5, 4 and 3 move to 6, 5 and 4, and the new stem takes
  // slot 3.
  for (int k = stemCount(); k >= at; --k) OSTEMS[k + 1] = OSTEMS[k];
  OSTEMS[at] = s;
  OHINTHEAD.HSTEMS += 1;
  gStemsUsed = std::max(gStemsUsed, stemCount());
  return true;
}

bool OH_ADDVSTEM(int16_t edge, int16_t width, bool first) {
  if (stemCount() >= MAXSTEMS) return false;
  OSTEMS[stemCount() + 1] = makeStem(VEDGE, edge, width, first);
  OHINTHEAD.VSTEMS += 1;
  gStemsUsed = std::max(gStemsUsed, stemCount());
  return true;
}

bool OH_ADDMASK(const uint8_t* p, uint16_t n) {
  if (OHINTHEAD.MASKS == 0) OHINTHEAD.MASKBYTES = n;
  const uint32_t bpm = OHINTHEAD.MASKBYTES;
  // Masks lie back to back: with 3 bytes per mask and 3 masks held, used is 9 and the next mask
  // starts at slot 10.
  const uint32_t used = static_cast<uint32_t>(OHINTHEAD.MASKS) * bpm;
  if (used + bpm > MAXMASKBYTES) {
    // A refused first mask takes its width back, so the head does not state a width for masks it
    // does not hold.
    if (OHINTHEAD.MASKS == 0) OHINTHEAD.MASKBYTES = 0;
    return false;
  }
  uint8_t* dst = OMASKDATA.data() + 1 + used;
  const uint32_t take = std::min<uint32_t>(bpm, n);
  if (take && p) std::memcpy(dst, p, take);
  // A mask shorter than the first one is filled up with zeros; a longer one is cut to the fixed
  // width.
  if (take < bpm) std::memset(dst + take, 0, bpm - take);
  gMaskBytesUsed = std::max<int>(gMaskBytesUsed, static_cast<int>(used + bpm));
  OHINTHEAD.MASKS += 1;
  return true;
}

bool OH_ADDHINT(const TOHINT& r) {
  if (OHINTHEAD.RECORDS >= MAXHINTS) return false;
  OHINTHEAD.RECORDS += 1;
  OHINTS[OHINTHEAD.RECORDS] = r;
  gHintsUsed = std::max<int>(gHintsUsed, OHINTHEAD.RECORDS);
  if (r.KIND >= K_FLEX1 && r.KIND <= K_FLEX) OHINTHEAD.FLEXCOUNT += 1;
  return true;
}

// Only raises the mark, capped at the table size; RECORDS does not change, so these entries are
// cleared later but not written to the block.
void OH_NOTERECORDS(int n) { gHintsUsed = std::max(gHintsUsed, std::min(n, MAXHINTS)); }

uint16_t OH_GETLENGTH() {
  const uint32_t len = HEADSIZE + STEMSIZE * static_cast<uint32_t>(stemCount()) +
                       static_cast<uint32_t>(OHINTHEAD.MASKS) * OHINTHEAD.MASKBYTES +
                       HINTSIZE * static_cast<uint32_t>(OHINTHEAD.RECORDS);
  // A bare head counts as no hints. Two stems, one 1-byte mask and one record give 16 + 8 + 1 + 12
  // = 37; with every table full the length is 17014, which still fits 16 bits.
  return len == HEADSIZE ? 0 : static_cast<uint16_t>(len);
}

std::vector<uint8_t> OH_TOBYTES() {
  if (OH_GETLENGTH() == 0) return {};
  const TOHINTHEAD& h = OHINTHEAD;
  const size_t maskBytes = static_cast<size_t>(h.MASKS) * h.MASKBYTES;
  // the block's length worked out first, and every value put in place
  std::vector<uint8_t> out(HEADSIZE + STEMSIZE * static_cast<size_t>(stemCount()) + maskBytes + HINTSIZE * static_cast<size_t>(h.RECORDS));
  uint8_t* p = out.data();
  auto put = [&p](uint16_t v) {
    zelk::putLE16(p, v);
    p += 2;
  };
  // This order is the block's layout and must stay the same as the reading order in OH_FROMBYTES.
  for (uint16_t v : {h.HSTEMS, h.VSTEMS, h.MASKS, h.MASKBYTES, h.RECORDS, h.GLYPH, h.FLEXCOUNT, h.WORK}) put(v);
  for (int k = 1; k <= stemCount(); ++k) {
    put(static_cast<uint16_t>(OSTEMS[k].EDGE));
    put(static_cast<uint16_t>(OSTEMS[k].WIDTH));
  }
  if (maskBytes > 0) std::memcpy(p, OMASKDATA.data() + 1, maskBytes);
  p += maskBytes;
  for (int k = 1; k <= h.RECORDS; ++k) {
    const TOHINT& r = OHINTS[k];
    for (uint16_t v : {r.CONTOUR, r.POINT, r.KIND, r.VALUE, r.HINTMASK, r.CNTRMASK}) put(v);
  }
  return out;
}

bool OH_FROMBYTES(zelk::ByteReader& r) {
  OH_CLEAR();
  TOHINTHEAD h;
  h.HSTEMS = r.u16le(); h.VSTEMS = r.u16le(); h.MASKS = r.u16le(); h.MASKBYTES = r.u16le();
  h.RECORDS = r.u16le(); h.GLYPH = r.u16le(); h.FLEXCOUNT = r.u16le(); h.WORK = r.u16le();
  const uint32_t stems = static_cast<uint32_t>(h.HSTEMS) + h.VSTEMS;
  const uint32_t maskBytes = static_cast<uint32_t>(h.MASKS) * h.MASKBYTES;
  // Every count is checked against its table, and the whole body against the bytes left, before
  // anything is stored.
  if (!r.ok() || stems > MAXSTEMS || maskBytes > MAXMASKBYTES || h.RECORDS > MAXHINTS ||
      !r.has(STEMSIZE * stems + maskBytes + HINTSIZE * static_cast<size_t>(h.RECORDS))) {
    OH_CLEAR();
    return false;
  }
  // The marks are set before the tables are filled, so a later OH_CLEAR covers these entries.
  gStemsUsed = static_cast<int>(stems);
  gMaskBytesUsed = static_cast<int>(maskBytes);
  gHintsUsed = h.RECORDS;
  for (uint32_t k = 1; k <= stems; ++k) {
    OSTEMS[k].EDGE = r.s16le();
    OSTEMS[k].WIDTH = r.s16le();
  }
  r.bytes(OMASKDATA.data() + 1, maskBytes);
  for (int k = 1; k <= h.RECORDS; ++k) {
    TOHINT& o = OHINTS[k];
    o.CONTOUR = r.u16le(); o.POINT = r.u16le(); o.KIND = r.u16le();
    o.VALUE = r.u16le(); o.HINTMASK = r.u16le(); o.CNTRMASK = r.u16le();
  }
  OHINTHEAD = h;
  return r.ok();
}

bool OH_READ(uint32_t limit) {
  OH_CLEAR();
  uint8_t head[HEADSIZE];
  if (limit < HEADSIZE) return false;
  UNISTORE::USREAD(head, HEADSIZE);
  const uint32_t stems = static_cast<uint32_t>(zelk::getLE16(head)) + zelk::getLE16(head + 2);
  const uint32_t maskBytes = static_cast<uint32_t>(zelk::getLE16(head + 4)) * zelk::getLE16(head + 6);
  const uint32_t records = zelk::getLE16(head + 8);
  // Summed in 64 bits because the counts are still unchecked here, and a 32-bit sum could wrap to
  // a small total that passes the limit.
  const uint64_t total = HEADSIZE + STEMSIZE * uint64_t(stems) + maskBytes + HINTSIZE * uint64_t(records);
  if (stems > MAXSTEMS || maskBytes > MAXMASKBYTES || records > MAXHINTS || total > limit) return false;
  thread_local std::vector<uint8_t> block;  // kept from glyph to glyph with its buffer
  block.resize(total);
  std::memcpy(block.data(), head, HEADSIZE);
  UNISTORE::USREAD(block.data() + HEADSIZE, static_cast<uint32_t>(total - HEADSIZE));
  zelk::ByteReader r(block);
  return OH_FROMBYTES(r);
}

bool OH_WRITE() {
  std::vector<uint8_t> b = OH_TOBYTES();
  if (!b.empty()) UNISTORE::USWRITE(b.data(), static_cast<uint32_t>(b.size()));
  return true;
}

}  // namespace OHINT

namespace TTHMOD {

using ZELK3H::MAXBLUES;
using ZELK3H::TBLUEVALUE;
using ZELK3H::TDELTA;

void DELTATOBLUE(TBLUEVALUE& b, const TDELTA& d) {
  b = TBLUEVALUE{};
  const int values = std::min<int>(d.COUNT, ZELK3H::MAXDELTA);
  // Halving drops an unpaired last value: 5 values give 2 pairs, taken from slots 1 to 4.
  const int pairs = std::min(values / 2, MAXBLUES);
  for (int k = 1; k <= pairs; ++k) {
    b.BOTTOM[k] = zelk::wrap16(d.VALUE[2 * k - 1]);
    b.TOP[k] = zelk::wrap16(d.VALUE[2 * k]);
  }
  b.COUNT = static_cast<uint16_t>(pairs);
}

void BLUETODELTA(const TBLUEVALUE& b, TDELTA& d) {
  d = TDELTA{};
  const int zones = std::min<int>(b.COUNT, MAXBLUES);
  for (int k = 1; k <= zones; ++k) {
    d.VALUE[++d.COUNT] = b.BOTTOM[k];
    d.VALUE[++d.COUNT] = b.TOP[k];
  }
}

void COMBINEBLUES() {
  auto& c = ZELK3H::CCDSTORE;
  c.ZONETOP.fill(0);
  c.ZONEBOTTOM.fill(0);
  int n = 0;
  for (const TBLUEVALUE* list : {&c.BLUEVALUES, &c.OTHERBLUES}) {
    const int zones = std::min<int>(list->COUNT, MAXBLUES);
    // BlueValues go in first, so when the list fills up it is the last OtherBlues zones that are
    // left out: 10 and 5 zones keep only 3 of the 5.
    for (int k = 1; k <= zones && n < MAXBLUES; ++k) {
      ++n;
      c.ZONETOP[n] = list->TOP[k];
      c.ZONEBOTTOM[n] = list->BOTTOM[k];
    }
  }
  c.NUMZONES = static_cast<uint16_t>(n);
}

void SPLITBLUES() {
  auto& c = ZELK3H::CCDSTORE;
  c.BLUEVALUES = TBLUEVALUE{};
  c.OTHERBLUES = TBLUEVALUE{};
  const int zones = std::min<int>(c.NUMZONES, MAXBLUES);
  if (zones == 0) return;
  auto append = [](TBLUEVALUE& list, int16_t top, int16_t bottom) {
    if (list.COUNT >= MAXBLUES) return;
    list.COUNT += 1;
    list.TOP[list.COUNT] = top;
    list.BOTTOM[list.COUNT] = bottom;
  };
  append(c.BLUEVALUES, c.ZONETOP[1], c.ZONEBOTTOM[1]);
  // The first zone is the reference, so its place in the combined list matters. With a first zone
  // of -12 to 0, a zone of -220 to -210 goes to OtherBlues because its top is below -12, while 500
  // to 510 goes to BlueValues.
  const int16_t base = c.ZONEBOTTOM[1];
  for (int k = 2; k <= zones; ++k) append(c.ZONETOP[k] < base ? c.OTHERBLUES : c.BLUEVALUES, c.ZONETOP[k], c.ZONEBOTTOM[k]);
  // Only the first 7 BlueValues zones and the first 5 OtherBlues zones are written.
  auto limit = [](TBLUEVALUE& list, int most) {
    list.COUNT = static_cast<uint16_t>(std::min<int>(list.COUNT, most));
  };
  // The cut comes before the sorting, so the zones dropped are those latest in the combined list,
  // not the highest ones.
  limit(c.BLUEVALUES, 7);
  limit(c.OTHERBLUES, 5);
  // The font format wants each list's zones in ascending order; zones added in the edit window
  // come last in the zone list.
  auto ascending = [](TBLUEVALUE& list) {
    std::vector<std::pair<int16_t, int16_t>> z;
    for (int k = 1; k <= list.COUNT; ++k) z.emplace_back(list.BOTTOM[k], list.TOP[k]);
    // Pairs compare by bottom first and then by top, and each top travels with its own bottom.
    std::stable_sort(z.begin(), z.end());
    for (int k = 1; k <= list.COUNT; ++k) {
      list.BOTTOM[k] = z[k - 1].first;
      list.TOP[k] = z[k - 1].second;
    }
  };
  ascending(c.BLUEVALUES);
  ascending(c.OTHERBLUES);
}

}  // namespace TTHMOD
