// The editing-state globals of the main window and the editing session (unit ZELK3): view and
// selection state, window flags, drawing colours, the windows created at start-up and the menu
// items reachable by command number (HM + number).
#pragma once

#include <cstdint>
#include <string>

#include "model/nodesunit_record.h"

class QAction;
class QMenu;
class QMenuBar;
class QStatusBar;
class QWidget;

namespace ZELK3 {

// An RGB drawing colour.
struct TRGBCOLOUR {
  uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TRGBCOLOUR&, const TRGBCOLOUR&) = default;
};

// ---- window flags ---------------------------------------------------------------------------
extern bool TOOLSON;     // tool palette shown
extern bool CMAPON;      // map window shown
extern bool KERNON;      // kerning window (kerning mode) on
extern bool COLOURON;    // colour-layer window shown
extern bool TOOLHORIZ;   // tool palette laid out horizontally
extern int32_t BUTTONSTYLE;  // 1 = no toolbar
extern int32_t HASTRACELIBRARY;  // 2 = tracing available

// ---- font and editing state -----------------------------------------------------------------
extern bool FOPEN;   // a font is open
extern int32_t EIN;
extern bool MDOWN;
extern int32_t SELTYPE;
extern double MAG;   // zoom
extern int32_t RULERMIN, RULERSTEP;
extern int32_t SELCONTOUR, SELPOINT, SELPOINTS;
extern int32_t GRID;
extern bool GRIDON, GRIDSNAP;
extern bool POINTON, SHOWPOINTS;
extern int32_t CMAPSEL, CMAPSELLAST;
extern bool HINTON;
extern int32_t GGKERN, KERNPOS;
extern bool RULER, HOTON;
extern int32_t HOVER, HOVER2;
extern int32_t THISPEN;
extern bool KERNALL;
extern bool ISNODEPROP;
extern int32_t VIEWMODE;  // 1 nodes view, 2 TT points view
extern int32_t EDITMODE;
extern bool SELNODE;
extern int32_t CMXADJ, CMYADJ;  // extra width and height of map cells in pixels
extern int32_t ARROWCUR, ARROWCUR1, HANDCUR;
extern int32_t CURRENTTOOL;  // 0 = none
extern bool BLOCK;
extern bool PVDOWN;
extern std::string CURRENTDIRECTORY;
extern NODESUNIT::TNODES& BACKNODES;  // outline shown behind the glyph (kept on the heap)
extern int32_t SHOWFILLBUTTON;         // toolbar item number of "Show fill"
extern int32_t EDITRESTRICTEDBUTTON;   // toolbar item number of "Edit restricted"

// ---- drawing colours ------------------------------------------------------------------------
extern TRGBCOLOUR GREYPEN, LLGREYPEN, ORANGEPEN, LGREYPEN, BLUEBRUSH, NODEBRUSH, COMPBRUSH, PANELCOL,
    PANELBRUSH, DARKCOL, COLRED, BACKBRUSH, RULERBACK, YELLOWCOL;

// ---- windows --------------------------------------------------------------------------------
extern QWidget* GLOBAL_HWINDOW;
extern QWidget* GLOBAL_HPANELMAIN;
extern QWidget* GLOBAL_HTOOLBOX;
extern QWidget* GLOBAL_HCMAPWND;
extern QWidget* GLOBAL_HKERN;
extern QWidget* GLOBAL_HLAYERS;
extern QWidget* GLOBAL_HVALIDATE;
extern QWidget* GLOBAL_HVAR;
extern QWidget* GLOBAL_PREVIEWFORM;
extern QStatusBar* GLOBAL_HSTATUSBAR;
extern QStatusBar* HSTATUS;  // the status bar kept by SETMAINFORM
extern QMenuBar* GLOBAL_HMENU;
extern QMenu* GLOBAL_HPREVIEWMENU;
extern QAction* GLOBAL_HPVVARIATION;  // the preview pop-up's "Show variation"
extern QAction* HPVARIATION;          // the same item
extern QWidget* GLOBAL_HKERNSCROLL;
extern QWidget* GLOBAL_HKERNEDITK;
extern QWidget* GLOBAL_HCLISTK;

// ---- menu items by command number -----------------------------------------------------------
extern QAction *HM1000, *HM1001, *HM1002, *HM1003, *HM1004, *HM1005, *HM1006;
extern QAction *HM1199, *HM1200, *HM1201, *HM1202, *HM1203, *HM1204, *HM1205;
extern QAction *HM1499, *HM1500, *HM1510, *HM1501, *HM1520, *HM1522, *HM1524, *HM1502, *HM1503, *HM1507;
extern QAction *HM1504, *HM1505, *HM1506, *HM1560, *HM1561, *HM1562;
extern QAction *HM1508, *HM1700, *HM1701B, *HM1701, *HM1702, *HM1509;
extern QAction *HM2000, *HM2001, *HM2002, *HM2003, *HM2004, *HM970, *HM2005, *HM2006, *HM2009, *HM2007;
extern QAction *HM2500, *HM2501, *HM2502, *HM2503, *HM2504, *HM2511, *HM2505, *HM2506, *HM2507, *HM2508;
extern QAction *HM2509, *HM2510B, *HM2510;
extern QAction *HM3000, *HM3001, *HM3002, *HM3004, *HM3003;
extern QAction *HM3499, *HMFIRST3499, *HM3500, *HM3501, *HM3502, *HM3503, *HM3504, *HM3505;
extern QAction *HM4300, *HM4301, *HM4306, *HM4302, *HM4303, *HM4304, *HM4305, *HM4501;

// Ruler label step from RULERMIN and MAG: 10, 100, 1000 or 10000.
void GETRULERSTEP();
// Keeps the status bar (the main window and edit panel are reached through their globals).
void SETMAINFORM(QWidget* main, QWidget* panel, QStatusBar* bar);

}  // namespace ZELK3
