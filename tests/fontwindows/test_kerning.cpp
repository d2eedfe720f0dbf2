// The kerning window, its pair and standard-pair dialogs, pair files, and the Glyph Groups dialog.
// the fixture brings the outline model in before any Qt header
#include "fontwindows/mapwindow_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/diabase.h"
#include "app/zelk3_command.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_status.h"
#include "fontio/groups_files.h"
#include "fontwindows/dlg_group.h"
#include "fontwindows/dlg_kern.h"
#include "fontwindows/thkern.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/windows2.h"
#include "fontio/tthmod_loadfont.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_stdtables.h"

using namespace maptest;

namespace {

// ---- typed glyph references ------------------------------------------------------------------

TEST_F(MapWindowTest, TypedGlyphReferences) {
  using DLG_KERN::GETKERN;
  using DLG_KERN::GLYPHREF;
  struct Case {
    const char* text;
    uint32_t reference;
  } cases[] = {
      {"ornament.alt", GLYPHREF | 4},  // the font's own glyph name
      {"A", 0x41},                     // a standard name the font does not use: its code point
      {" glyph3 ", GLYPHREF | 3},      {"glyph12", 0},  // beyond the glyph count
      {"004F", 0x4F},                  {"0000", 0},     {"00000", 0},  {"1D400", 0x1D400},
      {"2D400", 0},                    {"uni1F600", 0x1F600},        {"1F600", 0x1F600},
      {"12", 0},                       {"", 0},         {"%", '%'},    {"eacute", 0xE9},
  };
  for (const Case& c : cases) EXPECT_EQ(GETKERN(c.text), c.reference) << c.text;
  EXPECT_EQ(DLG_KERN::KERNTEXT(GLYPHREF | 5), "glyph5");
  EXPECT_EQ(DLG_KERN::KERNTEXT('T'), "T");
  EXPECT_EQ(DLG_KERN::KERNTEXT(0), "");
}

TEST_F(MapWindowTest, PairDialogWithAFixedLeftGlyphReturnsBothReferences) {
  DIABASE::KLEFT = 'A';
  DIABASE::KRIGHT = DLG_KERN::GLYPHREF | 4;
  DIABASE::KRESULT = 1;
  DLG_KERN::TForm_kern form;
  EXPECT_FALSE(form.d_left->isEnabled());
  EXPECT_EQ(form.d_right->text(), "glyph4");
  EXPECT_EQ(DIABASE::KRESULT, 0);
  form.IDOkClick();
  EXPECT_EQ(DIABASE::KRESULT, 1);
  EXPECT_EQ(DIABASE::KLEFT, uint32_t('A'));
  EXPECT_EQ(DIABASE::KRIGHT, DLG_KERN::GLYPHREF | 4);
  DLG_KERN_STD::TForm_kern_std std;
  std.D_current->setChecked(true);
  std.IDOkClick();
  EXPECT_EQ(DIABASE::KRESULT, 3);
}

// ---- the kerning window ------------------------------------------------------------------------

class KerningWindowTest : public MapWindowTest {
 protected:
  void SetUp() override {
    MapWindowTest::SetUp();
    TTHMOD::KERNCLEAR();
    // glyph indexes: 1 A, 2 B, 3 e acute
    for (auto [l, r, v] : {std::tuple{1, 2, -40}, std::tuple{1, 3, -10}, std::tuple{2, 1, 25}, std::tuple{3, 1, 5}}) {
      KERNST::TKERN p{uint16_t(l), uint16_t(r), int16_t(v)};
      TTHMOD::KERNINSERT(p);
    }
    ZELK3::KERNALL = true;
    ZELK3::KERNSELECT = 0;
    ZELK3::KERND = {};
    ZELK3::GGG = 2;  // glyph index 1 (A)
    kern = std::make_unique<KERNWINDOW::Thkern>(nullptr);
    KERNWINDOW::HKERN = kern.get();
    kern->show();
    ZELK3::KERNON = true;
  }
  void TearDown() override {
    ZELK3::KERNON = false;
    KERNWINDOW::HKERN = nullptr;
    kern.reset();
    TTHMOD::KERNCLEAR();
    MapWindowTest::TearDown();
  }
  int32_t rowY(int32_t row) const { return (row - 1) * (ZELK3::CMYADJ + 51) - kern->hcScrollBar->value() + 10; }
  std::unique_ptr<KERNWINDOW::Thkern> kern;
};

TEST_F(KerningWindowTest, ListsAllPairsOrTheCurrentGlyphs) {
  kern->INITKERN();
  EXPECT_EQ(ZELK3::KERNFIRST, 1);
  EXPECT_EQ(ZELK3::KERNLAST, 4);
  kern->hcheckK->setChecked(true);  // current glyph only
  EXPECT_FALSE(ZELK3::KERNALL);
  EXPECT_EQ(ZELK3::KERNFIRST, 1);
  EXPECT_EQ(ZELK3::KERNLAST, 2);
  ZELK3::GGG = 5;  // a glyph without pairs
  kern->INITKERN();
  EXPECT_EQ(ZELK3::KERNFIRST, 0);
  QImage shot = kern->hclistK->grab().toImage();
  EXPECT_FALSE(shot.isNull());
}

TEST_F(KerningWindowTest, ClickingARowSelectsThePairAndValuesAreLimited) {
  kern->INITKERN();
  kern->ListMouseDown(rowY(2));
  EXPECT_EQ(ZELK3::KERNSELECT, 2);
  EXPECT_EQ(ZELK3::GGKERN, 3);
  EXPECT_EQ(ZELK3::KERNPOS, -10);
  EXPECT_EQ(kern->heditk->text(), "-10");
  kern->heditk->setText("40000");
  EXPECT_EQ(TTHMOD::KERNPAIR(1, 3), 32767);
  kern->heditk->setText("-40000");
  EXPECT_EQ(TTHMOD::KERNPAIR(1, 3), -32767);
  kern->heditk->setText("abc");
  EXPECT_EQ(TTHMOD::KERNPAIR(1, 3), -32767);
  kern->d_plusClick();
  kern->d_plusClick();
  EXPECT_EQ(TTHMOD::KERNPAIR(1, 3), -32765);
  // clicking below the last row selects the last row
  kern->ListMouseDown(rowY(9));
  EXPECT_EQ(ZELK3::KERNSELECT, 4);
  EXPECT_EQ(ZELK3::GGG, 4);  // the pair's left glyph (index 3) is being edited
  EXPECT_EQ(ZELK3::GGKERN, 1);
}

TEST_F(KerningWindowTest, EscapeKeepsPairsAndDeleteRemovesTheSelectedOne) {
  kern->INITKERN();
  kern->ListMouseDown(rowY(1));
  QTest::keyClick(kern.get(), Qt::Key_Escape);
  EXPECT_EQ(KERNST::NUMKERNS, 4);
  kern->hb2KClick();
  EXPECT_EQ(KERNST::NUMKERNS, 3);
  EXPECT_EQ(ZELK3::KERNSELECT, 1);  // deleting row 1 keeps row 1 selected
  EXPECT_FALSE(TTHMOD::GETKERNINDEX(1, 2));
  TTHMOD::KERNCLEAR();
  KERNST::TKERN p{1, 2, 7};
  TTHMOD::KERNINSERT(p);
  kern->INITKERN();
  kern->ListMouseDown(rowY(1));
  kern->hb2KClick();
  EXPECT_EQ(KERNST::NUMKERNS, 0);
  EXPECT_EQ(ZELK3::KERNSELECT, 0);
}

// After a deletion the status line names the pair now selected, or says that none is left:
// never the deleted pair's partner.
TEST_F(KerningWindowTest, TheStatusLineFollowsADeletion) {
  kern->INITKERN();
  kern->hcheckK->setChecked(true);  // A's pairs: A B -40, A eacute -10
  kern->ListMouseDown(rowY(2));
  EXPECT_EQ(ZELK3::STATUSTEXT[2], "Kern with glyph #3 = -10");
  kern->hb2KClick();
  EXPECT_EQ(ZELK3::KERNSELECT, 1);
  EXPECT_EQ(ZELK3::STATUSTEXT[2], "Kern with glyph #2 = -40");
  kern->hb2KClick();
  EXPECT_EQ(ZELK3::KERNSELECT, 0);
  EXPECT_EQ(ZELK3::STATUSTEXT[2], "No kerning pairs");
  // every pair listed: the last two deleted one after the other
  kern->hcheckK->setChecked(false);
  kern->ListMouseDown(rowY(1));
  EXPECT_EQ(ZELK3::STATUSTEXT[2], "Kern with glyph #1 = 25");
  kern->hb2KClick();
  EXPECT_EQ(ZELK3::STATUSTEXT[2], "Kern with glyph #1 = 5");
  kern->hb2KClick();
  EXPECT_EQ(KERNST::NUMKERNS, 0);
  EXPECT_EQ(ZELK3::STATUSTEXT[2], "No kerning pairs");
}

TEST_F(KerningWindowTest, AddingAnExistingPairSelectsItAndKeepsItsValue) {
  kern->INITKERN();
  whenModal([](QWidget* w) {
    auto* form = dynamic_cast<DLG_KERN::TForm_kern*>(w);
    ASSERT_NE(form, nullptr);
    form->d_left->setText("A");
    form->d_right->setText("B");
    form->IDOkClick();
  });
  kern->hb1KClick();
  EXPECT_EQ(KERNST::NUMKERNS, 4);
  EXPECT_EQ(ZELK3::KERNPOS, -40);
  EXPECT_EQ(ZELK3::KERNFIRST + ZELK3::KERNSELECT - 1, TTHMOD::GETKERNINDEX(1, 2));
  zelktest::ScriptedMessageBox box;
  whenModal([](QWidget* w) {
    auto* form = dynamic_cast<DLG_KERN::TForm_kern*>(w);
    ASSERT_NE(form, nullptr);
    form->d_left->setText("A");
    form->d_right->setText("0416");  // no glyph mapped
    form->IDOkClick();
  });
  kern->hb1KClick();
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "There is no glyph mapped to unicode 0416");
  EXPECT_EQ(KERNST::NUMKERNS, 4);
}

