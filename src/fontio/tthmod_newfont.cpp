// A new font from nothing; appending and cutting glyphs.
#include "fontio/tthmod_newfont.h"

#include <algorithm>

#include "fontio/tthmod_glyfread.h"
#include "fontio/tthmod_gposkern.h"
#include "fontio/colourvar_seams.h"
#include "model/ohint.h"
#include "fontio/tthmod_sfntwriter.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/nodesunit_core.h"
#include "model/pascal.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

// Builds a blank font in the shared global stores and grows or cuts its glyph list. NEWFONT
// empties the stores, sets the em size, fills default metrics through PSCALE, then calls
// ADDNEWGLYPH for each glyph and raises NUMGLYPHS itself after each call. GLYPHDATA is indexed by
// glyph number, but the metric records are 1-based: glyph g has slot g + 1. PSCALE reads
// unitsPerEm, so that must be set first; at 1000 units, 1972 becomes 963.
int16_t PSCALE(int16_t v) {
  const uint16_t upm = ZELK3H::METRICS.unitsPerEm;
  if (upm == 2048) return v;
  const float factor = float(upm) * (1.0f / 2048.0f);
  return zelk::wrap16(zelk::pround(float(v) * factor));
}

// Fills the slot at NUMGLYPHS without raising the count, so a second call before the caller's
// increment would reuse the same slot.
uint16_t ADDNEWGLYPH() {
  const uint16_t g = NUMGLYPHS;
  GLYPHSLOTSUSED = std::max(GLYPHSLOTSUSED, uint32_t(g) + 1);
  UNISTORE::USSTARTNEW();
  UNISTORE::USENDNEW();
  TGLYPHDATA& rec = GLYPHDATA[g];
  rec = TGLYPHDATA{};
  rec.setInstructionLength(0);
  rec.setStoreLength(1);
  rec.setDecodedMark(-1);
  HMTXW()[g + 1] = HMTXW()[1];
  return HMTX[1].advance();
}

// With n = 10, glyphs 0 to 9 stay: TRUNCATECMAP gets 9, the last kept glyph, while the other calls
// get 10, the first one removed.
void DELETEGLYPHS(uint16_t n) {
  NOTEGLYPHSLOTS();
  UNISTORE::USSETEND(n);
  TRUNCATECMAP(uint16_t(n - 1));
  NOTEREMOVEDGLYPHS(n, 0xFFFF);
  NUMGLYPHS = n;
  SOURCEGLYPHCOUNT = n;
  ZELK3H::METRICS.BITMAPSTATE = 0;
  for (uint32_t g = n; g < uint32_t(MAXGLYPHS); ++g) GLYPHDATA[g] = TGLYPHDATA{};
}

bool NEWFONT(uint16_t unitsPerEm, bool ascii) {
  COLOURVAR().CLEAR_VARS();
  GROUPS::CLEARGROUPS();
  ZELK3H::GUIDELINES = ZELK3H::TGUIDELINES{};
  ZELK3H::GUIDELINES.SNAPMETRICS = 1;
  ERRORL = 0;
  KERNST::NUMKERNS = 0;
  KERNST::KERNDATAW().fill(KERNST::TKERNBE{});
  GPOSKERNFEATURE = false;  // a new font has no GPOS of its own
  CLEARPSDATA();
  COLOURVAR().CLEARCOLOURINFO();
  SOURCEHEADER.fill(0);  // no source tables to copy
  OS2TABLE.fill(0);
  POSTTABLE.fill(0);
  MAXPTABLE.fill(0);
  HEADTABLE.fill(0);
  HHEATABLE.fill(0);
  ZELK3H::METRICS = ZELK3H::TMETRICS{};
  ZELK3H::resetCCDStore(ZELK3H::CCDSTORE);
  GLYPHDATA.fill(TGLYPHDATA{});
  FORGETREMOVEDGLYPHS();  // a new font's glyphs come from no opened font
  GLYFDAMAGE.clear();
  OHINT::OH_CLEAR();
  ZELK3H::ZERONAMES();
  ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};

  auto& m = ZELK3H::METRICS;
  m.fontRevision = 0x00010000;
  m.headFlags = 1;
  // Must stay after the METRICS reset and before the first PSCALE call, which divides the
  // 2048-unit values by this em.
  m.unitsPerEm = unitsPerEm;
  m.lowestRecPPEM = unitsPerEm == 1000 ? 3 : 8;
  m.ascender = PSCALE(1972);
  m.descender = PSCALE(-483);
  m.caretSlopeRise = 1;
  m.usWeightClass = 400;
  m.usWidthClass = 5;
  m.ySubscriptXSize = m.ySubscriptYSize = PSCALE(1351);
  m.ySubscriptYOffset = PSCALE(220);
  m.ySuperscriptXSize = m.ySuperscriptYSize = PSCALE(1351);
  m.ySuperscriptYOffset = PSCALE(565);
  m.yStrikeoutSize = PSCALE(100);
  m.yStrikeoutPosition = PSCALE(500);
  m.ulUnicodeRange = {1, 0, 0, 0};
  m.achVendID = {' ', ' ', ' ', ' '};
  m.sTypoAscender = PSCALE(1556);
  m.sTypoDescender = PSCALE(-492);
  m.usWinAscent = uint16_t(PSCALE(1972));
  // Positive, unlike the descender above: the OS/2 table stores usWinDescent as a distance below
  // the baseline.
  m.usWinDescent = uint16_t(PSCALE(483));
  m.ulCodePageRange = {1, 0};
  m.sxHeight = PSCALE(1008);
  m.sCapHeight = PSCALE(1455);
  m.underlinePosition = PSCALE(-221);
  m.underlineThickness = PSCALE(109);
  m.maxComponentDepth = 1;

  CMAPEX::CMAP2W().clear();
  CMAPEX::CMAP2EXW().clear();
  CMAPEX::CMAP2W().Count = 1;
  HMTXW().fill(THMETRIC{});
  LSBLIST.fill(0);
  UNISTORE::USCLEAR(THISINSTR);
  NODESUNIT::NODES = *NODESUNIT::newNodes();  // zeroed on the heap, not the stack

  NUMGLYPHS = 0;
  for (int k = 0; k < 4; ++k) {
    ADDNEWGLYPH();
    ++NUMGLYPHS;
  }
  // Slots 1, 3 and 4 are glyphs 0, 2 and 3; glyph 1 keeps the zero advance copied from the cleared
  // slot 1.
  HMTXW()[1].setAdvance(uint16_t(PSCALE(1240)));
  HMTXW()[3].setAdvance(uint16_t(PSCALE(600)));
  HMTXW()[4].setAdvance(uint16_t(PSCALE(600)));
  SETCMAP(3, 0x0020, 1);
  SETCMAP(2, 0x000D, 1);
  SETCMAP(2, 0x0009, 1);
  SETCMAP(1, 0x0000, 1);
  SETCMAP(1, 0x001D, 1);
  SETCMAP(1, 0x0008, 1);
  // These glyphs copy glyph 0's advance, so they must follow its setting above. Code 0x21 gets
  // glyph 4 and 0x7E glyph 97, 98 glyphs in all.
  if (ascii) {
    for (uint16_t c = 0x21; c <= 0x7E; ++c) {
      ADDNEWGLYPH();
      ++NUMGLYPHS;
      SETCMAP(uint16_t(NUMGLYPHS - 1), c, 1);
    }
  }
  ZELK3H::GASP = ZELK3H::TGASP{};
  return true;
}

}  // namespace TTHMOD
