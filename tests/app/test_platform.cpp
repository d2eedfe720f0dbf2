// Message box, progress window, floating-window attachment and the small platform calls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QSysInfo>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/cocoaex.h"
#include "app/cocoaprogress.h"
#include "app/osspec.h"
#include "app/windows2_qt.h"
#include "model/seams.h"
#include "model/windows2.h"
#include "support/scripted.h"
#include "app/standin_opener.h"

namespace {

// A main window with two floating tool windows registered as the palette and the map window.
struct Windows {
  std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
  QWidget* palette;
  QWidget* map;
  Windows() {
    main->resize(400, 300);
    main->show();
    palette = new QWidget(main.get(), Qt::Tool);
    map = new QWidget(main.get(), Qt::Tool);
    palette->show();
    map->show();
    COCOAEX::HANDLE_HWINDOWXEX = main.get();
    COCOAEX::HANDLE_HTOOLBOXEX = palette;
    COCOAEX::HANDLE_HCMAPWNDEX = map;
  }
  ~Windows() {
    while (COCOAEX::CHILDCOUNTER() > 0) COCOAEX::MAKECHILDREN(false);
    COCOAEX::HANDLE_HWINDOWXEX = COCOAEX::HANDLE_HTOOLBOXEX = COCOAEX::HANDLE_HCMAPWNDEX = nullptr;
  }
};

// Runs f on the message box once it is showing.
void whenBoxShows(std::function<void(QMessageBox*)> f) {
  QTimer::singleShot(0, [f] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    f(box);
  });
}

}  // namespace

TEST(PlatformMessageBox, FlagsGiveButtonsIconsAndAnswers) {
  using B = QMessageBox::StandardButton;
  struct Case {
    uint32_t flags;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    B click;
    uint32_t answer;
  };
  const Case cases[] = {
      {0, B::Ok, QMessageBox::NoIcon, B::Ok, 1},
      {48, B::Ok, QMessageBox::Warning, B::Ok, 1},
      {64, B::Ok, QMessageBox::Information, B::Ok, 1},
      {33, B::Ok | B::Cancel, QMessageBox::Question, B::Ok, 1},
      {33, B::Ok | B::Cancel, QMessageBox::Question, B::Cancel, 2},
      {36, B::Yes | B::No, QMessageBox::Question, B::Yes, 6},
      {36, B::Yes | B::No, QMessageBox::Question, B::No, 7},
      {35, B::Yes | B::No | B::Cancel, QMessageBox::Question, B::Yes, 6},
      {35, B::Yes | B::No | B::Cancel, QMessageBox::Question, B::No, 7},
      {35, B::Yes | B::No | B::Cancel, QMessageBox::Question, B::Cancel, 2},
  };
  WINDOWS2::INSTALLQTMESSAGEBOX();
  for (const auto& c : cases) {
    bool shown = false;
    bool mboxWhileShown = false;
    whenBoxShows([&](QMessageBox* box) {
      shown = true;
      mboxWhileShown = WINDOWS2::MBOX;
      EXPECT_EQ(box->windowTitle(), "Caption");
      EXPECT_EQ(box->text(), "Some text");
      EXPECT_EQ(box->standardButtons(), c.buttons) << c.flags;
      EXPECT_EQ(box->icon(), c.icon) << c.flags;
      box->button(c.click)->click();
    });
    EXPECT_EQ(WINDOWS2::MESSAGEBOX(0, "Some text", "Caption", c.flags), c.answer) << c.flags;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(mboxWhileShown);
    EXPECT_FALSE(WINDOWS2::MBOX);
  }
  zelktest::installQuietSeams();
}

