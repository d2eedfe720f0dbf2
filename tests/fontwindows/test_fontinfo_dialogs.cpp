// The font-information dialogs: metrics, description, names and renaming, glyph metrics, gasp and
// font options; their validation, their arithmetic, and what a saved font carries afterwards.
#include "model/nodesunit_core.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "app/diabase.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_names.h"
#include "fontio/tthmod_savefont.h"
#include "fontwindows/dlg_desc.h"
#include "fontwindows/dlg_fontoptions.h"
#include "fontwindows/dlg_gasp.h"
#include "fontwindows/dlg_gmetrics.h"
#include "fontwindows/dlg_metrics.h"
#include "fontwindows/dlg_names.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_stdtables.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"

namespace {

using DIABASE::TGMETRICS;
namespace fs = std::filesystem;

// ---- Glyph metrics ----------------------------------------------------------------------------

TEST(GlyphMetricsDialog, EachChangeKeepsTheOtherValuesConsistent) {
  // The values agree with each other: LSB is XMIN - P1, RSB is P2 - XMAX and AW is P2 - P1. Each
  // expected row below keeps these three sums true. An LSB of 70, for instance, moves P1 to 50 -
  // 70 = -20 and so widens AW to 520, while a new XMIN shifts the whole glyph and both side points
  // by the same 10.
  const TGMETRICS start{50, 450, 0, 500, 50, 50, 500, 0};  // XMIN XMAX P1 P2 LSB RSB AW STATE
  struct Case {
    uint16_t field;
    int16_t value;
    TGMETRICS expected;
  } cases[] = {
      {DLG_GMETRICS::F_AW, 600, {50, 450, 0, 600, 50, 150, 600, 0}},
      {DLG_GMETRICS::F_LSB, 70, {50, 450, -20, 500, 70, 50, 520, 0}},
      {DLG_GMETRICS::F_XMIN, 60, {60, 460, 10, 510, 50, 50, 500, 0}},
      {DLG_GMETRICS::F_P1, 10, {50, 450, 10, 510, 40, 60, 500, 0}},
      {DLG_GMETRICS::F_P2, 480, {50, 450, 0, 480, 50, 30, 480, 0}},
      {DLG_GMETRICS::F_RSB, 80, {50, 450, 0, 530, 50, 80, 530, 0}},
  };
  for (const Case& c : cases) {
    // Only the edited field differs from start when the call is made, so the field argument has to
    // tell which value was typed and which ones are to be worked out from it.
    TGMETRICS edited = start;
    switch (c.field) {
      case DLG_GMETRICS::F_XMIN: edited.XMIN = c.value; break;
      case DLG_GMETRICS::F_P1: edited.P1 = c.value; break;
      case DLG_GMETRICS::F_P2: edited.P2 = c.value; break;
      case DLG_GMETRICS::F_LSB: edited.LSB = c.value; break;
      case DLG_GMETRICS::F_RSB: edited.RSB = c.value; break;
      default: edited.AW = c.value; break;
    }
    DLG_GMETRICS::CHANGEGLYPHMETRIC(start, edited, c.field);
    const TGMETRICS& e = c.expected;
    // STATE is left out of the comparison; only the seven measurements are checked.
    EXPECT_EQ(std::tie(edited.XMIN, edited.XMAX, edited.P1, edited.P2, edited.LSB, edited.RSB, edited.AW),
              std::tie(e.XMIN, e.XMAX, e.P1, e.P2, e.LSB, e.RSB, e.AW))
        << "field " << c.field;
  }
}

TEST(GlyphMetricsDialog, TypingRecomputesAndALetterCountsAsTheGlyphsOwnValue) {
  zelktest::ScriptedMessageBox box;
  // Slot 1 holds the glyph's own values and slot 2 the ones being edited. Slot 1 has to be filled
  // before the form is made, since the form starts from it.
  DIABASE::GLYPHMETRICS[1] = {50, 450, 0, 500, 50, 50, 500, 0};
  DLG_GMETRICS::Tform_gmetrics form;
  form.D_GMaw->setText("600");
  form.FIELDCHANGE(DLG_GMETRICS::F_AW, true);
  EXPECT_EQ(form.D_GMp2->text(), "600");
  EXPECT_EQ(form.D_GMrsb->text(), "150");
  form.D_GMaw->setText("x");
  form.FIELDCHANGE(DLG_GMETRICS::F_AW, true);
  // The box held 600 before the letter, yet AW goes to 500: the fallback is the value in slot 1,
  // not the last number accepted. P2 follows as 0 + 500.
  EXPECT_EQ(DIABASE::GLYPHMETRICS[2].AW, 500);
  EXPECT_EQ(form.D_GMp2->text(), "500");
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Number out of range");
  // a change the dialog did not get from the user is ignored
  form.D_GMlsb->setText("90");
  // The second argument says whether the user made the change. With false, the 90 in the box never
  // reaches slot 2, which keeps its LSB of 50.
  form.FIELDCHANGE(DLG_GMETRICS::F_LSB, false);
  EXPECT_EQ(DIABASE::GLYPHMETRICS[2].LSB, 50);
  form.D_GMaw->setText("700");
  form.FIELDCHANGE(DLG_GMETRICS::F_AW, true);
  form.d_resetClick();
  EXPECT_EQ(form.D_GMaw->text(), "500");
  form.IDCancelClick();
  // A cancelled dialog leaves STATE 2 in slot 2 for its caller to read.
  EXPECT_EQ(DIABASE::GLYPHMETRICS[2].STATE, 2);
  EXPECT_EQ(DIABASE::GLYPHMETRICS[2].AW, 500);
}

// A box holding a number not yet typed (a lone sign or point, or nothing) waits: no message, no
// value changed, until the text is a number.
TEST(GlyphMetricsDialog, ANumberBeingTypedWaits) {
  using DIABASE::TGMETRICS;
  zelktest::ScriptedMessageBox box;
  DIABASE::GLYPHMETRICS[1] = {50, 450, 0, 500, 50, 50, 500, 0};
  DLG_GMETRICS::Tform_gmetrics form;
  // Reads slot 2 afresh at each call, so that the same lambda gives both the starting values and
  // those after each half-typed text.
  const auto values = [] {
    const TGMETRICS& m = DIABASE::GLYPHMETRICS[2];
    return std::vector<int16_t>{m.XMIN, m.XMAX, m.P1, m.P2, m.LSB, m.RSB, m.AW};
  };
  const std::vector<int16_t> start = values();
  const std::pair<uint16_t, QLineEdit*> boxes[] = {
      {DLG_GMETRICS::F_XMIN, form.D_GMxmin}, {DLG_GMETRICS::F_P1, form.D_GMp1},   {DLG_GMETRICS::F_P2, form.D_GMp2},
      {DLG_GMETRICS::F_LSB, form.D_GMlsb},   {DLG_GMETRICS::F_RSB, form.D_GMrsb}, {DLG_GMETRICS::F_AW, form.D_GMaw}};
  for (const auto& [field, edit] : boxes) {
    // The last text shows that blanks around a lone sign do not turn it into an error either.
    for (const char* text : {"-", "+", ".", "-.", "+.", "", " - "}) {
      edit->setText(text);
      form.FIELDCHANGE(field, true);
      EXPECT_TRUE(box.calls().empty()) << field << " '" << text << "'";
      EXPECT_EQ(values(), start) << field << " '" << text << "'";
    }
    // Puts a number back into the box just tested, so the next box is tried with all the others
    // holding valid text.
    form.d_resetClick();
  }
  // the number, once typed, applies
  form.D_GMlsb->setText("-20");
  // With XMIN at 50, a bearing of -20 puts P1 at 70, and with P2 still at 500 the advance becomes
  // 500 - 70 = 430.
  form.FIELDCHANGE(DLG_GMETRICS::F_LSB, true);
  EXPECT_TRUE(box.calls().empty());
  EXPECT_EQ(DIABASE::GLYPHMETRICS[2].LSB, -20);
  EXPECT_EQ(form.D_GMaw->text(), "430");
}

// ---- Gasp ------------------------------------------------------------------------------------

ZELK3H::TGASP gaspOf(std::initializer_list<std::pair<uint16_t, uint16_t>> ranges) {
  ZELK3H::TGASP t;
  int k = 0;
  // Ranges are numbered from 1, hence the increment before use. After the loop k is the count,
  // which is 0 for an empty list.
  for (const auto& [size, behaviour] : ranges) t.setRange(++k, size, behaviour);
  t.setNumRanges(uint16_t(k));
  return t;
}

std::vector<std::pair<uint16_t, uint16_t>> rangesOf(const ZELK3H::TGASP& t) {
  std::vector<std::pair<uint16_t, uint16_t>> out;
  for (int k = 1; k <= t.numRanges(); ++k) out.push_back({t.rangeMaxPPEM(k), t.rangeGaspBehavior(k)});
  return out;
}

// Covers the order and uniqueness of sizes: 8 is added after 16 but listed before it, and the
// second 16 replaces the behaviour of the first instead of adding a row. A row's text starts one
// above the size before it, so the second row reads 9-16.
TEST(GaspDialog, AddingSortsMergesAndReplaces) {
  ZELK3H::TGASP t;
  ASSERT_TRUE(DLG_GASP::ADDRANGE(t, 16, 1));
  ASSERT_TRUE(DLG_GASP::ADDRANGE(t, 8, 2));
  ASSERT_TRUE(DLG_GASP::ADDRANGE(t, 16, 3));
  EXPECT_EQ(rangesOf(t), (std::vector<std::pair<uint16_t, uint16_t>>{{8, 2}, {16, 3}}));
  EXPECT_EQ(DLG_GASP::ROWTEXT(t, 1).range, "0-8");
  EXPECT_EQ(DLG_GASP::ROWTEXT(t, 2).range, "9-16");
  EXPECT_EQ(DLG_GASP::ROWTEXT(t, 2).smoothing, "GRAY/GRIDFIT");
  EXPECT_TRUE(DLG_GASP::DELETERANGE(t, 1));
  // The same row number again: once the first row is gone the range for 16 has moved up to row 1.
  // A third call finds an empty table and returns false.
  EXPECT_TRUE(DLG_GASP::DELETERANGE(t, 1));
  EXPECT_EQ(t.numRanges(), 0);
  EXPECT_FALSE(DLG_GASP::DELETERANGE(t, 1));
  // at most 254 entered ranges
  for (int k = 1; k <= 254; ++k) ASSERT_TRUE(DLG_GASP::ADDRANGE(t, uint16_t(k), 1));
  // Size 300 is not in the table, so it cannot simply replace a range; it is refused for the count
  // alone. The limit of 254 leaves one place for the terminating range within the 255 rows that
  // the list shows.
  EXPECT_FALSE(DLG_GASP::ADDRANGE(t, 300, 1));
  EXPECT_EQ(t.numRanges(), 254);
}

TEST(GaspDialog, OkStoresTheTerminatingRangeOnce) {
  struct Case {
    // The array behind this list lives as long as cases only because cases is brace-initialised in
    // place. Assigning a new braced list to the member later would leave it pointing at an array
    // that is gone.
    std::initializer_list<std::pair<uint16_t, uint16_t>> in;
    std::vector<std::pair<uint16_t, uint16_t>> out;
    uint8_t state;
  } cases[] = {{{{8, 2}, {16, 3}}, {{8, 2}, {16, 3}, {0xFFFF, 1}}, 3},
               {{{8, 2}, {0xFFFF, 3}}, {{8, 2}, {0xFFFF, 3}}, 3},
               {{}, {}, 0}};
  for (const Case& c : cases) {
    // The state starts at 2, with its lowest bit clear, so both outcomes are visible: a table with
    // ranges turns it into 3, an empty one into 0. A range of 0xFFFF already present keeps its own
    // behaviour, here 3, and no second one is added.
    ZELK3H::METRICS.GASPSTATE = 2;
    DLG_GASP::STORE(gaspOf(c.in));
    EXPECT_EQ(rangesOf(ZELK3H::GASP), c.out);
    EXPECT_EQ(ZELK3H::METRICS.GASPSTATE, c.state);
  }
}

TEST(GaspDialog, TheFormAddsWithBothBehavioursAndCancelKeepsTheFont) {
  zelktest::ScriptedMessageBox box;
  ZELK3H::GASP = gaspOf({{8, 2}});
  const ZELK3H::TGASP before = ZELK3H::GASP;
  DLG_GASP::Tform_gasp form;
  form.d_gsppem->setText("20");
  form.d_gsentry->setCurrentIndex(3);  // GRAYSCALE & GRIDFIT
  form.d_gsrange->setCurrentIndex(2);  // SYMMETRIC SMOOTHING
  form.d_gsaddClick();
  // The two lists are combined bit by bit: entry 3 gives grid-fitting and grey smoothing (1 + 2),
  // entry 2 of the other list gives symmetric smoothing (8), and together they make 0x000B.
  EXPECT_EQ(rangesOf(form.TABLE), (std::vector<std::pair<uint16_t, uint16_t>>{{8, 2}, {20, 0x000B}}));
  EXPECT_EQ(form.d_gasp2->topLevelItemCount(), 2);
  EXPECT_EQ(form.d_gasp2->topLevelItem(1)->text(2), "SMOOTHING");
  form.d_gsppem->setText("0");
  // Size 0 is refused with one message and the table keeps its two ranges.
  form.d_gsaddClick();
  EXPECT_EQ(form.TABLE.numRanges(), 2);
  EXPECT_EQ(box.calls().size(), 1u);
  form.IDCancelClick();
  // The form works on its own TABLE, so the range added above is dropped with it and the font's
  // table compares equal to the copy taken before.
  EXPECT_EQ(ZELK3H::GASP, before);
}

// A font's gasp table of 300 ranges: the list shows the first 255 with a note of what becomes
// of the rest. OK on the unchanged list keeps the table as it came; OK after an edit stores the
// listed ranges and a terminating one, and the saved font has those.
TEST(GaspDialog, ALongTableStaysAsItCameUntilTheListChanges) {
  zelktest::installQuietSeams();
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  TTHMOD::MEMINIT();
  zelktest::TempDir dir;
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/gasp-long.ttf").string(), 0));
  const ZELK3H::TGASP opened = ZELK3H::GASP;
  // A non-empty asRead marks a table that is kept in the form it was read in. The checks below
  // depend on it: it must outlive an OK without changes and be emptied by an OK after an edit.
  ASSERT_FALSE(opened.asRead.empty());
  {
    DLG_GASP::Tform_gasp form;
    EXPECT_EQ(form.d_gasp2->topLevelItemCount(), 255);
    EXPECT_FALSE(form.d_gsnote->isHidden());
    EXPECT_EQ(form.d_gsnote->text().toStdString(),
              "This font's gasp table has 300 ranges, more than this list holds: it shows the first 255. The table "
              "is saved as it came unless you change the list; OK then stores the ranges listed, and the other 45 "
              "are lost.");
    form.IDOkClick();
    EXPECT_TRUE(ZELK3H::GASP == opened);
  }
  {
    // A second form, filled again from the font's table. Deleting its first row is the smallest
    // edit that makes OK give up the bytes as read.
    DLG_GASP::Tform_gasp form;
    form.d_gasp2->setCurrentItem(form.d_gasp2->topLevelItem(0));
    form.d_gsdeleteClick();
    form.IDOkClick();
  }
  EXPECT_TRUE(ZELK3H::GASP.asRead.empty());
  // Of the 255 rows listed one was deleted, which leaves 254, and the terminating range brings the
  // count back to 255.
  EXPECT_EQ(ZELK3H::GASP.numRanges(), 255);  // sizes 2 to 255, then 65535
  TTHMOD::OUTPUTTYPE = 0;
  const fs::path out = dir / "out.ttf";
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  bool ok = false;
  const std::string report = zelktest::runPython(
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "g = sorted(TTFont(sys.argv[1])['gasp'].gaspRange.items())\n"
      "print(len(g), g[0], g[-2], g[-1])\n",
      {out.string()}, &ok);
  ASSERT_TRUE(ok) << report;
  // The script prints the count, then the first, the last but one and the last range. The 14 at
  // size 255 shows that a listed range keeps its behaviour, and the 1 at 65535 is that of the
  // terminating range added by OK.
  EXPECT_EQ(report, "255 (2, 1) (255, 14) (65535, 1)\n");
  // a table no longer than the list has no note
  ZELK3H::GASP = gaspOf({{8, 2}});
  DLG_GASP::Tform_gasp plain;
  EXPECT_TRUE(plain.d_gsnote->isHidden());
}

// ---- Font options ------------------------------------------------------------------------------

TEST(FontOptionsDialog, IncludeBytesFollowTheBoxes) {
  ZELK3H::METRICS = ZELK3H::TMETRICS{};
  auto& m = ZELK3H::METRICS;
  // In these state bytes the lowest bit says whether the table is included, and the other bits
  // must survive the dialog. Clearing the kern box turns 7 into 6, clearing the hint box turns 3
  // into 2, and setting the gasp box turns 2 into 3. A state of 0 means there is nothing to
  // include: the box is greyed and the byte stays 0 after OK.
  m.KERNSTATE = 7;
  m.HINTSTATE = 3;
  m.GASPSTATE = 2;
  m.VDMXSTATE = 0;
  m.CFFSTATE = 9;
  DLG_FONTOPTIONS::Tform_fontoptions form;
  EXPECT_FALSE(form.d_Rvdmx->isEnabled());
  EXPECT_TRUE(form.d_Rhint->isChecked());
  EXPECT_FALSE(form.d_Rgasp->isChecked());
  EXPECT_FALSE(form.d_Rcolour->isEnabled());
  EXPECT_TRUE(form.d_Rcompile->isChecked());
  EXPECT_FALSE(form.d_Rcompile->isEnabled());
  // Making the form already sets this to 0; OK has not been clicked yet.
  EXPECT_EQ(m.CFFSTATE, 0);
  form.d_Rkern->setChecked(false);
  form.d_Rhint->setChecked(false);
  form.d_Rgasp->setChecked(true);
  form.IDOkClick();
  EXPECT_EQ(m.KERNSTATE, 6);
  EXPECT_EQ(m.HINTSTATE, 2);
  EXPECT_EQ(m.GASPSTATE, 3);
  EXPECT_EQ(m.VDMXSTATE, 0);
  // The recompile box is greyed but ticked, and OK stores its flag all the same.
  EXPECT_EQ(m.COLOURFLAGS, ZELK3H::COLOURFLAG_RECOMPILE);
}

TEST(FontOptionsDialog, ColourLabelNamesTheKind) {
  ZELK3H::METRICS = ZELK3H::TMETRICS{};
  ZELK3H::METRICS.COLOURKIND = ZELK3H::COLOUR_SBIX;
  ZELK3H::METRICS.COLOURFLAGS = ZELK3H::COLOURFLAG_FONT;
  DLG_FONTOPTIONS::Tform_fontoptions form;
  EXPECT_EQ(form.d_RcolourLabel->text(), "Colour Font [APPLE]");
  EXPECT_TRUE(form.d_Rcolour->isChecked());
}

TEST(FontOptionsDialog, WideEnoughForItsWholeTitle) {
  ZELK3H::METRICS = ZELK3H::TMETRICS{};
  DLG_FONTOPTIONS::Tform_fontoptions form;
  form.show();
  // A copy is made bold, so the application's own font stays as it is for the tests that follow.
  QFont bold = QApplication::font();
  bold.setBold(true);
  // the title in the window manager's bold face, with room for the window's icon, its three buttons
  // and the frame's padding
  EXPECT_EQ(form.windowTitle(), "Font options");
  EXPECT_GE(form.width(), QFontMetrics(bold).horizontalAdvance(form.windowTitle()) + 140);
}

// ---- Metrics -------------------------------------------------------------------------------------

class MetricsDialog : public ::testing::Test {
 protected:
  // These are globals that outlive a test, so each one starts by setting them. The em size of 1000
  // lies within the accepted 16 to 16384, so a form in which another box is tested is not refused
  // because of it.
  void SetUp() override {
    ZELK3H::METRICS = ZELK3H::TMETRICS{};
    ZELK3H::METRICS.unitsPerEm = 1000;
    ZELK3H::METRICS.usWinAscent = 900;
    ZELK3H::METRICS.caretSlopeRise = 1;
    DIABASE::VAR_METRICS_INDEX = 0;
    DIABASE::AUTO = false;
  }
  zelktest::ScriptedMessageBox box;
};

TEST_F(MetricsDialog, FieldsAreReadWithinTheirRanges) {
  struct Case {
    // A pointer to member names the box, which lets the table be written before any form exists;
    // each case then applies it to its own form.
    QLineEdit* DLG_METRICS::Tform_metrics::*field;
    const char* text;
    bool ok;
  } cases[] = {{&DLG_METRICS::Tform_metrics::d_emu, "15", false},
               {&DLG_METRICS::Tform_metrics::d_emu, "16385", false},
               {&DLG_METRICS::Tform_metrics::d_emu, "16", true},
               {&DLG_METRICS::Tform_metrics::d_emu, "16384", true},
               {&DLG_METRICS::Tform_metrics::d_ulwidth, "-1", false},
               {&DLG_METRICS::Tform_metrics::d_ulpos, "-32767", false},
               {&DLG_METRICS::Tform_metrics::d_ulpos, "-32766", true},
               {&DLG_METRICS::Tform_metrics::d_as1, "-1", false},
               {&DLG_METRICS::Tform_metrics::d_as1, "40000", true},
               {&DLG_METRICS::Tform_metrics::d_iangle, "91", false},
               {&DLG_METRICS::Tform_metrics::d_caps, "70000", false}};
  for (const Case& c : cases) {
    // Called by hand because the cases share one test: an accepted case stores its value in
    // METRICS, and the next one must not start from that.
    SetUp();
    const ZELK3H::TMETRICS before = ZELK3H::METRICS;
    DLG_METRICS::Tform_metrics form;
    (form.*c.field)->setText(QString::fromLatin1(c.text));
    form.OKClicked();
    EXPECT_EQ(form.result() == QDialog::Accepted, c.ok) << c.text;
    if (!c.ok) {
      // One bad box refuses the whole form: none of the values, not even the valid ones, may have
      // been stored. The cases sit on both sides of a limit, such as 15 and 16 for the em size,
      // and the 40000 shows that the ascent goes beyond the signed 16-bit range.
      EXPECT_EQ(ZELK3H::METRICS, before) << c.text;
    }
  }
}

TEST_F(MetricsDialog, ItalicAngleAndCaretRoundTrip) {
  {
    DLG_METRICS::Tform_metrics form;
    form.d_iangle->setText("12.5");
    form.d_caps->setText("700");
    form.OKClicked();
  }
  // The angle is stored in 16.16 fixed point, so the half degree is 32768 of 65536. Read back, it
  // is shown with three decimals.
  EXPECT_EQ(ZELK3H::METRICS.italicAngle, 12 * 65536 + 32768);
  EXPECT_EQ(ZELK3H::METRICS.sCapHeight, 700);
  DLG_METRICS::Tform_metrics again;
  EXPECT_EQ(again.d_iangle->text(), "12.500");

  struct Caret {
    const char* text;
    int16_t shown;
  } carets[] = {{"0", 0}, {"12", 120}, {"90", 900}, {"-90", -900}};
  for (const Caret& c : carets) {
    DLG_ADVM::Tform_advm adv;
    adv.d_carangle->setText(QString::fromLatin1(c.text));
    adv.IDOkClick();
    // The caret is stored as a slope, rise over run, and CARETANGLE turns it back into tenths of a
    // degree: 12 comes back as 120.
    EXPECT_EQ(DLG_ADVM::CARETANGLE(ZELK3H::METRICS.caretSlopeRise, ZELK3H::METRICS.caretSlopeRun), c.shown) << c.text;
  }
  // The last angle tried was -90, a level caret, whose slope has a rise of 0.
  EXPECT_EQ(ZELK3H::METRICS.caretSlopeRise, 0);
}

TEST_F(MetricsDialog, AutomaticStateStaysAfterCancelAndGreysTheFields) {
  DLG_ADVM::Tform_advm adv;
  EXPECT_TRUE(adv.d_as2->isEnabled());
  adv.d_auto->setChecked(true);
  // The box changes the global at once and does not wait for OK, which is why cancelling below
  // does not take it back.
  EXPECT_TRUE(DIABASE::AUTO);
  EXPECT_FALSE(adv.d_as2->isEnabled());
  EXPECT_FALSE(adv.d_nfdirect->isEnabled());
  adv.IDCancelClick();
  EXPECT_TRUE(DIABASE::AUTO);
}

TEST_F(MetricsDialog, RegionModeLocksTheEmSizeAndOffersReset) {
  DIABASE::VAR_METRICS_INDEX = 1;
  // TEMPMETRICS is what Reset copies from. It differs from METRICS only in the x-height, so the
  // 480 seen later can only have come from there.
  ZELK3H::TEMPMETRICS = ZELK3H::METRICS;
  ZELK3H::TEMPMETRICS.sxHeight = 480;
  DLG_METRICS::Tform_metrics form;
  EXPECT_FALSE(form.d_emu->isEnabled());
  EXPECT_FALSE(form.d_iangle->isEnabled());
  EXPECT_FALSE(form.d_reset->isHidden());
  // The answer has to be queued before the click, since Reset asks for confirmation while it runs.
  box.answer(WINDOWS2::IDYES);
  form.ResetClicked();
  EXPECT_EQ(ZELK3H::METRICS.sxHeight, 480);
  EXPECT_EQ(form.d_x->text(), "480");
  // Tests outside this fixture do not run its SetUp, so the region mode must not be left switched
  // on for them.
  DIABASE::VAR_METRICS_INDEX = 0;
}

// ---- Description ---------------------------------------------------------------------------------

TEST(DescriptionDialog, WeightVersionAndStyle) {
  zelktest::ScriptedMessageBox box;
  ZELK3H::METRICS = ZELK3H::TMETRICS{};
  ZELK3H::METRICS.usWeightClass = 1000;
  ZELK3H::METRICS.usWidthClass = 5;
  ZELK3H::METRICS.macStyle = 0x10;
  {
    DLG_DESC::Tform_desc form;
    // The list has no entry for 1000 and shows Black, while the number box keeps the exact value.
    // 1000 is also the highest weight accepted: 1001 below is refused.
    EXPECT_EQ(form.d_lweight->currentText(), "Black");
    EXPECT_EQ(form.d_weight->text(), "1000");
    form.d_weight->setText("1001");
    form.OKClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.d_lweight->setCurrentIndex(5);
    form.WeightChange();
    // List entries stand for hundreds counted from 100, so index 5 gives (5 + 1) * 100 = 600.
    EXPECT_EQ(form.d_weight->text(), "600");
    form.d_version->setText("1.5");
    form.d_bold->setChecked(true);
    form.d_mono->setChecked(true);
    form.OKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }
  const auto& m = ZELK3H::METRICS;
  EXPECT_EQ(m.usWeightClass, 600);
  // The version is 16.16 fixed point as well: 1.5 is 0x10000 + 0x8000. In macStyle below, the bold
  // box adds bit 0x01 and the shadow bit 0x10, which this dialog was given, stays.
  EXPECT_EQ(m.fontRevision, 0x18000);
  EXPECT_EQ(m.macStyle, 0x11);
  EXPECT_EQ(m.FIXEDPITCH, -1);
  DLG_DESC::Tform_desc again;
  EXPECT_EQ(again.d_version->text(), "1.500");
}

TEST(DescriptionDialog, AdvancedClassesEmbeddingVendorAndPanose) {
  zelktest::ScriptedMessageBox box;
  ZELK3H::METRICS = ZELK3H::TMETRICS{};
  // The high byte is the class and the low byte the subclass: 8 is Sans Serif and 5 its
  // Neo-grotesque Gothic. Choosing another class refills the second list and starts it at subclass
  // 0, so Scripts, class 10, is stored as 0x0A00.
  ZELK3H::METRICS.sFamilyClass = 0x0805;
  ZELK3H::METRICS.fsSelection = 0x00A1;  // italic, bold, line spacing from the typo values
  ZELK3H::METRICS.macStyle = 3;
  WINDOWS2::SDIALOGCOUNT = 1;
  DLG_DADVANCE::Tform_dadvance form;
  EXPECT_EQ(form.d_nibmclass->currentText(), "Sans Serif");
  EXPECT_EQ(form.d_nibmsub->currentText(), "Neo-grotesque Gothic");
  form.d_nibmclass->setCurrentIndex(9);  // Scripts
  EXPECT_EQ(form.d_nibmsub->currentText(), "No Classification");
  // The boxes are numbered from 1 and the stored bytes from 0, so this is panose[0]. It takes
  // values up to 5: the 6 is refused with a message and the 5 accepted.
  form.D_pan[1]->setText("6");
  form.IDOkClick();
  EXPECT_NE(form.result(), QDialog::Accepted);
  ASSERT_EQ(box.calls().size(), 1u);
  form.D_pan[1]->setText("5");
  form.d_nembed->setCurrentIndex(3);
  form.d_nembedns->setChecked(true);
  form.d_nvendor->setText("AB");
  form.d_nunder->setChecked(true);
  form.d_nshadow->setChecked(true);
  form.IDOkClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  const auto& m = ZELK3H::METRICS;
  EXPECT_EQ(m.panose[0], 5);
  // The fourth embedding entry gives 0x0008 and the no-subsetting box adds 0x0100.
  EXPECT_EQ(m.fsType, 0x0108);
  EXPECT_EQ(std::string(m.achVendID.data(), 4), "AB  ");
  // The underline box sets 0x02 and the typo line spacing bit 0x80 is kept. Bold and italic are
  // carried by macStyle, whose 3 stays and gains the shadow bit 0x10.
  EXPECT_EQ(m.fsSelection, 0x0082);
  EXPECT_EQ(m.macStyle, 0x13);
  EXPECT_EQ(uint16_t(m.sFamilyClass), 0x0A00);
  // A vendor mark has exactly four characters: a shorter one is filled with blanks, as AB above,
  // and a longer one is cut.
  EXPECT_EQ(DLG_DADVANCE::VENDORID("ABCDE"), (std::array<char, 4>{'A', 'B', 'C', 'D'}));
  // 0x000C has two permission bits set, 0x0004 and 0x0008, and shows the entry of the higher one.
  EXPECT_EQ(DLG_DADVANCE::EMBEDITEM(0x000C), 3);
  EXPECT_EQ(DLG_DADVANCE::SUBCLASSLIST(12).back().value, 15);
  EXPECT_TRUE(DLG_DADVANCE::SUBCLASSLIST(6).empty());
}

// ---- Names ---------------------------------------------------------------------------------------

class NamesDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& t = ZELK3H::NTABLE;
    for (int L = 1; L <= ZELK3H::MAXLANG; ++L) {
      t.LNAME[size_t(L)] = {};
      t.LANGFLAG[size_t(L)] = 0;
      t.LANGNAME[size_t(L)] = "Language " + std::to_string(L);
      // With the order equal to the language number, row n of the dialog's list is language n + 1.
      // The calls of Change below rely on it.
      t.ORDER[size_t(L)] = uint16_t(L);
      t.LCID[size_t(L)] = uint16_t(0x400 + L);
    }
    t.LANGNAME[1] = "English (US)";
    t.LANGNAME[2] = "Macintosh (Roman)";
    t.LANGFLAG[1] = t.LANGFLAG[2] = 1;
    t.setName(1, 1, u"Old Family");
    t.setName(1, 2, u"Regular");
    t.setName(1, 4, u"Old Family Regular");
    t.setName(1, 0, u"(c) someone");
    // Language 5 has a full name and nothing else, so the tests can tell a name of its own from
    // one copied from language 1.
    t.LANGFLAG[5] = 1;
    t.setName(5, 4, u"Nom complet");
    DIABASE::FAMILY.clear();
    DIABASE::SUBFAMILY.clear();
    DIABASE::FULLNAME.clear();
  }
  zelktest::ScriptedMessageBox box;
};

