// The New-font, About, alignment-zone, stem and feature-error dialogs and their launchers.
#include <FreeImage.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <potracelib.h>
#include <zlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/cocoaex.h"
#include "app/diabase.h"
#include "app/dlg_about.h"
#include "app/dlg_error.h"
#include "app/dlg_new.h"
#include "app/moddia2.h"
#include "app/tthdia.h"
#include "fontio/ui/dlg_align.h"
#include "fontio/ui/dlg_stem.h"
#include "model/seams.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"

namespace {

// Runs action on the modal dialog once it shows.
void whenModal(std::function<void(QWidget*)> action) {
  // The timer fires only once an event loop runs, which is the dialog's own, so whenModal has to
  // be called before the launcher that blocks. The action is captured by copy because whenModal
  // has returned by then. With no modal widget active at that moment nothing is run.
  QTimer::singleShot(0, [action] {
    QWidget* w = QApplication::activeModalWidget();
    if (w) action(w);
  });
}

// The text must match exactly. The first match among the children wins, and nullptr means there is
// none.
QPushButton* buttonNamed(QWidget* w, const QString& text) {
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// VALUE is counted from 1, so the copy skips element 0 and takes VALUE[1] to VALUE[COUNT]. A COUNT
// of 0 gives an empty list.
std::vector<int32_t> listOf(const ZELK3H::TDELTA& d) {
  return std::vector<int32_t>(d.VALUE.begin() + 1, d.VALUE.begin() + 1 + d.COUNT);
}

}  // namespace

// ---- New font ------------------------------------------------------------------------------------

TEST(NewFontDialog, RefusesBlankNamesWithFillBlankFields) {
  // Each row leaves a different field blank, as one space, as nothing and as three spaces. A field
  // of blanks alone therefore has to be refused like an empty one.
  const char* blanks[][3] = {{" ", "Regular", "My Font"}, {"My Font", "", "My Font"}, {"A", "B", "   "}};
  for (auto& names : blanks) {
    // A new box for each row, so that the count of calls starts from zero again.
    zelktest::ScriptedMessageBox box;
    DLG_NEW::Tform_new form;
    form.D_name1->setText(names[0]);
    form.D_name2->setText(names[1]);
    form.D_name3->setText(names[2]);
    form.OKClicked();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, "Fill Blank Fields");
    EXPECT_EQ(box.calls()[0].caption, "Error");
    EXPECT_EQ(box.calls()[0].flags, 48u);
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The third row typed "A" as the family name, so a store made before all three fields were
    // checked would show here.
    EXPECT_EQ(DIABASE::FAMILYW, u"My Font");  // the defaults stay
  }
}

TEST(NewFontDialog, KeepsNamesAsTypedAndJoinsCopyrightLines) {
  zelktest::ScriptedMessageBox box;
  // STARTUP has to be set before the form is built, because the radio button is looked at straight
  // after construction: 1 checks d_nmps here, 0 checks d_nmtt in the tests below.
  DIABASE::STARTUP = 1;
  DLG_NEW::Tform_new form;
  EXPECT_TRUE(form.d_nmps->isChecked());
  // The two leading blanks must survive into FAMILYW: the test for a blank field does not trim the
  // name that is stored.
  form.D_name1->setText(QStringLiteral("  Lëad"));
  form.D_name2->setText(QStringLiteral("Bold"));
  form.D_name3->setText(QStringLiteral("Lëad Bold"));
  form.d_namecr->setPlainText(QStringLiteral("first line\nsecond"));
  form.OKClicked();
  EXPECT_TRUE(box.calls().empty());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(DIABASE::FAMILYW, u"  Lëad");
  EXPECT_EQ(DIABASE::SUBFAMILYW, u"Bold");
  EXPECT_EQ(DIABASE::FULLNAMEW, u"Lëad Bold");
  EXPECT_EQ(DIABASE::COPYRIGHTW, u"first line second");
  EXPECT_TRUE(DIABASE::FONTTYPE);
}