// A message of any length fits the screen, with its details shown too: a word too wide for the
// screen is cut, lines beyond the box's height are left to its details; the box and its OK button
// lie on the screen and the text shown begins with the message's start.
TEST(PlatformMessageBox, LongMessagesFitTheScreen) {
  WINDOWS2::INSTALLQTMESSAGEBOX();
  std::string words = "1 line of long.feax was not added:\n";
  while (words.size() < 100'000) words += "pos A V -60; ";
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += "line " + std::to_string(i) + " of many\n";
  const struct {
    const char* what;
    std::string text;
    bool details;
  } cases[] = {
      {"a line of 100 KB", words, true},
      {"a word of 5 MB", std::string(5'000'000, 'w'), true},
      {"a word of 100 KB among short ones", "Invalid group name: " + std::string(100'000, 'n') + " here", true},
      {"5000 lines", lines, true},
      {"a short message", "Some text", false},
  };
  for (const auto& c : cases) {
    bool shown = false;
    whenBoxShows([&](QMessageBox* box) {
      shown = true;
      const QRect screen = box->screen()->availableGeometry();
      auto fits = [&](const char* when) {
        const QRect frame = box->frameGeometry();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        const QRect button(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        EXPECT_TRUE(screen.contains(frame)) << c.what << " " << when << ": " << frame.x() << "," << frame.y() << " "
                                            << frame.width() << "x" << frame.height();
        EXPECT_TRUE(ok->isVisible() && screen.contains(button)) << c.what << " " << when;
      };
      fits("as it opens");
      EXPECT_TRUE(box->text().startsWith(QString::fromStdString(c.text.substr(0, 20)))) << c.what;
      EXPECT_LT(box->text().size(), 4000) << c.what;
      EXPECT_EQ(!box->detailedText().isEmpty(), c.details) << c.what;
      for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QMessageBox::ActionRole) {
          b->click();  // "Show Details..."
          QApplication::processEvents();
          fits("with its details");
        }
      box->button(QMessageBox::Ok)->click();
    });
    WINDOWS2::MESSAGEBOX(c.text, "Warning", WINDOWS2::MB_WARNING);
    EXPECT_TRUE(shown) << c.what;
  }
  zelktest::installQuietSeams();
}

TEST(PlatformMessageBox, FloatingWindowsAttachOnlyWhileTheBoxShows) {
  Windows w;
  bool attached = false;
  int level = -1;
  whenBoxShows([&](QMessageBox* box) {
    attached = COCOAEX::ISCHILDWINDOW(w.palette) && COCOAEX::ISCHILDWINDOW(w.map);
    level = COCOAEX::WINDOWLEVEL(w.palette);
    box->button(QMessageBox::Ok)->click();
  });
  WINDOWS2::QTMESSAGEBOX("x", "Error", 48);
  EXPECT_TRUE(attached);
  EXPECT_EQ(level, 0);
  EXPECT_FALSE(COCOAEX::ISCHILDWINDOW(w.palette));
  EXPECT_EQ(COCOAEX::WINDOWLEVEL(w.palette), 9);
  EXPECT_EQ(COCOAEX::CHILDCOUNTER(), 0);

  // A box shown from inside a dialog leaves the windows attached until the dialog ends.
  COCOAEX::MAKECHILDREN(true);
  whenBoxShows([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
  WINDOWS2::QTMESSAGEBOX("x", "Error", 48);
  EXPECT_TRUE(COCOAEX::ISCHILDWINDOW(w.palette));
  EXPECT_EQ(COCOAEX::CHILDCOUNTER(), 1);
  COCOAEX::MAKECHILDREN(false);
  EXPECT_FALSE(COCOAEX::ISCHILDWINDOW(w.palette));
}

// A message belongs to, and stands in front of, the window in front when it comes: the modal wizard
// (also when the file dialog it opened has just closed and no window has the keyboard yet), the
// floating window that has the keyboard, or else the last window that had it and is still shown.
TEST(PlatformMessageBox, BelongsToTheWindowInFront) {
  Windows w;
  WINDOWS2::INSTALLQTMESSAGEBOX();
  auto owner = [] {
    QWidget* parent = nullptr;
    whenBoxShows([&](QMessageBox* box) {
      parent = box->parentWidget();
      box->button(QMessageBox::Ok)->click();
    });
    WINDOWS2::MESSAGEBOX("Unable to load graphic.", "Error", 48);
    return parent;
  };
  // a dialog of the window in front, closed again (it goes when the block ends)
  auto fileDialogCloses = [](QWidget* parent) {
    QDialog files(parent);
    files.setWindowModality(Qt::ApplicationModal);
    files.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&files));
    files.hide();
  };

  w.map->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.map));
  EXPECT_EQ(owner(), w.map);
  fileDialogCloses(w.main.get());
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(owner(), w.map);

  QDialog wizard(w.main.get(), Qt::Dialog | Qt::WindowStaysOnTopHint);
  wizard.setWindowModality(Qt::ApplicationModal);
  wizard.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
  EXPECT_EQ(owner(), &wizard);
  fileDialogCloses(&wizard);
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(owner(), &wizard);
  wizard.hide();
  zelktest::installQuietSeams();
}

TEST(PlatformChildren, NestingCounter) {
  Windows w;
  auto* hidden = new QWidget(w.main.get(), Qt::Tool);  // not shown: never attached
  COCOAEX::HANDLE_HKERNEX = hidden;

  COCOAEX::MAKECHILDREN(true);
  COCOAEX::MAKECHILDREN(true);
  EXPECT_EQ(COCOAEX::CHILDCOUNTER(), 2);
  EXPECT_TRUE(COCOAEX::ISCHILDWINDOW(w.map));
  EXPECT_FALSE(COCOAEX::ISCHILDWINDOW(hidden));
  COCOAEX::MAKECHILDREN(false);  // inner: stays attached
  EXPECT_TRUE(COCOAEX::ISCHILDWINDOW(w.map));
  EXPECT_EQ(COCOAEX::WINDOWLEVEL(w.map), 0);
  COCOAEX::MAKECHILDREN(false);  // outer: detaches
  EXPECT_FALSE(COCOAEX::ISCHILDWINDOW(w.map));
  EXPECT_EQ(COCOAEX::WINDOWLEVEL(w.map), 9);
  COCOAEX::MAKECHILDREN(false);  // at 0 it stays 0
  EXPECT_EQ(COCOAEX::CHILDCOUNTER(), 0);
  COCOAEX::MAKECHILDREN(true);   // and the next pair works as before
  EXPECT_EQ(COCOAEX::CHILDCOUNTER(), 1);
  EXPECT_TRUE(COCOAEX::ISCHILDWINDOW(w.map));
  COCOAEX::MAKECHILDREN(false);
  EXPECT_FALSE(COCOAEX::ISCHILDWINDOW(w.map));
  COCOAEX::HANDLE_HKERNEX = nullptr;
}

TEST(PlatformProgress, WindowAndThreshold) {
  QWidget parent;
  parent.show();
  ASSERT_EQ(COCOAPROGRESS::CREATEPROGRESS(&parent, "Opening . . ."), 7);
  QWidget* win = COCOAPROGRESS::PROGRESSWINDOW();
  QProgressBar* bar = COCOAPROGRESS::PROGRESSBAR();
  ASSERT_NE(win, nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(COCOAPROGRESS::SESSIONRUNNING());
  EXPECT_EQ(win->windowTitle(), "Opening . . .");
  EXPECT_EQ(win->size(), QSize(370, 50));
  EXPECT_EQ(bar->geometry(), QRect(10, 5, 350, 50));
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(win->windowModality(), Qt::ApplicationModal);
  EXPECT_FALSE(win->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(COCOAEX::WINDOWLEVEL(win), 9);
  EXPECT_EQ(bar->value(), 0);

  COCOAPROGRESS::UPDATEPROGRESS(1);  // below the threshold
  EXPECT_EQ(bar->value(), 0);
  std::vector<int> shown;
  for (int p = 0; p <= 10; ++p) {
    COCOAPROGRESS::UPDATEPROGRESS(static_cast<uint8_t>(p));
    shown.push_back(bar->value());
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10}));
  COCOAPROGRESS::UPDATEPROGRESS(3);  // never back
  EXPECT_EQ(bar->value(), 10);
  // moves within a frame may share one paint, but 100 is painted before the call returns
  struct PaintWatch : QObject {
    int painted = -1;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted = static_cast<QProgressBar*>(o)->value();
      return false;
    }
  } watch;
  bar->installEventFilter(&watch);
  for (int p = 12; p <= 98; p += 2) COCOAPROGRESS::UPDATEPROGRESS(static_cast<uint8_t>(p));
  EXPECT_EQ(bar->value(), 98);
  COCOAPROGRESS::UPDATEPROGRESS(100);
  EXPECT_EQ(bar->value(), 100);
  EXPECT_EQ(watch.painted, 100);
  bar->removeEventFilter(&watch);

  COCOAPROGRESS::DESTROYPROGRESS();
  EXPECT_FALSE(COCOAPROGRESS::SESSIONRUNNING());
  // nothing modal is left: every other window takes input again
  EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(COCOAPROGRESS::PROGRESSWINDOW(), nullptr);
  EXPECT_EQ(COCOAPROGRESS::PROGRESSBAR(), nullptr);
  COCOAPROGRESS::UPDATEPROGRESS(50);  // idle: nothing happens
  COCOAPROGRESS::DESTROYPROGRESS();
}

