// A pointer move over the edit canvas, with or without a button: background-picture drags, the
// ruler pointer, panning, the hover marks of the drawing tools, then the move code of the tool.
#pragma once

#include <cstdint>

#include "editor/editor_seams.h"
#include "model/nodesunit_record.h"

class QWidget;

namespace MOUSEMOVE {

NODESUNIT::TRECT DOMOUSEMOVE(QWidget* panel, EDITSEAMS::TSHIFT shift, int32_t x, int32_t y);

}  // namespace MOUSEMOVE