TEST_F(KerningWindowTest, PairFilesAddWhatTheFontHasAndSayWhatWasLeftOut) {
  zelktest::TempDir dir;
  const std::string good = (dir / "good.feax").string(), missing = (dir / "missing.feax").string();
  std::ofstream(good) << "feature kern {\npos A B -70;\npos A Zeta 20;\npos B A 30;\n}\n";
  auto before = ZELK3::OPENDIALOG;
  ZELK3::OPENDIALOG = [&](ZELK3::TFILEDIALOG& d) {
    EXPECT_TRUE(d.multiple);
    d.files = {good, missing, good};
    return good;
  };
  zelktest::ScriptedMessageBox box;
  EXPECT_EQ(KERNWINDOW::KERNLOADPAIRS(), 0);
  ZELK3::OPENDIALOG = before;
  EXPECT_EQ(TTHMOD::KERNPAIR(1, 2), -40);  // a pair already present keeps its value
  ASSERT_EQ(box.calls().size(), 2u);
  EXPECT_EQ(box.calls()[0].text, "Cannot open file.");
  EXPECT_EQ(box.calls()[1].text,
            "1 line of good.feax was not added:\nline 3: pos A Zeta 20;  (the font has no glyph of that name)");
}

// The kerning window's commands mark the font only when its pairs change: Delete all with no
// pair, pairs read from a file the font holds already, mark nothing; new pairs and pairs removed
// mark it. Each runs as the command a user gives (TCOMMAND).
TEST_F(KerningWindowTest, CommandsMarkTheFontOnlyWhenThePairsChange) {
  zelktest::TempDir dir;
  const std::string held = (dir / "held.feax").string(), fresh = (dir / "fresh.feax").string();
  std::ofstream(held) << "feature kern {\npos A B -40;\npos B A 25;\n}\n";
  std::ofstream(fresh) << "feature kern {\npos B B 12;\n}\n";
  auto before = ZELK3::OPENDIALOG;
  struct Case {
    const char* what;
    bool pairs;  // the font holds its four pairs first (none otherwise)
    std::function<void(KERNWINDOW::Thkern&)> command;
    bool marked;
  } cases[] = {
      {"Delete all with no pair", false, [](KERNWINDOW::Thkern& k) { k.DeleteAll(); }, false},
      {"Delete all", true, [](KERNWINDOW::Thkern& k) { k.DeleteAll(); }, true},
      {"pairs the font holds read from a file", true, [&](KERNWINDOW::Thkern& k) {
         ZELK3::OPENDIALOG = [&](ZELK3::TFILEDIALOG&) { return held; };
         k.AddPairsFromFile();
       },
       false},
      {"a new pair read from a file", true, [&](KERNWINDOW::Thkern& k) {
         ZELK3::OPENDIALOG = [&](ZELK3::TFILEDIALOG&) { return fresh; };
         k.AddPairsFromFile();
       },
       true},
      {"the selected pair deleted", true, [this](KERNWINDOW::Thkern& k) {
         k.ListMouseDown(rowY(1));
         k.hb2KClick();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTHMOD::KERNCLEAR();
    if (c.pairs)
      for (auto [l, r, v] : {std::tuple{1, 2, -40}, std::tuple{1, 3, -10}, std::tuple{2, 1, 25}, std::tuple{3, 1, 5}}) {
        KERNST::TKERN p{uint16_t(l), uint16_t(r), int16_t(v)};
        TTHMOD::KERNINSERT(p);
      }
    kern->INITKERN();
    ZELK3::FONTEDITED = false;
    zelktest::ScriptedMessageBox box;
    box.answer(WINDOWS2::IDYES);
    {
      const ZELK3::TCOMMAND command;
      c.command(*kern);
    }
    EXPECT_EQ(ZELK3::FONTEDITED, c.marked);
  }
  ZELK3::OPENDIALOG = before;
}

// A value typed into the value field key by key passes through other numbers ("-1" on the way to
// "-10"), each stored at once: the keys typed in a row are one edit, and the font is marked by
// what its pairs hold against what they held before the first key. A change made otherwise
// between them ("+", the partner dragged) is a change of its own and ends the row.
TEST_F(KerningWindowTest, AValueTypedKeyByKeyMarksByWhatThePairEndsWith) {
  kern->INITKERN();
  kern->ListMouseDown(rowY(2));  // A with e acute, -10
  ASSERT_EQ(ZELK3::KERNPOS, -10);
  kern->heditk->setFocus();
  ZELK3::FONTEDITED = false;
  auto command = [](const std::function<void()>& act) {
    const ZELK3::TCOMMAND scope;
    act();
  };
  auto type = [&](const char* text) {
    command([&] { QTest::keyClick(kern->heditk, Qt::Key_A, Qt::ControlModifier); });
    for (const char* c = text; *c; ++c) command([&] { QTest::keyClicks(kern->heditk, QString(QChar(*c))); });
    EXPECT_EQ(kern->heditk->text(), text);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    int16_t stored;
    bool marked;
  } steps[] = {
      {"the value it holds typed", [&] { type("-10"); }, -10, false},
      {"another typed", [&] { type("-12"); }, -12, true},
      {"the value it held typed again", [&] { type("-10"); }, -10, false},
      {"-11 typed", [&] { type("-11"); }, -11, true},
      {"'+' back to -10", [&] { command([&] { kern->d_plusClick(); }); }, -10, true},
      {"the value typed after '+'", [&] { type("-10"); }, -10, true},
  };
  for (const Step& st : steps) {
    st.act();
    EXPECT_EQ(TTHMOD::KERNPAIR(1, 3), st.stored) << st.what;
    EXPECT_EQ(ZELK3::FONTEDITED, st.marked) << st.what;
  }
  // the partner dragged on the canvas sets the field's text: a change, not a key typed
  ZELK3::FONTEDITED = false;
  type("-14");
  command([&] { DIABASE::SETFIELDTEXT(kern->heditk, QStringLiteral("-10")); });
  EXPECT_EQ(TTHMOD::KERNPAIR(1, 3), -10);
  EXPECT_TRUE(ZELK3::FONTEDITED) << "the drag back";
  // another font read in between ends the row
  ZELK3::FONTEDITED = false;
  type("-15");
  ZELK3::FONTASFILE();
  type("-10");
  EXPECT_TRUE(ZELK3::FONTEDITED) << "typed back after the font was written";
}

// The canvas's partner glyph, the value box and the list's highlight show the same pair (or none).
void expectOnePairShown(const KERNWINDOW::Thkern& kern, const char* when) {
  if (ZELK3::KERNSELECT > 0) {
    KERNST::TKERN pair;
    TTHMOD::KERNGET(uint16_t(ZELK3::KERNFIRST + ZELK3::KERNSELECT - 1), pair);
    EXPECT_EQ(pair.left + 1, ZELK3::GGG) << when;
    EXPECT_EQ(pair.right, ZELK3::GGKERN) << when;
    EXPECT_EQ(kern.heditk->text(), QString::number(pair.value)) << when;
    EXPECT_TRUE(kern.heditk->isEnabled()) << when;
  } else {
    EXPECT_EQ(ZELK3::GGKERN, 0) << when;
    EXPECT_TRUE(kern.heditk->text().isEmpty()) << when;
    EXPECT_FALSE(kern.heditk->isEnabled()) << when;
  }
}

// After every entry, clamp, selection change, filter change and step the value field shows the
// selected pair's value as the font holds it; a number still being typed changes nothing.
TEST_F(KerningWindowTest, TheValueFieldShowsTheStoredValue) {
  kern->INITKERN();
  kern->ListMouseDown(rowY(2));  // A with e acute, -10
  ASSERT_EQ(ZELK3::KERNSELECT, 2);
  struct Step {
    const char* what;
    std::function<void()> act;
    int16_t stored;  // the value of A with e acute afterwards
  } steps[] = {
      {"-60 typed", [&] { kern->heditk->setText("-60"); }, -60},
      {"-40000 typed", [&] { kern->heditk->setText("-40000"); }, -32767},
      {"40000 typed", [&] { kern->heditk->setText("40000"); }, 32767},
      {"beyond 32 bits", [&] { kern->heditk->setText("-99999999999"); }, -32767},
      {"current glyph ticked", [&] { kern->hcheckK->setChecked(true); }, -32767},
      {"plus", [&] { kern->d_plusClick(); }, -32766},
      {"minus twice", [&] { kern->d_negClick(); kern->d_negClick(); }, -32767},
      {"current glyph unticked", [&] { kern->hcheckK->setChecked(false); }, -32767},
      {"another row and back", [&] { kern->ListMouseDown(rowY(1)); kern->ListMouseDown(rowY(2)); }, -32767},
      {"letters typed", [&] { kern->heditk->setText("abc"); kern->ListMouseDown(rowY(2)); }, -32767},
  };
  for (const Step& st : steps) {
    st.act();
    EXPECT_EQ(TTHMOD::KERNPAIR(1, 3), st.stored) << st.what;
    EXPECT_EQ(ZELK3::KERNPOS, st.stored) << st.what;
    expectOnePairShown(*kern, st.what);
  }
  // typing a number is not done while the field holds no digit yet
  for (const char* text : {"-", "+", "", " - "}) {
    kern->heditk->setText(text);
    EXPECT_EQ(TTHMOD::KERNPAIR(1, 3), -32767) << text;
    EXPECT_EQ(kern->heditk->text(), text);
  }
  kern->heditk->setText("-5");
  EXPECT_EQ(TTHMOD::KERNPAIR(1, 3), -5);
}

TEST_F(KerningWindowTest, CanvasListAndValueShowOnePair) {
  // kerning mode starts on a glyph with pairs: its first pair; on one without: none
  struct Case {
    int32_t ggg, row;
  };
  for (const Case c : {Case{2, 1}, Case{3, 3}, Case{4, 4}, Case{5, 0}}) {
    ZELK3::GGG = c.ggg;
    ZELK3::GGKERN = 3;
    kern->heditk->setText("99");
    kern->STARTSELECTION();
    EXPECT_EQ(ZELK3::KERNSELECT, c.row) << c.ggg;
    expectOnePairShown(*kern, "start");
  }
  // a row chosen, then pairs added from the standard list: no row, no partner, no value
  ZELK3::GGG = 2;
  kern->INITKERN();
  kern->ListMouseDown(rowY(2));
  expectOnePairShown(*kern, "row clicked");
  ASSERT_EQ(ZELK3::KERNSELECT, 2);
  KERNWINDOW::KERNDONE(0);
  EXPECT_EQ(ZELK3::KERNSELECT, 0);
  expectOnePairShown(*kern, "pairs added");
  // deleting every pair
  kern->ListMouseDown(rowY(1));
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDYES);
  kern->DeleteAll();
  expectOnePairShown(*kern, "all deleted");
}

TEST(StandardPairs, TheShippedListAddsCommonLatinPairs) {
  zelktest::installQuietSeams();
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  TTHMOD::MEMINIT();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("LiberationSans-Regular.ttf").string(), 0));
  TTHMOD::KERNCLEAR();
  EXPECT_EQ(TTHMOD::KERNLOAD(0, "standard.dat"), 0);
  EXPECT_GT(KERNST::NUMKERNS, 500);
  bool found = false;
  TTHMOD::KERNPAIR(TTHMOD::GETCMAP('A'), TTHMOD::GETCMAP('V'), found);
  EXPECT_TRUE(found);
  TTHMOD::KERNCLEAR();
  TTHMOD::NUMGLYPHS = 0;
}

