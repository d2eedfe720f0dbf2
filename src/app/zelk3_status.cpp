/*
 * Composes the texts of the status bar and window title, converts between font units and panel
 * pixels, and snaps coordinates for the editing session. POINTTEXT builds the message for the
 * current tool and selection from the session's globals, and DISPLAY_POINT hands it to
 * SETSTATUSPANEL, which repaints only a changed text. The conversions, the snapping and
 * LINECHECK::IFLINE depend on MAG, and the conversions and IFLINE also on XMAR, YMAR, ORIGX and
 * ORIGY, so these must be current before a mouse position is judged. Smaller routines count
 * glyphs, make time stamps, and mark the preview or background picture for refresh.
 */
#include "app/zelk3_status.h"

#include "model/nodesunit_core.h"

#include <QLabel>
#include <QStatusBar>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/cocoaex.h"
#include "app/diabase.h"
#include "app/osspec.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_links.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_undo.h"
#include "draw/qzdraw.h"
#include "editor/thpanelmain.h"
#include "model/hooklist.h"
#include "model/kernst.h"
#include "model/pascal.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace ZELK3 {

int32_t ORIGX = 0, ORIGY = 0;
int32_t XMAR = 0, YMAR = 0;
bool LINEHOVER = false;
// While this is nonzero, POINTTEXT leaves out its SHIFT hints.
int32_t MLOCK = 0;
int32_t XDOWN = 0, YDOWN = 0;
std::string SS;
// Indexed by panel number, 0 to 5. The texts are kept even when no status bar exists, so they can
// be read without a window.
std::array<std::string, 6> STATUSTEXT;
// PV_REFRESH raises the first and PV_REFRESHTEXT the second; a text refresh leaves PVSTALE as it
// was.
bool PVSTALE = false, PVTEXTSTALE = false;

// A replaceable hook, so the size need not come from a real widget. Without a panel it reports 0
// by 0, and IFLINE then rejects every position.
std::function<void(int32_t&, int32_t&)> EDITPANELSIZE = [](int32_t& w, int32_t& h) {
  w = PANELMAIN::HPANELMAIN ? PANELMAIN::HPANELMAIN->width() : 0;
  h = PANELMAIN::HPANELMAIN ? PANELMAIN::HPANELMAIN->height() : 0;
};

namespace S = ZELK3SEAMS;
using NODESUNIT::NODES;

namespace {

std::string num(int64_t v) { return std::to_string(v); }

int64_t roundv(double v) { return zelk::pround(v); }

int32_t panelWidth() {
  int32_t w = 0, h = 0;
  EDITPANELSIZE(w, h);
  return w;
}
int32_t panelHeight() {
  int32_t w = 0, h = 0;
  EDITPANELSIZE(w, h);
  return h;
}

// The slot of the single selected point, or 0 when the selection does not name a point.
int selectedSlot() {
  // The order of the tests matters: ContourCount is indexed by SELCONTOUR only after that number
  // has been checked.
  if (SELCONTOUR < 1 || SELCONTOUR > NODES.NumContours || SELPOINT < 1 ||
      SELPOINT > NODES.ContourCount[SELCONTOUR])
    return 0;
  const int slot = NODESUNIT::NODEREF(SELCONTOUR, SELPOINT);
  // Callers index the point and control arrays with the result, so it is checked once more. Slots
  // start at 1, which leaves 0 free to mean no point.
  return slot >= 1 && slot <= NODESUNIT::MAXPOINTS ? slot : 0;
}

bool pictureSelected() {
  return S::BACKLAYER == 1 && S::BACKBMP.LOADED && S::BACKSELECT != 0;
}

// Days from 1904-01-01 to the given civil date (proleptic Gregorian).
int64_t daysSince1904(int64_t y, int64_t m, int64_t d) {
  // January and February count as the end of the year before, which puts the leap day last in the
  // shifted year, where it needs no special case. The first day of 1904 thus belongs to year 1903.
  y -= m <= 2;
  // An era is a block of 400 years with 146097 days, and the -399 makes the division round down
  // for negative years. Year 1903 gives era 4 and year 303 within it.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Counts days from 1 March. For the first day of 1904 this is 306, so doe is 110973,
  // fromEpoch1970 is -24107 and the function returns 0.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t fromEpoch1970 = era * 146097 + doe - 719468;
  return fromEpoch1970 + 24107;  // 1904-01-01 lies 24,107 days before 1970-01-01
}

}  // namespace

