// Painting of the glyph canvas, in one pass and a fixed order: background picture or outline,
// validation marks, colour layers, zones, grid, guides, metric lines, the outline with its
// direction arrows, the point marks of the view mode, the current node's handles, the kerning
// partner and the feedback of the mouse tools. Pixel positions stay ints: outlines and arrows are
// drawn through a translated painter so that nothing is cut to 16 bits at high zoom.
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "editor/editor_hittests.h"
#include "editor/editor_state.h"
#include "editor/thpanelmain.h"
#include "model/diabase_parse.h"
#include "model/pascal.h"
#include "model/zelk3h_records.h"

namespace PANELMAIN {

using namespace ZELK3;
using namespace QZDRAW;
using NODESUNIT::NODES;
using NODESUNIT::TNODES;
using ZELK3::XMETRIC;
using ZELK3::YMETRIC;

namespace {

int32_t r32(double v) { return static_cast<int32_t>(zelk::pround(v)); }

// Draws contours first..last of an outline with the font origin at pixel (ox, oy).
void drawGlyphAt(HDC dc, const TNODES& n, int64_t ox, int64_t oy, bool fill, uint16_t first, uint16_t last) {
  // The origin goes into the painter's translation and the glyph is drawn at 0, 0. The save and
  // restore pair keeps that shift from reaching later drawing.
  QPainter* p = dc->painter;
  p->save();
  p->translate(static_cast<double>(ox), static_cast<double>(oy));
  QT_DRAWGLYPH(dc, n, 0, 0, MAG, fill, fill, DIABASE::AAON != 0, first, last);
  p->restore();
}
void drawGlyphAt(HDC dc, const TNODES& n, int64_t ox, int64_t oy, bool fill) {
  drawGlyphAt(dc, n, ox, oy, fill, 1, n.NumContours);
}

// Runs a 16-bit line routine for a segment in any int range: the painter is moved to the first
// point, and a second point beyond the 16-bit range is pulled in along the same direction.
template <typename F>
void segment16(HDC dc, int64_t x1, int64_t y1, int64_t x2, int64_t y2, F draw) {
  // The bound stays below the 16-bit limit of 32767, so these casts cannot wrap.
  if (std::llabs(x1) < 30000 && std::llabs(y1) < 30000 && std::llabs(x2) < 30000 && std::llabs(y2) < 30000) {
    draw(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2));
    return;
  }
  // Only the difference of the ends is drawn, scaled evenly if too long. From (40000, 100) to
  // (100000, 30100) it is (60000, 30000), which becomes (30000, 15000): the slope stays, but the
  // drawn end is nearer than the real one.
  double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
  const double m = std::max(std::fabs(dx), std::fabs(dy));
  if (m > 30000) dx *= 30000 / m, dy *= 30000 / m;
  QPainter* p = dc->painter;
  p->save();
  p->translate(static_cast<double>(x1), static_cast<double>(y1));
  draw(0, 0, static_cast<int16_t>(std::lround(dx)), static_cast<int16_t>(std::lround(dy)));
  p->restore();
}

int32_t px(const NODESUNIT::TPOINT& p) { return XMETRIC(p.x); }
int32_t py(const NODESUNIT::TPOINT& p) { return YMETRIC(p.y); }
// Guards every use of the current point as an index. The contour is checked first because
// ContourCount is read with it, and a SELPOINT of 0 fails.
bool validSel() {
  return NODESUNIT::validContour(NODES, SELCONTOUR) && SELPOINT >= 1 && SELPOINT <= NODES.ContourCount[SELCONTOUR];
}
bool backPresent() {
  return (ZELK3SEAMS::BACKLAYER == 1 && EDITSEAMS::BACKPICTURELOADED()) ||
         (ZELK3SEAMS::BACKLAYER == 2 && BACKNODES.NumContours > 0) || (COLOURON && EDITSEAMS::COLOURSTRIKE() >= 1);
}

void drawBackOutline(HDC dc) {
  const int32_t kind = ZELK3SEAMS::BACKLAYER;
  // Layer 2 gives way when colour is on and the glyph's colour flags are 1, while layer 3 has no
  // such condition. In variation mode both also need a chosen VARSEL.
  const bool wanted = (kind == 2 && (!COLOURON || NODES.ColourLayers.flags != 1)) || kind == 3;
  if (!wanted || !(!ZELK3H::VARON || ZELK3H::VARSEL > 0)) return;
  QT_SETPEN(dc, (kind == 2 && !ZELK3H::VARON) ? QTGREY200 : (ZELK3H::VARON ? QTNEWVAR : QTRED));
  if (BACKNODES.NumContours == 0) return;
  // BACKBMP says where the left and top of the bounds belong, so the difference is the shift in
  // font units. With LEFT 100 and xMin 20 the outline moves 80 units, or 40 pixels at MAG 0.5. The
  // vertical shift is subtracted because pixel y grows downwards.
  const int32_t dx = ZELK3SEAMS::BACKBMP.LEFT - BACKNODES.Bounds.xMin;
  const int32_t dy = ZELK3SEAMS::BACKBMP.TOP - BACKNODES.Bounds.yMax;
  drawGlyphAt(dc, BACKNODES, int64_t{XMAR} + ORIGX + r32(dx * MAG), int64_t{YMAR} - ORIGY - r32(dy * MAG), false);
}

void drawZones(HDC dc, int32_t w, int32_t h) {
  QT_FILLRECT(dc, w - 13, 0, w, h, QTGREYPEN);
  // The stored count is capped at MAXBLUES to keep the loop inside the zone arrays, which are used
  // from index 1.
  const int n = std::min<int>(ZELK3H::CCDSTORE.NUMZONES, ZELK3H::MAXBLUES);
  for (int i = 1; i <= n; ++i) {
    const int32_t top = YMETRIC(ZELK3H::CCDSTORE.ZONETOP[i]);
    int32_t bottom = YMETRIC(ZELK3H::CCDSTORE.ZONEBOTTOM[i]);
    // A thin or inverted zone is given two pixels so that it stays visible when zoomed out: top
    // 200 and bottom 201 are painted as 200 to 202.
    if (bottom - top <= 1) bottom = top + 2;
    QT_FILLRECT(dc, 0, top, w, bottom, QTCOMPBRUSH);
  }
}

void drawGrid(HDC dc, int32_t w, int32_t h) {
  // A zero grid must stop here, since the step is a divisor below.
  if (GRID <= 0) return;
  QT_SETPEN(dc, QTLLGREYPEN);
  const double g = GRID;
  // The visible edges are turned into grid indexes, with one spare line on each side to cover the
  // rounding. With GRID 50 and a left edge at -120, -2.4 rounds to -2 and the first line is index
  // -3, at -150.
  for (int64_t k = zelk::pround(XEMU(0) / g) - 1; k <= zelk::pround(XEMU(w) / g) + 1; ++k)
    QT_VLINE(dc, XMETRIC(static_cast<int32_t>(GRID * k)));
  // The bottom edge comes first because it has the smallest font y.
  for (int64_t k = zelk::pround(YEMU(h) / g) - 1; k <= zelk::pround(YEMU(0) / g) + 1; ++k)
    QT_HLINE(dc, YMETRIC(static_cast<int32_t>(GRID * k)));
}

void drawGuides(HDC dc) {
  const auto& G = ZELK3H::GUIDELINES;
  QT_SETPEN(dc, QTGORANGEPEN);
  // With the dashed metric lines on, these guides move up one pixel, since hPanelPaint later draws
  // the dashed lines at the same heights.
  const int32_t k = DIABASE::HORIZON ? 1 : 0;
  if (G.SNAPMETRICS) {
    QT_HLINE(dc, YMETRIC(0) - 1);
    QT_HLINE(dc, YMETRIC(ZELK3H::METRICS.sCapHeight) - k);
    QT_HLINE(dc, YMETRIC(ZELK3H::METRICS.sxHeight) - k);
  }
  // A guide at 0 is moved one pixel aside; otherwise the grey axis line, drawn after the guides,
  // would cover it.
  for (int i = 1; i <= std::min<int>(G.NUMY, ZELK3H::MAXGUIDES); ++i) QT_HLINE(dc, YMETRIC(G.Y[i]) - (G.Y[i] == 0 ? 1 : 0));
  for (int i = 1; i <= std::min<int>(G.NUMX, ZELK3H::MAXGUIDES); ++i) QT_VLINE(dc, XMETRIC(G.X[i]) - (G.X[i] == 0 ? 1 : 0));
}

void drawMetricMarkers(HDC dc) {
  const auto& M = ZELK3H::METRICS;
  QT_SETFONT(dc, "Arial", 9);
  QT_SETPEN(dc, QTORANGEPEN);
  QT_SETFILL(dc, QTORANGEPEN);
  QT_HDASHLINE(dc, YMETRIC(M.usWinAscent), "ascent");
  // usWinDescent is stored as a positive distance below the baseline, hence the change of sign.
  QT_HDASHLINE(dc, YMETRIC(-static_cast<int32_t>(M.usWinDescent)), "descent");
  if (M.sxHeight != 0) QT_HDASHLINE(dc, YMETRIC(M.sxHeight), "x height");
  if (M.sCapHeight != 0) QT_HDASHLINE(dc, YMETRIC(M.sCapHeight), "caps height");
}

// Shows each contour's direction by an arrow from point 1 to point 2, so contours with fewer than
// two points get none. The highlight pen marks a start point that is current or has either
// selection bit set.
void drawArrows(HDC dc) {
  for (int c = 1; c <= NODES.NumContours; ++c) {
    if (NODES.ContourCount[c] <= 1) continue;
    const int s1 = NODESUNIT::NODEREF(c, 1), s2 = NODESUNIT::NODEREF(c, 2);
    const bool sel = (SELCONTOUR == c && SELPOINT == 1) || (NODES.PointFlags[s1] & 0x03);
    QT_SETPEN(dc, sel ? QTNEWBLUEBRUSH : QTARROWPEN2);
    segment16(dc, px(NODES.Points[s1]), py(NODES.Points[s1]), px(NODES.Points[s2]), py(NODES.Points[s2]),
              [dc](int16_t a, int16_t b, int16_t x, int16_t y) { QT_DRAWARROW3(dc, a, b, x, y); });
  }
}

// Marks of the TrueType points view's selected off-curve point: its control and neighbours.
void drawQuadControl(HDC dc) {
  if (VIEWMODE != 2 || !validSel() || SELNODE || SELPOINTS != 0 || (EDITMODE != 1 && EDITMODE != 6)) return;
  const int s = NODESUNIT::NODEREF(SELCONTOUR, SELPOINT);
  const NODESUNIT::TPOINT q = NODES.QControl[s];
  NODESUNIT::TPOINT p = NODES.Points[s];
  // QControl belongs to the curve that starts at its point. When a quadratic contour begins
  // off-curve, the start of that curve is taken from the contour's last slot instead.
  if (!NODES.IsCubic && SELPOINT == 1 && !NODESUNIT::ONNODE(NODES, s)) p = NODES.Points[NODESUNIT::lastSlot(NODES, SELCONTOUR)];
  NODESUNIT::TPOINT n = p;
  // For the last point no follower is looked up: n stays equal to p, and both lines join the same
  // two places.
  if (SELPOINT != NODES.ContourCount[SELCONTOUR]) {
    n = NODES.Points[NODESUNIT::NEXTREFCLOSED(SELCONTOUR, SELPOINT)];
    QT_PAINTNEWCROSS(dc, px(n), py(n));
  }
  QT_DRAWLINE(dc, px(p), py(p), px(q), py(q), QTNEWBLUEBRUSH);
  QT_DRAWLINE(dc, px(q), py(q), px(n), py(n), QTNEWBLUEBRUSH);
  QT_PAINTNEWCROSS(dc, px(p), py(p));
}

void drawPointMarks(HDC dc) {
  const bool composite = NODES.NumComponents > 0;
  for (int c = 1; c <= NODES.NumContours; ++c) {
    const int n = NODES.ContourCount[c];
    const bool open = !NODESUNIT::CONTOURCLOSED(c);
    for (int j = 1; j <= n; ++j) {
      const int s = NODESUNIT::NODEREF(c, j);
      const uint8_t f = NODES.PointFlags[s];
      const int32_t x = px(NODES.Points[s]), y = py(NODES.Points[s]);
      // On an open contour the first and last points get the cross first, then the ordinary node
      // mark on top of it.
      auto plain = [&] {
        if (open && (j == 1 || j == n)) QT_PAINTOPENCROSS(dc, x, y, QTWHITE);
        QT_PAINTNODE1(dc, x, y, QTWHITE);
      };
      if (VIEWMODE == 1) {
        // The nodes view has one mark per point, so either selection bit fills it. The points view
        // below treats bit 0x01 as the position and bit 0x02 as the quadratic control, each with
        // its own mark.
        if (f & 0x03) QT_PAINTMULTISQUARE(dc, x, y);
        else if (composite) QT_PAINTOTHERNODE1(dc, x, y, QTDARKBLUEPEN);
        else plain();
        continue;
      }
      if (NODESUNIT::ONNODE(NODES, s)) {
        if (f & 0x01) QT_PAINTMULTISQUARE(dc, x, y);
        else if (composite) QT_PAINTOTHERNODE1(dc, x, y, QTWHITE);
        else plain();
      }
      // A point can have both a position and a control mark. The control of a closed contour's
      // last point is skipped.
      if (NODESUNIT::OFFPOINT(NODES, s) && (open || j != n)) {
        const NODESUNIT::TPOINT q = NODES.QControl[s];
        if (f & 0x02) QT_PAINTMULTISQUARE(dc, px(q), py(q));
        else QT_PAINTNODE1(dc, px(q), py(q), QTBLUEBRUSH);
      }
    }
  }
}

void drawHoverMarks(HDC dc) {
  if (HOVER2 > 0 && NODESUNIT::validContour(NODES, HOVER2) && NODES.ContourCount[HOVER2] > 0) {
    const int s = NODESUNIT::lastSlot(NODES, HOVER2);
    const NODESUNIT::TPOINT p = (VIEWMODE != 1 && NODESUNIT::OFFPOINT(NODES, s)) ? NODES.QControl[s] : NODES.Points[s];
    QT_PAINTNEWSQUARE(dc, px(p), py(p));
    // The request is used up by this paint, so the mark disappears with the next one unless HOVER2
    // is set again.
    HOVER2 = -1;
  }
  // Only the last point of a contour can be joined to a first point, and not while one of its
  // handles or the node itself is being worked on with types 2 and 3.
  if (validSel() && SELPOINT == NODES.ContourCount[SELCONTOUR] && SELTYPE != 2 && SELTYPE != 3 &&
      (EDITMODE <= 6 || EDITMODE == 8)) {
    // HOVER is worked out anew during painting from the pointer position: 1 over the first point
    // of the current contour, 2 over that of another open contour outside edit mode 1, otherwise
    // 0. Its value is therefore as old as the last paint that came through here.
    HOVER = 0;
    const int32_t c = EDITHIT::ISOVERAFIRSTPOINT(POINTERX, POINTERY, DIABASE::SENS + 2);
    auto markFirst = [&](int32_t cc) {
      const NODESUNIT::TPOINT p = NODES.Points[NODESUNIT::NODEREF(cc, 1)];
      QT_PAINTNEWSQUARE(dc, px(p), py(p));
    };
    if (c != 0 && c == SELCONTOUR) {
      markFirst(c);
      HOVER = 1;
    } else if (c != 0 && EDITMODE != 1 && !NODESUNIT::CONTOURCLOSED(c)) {
      markFirst(c);
      HOVER = 2;
    }
  }
}

void drawHandles(HDC dc) {
  if (!validSel()) return;
  const int s = NODESUNIT::NODEREF(SELCONTOUR, SELPOINT);
  const NODESUNIT::TPOINT p = NODES.Points[s];
  if (VIEWMODE == 1) {
    // Control1 and Control2 are offsets from the node, not positions: a node at (100, 200) with
    // offset (-30, 0) has its handle end at (70, 200).
    const NODESUNIT::TPOINT c1{p.x + NODES.Control1[s].x, p.y + NODES.Control1[s].y};
    const NODESUNIT::TPOINT c2{p.x + NODES.Control2[s].x, p.y + NODES.Control2[s].y};
    // Handles belong to a single current node and are left out while a multiple selection exists.
    if (SELPOINTS == 0 && EDITMODE >= 1 && EDITMODE <= 4) {
      QT_DRAWLINE(dc, px(p), py(p), px(c1), py(c1), QTNEWBLUEBRUSH);
      QT_DRAWLINE(dc, px(p), py(p), px(c2), py(c2), QTNEWBLUEBRUSH);
      auto handle = [&](bool has, const NODESUNIT::TPOINT& c, const char* label) {
        if (!has) return;
        QT_PAINTNEWROUNDCP(dc, px(c), py(c));
        if (ISNODEPROP) {
          QT_SETFONT(dc, "Arial", 8);
          QT_SETFILL(dc, QTBLUECOLOUR);
          // Both ends are the same point because only a position is needed. Beyond the 16-bit
          // range segment16 moves the painter there and the label is drawn at 0, 0.
          segment16(dc, px(c) - 7, py(c) - 2, px(c) - 7, py(c) - 2,
                    [dc, label](int16_t x, int16_t y, int16_t, int16_t) { QT_DRAWTEXT(dc, x, y, label); });
        }
      };
      handle(NODEDRAW::HASCONTROL1(NODES, s), c1, "1");
      handle(NODEDRAW::HASCONTROL2(NODES, s), c2, "2");
    }
    const bool onIt = EDITHIT::POINTSELECT4(POINTERX, POINTERY, DIABASE::SENS, SELPOINT, SELCONTOUR);
    // The selected-style square shows a cubic node under the pointer while SELTYPE is 2, or 3 with
    // the button down. Type 22 shows it without any test of the pointer.
    if (((SELTYPE == 2 || (SELTYPE == 3 && MDOWN)) && NODES.IsCubic && onIt) || SELTYPE == 22)
      QT_PAINTMULTISQUARE(dc, px(p), py(p));
    else
      QT_PAINTNEWSQUARE(dc, px(p), py(p));
  } else if (VIEWMODE == 2 && SELPOINTS == 0) {
    if (SELNODE) QT_PAINTNEWSQUARE(dc, px(p), py(p));
    else QT_PAINTNEWROUND(dc, px(NODES.QControl[s]), py(NODES.QControl[s]));
  }
}

void frameWithDiagonals(HDC dc, const NODESUNIT::TRECT& r, const TQTCOLOR& c) {
  QT_FRAMERECT(dc, r.Left, r.Top, r.Right - 1, r.Bottom, c);
  QT_DRAWLINE(dc, r.Left, r.Top, r.Right, r.Bottom, c);
  QT_DRAWLINE(dc, r.Right, r.Top, r.Left, r.Bottom, c);
}

void drawBackSelection(HDC dc) {
  if (!ZELK3SEAMS::BACKSELECT || !backPresent()) return;
  auto& B = ZELK3SEAMS::BACKBMP;
  // As in PanelDblClick, an outline's pixel size is refreshed for the current zoom, and this
  // writes to the shared BACKBMP record.
  if (ZELK3SEAMS::BACKLAYER == 2) {
    B.WIDTH = r32((BACKNODES.Bounds.xMax - BACKNODES.Bounds.xMin) * MAG);
    B.HEIGHT = r32((BACKNODES.Bounds.yMax - BACKNODES.Bounds.yMin) * MAG);
  }
  auto& R = EDITSEAMS::BKRECT;
  // During a move BKRECT is used as it stands and TBKRECT is framed in grey beside it. Otherwise
  // BKRECT is rebuilt here, with its corner converted from font units and its size already in
  // pixels.
  if (ZELK3SEAMS::BACKMOVE) {
    frameWithDiagonals(dc, EDITSEAMS::TBKRECT, QTGREYPEN);
  } else {
    R.Left = XMETRIC(B.LEFT);
    R.Top = YMETRIC(B.TOP);
    R.Right = R.Left + B.WIDTH;
    R.Bottom = R.Top + B.HEIGHT;
  }
  frameWithDiagonals(dc, R, QTYELLOWCOL);
  // Corner marks are drawn for a picture only; an outline gets just the frame and the centre mark.
  if (ZELK3SEAMS::BACKLAYER == 1) {
    QT_PAINTNEWSQUARE(dc, R.Left, R.Top);
    QT_PAINTNEWSQUARE(dc, R.Right, R.Top);
    QT_PAINTNEWSQUARE(dc, R.Right, R.Bottom);
    QT_PAINTNEWSQUARE(dc, R.Left, R.Bottom);
  }
  QT_PAINTMULTISQUARE(dc, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
}

void drawToolFeedback(HDC dc) {
  const auto& T = ZELK3H::TTOOLBOX;
  const NODESUNIT::TRECT& m = MRECT;
  auto line16 = [dc](int64_t a, int64_t b, int64_t c, int64_t d, auto fn) { segment16(dc, a, b, c, d, fn); };
  // The tools keep XDOWN to YEND in font units, whereas a kerning drag puts raw pixels into XDOWN
  // and YDOWN. The two do not meet here because hPanelPaint returns before this call in kerning
  // mode.
  const int32_t xd = XMETRIC(XDOWN), yd = YMETRIC(YDOWN), xe = XMETRIC(XEND), ye = YMETRIC(YEND);
  switch (SELTYPE) {
    case 4:
      QT_FRAMERECT(dc, m.Left, m.Top, m.Right - 1, m.Bottom - 1, QTGREYPEN);
      break;
    case 9:
      if (T.RectRadius <= 0) {
        QT_FRAMERECT(dc, m.Left, m.Top, m.Right - 1, m.Bottom - 1, QTGREYPEN);
      } else {
        // The doubled radius is limited to the shorter side and then halved, so corners cannot
        // overlap. RectRadius 20 at MAG 1.5 gives 60; in a box 50 pixels high that is cut to 50,
        // and the radius is 25.
        const int32_t r = std::min<int32_t>(r32(T.RectRadius * 2 * MAG), std::min(m.Right - m.Left, m.Bottom - m.Top)) / 2;
        QT_ROUNDRECT(dc, m.Left, m.Top, m.Right, m.Bottom, r, QTGREYPEN);
      }
      break;
    case 10:
      QT_DRAWELLIPSE(dc, m.Left, m.Top, m.Right, m.Bottom, QTGREYPEN);
      break;
    case 7: {
      std::vector<NODESUNIT::TPOINT> pts;
      // POLYBUILD works in font units, so the pixel rectangle is converted for it and the
      // resulting points are converted back when drawn.
      const uint16_t n = NODESUNIT::POLYBUILD(XEMU(m.Left), YEMU(m.Top), XEMU(m.Right), YEMU(m.Bottom),
                                              static_cast<uint16_t>(T.PolyPoints), static_cast<uint16_t>(T.PolyRadius),
                                              static_cast<uint16_t>(T.PolyMode), pts);
      // Points are used from index 1, and n points give n - 1 lines. The size test keeps i + 1
      // inside the vector whatever count is returned.
      for (int i = 1; n > 1 && i < n && i + 1 < static_cast<int>(pts.size()); ++i)
        QT_DRAWLINE(dc, px(pts[i]), py(pts[i]), px(pts[i + 1]), py(pts[i + 1]), QTGREYPEN);
      if (MDOWN) {
        bool node = false;
        int32_t p = 0, c = 0;
        // Both ends are marked only when the pointer is on a point of a different contour.
        // POINTSELECT takes view pixels, which is why the converted xe and ye are passed.
        if (EDITHIT::POINTSELECT(xe, ye, DIABASE::SENS, node, p, c) && c != SELCONTOUR) {
          if (validSel()) {
            const NODESUNIT::TPOINT a = NODES.Points[NODESUNIT::NODEREF(SELCONTOUR, SELPOINT)];
            QT_PAINTMULTISQUARE(dc, px(a), py(a));
          }
          const NODESUNIT::TPOINT b = NODES.Points[NODESUNIT::NODEREF(c, p)];
          QT_PAINTMULTISQUARE(dc, px(b), py(b));
          THISPEN = 2;
        }
        QT_SETPENWIDTH(dc, 2);
        QT_SETPEN(dc, QTNEWBLUEBRUSH);
        line16(xd, yd, xe, ye, [dc](int16_t a, int16_t b, int16_t c2, int16_t d) { QT_DRAWARROW(dc, a, b, c2, d); });
        // Each case that changes the pen width puts it back to 1, so the wide pen does not carry
        // over into other drawing.
        QT_SETPENWIDTH(dc, 1);
      }
      break;
    }
    case 8:
      if (MDOWN) QT_DRAWLINE(dc, xd, yd, xe, ye, QTGREYPEN);
      break;
    case 11:
      if (MDOWN) {
        QT_SETPENWIDTH(dc, 2);
        QT_SETPEN(dc, QTNEWBLUEBRUSH);
        line16(xd, yd, xe, ye, [dc](int16_t a, int16_t b, int16_t c2, int16_t d) { QT_DRAWARROWS(dc, a, b, c2, d); });
        QT_SETPENWIDTH(dc, 1);
      }
      break;
    case 16:
      if (MDOWN) {
        QT_SETPENWIDTH(dc, KNIFECUT ? 2 : 1);
        QT_DRAWLINE(dc, xd, yd, xe, ye, QTNEWBLUEBRUSH);
        QT_PAINTNEWCUTCROSS(dc, xd, yd);
        QT_PAINTNEWCUTCROSS(dc, xe, ye);
        QT_SETPENWIDTH(dc, 1);
      }
      break;
    case 15:
      if (MDOWN && FREECOUNT > 1)
        for (int i = 1; i < std::min(FREECOUNT, MAXFREEPTS); ++i)
          QT_DRAWLINE(dc, px(FREEPTS[i]), py(FREEPTS[i]), px(FREEPTS[i + 1]), py(FREEPTS[i + 1]), QTBLACK);
      break;
    default:
      break;
  }
}

void drawKerningPartner(HDC dc) {
  if (GGKERN <= 0) return;
  QT_SETPEN(dc, QTBLACK);
  QT_SETFILL(dc, QTBLACK);
  // The partner starts at the glyph's advance, corrected by its origin and the kerning value.
  // Advance 600, origin 0 and KERNPOS -50 give 550 units, or 275 pixels at MAG 0.5.
  drawGlyphAt(dc, KERNNODES, int64_t{XMAR} + ORIGX + r32((KERNPOS + NODES.AdvanceX - NODES.OriginX) * MAG),
              int64_t{YMAR} - ORIGY, true);
  QT_SETPEN(dc, QTNEWRHSPEN);
  QT_VLINE(dc, XMETRICK(KERNNODES.AdvanceX));
  QT_SETPEN(dc, QTNEWLHSPEN);
  // Without kerning this line would fall on the edited glyph's advance line, so it moves one pixel
  // to leave both visible.
  QT_VLINE(dc, XMETRICK(KERNNODES.OriginX) + (KERNPOS == 0 ? 1 : 0));
}

}  // namespace

// Paints the colour layers as runs of neighbouring contours with equal ContourTag, one run per
// layer. The palette and layer table come from the edited glyph in NODES, not from the outline
// passed in.
void DRAWCOLOURNODES(HDC dc, const TNODES& nodes, uint16_t g) {
  const auto& L = NODES.ColourLayers;
  int c = 1;
  while (c <= nodes.NumContours) {
    int i = c;
    while (i < nodes.NumContours && nodes.ContourTag[i + 1] == nodes.ContourTag[c]) ++i;
    // Tags run opposite to the layer table: with three layers, tag 3 is layer 1 and tag 1 is layer
    // 3. The range test below protects the table from other tags.
    const int32_t layer = static_cast<int32_t>(L.layerCount) - nodes.ContourTag[c] + 1;
    if (layer >= 1 && layer <= NODESUNIT::MAXLAYERS) {
      uint8_t r = 0, gr = 0, b = 0;
      EDITSEAMS::LAYERCOLOUR(L.layers[layer].palette, r, gr, b);
      if (DIABASE::FILLTYPE & 2) {
        QT_SETFILL(dc, QT_COLOUR(r, gr, b));
        QT_SETPEN(dc, QT_COLOUR(r, gr, b));
      } else {
        // Without solid fill the layer is a pale tint with a darker edge, so the outline on top
        // stays readable. A component of 255 becomes 254 for the fill and 175 for the pen, and 0
        // becomes 169 and 48, so the results fit a byte.
        QT_SETFILL(dc, QT_COLOUR(r / 3 + 169, gr / 3 + 169, b / 3 + 169));
        QT_SETPEN(dc, QT_COLOUR(r / 2 + 48, gr / 2 + 48, b / 2 + 48));
      }
      const uint16_t lg = (g != 0 && L.flags != 4) ? L.layers[layer].glyph : 0;
      const int64_t ox = int64_t{XMAR} + ORIGX, oy = int64_t{YMAR} - ORIGY;
      // A layer that uses the edited glyph itself is drawn from NODES, so current edits show in
      // it; other layers come from the contour run c to i.
      if (lg == g) drawGlyphAt(dc, NODES, ox, oy, true);
      else drawGlyphAt(dc, nodes, ox, oy, true, static_cast<uint16_t>(c), static_cast<uint16_t>(i));
    }
    c = i + 1;
  }
}

// Later steps cover earlier ones, so the order of calls decides what stays visible. Painting also
// updates shared state such as HOVER, HOVER2 and BKRECT.
void ThPanelMain::hPanelPaint(HDC dc) {
  EDITSEAMS::SYNCPREVIEWPANEL();
  const int32_t w = hPanel->width(), h = hPanel->height();
  if (!FOPEN) {
    QT_FILLRECT(dc, 0, 0, w, h, QTMIDGREY);
    // Layout changes are queued because they must not run inside a paint event. The state is
    // tested again when the call runs, as a font may have been opened meanwhile.
    if (laidOutOpen_)
      QMetaObject::invokeMethod(this, [this] { if (!FOPEN) layoutNoFont(); }, Qt::QueuedConnection);
    return;
  }
  // The same delay applies to building the open layout, while this paint goes on with the present
  // size. The second test drops a queued call that is no longer needed.
  if (!laidOutOpen_)
    QMetaObject::invokeMethod(this, [this] { if (FOPEN && !laidOutOpen_) createpanel(); }, Qt::QueuedConnection);
  QT_SETSCRECT(NODESUNIT::TRECT{0, 0, w, h});
  QT_FILLRECT(dc, 0, 0, w, h, QTWHITE);

  const uint8_t kind = ZELK3H::METRICS.COLOURKIND;
  const int32_t strike = EDITSEAMS::COLOURSTRIKE();
  if (ZELK3SEAMS::BACKLAYER == 1 && !COLOURON) EDITSEAMS::DRAWBACKPICTURE(dc);
  if (COLOURON && strike != 0 && ZELK3SEAMS::BACKLAYER != 3) EDITSEAMS::DRAWCOLOURPICTURE(dc);
  if (ZELK3H::VALIDATEON) EDITSEAMS::DRAWERRORS(dc);
  drawBackOutline(dc);
  if (COLOURON && kind == 1 && NODESUNIT::COLOURNODES.NumContours > 0 && NODES.ColourLayers.flags != 1)
    DRAWCOLOURNODES(dc, NODESUNIT::COLOURNODES, static_cast<uint16_t>(GGG - 1));
  if (HINTON) drawZones(dc, w, h);
  if (GRIDON) drawGrid(dc, w, h);
  if (ZELK3H::GUIDELINES.SHOWN) drawGuides(dc);
  if (DIABASE::HORIZON) drawMetricMarkers(dc);

  QT_SETPEN(dc, QTGREYPEN);
  QT_VLINE(dc, XMETRIC(0));
  QT_HLINE(dc, YMETRIC(0));
  const int32_t xo = XMETRIC(NODES.OriginX);
  int32_t xa = XMETRIC(NODES.AdvanceX);
  // With a zero advance both lines would share one pixel column, so the advance line is moved by
  // one. The marker below still uses the true position.
  if (xa == xo) ++xa;
  QT_SETPEN(dc, QTNEWLHSPEN);
  QT_VLINE(dc, xo);
  QT_SETPEN(dc, QTNEWRHSPEN);
  QT_VLINE(dc, xa);
  if (!KERNON) {
    // The markers are shown only outside kerning mode, and the last argument is true while that
    // line is being dragged.
    QT_PAINTLHSSQUARE(dc, xo, 4, MDOWN && SELTYPE == 301);
    QT_PAINTRHSSQUARE(dc, XMETRIC(NODES.AdvanceX), 4, MDOWN && SELTYPE == 302);
  }
  if (DIABASE::MANTRAN || (MDOWN && ((SELTYPE >= 12 && SELTYPE <= 14) || SELTYPE == 18)))
    QT_DRAWAXIS(dc, XMETRIC(DIABASE::TRANINFO.CX), YMETRIC(DIABASE::TRANINFO.CY));

  const bool flags1 = NODES.ColourLayers.flags == 1;
  // The outline is left out only when solid fill and colour are both on, colour data is available
  // and the glyph is a colour glyph. The return below then also skips the point marks, handles and
  // tool feedback.
  const bool outline = DIABASE::FILLTYPE < 2 || !COLOURON || (flags1 && kind == 1) || (strike == 0 && kind != 1) ||
                       !ZELK3SEAMS::ISCOLOURGLYPH(static_cast<uint16_t>(GGG - 1));
  if (!outline) return;
  if (DIABASE::FILLTYPE == 0 && !KERNON && ZELK3SEAMS::BACKLAYER != 3) drawArrows(dc);
  if (NODES.NumComponents > 0) {
    QT_SETFILL(dc, QTFILLB);
    QT_SETPEN(dc, QTDARKBLUEPEN);
  } else {
    QT_SETFILL(dc, QTFILLG);
    QT_SETPEN(dc, QTBLACK);
  }
  // This must follow the choice above, since it replaces the composite or simple colours with
  // black for kerning and solid fill.
  if (KERNON || (DIABASE::FILLTYPE & 2)) {
    QT_SETFILL(dc, QTBLACK);
    QT_SETPEN(dc, QTBLACK);
  }
  // With colour on, the fill is withheld from a glyph that has layers, because it would cover the
  // layers already painted. Flags value 1 is exempt, as DRAWCOLOURNODES did not run for it.
  const bool fill = (DIABASE::FILLTYPE > 0 || KERNON) && (!COLOURON || flags1 || NODES.ColourLayers.layerCount == 0);
  drawGlyphAt(dc, NODES, int64_t{XMAR} + ORIGX, int64_t{YMAR} - ORIGY, fill);
  // Kerning mode shows just the pair, so none of the editing marks below are drawn.
  if (KERNON) {
    drawKerningPartner(dc);
    return;
  }
  drawQuadControl(dc);
  if (DIABASE::FILLTYPE < 2) drawPointMarks(dc);
  drawHoverMarks(dc);
  drawHandles(dc);
  drawBackSelection(dc);
  // Drawn last so that the shape being dragged lies above every other mark.
  drawToolFeedback(dc);
}

}  // namespace PANELMAIN