TEST(NewFontDialog, OpensWithDefaultsAndTheYear) {
  zelk::setClock([] { return std::time_t(1700000000); });  // November 2023
  DIABASE::STARTUP = 0;
  // Starts at a value other than 0, so that the 0 expected below shows that opening the dialog
  // cleared it.
  DIABASE::AUTOCREATE = 5;
  DIABASE::FONTTYPE = false;
  DLG_NEW::Tform_new form;
  EXPECT_TRUE(form.d_nmtt->isChecked());
  EXPECT_EQ(form.D_name1->text(), QStringLiteral("My Font"));
  EXPECT_EQ(form.D_name2->text(), QStringLiteral("Regular"));
  EXPECT_EQ(form.d_namecr->toPlainText(), QStringLiteral("©2023 "));
  EXPECT_EQ(DIABASE::AUTOCREATE, 0);
  // closed with its close box: the wide names keep the defaults and the copyright is empty
  form.reject();
  EXPECT_EQ(DIABASE::FAMILYW, u"My Font");
  EXPECT_EQ(DIABASE::SUBFAMILYW, u"Regular");
  EXPECT_EQ(DIABASE::FULLNAMEW, u"My Font");
  EXPECT_TRUE(DIABASE::COPYRIGHTW.empty());
  EXPECT_FALSE(DIABASE::FONTTYPE);
  // The clock was set outside the form and does not go away with it. Left in place, it would give
  // later tests in the same process the year 2023.
  zelk::setClock({});
}

TEST(NewFontDialog, LauncherShowsTheDialogModally) {
  zelktest::ScriptedMessageBox box;
  DIABASE::STARTUP = 0;
  // Queued before NEW_DLG, which does not return until the dialog closes. The cast inside relies
  // on the active modal widget being the New font form.
  whenModal([](QWidget* w) {
    auto* f = static_cast<DLG_NEW::Tform_new*>(w);
    f->D_name1->setText(QStringLiteral("Launched"));
    f->IDOk->click();
  });
  EXPECT_EQ(TTHDIA::NEW_DLG(nullptr), TTHDIA::MROK);
  EXPECT_EQ(DIABASE::FAMILYW, u"Launched");
  EXPECT_FALSE(DIABASE::FONTTYPE);
}

// ---- About ---------------------------------------------------------------------------------------

TEST(AboutDialog, LegalListsTheLinkedLibraryVersions) {
  const std::string legal = DLG_ABOUT::MAKELEGAL();
  // Searching backwards from position 0 can match only at the start, so this checks that the text
  // begins with the build line.
  EXPECT_EQ(legal.rfind("Build: 3.2.051g  Linux  64 bit\r\n", 0), 0u) << legal;
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Int a, b, c;
  // The version is asked of the library at run time, so the text is compared with the FreeType
  // that is really linked and not with the header's numbers. The three numbers are copied out
  // before the library is released.
  FT_Library_Version(lib, &a, &b, &c);
  FT_Done_FreeType(lib);
  const std::string ft = std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c);
  // pugixml and librsvg are matched by major version only, so a minor update of either does not
  // fail the test. The other versions are compared in full with what the libraries report.
  for (const std::string& expected :
       {"FreeType rendering library " + ft, std::string("FreeImage open source image library ") + FreeImage_GetVersion(),
        std::string(potrace_version()) + " raster-to-vector library", std::string(qVersion()),
        std::string(zlibVersion()), std::string("pugixml XML parser 1."), std::string("librsvg SVG rendering engine 2.")}) {
    EXPECT_NE(legal.find(expected), std::string::npos) << expected;
  }
  // every line ends with CR LF
  for (size_t p = legal.find('\n'); p != std::string::npos; p = legal.find('\n', p + 1)) {
    // A line feed at position 0 has nothing before it. The assertion ends the test before legal[p
    // - 1] would index below the start.
    ASSERT_GT(p, 0u);
    EXPECT_EQ(legal[p - 1], '\r');
  }
}

