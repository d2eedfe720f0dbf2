// TTHMOD: the components a save leaves out of composites, those that a font must not have: a
// component naming a glyph the font does not have, and one that closes a loop of composites.
#pragma once

#include <cstdint>
#include <vector>

namespace TTHMOD {

// A component a save leaves out of a composite: one that names a glyph the font does not have,
// or one that closes a loop of composites (a glyph that would contain itself, directly or
// through other composites).
struct TCOMPONENTCUT {
  uint16_t glyph = 0;      // the composite (0-based)
  uint16_t component = 0;  // its component (1-based)
  bool loop = false;       // true: closes a loop; false: names a glyph past the font's last
  friend bool operator==(const TCOMPONENTCUT&, const TCOMPONENTCUT&) = default;
};
// The components of the font's composites, as the store holds them, that a font must not have,
// by glyph and component. Composites are walked from glyph 0 on, each component in turn and into
// the composites it names; the component that leads back to a composite being walked is the one
// cut, so that a glyph containing itself loses that component and a loop of several composites
// loses the one component that closes it. Deep nesting and components shared by several
// composites are no loops and stay.
std::vector<TCOMPONENTCUT> COMPONENTCUTS();
// The same list, taken from the CutComponentsOut scope that lives (no composite changes while one
// does), or worked out afresh when none does.
std::vector<TCOMPONENTCUT> COMPONENTCUTSNOW();

// The component glyphs of every composite as the store holds them, as far as its entry holds
// them: those of glyph g are parts[first[g]] to parts[first[g + 1] - 1] (first has one entry
// more than the font has glyphs).
struct TCOMPONENTTABLE {
  std::vector<uint32_t> first;
  std::vector<uint16_t> parts;
};
TCOMPONENTTABLE COMPONENTTABLE();
// The composites of such a table that use one of `used` (glyphs of the table), as a component or
// through composites that do, in ascending order, `used` itself left out: the glyphs that change
// when those do. Parts naming no glyph of the table are passed over. Linear in the table.
std::vector<uint16_t> COMPOSITESUSING(const TCOMPONENTTABLE& table, const std::vector<uint16_t>& used);

// While one lives, composite assembly (COMPOSE, COMPOSEVAR) leaves out the components that
// COMPONENTCUTS names as the scope begins, as the glyf writer leaves them out: a composite drawn
// out (a charstring, an instance's outline, a measured box) is the one a TrueType save of the font
// draws, a glyph containing itself without the component that closes the loop, a glyph using it
// with the rest of its outline. Scopes nest; the outermost one's list holds. One thread's
// assembly only; no composite may change while one lives.
class CutComponentsOut {
 public:
  CutComponentsOut();
  ~CutComponentsOut();
  CutComponentsOut(const CutComponentsOut&) = delete;
  CutComponentsOut& operator=(const CutComponentsOut&) = delete;
  // The components left out, by glyph and component (as COMPONENTCUTS gives them).
  const std::vector<TCOMPONENTCUT>& cuts() const;

 private:
  bool owner_ = false;
};

}  // namespace TTHMOD
