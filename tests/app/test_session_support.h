// Helpers of the editing-session tests: a small font built in memory through the glyph store and
// the per-glyph records, and a fixture that puts the session's globals into their start state.
#pragma once

#include <gtest/gtest.h>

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
#include "model/zelk3h_records.h"
#include "support/scripted.h"

namespace sessiontest {

struct Pt {
  int32_t x, y;
  bool on = true;
};
using Contour = std::vector<Pt>;

// Puts every global the session reads into the state of a program without a font.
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
  UNISTORE::USSETBOUNDARY(0);
  UNISTORE::USCLEAR("");
  TTHMOD::GLYPHDATA.fill({});
  TTHMOD::HMTX.fill({});
  TTHMOD::MONOSPACE = 0;
  TTHMOD::NUMGLYPHS = static_cast<uint16_t>(n);
  ZELK3H::METRICS.unitsPerEm = 1000;
  for (int g = 0; g < n; ++g) {
    UNISTORE::USSTARTNEW();
    UNISTORE::USENDNEW();
    TTHMOD::GLYPHDATA[g].setStoreLength(0);
    TTHMOD::GLYPHDATA[g].setDecodedMark(-1);
    TTHMOD::HMTX[g + 1].setAdvance(500);
  }
}

inline void putEntry(int g, const std::vector<uint8_t>& bytes) {
  UNISTORE::USSELECT(static_cast<uint16_t>(g + 1));
  UNISTORE::USRESIZE(static_cast<uint32_t>(bytes.size()));
  UNISTORE::USSELECT(static_cast<uint16_t>(g + 1));
  UNISTORE::USWRITE(bytes.data(), static_cast<uint32_t>(bytes.size()));
  TTHMOD::GLYPHDATA[g].setStoreLength(static_cast<uint32_t>(bytes.size()));
}

// A TrueType glyph in the decoded store form, with its record and box.
inline void putSimple(int g, const std::vector<Contour>& cs) {
  zelk::ByteWriter w;
  w.u8(1);
  uint16_t points = 0;
  NODESUNIT::TBOUND b{-32768, 32767, -32768, 32767};
  for (const auto& c : cs) {
    w.u16le(static_cast<uint16_t>(c.size()));
    for (const auto& p : c) {
      w.u8(p.on ? 1 : 0);
      b.xMin = std::min<int16_t>(b.xMin, p.x), b.xMax = std::max<int16_t>(b.xMax, p.x);
      b.yMin = std::min<int16_t>(b.yMin, p.y), b.yMax = std::max<int16_t>(b.yMax, p.y);
    }
    points = static_cast<uint16_t>(points + c.size());
  }
  for (const auto& c : cs)
    for (const auto& p : c) {
      w.u32le(static_cast<uint32_t>(p.x));
      w.u32le(static_cast<uint32_t>(p.y));
    }
  auto& r = TTHMOD::GLYPHDATA[g];
  r.setNumberOfContours(static_cast<int16_t>(cs.size()));
  r.setInstructionLength(0);
  r.setPoints(points);
  r.setComponents(0);
  r.setBox(cs.empty() ? NODESUNIT::TBOUND{} : b);
  putEntry(g, w.buffer());
}

inline NODESUNIT::TCOMP component(uint16_t glyph, int16_t dx, int16_t dy) {
  NODESUNIT::TCOMP c;
  c.setFlags(NODESUNIT::ARGS_ARE_XY_VALUES | NODESUNIT::ARG_1_AND_2_ARE_WORDS);
  c.setGlyph(glyph);
  c.setArg1(dx);
  c.setArg2(dy);
  c.setM11(0x4000);
  c.setM22(0x4000);
  return c;
}

inline void putComposite(int g, const std::vector<NODESUNIT::TCOMP>& comps) {
  zelk::ByteWriter w;
  w.u8(1);
  for (const auto& c : comps) w.append(c.raw.data(), 18);
  auto& r = TTHMOD::GLYPHDATA[g];
  r.setNumberOfContours(-1);
  r.setInstructionLength(0);
  r.setComponents(static_cast<uint16_t>(comps.size()));
  putEntry(g, w.buffer());
}

inline std::vector<uint8_t> entryBytes(int g) {
  UNISTORE::USSELECT(static_cast<uint16_t>(g + 1));
  std::vector<uint8_t> b(UNISTORE::USLENGTH());
  if (!b.empty()) UNISTORE::USREAD(b.data(), static_cast<uint32_t>(b.size()));
  return b;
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
