// The program's font machinery set up as the headless round trip (zelk_roundtrip) sets it up:
// resources, the PostScript names, the glyph store, and the variation, layout and colour hooks.
#pragma once

#include "colour/colourmod.h"
#include "layout/otmod_driver.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "variation/varimod_install.h"

namespace benchprogram {

// Only the resources, the PostScript names and the glyph store (what reading and writing a font
// without variations, layout or colour data needs).
inline void initStore() {
  static const bool done = [] {
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
    TTHMOD::MEMINIT();
    return true;
  }();
  (void)done;
}

inline void init() {
  static const bool done = [] {
    initStore();
    VARIMOD::INSTALLVARIATIONHOOKS();
    OTMOD::INSTALLLAYOUTCOMPILER();
    COLOURMOD::INSTALLCOLOURHOOKS();
    return true;
  }();
  (void)done;
}

}  // namespace benchprogram
