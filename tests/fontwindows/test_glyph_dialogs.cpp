// The glyph dialogs (map code, find, duplicate, rename, delete, information, select group) and
// the map-window commands that run them.
// the fixture brings the outline model in before any Qt header
#include "fontwindows/mapwindow_fixture.h"

#include <QPlainTextEdit>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/tthdia.h"
#include "app/zelk3_hooks.h"
#include "fontwindows/dlg_delete.h"
#include "fontwindows/dlg_dupe.h"
#include "fontwindows/dlg_find.h"
#include "fontwindows/dlg_info.h"
#include "fontwindows/dlg_map.h"
#include "fontwindows/dlg_psname.h"
#include "fontwindows/dlg_selgroup.h"
#include "model/groups.h"
#include "model/windows2.h"

using namespace maptest;

namespace {

// ---- Map glyph ------------------------------------------------------------------------------------

TEST(MapGlyphDialog, ReadsHexadecimalCodePointsOnly) {
  // Each row gives the typed text, whether OK accepts it, and the value left in UCHARMAP. The
  // upper bound is inclusive: 10FFFF passes and 110000 is refused. Prefixes, signs and surrounding
  // blanks are refused too, not trimmed. The row "0" is accepted with value 0, the same value a
  // refusal leaves, so only the dialog result tells the two apart.
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  } cases[] = {{"41", true, 0x41},       {"e9", true, 0xE9},     {"1F600", true, 0x1F600}, {"0", true, 0},
               {"10FFFF", true, 0x10FFFF}, {"110000", false, 0}, {"FFFFFFFF", false, 0},   {"0x41", false, 0},
               {"U+0041", false, 0},     {" 41", false, 0},      {"41 ", false, 0},        {"", false, 0},
               {"-41", false, 0}};
  for (const Case& c : cases) {
    zelktest::ScriptedMessageBox box;
    // UCHARMAP carries the glyph range into the dialog and the code point out of it, so it is
    // packed again before each form is built. It holds 0xC000C here, so a refused entry that left
    // it alone would fail the check for 0.
    DIABASE::UCHARMAP = WINDOWS2::MAKELONG(12, 12);
    DLG_MAP::Tform_map form;
    form.D_mapping->setText(QString::fromLatin1(c.text));
    form.OKClick();
    EXPECT_EQ(form.result() == QDialog::Accepted, c.ok) << c.text;
    EXPECT_EQ(DIABASE::UCHARMAP, c.value) << c.text;
    // A refusal shows exactly one message; an accepted entry shows none.
    EXPECT_EQ(box.calls().size(), c.ok ? 0u : 1u) << c.text;
    if (!c.ok) {
      EXPECT_EQ(box.calls()[0].text, "Enter a unicode code point in hexadecimal.");
    }
  }
}

TEST(MapGlyphDialog, CaptionFollowsTheSelectionAndTheCloseBoxCancels) {
  // The two halves are the first and last glyph. Equal halves mean a single glyph, which the label
  // names by number.
  DIABASE::UCHARMAP = WINDOWS2::MAKELONG(12, 12);
  {
    DLG_MAP::Tform_map form;
    EXPECT_EQ(form.windowTitle(), "Map glyph");
    EXPECT_EQ(form.maptext->text(), "Map glyph #12 to");
    form.reject();  // what the close box does
    EXPECT_EQ(DIABASE::UCHARMAP, 0u);
  }
  // The range has to be packed again because cancelling the first form set UCHARMAP to 0. With 12
  // and 14 the dialog switches to its plural texts.
  DIABASE::UCHARMAP = WINDOWS2::MAKELONG(12, 14);
  DLG_MAP::Tform_map form;
  EXPECT_EQ(form.windowTitle(), "Map glyphs");
  EXPECT_EQ(form.maptext->text(), "Map first glyph to");
}

TEST_F(MapWindowTest, MapInTheGlyphListMapsTheGlyphsToConsecutiveCodes) {
  showView(MAPWINDOW::VIEW_GLYPHS);
  // Rows in the glyph list are one higher than glyph numbers, so rows 2 to 4 select glyphs 1 to 3.
  ZELK3::CMAPSEL = 2;  // glyphs 1..3
  ZELK3::CMAPSELLAST = 4;
  // The handler is registered before the command, because the command opens the dialog modally and
  // the handler is what fills it in and closes it.
  whenModal([](QWidget* w) {
    auto* form = dynamic_cast<DLG_MAP::Tform_map*>(w);
    ASSERT_NE(form, nullptr);
    form->D_mapping->setText("41");
    form->OKClick();
  });
  window->MapClick();
  // The typed code goes to the first selected glyph and each following glyph gets the next one:
  // 0x41 to glyph 1, 0x42 to glyph 2, 0x43 to glyph 3.
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 1);
  EXPECT_EQ(TTHMOD::GETCMAP(0x42), 2);
  EXPECT_EQ(TTHMOD::GETCMAP(0x43), 3);
}

