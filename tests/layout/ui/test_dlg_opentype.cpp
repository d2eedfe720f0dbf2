// The OpenType features dialog: rows of selected files first and checked, the other files after
// them unchecked; the radio buttons from the font's layout state; OK stores the checked files in
// list order and the insertion flag and option bit; Select none; Details without a row; before
// insertion replaces the font's own layout tables, a question naming them, whose No stores nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "app/tthdia.h"
#include "fontio/layout_seam.h"
#include "fontio/tthmod_loadfont.h"
#include "layout/otmod_driver.h"
#include "layout/ui/dlg_opentype.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

class OpenTypeDialog : public ::testing::Test {
 protected:
  zelktest::TempDir dir;
  std::map<std::string, std::function<void()>> handlers;

  void SetUp() override {
    zelktest::installQuietSeams();
    DLG_OPENTYPE::REGISTEROPENTYPECOMMANDS(handlers);
    ZELK3H::TRANSPATH = dir.path().string();
    fs::create_directories(dir / "opentype");
    for (const char* n : {"kern", "liga", "smcp"})
      std::ofstream(dir / "opentype" / (std::string(n) + ".feax"))
          << "# The " << n << " file\nlanguagesystem DFLT dflt;\nfeature " << n << " {\n} " << n << ";\n";
    ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
    ZELK3H::OTRECORD.COUNT = 2;
    ZELK3H::OTRECORD.setName(1, "smcp");
    ZELK3H::OTRECORD.setName(2, "gone");
    ZELK3H::METRICS.FEATUREFILES = 0;
    ZELK3H::METRICS.LAYOUTSTATE = 0;
  }
  void TearDown() override {
    ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
    ZELK3H::METRICS.FEATUREFILES = 0;
    ZELK3H::METRICS.LAYOUTSTATE = 0;
  }
};

TEST_F(OpenTypeDialog, RowsStateAndOk) {
  ASSERT_EQ(handlers.count("hmOpenType_2006Click"), 1u);
  DLG_OPENTYPE::TForm_opentype form;
  QTreeWidget* list = form.D_features;
  ASSERT_EQ(list->topLevelItemCount(), 4);
  EXPECT_EQ(list->topLevelItem(0)->text(1), "smcp");
  EXPECT_EQ(list->topLevelItem(0)->text(2), "smcp");
  EXPECT_EQ(list->topLevelItem(0)->text(3), "The smcp file");
  EXPECT_EQ(list->topLevelItem(1)->text(1), "gone");
  EXPECT_EQ(list->topLevelItem(1)->text(3), "*** gone.feax not found ***");
  EXPECT_TRUE(form.LISTGETCHECKED(0));
  EXPECT_TRUE(form.LISTGETCHECKED(1));
  EXPECT_EQ(list->topLevelItem(2)->text(1), "kern");  // the other files in name order
  EXPECT_EQ(list->topLevelItem(3)->text(1), "liga");
  EXPECT_FALSE(form.LISTGETCHECKED(2));
  EXPECT_FALSE(form.LISTGETCHECKED(3));
  // A font without layout tables of its own: retaining them is not offered.
  EXPECT_FALSE(form.D_otretain->isEnabled());
  EXPECT_TRUE(form.D_otselected->isChecked());
  // A click on a box checks the row.
  list->topLevelItem(3)->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(form.LISTGETCHECKED(3));
  form.LISTSETCHECKED(1, false);
  form.IDOkClick();
  EXPECT_EQ(ZELK3H::OTRECORD.COUNT, 2);
  EXPECT_EQ(ZELK3H::OTRECORD.name(1), "smcp");
  EXPECT_EQ(ZELK3H::OTRECORD.name(2), list->topLevelItem(3)->text(1).toStdString());
  EXPECT_EQ(ZELK3H::METRICS.FEATUREFILES, 1);
}

