#include "colour/bmpunit.h"
#include "app/zelk3_filecmds.h"

// before any Qt header: Qt defines "slots" as a keyword, which this header uses as a namespace name
#include "model/nodesunit_core.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/cocoaprogress.h"
#include "app/diabase.h"
#include "app/moddia2.h"
#include "app/thwindow.h"
#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "app/windows2_qt.h"
#include "app/zelk3_command.h"
#include "colour/ui/thlayers.h"
#include "editor/thpanelmain.h"
#include "editor/thtoolbox.h"
#include "fontio/tthmod_cffwrite.h"
#include "fontio/tthmod_cmapread.h"
#include "fontio/tthmod_copycheck.h"
#include "fontio/tthmod_tablewriters.h"
#include "fontio/tthmod_gposkern.h"
#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_glyfwrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_names.h"
#include "fontio/tthmod_newfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tabledir.h"
#include "fontio/ui/dlg_save.h"
#include "fontio/ui/dlg_ttc.h"
#include "model/seams.h"
#include "fontwindows/thcmapwnd.h"
#include "fontwindows/thkern.h"
#include "geometry/ui/thvalidate.h"
#include "model/cmapex.h"
#include "model/hooklist.h"
#include "model/nodesunit_edit.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_progress.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace fs = std::filesystem;

namespace ZELK3 {

std::string OUTFILE;
std::string GOUTFILE;
int64_t FFTIME = 0;

namespace {

const char* const FONTFILTER =
    "TrueType or OpenType fonts (*.ttf *.otf *.ttc)|*.ttf;*.otf;*.ttc|TrueType or OpenType TT fonts (*.ttf)|*.ttf|"
    "OpenType PS fonts (*.otf)|*.otf|TrueType font collection (*.ttc)|*.ttc";
const char* const SAVEFONTFILTER = "TrueType font (*.ttf)|*.ttf|OpenType PS font (*.otf)|*.otf";
const char* const GFSFILTER = "Glyph data (*.gfs)|*.gfs";

std::string num(int64_t v) { return std::to_string(v); }

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The extension of the file name of path, upper case ("" without one).
std::string extUpper(const std::string& path) { return upper(fs::path(path).extension().string()); }

uint32_t message(const std::string& text, const std::string& caption, uint32_t flags = WINDOWS2::MB_WARNING) {
  return WINDOWS2::MESSAGEBOX(text, caption, flags);
}

// Qt's file dialog for a request written in the "description|patterns|..." form.
QStringList nameFilters(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i];
    if (!desc.contains(QLatin1Char('('))) {
      QString pats = parts[i + 1];
      pats.replace(QLatin1Char(';'), QLatin1Char(' '));
      desc += QStringLiteral(" (") + pats + QLatin1Char(')');
    }
    out << desc;
  }
  return out;
}

std::string qtFileDialog(TFILEDIALOG& d) {
  // in front of the window that asks, a wizard that stays on top or a floating window
  QFileDialog fd(WINDOWS2::FRONTWINDOW(), QString::fromStdString(d.title), QString::fromStdString(d.initialDir));
  const QStringList filters = nameFilters(d.filter);
  fd.setNameFilters(filters);
  if (d.filterIndex >= 1 && d.filterIndex <= filters.size()) fd.selectNameFilter(filters[d.filterIndex - 1]);
  fd.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (d.save) {
    fd.setAcceptMode(QFileDialog::AcceptSave);
    fd.setFileMode(QFileDialog::AnyFile);
    if (!d.fileName.empty()) fd.selectFile(QString::fromStdString(d.fileName));
  } else {
    fd.setAcceptMode(QFileDialog::AcceptOpen);
    fd.setFileMode(d.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  fd.setWindowModality(Qt::ApplicationModal);
  if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) return "";
  d.files.clear();
  for (const QString& f : fd.selectedFiles()) d.files.push_back(f.toStdString());
  d.filterIndex = static_cast<int32_t>(filters.indexOf(fd.selectedNameFilter())) + 1;
  if (d.filterIndex < 1) d.filterIndex = 1;
  return fd.selectedFiles().first().toStdString();
}

// ---- windows ------------------------------------------------------------------------------------

void repaintPanel() {
  if (PANELMAIN::HPANELMAIN) PANELMAIN::HPANELMAIN->update();
}

// The edit panel's background: its designed colour, or grey while no font is open.
void setPanelColour(bool grey) {
  QWidget* panel = PANELMAIN::HPANELMAIN;
  if (!panel) return;
  const char* key = "zelkDesignedColour";
  if (!panel->property(key).isValid()) panel->setProperty(key, panel->palette().color(QPalette::Window));
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, grey ? QColor(0x80, 0x80, 0x80) : panel->property(key).value<QColor>());
  panel->setPalette(p);
  panel->setAutoFillBackground(true);
  panel->update();
}

bool mapShown() { return MAPWINDOW::HCMAPWND && MAPWINDOW::HCMAPWND->isVisible(); }

void initMapWhenShown() {
  if (mapShown()) MAPWINDOW::HCMAPWND->INITCMAP();
}

void setPanelLayout() {
  if (auto* w = dynamic_cast<Thwindow*>(GLOBAL_HWINDOW)) w->setPanel();
}

void hideLayers() {
  if (COLOURGUI::HLAYERS) COLOURGUI::HLAYERS->hide();
  COLOURON = false;
}

void hideValidation() {
  if (VALIDATEGUI::HVALIDATE) VALIDATEGUI::HVALIDATE->hide();
  ZELK3H::VALIDATEON = false;
}

void closeKerning() {
  if (KERNON && KERNWINDOW::HKERN) KERNWINDOW::HKERN->CLOSEKERN();
}

void clearSelection() { SELPOINT = SELCONTOUR = SELPOINTS = 0; }

void menus() {
  CMENUGLYPH();
  CMENUPOINTS();
}

// The map's current code page or Unicode block, read again after a save.
void reloadMapPage() {
  if (ZELK3H::MAPVIEW == 2) {
    ZELK3H::GETPAGE(DIABASE::RANGESEL, DIABASE::BYTESEL);
  } else if (ZELK3H::MAPVIEW == 1) {
    ZELK3H::GETSCRIPT(DIABASE::RANGESEL);
  }
}

// "Save before closing?": false when the command must stop (Cancel, or the save did not happen).
bool askSaveBeforeClosing() {
  // nothing to lose: as if answered No
  if (!FONTHASCHANGES()) {
    DIABASE::C = static_cast<int32_t>(WINDOWS2::IDNO);
    return true;
  }
  const uint32_t c = message("Save before closing?", "Close", WINDOWS2::MB_YESNOCANCEL_QUESTION);
  DIABASE::C = static_cast<int32_t>(c);
  if (c == WINDOWS2::IDCANCEL) return false;
  if (c == WINDOWS2::IDYES) {
    DIABASE::GFSFULL = true;
    DIABASE::GFLAG = true;
    if (!SAVEGLYPHSOUT()) return false;
    reloadMapPage();
  }
  return true;
}