// ---- status bar ------------------------------------------------------------------------------------

namespace {
// A count and not a flag, so that holds can nest; immediate painting resumes when the last one is
// destroyed.
int32_t statusHolds = 0;  // TSTATUSHOLDs held
}  // namespace

TSTATUSHOLD::TSTATUSHOLD() { ++statusHolds; }
TSTATUSHOLD::~TSTATUSHOLD() { --statusHolds; }

void SETSTATUSPANEL(int32_t panel, const std::string& text) {
  // Rejects numbers that would index past STATUSTEXT.
  if (panel < 0 || panel > 5) return;
  STATUSTEXT[panel] = text;
  if (!HSTATUS) return;
  auto* l = HSTATUS->findChild<QLabel*>(QStringLiteral("hStatusPanel%1").arg(panel));
  const QString shown = QString::fromStdString(text);
  if (!l || l->text() == shown) return;
  l->setText(shown);  // marks the panel to be painted
  // repaint() paints before it returns, so the text shows even if the event loop is not reached
  // for a while. During a hold, the update scheduled by setText waits for the event loop instead.
  if (statusHolds == 0) HSTATUS->repaint();
}

std::string TITLETEXT() {
  std::string t = "Zelk 3.2";
  if (FOPEN) t += "  -  " + QString::fromStdU16String(ZELK3H::NTABLE.name(1, 4)).toStdString();
  return t;
}

void SETTITLE() {
  if (GLOBAL_HWINDOW) GLOBAL_HWINDOW->setWindowTitle(QString::fromStdString(TITLETEXT()));
}

// The argument sets only the number shown. The suffix comes from THISGLYPH and NODES, so it
// describes the glyph in hand whatever n is. Without an open font the panel gets a blank.
void SHOWGLYPHNUM(int32_t n) {
  std::string s = " ";
  if (FOPEN) {
    // Glyph numbers count from 1 inside the session and from 0 on screen: 37 is shown as 36.
    s = "Glyph #: " + num(n - 1);
    if (!THISGLYPH.HASDATA)
      s += " .";
    else if (NODES.NumComponents > 0)  // the outline being edited: a decomposed one is no longer composite
      s += "  (composite)";
    else
      s += NODES.IsCubic ? "    PS" : "    TT";
  }
  SS = s;
  SETSTATUSPANEL(1, s);
  SHOWLINKED();
}

void SHOWGLYPHNUM() { SHOWGLYPHNUM(GGG); }

void SHOWLINKED() { SETSTATUSPANEL(4, (ZELK3H::METRICS.LINKEDMETRICS & 1) ? "M-Linked" : " "); }

void DISPLAYSTATUS(const std::string& s) { SETSTATUSPANEL(2, s + " "); }

void DISPLAY_CLEAR() {
  // Keeps the grey-threshold hint in place while a background picture is selected.
  if (pictureSelected()) return;
  SETSTATUSPANEL(2, " ");
}

