/*
 * Turns list pixels into row numbers and rows into glyphs and code points, all from the shared
 * selection in ZELK3H::MAPVIEW, DIABASE::RANGESEL and DIABASE::BYTESEL. Counts and lookups branch
 * on the normalised result of VIEW. Block and code-page rows start from a code and ask GETCMAP for
 * the glyph, while glyph-list rows start from the glyph and look for its code.
 */
#include "fontwindows/mapwindow_rows.h"

#include "app/zelk3_globals.h"
#include "fontwindows/glyphlist.h"
#include "model/cmapex.h"
#include "model/diabase_parse.h"
#include "model/pascal.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace MAPWINDOW {

int32_t CMDOWN = 0, CMYADJTEMP = 0, YMTEMP = 0, CMSCROLLTEMP = 0, SCROLLY = 0;
bool TMERGE = false;
uint16_t COPYGLYPHNUM = 0;

int32_t VIEW() {
  const int32_t v = ZELK3H::MAPVIEW;
  return v >= VIEW_SCRIPTS && v <= VIEW_GLYPHS ? v : VIEW_SCRIPTS;
}

int32_t ROWPITCH() { return ZELK3::CMYADJ + 51; }

int32_t ROWAT(int32_t y, int32_t position) {
  // Row r covers (r - 1) * pitch up to r * pitch, so adding 0.5 before rounding gives the 1-based
  // row: with a pitch of 100, y + position = 130 gives 1.8 and 180 gives 2.3, both row 2.
  return static_cast<int32_t>(zelk::pround(double(y + position) / ROWPITCH() + 0.5));
}

int32_t GETGLYPHCOUNT(int32_t range) {
  if (range == 1) return TTHMOD::NUMGLYPHS;
  const auto& s = ZELK3H::SCRIPTS;
  // Range 1 is the open font, so lists are shifted by one: with three lists, range 4 reads
  // GLYPHLIST[3] and range 5 gives 0.
  if (range < 2 || range - 1 > s.NUMGLYPHLISTS) return 0;
  return s.GLYPHLIST[range - 1].COUNT;
}

int32_t GETGLYPHCOUNT(int32_t range, int32_t view) {
  const auto& s = ZELK3H::SCRIPTS;
  switch (view) {
    case VIEW_SCRIPTS: return range >= 1 && range <= s.NUMSCRIPTS ? s.SCRIPT[range].COUNT : 0;
    case VIEW_PAGES: return range >= 1 && range <= s.NUMPAGES ? s.PAGE[range].COUNT : 0;
    case VIEW_GLYPHS: return GETGLYPHCOUNT(range);
    default: return 0;
  }
}

int32_t ROWCOUNT() { return GETGLYPHCOUNT(DIABASE::RANGESEL, VIEW()); }

bool ONREFERENCEFONT() { return VIEW() == VIEW_GLYPHS && DIABASE::RANGESEL > 1; }

std::string REFERENCEPATH(int32_t range) {
  const auto& s = ZELK3H::SCRIPTS;
  if (range < 2 || range - 1 > s.NUMGLYPHLISTS) return {};
  return s.GLYPHLIST[range - 1].PATH;
}

void LOADROWTABLE() {
  const int32_t range = DIABASE::RANGESEL;
  if (VIEW() == VIEW_SCRIPTS && !(ZELK3H::BUFFERTABLE == ZELK3H::TBUFFERTABLE{ZELK3H::TABLE_BLOCK, range, 0}))
    ZELK3H::GETSCRIPT(range);
  if (VIEW() == VIEW_PAGES &&
      !(ZELK3H::BUFFERTABLE == ZELK3H::TBUFFERTABLE{ZELK3H::TABLE_PAGE, range, DIABASE::BYTESEL}))
    ZELK3H::GETPAGE(range, DIABASE::BYTESEL);
}

uint16_t GETGLYPHINCMAP(int32_t row, uint32_t& code) {
  code = 0;
  const auto& s = ZELK3H::SCRIPTS;
  const int32_t range = DIABASE::RANGESEL;
  switch (VIEW()) {
    case VIEW_SCRIPTS:
      if (range < 1 || range > s.NUMSCRIPTS) return 0;
      // Row 1 is the block's first code: FIRST 0x0041 and row 3 give 0x0043.
      code = zelk::wrapu16(int64_t(s.SCRIPT[range].FIRST) + row - 1);
      return TTHMOD::GETCMAP(static_cast<uint16_t>(code));
    case VIEW_PAGES:
      if (row < 1 || row > ZELK3H::MAXPAGEBUFFER) return 0;
      LOADROWTABLE();
      code = ZELK3H::UCODEBUFFER[row];
      return TTHMOD::GETCMAP(static_cast<uint16_t>(code));
    default: {
      const uint16_t g = zelk::wrapu16(row - 1);
      if (range <= 1) {
        code = TTHMOD::GETGUCODEEX(g);
        return g;
      }
      // A private outline keeps this lookup from overwriting the one the painter reuses; if
      // loading fails, code stays 0 but the glyph index is still returned.
      auto scratch = NODESUNIT::newNodes();
      uint16_t low = 0;
      if (GLYPHLIST::LOADGLYPH2(*scratch, low, REFERENCEPATH(range), g) == 0) code = GLYPHLIST::GETLASTMAPPINGEX();
      return g;
    }
  }
}

}  // namespace MAPWINDOW