// The colour-layer window closes before a save that recompiles sbix or SVG images.
void closeLayersForRecompile() {
  const ZELK3H::TMETRICS& m = ZELK3H::METRICS;
  const bool picture = m.COLOURKIND == ZELK3H::COLOUR_SBIX || m.COLOURKIND == ZELK3H::COLOUR_SVG;
  const bool shown = COLOURGUI::HLAYERS && COLOURGUI::HLAYERS->isVisible();
  if (shown && picture && (m.COLOURFLAGS & (DLG_SAVE::CF_RECOMPILE | DLG_SAVE::CF_SBIXMOVED))) hideLayers();
}

// The preview strip's variation flag and its "Show variation" check.
void updatePreviewVariation() {
  const bool var = ZELK3H::METRICS.VARSTATE != 0;
  if (FILELINKS::SETPREVIEWVARIATION) FILELINKS::SETPREVIEWVARIATION(var);
  if (HPVARIATION) HPVARIATION->setChecked(PREVIEWSHOWN() && var);
}

// A short pause after the status text changes, so that it shows before the work starts.
void pauseForStatus() {
  QCoreApplication::processEvents();
  QThread::msleep(100);
}

// Holds back close requests to the main window while a long job runs.
class TCLOSEHOLD : public QObject {
 public:
  bool pending = false;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Close) {
      e->ignore();
      pending = true;
      return true;
    }
    return QObject::eventFilter(o, e);
  }
};

void enableJobWindows(bool on) {
  for (QWidget* w : {GLOBAL_HWINDOW, static_cast<QWidget*>(MAPWINDOW::HCMAPWND), static_cast<QWidget*>(TOOLBOX::HTOOLBOX)})
    if (w) w->setEnabled(on);
}

// The message when the private temporary folder could not be made (opening and saving stop).
std::string noTempFolderText() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  return "Zelk could not create its temporary folder in " + base.string() +
         ".\nCheck that this folder exists and can be written, then try again.";
}

// The results of a save of a font file.
enum class TSAVED { WRITTEN, CANCELLED, FAILED };

// Once per opened font, after a save: the pairs edited in the kerning window went into the kern
// table, which the font's own GPOS kerning overrides in every application that shapes with GPOS.
bool gposNoticeDue = false;  // set by a save that wrote edited pairs the GPOS kerning overrides
void tellGposKerning() {
  if (!gposNoticeDue) return;
  gposNoticeDue = false;
  TTHMOD::GPOSKERNTOLD = true;
  WINDOWS2::MESSAGEBOX(TTHMOD::GPOSKERNSAVENOTICE, "Kerning", WINDOWS2::MB_INFORMATION);
}

// After a save that left components out of composites (a loop of composites, a glyph the font
// does not have): which composites lost them.
void tellComponentCuts() {
  const std::string notice = TTHMOD::COMPONENTCUTSNOTICE();
  if (!notice.empty()) WINDOWS2::MESSAGEBOX(notice, "Composites", WINDOWS2::MB_INFORMATION);
}

// After a save that took USE_MY_METRICS from composites that cannot follow the moved glyph lending
// it (their advance varies otherwise, or they lack a master it needs): which, and why.
void tellLendersLeft() {
  const std::string notice = TTHMOD::LENDERSLEFTNOTICE();
  if (!notice.empty()) WINDOWS2::MESSAGEBOX(notice, "Composites", WINDOWS2::MB_INFORMATION);
}

// After a save that copied damaged tables as they came or left them out: which.
void tellDamagedCopies() {
  const std::string notice = TTHMOD::DAMAGEDSAVENOTICE();
  if (!notice.empty()) WINDOWS2::MESSAGEBOX(notice, "Attention", WINDOWS2::MB_INFORMATION);
}

// After a save of a font whose kern table held subtables the save does not keep: which.
void tellKernLeftOut() {
  const std::string notice = TTHMOD::KERNLEFTOUTNOTICE();
  if (!notice.empty()) WINDOWS2::MESSAGEBOX(notice, "Kerning", WINDOWS2::MB_INFORMATION);
}

// After a save whose format 4 subtable could not hold every code of the basic plane: which codes
// only the format 12 subtable holds.
void tellCmapLeftOut() {
  const std::string notice = TTHMOD::CMAPLEFTOUTNOTICE();
  if (!notice.empty()) WINDOWS2::MESSAGEBOX(notice, "Character map", WINDOWS2::MB_INFORMATION);
}

TSAVED saveFontHere(const std::string& path) {
  FFTIME = GETMACTIME();
  ZELK3H::METRICS.modified = FFTIME;
  const bool tell = !TTHMOD::GPOSKERNTOLD && TTHMOD::KERNFINGERPRINT() != TTHMOD::OPENEDKERNFINGERPRINT &&
                    TTHMOD::KEPTGPOSKERNS();
  switch (TTHMOD::SAVEFONT(0, 0, path, DIABASE::AUTO, DIABASE::DAUTO)) {
    case TTHMOD::TSAVERESULT::WRITTEN:
      gposNoticeDue = tell;
      return TSAVED::WRITTEN;
    case TTHMOD::TSAVERESULT::CANCELLED:
      return TSAVED::CANCELLED;
    default:
      return TSAVED::FAILED;
  }
}

}  // namespace

// ---- seams --------------------------------------------------------------------------------------------

TFILEDIALOGFN OPENDIALOG = qtFileDialog;
TFILEDIALOGFN SAVEDIALOG = qtFileDialog;
std::function<int32_t()> FACECHOOSER = [] { return DLG_TTC::RUNTTC(DIABASE::HWINDOW); };
std::function<int32_t()> GFSSAVEDIALOG = [] { return TTHDIA::SAVE_DLG(DIABASE::HWINDOW); };
std::function<int32_t()> NEWFONTDIALOG = [] { return TTHDIA::NEW_DLG(DIABASE::HWINDOW); };

