// Linked metrics, glyph lookup, glyph removal and whole-font helpers.
#include "model/tthmod_linked.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "model/cmapex.h"
#include "model/groups.h"
#include "model/groups_linked.h"
#include "model/kernst.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/tthmod_psnames.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

// Keeps the side bearings of grouped glyphs in step, turns glyph strings into glyph numbers, and
// deletes glyph ranges from the tables indexed by glyph. A group's strings are resolved to members
// first, then the bearings of its first resolved glyph are handed to GROUPS and written out to the
// glyphs listed there. Each removal is logged in order, which lets a glyph number be translated
// between the font as opened and the font as it stands. The metrics noted at opening are looked up
// through that translation.
uint16_t SOURCEGLYPHCOUNT = 0;
// Lowest first glyph among the noted removals, 0xFFFF while there are none. Glyphs below it still
// have the number they were opened with.
uint16_t FIRSTMOVEDGLYPH = 0xFFFF;

namespace {

// The removals since the font was opened, in their order: first and last glyph of each.
std::vector<std::pair<uint16_t, uint16_t>> REMOVEDRANGES;

// Each glyph's advance and origin as the font was opened, by its index then.
struct TOPENEDMETRIC {
  uint16_t advance;
  int32_t origin;
};
std::vector<TOPENEDMETRIC> OPENEDMETRICS;

using ZELK3H::METRICS;

// A fixed-pitch font turns linking off whatever bit 0 of LINKEDMETRICS says.
bool linkedMetricsOff() { return METRICS.FIXEDPITCH != 0 || (METRICS.LINKEDMETRICS & 1) == 0; }

int16_t widthOf(uint16_t g) { return zelk::wrap16(int32_t(GLYPHDATA[g].xMax()) - GLYPHDATA[g].xMin()); }

// Hexadecimal text as a number; 0 when it is not one.
uint32_t hexOrZero(const std::string& s) {
  // Eight digits are the most that fit 32 bits, so v cannot overflow below.
  if (s.empty() || s.size() > 8) return 0;
  uint32_t v = 0;
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (!std::isxdigit(c)) return 0;
    v = v * 16 + uint32_t(std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
  }
  return v;
}

uint32_t decimalOrZero(const std::string& s) {
  // Nine digits stay below 2^32; ten might not.
  if (s.empty() || s.size() > 9) return 0;
  uint32_t v = 0;
  for (char ch : s) {
    if (!std::isdigit(static_cast<unsigned char>(ch))) return 0;
    v = v * 10 + uint32_t(ch - '0');
  }
  return v;
}

}  // namespace

// ---- linked metrics ---------------------------------------------------------------------------------
void UPDATEBEARINGS(uint16_t glyph, int16_t lsb, int16_t rsb, uint8_t flags) {
  if (glyph >= MAXGLYPHS) return;
  THMETRIC& m = HMTXW()[glyph + 1];
  const int32_t width = int32_t(GLYPHDATA[glyph].xMax()) - GLYPHDATA[glyph].xMin();
  const int32_t oldLsb = m.lsb();
  // The right bearing is not stored; it is what the advance leaves after lsb and box width. With
  // width 400, lsb 50 and advance 500 it is 50. Setting only lsb to 70 keeps that 50, so the
  // advance becomes 520.
  const int32_t oldRsb = int32_t(m.advance()) - oldLsb - width;
  const int32_t newLsb = (flags & 1) ? lsb : oldLsb;
  const int32_t newRsb = (flags & 2) ? rsb : oldRsb;
  m.setLsb(int16_t(newLsb));
  m.setAdvance(zelk::wrapu16(width + newLsb + newRsb));
}

void UPDATELINKEDMETRICS() {
  if (linkedMetricsOff()) return;
  // Each list changes one side only. A glyph in both lists gets both values, because the second
  // pass reads back the lsb the first one stored.
  for (uint32_t i = 1; i <= GROUPS::MG_NUMLEFT; ++i) UPDATEBEARINGS(GROUPS::MG_LEFT[i], GROUPS::MG_LSB, 0, 1);
  for (uint32_t i = 1; i <= GROUPS::MG_NUMRIGHT; ++i) UPDATEBEARINGS(GROUPS::MG_RIGHT[i], 0, GROUPS::MG_RSB, 2);
}

