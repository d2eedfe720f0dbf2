/*
 * Turns records of a target, a base and a mark character into new glyphs. COMPWIZARD is the entry:
 * it takes the records from the reference tables, or hands over to COMPWIZARD2, which reads them
 * from a script, and both send each record to CREATECOMPS. There the mark is placed from the two
 * bounding boxes, and the glyph is appended, mapped, stored and made the glyph in hand. All steps
 * share the font's glyph count, its character map and GGG, so a character built by one record can
 * be the base or mark of a later one, and the order of the records matters.
 */
#include "app/zelk3_compwizard.h"

#include <cmath>
#include <memory>

#include "app/diabase.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "geometry/action_vars.h"
#include "layout/otdres_tokens.h"
#include "model/cmapex.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"

namespace ZELK3 {

std::array<std::string, 4> WIZSTRING;

namespace {

using NODESUNIT::TNODES;
namespace S = ZELK3SEAMS;

// Compared with the count before a glyph is added: at 65533 glyphs one more is still made, and at
// 65534 CREATECOMPS refuses.
constexpr uint16_t MAXBUILDGLYPHS = 65533;  // no composite is made once the font holds more

// The index is the position code, so the order must match the rows in place(). Entry 0 is no tag,
// and POSITIONCODE starts its search at 1.
const char* const TAGS[16] = {"",     "[OC]", "[UC]", "[XC]", "[OL]", "[UL]", "[TL]", "[CL]",
                              "[BL]", "[OR]", "[UR]", "[TR]", "[CR]", "[BR]", "[ZL]", "[ZR]"};

// Half of a length in single precision, rounded halves to even.
int32_t half(int32_t length) { return int32_t(zelk::pround(float(length) * 0.5f)); }

// An unscaled component moved by (dx, dy). The offsets are cut to 16 bits here, so the caller
// checks them with fits16 first.
NODESUNIT::TCOMP component(uint16_t glyph, int32_t dx, int32_t dy) {
  NODESUNIT::TCOMP c;
  c.setFlags(NODESUNIT::ARG_1_AND_2_ARE_WORDS | NODESUNIT::ARGS_ARE_XY_VALUES);
  c.setGlyph(glyph);
  c.setArg1(int16_t(dx));
  c.setArg2(int16_t(dy));
  c.setM11(FLOATTOFDOT(1.0));
  c.setM12(0);
  c.setM21(0);
  c.setM22(FLOATTOFDOT(1.0));
  return c;
}

bool fits16(int64_t v) { return v >= -32768 && v <= 32767; }

// The mark's offset and the widening for a position code; false when it leaves the 16-bit range.
struct TPLACE {
  // Kept in 64 bits so that an offset out of range reaches fits16 whole instead of wrapping into a
  // plausible value.
  int64_t dx = 0, dy = 0;
  int widen = 0;  // -1 left, 1 right
};
// Boxes b (base) and m (mark) give the offset that moves the mark from where it is drawn. For
// [OC], with a base at x 100..500 and top 700, a mark at x 0..200 and bottom 500, and a gap of 50:
// dx = 300 - 100 = 200 and dy = 700 - 500 + 50 = 250, so the mark's bottom lands at 750, one gap
// above the base.
TPLACE place(int32_t code, const NODESUNIT::TBOUND& b, const NODESUNIT::TBOUND& m, int32_t gap) {
  const int64_t cx = int64_t(b.xMin) + half(b.xMax - b.xMin) - (int64_t(m.xMin) + half(m.xMax - m.xMin));
  const int64_t cy = int64_t(b.yMin) + half(b.yMax - b.yMin) - (int64_t(m.yMin) + half(m.yMax - m.yMin));
  const int64_t xh = ZELK3H::METRICS.sxHeight;
  struct Row {
    int64_t H;
    int I;
    int64_t J;
    int K;
    int widen;
  };
  const Row rows[16] = {
      {0, 0, 0, 0, 0},
      {cx, 0, int64_t(b.yMax) - m.yMin, 1, 0},            // OC
      {cx, 0, int64_t(b.yMin) - m.yMax, -1, 0},           // UC
      {cx, 0, xh - m.yMin, 1, 0},                         // XC
      {int64_t(b.xMin) - m.xMin, 0, int64_t(b.yMax) - m.yMin, 1, 0},   // OL
      {int64_t(b.xMin) - m.xMin, 0, int64_t(b.yMin) - m.yMax, -1, 0},  // UL
      {int64_t(b.xMin) - m.xMax, -1, int64_t(b.yMax) - m.yMax, 0, -1}, // TL
      {int64_t(b.xMin) - m.xMax, -1, cy, 0, -1},                       // CL
      {int64_t(b.xMin) - m.xMax, -1, int64_t(b.yMin) - m.yMin, 0, -1}, // BL
      {int64_t(b.xMax) - m.xMax, 0, int64_t(b.yMax) - m.yMin, 1, 0},   // OR
      {int64_t(b.xMax) - m.xMax, 0, int64_t(b.yMin) - m.yMax, -1, 0},  // UR
      {int64_t(b.xMax) - m.xMin, 1, int64_t(b.yMax) - m.yMax, 0, 1},   // TR
      {int64_t(b.xMax) - m.xMin, 1, cy, 0, 1},                         // CR
      {int64_t(b.xMax) - m.xMin, 1, int64_t(b.yMin) - m.yMin, 0, 1},   // BR
      {int64_t(b.xMin) - m.xMax, -1, 0, 0, -1},                        // ZL
      {int64_t(b.xMax) - m.xMin, 1, 0, 0, 1},                          // ZR
  };
  // A code outside 1..15 is placed as [OC], so row 0 is never chosen.
  const Row& r = rows[code >= 1 && code <= 15 ? code : 1];
  return {r.H + int64_t(gap) * r.I, r.J + int64_t(gap) * r.K, r.widen};
}

}  // namespace

int32_t POSITIONCODE(const std::string& tag) {
  for (int32_t k = 1; k <= 15; ++k)
    if (OTDRES::ISITEM(tag, TAGS[k])) return k;
  return 0;
}

// For example 50 for an em of 1000, and 102 (from 102.4) for an em of 2048.
int32_t GETGAP() { return int32_t(zelk::pround(0.05 * ZELK3H::METRICS.unitsPerEm)); }

// Works in place on the one-based component list and always returns true. A component that is no
// composite, yields no components when opened, or would push the list past MAXCOMPONENTS stays as
// it is.
bool EXPANDCOMPS(TNODES& nodes) {
  auto sub = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  int i = 1;
  while (i <= nodes.NumComponents) {
    const NODESUNIT::TCOMP outer = nodes.Components[size_t(i)];
    const uint16_t c = TTHMOD::GCOMPS(outer.glyph());
    if (c == 0) {
      ++i;
      continue;
    }
    TTHMOD::OPENGLYPH(*sub, temp, outer.glyph(), false);
    const uint16_t n = std::min<uint16_t>(c, sub->NumComponents);
    if (n == 0 || nodes.NumComponents + n - 1 > NODESUNIT::MAXCOMPONENTS) {
      ++i;
      continue;
    }
    // Moves the later components up by n - 1, from the last down so that none is overwritten
    // before it is copied. With 2 components, i = 1 and n = 2, component 2 goes to slot 3 and
    // slots 1 and 2 take the inner ones.
    for (int k = nodes.NumComponents; k > i; --k) nodes.Components[size_t(k + n - 1)] = nodes.Components[size_t(k)];
    for (int k = 0; k < n; ++k) {
      NODESUNIT::TCOMP inner = sub->Components[size_t(k + 1)];
      // An inner offset is relative to the composite it came from, so the outer offset is added to
      // keep its place.
      inner.setArg1(zelk::wrap16(int32_t(inner.arg1()) + outer.arg1()));
      inner.setArg2(zelk::wrap16(int32_t(inner.arg2()) + outer.arg2()));
      nodes.Components[size_t(i + k)] = inner;
    }
    nodes.NumComponents = uint16_t(nodes.NumComponents + n - 1);
    // Steps over the components just inserted, which is what limits the expansion to one level.
    i += n;
  }
  return true;
}

bool CREATECOMPS(const ZELK3H::TCOMPS& comps, TWIZCOUNTS& counts, bool decompose) {
  // Tested before anything is counted, so a record refused for a full font is missing from the
  // total as well.
  if (TTHMOD::NUMGLYPHS > MAXBUILDGLYPHS) return false;
  counts.total += 1;
  // A target already mapped is left untouched, so running the wizard again adds no second glyph
  // for it.
  if (TTHMOD::GETCMAP(comps.TARGET) != 0) {
    counts.present += 1;
    return true;
  }
  const uint16_t base = TTHMOD::GETCMAP(comps.BASE), mark = TTHMOD::GETCMAP(comps.MARK);
  if (base == 0 || mark == 0) {
    counts.missing += 1;
    return true;
  }
  auto outline = NODESUNIT::newNodes();
  // The new glyph starts from the base's metrics; only a mark set beside the base changes them
  // below.
  TTHMOD::MSETMETRICS(*outline, base);
  const NODESUNIT::TBOUND b = TTHMOD::MGLYPHBOUND(base), m = TTHMOD::MGLYPHBOUND(mark);
  const int32_t gap = GETGAP();
  const TPLACE at = place(comps.POSITION, b, m, gap);
  // Room for a mark beside the base: a gap of 50 and a mark 200 wide give 250, added to the
  // advance on the right or taken from the origin on the left.
  const int64_t widening = int64_t(gap) + (int64_t(m.xMax) - m.xMin);
  int64_t origin = outline->OriginX, advance = outline->AdvanceX;
  if (at.widen > 0) advance += widening;
  if (at.widen < 0) origin -= widening;
  // a mark that cannot be placed within the component offsets is not built wrong
  if (!fits16(at.dx) || !fits16(at.dy) || !fits16(origin) || !fits16(advance)) {
    counts.missing += 1;
    return true;
  }
  counts.made += 1;
  outline->NumComponents = 2;
  outline->Components[1] = component(base, 0, 0);
  outline->Components[2] = component(mark, int32_t(at.dx), int32_t(at.dy));
  outline->AdvanceX = int16_t(advance);
  // Zero-based, as the character map and components count glyphs; the store and GGG count from 1,
  // hence glyph + 1 below. It must be read before NUMGLYPHS grows.
  const uint16_t glyph = TTHMOD::NUMGLYPHS;  // index of the new glyph
  S::ADDNEWGLYPH();
  TTHMOD::NUMGLYPHS += 1;
  TTHMOD::SETCMAP(glyph, comps.TARGET, 1);
  outline->OriginX = int16_t(origin);
  if (decompose) {
    TTHMOD::COMPOSE(THISGLYPH, *outline, glyph + 1, 0, 9999);
    // Both component counts are cleared so that the glyph is saved without references to other
    // glyphs.
    THISGLYPH.NUMCOMPONENTS = 0;
    outline->NumComponents = 0;
  } else {
    // The base or mark may itself be a composite; its parts are taken over directly instead of
    // nesting it.
    EXPANDCOMPS(*outline);
  }
  SAVECGLYPH(*outline, glyph + 1);
  // Must run while GGG still names the previous glyph in hand, before the new one takes its place.
  SAVEGLYPH(GGG);
  GGG = glyph + 1;
  GETGLYPH(GGG);
  SHOWGLYPHNUM();
  S::REPAINTPANEL();
  return true;
}

// Items count from 1. The lines acted on are "SET name value", "DECOMPOSE ON" or "OFF", "target =
// source", and "target = base mark" with an optional position tag; blank lines, # lines and other
// forms are skipped. An error stops the script and is shown here, with the result still true, and
// glyphs made by earlier lines stay.
bool COMPWIZARD2(const std::string& name, TWIZCOUNTS& counts) {
  std::vector<std::string> lines;
  if (!OTDRES::READLINES(ZELK3H::TRANSPATH + "/" + "composites" + "/" + name + ".cwz", lines)) return false;
  // "OK" stands for no error: the test after the loop shows a message for any other text.
  ACTION::ACTIONERROR = "OK";
  bool decompose = false;
  auto scratch = NODESUNIT::newNodes();
  OTDRES::TITEMS items;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string line = std::to_string(n + 1);
    const int32_t count = OTDRES::READITEMS(lines[n], items);
    if (count == 0 || items[1].empty() || items[1][0] == '#') continue;
    if (OTDRES::ISITEM(items[1], "SET")) {
      int16_t value = 0;
      if (count != 3 || ACTION::ITEMVALUE(items[3], value) != 0) {
        ACTION::ACTIONERROR = "Invalid SET parameter: line #" + line;
        break;
      }
      if (ACTION::SETVAR(*scratch, items[2], value) >= 2) {
        ACTION::ACTIONERROR = "Unknown variable: line #" + line;
        break;
      }
      continue;
    }
    if (OTDRES::ISITEM(items[1], "DECOMPOSE") && count >= 2) {
      if (OTDRES::ISITEM(items[2], "ON")) decompose = true;
      if (OTDRES::ISITEM(items[2], "OFF")) decompose = false;
      continue;
    }
    if (count < 3 || !OTDRES::ISITEM(items[2], "=")) continue;
    const uint16_t target = OTDRES::ISUCODE(items[1]), source = OTDRES::ISUCODE(items[3]);
    if (count == 3) {
      if (target != 0 && source != 0) {
        const uint16_t g = TTHMOD::GETCMAP(source);
        // Gives the source's glyph a second character; no glyph is made and no counter changes.
        if (g != 0 && TTHMOD::GETCMAP(target) == 0) TTHMOD::SETCMAP(g, target, 1);
      }
      continue;
    }
    if (count != 4 && count != 5) continue;
    const uint16_t mark = OTDRES::ISUCODE(items[4]);
    if (target == 0 || source == 0 || mark == 0) continue;
    // Without a tag the mark goes centred above the base.
    int32_t position = 1;
    if (count == 5 && !OTDRES::ISITEM(items[5], "[OC]")) {
      position = POSITIONCODE(items[5]);
      if (position == 0) {
        ACTION::ACTIONERROR = "Unknown composite position: line #" + line;
        break;
      }
    }
    ZELK3H::TCOMPS comps;
    comps.TARGET = target;
    comps.BASE = source;
    comps.MARK = mark;
    comps.POSITION = position;
    comps.GAP = 1;
    comps.VALID = 1;
    if (!CREATECOMPS(comps, counts, decompose)) {
      ACTION::ACTIONERROR = "The font holds as many glyphs as it can: line #" + line;
      break;
    }
  }
  if (ACTION::ACTIONERROR != "OK") WINDOWS2::MESSAGEBOX(ACTION::ACTIONERROR, "Error", WINDOWS2::MB_WARNING);
  return true;
}