namespace FILELINKS {
std::function<void()> CLEARERRORS = HOOKLIST::PLACEHOLDER(CLEARERRORS, "FILELINKS::CLEARERRORS", [] {});
std::function<void()> SETVALIDATEOPTIONS = HOOKLIST::PLACEHOLDER(SETVALIDATEOPTIONS, "FILELINKS::SETVALIDATEOPTIONS", [] {});
std::function<void()> CLEARBACKIMAGE = [] {
  BMPUNIT::CLEAR_IMAGE(BMPUNIT::BACKBMP);
  ZELK3SEAMS::BACKBMP = ZELK3SEAMS::TBACKIMAGE{};
  ZELK3SEAMS::BACKLAYER = 0;
  ZELK3SEAMS::BACKSELECT = ZELK3SEAMS::BACKMOVE = 0;
};
std::function<void()> CENTERGLYPH = HOOKLIST::PLACEHOLDER(CENTERGLYPH, "FILELINKS::CENTERGLYPH", [] { repaintPanel(); });
std::function<void()> MAPSCROLLTOP = HOOKLIST::PLACEHOLDER(MAPSCROLLTOP, "FILELINKS::MAPSCROLLTOP", [] {});
std::function<void(bool)> SETPREVIEWVARIATION = HOOKLIST::PLACEHOLDER(SETPREVIEWVARIATION, "FILELINKS::SETPREVIEWVARIATION", [](bool) {});
std::function<bool(const std::string&, int32_t, int32_t, bool)> SAVEGLYPHSEL = [](const std::string& name, int32_t first,
                                                                                   int32_t last, bool whole) {
  if (first < 0 || last < 0 || first > 0xFFFF || last > 0xFFFF) return false;
  return TTHMOD::SAVEGLYPHSEL(name, static_cast<uint16_t>(first), static_cast<uint16_t>(last), whole);
};
std::function<int32_t(bool, const std::string&)> ADDGLYPHSEL = [](bool fontopen, const std::string& name) {
  return TTHMOD::ADDGLYPHSEL(fontopen, name);
};
}  // namespace FILELINKS

// ---- common frames ----------------------------------------------------------------------------------

bool FILEDIALOGCANCELLED = false;

std::string RUNFILEDIALOG(TFILEDIALOG& dlg) {
  std::error_code ec;
  const fs::path before = fs::current_path(ec);
  std::string dir = trim(CURRENTDIRECTORY);
  const bool usable = !dir.empty() && (dlg.save ? fs::is_directory(dir, ec) : fs::exists(dir, ec));
  if (!usable) dir = before.string();
  dlg.initialDir = dir;
  WINDOWS2::MBOX = true;
  const TFILEDIALOGFN& show = dlg.save ? SAVEDIALOG : OPENDIALOG;
  std::string chosen = show ? show(dlg) : std::string();
  FILEDIALOGCANCELLED = chosen.empty();
  WINDOWS2::MBOX = false;
  if (!before.empty()) fs::current_path(before, ec);
  if (chosen.empty()) return "";
  CURRENTDIRECTORY = fs::path(chosen).parent_path().string();
  if (!dlg.save && !CHOSENFILESREGULAR(dlg, chosen)) return "";
  return chosen;
}

bool CHOSENFILESREGULAR(const TFILEDIALOG& dlg, const std::string& chosen) {
  std::vector<std::string> files = dlg.files;
  if (files.empty()) files.push_back(chosen);
  for (const std::string& file : files)
    if (const std::string kind = zelk::notRegularFile(file); !kind.empty()) {
      message("Could not open file\n" + file + "\n\nIt is " + kind + ", not a file that can be read.",
              "Could not open file");
      return false;
    }
  return true;
}

std::string CHOOSEFILETOOPEN(TFILEDIALOG& dlg) {
  WINDOWS2::MBOX = true;
  const std::string chosen = OPENDIALOG ? OPENDIALOG(dlg) : std::string();
  WINDOWS2::MBOX = false;
  if (chosen.empty() || !CHOSENFILESREGULAR(dlg, chosen)) return "";
  return chosen;
}

void RUNLONGJOB(const std::string& title, const std::function<void()>& job) {
  TTHDIA::PREDIALOG();
  DOPROGRESS = true;
  QPointer<QWidget> main = GLOBAL_HWINDOW;
  DIABASE::C = COCOAPROGRESS::CREATEPROGRESS(main, title);
  TTHMOD::PROGRESSPROC = COCOAPROGRESS::UPDATEPROGRESS;
  enableJobWindows(false);
  // the disabled window shows no menu: the menus take their state once, when the job ends
  HOLDMENUSTATE(true);
  DISPLAYSTATUS(title);
  TCLOSEHOLD hold;
  if (main) main->installEventFilter(&hold);

  // Everything is put back whether the job returns or throws.
  struct TRESTORE {
    QPointer<QWidget> main;
    TCLOSEHOLD& hold;
    ~TRESTORE() {
      // what these steps write in the status bar is painted with the windows they enable
      const TSTATUSHOLD statusHold;
      if (main) main->removeEventFilter(&hold);
      COCOAPROGRESS::DESTROYPROGRESS();
      TTHMOD::PROGRESSPROC = nullptr;
      TTHDIA::POSTDIALOG();
      DOPROGRESS = false;
      HOLDMENUSTATE(false);
      enableJobWindows(true);
      // the close request waited for the job: it runs once the command has finished
      if (hold.pending && main) {
        QWidget* w = main;
        QMetaObject::invokeMethod(w, [w] { w->close(); }, Qt::QueuedConnection);
      }
    }
  } restore{main, hold};
  job();
}

// ---- font files -----------------------------------------------------------------------------------

int32_t GETEXT(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || dot + 1 >= path.size()) return 1;
  const char c = path[dot + 1];
  return (c == 'o' || c == 'O') ? 2 : 1;
}

bool LOADFONTHERE(const std::string& path) {
  if (FILELINKS::CLEARERRORS) FILELINKS::CLEARERRORS();
  const bool ok = TTHMOD::LOADFONT(path, ZELK3H::TTCDATA.CHOSEN);
  DIABASE::RANGE = ZELK3H::METRICS.SYMBOL != 0 ? 3 : 1;
  DIABASE::RANGESEL = 1;
  return ok;
}

