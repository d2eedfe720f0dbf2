// Start-up, the main window's menus, toolbar and status bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "app/cctoolbarcocoa.h"
#include "app/thwindow.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_links.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelkcross.h"
#include "editor/thtoolbox.h"
#include "fontwindows/thcmapwnd.h"
#include "model/hooklist.h"
#include "model/zelk3h_records.h"

namespace fs = std::filesystem;

namespace {

void clearStore() {
  QSettings s(QSettings::IniFormat, QSettings::UserScope, "Zelk", "Zelk");
  s.clear();
  s.sync();
}

QAction* item(ZELK3::Thwindow& w, const char* name) { return w.findChild<QAction*>(QString::fromLatin1(name)); }

class ShellWindow : public ::testing::Test {
 protected:
  void SetUp() override { clearStore(); }
};

}  // namespace

TEST(ShellStartup, FreshHomeGetsTheDataFolderAndItsSubFolders) {
  const fs::path home = qgetenv("HOME").toStdString();
  ZELKCROSS::PREPARE();
  const std::string data = ZELK3H::TRANSPATH;
  EXPECT_EQ(fs::path(data), home / "Documents" / "ZelkScripts");
  for (const char* sub : {"actions", "composites", "opentype", "temp_images", "opentype/groups", "opentype/kerning"})
    EXPECT_TRUE(fs::is_directory(fs::path(data) / sub)) << sub;
  // The installed resources hold the reference data; temporary files go to the private folder.
  EXPECT_TRUE(fs::is_directory(fs::path(ZELK3H::THISPATH) / "enc")) << ZELK3H::THISPATH;
  EXPECT_FALSE(ZELK3H::TEMPORY.empty());
  EXPECT_NE(ZELK3H::TEMPORY, "/tmp");
}

TEST(ShellStartup, MissingSubFoldersAreMadeAndExistingOnesKept) {
  const fs::path root = fs::path(qgetenv("HOME").toStdString()) / "partial";
  fs::create_directories(root / "opentype");
  std::ofstream(root / "opentype" / "keep.feax") << "x";
  ZELKCROSS::MAKEFOLDERS(root.string());
  EXPECT_TRUE(fs::is_directory(root / "opentype" / "kerning"));
  EXPECT_TRUE(fs::exists(root / "opentype" / "keep.feax"));
}

// Every hook whose default only stands in for a routine of the program is installed by the
// program's own start-up.
TEST(ShellStartup, NoHookKeepsItsPlaceholder) {
  ZELKCROSS::PREPARE();
  const std::unique_ptr<ZELK3::Thwindow> w(ZELKCROSS::START());
  std::string left;
  for (const std::string& name : HOOKLIST::PLACEHOLDERSLEFT()) left += "\n  " + name;
  EXPECT_TRUE(left.empty()) << "not installed at start-up:" << left;
}

