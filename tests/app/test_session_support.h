// Helpers of the editing-session tests: a small font built in memory through the glyph store and
// the per-glyph records, and a fixture that puts the session's globals into their start state.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/nodesunit_core.h"

#include "app/diabase.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "model/bytes.h"
#include "model/kernst.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"
#include "fontio/tthmod_loadfont.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"
#include "model/zelk3h_stdtables.h"
#include "support/glyph_entries.h"
#include "support/scripted.h"
#include "variation/varimod_model.h"

namespace sessiontest {

using zelktest::Contour;
using zelktest::entryBytes;
using zelktest::putComposite;
using zelktest::putEntry;
using zelktest::putSimple;
using zelktest::Pt;

// Every glyph's store entry, in glyph order.
using Store = std::vector<std::vector<uint8_t>>;
inline Store stored() {
  Store v;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) v.push_back(entryBytes(g));
  return v;
}

// Puts every global the session reads into the state of a program without a font.
inline void resetSession();

// The reference data the program reads at start (scripts, pages, PostScript names): glyph names
// in messages and the character pages of the windows come from it.
inline void readReferenceData() {
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::READSCRIPTS();
  ZELK3H::READPAGES();
  ZELK3H::SETPSNAMES();
}

// A real font opened as the program opens it, with glyph 1 current and progress shown.
inline void openRealFont(const std::string& path) {
  resetSession();
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  ASSERT_TRUE(TTHMOD::LOADFONT(path, 0));
  ZELK3::DOFOPEN(true);
  ZELK3::DOPROGRESS = true;
  ZELK3::GGG = 1;
  ASSERT_TRUE(ZELK3::GETGLYPH(1));
}

inline void resetSession() {
  zelktest::installQuietSeams();
  zelktest::clearMessages();
  ZELK3SEAMS::RESETSEAMS();
  ZELK3::RESETMENUSTATE();
  ZELK3::FOPEN = false;
  ZELK3::GGG = 1;
  ZELK3::DOPROGRESS = false;
  ZELK3::LASTGLYPH = 0;
  ZELK3::KERNON = ZELK3::COLOURON = ZELK3::CMAPON = false;
  ZELK3::TOOLSON = false;
  ZELK3::KERNALL = false;
  ZELK3::KERNSELECT = 0;
  ZELK3::KERNFIRST = ZELK3::KERNLAST = 0;
  ZELK3::GGKERN = 0;
  ZELK3::KERNPOS = 0;
  ZELK3::SELCONTOUR = ZELK3::SELPOINT = ZELK3::SELPOINTS = 0;
  ZELK3::SELNODE = false;
  ZELK3::SELTYPE = 0;
  ZELK3::MDOWN = false;
  ZELK3::VIEWMODE = 1;
  ZELK3::EDITMODE = 1;
  ZELK3::CURRENTTOOL = 1;
  ZELK3::COPY = 0;
  ZELK3::HINTON = false;
  ZELK3::GRIDSNAP = false;
  ZELK3::GRID = 100;
  ZELK3::MAG = 1;
  ZELK3::ORIGX = ZELK3::ORIGY = ZELK3::XMAR = ZELK3::YMAR = 0;
  ZELK3::MLOCK = 0;
  ZELK3::LINEHOVER = false;
  ZELK3::SHOWFILLBUTTON = ZELK3::EDITRESTRICTEDBUTTON = 0;
  ZELK3H::VARON = ZELK3H::VALIDATEON = false;
  ZELK3H::VARSEL = 0;
  ZELK3H::EDITLEVEL = 0;
  ZELK3H::METRICS = ZELK3H::TMETRICS{};
  ZELK3H::GUIDELINES = ZELK3H::TGUIDELINES{};
  DIABASE::FILLTYPE = 0;
  DIABASE::SENS = 5;
  DIABASE::TRANINFO = DIABASE::TTRANINFO{};
  KERNST::NUMKERNS = 0;
  NODESUNIT::NODES = NODESUNIT::TNODES{};
  NODESUNIT::FPOSTSCRIPT = 0;
  ZELK3::BACKNODES = NODESUNIT::TNODES{};
  ZELK3::THISGLYPH = TTHMOD::TEMPGLYPH{};
  ZELK3::EDITPANELSIZE = [](int32_t& w, int32_t& h) { w = 800, h = 600; };
  ZELK3::CLEARUNDO();
}

// An empty font of n glyphs: empty store entries, records marked decoded, advance 500.
inline void makeFont(int n) {
  VARIMOD::CLEAR_VARS();  // as every road to a font does: no masters of a font opened before
  UNISTORE::USSETBOUNDARY(0);
  UNISTORE::USCLEAR("");
  TTHMOD::GLYPHDATA.fill({});
  TTHMOD::HMTXW().fill({});
  TTHMOD::MONOSPACE = 0;
  TTHMOD::NUMGLYPHS = static_cast<uint16_t>(n);
  ZELK3H::METRICS.unitsPerEm = 1000;
  for (int g = 0; g < n; ++g) {
    UNISTORE::USSTARTNEW();
    UNISTORE::USENDNEW();
    TTHMOD::GLYPHDATA[g].setStoreLength(0);
    TTHMOD::GLYPHDATA[g].setDecodedMark(-1);
    TTHMOD::HMTXW()[g + 1].setAdvance(500);
  }
}

// A component placed by word offsets.
inline NODESUNIT::TCOMP component(uint16_t glyph, int16_t dx, int16_t dy) {
  return zelktest::component(glyph, dx, dy, NODESUNIT::ARGS_ARE_XY_VALUES | NODESUNIT::ARG_1_AND_2_ARE_WORDS);
}

inline Contour square(int32_t x, int32_t y, int32_t s) { return {{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}}; }

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override { resetSession(); }
  void TearDown() override {
    resetSession();
    UNISTORE::USSETBOUNDARY(0);
    TTHMOD::NUMGLYPHS = 0;
  }
};

}  // namespace sessiontest
