// cmap reader.
#include "fontio/tthmod_cmapread.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "model/cmapex.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"

namespace TTHMOD {

std::array<uint8_t, 4> CMAPHEADER{};
uint32_t CMAPREPAIRS = 0;
std::array<TCMAPRECORD, MAXCMAPRECORDS + 1> CMAPRECORDS{};
int32_t CMAPSOURCE = 0;
std::vector<TCMAPDAMAGE> CMAPDAMAGE;
uint64_t CMAPCODESLEFTOUT = 0;
uint32_t CMAPFIRSTLEFTOUT = 0, CMAPLASTLEFTOUT = 0;

namespace {

// Encoding records the table's header lists that lie past the end of the table (READCMAPTABLE).
uint32_t recordsPast = 0;

using CMAPEX::CMAP2;
using CMAPEX::CMAP2EX;
using CMAPEX::CMAP2EXW;
using CMAPEX::CMAP2W;
using CMAPEX::MAXSEGMENTS;

constexpr uint32_t MAXCODE = 0x10FFFF;  // the last Unicode code point

// False when the table is full: the segment is dropped.
bool appendSegment(CMAPEX::TCMAP2& m, uint16_t start, uint16_t end, uint16_t glyph, uint16_t plane) {
  if (m.Count >= MAXSEGMENTS) return false;
  ++m.Count;
  m.StartCode[m.Count] = start;
  m.EndCode[m.Count] = end;
  m.StartGlyph[m.Count] = glyph;
  m.Plane[m.Count] = plane;
  return true;
}

// Reads the format 4 subtable at `at` into CMAPDELTA; false (nothing changed) when its header and
// arrays do not fit in the table.
bool readFormat4(zelk::ByteReader& r, size_t at) {
  if (!r.inRange(at, 14)) return false;
  const uint16_t length = r.peekU16be(at + 2);
  const uint32_t segCount = (r.peekU16be(at + 6) / 2u) & 0x7FFF;
  const size_t fixed = 14 + 8 * size_t(segCount) + 2;
  if (!r.inRange(at, fixed)) return false;
  TCMAPDELTA& d = CMAPDELTA;
  d.clear();
  r.seek(at);
  d.format = r.u16be();
  d.length = r.u16be();
  d.language = r.u16be();
  d.segCountX2 = r.u16be();
  d.searchRange = r.u16be();
  d.entrySelector = r.u16be();
  d.rangeShift = r.u16be();
  for (uint32_t i = 1; i <= segCount; ++i) d.endCode[i] = r.u16be();
  d.reservedPad = r.u16be();
  for (uint32_t i = 1; i <= segCount; ++i) d.startCode[i] = r.u16be();
  for (uint32_t i = 1; i <= segCount; ++i) d.idDelta[i] = r.u16be();
  for (uint32_t i = 1; i <= segCount; ++i) d.idRangeOffset[i] = r.u16be();
  // The glyph index array fills the rest of the subtable (a length below the arrays: none),
  // as far as the table holds it.
  size_t bytes = length > fixed ? length - fixed : 0;
  bytes = std::min(bytes, r.remaining());
  for (size_t b = 0; b < bytes; ++b) {
    const uint8_t v = r.u8();
    uint16_t& e = d.glyphIdArray[b / 2];
    e = (b % 2 == 0) ? uint16_t(v << 8) : uint16_t(e | v);
  }
  d.glyphArrayBytes = uint16_t(bytes);
  d.segCountX2 = uint16_t(segCount * 2);
  return true;
}

// Codes first..last had no room in the segment tables.
void leftOut(uint32_t first, uint32_t last) {
  if (CMAPCODESLEFTOUT == 0 || first < CMAPFIRSTLEFTOUT) CMAPFIRSTLEFTOUT = first;
  if (CMAPCODESLEFTOUT == 0 || last > CMAPLASTLEFTOUT) CMAPLASTLEFTOUT = last;
  CMAPCODESLEFTOUT += uint64_t(last - first) + 1;
}

// Appends the groups of the format 12 or 13 subtable at `at`: a format 12 group maps its codes to
// consecutive glyphs, a format 13 group every code to one glyph (a segment per code). A group that
// cannot stand is dropped or cut and counted in CMAPREPAIRS: one that ends before it starts, starts
// beyond U+10FFFF or at a glyph beyond 65,535 is dropped; one that ends beyond U+10FFFF, or whose
// glyphs run beyond 65,535, is cut there. Codes the segment tables have no room left for are left
// out and counted in CMAPCODESLEFTOUT. After a format 4 subtable (format4done), the basic-plane
// codes it covers are left to it.
void readGroups(zelk::ByteReader& r, size_t at, bool format4done) {
  if (!r.inRange(at, 16)) return;
  const bool oneGlyph = r.peekU16be(at) == 13;
  const uint32_t numGroups = r.peekU32be(at + 12);
  const size_t fit = (r.size() - at - 16) / 12;
  const size_t n = std::min<size_t>(numGroups, fit);
  r.seek(at + 16);
  auto covered = [format4done](uint32_t start) {
    return format4done && CMAP2.Count != 0 && start <= CMAP2.EndCode[CMAP2.Count];
  };
  for (size_t k = 0; k < n; ++k) {
    uint32_t start = r.u32be();
    uint32_t end = r.u32be();
    uint32_t glyph = r.u32be();
    if (end < start || start > MAXCODE || glyph > 0xFFFF) {
      ++CMAPREPAIRS;
      continue;
    }
    if (end > MAXCODE || (!oneGlyph && end - start > 0xFFFF - glyph)) {
      ++CMAPREPAIRS;
      end = std::min(end, MAXCODE);
      if (!oneGlyph) end = std::min(end, start + (0xFFFF - glyph));
    }
    if (oneGlyph) {
      for (uint32_t c = start; c <= end; ++c) {
        if (c <= 0xFFFF) {
          if (covered(c)) continue;
          if (!appendSegment(CMAP2W(), uint16_t(c), uint16_t(c), uint16_t(glyph), 0)) {
            const uint32_t last = std::min<uint32_t>(end, 0xFFFF);  // the basic plane is full
            leftOut(c, last);
            c = last;
          }
        } else if (!appendSegment(CMAP2EXW(), uint16_t(c), uint16_t(c), uint16_t(glyph), uint16_t(c >> 16))) {
          leftOut(c, end);
          break;
        }
      }
    } else {
      if (start <= 0xFFFF) {
        const uint32_t bmpEnd = end > 0xFFFF ? 0xFFFF : end;
        if (!covered(start) && !appendSegment(CMAP2W(), uint16_t(start), uint16_t(bmpEnd), uint16_t(glyph), 0))
          leftOut(start, bmpEnd);
        if (end > 0xFFFF) {
          glyph += 0x10000 - start;  // the rest of the group continues in plane 1
          start = 0x10000;
        }
      }
      // A group that runs into later planes becomes one segment per plane.
      while (start > 0xFFFF && start <= end) {
        const uint32_t planeEnd = std::min(end, start | 0xFFFFu);
        if (!appendSegment(CMAP2EXW(), uint16_t(start), uint16_t(planeEnd), uint16_t(glyph), uint16_t(start >> 16))) {
          leftOut(start, end);
          break;
        }
        glyph += planeEnd - start + 1;
        start = planeEnd + 1;
      }
    }
  }
}

// The record of the font's fullest Unicode map, the one text engines take before the basic-plane
// ones: the first subtable of (3, 10), else of (0, 6), else of (0, 4) that can be read, when it is
// of format 12 or 13. 0 when the font has no such subtable, or the first of those it has is of
// another format.
uint32_t fullMapRecord(zelk::ByteReader& cmap, uint32_t n, const std::vector<uint8_t>& unusable) {
  for (const auto& [platform, encoding] : {std::pair<uint16_t, uint16_t>{3, 10}, {0, 6}, {0, 4}}) {
    for (uint32_t i = 1; i <= n; ++i) {
      const TCMAPRECORD& rec = CMAPRECORDS[i];
      if (rec.platformID() != platform || rec.encodingID() != encoding || unusable[i]) continue;
      const uint16_t format = cmap.peekU16be(rec.offset());
      return format == 12 || format == 13 ? i : 0;
    }
  }
  return 0;
}

// "1 segment", "3 segments".
std::string countOf(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What keeps the format 4 subtable at `at` from being read whole (empty: nothing); unreadable
// when nothing of it can be read.
std::string format4Damage(zelk::ByteReader& r, size_t at, bool& unreadable) {
  if (!r.inRange(at, 14)) {
    unreadable = true;
    return "its header is cut short by the end of the table";
  }
  const uint16_t length = r.peekU16be(at + 2), segCountX2 = r.peekU16be(at + 6);
  const uint32_t segCount = (segCountX2 / 2u) & 0x7FFF;
  const size_t fixed = 16 + 8 * size_t(segCount);
  if (segCount == 0) {
    unreadable = true;
    return "its segment count (segCountX2) is 0";
  }
  if (!r.inRange(at, fixed)) {
    unreadable = true;
    return "its " + countOf(segCount, "segment", "segments") + " (segCountX2 " + std::to_string(segCountX2) +
           ") run past the end of the table";
  }
  std::vector<std::string> why;
  if (segCountX2 % 2 != 0) why.push_back("its segCountX2 (" + std::to_string(segCountX2) + ") is odd");
  if (length < fixed)
    why.push_back("its length (" + std::to_string(length) + " bytes) is less than its segment arrays take (" +
                  std::to_string(fixed) + " bytes)");
  // the glyph index array as the reader takes it: the rest of the subtable, as far as the table holds it
  const size_t arrayBytes = std::min<size_t>(length > fixed ? length - fixed : 0, r.size() - at - fixed);
  const int64_t entries = int64_t(arrayBytes / 2);
  auto word = [&](uint32_t array, uint32_t i) {  // arrays: 0 endCode, 1 startCode, 2 idDelta, 3 idRangeOffset
    const size_t base = at + 14 + (array == 0 ? 0 : 2 + 2 * size_t(segCount) * array);
    return r.peekU16be(base + 2 * size_t(i - 1));
  };
  uint32_t odd = 0, outside = 0;
  for (uint32_t i = 1; i < segCount; ++i) {  // the last segment holds no codes
    const uint16_t end = word(0, i), start = word(1, i), offset = word(3, i);
    if (end < start || offset == 0) continue;
    if (offset % 2 != 0) ++odd;
    const int64_t first = int64_t(offset / 2) - int64_t(segCount - i + 1);
    if (first < 0 || first + (end - start) >= entries) ++outside;
  }
  if (odd > 0)
    why.push_back("the glyph index offsets (idRangeOffset) of " + countOf(odd, "segment are", "segments are") +
                  " odd (each is read as the even offset below it)");
  if (outside > 0)
    why.push_back("the glyph index offsets (idRangeOffset) of " + countOf(outside, "segment point", "segments point") +
                  " past the end of its glyph index array");
  if (word(0, segCount) != 0xFFFF) why.push_back("its last segment does not end at code 0xFFFF");
  std::string text;
  for (size_t k = 0; k < why.size(); ++k) text += (k == 0 ? "" : k + 1 == why.size() ? " and " : ", ") + why[k];
  return text;
}

// What keeps the subtable of record `rec` from being read whole (empty: nothing), in the words
// of the notice after opening. Formats the reader passes by (2, 6, 8, 10) are not looked into;
// variation sequences (14) are, as the writer keeps them. glyphCount: the font's (0: not known).
TCMAPDAMAGE subtableDamage(zelk::ByteReader& r, const TCMAPRECORD& rec, uint32_t glyphCount) {
  TCMAPDAMAGE d;
  d.records.emplace_back(rec.platformID(), rec.encodingID());
  const size_t at = rec.offset();
  if (!r.inRange(at, 2)) {
    d.unreadable = true;
    d.why = "its offset (" + std::to_string(at) + ") lies past the end of the table";
    return d;
  }
  const uint16_t format = r.peekU16be(at);
  d.format = format;
  const bool macRoman = rec.platformID() == 1 && rec.encodingID() == 0;
  switch (format) {
    case 0:
      if (macRoman && !r.inRange(at, 262)) d.why = "it is cut short by the end of the table";
      break;
    case 6:
      if (macRoman && (!r.inRange(at, 10) || !r.inRange(at + 10, 2 * size_t(r.peekU16be(at + 8)))))
        d.why = "it is cut short by the end of the table";
      break;
    case 4:
      d.why = format4Damage(r, at, d.unreadable);
      break;
    case 12:
    case 13: {
      if (!r.inRange(at, 16)) {
        d.unreadable = true;
        d.why = "its header is cut short by the end of the table";
        break;
      }
      const uint32_t groups = r.peekU32be(at + 12);
      const size_t fit = (r.size() - at - 16) / 12;
      if (groups > fit)
        d.why = std::to_string(groups - fit) + " of its " + countOf(groups, "group", "groups") +
                (groups - fit == 1 ? " lies" : " lie") + " past the end of the table";
      break;
    }
    case 14:
      d.why = FORMAT14DAMAGE(r, at, glyphCount, d.unreadable);
      break;
    case 2:
    case 8:
    case 10:
      break;
    default:
      d.unreadable = true;
      d.why = "no character map has that format";
      break;
  }
  return d;
}

// The segments a damaged subtable left out of order or overlapping are put in order, each code
// held by the segment read first; the code-0 segment stays first.
void orderSegments() {
  CMAPREPAIRS += CMAPEX::ORDERCMAP(CMAP2W(), CMAP2W(), 2, true);
  CMAPREPAIRS += CMAPEX::ORDERCMAP(CMAP2EXW(), CMAP2EXW(), 1, false);
}

// Code 0 of the font's Unicode subtable goes into the code-0 segment, which the walks over the
// map pass by: the segment that held it keeps the codes after it, or goes.
void codeZeroToItsSegment() {
  CMAPEX::TCMAP2& m = CMAP2W();
  if (m.Count < 2 || m.StartCode[2] != 0) return;
  m.StartGlyph[1] = m.StartGlyph[2];
  if (m.EndCode[2] == 0) {
    CM_DELENTRY(2);
  } else {
    ++m.StartCode[2];
    ++m.StartGlyph[2];
  }
}

// Drops or cuts the segments of m from `from` on that show glyphs at or past count; a code-0
// segment (from = 2) past it shows glyph 0. Returns the number of segments changed.
uint32_t fitSegments(CMAPEX::TCMAP2& m, uint32_t from, uint32_t count) {
  uint32_t changed = 0;
  if (from == 2 && m.Count >= 1 && m.StartGlyph[1] >= count) {
    m.StartGlyph[1] = 0;
    ++changed;
  }
  uint32_t w = from - 1;
  for (uint32_t s = from; s <= m.Count; ++s) {
    const uint32_t g = m.StartGlyph[s];
    if (g >= count) {
      ++changed;
      continue;
    }
    ++w;
    if (w != s) {
      m.StartCode[w] = m.StartCode[s];
      m.EndCode[w] = m.EndCode[s];
      m.StartGlyph[w] = m.StartGlyph[s];
      m.Plane[w] = m.Plane[s];
    }
    if (m.EndCode[w] >= m.StartCode[w] && g + (m.EndCode[w] - m.StartCode[w]) >= count) {
      m.EndCode[w] = uint16_t(m.StartCode[w] + (count - 1 - g));
      ++changed;
    }
  }
  if (m.Count >= from - 1) m.Count = uint16_t(w);
  return changed;
}

// Drops or cuts the mappings to glyphs at or past count (0: the count is not known).
void fitGlyphCount(uint32_t count) {
  if (count == 0) return;
  CMAPREPAIRS += fitSegments(CMAP2W(), 2, count);
  CMAPREPAIRS += fitSegments(CMAP2EXW(), 1, count);
}

// The basic-plane codes of `basic` (segments from 2 on, in order of code) that no segment of m
// (in order of code) holds, with the glyphs basic gives them, as (start, end, glyph).
std::vector<std::array<uint32_t, 3>> codesNotHeld(const CMAPEX::TCMAP2& basic, const CMAPEX::TCMAP2& m) {
  std::vector<std::array<uint32_t, 3>> out;
  uint32_t s = 2;
  for (uint32_t b = 2; b <= basic.Count; ++b) {
    const uint32_t first = basic.StartCode[b], last = basic.EndCode[b], glyph = basic.StartGlyph[b];
    if (glyph == 0 && first == last) continue;  // a code the subtable maps to no glyph
    uint32_t cur = first;
    while (s <= m.Count && m.EndCode[s] < cur) ++s;
    for (uint32_t t = s; t <= m.Count && m.StartCode[t] <= last && cur <= last; ++t) {
      if (m.StartCode[t] > cur) out.push_back({cur, uint32_t(m.StartCode[t] - 1), glyph + (cur - first)});
      cur = std::max<uint32_t>(cur, uint32_t(m.EndCode[t]) + 1);
    }
    if (cur <= last) out.push_back({cur, last, glyph + (cur - first)});
  }
  return out;
}

// Replaces the map read so far (the basic-plane subtable's) by the fullest map, the subtable of
// record `full`; the codes of the basic-plane subtable it does not map keep their glyphs.
void takeFullMap(zelk::ByteReader& cmap, uint32_t full, uint32_t glyphs) {
  CMAPEX::TCMAP2PTR basic = CMAPEX::newCmap();
  for (uint32_t s = 1; s <= CMAP2.Count; ++s) {
    basic->StartCode[s] = CMAP2.StartCode[s];
    basic->EndCode[s] = CMAP2.EndCode[s];
    basic->StartGlyph[s] = CMAP2.StartGlyph[s];
  }
  basic->Count = CMAP2.Count;
  CMAP2W().Count = 1;
  CMAP2W().StartGlyph[1] = 0;
  CMAP2EXW().Count = 0;
  CMAPSOURCE = int32_t(full);
  readGroups(cmap, CMAPRECORDS[full].offset(), false);
  fitGlyphCount(glyphs);
  orderSegments();
  // the code-0 segment stands aside of the order: the full map's code 0 is its segment 2 here
  for (const auto& [first, last, glyph] : codesNotHeld(*basic, CMAP2))
    if (!appendSegment(CMAP2W(), uint16_t(first), uint16_t(last), uint16_t(glyph), 0)) leftOut(first, last);
  CMAPEX::ORDERCMAP(CMAP2W(), CMAP2W(), 2, true);  // apart already: only put in order
}

}  // namespace

std::string FORMAT14DAMAGE(zelk::ByteReader& r, size_t at, uint32_t glyphs, bool& unreadable) {
  if (!r.inRange(at, 10)) {
    unreadable = true;
    return "its header is cut short by the end of the table";
  }
  std::vector<std::string> why;
  const uint32_t length = r.peekU32be(at + 2);
  size_t size = r.size() - at;  // the bytes of the subtable that can be read
  if (length < 10) {
    why.push_back("its length (" + std::to_string(length) + " bytes) is less than its header");
  } else if (length > size) {
    why.push_back("it runs past the end of the table (its length is " + std::to_string(length) + " bytes, " +
                  std::to_string(size) + " are left)");
  } else {
    size = length;
  }
  auto inside = [&](size_t offset, size_t bytes) { return offset <= size && bytes <= size - offset; };
  const uint32_t records = r.peekU32be(at + 6);
  const uint32_t fit = uint32_t(std::min<size_t>(records, (size - 10) / 11));
  if (fit < records)
    why.push_back(std::to_string(records - fit) + " of its " + countOf(records, "selector record", "selector records") +
                  (records - fit == 1 ? " lies" : " lie") + " past its end");
  uint32_t selectorsApart = 0, tablesPast = 0, tablesCut = 0, sequencesApart = 0;
  int64_t lastSelector = -1;
  for (uint32_t i = 0; i < fit; ++i) {
    const size_t rec = at + 10 + 11 * size_t(i);
    const uint32_t selector = (uint32_t(r.peekU8(rec)) << 16) | r.peekU16be(rec + 1);
    if (int64_t(selector) <= lastSelector || selector > MAXCODE) {
      ++selectorsApart;  // the writer leaves the record out
      continue;
    }
    lastSelector = selector;
    for (const bool defaults : {true, false}) {
      const uint32_t offset = r.peekU32be(rec + (defaults ? 3 : 7));
      if (offset == 0) continue;
      if (!inside(offset, 4)) {
        ++tablesPast;
        continue;
      }
      const size_t entry = defaults ? 4 : 5;
      const uint32_t claimed = r.peekU32be(at + offset);
      const uint32_t n = uint32_t(std::min<size_t>(claimed, (size - offset - 4) / entry));
      if (n < claimed) ++tablesCut;
      int64_t last = -1;
      for (uint32_t k = 0; k < n; ++k) {
        const size_t e = at + offset + 4 + entry * size_t(k);
        const uint32_t code = (uint32_t(r.peekU8(e)) << 16) | r.peekU16be(e + 1);
        const uint32_t to = defaults ? code + r.peekU8(e + 3) : code;
        if (int64_t(code) <= last || to > MAXCODE || (!defaults && glyphs != 0 && r.peekU16be(e + 3) >= glyphs)) {
          ++sequencesApart;
          continue;
        }
        last = to;
      }
    }
  }
  if (selectorsApart > 0)
    why.push_back(countOf(selectorsApart, "selector record is", "selector records are") +
                  " out of order or beyond U+10FFFF");
  if (tablesPast > 0)
    why.push_back(countOf(tablesPast, "sequence table lies", "sequence tables lie") +
                  " past its end (its defaultUVSOffset or nonDefaultUVSOffset)");
  if (tablesCut > 0)
    why.push_back(countOf(tablesCut, "sequence table is", "sequence tables are") + " cut short by its end");
  if (sequencesApart > 0)
    why.push_back(countOf(sequencesApart, "sequence is", "sequences are") +
                  " out of order, beyond U+10FFFF or past the glyphs of the font");
  std::string text;
  for (size_t k = 0; k < why.size(); ++k) text += (k == 0 ? "" : k + 1 == why.size() ? " and " : ", ") + why[k];
  return text;
}

bool READCMAPTABLE(zelk::ByteReader& cmap, uint32_t glyphs) {
  CMAPHEADER.fill(0);
  CMAPDAMAGE.clear();
  for (auto& rec : CMAPRECORDS) rec = TCMAPRECORD{};
  if (!cmap.inRange(0, 4)) return false;
  cmap.seek(0);
  cmap.bytes(CMAPHEADER.data(), 4);
  // Records beyond the 100 kept, or beyond the end of the table, are cut off.
  const size_t fit = (cmap.size() - 4) / 8;
  const uint16_t n = uint16_t(std::min<size_t>({CMAPNUMTABLES(), size_t(MAXCMAPRECORDS), fit}));
  recordsPast = uint32_t(std::min<size_t>(CMAPNUMTABLES(), MAXCMAPRECORDS) - n);
  for (uint32_t i = 1; i <= n; ++i) cmap.bytes(CMAPRECORDS[i].raw.data(), 8);
  zelk::putBE16(CMAPHEADER.data() + 2, n);
  READCMAPS(cmap, glyphs);
  return true;
}

void READCMAPS(zelk::ByteReader& cmap, uint32_t glyphs) {
  BYTEENCODE.fill(0);
  BYTEENCODE6.fill(0);
  const uint16_t n = std::min<uint16_t>(CMAPNUMTABLES(), MAXCMAPRECORDS);

  // Subtables that cannot be read whole are named after opening; those of which nothing can be
  // read are passed by, so that the map comes from the subtables that can be.
  CMAPDAMAGE.clear();
  if (n == 0 || recordsPast > 0) {
    TCMAPDAMAGE d;
    d.unreadable = n == 0;
    d.why = recordsPast == 0 ? "it lists no subtables (numTables 0)"
                             : std::to_string(recordsPast) + " of its " +
                                   countOf(n + recordsPast, "encoding record", "encoding records") +
                                   (recordsPast == 1 ? " lies" : " lie") + " past the end of the table";
    CMAPDAMAGE.push_back(std::move(d));
  }
  std::vector<uint8_t> unusable(size_t(n) + 1, 0);
  std::vector<size_t> named;  // the offset of each subtable of CMAPDAMAGE
  for (uint32_t i = 1; i <= n; ++i) {
    const TCMAPRECORD& rec = CMAPRECORDS[i];
    const uint16_t p = rec.platformID();
    if (p != 0 && p != 3 && !(p == 1 && rec.encodingID() == 0)) continue;
    TCMAPDAMAGE d = subtableDamage(cmap, rec, glyphs);
    if (d.why.empty()) continue;
    unusable[i] = d.unreadable;
    // records that give the same subtable are named together
    if (const auto at = std::find(named.begin(), named.end(), size_t(rec.offset())); at != named.end()) {
      TCMAPDAMAGE& same = CMAPDAMAGE[size_t(at - named.begin())];
      if (same.format == d.format) {
        same.records.push_back(d.records.front());
        continue;
      }
    }
    named.push_back(rec.offset());
    CMAPDAMAGE.push_back(std::move(d));
  }

  uint8_t preferred = 255;
  for (uint32_t i = 1; i <= n; ++i) {
    const uint16_t p = CMAPRECORDS[i].platformID();
    if (p == 0) ZELK3H::NTABLE.LANGFLAG[3] = 1;  // the Unicode platform's names are written again
    if (unusable[i]) continue;
    if (p == 0) {
      if (preferred == 255 || preferred == 1) preferred = 0;
    } else if (p == 1) {
      if (preferred == 255) preferred = 1;
    } else if (p == 3) {
      preferred = 3;
    }
  }

  CMAP2W().Count = 1;
  CMAP2W().StartCode[1] = 0;
  CMAP2W().EndCode[1] = 0;
  CMAP2W().StartGlyph[1] = 0;
  CMAP2W().Plane[1] = 0;
  CMAP2EXW().Count = 0;
  CMAPSOURCE = 0;
  CMAPREPAIRS = 0;
  CMAPCODESLEFTOUT = 0;
  CMAPFIRSTLEFTOUT = CMAPLASTLEFTOUT = 0;
  bool format4done = false, format12done = false;
  // A font whose fullest map holds the supplementary planes takes its map from it, and the codes
  // of the basic-plane subtable it does not map from that subtable.
  const uint32_t full = fullMapRecord(cmap, n, unusable);

  for (uint32_t i = 1; i <= n; ++i) {
    const TCMAPRECORD& rec = CMAPRECORDS[i];
    const size_t at = rec.offset();
    if (unusable[i] || !cmap.inRange(at, 2)) continue;
    const uint16_t format = cmap.peekU16be(at);
    const bool macRoman = rec.platformID() == 1 && rec.encodingID() == 0;
    if (format == 0 && macRoman) {
      const size_t avail = std::min<size_t>(cmap.size() - at - 2, 4 + 256);
      std::copy_n(cmap.data() + at + 2, avail, BYTEENCODE.begin() + 2);
    } else if (format == 6 && macRoman) {
      const size_t head = std::min<size_t>(cmap.size() - at - 2, 8);
      std::copy_n(cmap.data() + at + 2, head, BYTEENCODE6.begin() + 2);
      const uint32_t entries = std::min<uint32_t>(zelk::getBE16(&BYTEENCODE6[8]), 256);
      const size_t avail = std::min<size_t>(cmap.size() - at - 2 - head, 2 * size_t(entries));
      std::copy_n(cmap.data() + at + 10, avail, BYTEENCODE6.begin() + 10);
    } else if (format == 4 && rec.platformID() == preferred && !format4done) {
      if (!readFormat4(cmap, at)) continue;
      CMAPSOURCE = int32_t(i);
      format4done = true;
      CMAP2W().Count = 1;
      // segments that end before they start are left out by the conversion
      for (uint32_t k = 1; k < CMAPDELTA.segCount(); ++k)
        if (CMAPDELTA.endCode[k] < CMAPDELTA.startCode[k]) ++CMAPREPAIRS;
      CMAPTOCMAP2(CMAPDELTA);
    } else if (format == 12 && full == 0 && rec.platformID() == preferred && !format12done) {
      CMAPSOURCE = int32_t(i);
      readGroups(cmap, at, format4done);
      format4done = true;
      format12done = true;
    }
  }
  // mappings past the glyph count claim no codes: they go before the segments are put in order
  fitGlyphCount(glyphs);
  orderSegments();
  if (full != 0) takeFullMap(cmap, full, glyphs);
  codeZeroToItsSegment();
  BYTEENCODETOCMAP(preferred == 1);
  fitGlyphCount(glyphs);
}

namespace {

// "U+1FFFF"
std::string codeName(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
  return buf;
}

// "983,041"
std::string withCommas(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

// The codes the segment tables had no room for: a limit of the program, not damage.
std::string leftOutNotice() {
  if (CMAPCODESLEFTOUT == 0) return {};
  return "The font's character map holds more than Zelk can: " + withCommas(CMAPCODESLEFTOUT) +
         (CMAPCODESLEFTOUT == 1 ? " code" : " codes") + " between " + codeName(CMAPFIRSTLEFTOUT) + " and " +
         codeName(CMAPLASTLEFTOUT) +
         " were left out. Zelk holds at most 65,535 ranges of codes in the basic plane and as many beyond it, and "
         "each code that a format 13 subtable maps to a glyph shared with its neighbours takes a range of its "
         "own.\n\nSaving writes the character map without them.";
}

}  // namespace

std::string CMAPREPAIRNOTICE() {
  const std::string limit = leftOutNotice();
  if (CMAPREPAIRS == 0 && CMAPDAMAGE.empty()) return limit;
  std::string text = "The font's character map (cmap table) is damaged:";
  for (const TCMAPDAMAGE& d : CMAPDAMAGE) {
    if (d.records.empty()) {  // the table's own damage
      text += "\n- " + d.why + ";";
      continue;
    }
    std::string records;
    for (size_t k = 0; k < d.records.size(); ++k)
      records += std::string(k == 0 ? "" : k + 1 == d.records.size() ? " and " : ", ") + "platform " +
                 std::to_string(d.records[k].first) + ", encoding " + std::to_string(d.records[k].second);
    text += "\n- the subtable of " + records + (d.format >= 0 ? " (format " + std::to_string(d.format) + ")" : "") +
            (d.unreadable ? " cannot be read: " : ": ") + d.why + ";";
  }
  if (CMAPREPAIRS > 0)
    text += (CMAPDAMAGE.empty() ? " " : "\n- ") + std::to_string(CMAPREPAIRS) +
            (CMAPREPAIRS == 1 ? " range of codes" : " ranges of codes") +
            " out of order, overlapping, beyond the last character or the glyphs of the font were left out or "
            "cut short.";
  if (!CMAPDAMAGE.empty() && text.back() == ';') text.back() = '.';
  text += CMAPDAMAGE.empty() ? "\n\nSaving writes the character map without them."
                             : "\n\nSaving writes the character map as it was read, without what could "
                               "not be read.";
  return limit.empty() ? text : text + "\n\n" + limit;
}

void BYTEENCODETOCMAP(bool maconly) {
  // A font with a Unicode subtable keeps the map it gives, control codes included: its Macintosh
  // subtable keeps its own bytes when the font is saved.
  if (!maconly) return;
  // A byte the encoding gives no Unicode value (127 among them) maps no code: U+0000 is byte 0's.
  auto take = [](uint32_t code, uint16_t g) {
    const uint16_t u = ZELK3H::APPLEMAP[code + 1];
    if (u != 0 || code == 0) SETCMAP(g, u, 0);
  };
  const uint16_t entryCount = zelk::getBE16(&BYTEENCODE6[8]);
  if (entryCount > 0) {
    const uint16_t firstCode = zelk::getBE16(&BYTEENCODE6[6]);
    for (uint32_t k = 1; k <= std::min<uint32_t>(entryCount, 256); ++k) {
      const uint32_t code = firstCode + k - 1;
      if (code <= 255) take(code, zelk::getBE16(&BYTEENCODE6[10 + 2 * (k - 1)]));
    }
    return;
  }
  for (uint32_t code = 0; code <= 255; ++code) take(code, BYTEENCODE[6 + code]);
}

}  // namespace TTHMOD