TEST_F(ShellWindow, TitleStartValuesAndWindows) {
  auto w = std::make_unique<ZELK3::Thwindow>();
  EXPECT_EQ(w->windowTitle().toStdString(), "Zelk 3.2");
  EXPECT_EQ(ZELK3::GLOBAL_HWINDOW, w.get());
  EXPECT_EQ(ZELK3::VIEWMODE, 2);
  EXPECT_DOUBLE_EQ(ZELK3::MAG, 0.2);
  EXPECT_EQ(ZELK3::RULERSTEP, 1000);  // round(22 / 0.2) = 110
  EXPECT_FALSE(ZELK3::FOPEN);
  EXPECT_EQ(ZELK3::GGKERN, 3);
  EXPECT_EQ(ZELK3::HANDCUR, 65520);
  EXPECT_EQ(ZELK3::ORANGEPEN, (ZELK3::TRGBCOLOUR{33, 35, 37}));
  EXPECT_EQ(ZELK3H::GUIDELINES.SNAPMETRICS, 1);
  EXPECT_EQ(ZELK3H::TTOOLBOX.SimplifyLimit, 100);
  EXPECT_EQ(ZELK3H::TTOOLBOX.SimplifyMaxError, 70);
  // The floating windows exist from the start as tool windows of the main window.
  for (QWidget* f : {ZELK3::GLOBAL_HTOOLBOX, ZELK3::GLOBAL_HCMAPWND, ZELK3::GLOBAL_HKERN, ZELK3::GLOBAL_HLAYERS,
                     ZELK3::GLOBAL_HVALIDATE, ZELK3::GLOBAL_HVAR, ZELK3::GLOBAL_PREVIEWFORM}) {
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parentWidget(), w.get());
    EXPECT_TRUE(f->windowFlags() & Qt::Tool);
    EXPECT_FALSE(f->windowTitle().isEmpty());
  }
  EXPECT_EQ(ZELK3::GLOBAL_HPANELMAIN->parentWidget(), w.get());
  // Tracing is available (potrace): its command is shown.
  EXPECT_EQ(ZELK3::HASTRACELIBRARY, 2);
  EXPECT_TRUE(ZELK3::HM2510->isVisible());
  // The View menu checks "Nodes", the TT points view being the start view.
  EXPECT_TRUE(ZELK3::HM1502->isChecked());
  EXPECT_FALSE(ZELK3::HM1503->isChecked());
}

TEST_F(ShellWindow, MenuBarHasTheMenusInOrder) {
  ZELK3::Thwindow w;
  QStringList titles;
  for (QAction* a : w.menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles.join(',').toStdString(), "File,Edit,View,Font,Glyph,Contour,Point,Global,Help");
}

TEST_F(ShellWindow, MenuItemsCarryTheirCaptionsShortcutsAndNumbers) {
  ZELK3::Thwindow w;
  struct Row {
    const char* name;
    const char* caption;
    const char* shortcut;
    QAction* const* global;
  };
  const Row rows[] = {
      {"hmOpen_1001", "Open (.ttf .otf .ttc)", "Ctrl+O", &ZELK3::HM1001},
      {"hmSaveglyps_1004", "Save (.gfs) data…", "Ctrl+Shift+S", &ZELK3::HM1004},
      {"hmExit_1006", "Exit", "Ctrl+Q", &ZELK3::HM1006},
      {"hmUndo_1199", "Undo", "Alt+Z", &ZELK3::HM1199},
      {"hmRedo_1200", "Redo", "Alt+Shift+Z", &ZELK3::HM1200},
      {"hmGlyphPreview_1510", "Glyph preview", "Ctrl+H", &ZELK3::HM1510},
      {"hmSnaptogrid_1506", "Snap to grid", "Shift+G", &ZELK3::HM1506},
      {"hmSetguides_1560", "Set guidelines...", "Ctrl+Shift+W", &ZELK3::HM1560},
      {"hmInsertClip_1701", "Insert clipboard", "Ctrl+Shift+I", &ZELK3::HM1701B},
      {"hmShow_1701", "Show", "Ctrl+I", &ZELK3::HM1701},
      {"hmPref_1509", "Preferences…", "Ctrl+,", &ZELK3::HM1509},
      {"hmFFpreview_970", "Full-font preview…", "", &ZELK3::HM970},
      {"hmExport_2510B", "Export vectors (.svg)", "", &ZELK3::HM2510B},
      {"hmDelete_3500", "Delete", "Del", &ZELK3::HM3500},
      {"hmUnlinked_3501", "Unlinked corner curve", "8", &ZELK3::HM3501},
      {"hmSymmetric_3503", "Symmetric curve", "0", &ZELK3::HM3503},
      {"hmMakeFirst", "Make first node", "", &ZELK3::HMFIRST3499},
      {"hmRun_4304", "Run Action…", "Shift+L", &ZELK3::HM4304},
      {"hmGroups_4305", "Glyph Groups...", "", &ZELK3::HM4305},
      {"hmAbout_4501", "About Zelk 3.2…", "", &ZELK3::HM4501},
  };
  for (const Row& r : rows) {
    QAction* a = item(w, r.name);
    ASSERT_NE(a, nullptr) << r.name;
    EXPECT_EQ(a->text().toStdString(), r.caption) << r.name;
    EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText).toStdString(), r.shortcut) << r.name;
    EXPECT_EQ(*r.global, a) << r.name;
  }
  // Preferences, About and Exit are reachable (no application menu on this platform).
  for (QAction* a : {ZELK3::HM1509, ZELK3::HM4501, ZELK3::HM1006}) EXPECT_TRUE(a->isVisible());
}

