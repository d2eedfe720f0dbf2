// Writes the glyf table from the glyph store: decoded entries are encoded into glyf flags and
// coordinates, raw entries are copied as they were read, composites are written from their
// component records.
#include "fontio/tthmod_glyfwrite.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_sfntwriter.h"
#include "model/hooklist.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compcuts.h"
#include "model/tthmod_flatsize.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_progress.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"
#include "model/zerountouched.h"

namespace TTHMOD {

std::function<bool(uint16_t composite, uint16_t component)> ADVANCESVARYAPART =
    HOOKLIST::AWAITED(ADVANCESVARYAPART, "TTHMOD::ADVANCESVARYAPART");
std::function<bool(uint16_t composite, uint16_t component)> MASTERADVANCESAPART =
    HOOKLIST::AWAITED(MASTERADVANCESAPART, "TTHMOD::MASTERADVANCESAPART");
std::function<int(uint16_t composite, uint16_t lender)> LENDERMASTERS =
    HOOKLIST::AWAITED(LENDERMASTERS, "TTHMOD::LENDERMASTERS");
std::function<void(uint16_t composite, uint16_t lender)> LENDMASTERS =
    HOOKLIST::AWAITED(LENDMASTERS, "TTHMOD::LENDMASTERS");
std::function<void()> LENDMASTERSBACK = HOOKLIST::AWAITED(LENDMASTERSBACK, "TTHMOD::LENDMASTERSBACK");

namespace {

constexpr uint16_t WE_HAVE_INSTRUCTIONS = 0x0100;
// The flags a component is written with as it is stored; instructions are announced anew.
constexpr uint16_t KEPTFLAGS = 0x02FF | NODESUNIT::GIVENCOMPONENTFLAGS;

// The glyf header of the record with numberOfContours = c.
void writeHeader(zelk::ByteWriter& f, const TGLYPHDATA& rec, int16_t c) {
  f.u16be(uint16_t(c));
  f.append(rec.raw.data() + 2, 8);
}

// One coordinate pass: d = v - prev in 16 bits; same, short positive, short negative or word.
void encodeAxis(std::vector<uint8_t>& out, std::vector<uint8_t>& flags, const std::vector<int32_t>& v,
                uint8_t same, uint8_t shortBit) {
  out.resize(2 * v.size());  // the most a coordinate takes
  uint8_t* o = out.data();
  int16_t prev = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const int16_t d = zelk::wrap16(int64_t(v[i]) - prev);
    if (d == 0) {
      flags[i] |= same;
    } else if (d >= 1 && d <= 255) {
      flags[i] |= uint8_t(same | shortBit);
      *o++ = uint8_t(d);
    } else if (d >= -255 && d <= -1) {
      flags[i] |= shortBit;
      *o++ = uint8_t(-d);
    } else {
      *o++ = uint8_t(uint16_t(d) >> 8);
      *o++ = uint8_t(d);
    }
    prev = zelk::wrap16(v[i]);
  }
  out.resize(size_t(o - out.data()));
}

// Work lists of writeSimple, kept from glyph to glyph so that their memory is reused.
struct TSimpleScratch {
  std::vector<uint16_t> ends;
  std::vector<uint8_t> flags, xb, yb;
  std::vector<int32_t> xs, ys;
};

// A simple glyph g of a decoded entry; false when the entry is shorter than its record says, or
// when a point lies past the 16-bit coordinates a glyf table holds (the save then stops, naming
// the glyph). A contour without points has no end point to write: it is left out, and a glyph
// whose contours all are is written empty.
bool writeSimple(zelk::ByteWriter& f, uint16_t g, std::span<const uint8_t> e, const TGLYPHDATA& rec, int16_t c,
                 bool hint) {
  static TSimpleScratch w;
  const uint32_t L = rec.instructionLength();
  zelk::ByteReader r(e.data(), e.size());
  r.skip(1 + L);
  w.ends.clear();
  w.flags.clear();
  uint32_t P = 0;
  for (int k = 0; k < c; ++k) {
    const uint16_t n = r.u16le();
    const size_t at = r.pos();
    if (!r.skip(n)) return false;
    for (uint32_t j = 0; j < n; ++j) w.flags.push_back(uint8_t(e[at + j] & 1));
    P += n;
    if (n > 0) w.ends.push_back(uint16_t(P - 1));
  }
  w.xs.resize(P);
  w.ys.resize(P);
  int32_t lo = 0, hi = 0;
  for (uint32_t i = 0; i < P; ++i) {
    w.xs[i] = r.s32le();
    w.ys[i] = r.s32le();
    lo = std::min({lo, w.xs[i], w.ys[i]});
    hi = std::max({hi, w.xs[i], w.ys[i]});
  }
  if (!r.ok() || P > 0xFFFF) return false;
  if (lo < INT16_MIN || hi > INT16_MAX) {
    SAVESTOP = {ETRACK, GLYPHWORDS(g) + " has a point at " + std::to_string(lo < INT16_MIN ? lo : hi) +
                            " units, past the -32768 to 32767 units a font's coordinates can hold"};
    return false;
  }
  if (P == 0) return true;  // nothing to draw: an empty glyph
  writeHeader(f, rec, int16_t(w.ends.size()));
  for (uint16_t v : w.ends) f.u16be(v);
  if (L > 0 && hint) {
    f.u16be(uint16_t(L));
    f.append(e.data() + 1, L);
  } else {
    f.u16be(0);
  }
  encodeAxis(w.xb, w.flags, w.xs, 0x10, 0x02);
  encodeAxis(w.yb, w.flags, w.ys, 0x20, 0x04);
  f.append(w.flags);
  f.append(w.xb);
  f.append(w.yb);
  return true;
}

// A raw entry: end points, flags and coordinates as the source font had them.
bool writeRaw(zelk::ByteWriter& f, std::span<const uint8_t> e, const TGLYPHDATA& rec, int16_t c, bool hint) {
  const uint32_t L = rec.instructionLength();
  const size_t head = 1 + size_t(L) + 2 * size_t(c);
  if (head > e.size()) return false;
  writeHeader(f, rec, c);
  f.append(e.data() + 1 + L, 2 * size_t(c));
  if (L > 0 && hint) {
    f.u16be(uint16_t(L));
    f.append(e.data() + 1, L);
  } else {
    f.u16be(0);
  }
  f.append(e.data() + head, e.size() - head);
  return true;
}

// True when an argument written as a byte gives back v: signed offsets -128..127, point numbers
// also 128..255.
bool fitsByte(int16_t v, bool xy) { return xy ? (v >= -128 && v <= 127) : (v >= -128 && v <= 255); }

// A composite without the components in cut (their numbers, ascending): those leave the glyph
// as if it never had them; a composite left without any is written as an empty glyph.
bool writeComposite(zelk::ByteWriter& f, uint16_t g, std::span<const uint8_t> e, const TGLYPHDATA& rec, bool hint,
                    std::span<const TCOMPONENTCUT> cut) {
  const uint32_t L = rec.instructionLength();
  const uint32_t stored = rec.components();
  if (size_t(1) + L + size_t(stored) * 18 > e.size()) return false;
  static std::vector<uint32_t> kept;  // reused from composite to composite
  kept.clear();
  for (uint32_t k = 1, c = 0; k <= stored; ++k) {
    while (c < cut.size() && cut[c].component < k) ++c;
    if (c < cut.size() && cut[c].component == k) continue;
    kept.push_back(k);
  }
  const uint32_t count = uint32_t(kept.size());
  if (count == 0) return true;
  writeHeader(f, rec, -1);
  bool instructions = false;
  for (uint32_t k = 1; k <= count; ++k) {
    NODESUNIT::TCOMP comp;
    std::copy_n(e.data() + 1 + L + 18 * (kept[k - 1] - 1), 18, comp.raw.begin());
    uint16_t flags = comp.flags() & KEPTFLAGS;
    if ((flags & NODESUNIT::USE_MY_METRICS) &&
        ((ADVANCESVARYAPART && ADVANCESVARYAPART(g, comp.glyph())) ||
         std::binary_search(LASTLENDERSLEFT.begin(), LASTLENDERSLEFT.end(), g)))
      flags &= uint16_t(~NODESUNIT::USE_MY_METRICS);
    // Every component but the last announces another one.
    if (k < count) flags |= NODESUNIT::MORE_COMPONENTS;
    else flags &= uint16_t(~NODESUNIT::MORE_COMPONENTS);
    if (k == count && L > 0 && hint) {
      flags |= WE_HAVE_INSTRUCTIONS;
      instructions = true;
    }
    // Offsets that no longer fit a byte take the word form whatever flag they came with.
    const bool xy = (flags & NODESUNIT::ARGS_ARE_XY_VALUES) != 0;
    if (!(flags & NODESUNIT::ARG_1_AND_2_ARE_WORDS) && (!fitsByte(comp.arg1(), xy) || !fitsByte(comp.arg2(), xy)))
      flags |= NODESUNIT::ARG_1_AND_2_ARE_WORDS;
    f.u16be(flags);
    f.u16be(comp.glyph());
    if (flags & NODESUNIT::ARG_1_AND_2_ARE_WORDS) {
      f.u16be(uint16_t(comp.arg1()));
      f.u16be(uint16_t(comp.arg2()));
    } else {
      f.u8(uint8_t(comp.arg1()));
      f.u8(uint8_t(comp.arg2()));
    }
    if (flags & NODESUNIT::WE_HAVE_A_SCALE) {
      f.u16be(uint16_t(comp.m11()));
    } else if (flags & NODESUNIT::WE_HAVE_AN_X_AND_Y_SCALE) {
      f.u16be(uint16_t(comp.m11()));
      f.u16be(uint16_t(comp.m22()));
    } else if (flags & NODESUNIT::WE_HAVE_A_TWO_BY_TWO) {
      f.u16be(uint16_t(comp.m11()));
      f.u16be(uint16_t(comp.m21()));
      f.u16be(uint16_t(comp.m12()));
      f.u16be(uint16_t(comp.m22()));
    }
  }
  if (count > 0 && instructions) {
    f.u16be(uint16_t(L));
    f.append(e.data() + 1, L);
  }
  return true;
}

}  // namespace

