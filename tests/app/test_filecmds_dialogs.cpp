// The face chooser, the glyph data save dialog and the "Save (.gfs)" command around it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>
#include <filesystem>

#include "app/diabase.h"
#include "app/zelk3_filecmds.h"
#include "editor/dialog_script.h"
#include "fontio/ui/dlg_save.h"
#include "fontio/ui/dlg_ttc.h"
#include "model/groups.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"
#include "test_filecmds_support.h"

namespace fs = std::filesystem;
using zelktest::ScriptedMessageBox;

namespace {

void listFaces(std::initializer_list<const char*> names) {
  ZELK3H::TTCDATA = ZELK3H::Tttcdata{};
  for (const char* n : names) ZELK3H::TTCDATA.NAMES[++ZELK3H::TTCDATA.COUNT] = n;
  ZELK3H::TTCDATA.CHOSEN = 99;
}

// Puts the state the save dialog reads to a plain font of glyph count n.
void plainFont(uint16_t n) {
  TTHMOD::NUMGLYPHS = n;
  ZELK3H::METRICS = ZELK3H::TMETRICS{};
  GROUPS::NUMGROUPS = 0;
  DIABASE::GFIRST = 0;
  DIABASE::GLAST = n - 1;
  DIABASE::GFSFULL = true;
  DIABASE::GFLAG = true;
  DIABASE::GSAVEOK = true;
}

class SaveDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    count_ = DLG_SAVE::INSTANCECOUNT;
    name_ = DLG_SAVE::INSTANCENAME;
    plainFont(50);
  }
  void TearDown() override {
    DLG_SAVE::INSTANCECOUNT = count_;
    DLG_SAVE::INSTANCENAME = name_;
    TTHMOD::NUMGLYPHS = 0;
    ZELK3H::METRICS = ZELK3H::TMETRICS{};
    GROUPS::NUMGROUPS = 0;
  }

 private:
  std::function<int32_t()> count_;
  std::function<std::string(int32_t)> name_;
};

}  // namespace

TEST(FaceChooser, ListsTheFacesAndHandsBackTheChoice) {
  struct {
    int row;  // -1: nothing selected
    bool ok;
    uint16_t chosen;
  } cases[] = {{0, true, 1}, {2, true, 3}, {-1, true, 0}, {1, false, 0}};
  for (const auto& c : cases) {
    listFaces({"Face One", "Face Two", "Font #3"});
    DLG_TTC::TForm_ttc form;
    EXPECT_EQ(form.windowTitle(), "Select font");
    ASSERT_EQ(form.d_ttclist->count(), 3);
    EXPECT_EQ(form.d_ttclist->item(2)->text(), "Font #3");
    EXPECT_EQ(form.d_ttclist->currentRow(), 0);  // the first face is selected at the start
    if (c.row < 0) {
      form.d_ttclist->clearSelection();
    } else {
      form.d_ttclist->setCurrentRow(c.row);
    }
    (c.ok ? form.IDOk : form.IDCancel)->click();
    EXPECT_EQ(ZELK3H::TTCDATA.CHOSEN, c.chosen) << c.row << c.ok;
    EXPECT_EQ(form.result(), c.chosen ? QDialog::Accepted : QDialog::Rejected);
  }
}

TEST(FaceChooser, ClosingTheWindowCountsAsCancel) {
  listFaces({"Only"});
  DLG_TTC::TForm_ttc form;
  form.reject();
  EXPECT_EQ(ZELK3H::TTCDATA.CHOSEN, 0);
}

TEST_F(SaveDialog, WholeFontIsProposedAndOkReturnsTheWholeRange) {
  DLG_SAVE::TForm_Save form;
  EXPECT_EQ(form.windowTitle(), "Save glyph data (.gfs)");
  EXPECT_TRUE(form.d_all->isChecked());
  EXPECT_FALSE(form.D_from->isEnabled());
  EXPECT_FALSE(form.D_to->isEnabled());
  EXPECT_EQ(DIABASE::GFIRST, -1);  // anything but OK counts as Cancel
  EXPECT_FALSE(DIABASE::GSAVEOK);
  EXPECT_FALSE(form.d_recompile->isEnabled());  // not a colour font
  EXPECT_FALSE(form.d_group->isEnabled());      // no groups
  EXPECT_FALSE(form.d_rangeinstance->isEnabled());
  form.IDOk->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(DIABASE::GFIRST, 0);
  EXPECT_EQ(DIABASE::GLAST, 49);
  EXPECT_TRUE(DIABASE::GFLAG);
  EXPECT_TRUE(DIABASE::GSAVEOK);
}

