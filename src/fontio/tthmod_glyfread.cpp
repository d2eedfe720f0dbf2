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
#include "model/cmapex.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compcuts.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_progress.h"
#include "model/tthmod_psnames.h"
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

std::vector<TGLYFDAMAGE> GLYFDAMAGE;

namespace {

// The damaged glyphs that are glyphs of the font now (numbered now) and, with `stillEmpty`, only
// those that are still empty: the first twelve as "Glyph 'name' (n): what" lines, the rest
// counted. Empty when there are none.
std::string damagedGlyphLines(bool stillEmpty, size_t& count) {
  constexpr size_t SHOWN = 12;
  std::string lines;
  count = 0;
  for (const TGLYFDAMAGE& d : GLYFDAMAGE) {
    const int32_t now = GLYPHINDEXNOW(d.glyph);
    if (now < 0 || uint32_t(now) >= NUMGLYPHS) continue;
    const TGLYPHDATA& rec = GLYPHDATA[now];
    if (stillEmpty && (rec.numberOfContours() != 0 || rec.components() != 0)) continue;
    if (++count > SHOWN) continue;
    const uint16_t g = uint16_t(now);
    lines += "Glyph '" + GETPSNAMEEX(g, GETGUCODEEX(g)) + "' (" + std::to_string(g) + "): " + d.what + "\n";
  }
  if (count > SHOWN) lines += "and " + std::to_string(count - SHOWN) + (count - SHOWN == 1 ? " more glyph\n" : " more glyphs\n");
  return lines;
}

std::string glyphsWord(size_t n) { return n == 1 ? "one glyph" : std::to_string(n) + " glyphs"; }

// The composites that use the damaged glyphs of the font now, directly or through other
// composites (they are drawn without them), as a sentence of its own: the first twenty named, the
// rest counted. Empty when none does.
std::string compositeUsersWords(size_t count) {
  std::vector<uint16_t> used;
  for (const TGLYFDAMAGE& d : GLYFDAMAGE)
    if (const int32_t now = GLYPHINDEXNOW(d.glyph); now >= 0 && uint32_t(now) < NUMGLYPHS) used.push_back(uint16_t(now));
  const std::vector<uint16_t> users = COMPOSITESUSING(COMPONENTTABLE(), used);
  if (users.empty()) return {};
  constexpr size_t NAMED = 20;
  std::string list;
  for (size_t k = 0; k < users.size() && k < NAMED; ++k)
    list += (k ? ", '" : "'") + GETPSNAMEEX(users[k], GETGUCODEEX(users[k])) + "' (" + std::to_string(users[k]) + ")";
  if (users.size() > NAMED) list += " and " + std::to_string(users.size() - NAMED) + " more";
  const std::string it = count == 1 ? "it" : "them";
  return users.size() == 1 ? "The composite glyph that uses " + it + " is drawn without " + it + ": glyph " + list + "."
                           : "The composite glyphs that use " + it + " are drawn without " + it + ": glyphs " + list + ".";
}

}  // namespace

std::string GLYFDAMAGENOTICE() {
  size_t count = 0;
  const std::string lines = damagedGlyphLines(false, count);
  if (count == 0) return {};
  const std::string users = compositeUsersWords(count);
  return "The font's TrueType outlines (glyf table) are damaged: the data of " + glyphsWord(count) +
         " cannot be read.\n\n" + lines + "\n" + (count == 1 ? "It is" : "Each is") +
         " kept empty, and saving writes " + (count == 1 ? "it" : "them") + " empty unless drawn again." +
         (users.empty() ? "" : " " + users);
}