void UPDATEGROUPMETRICS(NODESUNIT::TNODES& nodes, uint16_t glyph, bool recalc) {
  if (METRICS.FIXEDPITCH != 0) {
    // In a fixed-pitch font an edited glyph sets the common advance instead of its group's
    // bearings; glyph 1 is exempt.
    if (glyph != 1) MONOSPACE = zelk::wrapu16(int32_t(nodes.AdvanceX) - nodes.OriginX);
    return;
  }
  // The fresh box is stored in nodes, so the caller's record changes too. Without recalc,
  // nodes.Bounds must already match the outline.
  if (recalc) nodes.Bounds = nodes.IsCubic ? NODESUNIT::BOUNDS_GLYPHNEXACT(nodes) : NODESUNIT::BOUNDS_GLYPHN(nodes);
  GROUPS::MG_UPDATEMETRICS(glyph, zelk::wrap16(int32_t(nodes.Bounds.xMin) - nodes.OriginX),
                           zelk::wrap16(int32_t(nodes.AdvanceX) - nodes.Bounds.xMax));
}

void UPDATEALLLINKEDMETRICS() {
  if (linkedMetricsOff()) return;
  const int32_t n = std::min(GROUPS::NUMGROUPS, GROUPS::MAXGROUPS);
  for (int32_t i = 1; i <= n; ++i) {
    GROUPS::TGROUP& grp = GROUPS::GROUPLIST[i];
    if (!(grp.flags & (GROUPS::LINK_LSB | GROUPS::LINK_RSB))) continue;
    // Forces the members to be resolved again; otherwise GETGLYPHSFORGROUP would return the count
    // it kept.
    grp.built = 0;
    GETGLYPHSFORGROUP(i);
    const uint16_t f = grp.firstglyph;
    // A group with a single valid glyph has nothing to link, and firstglyph 0 means that no string
    // was resolved.
    if (grp.validcount < 2 || f == 0 || f >= MAXGLYPHS) continue;
    const THMETRIC& m = HMTX[f + 1];
    const int32_t width = int32_t(GLYPHDATA[f].xMax()) - GLYPHDATA[f].xMin();
    GROUPS::MG_UPDATEMETRICS(f, m.lsb(), zelk::wrap16(int32_t(m.advance()) - m.lsb() - width));
    GROUPS::MG_POPULATE(true);
    // Applied before the next group is looked at, so a later group whose first glyph was just
    // changed passes on the new bearings.
    UPDATELINKEDMETRICS();
  }
}

// ---- groups and glyph strings -----------------------------------------------------------------------
int32_t GETGLYPHSFORGROUP(int32_t group, bool sorted) {
  if (group < 1 || group > GROUPS::MAXGROUPS) return 0;
  GROUPS::TGROUP& grp = GROUPS::GROUPLIST[group];
  if (grp.built == 1) return grp.validcount;
  if (!grp.defs || grp.defs->empty()) return 0;
  // Works on a copy, since the group is partly freed before the strings are read.
  const std::vector<std::string> defs = *grp.defs;
  GROUPS::GROUP_FREEGROUP(group, false);
  grp.valid->sorted = sorted;
  grp.glyphs.assign(defs.size() + 1, 0);  // entries 1..n
  grp.firstglyph = 0;
  const TPSNAMEINDEX names;
  for (size_t k = 1; k <= defs.size(); ++k) {
    const uint16_t e = GETGLYPHFROMGLYPHSTRING(defs[k - 1]);
    // Entry k belongs to string k, and a string that finds no glyph keeps its place as 0. Glyph 0
    // therefore never becomes a member.
    grp.glyphs[k] = e;
    if (e == 0) continue;
    if (grp.firstglyph == 0) grp.firstglyph = e;
    GROUPS::GROUP_ADDVALIDGLYPH(group, e);
  }
  grp.validcount = grp.valid->count();
  grp.built = 1;
  return grp.validcount;
}

