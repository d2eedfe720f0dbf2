// A dialog confirmed with OK marks the open font changed only when something of the font really
// changed: the dialogs that find a glyph or set up the session (grid, preview text, preferences,
// About) never mark it, and the dialogs that edit the font or its glyphs mark it after a change
// but not when they are confirmed as they were shown, so "Save before closing?" is asked only
// after an edit.
#include "test_session_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <functional>

#include <fstream>

#include "app/tthdia.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelkmain_actioncmds.h"
#include "app/zelkmain_fontcmds.h"
#include "app/zelkmain_glyphcmds.h"
#include "editor/editor_pointcmds.h"
#include "editor/editor_rightbutton.h"
#include "editor/editor_zones.h"
#include "editor/dlg_tbpoly.h"
#include "editor/dlg_tbrect.h"
#include "fontio/ui/dlg_stem.h"
#include "fontwindows/dlg_gmetrics.h"
#include "editor/dialog_script.h"
#include "fontio/tthmod_loadfont.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/nodesunit_core.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"
#include "model/zelk3h_stdtables.h"

namespace {

namespace fs = std::filesystem;
using editortest::child;
using editortest::typeInto;

struct TDialogCase {
  const char* name;
  std::function<int32_t()> run;
  bool marks;
};

TEST(ConfirmedDialogs, OnlyDialogsThatEditMarkTheFont) {
  const TDialogCase cases[] = {
      {"Find glyph", [] { return TTHDIA::CMAP_DLG(nullptr); }, false},
      {"Grid size", [] { return TTHDIA::GRID_DLG(nullptr); }, false},
      {"Preview text", [] { return TTHDIA::PREVIEWTEXT_DLG(nullptr); }, false},
      {"About", [] { return TTHDIA::ABOUT_DLG(nullptr); }, false},
      // closed at once, these dialogs write nothing: the font stays as it was
      {"Gasp", [] { return TTHDIA::GASP_DLG(nullptr); }, false},
      {"Font information", [] { return TTHDIA::DESCRIPTION_DLG(nullptr); }, false},
      // the strike's ppem given back as shown: nothing to apply
      {"Strike ppem", [] {
         TTHDIA::SBIXPPEM_DLG(nullptr, 1);
         return TTHDIA::MROK;
       }, false},
  };
  for (const TDialogCase& c : cases) {
    sessiontest::resetSession();
    ZELK3::FOPEN = true;
    ZELK3::FONTEDITED = false;
    editortest::whenModal([](QDialog* d) { d->accept(); });
    EXPECT_EQ(c.run(), TTHDIA::MROK) << c.name;
    EXPECT_EQ(ZELK3::FONTEDITED, c.marks) << c.name;
    ZELK3::FOPEN = false;
  }
}

// ---- the font dialogs on a real font, each confirmed with its own OK button --------------------

// Clicks the button that confirms the dialog ("OK", else its default button such as "Rename" or
// "Add"); a dialog that refuses to close is a failure and is cancelled.
void confirm(QDialog* d) {
  if (!d->isVisible()) return;  // closed by the change made in it
  QPushButton* ok = nullptr;
  for (QPushButton* b : d->findChildren<QPushButton*>())
    if (b->window() == d && (b->text() == QStringLiteral("OK") || (!ok && b->isDefault()))) ok = b;
  if (ok) ok->click();
  if (d->isVisible()) {
    ADD_FAILURE() << d->objectName().toStdString() << ": not closed by its confirming button";
    d->reject();
  }
}

// The first enabled box of a dialog, ticked or not as found.
QCheckBox* firstEnabledBox(QDialog* d) {
  for (QCheckBox* b : d->findChildren<QCheckBox*>())
    if (b->isEnabled()) return b;
  return nullptr;
}

// The font-wide data, every stored glyph and the outline in hand.
std::string fontAndGlyphs() {
  return ZELK3::FONTSTATE() + ZELK3::GLYPHSTATE() + ZELK3::OUTLINESTATE(NODESUNIT::NODES);
}

struct TFontDialog {
  const char* name;
  std::function<void()> prepare;  // the exchange values the command hands to the dialog
  std::function<int32_t()> run;
  std::function<void(QDialog*)> change;  // a change made in the dialog; none when empty
  bool marks;
};

class FontDialogs : public ::testing::TestWithParam<TFontDialog> {
 protected:
  void SetUp() override {
    sessiontest::resetSession();
    sessiontest::readReferenceData();
    ZELK3H::TRANSPATH = dir.path().string();
    fs::create_directories(dir / "opentype");
    fs::create_directories(dir / "actions");
    DIABASE::ACTIONDATA = DIABASE::TACTIONDATA{};
  }
  void TearDown() override {
    ZELK3H::METRICS.FEATUREFILES = 0;
    ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
    DIABASE::ACTIONDATA = DIABASE::TACTIONDATA{};
    GROUPS::CLEARGROUPS();
    ZELK3H::TTOOLBOX = ZELK3H::TTOOLOPTIONS{};
    sessiontest::resetSession();
  }
  zelktest::TempDir dir;
};

TEST_P(FontDialogs, MarkTheFontOnlyAfterAChange) {
  const TFontDialog& c = GetParam();
  for (const char* font : {"DejaVuSans.ttf", "Cantarell-Regular.otf"}) {
    SCOPED_TRACE(font);
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0));
    ZELK3::DOFOPEN(true);
    ZELK3::GGG = 1;
    ZELK3::GETGLYPH(1);
    ZELK3::FONTEDITED = false;
    if (c.prepare) c.prepare();
    ZELK3::FONTEDITED = false;
    NODESUNIT::NODES.Changed = 0;
    const std::string before = fontAndGlyphs();
    editortest::whenModal([&c](QDialog* d) {
      if (c.change) c.change(d);
      confirm(d);
    });
    c.run();
    // the mark (of the font, or of the glyph in hand) says what happened to the font's data
    EXPECT_EQ(ZELK3::FONTHASCHANGES(), c.marks) << c.name;
    EXPECT_EQ(fontAndGlyphs() != before, c.marks) << c.name;
  }
}