TEST_F(ShellWindow, NoShortcutUsesTheMetaKeyOrIsTakenTwice) {
  ZELK3::Thwindow w;
  std::map<QString, QString> seen;
  for (QAction* a : w.findChildren<QAction*>()) {
    if (a->shortcut().isEmpty()) continue;
    const QString key = a->shortcut().toString(QKeySequence::PortableText);
    EXPECT_FALSE(key.contains("Meta")) << key.toStdString();
    const auto [it, fresh] = seen.emplace(key, a->objectName());
    EXPECT_TRUE(fresh) << key.toStdString() << " on " << it->second.toStdString() << " and "
                       << a->objectName().toStdString();
  }
}

TEST_F(ShellWindow, PreviewPopUpMenu) {
  ZELK3::Thwindow w;
  ASSERT_NE(ZELK3::GLOBAL_HPREVIEWMENU, nullptr);
  QStringList visible;
  for (QAction* a : ZELK3::GLOBAL_HPREVIEWMENU->actions())
    if (a->isVisible()) visible << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(visible.join('|').toStdString(),
            "Glyph preview|Text preview|-|Set preview  text|Show kerning|Show metrics|Show variation");
  EXPECT_TRUE(item(w, "hpvWaterfall")->isChecked());
  EXPECT_EQ(ZELK3::HPVARIATION, item(w, "hpvVariation"));
}

TEST_F(ShellWindow, ToolbarHas24ButtonsWithTooltipsAndIcons) {
  ZELK3::Thwindow w;
  QToolBar* bar = w.findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  QStringList tips;
  int separators = 0;
  for (QAction* a : bar->actions()) {
    if (a->isSeparator()) {
      ++separators;
      continue;
    }
    tips << a->toolTip();
    EXPECT_FALSE(a->icon().pixmap(24, 24).isNull()) << a->toolTip().toStdString();
  }
  ASSERT_EQ(tips.size(), 24);
  EXPECT_EQ(separators, 4);  // spaces between the five groups
  EXPECT_EQ(tips.front().toStdString(), "Save glyph (.gfs) data");
  EXPECT_EQ(tips.at(8).toStdString(), "Find glyph");
  EXPECT_EQ(tips.back().toStdString(), "Edit restricted");
  EXPECT_EQ(tips.at(ZELK3::SHOWFILLBUTTON - 1).toStdString(), "Show fill");
  EXPECT_TRUE(CCTOOLBARCOCOA::CITEM[ZELK3::SHOWFILLBUTTON].selectable);
  EXPECT_EQ(ZELK3::EDITRESTRICTEDBUTTON, 24);
  // The "Edit restricted" icon switches in place between its three pictures (no master, off, on).
  for (const char* icon : {"varonXN5.icns", "varXN5.icns", "vardisXN5.icns"}) {
    CCTOOLBARCOCOA::CCTOOLBAR_SETICON(24, icon);
    EXPECT_EQ(bar->actions().back(), CCTOOLBARCOCOA::ITEMACTION(24)) << icon;
    EXPECT_FALSE(CCTOOLBARCOCOA::ITEMACTION(24)->icon().pixmap(24, 24).isNull()) << icon;
  }
}