void GETGLYPHSFORGROUPS_FLAGGED(uint32_t mask) {
  const int32_t n = std::min(GROUPS::NUMGROUPS, GROUPS::MAXGROUPS);
  for (int32_t i = 1; i <= n; ++i)
    if (GROUPS::GROUPLIST[i].flags & mask) GETGLYPHSFORGROUP(i);
}

uint16_t GETGLYPHFROMGLYPHSTRING(const std::string& s) {
  std::string name = s;
  // A string of six or more characters starting with '$' goes this way even when its code reads as
  // 0, so that the name behind it is still tried.
  if (const uint32_t code = GROUPS::GROUP_GETUNICODEFROMGLYPHSTRING(s); code != 0 || (s.size() >= 6 && s[0] == '$')) {
    if (code != 0)
      if (const uint16_t g = GETCMAPEX(code); g != 0) return g;
    name = GROUPS::GROUP_GETNAMEFROMGLYPHSTRING(s);  // the name behind the code
  }
  // The font's own names, and "glyph" + number for any glyph of the font (the form a kerning
  // list or group file we write gives a glyph without name and code).
  if (const uint16_t g = FINDDEFPSNAMES(name); g != 0) return g;
  // "uni0041" reads as 0x41 and asks the character map for code 65. The answer is final, even when
  // it is 0.
  if (name.size() >= 7 && name.compare(0, 3, "uni") == 0) return GETCMAPEX(hexOrZero(name.substr(3)));
  if (name.size() >= 6 && name.compare(0, 5, "glyph") == 0) {
    const uint32_t n = decimalOrZero(name.substr(5));
    return (n < NUMGLYPHS && GETGUCODEEX(uint16_t(n)) != 0) ? uint16_t(n) : 0;
  }
  return 0;
}

// ---- whole-font routines --------------------------------------------------------------------------------
int32_t GETMAXGLYPHWIDTH() {
  int32_t best = 0;
  for (uint32_t g = 0; g < NUMGLYPHS && g < uint32_t(MAXGLYPHS); ++g)
    best = std::max<int32_t>(best, UABS(widthOf(uint16_t(g))));
  return best;
}

void NOTEREMOVEDGLYPHS(uint16_t first, uint16_t last) {
  // The range is in the numbering left by the earlier removals, so the order of the log must be
  // kept.
  REMOVEDRANGES.emplace_back(first, last);
  FIRSTMOVEDGLYPH = std::min(FIRSTMOVEDGLYPH, first);
}

void FORGETREMOVEDGLYPHS() {
  REMOVEDRANGES.clear();
  FIRSTMOVEDGLYPH = 0xFFFF;
  // These metrics are found only by way of the removal log, so they go with it.
  OPENEDMETRICS.clear();
}

void NOTEOPENEDMETRICS() {
  const uint32_t n = std::min<uint32_t>(NUMGLYPHS, MAXGLYPHS);
  // Has to run while no removal is noted, since the index used here is taken as the glyph's number
  // at opening.
  OPENEDMETRICS.resize(n);
  for (uint32_t g = 0; g < n; ++g)
    OPENEDMETRICS[g] = {HMTX[g + 1].advance(), int32_t(GLYPHDATA[g].xMin()) - HMTX[g + 1].lsb()};
}

bool METRICSASOPENED(uint16_t g, uint16_t advance, int32_t origin) {
  const uint32_t then = GLYPHINDEXBEFORE(g);
  // A glyph number that maps past the opened font's end has no metrics to compare with.
  if (then >= OPENEDMETRICS.size()) return false;
  return OPENEDMETRICS[then].advance == advance && OPENEDMETRICS[then].origin == origin;
}

int32_t GLYPHINDEXNOW(uint16_t g) {
  // Replays the removals in order. After removing 3..5 and then 10..10, glyph 14 becomes 11 and
  // then 10, while glyph 13 becomes 10 and is found deleted (-1).
  int32_t now = g;
  for (const auto& [first, last] : REMOVEDRANGES) {
    if (now < first) continue;
    if (now <= last) return -1;
    now -= last - first + 1;
  }
  return now;
}

