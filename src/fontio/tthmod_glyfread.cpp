// loca and glyf reader.
#include "fontio/tthmod_glyfread.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fontio/colourvar_seams.h"
#include "fontio/tthmod_readtables.h"
#include "fontio/tthmod_tabledir.h"
#include "fontio/tthmod_workbytes.h"
#include "model/pascal.h"
#include "model/rawbytes.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_progress.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

namespace {

using NODESUNIT::TCOMP;

enum : uint16_t { MORE_COMPONENTS = 0x0020, WE_HAVE_INSTRUCTIONS = 0x0100 };

// Offset of glyph g's data in glyf (entry g of loca).
uint64_t locaAt(uint32_t g) { return LOCAFORMAT == 1 ? uint64_t(LOCALONG[g]) : uint64_t(LOCASHORT[g]) * 2; }

void reportProgress(uint32_t g) {
  const int64_t p = zelk::pround(double(g + 1) * 100.0 / double(NUMGLYPHS)) + 1;
  if (p - PROG > 2) {
    try {
      PROGRESS(uint8_t(std::min<int64_t>(p, 255)));
    } catch (const std::exception&) {
      // a failing progress display does not stop the read
    }
    PROG = int32_t(p);
  }
}

// Copies n bytes of instructions from the glyph into the open entry; false when they run past it.
bool copyInstructions(zelk::ByteReader& gr, uint16_t n) {
  if (n == 0) return true;
  if (!gr.has(n)) return false;
  UNISTORE::USWRITE(gr.data() + gr.pos(), n);
  gr.skip(n);
  ZELK3H::METRICS.HINTSTATE = 3;
  HASHINT = true;
  return true;
}

}  // namespace

double FDOTTOFLOAT(int16_t v) { return double(v >> 14) + double(v & 0x3FFF) / 16384.0; }

uint32_t LOCAGLYPHCOUNT(zelk::ByteReader& f, uint32_t counted) {
  auto head = TABLEREADER(f, TAG("head"));
  auto loca = TABLEREADER(f, TAG("loca"));
  auto glyf = TABLEREADER(f, TAG("glyf"));
  if (!head || !loca || !glyf || !head->inRange(50, 2) || head->peekU16be(50) > 1) return 0;
  const uint16_t format = head->peekU16be(50);
  const size_t entries = loca->size() / (format == 1 ? 4 : 2);
  if (entries <= size_t(counted) + 1) return 0;
  auto offset = [&](size_t k) -> uint64_t {
    return format == 1 ? loca->peekU32be(k * 4) : uint64_t(loca->peekU16be(k * 2)) * 2;
  };
  uint64_t last = offset(counted);
  if (last > glyf->size()) return 0;
  size_t k = size_t(counted) + 1;
  for (; k < entries && k <= size_t(MAXGLYPHS); ++k) {
    const uint64_t o = offset(k);
    if (o < last || o > glyf->size()) break;
    last = o;
  }
  const uint32_t glyphs = uint32_t(k - 1);
  return glyphs > counted && last > 0 ? glyphs : 0;
}

bool READLOCA(zelk::ByteReader& f) {
  // (the slots beyond the glyph count are empty: the loader clears them before a font is read)
  zelk::zeroFirst(LOCALONG, size_t(NUMGLYPHS) + 1);
  zelk::zeroFirst(LOCASHORT, size_t(NUMGLYPHS) + 1);
  const int32_t i = TABLEINDEX(TAG("loca"));
  if (i == 0) return true;
  auto t = TABLEREADER(f, TAG("loca"));
  const size_t entries = size_t(NUMGLYPHS) + 1;
  const size_t width = LOCAFORMAT == 1 ? 4 : 2;
  if (!t) return false;
  // A table that ends within its last entry, the end of the last glyph, is read with that glyph
  // ending where glyf ends, as renderers read it.
  size_t read = entries;
  if (!t->has(entries * width)) {
    if (NUMGLYPHS == 0 || entries * width - t->size() > width) {
      const size_t offsets = t->size() / width;
      READDAMAGE = {ETRACK, "Its loca table holds the offsets of " +
                                (offsets <= 1 ? std::string("no glyph") : GLYPHCOUNTWORDS(offsets - 1)) +
                                " where its maxp table counts " + GLYPHCOUNTWORDS(NUMGLYPHS) +
                                ": the glyphs past loca's last would have no outlines."};
      return false;
    }
    read = entries - 1;
    SHORTTABLES.push_back({TAG("loca"), uint32_t(entries * width - t->size()), uint16_t(NUMGLYPHS - 1)});
  }
  TABLEPOS = TABLEDIR[i].offset();
  for (size_t g = 0; g < read; ++g) {
    if (LOCAFORMAT == 1) LOCALONG[g] = t->u32be();
    else LOCASHORT[g] = t->u16be();
  }
  if (read < entries) {
    auto glyf = TABLEREADER(f, TAG("glyf"));
    const uint64_t end = glyf ? glyf->size() : 0;
    if (LOCAFORMAT == 1) LOCALONG[read] = uint32_t(std::min<uint64_t>(end, 0xFFFFFFFFu));
    else LOCASHORT[read] = uint16_t(std::min<uint64_t>(end / 2, 0xFFFF));
  }
  return true;
}