TEST_F(NamesDialog, FirstLanguageKeepsItsNamesWhenCleared) {
  DLG_NAMES::Tform_names form;
  EXPECT_FALSE(form.d_len->isEnabled());
  EXPECT_FALSE(form.d_n[1]->isEnabled());
  form.D_name1->setText("");
  form.d_namecr->setPlainText("");
  form.IDOkClick();
  EXPECT_EQ(ZELK3H::NTABLE.name(1, 1), u"Old Family");
  EXPECT_EQ(ZELK3H::NTABLE.name(1, 0), u" - Created with Zelk 3.2");
}

TEST_F(NamesDialog, TextIsStoredAsTypedWithEveryCharacter) {
  DLG_NAMES::Tform_names form;
  form.D_name1->setText(QString::fromUtf8("Žluť Sans \xF0\x9F\x98\x80"));
  form.d_namecr->setPlainText("line one\nline two");
  form.IDOkClick();
  EXPECT_EQ(ZELK3H::NTABLE.name(1, 1), u"Žluť Sans \U0001F600");
  EXPECT_EQ(ZELK3H::NTABLE.name(1, 0), u"line one line two");
}

TEST_F(NamesDialog, LanguagesInUseCopyFlagsAndSwitching) {
  DLG_NAMES::Tform_names form;
  form.Change(3);  // language 4, not in use
  EXPECT_FALSE(form.D_name1->isEnabled());
  EXPECT_FALSE(form.n_adv->isEnabled());
  EXPECT_TRUE(form.d_namecr->isReadOnly());
  form.d_len->setChecked(true);
  // The in-use box writes to the name table at once, before any OK.
  EXPECT_EQ(ZELK3H::NTABLE.LANGFLAG[4], 1);
  EXPECT_TRUE(form.D_name1->isEnabled());
  EXPECT_EQ(form.d_namelist->itemText(3), "Language 4");

  form.Change(4);  // language 5: its own full name
  EXPECT_EQ(form.D_name3->text(), "Nom complet");
  form.D_name1->setText("Famille");
  form.d_n[3]->setChecked(true);  // full name from English (US)
  // Ticking the copy box empties the language's own name, and the row shows the one of language 1
  // instead. Clearing the box stores that shown text as the language's own, so Nom complet does
  // not come back.
  EXPECT_EQ(ZELK3H::NTABLE.name(5, 4), u"");
  EXPECT_EQ(form.D_name3->text(), "Old Family Regular");
  EXPECT_FALSE(form.D_name3->isEnabled());
  EXPECT_EQ(form.D_name1->text(), "Famille");  // typing in another row survives
  form.d_n[3]->setChecked(false);
  EXPECT_EQ(ZELK3H::NTABLE.name(5, 4), u"Old Family Regular");
  EXPECT_TRUE(form.D_name3->isEnabled());

  form.Change(1);  // Macintosh (Roman): its in-use box cannot change
  EXPECT_FALSE(form.d_len->isEnabled());
  form.IDOkClick();
  // Famille was typed while language 5 was shown, and OK was clicked with language 2 showing, so
  // the text must have been carried over the switch.
  EXPECT_EQ(ZELK3H::NTABLE.name(5, 1), u"Famille");
}