TEST_F(OpenTypeDialog, OptionBitFollowsTheSelection) {
  // Files checked for the first time with insertion set the bit.
  ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
  ZELK3H::METRICS.LAYOUTSTATE = 2;
  {
    DLG_OPENTYPE::TForm_opentype form;
    EXPECT_TRUE(form.D_otretain->isEnabled());
    EXPECT_TRUE(form.D_otretain->isChecked());
    form.D_otselected->setChecked(true);
    form.LISTSETCHECKED(0, true);
    form.IDOkClick();
  }
  EXPECT_EQ(ZELK3H::METRICS.LAYOUTSTATE, 3);
  EXPECT_EQ(ZELK3H::OTRECORD.COUNT, 1);
  // None checked with insertion: bit 0 cleared, bit 1 stays.
  {
    DLG_OPENTYPE::TForm_opentype form;
    EXPECT_TRUE(form.D_otselected->isChecked());
    form.D_snoneClick();
    for (int r = 0; r < form.D_features->topLevelItemCount(); ++r) EXPECT_FALSE(form.LISTGETCHECKED(r));
    form.IDOkClick();
  }
  EXPECT_EQ(ZELK3H::METRICS.LAYOUTSTATE, 2);
  EXPECT_EQ(ZELK3H::OTRECORD.COUNT, 0);
}

// Files checked for insertion while OpenType is off in Font options are not compiled by a save:
// OK says so. With OpenType on, when retaining, or with no file checked, it says nothing.
TEST_F(OpenTypeDialog, OkSaysWhenOpenTypeIsOffInFontOptions) {
  const struct {
    bool selectedBefore;  // the smcp file was selected before the dialog opened
    uint8_t layout;       // the OpenType option byte when the dialog opens
    bool retain;
    bool none;            // "Select none" before OK
    bool told;
    uint8_t layoutAfter;
  } cases[] = {
      {true, 0, false, false, true, 0},    // OpenType switched off after files were selected
      {true, 2, false, false, true, 2},    // the same for a font with layout tables
      {true, 1, false, false, false, 1},
      {true, 3, true, false, false, 3},    // retained: nothing is compiled anyway
      {true, 2, false, true, false, 2},    // nothing checked
      {false, 0, false, false, false, 1},  // first selection switches OpenType on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selectedBefore << " " << int(c.layout) << " " << c.retain << " " << c.none);
    SetUp();
    if (!c.selectedBefore) ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
    ZELK3H::METRICS.LAYOUTSTATE = c.layout;
    ZELK3H::METRICS.FEATUREFILES = c.retain ? 0 : 1;
    zelktest::clearMessages();
    {
      DLG_OPENTYPE::TForm_opentype form;
      ASSERT_EQ(form.D_otretain->isChecked(), c.retain);
      if (c.none) form.D_snoneClick();
      if (!c.selectedBefore) form.LISTSETCHECKED(0, true);
      form.IDOkClick();
      EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(ZELK3H::METRICS.LAYOUTSTATE, c.layoutAfter);
    const auto& shown = zelktest::quietMessages();
    if (c.told) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, DLG_OPENTYPE::OPENTYPEOFFMESSAGE);
      EXPECT_EQ(shown[0].caption, "Attention");
      EXPECT_EQ(shown[0].flags, uint32_t(WINDOWS2::MB_INFORMATION));
    } else {
      EXPECT_TRUE(shown.empty()) << shown[0].text;
    }
    TearDown();
  }
}

