// NODESUNIT names a namespace "slots": its header comes before any Qt header.
#include "model/nodesunit_core.h"

#include "fontwindows/mapwindow_batch.h"

#include <memory>
#include <string>

#include "app/zelk3_session_seams.h"
#include "fontio/tthmod_post.h"
#include "fontwindows/glyphlist.h"
#include "fontwindows/mapwindow_rows.h"
#include "fontwindows/mapwindow_shell.h"
#include "model/cmapex.h"
#include "model/diabase_parse.h"
#include "model/groups.h"
#include "model/nodesunit_select.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"

namespace MAPWINDOW {

namespace {

using NODESUNIT::TNODES;

// Appends the outline as a new, unmapped glyph; its index, or -1 at the glyph limit.
int32_t appendGlyph(TNODES& n) {
  if (TTHMOD::NUMGLYPHS >= TTHMOD::MAXGLYPHS) return -1;
  const auto g = static_cast<uint16_t>(TTHMOD::NUMGLYPHS);
  if (ZELK3SEAMS::ADDNEWGLYPH) ZELK3SEAMS::ADDNEWGLYPH();
  TTHMOD::NUMGLYPHS += 1;
  ZELK3H::OTPSW().clearName(g);
  TTHMOD::CLOSEGLYPH(n, g);
  return g;
}

// The copies of the glyph of map row r; false at the glyph limit.
bool duplicate(int32_t r, TNODES& n, TTHMOD::TEMPGLYPH& temp) {
  const auto& a = DIABASE::ACTIONDATA;
  uint32_t code = 0;
  const uint16_t g = GETGLYPHINCMAP(r + 1, code);
  if (g == 0) return true;
  for (int k = 0; k < a.DUPCOUNT; ++k) {
    TTHMOD::OPENGLYPH(n, temp, g, false);
    if (appendGlyph(n) < 0) return false;
  }
  return true;
}

// Glyph r of the reference font appended (or put onto the glyph of its code); false at the
// glyph limit.
bool transfer(int32_t r, TNODES& ref, TTHMOD::TEMPGLYPH& temp, bool toCode) {
  const std::string path = REFERENCEPATH(DIABASE::RANGESEL);
  ref = TNODES{};
  ref.IsCubic = static_cast<uint8_t>(NODESUNIT::FPOSTSCRIPT == 1);
  uint16_t low = 0;
  if (GLYPHLIST::LOADGLYPH2(ref, low, path, static_cast<uint16_t>(r)) != 0) ref = TNODES{};
  const uint32_t c = toCode ? GLYPHLIST::GETLASTMAPPINGEX() : 0;
  const uint16_t mapped = c != 0 ? TTHMOD::GETCMAPEX(c) : 0;
  if (mapped != 0) {
    auto target = NODESUNIT::newNodes();
    TTHMOD::OPENGLYPH(*target, temp, mapped, false);
    if (TMERGE) {
      const uint8_t cubic = static_cast<uint8_t>(target->IsCubic || ref.IsCubic);
      NODESUNIT::NADDCONTOURS(*target, ref);
      target->IsCubic = cubic;
    } else {
      const int16_t origin = target->OriginX, advance = target->AdvanceX;
      *target = ref;
      if (ref.AdvanceX == 0 && ref.OriginX == 0) {
        target->OriginX = origin;
        target->AdvanceX = advance;
      }
    }
    // an outline taken over that is the one the glyph holds leaves the glyph as it came, its
    // instructions with it
    if (!TTHMOD::STORESASITCAME(*target, mapped)) TTHMOD::CLOSEGLYPH(*target, mapped);
    return true;
  }
  const int32_t g = appendGlyph(ref);
  if (g < 0) return false;
  if (c != 0) TTHMOD::SETCMAPEX(static_cast<uint16_t>(g), c, static_cast<uint16_t>(DIABASE::RANGESEL));
  return true;
}

// The glyph of map row r added to group ACTIONDATA.GROUP.
void addToGroup(int32_t r) {
  uint32_t c = 0;
  const uint16_t g = GETGLYPHINCMAP(r + 1, c);
  if (g < 1 && c == 0) return;
  std::string name;
  if (c != 0) {
    name = TTHMOD::GETPSNAMEEX(g, c);
  } else {
    name = ZELK3H::OTPS().name(g);
    if (name.empty()) name = "glyph" + std::to_string(g);
  }
  GROUPS::GROUP_ADDGLYPH(name, DIABASE::ACTIONDATA.GROUP);
}

}  // namespace

bool BATCHSTEP(int32_t op, int32_t r) {
  static auto n = NODESUNIT::newNodes();
  static auto temp = std::make_unique<TTHMOD::TEMPGLYPH>();
  switch (op) {
    case 15: return duplicate(r, *n, *temp);
    case 18: return transfer(r, *n, *temp, false);
    case 19: return transfer(r, *n, *temp, true);
    case 21: addToGroup(r); return true;
    default: return false;
  }
}

bool RUNBATCH(int32_t op) {
  if (op != 15 && op != 18 && op != 19 && op != 21) return false;
  TSHELL& s = SHELL();
  s.SAVEGLYPH(s.GGG());
  const auto& a = DIABASE::ACTIONDATA;
  for (int32_t r = a.FIRST; r <= a.LAST; ++r)
    if (!BATCHSTEP(op, r)) break;
  s.GETGLYPH(s.GGG());
  return true;
}

}  // namespace MAPWINDOW