namespace {

// Bytes of coordinates one point with the given flag takes: 0, 1 or 2 per axis.
constexpr std::array<uint8_t, 256> COORDBYTES = [] {
  std::array<uint8_t, 256> t{};
  for (uint32_t f = 0; f < 256; ++f)
    t[f] = uint8_t(((f & 0x02) ? 1 : (f & 0x10) ? 0 : 2) + ((f & 0x04) ? 1 : (f & 0x20) ? 0 : 2));
  return t;
}();

#if defined(__SSE2__)
// 0xFF in byte k for each bit k of the index.
constexpr std::array<uint64_t, 256> BYTEMASKS = [] {
  std::array<uint64_t, 256> t{};
  for (uint32_t b = 0; b < 256; ++b)
    for (int k = 0; k < 8; ++k)
      if (b >> k & 1) t[b] |= uint64_t(0xFF) << (8 * k);
  return t;
}();

__m128i byteMask(uint32_t bits) {
  return _mm_set_epi64x(int64_t(BYTEMASKS[bits >> 8 & 0xFF]), int64_t(BYTEMASKS[bits & 0xFF]));
}

// Walks the flags sixteen bytes at a time from p, a flag, while a block holds no more points
// than are left: the points and coordinate bytes of each block are summed at once. Stops at a
// flag before the block that would pass the last point, which the caller walks flag by flag.
void walkFlagBlocks(const uint8_t*& p, const uint8_t* end, uint32_t& left, size_t& coords) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1), two = _mm_set1_epi8(2);
  const __m128i xShort = _mm_set1_epi8(0x02), yShort = _mm_set1_epi8(0x04);
  const __m128i xSame = _mm_set1_epi8(0x10), ySame = _mm_set1_epi8(0x20);
  const __m128i ones16 = _mm_set1_epi16(1);
  // the bytes one axis of a point takes: 1 when short, else 0 when the same, else 2
  const auto axisBytes = [&](__m128i v, __m128i shortBit, __m128i sameBit) {
    const __m128i isShort = _mm_cmpeq_epi8(_mm_and_si128(v, shortBit), shortBit);
    const __m128i isSame = _mm_cmpeq_epi8(_mm_and_si128(v, sameBit), sameBit);
    return _mm_or_si128(_mm_and_si128(isShort, one), _mm_andnot_si128(_mm_or_si128(isShort, isSame), two));
  };
  // 1 when the block's first byte is the repeat count of the flag that ended the block before
  uint32_t carry = 0;
  while (left > 0 && end - p > 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // bit 3 of each byte moved to bit 7 (a 16-bit shift moves no bit across a byte's bit 7)
    const uint32_t repeatBits = uint32_t(_mm_movemask_epi8(_mm_slli_epi16(v, 4)));
    // The repeat counts: the bytes after a flag that repeats. Within a run of bytes with bit 3
    // set, flags and counts take turns from the run's first byte, which is a flag unless it is
    // the count the block starts with; the byte after a run of odd length is the last flag's
    // count. Bit 16 (the sum's carry) is the count of the block's last flag, first in the next
    // block.
    const uint32_t repeats = repeatBits & ~carry;
    const uint32_t follows = repeats << 1 | carry;
    constexpr uint32_t EVEN = 0x5555;
    const uint32_t runs = (repeats & ~EVEN & ~follows) + repeats;
    const uint32_t counts = ((EVEN ^ (runs & 0xFFFF) << 1) & follows & 0xFFFF) | (runs & 0x10000);
    const __m128i isFlag = _mm_andnot_si128(byteMask(counts), _mm_set1_epi8(-1));
    // each flag's repeat count in the flag's byte (0 for a flag that does not repeat)
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i repeatCounts = _mm_and_si128(after, byteMask(counts >> 1));
    // points: one for each flag and its repeat count
    const __m128i pointSums =
        _mm_add_epi64(_mm_sad_epu8(repeatCounts, zero), _mm_sad_epu8(_mm_and_si128(isFlag, one), zero));
    const uint32_t points =
        uint32_t(_mm_cvtsi128_si32(pointSums)) + uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(pointSums, 8)));
    if (points > left) break;
    // coordinate bytes: each flag's bytes times its points (1 + its count)
    const __m128i bytes =
        _mm_and_si128(_mm_add_epi8(axisBytes(v, xShort, xSame), axisBytes(v, yShort, ySame)), isFlag);
    const __m128i perLow =
        _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), _mm_add_epi16(_mm_unpacklo_epi8(repeatCounts, zero), ones16));
    const __m128i perHigh =
        _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), _mm_add_epi16(_mm_unpackhi_epi8(repeatCounts, zero), ones16));
    __m128i sum = _mm_add_epi32(perLow, perHigh);
    sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 8));
    sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 4));
    coords += uint32_t(_mm_cvtsi128_si32(sum));
    left -= points;
    p += 16;
    carry = counts >> 16 & 1;
  }
  p += carry;  // past a count taken with its flag
}
#endif

}  // namespace

