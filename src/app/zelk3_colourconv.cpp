#include "model/nodesunit_core.h"  // before Qt headers: Qt defines "slots" as a macro
#include "app/zelk3_command.h"
#include "app/zelk3_colourconv.h"

#include <QWidget>

#include <array>
#include <string>
#include <vector>

#include "app/tthdia.h"
#include "app/zelk3_batch.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "colour/colourmod.h"
#include "colour/coloursbix.h"
#include "colour/ui/thlayers.h"
#include "fontwindows/thkern.h"
#include "geometry/validate.h"
#include "model/cmapex.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_psnames.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace ZELK3 {

using NODESUNIT::NODES;
using ZELK3H::METRICS;

std::vector<uint16_t> UNCONVERTED;

namespace {

// A glyph of a variable font with masters is not stored by the conversion: its outline (and the
// masters that follow it) stays as it is; only its colour data change.
bool storable(uint16_t g) { return !(FONTHASVARIATIONS() && ZELK3SEAMS::GLYPHHASMASTER(g)); }

}  // namespace

bool BATCH_COLOURCONVERSION(uint16_t g) {
  const uint8_t kind = METRICS.COLOURKIND, target = METRICS.COLOURTARGET;
  if (kind == ZELK3H::COLOUR_COLR) {
    COLOURMOD::GETCOLOURINFO(g, NODES);
    COMPOSECOLOURCOMPOSITE();
  }
  if (!COLOURMOD::ISCOLOURGLYPH(g)) return false;
  const uint16_t upm = METRICS.unitsPerEm;
  const NODESUNIT::TNODES& layers = NODESUNIT::COLOURNODES;
  // a layered glyph whose layers draw nothing (a space) has nothing to convert
  if (kind == ZELK3H::COLOUR_COLR && layers.NumContours == 0) return false;
  bool converted = false, store = false;
  if (target == ZELK3H::COLOUR_SVG && kind == ZELK3H::COLOUR_COLR) {
    converted = COLOURMOD::CONVERT_LAYERSVG(layers, NODES.ColourLayers, upm, g);
  } else if (target == ZELK3H::COLOUR_SBIX && kind == ZELK3H::COLOUR_SVG) {
    converted = COLOURMOD::CONVERT_SVGAPPLE(upm, g, true);
    store = true;
  } else if (target == ZELK3H::COLOUR_SBIX && kind == ZELK3H::COLOUR_COLR) {
    converted = COLOURMOD::CONVERT_LAYERSVG(layers, NODES.ColourLayers, upm, g) &&
                COLOURMOD::CONVERT_SVGAPPLE(upm, g, true);
    store = true;
  } else {
    return false;
  }
  if (!converted) UNCONVERTED.push_back(g);
  // the glyph is stored so that an outline without contours takes its images' bounds
  return store && storable(g);
}

}  // namespace ZELK3