std::string caseName(const ::testing::TestParamInfo<TFontDialog>& info) { return info.param.name; }

// The glyph of "A" and its code, as the map window hands them to its dialogs.
uint16_t glyphA() { return TTHMOD::GETCMAPEX(0x41); }

void preparePsName() {
  DIABASE::PSFLAG = 1;
  DIABASE::DPSNAME = "A";
  DIABASE::TPSNAME = "A";
}
void prepareMap() { DIABASE::UCHARMAP = WINDOWS2::MAKELONG(glyphA(), glyphA()); }
void prepareKern() {
  DIABASE::KLEFT = 0x41;
  DIABASE::KRIGHT = 0x56;
  DIABASE::KRESULT = 1;
}

// ---- the glyph dialogs, on the glyph of "A" ----------------------------------------------------

void prepareGlyph() {
  ZELK3::GGG = glyphA() + 1;
  ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
  ZELK3::VIEWMODE = 1;
}
void prepareAllSelected() {
  prepareGlyph();
  ZELKMAIN::SELECTALL();
}
void prepareOnePoint() {
  prepareGlyph();
  ZELK3::SELCONTOUR = 1;
  ZELK3::SELPOINT = 2;
  ZELK3::SELNODE = true;
  ZELK3::SELPOINTS = 1;
  NODESUNIT::NODES.PointFlags[size_t(NODESUNIT::NODEREF(1, 2))] |= NODESUNIT::PF_SELECTED;
}
// The rotate (12), stretch (13) or stroke (18) tool's dialog, opened by the right button.
int32_t rightButton(int32_t tool) {
  ZELK3::EDITMODE = tool;
  PANELMAIN::hPanelRightMouseDown(EDITSEAMS::TSHIFT{}, 0, 0);
  ZELK3::EDITMODE = 1;
  return TTHDIA::MROK;
}
// Run Action on the current glyph with an action of the given text.
int32_t runAction(const char* text) {
  std::ofstream(fs::path(ZELK3H::TRANSPATH) / "actions" / "probe.atn", std::ios::binary) << text;
  DIABASE::ACTIONDATA.LASTACTION = "probe";
  ZELKMAIN::RUN_ACTION();
  return TTHDIA::MROK;
}
// A group without glyphs, made before the font's state is taken.
void prepareEmptyGroup() {
  prepareGlyph();
  ASSERT_EQ(GROUPS::GROUP_ADD("nothing"), 1);
}
void onTheGroup(QDialog* d) {
  child<QRadioButton>(d, "d_Rgroup")->click();
  child<QPushButton>(d, "IDOk")->click();
}
void onCurrentGlyph(QDialog* d) {
  child<QRadioButton>(d, "d_Rcurrent")->click();
  child<QPushButton>(d, "IDOk")->click();
}
// Delete glyphs (the last one, as offered), the question answered as given.
int32_t deleteGlyphs(uint32_t answer) {
  zelktest::ScriptedMessageBox box;
  box.answer(answer);
  ZELKMAIN::DELETEGLYPHS();
  return TTHDIA::MROK;
}

