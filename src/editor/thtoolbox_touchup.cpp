// The palette's touch-up button: runs the chosen one-shot repair (smooth, straighten, connect,
// remove overlap, simplify curves, insert extrema) on the glyph being edited and returns to the
// Select tool; and the simplify driver that opens the simplify dialog with the unsimplified
// outline shown behind the glyph.
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro

#include <QToolButton>

#include <algorithm>
#include <memory>
#include <string>

#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_points.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "editor/thtoolbox.h"
#include "geometry/touchup.h"
#include "model/diabase_parse.h"
#include "model/pascal.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace TOOLBOX {

using namespace ZELK3;
using NODESUNIT::NODES;

namespace {

template <class T>
void put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// The outline as the canvas draws it, cubic: each contour's points with their handles (those a
// quadratic outline shows for its controls), the hint links, the components and the metric
// lines; not the node kinds, nor whether a quadratic outline is taken as such.
std::string drawnCurves(const NODESUNIT::TNODES& n) {
  std::string out;
  const int contours = std::min<int>(n.NumContours, NODESUNIT::MAXCONTOURS);
  put(out, uint16_t(contours));
  put(out, n.OriginX);
  put(out, n.AdvanceX);
  for (int c = 1; c <= contours; ++c) {
    const int first = n.ContourStart[size_t(c)];
    const int count = std::clamp<int>(n.ContourCount[size_t(c)], 0, NODESUNIT::MAXPOINTS + 1 - first);
    put(out, uint16_t(count));
    for (int i = first; i < first + count; ++i) {
      put(out, n.Points[size_t(i)]);
      put(out, n.Control1[size_t(i)]);
      put(out, n.Control2[size_t(i)]);
      put(out, n.PointHint[size_t(i)]);
    }
  }
  const size_t components = std::min<size_t>(n.NumComponents, NODESUNIT::MAXCOMPONENTS);
  put(out, uint16_t(components));
  out.append(reinterpret_cast<const char*>(n.Components.data() + 1), components * sizeof(n.Components[0]));
  return out;
}

// The outline draws as before did, with the same colour layers.
bool drawnAlike(const NODESUNIT::TNODES& n, const NODESUNIT::TNODES& before) {
  return n.ColourLayers == before.ColourLayers && drawnCurves(n) == drawnCurves(before);
}

}  // namespace

bool TUP_SIMPLIFY(uint16_t selected) {
  NODESUNIT::NUMSEGMENTS = selected != 0 ? NODESUNIT::POPULATESELECTEDSEGMENTS() : NODESUNIT::POPULATEALLSEGMENTS();
  // the outline as the touch-up found it: Cancel gives it back whole, a quadratic outline as such
  auto untouched = NODESUNIT::newNodes();
  *untouched = NODES;
  // the unsimplified outline is shown behind the glyph while the dialog is open
  auto keptBack = NODESUNIT::newNodes();
  *keptBack = BACKNODES;
  const int32_t keptLayer = ZELK3SEAMS::BACKLAYER;
  const ZELK3SEAMS::TBACKIMAGE keptPicture = ZELK3SEAMS::BACKBMP;
  BACKNODES = NODES;
  BACKNODES.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(NODES);
  const auto& b = BACKNODES.Bounds;
  ZELK3SEAMS::BACKBMP.LEFT = b.xMin;
  ZELK3SEAMS::BACKBMP.TOP = b.yMax;
  ZELK3SEAMS::BACKBMP.WIDTH = static_cast<int32_t>(zelk::pround((b.xMax - b.xMin) * MAG));
  ZELK3SEAMS::BACKBMP.HEIGHT = static_cast<int32_t>(zelk::pround((b.yMax - b.yMin) * MAG));
  ZELK3SEAMS::BACKLAYER = 3;
  DIABASE::FILLTYPE = 0;
  CMENUGLYPH();
  SETVIEWMODE(1);
  NODES.IsCubic = 1;
  REPAINTEDIT();
  NODESUNIT::SPLITSEGMENTS();
  NODESUNIT::ZEROFLAGS(NODES);
  if (HTOOLBOX) {
    const QPoint at = HTOOLBOX->pos();
    ZELK3H::TTOOLBOX.DialogLeft = at.x() + HTOOLBOX->button(9)->width();
    ZELK3H::TTOOLBOX.DialogTop = at.y() + HTOOLBOX->button(9)->y() + 28;
  }
  PREDIALOG();
  const bool kept = TTHDIA::TBSIMPLIFY_DLG(HTOOLBOX) == TTHDIA::MROK;
  POSTDIALOG();
  if (kept)
    NODESUNIT::SETLINKFLAGS(NODES);
  else
    NODES = *untouched;
  BACKNODES = *keptBack;
  ZELK3SEAMS::BACKLAYER = keptLayer;
  ZELK3SEAMS::BACKBMP = keptPicture;
  return true;
}