TEST(PlatformProgress, HundredRightAfterCreation) {
  ASSERT_EQ(COCOAPROGRESS::CREATEPROGRESS(nullptr, "Saving . . ."), 7);
  COCOAPROGRESS::UPDATEPROGRESS(100);
  EXPECT_EQ(COCOAPROGRESS::PROGRESSBAR()->value(), 100);
  // A second job's window replaces the first one instead of leaving it open.
  QPointer<QWidget> first = COCOAPROGRESS::PROGRESSWINDOW();
  ASSERT_EQ(COCOAPROGRESS::CREATEPROGRESS(nullptr, "Saving . . ."), 7);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(COCOAPROGRESS::PROGRESSBAR()->value(), 0);
  COCOAPROGRESS::DESTROYPROGRESS();
}

TEST(PlatformOsspec, LocalToGlobalKeepsLow16BitsSigned) {
  struct Case { int32_t in, out; };
  const Case cases[] = {{70000, 4464}, {-70000, -4464}, {32768, -32768}, {65535, -1}, {123, 123}, {-5, -5}};
  for (auto c : cases) {
    int32_t x = c.in, y = c.in;
    OSSPEC::LOCALTOGLOBAL(nullptr, x, y);
    EXPECT_EQ(x, c.out) << c.in;
    EXPECT_EQ(y, c.out) << c.in;
  }
}