TEST_F(SaveDialog, RangeIsCheckedAgainstTheFont) {
  struct {
    const char *from, *to;
    bool accepted;
    int32_t first, last;
  } cases[] = {{"3", "7", true, 3, 7}, {"7", "3", false, 0, 0}, {"0", "50", false, 0, 0}, {"x", "3", false, 0, 0},
               {"49", "49", true, 49, 49}};
  for (const auto& c : cases) {
    ScriptedMessageBox box;
    plainFont(50);
    DLG_SAVE::TForm_Save form;
    form.d_range->setChecked(true);
    EXPECT_TRUE(form.D_from->isEnabled());
    EXPECT_FALSE(DIABASE::GFSFULL);
    form.D_from->setText(QString::fromLatin1(c.from));
    form.D_to->setText(QString::fromLatin1(c.to));
    form.IDOk->click();
    EXPECT_EQ(DIABASE::GSAVEOK, c.accepted) << c.from << "-" << c.to;
    if (c.accepted) {
      EXPECT_EQ(DIABASE::GFIRST, c.first);
      EXPECT_EQ(DIABASE::GLAST, c.last);
      EXPECT_FALSE(DIABASE::GFLAG);
      EXPECT_TRUE(box.calls().empty());
    } else {
      EXPECT_NE(form.result(), QDialog::Accepted);
      ASSERT_EQ(box.calls().size(), 1u);
      EXPECT_EQ(box.calls()[0].text, "Number out of range");
    }
  }
}

TEST_F(SaveDialog, RecompileBoxFollowsTheColourKindAndTheChoice) {
  // an sbix font whose image positions moved: checked and locked for the whole font
  ZELK3H::METRICS.COLOURKIND = ZELK3H::COLOUR_SBIX;
  ZELK3H::METRICS.COLOURFLAGS = DLG_SAVE::CF_FONT | DLG_SAVE::CF_SBIXMOVED;
  DLG_SAVE::TForm_Save form;
  EXPECT_TRUE(form.d_recompile->isChecked());
  EXPECT_FALSE(form.d_recompile->isEnabled());
  // a range disables the box but keeps the mark; OK still asks for the recompile
  form.d_range->setChecked(true);
  EXPECT_FALSE(form.d_recompile->isEnabled());
  EXPECT_TRUE(form.d_recompile->isChecked());
  form.IDOk->click();
  EXPECT_EQ(ZELK3H::METRICS.COLOURFLAGS, DLG_SAVE::CF_FONT | DLG_SAVE::CF_SBIXMOVED | DLG_SAVE::CF_RECOMPILE);

  // an SVG font without moved images: the box is free for the whole font
  ZELK3H::METRICS.COLOURKIND = ZELK3H::COLOUR_SVG;
  ZELK3H::METRICS.COLOURFLAGS = DLG_SAVE::CF_FONT | 0x01;
  DIABASE::GFSFULL = true;
  DLG_SAVE::TForm_Save svg;
  EXPECT_TRUE(svg.d_recompile->isEnabled());
  EXPECT_FALSE(svg.d_recompile->isChecked());
  svg.IDOk->click();
  EXPECT_EQ(ZELK3H::METRICS.COLOURFLAGS, DLG_SAVE::CF_FONT);  // other bits are dropped
}

TEST_F(SaveDialog, GroupsAndInstancesAreOfferedWhenTheFontHasThem) {
  GROUPS::NUMGROUPS = 2;
  const char* names[] = {"", "caps", "figures"};
  for (int k = 1; k <= 2; ++k) {
    GROUPS::GROUPLIST[k] = GROUPS::TGROUP{};
    std::copy(names[k], names[k] + std::strlen(names[k]), GROUPS::GROUPLIST[k].name.begin());
  }
  DLG_SAVE::INSTANCECOUNT = [] { return int32_t(2); };
  DLG_SAVE::INSTANCENAME = [](int32_t k) { return k == 1 ? std::string("Light") : std::string("Bold"); };

  ZELK3H::METRICS.VARSTATE = 0;  // instances count only in a font whose variations are kept
  {
    DLG_SAVE::TForm_Save form;
    EXPECT_FALSE(form.d_rangeinstance->isEnabled());
  }
  ZELK3H::METRICS.VARSTATE = 3;
  {
    DLG_SAVE::TForm_Save form;
    ASSERT_TRUE(form.d_group->isEnabled());
    ASSERT_EQ(form.d_selgroup->count(), 2);
    EXPECT_EQ(form.d_selgroup->itemText(1), "figures");
    form.d_group->setChecked(true);
    EXPECT_TRUE(form.d_selgroup->isEnabled());
    form.d_selgroup->setCurrentIndex(1);
    form.IDOk->click();
    EXPECT_EQ(DIABASE::GFIRST, 2);
    EXPECT_EQ(DIABASE::GLAST, 0);
    EXPECT_FALSE(DIABASE::GFLAG);
  }
  {
    DLG_SAVE::TForm_Save form;
    ASSERT_TRUE(form.d_rangeinstance->isEnabled());
    EXPECT_FALSE(form.d_selinstance->isEnabled());
    EXPECT_EQ(form.d_selinstance->itemText(0), "Light");
    form.d_rangeinstance->setChecked(true);
    EXPECT_TRUE(form.d_selinstance->isEnabled());
    form.d_selinstance->setCurrentIndex(1);
    form.IDOk->click();
    EXPECT_EQ(DIABASE::GFIRST, 2);
    EXPECT_EQ(DIABASE::GLAST, 0);
    EXPECT_TRUE(DIABASE::GFLAG);
  }
}

