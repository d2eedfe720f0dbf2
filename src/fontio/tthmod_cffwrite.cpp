// Writing the 'CFF ' table: Top DICT, strings and charset, one charstring per glyph with its
// hints, and the Private DICT with the alignment zones and stem widths.
#include "fontio/tthmod_cffwrite.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include "fontio/cff.h"
#include "fontio/cff_stdstrings.h"
#include "fontio/tthmod_savenames.h"
#include "fontio/tthmod_savereport.h"
#include "model/ohint.h"
#include "fontio/tthmod_tabledir.h"
#include "model/cmapex.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_edit.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compcuts.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_flatsize.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_progress.h"
#include "model/unistore.h"
#include "model/zelk3h_refdata.h"
#include "model/zelk3h_stdtables.h"

namespace TTHMOD {

namespace {

enum : uint8_t { PEND_NONE = 0, PEND_CURVE = 1, PEND_LINE = 2 };

// The charstring operators written, by their codes (WRITEPSOP looks a name up in a list); flex
// is the escape byte and 35.
enum : uint8_t {
  OP_HSTEM = 1, OP_VSTEM = 3, OP_RLINETO = 5, OP_RRCURVETO = 8, OP_ESCAPE = 12, OP_ENDCHAR = 14,
  OP_HSTEMHM = 18, OP_HINTMASK = 19, OP_CNTRMASK = 20, OP_RMOVETO = 21, OP_VSTEMHM = 23, OP_FLEX = 35
};
void writeOp(TCHARSTRING& f, uint32_t& count, uint8_t op) {
  f.u8(op);
  ++count;
}

// A name-table string as CFF string bytes (characters above 255 become "?").
std::string cffString(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 256 ? static_cast<char>(c) : '?';
  return out;
}

// Shortest decimal text that reads back as the same value.
template <typename T>
std::string realText(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

void value16(zelk::ByteWriter& f, uint32_t& count, int64_t v) {
  uint8_t b[5];  // room for any operand; a 16-bit one takes at most 3
  const uint8_t n = OPERAND16(b, zelk::wrap16(v));
  f.append(b, n);
  count += n;
}

void value16(TCHARSTRING& f, uint32_t& count, int64_t v) {
  const uint8_t n = OPERAND16(f.room(5), zelk::wrap16(v));  // room for any operand
  f.advance(n);
  count += n;
}

// The box of what a charstring of an outline draws through (nodes and the controls, which are
// offsets from their node), in 64 bits: a glyph data file may give points at the far ends of the
// 32-bit range.
NODESUNIT::TWIDEBOX wideBox(const NODESUNIT::TNODES& r) {
  NODESUNIT::TWIDEBOX b;
  for (int c = 1; c <= r.NumContours; ++c) {
    const int s0 = r.ContourStart[c], n = r.ContourCount[c];
    if (n < 1 || s0 < 1 || s0 + n - 1 > NODESUNIT::MAXPOINTS) continue;  // (not written)
    for (int i = s0; i < s0 + n; ++i) {
      const NODESUNIT::TPOINT& p = r.Points[i];
      b.add(p.x, p.y);
      b.add(int64_t(p.x) + r.Control1[i].x, int64_t(p.y) + r.Control1[i].y);
      b.add(int64_t(p.x) + r.Control2[i].x, int64_t(p.y) + r.Control2[i].y);
    }
  }
  return b;
}

// The operands of one operator (at most six), encoded straight into the charstring's buffer and
// kept by write.
struct Operands {
  explicit Operands(TCHARSTRING& f) : out(f.room(6 * 3 + 2)) {}  // room for the encoder to write 5
  uint8_t* out;
  uint8_t n = 0;
  void add(int64_t v) { n = static_cast<uint8_t>(n + OPERAND16(out + n, zelk::wrap16(v))); }
  void write(TCHARSTRING& f, uint32_t& count) {
    f.advance(n);
    count += n;
  }
};

// Mask m of OHINT written as the n bytes a mask needs for the stems written.
void writeMask(TCHARSTRING& f, uint32_t& count, uint16_t m, uint32_t n) {
  const uint32_t bpm = OHINT::OHINTHEAD.MASKBYTES;
  uint8_t* out = f.room(n);
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t at = (static_cast<uint32_t>(m) - 1) * bpm + 1 + k;
    const bool held = m >= 1 && m <= OHINT::OHINTHEAD.MASKS && k < bpm && at <= OHINT::MAXMASKBYTES;
    out[k] = held ? OHINT::OMASKDATA[at] : 0;
  }
  f.advance(n);
  count += n;
}

// A charstring holds at most 96 stems; a glyph with more is written without hints.
constexpr uint32_t MAXCHARSTRINGSTEMS = 96;
// Stems per stem operator: the argument stack holds 48 values, one of them the width that comes
// before the first operator.
constexpr uint16_t STEMSPEROPERATOR = 23;
bool gGlyphHints = true;  // false while a glyph with too many stems is written

bool hintsWritten() { return ZELK3H::METRICS.HINTSTATE == 3 && gGlyphHints; }

// Position of the current point while a charstring is written.
int32_t gCurX = 0, gCurY = 0;
uint32_t gPendingOperands = 0;

void writeCurve(TCHARSTRING& f, uint32_t& count, const NODESUNIT::TNODES& r, int prev, int s) {
  const int64_t ax = int64_t(r.Points[prev].x) + r.Control2[prev].x, ay = int64_t(r.Points[prev].y) + r.Control2[prev].y;
  const int64_t bx = int64_t(r.Points[s].x) + r.Control1[s].x, by = int64_t(r.Points[s].y) + r.Control1[s].y;
  Operands o(f);
  o.add(ax - gCurX);
  o.add(ay - gCurY);
  o.add(bx - ax);
  o.add(by - ay);
  o.add(r.Points[s].x - bx);
  o.add(r.Points[s].y - by);
  o.write(f, count);
  gCurX = r.Points[s].x;
  gCurY = r.Points[s].y;
  gPendingOperands += 6;
}

// True when glyph g (0-based) is stored as a cubic entry, the only kind that holds hints.
bool cubicEntry(uint32_t g) {
  UNISTORE::USSELECT(static_cast<uint16_t>(g + 1));
  uint8_t type = 0;
  return UNISTORE::USLENGTH() > 0 && UNISTORE::USREAD(&type, 1) && type == ENTRY_CUBIC;
}

}  // namespace

uint32_t MAKECCD() {
  using ZELK3H::METRICS;
  CFF::CLEARCCD();
  CFF::TCCD& c = CFF::CCD;
  c.FontName = cffString(ZELK3H::NTABLE.name(1, 6));
  if (c.FontName.size() > 127) c.FontName.resize(127);
  c.FullName = cffString(ZELK3H::NTABLE.name(1, 4));
  c.FamilyName = cffString(ZELK3H::NTABLE.name(1, 1));
  c.Weight = "Normal";
  c.CharstringType = 2;
  c.ItalicAngle = METRICS.italicAngle;  // 16.16; written in degrees
  c.UnderlinePosition = GSCALE(METRICS.underlinePosition);
  c.UnderlineThickness = GSCALE(METRICS.underlineThickness);
  // The head bounding box, in the units of the outlines written.
  c.FontBBox = {GSCALE(IMGS16(HEADTABLE.data(), 36)), GSCALE(IMGS16(HEADTABLE.data(), 38)),
                GSCALE(IMGS16(HEADTABLE.data(), 40)), GSCALE(IMGS16(HEADTABLE.data(), 42))};
  c.IsFixedPitch = METRICS.FIXEDPITCH != 0 ? 1 : 0;
  static const char* const kWeights[] = {"Thin", "Extra-light", "Light", "Normal", "Medium",
                                         "Semi-bold", "Bold", "Extra-Bold", "Black"};
  const int w = METRICS.usWeightClass / 100;
  if (w >= 1 && w <= 9) c.Weight = kWeights[w - 1];
  const int32_t rev = METRICS.fontRevision;
  const double version = static_cast<double>(rev >> 16) + static_cast<double>(zelk::pround((rev & 0xFFFF) / 65.536)) / 1000.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", version);
  c.Version = buf;
  c.StringBytes += static_cast<int32_t>(c.FontName.size() + c.FullName.size() + c.FamilyName.size() + c.Weight.size());
  return 0;
}

uint32_t WRITECCFPOST(uint16_t first, TPOSTNAMES& names, TPSARRAY& sids) {
  using ZELK3H::SCRIPTS;
  names.assign(1, std::string());
  names.reserve(size_t(NUMGLYPHS) + 1);  // a custom name for each glyph at most
  sids.assign(NUMGLYPHS, 0);
  uint32_t n = 0;
  int32_t block = 1;
  auto addCustom = [&](uint16_t g, std::string name) {
    if (first + n > 65535) return;  // string ids run out
    sids[g] = static_cast<uint16_t>(first + n);
    ++n;
    names.push_back(std::move(name));
  };
  std::vector<bool> named(NUMGLYPHS, false);
  if (NUMGLYPHS > 0) named[0] = true;  // .notdef, outside the charset
  // A name of the glyph's own: a standard string through its id.
  auto addName = [&](uint16_t g, std::string name) {
    named[g] = true;
    const int32_t sid = CFF::STANDARDSID(name);
    if (sid > 0) sids[g] = static_cast<uint16_t>(sid);
    else addCustom(g, std::move(name));
  };
  TNameSet used(NUMGLYPHS);
  {
    std::vector<std::string> own = OWNGLYPHNAMES(NUMGLYPHS, used);
    for (uint32_t g = 1; g < NUMGLYPHS; ++g)
      if (!own[g].empty()) addName(static_cast<uint16_t>(g), std::move(own[g]));
  }

  // Glyphs without a name: the standard string of a code they show, the name of the code's
  // Unicode block or "uni" and the code, whichever no glyph has yet. A block's names are loaded
  // only when a glyph without a name shows one of its codes (a font whose glyphs all have names
  // loads none).
  const CMAPEX::TCMAP2& map = CMAPEX::CMAP2;
  const int segments = std::min<int>(map.Count, CMAPEX::MAXSEGMENTS);
  int32_t loaded = 0;  // the block whose names RANGEBUFFER holds, 0 for none
  for (int s = 2; s <= segments; ++s) {
    for (uint32_t c = map.StartCode[s]; c <= map.EndCode[s]; ++c) {
      // The Unicode block that holds c.
      while (block < SCRIPTS.NUMSCRIPTS && block < ZELK3H::MAXSCRIPTS && SCRIPTS.SCRIPT[block].LAST < c) ++block;
      const ZELK3H::Tscript& sc = SCRIPTS.SCRIPT[block];
      if (c < sc.FIRST || c > sc.LAST) continue;
      const uint32_t g = map.StartGlyph[s] + (c - map.StartCode[s]);
      if (g >= NUMGLYPHS || named[g]) continue;
      if (loaded != block) {
        try {
          ZELK3H::GETSCRIPT(block);
          loaded = block;
        } catch (...) {
          loaded = 0;
          continue;
        }
      }
      // Standard string ids.
      uint16_t sid = 0;
      if (c >= 32 && c <= 126) sid = c == 39 ? 104 : c == 96 ? 124 : static_cast<uint16_t>(c - 31);
      else if (c >= 161 && c <= 402) sid = ZELK3H::CHECKADOBE(static_cast<uint16_t>(c), 1, 105);
      else if (c >= 710 && c <= 733) sid = ZELK3H::CHECKADOBE(static_cast<uint16_t>(c), 106, 113);
      else if (c >= 8210 && c <= 8722) sid = ZELK3H::CHECKADOBE(static_cast<uint16_t>(c), 114, 161);
      else if (c >= 64256 && c <= 64260) sid = ZELK3H::CHECKADOBE(static_cast<uint16_t>(c), 162, 166);
      const std::string standard = sid != 0 ? CFF::STANDARDSTRING(sid) : "";
      std::string blockName;
      const uint32_t k = c - sc.FIRST + 1;
      if (k <= static_cast<uint32_t>(ZELK3H::MAXRANGEBUFFER)) blockName = ZELK3H::RANGEBUFFER[k];
      char buf[8];
      std::snprintf(buf, sizeof buf, "uni%04X", c);
      addName(static_cast<uint16_t>(g), used.claimFirstFree({standard, blockName, buf}, g));
    }
  }
  for (uint32_t g = 1; g < NUMGLYPHS; ++g)
    if (!named[g]) addName(static_cast<uint16_t>(g), used.claim("glyph" + std::to_string(g), g));
  for (size_t k = 1; k < names.size(); ++k) CFF::CCD.StringBytes += static_cast<int32_t>(names[k].size());
  return n;
}

uint32_t CFFSTRINGCOUNT() {
  TPOSTNAMES names;
  TPSARRAY sids;
  const int32_t bytes = CFF::CCD.StringBytes;  // only WRITECFF counts the names it writes
  const uint32_t n = WRITECCFPOST(395, names, sids);
  CFF::CCD.StringBytes = bytes;
  return n + 4;
}

std::string CFFNAMESREFUSAL() {
  // every glyph but .notdef has at most one string of its own
  if (NUMGLYPHS + 3u <= CFFMAXSTRINGS) return {};
  const uint32_t strings = CFFSTRINGCOUNT();
  if (strings <= CFFMAXSTRINGS) return {};
  return "This font has too many glyph names for CFF outlines: they need " + std::to_string(strings) +
         " strings where an .otf font holds at most " + std::to_string(CFFMAXSTRINGS) +
         ".\n Save it as a .ttf font.";
}

uint32_t WRITESTEMS(TCHARSTRING& f, uint32_t& count, uint16_t first, uint16_t last) {
  const uint32_t before = count;
  for (uint32_t i = first; i <= last && i <= static_cast<uint32_t>(OHINT::MAXSTEMS); ++i) {
    const OHINT::TOSTEM& s = OHINT::OSTEMS[i];
    if (i == first) {
      value16(f, count, s.EDGE);
    } else {
      const OHINT::TOSTEM& p = OHINT::OSTEMS[i - 1];
      value16(f, count, int64_t(s.EDGE) - (int64_t(p.EDGE) + p.WIDTH));
    }
    value16(f, count, s.WIDTH);
  }
  return count - before;
}

void WRITECEND(TCHARSTRING& f, uint32_t& count, uint8_t& pending) {
  if (pending == PEND_CURVE) writeOp(f, count, OP_RRCURVETO);
  if (pending == PEND_LINE) writeOp(f, count, OP_RLINETO);
  gPendingOperands = 0;
  pending = PEND_NONE;
}

namespace {

// Writes the masks of every hint record of the glyph placed at point `point` of contour `contour`,
// in the order the records were read (several masks may stand between two segments, or before a
// moveto: counter masks and a hint mask, or hint masks in a row); returns the depth of a flex
// placed there, else 0.
uint16_t writePlace(TCHARSTRING& f, uint32_t& count, uint16_t contour, uint16_t point, uint8_t& pending) {
  const uint32_t maskBytes = (static_cast<uint32_t>(OHINT::OHINTHEAD.HSTEMS) + OHINT::OHINTHEAD.VSTEMS + 7) / 8;
  const int records = std::min<int>(OHINT::OHINTHEAD.RECORDS, OHINT::MAXHINTS);
  uint16_t depth = 0;
  for (int i = 1; i <= records; ++i) {
    const OHINT::TOHINT& r = OHINT::OHINTS[i];
    if (r.CONTOUR != contour || r.POINT != point) continue;
    const uint16_t k = r.KIND;
    if ((k & 5) == 5) {
      WRITECEND(f, count, pending);
      writeOp(f, count, OP_HINTMASK);
      writeMask(f, count, k == 5 ? r.VALUE : r.HINTMASK, maskBytes);
    }
    if ((k & 9) == 9) {
      WRITECEND(f, count, pending);
      writeOp(f, count, OP_CNTRMASK);
      writeMask(f, count, k == 9 ? r.VALUE : r.CNTRMASK, maskBytes);
    }
    if (k >= 1 && k <= 4) {
      WRITECEND(f, count, pending);
      depth = r.VALUE;
    }
  }
  return depth;
}

}  // namespace

uint16_t CHECKMASK(TCHARSTRING& f, uint32_t& count, uint16_t point, uint8_t& pending, NODESUNIT::TNODES& nodes) {
  if (point < 1 || point > NODESUNIT::MAXPOINTS) return 0;
  const uint16_t h = nodes.PointHint[point];
  if (h == 0 || h > OHINT::MAXHINTS || !hintsWritten()) return 0;
  // the point's record, or the one its records were merged into, names the place
  const OHINT::TOHINT& r = OHINT::OHINTS[h];
  return writePlace(f, count, r.CONTOUR, r.POINT, pending);
}

void WRITEDELTA(zelk::ByteWriter& f, const ZELK3H::TDELTA& d, uint32_t& count) {
  const int n = std::min<int>(d.COUNT, ZELK3H::MAXDELTA);
  for (int k = 1; k <= n; ++k) {
    const int64_t v = k == 1 ? d.VALUE[1] : int64_t(d.VALUE[k]) - d.VALUE[k - 1];
    CFF::WRITEVALUE(f, count, static_cast<int32_t>(static_cast<uint32_t>(v)));
  }
}

uint32_t WRITEPSGLYPH(zelk::ByteWriter& file, uint32_t& count, NODESUNIT::TNODES& nodes) {
  static TCHARSTRING f;
  f.clear();
  const uint32_t before = count;
  uint8_t pending = PEND_NONE;
  gPendingOperands = 0;
  const uint16_t h = OHINT::OHINTHEAD.HSTEMS, v = OHINT::OHINTHEAD.VSTEMS;
  const bool masks = OHINT::OHINTHEAD.MASKS > 0;
  gGlyphHints = uint32_t(h) + v <= MAXCHARSTRINGSTEMS;
  // Long stem lists take several operators, each starting again from 0 (as renderers read them).
  auto stemGroups = [&](uint16_t first, uint16_t last, uint8_t op, bool impliedLast) {
    for (uint16_t a = first; a <= last; a = static_cast<uint16_t>(a + STEMSPEROPERATOR)) {
      const uint16_t b = static_cast<uint16_t>(std::min<uint32_t>(last, a + STEMSPEROPERATOR - 1u));
      WRITESTEMS(f, count, a, b);
      if (b < last || !impliedLast) writeOp(f, count, op);
    }
  };
  if (h > 0 && hintsWritten()) stemGroups(1, h, masks ? OP_HSTEMHM : OP_HSTEM, false);
  if (v > 0 && hintsWritten()) {
    bool maskFirst = false;
    if (masks && nodes.NumContours > 0) {
      const uint16_t r = nodes.PointHint[nodes.ContourStart[1]];
      if (r >= 1 && r <= OHINT::MAXHINTS) {
        const uint16_t k = OHINT::OHINTS[r].KIND;
        maskFirst = (k & 5) == 5 || (k & 9) == 9;
      }
    }
    // A hint mask right behind the vertical stems implies their operator.
    stemGroups(static_cast<uint16_t>(h + 1), static_cast<uint16_t>(h + v), masks ? OP_VSTEMHM : OP_VSTEM, maskFirst);
  }
  gCurX = gCurY = 0;
  // CHECKMASK writes nothing at a point without a hint record, nor when the hints are not written
  const bool hinted = hintsWritten();
  auto hintAt = [&](int s) { return hinted && nodes.PointHint[s] != 0; };
  for (int c = 1; c <= nodes.NumContours; ++c) {
    if (ZELK3H::METRICS.CFFREVERSE != 0) NODESUNIT::REVERSECONTOURB(nodes, c);
    const int s0 = nodes.ContourStart[c];
    const int n = nodes.ContourCount[c];
    if (n < 1 || s0 < 1 || s0 + n - 1 > NODESUNIT::MAXPOINTS) continue;
    CHECKMASK(f, count, static_cast<uint16_t>(s0), pending, nodes);
    value16(f, count, int64_t(nodes.Points[s0].x) - gCurX);
    value16(f, count, int64_t(nodes.Points[s0].y) - gCurY);
    writeOp(f, count, OP_RMOVETO);
    gCurX = nodes.Points[s0].x;
    gCurY = nodes.Points[s0].y;
    for (int j = 2; j <= n; ++j) {
      const int s = s0 + j - 1;
      const NODESUNIT::TPOINT c1 = nodes.Control1[s], c2 = nodes.Control2[s - 1];
      const bool curve = c1.x || c1.y || c2.x || c2.y;
      const uint16_t depth = hintAt(s) ? CHECKMASK(f, count, static_cast<uint16_t>(s), pending, nodes) : 0;
      if (depth != 0 && j < n) {
        // a flex: its two curves, written as curves also where one has its controls on its ends
        // (the outline holds it as a line), and the depth
        if (pending != PEND_CURVE || gPendingOperands > 40) WRITECEND(f, count, pending);
        writeCurve(f, count, nodes, s - 1, s);
        writeCurve(f, count, nodes, s, s + 1);
        value16(f, count, depth);
        writeOp(f, count, OP_ESCAPE);
        writeOp(f, count, OP_FLEX);
        pending = PEND_NONE;
        gPendingOperands = 0;
        ++j;
      } else if (curve) {
        if (pending != PEND_CURVE || gPendingOperands > 40) WRITECEND(f, count, pending);
        pending = PEND_CURVE;
        writeCurve(f, count, nodes, s - 1, s);
      } else {
        if (pending != PEND_LINE || gPendingOperands > 40) WRITECEND(f, count, pending);
        pending = PEND_LINE;
        Operands o(f);
        o.add(int64_t(nodes.Points[s].x) - gCurX);
        o.add(int64_t(nodes.Points[s].y) - gCurY);
        o.write(f, count);
        gCurX = nodes.Points[s].x;
        gCurY = nodes.Points[s].y;
        gPendingOperands += 2;
      }
    }
    WRITECEND(f, count, pending);
    // masks read after the contour's last segment with nothing drawn after them (before endchar)
    if (hinted && OHINT::OHINTHEAD.MASKS > 0) writePlace(f, count, static_cast<uint16_t>(c), static_cast<uint16_t>(n + 1), pending);
  }
  writeOp(f, count, OP_ENDCHAR);
  file.append(f.data(), f.size());
  return count - before;
}

uint32_t WRITECFF(zelk::ByteWriter& f, std::vector<int16_t>* bearings, const TGLYFSINK& sink) {
  using ZELK3H::CCDSTORE;
  uint32_t count = 0;
  CFF::CCD.StringBytes = 0;
  MAKECCD();
  CFF::TCCD& ccd = CFF::CCD;
  const int32_t record = TABLEINDEX(TAG("CFF "));
  if (record == 0) return 0;
  const size_t start = f.size();
  TABLEDIR[record].setOffset(static_cast<uint32_t>(start));

  count += CFF::WRITECFFHEADER(f, 4);

  // Name INDEX.
  count += CFF::WRITENEWINDEX(f, 1, 1);
  count += CFF::WRITEINDEXSTR(f, ccd.FontName);
  CFF::WRITEINDEXEND(f);

  // Top DICT INDEX with its one DICT; the offsets are patched at the end.
  count += CFF::WRITENEWINDEX(f, 1, 2);
  CFF::WRITESTART(f);
  CFF::WRITEVALUE(f, count, 394);
  CFF::WRITEDICTOP(f, count, "version");
  CFF::WRITEVALUE(f, count, 391);
  CFF::WRITEDICTOP(f, count, "FullName");
  CFF::WRITEVALUE(f, count, 392);
  CFF::WRITEDICTOP(f, count, "FamilyName");
  CFF::WRITEVALUE(f, count, 393);
  CFF::WRITEDICTOP(f, count, "Weight");
  CFF::WRITEVALUE(f, count, ccd.IsFixedPitch);
  CFF::WRITEDICTOP(f, count, "isFixedPitch");
  // The italic angle in degrees: an integer when whole, else a real to 1/1000 degree.
  const double angle = std::round(ccd.ItalicAngle / 65.536) / 1000.0;
  if (angle == std::trunc(angle)) CFF::WRITEVALUE(f, count, static_cast<int32_t>(angle));
  else CFF::WRITEREAL(f, count, realText(angle));
  CFF::WRITEDICTOP(f, count, "ItalicAngle");
  CFF::WRITEVALUE(f, count, ccd.UnderlinePosition);
  CFF::WRITEDICTOP(f, count, "UnderlinePosition");
  CFF::WRITEVALUE(f, count, ccd.UnderlineThickness);
  CFF::WRITEDICTOP(f, count, "UnderlineThickness");
  const uint16_t upm = ZELK3H::METRICS.unitsPerEm;
  if (upm != 1000 && upm >= 2 && ZELK3H::METRICS.CFFSCALE == 0) {
    // The exact scale 1/unitsPerEm, in the shortest digits that read back as that value.
    const std::string text = realText(1.0 / upm);
    CFF::WRITEREAL(f, count, text);
    CFF::WRITEVALUE(f, count, 0);
    CFF::WRITEVALUE(f, count, 0);
    CFF::WRITEREAL(f, count, text);
    CFF::WRITEVALUE(f, count, 0);
    CFF::WRITEVALUE(f, count, 0);
    CFF::WRITEDICTOP(f, count, "FontMatrix");
  }
  for (int32_t v : ccd.FontBBox) CFF::WRITEVALUE(f, count, v);
  CFF::WRITEDICTOP(f, count, "FontBBox");
  const size_t charsetAt = f.size();
  count += CFF::WRITEINDEXOFFSET(f, 65535);
  CFF::WRITEDICTOP(f, count, "charset");
  const size_t privateSizeAt = f.size();
  count += CFF::WRITEINDEXOFFSET(f, 65535);
  const size_t privateOffsetAt = f.size();
  count += CFF::WRITEINDEXOFFSET(f, 65535);
  CFF::WRITEDICTOP(f, count, "Private");
  const size_t charStringsAt = f.size();
  count += CFF::WRITEINDEXOFFSET(f, 65535);
  CFF::WRITEDICTOP(f, count, "CharStrings");
  CFF::WRITEINDEXEND(f);

  // String INDEX.
  TPOSTNAMES names;
  TPSARRAY sids;
  const uint32_t n = WRITECCFPOST(395, names, sids);
  if (n + 4 > CFFMAXSTRINGS) return 0;  // string ids past 64999: no reader takes the table
  std::vector<std::string> strings = {ccd.FullName, ccd.FamilyName, ccd.Weight, ccd.Version};
  // (the names are moved, not copied: a font of many glyphs holds them once)
  strings.reserve(strings.size() + names.size() - 1);
  std::move(names.begin() + 1, names.end(), std::back_inserter(strings));
  names = TPOSTNAMES();
  uint32_t total = 0;
  for (const std::string& s : strings) total += s.empty() ? 1 : static_cast<uint32_t>(s.size());
  const uint32_t sized = std::max<uint32_t>(static_cast<uint32_t>(ccd.StringBytes) + 20, total + 1);
  count += CFF::WRITENEWINDEX(f, n + 4, CFF::MAXSTSIZE(sized));
  for (const std::string& s : strings) count += CFF::WRITEINDEXSTR(f, s);
  CFF::WRITEINDEXEND(f);

  // Global Subr INDEX: empty.
  count += CFF::WRITENEWINDEX(f, 0, 1);

  // charset, format 0.
  const uint32_t charsetOffset = static_cast<uint32_t>(f.size() - start);
  f.u8(0);
  for (uint32_t g = 1; g < NUMGLYPHS; ++g) f.u16be(sids[g]);

  // CharStrings INDEX.
  const uint32_t charStringsOffset = static_cast<uint32_t>(f.size() - start);
  CFF::WRITENEWINDEX(f, NUMGLYPHS, 4);
  // With a sink, the charstrings of the glyphs written go to it from the first byte a multiple of 4
  // into the table on, in whole words, as they come to CHARSTRINGRUN bytes: the table is never
  // held whole. What is handed on is final (the offsets and the DICT entries patched later lie
  // before it); handed counts it.
  const size_t handFrom = start + (f.size() - start + 3) / 4 * 4;
  uint64_t handed = 0;
  const auto handOn = [&] {
    if (f.size() < handFrom + CHARSTRINGRUN) return true;
    const size_t n = (f.size() - handFrom) / 4 * 4;
    std::vector<uint8_t>& b = f.buffer();
    if (!sink(b.data() + handFrom, n)) return false;
    b.erase(b.begin() + std::ptrdiff_t(handFrom), b.begin() + std::ptrdiff_t(handFrom + n));
    handed += n;
    CFF::INDEXDATAHANDEDON(n);
    return true;
  };
  PROG = 0;
  // One outline record for every glyph, all zero before each is opened: clearing only what the
  // glyph before used (its point slots, contours and components) costs a few hundred bytes where
  // clearing the whole record costs 570 KB, and the record's pages beyond the slots glyphs use are
  // never mapped.
  const auto nodes = NODESUNIT::newNodes();
  auto temp = std::make_unique<TEMPGLYPH>();
  // Opening a glyph with its hints clears the hint state (17 KB) first. Hint records come only
  // with cubic entries: after a glyph without one the state stays clear, and the next glyph
  // without one is opened without asking for hints, which leaves the clear state as it is.
  bool hintsClear = false;
  // No glyph changes while the table is written: each component is opened once.
  const ComponentOutlines keepComponents;
  // A composite is written drawn out, without the components a glyf entry leaves out (one closing
  // a loop of composites, one past the last glyph): one that cannot be stops the save, naming it.
  const CutComponentsOut cutsOut;
  // Every glyph is written with its own metrics as they stand before the table is written, and
  // the open font keeps them.
  struct OwnMetrics {
    std::vector<THMETRIC> held;
    ~OwnMetrics() { std::copy(held.begin(), held.end(), HMTXW().begin()); }
  } const own{std::vector<THMETRIC>(HMTX.begin(), HMTX.begin() + NUMGLYPHS + 1)};
  for (uint32_t g = 0; g < NUMGLYPHS; ++g) {
    const int64_t p = zelk::pround(static_cast<double>(g + 1) * 100 / NUMGLYPHS);
    if (p - PROG > 2) {
      PROGRESS(static_cast<uint8_t>(p));
      PROG = static_cast<int32_t>(p);
      hintsClear = false;  // whatever showing the progress did, the next glyph clears the state
    }
    CFF::WRITESTART(f);
    uint32_t glyphBytes = 0;
    const THMETRIC metric = own.held[g + 1];
    value16(f, glyphBytes, GSCALEU(static_cast<int16_t>(metric.advance())));
    if (g > 0) NODESUNIT::CLEARUSED(*nodes);
    assert(zelk::allZero(nodes.get(), sizeof(NODESUNIT::TNODES)));
    const bool cubic = cubicEntry(g);
    assert(!hintsClear || OHINT::OHINTHEAD == OHINT::TOHINTHEAD{});
    OPENGLYPH(*nodes, *temp, static_cast<int32_t>(g), cubic || !hintsClear, true);
    hintsClear = !cubic;
    // The origin as opening the glyph finds it (its xMin less its lsb, or those of the component
    // lending it its metrics), in 32 bits: the outline record holds it wrapped to 16, and an xMin
    // or lsb near the ends of their range puts it past them.
    const int32_t lender = SHOWNMETRICSGLYPH(*temp, int32_t(g));
    int32_t origin = nodes->OriginX;
    if (lender >= 0 && uint32_t(lender) < NUMGLYPHS) {
      const int32_t wide = int32_t(GLYPHDATA[uint32_t(lender)].xMin()) - own.held[uint32_t(lender) + 1].lsb();
      if (zelk::wrap16(wide) == nodes->OriginX) origin = wide;
    }
    HMTXW()[g + 1] = metric;
    if (temp->NUMCOMPONENTS > 0 && !COMPOSE(*temp, *nodes, static_cast<int32_t>(g + 1), 0, 9999)) {
      SAVESTOP = {ETRACK, GLYPHWORDS(uint16_t(g)) + " cannot be drawn out into a charstring: with its components it "
                          "needs more than the " + std::to_string(NODESUNIT::MAXPOINTS) + " points (implied ones "
                          "counted) or " + std::to_string(NODESUNIT::MAXCONTOURS) + " contours an outline can have"};
      return 0;
    }
    // A charstring's own coordinates place the glyph (the lsb places only TrueType outlines): the
    // outline and its vertical stems are written moved by the origin, where a TrueType font of
    // the same glyph draws them, and the lsb written is the xMin of the outline as written.
    // An outline that would reach past the 16-bit coordinates a charstring holds, so placed, is
    // not written wrapped around somewhere else: the save stops, naming the glyph.
    const int64_t shift = -int64_t(origin);
    if (const NODESUNIT::TWIDEBOX b = wideBox(*nodes);
        b.any() && (b.xMin + shift < INT16_MIN || b.xMax + shift > INT16_MAX || b.yMin < INT16_MIN || b.yMax > INT16_MAX)) {
      SAVESTOP = {ETRACK, GLYPHWORDS(uint16_t(g)) + " cannot be written as a charstring: placed where its metrics put "
                          "it (origin " + std::to_string(origin) + "), its outline reaches from (" +
                          std::to_string(b.xMin + shift) + ", " + std::to_string(b.yMin) + ") to (" +
                          std::to_string(b.xMax + shift) + ", " + std::to_string(b.yMax) +
                          "), past the -32768 to 32767 units a font's coordinates can hold"};
      return 0;
    }
    if (shift != 0) {
      // (every point now lands within 16 bits)
      for (int c = 1; c <= nodes->NumContours; ++c)
        for (int i = NODESUNIT::firstSlot(*nodes, c); i <= NODESUNIT::lastSlot(*nodes, c); ++i) {
          nodes->Points[i].x = int32_t(nodes->Points[i].x + shift);
          nodes->QControl[i].x = int32_t(std::clamp<int64_t>(nodes->QControl[i].x + shift, INT32_MIN, INT32_MAX));
        }
      const uint32_t h = OHINT::OHINTHEAD.HSTEMS, v = OHINT::OHINTHEAD.VSTEMS;
      for (uint32_t i = h + 1; i <= h + v && i <= static_cast<uint32_t>(OHINT::MAXSTEMS); ++i)
        OHINT::OSTEMS[i].EDGE = zelk::wrap16(int64_t(OHINT::OSTEMS[i].EDGE) + shift);
    }
    if (bearings && g < bearings->size() && nodes->NumContours > 0)
      (*bearings)[g] = NODESUNIT::BOUNDS_GLYPHNEXACT(*nodes).xMin;
    // Without hint records the placement would leave every point unhinted, as the cleared
    // record already is.
    if (OHINT::OHINTHEAD.RECORDS > 0) PLACEOHINTS(*nodes);
    else OHINT::OHINTHEAD.WORK = 0;
    WRITEPSGLYPH(f, glyphBytes, *nodes);
    if (sink && !handOn()) return 0;
  }
  CFF::WRITEINDEXEND(f);

  // Private DICT.
  const uint32_t privateOffset = static_cast<uint32_t>(f.size() + handed - start);
  uint32_t privateBytes = 0;
  SPLITBLUES();
  if (CCDSTORE.BLUEVALUES.COUNT > 0) {
    BLUETODELTA(CCDSTORE.BLUEVALUES, CFF::DELTA);
  } else {
    CFF::DELTA = ZELK3H::TDELTA{};
    CFF::DELTA.COUNT = 2;
  }
  WRITEDELTA(f, CFF::DELTA, privateBytes);
  CFF::WRITEDICTOP(f, privateBytes, "BlueValues");
  const std::pair<const ZELK3H::TBLUEVALUE*, const char*> lists[] = {
      {&CCDSTORE.OTHERBLUES, "OtherBlues"}, {&CCDSTORE.FAMILYBLUES, "FamilyBlues"},
      {&CCDSTORE.FAMILYOTHERBLUES, "FamilyOtherBlues"}};
  for (const auto& [list, key] : lists) {
    if (list->COUNT == 0) continue;
    BLUETODELTA(*list, CFF::DELTA);
    WRITEDELTA(f, CFF::DELTA, privateBytes);
    CFF::WRITEDICTOP(f, privateBytes, key);
  }
  if (CCDSTORE.BLUESCALE > 0.000001) {
    CFF::WRITEREAL(f, privateBytes, realText(CCDSTORE.BLUESCALE));
    CFF::WRITEDICTOP(f, privateBytes, "BlueScale");
  }
  auto scalar = [&](bool write, int32_t v, const char* key) {
    if (!write) return;
    CFF::WRITEVALUE(f, privateBytes, v);
    CFF::WRITEDICTOP(f, privateBytes, key);
  };
  scalar(CCDSTORE.BLUESHIFT != 7, CCDSTORE.BLUESHIFT, "BlueShift");
  scalar(CCDSTORE.BLUEFUZZ != 1, CCDSTORE.BLUEFUZZ, "BlueFuzz");
  scalar(CCDSTORE.STDHW != 0, CCDSTORE.STDHW, "StdHW");
  scalar(CCDSTORE.STDVW != 0, CCDSTORE.STDVW, "StdVW");
  ccd.StemSnapV = CCDSTORE.STEMSNAPV;
  ccd.StemSnapH = CCDSTORE.STEMSNAPH;
  if (ccd.StemSnapV.COUNT != 0) {
    WRITEDELTA(f, ccd.StemSnapV, privateBytes);
    CFF::WRITEDICTOP(f, privateBytes, "StemSnapV");
  }
  if (ccd.StemSnapH.COUNT != 0) {
    WRITEDELTA(f, ccd.StemSnapH, privateBytes);
    CFF::WRITEDICTOP(f, privateBytes, "StemSnapH");
  }
  scalar(CCDSTORE.FORCEBOLD != 0, CCDSTORE.FORCEBOLD, "ForceBold");
  const uint32_t privateSize = static_cast<uint32_t>(f.size() + handed - start) - privateOffset;
  // An empty INDEX after the Private DICT (no "Subrs" key refers to it).
  CFF::WRITENEWINDEX(f, 0, 1);

  CFF::PATCHINDEXOFFSET(f, charsetAt, charsetOffset);
  CFF::PATCHINDEXOFFSET(f, charStringsAt, charStringsOffset);
  CFF::PATCHINDEXOFFSET(f, privateSizeAt, privateSize);
  CFF::PATCHINDEXOFFSET(f, privateOffsetAt, privateOffset);
  return static_cast<uint32_t>(f.size() + handed - start);
}

}  // namespace TTHMOD
