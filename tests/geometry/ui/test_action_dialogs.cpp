// The action dialogs: Run Action, Edit Actions, New Action and Action shortcuts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "geometry/ui/dlg_action.h"
#include "geometry/ui/dlg_akeys.h"
#include "geometry/ui/dlg_newaction.h"
#include "geometry/ui/dlg_run.h"
#include "model/diabase_parse.h"
#include "model/groups.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

// The dialogs work on globals: ACTIONDATA, the groups and the folder under TRANSPATH. The forms
// read these while they are built, so a test writes its action files and fills ACTIONDATA first,
// then constructs the form. gtest builds a new fixture for each test, which gives each its own
// folder.
class ActionDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    zelktest::installQuietSeams();
    saved_ = ZELK3H::TRANSPATH;
    ZELK3H::TRANSPATH = dir.path().string();
    fs::create_directories(dir / "actions");
    DIABASE::ACTIONDATA = DIABASE::TACTIONDATA{};
    GROUPS::CLEARGROUPS();
  }
  // TRANSPATH goes back before the fixture, and dir with it, is destroyed, so the global does not
  // keep naming a temporary folder.
  void TearDown() override {
    ZELK3H::TRANSPATH = saved_;
    DIABASE::ACTIONDATA = DIABASE::TACTIONDATA{};
  }
  // Binary mode keeps the line ends as given, so a test can write CRLF or leave out the last
  // newline. The stream is a temporary that closes at the end of the statement, so the file is
  // complete before a dialog reads it.
  void action(const std::string& name, const std::string& text) {
    std::ofstream(dir / "actions" / (name + ".atn"), std::ios::binary) << text;
  }
  // A file that cannot be opened gives the same empty string as an empty file; fs::exists tells
  // the two apart.
  std::string read(const std::string& name) {
    std::ifstream in(dir / "actions" / (name + ".atn"), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  zelktest::TempDir dir;

 private:
  std::string saved_;
};

// MODE follows the radio buttons: 0 current glyph, 1 all, 2 range, 3 group. SetUp cleared the
// groups, so the 3 stored here cannot be honoured and the constructor falls back to 0, while
// LASTACTION and FIRST still fill their fields.
TEST_F(ActionDialogs, RunChoosesTheActionAndTheGlyphs) {
  action("alpha", "");
  action("beta", "");
  auto& a = DIABASE::ACTIONDATA;
  a.LASTACTION = "beta";
  a.MODE = 3;  // a group, but the font has none
  a.HIGHEST = 99;
  a.FIRST = 1;
  a.LAST = 2;
  DLG_RUN::TForm_run form;
  EXPECT_EQ(a.MODE, 0);
  EXPECT_TRUE(form.d_Rcurrent->isChecked());
  EXPECT_FALSE(form.d_Rgroup->isEnabled());
  EXPECT_FALSE(form.D_from->isEnabled());
  EXPECT_EQ(form.d_Aactions->currentText(), "beta");
  EXPECT_EQ(form.D_from->text(), "1");
  // Cancel puts back the mode the dialog opened with
  form.d_Rall->setChecked(true);
  // The button writes MODE at once, not on OK, so Cancel has something to undo. What returns is 0,
  // the mode after the fallback, not the 3 set at the start.
  EXPECT_EQ(a.MODE, 1);
  form.IDCancelClick();
  EXPECT_EQ(a.MODE, 0);
  EXPECT_EQ(a.CONFIRMED, 0);
}

TEST_F(ActionDialogs, RunRefusesARangeOutsideTheFont) {
  action("alpha", "");
  auto& a = DIABASE::ACTIONDATA;
  a.HIGHEST = 99;
  // The scripted box has to exist before the click: it records the message and returns, where a
  // real box would wait for a user.
  zelktest::ScriptedMessageBox box;
  DLG_RUN::TForm_run form;
  form.d_Rrange->setChecked(true);
  EXPECT_TRUE(form.D_from->isEnabled());
  form.D_from->setText("10");
  // Both numbers lie within the 99 of HIGHEST; it is their order, 10 to 5, that is refused. With
  // 20 in the second field the same form accepts 10 to 20, so a refusal leaves it usable.
  form.D_to->setText("5");
  form.IDOkClick();
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Number out of range");
  EXPECT_EQ(a.CONFIRMED, 0);
  form.D_to->setText("20");
  form.IDOkClick();
  EXPECT_EQ(a.CONFIRMED, 1);
  EXPECT_EQ(a.FIRST, 10);
  EXPECT_EQ(a.LAST, 20);
  EXPECT_EQ(a.MODE, 2);
  EXPECT_EQ(a.LASTACTION, "alpha");
}

TEST_F(ActionDialogs, RunOffersTheFontsGroups) {
  action("alpha", "");
  GROUPS::GROUP_ADD("caps");
  GROUPS::GROUP_ADD("figures");
  ASSERT_EQ(GROUPS::NUMGROUPS, 2);
  auto& a = DIABASE::ACTIONDATA;
  a.MODE = 3;
  // Groups count from 1 and combo rows from 0: GROUP 2 is "figures", the second row, and OK has to
  // turn the row back into 2.
  a.GROUP = 2;
  DLG_RUN::TForm_run form;
  EXPECT_TRUE(form.d_Rgroup->isChecked());
  EXPECT_TRUE(form.d_Rgroups->isEnabled());
  EXPECT_EQ(form.d_Rgroups->count(), 2);
  EXPECT_EQ(form.d_Rgroups->currentText(), "figures");
  form.IDOkClick();
  EXPECT_EQ(a.GROUP, 2);
  EXPECT_EQ(a.MODE, 3);
  // TearDown does not clear the groups, so the test drops its own.
  GROUPS::CLEARGROUPS();
}

TEST_F(ActionDialogs, TheEditorSavesTheActionItLeaves) {
  action("a1", "move 1 0\r\nmove 2 0");
  action("a2", "rotate 90\n");
  // EDITNAME chooses the action the editor opens with. The file has CRLF and no final newline; the
  // text shown has plain newlines and ends with one.
  DIABASE::ACTIONDATA.EDITNAME = "a1";
  DLG_ACTION::TForm_action form;
  EXPECT_EQ(form.d_Ascript->toPlainText(), "move 1 0\nmove 2 0\n");
  form.d_Ascript->setPlainText("move 5 5\n");
  // Changing the row is what saves: a1 must be written from the text box before the text of a2
  // replaces it.
  form.d_Aactions->setCurrentIndex(form.d_Aactions->findText("a2"));
  EXPECT_EQ(read("a1"), "move 5 5\n");
  EXPECT_EQ(form.d_Ascript->toPlainText(), "rotate 90\n");
  // deleting does not save the text shown
  form.d_Ascript->setPlainText("changed");
  // With no answer scripted the box lets the question through as Yes, so the deletion goes ahead.
  zelktest::ScriptedMessageBox box;
  form.d_AdeleteClick();
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Permanently delete this Action?");
  EXPECT_FALSE(fs::exists(dir / "actions" / "a2.atn"));
  // with fewer than two actions nothing is selected and the text is empty
  EXPECT_EQ(form.d_Aactions->currentIndex(), -1);
  EXPECT_TRUE(form.d_Ascript->toPlainText().isEmpty());
  // OK with nothing selected must write nothing; otherwise the empty text would replace what a1
  // received when it was left.
  form.IDOkClick();
  EXPECT_EQ(read("a1"), "move 5 5\n");
}

// Run, Delete and the text act on the action chosen: while none is (no action saved, or none
// chosen in the editor) they are not offered, and Run confirms nothing.
TEST_F(ActionDialogs, WhatActsOnAnActionWaitsForOne) {
  auto& a = DIABASE::ACTIONDATA;
  {
    SCOPED_TRACE("Run Action, no action saved");
    DLG_RUN::TForm_run form;
    EXPECT_EQ(form.d_Aactions->count(), 0);
    EXPECT_FALSE(form.IDOk->isEnabled());
    EXPECT_TRUE(form.d_edit->isEnabled());  // the way to write one
    // Calling the handler directly gets past the disabled button, so this checks the handler's own
    // guard.
    form.IDOkClick();
    EXPECT_EQ(a.CONFIRMED, 0);
    EXPECT_EQ(a.LASTACTION, "");
  }
  action("only", "move 1 0\n");
  {
    SCOPED_TRACE("Run Action, one action saved");
    DLG_RUN::TForm_run form;
    EXPECT_TRUE(form.IDOk->isEnabled());
    // the list emptied (as when Edit comes back from deleting every action)
    form.d_Aactions->clear();
    EXPECT_FALSE(form.IDOk->isEnabled());
    // The refilled list gets its row chosen explicitly; a chosen row is what brings the OK button
    // back.
    DLG_RUN::LOADACTIONS(form.d_Aactions);
    form.d_Aactions->setCurrentIndex(0);
    EXPECT_TRUE(form.IDOk->isEnabled());
    form.IDOkClick();
    EXPECT_EQ(a.CONFIRMED, 1);
    EXPECT_EQ(a.LASTACTION, "only");
  }
  {
    SCOPED_TRACE("Edit Actions");
    a.EDITNAME.clear();
    DLG_ACTION::TForm_action form;  // with fewer than two actions none is chosen
    EXPECT_EQ(form.d_Aactions->currentIndex(), -1);
    EXPECT_FALSE(form.d_Adelete->isEnabled());
    EXPECT_FALSE(form.d_Ascript->isEnabled());
    EXPECT_TRUE(form.d_Anew->isEnabled());
    form.d_Aactions->setCurrentIndex(0);
    EXPECT_TRUE(form.d_Adelete->isEnabled());
    EXPECT_TRUE(form.d_Ascript->isEnabled());
    EXPECT_EQ(form.d_Ascript->toPlainText(), "move 1 0\n");
    zelktest::ScriptedMessageBox box;
    form.d_AdeleteClick();
    EXPECT_FALSE(fs::exists(dir / "actions" / "only.atn"));
    EXPECT_FALSE(form.d_Adelete->isEnabled());
    EXPECT_FALSE(form.d_Ascript->isEnabled());
  }
}

TEST_F(ActionDialogs, NewActionRefusesEmptyNamesAndAsksBeforeOverwriting) {
  action("old", "move 1 1\n");
  zelktest::ScriptedMessageBox box;
  DLG_NEWACTION::TForm_newaction form;
  // Blanks alone count as an empty name.
  form.d_Aname->setText("   ");
  form.IDOkClick();
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Invalid name");
  EXPECT_EQ(DLG_NEWACTION::FFLAG, 0);
  form.d_Aname->setText("old");
  // The No serves one question only: the next OK finds no scripted answer and is taken as Yes.
  box.answer(WINDOWS2::IDNO);
  form.IDOkClick();
  EXPECT_EQ(box.calls().back().caption, "Attention");
  EXPECT_EQ(read("old"), "move 1 1\n");
  EXPECT_EQ(DLG_NEWACTION::FFLAG, 0);
  form.IDOkClick();  // Yes: an empty action of that name
  EXPECT_EQ(read("old"), "");
  EXPECT_EQ(DLG_NEWACTION::FFLAG, 1);
  EXPECT_EQ(DIABASE::ACTIONDATA.EDITNAME, "old");
  DLG_NEWACTION::TForm_newaction other;
  other.d_Aname->setText("fresh");
  other.IDOkClick();
  EXPECT_TRUE(fs::exists(dir / "actions" / "fresh.atn"));
}

TEST_F(ActionDialogs, ShortcutsBindActionsToKeys) {
  action("one", "");
  action("two", "");
  // Keys count from 1, as the combo names do, but COMBOINDEX counts from 0, so COMBOINDEX(6) is
  // d_ak7.
  auto& keys = DIABASE::ACTIONDATA.KEYS;
  keys[1] = "two";
  keys[2] = "gone";  // an action deleted since it was bound
  DLG_AKEYS::TForm_akeys form;
  EXPECT_EQ(form.d_ak1->currentText(), "two");
  EXPECT_EQ(form.d_ak2->currentIndex(), -1);
  EXPECT_EQ(form.d_ak3->currentText(), "NOT ASSIGNED");
  EXPECT_EQ(form.COMBOINDEX(6), form.d_ak7);
  form.d_ak3->setCurrentIndex(form.d_ak3->findText("one"));
  // Row 0 is the "NOT ASSIGNED" entry, stored as an empty name. The combo of key 2 has no row
  // chosen at all, and OK stores an empty name there too, dropping the stale binding.
  form.d_ak1->setCurrentIndex(0);
  form.IDOkClick();
  EXPECT_EQ(keys[1], "");
  EXPECT_EQ(keys[2], "");
  EXPECT_EQ(keys[3], "one");
}

}  // namespace
