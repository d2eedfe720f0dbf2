// Shared pieces of the file-command tests: scripted file dialogs and a main window with a clean
// editing state.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSettings>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/diabase.h"
#include "app/thwindow.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_status.h"
#include "app/zelkcross.h"
#include "editor/editor_rightbutton.h"
#include "fontio/tthmod_loadfont.h"
#include "model/nodesunit_core.h"
#include "fontio/tthmod_tabledir.h"
#include "model/tthmod_glyphs.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"

namespace filecmdtest {

// Answers file dialogs from a queue ("" = Cancel) and records what each dialog was asked to show.
class ScriptedFiles {
 public:
  struct Answer {
    std::string path;
    int32_t filterIndex = 0;  // 0: leave the dialog's filter as proposed
  };
  ScriptedFiles() {
    auto fn = [this](ZELK3::TFILEDIALOG& d) {
      asked.push_back(d);
      if (answers.empty()) return std::string();
      const Answer a = answers.front();
      answers.pop_front();
      if (a.filterIndex) d.filterIndex = a.filterIndex;
      return a.path;
    };
    ZELK3::OPENDIALOG = fn;
    ZELK3::SAVEDIALOG = fn;
  }
  void answer(const std::string& path, int32_t filterIndex = 0) { answers.push_back({path, filterIndex}); }

  std::deque<Answer> answers;
  std::vector<ZELK3::TFILEDIALOG> asked;
};

// Right-clicks node k of contour c on the canvas (in the nodes view at a scale of 1, where no two
// nodes share a pixel) and chooses the point pop-up's item named `item`, which must be offered.
inline void choosePopupItemAt(int c, int k, const char* item) {
  ZELK3::SETVIEWMODE(1);
  ZELK3::MAG = 1;
  const QString name = QString::fromLatin1(item);
  PANELMAIN::POPUP = [name, c, k](QMenu* m, const QPoint&) -> QAction* {
    EXPECT_EQ(ZELK3::SELCONTOUR, c);
    EXPECT_EQ(ZELK3::SELPOINT, k);
    for (QAction* a : m->actions())
      if (a->objectName() == name && a->isEnabled()) {
        a->trigger();
        return a;
      }
    ADD_FAILURE() << "no item " << name.toStdString() << " offered";
    return nullptr;
  };
  const NODESUNIT::TPOINT p = NODESUNIT::NODES.Points[size_t(NODESUNIT::NODEREF(c, k))];
  PANELMAIN::hPanelRightMouseDown(EDITSEAMS::TSHIFT{}, ZELK3::XMETRIC(p.x), ZELK3::YMETRIC(p.y));
  PANELMAIN::hPanelRightMouseUp(EDITSEAMS::TSHIFT{}, 0, 0);
  PANELMAIN::POPUP = PANELMAIN::EXECPOPUP;
}

// A main window, quiet seams and defaults of every command link; whatever font a test leaves
// open is closed without saving.
class FileCommands : public ::testing::Test {
 protected:
  // the program's start-up: folders, reference data, the glyph store and the language tables
  static void SetUpTestSuite() { ZELKCROSS::PREPARE(); }

  void SetUp() override {
    {
      QSettings s(QSettings::IniFormat, QSettings::UserScope, "Zelk", "Zelk");
      s.clear();
      s.sync();
    }
    saved_ = {ZELK3::OPENDIALOG, ZELK3::SAVEDIALOG, ZELK3::FACECHOOSER, ZELK3::GFSSAVEDIALOG, ZELK3::NEWFONTDIALOG,
              ZELK3::FILELINKS::ADDGLYPHSEL, ZELK3::FILELINKS::SAVEGLYPHSEL, ZELK3::Thwindow::SAVEGLYPHSOUT};
    window = std::make_unique<ZELK3::Thwindow>();
    DIABASE::HWINDOW = window.get();
    ZELK3::FOPEN = false;
    ZELK3::CURRENTDIRECTORY = tmp.path().string();
  }
  void TearDown() override {
    if (ZELK3::FOPEN) {
      zelktest::ScriptedMessageBox box;
      box.answer(WINDOWS2::IDNO);
      ZELKMAIN::CloseClicked();
    }
    ZELK3::FOPEN = false;
    window.reset();
    DIABASE::HWINDOW = nullptr;
    ZELK3::OPENDIALOG = saved_.open;
    ZELK3::SAVEDIALOG = saved_.save;
    ZELK3::FACECHOOSER = saved_.face;
    ZELK3::GFSSAVEDIALOG = saved_.gfs;
    ZELK3::NEWFONTDIALOG = saved_.newfont;
    ZELK3::FILELINKS::ADDGLYPHSEL = saved_.add;
    ZELK3::FILELINKS::SAVEGLYPHSEL = saved_.savesel;
    ZELK3::Thwindow::SAVEGLYPHSOUT = saved_.closeSave;
  }

  // Opens a copy of a shared font through the Open command; true when it is the open font.
  bool openCopy(const std::string& font, ScriptedFiles& files) {
    files.answer(zelktest::copyFont(font, tmp.path()).string());
    window->DISPATCH("OpenClicked");
    return ZELK3::FOPEN;
  }

  static bool otsPasses(const std::string& path, std::string* out = nullptr) {
    return zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(path), out) == 0;
  }

  zelktest::TempDir tmp;
  std::unique_ptr<ZELK3::Thwindow> window;

 private:
  struct {
    ZELK3::TFILEDIALOGFN open, save;
    std::function<int32_t()> face, gfs, newfont;
    std::function<int32_t(bool, const std::string&)> add;
    std::function<bool(const std::string&, int32_t, int32_t, bool)> savesel;
    std::function<bool()> closeSave;
  } saved_;
};

}  // namespace filecmdtest