TEST_F(ShellWindow, ToolbarClicksAreIgnoredWhileSwitchedOff) {
  ZELK3::Thwindow w;
  int clicks = 0;
  CCTOOLBARCOCOA::CITEM[3].handler = [&] { ++clicks; };
  CCTOOLBARCOCOA::ITEMACTION(3)->setEnabled(true);  // the button itself may be clicked
  CCTOOLBARCOCOA::CCTOOLBAR_ENABLE(false);
  CCTOOLBARCOCOA::ITEMACTION(3)->trigger();
  EXPECT_EQ(clicks, 0);
  CCTOOLBARCOCOA::CCTOOLBAR_ENABLE(true);
  CCTOOLBARCOCOA::ITEMACTION(3)->trigger();
  EXPECT_EQ(clicks, 1);
  // "Show fill" shows the state the program gives it, not the click's.
  const int fill = ZELK3::SHOWFILLBUTTON;
  CCTOOLBARCOCOA::ITEMACTION(fill)->trigger();
  EXPECT_FALSE(CCTOOLBARCOCOA::ITEMACTION(fill)->isChecked());
  CCTOOLBARCOCOA::CCTOOLBAR_SETBUTTON(fill, true);
  EXPECT_TRUE(CCTOOLBARCOCOA::ITEMACTION(fill)->isChecked());
}

TEST_F(ShellWindow, StatusBarHasSixPanels) {
  ZELK3::Thwindow w;
  ASSERT_EQ(ZELK3::GLOBAL_HSTATUSBAR, w.statusBar());
  const int widths[6] = {1, 200, 370, 200, 100, 50};
  w.show();
  QStatusBar* bar = w.statusBar();
  auto panel = [&](int i) { return bar->findChild<QLabel*>(QStringLiteral("hStatusPanel%1").arg(i)); };
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(panel(i), nullptr) << i;
    EXPECT_EQ(panel(i)->maximumWidth(), widths[i]) << i;  // never wider than designed
  }
  // The default window (835) and the narrowest one: the bar is no wider than the window, every
  // panel lies inside it in order, and the panels share it in proportion to their widths.
  for (const int width : {835, w.minimumWidth()}) {
    w.resize(width, 620);
    QApplication::processEvents();
    EXPECT_LE(bar->width(), w.width()) << width;
    const double share = panel(2)->width() / 370.0;
    EXPECT_LE(share, 1.0) << width;
    int right = 0;
    for (int i = 1; i < 6; ++i) {
      EXPECT_GE(panel(i)->x(), right) << width << " panel " << i;
      EXPECT_LE(panel(i)->geometry().right(), bar->width()) << width << " panel " << i;
      EXPECT_NEAR(panel(i)->width(), widths[i] * share, 2.0) << width << " panel " << i;
      right = panel(i)->geometry().right();
    }
  }
}

TEST_F(ShellWindow, ToolsAndMappingToggleTheirWindows) {
  ZELK3::Thwindow w;
  w.show();
  w.SHOWFLOATING();
  ASSERT_TRUE(ZELK3::GLOBAL_HTOOLBOX->isVisible());  // "Tools" defaults to on
  ZELK3::HM1499->trigger();
  EXPECT_FALSE(ZELK3::GLOBAL_HTOOLBOX->isVisible());
  EXPECT_FALSE(ZELK3::TOOLSON);
  EXPECT_FALSE(ZELK3::HM1499->isChecked());
  ZELK3::HM1499->trigger();
  EXPECT_TRUE(ZELK3::GLOBAL_HTOOLBOX->isVisible());
  EXPECT_TRUE(ZELK3::TOOLSON);
  ZELK3::HM1500->trigger();
  EXPECT_FALSE(ZELK3::CMAPON);
  EXPECT_FALSE(ZELK3::GLOBAL_HCMAPWND->isVisible());
  EXPECT_FALSE(ZELK3::HM1500->isChecked());
  // the check marks follow the windows through the refresh of any later command
  ZELK3::HM1499->trigger();
  ASSERT_FALSE(ZELK3::GLOBAL_HTOOLBOX->isVisible());
  for (const auto& refresh : {ZELK3::CMENUGLYPH, ZELK3::CMENUPOINTS, ZELK3::CMENUUNDO, ZELK3::CMENUFONT}) {
    refresh();
    EXPECT_FALSE(ZELK3::HM1499->isChecked());
    EXPECT_FALSE(ZELK3::HM1500->isChecked());
  }
  ZELK3::HM1500->trigger();
  ZELK3::CMENUGLYPH();
  EXPECT_TRUE(ZELK3::GLOBAL_HCMAPWND->isVisible());
  EXPECT_TRUE(ZELK3::HM1500->isChecked());
  EXPECT_FALSE(ZELK3::HM1499->isChecked());
}

