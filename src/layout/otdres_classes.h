// OTDRES: class assignment for one side of a class pair subtable. Glyphs and glyph groups get
// class numbers from 1; a group's members share its class; a glyph can be in one class only.
// The link step uses it to find the pairs that cannot be placed, the class pair writer to build
// its ClassDef tables.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace OTDRES {

struct TCLASSLIST {
  uint16_t classCount = 0;               // highest class handed out
  uint16_t lastGlyph = 0;                // highest glyph with a class, 0 when none
  uint16_t firstGlyph = 0;               // lowest glyph with a class, 0 when none
  std::vector<uint16_t> classOf = std::vector<uint16_t>(65536, 0);  // per glyph, 0 = none
  std::vector<uint8_t> single = std::vector<uint8_t>(65536, 0);     // 1 = class made for the glyph alone
};

// The class made for each group (1..500), 0 = none yet.
using TGROUPREF = std::array<uint16_t, 501>;

// Gives glyph the class; false for glyph 0 and a glyph that has a class already.
bool ADDTOCLASSLIST(TCLASSLIST& list, uint16_t glyph, uint16_t cls);

// The class of a group (kind '@', number = group) or a glyph (any other kind), made when
// missing; `added` hears every glyph that received the class now. 0 when a glyph would enter a
// second class: `conflict` (when given) receives that glyph.
uint16_t ADDCLASSDETAILS(TCLASSLIST& list, TGROUPREF& refs, char kind, uint16_t number,
                         const std::function<void(uint16_t glyph)>& added = {}, uint16_t* conflict = nullptr);

}  // namespace OTDRES