void TOUCHUPACTION() {
  if (!FOPEN) return;
  BACKOFF();
  EDITMODE = 17;
  DISPLAYBUTTON();
  auto back = [] {
    if (HTOOLBOX) HTOOLBOX->Select(1);
    else EDITMODE = 1;
  };
  if (NODES.NumComponents != 0) {
    WINDOWS2::MESSAGEBOX("Cannot touch-up composite glyphs - decompose first.", "Error", WINDOWS2::MB_WARNING);
    back();
    return;
  }
  const int32_t tool = ZELK3H::TTOOLBOX.TouchupTool;
  const int16_t view = static_cast<int16_t>(VIEWMODE);
  if (tool != 4 && tool != 5 && tool != 6 && !NODESUNIT::IFANYSEL(VIEWMODE)) {
    WINDOWS2::MESSAGEBOX("No points selected.", "Error", WINDOWS2::MB_WARNING);
  } else {
    SAVEUNDO();
    const auto before = std::make_unique<NODESUNIT::TNODES>(NODES);
    switch (tool) {
      case 1: TOUCHUP::TUP_SMOOTH(0, view, false); break;
      case 2: TOUCHUP::TUP_STRAIGHTEN(0, view, false); break;
      case 3: TOUCHUP::TUP_CONNECT(0, view, static_cast<int16_t>(zelk::pround(8 / MAG) + 2)); break;
      case 4: {
        uint16_t c = static_cast<uint16_t>(SELCONTOUR), p = static_cast<uint16_t>(SELPOINT);
        TOUCHUP::TUP_REMOVEOVERLAP(0, view, c, p);
        SELCONTOUR = c;
        SELPOINT = p;
        break;
      }
      case 5: TUP_SIMPLIFY(static_cast<uint16_t>(SELPOINTS)); break;
      case 6: TOUCHUP::TUP_ADDEXTREMA(static_cast<uint16_t>(SELPOINTS)); break;
      default: break;
    }
    // a touch-up that moves no point nor handle (the extrema there already, a run smoothed
    // already, lines straightened, nothing simplified) may still have worked the handles and node
    // kinds out again, or taken a quadratic outline for a cubic one: the outline as it was, so
    // that the command gives back its step and marks nothing
    if (NODES.IsCubic == 0 && before->IsCubic == 0) ZELK3::POINTSASTHEYWERE(*before);
    else if (NODES.IsCubic != 0 && drawnAlike(NODES, *before)) NODESUNIT::COPYNODES(NODES, *before);
  }
  if (NODES.IsCubic && VIEWMODE != 1) SETVIEWMODE(1);
  SELPOINTS = 0;
  NODESUNIT::ZEROFLAGS(NODES);
  CMENUGLYPH();
  CMENUPOINTS();
  PV_REFRESH(false);
  if (GLOBAL_HWINDOW && GLOBAL_HWINDOW->isVisible()) GLOBAL_HWINDOW->setFocus();
  REPAINTEDIT();
  back();
}

}  // namespace TOOLBOX
