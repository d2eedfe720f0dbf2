// A small font built in memory for the map-window tests: six glyphs with empty store entries, a
// character map and stored names, the shipped Unicode block and code-page lists, and one map
// window. Helpers drive modal dialogs from a timer.
#pragma once

#include "model/nodesunit_core.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/zelk3_globals.h"
#include "app/zelk3_session.h"
#include "fontwindows/mapwindow_rows.h"
#include "fontwindows/mapwindow_shell.h"
#include "fontwindows/thcmapwnd.h"
#include "model/cmapex.h"
#include "model/diabase_parse.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"
#include "support/scripted.h"

namespace maptest {

constexpr int kGlyphs = 6;

// Runs fn on the next modal dialog once it is showing.
inline void whenModal(std::function<void(QWidget*)> fn, int tries = 200) {
  QTimer::singleShot(5, [fn, tries] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      fn(w);
    } else if (tries > 0) {
      whenModal(fn, tries - 1);
    }
  });
}

class MapWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::READSCRIPTS();
    ZELK3H::READPAGES();
    ZELK3H::READFONTS();
    UNISTORE::USSETBOUNDARY(3000);
    UNISTORE::USCLEAR("");
    TTHMOD::GLYPHDATA.fill({});
    TTHMOD::HMTXW().fill({});
    TTHMOD::NUMGLYPHS = kGlyphs;
    for (int g = 0; g < kGlyphs; ++g) {
      UNISTORE::USSTARTNEW();
      UNISTORE::USENDNEW();
    }
    ZELK3H::METRICS = ZELK3H::TMETRICS{};
    ZELK3H::METRICS.unitsPerEm = 1000;
    for (int g = 0; g <= kGlyphs + 4; ++g) ZELK3H::OTPSW().clearName(g);
    TTHMOD::CLEARCMAP();
    // the code-0 segment a loaded font starts with (U+0000 on glyph 0)
    CMAPEX::CMAP2W().Count = 1;
    CMAPEX::CMAP2W().StartCode[1] = CMAPEX::CMAP2W().EndCode[1] = CMAPEX::CMAP2W().StartGlyph[1] = 0;
    TTHMOD::SETCMAP(1, 0x41, 0);     // glyph 1: A
    TTHMOD::SETCMAP(2, 0x42, 0);     // glyph 2: B
    TTHMOD::SETCMAP(3, 0xE9, 0);     // glyph 3: e acute
    TTHMOD::SETCMAPEX(5, 0x1F600, 0);  // glyph 5: a supplementary code point
    ZELK3H::OTPSW().setName(4, "ornament.alt");  // glyph 4: unmapped, named
    ZELK3H::SCRIPTS.NUMGLYPHLISTS = 0;
    ZELK3H::NUMBOOKMARKS = 0;
    for (auto& b : ZELK3H::BOOKMARKS) b = ZELK3H::Tbookmark{};
    ZELK3::FOPEN = true;
    ZELK3::CMAPON = true;
    ZELK3::KERNON = false;
    ZELK3::CMXADJ = ZELK3::CMYADJ = 0;
    ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 0;
    ZELK3::GGG = 1;
    MAPWINDOW::RESETSHELL();
    MAPWINDOW::SHELL().FOCUSMAIN = [] {};
    window = std::make_unique<MAPWINDOW::Thcmapwnd>(nullptr);
    MAPWINDOW::HCMAPWND = window.get();
    window->POPUP = [](QMenu*) {};
    window->resize(300, 600);
    window->show();
  }

  void TearDown() override {
    MAPWINDOW::HCMAPWND = nullptr;
    window.reset();
    MAPWINDOW::RESETSHELL();
    TTHMOD::CLEARCMAP();
    TTHMOD::NUMGLYPHS = 0;
    ZELK3::FOPEN = false;
    ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 0;
    ZELK3H::SCRIPTS.NUMGLYPHLISTS = 0;
    ZELK3H::NUMBOOKMARKS = 0;
    for (auto& b : ZELK3H::BOOKMARKS) b = ZELK3H::Tbookmark{};
    UNISTORE::USSETBOUNDARY(0);
  }

  void showView(uint16_t view, int32_t range = 1) {
    ZELK3H::MAPVIEW = view;
    window->initcmap();
    if (range != 1) {
      window->hcombo->setCurrentIndex(range - 1);
      window->cmapselectionchange();
    }
  }

  // List pixel y inside row r (below its top edge zone).
  int32_t rowY(int32_t r) const { return (r - 1) * MAPWINDOW::ROWPITCH() - window->position() + 30; }

  std::unique_ptr<MAPWINDOW::Thcmapwnd> window;
};

}  // namespace maptest
