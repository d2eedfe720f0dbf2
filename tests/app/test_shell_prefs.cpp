// Preferences: reading with defaults, writing at close, the close question and the dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QToolBar>

#include <filesystem>
#include <memory>

#include "app/zelk3_session.h"
#include "app/thwindow.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_links.h"
#include "app/zelk3_prefs.h"
#include "app/zelk3_prefsdlg.h"
#include "fontwindows/thcmapwnd.h"
#include "model/diabase_parse.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"

namespace fs = std::filesystem;
using ZELK3LINKS::GETNUM;
using ZELK3LINKS::GETTEXT;
using ZELK3LINKS::NUM;
using ZELK3LINKS::TEXT;

namespace {

// Follows the preferences from stored text into the running program and back to the store. Each
// test of the fixture begins with an emptied store; where values are needed they go in through
// store() before a Thwindow is built, since the window takes them up as it starts. Closing the
// window writes the values in use, and stored() then looks at the result through a QSettings of
// its own. The integer parser and the dialog are tested without a window.
class ShellPrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "Zelk", "Zelk");
    s.clear();
    s.sync();
    // The messages pile up in a shared list, and tests below expect it to be empty or to hold
    // exactly one.
    zelktest::clearMessages();
  }
  // Stores values as a previous run would have left them.
  static void store(std::initializer_list<std::pair<const char*, const char*>> kv) {
    for (const auto& [k, v] : kv) OSSPEC::PREF_WRITE(k, v);
    // A failed ASSERT leaves only this helper; the calling test would run on.
    ASSERT_TRUE(OSSPEC::PREF_CLOSE(0));
  }
  // A key that was never written gives "<missing>", which keeps it apart from a key stored with an
  // empty text.
  static std::string stored(const char* key) {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "Zelk", "Zelk");
    return s.value(key, "<missing>").toString().toStdString();
  }
};

}  // namespace

// Leading blanks, a minus sign and the hexadecimal prefixes $ and 0x are accepted, so $1F gives 16
// + 15 = 31. A trailing blank or letter, a lone minus and a value beyond 32 bits are refused.
TEST(ShellPrefsParse, IntegerTexts) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"5", true, 5},         {"-12", true, -12},     {"  7", true, 7},      {"$1F", true, 31},
      {"0x10", true, 16},     {"abc", false, 0},      {"7 ", false, 0},      {"", false, 0},
      {"-", false, 0},        {"2147483647", true, 2147483647},           {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN},               {"12a", false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(ZELK3PREFS::PARSEINT(c.text, v), c.ok) << c.text;
    // Nothing is expected of v after a refusal, so callers must look at the result first.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST_F(ShellPrefs, QuittingWritesThePreferences) {
  {
    ZELK3::Thwindow w;
    ZELK3::GRID = 250;
    ZELK3::GRIDON = true;
    EXPECT_TRUE(w.close());
  }
  EXPECT_EQ(stored("Gridsize"), "250");
  EXPECT_EQ(stored("Grid"), "1");
  // The test set none of these keys and the store began empty: closing writes the start values
  // too, not just what changed.
  EXPECT_EQ(stored("Mapping"), "1");
  EXPECT_EQ(stored("Mappingmode"), "2");
  EXPECT_EQ(stored("TT_GM_fontsize"), "160");
  EXPECT_EQ(stored("Previewtext"), "AaBbCcDdEeFfGgHh");
  EXPECT_EQ(stored("Buttonstyle"), "0");  // first close: 255 becomes 0
  EXPECT_TRUE(zelktest::quietMessages().empty());  // no font open: nothing asked
  // The next start reads them back.
  ZELK3::Thwindow again;
  EXPECT_EQ(ZELK3::GRID, 250);
  EXPECT_TRUE(ZELK3::GRIDON);
  EXPECT_TRUE(ZELK3::HM1505->isChecked());
}

TEST_F(ShellPrefs, StoredValuesComeBackAsTheProgramReadsThem) {
  store({{"Mappingmode", "3"},
         {"Sense", "abc"},
         {"TT_PM_filename", "  "},
         {"TT_GM_fontsize", "125"},
         {"cmadjust", "2"},
         {"Rulers", "2"},
         {"Previewtext", ""},
         {"Key3", "Outline"}});
  {
    ZELK3::Thwindow w;
    // A stored 3 becomes 1, not the 2 that an empty store leads to.
    EXPECT_EQ(ZELK3H::MAPVIEW, 1);
    EXPECT_EQ(GETNUM(NUM::SENS), 5);
    // A name of blanks counts as no name and gives way to the default.
    EXPECT_EQ(GETTEXT(TEXT::FF_SAMPLE), "Random-English");
    // The size is stored in tenths: 125 is read as 12.5 and goes back as 125.
    EXPECT_DOUBLE_EQ(GETNUM(NUM::FF_GRIDSIZE), 12.5);
    EXPECT_EQ(GETNUM(NUM::CMADJUST), 0);  // only 1 switches it on
    EXPECT_EQ(GETNUM(NUM::RULERS), 1);    // any non-zero number does
    EXPECT_EQ(GETTEXT(TEXT::PREVIEWTEXT), "AaBbCcDdEeFfGgHh");
    EXPECT_EQ(GETTEXT(TEXT::KEY3), "Outline");
    w.close();
  }
  // Closing writes the value in use, so the unusable 3 is gone from the store.
  EXPECT_EQ(stored("Mappingmode"), "1");
  EXPECT_EQ(stored("TT_GM_fontsize"), "125");
  EXPECT_EQ(stored("Key3"), "Outline");
}