TEST_F(NamesDialog, NamesThatDoNotFitTheTableAreRefused) {
  DLG_NAMES::Tform_names form;
  form.d_namecr->setPlainText(QString(40000, QLatin1Char('x')));
  form.IDOkClick();
  EXPECT_NE(form.result(), QDialog::Accepted);
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].caption, "Error");
  EXPECT_EQ(ZELK3H::NTABLE.name(1, 0), u"(c) someone");
}

TEST_F(NamesDialog, AdvancedCopyState) {
  auto& t = ZELK3H::NTABLE;
  t.setName(1, 9, u"Designer A");
  DIABASE::LANSELECT = 5;
  WINDOWS2::SDIALOGCOUNT = 1;
  DLG_ADVNAME::Tform_advname form;
  EXPECT_FALSE(form.COPYSTATE);
  form.d_na->setChecked(true);
  EXPECT_EQ(form.D_aname[6]->text(), "Designer A");
  EXPECT_FALSE(form.D_aname[6]->isEnabled());
  // Copy flags are stored one place above the name's number, so name 9, the designer, has its flag
  // at 10. Clearing the box copies the text of language 1, which can then be edited as the
  // language's own.
  EXPECT_EQ(t.LNAME[5].COPYFLAG[9 + 1], 1);
  form.d_na->setChecked(false);
  EXPECT_EQ(t.name(5, 9), u"Designer A");
  form.D_aname[6]->setText("Concepteur");
  form.IDOkClick();
  EXPECT_EQ(t.name(5, 9), u"Concepteur");
}