// With no font open the background items wait for one, as their sub-menu does: the items show
// disabled and their keys (Ctrl+I, Ctrl+Shift+I) do nothing, alike.
TEST_F(ShellWindow, BackgroundItemsWaitForAFont) {
  ZELK3::Thwindow w;
  w.show();
  ZELK3::CMENUFONT();
  for (QAction* a : {ZELK3::HM1700, ZELK3::HM1701, ZELK3::HM1701B, ZELK3::HM1702}) {
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  }
  EXPECT_EQ(ZELK3::HM1701->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
  EXPECT_EQ(ZELK3::HM1701B->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+I")));
  EXPECT_FALSE(ZELK3::HM1508->isEnabled());
}

TEST_F(ShellWindow, SmallScreenWithoutStoredSizeOpensMaximised) {
  ZELK3::Thwindow w;
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  const bool small = screen.width() < 836 || screen.height() < 660;
  EXPECT_EQ(w.isMaximized(), small);
}

// A main window that goes leaves no menu global pointing at its freed actions, and the menu
// state of a later window can be applied safely.
TEST(ShellWindowLifetime, MenuGlobalsDoNotOutliveTheirWindow) {
  {
    ZELK3::Thwindow w;
    ASSERT_NE(ZELK3::HM1000, nullptr);
  }
  EXPECT_EQ(ZELK3::HM1000, nullptr);
  EXPECT_EQ(ZELK3::HM1001, nullptr);
  ZELK3::Thwindow again;
  EXPECT_NE(ZELK3::HM1000, nullptr);
}

// Every menu item and toolbar button either has a handler in the window or is disabled, whatever the
// menu rules say; Exit stays enabled after a dialog; toolbar buttons follow their menu twins.
TEST_F(ShellWindow, ItemsWithoutAHandlerStayDisabled) {
  ZELK3::Thwindow w;
  ZELK3::FOPEN = true;  // the rules enable every font item
  ZELK3::PREDIALOG();   // a dialog runs ...
  ZELK3::POSTDIALOG();  // ... and ends
  int withHandler = 0, without = 0;
  for (QAction* a : w.findChildren<QAction*>()) {
    const QVariant h = a->property("handler");
    if (!h.isValid() || a->menu() || h.toString().isEmpty()) continue;
    if (w.HASHANDLER(h.toString().toStdString())) {
      ++withHandler;
    } else {
      ++without;
      EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString() << " " << h.toString().toStdString();
    }
  }
  EXPECT_GT(withHandler, 10);
  EXPECT_EQ(without, 0) << "every menu item and toolbar button has its command";
  EXPECT_TRUE(ZELK3::HM1006->isEnabled());  // Exit
  EXPECT_TRUE(ZELK3::HM1002->isEnabled());  // Save as: it has its handler
  // Undo: handler registered, enabled only with something to undo, like its toolbar button
  EXPECT_FALSE(ZELK3::HM1199->isEnabled());
  EXPECT_FALSE(CCTOOLBARCOCOA::ITEMACTION(3)->isEnabled());
  EXPECT_EQ(ZELK3::HM1199->shortcuts().size(), 2);  // Alt+Z and Ctrl+Z
  ZELK3::FOPEN = false;
}
