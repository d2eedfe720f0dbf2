/*
 * Gives storage and start values to the state that the main window and the editing session share.
 * Almost everything here is plain data that other units read and write directly; the two functions
 * only derive the ruler step and keep the status bar. RULERSTEP depends on MAG and RULERMIN but
 * does not follow them by itself, so GETRULERSTEP has to run after either changes.
 */
#include "app/zelk3_globals.h"

#include "model/pascal.h"

namespace ZELK3 {

bool TOOLSON = false, CMAPON = false, KERNON = false, COLOURON = false, TOOLHORIZ = false;
int32_t BUTTONSTYLE = 255;
int32_t HASTRACELIBRARY = 0;

bool FOPEN = false;
int32_t EIN = 0;
bool MDOWN = false;
int32_t SELTYPE = 0;
double MAG = 0.2;
int32_t RULERMIN = 22, RULERSTEP = 100;
int32_t SELCONTOUR = 0, SELPOINT = 0, SELPOINTS = 0;
int32_t GRID = 100;
bool GRIDON = false, GRIDSNAP = false;
bool POINTON = true, SHOWPOINTS = true;
int32_t CMAPSEL = 0, CMAPSELLAST = 0;
bool HINTON = false;
int32_t GGKERN = 3, KERNPOS = 0;
bool RULER = false, HOTON = false;
int32_t HOVER = 0, HOVER2 = 0;
int32_t THISPEN = 1;
bool KERNALL = true;
bool ISNODEPROP = false;
int32_t VIEWMODE = 2;
int32_t EDITMODE = 1;
bool SELNODE = false;
int32_t CMXADJ = 0, CMYADJ = 0;
int32_t ARROWCUR = -2, ARROWCUR1 = -2, HANDCUR = 65520;
int32_t CURRENTTOOL = 0;
bool BLOCK = true;
bool PVDOWN = false;
std::string CURRENTDIRECTORY;
// The record is released from its owning pointer, so nothing here frees it and the reference stays
// valid until the process ends.
NODESUNIT::TNODES& BACKNODES = *NODESUNIT::newNodes().release();
int32_t SHOWFILLBUTTON = 0;
int32_t EDITRESTRICTEDBUTTON = 0;

TRGBCOLOUR GREYPEN, LLGREYPEN, ORANGEPEN, LGREYPEN, BLUEBRUSH, NODEBRUSH, COMPBRUSH, PANELCOL, PANELBRUSH,
    DARKCOL, COLRED, BACKBRUSH, RULERBACK, YELLOWCOL;

QWidget* GLOBAL_HWINDOW = nullptr;
QWidget* GLOBAL_HPANELMAIN = nullptr;
QWidget* GLOBAL_HTOOLBOX = nullptr;
QWidget* GLOBAL_HCMAPWND = nullptr;
QWidget* GLOBAL_HKERN = nullptr;
QWidget* GLOBAL_HLAYERS = nullptr;
QWidget* GLOBAL_HVALIDATE = nullptr;
QWidget* GLOBAL_HVAR = nullptr;
QWidget* GLOBAL_PREVIEWFORM = nullptr;
QStatusBar* GLOBAL_HSTATUSBAR = nullptr;
QStatusBar* HSTATUS = nullptr;
QMenuBar* GLOBAL_HMENU = nullptr;
QMenu* GLOBAL_HPREVIEWMENU = nullptr;
QAction* GLOBAL_HPVVARIATION = nullptr;
QAction* HPVARIATION = nullptr;
QWidget* GLOBAL_HKERNSCROLL = nullptr;
QWidget* GLOBAL_HKERNEDITK = nullptr;
QWidget* GLOBAL_HCLISTK = nullptr;

// Globals without an initialiser start zeroed, so these actions are null until they are assigned.
QAction *HM1000, *HM1001, *HM1002, *HM1003, *HM1004, *HM1005, *HM1006;
QAction *HM1199, *HM1200, *HM1201, *HM1202, *HM1203, *HM1204, *HM1205;
QAction *HM1499, *HM1500, *HM1510, *HM1501, *HM1520, *HM1522, *HM1524, *HM1502, *HM1503, *HM1507;
QAction *HM1504, *HM1505, *HM1506, *HM1560, *HM1561, *HM1562;
QAction *HM1508, *HM1700, *HM1701B, *HM1701, *HM1702, *HM1509;
QAction *HM2000, *HM2001, *HM2002, *HM2003, *HM2004, *HM970, *HM2005, *HM2006, *HM2009, *HM2007;
QAction *HM2500, *HM2501, *HM2502, *HM2503, *HM2504, *HM2511, *HM2505, *HM2506, *HM2507, *HM2508;
QAction *HM2509, *HM2510B, *HM2510;
QAction *HM3000, *HM3001, *HM3002, *HM3004, *HM3003;
QAction *HM3499, *HMFIRST3499, *HM3500, *HM3501, *HM3502, *HM3503, *HM3504, *HM3505;
QAction *HM4300, *HM4301, *HM4306, *HM4302, *HM4303, *HM4304, *HM4305, *HM4501;

// Rounds RULERMIN / MAG up to a power of ten between 10 and 10000. With RULERMIN 22 and MAG 0.2, a
// is 110 and the step 1000; at MAG 1, a is 22 and the step 100.
void GETRULERSTEP() {
  // A zoom of 0 would divide by zero: the largest step then.
  if (!(MAG > 0)) {
    // The negated test also brings a negative or NaN zoom here.
    RULERSTEP = 10000;
    return;
  }
  const int64_t a = zelk::pround(static_cast<double>(RULERMIN) / MAG);
  RULERSTEP = a <= 9 ? 10 : a <= 99 ? 100 : a <= 999 ? 1000 : 10000;
}

void SETMAINFORM(QWidget* /*main*/, QWidget* /*panel*/, QStatusBar* bar) { HSTATUS = bar; }

}  // namespace ZELK3
