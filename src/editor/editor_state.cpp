/*
 * Defines the editing state that the mouse tools share between press, move and release.
 */
#include "editor/editor_state.h"

namespace ZELK3 {

int32_t CLIENTX = 0, CLIENTY = 0;
int32_t PANELX = 0, PANELY = 0;
int32_t HSPOS = 0, VSPOS = 0;
int32_t POINTERX = 0, POINTERY = 0;

bool EMOVE = false;
int32_t XOT = 0, YOT = 0;
bool E2TRACK = false;
bool KMOVE = false;
int32_t KERNORIG = 0;

int32_t XEND = 0, YEND = 0;
NODESUNIT::TRECT MRECT;
NODESUNIT::TRECT RRECT;
int32_t MOVELOCK = 0;
bool M_CONTROL = false;
int32_t OPENDOWN = 0;
int32_t MOFFSET = 0;
// A move writes slot FREECOUNT + 1 before deciding to keep it; the count stops at 1997, so the
// highest write is 1998.
std::array<NODESUNIT::TPOINT, MAXFREEPTS + 1> FREEPTS{};
int32_t FREECOUNT = 0;
bool KNIFECUT = false;
bool MANMOVE = false;
int32_t RSELCONTOUR = 0, RSELPOINT = 0;
bool RSELNODE = false;

double P1X = 0, P1Y = 0, P2X = 0, P2Y = 0;
bool POK = false;
double LX = 0, LY = 0;

// Null at start; buttons count from 1.
std::array<QAbstractButton*, 19> HTOOLS{};

}  // namespace ZELK3