// The baseline zone (0 to -20), chosen for editing as the zone menu chooses it.
void prepareZone() {
  ZELK3H::CCDSTORE.NUMZONES = 1;
  ZELK3H::CCDSTORE.ZONETOP[1] = 0;
  ZELK3H::CCDSTORE.ZONEBOTTOM[1] = -20;
  DIABASE::BLUEINDEX = 1;
}
int32_t editZone() {
  PANELMAIN::hmEdit_31Click();
  return TTHDIA::MROK;
}
// Stem widths whose standard widths are in their lists, as the stem dialog writes them back (a
// standard width missing from its list, as in Cantarell, is added to it by OK).
void prepareStems() {
  ZELK3H::TCCDSTORE& c = ZELK3H::CCDSTORE;
  c.STDHW = 80;
  c.STEMSNAPH = {};
  c.STEMSNAPH.COUNT = 2;
  c.STEMSNAPH.VALUE[1] = 80;
  c.STEMSNAPH.VALUE[2] = 90;
  c.STDVW = 85;
  c.STEMSNAPV = {};
  c.STEMSNAPV.COUNT = 1;
  c.STEMSNAPV.VALUE[1] = 85;
}
int32_t stemWidths() {
  PANELMAIN::hmStem_34Click();
  return TTHDIA::MROK;
}