TEST(PlatformOsspec, InControlIsTheAltKey) {
  struct Case { Qt::KeyboardModifiers mods; bool on; };
  const Case cases[] = {
      {Qt::NoModifier, false},
      {Qt::ControlModifier, false},
      {Qt::MetaModifier, false},
      {Qt::ShiftModifier | Qt::ControlModifier, false},
      {Qt::AltModifier, true},
      {Qt::AltModifier | Qt::ShiftModifier, true},
  };
  for (auto c : cases) EXPECT_EQ(WINDOWS2::INCONTROL(c.mods), c.on) << c.mods.toInt();
}

TEST(PlatformOsspec, SystemVersion) {
  const std::string v = OSSPEC::GETMACVERSION();
  EXPECT_FALSE(v.empty());
  EXPECT_LE(v.size(), 255u);
  const std::string os = QSysInfo::prettyProductName().toStdString();
  EXPECT_EQ(v, os.empty() ? " " : os.substr(0, 255));
}

// The folder buttons show folders only; anything else, or a file browser that fails, is reported.
TEST(PlatformOsspec, ViewFolderShowsOnlyFoldersAndReportsFailures) {
  zelktest::TempDir dir;
  std::vector<std::string> opened;
  bool works = true;
  COCOAEX::SETOPENERHOOK([&](const std::string& f, COCOAEX::OpenerDone done) {
    opened.push_back(f);
    done(works);
  });
  const auto file = dir / "notes.txt";
  ASSERT_TRUE(zelk::writeFileAtomic(file, "x", 1));
  const std::string folder = std::filesystem::absolute(dir.path()).string();
  struct Case {
    std::string path;
    bool browserWorks, result, opens;
    std::string message;  // "" when none
  };
  const Case cases[] = {
      {dir.path().string(), true, true, true, ""},
      {dir.path().string(), false, true, true, "Unable to open " + folder},
      {file.string(), true, false, false, "Unable to open " + file.string()},
      {(dir / "missing").string(), true, false, false, "Unable to open " + (dir / "missing").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.browserWorks ? "" : ", the browser fails"));
    opened.clear();
    works = c.browserWorks;
    zelktest::ScriptedMessageBox box;
    EXPECT_EQ(OSSPEC::VIEWFOLDER(c.path), c.result);
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{folder} : std::vector<std::string>{});
    ASSERT_EQ(box.calls().size(), c.message.empty() ? 0u : 1u);
    if (c.message.empty()) continue;
    EXPECT_EQ(box.calls()[0].text, c.message);
    EXPECT_EQ(box.calls()[0].caption, "Error");
    EXPECT_EQ(box.calls()[0].flags, 48u);
  }
  COCOAEX::SETOPENERHOOK({});
}