bool OPENTTF() {
  // 1. no faces listed yet
  ZELK3H::Tttcdata& faces = ZELK3H::TTCDATA;
  faces.CHOSEN = 0;
  faces.COUNT = 0;
  for (auto& n : faces.NAMES) n.clear();
  TTHMOD::TTCSINGLEFONT = false;
  CLEARUNDO();
  // 2. the file
  TFILEDIALOG dlg;
  dlg.title = "Open";
  dlg.filter = FONTFILTER;
  dlg.filterIndex = 1;
  const std::string path = RUNFILEDIALOG(dlg);
  if (path.empty()) return false;
  try {
    // 3.-4. a collection: list its faces and let the user choose one
    if (path.size() > 3 && extUpper(path) == ".TTC") {
      if (!TTHMOD::READTTC(path)) {
        // why, with the count of faces the collection's header gives
        const std::string why = TTHMOD::TTCREFUSAL.empty() ? std::string() : "\n\n" + TTHMOD::TTCREFUSAL;
        message("Unable to open TrueType font collection." + why, "Error" + num(TTHMOD::ETRACK));
        return false;
      }
    }
    if (faces.COUNT > 0) {
      TTHDIA::PREDIALOG();
      if (FACECHOOSER) FACECHOOSER();
      TTHDIA::POSTDIALOG();
      if (faces.CHOSEN == 0) return false;
    }
    // 5.-7. the font itself
    DISPLAYSTATUS("Opening . . .");
    bool loaded = false;
    RUNLONGJOB("Opening . . .", [&] { loaded = LOADFONTHERE(path); });
    if (!loaded) {
      if (TTHMOD::ETRACK == 199) {
        message("This version does not support editing of CID fonts.", "Could not open file");
      } else if (TTHMOD::ETRACK == TTHMOD::STAGE_NOTEMPFOLDER) {
        message(noTempFolderText(), "Could not open file");
      } else {
        // the file and why it could not be opened
        message("Could not open file\n" + path + "\n\n" + TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK),
                "Error #" + num(TTHMOD::ETRACK));
      }
      return false;
    }
    ZELK3H::METRICS.SAVEEXT = static_cast<uint8_t>(GETEXT(path) - 1);
    OUTFILE = path;
  } catch (...) {
    // 8.
    const int32_t stage = TTHMOD::ETRACK;
    message("Unable to open " + num(TTHMOD::GLYPHCOUNT) + "\n\n" +
                TTHMOD::OPENFAILUREREASON(stage >= TTHMOD::STAGE_EXCEPTION ? stage : stage + TTHMOD::STAGE_EXCEPTION),
            "Error" + num(stage));
    return false;
  }
  // 9. a count had to be cut or memory ran out: the font is not taken
  if (TTHMOD::ERRORL != 0) {
    message("Buffer overflow - unable to open\n\nThe font holds more glyphs or data than can be kept.", "Error");
    return false;
  }
  // 10.
  updatePreviewVariation();
  repaintPanel();
  SETTITLE();
  // what reading had to leave out of a damaged character map, the glyphs read only in part, the
  // damaged tables a save copies as they came
  std::string notice = TTHMOD::OPENNOTICE();
  // a single font named as a collection, opened as the font it is
  if (const std::string single = TTHMOD::TTCSINGLEFONTNOTICE(); !single.empty())
    notice = single + (notice.empty() ? "" : "\n\n" + notice);
  if (!notice.empty()) message(notice, "Attention", WINDOWS2::MB_INFORMATION);
  return true;
}

bool SAVEFONTHERE(const std::string& path) {
  const bool written = saveFontHere(path) == TSAVED::WRITTEN;
  gposNoticeDue = false;  // a save without the user's Save as tells nothing
  return written;
}

bool SAVETTF() {
  // 1.
  const uint8_t varState = ZELK3H::METRICS.VARSTATE;
  UPDATEKERN();
  CLEARUNDO();
  clearSelection();
  CMENUPOINTS();
  // 2. the file
  TTHMOD::OUTPUTTYPE = 0;
  TFILEDIALOG dlg;
  dlg.title = "Save";
  dlg.save = true;
  dlg.fileName = fs::path(trim(OUTFILE)).stem().string();
  dlg.filter = SAVEFONTFILTER;
  dlg.filterIndex = ZELK3H::METRICS.SAVEEXT + 1;
  const std::string chosen = RUNFILEDIALOG(dlg);
  if (chosen.empty()) return false;
  // 3. the outline flavour follows the extension, else the filter
  const fs::path cp(chosen);
  std::string name = (cp.parent_path() / cp.stem()).string();
  TTHMOD::OUTPUTTYPE = 100;
  const std::string ext = extUpper(chosen);
  if (ext == ".TTF") {
    TTHMOD::OUTPUTTYPE = 0;
    name = chosen;
  } else if (ext == ".OTF") {
    TTHMOD::OUTPUTTYPE = 1;
    name = chosen;
  } else if (dlg.filterIndex == 1) {
    name += ".ttf";
    TTHMOD::OUTPUTTYPE = 0;
  } else {
    name += ".otf";
    TTHMOD::OUTPUTTYPE = 1;
  }
  // a file that may not be replaced (read-only, a loop of links, a device or FIFO) or a folder that
  // takes no file is refused before anything is done or asked
  const zelk::TWriteFault refused = zelk::replaceRefusal(name);
  if (refused.step != zelk::TWriteFault::NONE) {
    message(TTHMOD::WRITEFAILURETEXT(refused, name), SAVEFAILEDCAPTION);
    return false;
  }
  // no private temporary folder: the glyph store's work files would land in the current folder
  if (zelk::privateTempDir().empty()) {
    message(noTempFolderText(), "Could not save file");
    return false;
  }
  // 4.
  FFTIME = GETMACTIME();
  ZELK3H::METRICS.modified = FFTIME;
  bool reported = false;
  try {
    // 5. cubic glyphs cannot go into a TrueType font
    if (TTHMOD::OUTPUTTYPE == 0 && TTHMOD::CONTAINSPS()) {
      message(std::string("This font contains glyph(s) with PostScript curves.\n") +
                  " To save as a TrueType font you must first convert all glyphs to TrueType curves.\n" +
                  " Use \"Convert to TT curves\" from the \"Global\" menu.",
              "Attention");
      return false;
    }
    // string ids past 64999 make a CFF table no reader takes: such a font cannot go into an ".otf"
    if (TTHMOD::OUTPUTTYPE == 1) {
      const std::string refusal = TTHMOD::CFFNAMESREFUSAL();
      if (!refusal.empty()) {
        message(refusal, "Attention");
        return false;
      }
    }
    // 6. variations are written into ".ttf" fonts only: the ".otf" is the default instance, and
    // the user hears which tables it leaves out
    if (TTHMOD::OUTPUTTYPE == 1 && ZELK3H::METRICS.VARSTATE == 3) {
      const std::string notice = TTHMOD::OTFVARIATIONNOTICE();
      message(notice.empty() ? "Variable fonts must be .ttf\n No Variable glyphs will be saved to the .otf font." : notice,
              "Attention");
      ZELK3H::METRICS.VARSTATE = 0;
    }
    // tables the font holds that this save leaves out: the user hears which before anything is written
    if (const std::string lost = TTHMOD::LOSTTABLESNOTICE();
        !lost.empty() && message(lost + "\r\nDo you want to continue?", "Attention", WINDOWS2::MB_OKCANCEL_QUESTION) !=
                             WINDOWS2::IDOK)
      return false;
    // 7.-8.
    MODDIA2::GLOBAL2_HWINDOW = GLOBAL_HWINDOW;
    MODDIA2::GLOBAL2_HCMAPWND = MAPWINDOW::HCMAPWND;
    MODDIA2::GLOBAL2_HTOOLBOX = TOOLBOX::HTOOLBOX;
    closeLayersForRecompile();
    // 9.
    DISPLAYSTATUS("Saving . . .");
    pauseForStatus();
    TSAVED saved = TSAVED::FAILED;
    zelk::clearWriteFault();
    struct TPUTBACK {
      uint8_t v;
      ~TPUTBACK() {
        SETSTATUSPANEL(2, " ");
        ZELK3H::METRICS.VARSTATE = v;
      }
    } putBack{varState};
    RUNLONGJOB("Saving . . .", [&] { saved = saveFontHere(name); });
    // a save the user stopped at the feature-error dialog wrote nothing and is no failure
    if (saved == TSAVED::CANCELLED) return false;
    // 10.
    if (saved == TSAVED::FAILED) {
      reported = true;
      message(TTHMOD::SAVEFAILURETEXT(name), SAVEFAILEDCAPTION);
      return false;
    }
    // 11.
    ZELK3H::METRICS.SAVEEXT = static_cast<uint8_t>(GETEXT(name) - 1);
    OUTFILE = name;
    tellGposKerning();
    tellComponentCuts();
    tellLendersLeft();
    tellDamagedCopies();
    tellKernLeftOut();
    tellCmapLeftOut();
    return true;
  } catch (...) {
    // 12.
    if (!reported) message("Unable to save", SAVEFAILEDCAPTION);
    return false;
  }
}

