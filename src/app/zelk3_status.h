// Small routines every part of the editor uses: the window title and the status-bar texts, the
// conversion between font units (y upward) and edit-window pixels (y downward), snapping to
// guidelines, grid and open contour ends, the outline hover test, 2.14 fixed point, dates, and
// the refresh hooks of the preview strip and the colour background.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "model/nodesunit_record.h"

namespace ZELK3 {

// ---- view state (kept by the edit window) --------------------------------------------------------
extern int32_t ORIGX, ORIGY;  // scroll offsets of the font origin in pixels
extern int32_t XMAR, YMAR;    // left margin and the y of the baseline reference
extern bool LINEHOVER;        // the pointer is over the outline
extern int32_t MLOCK;         // 0 = the Shift constraint is not engaged
extern int32_t XDOWN, YDOWN;  // font position of the mouse-down
extern std::string SS;        // the last glyph-number text

// The edit window's paint-area size in pixels (default: the edit panel's size).
extern std::function<void(int32_t& width, int32_t& height)> EDITPANELSIZE;

// ---- status bar -----------------------------------------------------------------------------------
// The six panel texts (0..5); each writer sets one and shows it in the main window's status bar.
extern std::array<std::string, 6> STATUSTEXT;
// A changed text is painted at once (the bar shows a text it already shows as it is), unless a
// TSTATUSHOLD is held.
void SETSTATUSPANEL(int32_t panel, const std::string& text);
// Held over the last steps of a command, which write the status bar several times just before the
// program waits for input again: the texts they write are painted then, once, with the rest of
// the window, rather than each at once (each paint of the window at once also paints what else
// is waiting to be painted there, and waits for the window system). Holds nest.
struct TSTATUSHOLD {
  TSTATUSHOLD();
  ~TSTATUSHOLD();
  TSTATUSHOLD(const TSTATUSHOLD&) = delete;
  TSTATUSHOLD& operator=(const TSTATUSHOLD&) = delete;
};

void SETTITLE();
// The text SETTITLE gives the main window.
std::string TITLETEXT();
void SHOWGLYPHNUM(int32_t n);
void SHOWGLYPHNUM();  // the current glyph
void SHOWLINKED();
void DISPLAYSTATUS(const std::string& s);
void DISPLAY_CLEAR();
void DISPLAY_POINT(int16_t x, int16_t y, bool online);
// The text DISPLAY_POINT shows, without writing it.
std::string POINTTEXT(int16_t x, int16_t y, bool online);

// ---- view conversions (round: halves to even) -----------------------------------------------------
int32_t XMETRIC(int32_t x);
int32_t YMETRIC(int32_t y);
int32_t XEMU(int32_t px);
int32_t YEMU(int32_t py);
NODESUNIT::TRECT RMETRIC(const NODESUNIT::TRECT& r);
int32_t XMETRICK(int32_t x);
double FDOTTOFLOAT(int16_t v);
int16_t FLOATTOFDOT(double x);

// ---- snapping (font units) --------------------------------------------------------------------------
bool SNAPDIST(int16_t a, int16_t b);
int16_t SNAPX(int16_t x);
int16_t SNAPY(int16_t y);
bool SNAPADD(int32_t& x, int32_t& y, int32_t mode);

// ---- other routines ---------------------------------------------------------------------------------
bool CURVENODE(const NODESUNIT::TNODES& nodes, uint16_t k);
// The off-curve points on both sides of node k (a slot of NODES) follow the node's move since
// NODESUNDO: those of the curves leaving and entering it within its own contour, the curve into
// the first node of a closed contour being the contour's closing one. A line on either side has
// no off-curve point, so a node between a line and a curve takes the curve's alone.
void OFFOFF(uint16_t k);
int32_t GETGLYPHCOUNT(int32_t range);
void UPDATEKERN();
std::string MAKETIMESTRING();
int64_t GETMACTIME();
void PV_REFRESH(bool repaint);
void PV_REFRESHTEXT();
void DOBACKREFRESH();

// The preview strip: shown flag, and the stale marks the refresh routines set.
bool PREVIEWSHOWN();
extern bool PVSTALE, PVTEXTSTALE;

}  // namespace ZELK3

namespace LINECHECK {

// The pointer at view pixel (x, y) is over the outline (and not over a point).
bool IFLINE(int16_t x, int16_t y);
// The point test IFLINE asks (default: none within reach); the point hit tests install theirs.
extern std::function<bool(int16_t x, int16_t y)> POINTNEAR;
// Whether (x, y) lies inside the preview strip's rectangle (default: never).
extern std::function<bool(int16_t x, int16_t y)> INPREVIEW;

}  // namespace LINECHECK
