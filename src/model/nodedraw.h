// Node handle tests, selection helpers and the node colours of the edit panel.
#pragma once

#include <cstdint>

#include "model/nodesunit_record.h"

namespace NODEDRAW {

using NODESUNIT::TNODES;

bool HASCONTROL1(const TNODES& r, int slot);
bool HASCONTROL2(const TNODES& r, int slot);
// Control1 = -Control2 and both coordinates of Control1 non-zero.
bool ISSYMMETRIC(const TNODES& r, int slot);
// A cubic node that lacks at least one of its handles.
bool CANEXTRACTCONTROL(const TNODES& r, int slot);
// Which handle a drag from node k to (x, y) pulls out: 2 incoming, 3 outgoing.
int32_t EXTRACTCONTROL(const TNODES& r, int c, int k, int32_t x, int32_t y);
void DELETETTSELECTPOINTS();
void CHECKSELECTCLOSEDCONTOUR(int c);
void SELECTREGION(TNODES& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// ---- node colours (RGB 0..255), set by INIT_NODEDRAW -------------------------------------
struct TNODECOLOUR {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const TNODECOLOUR&, const TNODECOLOUR&) = default;
};
extern TNODECOLOUR NEWBLUECOLOUR, NEWBLUEBRUSH, NEWBLUEPEN, NEWBLUETHICKPEN;
extern TNODECOLOUR NEWRHSCOLOUR, NEWRHSBRUSH, NEWRHSPEN;
extern TNODECOLOUR NEWLHSCOLOUR, NEWLHSBRUSH, NEWLHSPEN;
extern TNODECOLOUR DARKBLUEPEN, NEWRULERPEN;
void INIT_NODEDRAW();

}  // namespace NODEDRAW
