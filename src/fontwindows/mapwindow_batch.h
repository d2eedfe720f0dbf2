// MAPWINDOW batch steps: the work of the four batch operations the map window starts (15
// duplicate, 18 transfer, 19 transfer to the mapped code, 21 add to group) on one row of the
// range in DIABASE.ACTIONDATA. The shell's batch runner (ZELK3::DOGLOBAL) calls them under its
// progress window; RUNBATCH runs a whole range without it, saving the current glyph first and
// reopening it at the end.
#pragma once

#include <cstdint>

namespace MAPWINDOW {

// True at the normal end; false for an operation it does not know.
bool RUNBATCH(int32_t op);
// One step of operation op: map row r (ops 15, 21) or reference-font glyph r (ops 18, 19), all
// 0-based. False when the run must stop (the glyph limit) or op is not one of the four.
bool BATCHSTEP(int32_t op, int32_t r);

}  // namespace MAPWINDOW