TEST(AboutDialog, ShowsTheCreditsAndClosesWithOk) {
  // LEGAL must be filled before the form is built, since the memo is read straight after. Its CR
  // LF pairs come back from the memo as single line feeds.
  DIABASE::LEGAL = "line one\r\nline two\r\n";
  DLG_ABOUT::Tform_about form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("line one\nline two\n"));
  EXPECT_TRUE(form.Memo1->isReadOnly());
  EXPECT_TRUE(form.Timer1->isActive());
  // The handler is called directly, which spares the test the wait. One tick is enough to stop the
  // timer.
  form.Timer1Timer();
  EXPECT_FALSE(form.Timer1->isActive());
  form.OKClicked();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  DIABASE::LEGAL.clear();
}

// The web site button hands the address to the desktop's opener and says so when that fails.
TEST(AboutDialog, WebSiteButtonOpensTheAddressOrSaysWhyNot) {
  DLG_ABOUT::Tform_about form;
  std::vector<std::string> opened;
  for (const bool works : {true, false}) {
    SCOPED_TRACE(works ? "the opener works" : "the opener fails");
    opened.clear();
    // The hook stands in for the desktop's opener and calls done before it returns. Any error
    // message has therefore been recorded by the time click() comes back.
    COCOAEX::SETOPENERHOOK([&](const std::string& t, COCOAEX::OpenerDone done) {
      opened.push_back(t);
      done(works);
    });
    zelktest::ScriptedMessageBox box;
    form.d_web->click();
    EXPECT_EQ(opened, std::vector<std::string>{DLG_ABOUT::WEBADDRESS});
    ASSERT_EQ(box.calls().size(), works ? 0u : 1u);
    if (works) continue;
    EXPECT_EQ(box.calls()[0].text, std::string("Unable to open ") + DLG_ABOUT::WEBADDRESS);
    EXPECT_EQ(box.calls()[0].caption, "Error");
  }
  // The hook refers to the local list of opened addresses, so it must be removed before the test
  // returns.
  COCOAEX::SETOPENERHOOK({});
}

// ---- alignment zone ------------------------------------------------------------------------------

TEST(AlignDialog, CaptionShowsTheBaselineZone) {
  // The caption depends on BLUEINDEX as it stands when the form is built, so each index is set
  // before its own form: 1 gives the baseline caption, 3 the general one.
  DIABASE::BLUEINDEX = 1;
  DLG_ALIGN::TForm_Align baseline;
  EXPECT_EQ(baseline.windowTitle(), QStringLiteral("Baseline zone"));
  DIABASE::BLUEINDEX = 3;
  DLG_ALIGN::TForm_Align other;
  EXPECT_EQ(other.windowTitle(), QStringLiteral("Alignment zone"));
}

TEST(AlignDialog, ShowsTheZoneAndReturnsTheEditedValues) {
  zelktest::ScriptedMessageBox box;
  DIABASE::BLUEINDEX = 2;
  // ATOP and ABOTTOM carry the zone both ways. The form takes 720 and 700 into its fields and then
  // sets the globals to NOZONE, so the caller sees a zone only after an accepted OK.
  DIABASE::ATOP = 720;
  DIABASE::ABOTTOM = 700;
  DLG_ALIGN::TForm_Align form;
  EXPECT_EQ(form.d_top->text(), QStringLiteral("720"));
  EXPECT_EQ(form.d_bottom->text(), QStringLiteral("700"));
  EXPECT_EQ(DIABASE::ATOP, DIABASE::NOZONE);  // cancelled until OK
  // 40000 is refused with one message, and the valid 700 in the other field is not stored either.
  // The form stays unaccepted, so the entry can be corrected and OK pressed again.
  form.d_top->setText(QStringLiteral("40000"));
  form.IDOkClick();
  EXPECT_EQ(box.calls().size(), 1u);
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_EQ(DIABASE::ATOP, DIABASE::NOZONE);
  EXPECT_EQ(DIABASE::ABOTTOM, DIABASE::NOZONE);
  form.d_top->setText(QStringLiteral("730"));
  form.IDOkClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(DIABASE::ATOP, 730);
  EXPECT_EQ(DIABASE::ABOTTOM, 700);
}

