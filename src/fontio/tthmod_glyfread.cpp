// loca and glyf reader.
#include "fontio/tthmod_glyfread.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "fontio/colourvar_seams.h"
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

bool READLOCA(zelk::ByteReader& f) {
  // (the slots beyond the glyph count are empty: the loader clears them before a font is read)
  zelk::zeroFirst(LOCALONG, size_t(NUMGLYPHS) + 1);
  zelk::zeroFirst(LOCASHORT, size_t(NUMGLYPHS) + 1);
  const int32_t i = TABLEINDEX(TAG("loca"));
  if (i == 0) return true;
  auto t = TABLEREADER(f, TAG("loca"));
  const size_t entries = size_t(NUMGLYPHS) + 1;
  const size_t width = LOCAFORMAT == 1 ? 4 : 2;
  if (!t || !t->has(entries * width)) return false;
  TABLEPOS = TABLEDIR[i].offset();
  for (size_t g = 0; g < entries; ++g) {
    if (LOCAFORMAT == 1) LOCALONG[g] = t->u32be();
    else LOCASHORT[g] = t->u16be();
  }
  return true;
}

TGLYFRESULT READGLYPHDATA(zelk::ByteReader& data, uint32_t points) {
  if (points > uint32_t(NODESUNIT::MAXPOINTS)) return TGLYFRESULT::REFUSED;
  if (!data.ok()) return TGLYFRESULT::MALFORMED;
  // Bytes of coordinates one point with the given flag takes: 0, 1 or 2 per axis.
  static constexpr auto COORDBYTES = [] {
    std::array<uint8_t, 256> t{};
    for (uint32_t f = 0; f < 256; ++f)
      t[f] = uint8_t(((f & 0x02) ? 1 : (f & 0x10) ? 0 : 2) + ((f & 0x04) ? 1 : (f & 0x20) ? 0 : 2));
    return t;
  }();
  const uint8_t* const from = data.data() + data.pos();
  const uint8_t* const end = data.data() + data.size();
  const uint8_t* p = data.pos() <= data.size() ? from : end;
  // Flags, with their repeat counts.
  uint32_t left = points;
  size_t coords = 0;
  while (left > 0) {
    // eight flags at a time while none of them repeats
    while (left >= 8 && end - p >= 8) {
      uint64_t eight;
      std::memcpy(&eight, p, 8);
      if (eight & 0x0808080808080808ull) break;
      for (int k = 0; k < 8; ++k) coords += COORDBYTES[p[k]];
      p += 8;
      left -= 8;
    }
    if (left == 0) break;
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
