// Character map store: segment tables, their edits and lookups, and the subtable images.
#include "model/cmapex.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <type_traits>
#include <vector>

#include "model/bytes.h"
#include "model/tablewrites.h"
#include "model/tthmod_glyphs.h"
#include "model/zerountouched.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"

namespace CMAPEX {

namespace {
TCMAP2 cmap2, cmap2ex;
}  // namespace
const TCMAP2& CMAP2 = cmap2;
const TCMAP2& CMAP2EX = cmap2ex;
TCMAP2& CMAP2W() {
  TABLEWRITES::WRITING(TABLEWRITES::CMAP);
  return cmap2;
}
TCMAP2& CMAP2EXW() {
  TABLEWRITES::WRITING(TABLEWRITES::CMAPEX);
  return cmap2ex;
}

void TCMAP2::clear() {
  Count = 0;
  zelk::zeroFillUntouched(StartCode);
  zelk::zeroFillUntouched(EndCode);
  zelk::zeroFillUntouched(StartGlyph);
  zelk::zeroFillUntouched(Plane);
}

// An aggregate of plain values comes into being from calloc's zero bytes: the empty table.
TCMAP2PTR newCmap() {
  static_assert(std::is_aggregate_v<TCMAP2> && std::is_trivially_destructible_v<TCMAP2>);
  void* p = std::calloc(1, sizeof(TCMAP2));
  if (p == nullptr) throw std::bad_alloc();
  return TCMAP2PTR(static_cast<TCMAP2*>(p));
}
void TCMAP2FREE::operator()(TCMAP2* p) const { std::free(p); }

namespace {

// Walk cursor of the supplementary half: segment and offset within it.
uint32_t exSeg = 1, exOff = 0;

int32_t fullStart(const TCMAP2& m, uint32_t s) { return int32_t(m.Plane[s]) * 65536 + m.StartCode[s]; }
int32_t fullEnd(const TCMAP2& m, uint32_t s) { return int32_t(m.Plane[s]) * 65536 + m.EndCode[s]; }

// True when segment i+1 continues segment i in codes and glyphs (sums taken without wrap-around).
bool continues(const TCMAP2& m, uint32_t i) {
  return int32_t(m.StartCode[i + 1]) == int32_t(m.EndCode[i]) + 1 &&
         int32_t(m.StartGlyph[i + 1]) == int32_t(m.StartGlyph[i]) + (m.EndCode[i] - m.StartCode[i]) + 1;
}

void copySeg(TCMAP2& d, uint32_t di, const TCMAP2& s, uint32_t si) {
  d.StartCode[di] = s.StartCode[si];
  d.EndCode[di] = s.EndCode[si];
  d.StartGlyph[di] = s.StartGlyph[si];
  d.Plane[di] = s.Plane[si];
}

}  // namespace

bool CM_DELENTRYEX(uint16_t i) {
  TCMAP2& m = CMAP2EXW();
  if (m.Count == 1 && i == 1) {
    m.Count = 0;
    return false;
  }
  if (i < 1 || i > m.Count) return false;
  for (uint32_t s = i; s < m.Count; ++s) copySeg(m, s, m, s + 1);
  --m.Count;
  return true;
}

bool CM_ADDENTRYEX(uint16_t i) {
  TCMAP2& m = CMAP2EXW();
  if (m.Count == 0 && i == 1) {
    m.Count = 1;
    return false;
  }
  if (m.Count >= MAXSEGMENTS || i < 1 || i > m.Count) return false;
  for (uint32_t s = m.Count; s >= i; --s) copySeg(m, s + 1, m, s);
  ++m.Count;
  return true;
}

void CM_COMPRESSEX(uint16_t i) {
  TCMAP2& m = CMAP2EXW();
  if (m.Count < 2 || i < 1 || i > m.Count) return;
  if (i < m.Count && m.Plane[i + 1] == m.Plane[i] && continues(m, i)) {
    m.EndCode[i] = m.EndCode[i + 1];
    CM_DELENTRYEX(i + 1);
  }
  if (i >= 2 && m.Plane[i - 1] == m.Plane[i] && continues(m, i - 1)) {
    m.EndCode[i - 1] = m.EndCode[i];
    CM_DELENTRYEX(i);
  }
}

void SETCMAPEX2(uint16_t g, uint32_t code) {
  TCMAP2& m = CMAP2EXW();
  const uint16_t lo = code & 0xFFFF, hi = code >> 16;
  const int64_t full = code;
  auto setOne = [&](uint32_t s) {
    m.StartCode[s] = lo;
    m.EndCode[s] = lo;
    m.StartGlyph[s] = g;
    m.Plane[s] = hi;
  };
  if (m.Count == 0 || full > fullEnd(m, m.Count)) {
    if (m.Count >= MAXSEGMENTS) return;
    ++m.Count;
    setOne(m.Count);
    CM_COMPRESSEX(m.Count);
    return;
  }
  if (full < fullStart(m, 1)) {
    if (m.Count >= MAXSEGMENTS) return;
    CM_ADDENTRYEX(1);
    setOne(1);
    CM_COMPRESSEX(1);
    return;
  }
  for (uint32_t b = 1; b <= m.Count; ++b) {
    if (m.StartCode[b] <= lo && lo <= m.EndCode[b] && m.Plane[b] == hi) {
      if (m.StartCode[b] == m.EndCode[b]) {
        m.StartGlyph[b] = g;
        CM_COMPRESSEX(b);
        return;
      }
      if (uint16_t(m.StartGlyph[b] + lo - m.StartCode[b]) == g) return;
      const bool rest = lo < m.EndCode[b];
      if (m.Count + (rest ? 2u : 1u) > MAXSEGMENTS) return;
      const uint16_t s0 = m.StartCode[b], e0 = m.EndCode[b], g0 = m.StartGlyph[b];
      CM_ADDENTRYEX(b);
      if (rest) {
        CM_ADDENTRYEX(b);
        m.StartCode[b + 2] = lo + 1;
        m.EndCode[b + 2] = e0;
        m.StartGlyph[b + 2] = uint16_t(g0 + (lo - s0) + 1);
        m.Plane[b + 2] = hi;
      }
      m.EndCode[b] = lo - 1;
      setOne(b + 1);
      uint32_t at = b + 1;
      if (lo == s0) {
        CM_DELENTRYEX(b);
        at = b;
      }
      CM_COMPRESSEX(at);
      return;
    }
    if (b < m.Count && full > fullEnd(m, b) && full < fullStart(m, b + 1)) {
      if (m.Count >= MAXSEGMENTS) return;
      CM_ADDENTRYEX(b + 1);
      setOne(b + 1);
      CM_COMPRESSEX(b + 1);
      return;
    }
  }
}

uint16_t DELCMAPEX(uint32_t code) {
  TCMAP2& m = CMAP2EXW();
  const uint16_t lo = code & 0xFFFF, hi = code >> 16;
  for (uint32_t b = 1; b <= m.Count; ++b) {
    if (!(m.StartCode[b] <= lo && lo <= m.EndCode[b] && m.Plane[b] == hi)) continue;
    const uint16_t shown = uint16_t(m.StartGlyph[b] + lo - m.StartCode[b]);
    if (m.StartCode[b] == m.EndCode[b]) {
      CM_DELENTRYEX(b);
      if (b <= m.Count) CM_COMPRESSEX(b);
    } else if (lo > m.StartCode[b] && lo < m.EndCode[b]) {
      if (m.Count >= MAXSEGMENTS) return shown;  // no room to split: the mapping stays
      const uint16_t s0 = m.StartCode[b], e0 = m.EndCode[b], g0 = m.StartGlyph[b];
      CM_ADDENTRYEX(b);
      m.EndCode[b] = lo - 1;
      m.StartCode[b + 1] = lo + 1;
      m.EndCode[b + 1] = e0;
      m.StartGlyph[b + 1] = uint16_t(g0 + (lo - s0) + 1);
    } else if (lo == m.StartCode[b]) {
      ++m.StartCode[b];
      ++m.StartGlyph[b];
    } else {
      --m.EndCode[b];
    }
    return shown;
  }
  return 0;
}

uint16_t GETCMAPEX2(uint32_t code) {
  if (code == 0) return 0;
  const TCMAP2& m = CMAP2EX;
  const uint16_t lo = code & 0xFFFF, hi = code >> 16;
  for (uint32_t s = 1; s <= m.Count; ++s)
    if (m.StartCode[s] <= lo && lo <= m.EndCode[s] && m.Plane[s] == hi)
      return uint16_t(m.StartGlyph[s] + lo - m.StartCode[s]);
  return 0;
}

uint32_t GETGUCODEEX2(uint16_t g) {
  const TCMAP2& m = CMAP2EX;
  if (g == 0 || m.Count == 0) return 0;
  for (uint32_t s = 1; s <= m.Count; ++s) {
    if (g >= m.StartGlyph[s] && int32_t(g) <= int32_t(m.StartGlyph[s]) + (m.EndCode[s] - m.StartCode[s]))
      return uint32_t(m.Plane[s]) * 65536u + (m.StartCode[s] + g - m.StartGlyph[s]);
  }
  return 0;
}

uint32_t INT_GET_FIRST_CHAREX(uint32_t& glyph) {
  const TCMAP2& m = CMAP2EX;
  exSeg = 1;
  exOff = 0;
  if (m.Count == 0) {
    glyph = 0;
    return 0;
  }
  glyph = m.StartGlyph[1];
  return uint32_t(m.Plane[1]) * 65536u + m.StartCode[1];
}

uint32_t INT_GET_NEXT_CHAREX(uint32_t /*code*/, uint32_t& glyph) {
  const TCMAP2& m = CMAP2EX;
  if (exSeg >= 1 && exSeg <= m.Count && exOff < uint32_t(m.EndCode[exSeg] - m.StartCode[exSeg])) {
    ++exOff;
  } else {
    ++exSeg;
    exOff = 0;
  }
  if (exSeg > m.Count || exSeg < 1) {
    glyph = 0;
    exSeg = 1;
    exOff = 0;
    return 0;
  }
  glyph = m.StartGlyph[exSeg] + exOff;
  return uint32_t(m.Plane[exSeg]) * 65536u + m.StartCode[exSeg] + exOff;
}

namespace {

// A run of glyphs that stays, and the number it moves down by.
struct TKEPTGLYPHS {
  uint32_t first, last, down;
};

// Copies src into dest with only the codes whose glyphs lie in one of the kept runs (in ascending
// order), each glyph renumbered by its run: a segment whose glyphs reach into a run that goes is
// cut there, keeping the codes before and after it, so that every code kept shows the glyph it
// showed. A segment's glyphs are read as the lookups read them, wrapping past glyph 0xFFFF. With
// basic, segment 1 is the code-0 segment and stays segment 1: showing glyph 0 once its glyph goes.
void keepGlyphs(TCMAP2& dest, const TCMAP2& src, const std::vector<TKEPTGLYPHS>& kept, bool basic) {
  dest.clear();
  uint32_t n = 0;
  auto add = [&](uint32_t s, uint32_t startCode, uint32_t endCode, uint32_t glyph) {
    if (n >= MAXSEGMENTS) return;  // the table is full
    ++n;
    dest.StartCode[n] = uint16_t(startCode);
    dest.EndCode[n] = uint16_t(endCode);
    dest.StartGlyph[n] = uint16_t(glyph);
    dest.Plane[n] = src.Plane[s];
  };
  for (uint32_t s = 1; s <= src.Count; ++s) {
    const uint32_t a = src.StartCode[s], b = src.EndCode[s], g = src.StartGlyph[s];
    const uint32_t before = n;
    if (b < a) {
      add(s, a, b, g);  // a segment that ends before it starts shows nothing: left as it is
      continue;
    }
    const uint32_t top = g + (b - a);  // the last glyph, not wrapped
    for (uint32_t wrap = 0; wrap <= top; wrap += 65536) {
      for (const TKEPTGLYPHS& r : kept) {
        const uint32_t lo = std::max(g, r.first + wrap), hi = std::min(top, r.last + wrap);
        if (lo > hi) continue;
        if (basic && s == 1 && n == before && lo != g) add(s, a, a, 0);
        add(s, a + (lo - g), a + (hi - g), lo - wrap - r.down);
      }
    }
    if (basic && s == 1 && n == before) add(s, a, a, 0);
  }
  dest.Count = uint16_t(n);
}

}  // namespace

void LIMITCMAP(TCMAP2& dest, const TCMAP2& src, uint16_t limit, bool basic) {
  keepGlyphs(dest, src, {{0, limit, 0}}, basic);
}

void LIMITCMAP2(TCMAP2& dest, const TCMAP2& src, uint16_t first, uint16_t last, bool basic) {
  std::vector<TKEPTGLYPHS> kept;
  if (first > last) {
    kept.push_back({0, 0xFFFF, 0});
  } else {
    if (first > 0) kept.push_back({0, uint32_t(first) - 1, 0});
    if (last < 0xFFFF) kept.push_back({uint32_t(last) + 1, 0xFFFF, uint32_t(last) - first + 1});
  }
  keepGlyphs(dest, src, kept, basic);
}

std::vector<uint32_t> CODESOFGLYPHS(uint16_t first, uint16_t last) {
  std::vector<uint32_t> codes;
  for (const TCMAP2* m : {&CMAP2, &CMAP2EX})
    for (uint32_t s = 1; s <= m->Count; ++s)
      for (uint32_t c = m->StartCode[s]; c <= m->EndCode[s]; ++c) {
        const uint16_t g = uint16_t(m->StartGlyph[s] + (c - m->StartCode[s]));
        if (g >= first && g <= last && g != 0) codes.push_back(uint32_t(m->Plane[s]) * 65536u + c);
      }
  return codes;
}

void TRUNCATECMAPEX(uint16_t limit) {
  auto tmp = newCmap();
  LIMITCMAP(*tmp, CMAP2, limit, true);
  CMAP2W() = *tmp;
  LIMITCMAP(*tmp, CMAP2EX, limit);
  CMAP2EXW() = *tmp;
}

void TRUNCATECMAPEX2(uint16_t first, uint16_t last) {
  auto tmp = newCmap();
  LIMITCMAP2(*tmp, CMAP2, first, last, true);
  CMAP2W() = *tmp;
  LIMITCMAP2(*tmp, CMAP2EX, first, last);
  CMAP2EXW() = *tmp;
}

bool UNICODECODES(const TCMAP2& m, uint32_t s, bool includeControls, uint32_t& start) {
  if (s < 1 || s > m.Count || m.StartGlyph[s] == 0 || m.Plane[s] != 0) return false;
  // the code-0 segment holds code 0 alone, unless a segment of its own maps it
  if (s == 1 && (m.StartCode[1] != 0 || m.EndCode[1] != 0 || (m.Count >= 2 && m.StartCode[2] == 0))) return false;
  start = m.StartCode[s];
  if (!includeControls && start < 32) start = 32;
  return m.EndCode[s] >= start;
}

namespace {

int64_t codeOf(const TCMAP2& m, uint32_t s, uint16_t c, bool basic) {
  return basic ? int64_t(c) : int64_t(m.Plane[s]) * 65536 + c;
}

}  // namespace

bool CMAPORDERED(const TCMAP2& m, uint32_t from, bool basic) {
  int64_t lastEnd = -1;
  for (uint32_t s = std::max<uint32_t>(from, 1); s <= m.Count; ++s) {
    const int64_t a = codeOf(m, s, m.StartCode[s], basic), b = codeOf(m, s, m.EndCode[s], basic);
    if (b < a || a <= lastEnd) return false;
    lastEnd = b;
  }
  return true;
}

uint32_t ORDERCMAP(TCMAP2& dest, const TCMAP2& src, uint32_t from, bool basic) {
  from = std::max<uint32_t>(from, 1);
  const uint32_t kept = std::min<uint32_t>(from - 1, src.Count);  // segments copied as they are
  if (CMAPORDERED(src, from, basic)) {
    if (&dest != &src) {
      for (uint32_t s = 1; s <= src.Count; ++s) copySeg(dest, s, src, s);
      dest.Count = src.Count;
    }
    return 0;
  }
  struct Piece {
    int64_t start, end;
    uint16_t glyph, plane;
  };
  std::vector<Piece> pieces;
  std::map<int64_t, int64_t> claimed;  // codes already given, as disjoint ranges start -> end
  uint32_t changed = 0;
  for (uint32_t s = from; s <= src.Count; ++s) {
    const int64_t a = codeOf(src, s, src.StartCode[s], basic), b = codeOf(src, s, src.EndCode[s], basic);
    if (b < a) {
      ++changed;
      continue;
    }
    auto piece = [&](int64_t x, int64_t y) {
      pieces.push_back({x, y, uint16_t(src.StartGlyph[s] + (x - a)), basic ? src.Plane[s] : uint16_t(x >> 16)});
    };
    // the parts of [a, b] that no earlier segment holds
    auto it = claimed.upper_bound(a);
    if (it != claimed.begin() && std::prev(it)->second >= a) --it;
    int64_t cur = a;
    bool whole = true;
    for (; it != claimed.end() && it->first <= b && cur <= b; ++it) {
      whole = false;
      if (it->first > cur) piece(cur, it->first - 1);
      cur = std::max(cur, it->second + 1);
    }
    if (cur <= b) piece(cur, b);
    if (!whole) ++changed;
    // [a, b] is given now: joined with the ranges it touches
    int64_t lo = a, hi = b;
    auto first = claimed.upper_bound(a);
    if (first != claimed.begin() && std::prev(first)->second + 1 >= a) --first;
    auto last = first;
    for (; last != claimed.end() && last->first <= b + 1; ++last) {
      lo = std::min(lo, last->first);
      hi = std::max(hi, last->second);
    }
    claimed.erase(first, last);
    claimed.emplace(lo, hi);
  }
  std::sort(pieces.begin(), pieces.end(), [](const Piece& x, const Piece& y) { return x.start < y.start; });
  if (&dest != &src)
    for (uint32_t s = 1; s <= kept; ++s) copySeg(dest, s, src, s);
  uint32_t n = kept;
  for (const Piece& p : pieces) {
    if (n >= MAXSEGMENTS) {
      ++changed;  // no room left
      continue;
    }
    ++n;
    dest.StartCode[n] = uint16_t(p.start & 0xFFFF);
    dest.EndCode[n] = uint16_t(p.end & 0xFFFF);
    dest.StartGlyph[n] = p.glyph;
    dest.Plane[n] = p.plane;
  }
  dest.Count = uint16_t(n);
  return changed;
}

uint32_t WRITECMAPEX(zelk::ByteWriter& f, uint16_t limit, bool includeControls) {
  // Without a limit the tables are written as they stand, not copied first, as long as they are in
  // order; otherwise the groups come from an ordered copy, so that every code is written once and
  // the groups ascend.
  TCMAP2PTR limitedA, limitedB;
  if (limit != 0) {
    limitedA = newCmap();
    limitedB = newCmap();
    LIMITCMAP(*limitedA, CMAP2, uint16_t(limit - 1), true);
    LIMITCMAP(*limitedB, CMAP2EX, uint16_t(limit - 1));
  }
  const TCMAP2* a = limitedA ? limitedA.get() : &CMAP2;
  const TCMAP2* b = limitedB ? limitedB.get() : &CMAP2EX;
  TCMAP2PTR orderedA, orderedB;
  if (!CMAPORDERED(*a, 2, true)) {
    orderedA = newCmap();
    ORDERCMAP(*orderedA, *a, 2, true);
    a = orderedA.get();
  }
  if (!CMAPORDERED(*b, 1, false)) {
    orderedB = newCmap();
    ORDERCMAP(*orderedB, *b, 1, false);
    b = orderedB.get();
  }
  // The basic plane holds the codes the format 4 subtable holds.
  std::vector<std::array<uint32_t, 3>> basic;
  for (uint32_t s = 1; s <= a->Count; ++s)
    if (uint32_t start = 0; UNICODECODES(*a, s, includeControls, start))
      basic.push_back({start, a->EndCode[s], uint32_t(a->StartGlyph[s]) + (start - a->StartCode[s])});
  const uint32_t n = uint32_t(basic.size()) + b->Count;
  const uint32_t len = 16 + 12 * n;
  f.u16be(12);
  f.u16be(0);
  f.u32be(len);
  f.u32be(0);
  f.u32be(n);
  for (const auto& group : basic)
    for (uint32_t v : group) f.u32be(v);
  for (uint32_t s = 1; s <= b->Count; ++s) {
    f.u32be(uint32_t(b->Plane[s]) * 65536u + b->StartCode[s]);
    f.u32be(uint32_t(b->Plane[s]) * 65536u + b->EndCode[s]);
    f.u32be(b->StartGlyph[s]);
  }
  return len;
}

}  // namespace CMAPEX