namespace ZELKMAIN {

namespace S = ZELK3SEAMS;
using ZELK3H::METRICS;

namespace {

// The strike tables as they were before the dialog: a cancelled conversion puts them back.
struct TStrikes {
  uint32_t count = 0;
  std::array<uint16_t, COLOURSBIX::MAXSTRIKES + 1> ppem{}, dpi{};
  static TStrikes take() { return {COLOURSBIX::NUMSTRIKES, COLOURSBIX::SBIX_PPEM, COLOURSBIX::SBIX_DPI}; }
  void restore() const {
    COLOURSBIX::NUMSTRIKES = count;
    COLOURSBIX::SBIX_PPEM = ppem;
    COLOURSBIX::SBIX_DPI = dpi;
  }
};

void hideColourWindow() {
  if (COLOURGUI::HLAYERS && COLOURGUI::HLAYERS->isVisible()) COLOURGUI::HLAYERS->hide();
  ZELK3::COLOURON = false;
}

// One message for the glyphs the run could not convert (they have lost their colour), named as
// the map window names them; a long list is cut.
void unconvertedMessage(const std::vector<uint16_t>& glyphs) {
  constexpr size_t SHOWN = 40;
  std::string list;
  for (size_t i = 0; i < glyphs.size() && i < SHOWN; ++i) {
    const uint16_t g = glyphs[i];
    if (i > 0) list += ", ";
    list += "#" + std::to_string(g) + " " + TTHMOD::GETPSNAMEEX(g, TTHMOD::GETGUCODEEX(g));
  }
  if (glyphs.size() > SHOWN) list += " and " + std::to_string(glyphs.size() - SHOWN) + " more";
  const std::string count = glyphs.size() == 1 ? "1 colour glyph" : std::to_string(glyphs.size()) + " colour glyphs";
  WINDOWS2::MESSAGEBOX(count + " could not be converted and have no colour now:\r\n" + list, "Colour conversion",
                       WINDOWS2::MB_WARNING);
}

void focusMain() {
  if (ZELK3::GLOBAL_HWINDOW) ZELK3::GLOBAL_HWINDOW->activateWindow();
}

}  // namespace

void hmConversion_4306Click() {
  if (!ZELK3::FOPEN) return;
  const TStrikes before = TStrikes::take();
  const uint8_t target = METRICS.COLOURTARGET;
  TTHDIA::RUNWRAPPED([] { return TTHDIA::COLCONVERT_DLG(ZELK3::GLOBAL_HWINDOW); });
  // a conversion that does not happen (cancelled, or the question answered No) leaves the strike
  // tables and the target kind (which a glyph data file keeps) as they were
  if (RUNCOLOURCONVERSION()) return;
  METRICS.COLOURTARGET = target;
  if (METRICS.COLOURKIND != ZELK3H::COLOUR_SBIX) before.restore();
}

bool RUNCOLOURCONVERSION() {
  const uint8_t kind = METRICS.COLOURKIND, target = METRICS.COLOURTARGET;
  if (!ZELK3::FOPEN || target == kind || target > ZELK3H::COLOUR_SVG) {
    METRICS.COLOURTARGET = kind;
    return false;
  }
  // The paints of a COLR table with version 1 data are not held as layers: nothing of them would
  // reach the documents or images, so the conversion is refused (removing the colour is not).
  if (kind == ZELK3H::COLOUR_COLR && COLOURMOD::COLRLOCKED() &&
      (target == ZELK3H::COLOUR_SVG || target == ZELK3H::COLOUR_SBIX)) {
    WINDOWS2::MESSAGEBOX("The colour glyphs of this font use COLR version 1 paints, which cannot be converted here.",
                         "Colour conversion", WINDOWS2::MB_OK);
    METRICS.COLOURTARGET = kind;
    return false;
  }
  if (kind != ZELK3H::COLOUR_NONE) {
    const uint32_t r = WINDOWS2::MESSAGEBOX(
        "This operation cannot be reversed or undone.\r\nIt is recommended that you save the font as a backup "
        "first.\r\nDo you want to continue?",
        "Attention", 36);
    if (r != WINDOWS2::IDYES) {
      METRICS.COLOURTARGET = kind;
      return false;
    }
  }
  ZELK3::SAVEGLYPH(ZELK3::GGG);
  hideColourWindow();
  if (target != ZELK3H::COLOUR_NONE) METRICS.COLOURFLAGS = 0xE0;
  COLOURMOD::CLEARCOLOURINFO(target);
  const bool plainOrLayered = kind == ZELK3H::COLOUR_NONE || kind == ZELK3H::COLOUR_COLR;
  if (plainOrLayered) {
    ZELK3::DISPLAYSTATUS("Deleting...");
    COLOURMOD::CLEARCOLOURDIRECTORY();
    ZELK3::DISPLAYSTATUS(" ");
  }
  // The layers are drawn with the outlines of their components: the font's composites stay
  // composites (with the component that lends its metrics), in a variable font too.
  if (plainOrLayered && (target == ZELK3H::COLOUR_SBIX || target == ZELK3H::COLOUR_SVG))
    ZELK3::DOGLOBAL(4, "Adjusting...");
  ZELK3::UNCONVERTED.clear();
  if (kind != ZELK3H::COLOUR_NONE && target != ZELK3H::COLOUR_NONE) ZELK3::DOGLOBAL(31, "Converting...");
  COLOURMOD::CLEARCOLOURINFO(kind);
  if (target != ZELK3H::COLOUR_SVG) COLOURMOD::CLEARCOLOURINFO(ZELK3H::COLOUR_SVG);
  if (target == ZELK3H::COLOUR_COLR) COLOURMOD::CREATEDEFAULTPALETTE();
  METRICS.COLOURKIND = target;
  METRICS.COLOURTARGET = 0;
  ZELK3::FONTCHANGEDBESIDE();
  ZELK3::GETGLYPH(ZELK3::GGG);
  if (ZELK3::CMAPON) S::REPAINTMAP();
  S::REPAINTPANEL();
  ZELK3::CMENUFONT();
  ZELK3::CMENUGLYPH();
  if (!ZELK3::UNCONVERTED.empty()) unconvertedMessage(ZELK3::UNCONVERTED);
  ZELK3::UNCONVERTED.clear();
  return true;
}

void OPENCOLOURWINDOW() {
  if (!ZELK3::FOPEN || ZELK3::COLOURON || METRICS.COLOURKIND == ZELK3H::COLOUR_NONE) return;
  ZELK3::BACKOFF();
  if (ZELK3::KERNON && KERNWINDOW::HKERN) KERNWINDOW::HKERN->CLOSEKERN();
  ZELK3::KERNON = false;
  if (ZELK3::GLOBAL_HVALIDATE) ZELK3::GLOBAL_HVALIDATE->hide();
  ZELK3H::VALIDATEON = false;
  VALIDATE::CLEARERRORS();
  if (ZELK3H::VARON) ZELK3::CLOSEVARWINDOW();
  if (ZELK3H::VARON) return;  // the master being edited could not be stored
  COLOURGUI::CREATELAYERLIST(ZELK3::CMXADJ, ZELK3::CMYADJ);
  ZELK3::COLOURON = true;
  const uint8_t kind = METRICS.COLOURKIND;
  const auto g = static_cast<uint16_t>(ZELK3::GGG - 1);
  if (kind == ZELK3H::COLOUR_COLR) {
    COLOURMOD::GETCOLOURINFO(g, NODESUNIT::NODES);
  } else {
    NODESUNIT::NODES.ColourLayers.baseGlyph = g;
  }
  COLOURGUI::SETPALETTELIST();
  if (kind == ZELK3H::COLOUR_COLR) ZELK3::COMPOSECOLOURCOMPOSITE();
  COLOURGUI::ADJUSTSCROLL();
  S::REPAINTLAYERS();
  if (ZELK3::SAVEGLYPH(ZELK3::GGG)) ZELK3::GETGLYPH(ZELK3::GGG);
}

void hmColour_1520Click() {
  if (!ZELK3::FOPEN) return;
  ZELK3::BACKOFF();
  if (ZELK3::COLOURON) {
    if (COLOURGUI::HLAYERS) COLOURGUI::HLAYERS->LAYERSCLOSE();
    ZELK3::COLOURON = false;
  } else {
    OPENCOLOURWINDOW();
  }
  focusMain();
  S::REPAINTPANEL();
  ZELK3::CMENUGLYPH();
}

void REGISTERCOLOURCOMMANDS(std::map<std::string, std::function<void()>>& handlers) {
  handlers["hmConversion_4306Click"] = hmConversion_4306Click;
  handlers["hmColour_1520Click"] = hmColour_1520Click;
}

}  // namespace ZELKMAIN
