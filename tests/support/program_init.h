// The set-up every test that opens or saves fonts needs: quiet seams on each call, and once per
// test program the resources folder, the PostScript name list and the program's stores.
#pragma once

#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/scripted.h"

namespace zelktest {

// `hooks` (the variation or colour hooks a test program installs) runs on each call, before the
// stores are made.
inline void initFontProgram(void (*hooks)() = nullptr) {
  static bool done = false;
  installQuietSeams();
  if (hooks) hooks();
  if (done) return;
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  TTHMOD::MEMINIT();
  done = true;
}

}  // namespace zelktest