std::string GLYFDAMAGESAVENOTICE() {
  size_t count = 0;
  const std::string lines = damagedGlyphLines(true, count);
  if (count == 0) return {};
  return "Saved with " + glyphsWord(count) + " written empty: " + (count == 1 ? "its" : "their") +
         " data could not be read when the font was opened, and " + (count == 1 ? "it has" : "they have") +
         " not been drawn since.\n\n" + lines;
}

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
  // loca must run forwards and stay inside glyf (other programs refuse the whole table too)
  for (uint32_t g = 0; g < NUMGLYPHS; ++g)
    if (locaAt(g + 1) < locaAt(g)) {
      READDAMAGE = {ETRACK, "Its loca table is damaged: the data of glyph " + std::to_string(g) + " would end at byte " +
                                std::to_string(locaAt(g + 1)) + " of the glyf table, before it starts (byte " +
                                std::to_string(locaAt(g)) + ")."};
      return false;
    }
  const uint64_t glyfEnd = locaAt(NUMGLYPHS);
  if (glyfEnd > glyf->size()) {
    READDAMAGE = {ETRACK, "Its loca table is damaged: the glyphs' data would end at byte " + std::to_string(glyfEnd) +
                              " of the glyf table, which is " + std::to_string(glyf->size()) + " bytes long."};
    return false;
  }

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
  GLYFDAMAGE.clear();
  UNISTORE::USCLEAR(THISINSTR);
  auto work = std::make_unique<TGLYPHDATAT>();

  for (uint32_t g = 0; g < NUMGLYPHS; ++g) {
    GLYPHCOUNT = uint16_t(g + 1);
    COLOURVAR().SETGLYPHVAR(uint16_t(g), 0, false);
    TGLYPHDATA& rec = GLYPHDATA[g];
    rec = TGLYPHDATA{};
    reportProgress(g);

    UNISTORE::USSTARTNEW();
    rec.setDecodedMark(-1);
    const uint64_t start = locaAt(g), next = locaAt(g + 1);
    int32_t contours = 0;
    uint32_t points = 0;
    // The glyph's record is the range loca gives it: nothing of it is read past that range, as
    // other programs read it.
    zelk::ByteReader whole;
    if (!glyphBytes(start, whole)) return false;
    zelk::ByteReader gr = whole.sub(0, std::min<uint64_t>(next - start, whole.size()));
    // Why the glyph's record cannot be read, in words for the user; empty while it can.
    std::string damage;
    if (start != next && !gr.bytes(rec.raw.data(), 10))
      damage = "its data (" + std::to_string(next - start) + " bytes) is shorter than a glyph's 10-byte header";
    else if (start != next)
      contours = rec.numberOfContours();
    // A simple glyph is kept as its glyf bytes (raw), decoded when it is first opened.
    const uint8_t type = contours > 0 ? ENTRY_RAW : ENTRY_TRUETYPE;
    UNISTORE::USWRITE(&type, 1);

    if (!damage.empty()) {
      // nothing more of the glyph is read
    } else if (contours < -1) {
      // a composite's count is -1: other programs refuse any other below 0
      damage = "its contour count is " + std::to_string(contours) + " (a composite glyph's is -1)";
    } else if (contours > NODESUNIT::MAXCONTOURS) {
      // more contours than an outline holds
      damage = "it has " + std::to_string(contours) + " contours, more than the " +
               std::to_string(NODESUNIT::MAXCONTOURS) + " a glyph holds here";
    } else if (contours > 0) {
      for (int32_t k = 1; k <= contours; ++k) work->ENDPOINTS[k] = gr.u16be();
      const uint16_t instr = gr.u16be();
      if (!gr.ok()) {
        damage = "its " + std::to_string(contours) + " contour end points run past the end of its data";
      } else {
        rec.setInstructionLength(instr);
        if (!copyInstructions(gr, instr)) damage = "its instructions (" + std::to_string(instr) + " bytes) run past the end of its data";
      }
      for (int32_t k = 1; k < contours && damage.empty(); ++k)
        if (work->ENDPOINTS[k + 1] < work->ENDPOINTS[k])  // end points must not decrease
          damage = "its contour " + std::to_string(k + 1) + " ends at point " + std::to_string(work->ENDPOINTS[k + 1]) +
                   ", before contour " + std::to_string(k) + " ends (point " + std::to_string(work->ENDPOINTS[k]) + ")";
      if (damage.empty()) {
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
        zelk::ByteReader data = gr.sub(gr.pos(), gr.size() - gr.pos());
        // The end points as kept (without the contours dropped above), then flags and coordinates.
        uint8_t ends[2 * NODESUNIT::MAXCONTOURS];
        for (int32_t k = 1; k <= contours; ++k) zelk::putBE16(ends + 2 * (k - 1), work->ENDPOINTS[k]);
        UNISTORE::USWRITE(ends, uint32_t(2 * contours));
        const TGLYFRESULT res = READGLYPHDATA(data, points);
        if (res == TGLYFRESULT::MALFORMED)
          damage = "the flags or coordinates of its " + std::to_string(points) + " points run past the end of its data";
        else if (res == TGLYFRESULT::REFUSED)
          damage = "it has " + std::to_string(points) + " points, more than the " + std::to_string(NODESUNIT::MAXPOINTS) +
                   " a glyph holds here";
      }
    }
    rec.setPoints(uint16_t(std::min<uint32_t>(points, NODESUNIT::MAXPOINTS)));

    if (contours < 0 && damage.empty()) {
      // Every component is kept in the glyph store, however many there are: the outline record
      // shows at most MAXCOMPONENTS of them, and a composite with more is kept as it came.
      std::vector<TCOMP> comps;
      uint16_t flags = 0;
      bool invalid = false;
      std::string invalidWords;
      do {
        flags = gr.u16be();
        const uint16_t gi = gr.u16be();
        if (gi >= 0xFFFE) {
          // no glyph of any font: the composite reads as empty, and is named
          if (!invalid)
            invalidWords = "its component " + std::to_string(comps.size() + 1) + " is glyph " + std::to_string(gi) +
                           ", which no font has";
          invalid = true;
          contours = 0;
          rec.setNumberOfContours(0);
        } else if (gi >= NUMGLYPHS && gr.ok()) {
          damage = "its component " + std::to_string(comps.size() + 1) + " is glyph " + std::to_string(gi) +
                   ", which the font does not have";
          break;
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
        if (!gr.ok()) {
          damage = "its component " + std::to_string(comps.size() + 1) + " runs past the end of its data";
          break;
        }
        comps.push_back(c);
      } while ((flags & MORE_COMPONENTS) && comps.size() < MAXGLYFCOMPONENTS);
      if (!damage.empty()) {
        // nothing of a composite whose components cannot all be read is kept
      } else {
        if (flags & MORE_COMPONENTS)
          damage = "it has more than the " + std::to_string(MAXGLYFCOMPONENTS) + " components a glyph can have";
        const uint16_t count = invalid ? 0 : uint16_t(comps.size());
        if (flags & WE_HAVE_INSTRUCTIONS) {
          const uint16_t instr = gr.u16be();
          rec.setInstructionLength(instr);
          if (!gr.ok()) {
            damage = "its instruction length runs past the end of its data";
          } else if (instr <= MAXCOMPOSITEINSTR && !invalid) {
            if (!copyInstructions(gr, instr)) damage = "its instructions (" + std::to_string(instr) + " bytes) run past the end of its data";
          } else {
            rec.setInstructionLength(0);
            if (!invalid)
              damage = "its instructions are " + std::to_string(instr) + " bytes long, more than the " +
                       std::to_string(MAXCOMPOSITEINSTR) + " a composite glyph keeps here";
          }
        }
        if (invalid && damage.empty()) damage = invalidWords;
        for (uint32_t j = 0; j < count; ++j) UNISTORE::USWRITE(comps[j].raw.data(), 18);
        rec.setComponents(count);
        COLOURVAR().SETGLYPHVAR(uint16_t(g), count, true);
      }
    }

    const bool refused = !damage.empty();
    if (refused) {
      // a glyph whose record cannot be read is kept empty, and named after opening and saving
      GLYFDAMAGE.push_back({uint16_t(g), std::move(damage)});
      COLOURVAR().SETGLYPHVAR(uint16_t(g), 0, false);
      UNISTORE::USSETTOSTART();
      rec.setBox(NODESUNIT::TBOUND{});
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