// ---- the Glyph Groups dialog ----------------------------------------------------------------------

class GroupsDialogTest : public MapWindowTest {
 protected:
  void SetUp() override {
    MapWindowTest::SetUp();
    GROUPS::CLEARGROUPS();
    for (const char* n : {"caps", "lower", "figures"}) GROUPS::GROUP_ADD(n);
    GROUPS::GROUP_ADDINPUTSTRING(1, "A B");
  }
  void TearDown() override {
    GROUPS::CLEARGROUPS();
    MapWindowTest::TearDown();
  }
  void selectOnly(DLG_GROUP::Tform_groups& form, const std::string& name) {
    form.d_grp_list->clearSelection();
    for (int i = 0; i < form.d_grp_list->topLevelItemCount(); ++i)
      if (form.d_grp_list->topLevelItem(i)->text(0).toStdString() == name) form.d_grp_list->topLevelItem(i)->setSelected(true);
  }
};

TEST_F(GroupsDialogTest, FlagBoxesExcludeEachOther) {
  DLG_GROUP::Tform_groups form;
  selectOnly(form, "caps");
  EXPECT_EQ(form.d_glp_list->topLevelItemCount(), 2);
  form.d_grp_lsb->setChecked(true);
  form.d_grp_rsb->setChecked(true);
  const int32_t g = GROUPS::GROUP_FIND("caps");
  EXPECT_EQ(GROUPS::GROUPLIST[size_t(g)].flags, uint32_t(GROUPS::LINK_LSB | GROUPS::LINK_RSB));
  form.d_grp_kernclass->setChecked(true);
  EXPECT_EQ(GROUPS::GROUPLIST[size_t(g)].flags, uint32_t(GROUPS::KERN_CLASS));
  EXPECT_FALSE(form.d_grp_lsb->isChecked());
  EXPECT_FALSE(form.d_grp_rsb->isChecked());
  form.d_grp_lsb->setChecked(true);
  EXPECT_EQ(GROUPS::GROUPLIST[size_t(g)].flags, uint32_t(GROUPS::LINK_LSB));
  EXPECT_FALSE(form.d_grp_kernclass->isChecked());
}