TEST_F(NamesDialog, RenameRefusesBlankFieldsAndKeepsBlanksAroundText) {
  DLG_RENAME::Tform_rename form;
  // Making the form sets the flag to -1, and it stays so until OK succeeds; after that 1 means the
  // box was ticked. A caller can thus tell a cancelled dialog from a choice.
  EXPECT_EQ(DIABASE::RENAMEFLAG, -1);
  EXPECT_EQ(form.D_name1->text(), "Old Family");
  form.D_name2->setText("   ");
  form.IDOkClick();
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Fill Blank Fields");
  form.D_name2->setText(" Bold ");
  form.dt_nerename->setChecked(true);
  form.IDOkClick();
  EXPECT_EQ(DIABASE::RENAMEFLAG, 1);
  // Blanks alone count as an empty field, but blanks around text are part of the name and are not
  // trimmed.
  EXPECT_EQ(DIABASE::SUBFAMILYW, u" Bold ");
  EXPECT_EQ(ZELK3H::NTABLE.name(1, 1), u"Old Family");  // the command renames, not the dialog
}

// ---- What a saved font carries ---------------------------------------------------------------------

TEST(FontInfoDialogs, ASavedFontCarriesEveryChange) {
  zelktest::installQuietSeams();
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  TTHMOD::MEMINIT();
  zelktest::TempDir dir;
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("NotoSansLycian-Regular.ttf").string(), 0));
  {
    DLG_METRICS::Tform_metrics form;
    form.d_caps->setText("701");
    form.OKClicked();
    WINDOWS2::SDIALOGCOUNT = 1;
    DLG_ADVM::Tform_advm adv;
    adv.d_as2->setText("1111");
    adv.IDOkClick();
  }
  {
    DLG_DESC::Tform_desc form;
    form.d_weight->setText("600");
    form.OKClick();
  }
  {
    DLG_NAMES::Tform_names form;
    form.D_name1->setText(QString::fromUtf8("Lykia Žlutá"));
    form.IDOkClick();
  }
  {
    // The font's own ranges are removed first, always at row 1 because the rest move up. What is
    // saved is then the one range entered here and the terminating one that OK adds.
    DLG_GASP::Tform_gasp form;
    while (form.TABLE.numRanges() > 0) DLG_GASP::DELETERANGE(form.TABLE, 1);
    form.d_gsppem->setText("12");
    form.d_gsentry->setCurrentIndex(1);
    form.d_gsaddClick();
    form.IDOkClick();
  }
  TTHMOD::OUTPUTTYPE = 0;
  const fs::path out = dir / "out.ttf";
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  bool ok = false;
  const std::string report = zelktest::runPython(
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1])\n"
      "print(f['OS/2'].sCapHeight, f['hhea'].ascent, f['OS/2'].usWeightClass)\n"
      "print(f['name'].getName(1, 3, 1, 0x409).toUnicode())\n"
      "print(sorted(f['gasp'].gaspRange.items()))\n",
      {out.string()}, &ok);
  ASSERT_TRUE(ok) << report;
  // The ascent of 1111 comes from the second box of the advanced metrics form and is read from
  // hhea. The family name is looked up as name 1 for Windows, Unicode, US English, so its accented
  // letters have passed through the saved table.
  EXPECT_EQ(report, "701 1111 600\nLykia Žlutá\n[(12, 1), (65535, 1)]\n");
}