TEST_F(SaveDialog, CancelRefusesTheSave) {
  DLG_SAVE::TForm_Save form;
  form.IDCancel->click();
  EXPECT_EQ(DIABASE::GFIRST, -1);
  EXPECT_FALSE(DIABASE::GSAVEOK);
}

// ---- the "Save (.gfs)" command -------------------------------------------------------------------

using filecmdtest::FileCommands;
using filecmdtest::ScriptedFiles;

TEST_F(FileCommands, GlyphDataSaveProposesTheListSelectionAndNamesTheFile) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("NotoSansLycian-Regular.ttf", files));
  ZELK3H::MAPVIEW = 3;
  DIABASE::RANGESEL = 1;
  ZELK3::CMAPSEL = 5;
  ZELK3::CMAPSELLAST = 9;
  int32_t proposedFirst = -5, proposedLast = -5;
  ZELK3::GFSSAVEDIALOG = [&] {
    proposedFirst = DIABASE::GFIRST;
    proposedLast = DIABASE::GLAST;
    DIABASE::GSAVEOK = true;
    DIABASE::GFLAG = false;  // a range
    return int32_t(1);
  };
  struct Call {
    std::string name;
    int32_t first, last;
    bool whole;
  };
  std::vector<Call> written;
  ZELK3::FILELINKS::SAVEGLYPHSEL = [&](const std::string& n, int32_t f, int32_t l, bool w) {
    written.push_back({n, f, l, w});
    return true;
  };
  const std::string outfile = ZELK3::OUTFILE;
  files.answer((tmp / "part").string());
  window->DISPATCH("hmSaveglyps_1004Click");
  EXPECT_EQ(proposedFirst, 4);
  EXPECT_EQ(proposedLast, 8);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].name, (tmp / "part.gfs").string());  // ".gfs" appended
  EXPECT_EQ(written[0].first, 4);
  EXPECT_EQ(written[0].last, 8);
  EXPECT_FALSE(written[0].whole);
  EXPECT_EQ(files.asked.back().fileName, "NotoSansLycian-Regular");
  EXPECT_EQ(files.asked.back().filter, "Glyph data (*.gfs)|*.gfs");
  EXPECT_EQ(ZELK3::OUTFILE, outfile);  // a part of the font does not become its file
  EXPECT_TRUE(box.calls().empty());

  // a failed write says so
  ZELK3::FILELINKS::SAVEGLYPHSEL = [](const std::string&, int32_t, int32_t, bool) { return false; };
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 0;
  files.answer((tmp / "bad.GFS").string());
  window->DISPATCH("SAVE_GLYPHSBUTTON");
  EXPECT_EQ(proposedFirst, 0);
  EXPECT_EQ(proposedLast, TTHMOD::NUMGLYPHS - 1);
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Could not save file");
  ZELK3H::MAPVIEW = 2;
}

// Choosing and writing glyph data never changes the open font: an unchanged font is still
// unchanged after any kind of glyph data file, chosen in the dialog and confirmed with OK (Close
// asks nothing), and a changed one still changed after a file that holds only part of it or one of
// its instances.
TEST_F(FileCommands, GlyphDataSaveLeavesTheFontsChangeMarkAsItWas) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  fs::create_directories(tmp / "fixtures");
  ASSERT_TRUE(openCopy("fixtures/var-layout.ttf", files));
  struct Case {
    const char* option;
    const char* to;  // the range's last glyph typed, or nullptr: as proposed (the whole font)
    bool editedBefore, changedAfter;
  };
  const Case cases[] = {
      {"d_range", "5", false, false},
      {"d_rangeinstance", nullptr, false, false},
      {"d_all", nullptr, false, false},
      {"d_range", "5", true, true},
      {"d_range", nullptr, true, true},  // every glyph, but not the font's names, metrics or tables
      {"d_rangeinstance", nullptr, true, true},
      {"d_all", nullptr, true, false},
  };
  std::vector<std::pair<int32_t, int32_t>> written;
  ZELK3::FILELINKS::SAVEGLYPHSEL = [&](const std::string&, int32_t f, int32_t l, bool) {
    written.emplace_back(f, l);
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " to " + (c.to ? c.to : "the end") +
                 (c.editedBefore ? " of a changed font" : " of an unchanged font"));
    ZELK3::FONTEDITED = c.editedBefore;
    editortest::whenModal([&](QDialog* d) {
      auto* option = editortest::child<QRadioButton>(d, c.option);
      EXPECT_TRUE(option->isEnabled());
      option->click();
      if (c.to) editortest::typeInto(d, "D_to", c.to);
      editortest::child<QPushButton>(d, "IDOk")->click();
    });
    files.answer((tmp / "part.gfs").string());
    written.clear();
    window->DISPATCH("hmSaveglyps_1004Click");
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(ZELK3::FONTHASCHANGES(), c.changedAfter);
  }
  EXPECT_TRUE(box.calls().empty());
}
