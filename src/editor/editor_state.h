// Editing state of the glyph edit window that the rest of the session does not keep: canvas size
// and scroll positions, the pointer, panning, the tool rectangle and drag bookkeeping of the mouse
// tools, and the handle positions recorded at a press. Pixel values are plain ints (never cut to
// 16 bits), so nothing wraps at high zoom.
#pragma once

#include <array>
#include <cstdint>

#include "model/nodesunit_record.h"

class QAbstractButton;

namespace ZELK3 {

// ---- canvas geometry -------------------------------------------------------------------------------
extern int32_t CLIENTX, CLIENTY;  // canvas width and height in pixels
extern int32_t PANELX, PANELY;    // the same values; the zoom reads these
extern int32_t HSPOS, VSPOS;      // scroll positions 0..65535 (font units shifted by 32768)
extern int32_t POINTERX, POINTERY;  // last pointer position on the canvas (pixels)

// ---- panning and kerning drag --------------------------------------------------------------------
extern bool EMOVE;          // the view is being panned with the right button
extern int32_t XOT, YOT;    // ORIGX and ORIGY when panning (or the kerning drag) began
extern bool E2TRACK;        // a point menu was shown for this right press: no panning
extern bool KMOVE;          // the kerning partner is being dragged
extern int32_t KERNORIG;    // KERNPOS when the kerning drag began

// ---- mouse tools -----------------------------------------------------------------------------------
extern int32_t XEND, YEND;          // far end of a line, ruler or knife drag (font units)
extern NODESUNIT::TRECT MRECT;      // tool rectangle in pixels (Left, Top, Right, Bottom)
extern NODESUNIT::TRECT RRECT;      // scratch
extern int32_t MOVELOCK;            // axis of the running drag: 0 free, 1 horizontal, 2 vertical, 3 diagonal
extern bool M_CONTROL;              // Option was held when the rubber band started
extern int32_t OPENDOWN;            // a selection grabbed at point 1 (1) or the last point (2) of an open contour
extern int32_t MOFFSET;             // metric line minus pointer, font units
constexpr int MAXFREEPTS = 2000;
extern std::array<NODESUNIT::TPOINT, MAXFREEPTS + 1> FREEPTS;  // freehand trail, 1-based
extern int32_t FREECOUNT;
extern bool KNIFECUT;
extern bool MANMOVE;                // the arrow-key moves have taken their undo snapshot
extern int32_t RSELCONTOUR, RSELPOINT;  // point right-clicked inside a multiple selection
extern bool RSELNODE;

// ---- handles of the current node recorded at the press -----------------------------------------------
extern double P1X, P1Y, P2X, P2Y;   // incoming and outgoing handle ends (font units)
extern bool POK;                    // the two handle ends are apart
extern double LX, LY;               // unit direction of the handle picked at the press

// ---- palette buttons -------------------------------------------------------------------------------
extern std::array<QAbstractButton*, 19> HTOOLS;  // buttons 1..18 in palette order

}  // namespace ZELK3