// Modes 1 and 2 build from the tables, any other value runs the script named by COMPNAME. The
// result lines are set to zero counts first, and those remain when the script cannot be read.
void COMPWIZARD(int32_t mode) {
  TWIZCOUNTS counts;
  WIZSTRING[1] = "0 out of 0 glyphs made.";
  WIZSTRING[2] = "0 already present.";
  WIZSTRING[3] = "0 unable to create due to missing components.";
  ACTION::SETGAP(int16_t(GETGAP()));
  DISPLAYSTATUS("Creating glyphs . . .");
  bool full = false;
  // Once the font is full the remaining records are passed over, so the message appears once,
  // after the loops.
  auto build = [&](ZELK3H::TCOMPS c, uint16_t target) {
    if (full || !c.VALID) return;
    c.TARGET = target;
    c.GAP = 1;
    if (!CREATECOMPS(c, counts, false)) full = true;
  };
  if (mode == 1 || mode == 2) {
    // each accent's combining and spacing codes share a glyph when only one is mapped
    for (int k = 1; k <= ZELK3H::NUMCMB && k <= ZELK3H::MAXCMB; ++k) {
      const uint16_t a = ZELK3H::CMB[size_t(k)].COMBINING, b = ZELK3H::CMB[size_t(k)].SPACING;
      if (a == 0 || b == 0) continue;
      // At most one of these two lines acts: after the first has mapped a, both codes are mapped
      // and the second finds nothing to do.
      if (TTHMOD::GETCMAP(a) == 0 && TTHMOD::GETCMAP(b) != 0) TTHMOD::SETCMAP(TTHMOD::GETCMAP(b), a, 1);
      if (TTHMOD::GETCMAP(b) == 0 && TTHMOD::GETCMAP(a) != 0) TTHMOD::SETCMAP(TTHMOD::GETCMAP(a), b, 1);
    }
    counts = {};
    if (mode == 1) {
      for (int block = 2; block <= 4 && block <= ZELK3H::SCRIPTS.NUMSCRIPTS; ++block) {
        ZELK3H::GETSCRIPT(block);
        const ZELK3H::Tscript& s = ZELK3H::SCRIPTS.SCRIPT[size_t(block)];
        // RANGEBUFFER holds the block loaded by GETSCRIPT, entry k standing for character FIRST +
        // k - 1; with FIRST = 256, entry 1 is character 256.
        for (int k = 1; k <= s.COUNT && k <= ZELK3H::MAXRANGEBUFFER; ++k)
          build(ZELK3H::CHECKCOMPOSITE(ZELK3H::RANGEBUFFER[size_t(k)]), uint16_t(s.FIRST + k - 1));
      }
    } else {
      // A code page is not a continuous range, so each target comes from UCODEBUFFER at the same
      // index.
      ZELK3H::GETPAGE(1, DIABASE::BYTESEL);
      const uint16_t n = ZELK3H::SCRIPTS.PAGE[1].COUNT;
      for (int j = 1; j <= n && j <= ZELK3H::MAXPAGEBUFFER; ++j)
        build(ZELK3H::CHECKCOMPOSITE(ZELK3H::RANGEBUFFER[size_t(j)]), ZELK3H::UCODEBUFFER[size_t(j)]);
    }
    if (full)
      WINDOWS2::MESSAGEBOX("The font holds as many glyphs as it can: no more composites were made.", "Error",
                           WINDOWS2::MB_WARNING);
  } else {
    counts = {};
    if (!COMPWIZARD2(DIABASE::COMPNAME, counts)) {
      WINDOWS2::MESSAGEBOX("Could not read .cwz file.", "Error", WINDOWS2::MB_WARNING);
      return;
    }
  }
  // The loops above loaded other blocks or a page into the shared buffers; the one selected in the
  // map is loaded again.
  if (ZELK3H::MAPVIEW == 2) ZELK3H::GETPAGE(DIABASE::RANGESEL, DIABASE::BYTESEL);
  if (ZELK3H::MAPVIEW == 1) ZELK3H::GETSCRIPT(DIABASE::RANGESEL);
  DISPLAY_POINT(0, 0, false);
  WIZSTRING[1] = std::to_string(counts.made) + " out of " + std::to_string(counts.total) + " glyphs made.";
  WIZSTRING[2] = std::to_string(counts.present) + " already present.";
  WIZSTRING[3] = std::to_string(counts.missing) + " unable to be created due";
}

}  // namespace ZELK3