TEST(AlignDialog, CancelLeavesNoZone) {
  DIABASE::BLUEINDEX = 2;
  DIABASE::ATOP = 10;
  DIABASE::ABOTTOM = 0;
  whenModal([](QWidget* w) { buttonNamed(w, QStringLiteral("Cancel"))->click(); });
  EXPECT_EQ(TTHDIA::ALIGN_DLG(nullptr), TTHDIA::MRCANCEL);
  // The zone passed in, 10 and 0, is not put back on Cancel. A caller that needs the old values
  // has to keep them itself and test for NOZONE.
  EXPECT_EQ(DIABASE::ATOP, DIABASE::NOZONE);
  EXPECT_EQ(DIABASE::ABOTTOM, DIABASE::NOZONE);
}

// ---- stems ---------------------------------------------------------------------------------------

TEST(StemDialog, ParsesStemFields) {
  struct Case {
    const char* text;
    bool valid;
    int32_t width;
    std::vector<int32_t> list;
  };
  // The first number is the standard width, and it is also merged into the list before the first
  // larger value. From "80 70 90" the 80 goes between 70 and 90. In "80 90 70" it goes before the
  // 90 and the 70 stays last, so the list is not sorted. A width of 0 leaves the list empty.
  const Case cases[] = {
      {"80 70 90", true, 80, {70, 80, 90}},
      {"80", true, 80, {80}},
      {"0", true, 0, {}},
      {"  80 90  ", true, 80, {80, 90}},
      {"80 90 70", true, 80, {80, 90, 70}},
      {"80 70", true, 80, {70, 80}},
      {"2023", true, 2023, {2023}},
      {"2024", false, 0, {}},
      {"80  70", false, 0, {}},
      {"", false, 0, {}},
      {"80 -1", false, 0, {}},
      {"80 7x", false, 0, {}},
      {"1 2 3 4 5 6 7 8 9 10 11 12", true, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13", false, 0, {}},
  };
  // The rows also fix the limits: 2023 is the largest number taken, twelve numbers fit but
  // thirteen do not, and blanks are accepted at the ends but not doubled between numbers.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No valid row yields a width of -7 or a list of just 99, so finding them afterwards proves
    // that a refused text left both outputs alone.
    int32_t width = -7;
    ZELK3H::TDELTA list;
    list.COUNT = 1;
    list.VALUE[1] = 99;
    EXPECT_EQ(DLG_STEM::PARSESTEMS(c.text, width, list), c.valid);
    if (c.valid) {
      EXPECT_EQ(width, c.width);
      EXPECT_EQ(listOf(list), c.list);
    } else {
      EXPECT_EQ(width, -7);  // nothing stored
      EXPECT_EQ(listOf(list), std::vector<int32_t>{99});
    }
  }
}

TEST(StemDialog, PutAndGetRoundTrip) {
  const std::vector<std::vector<int32_t>> lists = {{70, 80, 90}, {80}, {}, {60, 80, 100, 120}};
  const int32_t widths[] = {80, 80, 0, 80};
  for (size_t i = 0; i < lists.size(); ++i) {
    ZELK3H::TDELTA list;
    list.COUNT = static_cast<uint16_t>(lists[i].size());
    for (size_t k = 0; k < lists[i].size(); ++k) list.VALUE[k + 1] = lists[i][k];
    // The width has to be written first and not a second time in its place: 80 with 70, 80, 90
    // becomes "80 70 90", from which the parser rebuilds the same list.
    const std::string text = DLG_STEM::STEMSTEXT(widths[i], list);
    int32_t width = -1;
    ZELK3H::TDELTA back;
    ASSERT_TRUE(DLG_STEM::PARSESTEMS(text, width, back)) << text;
    EXPECT_EQ(width, widths[i]);
    EXPECT_EQ(listOf(back), lists[i]) << text;
  }
}