bool SAVEGLYPHSOUT() {
  // the glyph being edited goes into the store first, or its last edits would miss the file
  if (FOPEN && GGG >= 1 && GGG <= TTHMOD::NUMGLYPHS) SAVEGLYPH(GGG);
  DIABASE::GFIRST = 0;
  DIABASE::GLAST = int32_t(TTHMOD::NUMGLYPHS) - 1;
  return SAVETTF();
}

// ---- glyph data files -----------------------------------------------------------------------------

bool SAVEGLYPHS() {
  // 1. a named instance of a variable font (an instance save marks itself with first > 0,
  // last 0 and the whole-font flag; a group save gets no instance suffix)
  DIABASE::INSTANCE = 0;
  if (DIABASE::GFIRST > 0 && DIABASE::GLAST == 0 && DIABASE::GFLAG) {
    const int32_t count = DLG_SAVE::INSTANCECOUNT ? DLG_SAVE::INSTANCECOUNT() : 0;
    DIABASE::INSTANCE = std::min(DIABASE::GFIRST, count);
  }
  // 2.
  SAVEGLYPH(GGG);
  CLEARUNDO();
  // 3.-4. the file
  std::string name = fs::path(trim(OUTFILE)).stem().string();
  if (DIABASE::INSTANCE > 0)
    name += "_[" + (DLG_SAVE::INSTANCENAME ? DLG_SAVE::INSTANCENAME(DIABASE::INSTANCE) : std::string()) + "]";
  TFILEDIALOG dlg;
  dlg.title = "Save";
  dlg.save = true;
  dlg.fileName = name;
  dlg.filter = GFSFILTER;
  dlg.filterIndex = 1;
  name = RUNFILEDIALOG(dlg);
  if (name.empty()) return false;
  // 5.
  if (extUpper(name) != ".GFS") name += ".gfs";
  // a file that may not be replaced or a folder that takes no file: refused before the job starts
  if (const zelk::TWriteFault refused = zelk::replaceRefusal(name); refused.step != zelk::TWriteFault::NONE) {
    message(TTHMOD::WRITEFAILURETEXT(refused, name), SAVEFAILEDCAPTION);
    return false;
  }
  // a working copy written after glyphs were removed leaves out the tables a save of the font
  // leaves out: the user hears which before anything is written, as before a save
  if (DIABASE::INSTANCE == 0 && DIABASE::GFLAG)
    if (const std::string lost = TTHMOD::GFSLOSTTABLESNOTICE();
        !lost.empty() && message(lost + "\r\nDo you want to continue?", "Attention", WINDOWS2::MB_OKCANCEL_QUESTION) !=
                             WINDOWS2::IDOK)
      return false;
  // 6.
  closeLayersForRecompile();
  DISPLAYSTATUS("Saving . . .");
  pauseForStatus();
  bool ok = false;
  zelk::clearWriteFault();
  // writing the file leaves the open font as it was: an instance or a part of the font written
  // does not make Close ask to save it (the caller clears the mark after a whole working copy)
  const bool edited = FONTEDITED;
  try {
    RUNLONGJOB("Saving . . .", [&] {
      ok = FILELINKS::SAVEGLYPHSEL && FILELINKS::SAVEGLYPHSEL(name, DIABASE::GFIRST, DIABASE::GLAST, DIABASE::GFLAG);
    });
  } catch (...) {
    ok = false;
  }
  FONTEDITED = edited;
  SETSTATUSPANEL(2, " ");
  // 7.
  if (!ok) {
    // a write fault, or a composite an instance cannot draw out, named as a font save names it
    message(TTHMOD::GFSSAVEFAILURETEXT(name), SAVEFAILEDCAPTION);
    return false;
  }
  // an instance drew its composites out without the components that close a loop of composites
  if (DIABASE::INSTANCE > 0) tellComponentCuts();
  // composites written without the flag that lent them a moved glyph's metrics
  else tellLendersLeft();
  // 8. a working copy of the whole font becomes the open font's file
  if (DIABASE::INSTANCE == 0 && DIABASE::GFLAG) OUTFILE = name;
  std::error_code ec;
  fs::current_path(fs::path(name).parent_path(), ec);
  return true;
}

bool OPENGLYPHS() {
  // 1.
  CLEARUNDO();
  TFILEDIALOG dlg;
  dlg.title = "Open";
  dlg.filter = GFSFILTER;
  dlg.filterIndex = 1;
  const std::string path = RUNFILEDIALOG(dlg);
  if (path.empty()) return false;
  // 2.
  DISPLAYSTATUS("Opening . . .");
  const bool fontOpen = FOPEN;
  int32_t result = 100;
  TTHMOD::GFSADDED = TTHMOD::TGFSADDED{};
  TTHMOD::GFSREFUSAL.clear();
  try {
    RUNLONGJOB("Opening . . .", [&] {
      if (!fontOpen && FILELINKS::CLEARERRORS) FILELINKS::CLEARERRORS();
      result = FILELINKS::ADDGLYPHSEL ? FILELINKS::ADDGLYPHSEL(fontOpen, path) : 1;
    });
  } catch (...) {
    result = 100;
  }
  // 3.
  if (result != 0) {
    std::string text;
    if (result == 100) {
      text = "Exception";
    } else if (result == 1 && TTHMOD::ETRACK == TTHMOD::STAGE_NOTEMPFOLDER) {
      text = noTempFolderText();
    } else if (result == 1) {
      // the file and why it could not be opened, as for a font file
      const std::string& why = TTHMOD::GFSREFUSAL;
      text = "Could not open file\n" + path + "\n\n" + (why.empty() ? std::string("Its data are damaged.") : why);
    } else if (fontOpen) {
      text = "This .gfs file contains a complete font. \nClose the current font before opening.";
    } else {
      text = "This .gfs file contains a partial font. \nThis can only be added to an open font.";
    }
    message(text, "Error");
    return false;
  }
  // glyphs of a font with another em were scaled to this one's: the user is told
  if (const TTHMOD::TGFSADDED& a = TTHMOD::GFSADDED; fontOpen && a.fromEm != 0) {
    std::string text = "The glyphs of this file were drawn on an em of " + std::to_string(a.fromEm) +
                       " units; they were scaled to the " + std::to_string(a.toEm) + " units of this font.";
    if (a.hintsDropped > 0)
      text += " The hints of " + std::to_string(a.hintsDropped) + (a.hintsDropped == 1 ? " glyph were" : " glyphs were") +
              " left out: they would not fit the scaled outlines.";
    message(text, "Information", WINDOWS2::MB_INFORMATION);
  }
  // records whose boxes or counts did not match their outlines were mended: the user is told which
  if (const std::string mended = TTHMOD::GFSMENDNOTICE(); !mended.empty())
    message(mended, "Attention", WINDOWS2::MB_INFORMATION);
  // damage read around (a directory record or header count put right, a checksum that does not hold)
  if (const std::string damage = TTHMOD::GFSDAMAGENOTICE(); !damage.empty())
    message(damage, "Attention", WINDOWS2::MB_INFORMATION);
  // 4.
  OUTFILE = path;
  SETTITLE();
  updatePreviewVariation();
  return true;
}

}  // namespace ZELK3