uint32_t GLYPHINDEXBEFORE(uint16_t g) {
  // Undoes the removals, newest first. With 3..5 and then 10..10 removed, glyph 10 goes back to 11
  // and then to 14.
  uint32_t then = g;
  for (auto r = REMOVEDRANGES.rbegin(); r != REMOVEDRANGES.rend(); ++r)
    if (then >= r->first) then += uint32_t(r->second) - r->first + 1;
  return then;
}

int32_t REMOVEGLYPHS(uint16_t first, uint16_t last) {
  if (first > last || last >= NUMGLYPHS) return 0;
  const uint32_t k = uint32_t(last) - first + 1;
  // Every code of the deleted glyphs is unmapped, however many a glyph has and whichever value
  // (code 0 included); the cut then keeps every other code on its glyph, renumbered.
  for (const uint32_t code : CMAPEX::CODESOFGLYPHS(first, last)) SETCMAPEX(0, code, 1);
  CMAPEX::TRUNCATECMAPEX2(first, last);
  // Store entries count from 1, hence the shift of both ends.
  UNISTORE::USREMOVE(uint16_t(first + 1), uint16_t(last + 1));
  NOTEGLYPHSLOTS();
  NOTEREMOVEDGLYPHS(first, last);
  NUMGLYPHS = uint16_t(NUMGLYPHS - k);
  auto& ps = ZELK3H::OTPSW();
  // Goes upwards because each entry moves down by k: every source is read before it is
  // overwritten. Removing 3..5 moves glyph 6 to 3, and its metrics and names from index 7 to 4.
  for (uint32_t g = uint32_t(last) + 1; g < uint32_t(MAXGLYPHS); ++g) {
    GLYPHDATA[g - k] = GLYPHDATA[g];
    HMTXW()[g - k + 1] = HMTXW()[g + 1];
    ps.IDS[g - k + 1] = ps.IDS[g + 1];
    ps.NAMES[g - k + 1] = ps.NAMES[g + 1];
  }
  // The last k slots received nothing in the shift and would otherwise keep duplicates of moved
  // entries.
  for (uint32_t g = uint32_t(MAXGLYPHS) - k; g < uint32_t(MAXGLYPHS); ++g) {
    HMTXW()[g + 1] = THMETRIC{};
    ps.IDS[g + 1] = 0;
    ps.NAMES[g + 1].fill(0);
  }
  KERNTRUNCATE2(first, last);
  SOURCEGLYPHCOUNT = NUMGLYPHS;
  // Clears the records from the new glyph count on, which includes the k slots at the top that the
  // shift left as they were.
  for (uint32_t g = NUMGLYPHS; g < uint32_t(MAXGLYPHS); ++g) GLYPHDATA[g] = TGLYPHDATA{};
  return 0;
}

bool CLEARPSDATA() {
  auto& ps = ZELK3H::OTPSW();
  ps.VALUE = 0;
  // USED limits how much is cleared, so it may be reset only after both arrays are done.
  zelk::zeroFirst(ps.IDS, ps.USED);
  zelk::zeroFirst(ps.NAMES, ps.USED);
  ps.USED = 0;
  return true;
}

bool CONTAINSPS() {
  for (uint32_t g = 0; g < NUMGLYPHS; ++g) {
    // Moves the store's selection and does not restore it; a caller relying on its own selected
    // entry must select it again.
    UNISTORE::USSELECT(uint16_t(g + 1));
    if (UNISTORE::USLENGTH() == 0) continue;
    uint8_t type = 0;
    UNISTORE::USREAD(&type, 1);
    if (type == 7) return true;
  }
  return false;
}

int32_t MEMINIT() {
  UNISTORE::USCLEAR("");
  return 0;
}

std::string GETMEMORY() {
  uint32_t capacity = 0;
  const uint64_t used = UNISTORE::USGETMEMORY(capacity);
  std::string s = std::to_string(used);
  // A trailing point marks a use above capacity: 5 used of 3 gives "5.".
  if (used > capacity) s += ".";
  return s;
}

bool FILECOPY(const std::string& source, const std::string& destination) {
  return UNISTORE::FILECOPY(source, destination);
}

}  // namespace TTHMOD