TEST_F(GroupsDialogTest, SortingByLeftPutsLeftOnlyFirst) {
  GROUPS::GROUPLIST[1].flags = GROUPS::LINK_LSB | GROUPS::LINK_RSB;  // caps: both
  GROUPS::GROUPLIST[2].flags = GROUPS::LINK_RSB;                      // lower: right
  GROUPS::GROUPLIST[3].flags = GROUPS::LINK_LSB;                      // figures: left
  GROUPS::GROUP_ADD("zeta");
  DLG_GROUP::Tform_groups form;
  form.d_grp_listColumnClick(1);
  std::vector<std::string> names;
  for (int i = 0; i < form.d_grp_list->topLevelItemCount(); ++i)
    names.push_back(form.d_grp_list->topLevelItem(i)->text(0).toStdString());
  EXPECT_EQ(names, (std::vector<std::string>{"figures", "caps", "lower", "zeta"}));
  form.d_grp_listColumnClick(0);
  EXPECT_EQ(form.d_grp_list->topLevelItem(0)->text(0), "caps");
}

TEST_F(GroupsDialogTest, SavingSeveralGroupsProposesOneFile) {
  EXPECT_EQ(DLG_GROUP::SAVENAME({"a"}), "a.feax");
  EXPECT_EQ(DLG_GROUP::SAVENAME({"a", "b"}), "a+b.feax");
  EXPECT_EQ(DLG_GROUP::SAVENAME({"caps", "figures", "lower"}), "caps+Others.feax");
  zelktest::TempDir dir;
  DLG_GROUP::Tform_groups form;
  for (int i = 0; i < form.d_grp_list->topLevelItemCount(); ++i) form.d_grp_list->topLevelItem(i)->setSelected(true);
  auto before = ZELK3::SAVEDIALOG;
  std::string proposed;
  ZELK3::SAVEDIALOG = [&](ZELK3::TFILEDIALOG& d) {
    proposed = d.fileName;
    return (dir / "out.feax").string();
  };
  form.grp_saveClick();
  ZELK3::SAVEDIALOG = before;
  EXPECT_EQ(proposed, "caps+Others.feax");
  std::ifstream in(dir / "out.feax");
  std::stringstream text;
  text << in.rdbuf();
  for (const char* n : {"@caps", "@lower", "@figures"}) EXPECT_NE(text.str().find(n), std::string::npos) << n;
}

