// The link step: compiled entries into linked items and kinds; class-kerning records.
#include "layout/tthmod_otlink.h"

#include <cstdio>
#include <vector>

#include "layout/otdres_classes.h"
#include "layout/otmod_state.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_psnames.h"

namespace TTHMOD {

namespace {

// Resolves compiled lookup entries against the open font and checks the class pairs. CREATEOT_2
// first runs linkEntry over every entry of the table, which also tells whether class kerning is
// asked for; only then does buildClassKerning turn kerning pairs into class records. For GPOS,
// reportClassConflicts finally goes through the pair lookups, reading both the linked items and
// those records, so this order must hold. Results go into the entries themselves, the KERNST
// tables and the error text.
int32_t hexValue(const std::string& d) {
  if (d.empty()) return 0;
  int32_t v = 0;
  for (char c : d) {
    int x = -1;
    if (c >= '0' && c <= '9') x = c - '0';
    else if (c >= 'a' && c <= 'f') x = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') x = c - 'A' + 10;
    // One bad digit makes the whole value 0, which linkEntry takes as unusable for a group or a
    // "g" item.
    if (x < 0) return 0;
    v = v * 16 + x;
  }
  return v;
}

std::string hex4(uint16_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", unsigned(v));
  return b;
}

bool isKernClass(int32_t i) {
  const GROUPS::TGROUP& g = GROUPS::GROUPLIST[size_t(i)];
  return (g.flags & GROUPS::KERN_CLASS) != 0 && g.validcount >= 2 && g.valid.has_value();
}

void linkEntry(OTDRES::TENTRY& e, bool& classAsked) {
  e.linked.clear();
  uint8_t kind = OTDRES::KIND_PLAIN;
  const std::string& s = e.compiled;
  const int32_t groups = std::min(GROUPS::NUMGROUPS, GROUPS::MAXGROUPS);
  // Each item shrinks from 5 characters to 4: "@0012g0005" becomes "@0120005", with kind
  // KIND_GROUP if group 12 is populated.
  for (size_t i = 0; i + 4 <= s.size(); i += 5) {
    const char p = s[i];
    const std::string d = s.substr(i + 1, 4);
    const int32_t v = hexValue(d);
    if (p == '@') {
      e.linked += "@" + (d.size() > 1 ? d.substr(1) : d);
      const bool populated = v >= 1 && v <= groups && GETGLYPHSFORGROUP(v) > 0;
      // An entry that already names nothing stays unusable.
      if (kind != OTDRES::KIND_UNUSABLE) kind = populated ? OTDRES::KIND_GROUP : OTDRES::KIND_UNUSABLE;
      continue;
    }
    int32_t value = v;
    if (p == 'g' || p == 'k' || p == 'v') {
      e.linked += d;
    } else {
      value = GETCMAP(uint16_t(v));
      e.linked += hex4(uint16_t(value));
    }
    // The order matters: "k0000" has value 0 and is marked unusable here, and the next test then
    // gives it its real kind. A zero in a "v" item is an ordinary number.
    if (value == 0 && p != 'v') kind = OTDRES::KIND_UNUSABLE;
    if (p == 'k') kind = OTDRES::KIND_KERNPAIRS;
    if (p == 'c') {
      kind = OTDRES::KIND_CLASSKERNING;
      classAsked = true;
    }
  }
  e.kind = kind;
}

// Class records for the kerning pairs on class leaders; the number made.
uint16_t buildClassKerning() {
  const int32_t groups = std::min(GROUPS::NUMGROUPS, GROUPS::MAXGROUPS);
  bool usable = false;
  for (int32_t i = 1; i <= groups; ++i)
    if ((GROUPS::GROUPLIST[size_t(i)].flags & GROUPS::KERN_CLASS) && GETGLYPHSFORGROUP(i) > 0) usable = true;
  if (!usable) return 0;
  // The first class each glyph leads, and the first class it belongs to.
  std::vector<uint16_t> leads(65536, 0), member(65536, 0);
  // Counts down so that the lowest class wins: if classes 3 and 5 both lead with glyph 40,
  // leads[40] ends as 3.
  for (int32_t i = groups; i >= 1; --i) {
    if (!isKernClass(i)) continue;
    leads[GROUPS::GROUP_GETVALIDGLYPH(i, 0)] = uint16_t(i);
    for (int32_t k = 0; k < GROUPS::GROUPLIST[size_t(i)].validcount; ++k) member[GROUPS::GROUP_GETVALIDGLYPH(i, k)] = uint16_t(i);
  }
  for (uint32_t j = 1; j <= KERNST::NUMKERNS; ++j) {
    const KERNST::TKERN pair = KERNST::KERNDATA[j].get();
    uint16_t lc = leads[pair.left], rc = leads[pair.right];
    // A pair between a class leader and a glyph that is in a class without leading one stays a
    // plain pair: both sides become 0 and the test below skips it.
    if (lc == 0 && rc != 0 && member[pair.left] != 0) rc = 0;
    else if (rc == 0 && lc != 0 && member[pair.right] != 0) lc = 0;
    if (lc == 0 && rc == 0) continue;
    KERNST::KERNCLASSFLAG[j] = 1;
    if (KERNST::NUMCLASSKERNS >= KERNST::MAXKERNS) continue;
    KERNST::TKERNCLASS& r = KERNST::KERNCLASSDATA[++KERNST::NUMCLASSKERNS];
    r.left = lc != 0 ? lc : pair.left;
    r.right = rc != 0 ? rc : pair.right;
    r.value = pair.value;
    // Bit 1 says that left is a class number, bit 2 that right is. The leader of class 3 against
    // glyph 70, which is in no class, gives left 3, right 70 and flags 1.
    r.flags = uint8_t((lc != 0 ? 1 : 0) | (rc != 0 ? 2 : 0));
  }
  return KERNST::NUMCLASSKERNS;
}

// The class pairs of one pair lookup that would put a glyph into two classes on one side, in the
// order the class pair writer places them; each such glyph is reported once.
bool reportClassConflicts(const OTDRES::t3lookup& lk, std::vector<uint8_t>& reported) {
  // Each side has its own list, so a glyph may be in one class on the left and in another on the
  // right. The lists are new for each lookup but grow over its entries, which makes the entry
  // order count.
  OTDRES::TCLASSLIST first, second;
  OTDRES::TGROUPREF firstRefs{}, secondRefs{};
  bool any = false;
  auto note = [&](uint16_t c1, uint16_t c2, uint16_t g1, uint16_t g2) {
    for (auto [c, g] : {std::pair{c1, g1}, std::pair{c2, g2}}) {
      // Class 0 together with a glyph number marks a conflict. `any` is set before the repeat
      // test, so a glyph named earlier still counts.
      if (c != 0 || g == 0) continue;
      any = true;
      if (reported[g]) continue;
      reported[g] = 1;
      std::string name = GETPSNAMEEX(g, GETGUCODEEX(g));
      if (name.empty()) name = "glyph" + std::to_string(g);
      OTMOD::FILEMESSAGE(lk.file, "Glyph " + name + " already in another class\r");
    }
  };
  for (const OTDRES::TENTRY& e : lk.entries) {
    if (e.kind == OTDRES::KIND_GROUP) {
      uint16_t g1 = 0, g2 = 0;
      const uint16_t c1 = OTDRES::ADDCLASSDETAILS(first, firstRefs, OTDRES::GETPREFIX(e.linked, 1),
                                                  OTDRES::GETVALUE(e.linked, 1), {}, &g1);
      const uint16_t c2 = OTDRES::ADDCLASSDETAILS(second, secondRefs, OTDRES::GETPREFIX(e.linked, 2),
                                                  OTDRES::GETVALUE(e.linked, 2), {}, &g2);
      note(c1, c2, g1, g2);
    } else if (e.kind == OTDRES::KIND_CLASSKERNING) {
      for (uint32_t r = 1; r <= KERNST::NUMCLASSKERNS; ++r) {
        const KERNST::TKERNCLASS& k = KERNST::KERNCLASSDATA[r];
        if (k.left == 0 || k.right == 0) continue;
        uint16_t g1 = 0, g2 = 0;
        const uint16_t c1 = OTDRES::ADDCLASSDETAILS(first, firstRefs, (k.flags & 1) ? '@' : 'g', k.left, {}, &g1);
        const uint16_t c2 = OTDRES::ADDCLASSDETAILS(second, secondRefs, (k.flags & 2) ? '@' : 'g', k.right, {}, &g2);
        note(c1, c2, g1, g2);
      }
    }
  }
  return any;
}

}  // namespace

int32_t CREATEOT_2(int32_t table) {
  if (table < 1 || table > 2) return 0;
  bool classAsked = false;
  for (OTDRES::t3lookup& lk : OTDRES::TYPELOOKUP[size_t(table)].lookups)
    for (OTDRES::TENTRY& e : lk.entries) linkEntry(e, classAsked);
  if (classAsked && buildClassKerning() == 0) {
    OTMOD::OTERROR += "Class Kerning is selected but there are no populated kerning groups\r";
    return 2;
  }
  // Pairs the class pair writer would have to leave out are reported here, before the save
  // goes on.
  int32_t result = 0;
  if (table == 2) {
    // Shared by all pair lookups, so a glyph is reported once for the table; the loop goes on
    // after a conflict to gather the rest.
    std::vector<uint8_t> reported(65536, 0);
    for (const OTDRES::t3lookup& lk : OTDRES::TYPELOOKUP[2].lookups)
      if (lk.type == 2 && reportClassConflicts(lk, reported)) result = 2;
  }
  return result;
}

}  // namespace TTHMOD