// ---- Find glyph ------------------------------------------------------------------------------------

TEST(FindGlyphDialog, EncodesWhatWasEnteredInTheResultCodes) {
  // The mode decides how the same text is read. In mode 3 a single character stands for itself, so
  // "A" gives 0x41 and not 0xA, while longer text is hexadecimal. Mode 2 turns "12345" into that
  // decimal number but takes just the first character of "AB". Mode 1 reads a decimal number, and
  // mode 4 passes the text on as a name with both numbers 0. In SELGLYPH, -1 reports unreadable
  // text and -2 a blank entry.
  struct Case {
    int32_t mode;
    const char* text;  // UTF-8
    int32_t selglyph;
    uint32_t selglyphex;
    const char* name;
  } cases[] = {
      {3, "A", 0x41, 0x41, ""},
      {3, "41", 0x41, 0x41, ""},
      {3, "1F600", 0x1F600, 0x1F600, ""},
      {3, "\xF0\x9F\x98\x80", -1, 77, ""},  // one character of two UTF-16 units is read as hexadecimal
      {3, "110000", -1, 77, ""},           // beyond the last code point
      {2, "A", 65, 65, ""},
      {2, "AB", 65, 65, ""},
      {2, "12345", 12345, 12345, ""},
      {2, "\xC3\xA9", 0xE9, 0xE9, ""},
      {1, "12", 12, 12, ""},
      {1, " 3 ", 3, 3, ""},
      {1, "-5", -3, uint32_t(-5), ""},
      {1, "abc", -1, 77, ""},
      {1, "   ", -2, 77, ""},
      {4, "A.sc", 0, 0, "A.sc"},
  };
  for (const Case& c : cases) {
    DIABASE::DRANGE = c.mode;
    DIABASE::SELGLYPH = 5;
    DLG_FIND::Tform_find form;
    // A marker value set after the form is built, so nothing the constructor does can disturb it.
    // Rows expecting 77 prove that OK left SELGLYPHEX untouched. For "-5" it is overwritten with
    // the wrapped value 0xFFFFFFFB, while SELGLYPH becomes -3.
    DIABASE::SELGLYPHEX = 77;
    // The table holds UTF-8 bytes. Reading them as Latin-1 would split the two bytes of 0xE9 into
    // two characters and change what the dialog sees.
    form.d_add->setText(QString::fromUtf8(c.text));
    form.IDOkClick();
    EXPECT_EQ(DIABASE::SELGLYPH, c.selglyph) << c.mode << " " << c.text;
    EXPECT_EQ(DIABASE::SELGLYPHEX, c.selglyphex) << c.mode << " " << c.text;
    EXPECT_EQ(DIABASE::SELGLYPHNAME, c.name) << c.mode << " " << c.text;
  }
}

TEST(FindGlyphDialog, ModeChangesAtOnceAndThePlaceOnlyOnOk) {
  DIABASE::DRANGE = 1;
  ZELK3H::FINDVIEW = 0;
  {
    DLG_FIND::Tform_find form;
    EXPECT_TRUE(form.d_find_edit->isChecked());
    // Building the form already presets SELGLYPH to -2, the same value a blank entry gives.
    EXPECT_EQ(DIABASE::SELGLYPH, -2);
    // The list index counts from 0 and DRANGE from 1, so index 3 becomes mode 4. The change is
    // stored on selection and survives the cancel below, unlike the choice of place.
    form.D_encoding->setCurrentIndex(3);
    form.d_find_glyphs->setChecked(true);
    form.IDCancelClick();
  }
  EXPECT_EQ(DIABASE::DRANGE, 4);
  EXPECT_EQ(ZELK3H::FINDVIEW, 0);
  DLG_FIND::Tform_find form;
  EXPECT_EQ(form.D_encoding->currentIndex(), 3);
  form.d_find_scripts->setChecked(true);
  form.d_add->setText("x");
  form.IDOkClick();
  EXPECT_EQ(ZELK3H::FINDVIEW, 2);
}

// ---- Duplicate glyph -----------------------------------------------------------------------------------

