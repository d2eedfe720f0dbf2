// Links from the edit window to the windows and tools that come later: validation marks, the
// background picture and colour pictures, colour-layer palettes, the preview strip, the
// right-button handler and the other tools' mouse code, and the touch-up action of the palette.
// Each is a std::function with a do-nothing (or minimal) default; the owning unit installs its
// own when it arrives, tests install scripted ones.
#pragma once

#include <cstdint>
#include <functional>

#include "draw/qzdraw.h"
#include "model/nodesunit_record.h"

namespace EDITSEAMS {

// Shift state of a mouse event.
struct TSHIFT {
  bool SHIFT = false;
  bool ALT = false;   // Option
  bool CTRL = false;
  bool LEFT = false;
  bool RIGHT = false;
};

// ---- painting -------------------------------------------------------------------------------------
// Validation marks of the current glyph (called while the validation window is open).
extern std::function<void(QZDRAW::HDC dc)> DRAWERRORS;
// The background picture (background kind 1) and the colour picture of colour mode.
extern std::function<void(QZDRAW::HDC dc)> DRAWBACKPICTURE;
extern std::function<void(QZDRAW::HDC dc)> DRAWCOLOURPICTURE;
// Whether the background picture is loaded, and the colour strike shown in colour mode (0 none).
extern std::function<bool()> BACKPICTURELOADED;
extern std::function<int32_t()> COLOURSTRIKE;
// The colour (r, g, b 0..255) of palette entry `index` of the chosen palette, blended against
// white; default mid grey.
extern std::function<void(int32_t index, uint8_t& r, uint8_t& g, uint8_t& b)> LAYERCOLOUR;
// The preview strip's panel follows its shown flag.
extern std::function<void()> SYNCPREVIEWPANEL;

// ---- mouse ------------------------------------------------------------------------------------------
// The right-button press and release (also Ctrl with the left button); the defaults are the edit
// panel's own handlers (editor_rightbutton.h).
extern std::function<void(TSHIFT shift, int32_t x, int32_t y)> RIGHTMOUSEDOWN;
extern std::function<void(TSHIFT shift, int32_t x, int32_t y)> RIGHTMOUSEUP;
// Press, move and release code of tools 2..18 (index = edit mode); empty entries do nothing.
using TTOOLEVENT = std::function<void(TSHIFT shift, int32_t x, int32_t y)>;
extern TTOOLEVENT TOOLDOWN[19];
extern TTOOLEVENT TOOLMOVE[19];
extern TTOOLEVENT TOOLUP[19];
// The joins of open contour ends made by the drawing tools at a release; true when it joined.
extern std::function<bool(TSHIFT shift, int32_t x, int32_t y)> OPENENDJOIN;

// ---- palette ------------------------------------------------------------------------------------------
// The touch-up button's action (sub-tool in ZELK3H::TTOOLBOX.TouchupTool).
extern std::function<void()> TOUCHUPACTION;

// The background picture's rectangle in view pixels, and the same at the press of a drag.
extern NODESUNIT::TRECT BKRECT, TBKRECT;

// Puts every link back to its default (tests).
void RESETEDITSEAMS();

}  // namespace EDITSEAMS