const TFontDialog kFontDialogs[] = {
    {"GaspUnchanged", {}, [] { return TTHDIA::GASP_DLG(nullptr); }, {}, false},
    {"GaspRangeAdded", {}, [] { return TTHDIA::GASP_DLG(nullptr); },
     [](QDialog* d) {
       typeInto(d, "d_gsppem", QStringLiteral("37"));
       for (QPushButton* b : d->findChildren<QPushButton*>())
         if (b->text() == QStringLiteral("Add")) b->click();
     },
     true},
    {"FontOptionsUnchanged", {}, [] { return TTHDIA::FONTOP_DLG(nullptr); }, {}, false},
    {"FontOptionsBoxToggled", {}, [] { return TTHDIA::FONTOP_DLG(nullptr); },
     [](QDialog* d) {
       QCheckBox* b = firstEnabledBox(d);
       ASSERT_NE(b, nullptr);
       b->click();
     },
     true},
    {"DescriptionUnchanged", {}, [] { return TTHDIA::DESCRIPTION_DLG(nullptr); }, {}, false},
    {"DescriptionWeightTyped", {}, [] { return TTHDIA::DESCRIPTION_DLG(nullptr); },
     [](QDialog* d) { typeInto(d, "d_weight", QStringLiteral("650")); }, true},
    {"MetricsUnchanged", {}, [] { return TTHDIA::METRIC_DLG(nullptr); }, {}, false},
    {"MetricsCapHeightTyped", {}, [] { return TTHDIA::METRIC_DLG(nullptr); },
     [](QDialog* d) { typeInto(d, "d_caps", QStringLiteral("777")); }, true},
    {"NamesUnchanged", {}, [] { return TTHDIA::NAME_DLG(nullptr); }, {}, false},
    {"NamesFamilyTyped", {}, [] { return TTHDIA::NAME_DLG(nullptr); },
     [](QDialog* d) { typeInto(d, "D_name1", QStringLiteral("Other Family")); }, true},
    {"GuidesUnchanged", {}, [] { return TTHDIA::GUIDES_DLG(nullptr); }, {}, false},
    {"GuidesLineTyped", {}, [] { return TTHDIA::GUIDES_DLG(nullptr); },
     [](QDialog* d) { typeInto(d, "d_hguides", QStringLiteral("300")); }, true},
    {"GroupsUnchanged", {}, [] { return TTHDIA::GROUPS_DLG(nullptr); }, {}, false},
    {"GroupsLinkedMetricsTicked", {}, [] { return TTHDIA::GROUPS_DLG(nullptr); },
     [](QDialog* d) { child<QCheckBox>(d, "d_grp_linkmetrics")->click(); }, true},
    {"OpenTypeUnchanged", {}, [] { return TTHDIA::OPENTYPE_DLG(nullptr); }, {}, false},
    {"OpenTypeFeatureFilesChosen", {}, [] { return TTHDIA::OPENTYPE_DLG(nullptr); },
     [](QDialog* d) { child<QRadioButton>(d, "D_otselected")->click(); }, true},
    // these hand their result to the command, which applies it (see the command cases below)
    {"PsNameUnchanged", preparePsName, [] { return TTHDIA::PSNAME_DLG(nullptr); }, {}, false},
    {"MapGlyphUnchanged", prepareMap, [] { return TTHDIA::MAPGLYPH_DLG(nullptr); },
     [](QDialog* d) { typeInto(d, "D_mapping", QStringLiteral("0041")); }, false},
    {"KerningPairUnchanged", prepareKern, [] { return TTHDIA::KERN_DLG(nullptr); }, {}, false},
    {"StandardKerningUnchanged", {}, [] { return TTHDIA::KERN_DLG_STD(nullptr); }, {}, false},
    {"RenameUnchanged", {}, [] { return TTHDIA::RENAME_DLG(nullptr); },
     [](QDialog* d) {
       typeInto(d, "D_name1", QStringLiteral("Other"));
       typeInto(d, "D_name2", QStringLiteral("Bold"));
       typeInto(d, "D_name3", QStringLiteral("Other Bold"));
     },
     false},
    // the rename command: the dialog, then the question; the font is renamed only after Yes
    {"RenameCommandAnsweredYes", [] { zelktest::clearMessages(); },
     [] {
       ZELKMAIN::hmRename_2009Click();
       return TTHDIA::MROK;
     },
     [](QDialog* d) {
       typeInto(d, "D_name1", QStringLiteral("Other"));
       typeInto(d, "D_name2", QStringLiteral("Bold"));
       typeInto(d, "D_name3", QStringLiteral("Other Bold"));
     },
     true},
    // the glyph dialogs and the commands that apply them
    {"GlyphMetricsUnchanged", prepareGlyph, [] { ZELKMAIN::GLYPH_METRICS(); return TTHDIA::MROK; }, {}, false},
    {"GlyphMetricsAdvanceTyped", prepareGlyph, [] { ZELKMAIN::GLYPH_METRICS(); return TTHDIA::MROK; },
     [](QDialog* d) {
       auto* form = dynamic_cast<DLG_GMETRICS::Tform_gmetrics*>(d);
       ASSERT_NE(form, nullptr);
       form->D_GMaw->setText(QStringLiteral("1234"));
       form->FIELDCHANGE(DLG_GMETRICS::F_AW, true);  // as typed in the focused field
     },
     true},
    {"GlyphInformation", prepareGlyph, [] { ZELKMAIN::GLYPH_INFO(); return TTHDIA::MROK; }, {}, false},
    {"MovePointsByNothing", prepareAllSelected, [] { PANELMAIN::MOVEPOINTS(); return TTHDIA::MROK; }, {}, false},
    {"MovePointsRight", prepareAllSelected, [] { PANELMAIN::MOVEPOINTS(); return TTHDIA::MROK; },
     [](QDialog* d) { typeInto(d, "d_x2", QStringLiteral("15")); }, true},
    {"PointPropertiesUnchanged", prepareOnePoint, [] { PANELMAIN::NODE_PROPERTIES(); return TTHDIA::MROK; }, {},
     false},
    {"PointPropertiesMoved", prepareOnePoint, [] { PANELMAIN::NODE_PROPERTIES(); return TTHDIA::MROK; },
     [](QDialog* d) { typeInto(d, "d_x1", QStringLiteral("-77")); }, true},
    {"RotateByNothing", prepareGlyph, [] { return rightButton(12); }, {}, false},
    {"RotateQuarterTurn", prepareGlyph, [] { return rightButton(12); },
     [](QDialog* d) { typeInto(d, "d_x2", QStringLiteral("90")); }, true},
    {"StretchByHundredPercent", prepareGlyph, [] { return rightButton(13); }, {}, false},
    {"StretchWider", prepareGlyph, [] { return rightButton(13); },
     [](QDialog* d) { typeInto(d, "d_x2", QStringLiteral("150")); }, true},
    {"RunActionOnAnEmptyGroup", prepareEmptyGroup,
     [] {
       zelktest::ScriptedMessageBox box;
       box.answer(WINDOWS2::IDYES);  // "cannot be undone ... continue?"
       return runAction("move 10 0\n");
     },
     onTheGroup, false},
    {"RunActionMovingRight", prepareGlyph, [] { return runAction("move 10 0\n"); }, onCurrentGlyph, true},
    {"EditActionsUnchanged", {}, [] { ZELKMAIN::EDIT_ACTIONS(); return TTHDIA::MROK; }, {}, false},
    {"ShortcutKeysUnchanged", {}, [] { ZELKMAIN::ACTION_SHORTCUTS(); return TTHDIA::MROK; }, {}, false},
    {"DeleteGlyphsAnsweredNo", {}, [] { return deleteGlyphs(WINDOWS2::IDNO); }, {}, false},
    {"DeleteGlyphsAnsweredYes", {}, [] { return deleteGlyphs(WINDOWS2::IDYES); }, {}, true},
    // the hint values
    {"AlignmentZoneUnchanged", prepareZone, editZone, {}, false},
    {"AlignmentZoneTopTyped", prepareZone, editZone, [](QDialog* d) { typeInto(d, "d_top", QStringLiteral("5")); },
     true},
    {"StemWidthsUnchanged", prepareStems, stemWidths, {}, false},
    {"StemWidthsForceBoldToggled", prepareStems, stemWidths,
     [](QDialog* d) {
       auto* form = dynamic_cast<DLG_STEM::TForm_stem*>(d);
       ASSERT_NE(form, nullptr);
       form->d_forcebold->click();
     },
     true},
    // the options of the rectangle and polygon tools are kept with the program, not in the font
    {"RectangleOptionsUnchanged", {}, [] { return TTHDIA::TBRECT_DLG(nullptr); }, {}, false},
    {"RectangleOptionsRadiusTyped", {}, [] { return TTHDIA::TBRECT_DLG(nullptr); },
     [](QDialog* d) {
       auto* form = dynamic_cast<DLG_TBRECT::Tform_tbrect*>(d);
       ASSERT_NE(form, nullptr);
       form->dtb_rectradius->setText(QStringLiteral("40"));
     },
     false},
    {"PolygonOptionsUnchanged", {}, [] { return TTHDIA::TBPOLY_DLG(nullptr); }, {}, false},
    {"PolygonOptionsStarChosen", {}, [] { return TTHDIA::TBPOLY_DLG(nullptr); },
     [](QDialog* d) {
       auto* form = dynamic_cast<DLG_TBPOLY::Tform_tbpoly*>(d);
       ASSERT_NE(form, nullptr);
       form->dtb_star->click();
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Table, FontDialogs, ::testing::ValuesIn(kFontDialogs), caseName);

// The rename command answered No leaves the font as it was.
TEST_F(FontDialogs, RenameAnsweredNoLeavesTheFontClean) {
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("DejaVuSans.ttf").string(), 0));
  ZELK3::DOFOPEN(true);
  ZELK3::GGG = 1;
  ZELK3::GETGLYPH(1);
  ZELK3::FONTEDITED = false;
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDNO);
  editortest::whenModal([](QDialog* d) {
    typeInto(d, "D_name1", QStringLiteral("Other"));
    typeInto(d, "D_name2", QStringLiteral("Bold"));
    typeInto(d, "D_name3", QStringLiteral("Other Bold"));
    confirm(d);
  });
  ZELKMAIN::hmRename_2009Click();
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_FALSE(ZELK3::FONTEDITED);
}

}  // namespace