TEST_F(GroupsDialogTest, NewGroupNamesAreCheckedAndClassKerningComesBackFromAFile) {
  zelktest::ScriptedMessageBox box;
  {
    WINDOWS2::SDIALOGCOUNT = 1;
    DLG_GROUPNAME::Tform_groupname form;
    form.d_psrename->setText(QString(31, QLatin1Char('a')));
    form.IDOkClick();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_NE(box.calls()[0].text.find("Maximum 30 characters."), std::string::npos);
    form.d_psrename->setText("caps");
    form.IDOkClick();
    EXPECT_EQ(box.calls().back().text, "A Group with that name already exits.");
    form.d_psrename->setText(QString(30, QLatin1Char('a')));
    form.IDOkClick();
    EXPECT_EQ(DLG_GROUPNAME::GRPNAME, std::string(30, 'a'));
  }
  const int32_t g = GROUPS::GROUP_FIND("caps");
  GROUPS::GROUPLIST[size_t(g)].flags = GROUPS::KERN_CLASS;
  zelktest::TempDir dir;
  ASSERT_TRUE(GROUPS::WRITEGROUPSFILE(dir / "caps.feax", {g}));
  GROUPS::CLEARGROUPS();
  DLG_GROUP::Tform_groups form;
  auto before = ZELK3::OPENDIALOG;
  ZELK3::OPENDIALOG = [&](ZELK3::TFILEDIALOG& d) {
    d.files = {(dir / "caps.feax").string()};
    return d.files[0];
  };
  form.grp_loadClick();
  ZELK3::OPENDIALOG = before;
  const int32_t back = GROUPS::GROUP_FIND("caps");
  ASSERT_NE(back, 0);
  EXPECT_EQ(GROUPS::GROUPLIST[size_t(back)].flags & GROUPS::KERN_CLASS, uint32_t(GROUPS::KERN_CLASS));
  EXPECT_EQ(GROUPS::GROUP_GETNUMGLYPHS(back), 2);
}

}  // namespace