// The desktop's opener runs as a child process; its result arrives later from the event loop, once
// it has ended, however long it took: it worked when it ends with 0, it failed when it ends with
// another status, by a signal, or cannot be started. A local path goes as a file: URL.
TEST(PlatformOpener, ResultOfTheDesktopsOpener) {
  const std::string web = "https://www.example.org/zelk/forum/";
  const std::string noMethod = zelktest::StandInOpener::kNoMethod;
  struct Case {
    const char* what;
    std::string target;
    bool present;
    std::string then;  // how the opener ends
    bool ok;
  };
  const Case cases[] = {
      {"opens a file", "/tmp/a b/\u00fc.pdf", true, "", true},
      {"opens a web address", web, true, "", true},
      {"has no method", web, true, noMethod, false},
      // as xdg-open on a busy machine: seconds before it finds that no viewer is installed
      {"has no method after a while", web, true, "/bin/sleep 1\n" + noMethod, false},
      {"is killed", web, true, "kill -9 $$\n", false},
      {"is not there", web, false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zelktest::StandInOpener opener(c.present, c.then);
    std::optional<bool> result;
    COCOAEX::OPENEXTERNAL(c.target, [&](bool ok) { result = ok; });
    EXPECT_FALSE(result.has_value());  // never from inside the call
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    EXPECT_EQ(*result, c.ok);
    const std::string asked = c.target == web ? web : "file:///tmp/a%20b/%C3%BC.pdf";
    EXPECT_EQ(opener.opened(), c.present ? asked + "\n" : "");
  }
  EXPECT_TRUE(QTest::qWaitFor([] { return qApp->findChildren<QProcess*>().isEmpty(); }, 30000));
}

// An opener that keeps running (one that waits for the viewer it started) gets no answer while it
// runs, and its own when it ends: success with status 0, failure with xdg-open's "no method".
TEST(PlatformOpener, AnOpenerStillRunningIsAnsweredWhenItEnds) {
  for (const std::string ends : {"exit 0\n", zelktest::StandInOpener::kNoMethod}) {
    SCOPED_TRACE(ends);
    // it runs until the test takes its marker away
    zelktest::StandInOpener opener(
        true, ": > \"${0%/*}/running\"\nwhile [ -e \"${0%/*}/running\" ]; do /bin/sleep 0.05; done\n" + ends);
    const auto running = opener.log().parent_path() / "bin" / "running";
    std::optional<bool> result;
    COCOAEX::OPENEXTERNAL("https://www.example.org/zelk/forum/", [&](bool ok) { result = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(running); }, 30000));
    QTest::qWait(500);
    EXPECT_FALSE(result.has_value());
    std::filesystem::remove(running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    EXPECT_EQ(*result, ends == "exit 0\n");
  }
  EXPECT_TRUE(QTest::qWaitFor([] { return qApp->findChildren<QProcess*>().isEmpty(); }, 30000));
}

TEST(PlatformCursors, LineCursorImage) {
  const QImage img = COCOAEX::MAKELINECURSORIMAGE().toImage();
  const int w = img.width(), h = img.height();
  ASSERT_EQ(w, 16);
  const int e = 4;  // a quarter of the width
  auto at = [&](int x, int yUp) { return img.pixelColor(x, h - 1 - yUp); };
  EXPECT_EQ(at(w - e - 2, 0), QColor(Qt::white));          // white square's corner
  EXPECT_EQ(at(w - 1, e + 1), QColor(Qt::white));          // its opposite corner
  EXPECT_EQ(at(w - e - 1, 1), QColor(Qt::black));          // black square inside it
  EXPECT_EQ(at(w - 2, e), QColor(Qt::black));
  EXPECT_EQ(at(w - e - 3, 0).alpha(), 0);                  // nothing left of the squares
  EXPECT_EQ(COCOAEX::MAKELINECURSOR().hotSpot(), QPoint(1, 1));
}

TEST(PlatformCursors, SetCursor) {
  OSSPEC::SETCURSOR_HAND();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
  OSSPEC::SETCURSOR_LINEOVER();
  EXPECT_EQ(COCOAEX::CURRENTCURSOR(), COCOAEX::TCURSOR::LINEOVER);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);
  OSSPEC::SETCURSOR_ARROW();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(COCOAEX::CURRENTCURSOR(), COCOAEX::TCURSOR::ARROW);
}

