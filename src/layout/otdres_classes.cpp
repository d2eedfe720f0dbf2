// Class assignment for class pair subtables.
#include "layout/otdres_classes.h"

#include <algorithm>

#include "model/groups.h"

namespace OTDRES {

bool ADDTOCLASSLIST(TCLASSLIST& list, uint16_t glyph, uint16_t cls) {
  if (glyph == 0 || list.classOf[glyph] != 0) return false;
  if (glyph > list.lastGlyph) list.lastGlyph = glyph;
  // 0 can stand for "none" because glyph 0 is refused above.
  if (list.firstGlyph == 0 || glyph < list.firstGlyph) list.firstGlyph = glyph;
  list.classOf[glyph] = cls;
  return true;
}

uint16_t ADDCLASSDETAILS(TCLASSLIST& list, TGROUPREF& refs, char kind, uint16_t number,
                         const std::function<void(uint16_t)>& added, uint16_t* conflict) {
  if (kind == '@') {
    if (number == 0 || number > GROUPS::MAXGROUPS) return 0;
    // A group met before returns its class at once, without reporting its members to `added`
    // again.
    if (refs[number] != 0) return refs[number];
    const uint16_t cls = ++list.classCount;
    refs[number] = cls;
    const GROUPS::Tglist& glyphs = GROUPS::GROUPLIST[number].glyphs;
    for (size_t k = 1; k < glyphs.size(); ++k) {
      const uint16_t g = glyphs[k];
      if (g == 0) continue;
      // Without this test the group would conflict with the class it has just given out itself.
      if (list.classOf[g] == cls) continue;  // two members naming one glyph
      if (list.classOf[g] != 0) {
        // With glyph 5 alone in class 1, a group holding 5 opens class 2 and stops here with 5 as
        // the conflict.
        if (conflict) *conflict = g;
        return 0;
      }
      ADDTOCLASSLIST(list, g, cls);
      if (added) added(g);
    }
    return cls;
  }
  if (number == 0) return 0;
  if (list.classOf[number] != 0) {
    // A glyph classed through a group cannot be named alone, since its class would bring in the
    // other members.
    if (list.single[number] == 1) return list.classOf[number];
    if (conflict) *conflict = number;
    return 0;
  }
  const uint16_t cls = ++list.classCount;
  ADDTOCLASSLIST(list, number, cls);
  list.single[number] = 1;
  if (added) added(number);
  return cls;
}

}  // namespace OTDRES
