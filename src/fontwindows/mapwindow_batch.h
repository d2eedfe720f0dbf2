// MAPWINDOW batch stand-in: the four batch operations the map window starts (15 duplicate,
// 18 transfer, 19 transfer to the mapped code, 21 add to group), run over the range in
// DIABASE.ACTIONDATA. The map window uses it until the shell's batch runner with its progress
// window exists; it saves the current glyph first and reopens it at the end.
#pragma once

#include <cstdint>

namespace MAPWINDOW {

// True at the normal end; false for an operation it does not know.
bool RUNBATCH(int32_t op);

}  // namespace MAPWINDOW