TEST_F(ShellPrefs, LongTextsAreCutTo255Characters) {
  const std::string longText(300, 'x');
  OSSPEC::PREF_WRITE("Previewtext", longText);
  ASSERT_TRUE(OSSPEC::PREF_CLOSE(0));
  // The text is read back through PREF_READ, so this does not tell whether the cut is made in
  // writing or in reading.
  EXPECT_EQ(OSSPEC::PREF_READ("Previewtext").size(), 255u);
}

TEST_F(ShellPrefs, WindowSizesAndToolbarStyle) {
  store({{"Winwidth", "700"}, {"Winheight", "500"}, {"Buttonstyle", "1"}, {"Mapwidth", "260"}, {"Mapheight", "300"}});
  {
    ZELK3::Thwindow w;
    EXPECT_FALSE(w.isMaximized());
    // This needs a screen with room for 700 by 500; on a smaller one the window would be fitted to
    // it.
    EXPECT_EQ(w.size(), QSize(700, 500));
    EXPECT_EQ(w.findChild<QToolBar*>(), nullptr);  // Buttonstyle 1: no toolbar
    EXPECT_EQ(ZELK3::GLOBAL_HCMAPWND->size(), QSize(260, 300));
    // Hidden at close: the map size stays as stored; maximised: the size is written as 0.
    ZELK3::GLOBAL_HCMAPWND->resize(400, 400);
    ZELK3::CMAPON = false;
    w.setWindowState(Qt::WindowMaximized);
    w.close();
  }
  EXPECT_EQ(stored("Buttonstyle"), "1");
  EXPECT_EQ(stored("Mapwidth"), "260");
  EXPECT_EQ(stored("Winwidth"), "0");
  EXPECT_EQ(stored("Winheight"), "0");
  // The stored zeros stand for a maximised window, so the next start must open that way.
  ZELK3::Thwindow again;
  EXPECT_TRUE(again.isMaximized());
}

// A size stored on a larger screen: the window opens within this screen's available area (its
// frame, with the title bar assumed before the window manager draws one), moved first and made
// smaller only where it must; the stored size stays unless the user resizes the window.
TEST_F(ShellPrefs, ASizeStoredOnALargerScreenFitsThisOne) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QMargins title(1, 30, 1, 1);
  struct Case {
    const char* what;
    int width, height;  // stored
    bool userResizes;
  };
  const Case cases[] = {
      {"too tall", area.width() - 100, area.height() + 100, false},
      {"too wide", area.width() + 200, area.height() - 100, false},
      {"too large both ways", area.width() + 200, area.height() + 100, false},
      {"the user makes it smaller", area.width() + 200, area.height() + 100, true},
      {"fits as it is", area.width() - 100, area.height() - 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string w = std::to_string(c.width), h = std::to_string(c.height);
    store({{"Winwidth", w.c_str()}, {"Winheight", h.c_str()}});
    QSize kept;
    {
      ZELK3::Thwindow win;
      EXPECT_FALSE(win.isMaximized());
      const QRect frame = win.geometry().marginsAdded(title);
      EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
      // as large as the screen allows, each way
      EXPECT_EQ(win.width(), std::min(c.width, area.width() - title.left() - title.right()));
      // With an area 800 high, a stored 900 gives 800 - 30 - 1 = 769, while a stored 700 stays as
      // it is.
      EXPECT_EQ(win.height(), std::min(c.height, area.height() - title.top() - title.bottom()));
      // If the area starts at 0, a window at 40 that is 100 narrower than the area leaves 60 free,
      // so nothing calls for a sideways move.
      if (c.width < area.width()) EXPECT_EQ(win.x(), 40) << "a window that fits wide is not moved sideways";
      // Twenty less each way differs from both the stored and the fitted size, so the size written
      // can only come from this resize.
      if (c.userResizes) win.resize(win.width() - 20, win.height() - 20);
      kept = c.userResizes ? win.size() : QSize(c.width, c.height);
      win.close();
    }
    EXPECT_EQ(stored("Winwidth"), std::to_string(kept.width()));
    EXPECT_EQ(stored("Winheight"), std::to_string(kept.height()));
  }
}

// Exactly 10 is still refused. Only the width is checked, not the height.
TEST_F(ShellPrefs, MapSizeAppliedOnlyAboveTen) {
  store({{"Mapwidth", "10"}, {"Mapheight", "300"}});
  ZELK3::Thwindow w;
  EXPECT_NE(ZELK3::GLOBAL_HCMAPWND->width(), 10);
}

