// Composites made simple before glyphs are deleted: a composite that uses a glyph that goes keeps
// its drawing as contours of its own, its components placed through every level of nesting as
// composite assembly places them. Each glyph's outline is worked out once per deletion, so that
// composites sharing their components (however many times over, however deep) cost no more than
// the glyphs they reach.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_record.h"
#include "model/nodesunit_transform.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_removal.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

namespace {

using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

// The outline composite assembly takes from a component glyph: its contours' slots one after
// another (each contour's nodes, its closing copy and the slot after them), as the composer copies
// them.
struct TFlat {
  std::vector<uint16_t> counts;  // ContourCount of each contour
  std::vector<TPOINT> points, control2, control1, qcontrol;
  std::vector<uint8_t> flags;
  size_t bytes() const { return counts.size() * 2 + points.size() * (4 * sizeof(TPOINT) + 1); }
};

TFlat flatten(const TNODES& r) {
  TFlat f;
  const int contours = std::min<int>(r.NumContours, NODESUNIT::MAXCONTOURS);
  for (int j = 1; j <= contours; ++j) {
    const int s = r.ContourStart[j], cnt = r.ContourCount[j];
    if (s < 1 || s + cnt > NODESUNIT::MAXPOINTS) continue;  // as assembly, which would stop there
    f.counts.push_back(uint16_t(cnt));
    const auto take = [&](const auto& from, auto& to) { to.insert(to.end(), from.begin() + s, from.begin() + s + cnt + 1); };
    take(r.Points, f.points);
    take(r.Control2, f.control2);
    take(r.Control1, f.control1);
    take(r.QControl, f.qcontrol);
    take(r.PointFlags, f.flags);
  }
  return f;
}

// Why a composite cannot be made simple.
enum class TWhy { none, points, contours, depth, loop, components };

// The outlines of a deletion's pass, by glyph.
class TUncomposer {
 public:
  // Appends the placed outlines of the components in nodes (the record of composite g, opened) to
  // it, as composite assembly does; false, with why, when they do not fit an outline record or
  // the components nest too deep or come back to a glyph they are part of.
  bool assemble(TNODES& nodes, uint16_t g) {
    active.push_back(g);
    const bool ok = place(nodes);
    active.pop_back();
    return ok;
  }

  TWhy why = TWhy::none;

  // Drops the outlines kept when they take much memory (between glyphs only: placing holds
  // pointers into them).
  void trim() {
    constexpr size_t KEEPBYTES = size_t(256) << 20;
    if (kept > KEEPBYTES) {
      memo.clear();
      kept = 0;
    }
  }

 private:
  struct TLevel {
    std::unique_ptr<TNODES> nodes = NODESUNIT::newNodes();
    std::unique_ptr<TEMPGLYPH> temp = std::make_unique<TEMPGLYPH>();
  };

  bool place(TNODES& nodes) {
    int k = 0, a = 1;
    const int comps = std::min<int>(nodes.NumComponents, NODESUNIT::MAXCOMPONENTS);
    for (int i = 1; i <= comps; ++i) {
      const TFlat* src = component(nodes.Components[i].glyph());
      if (src == nullptr) return false;
      size_t at = 0;
      for (const uint16_t cnt : src->counts) {
        if (k >= NODESUNIT::MAXCONTOURS) return fail(TWhy::contours);
        if (a + cnt > NODESUNIT::MAXPOINTS) return fail(TWhy::points);
        ++k;
        nodes.ContourStart[k] = uint16_t(a);
        const size_t slots = size_t(cnt) + 1;
        std::copy_n(src->points.begin() + at, slots, nodes.Points.begin() + a);
        std::copy_n(src->control2.begin() + at, slots, nodes.Control2.begin() + a);
        std::copy_n(src->control1.begin() + at, slots, nodes.Control1.begin() + a);
        std::copy_n(src->qcontrol.begin() + at, slots, nodes.QControl.begin() + a);
        std::copy_n(src->flags.begin() + at, slots, nodes.PointFlags.begin() + a);
        nodes.ContourCount[k] = cnt;
        nodes.ContourTag[k] = uint16_t(i);
        nodes.NumContours = uint16_t(k);
        TRANSFORM(unused, nodes, 0, k);
        a += cnt + 1;
        at += slots;
      }
    }
    nodes.NumPoints = uint16_t(a - 1);
    nodes.NumContours = uint16_t(k);
    NODESUNIT::ZEROFLAGS(nodes);
    return true;
  }

