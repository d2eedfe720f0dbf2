#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "colour/ui/bmpunit_view.h"

#include "app/zelk3_globals.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "colour/bmpunit.h"
#include "draw/qzdraw.h"
#include "editor/editor_seams.h"
#include "model/diabase_parse.h"

namespace BMPUNIT {

namespace S = ZELK3SEAMS;

void SYNCSESSION() {
  const tbmp& B = BACKBMP;
  S::BACKBMP.STRIKE = B.strike;
  S::BACKBMP.LOADED = B.loaded;
  S::BACKBMP.LEFT = B.originx;
  S::BACKBMP.TOP = B.originy;
  S::BACKBMP.WIDTH = B.dispwidth;
  S::BACKBMP.HEIGHT = B.dispheight;
  S::BACKBMP.THRESHOLD = B.threshold;
}

void INSTALLCOLOURPICTURESEAMS() {
  S::LOAD_BACKIMAGESBIX = [](uint16_t g, int32_t strike, bool) {
    const bool ok = LOAD_BACKIMAGESBIX(g, static_cast<uint16_t>(strike < 0 ? 0 : strike), BACKBMP);
    SYNCSESSION();
    return ok;
  };
  S::SIZE_IMAGESBIX = [](double mag) {
    S::BACKMOVE = 0;
    SIZE_IMAGESBIX(BACKBMP, mag);
    SYNCSESSION();
  };
  S::LOAD_BACKIMAGESVG = [](uint16_t g, double mag) {
    const bool ok = LOAD_BACKIMAGESVG(g, BACKBMP, mag);
    SYNCSESSION();
    return ok;
  };
  S::SIZE_IMAGESVG = [](bool) {
    S::BACKMOVE = 0;
    SIZE_IMAGESVG(BACKBMP);
    SYNCSESSION();
  };
  S::UPDATEOFFSET_IMAGESBIX = [](uint16_t g) {
    tbmp& B = BACKBMP;
    if (B.strike <= 0 || !B.loaded) return;
    B.originx = static_cast<int16_t>(S::BACKBMP.LEFT);
    B.originy = static_cast<int16_t>(S::BACKBMP.TOP);
    const int16_t oldx = B.offsetx, oldy = B.offsety;
    UPDATEOFFSET_IMAGESBIX(B, g);
    // the glyph is stored again so that its bounds follow the image
    if (B.offsetx != oldx || B.offsety != oldy) NODESUNIT::NODES.Changed = 1;
    SYNCSESSION();
    S::REPAINTLAYERS();
  };
  EDITSEAMS::COLOURSTRIKE = [] { return BACKBMP.loaded ? S::BACKBMP.STRIKE : int32_t{0}; };
  // The sbix image or the rendered document at its place, half transparent unless the outline is
  // shown filled; a picture larger than its bitmap is drawn from the source stretched.
  EDITSEAMS::DRAWCOLOURPICTURE = [](QZDRAW::HDC dc) {
    const tbmp& B = BACKBMP;
    if (!B.loaded || B.strike == 0 || S::BACKBMP.STRIKE == 0) return;
    FIBITMAP* image = B.toolarge ? B.fisource.get() : B.fiscaled.get();
    if (!image) return;
    const int32_t x = ZELK3::XMETRIC(B.originx);
    const int32_t bottom = ZELK3::YMETRIC(B.originy) + B.dispheight;
    QZDRAW::QT_RENDERFI(dc, static_cast<uint16_t>(x), static_cast<uint16_t>(bottom), B.dispwidth, B.dispheight, image,
                        (DIABASE::FILLTYPE & 2) == 0);
  };
}

}  // namespace BMPUNIT
