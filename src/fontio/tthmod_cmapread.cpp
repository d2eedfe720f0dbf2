// cmap reader.
#include "fontio/tthmod_cmapread.h"

#include <algorithm>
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

namespace {

using CMAPEX::CMAP2;
using CMAPEX::CMAP2EX;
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

// Appends the groups of the format 12 or 13 subtable at `at`: a format 12 group maps its codes to
// consecutive glyphs, a format 13 group every code to one glyph (a segment per code). A group that
// cannot stand is dropped or cut and counted in CMAPREPAIRS: one that ends before it starts, starts
// beyond U+10FFFF or at a glyph beyond 65,535 is dropped; one that ends beyond U+10FFFF, or whose
// glyphs run beyond 65,535, is cut there, and so is one the segment tables have no room left for.
// After a format 4 subtable (format4done), the basic-plane codes it covers are left to it.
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
    bool full = false;
    if (oneGlyph) {
      for (uint32_t c = start; c <= end && !full; ++c) {
        if (c <= 0xFFFF && covered(c)) continue;
        full = c <= 0xFFFF ? !appendSegment(CMAP2, uint16_t(c), uint16_t(c), uint16_t(glyph), 0)
                           : !appendSegment(CMAP2EX, uint16_t(c), uint16_t(c), uint16_t(glyph), uint16_t(c >> 16));
      }
    } else {
      if (start <= 0xFFFF) {
        const uint32_t bmpEnd = end > 0xFFFF ? 0xFFFF : end;
        if (!covered(start)) full = !appendSegment(CMAP2, uint16_t(start), uint16_t(bmpEnd), uint16_t(glyph), 0);
        if (end > 0xFFFF && !full) {
          glyph += 0x10000 - start;  // the rest of the group continues in plane 1
          start = 0x10000;
        }
      }
      // A group that runs into later planes becomes one segment per plane.
      while (start > 0xFFFF && start <= end && !full) {
        const uint32_t planeEnd = std::min(end, start | 0xFFFFu);
        full = !appendSegment(CMAP2EX, uint16_t(start), uint16_t(planeEnd), uint16_t(glyph), uint16_t(start >> 16));
        glyph += planeEnd - start + 1;
        start = planeEnd + 1;
      }
    }
    if (full) ++CMAPREPAIRS;  // no room left for the group, or for the rest of it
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
// of the notice after opening. Formats the reader passes by (2, 6, 8, 10, 14) are not looked into.
TCMAPDAMAGE subtableDamage(zelk::ByteReader& r, const TCMAPRECORD& rec) {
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
    case 2:
    case 8:
    case 10:
    case 14:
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
  CMAPREPAIRS += CMAPEX::ORDERCMAP(CMAP2, CMAP2, 2, true);
  CMAPREPAIRS += CMAPEX::ORDERCMAP(CMAP2EX, CMAP2EX, 1, false);
}

// Code 0 of the font's Unicode subtable goes into the code-0 segment, which the walks over the
// map pass by: the segment that held it keeps the codes after it, or goes.
void codeZeroToItsSegment() {
  CMAPEX::TCMAP2& m = CMAP2;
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
  CMAPREPAIRS += fitSegments(CMAP2, 2, count);
  CMAPREPAIRS += fitSegments(CMAP2EX, 1, count);
}

}  // namespace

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
  std::vector<uint8_t> unusable(size_t(n) + 1, 0);
  std::vector<size_t> named;  // the offset of each subtable of CMAPDAMAGE
  for (uint32_t i = 1; i <= n; ++i) {
    const TCMAPRECORD& rec = CMAPRECORDS[i];
    const uint16_t p = rec.platformID();
    if (p != 0 && p != 3 && !(p == 1 && rec.encodingID() == 0)) continue;
    TCMAPDAMAGE d = subtableDamage(cmap, rec);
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

  CMAP2.Count = 1;
  CMAP2.StartCode[1] = 0;
  CMAP2.EndCode[1] = 0;
  CMAP2.StartGlyph[1] = 0;
  CMAP2.Plane[1] = 0;
  CMAPSOURCE = 0;
  CMAPREPAIRS = 0;
  bool format4done = false, format12done = false;
  // A font whose fullest map holds the supplementary planes takes its whole map from it alone.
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
    } else if (full != 0) {
      if (i != full) continue;
      CMAPSOURCE = int32_t(i);
      readGroups(cmap, at, false);
    } else if (format == 4 && rec.platformID() == preferred && !format4done) {
      if (!readFormat4(cmap, at)) continue;
      CMAPSOURCE = int32_t(i);
      format4done = true;
      CMAP2.Count = 1;
      // segments that end before they start are left out by the conversion
      for (uint32_t k = 1; k < CMAPDELTA.segCount(); ++k)
        if (CMAPDELTA.endCode[k] < CMAPDELTA.startCode[k]) ++CMAPREPAIRS;
      CMAPTOCMAP2(CMAPDELTA);
    } else if (format == 12 && rec.platformID() == preferred && !format12done) {
      CMAPSOURCE = int32_t(i);
      readGroups(cmap, at, format4done);
      format4done = true;
      format12done = true;
    }
  }
  // mappings past the glyph count claim no codes: they go before the segments are put in order
  fitGlyphCount(glyphs);
  orderSegments();
  codeZeroToItsSegment();
  BYTEENCODETOCMAP(preferred == 1);
  fitGlyphCount(glyphs);
}

std::string CMAPREPAIRNOTICE() {
  if (CMAPREPAIRS == 0 && CMAPDAMAGE.empty()) return {};
  std::string text = "The font's character map (cmap table) is damaged:";
  for (const TCMAPDAMAGE& d : CMAPDAMAGE) {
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
  return text + (CMAPDAMAGE.empty() ? "\n\nSaving writes the character map without them."
                                    : "\n\nSaving writes the character map as it was read, without what could "
                                      "not be read.");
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
