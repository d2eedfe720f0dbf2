// A dialog confirmed with OK marks the open font changed only when something of the font really
// changed: the dialogs that find a glyph or set up the session (grid, preview text, preferences,
// About) never mark it, and the dialogs that edit the font mark it after a change but not when
// they are confirmed as they were shown, so "Save before closing?" is asked only after an edit.
#include "test_session_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <functional>

#include "app/tthdia.h"
#include "app/zelkmain_fontcmds.h"
#include "editor/dialog_script.h"
#include "fontio/tthmod_loadfont.h"
#include "model/cmapex.h"
#include "model/windows2.h"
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
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::READSCRIPTS();
    ZELK3H::READPAGES();
    ZELK3H::SETPSNAMES();
    ZELK3H::TRANSPATH = dir.path().string();
    fs::create_directories(dir / "opentype");
  }
  void TearDown() override {
    ZELK3H::METRICS.FEATUREFILES = 0;
    ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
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
    const std::string before = ZELK3::FONTSTATE();
    editortest::whenModal([&c](QDialog* d) {
      if (c.change) c.change(d);
      confirm(d);
    });
    c.run();
    EXPECT_EQ(ZELK3::FONTEDITED, c.marks) << c.name;
    // the mark says what happened to the font's data
    EXPECT_EQ(ZELK3::FONTSTATE() != before, c.marks) << c.name;
    EXPECT_EQ(ZELK3::FONTHASCHANGES(), c.marks) << c.name;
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