std::vector<TCOMPONENTCUT> LASTCOMPONENTCUTS;
std::vector<uint16_t> LASTLENDERSLEFT;
std::vector<uint16_t> LASTLENDERSLACKING;

namespace {
// At most 20 glyphs by number, then how many more.
std::string glyphNumbers(const std::vector<uint16_t>& list) {
  std::string s;
  for (size_t i = 0; i < list.size() && i < 20; ++i) s += (i ? ", " : "") + std::to_string(list[i]);
  if (list.size() > 20) s += " and " + std::to_string(list.size() - 20) + " more";
  return s;
}
}  // namespace

std::string LENDERSLEFTNOTICE() {
  std::vector<uint16_t> varying, lacking;
  for (const uint16_t g : LASTLENDERSLEFT)
    (std::binary_search(LASTLENDERSLACKING.begin(), LASTLENDERSLACKING.end(), g) ? lacking : varying).push_back(g);
  const auto notice = [](const std::string& reason, const std::vector<uint16_t>& list) -> std::string {
    if (list.empty()) return "";
    return "These composite glyphs took their metrics from a component whose advance or origin changed, "
           "by default or at a master, while " +
           reason + ": they keep their own metrics and no longer take them from the component: glyphs " +
           glyphNumbers(list) + "\r\n";
  };
  return notice("their advance varies otherwise across the font's masters", varying) +
         notice("they lack a master at a location where the component's masters move its advance or origin",
                lacking);
}