  bool fail(TWhy w) {
    why = w;
    return false;
  }

  // The outline glyph c gives as a component, placed at its own origin; nullptr when it cannot
  // be assembled.
  const TFlat* component(uint16_t c) {
    if (const auto it = memo.find(c); it != memo.end()) return &it->second;
    if (std::find(active.begin(), active.end(), c) != active.end()) return fail(TWhy::loop), nullptr;
    if (levels.size() < active.size()) levels.resize(active.size());
    std::unique_ptr<TLevel>& level = levels[active.size() - 1];
    if (!level) level = std::make_unique<TLevel>();
    TNODES& r = *level->nodes;
    OPENGLYPH(r, *level->temp, c, false);
    if (r.NumComponents > 0) {
      // as assembly nests: the glyph being made simple and at most 15 composites below it
      const bool ok = int(active.size()) < MAXCOMPOSEDEPTH ? assemble(r, c) : fail(TWhy::depth);
      if (!ok) {
        CLEARDECODED(r);
        return nullptr;
      }
      NODESUNIT::ADDALLCONTROLSN(r);
    }
    TFlat f = flatten(r);
    CLEARDECODED(r);
    kept += f.bytes();
    return &memo.emplace(c, std::move(f)).first->second;
  }

  const TEMPGLYPH unused{};  // placing a contour reads no glyph record
  std::unordered_map<uint16_t, TFlat> memo;
  size_t kept = 0;
  std::vector<uint16_t> active;
  std::vector<std::unique_ptr<TLevel>> levels;
};

// The glyph as a message names it: its number and, when it has one, its name.
std::string glyphText(uint32_t g) {
  const std::string name = ZELK3H::OTPS().name(int(g));
  return "glyph " + std::to_string(g) + (name.empty() ? std::string() : " (" + name + ")");
}

std::string refusalText(uint16_t first, uint16_t last, uint32_t g, TWhy why) {
  const std::string range =
      first == last ? "Glyph " + std::to_string(first) : "Glyphs " + std::to_string(first) + " to " + std::to_string(last);
  std::string reason;
  switch (why) {
    case TWhy::points:
      reason = "its outline would have more than the " + std::to_string(NODESUNIT::MAXPOINTS) + " points an outline holds";
      break;
    case TWhy::contours:
      reason = "its outline would have more than the " + std::to_string(NODESUNIT::MAXCONTOURS) +
               " contours an outline holds";
      break;
    case TWhy::components:
      reason = "it has more than the " + std::to_string(NODESUNIT::MAXCOMPONENTS) + " components an outline holds";
      break;
    case TWhy::depth:
      reason = "its components nest more than " + std::to_string(MAXCOMPOSEDEPTH) + " levels deep";
      break;
    default:
      reason = "it contains itself through its components";
      break;
  }
  return range + " cannot be deleted: " + glyphText(g) + (first == last ? " uses it" : " uses them") +
         " and would become a simple glyph, but " + reason + ".";
}

// The components of composite g as stored: as opening gives them or, for one with more than an
// outline record holds (which opens without them), read from its entry.
std::vector<NODESUNIT::TCOMP> storedComponents(uint16_t g) {
  const TGLYPHDATA& rec = GLYPHDATA[g];
  if (rec.components() <= uint32_t(NODESUNIT::MAXCOMPONENTS)) return GLYPHCOMPONENTS(g);
  std::string scratch;
  const std::string_view b = UNISTORE::STORE().entryView(uint16_t(g + 1), scratch);
  const size_t at = 1 + size_t(rec.instructionLength());
  std::vector<NODESUNIT::TCOMP> comps;
  for (size_t k = 0; k < rec.components() && at + 18 * (k + 1) <= b.size(); ++k) {
    NODESUNIT::TCOMP c;
    std::memcpy(c.raw.data(), b.data() + at + 18 * k, 18);
    comps.push_back(c);
  }
  return comps;
}

// The kept composites (0-based) that use a glyph first..last or one after them, as stored.
template <class F>
void eachUser(uint16_t first, uint16_t last, F&& f) {
  for (uint32_t i = 0; i < NUMGLYPHS; ++i) {
    if ((i >= first && i <= last) || !ISCOMPOSITE(uint16_t(i))) continue;
    const std::vector<NODESUNIT::TCOMP> stored = storedComponents(uint16_t(i));
    if (std::any_of(stored.begin(), stored.end(), [first](const NODESUNIT::TCOMP& c) { return c.glyph() >= first; }))
      if (!f(uint16_t(i), stored)) return;
  }
}

bool usesRange(const std::vector<NODESUNIT::TCOMP>& stored, uint16_t first, uint16_t last) {
  return std::any_of(stored.begin(), stored.end(),
                     [first, last](const NODESUNIT::TCOMP& c) { return c.glyph() >= first && c.glyph() <= last; });
}

// The first composite that cannot be made simple, as the text that refuses the deletion; empty
// when all can. The outlines worked out stay in u.
std::string check(TUncomposer& u, uint16_t first, uint16_t last) {
  std::string refusal;
  auto nodes = NODESUNIT::newNodes();
  auto temp = std::make_unique<TEMPGLYPH>();
  eachUser(first, last, [&](uint16_t i, const std::vector<NODESUNIT::TCOMP>& stored) {
    if (!usesRange(stored, first, last)) return true;
    OPENGLYPH(*nodes, *temp, i, false);
    if (GLYPHDATA[i].components() > uint32_t(NODESUNIT::MAXCOMPONENTS)) {
      refusal = refusalText(first, last, i, TWhy::components);  // it opens without them
    } else if (!u.assemble(*nodes, i)) {
      refusal = refusalText(first, last, i, u.why);
    } else if (nodes->IsCubic && !CUBICSLOTSFIT(*nodes)) {
      refusal = refusalText(first, last, i, TWhy::points);  // as the store keeps cubic outlines
    }
    CLEARDECODED(*nodes);
    u.trim();
    return refusal.empty();
  });
  return refusal;
}

}  // namespace