// ---------------------------------------------------------------------------------------------
// Basic plane (routines of TTHMOD).

namespace TTHMOD {

using CMAPEX::CMAP2;
using CMAPEX::CMAP2EX;
using CMAPEX::CMAP2EXW;
using CMAPEX::CMAP2W;
using CMAPEX::MAXSEGMENTS;

TCMAPDELTA CMAPDELTA;
std::array<uint8_t, 262> BYTEENCODE{};
std::array<uint8_t, 522> BYTEENCODE6{};
bool BYTEENCODESINGLE = false;

void TCMAPDELTA::clear() {
  format = length = language = 0;
  segCountX2 = searchRange = entrySelector = rangeShift = 0;
  reservedPad = 0;
  glyphArrayBytes = 0;
  zelk::zeroFillUntouched(endCode);
  zelk::zeroFillUntouched(startCode);
  zelk::zeroFillUntouched(idDelta);
  zelk::zeroFillUntouched(idRangeOffset);
  zelk::zeroFillUntouched(glyphIdArray);
}

std::vector<uint8_t> TCMAPDELTA::image() const {
  const uint32_t n = std::min<uint32_t>(segCount(), 65534);
  zelk::ByteWriter w;
  for (uint16_t v : {format, length, language, segCountX2, searchRange, entrySelector, rangeShift}) w.u16be(v);
  for (uint32_t i = 1; i <= n; ++i) w.u16be(endCode[i]);
  w.u16be(reservedPad);
  for (uint32_t i = 1; i <= n; ++i) w.u16be(startCode[i]);
  for (uint32_t i = 1; i <= n; ++i) w.u16be(idDelta[i]);
  for (uint32_t i = 1; i <= n; ++i) w.u16be(idRangeOffset[i]);
  const uint32_t bytes = std::min<uint32_t>(glyphArrayBytes, 2 * 65534);
  for (uint32_t b = 0; b < bytes; ++b) {
    const uint16_t gl = glyphIdArray[b / 2];
    w.u8(b % 2 == 0 ? uint8_t(gl >> 8) : uint8_t(gl));
  }
  return std::move(w.buffer());
}

namespace {

// ---- what the map uses of the rest of the model ----------------------------------------------
// Mapping or unmapping a code empties the glyph's stored PostScript name.
void clearStoredName(uint16_t glyph) { ZELK3H::OTPSW().clearName(glyph); }
bool symbolFont() { return ZELK3H::METRICS.SYMBOL != 0; }
uint32_t glyphCount() { return TTHMOD::NUMGLYPHS; }
uint16_t macByteToUnicode(uint8_t b) { return ZELK3H::APPLEMAP[size_t(b) + 1]; }
// The glyph byte 0 (NUL) of the Macintosh subtable shows: the glyph of U+0000 where the map has
// one, else glyph 1 where that is an empty glyph (the .null glyph a new font has there), else none:
// a glyph 1 that draws something (a letter) NUL must not show.
uint16_t nulGlyph() {
  const TCMAP2& m = CMAP2;
  uint16_t g = 0;
  if (m.Count >= 2 && m.StartCode[2] == 0) g = m.StartGlyph[2];
  else if (m.Count >= 1 && m.StartCode[1] == 0 && m.EndCode[1] == 0) g = m.StartGlyph[1];
  if (g != 0 && g < glyphCount()) return g;
  if (glyphCount() < 2) return 0;
  const TGLYPHDATA& one = GLYPHDATA[1];
  return one.numberOfContours() == 0 && one.components() == 0 ? 1 : 0;
}

// Walk cursor of the basic-plane half: segment and offset within it.
uint32_t bSeg = 1, bOff = 0;

bool inSeg(const TCMAP2& m, uint32_t s, uint32_t c) { return m.StartCode[s] <= c && c <= m.EndCode[s]; }

bool holdsGlyph(const TCMAP2& m, uint32_t s, uint16_t g) {
  return g >= m.StartGlyph[s] && int32_t(g) <= int32_t(m.StartGlyph[s]) + (m.EndCode[s] - m.StartCode[s]);
}

uint16_t shownBy(const TCMAP2& m, uint32_t s, uint32_t c) { return uint16_t(m.StartGlyph[s] + c - m.StartCode[s]); }

void setOne(uint32_t s, uint16_t code, uint16_t g) {
  CMAP2W().StartCode[s] = code;
  CMAP2W().EndCode[s] = code;
  CMAP2W().StartGlyph[s] = g;
}

}  // namespace

bool CM_DELENTRY(uint16_t i) {
  TCMAP2& m = CMAP2W();
  if (i < 1 || i > m.Count) return true;
  for (uint32_t s = i; s < m.Count; ++s) {
    m.StartCode[s] = m.StartCode[s + 1];
    m.EndCode[s] = m.EndCode[s + 1];
    m.StartGlyph[s] = m.StartGlyph[s + 1];
  }
  --m.Count;
  return true;
}

void CMAP2DELETEROW(uint16_t i) { CM_DELENTRY(i); }

// Refuses (false) when the table is full, so that no edit writes past it.
bool CM_ADDENTRY(uint16_t i) {
  TCMAP2& m = CMAP2W();
  if (m.Count >= MAXSEGMENTS || i < 1 || i > m.Count) return false;
  for (uint32_t s = m.Count; s >= i; --s) {
    m.StartCode[s + 1] = m.StartCode[s];
    m.EndCode[s + 1] = m.EndCode[s];
    m.StartGlyph[s + 1] = m.StartGlyph[s];
  }
  ++m.Count;
  return true;
}

void CM_COMPRESS(uint16_t i) {
  TCMAP2& m = CMAP2W();
  if (i < 1 || i > m.Count) return;
  auto cont = [&](uint32_t a) {
    return int32_t(m.StartCode[a + 1]) == int32_t(m.EndCode[a]) + 1 &&
           int32_t(m.StartGlyph[a + 1]) == int32_t(m.StartGlyph[a]) + (m.EndCode[a] - m.StartCode[a]) + 1;
  };
  if (i < m.Count && cont(i)) {
    m.EndCode[i] = m.EndCode[i + 1];
    CM_DELENTRY(i + 1);
  }
  if (i >= 3 && cont(i - 1)) {
    m.EndCode[i - 1] = m.EndCode[i];
    CM_DELENTRY(i);
  }
}

void CLEARCMAP() {
  CMAP2W().clear();
  CMAP2EXW().clear();
}

void SETCMAP(uint16_t g, uint16_t a, uint16_t /*third*/) {
  TCMAP2& m = CMAP2W();
  clearStoredName(g);
  if (g == 0) {
    DELCMAP(a);
    return;
  }
  if (m.Count == 0 ? a > 0 : a > m.EndCode[m.Count]) {
    if (m.Count >= MAXSEGMENTS) return;
    ++m.Count;
    setOne(m.Count, a, g);
    CM_COMPRESS(m.Count);
    return;
  }
  for (uint32_t b = 1; b <= m.Count; ++b) {
    if (inSeg(m, b, a)) {
      if (m.StartCode[b] == m.EndCode[b]) {
        m.StartGlyph[b] = g;
        CM_COMPRESS(b);
        return;
      }
      if (shownBy(m, b, a) == g) return;
      const bool rest = a < m.EndCode[b];
      if (m.Count + (rest ? 2u : 1u) > MAXSEGMENTS) return;
      const uint16_t s0 = m.StartCode[b], e0 = m.EndCode[b], g0 = m.StartGlyph[b];
      CM_ADDENTRY(b);
      if (rest) {
        CM_ADDENTRY(b);
        m.StartCode[b + 2] = a + 1;
        m.EndCode[b + 2] = e0;
        m.StartGlyph[b + 2] = uint16_t(g0 + (a - s0) + 1);
      }
      m.EndCode[b] = a - 1;
      setOne(b + 1, a, g);
      uint32_t at = b + 1;
      if (a == s0) {
        CM_DELENTRY(b);
        at = b;
      }
      CM_COMPRESS(at);
      return;
    }
    if (m.EndCode[b] < a && b < m.Count && a < m.StartCode[b + 1]) {
      if (m.Count >= MAXSEGMENTS) return;
      CM_ADDENTRY(b + 1);
      setOne(b + 1, a, g);
      CM_COMPRESS(b + 1);
      return;
    }
  }
}

void DELCMAP(uint16_t a) {
  TCMAP2& m = CMAP2W();
  for (uint32_t b = 2; b <= m.Count; ++b) {
    if (a < m.StartCode[b]) return;
    if (a > m.EndCode[b]) continue;
    clearStoredName(shownBy(m, b, a));
    if (m.StartCode[b] == m.EndCode[b]) {
      CM_DELENTRY(b);
      CM_COMPRESS(b);  // only while a segment is left at b
    } else if (a > m.StartCode[b] && a < m.EndCode[b]) {
      if (m.Count >= MAXSEGMENTS) return;  // no room to split: the mapping stays
      const uint16_t s0 = m.StartCode[b], e0 = m.EndCode[b], g0 = m.StartGlyph[b];
      CM_ADDENTRY(b);
      m.EndCode[b] = a - 1;
      m.StartCode[b + 1] = a + 1;
      m.EndCode[b + 1] = e0;
      m.StartGlyph[b + 1] = uint16_t(g0 + (a - s0) + 1);
    } else if (a == m.StartCode[b]) {
      ++m.StartCode[b];
      ++m.StartGlyph[b];
    } else {
      --m.EndCode[b];
    }
    return;
  }
}

uint16_t GETCMAP2(uint16_t c) {
  if (c == 0) return 0;
  const TCMAP2& m = CMAP2;
  for (uint32_t s = 1; s <= m.Count; ++s)
    if (inSeg(m, s, c)) return shownBy(m, s, c);
  return 0;
}

uint16_t GETCMAP(uint16_t c) { return GETCMAP2(c); }

uint16_t GETGUCODE(uint16_t g) {
  if (g == 0) return 0;
  const TCMAP2& m = CMAP2;
  for (uint32_t s = 1; s <= m.Count; ++s)
    if (holdsGlyph(m, s, g)) return uint16_t(m.StartCode[s] + g - m.StartGlyph[s]);
  return 0;
}

uint16_t GETCMAPEX(uint32_t code) {
  if (code > 0xFFFF) return CMAPEX::GETCMAPEX2(code);
  return GETCMAP(uint16_t(code));
}

uint32_t GETGUCODEEX(uint16_t g) {
  const uint16_t c = GETGUCODE(g);
  return c != 0 ? c : CMAPEX::GETGUCODEEX2(g);
}

std::vector<uint32_t> GETGUCODESEX(uint32_t count) {
  count = std::min<uint32_t>(count, 65536);
  std::vector<uint32_t> codes(count, 0);
  // the glyphs segment s of m reaches below count, as holdsGlyph reads it
  auto reach = [count](const TCMAP2& m, uint32_t s, int32_t& first, int32_t& last) {
    first = std::max<int32_t>(m.StartGlyph[s], 1);
    last = std::min<int32_t>(int32_t(m.StartGlyph[s]) + (m.EndCode[s] - m.StartCode[s]), int32_t(count) - 1);
  };
  // a damaged map whose segments overlap many times over is read glyph by glyph
  uint64_t span = 0;
  for (const TCMAP2* m : {&CMAP2, &CMAP2EX})
    for (uint32_t s = 1; s <= m->Count; ++s) {
      int32_t first = 0, last = 0;
      reach(*m, s, first, last);
      if (last >= first) span += uint64_t(last - first + 1);
    }
  if (span > 8u * uint64_t(count) + 65536u) {
    for (uint32_t g = 1; g < count; ++g) codes[g] = GETGUCODEEX(uint16_t(g));
    return codes;
  }
  // the first segment of each map that holds the glyph gives its code; a code 0 from the first
  // map leaves the glyph to the second
  std::vector<uint8_t> found(count, 0);
  for (uint32_t s = 1; s <= CMAP2.Count; ++s) {
    int32_t first = 0, last = 0;
    reach(CMAP2, s, first, last);
    for (int32_t g = first; g <= last; ++g)
      if (!found[size_t(g)]) {
        found[size_t(g)] = 1;
        codes[size_t(g)] = uint16_t(CMAP2.StartCode[s] + g - CMAP2.StartGlyph[s]);
      }
  }
  for (uint32_t s = 1; s <= CMAP2EX.Count; ++s) {
    int32_t first = 0, last = 0;
    reach(CMAP2EX, s, first, last);
    for (int32_t g = first; g <= last; ++g)
      if (found[size_t(g)] != 2 && codes[size_t(g)] == 0) {
        found[size_t(g)] = 2;
        codes[size_t(g)] = uint32_t(CMAP2EX.Plane[s]) * 65536u + (CMAP2EX.StartCode[s] + g - CMAP2EX.StartGlyph[s]);
      }
  }
  return codes;
}

uint32_t GETGUCODEALL(uint16_t g, int32_t& cursor, int32_t& phase) {
  if (g == 0) {
    cursor = CMAP2.Count + 1;
    return 0;
  }
  if (phase == 0) {
    for (int32_t s = std::max(cursor, 1); s <= int32_t(CMAP2.Count); ++s) {
      if (holdsGlyph(CMAP2, s, g)) {
        cursor = s + 1;
        return uint16_t(CMAP2.StartCode[s] + g - CMAP2.StartGlyph[s]);
      }
    }
    phase = 1;
    cursor = 1;
  }
  for (int32_t s = std::max(cursor, 1); s <= int32_t(CMAP2EX.Count); ++s) {
    if (holdsGlyph(CMAP2EX, s, g)) {
      cursor = s + 1;
      return uint32_t(CMAP2EX.Plane[s]) * 65536u + uint16_t(CMAP2EX.StartCode[s] + g - CMAP2EX.StartGlyph[s]);
    }
  }
  cursor = CMAP2EX.Count + 1;
  return 0;
}

void SETCMAPEX(uint16_t g, uint32_t code, uint16_t third) {
  if (code <= 0xFFFF) {
    SETCMAP(g, uint16_t(code), third);
    return;
  }
  clearStoredName(g);
  if (g != 0)
    CMAPEX::SETCMAPEX2(g, code);
  else
    CMAPEX::DELCMAPEX(code);
}

void TRUNCATECMAP(uint16_t limit) { CMAPEX::TRUNCATECMAPEX(limit); }

uint32_t INT_GET_FIRST_CHAR(uint32_t& glyph) {
  bSeg = 1;
  bOff = 0;
  if (CMAP2.Count == 0) {
    glyph = 0;
    return 0;
  }
  glyph = CMAP2.StartGlyph[1];
  return INT_GET_NEXT_CHAR(CMAP2.StartCode[1], glyph);
}

uint32_t INT_GET_NEXT_CHAR(uint32_t code, uint32_t& glyph) {
  if (code > 0xFFFF) return CMAPEX::INT_GET_NEXT_CHAREX(code, glyph);
  const TCMAP2& m = CMAP2;
  if (bSeg >= 1 && bSeg <= m.Count && bOff < uint32_t(m.EndCode[bSeg] - m.StartCode[bSeg])) {
    ++bOff;
  } else {
    ++bSeg;
    bOff = 0;
  }
  if (bSeg > m.Count || bSeg < 1) return CMAPEX::INT_GET_FIRST_CHAREX(glyph);
  glyph = m.StartGlyph[bSeg] + bOff;
  return m.StartCode[bSeg] + bOff;
}

bool CHECKRANGE(uint16_t first, uint16_t last) {
  const TCMAP2& m = CMAP2;
  for (uint32_t s = 1; s <= m.Count; ++s) {
    if (inSeg(m, s, first) || inSeg(m, s, last)) return true;
    if (m.StartCode[s] >= first && m.EndCode[s] <= last) return true;
  }
  return false;
}

bool MAPSUNICODETEXT() {
  return CMAP2EX.Count > 0 || CHECKRANGE(0x0100, 0xEFFF) || CHECKRANGE(0xF100, 0xFFFD);
}

bool CHECKCONTROLS() {
  for (uint16_t code = 1; code <= 31; ++code) {
    const uint16_t gl = GETCMAP(code);
    if (gl >= 4) return true;
    if (code != 8 && code != 9 && code != 13 && code != 29 && gl != 0) return true;
  }
  return false;
}

void CMAPTOCMAP2(const TCMAPDELTA& image) {
  TCMAP2& m = CMAP2W();
  const uint32_t segCount = std::min<uint32_t>(image.segCount(), 65534);
  const int64_t glyphEntries = image.glyphArrayBytes / 2;
  m.StartCode[1] = 0;
  m.EndCode[1] = 0;
  m.StartGlyph[1] = 0;
  m.Plane[1] = 0;
  uint32_t n = 2;
  auto add = [&](uint16_t s, uint16_t e, uint16_t g) {
    if (n > MAXSEGMENTS) return false;  // the table is full: later codes are dropped
    m.StartCode[n] = s;
    m.EndCode[n] = e;
    m.StartGlyph[n] = g;
    m.Plane[n] = 0;
    ++n;
    return true;
  };
  for (uint32_t i = 1; i + 1 <= segCount; ++i) {
    const uint16_t start = image.startCode[i], end = image.endCode[i];
    const uint16_t delta = image.idDelta[i], offset = image.idRangeOffset[i];
    if (end < start) continue;
    if (offset == 0) {
      if (!add(start, end, uint16_t(start + delta))) break;
      continue;
    }
    bool full = false;
    for (uint32_t c = start; c <= end && !full; ++c) {
      const int64_t idx = int64_t(offset / 2) - int64_t(segCount - i + 1) + int64_t(c - start);
      uint16_t gl = (idx >= 0 && idx < glyphEntries) ? image.glyphIdArray[size_t(idx)] : 0;
      if (gl != 0) gl = uint16_t(gl + delta);
      full = !add(uint16_t(c), uint16_t(c), gl);
    }
    if (full) break;
  }
  m.Count = uint16_t(n - 1);
}

uint32_t CMAPDELTALEFTOUT = 0;
uint16_t CMAPDELTAFIRSTLEFTOUT = 0;

namespace {

// One code of the format 4 subtable and its glyph; glyph 0 is a code of the opened font's glyph
// array that showed no glyph, kept in the array where it stood after a mapped code.
struct TCODEENTRY {
  uint16_t code, glyph;
};

// A segment of the image: codes first..last of the entries, through idDelta or the glyph array.
struct TIMAGESEGMENT {
  uint32_t first, last;
  bool array;
};

// The codes of a segment table the format 4 subtable holds, in ascending order.
std::vector<TCODEENTRY> format4Codes(const TCMAP2& map, bool includeControls, uint32_t ng) {
  std::vector<TCODEENTRY> out;
  bool chain = false;  // the last entry came from a one-code segment
  for (uint32_t b = 1; b <= map.Count; ++b) {
    const uint16_t g = map.StartGlyph[b];
    const bool one = map.StartCode[b] == map.EndCode[b];
    if (one && g == 0 && chain && b >= 2 && map.Plane[b] == 0 && !out.empty() &&
        uint32_t(map.StartCode[b]) == uint32_t(out.back().code) + 1) {
      out.push_back({map.StartCode[b], 0});
      continue;
    }
    chain = false;
    uint32_t start = 0;
    if (g >= ng || !CMAPEX::UNICODECODES(map, b, includeControls, start)) continue;
    uint32_t end = map.EndCode[b];
    if (uint32_t(g) + (end - map.StartCode[b]) >= ng) end = map.StartCode[b] + ng - g - 1;
    if (end < start || (!out.empty() && start <= out.back().code)) continue;
    for (uint32_t c = start; c <= end; ++c) out.push_back({uint16_t(c), uint16_t(g + (c - map.StartCode[b]))});
    chain = one;
  }
  return out;
}

// The smallest set of segments for the codes: a run of codes whose glyphs run on costs one
// segment (8 bytes) through idDelta; codes that follow each other without such runs share a
// segment through the glyph array (8 bytes and 2 a code). Codes the map leaves out in between are
// never filled in, so every segment covers mapped codes only.
std::vector<TIMAGESEGMENT> smallestSegments(const std::vector<TCODEENTRY>& e) {
  std::vector<TIMAGESEGMENT> out;
  const size_t n = e.size();
  size_t blockStart = 0;
  while (blockStart < n) {
    // a block of consecutive codes, split into items: runs whose glyphs go up by one, and the
    // codes without a glyph (the glyph array alone holds those)
    size_t blockEnd = blockStart + 1;
    while (blockEnd < n && e[blockEnd].code == e[blockEnd - 1].code + 1) ++blockEnd;
    std::vector<std::pair<size_t, size_t>> items;  // [first, last] entry
    for (size_t i = blockStart; i < blockEnd;) {
      size_t j = i + 1;
      if (e[i].glyph != 0)
        while (j < blockEnd && e[j].glyph != 0 && e[j].glyph == e[j - 1].glyph + 1) ++j;
      items.push_back({i, j - 1});
      i = j;
    }
    // cost[j]: the fewest bytes for items 1..j; an item alone through idDelta, or items i..j
    // through the glyph array (8 + 2 a code)
    const size_t m = items.size();
    std::vector<int64_t> cost(m + 1, 0);
    std::vector<size_t> from(m + 1, 0);  // first item of the segment ending at item j; 0 for idDelta
    int64_t bestLead = INT64_MAX;
    size_t bestFirst = 1;
    for (size_t j = 1; j <= m; ++j) {
      const auto [fi, la] = items[j - 1];
      const int64_t lead = cost[j - 1] - 2 * int64_t(fi);
      if (lead < bestLead) bestLead = lead, bestFirst = j;
      const int64_t arrayCost = 8 + 2 * (int64_t(la) + 1) + bestLead;
      const bool delta = e[fi].glyph != 0;
      if (delta && cost[j - 1] + 8 <= arrayCost) {
        cost[j] = cost[j - 1] + 8;
        from[j] = 0;
      } else {
        cost[j] = arrayCost;
        from[j] = bestFirst;
      }
    }
    std::vector<TIMAGESEGMENT> block;
    for (size_t j = m; j >= 1;) {
      const size_t i = from[j] == 0 ? j : from[j];
      block.push_back({uint32_t(items[i - 1].first), uint32_t(items[j - 1].second), from[j] != 0});
      j = i - 1;
    }
    out.insert(out.end(), block.rbegin(), block.rend());
    blockStart = blockEnd;
  }
  return out;
}

}  // namespace

bool CMAP2TOCMAP(TCMAP2& map, bool includeControls) {
  TCMAPDELTA& d = CMAPDELTA;
  d.clear();
  d.format = 4;
  d.language = 0;
  CMAPDELTALEFTOUT = 0;
  CMAPDELTAFIRSTLEFTOUT = 0;
  // The segments after the code-0 segment are put in order, each code held once; segments that
  // end before they start are dropped from the table.
  CMAPEX::ORDERCMAP(map, map, 2, true);

  const std::vector<TCODEENTRY> codes = format4Codes(map, includeControls, glyphCount());
  const std::vector<TIMAGESEGMENT> segments = smallestSegments(codes);
  uint32_t s = 0, k = 0;
  struct Run {
    uint32_t seg, entry;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < segments.size(); ++i) {
    TIMAGESEGMENT seg = segments[i];
    // The subtable's 16-bit length leaves room for this segment and the terminator, or for the
    // first codes of its glyph array; the codes past those and every later segment's are left out.
    const int64_t room = int64_t(0xFFFF) - (16 + 8 * (s + 2) + 2 * int64_t(k));
    const int64_t entries = seg.array ? int64_t(seg.last - seg.first + 1) : 0;
    if (room < 2 * entries) {
      if (seg.array && room >= 2) seg.last = seg.first + uint32_t(room / 2) - 1;
      const size_t past = seg.array && room >= 2 ? size_t(seg.last) + 1 : size_t(seg.first);
      CMAPDELTAFIRSTLEFTOUT = codes[past].code;
      for (size_t c = past; c < codes.size(); ++c) CMAPDELTALEFTOUT += codes[c].glyph != 0;
      if (past == seg.first) break;
      i = segments.size();  // this segment, cut, is the last
    }
    ++s;
    d.startCode[s] = codes[seg.first].code;
    d.endCode[s] = codes[seg.last].code;
    if (seg.array) {
      runs.push_back({s, k});
      for (uint32_t c = seg.first; c <= seg.last; ++c) d.glyphIdArray[k++] = codes[c].glyph;
      d.idDelta[s] = 0;
    } else {
      d.idDelta[s] = uint16_t(codes[seg.first].glyph - codes[seg.first].code);
      d.idRangeOffset[s] = 0;
    }
  }
  ++s;
  d.startCode[s] = 0xFFFF;
  d.endCode[s] = 0xFFFF;
  d.idDelta[s] = 1;
  d.idRangeOffset[s] = 0;
  const uint32_t segCount = s;
  for (const Run& r : runs) d.idRangeOffset[r.seg] = uint16_t(2 * (segCount - r.seg + 1) + 2 * r.entry);
  uint32_t pow2 = 1;
  while (pow2 * 2 <= segCount) pow2 *= 2;
  d.segCountX2 = uint16_t(2 * segCount);
  d.searchRange = uint16_t(2 * pow2);
  uint16_t sel = 0;
  while ((1u << (sel + 1)) <= pow2) ++sel;
  d.entrySelector = sel;
  d.rangeShift = uint16_t(2 * segCount - 2 * pow2);
  d.glyphArrayBytes = uint16_t(2 * k);
  d.length = uint16_t(16 + 8 * segCount + 2 * k);
  return true;
}

void SYMBOLTOCMAP() {
  auto local = CMAPEX::newCmap();
  uint32_t n = 1;
  for (uint32_t s = 1; s <= CMAP2.Count; ++s) {
    const bool startIn = CMAP2.StartCode[s] >= 0xF000 && CMAP2.StartCode[s] <= 0xF0FF;
    const bool endIn = CMAP2.EndCode[s] >= 0xF000 && CMAP2.EndCode[s] <= 0xF0FF;
    if (!startIn && !endIn) continue;
    ++n;
    local->StartCode[n] = CMAP2.StartCode[s];
    local->EndCode[n] = CMAP2.EndCode[s];
    local->StartGlyph[n] = CMAP2.StartGlyph[s];
  }
  local->Count = uint16_t(n);
  CMAP2TOCMAP(*local, false);
}

void CMAP2TOBENCODE() {
  BYTEENCODESINGLE = true;
  BYTEENCODE.fill(0);
  BYTEENCODE6.fill(0);
  const bool symbol = symbolFont();
  const uint32_t ng = glyphCount();
  for (uint32_t i = 1; i <= 255; ++i) {
    uint16_t cp;
    if (!symbol)
      cp = macByteToUnicode(uint8_t(i));
    else
      cp = uint16_t(i >= 32 ? 0xF000 + i : i);
    const uint16_t gl = GETCMAP(cp);
    zelk::putBE16(&BYTEENCODE6[10 + 2 * i], gl);
    if (gl < 256 && gl < ng)
      BYTEENCODE[6 + i] = uint8_t(gl);
    else
      BYTEENCODESINGLE = false;
  }
  const uint16_t nul = nulGlyph();
  zelk::putBE16(&BYTEENCODE6[10], nul);
  if (nul < 256)
    BYTEENCODE[6] = uint8_t(nul);
  else
    BYTEENCODESINGLE = false;
}

}  // namespace TTHMOD