// ---- commands ---------------------------------------------------------------------------------------

namespace ZELKMAIN {

using namespace ZELK3;

namespace {

bool busy() { return DOPROGRESS; }

// The main window's close question saves through SAVEGLYPHSOUT once a font can be open.
void installCloseSave() { Thwindow::SAVEGLYPHSOUT = ZELK3::SAVEGLYPHSOUT; }

// A file refused while it was read may have left its glyph count and character map behind: with
// no font open the map window lists nothing of it.
void forgetRefusedFont() {
  if (FOPEN) return;
  TTHMOD::NUMGLYPHS = 0;
  TTHMOD::CLEARCMAP();
  if (MAPWINDOW::HCMAPWND) MAPWINDOW::HCMAPWND->RESETCMAP();
  CMAPSEL = CMAPSELLAST = 0;
}

// What a file command leaves as it was when the user cancels its dialog: the outline in hand with
// its selected points, contour and point, and the undo and redo steps, which the command empties
// before it shows the dialog (emptying keeps the steps, so they come back as long as nothing new
// was stored).
class TKEEPONCANCEL {
 public:
  TKEEPONCANCEL()
      : open_(FOPEN), glyph_(GGG), nodes_(NODESUNIT::newNodes()), mark_(UNDOUNIT::MARK()), contour_(SELCONTOUR),
        point_(SELPOINT), points_(SELPOINTS), type_(SELTYPE), node_(SELNODE) {
    *nodes_ = NODESUNIT::NODES;
    FILEDIALOGCANCELLED = false;
  }
  // true when a file dialog of the command was cancelled
  static bool cancelled() { return FILEDIALOGCANCELLED; }
  // the cancelled command's state as it was on entry
  void putBack() const {
    if (!FOPEN || !open_ || GGG != glyph_) return;
    NODESUNIT::NODES = *nodes_;
    SELCONTOUR = contour_;
    SELPOINT = point_;
    SELPOINTS = points_;
    SELTYPE = type_;
    SELNODE = node_;
    UNDOUNIT::BACKTO(mark_);
    CMENUUNDO();
    CMENUGLYPH();
    CMENUPOINTS();
    repaintPanel();
  }