TEST(StemDialog, ShowsAndStoresTheFontsStems) {
  zelktest::ScriptedMessageBox box;
  ZELK3H::TCCDSTORE& c = ZELK3H::CCDSTORE;
  // The form writes into the global store on OK, so a full copy is kept and put back at the end.
  const ZELK3H::TCCDSTORE saved = c;
  c.STDHW = 80;
  c.STEMSNAPH.COUNT = 3;
  c.STEMSNAPH.VALUE[1] = 70;
  c.STEMSNAPH.VALUE[2] = 80;
  c.STEMSNAPH.VALUE[3] = 90;
  c.STDVW = 0;
  c.STEMSNAPV.COUNT = 0;
  c.FORCEBOLD = 1;
  DLG_STEM::TForm_stem form;
  EXPECT_EQ(form.d_hstem->text(), QStringLiteral("80 70 90"));
  EXPECT_EQ(form.d_vstem->text(), QStringLiteral("0"));
  EXPECT_TRUE(form.d_forcebold->isChecked());

  // an invalid horizontal field changes nothing
  form.d_hstem->setText(QStringLiteral("85  70"));
  form.d_vstem->setText(QStringLiteral("100 110"));
  form.IDOkClick();
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Invalid entry.");
  EXPECT_EQ(c.STDHW, 80);
  // The vertical field held a valid "100 110", yet nothing of it was stored: both fields have to
  // parse before either is written.
  EXPECT_EQ(c.STDVW, 0);
  EXPECT_NE(form.result(), QDialog::Accepted);

  form.d_hstem->setText(QStringLiteral("85 70"));
  form.d_forcebold->setChecked(false);
  form.IDOkClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(c.STDHW, 85);
  EXPECT_EQ(listOf(c.STEMSNAPH), (std::vector<int32_t>{70, 85}));
  // This comes from the text typed before the refused OK, since the field kept its contents.
  EXPECT_EQ(c.STDVW, 100);
  EXPECT_EQ(listOf(c.STEMSNAPV), (std::vector<int32_t>{100, 110}));
  EXPECT_EQ(c.FORCEBOLD, 0);
  c = saved;
}

// ---- feature errors ------------------------------------------------------------------------------

TEST(FeatureErrorDialog, IgnoreContinuesAndClosingStops) {
  QWidget main;
  // Disabled at the start, so that the test can see the launcher enable the window for the dialog
  // and disable it again afterwards.
  main.setEnabled(false);
  MODDIA2::GLOBAL2_HWINDOW = &main;
  MODDIA2::EDETAILS = "line 3: unknown glyph";
  whenModal([&main](QWidget* w) {
    EXPECT_TRUE(main.isEnabled());  // enabled while the dialog shows
    auto* f = static_cast<DLG_ERROR::TForm_error*>(w);
    EXPECT_EQ(f->d_details->toPlainText(), QStringLiteral("line 3: unknown glyph"));
    f->IDIgnore->click();
  });
  EXPECT_EQ(MODDIA2::ERROR_DLG(), 0);
  EXPECT_EQ(MODDIA2::EERESULT, 0);
  EXPECT_FALSE(main.isEnabled());

  // Closing the window without Ignore must set EERESULT to 1. The run before left it at 0, so the
  // 1 can only come from this one.
  whenModal([](QWidget* w) { w->close(); });
  MODDIA2::ERROR_DLG();
  EXPECT_EQ(MODDIA2::EERESULT, 1);
  // The global points at a local widget, so it is cleared before that widget is destroyed.
  MODDIA2::GLOBAL2_HWINDOW = nullptr;
}

TEST(Launchers, WrappersRunAroundTheLauncher) {
  // Each stage adds its own decimal digit, so the sum shows which stages ran: 1 after the first
  // wrapper, 101 after the launcher, 111 after the second wrapper. The checks on the way fix the
  // order.
  int calls = 0;
  TTHDIA::SETDIALOGWRAPPERS([&] { calls += 1; }, [&] {
    EXPECT_EQ(calls, 101) << "after the launcher";
    calls += 10;
  });
  // RUNWRAPPED has to hand back the launcher's own result, here MRCANCEL, after both wrappers have
  // run.
  EXPECT_EQ(TTHDIA::RUNWRAPPED([&] {
              EXPECT_EQ(calls, 1) << "after the first wrapper";
              calls += 100;
              return TTHDIA::MRCANCEL;
            }),
            TTHDIA::MRCANCEL);
  EXPECT_EQ(calls, 111);
  // The wrappers refer to the local counter and must be taken off before it goes out of scope.
  TTHDIA::SETDIALOGWRAPPERS({}, {});
}