TEST(FontInfoDialogs, RenamingWithoutKeepingLeavesTheFirstThreeLanguages) {
  zelktest::installQuietSeams();
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  TTHMOD::MEMINIT();
  zelktest::TempDir dir;
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("NotoSansLycian-Regular.ttf").string(), 0));
  auto& t = ZELK3H::NTABLE;
  int french = 0;
  // The search starts at 4 because the first three languages are the ones that a rename always
  // leaves. The check after it stops the test before index 0 could be used as a language.
  for (int L = 4; L <= ZELK3H::MAXLANG; ++L)
    if (t.LCID[size_t(L)] == 0x040C) french = L;
  ASSERT_NE(french, 0);
  t.LANGFLAG[size_t(french)] = 1;
  t.setName(french, 1, u"Lycien");
  struct Case {
    int32_t keep;
    const char* languages;
  } cases[] = {{1, "0x0 0x409 0x40c\n"}, {0, "0x0 0x409\n"}};
  // Both cases rename the same loaded font, so their order matters: the rename that keeps the
  // languages comes first, since the other one removes French from the table.
  for (const Case& c : cases) {
    TTHMOD::RENAMEFONT(u"Renamed", u"Bold", u"Renamed Bold", c.keep);
    const fs::path out = dir / "renamed.ttf";
    TTHMOD::OUTPUTTYPE = 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    bool ok = false;
    const std::string report = zelktest::runPython(
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1])\n"
        "print(' '.join(hex(l) for l in sorted({n.langID for n in f['name'].names})))\n",
        {out.string()}, &ok);
    ASSERT_TRUE(ok) << report;
    // The script collects language numbers in a set, so each appears once however many names it
    // has: 0x0 for Macintosh, 0x409 for US English and 0x40c for French.
    EXPECT_EQ(report, c.languages) << "keep " << c.keep;
  }
}

}  // namespace
