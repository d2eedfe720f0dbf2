/*
 * Holds the replaceable functions through which the edit window reaches painting, mouse tools and
 * the palette. They get their defaults during static initialisation, and RESETEDITSEAMS can set
 * them again later, which drops scripted tool entries.
 */
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "editor/editor_seams.h"

#include "app/zelk3_hooks.h"
#include "app/zelk3_status.h"
#include "editor/editor_rightbutton.h"
#include "editor/editor_drawtools.h"
#include "editor/editor_state.h"
#include "editor/thtoolbox.h"
#include "editor/thpanelmain.h"
#include "model/hooklist.h"

namespace EDITSEAMS {

std::function<void(QZDRAW::HDC)> DRAWERRORS;
std::function<void(QZDRAW::HDC)> DRAWBACKPICTURE;
std::function<void(QZDRAW::HDC)> DRAWCOLOURPICTURE;
std::function<bool()> BACKPICTURELOADED;
std::function<int32_t()> COLOURSTRIKE;
std::function<void(int32_t, uint8_t&, uint8_t&, uint8_t&)> LAYERCOLOUR;
std::function<void()> SYNCPREVIEWPANEL;
std::function<void(TSHIFT, int32_t, int32_t)> RIGHTMOUSEDOWN;
std::function<void(TSHIFT, int32_t, int32_t)> RIGHTMOUSEUP;
TTOOLEVENT TOOLDOWN[19];
TTOOLEVENT TOOLMOVE[19];
TTOOLEVENT TOOLUP[19];
std::function<bool(TSHIFT, int32_t, int32_t)> OPENENDJOIN;
std::function<void()> TOUCHUPACTION;
NODESUNIT::TRECT BKRECT, TBKRECT;

namespace {
// Must stay below the definitions above: objects in one source file are constructed in order, and
// a std::function constructed after this would lose its default.
struct Init {
  Init() { RESETEDITSEAMS(); }
} init;
}  // namespace

void RESETEDITSEAMS() {
  DRAWERRORS = HOOKLIST::PLACEHOLDER(DRAWERRORS, "EDITSEAMS::DRAWERRORS", [](QZDRAW::HDC) {});
  DRAWBACKPICTURE = HOOKLIST::PLACEHOLDER(DRAWBACKPICTURE, "EDITSEAMS::DRAWBACKPICTURE", [](QZDRAW::HDC) {});
  DRAWCOLOURPICTURE = HOOKLIST::PLACEHOLDER(DRAWCOLOURPICTURE, "EDITSEAMS::DRAWCOLOURPICTURE", [](QZDRAW::HDC) {});
  // With false here and 0 for COLOURSTRIKE, SELECTTOOL::BACKPRESENT can find only a background
  // outline.
  BACKPICTURELOADED = HOOKLIST::PLACEHOLDER(BACKPICTURELOADED, "EDITSEAMS::BACKPICTURELOADED", [] { return false; });
  COLOURSTRIKE = HOOKLIST::PLACEHOLDER(COLOURSTRIKE, "EDITSEAMS::COLOURSTRIKE", [] { return int32_t{0}; });
  LAYERCOLOUR = HOOKLIST::PLACEHOLDER(LAYERCOLOUR, "EDITSEAMS::LAYERCOLOUR", [](int32_t, uint8_t& r, uint8_t& g, uint8_t& b) { r = g = b = 128; });
  SYNCPREVIEWPANEL = HOOKLIST::PLACEHOLDER(SYNCPREVIEWPANEL, "EDITSEAMS::SYNCPREVIEWPANEL", [] {});
  // The right button: zone menu, transform dialogs, point menu or panning.
  RIGHTMOUSEDOWN = PANELMAIN::hPanelRightMouseDown;
  RIGHTMOUSEUP = PANELMAIN::hPanelRightMouseUp;
  // Index 18 is the last of the 19 entries. The clearing comes before INSTALL, or it would wipe
  // the handlers that the drawing tools put in.
  for (int i = 0; i <= 18; ++i) TOOLDOWN[i] = TOOLMOVE[i] = TOOLUP[i] = nullptr;
  DRAWTOOLS::INSTALL();
  TOUCHUPACTION = TOOLBOX::TOUCHUPACTION;
}

}  // namespace EDITSEAMS