TEST(DuplicateGlyphDialog, CopiesAreLimitedByTheGlyphCount) {
  // The present glyph count plus the copies may reach 65534 and no more: 65000 + 534 is accepted,
  // 65000 + 535 is not. Zero copies and text that is no number are refused with the same message.
  struct Case {
    int32_t glyphs;
    const char* text;
    bool ok;
  } cases[] = {{65000, "534", true}, {65000, "535", false}, {65000, "0", false},
               {100, "3", true},     {65534, "1", false},   {100, "x", false}};
  for (const Case& c : cases) {
    zelktest::ScriptedMessageBox box;
    // ONUMBER goes in as the font's glyph count and comes back as the number of copies, so each
    // case sets it afresh before building the form.
    DIABASE::ONUMBER = c.glyphs;
    DLG_DUPE::TForm_dupe form;
    EXPECT_EQ(form.d_copies->text(), "1");
    form.d_copies->setText(c.text);
    form.IDOkClick();
    EXPECT_EQ(DLG_DUPE::FLAG, c.ok) << c.glyphs << " " << c.text;
    if (c.ok) {
      EXPECT_EQ(DIABASE::ONUMBER, std::atoi(c.text));
    }
    if (!c.ok) {
      EXPECT_EQ(box.calls().at(0).text, "Number out of range");
    }
  }
  // A nonzero count goes in so that the 0 after closing shows that the dialog itself cleared it.
  DIABASE::ONUMBER = 10;
  DLG_DUPE::TForm_dupe form;
  form.reject();  // the close box
  EXPECT_EQ(DIABASE::ONUMBER, 0);
}

TEST_F(MapWindowTest, DuplicateOneRowRunsTheBatchWithTheChosenCount) {
  showView(MAPWINDOW::VIEW_GLYPHS);
  // Row 3 is glyph 2, the number expected in both FIRST and LAST below.
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 3;
  int32_t op = 0;
  MAPWINDOW::SHELL().DOGLOBAL = [&](int32_t o, const std::string&) {
    op = o;
    return true;
  };
  whenModal([](QWidget* w) {
    auto* form = dynamic_cast<DLG_DUPE::TForm_dupe*>(w);
    ASSERT_NE(form, nullptr);
    form->d_copies->setText("4");
    form->IDOkClick();
  });
  window->hmDuplicate_81Click();
  EXPECT_EQ(op, 15);
  EXPECT_EQ(DIABASE::ACTIONDATA.FIRST, 2);
  EXPECT_EQ(DIABASE::ACTIONDATA.LAST, 2);
  EXPECT_EQ(DIABASE::ACTIONDATA.DUPCOUNT, 4);
}

// ---- Rename glyph ----------------------------------------------------------------------------------------

TEST(RenameGlyphDialog, NameRule) {
  // A name starts with a letter and goes on with letters, digits, underscores or dots. The longest
  // good name here has 26 + 5 = 31 characters; the longest bad one has 32 and fails on length
  // alone.
  for (const char* good : {"a", "A1", "A_b.c", "abcdefghijklmnopqrstuvwxyzABCDE"})
    EXPECT_TRUE(DLG_PSNAME::CHECKPS(good)) << good;
  for (const char* bad : {"", "1A", ".A", "_A", "A-b", "a b", "abcdefghijklmnopqrstuvwxyzABCDEF"})
    EXPECT_FALSE(DLG_PSNAME::CHECKPS(bad)) << bad;
}

// Adds a helper that drives the rename dialog directly, without showing it or running a modal
// loop; the tests that go through the window command use whenModal instead.
class RenameTest : public MapWindowTest {
 protected:
  // Opens the dialog with the present name, default name and flag, types text and presses OK.
  bool ok(const char* present, const char* def, int32_t flag, const char* typed, zelktest::ScriptedMessageBox& /*box*/) {
    // The three globals are the dialog's input and must be set before it is built. TPSNAME is also
    // its output: a refusal leaves the present name there, an accepted OK replaces it.
    DIABASE::TPSNAME = present;
    DIABASE::DPSNAME = def;
    DIABASE::PSFLAG = flag;
    DLG_PSNAME::TForm_PSname form;
    form.d_psrename->setText(QString::fromLatin1(typed));
    form.IDOkClick();
    return form.result() == QDialog::Accepted;
  }
};