// The steps run from weakest to strongest, each replacing the text of those before it, so their
// order is the priority. Kerning mode overrides the tools, a selected picture overrides kerning,
// and a handle being dragged overrides both. The meaning of x and y depends on SELTYPE: a position
// for most tools, a radius for the polygon, a size in pixels for rectangle and ellipse.
std::string POINTTEXT(int16_t x, int16_t y, bool online) {
  const int32_t tool = EDITMODE;
  const std::string lock = MLOCK == 0 ? "   SHIFT=Lock" : "";
  const std::string snap = MLOCK == 0 ? "   SHIFT=Snap" : "";
  const int64_t first = roundv(DIABASE::TRANINFO.V1);
  const int64_t second = roundv(DIABASE::TRANINFO.V2);
  const int slot = selectedSlot();
  std::string s;
  // 1. the pointer's position
  const bool rulerIdle = tool == 11 && SELTYPE != 11;
  // Tool 11 shows the plain position only until SELTYPE becomes 11; from then on case 11 shows the
  // distances. Tools 2 and 7 give the position but no line mark.
  if ((tool >= 2 && tool <= 7) || rulerIdle) {
    s = "x=" + num(x) + "  y=" + num(y);
    if (online && ((tool >= 3 && tool <= 6) || rulerIdle)) s += " [line]";
  }
  // 2. the single selected point
  if (slot && SELPOINTS == 0 && SELTYPE != 0 && SELTYPE != 2 && SELTYPE != 3) {
    // SELNODE chooses between the on-curve point and the off-curve point kept under the same slot.
    const NODESUNIT::TPOINT p = SELNODE ? NODES.Points[slot] : NODES.QControl[slot];
    s = "x=" + num(p.x) + "  y=" + num(p.y);
  }
  switch (SELTYPE) {
    case 13:  // 3. stretch
      s = "x=" + num(first) + "%" + "  y=" + num(second) + "%" + lock;
      break;
    case 14:  // 4. skew
      s = "x-angle =" + num(first) + "  y-angle =" + num(second) + lock;
      break;
    case 18:  // 5. stroke
      s = NODES.IsCubic ? "stroke " + num(first) : "stroke x=" + num(first) + " y=" + num(second);
      break;
    case 301:  // 6. origin line
      // Widths are measured from the origin line, not from zero. With OriginX 50, AdvanceX 650 and
      // xMin 80, the text gives AW=600 and LSB=30.
      s = "p1 @ x=" + num(NODES.OriginX) + "  " + "  AW=" + num(NODES.AdvanceX - NODES.OriginX) +
          "  LSB=" + num(NODES.Bounds.xMin - NODES.OriginX);
      break;
    case 11: {  // 7. ruler
      // Uses 64 bits because the differences are squared below, and squares pass the 32-bit limit
      // from 46341 on. From (100,100) to (400,500) the text gives dx=300, dy=400 and r=500.
      const int64_t dx = std::llabs(static_cast<int64_t>(x) - XDOWN);
      const int64_t dy = std::llabs(static_cast<int64_t>(y) - YDOWN);
      s = "(" + num(XDOWN) + "," + num(YDOWN) + ") to " + "(" + num(x) + "," + num(y) + ")" + "  dx=" + num(dx) +
          "  dy=" + num(dy) + "  r=" + num(roundv(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
      break;
    }
    case 302:  // 8. advance line
      s = "p2 @ x=" + num(NODES.AdvanceX) + "  " + "  AW=" + num(NODES.AdvanceX - NODES.OriginX) +
          "  RSB=" + num(NODES.AdvanceX - NODES.Bounds.xMax);
      break;
    case 12:  // 9. rotate
      s = "angle=" + num(first) + snap;
      break;
    case 7:  // 10. polygon
      s = "radius=" + num(x) + snap;
      break;
    case 9:
    case 10: {  // 11. rectangle, ellipse
      // A magnification of 0 is replaced by 1 to avoid dividing by zero. A drag 200 pixels wide at
      // MAG 0.5 reads w=400.
      const double m = MAG != 0 ? MAG : 1;
      s = "w=" + num(roundv(x / m)) + "  h=" + num(roundv(y / m)) + lock;
      break;
    }
    default:
      break;
  }
  // 12. line tool
  if (tool == 8) s = "x=" + num(x) + "  y=" + num(y) + lock;
  // 13. kerning mode
  if (KERNON) {
    if (KERNFIRST == 0)
      s = "No kerning pairs";
    else if (GGKERN > 0 && KERNSELECT > 0)
      s = "Kern with glyph #" + num(GGKERN) + " = " + num(KERNPOS);
    else
      s = " ";
  }
  // 14. background picture
  if (pictureSelected())
    s = "Grey threshold: " + num(S::BACKBMP.THRESHOLD) + " (< and > to adjust)";
  // 15.-16. control handles while dragging
  if (SELTYPE == 2 && MDOWN && slot) {
    // The numbers are shown as stored, so for a cubic outline they are the offset from the node
    // and not a position.
    const NODESUNIT::TPOINT c = NODES.Control1[slot];
    s = "x=" + num(c.x) + "  y=" + num(c.y) + "  [control point 1]";
  }
  if ((SELTYPE == 3 || SELTYPE == 403 || SELTYPE == 404) && MDOWN) {
    // In a contour of a single point, the second handle is shown only under tool 2. Otherwise a
    // blank replaces the text set by the earlier steps.
    if (slot && (NODES.ContourCount[SELCONTOUR] > 1 || tool == 2)) {
      const NODESUNIT::TPOINT c = NODES.Control2[slot];
      s = "x=" + num(c.x) + "  y=" + num(c.y) + "  [control point 2]";
    } else {
      s = " ";
    }
  }
  return s;
}

void DISPLAY_POINT(int16_t x, int16_t y, bool online) { SETSTATUSPANEL(2, POINTTEXT(x, y, online)); }

// ---- view conversions -------------------------------------------------------------------------------

int32_t XMETRIC(int32_t x) { return static_cast<int32_t>(roundv(x * MAG)) + XMAR + ORIGX; }
// Font y grows upwards and panel y downwards, hence the subtraction. With YMAR 500, ORIGY 0 and
// MAG 0.5, y=200 lands on pixel 400, and YEMU(400) gives 200 back; in general the round trip is
// exact only up to rounding.
int32_t YMETRIC(int32_t y) { return YMAR - ORIGY - static_cast<int32_t>(roundv(y * MAG)); }

int32_t XEMU(int32_t px) {
  if (MAG == 0) return 0;
  return static_cast<int32_t>(roundv(static_cast<double>(px - XMAR - ORIGX) / MAG));
}

int32_t YEMU(int32_t py) {
  if (MAG == 0) return 0;
  return static_cast<int32_t>(roundv(static_cast<double>(YMAR - ORIGY - py) / MAG));
}

NODESUNIT::TRECT RMETRIC(const NODESUNIT::TRECT& r) {
  return {XMETRIC(r.Left), YMETRIC(r.Top), XMETRIC(r.Right), YMETRIC(r.Bottom)};
}

int32_t XMETRICK(int32_t x) {
  // Moves x past the edited glyph by its advance width and the kerning value. With advance 650,
  // origin 50 and KERNPOS -40, x=0 becomes 560 units. Adding before scaling means rounding only
  // once.
  const int64_t v = static_cast<int64_t>(x) + KERNPOS + NODES.AdvanceX - NODES.OriginX;
  return static_cast<int32_t>(roundv(static_cast<double>(v) * MAG)) + XMAR + ORIGX;
}

// Reads 2.14 fixed point: the shift rounds down to the signed whole part, and the low 14 bits are
// a fraction that is added even to negative values. For -8192 this is -1 + 0.5 = -0.5.
double FDOTTOFLOAT(int16_t v) { return static_cast<double>(v >> 14) + static_cast<double>(v & 0x3FFF) / 16384.0; }

// The inverse of FDOTTOFLOAT: 1.5 becomes 24576. The format covers -2 to just under 2; 2.0 would
// need 32768, which a 16-bit result cannot hold.
int16_t FLOATTOFDOT(double x) { return zelk::wrap16(roundv(x * 16384.0)); }

// ---- snapping ----------------------------------------------------------------------------------------

bool SNAPDIST(int16_t a, int16_t b) {
  // Compares in screen pixels, so the reach looks the same at each zoom: 10 units at MAG 0.3 count
  // as 3 pixels.
  return roundv(std::abs(static_cast<double>(a) - b) * MAG) <= DIABASE::SENS;
}

// Guides come before the grid, and the first guide within reach wins even if a later one is
// nearer. When nothing applies, x comes back unchanged.
int16_t SNAPX(int16_t x) {
  const ZELK3H::TGUIDELINES& g = ZELK3H::GUIDELINES;
  if (g.SNAPGUIDES) {
    for (int k = 1; k <= std::min<int>(g.NUMX, ZELK3H::MAXGUIDES); ++k)
      if (SNAPDIST(x, g.X[k])) return g.X[k];
  }
  if (GRIDSNAP && GRID != 0) {
    // Takes the nearest multiple of GRID and then keeps it inside the visible panel, so a result
    // at the edge may lie off the grid. With GRID 10, 47 becomes 50, or 48 if the right edge is
    // there.
    int64_t v = GRID * roundv(static_cast<double>(x) / GRID);
    const int32_t right = XEMU(panelWidth()), left = XEMU(0);
    if (v > right) v = right;
    if (v < left) v = left;
    return zelk::wrap16(v);
  }
  return x;
}

int16_t SNAPY(int16_t y) {
  const ZELK3H::TGUIDELINES& g = ZELK3H::GUIDELINES;
  if (g.SNAPGUIDES) {
    // Zero, the cap height and the x-height are tried before the guides, and only while guide
    // snapping is on too.
    if (g.SNAPMETRICS) {
      for (int16_t m : {int16_t(0), ZELK3H::METRICS.sCapHeight, ZELK3H::METRICS.sxHeight})
        if (SNAPDIST(y, m)) return m;
    }
    for (int k = 1; k <= std::min<int>(g.NUMY, ZELK3H::MAXGUIDES); ++k)
      if (SNAPDIST(y, g.Y[k])) return g.Y[k];
  }
  if (GRIDSNAP && GRID != 0) {
    int64_t v = GRID * roundv(static_cast<double>(y) / GRID);
    // The top of the panel has the larger font y, so pixel 0 gives the upper limit here, where in
    // SNAPX it gives the lower one.
    const int32_t top = YEMU(0), bottom = YEMU(panelHeight());
    if (v > top) v = top;
    if (v < bottom) v = bottom;
    return zelk::wrap16(v);
  }
  return y;
}

// Looks for the free end of an open contour near the position and, on a hit, moves x and y exactly
// onto it. Mode 1 tests last points, other nonzero modes first points, and the first contour
// within reach wins. When the result is false, x and y are unchanged.
bool SNAPADD(int32_t& x, int32_t& y, int32_t mode) {
  if (mode == 0) return false;
  const int contours = std::min<int>(NODES.NumContours, NODESUNIT::MAXCONTOURS);
  for (int c = 1; c <= contours; ++c) {
    if (NODESUNIT::NCONTOURCLOSED(NODES, c) || NODES.ContourCount[c] == 0) continue;
    const int slot = mode == 1 ? NODESUNIT::lastSlot(NODES, c) : NODESUNIT::firstSlot(NODES, c);
    if (slot < 1 || slot > NODESUNIT::MAXPOINTS) continue;
    const NODESUNIT::TPOINT p = NODES.Points[slot];
    if (SNAPDIST(zelk::wrap16(x), zelk::wrap16(p.x)) && SNAPDIST(zelk::wrap16(y), zelk::wrap16(p.y))) {
      x = p.x;
      y = p.y;
      return true;
    }
  }
  return false;
}

// ---- other routines ------------------------------------------------------------------------------------

bool CURVENODE(const NODESUNIT::TNODES& nodes, uint16_t k) {
  if (k < 1 || k > NODESUNIT::MAXPOINTS) return false;
  const NODESUNIT::TPOINT c1 = nodes.Control1[k], c2 = nodes.Control2[k];
  // A handle of (0,0) counts as absent, so a node with a handle on one side only is not a curve
  // node.
  return (c2.x != 0 || c2.y != 0) && (c1.x != 0 || c1.y != 0);
}

// Call this after NODES.Points[k] has moved; it shifts the off-curve points of the segments
// touching k by the same distance. New places are computed from NODESUNDO, not added to the
// current ones, so repeated calls during one drag do not accumulate. NODESUNDO must hold the
// outline from before the drag with the same slot numbers.
void OFFOFF(uint16_t k) {
  // Cubic handles are offsets from their node and travel with it by themselves.
  if (k < 1 || k > NODESUNIT::MAXPOINTS || NODES.IsCubic) return;
  const int contours = std::min<int>(NODES.NumContours, NODESUNIT::MAXCONTOURS);
  int c = 1;
  // The count is tested first, so an empty contour is passed over without its slots being asked
  // for.
  while (c <= contours && !(NODES.ContourCount[c] > 0 && k >= NODESUNIT::firstSlot(NODES, c) &&
                            k <= NODESUNIT::lastSlot(NODES, c)))
    ++c;
  if (c > contours) return;
  const int first = NODESUNIT::firstSlot(NODES, c), last = NODESUNIT::lastSlot(NODES, c);
  if (last > NODESUNIT::MAXPOINTS) return;
  // The segment that ends at the node: from the point before it, or for the first point of a
  // contour that was closed before the drag the closing segment (into the closing copy), never
  // one of another contour.
  int before = 0;
  // Example: a closed contour in slots 5 to 9, with 9 a copy of 5. For k=7 the segment before
  // starts at 6; for k=5 it starts at 8 and runs into the copy.
  if (k > first) before = k - 1;
  else if (last > first && NODESUNDO.Points[first] == NODESUNDO.Points[last]) before = last - 1;
  const int16_t dx = zelk::wrap16(static_cast<int64_t>(NODES.Points[k].x) - NODESUNDO.Points[k].x);
  const int16_t dy = zelk::wrap16(static_cast<int64_t>(NODES.Points[k].y) - NODESUNDO.Points[k].y);
  // Only the off-curve points of curved segments follow; a straight segment has none.
  for (const int s : {static_cast<int>(k), before})
    if (s != 0 && (NODES.PointFlags[s] & NODESUNIT::PF_CURVE))
      NODES.QControl[s] = {NODESUNDO.QControl[s].x + dx, NODESUNDO.QControl[s].y + dy};
}

int32_t GETGLYPHCOUNT(int32_t range) {
  // Range 1 is the whole font and range 2 the first glyph list, hence the -1 below. A range that
  // names no list counts as 0 glyphs.
  if (range == 1) return TTHMOD::NUMGLYPHS;
  const int32_t list = range - 1;
  if (list < 1 || list > ZELK3H::SCRIPTS.NUMGLYPHLISTS || list > ZELK3H::MAXGLYPHLISTS) return 0;
  return ZELK3H::SCRIPTS.GLYPHLIST[list].COUNT;
}

void UPDATEKERN() {
  uint8_t& k = ZELK3H::METRICS.KERNSTATE;
  // Only the bit of value 2 follows the number of kerns; the other bits are kept. A state of 1
  // becomes 3 once kerns exist and returns to 1 when they are gone.
  k = static_cast<uint8_t>(KERNST::NUMKERNS > 0 ? (k | 2) : (k & ~2));
}

std::string MAKETIMESTRING() {
  WINDOWS2::TSYSTEMTIME t{};
  WINDOWS2::GETSYSTEMTIME(t);
  // The numbers are not padded, so a one-digit month or day stays one digit.
  return num(t.wYear) + ":" + num(t.wMonth) + ":" + num(t.wDay);
}

int64_t GETMACTIME() {
  WINDOWS2::TSYSTEMTIME t{};
  WINDOWS2::GETSYSTEMTIME(t);
  // The day count is 64 bits wide, which carries the whole sum: seconds counted from 1904 have
  // outgrown a signed 32-bit number.
  return daysSince1904(t.wYear, t.wMonth, t.wDay) * 86400 + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
}

bool PREVIEWSHOWN() { return ZELK3LINKS::GETNUM(ZELK3LINKS::NUM::PREVIEWON) != 0; }

void PV_REFRESH(bool repaint) {
  if (DOPROGRESS || !PREVIEWSHOWN()) return;
  // The mark is set even when repaint is false, so the caller can leave the painting to a later
  // update.
  PVSTALE = true;
  if (repaint && GLOBAL_PREVIEWFORM) GLOBAL_PREVIEWFORM->update();
}

void PV_REFRESHTEXT() {
  if (DOPROGRESS || !PREVIEWSHOWN()) return;
  PVTEXTSTALE = true;
  if (GLOBAL_PREVIEWFORM) GLOBAL_PREVIEWFORM->update();
}

void DOBACKREFRESH() {
  if (!COLOURON || !S::BACKBMP.LOADED) return;
  const uint16_t g = static_cast<uint16_t>(GGG - 1);
  // Loads before sizing, so that the new glyph's picture is the one being sized. A STRIKE of 0
  // matches neither branch, and the picture is left as it is.
  if (S::BACKBMP.STRIKE >= 1) {
    S::LOAD_BACKIMAGESBIX(g, 0, DIABASE::FILLTYPE <= 1);
    S::SIZE_IMAGESBIX(MAG);
  } else if (S::BACKBMP.STRIKE == -1) {
    S::LOAD_BACKIMAGESVG(g, MAG);
    S::SIZE_IMAGESVG(DIABASE::FILLTYPE < 2);
  }
}

}  // namespace ZELK3

namespace LINECHECK {

// With this default no point is ever near, so a hit on the outline stands until a real test is
// installed.
std::function<bool(int16_t, int16_t)> POINTNEAR =
    HOOKLIST::PLACEHOLDER(POINTNEAR, "LINECHECK::POINTNEAR", [](int16_t, int16_t) { return false; });
std::function<bool(int16_t, int16_t)> INPREVIEW =
    HOOKLIST::PLACEHOLDER(INPREVIEW, "LINECHECK::INPREVIEW", [](int16_t, int16_t) { return false; });

// Tells whether the panel pixel lies on the outline and switches the cursor to match. LINEHOVER
// remembers the last answer, so the cursor is set only when it changes. The early returns, over
// the preview and at the border, leave both the cursor and LINEHOVER as they were.
bool IFLINE(int16_t x, int16_t y) {
  using namespace ZELK3;
  if (PREVIEWSHOWN() && INPREVIEW(x, y)) return false;
  bool hit = QZDRAW::QT_INLINE(NODES, zelk::wrap16(XMAR + ORIGX), zelk::wrap16(YMAR - ORIGY), x, y, MAG);
  int32_t w = 0, h = 0;
  EDITPANELSIZE(w, h);
  // Leaves out a border three pixels wide: in a panel 400 wide, x from 3 to 396 counts.
  if (x < 3 || x > w - 4 || y < 3 || y > h - 4) return false;
  // A point takes precedence over the line through it.
  if (hit && POINTNEAR(x, y)) hit = false;
  if (LINEHOVER != hit) {
    if (hit)
      OSSPEC::SETCURSOR_LINEOVER();
    else
      OSSPEC::SETCURSOR_ARROW();
  }
  LINEHOVER = hit;
  return hit;
}

}  // namespace LINECHECK