TEST(PlatformTables, ColumnHelpers) {
  QStandardItemModel model(200, 3);
  QTableView view;
  view.setModel(&model);
  view.resize(200, 100);
  view.show();

  COCOAEX::NS_SETCOLUMNNAME(&view, 1, "Feature");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Feature");
  COCOAEX::NS_SETCOLUMNNAME(&view, 7, "ignored");  // no such column

  COCOAEX::NS_SETCOLUMNWIDTH(&view, 0, 77);
  EXPECT_EQ(view.columnWidth(0), 77);
  COCOAEX::NS_SETMINCOLUMNWIDTH(&view, 0, 60);  // already wider
  EXPECT_EQ(view.columnWidth(0), 77);
  COCOAEX::NS_SETMINCOLUMNWIDTH(&view, 0, 90);
  EXPECT_EQ(view.columnWidth(0), 90);

  COCOAEX::NS_SIZECOLUMNTOFIT(&view, 2);
  EXPECT_EQ(view.columnWidth(2), 135);
  view.setColumnWidth(2, 40);
  EXPECT_EQ(view.columnWidth(2), 100);  // its minimum
  view.setColumnWidth(0, 40);
  EXPECT_EQ(view.columnWidth(0), 40);   // other columns keep no minimum

  view.selectRow(5);
  EXPECT_TRUE(COCOAEX::NS_ISSELECTED(&view, 5));
  EXPECT_FALSE(COCOAEX::NS_ISSELECTED(&view, 4));
  EXPECT_FALSE(COCOAEX::NS_ISSELECTED(&view, -1));

  view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
  ASSERT_GT(view.verticalScrollBar()->value(), 0);
  COCOAEX::NS_SCROLLZERO(&view);
  EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}
