// The editing session's links to other subsystems and to windows: variation masters, colour
// layers and background pictures, linked metrics, the validation result, the glyph-append
// routine of the font engine, and the repaints of the floating windows. Each link is a
// std::function; a do-nothing (or minimal) default stands in (listed with HOOKLIST) until the
// owning unit installs its own at start-up; tests install scripted ones.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/nodesunit_record.h"
#include "model/tthmod_compose.h"

namespace ZELK3SEAMS {

using NODESUNIT::TNODES;
using TTHMOD::TTUPLES;

// ---- variation masters ---------------------------------------------------------------------
// True when glyph g (0-based) has variation masters (default: the codec's seam, else false).
extern std::function<bool(uint16_t g)> GLYPHHASMASTER;
// 0 when nodes can be stored against base; nonzero names the first difference.
extern std::function<int32_t(const TNODES& base, const TNODES& nodes)> CHECK_VAR_NODES_COMPATIBLE;
// Stores nodes as the deltas of master `master` (1-based) of glyph g against base.
extern std::function<void(const TNODES& base, const TNODES& nodes, uint16_t master, uint16_t g)> SAVE_DELTAS;
// The master of glyph `to` at the coordinates of master `sel` of glyph `from` (0-based glyphs;
// from may be -1). Default 0 (the default outline).
extern std::function<uint16_t(int32_t from, int32_t to, uint16_t sel)> MATCH_MASTER_COORDSET;
// The region of master `master` (0-based, -1 = default) of glyph g. Default: all zero.
extern std::function<void(uint16_t g, int32_t master, TTUPLES& tuple)> GETTUPLE;
extern std::function<void(TNODES& nodes, uint16_t sel, uint16_t g, const TTUPLES& tuple)> INTERPOLATE_TUPLE;
extern std::function<void(TNODES& nodes, uint16_t sel, uint16_t g)> INTERPOLATE_COORDSET;
extern std::function<void(TNODES& nodes, uint16_t sel, uint16_t g)> INTERPOLATE_COMPOSITECOORDSET;
// Gives nodes the origin and advance glyph g has at the location, as they are shown, copied and
// written there: its own masters' or, for a composite following the glyph lending it its
// metrics, that glyph's (default: nodes keep theirs).
extern std::function<void(TNODES& nodes, uint16_t g, const TTUPLES& tuple)> METRICSAT;
extern std::function<void(TNODES& nodes, uint16_t g)> RESIZE_VAR_MASTERS;
// Removes every master of glyph g; its default outline stays (default: nothing is removed).
extern std::function<void(uint16_t g)> CLEAR_VAR_MASTERS;
// The point and contour commands of a glyph with masters keep every master in step: after
// contours were appended to nodes, after contour c of base was removed, after point p (its
// variation point number in nodes) was inserted, after point p of base was removed. Each copies
// nodes over base. Defaults: only the copy.
extern std::function<void(const TNODES& nodes, TNODES& base, uint16_t g)> VARADDCONTOUR;
extern std::function<void(const TNODES& nodes, TNODES& base, uint16_t g, uint16_t c)> VARREMOVECONTOUR;
extern std::function<void(const TNODES& nodes, TNODES& base, uint16_t g, uint16_t p)> VARADDPOINT;
extern std::function<void(const TNODES& nodes, TNODES& base, uint16_t g, uint16_t p)> VARREMOVEPOINT;
// The variation point number (1-based) of node k's position (onNode) or of the control after it;
// 0 when not found or for a composite. Default 0.
extern std::function<uint16_t(const TNODES& nodes, int32_t k, bool onNode)> GET_VAR_POINT_NUM;
// Brings the masters of glyph g in step with an edited default outline that gained or lost
// points or contours since base; base becomes the edited outline. False when it cannot (default:
// nothing is done).
extern std::function<bool(const TNODES& edited, TNODES& base, uint16_t g)> VARMATCHSTRUCTURE;
// The preview strip's variation coordinates; clearName empties its instance-name text.
extern std::function<void(const TTUPLES& tuple, bool clearName)> SETPREVIEWTUPLE;

// ---- colour layers, sbix strikes and SVG pictures ----------------------------------------------
// Fills the colour block of nodes from the COLR layers of glyph g.
extern std::function<void(uint16_t g, TNODES& nodes)> GETCOLOURINFO;
// True when glyph g has a colour picture (sbix or SVG).
extern std::function<bool(uint16_t g)> ISCOLOURGLYPH;
// Number of sbix strikes of the font.
extern std::function<int32_t()> SBIXNUMSTRIKES;
// Entries of glyph g's strike list, and the graphic type of its entry `strike` (1-based).
extern std::function<int32_t(uint16_t g)> SBIXGLYPHSTRIKES;
extern std::function<uint32_t(uint16_t g, int32_t strike)> SBIXGRAPHICTYPE;

// The background picture of the edit window (the picture module's state while it is absent).
struct TBACKIMAGE {
  int32_t STRIKE = 0;      // 0 none, a strike number for an sbix picture, -1 an SVG rendering
  bool LOADED = false;     // a bitmap is present
  int32_t LEFT = 0, TOP = 0;       // font units of its top-left corner
  int32_t WIDTH = 0, HEIGHT = 0;   // pixels
  int32_t THRESHOLD = 128;         // grey threshold of a picture to trace
};
extern TBACKIMAGE BACKBMP;
extern int32_t BACKLAYER;   // 0 none, 1 a loaded picture, 2 the background outline, 8 a colour picture
extern int32_t BACKSELECT;  // the picture is selected for moving
extern int32_t BACKMOVE;

// Picture loading and sizing (defaults: nothing loaded).
extern std::function<bool(uint16_t g, int32_t strike, bool mono)> LOAD_BACKIMAGESBIX;
extern std::function<void(double mag)> SIZE_IMAGESBIX;
extern std::function<bool(uint16_t g, double mag)> LOAD_BACKIMAGESVG;
extern std::function<void(bool mono)> SIZE_IMAGESVG;
// After the sbix picture of glyph g was dragged to BACKBMP.LEFT/TOP: every strike's record of the
// glyph takes the new origin (default: nothing).
extern std::function<void(uint16_t g)> UPDATEOFFSET_IMAGESBIX;
extern std::function<void(double mag, int32_t x, int32_t y)> SIZE_IMAGE;
// The threshold keys of a selected template picture: delta +5 or -5; false when no such picture
// is shown (default).
extern std::function<bool(int32_t delta)> BACKTHRESHOLD;

// ---- linked metrics and groups (defaults: the font engine's routines) -------------------------
extern std::function<void(TNODES& nodes, uint16_t g, bool recalc)> UPDATEGROUPMETRICS;
extern std::function<void()> UPDATELINKEDMETRICS;
extern std::function<void(int32_t mask)> GETGLYPHSFORGROUPS_FLAGGED;
// The linked-metrics list of the glyph in hand (default: GROUPS.MG_POPULATE).
extern std::function<void(bool on)> MG_POPULATE;

// ---- font engine ------------------------------------------------------------------------------------
// Appends glyph NUMGLYPHS (an empty store entry, glyph 0's metrics) and returns its advance; the
// caller raises NUMGLYPHS. The default does exactly that.
extern std::function<uint16_t()> ADDNEWGLYPH;

// ---- validation ------------------------------------------------------------------------------------
// Copies the validation entry of glyph g into the current-glyph record.
extern std::function<void(uint16_t g)> LOADTHISERROR;
extern std::function<void()> GENERATEDISPLAYERRORS;

// ---- repaints of the windows (defaults: update() of the window when it exists; of the edit panel,
// its canvas and rulers; of the map window, its list) ------------------------------------------------
extern std::function<void()> REPAINTPANEL;
extern std::function<void()> REPAINTMAP;
extern std::function<void()> REPAINTVAR;
extern std::function<void()> REPAINTVALIDATE;
extern std::function<void()> REPAINTLAYERS;
extern std::function<void()> REPAINTKERN;
// The preview strip's kerning partner: the glyph expected after the edited one (0 = none);
// default: nothing.
extern std::function<void(uint16_t partner)> SETKERNGLYPH;

// Puts every link back to its default (tests).
void RESETSEAMS();
// Links the master outlines of the editing session to the variation subsystem: the peak of a
// master, interpolation at a location, one master applied, and an edited master stored as its
// deltas (called at program start-up).
void INSTALLVARIATIONSEAMS();

}  // namespace ZELK3SEAMS