TGLYFRESULT READGLYPHDATA(zelk::ByteReader& data, uint32_t points) {
  if (points > uint32_t(NODESUNIT::MAXPOINTS)) return TGLYFRESULT::REFUSED;
  if (!data.ok()) return TGLYFRESULT::MALFORMED;
  const uint8_t* const from = data.data() + data.pos();
  const uint8_t* const end = data.data() + data.size();
  const uint8_t* p = data.pos() <= data.size() ? from : end;
  // Flags, with their repeat counts.
  uint32_t left = points;
  size_t coords = 0;
#if defined(__SSE2__)
  walkFlagBlocks(p, end, left, coords);
#endif
  while (left > 0) {
    // one flag, repeated or not, without a branch on the repeat while a repeat count may follow
    if (end - p >= 2) {
      const uint8_t flag = p[0];
      const uint32_t repeats = (flag >> 3) & 1;
      const uint32_t count = 1 + (p[1] & (0u - repeats));
      if (count > left) return TGLYFRESULT::MALFORMED;  // a repeat beyond the last point
      coords += size_t(COORDBYTES[flag]) * count;
      left -= count;
      p += 1 + repeats;
      continue;
    }
    if (p == end) return TGLYFRESULT::MALFORMED;
    const uint8_t flag = *p++;
    uint32_t count = 1;
    if (flag & 0x08) {
      if (p == end) return TGLYFRESULT::MALFORMED;
      count += *p++;
      if (count > left) return TGLYFRESULT::MALFORMED;  // a repeat beyond the last point
    }
    coords += size_t(COORDBYTES[flag]) * count;
    left -= count;
  }
  if (coords > size_t(end - p)) return TGLYFRESULT::MALFORMED;
  const size_t used = size_t(p - from) + coords;
  data.skip(used);
  if (used > 0) UNISTORE::USWRITE(from, uint32_t(used));
  return TGLYFRESULT::OK;
}

