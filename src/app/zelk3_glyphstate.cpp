/*
 * Turns outlines, glyphs and variation data into byte strings, so that two states can be tested
 * for equality by comparing strings. OUTLINESTATE describes an outline slot by slot, while
 * POINTSSTATE describes only what its points are, wherever they are stored. POINTSASTHEYWERE uses
 * both to recognise an edit that left the points unchanged and to put the earlier record back.
 * PRESSBEGIN and PRESSEND bracket one press with that test and also take back the undo steps and
 * the change mark, so PRESSBEGIN has to run before the edit.
 */
#include "app/zelk3_glyphstate.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/zelk3_globals.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "variation/interpolate.h"
#include "variation/interpolate_walk.h"
#include "variation/varimod_model.h"

namespace ZELK3 {

namespace {

// Appends the object's own bytes, so T must hold its data directly; a vector would add its
// pointers instead of its elements, which is why callers walk vectors themselves.
template <class T>
void putValue(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// No length is written, so the caller first has to write whatever determines n, or lists of
// different lengths could run together.
template <class T>
void putSlots(std::string& out, const T* first, size_t n) {
  out.append(reinterpret_cast<const char*>(first), n * sizeof(T));
}

// a glyph's colour layers as its COLR record gives them
void putColourLayers(std::string& out, const NODESUNIT::TCOLOURLAYERS& l) {
  putValue(out, l.flags);
  putValue(out, l.baseGlyph);
  putValue(out, l.layerCount);
  putSlots(out, l.layers.data(), std::min<size_t>(l.layerCount, NODESUNIT::MAXLAYERS) + 1);
}

}  // namespace

// Slots are copied in place, slot 0 included: 2 contours give slots 0 to 2. The counts are capped
// before the 1 is added, so an oversized count cannot read past the arrays. Without
// componentMarks, ComponentFlags are left out and the point flags are reduced to PF_KEEP.
std::string OUTLINESTATE(const NODESUNIT::TNODES& n, bool componentMarks) {
  std::string out;
  putValue(out, n.NumContours);
  putValue(out, n.NumComponents);
  putValue(out, n.NumPoints);
  putValue(out, n.IsCubic);
  putValue(out, n.OriginX);
  putValue(out, n.AdvanceX);
  const size_t contours = std::min<size_t>(n.NumContours, NODESUNIT::MAXCONTOURS) + 1;
  putSlots(out, n.ContourStart.data(), contours);
  putSlots(out, n.ContourCount.data(), contours);
  const size_t used = size_t(NODESUNIT::USEDSLOTS(n));
  putSlots(out, n.Points.data(), used);
  putSlots(out, n.Control1.data(), used);
  putSlots(out, n.Control2.data(), used);
  putSlots(out, n.QControl.data(), used);
  putSlots(out, n.PointHint.data(), used);
  // the kind of every point, not whether it is selected (without the marks: nor the other bits a
  // cleared selection clears)
  const uint8_t kept = componentMarks ? uint8_t(~(NODESUNIT::PF_SELECTED | NODESUNIT::PF_QSELECTED))
                                      : uint8_t(NODESUNIT::PF_KEEP);
  for (size_t i = 0; i < used; ++i) out.push_back(char(n.PointFlags[i] & kept));
  const size_t components = std::min<size_t>(n.NumComponents, NODESUNIT::MAXCOMPONENTS) + 1;
  putSlots(out, n.Components.data(), components);
  if (componentMarks) putSlots(out, n.ComponentFlags.data(), components);
  putColourLayers(out, n.ColourLayers);
  return out;
}

// Leaves out ContourStart and writes each contour's count and points in order, so the same points
// held in other slots give the same string.
std::string POINTSSTATE(const NODESUNIT::TNODES& n) {
  std::string out;
  const int contours = std::min<int>(n.NumContours, NODESUNIT::MAXCONTOURS);
  putValue(out, uint16_t(contours));
  putValue(out, n.IsCubic);
  putValue(out, n.OriginX);
  putValue(out, n.AdvanceX);
  for (int c = 1; c <= contours; ++c) {
    const int first = n.ContourStart[size_t(c)];
    // Limits the count so that the last slot read is MAXPOINTS: a contour starting at MAXPOINTS -
    // 1 can give at most 2 points.
    const int count = std::clamp<int>(n.ContourCount[size_t(c)], 0, NODESUNIT::MAXPOINTS + 1 - first);
    putValue(out, uint16_t(count));
    for (int s = first; s < first + count; ++s) {
      const size_t i = size_t(s);
      const uint8_t flags = n.PointFlags[i];
      putValue(out, n.Points[i]);
      putValue(out, uint8_t(flags & NODESUNIT::PF_ONCURVE));
      putValue(out, n.PointHint[i]);
      if (n.IsCubic) {
        putValue(out, n.Control1[i]);
        putValue(out, n.Control2[i]);
      } else {
        // a quadratic segment is a line or a curve through its control
        putValue(out, uint8_t(flags & NODESUNIT::PF_CURVE));
        // The control of a straight segment has no effect on the shape, so a leftover value there
        // must not make two outlines differ.
        if (flags & NODESUNIT::PF_CURVE) putValue(out, n.QControl[i]);
      }
    }
  }
  const size_t components = std::min<size_t>(n.NumComponents, NODESUNIT::MAXCOMPONENTS);
  putValue(out, uint16_t(components));
  putSlots(out, n.Components.data() + 1, components);
  putColourLayers(out, n.ColourLayers);
  return out;
}

// The axes, instances and shared tuples are always written; except and only filter just the glyph
// records. Both are 0-based glyph indexes, and a negative value switches that filter off. Tuples
// are written up to the axis count, so values in unused axis slots do not matter.
std::string MASTERSSTATE(int32_t except, int32_t only) {
  std::string out;
  const uint16_t axes = std::min<uint16_t>(VARIMOD::VAR_NUM_AXIS_RECORDS, VARIMOD::MAXAXES);
  putValue(out, axes);
  for (uint16_t a = 1; a <= axes; ++a) putValue(out, VARIMOD::VAR_AXIS_RECORDS[a].raw);
  const uint16_t instances = std::min<uint16_t>(VARIMOD::VAR_NUM_INSTANCES, VARIMOD::MAXINSTANCES);
  putValue(out, instances);
  for (uint16_t i = 1; i <= instances; ++i) {
    const VARIMOD::TInstanceRecord& r = VARIMOD::VAR_INSTANCE_RECORDS[i];
    putValue(out, r.subfamilyNameID);
    putValue(out, r.flags);
    putSlots(out, r.coordinates.data(), axes);
    putValue(out, r.postScriptNameID);
  }
  putValue(out, uint32_t(VARIMOD::VAR_SHAREDTUPLELIST.size()));
  for (const VARIMOD::Ttuples& t : VARIMOD::VAR_SHAREDTUPLELIST) putSlots(out, t.data(), axes);
  const VARIMOD::TGLYPHVARLIST& glyphs = VARIMOD::GLYPHVAR();
  const size_t count = std::min<size_t>(glyphs.size(), size_t(TTHMOD::NUMGLYPHS));
  for (size_t g = 0; g < count; ++g) {
    const VARIMOD::Tglyphcoordset& v = glyphs[g];
    if (v.MasterCount == 0 && v.MasterDeltas.empty()) continue;
    if (int32_t(g) == except || (only >= 0 && int32_t(g) != only)) continue;
    // Glyphs without masters are skipped, so the index is needed to tell the same data on glyph 3
    // from that on glyph 4.
    putValue(out, uint32_t(g));
    putValue(out, v.VarPoints);
    putValue(out, v.MasterCount);
    putValue(out, v.SharedPointsFlag);
    putValue(out, v.CompositeFlag);
    for (const VARIMOD::Tcoordsetdata& d : v.CoordSetData) {
      putValue(out, d.sharedTuple);
      putValue(out, d.flags);
    }
    for (const std::vector<VARIMOD::Tpointdelta>& m : v.MasterDeltas) {
      putValue(out, uint32_t(m.size()));
      putSlots(out, m.data(), m.size());
    }
    for (const std::vector<VARIMOD::Ttuples>& m : v.MasterTuples) {
      putValue(out, uint32_t(m.size()));
      for (const VARIMOD::Ttuples& t : m) putSlots(out, t.data(), axes);
    }
  }
  return out;
}

namespace {

// The positions of an outline's variation points, sorted.
std::string sortedPoints(const NODESUNIT::TNODES& n) {
  // Sorting by x, then y, makes the result independent of point order: (5,9) comes before (7,1)
  // wherever each is stored.
  std::vector<NODESUNIT::TPOINT> points;
  for (const INTERPOLATE::TVARITEM& item : INTERPOLATE::VARITEMS(n)) points.push_back(INTERPOLATE::ITEMPOINT(n, item));
  std::sort(points.begin(), points.end(),
            [](const NODESUNIT::TPOINT& a, const NODESUNIT::TPOINT& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  std::string out;
  putValue(out, uint32_t(points.size()));
  putSlots(out, points.data(), points.size());
  return out;
}

}  // namespace

// Gives empty strings unless the glyph in hand has masters, has no components and no variation
// selection is active. When the matching fails, only outline is filled and masters stays empty.
TMASTERPOINTS MASTERPOINTS() {
  TMASTERPOINTS out;
  const NODESUNIT::TNODES& hand = NODESUNIT::NODES;
  if (!FOPEN || GGG < 1 || GGG > TTHMOD::NUMGLYPHS || hand.NumComponents != 0) return out;
  const uint16_t g = uint16_t(GGG - 1);
  if (!VARIMOD::GLYPHHASMASTER(g) || (ZELK3H::VARON && ZELK3H::VARSEL > 0)) return out;
  // the store's matching, on copies; the glyph's record is put back after
  const VARIMOD::Tglyphcoordset kept = VARIMOD::GLYPHVAR()[g];
  auto base = NODESUNIT::newNodes();
  auto edited = NODESUNIT::newNodes();
  NODESUNIT::COPYNODES(*base, NODESUNIT::BASENODES);
  NODESUNIT::COPYNODES(*edited, hand);
  const bool matches = MATCHMASTERS(*edited, *base, g);
  out.outline = sortedPoints(*edited);
  if (matches) {
    auto master = NODESUNIT::newNodes();
    // MasterCount is read from the store after the matching, not from kept. Each master starts
    // from a fresh copy of edited, because the interpolation writes into it and deltas would
    // otherwise add up from one master to the next.
    for (uint16_t m = 1; m <= VARIMOD::GLYPHVAR()[g].MasterCount; ++m) {
      NODESUNIT::COPYNODES(*master, *edited);
      INTERPOLATE::INTERPOLATE_COORDSET(*master, m, g, edited.get());
      out.masters += sortedPoints(*master);
    }
  }
  // A return added between taking the copy and this line would leave the matching's changes in the
  // store.
  VARIMOD::GLYPHVAR()[g] = kept;
  return out;
}

namespace {

enum class THAND { OUTLINE, POINTS, LEFTOUT };

// Every glyph as GLYPHSTATE gives it, the glyph in hand by its outline, by its points or left out
// (where it would stand then goes to handAt).
std::string glyphsState(THAND hand, size_t* handAt = nullptr) {
  std::string out;
  const uint16_t glyphs = std::min<uint16_t>(TTHMOD::NUMGLYPHS, TTHMOD::MAXGLYPHS);
  putValue(out, glyphs);
  // the glyph in hand is the outline being edited; storing it again, unchanged, may write its
  // entry in another form (the store's own instead of the font's), so it counts by its outline
  const int32_t inHand = FOPEN ? GGG - 1 : -1;
  for (uint16_t g = 0; g < glyphs; ++g) {
    if (g == inHand) {
      if (handAt) *handAt = out.size();
      if (hand == THAND::POINTS) out += POINTSSTATE(NODESUNIT::NODES);
      else if (hand == THAND::OUTLINE) out += OUTLINESTATE(NODESUNIT::NODES);
      continue;
    }
    // a raw entry counts as the type 1 entry it decodes to, which storing it back writes
    putValue(out, TTHMOD::ENTRYDIGEST(uint16_t(g + 1)));
    // the glyph record less the decoder's mark (bytes 24 to 27), which only says it was opened
    const auto& raw = TTHMOD::GLYPHDATA[g].raw;
    // Takes bytes 0 to 23 and 28 to 31, 28 bytes for each glyph.
    out.append(reinterpret_cast<const char*>(raw.data()), 24);
    out.append(reinterpret_cast<const char*>(raw.data()) + 28, 4);
  }
  return out;
}

}  // namespace

std::string GLYPHSTATE(bool handByPoints) { return glyphsState(handByPoints ? THAND::POINTS : THAND::OUTLINE); }

namespace {
ptrdiff_t contourSlots(const NODESUNIT::TNODES& n) { return std::min<int>(n.NumContours, NODESUNIT::MAXCONTOURS) + 1; }
}  // namespace

// Returns false and changes nothing when the points differ. When only their storage differs, NODES
// is overwritten with the earlier record and the result is true.
bool POINTSASTHEYWERE(const NODESUNIT::TNODES& before) {
  NODESUNIT::TNODES& n = NODESUNIT::NODES;
  if (POINTSSTATE(n) != POINTSSTATE(before)) return false;
  if (OUTLINESTATE(n, false) == OUTLINESTATE(before, false)) return true;
  // the record as it was, with the selection as it is now where the points keep their slots
  constexpr uint8_t selection = NODESUNIT::PF_SELECTED | NODESUNIT::PF_QSELECTED;
  // Equal contour counts are tested first, so both ranges of starts have the same length; the
  // points per contour are already known to agree.
  const bool sameSlots = n.NumContours == before.NumContours &&
                         std::equal(n.ContourStart.begin(), n.ContourStart.begin() + contourSlots(n),
                                    before.ContourStart.begin());
  auto kept = NODESUNIT::newNodes();
  NODESUNIT::COPYNODES(*kept, before);
  const size_t used = size_t(NODESUNIT::USEDSLOTS(*kept));
  for (size_t i = 0; i < used; ++i) {
    // The old selection is cleared first, or a point deselected since would become selected again.
    kept->PointFlags[i] = uint8_t(kept->PointFlags[i] & ~selection);
    if (sameSlots) kept->PointFlags[i] = uint8_t(kept->PointFlags[i] | (n.PointFlags[i] & selection));
  }
  kept->ComponentFlags = n.ComponentFlags;
  kept->Changed = n.Changed;  // the caller decides the mark
  // Selection bits cannot be carried over to moved slots, so the count has to drop to 0 with them.
  if (!sameSlots) SELPOINTS = 0;
  NODESUNIT::COPYNODES(n, *kept);
  return true;
}

namespace {

struct TPRESS {
  bool armed = false;
  int32_t glyph = 0;
  uint8_t changed = 0;
  std::unique_ptr<NODESUNIT::TNODES> outline;
  UNDOUNIT::TMARK mark;
};

TPRESS& press() {
  static TPRESS p;
  return p;
}

}  // namespace

// Records the glyph, its change mark, a copy of the outline and the undo position. The copy's
// buffer is allocated once and reused by later presses.
void PRESSBEGIN() {
  TPRESS& p = press();
  p.armed = FOPEN;
  if (!p.armed) return;
  p.glyph = GGG;
  p.changed = NODESUNIT::NODES.Changed;
  if (!p.outline) p.outline = NODESUNIT::newNodes();
  NODESUNIT::COPYNODES(*p.outline, NODESUNIT::NODES);
  p.mark = UNDOUNIT::MARK();
}

void PRESSFORGET() { press().armed = false; }

// Returns true only when an undo step or a changed mark was taken back.
bool PRESSEND() {
  TPRESS& p = press();
  if (!p.armed) return false;
  // Disarmed before any test, so one PRESSBEGIN serves at most one PRESSEND, whatever the outcome.
  p.armed = false;
  // POINTSASTHEYWERE may rewrite NODES, so it must stay behind the test that the same glyph is
  // still in hand.
  if (!FOPEN || GGG != p.glyph || !POINTSASTHEYWERE(*p.outline)) return false;
  const UNDOUNIT::TMARK now = UNDOUNIT::MARK();
  // A step recorded during the press shows as a moved index or count, for example undoCount going
  // from 4 to 5.
  const bool stepped = now.undoIndex != p.mark.undoIndex || now.undoCount != p.mark.undoCount ||
                       now.redoIndex != p.mark.redoIndex || now.redoCount != p.mark.redoCount;
  if (!stepped && NODESUNIT::NODES.Changed == p.changed) return false;
  if (stepped) UNDOUNIT::BACKTO(p.mark);
  NODESUNIT::NODES.Changed = p.changed;
  // Comes last, when the undo position and the change mark have their final values.
  CMENUUNDO();
  return true;
}

}  // namespace ZELK3