TEST_F(OpenTypeDialog, InsertingAsksBeforeTheFontsOwnLayoutGoes) {
  zelktest::initFontProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("LiberationSans-Regular.ttf").string(), 0));
  ZELK3H::TRANSPATH = dir.path().string();  // the font's folders are those of the fixture
  auto& lc = OTMOD::LAYOUTCOMPILER();
  const OTMOD::TLAYOUTCOMPILER before = lc;
  OTMOD::INSTALLLAYOUTCOMPILER();
  ASSERT_TRUE(lc.installed());
  const ZELK3H::TMETRICS opened = ZELK3H::METRICS;
  ASSERT_EQ(opened.LAYOUTSTATE, 3);
  ASSERT_EQ(opened.FEATUREFILES, 0);
  zelktest::ScriptedMessageBox box;
  // which rows are checked and which radio button is chosen, then OK with the answer
  const auto ok = [](bool insert, uint32_t answer, zelktest::ScriptedMessageBox& b) {
    DLG_OPENTYPE::TForm_opentype form;
    if (insert) {
      form.D_otselected->setChecked(true);
      form.LISTSETCHECKED(0, true);  // "kern"
      b.answer(answer);
    }
    form.IDOkClick();
    return form.result() == QDialog::Accepted;
  };
  // Retaining asks nothing.
  EXPECT_TRUE(ok(false, WINDOWS2::IDYES, box));
  EXPECT_TRUE(box.calls().empty());
  // No: the question names the tables and their features; the dialog stays and nothing is stored.
  EXPECT_FALSE(ok(true, WINDOWS2::IDNO, box));
  ASSERT_EQ(box.calls().size(), 1u);
  const auto& asked = box.calls()[0];
  EXPECT_EQ(asked.caption, "Attention");
  EXPECT_EQ(asked.flags, WINDOWS2::MB_YESNO_QUESTION);
  EXPECT_NE(asked.text.find("NOTE: These tables will be lost: GSUB: ccmp, dlig, subs, sups; GPOS: kern, mark, mkmk; "
                            "GDEF\r\n"),
            std::string::npos)
      << asked.text;
  EXPECT_EQ(ZELK3H::OTRECORD.COUNT, 0);
  EXPECT_EQ(ZELK3H::METRICS.FEATUREFILES, 0);
  EXPECT_EQ(ZELK3H::METRICS.LAYOUTSTATE, 3);
  // Yes: the selection is stored as before.
  EXPECT_TRUE(ok(true, WINDOWS2::IDYES, box));
  EXPECT_EQ(box.calls().size(), 2u);
  EXPECT_EQ(ZELK3H::OTRECORD.COUNT, 1);
  EXPECT_EQ(ZELK3H::OTRECORD.name(1), "kern");
  EXPECT_EQ(ZELK3H::METRICS.FEATUREFILES, 1);
  // Once the feature files replace the layout there is nothing left to lose: no question again.
  EXPECT_TRUE(ok(true, WINDOWS2::IDNO, box));
  EXPECT_EQ(box.calls().size(), 2u);
  lc = before;
}

TEST_F(OpenTypeDialog, DetailsNeedARow) {
  zelktest::clearMessages();
  DLG_OPENTYPE::TForm_opentype form;
  form.D_sdetailsClick();
  ASSERT_FALSE(zelktest::quietMessages().empty());
  EXPECT_EQ(zelktest::quietMessages().back().text, "No feature selected.");
  std::string details;
  ASSERT_TRUE(DLG_OPENTYPE::READDETAILS("kern", details));
  EXPECT_EQ(details.substr(0, 17), "# The kern file\r\n");
  EXPECT_FALSE(DLG_OPENTYPE::READDETAILS("gone", details));
}

// The boxes of checked rows are drawn with their tick: a checked row's box differs from an
// unchecked row's, and the box column carries no text of its own.
TEST_F(OpenTypeDialog, CheckedBoxesShowTheirTick) {
  DLG_OPENTYPE::TForm_opentype form;
  form.resize(480, 400);
  form.show();
  QTreeWidget* list = form.D_features;
  ASSERT_TRUE(form.LISTGETCHECKED(0));
  ASSERT_FALSE(form.LISTGETCHECKED(2));
  const QImage shot = list->viewport()->grab().toImage();
  const auto boxPixels = [&](int row) {
    const QRect r = list->visualItemRect(list->topLevelItem(row)).intersected(QRect(0, 0, list->columnWidth(0), shot.height()));
    std::vector<QRgb> out;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) out.push_back(shot.pixel(x, y));
    return out;
  };
  // rows 0 and 2 share the same background (alternating colours)
  EXPECT_NE(boxPixels(0), boxPixels(2));
  for (int r = 0; r < list->topLevelItemCount(); ++r) EXPECT_TRUE(list->topLevelItem(r)->text(0).isEmpty()) << r;
  // the foreground of the box column is an ordinary, visible one
  EXPECT_NE(list->topLevelItem(0)->foreground(0).color().alpha(), 0);
}

}  // namespace