bool READGLYPHS(zelk::ByteReader& f) {
  LOCAFORMAT = IMG16(HEADTABLE.data(), 50);
  auto glyf = TABLEREADER(f, TAG("glyf"));
  if (!glyf || TABLEINDEX(TAG("loca")) == 0) return false;
  // loca must run forwards and stay inside glyf.
  for (uint32_t g = 0; g < NUMGLYPHS; ++g)
    if (locaAt(g + 1) < locaAt(g)) return false;
  const uint64_t glyfEnd = locaAt(NUMGLYPHS);
  if (glyfEnd > glyf->size()) return false;

  // When the work copy left glyf in the file, its bytes come through a window of the file that
  // moves forward with the glyphs (loca runs forwards) and always holds the most that one glyph's
  // reading below can take from where the glyph starts.
  const TTableRecord& table = TABLEDIR[TABLEINDEX(TAG("glyf"))];
  const TUNREAD unread = WORKBYTESUNREAD();
  const bool workCopy = f.data() == WORKBYTES().data() && unread.to > unread.from;
  const bool windowed = workCopy && table.offset() == unread.tableOffset && table.length() == unread.tableLength;
  if (workCopy && !windowed && !FILLWORKBYTES()) return false;  // another glyf than the one left unread
  constexpr uint64_t MOSTREAD =
      10 + std::max<uint64_t>(2 * uint64_t(NODESUNIT::MAXCONTOURS) + 2 + 0xFFFF + 6 * uint64_t(NODESUNIT::MAXPOINTS),
                              16 * uint64_t(MAXGLYFCOMPONENTS) + 2 + MAXCOMPOSITEINSTR);
  constexpr uint64_t WINDOW = 4 * MOSTREAD;
  zelk::RawBytes window(windowed ? size_t(std::min<uint64_t>(WINDOW, glyfEnd)) : 0);
  uint64_t windowAt = 0, windowEnd = 0;  // the window holds glyf's bytes [windowAt, windowEnd)
  // glyf's bytes from `start` to its end, or as far as the window holds them; false when the file
  // no longer gives them
  const auto glyphBytes = [&](uint64_t start, zelk::ByteReader& out) {
    if (!windowed) {
      out = glyf->sub(start, glyfEnd - start);
      return true;
    }
    if (windowEnd < glyfEnd && start + MOSTREAD > windowEnd) {
      // what the window holds from start on moves to its front; the file fills the rest
      const uint64_t kept = start < windowEnd ? windowEnd - start : 0;
      std::memmove(window.data(), window.data() + (start - windowAt), size_t(kept));
      const uint64_t n = std::min<uint64_t>(glyfEnd - start, window.size());
      if (!READWORKFILE(table.offset() + start + kept, window.data() + kept, size_t(n - kept))) return false;
      windowAt = start;
      windowEnd = start + n;
    }
    out = zelk::ByteReader(window.data() + (start - windowAt), size_t(windowEnd - start));
    return true;
  };

  PROG = 0;
  UNISTORE::USCLEAR(THISINSTR);
  auto work = std::make_unique<TGLYPHDATAT>();

  for (uint32_t g = 0; g < NUMGLYPHS; ++g) {
    GLYPHCOUNT = uint16_t(g + 1);
    COLOURVAR().SETGLYPHVAR(uint16_t(g), 0, false);
    TGLYPHDATA& rec = GLYPHDATA[g];
    rec = TGLYPHDATA{};
    reportProgress(g);

    UNISTORE::USSTARTNEW();
    bool refused = false;
    rec.setDecodedMark(-1);
    const uint64_t start = locaAt(g), next = locaAt(g + 1);
    int64_t length = int64_t(next - start);
    int32_t contours = 0;
    // The glyph's header, end points, instructions and components are read up to the end of
    // the glyph data; flags and coordinates only within the glyph's own range (below).
    zelk::ByteReader gr;
    if (!glyphBytes(start, gr)) return false;
    if (start != next) {
      if (!gr.bytes(rec.raw.data(), 10)) return false;
      contours = rec.numberOfContours();
      length -= 10;
    }
    // A simple glyph is kept as its glyf bytes (raw), decoded when it is first opened.
    const uint8_t type = contours > 0 ? ENTRY_RAW : ENTRY_TRUETYPE;
    UNISTORE::USWRITE(&type, 1);
    uint32_t points = 0;

    if (contours > NODESUNIT::MAXCONTOURS) {
      refused = true;  // more contours than an outline holds
    } else if (contours > 0) {
      for (int32_t k = 1; k <= contours; ++k) work->ENDPOINTS[k] = gr.u16be();
      length -= 2 * contours;
      const uint16_t instr = gr.u16be();
      if (!gr.ok()) return false;
      rec.setInstructionLength(instr);
      length -= 2 + int64_t(instr);
      if (!copyInstructions(gr, instr)) return false;
      for (int32_t k = 1; k < contours; ++k)
        if (work->ENDPOINTS[k + 1] < work->ENDPOINTS[k]) return false;  // end points must not decrease
      points = uint32_t(work->ENDPOINTS[contours]) + 1;
      COLOURVAR().SETGLYPHVAR(uint16_t(g), uint16_t(std::min<uint32_t>(points, 0xFFFF)), false);
      if (contours > 1) {  // contours without points disappear
        int32_t k = 1;
        while (k < contours) {
          if (work->ENDPOINTS[k] == work->ENDPOINTS[k + 1]) {
            for (int32_t m = k; m < contours; ++m) work->ENDPOINTS[m] = work->ENDPOINTS[m + 1];
            --contours;
          } else {
            ++k;
          }
        }
      }
      rec.setNumberOfContours(int16_t(contours));
      const uint64_t here = start + gr.pos();
      uint64_t span = length >= 0 ? uint64_t(length) : std::min<uint64_t>(uint64_t(points) * 5, glyfEnd - here);
      zelk::ByteReader data = gr.sub(gr.pos(), std::min<uint64_t>(span, gr.size() - gr.pos()));
      // The end points as kept (without the contours dropped above), then flags and coordinates.
      uint8_t ends[2 * NODESUNIT::MAXCONTOURS];
      for (int32_t k = 1; k <= contours; ++k) zelk::putBE16(ends + 2 * (k - 1), work->ENDPOINTS[k]);
      UNISTORE::USWRITE(ends, uint32_t(2 * contours));
      const TGLYFRESULT res = READGLYPHDATA(data, points);
      if (res == TGLYFRESULT::MALFORMED) return false;
      refused = res == TGLYFRESULT::REFUSED;
    }
    rec.setPoints(uint16_t(std::min<uint32_t>(points, NODESUNIT::MAXPOINTS)));

    if (contours < 0) {
      // Every component is kept in the glyph store, however many there are: the outline record
      // shows at most MAXCOMPONENTS of them, and a composite with more is kept as it came.
      std::vector<TCOMP> comps;
      uint16_t flags = 0;
      bool invalid = false;
      do {
        flags = gr.u16be();
        const uint16_t gi = gr.u16be();
        if (gi >= 0xFFFE) {
          invalid = true;
          contours = 0;
          rec.setNumberOfContours(0);
        } else if (gi >= NUMGLYPHS) {
          return false;  // a component that is not in the font
        }
        TCOMP c;
        c.setFlags(flags);
        c.setGlyph(gi);
        if (flags & NODESUNIT::ARG_1_AND_2_ARE_WORDS) {
          c.setArg1(gr.s16be());
          c.setArg2(gr.s16be());
        } else {
          const uint8_t b1 = gr.u8(), b2 = gr.u8();
          c.setArg1(int8_t(b1));
          c.setArg2(int8_t(b2));
          c.setRawBytes(uint16_t((b1 << 8) | b2));
        }
        c.setM11(0x4000);
        c.setM22(0x4000);
        if (flags & NODESUNIT::WE_HAVE_A_SCALE) {
          const int16_t s = gr.s16be();
          c.setM11(s);
          c.setM22(s);
        } else if (flags & NODESUNIT::WE_HAVE_AN_X_AND_Y_SCALE) {
          c.setM11(gr.s16be());
          c.setM22(gr.s16be());
        } else if (flags & NODESUNIT::WE_HAVE_A_TWO_BY_TWO) {
          // File order xscale, scale01, scale10, yscale; the record keeps the matrix order.
          c.setM11(gr.s16be());
          c.setM21(gr.s16be());
          c.setM12(gr.s16be());
          c.setM22(gr.s16be());
        }
        if (!gr.ok()) return false;
        comps.push_back(c);
      } while ((flags & MORE_COMPONENTS) && comps.size() < MAXGLYFCOMPONENTS);
      if (flags & MORE_COMPONENTS) refused = true;
      const uint16_t count = invalid ? 0 : uint16_t(comps.size());
      if (flags & WE_HAVE_INSTRUCTIONS) {
        const uint16_t instr = gr.u16be();
        if (!gr.ok()) return false;
        rec.setInstructionLength(instr);
        if (instr <= MAXCOMPOSITEINSTR && !invalid) {
          if (!copyInstructions(gr, instr)) return false;
        } else {
          rec.setInstructionLength(0);
          refused = true;
        }
      }
      for (uint32_t j = 0; j < count; ++j) UNISTORE::USWRITE(comps[j].raw.data(), 18);
      rec.setComponents(count);
      COLOURVAR().SETGLYPHVAR(uint16_t(g), count, true);
    }

    if (refused) {
      UNISTORE::USSETTOSTART();
      rec.setComponents(0);
      rec.setNumberOfContours(0);
      rec.setInstructionLength(0);
      rec.setPoints(0);
      rec.setStoreLength(0);
      rec.setDecodedMark(0);
    }
    UNISTORE::USENDNEW();
    // A raw entry's record gives the length of the type 1 entry it decodes to, as if decoded.
    if (contours > 0 && !refused)
      rec.setStoreLength(1u + rec.instructionLength() + 2u * uint32_t(contours) + 9u * points);
    else
      rec.setStoreLength(UNISTORE::USLENGTH());
  }
  return true;
}

}  // namespace TTHMOD
