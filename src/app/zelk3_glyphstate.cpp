#include "app/zelk3_glyphstate.h"

#include <algorithm>

#include "app/zelk3_globals.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"

namespace ZELK3 {

namespace {

template <class T>
void putValue(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T>
void putSlots(std::string& out, const T* first, size_t n) {
  out.append(reinterpret_cast<const char*>(first), n * sizeof(T));
}

}  // namespace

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
  const size_t slots = size_t(NODESUNIT::USEDSLOTS(n));
  putSlots(out, n.Points.data(), slots);
  putSlots(out, n.Control1.data(), slots);
  putSlots(out, n.Control2.data(), slots);
  putSlots(out, n.QControl.data(), slots);
  putSlots(out, n.PointHint.data(), slots);
  // the kind of every point, not whether it is selected
  for (size_t i = 0; i < slots; ++i)
    out.push_back(char(n.PointFlags[i] & ~(NODESUNIT::PF_SELECTED | NODESUNIT::PF_QSELECTED)));
  const size_t components = std::min<size_t>(n.NumComponents, NODESUNIT::MAXCOMPONENTS) + 1;
  putSlots(out, n.Components.data(), components);
  if (componentMarks) putSlots(out, n.ComponentFlags.data(), components);
  const NODESUNIT::TCOLOURLAYERS& l = n.ColourLayers;
  putValue(out, l.flags);
  putValue(out, l.baseGlyph);
  putValue(out, l.layerCount);
  putSlots(out, l.layers.data(), std::min<size_t>(l.layerCount, NODESUNIT::MAXLAYERS) + 1);
  return out;
}

std::string GLYPHSTATE() {
  std::string out;
  const uint16_t glyphs = std::min<uint16_t>(TTHMOD::NUMGLYPHS, TTHMOD::MAXGLYPHS);
  putValue(out, glyphs);
  // the glyph in hand is the outline being edited; storing it again, unchanged, may write its
  // entry in another form (the store's own instead of the font's), so it counts by its outline
  const int32_t inHand = FOPEN ? GGG - 1 : -1;
  for (uint16_t g = 0; g < glyphs; ++g) {
    if (g == inHand) {
      out += OUTLINESTATE(NODESUNIT::NODES);
      continue;
    }
    // a raw entry counts as the type 1 entry it decodes to, which storing it back writes
    putValue(out, TTHMOD::ENTRYDIGEST(uint16_t(g + 1)));
    // the glyph record less the decoder's mark (bytes 24 to 27), which only says it was opened
    const auto& raw = TTHMOD::GLYPHDATA[g].raw;
    out.append(reinterpret_cast<const char*>(raw.data()), 24);
    out.append(reinterpret_cast<const char*>(raw.data()) + 28, 4);
  }
  return out;
}

TGLYPHCHANGECHECK::TGLYPHCHANGECHECK()
    : open_(FOPEN), edited_(FONTEDITED), changed_(NODESUNIT::NODES.Changed), glyph_(GGG) {
  if (!open_) return;
  font_ = FONTSTATE();
  glyphs_ = GLYPHSTATE();
  hand_ = OUTLINESTATE(NODESUNIT::NODES);
}

TGLYPHCHANGECHECK::~TGLYPHCHANGECHECK() {
  // a font opened or closed inside the scope is another font: its state says nothing here
  if (!FOPEN || !open_) return;
  const bool handAsItWas = GGG == glyph_ && OUTLINESTATE(NODESUNIT::NODES) == hand_;
  if (handAsItWas && changed_ == 0) NODESUNIT::NODES.Changed = 0;
  if (FONTSTATE() != font_ || GLYPHSTATE() != glyphs_) FONTEDITED = true;
  else FONTEDITED = edited_;
}

TUNDOONLYFORCHANGE::TUNDOONLYFORCHANGE()
    : open_(FOPEN), changed_(NODESUNIT::NODES.Changed), glyph_(GGG), mark_(UNDOUNIT::MARK()) {
  if (open_) hand_ = OUTLINESTATE(NODESUNIT::NODES);
}

TUNDOONLYFORCHANGE::~TUNDOONLYFORCHANGE() {
  if (!FOPEN || !open_ || GGG != glyph_ || OUTLINESTATE(NODESUNIT::NODES) != hand_) return;
  if (changed_ == 0) NODESUNIT::NODES.Changed = 0;
  const UNDOUNIT::TMARK now = UNDOUNIT::MARK();
  if (now.undoIndex == mark_.undoIndex && now.undoCount == mark_.undoCount && now.redoIndex == mark_.redoIndex &&
      now.redoCount == mark_.redoCount && now.tempFlag == mark_.tempFlag)
    return;
  UNDOUNIT::BACKTO(mark_);
  CMENUUNDO();
}

}  // namespace ZELK3