TEST_F(RenameTest, OkRefusesBadStandardAndUsedNames) {
  zelktest::ScriptedMessageBox box;
  EXPECT_FALSE(ok("glyph4", "glyph4", 1, "1bad", box));
  EXPECT_EQ(DIABASE::TPSNAME, "glyph4");
  EXPECT_FALSE(ok("glyph4", "glyph4", 1, "A", box));  // a standard name of another character
  EXPECT_EQ(box.calls().back().text, "That is a standard PostScript name for different character.");
  // Gives glyph 2 a stored name so that typing the same name for another glyph collides with it.
  ZELK3H::OTPSW().setName(2, "taken");
  EXPECT_FALSE(ok("glyph4", "glyph4", 1, "taken", box));
  EXPECT_EQ(box.calls().back().text, "That PostScript name is already in use.");
  // One message for each of the three refusals, including the badly formed name, whose text is not
  // compared above.
  EXPECT_EQ(box.calls().size(), 3u);
  EXPECT_TRUE(ok("glyph4", "glyph4", 1, "fresh.name", box));
  EXPECT_EQ(DIABASE::TPSNAME, "fresh.name");
  EXPECT_TRUE(ok("B", "B", 0, "anything", box));  // a fixed name: OK gives the empty name
  EXPECT_EQ(DIABASE::TPSNAME, "");
  EXPECT_EQ(box.calls().size(), 3u);
}

TEST_F(RenameTest, RenamingSeveralGlyphsContinuesTheSeries) {
  showView(MAPWINDOW::VIEW_GLYPHS);
  // Without a stored name the glyph is offered under its default name, which the handler below
  // expects as "glyph4".
  ZELK3H::OTPSW().clearName(4);
  ZELK3::CMAPSEL = 5;  // glyphs 4 and 5... and the unmapped glyph 4 first
  ZELK3::CMAPSELLAST = 6;
  TTHMOD::SETCMAPEX(0, 0x1F600, 0);  // glyph 5 unmapped too
  whenModal([](QWidget* w) {
    auto* form = dynamic_cast<DLG_PSNAME::TForm_PSname*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->d_psrename->text(), "glyph4");
    form->d_psrename->setText("a.sc");
    form->IDOkClick();
  });
  window->hmPSname_82Click();
  // The first glyph gets the name as typed. For the next one the letter before the dot moves on
  // and the suffix stays, so "a.sc" is followed by "b.sc".
  EXPECT_EQ(ZELK3H::OTPS().name(4), "a.sc");
  EXPECT_EQ(ZELK3H::OTPS().name(5), "b.sc");
}

TEST_F(RenameTest, AcceptingTheDefaultNameClearsTheStoredName) {
  showView(MAPWINDOW::VIEW_GLYPHS);
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 5;  // glyph 4, stored name "ornament.alt"
  whenModal([](QWidget* w) {
    auto* form = dynamic_cast<DLG_PSNAME::TForm_PSname*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->d_psrename->text(), "ornament.alt");
    form->d_psrename->setText("glyph4");
    form->IDOkClick();
  });
  window->hmPSname_82Click();
  // A name equal to the default is not stored; the record is emptied instead, so the glyph goes
  // back to its default name.
  EXPECT_EQ(ZELK3H::OTPS().name(4), "");
}

// A glyph without a name of its own renamed as it is named (its default name) keeps the name
// record as it was: nothing changes and nothing is marked, also for a glyph past the last one
// that ever held a name (a copy just made).
TEST_F(RenameTest, AnUnnamedGlyphConfirmedAsItIsNamedChangesNothing) {
  showView(MAPWINDOW::VIEW_GLYPHS);
  ZELK3H::TOTPS& ps = ZELK3H::OTPSW();
  for (int g = 0; g <= kGlyphs; ++g) ps.clearName(g);
  // Set after the loop so that the clearing calls cannot alter it. Glyph 4 lies beyond the two
  // used entries, so storing anything for it would have to show up in USED or in the font data.
  ps.USED = 2;  // names held by glyphs 0 and 1 at most
  // The snapshot and the reset of the edited flag come after all preparation, so any difference
  // found later stems from the rename command.
  const std::string font = ZELK3::FONTSTATE();
  ZELK3::FONTEDITED = false;
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 5;  // glyph 4, no code and no name
  whenModal([](QWidget* w) {
    auto* form = dynamic_cast<DLG_PSNAME::TForm_PSname*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->d_psrename->text(), "glyph4");
    form->IDOkClick();
  });
  window->hmPSname_82Click();
  EXPECT_EQ(ps.name(4), "");
  EXPECT_EQ(ps.USED, 2u);
  // Compared inside EXPECT_TRUE so that a failure prints the short message rather than both copies
  // of the font data.
  EXPECT_TRUE(ZELK3::FONTSTATE() == font) << "the font's data changed";
  EXPECT_FALSE(ZELK3::FONTEDITED);
}

