#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "app/zelk3_transforms.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_points.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "model/diabase_parse.h"
#include "model/pascal.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "variation/interpolate_transform.h"
#include "variation/interpolate_walk.h"
#include "variation/varimod_model.h"

namespace ZELK3 {

using NODESUNIT::NODES;
using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

TTRANS TTFORM;
TTRANS TRFORM;
TPOINT ORIGIN;
NODESUNIT::TRECT FLIPRECT;

namespace {

// A 2.14 word holds -2 .. 1.99994: 2 itself would wrap to -2.
bool fitsF2Dot14(const TTRANS& m) {
  for (long double v : {m.m11, m.m12, m.m21, m.m22})
    if (std::nearbyint(static_cast<double>(v) * 16384.0) > 32767) return false;
  return true;
}

constexpr uint16_t MATRIXFLAGS =
    NODESUNIT::WE_HAVE_A_SCALE | NODESUNIT::WE_HAVE_AN_X_AND_Y_SCALE | NODESUNIT::WE_HAVE_A_TWO_BY_TWO;

// A component's matrix as its four 2.14 words, in the order the composition applies them.
struct TMATRIXWORDS {
  int16_t m11 = 0x4000, m12 = 0, m21 = 0, m22 = 0x4000;
  friend bool operator==(const TMATRIXWORDS&, const TMATRIXWORDS&) = default;
};

// The matrix a component is placed with: the identity when its flags announce none.
TMATRIXWORDS matrixWords(const NODESUNIT::TCOMP& rec, bool hasMatrix) {
  if (!hasMatrix) return {};
  return {rec.m11(), rec.m12(), rec.m21(), rec.m22()};
}

// The smallest form that writes the matrix: none for the identity, one scale for both axes, a
// scale for each, or all four words.
uint16_t matrixFlag(const TMATRIXWORDS& w) {
  if (w.m12 != 0 || w.m21 != 0) return NODESUNIT::WE_HAVE_A_TWO_BY_TWO;
  if (w.m11 != w.m22) return NODESUNIT::WE_HAVE_AN_X_AND_Y_SCALE;
  return w.m11 == 0x4000 ? 0 : NODESUNIT::WE_HAVE_A_SCALE;
}

long double radians(long double deg) { return deg * std::numbers::pi_v<long double> / 180.0L; }

TPOINT centre() { return {DIABASE::TRANINFO.CX, DIABASE::TRANINFO.CY}; }

TTRANS lastApplied;  // the matrix the selection last received from NODESUNDO

TTRANS applySelected(const TTRANS& m) {
  NODESUNIT::NTRANSSELECT(NODES, NODESUNDO, m, centre());
  lastApplied = m;
  return m;
}

// The glyph in hand has masters and its default outline is the one edited.
bool editingDefaultWithMasters() {
  if (!FOPEN || GGG < 1 || GGG > TTHMOD::NUMGLYPHS) return false;
  return VARIMOD::GLYPHHASMASTER(uint16_t(GGG - 1)) && !(ZELK3H::VARON && ZELK3H::VARSEL > 0);
}

// Carries a transform of NODESUNDO into NODES (m about c, of the variation points `moved` of
// NODESUNDO) to the masters: first the masters are brought in step with NODESUNDO (contours
// turned round or points added before the transform), then their deltas turn with the points,
// and the outline the masters follow becomes the transformed one.
// The step's undo record holds the masters before and after, for Undo and Redo.
void carryToMasters(const std::vector<bool>& moved, const TTRANS& m, const TPOINT& c) {
  const uint16_t g = uint16_t(GGG - 1);
  auto step = std::make_shared<UNDOUNIT::TMASTERSTEP>();
  step->glyph = g;
  step->before = VARIMOD::GLYPHVAR()[g];
  auto base = NODESUNIT::newNodes();
  NODESUNIT::COPYNODES(*base, NODESUNIT::BASENODES);
  step->baseBefore = std::move(base);
  if (MATCHMASTERS(NODESUNDO, NODESUNIT::BASENODES, g) && INTERPOLATE::VARTRANSFORM(NODESUNDO, g, moved, m, c))
    NODESUNIT::COPYNODES(NODESUNIT::BASENODES, NODES);
  // (an outline that no longer matches the masters is refused when it is stored, which says why)
  step->after = VARIMOD::GLYPHVAR()[g];
  base = NODESUNIT::newNodes();
  NODESUNIT::COPYNODES(*base, NODESUNIT::BASENODES);
  step->baseAfter = std::move(base);
  UNDOUNIT::ATTACHUNDOMASTERS(std::move(step));
}

// Whether the points of the default outline moved from NODESUNDO.
bool pointsMoved() { return POINTSSTATE(NODES) != POINTSSTATE(NODESUNDO); }

// tan of an angle in degrees; 0 when it cannot be computed.
long double safeTan(long double deg) {
  const long double t = std::tan(radians(deg));
  return std::isfinite(t) ? t : 0.0L;
}

}  // namespace

TTRANS DOROTATE() {
  const long double theta = radians(360.0L - DIABASE::TRANINFO.V1);
  TTRANS m;
  m.m11 = std::cos(theta);
  m.m12 = -std::sin(theta);
  m.m21 = std::sin(theta);
  m.m22 = std::cos(theta);
  return applySelected(m);
}

TTRANS DOSTRETCH() {
  TTRANS m;
  m.m11 = DIABASE::TRANINFO.V1 / 100.0L;
  m.m12 = m.m21 = 0;
  m.m22 = DIABASE::TRANINFO.V2 / 100.0L;
  return applySelected(m);
}

TTRANS DOSKEW() {
  auto clamp = [](double& a) {
    if (a < -80) a = -80;
    if (a > 80) a = 80;
  };
  clamp(DIABASE::TRANINFO.V1);
  clamp(DIABASE::TRANINFO.V2);
  TTRANS m;
  m.m11 = m.m22 = 1;
  m.m12 = -safeTan(360.0L - DIABASE::TRANINFO.V1);
  m.m21 = safeTan(360.0L - DIABASE::TRANINFO.V2);
  return applySelected(m);
}

TTRANS TRANTIMES(const TTRANS& a, const TTRANS& b) {
  TTRANS p;
  p.m11 = a.m11 * b.m11 + a.m12 * b.m21;
  p.m12 = a.m11 * b.m12 + a.m12 * b.m22;
  p.m21 = a.m21 * b.m11 + a.m22 * b.m21;
  p.m22 = a.m21 * b.m12 + a.m22 * b.m22;
  return p;
}

bool MAXOUT(TTRANS& m) {
  bool changed = false;
  for (long double* v : {&m.m11, &m.m12, &m.m21, &m.m22}) {
    if (*v > 2) *v = 2, changed = true;
    if (*v < -2) *v = -2, changed = true;
  }
  return changed;
}

void CHECKSELECTS() {
  if (NODESUNIT::IFANYSEL(VIEWMODE)) return;
  SELPOINT = SELCONTOUR = 0;
  CMENUPOINTS();
  for (int c = 1; c <= NODES.NumContours; ++c) SELPOINTS = NODESUNIT::SELECTCONTOUR(c);
  for (int k = 1; k <= NODES.NumComponents; ++k) NODES.ComponentFlags[k] = 1;
  CMENUGLYPH();
  CMENUPOINTS();
}

bool ADDTRANSCOMP(int32_t comp, const TTRANS& given, const TPOINT& c) {
  if (comp < 1 || comp > NODES.NumComponents) return false;
  NODESUNIT::TCOMP& rec = NODES.Components[comp];
  const TPOINT placed = TTHMOD::COMPONENTOFFSET(rec);
  const int32_t dx = placed.x - c.x, dy = placed.y - c.y;
  // the component's matrix in the order the composition applies it
  const bool hadMatrix = (rec.flags() & MATRIXFLAGS) != 0;
  TTRANS b;
  if (hadMatrix) {
    b.m11 = FDOTTOFLOAT(rec.m11());
    b.m12 = FDOTTOFLOAT(rec.m12());
    b.m21 = FDOTTOFLOAT(rec.m21());
    b.m22 = FDOTTOFLOAT(rec.m22());
  }
  TTRANS m = given;
  if (MAXOUT(m) || !fitsF2Dot14(m)) return false;
  const int32_t x = zelk::wrap16(c.x + zelk::pround(m.m11 * dx + m.m12 * dy));
  const int32_t y = zelk::wrap16(c.y + zelk::pround(m.m21 * dx + m.m22 * dy));
  TTRANS p = TRANTIMES(m, b);
  if (MAXOUT(p) || !fitsF2Dot14(p)) return false;
  const TMATRIXWORDS words{FLOATTOFDOT(static_cast<double>(p.m11)), FLOATTOFDOT(static_cast<double>(p.m12)),
                           FLOATTOFDOT(static_cast<double>(p.m21)), FLOATTOFDOT(static_cast<double>(p.m22))};
  // A component the transform leaves where it was keeps its record as the font gave it.
  if (x == placed.x && y == placed.y && words == matrixWords(rec, hadMatrix)) return true;
  rec.setArg1(static_cast<int16_t>(x));
  rec.setArg2(static_cast<int16_t>(y));
  rec.setM11(words.m11);
  rec.setM12(words.m12);
  rec.setM21(words.m21);
  rec.setM22(words.m22);
  uint16_t flags = rec.flags() & (0x00FD | NODESUNIT::OVERLAP_COMPOUND | NODESUNIT::UNSCALED_COMPONENT_OFFSET);
  flags &= static_cast<uint16_t>(~MATRIXFLAGS);
  flags |= matrixFlag(words);
  // the offset now places the component as it is, unscaled, and says so to every rasterizer
  if (rec.flags() & NODESUNIT::SCALED_COMPONENT_OFFSET) flags |= NODESUNIT::UNSCALED_COMPONENT_OFFSET;
  // the arguments are the offset the component is shown at, zero included: read as point
  // numbers, they would place it by matching points instead
  flags |= NODESUNIT::ARGS_ARE_XY_VALUES;
  rec.setFlags(flags);
  return true;
}

void CHECKCOMPTRANS() {
  if (ZELK3H::VARSEL != 0) return;
  bool moved = false;
  for (int k = 1; k <= NODES.NumComponents; ++k) {
    if (!NODES.ComponentFlags[k]) continue;
    const NODESUNIT::TCOMP was = NODES.Components[k];
    const bool done = ADDTRANSCOMP(k, TTFORM, centre());
    moved = moved || !(NODES.Components[k] == was);
    if (!done) {
      const uint32_t a = WINDOWS2::MESSAGEBOX(
          "Cannot transform composite glyphs to this extent.\n\rDecompose glyph? Press No to cancel.", "Warning", 36);
      if (a == 6 || a == 1) {
        NODES.NumComponents = 0;
        THISGLYPH.NUMCOMPONENTS = 0;
        // a plain glyph now: its status, tools and menus say so at once
        CMENUOUTLINE();
      } else {
        RESTOREUNDO();
      }
      return;
    }
  }
  if (!moved) {
    // every component stays where it was: so does the outline composed of them
    const uint8_t changed = NODES.Changed;
    NODESUNIT::COPYNODES(NODES, NODESUNDO);
    NODES.Changed = changed;
    return;
  }
  TTHMOD::COMPOSE(THISGLYPH, NODES, GGG, 0, 9999);
  NODES.ComponentFlags = NODESUNDO.ComponentFlags;
  NODES.PointFlags = NODESUNDO.PointFlags;
}

void TRANSFORMMASTERS() {
  if (!editingDefaultWithMasters() || !pointsMoved()) return;
  const TNODES& before = NODESUNDO;
  std::vector<bool> moved;
  if (before.NumComponents > 0) {
    if (NODES.NumComponents != before.NumComponents) return;  // decomposed: no longer the masters' glyph
    for (int k = 1; k <= before.NumComponents; ++k) moved.push_back(before.ComponentFlags[k] != 0);
    carryToMasters(moved, TTFORM, centre());
    return;
  }
  // the points NTRANSSELECT moves: a node's position when it is selected, its quadratic control
  // when that is
  for (const INTERPOLATE::TVARITEM& i : INTERPOLATE::VARITEMS(before))
    moved.push_back((before.PointFlags[i.node] & (i.control ? NODESUNIT::PF_QSELECTED : NODESUNIT::PF_SELECTED)) != 0);
  carryToMasters(moved, lastApplied, centre());
}

void FLIPSELECTED(bool horizontal) {
  // one undo step for the whole command, also when nothing is flipped
  SAVEUNDO();
  TRFORM = TTRANS{};
  if (horizontal) TRFORM.m11 = -1;
  else TRFORM.m22 = -1;
  if (SELPOINTS > 0 && FOPEN) {
    NODES.Changed = 1;
    SELPOINTS = 0;
    bool first = true;
    std::vector<int> flipped;
    for (int c = 1; c <= NODES.NumContours; ++c) {
      if (!NODESUNIT::IFSELCONTOUR(c, VIEWMODE)) continue;
      if (first) {
        FLIPRECT = NODESUNIT::BOUNDCONTOUR(c);
        ORIGIN = {(FLIPRECT.Left + FLIPRECT.Right) / 2, (FLIPRECT.Top + FLIPRECT.Bottom) / 2};
        first = false;
      }
      NODESUNIT::NTRANSCONTOUR(NODES, NODESUNDO, c, TRFORM, ORIGIN);
      SELPOINTS += NODESUNIT::SELECTCONTOUR(c) - 1;
      flipped.push_back(c);
    }
    if (!flipped.empty() && editingDefaultWithMasters() && pointsMoved()) {
      // every point of a flipped contour moved
      std::vector<bool> moved;
      for (const INTERPOLATE::TVARITEM& i : INTERPOLATE::VARITEMS(NODESUNDO))
        moved.push_back(std::find(flipped.begin(), flipped.end(), int(i.contour)) != flipped.end());
      carryToMasters(moved, TRFORM, ORIGIN);
    }
  }
  SELPOINT = SELCONTOUR = 0;
  CMENUPOINTS();
  PV_REFRESH(false);
  REPAINTEDIT();
}

}  // namespace ZELK3
