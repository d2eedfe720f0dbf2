// The Master Outlines window: its rows for a glyph with masters, the master buttons, and the
// question asked when the edited outline no longer matches the masters.
#include <gtest/gtest.h>

#include <QPushButton>

#include <cstring>

#include "app/zelk3_globals.h"
#include "app/zelk3_session.h"
#include "model/nodesunit.h"
#include "model/tthmod_codec.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"
#include "variation/interpolate_walk.h"
#include "variation/ui/thvar.h"
#include "variation/var_support.h"
#include "variation/vardia.h"
#include "variation/varimod_coords.h"

namespace {

using namespace VARIMOD;

// Builds a font with one weight axis and gives glyph 5 a single master at the axis maximum, then
// opens the window on it. Both tests therefore start with two rows, the default outline and
// wght=900. The setup order matters: the axis must exist before a master can have a location on
// it, and the outline must be open before its points are counted.
class MasterWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vartest::openFont(zelktest::fontPath("NotoSansLycian-Regular.ttf")));
    TAxisRecord& a = VAR_AXIS_RECORDS[1];
    a = TAxisRecord{};
    std::memcpy(a.raw.data(), "wght", 4);
    // The record keeps its range as big-endian 16.16 numbers after the four tag bytes: minimum at
    // 4, default at 8, maximum at 12.
    zelk::putBE32(a.raw.data() + 4, uint32_t(FLOATTOFIXED(100)));
    zelk::putBE32(a.raw.data() + 8, uint32_t(FLOATTOFIXED(400)));
    zelk::putBE32(a.raw.data() + 12, uint32_t(FLOATTOFIXED(900)));
    ASSERT_TRUE(VAR_ADD_AXIS_RECORD());
    VARGUI::AFTERAXISLIST();
    auto temp = std::make_unique<TTHMOD::TEMPGLYPH>();
    TTHMOD::OPENGLYPH(NODESUNIT::NODES, *temp, kGlyph, true);
    ASSERT_EQ(VARGUI::ADDMASTER(kGlyph, INTERPOLATE::COUNT_VAR_POINTS(NODESUNIT::NODES)), 1);
    VARDIA::TUPLEBUFFER = VARDIA::Ttuplebuffer{};
    VARDIA::TUPLEBUFFER.peak[0] = FDOT_ONE;
    // The location comes from TUPLEBUFFER, which must be filled first. This call takes the glyph
    // number plus one, while ADDMASTER above takes the plain index.
    VARGUI::LOAD_NEW_COORD_DATA(kGlyph + 1, 1);
    NODESUNIT::BASENODES = NODESUNIT::NODES;
    ZELK3::FOPEN = true;
    ZELK3::GGG = kGlyph + 1;
    window = std::make_unique<VARGUI::Thvar>(nullptr);
    VARGUI::HVAR = window.get();
    VARGUI::CREATEVARWINDOW(0, 0, kGlyph);
    window->resize(249, 446);
    window->show();
  }
  void TearDown() override {
    // The global pointer is cleared before the window is destroyed, so it never points at a dead
    // window.
    VARGUI::HVAR = nullptr;
    window.reset();
    ZELK3::FOPEN = false;
    ZELK3::GGG = 1;
    ZELK3H::VARSEL = 0;
    ZELK3H::METRICS.VARSTATE = 0;
    CLEAR_VARS();
  }
  static constexpr uint16_t kGlyph = 5;
  std::unique_ptr<VARGUI::Thvar> window;
};

TEST_F(MasterWindow, RowsAndMasterButtons) {
  // The default outline counts as a row too, so one master gives 2.
  EXPECT_EQ(VARGUI::GETNUMCOORDS(), 2);
  // Grabbing paints the list at once, without waiting for the event loop, so the description is
  // read after a repaint.
  window->hvarlist->grab();
  EXPECT_EQ(window->hvarlist->accessibleDescription(), "rowheight=51\nDefault outline\nwght=900");
  EXPECT_FALSE(window->hcb2->isEnabled());
  EXPECT_FALSE(window->hcb3->isEnabled());
  ASSERT_TRUE(VARGUI::DELETEMASTER(kGlyph, 1));
  window->hvarlist->grab();
  EXPECT_EQ(window->hvarlist->accessibleDescription(), "rowheight=51\nDefault outline");
}

TEST_F(MasterWindow, AnIncompatibleEditIsKeptOrDiscardedAsAnswered) {
  ZELK3H::VARSEL = 1;
  NODESUNIT::NODES.IsCubic = 1;  // no longer the masters' structure
  NODESUNIT::NODES.Changed = 1;
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDNO);
  // With rows 51 high, a y of 10 falls in the first one.
  window->MouseDown(10);  // the default row
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].caption, "Warning");
  EXPECT_EQ(box.calls()[0].flags, uint32_t(WINDOWS2::MB_YESNO_QUESTION));
  EXPECT_EQ(ZELK3H::VARSEL, 1);  // No: the row and the edit stay
  EXPECT_EQ(NODESUNIT::NODES.Changed, 1);
  box.answer(WINDOWS2::IDYES);
  // The commit is called directly this time, without a click, so the answer alone decides what
  // happens to the edit.
  EXPECT_TRUE(VARGUI::COMMITOUTLINE());  // Yes: the edit is dropped, the row may change
  EXPECT_EQ(NODESUNIT::NODES.Changed, 0);
}

}  // namespace