 private:
  bool open_;
  int32_t glyph_;
  std::unique_ptr<NODESUNIT::TNODES> nodes_;
  UNDOUNIT::TMARK mark_;
  int32_t contour_, point_, points_, type_;
  bool node_;
};

std::string narrow(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

// The outlines of glyph 1 (.notdef) of a new font: two nested rectangles, each closed by
// repeating its first point.
struct TRECTS {
  int16_t outer[5][2];
  int16_t inner[5][2];
};
constexpr TRECTS NOTDEF_PS = {{{50, -120}, {50, 720}, {550, 720}, {550, -120}, {50, -120}},
                              {{100, -70}, {500, -70}, {500, 670}, {100, 670}, {100, -70}}};
constexpr TRECTS NOTDEF_TT = {{{100, -360}, {100, 1444}, {1126, 1444}, {1126, -360}, {100, -360}},
                              {{217, -248}, {1012, -248}, {1012, 1329}, {217, 1329}, {217, -248}}};

}  // namespace

void OPENFONT() {
  if (busy()) return;
  installCloseSave();
  // 1. the open font first
  if (FOPEN) {
    if (ZELK3H::VARON) CLOSEVARWINDOW();
    closeKerning();
    if (!askSaveBeforeClosing()) return;
  }
  // 2. no font from here on
  FILELINKS::SETVALIDATEOPTIONS();
  CLEARUNDO();
  TTHMOD::CLEARCMAP();
  MAPWINDOW::REMOVEGBOOKMARKS();
  HINTON = false;
  if (MAPWINDOW::HCMAPWND) MAPWINDOW::HCMAPWND->RESETCMAP();
  hideValidation();
  hideLayers();
  FILELINKS::CLEARERRORS();
  if (mapShown()) {
    FILELINKS::MAPSCROLLTOP();
    MAPWINDOW::HCMAPWND->INITCMAP();
  }
  SETVIEWMODE(1);
  FILELINKS::CLEARBACKIMAGE();
  CMENUGLYPH();
  FOPEN = false;
  if (HOTON) DOFOPEN(false);
  CMENUFONT();
  DIABASE::FULLNAME.clear();
  DIABASE::FAMILY.clear();
  DIABASE::SUBFAMILY.clear();
  TTHMOD::NUMGLYPHS = 0;
  GGG = 1;
  SHOWGLYPHNUM(1);
  clearSelection();
  menus();
  repaintPanel();
  // 3. the new font
  if (OPENTTF()) {
    DIABASE::GFSFULL = false;
    ZELK3H::METRICS.OPENSAVED = 1;
    clearSelection();
    FOPEN = true;
    DOFOPEN(true);
    DIABASE::CVTSEL = 0xFFFF;
    CMENUFONT();
    setPanelColour(false);
    GGG = 1;
    GETGLYPH(1);
    SHOWGLYPHNUM();
    VIEWMODE = 1;
    STYLEPALETTE();  // the palette shows the nodes view's tools
    FILELINKS::CENTERGLYPH();
  } else {
    forgetRefusedFont();
  }
  // 4.
  initMapWhenShown();
  clearSelection();
  DIABASE::AUTO = false;
  DIABASE::DAUTO = false;
  menus();
  DISPLAY_POINT(0, 0, false);
  FONTASFILE();  // as read from its file
}

bool SAVEFONT() {
  if (busy() || !FOPEN) return false;
  const TKEEPONCANCEL keep;
  SAVEGLYPH(GGG);
  CLEARUNDO();
  const bool saved = SAVETTF();
  if (!saved && keep.cancelled()) {
    keep.putBack();
    DISPLAY_POINT(0, 0, false);
    return false;
  }
  if (saved) FONTASFILE();
  GETGLYPH(GGG);
  reloadMapPage();
  if (GGG > TTHMOD::NUMGLYPHS) {
    GGG = TTHMOD::NUMGLYPHS;
    GETGLYPH(GGG);
    SHOWGLYPHNUM();
  }
  repaintPanel();
  DISPLAY_POINT(0, 0, false);
  return saved;
}

bool SAVE_GLYPHS() {
  if (busy() || !FOPEN) return false;
  const TKEEPONCANCEL keep;
  CLEARUNDO();
  DIABASE::GFSFULL = true;
  // the proposed range: the selection of the glyph list, else the whole font
  if (ZELK3H::MAPVIEW == 3 && DIABASE::RANGESEL == 1 && CMAPSEL > 0 && CMAPSELLAST >= CMAPSEL) {
    DIABASE::GFIRST = CMAPSEL - 1;
    DIABASE::GLAST = CMAPSELLAST - 1;
  } else {
    DIABASE::GFIRST = 0;
    DIABASE::GLAST = int32_t(TTHMOD::NUMGLYPHS) - 1;
  }
  DIABASE::GSAVEOK = true;
  DIABASE::GFLAG = true;
  {
    // the dialog chooses what goes into the file; it marks the font only when it changed a
    // request a save carries out (recompiling colour images)
    const TCOMMAND command;
    TTHDIA::PREDIALOG();
    if (GFSSAVEDIALOG) {
      GFSSAVEDIALOG();
    } else {
      DIABASE::GSAVEOK = false;
    }
    TTHDIA::POSTDIALOG();
  }
  bool result = false;
  if (!DIABASE::GSAVEOK) {
    keep.putBack();  // the range dialog cancelled
  } else {
    DISPLAYSTATUS("Saving . . .");
    // a working copy of the whole font holds everything; a range holds only glyphs, even when it
    // takes them all, and an instance (first > 0) is another font
    const bool whole = DIABASE::GFLAG && DIABASE::GFIRST <= 0;
    const bool saved = SAVEGLYPHS();
    if (saved && whole) FONTASFILE();
    if (!saved && keep.cancelled()) {
      keep.putBack();
      SETSTATUSPANEL(2, " ");
    } else {
      GETGLYPH(GGG);
    }
    result = true;
  }
  DISPLAY_POINT(0, 0, false);
  return result;
}

void SAVE_GLYPHSBUTTON() { SAVE_GLYPHS(); }

void ADD_GLYPHS() {
  if (busy()) return;
  installCloseSave();
  const TKEEPONCANCEL keep;
  // 1.
  CLEARUNDO();
  const bool wasOpen = FOPEN;
  if (wasOpen) {
    SAVEGLYPH(GGG);
  } else {
    TTHMOD::NUMGLYPHS = 0;
  }
  // 2.
  DISPLAYSTATUS("Opening . . .");
  const bool added = OPENGLYPHS();
  if (!added && keep.cancelled()) {
    keep.putBack();
    SETSTATUSPANEL(2, " ");
  }
  if (!wasOpen && !added) forgetRefusedFont();
  if (wasOpen && added) {
    // 3. the last glyph added becomes the current one
    GGG = TTHMOD::NUMGLYPHS;
    GETGLYPH(GGG);
    SHOWGLYPHNUM();
    initMapWhenShown();
    repaintPanel();
  } else if (!wasOpen && added && TTHMOD::NUMGLYPHS > 0) {
    // 4. a whole font was read: it is the open font now
    DIABASE::GFSFULL = true;
    FOPEN = true;
    DOFOPEN(true);
    CMENUFONT();
    GGG = 1;
    GETGLYPH(1);
    DIABASE::AUTO = false;
    DIABASE::DAUTO = false;
    SHOWGLYPHNUM();
    setPanelColour(false);
    if (MAPWINDOW::HCMAPWND) MAPWINDOW::HCMAPWND->RESETCMAP();
    if (mapShown()) FILELINKS::MAPSCROLLTOP();
    initMapWhenShown();
    repaintPanel();
    clearSelection();
    menus();
    setPanelLayout();
    FONTASFILE();  // as read from its file
  }
  // 5.
  DISPLAY_POINT(0, 0, false);
}

void OpenClicked() {
  if (busy()) return;
  OPENFONT();
  setPanelLayout();
  repaintPanel();
}

void SaveasClicked() { SAVEFONT(); }

void NewClicked() {
  if (busy()) return;
  installCloseSave();
  // 1. the open font first
  if (FOPEN) {
    closeKerning();
    hideLayers();
    if (ZELK3H::VARON) CLOSEVARWINDOW();
    if (!askSaveBeforeClosing()) return;
  }
  // 2. no font, the map window on code pages
  FILELINKS::SETVALIDATEOPTIONS();
  SETVIEWMODE(1);
  HINTON = false;
  hideLayers();
  CLEARUNDO();
  MAPWINDOW::REMOVEGBOOKMARKS();
  if (MAPWINDOW::HCMAPWND) MAPWINDOW::HCMAPWND->RESETCMAP();
  FILELINKS::CLEARBACKIMAGE();
  CMENUGLYPH();
  FOPEN = false;
  hideValidation();
  FILELINKS::CLEARERRORS();
  if (HOTON) DOFOPEN(false);
  SETTITLE();
  TTHMOD::CLEARCMAP();
  if (MAPWINDOW::HCMAPWND && !MAPWINDOW::HCMAPWND->isVisible()) {
    MAPWINDOW::HCMAPWND->show();
    if (HM1500) HM1500->setChecked(true);
  }
  CMXADJ = CMYADJ = 0;
  DIABASE::RANGESEL = 1;
  ZELK3H::MAPVIEW = 2;
  CMAPSEL = 0;
  CMAPON = true;
  if (MAPWINDOW::HCMAPWND) MAPWINDOW::HCMAPWND->INITCMAP();
  OUTFILE = "MyFont.ttf";
  GOUTFILE = "MyFont.gfs";
  DIABASE::GFSFULL = true;
  // 3. the names; closing the dialog keeps its default names, so the command always goes on
  TTHDIA::PREDIALOG();
  if (NEWFONTDIALOG) NEWFONTDIALOG();
  TTHDIA::POSTDIALOG();
  // 4. the font
  DIABASE::STARTUP = DIABASE::FONTTYPE ? 1 : 0;
  if (DIABASE::FONTTYPE) {
    NODESUNIT::FPOSTSCRIPT = 1;
    TTHMOD::NEWFONT(1000, DIABASE::AUTOCREATE != 0);
    ZELK3H::METRICS.SAVEEXT = 1;
  } else {
    NODESUNIT::FPOSTSCRIPT = 0;
    TTHMOD::NEWFONT(2048, DIABASE::AUTOCREATE != 0);
  }
  // 5. names in the first language
  ZELK3H::ZERONAMES();
  FILELINKS::CLEARERRORS();
  ZELK3H::tntable& nt = ZELK3H::NTABLE;
  const std::string family = narrow(DIABASE::FAMILYW), subfamily = narrow(DIABASE::SUBFAMILYW);
  nt.setName(1, 0, DIABASE::COPYRIGHTW);
  nt.setName(1, 1, DIABASE::FAMILYW);
  nt.setName(1, 2, DIABASE::SUBFAMILYW);
  nt.setName(1, 4, DIABASE::FULLNAMEW);
  nt.setName(1, 5, u"Version 1.000");
  nt.setName(1, 6, QString::fromStdString(TTHMOD::NOSPACES(family) + "-" + TTHMOD::NOSPACES(subfamily)).toStdU16String());
  nt.setName(1, 3, QString::fromStdString(family + "-" + subfamily + "-" + MAKETIMESTRING()).toStdU16String());
  for (int lang = 1; lang <= 3; ++lang) nt.LANGFLAG[lang] = 1;
  for (int id = 1; id <= ZELK3H::NUMNAMEIDS; ++id) nt.LNAME[2].COPYFLAG[id] = 1;
  // 6.
  FFTIME = GETMACTIME();
  ZELK3H::METRICS.created = FFTIME;
  DIABASE::RANGE = 1;
  DIABASE::RANGESEL = 1;
  FOPEN = true;
  DOFOPEN(true);
  SETTITLE();
  CMENUFONT();
  // 7. every glyph opened and stored once: each gets its bounds and metrics
  for (GGG = 1; GGG <= TTHMOD::NUMGLYPHS; ++GGG) {
    GETGLYPH(GGG);
    SAVEGLYPH(GGG);
  }
  // 8. .notdef: two nested rectangles, drawn into glyph 1 itself
  GGG = 1;
  GETGLYPH(1);
  const TRECTS& r = DIABASE::FONTTYPE ? NOTDEF_PS : NOTDEF_TT;
  for (const auto& pt : r.outer) NODESUNIT::ADDPOINT(1, pt[0], pt[1], 0, 0, 0, 0);
  for (const auto& pt : r.inner) NODESUNIT::ADDPOINT(2, pt[0], pt[1], 0, 0, 0, 0);
  SETVIEWMODE(1);
  SAVEGLYPH(1);
  // 9. glyph 4 (space) in the edit window
  GGG = std::min<int32_t>(4, TTHMOD::NUMGLYPHS);
  GETGLYPH(GGG);
  SHOWGLYPHNUM();
  clearSelection();
  DIABASE::AUTO = true;
  DIABASE::DAUTO = true;
  menus();
  ZELK3H::SETPAGEBIT(1, true);
  if (mapShown()) {
    FILELINKS::MAPSCROLLTOP();
    MAPWINDOW::HCMAPWND->INITCMAP();
  }
  SETVIEWMODE(1);
  CMENUGLYPH();
  MAG = 0.5;
  FILELINKS::CENTERGLYPH();
  setPanelColour(false);
  setPanelLayout();
  repaintPanel();
  FONTEDITED = true;  // a new font lives only here until it is saved
}

void CloseClicked() {
  if (busy()) return;
  if (FOPEN) {
    // 1.
    closeKerning();
    if (ZELK3H::VARON) CLOSEVARWINDOW();
    hideLayers();
    if (!askSaveBeforeClosing()) return;
    // 2.
    SETVIEWMODE(1);
    MAPWINDOW::REMOVEGBOOKMARKS();
    HINTON = false;
    if (MAPWINDOW::HCMAPWND) MAPWINDOW::HCMAPWND->RESETCMAP();
    FILELINKS::CLEARBACKIMAGE();
    CMENUGLYPH();
    FOPEN = false;
    if (HOTON) DOFOPEN(false);
    CLEARUNDO();
    TTHMOD::CLEARCMAP();
    initMapWhenShown();
    CMENUFONT();
    DIABASE::FULLNAME.clear();
    DIABASE::FAMILY.clear();
    DIABASE::SUBFAMILY.clear();
    TTHMOD::NUMGLYPHS = 0;
    GGG = 1;
    SHOWGLYPHNUM(1);
    clearSelection();
    DIABASE::GFSFULL = false;
    FONTASFILE();
    // nothing of the closed font stays on screen: no outline, no map selection or map buttons
    NODESUNIT::NODES = NODESUNIT::TNODES{};
    THISGLYPH = TTHMOD::TEMPGLYPH{};
    CMAPSEL = CMAPSELLAST = 0;
    MAPWINDOW::SETCMAPBUTTONS();
    if (MAPWINDOW::HCMAPWND) MAPWINDOW::HCMAPWND->update();
    menus();
  }
  // 3. also without a font
  setPanelColour(true);
  ZELK3SEAMS::REPAINTPANEL();
}

void hmSaveglyps_1004Click() { SAVE_GLYPHS(); }

void hmAddglyps_1005Click() {
  if (busy()) return;
  ADD_GLYPHS();
  setPanelLayout();
  repaintPanel();
}

void REGISTERFILECOMMANDS(std::map<std::string, std::function<void()>>& handlers) {
  handlers["NewClicked"] = NewClicked;
  handlers["OpenClicked"] = OpenClicked;
  handlers["SaveasClicked"] = SaveasClicked;
  handlers["CloseClicked"] = CloseClicked;
  handlers["hmSaveglyps_1004Click"] = hmSaveglyps_1004Click;
  handlers["hmAddglyps_1005Click"] = hmAddglyps_1005Click;
  handlers["SAVE_GLYPHSBUTTON"] = SAVE_GLYPHSBUTTON;
  handlers["ButtonSaveglyphsClick"] = SAVE_GLYPHSBUTTON;
  handlers["ADD_GLYPHS"] = ADD_GLYPHS;
  handlers["ButtonAddglyphsClick"] = ADD_GLYPHS;
  Thwindow::SAVEGLYPHSOUT = ZELK3::SAVEGLYPHSOUT;
  // the feature-error dialog of the save driver: Ignore goes on saving, Cancel stops
  if (!TTHMOD::FEATUREERRORDIALOG) {
    TTHMOD::FEATUREERRORDIALOG = [](const std::string& details) {
      MODDIA2::EDETAILS = details;
      MODDIA2::ERROR_DLG();
      return MODDIA2::EERESULT == 0;
    };
  }
}

}  // namespace ZELKMAIN