// ---- Delete glyphs, information, select group ------------------------------------------------------------

TEST(DeleteGlyphsDialog, RangeStartsAtThreeAndEndsAtTheLastGlyph) {
  // With the last glyph at 10, both proposed ends fall outside the valid range: 1 is below 3 and
  // 40 is above 10. The dialog shows 10 for each of them.
  DIABASE::GMAX = 10;
  DIABASE::GFIRST = 1;
  DIABASE::GLAST = 40;
  {
    DLG_DELETE::Tform_delete form;
    EXPECT_EQ(form.D_from->text(), "10");
    EXPECT_EQ(form.D_to->text(), "10");
    EXPECT_EQ(form.d_text->text(), "(valid from 3 to 10)");
    form.D_from->setText("4");
    form.D_to->setText("7");
    form.IDOkClick();
    EXPECT_EQ(DIABASE::SELGLYPH, 4);
    EXPECT_EQ(DIABASE::SELGLYPH2, 7);
  }
  zelktest::ScriptedMessageBox box;
  DLG_DELETE::Tform_delete form;
  form.D_from->setText("5");
  form.D_to->setText("4");  // below the first
  form.IDOkClick();
  EXPECT_EQ(DIABASE::SELGLYPH, -1);
  // The valid range would run from 3 to 2 and is therefore empty, so even the lowest deletable
  // number is refused.
  DIABASE::GMAX = 2;  // a font of three glyphs: nothing can be deleted
  DLG_DELETE::Tform_delete small;
  small.D_from->setText("3");
  small.D_to->setText("3");
  small.IDOkClick();
  EXPECT_EQ(DIABASE::SELGLYPH, -1);
  // SELGLYPH was already -1 from the refusal before, so the second message is what shows that the
  // small font's entry was refused as well.
  EXPECT_EQ(box.calls().size(), 2u);
}

TEST(SelectGroupDialog, OffersTheLastGroupAndReturnsTheChoice) {
  // With no groups there is nothing to choose, and OK returns 0, which no real group uses because
  // groups are numbered from 1.
  GROUPS::NUMGROUPS = 0;
  {
    DLG_SELGROUP::Tform_selgroup form;
    form.IDOkClick();
    EXPECT_EQ(DIABASE::SELGROUP, 0);
  }
  GROUPS::NUMGROUPS = 3;
  for (int i = 1; i <= 3; ++i) {
    // The name field is a fixed array, so it is zeroed first; otherwise the tail of a longer
    // earlier name would remain behind the new one.
    GROUPS::GROUPLIST[i].name.fill(0);
    const std::string n = "group" + std::to_string(i);
    std::copy(n.begin(), n.end(), GROUPS::GROUPLIST[i].name.begin());
  }
  DIABASE::LASTSELGROUP = 2;
  DLG_SELGROUP::Tform_selgroup form;
  EXPECT_EQ(form.d_selgroup->currentText(), "group2");
  // The list counts from 0 and groups from 1: index 2 is group 3, which also becomes the group
  // offered next time.
  form.d_selgroup->setCurrentIndex(2);
  form.IDOkClick();
  EXPECT_EQ(DIABASE::SELGROUP, 3);
  EXPECT_EQ(DIABASE::LASTSELGROUP, 3);
  // The group count is global, so it is put back to 0 for whatever runs afterwards.
  GROUPS::NUMGROUPS = 0;
}

TEST(GlyphInformationDialog, ShowsTheTextAndTheFirstOfTwoShowingsClosesItself) {
  DIABASE::SINFO = "Glyph 3\nContours: 2";
  // The dialog's behaviour depends on this counter, so it starts from 0 to make the next showing
  // the first.
  WINDOWS2::SDIALOGCOUNT = 0;
  DLG_INFO::Tform_info first;
  EXPECT_EQ(first.D_info->toPlainText(), "Glyph 3\nContours: 2");
  EXPECT_FALSE(first.hview->isVisible());
  first.show();
  // Closing happens while events are processed, so the loop polls for up to about a second (100
  // waits of 10 ms) and stops as soon as the window is gone.
  for (int i = 0; i < 100 && first.isVisible(); ++i) QTest::qWait(10);
  EXPECT_FALSE(first.isVisible());  // counter 1: closes at its first paint
  DLG_INFO::Tform_info second;
  second.show();
  // Gives the second window time to be painted, the moment at which the first one closed itself,
  // before checking that it stays open.
  QTest::qWait(50);
  EXPECT_TRUE(second.isVisible());
}

}  // namespace