namespace {

// Run Action opened and cancelled writes nothing into the font, a fixed-pitch one included (whose
// common advance it takes into the metrics only for a run); confirmed, a run on the glyph in hand
// takes the common advance of the font with it.
TEST_F(FontDialogs, RunActionCancelledLeavesTheFontAsItWas) {
  std::ofstream(fs::path(ZELK3H::TRANSPATH) / "actions" / "probe.atn", std::ios::binary) << "move 10 0\n";
  const struct {
    const char* font;
    uint32_t code;  // the glyph in hand
  } cases[] = {
      {"fixtures/mono-widths.ttf", 'A'},
      {"fixtures/mono-widths.ttf", 'B'},
      {"DejaVuSans.ttf", 'a'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " at " + char(c.code));
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(c.font).string(), 0));
    ZELK3::DOFOPEN(true);
    ZELK3::GGG = TTHMOD::GETCMAPEX(c.code) + 1;
    ASSERT_GT(ZELK3::GGG, 1);
    ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
    ZELK3::FONTEDITED = false;
    DIABASE::ACTIONDATA.LASTACTION = "probe";
    const std::string before = fontAndGlyphs();
    const uint16_t common = TTHMOD::MONOSPACE;
    editortest::whenModal([](QDialog* d) {
      child<QRadioButton>(d, "d_Rall")->click();
      child<QPushButton>(d, "IDCancel")->click();
    });
    ZELKMAIN::RUN_ACTION();
    EXPECT_TRUE(fontAndGlyphs() == before) << "the font's data changed";
    EXPECT_EQ(TTHMOD::MONOSPACE, common);
    EXPECT_FALSE(ZELK3::FONTHASCHANGES());
    EXPECT_EQ(DIABASE::ACTIONDATA.MODE, 0);  // the mode it opened with
    editortest::whenModal(onCurrentGlyph);
    ZELKMAIN::RUN_ACTION();
    EXPECT_TRUE(ZELK3::FONTHASCHANGES());
    if (ZELK3H::METRICS.FIXEDPITCH != 0) {
      EXPECT_EQ(ZELK3H::METRICS.MONOWIDTH, TTHMOD::MONOSPACE);
    }
  }
}

}  // namespace
