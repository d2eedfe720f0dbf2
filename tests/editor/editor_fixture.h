// A stand-alone edit panel on the offscreen platform with a glyph set up directly in the working
// outline, and helpers that press, drag and release on its canvas.
#pragma once

// The outline routines come before any Qt header: Qt defines "slots" as a macro.
#include "model/nodesunit.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

#include "app/zelk3_globals.h"
#include "app/zelk3_session.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "editor/editor_seams.h"
#include "editor/editor_state.h"
#include "editor/thpanelmain.h"
#include "model/diabase_parse.h"
#include "model/zelk3h_records.h"

namespace editortest {

using NODESUNIT::NODES;

// Canvas of width x height pixels (no rulers): the form adds the 13-pixel scroll bars.
class EditPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    EDITSEAMS::RESETEDITSEAMS();
    auto zero = NODESUNIT::newNodes();
    NODES = *zero;
    ZELK3::NODESUNDO = *zero;
    ZELK3::FOPEN = true;
    ZELK3::GGG = 1;
    ZELK3::EDITMODE = 1;
    ZELK3::VIEWMODE = 1;
    ZELK3::SELTYPE = ZELK3::SELCONTOUR = ZELK3::SELPOINT = ZELK3::SELPOINTS = 0;
    ZELK3::MDOWN = ZELK3::EMOVE = ZELK3::KERNON = ZELK3::GRIDSNAP = false;
    ZELK3::HOVER = ZELK3::HOVER2 = 0;
    ZELK3::MAG = 1;
    ZELK3H::GUIDELINES = {};
    DIABASE::RULERS = 0;
    DIABASE::SENS = 5;
    DIABASE::FILLTYPE = 0;
    panel = std::make_unique<PANELMAIN::ThPanelMain>(nullptr);
    PANELMAIN::HPANELMAIN = panel.get();
    panel->resize(width + PANELMAIN::SCROLLSIZE, height + PANELMAIN::SCROLLSIZE);
    panel->show();
    panel->createpanel();
    panel->getpanelsize();
    ZELK3::CLEARUNDO();
  }
  void TearDown() override {
    PANELMAIN::HPANELMAIN = nullptr;
    panel.reset();
    ZELK3::FOPEN = false;
  }

  // An open cubic contour through the given points (font units), or a closed one.
  static void addContour(std::initializer_list<std::pair<int, int>> pts, bool closed = false) {
    NODES.IsCubic = 1;
    const int c = NODES.NumContours + 1;
    for (auto [x, y] : pts) NODESUNIT::ADDPOINT(c, int16_t(x), int16_t(y), 0, 0, 0, 0);
    if (closed) {
      auto [x, y] = *pts.begin();
      NODESUNIT::ADDPOINT(c, int16_t(x), int16_t(y), 0, 0, 0, 0);
    }
  }
  static NODESUNIT::TPOINT point(int c, int k) { return NODES.Points[NODESUNIT::NODEREF(c, k)]; }
  static QPoint pixel(int c, int k) {
    const auto p = point(c, k);
    return {ZELK3::XMETRIC(p.x), ZELK3::YMETRIC(p.y)};
  }
  static bool selected(int c, int k) { return NODES.PointFlags[NODESUNIT::NODEREF(c, k)] & 0x01; }

  QWidget* canvas() const { return panel->hPanel; }
  void press(QPoint at, Qt::KeyboardModifiers m = {}) { QTest::mousePress(canvas(), Qt::LeftButton, m, at); }
  void moveTo(QPoint at, Qt::KeyboardModifiers m = {}) {
    QMouseEvent e(QEvent::MouseMove, at, canvas()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, m);
    QApplication::sendEvent(canvas(), &e);
  }
  void release(QPoint at, Qt::KeyboardModifiers m = {}) { QTest::mouseRelease(canvas(), Qt::LeftButton, m, at); }
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = {}) {
    press(from, m);
    moveTo(to, m);
    release(to, m);
  }

  int width = 600, height = 600;
  std::unique_ptr<PANELMAIN::ThPanelMain> panel;
};

}  // namespace editortest