std::string COMPONENTCUTSNOTICE() {
  std::vector<uint16_t> loops, outside;
  for (const TCOMPONENTCUT& c : LASTCOMPONENTCUTS) {
    std::vector<uint16_t>& list = c.loop ? loops : outside;
    if (list.empty() || list.back() != c.glyph) list.push_back(c.glyph);
  }
  std::string s;
  if (!loops.empty())
    s += "These composite glyphs contained themselves through their components; the component that closed "
         "the loop was left out of the saved font: glyphs " +
         glyphNumbers(loops) + "\r\n";
  if (!outside.empty())
    s += "These composite glyphs named components beyond the last glyph of the font; those components "
         "were left out of the saved font: glyphs " +
         glyphNumbers(outside) + "\r\n";
  return s;
}

uint32_t WRITEGLYPHS(zelk::ByteWriter& f, const TGLYFSINK& sink) {
  ETRACK = 2000;
  zelk::zeroFillUntouched(LOCALONG);
  zelk::zeroFillUntouched(LOCASHORT);
  const int32_t i = WRITEINDEX(TAG("glyf"));
  if (i == 0) return 0;
  const size_t start = f.size();
  TABLEPOS = uint32_t(start);
  TABLEDIR[i].setOffset(TABLEPOS);
  LOCAFORMAT = 1;
  PROG = 0;
  const bool hint = ZELK3H::METRICS.HINTSTATE == 3;
  const uint32_t N = NUMGLYPHS;
  // the bytes handed to the sink, which f no longer holds
  size_t handed = 0;
  const auto handOn = [&] {
    const size_t n = f.size() - start;
    if (n > 0 && !sink(f.buffer().data() + start, n)) return false;
    handed += n;
    f.buffer().resize(start);
    return true;
  };
  std::string scratch;
  // components naming glyphs the font does not have, and those closing a loop, stay out
  LASTCOMPONENTCUTS = COMPONENTCUTSNOW();
  const std::vector<TCOMPONENTCUT>& cuts = LASTCOMPONENTCUTS;
  size_t nextCut = 0;
  for (uint32_t g = 0; g < N; ++g) {
    ETRACK = int32_t(2000 + g + 1);
    PROGRESSSTEP(g + 1, N);
    if (sink && f.size() - start >= GLYFRUN && !handOn()) return 0;
    LOCALONG[g] = uint32_t(handed + f.size() - start);
    const TGLYPHDATA& rec = GLYPHDATA[g];
    int16_t c = rec.numberOfContours();
    if (rec.components() != 0) c = -1;
    if (c == 0) continue;
    // the entry's bytes where the store holds them, copied only when they are not in memory in one piece
    UNISTORE::USSELECT(uint16_t(g + 1));
    const std::string_view bytes = UNISTORE::STORE().entryView(uint16_t(g + 1), scratch);
    const std::span<const uint8_t> entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (entry.empty()) return 0;
    const uint8_t type = entry[0];
    bool ok = false;
    while (nextCut < cuts.size() && cuts[nextCut].glyph < g) ++nextCut;
    size_t cutEnd = nextCut;
    while (cutEnd < cuts.size() && cuts[cutEnd].glyph == g) ++cutEnd;
    const std::span<const TCOMPONENTCUT> cut(cuts.data() + nextCut, cutEnd - nextCut);
    if (c < 0)
      ok = (type == ENTRY_TRUETYPE || type == ENTRY_RAW) && writeComposite(f, uint16_t(g), entry, rec, hint, cut);
    else if (type == ENTRY_TRUETYPE) ok = writeSimple(f, uint16_t(g), entry, rec, c, hint);
    else if (type == ENTRY_RAW) ok = writeRaw(f, entry, rec, c, hint);
    if (!ok) return 0;  // a cubic entry or one that does not hold what its record says
    f.pad(4);
  }
  size_t length = handed + f.size() - start;
  LOCALONG[N] = uint32_t(length);
  // no glyph has data: one zero byte, behind the end every loca offset points at
  if (length == 0) {
    f.u8(0);
    length = 1;
  }
  if (sink && !handOn()) return 0;
  return uint32_t(length);
}

}  // namespace TTHMOD
