// Flattened sizes of composites, each glyph measured once.
#include "model/tthmod_flatsize.h"

#include <algorithm>

#include "model/cmapex.h"
#include "model/nodesunit_record.h"
#include "model/tthmod_compcuts.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_psnames.h"

namespace TTHMOD {

namespace {

uint64_t capped(uint64_t v) { return std::min<uint64_t>(v, MAXFLATCOUNT + 1); }

}  // namespace

std::string GLYPHWORDS(uint16_t g) {
  return "glyph #" + std::to_string(g) + " (" + GETPSNAMEEX(g, GETGUCODEEX(g)) + ")";
}

std::string DRAWNOUTLIMITREASON(uint16_t g, const std::string& into) {
  return GLYPHWORDS(g) + " cannot be drawn out into " + into + ": with its components it needs more than the " +
         std::to_string(NODESUNIT::MAXPOINTS) + " points (implied ones counted) or " +
         std::to_string(NODESUNIT::MAXCONTOURS) + " contours an outline can have";
}

std::vector<TFLATSIZE> FLATSIZES() {
  const uint32_t n = NUMGLYPHS;
  const TCOMPONENTTABLE table = COMPONENTTABLE();
  const std::vector<uint32_t>& first = table.first;
  const std::vector<uint16_t>& parts = table.parts;

  std::vector<TFLATSIZE> sizes(n);
  for (uint32_t g = 0; g < n; ++g) {
    const TGLYPHDATA& rec = GLYPHDATA[g];
    if (first[g] == first[g + 1] && rec.numberOfContours() > 0) {
      sizes[g].points = rec.points();
      sizes[g].contours = uint64_t(rec.numberOfContours());
    }
  }
  // Walked as the components a save leaves out are found (glyph 0 on, each component in turn and
  // into the composites it names), without recursion; a glyph is summed up once all its
  // components are.
  std::vector<uint8_t> state(n, 0);  // 0 not walked yet, 1 being walked, 2 walked
  struct TStep {
    uint16_t glyph;
    uint32_t next;  // its next component in parts
  };
  std::vector<TStep> path;
  for (uint32_t root = 0; root < n; ++root) {
    if (state[root] != 0 || first[root] == first[root + 1]) continue;
    state[root] = 1;
    path.push_back({uint16_t(root), first[root]});
    while (!path.empty()) {
      TStep& step = path.back();
      const uint16_t g = step.glyph;
      if (step.next == first[g + 1]) {
        state[g] = 2;
        path.pop_back();
        continue;
      }
      const uint16_t c = parts[step.next];
      if (c >= n || state[c] == 1) {
        ++step.next;  // left out
        sizes[g].cut = true;
        continue;
      }
      if (state[c] == 0 && first[c] != first[c + 1]) {
        state[c] = 1;
        path.push_back({c, first[c]});  // step is not used past this point
        continue;
      }
      ++step.next;
      TFLATSIZE& s = sizes[g];
      const TFLATSIZE& part = sizes[c];
      s.points = capped(s.points + part.points);
      s.contours = capped(s.contours + part.contours);
      s.placements = capped(s.placements + 1 + part.placements);
      s.depth = std::max(s.depth, part.depth + 1);
      s.cut = s.cut || part.cut;
    }
  }
  return sizes;
}

std::string FLATLIMITREASON(const std::vector<TFLATSIZE>& sizes) {
  // The words naming a glyph (its code found in the character map, its block's name) are built
  // only for the glyph that passes a limit: a font of many composites is checked in one pass over
  // the counts.
  const std::string most = std::to_string(MAXFLATCOUNT);
  for (size_t g = 0; g < sizes.size(); ++g) {
    const TFLATSIZE& s = sizes[g];
    if (s.depth == 0) continue;
    if (s.depth > uint32_t(MAXCOMPOSEDEPTH))
      return GLYPHWORDS(uint16_t(g)) + " nests composites " + std::to_string(s.depth) +
             " levels deep; a composite glyph can nest at most " + std::to_string(MAXCOMPOSEDEPTH);
    if (s.points > MAXFLATCOUNT)
      return GLYPHWORDS(uint16_t(g)) + " comes to more than " + most +
             " points with its components drawn in; a composite glyph can have at most " + most;
    if (s.contours > MAXFLATCOUNT)
      return GLYPHWORDS(uint16_t(g)) + " comes to more than " + most +
             " contours with its components drawn in; a composite glyph can have at most " + most;
    if (s.placements > MAXFLATCOUNT)
      return GLYPHWORDS(uint16_t(g)) + " draws in more than " + most +
             " copies of components; a composite glyph can draw in at most " + most;
  }
  return {};
}

std::string FLATLIMITREASON() { return FLATLIMITREASON(FLATSIZES()); }

}  // namespace TTHMOD
