// Per-glyph state of the font engine and the small helpers around it.
#include "model/tthmod_glyphs.h"

#include <algorithm>

#include "model/pascal.h"
#include "model/tablewrites.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

// Stores the per-glyph records and horizontal metrics of the open font and gives the rest of the
// engine small accessors over them. Glyph numbers are 0-based, but the metrics array is shifted by
// one, so glyph g has its pair at g + 1. The accessors read through two lookups that give an
// all-zero entry for an index out of range, while writes to the metrics go through one function
// that announces them first.
uint16_t NUMGLYPHS = 0;
uint32_t GLYPHSLOTSUSED = 0;  // the stores start empty
void NOTEGLYPHSLOTS() { GLYPHSLOTSUSED = std::max(GLYPHSLOTSUSED, uint32_t(NUMGLYPHS)); }
std::array<TGLYPHDATA, MAXGLYPHS> GLYPHDATA{};
namespace {
std::array<THMETRIC, MAXGLYPHS + 1> hmtx{};
}  // namespace
const std::array<THMETRIC, MAXGLYPHS + 1>& HMTX = hmtx;
// The announcement comes with the call, not with the assignment: a reference kept for later writes
// announces nothing more.
std::array<THMETRIC, MAXGLYPHS + 1>& HMTXW() {
  TABLEWRITES::WRITING(TABLEWRITES::METRICS);
  return hmtx;
}
uint16_t MONOSPACE = 0;
int32_t OUTPUTTYPE = 0;
uint64_t STTOP = 0, STLENGTH = 0, STTHIS = 0;

namespace {
bool validGlyph(int32_t g) { return g >= 0 && g < MAXGLYPHS; }
const TGLYPHDATA& record(int32_t g) {
  static const TGLYPHDATA empty{};
  return validGlyph(g) ? GLYPHDATA[g] : empty;
}
const THMETRIC& metric(int32_t g) {
  static const THMETRIC empty{};
  return validGlyph(g) ? HMTX[g + 1] : empty;
}
}  // namespace

bool CFLAG(const TEMPGLYPH& temp, int32_t k, uint16_t mask) {
  // Component slots count from 1, so k = 0 is refused along with anything past the array's last
  // slot.
  if (k < 1 || k > NODESUNIT::MAXCOMPONENTS) return false;
  return (temp.COMPONENTS[k].flags() & mask) == mask;
}

bool CFLAGN(const NODESUNIT::TNODES& nodes, int32_t k, uint16_t mask) {
  if (k < 1 || k > NODESUNIT::MAXCOMPONENTS) return false;
  return (nodes.Components[k].flags() & mask) == mask;
}

bool CFLAG2(const NODESUNIT::TCOMP& comp, int32_t, uint16_t mask) { return (comp.flags() & mask) == mask; }

void CALCNODE1(NODESUNIT::TNODES& n, int i) {
  // The control must still be absolute: a second call on the same node would subtract the position
  // again.
  n.Control1[i].x -= n.Points[i].x;
  n.Control1[i].y -= n.Points[i].y;
}

void CALCNODE2(NODESUNIT::TNODES& n, int i) {
  n.Control2[i].x -= n.Points[i].x;
  n.Control2[i].y -= n.Points[i].y;
}

void MSETMETRICS(NODESUNIT::TNODES& nodes, uint16_t g) {
  // Both results are positions, not widths: xMin 50, lsb 30 and advance 500 give OriginX 20 and
  // AdvanceX 520.
  nodes.OriginX = zelk::wrap16(record(g).xMin() - metric(g).lsb());
  const int32_t adv = metric(g).advance();
  nodes.AdvanceX = zelk::wrap16(nodes.OriginX + adv);
}

NODESUNIT::TBOUND MGLYPHBOUND(uint16_t g) { return record(g).box(); }

int16_t GETLEFTMETRIC(int32_t g) { return zelk::wrap16(record(g).xMin() - metric(g).lsb()); }

void SETLEFTMETRIC(int32_t g, int16_t originX, uint16_t advanceX) {
  if (!validGlyph(g)) return;
  THMETRIC& m = HMTXW()[g + 1];
  // The inverse of MSETMETRICS: xMin 50 with originX 20 and advanceX 520 stores lsb 30 and advance
  // 500. The record's xMin must be up to date before this runs.
  m.setLsb(zelk::wrap16(GLYPHDATA[g].xMin() - originX));
  m.setAdvance(zelk::wrapu16(static_cast<int32_t>(advanceX) - originX));
}

bool ISCOMPOSITE(uint16_t g) { return record(g).numberOfContours() < 0; }

uint16_t GCOMPS(uint16_t g) { return record(g).components(); }

namespace {
// v x 1000 / unitsPerEm + 0.5 in single precision, rounded halves to even. A font without a
// unitsPerEm value is not rescaled.
bool rescaling() {
  const uint16_t upm = ZELK3H::METRICS.unitsPerEm;
  return upm != 1000 && upm != 0 && ZELK3H::METRICS.CFFSCALE != 0;
}
int64_t scaled(int16_t v) {
  const float f = static_cast<float>(v) * 1000.0f / static_cast<float>(ZELK3H::METRICS.unitsPerEm) + 0.5f;
  return zelk::pround(f);
}
}  // namespace

int16_t GSCALE(int16_t v) { return rescaling() ? zelk::wrap16(scaled(v)) : v; }

// Unlike GSCALE, this one and GSCALEU leave the value alone unless OUTPUTTYPE is nonzero.
int16_t GSCALES(int16_t v) { return rescaling() && OUTPUTTYPE != 0 ? zelk::wrap16(scaled(v)) : v; }

uint16_t GSCALEU(int16_t v) {
  return rescaling() && OUTPUTTYPE != 0 ? zelk::wrapu16(scaled(v)) : static_cast<uint16_t>(v);
}

}  // namespace TTHMOD

namespace ZELK3 {
TTHMOD::TEMPGLYPH THISGLYPH{};
}  // namespace ZELK3