std::string UNCOMPOSEREMOVED(uint16_t first, uint16_t last) {
  if (last < first) return {};
  TUncomposer u;
  if (std::string refusal = check(u, first, last); !refusal.empty()) return refusal;
  auto nodes = NODESUNIT::newNodes();
  auto temp = std::make_unique<TEMPGLYPH>();
  // Every composite that uses a glyph that goes is made simple before any other is renumbered:
  // each is assembled from the components as numbered now.
  eachUser(first, last, [&](uint16_t i, const std::vector<NODESUNIT::TCOMP>& stored) {
    if (!usesRange(stored, first, last)) return true;
    OPENGLYPH(*nodes, *temp, i, true);
    // the placed contours stay as a simple outline, boxed as its points are: the composite's own
    // box may differ from them (a component offset rounded otherwise, a box set by hand)
    u.assemble(*nodes, i);
    u.trim();
    nodes->NumComponents = 0;
    nodes->Bounds = nodes->IsCubic ? NODESUNIT::BOUNDS_GLYPHNEXACT(*nodes) : NODESUNIT::BOUNDS_GLYPHN(*nodes);
    CLOSEGLYPH(*nodes, i, true);
    return true;
  });
  // The others follow their components to where they go, renumbered where they are stored: they
  // keep their flags (the component that lends them their metrics among them) and instructions.
  const uint16_t removed = uint16_t(last - first + 1);
  eachUser(first, last, [&](uint16_t i, const std::vector<NODESUNIT::TCOMP>& stored) {
    if (usesRange(stored, first, last) || RENUMBERSTOREDCOMPONENTS(i, stored, first, last)) return true;
    // a record the store could not renumber in place (its entry too short): renumbered here
    OPENGLYPH(*nodes, *temp, i, true);
    const int comps = std::min<int>(nodes->NumComponents, NODESUNIT::MAXCOMPONENTS);
    for (int k = 1; k <= comps; ++k) {
      const uint16_t c = nodes->Components[k].glyph();
      if (c > last && c < NUMGLYPHS) nodes->Components[k].setGlyph(uint16_t(c - removed));
    }
    CLOSEGLYPH(*nodes, i, true);
    return true;
  });
  return {};
}

}  // namespace TTHMOD
