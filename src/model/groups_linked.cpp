// Linked metrics lists and kerning classes from glyph groups.
#include "model/groups_linked.h"

#include <cstdio>
#include <string>

#include "model/groups.h"

namespace GROUPS {

uint16_t MG_GLYPH = 0;
int16_t MG_LSB = 0, MG_RSB = 0;
std::array<uint16_t, 65536> MG_LEFT{};
uint16_t MG_NUMLEFT = 0;
std::array<uint16_t, 65536> MG_RIGHT{};
uint16_t MG_NUMRIGHT = 0;
std::array<uint16_t, 65536> KERNCLASS_TT{};
bool KERNING_TT = false;

namespace {

int32_t groupCount() { return NUMGROUPS < MAXGROUPS ? NUMGROUPS : MAXGROUPS; }

// Fills list with the members of group i other than MG_GLYPH; the count when MG_GLYPH is a
// member, else 0.
uint16_t collect(int32_t i, std::array<uint16_t, 65536>& list) {
  uint32_t n = 0;
  bool mine = false;
  for (int32_t k = 0; k < GROUPLIST[i].validcount; ++k) {
    const uint16_t g = GROUP_GETVALIDGLYPH(i, k);
    if (g == 0) continue;
    if (g == MG_GLYPH) {
      mine = true;
      continue;
    }
    if (n + 1 < list.size()) list[++n] = g;
  }
  return mine ? uint16_t(n) : 0;
}

bool isClass(int32_t i) {
  const TGROUP& g = GROUPLIST[i];
  return (g.flags & KERN_CLASS) != 0 && g.validcount >= 2 && g.valid.has_value();
}

std::string glyphText(uint16_t glyph) {
  char b[8];
  std::snprintf(b, sizeof b, "$%04X", glyph);
  return b;
}

}  // namespace

int32_t MG_UPDATEMETRICS(uint16_t glyph, int16_t lsb, int16_t rsb) {
  MG_GLYPH = glyph;
  MG_LSB = lsb;
  MG_RSB = rsb;
  return 0;
}

int16_t GET_MG_LSB() { return MG_LSB; }
int16_t GET_MG_RSB() { return MG_RSB; }

int32_t MG_POPULATE(bool on) {
  MG_NUMLEFT = 0;
  MG_NUMRIGHT = 0;
  if (!on || NUMGROUPS == 0) return 0;
  for (int32_t i = 1; i <= groupCount(); ++i) {
    const TGROUP& g = GROUPLIST[i];
    if ((g.flags & LINK_LSB) && MG_NUMLEFT == 0 && g.built == 1) MG_NUMLEFT = collect(i, MG_LEFT);
    if ((g.flags & LINK_RSB) && MG_NUMRIGHT == 0 && g.built == 1) MG_NUMRIGHT = collect(i, MG_RIGHT);
    if (MG_NUMLEFT != 0 && MG_NUMRIGHT != 0) break;
  }
  return int32_t(MG_NUMLEFT) + MG_NUMRIGHT;
}

int32_t GETKERNINGCLASS(uint16_t glyph) {
  for (int32_t i = 1; i <= groupCount(); ++i)
    if (isClass(i) && GROUP_GETVALIDGLYPH(i, 0) == glyph) return i;
  return 0;
}

int32_t CHECKKERNINGCLASS(uint16_t glyph) {
  const std::string t = glyphText(glyph);
  for (int32_t i = 1; i <= groupCount(); ++i)
    if (isClass(i) && GROUPLIST[i].valid->contains(t)) return i;
  return 0;
}

uint16_t CREATEKERNCLASSTT() {
  uint32_t writes = 0;
  for (int32_t i = 1; i <= groupCount(); ++i) {
    const TGROUP& g = GROUPLIST[i];
    if (!(g.flags & KERN_CLASS) || g.validcount <= 1) continue;
    const uint16_t leader = GROUP_GETVALIDGLYPH(i, 0);
    if (leader == 0) continue;
    for (int32_t k = 1; k < g.validcount; ++k) {
      const uint16_t m = GROUP_GETVALIDGLYPH(i, k);
      if (m == 0) continue;
      KERNCLASS_TT[m] = leader;
      ++writes;
    }
  }
  return uint16_t(writes);
}

}  // namespace GROUPS
