// The left-button release on the edit canvas: the background-picture commit, the joins of the
// drawing tools, then the release code of the tool that ends its drag.
#pragma once

#include <cstdint>

#include "editor/editor_seams.h"
#include "model/nodesunit_record.h"

namespace MOUSEUP {

NODESUNIT::TRECT DOMOUSEUP(int32_t button, EDITSEAMS::TSHIFT shift, int32_t x, int32_t y);

}  // namespace MOUSEUP