TEST_F(ShellPrefs, ClosingWithAFontOpenAsksToSave) {
  // For Cancel and No the save result is the opposite of the expected close, so a close that
  // wrongly followed it would fail the row.
  struct Case {
    uint32_t answer;
    bool saveResult;
    bool closes;
  } cases[] = {
      {WINDOWS2::IDCANCEL, true, false},
      {WINDOWS2::IDNO, false, true},
      {WINDOWS2::IDYES, false, false},  // save cancelled or failed: keeps running
      {WINDOWS2::IDYES, true, true},
  };
  for (const Case& c : cases) {
    // Empties the store again for each row; otherwise the keys written by the No row would still
    // be there when the failed save must leave none.
    SetUp();
    ZELK3::Thwindow w;
    w.show();
    ZELK3::FOPEN = true;
    ZELK3::FONTEDITED = true;  // something to lose
    int saves = 0;
    ZELK3::Thwindow::SAVEGLYPHSOUT = [&] {
      ++saves;
      return c.saveResult;
    };
    zelktest::ScriptedMessageBox box;
    box.answer(c.answer);
    EXPECT_EQ(w.close(), c.closes) << c.answer;
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, "Save before closing?");
    EXPECT_EQ(box.calls()[0].caption, "Close");
    EXPECT_EQ(box.calls()[0].flags, 35u);
    EXPECT_EQ(saves, c.answer == WINDOWS2::IDYES ? 1 : 0);
    EXPECT_EQ(stored("Mapping") != "<missing>", c.closes) << "preferences written only when closing";
    EXPECT_EQ(ZELK3::FOPEN, !c.closes);
    if (c.answer == WINDOWS2::IDYES) {
      EXPECT_TRUE(DIABASE::GFSFULL);
    }
    // A refused close leaves this global true, so it is cleared before the window is destroyed and
    // the next row starts.
    ZELK3::FOPEN = false;
  }
  // The hook is static and still refers to locals of the last pass, so it must be replaced before
  // anything calls it again.
  ZELK3::Thwindow::SAVEGLYPHSOUT = [] { return false; };
}

TEST_F(ShellPrefs, AFailedWriteIsReported) {
  const fs::path file = OSSPEC::PREF_FILENAME();
  // A file of that name would keep the folder from being made.
  fs::remove(file);
  fs::create_directories(file);  // a folder where the file should be: the write fails
  {
    ZELK3::Thwindow w;
    EXPECT_TRUE(w.close());  // the program still ends
  }
  // Removed before the ASSERT below can end the test, as a folder left here would make later
  // writes fail too.
  fs::remove_all(file);
  const auto& msgs = zelktest::quietMessages();
  // The window has been closed and destroyed by now, so one message also means that the failure is
  // not reported twice.
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].text, "Unable to save preferences. Try re-installing.");
  EXPECT_EQ(msgs[0].caption, "Error");
  EXPECT_EQ(msgs[0].flags, 48u);
}

TEST_F(ShellPrefs, PreferencesDialogOkCopiesAndCancelKeeps) {
  ZELK3LINKS::SETNUM(NUM::SENS, 4);
  ZELK3LINKS::SETNUM(NUM::NORMALPASTE, 1);
  ZELK3LINKS::SETNUM(NUM::TOOLHORIZ, 1);
  {
    DLG_PREFERENCES::Tform_preferences f;
    EXPECT_EQ(f.windowTitle().toStdString(), "Preferences");
    EXPECT_EQ(f.d_sens->minimum(), 3);
    EXPECT_EQ(f.d_sens->maximum(), 7);
    EXPECT_EQ(f.d_sens->value(), 4);
    // The check box is the reverse of NORMALPASTE: a 1 shows it unchecked, and checking it stores
    // 0.
    EXPECT_FALSE(f.d_pastemode->isChecked());
    f.d_sens->setValue(7);
    f.d_pastemode->setChecked(true);
    f.d_enhoriz->setChecked(false);
    // The controls differ from the stored numbers by now, so unchanged numbers afterwards show
    // that editing a control alone stores nothing.
    f.reject();
  }
  EXPECT_EQ(GETNUM(NUM::SENS), 4);
  EXPECT_EQ(GETNUM(NUM::NORMALPASTE), 1);
  EXPECT_EQ(GETNUM(NUM::TOOLHORIZ), 1);
  {
    DLG_PREFERENCES::Tform_preferences f;
    f.d_sens->setValue(7);
    f.d_pastemode->setChecked(true);
    f.d_enhoriz->setChecked(false);
    // Called directly, without running the dialog, so the copying and the Accepted result both
    // come from this handler.
    f.OKClicked();
    EXPECT_EQ(f.result(), QDialog::Accepted);
  }
  EXPECT_EQ(GETNUM(NUM::SENS), 7);
  EXPECT_EQ(GETNUM(NUM::NORMALPASTE), 0);
  EXPECT_EQ(GETNUM(NUM::TOOLHORIZ), 0);
}
