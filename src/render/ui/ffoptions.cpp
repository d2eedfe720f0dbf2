// The full-font preview's settings and options panel.
#include "render/ui/ffoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/osspec.h"
#include "app/zelk3_links.h"
#include "model/groups.h"
#include "model/groups_linked.h"
#include "model/hooklist.h"
#include "model/pascal.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "render/freetypeman.h"
#include "render/freetypetext.h"
#include "variation/varimod_coords.h"

namespace FFOPTIONS {

// Keeps the full-font preview's settings in one shared record, TFFPARAMS, moves them to and from
// the stored preferences, and runs the panel that edits them. The panel's constructor fills its
// controls from the record; IDOkClick reads them back, stores them and brings class kerning up to
// date before closing. The grid view, colour and variation switches write to the record at once,
// so they hold even without OK. The preview window works from the same record, so a change shows
// at its next layout.
TFFpreviewparams TFFPARAMS;
// True once the class kerning table exists for the current launch; FFPREVIEWLAUNCH sets it back to
// false.
bool CLASSKERNINIT = false;
std::function<bool(QWidget* owner, Tcoordinatebuffer& location)> SELECTLOCATION = HOOKLIST::AWAITED(SELECTLOCATION, "FFOPTIONS::SELECTLOCATION");

using ZELK3LINKS::NUM;
using ZELK3LINKS::TEXT;

// Overwrites only the fields listed here. The class kerning switch, the variation location and the
// window rectangle keep what they had, so they carry over from one launch to the next.
void LOADSTOREDPARAMS() {
  TFFpreviewparams& p = TFFPARAMS;
  p.gridSize = ZELK3LINKS::GETNUM(NUM::FF_GRIDSIZE);
  p.gridView = ZELK3LINKS::GETNUM(NUM::FF_GRIDON) != 0;
  p.paragraphSize = ZELK3LINKS::GETNUM(NUM::FF_PARASIZE);
  p.lineSpacing = ZELK3LINKS::GETNUM(NUM::FF_LINESPACE);
  p.kerning = ZELK3LINKS::GETNUM(NUM::FF_KERNING) != 0;
  p.colourOn = ZELK3LINKS::GETNUM(NUM::FF_COLOURON) != 0;
  p.captionNames = int32_t(ZELK3LINKS::GETNUM(NUM::FF_GRIDFOOTER));
  p.hideUnmapped = ZELK3LINKS::GETNUM(NUM::FF_HIDEUNMAPPED) != 0;
  p.palette = int32_t(ZELK3LINKS::GETNUM(NUM::FF_PALETTE));
  p.sampleName = ZELK3LINKS::GETTEXT(TEXT::FF_SAMPLE);
  // Without this fallback CREATEDISPLAY would look for a file called just ".txt".
  if (p.sampleName.empty()) p.sampleName = "Random-English";
  const std::string folder = ZELK3LINKS::GETTEXT(TEXT::FF_FOLDER);
  if (!folder.empty()) p.sampleFolder = folder;
}

// Writes the keys that LOADSTOREDPARAMS reads, switches as 1 or 0, except the sample folder, which
// is only read. A new setting needs a line in both functions to be stored and come back.
void STORESTOREDPARAMS() {
  const TFFpreviewparams& p = TFFPARAMS;
  ZELK3LINKS::SETNUM(NUM::FF_GRIDSIZE, p.gridSize);
  ZELK3LINKS::SETNUM(NUM::FF_GRIDON, p.gridView ? 1 : 0);
  ZELK3LINKS::SETNUM(NUM::FF_PARASIZE, p.paragraphSize);
  ZELK3LINKS::SETNUM(NUM::FF_LINESPACE, p.lineSpacing);
  ZELK3LINKS::SETNUM(NUM::FF_KERNING, p.kerning ? 1 : 0);
  ZELK3LINKS::SETNUM(NUM::FF_COLOURON, p.colourOn ? 1 : 0);
  ZELK3LINKS::SETNUM(NUM::FF_GRIDFOOTER, p.captionNames);
  ZELK3LINKS::SETNUM(NUM::FF_HIDEUNMAPPED, p.hideUnmapped ? 1 : 0);
  ZELK3LINKS::SETNUM(NUM::FF_PALETTE, p.palette);
  ZELK3LINKS::SETTEXT(TEXT::FF_SAMPLE, p.sampleName);
}

// ---- size fields ------------------------------------------------------------------------------------

void PUTDECNUMBER(QLineEdit* edit, double value) {
  // the shortest text of the value, cut one character behind the decimal separator
  QString s = QString::number(value, 'g', 15);
  // Text without a point stays whole: 12 gives "12". In "14.25" the point is at index 2, so four
  // characters remain, "14.2".
  const int dot = s.indexOf(QLatin1Char('.'));
  if (dot >= 0) s = s.left(dot + 2);
  edit->setText(s);
}

// Leaves value untouched when the text is no finite number, so callers pass in their fallback: the
// stored setting in IDOkClick, 12 in CHANGEDECNUMBER.
void GETDECNUMBER(QLineEdit* edit, double& value) {
  QString s = edit->text().trimmed();
  s.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  double v = s.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return;
  // For "12,34" this takes 12.34 to 123.4, rounds to 123 and gives 12.3. The clamp then turns a
  // typed 2 into 3 and 200 into 120.
  v = double(float(zelk::pround(v * 10.0)) / 10.0f);
  value = std::clamp(v, 3.0, 120.0);
}

void CHANGEDECNUMBER(QLineEdit* edit, int32_t direction) {
  double v = 12.0;
  GETDECNUMBER(edit, v);
  // 12.3 doubles to 24.6, rounds to 25 and gives 12.5, so one step up ends at 13.5. Halves are
  // exact in binary, so the cut in PUTDECNUMBER loses nothing here.
  v = double(zelk::pround(v * 2.0)) * 0.5;
  if (direction < 0) v += 1;
  else if (direction > 0) v -= 1;
  PUTDECNUMBER(edit, std::clamp(v, 3.0, 560.0));
}

// Returns how many file names end in the extension, compared with case. That can exceed the
// entries added, because names starting with a dot are counted but not listed.
int32_t LISTDIRECTORY(QComboBox* combo, const std::string& folder, const std::string& extension) {
  namespace fs = std::filesystem;
  int32_t found = 0;
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code, a folder that cannot be opened gives an empty range instead of an
  // exception: nothing is added and the result is 0.
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() < extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
      continue;
    ++found;
    // Four characters go whatever the extension is, which fits ".txt": "Random-English.txt"
    // becomes "Random-English", and CREATEDISPLAY puts the ending back.
    std::string shown = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    if (!shown.empty() && shown[0] == '.') continue;
    names.push_back(shown);
  }
  // Sorted, so that the list reads the same on every file system.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) combo->addItem(QString::fromStdString(n));
  return found;
}

// Call it once the settings and display mode are final, as both decide the result. The table is
// built at most once per launch, but KERNING_TT is set on every call, so leaving paragraph mode or
// clearing either kerning box turns it off again.
void PREPARECLASSKERNING(bool paragraphMode) {
  const TFFpreviewparams& p = TFFPARAMS;
  if (paragraphMode && !CLASSKERNINIT && p.kerning && p.classKerning) {
    TTHMOD::GETGLYPHSFORGROUPS_FLAGGED(GROUPS::KERN_CLASS);
    GROUPS::CREATEKERNCLASSTT();
    CLASSKERNINIT = true;
  }
  GROUPS::KERNING_TT = p.kerning && p.classKerning && paragraphMode;
}

// ---- the panel --------------------------------------------------------------------------------------

namespace {

template <typename T>
T* named(T* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// A spin box used only for its two arrows: it rests at 10 with transparent digits, and arrow()
// turns a move away from 10 into one step and puts it back.
QSpinBox* arrows(QWidget* parent, const char* name, int x, int y) {
  auto* s = named(new QSpinBox(parent), name);
  s->setRange(0, 20);
  s->setValue(10);
  s->setGeometry(x, y, 20, 24);
  s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  s->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
  return s;
}

}  // namespace

// The order matters: controls are created, then filled from the settings, then connected.
// Connecting last keeps the filling from running handlers that write to TFFPARAMS.
Tdlg_ffpreview::Tdlg_ffpreview(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("dlg_ffpreview"));
  // borderless, but named like its window for the task switcher and the window list
  setWindowTitle(QStringLiteral("Full-font preview options"));
  setFixedSize(332, 324);
  setStyleSheet(QStringLiteral("QDialog#dlg_ffpreview { border: 1px solid #888; }"));
  const TFFpreviewparams& p = TFFPARAMS;

  D_FFmode = named(new QTabWidget(this), "D_FFmode");
  D_FFmode->setGeometry(8, 8, 316, 176);  // the paragraph tab's last row whole below its tab bar
  auto* grid = named(new QWidget, "TTtab1");
  auto* para = named(new QWidget, "TTtab2");
  D_FFmode->addTab(grid, QStringLiteral("All glyphs mode"));
  D_FFmode->addTab(para, QStringLiteral("Paragraph mode"));

  auto* l1 = new QLabel(QStringLiteral("Font size (points):"), grid);
  l1->setGeometry(10, 12, 150, 22);
  D_size = named(new QLineEdit(grid), "D_size");
  D_size->setGeometry(170, 10, 60, 24);
  D_size_I = arrows(grid, "D_size_I", 232, 10);
  D_gridmode = named(new QCheckBox(QStringLiteral("Grid view:"), grid), "D_gridmode");
  D_gridmode->setGeometry(10, 44, 150, 22);
  D_GMuni = named(new QRadioButton(QStringLiteral("Unicode values"), grid), "D_GMuni");
  D_GMuni->setGeometry(30, 70, 200, 22);
  D_GMps = named(new QRadioButton(QStringLiteral("PostScript names"), grid), "D_GMps");
  D_GMps->setGeometry(30, 94, 200, 22);

  D_PMsample = named(new QComboBox(para), "D_PMsample");
  D_PMsample->setGeometry(10, 8, 200, 24);
  D_PMsample->setEditable(true);
  D_PMfiles = named(new QPushButton(QStringLiteral("Files"), para), "D_PMfiles");
  D_PMfiles->setGeometry(220, 8, 70, 24);
  auto* l2 = new QLabel(QStringLiteral("Font size (points):"), para);
  l2->setGeometry(10, 40, 150, 22);
  D_Size2 = named(new QLineEdit(para), "D_Size2");
  D_Size2->setGeometry(170, 38, 60, 24);
  D_Size2_I = arrows(para, "D_Size2_I", 232, 38);
  auto* l3 = new QLabel(QStringLiteral("Line spacing (points):"), para);
  l3->setGeometry(10, 68, 150, 22);
  D_Linespace = named(new QLineEdit(para), "D_Linespace");
  D_Linespace->setGeometry(170, 66, 60, 24);
  D_Linespace_I = arrows(para, "D_Linespace_I", 232, 66);
  D_PMkerning = named(new QCheckBox(QStringLiteral("Apply kerning"), para), "D_PMkerning");
  D_PMkerning->setGeometry(10, 96, 130, 22);
  D_PMClassKerning = named(new QCheckBox(QStringLiteral("Class kerning"), para), "D_PMClassKerning");
  D_PMClassKerning->setGeometry(150, 96, 140, 22);
  D_Hideunmapped = named(new QCheckBox(QStringLiteral("Hide unmapped glyphs"), para), "D_Hideunmapped");
  D_Hideunmapped->setGeometry(10, 120, 200, 22);

  D_TTvariation = named(new QCheckBox(QStringLiteral("Variation:"), this), "D_TTvariation");
  D_TTvariation->setGeometry(12, 188, 100, 22);
  D_TTinstance = named(new QLineEdit(this), "D_TTinstance");
  D_TTinstance->setGeometry(112, 188, 130, 24);
  D_TTinstance->setReadOnly(true);
  D_TTselinstance = named(new QPushButton(QStringLiteral("Select"), this), "D_TTselinstance");
  D_TTselinstance->setGeometry(248, 188, 76, 24);
  D_TTcolouron = named(new QCheckBox(QStringLiteral("Colour on"), this), "D_TTcolouron");
  D_TTcolouron->setGeometry(12, 222, 110, 22);
  d_PaletteLabel = named(new QLabel(QStringLiteral("Palette#"), this), "d_PaletteLabel");
  d_PaletteLabel->setGeometry(150, 222, 60, 22);
  D_FFPal = named(new QComboBox(this), "D_FFPal");
  D_FFPal->setGeometry(212, 220, 70, 24);
  IDOk = named(new QPushButton(QStringLiteral("OK"), this), "IDOk");
  IDOk->setGeometry(228, 280, 96, 32);
  IDOk->setDefault(true);

  // opening: the values of the settings
  D_FFmode->setCurrentIndex(FREETYPETEXT::DISPLAYMODE == 1 ? 1 : 0);
  D_TTcolouron->setChecked(p.colourOn);
  const uint8_t kind = FREETYPEMAN::COLOURKIND();
  const FREETYPEMAN::Tcurrentfont& f = FREETYPEMAN::CFONT;
  // In these cases the palette list stays empty, which IDOkClick has to allow for.
  if (kind == 0 || (kind == 1 && !f.hasColour)) {
    D_TTcolouron->setEnabled(false);
    d_PaletteLabel->setEnabled(false);
    D_FFPal->setEnabled(false);
  } else {
    for (int32_t i = 1; i <= std::max(f.numPalettes, 1); ++i) D_FFPal->addItem(QString::number(i));
    // Palettes count from 1, list rows from 0. With 3 palettes a stored 5 falls back to 1 and
    // selects row 0. The write goes through TFFPARAMS because p is a const reference to the same
    // record.
    if (p.palette < 1 || p.palette > std::max(f.numPalettes, 1)) TFFPARAMS.palette = 1;
    D_FFPal->setCurrentIndex(TFFPARAMS.palette - 1);
    D_FFPal->setEnabled(p.colourOn && kind == 1);
    if (kind == 2) {
      D_FFPal->hide();
      d_PaletteLabel->hide();
      D_TTcolouron->move(D_TTcolouron->x() + 4, D_TTcolouron->y());
    }
  }
  PUTDECNUMBER(D_size, p.gridSize);
  D_gridmode->setChecked(p.gridView);
  D_GMuni->setChecked(p.captionNames == 0);
  D_GMps->setChecked(p.captionNames == 1);
  D_GMuni->setEnabled(p.gridView);
  D_GMps->setEnabled(p.gridView);
  PUTDECNUMBER(D_Size2, p.paragraphSize);
  PUTDECNUMBER(D_Linespace, p.lineSpacing);
  D_PMkerning->setChecked(p.kerning);
  D_PMClassKerning->setChecked(p.classKerning);
  D_PMClassKerning->setEnabled(p.kerning);
  D_Hideunmapped->setChecked(p.hideUnmapped);
  LISTDIRECTORY(D_PMsample, p.sampleFolder, ".txt");
  // Comes after the list is filled, since the first entry added to an empty combo box becomes
  // current. The box is editable, so a name missing from the folder is shown too.
  D_PMsample->setCurrentText(QString::fromStdString(p.sampleName));
  SETVARIATIONINFO();

  connect(D_size_I, &QSpinBox::valueChanged, this, [this] { arrow(D_size, D_size_I); });
  connect(D_Size2_I, &QSpinBox::valueChanged, this, [this] { arrow(D_Size2, D_Size2_I); });
  connect(D_Linespace_I, &QSpinBox::valueChanged, this, [this] { arrow(D_Linespace, D_Linespace_I); });
  connect(D_gridmode, &QCheckBox::toggled, this, [this](bool on) {
    TFFPARAMS.gridView = on;
    D_GMuni->setEnabled(on);
    D_GMps->setEnabled(on);
  });
  connect(D_PMkerning, &QCheckBox::toggled, this, [this](bool on) { D_PMClassKerning->setEnabled(on); });
  connect(D_PMfiles, &QPushButton::clicked, this, [] { OSSPEC::VIEWFOLDER(TFFPARAMS.sampleFolder); });
  connect(D_TTcolouron, &QCheckBox::toggled, this, [this](bool on) {
    TFFPARAMS.colourOn = on;
    D_FFPal->setEnabled(on && FREETYPEMAN::COLOURKIND() == 1);
  });
  // Uses clicked, not toggled: SETVARIATIONINFO sets this box from code, which emits toggled and
  // would lead back into the handler.
  connect(D_TTvariation, &QCheckBox::clicked, this, [this] { D_TTvariationClick(); });
  connect(D_TTselinstance, &QPushButton::clicked, this, [this] { D_variationSelect(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
}

// The up arrow moves the spin box to 11, which gives direction -1 and adds 1; the down arrow gives
// 9, direction 1, and subtracts 1. Only the sign counts, so a larger jump is still one step.
void Tdlg_ffpreview::arrow(QLineEdit* edit, QSpinBox* spin) {
  const int position = spin->value();
  if (position == 10) return;
  CHANGEDECNUMBER(edit, 10 - position);
  const QSignalBlocker block(spin);
  spin->setValue(10);
}

void Tdlg_ffpreview::SETVARIATIONINFO() {
  D_TTinstance->setEnabled(false);
  // Both conditions are needed. When either fails, the setting itself is cleared along with the
  // box, so the next CREATEDISPLAY turns FT_VARON off.
  const bool variable = VARIMOD::VAR_NUM_AXIS_RECORDS != 0 && ZELK3H::METRICS.VARSTATE != 0;
  if (variable) {
    D_TTvariation->setEnabled(true);
    D_TTvariation->setChecked(TFFPARAMS.variation);
    // the location selector comes with the variation window
    D_TTselinstance->setEnabled(TFFPARAMS.variation && static_cast<bool>(SELECTLOCATION));
    D_TTinstance->setText(TFFPARAMS.variation ? QString::fromStdString(TFFPARAMS.location.name) : QStringLiteral(" "));
  } else {
    TFFPARAMS.variation = false;
    D_TTvariation->setChecked(false);
    D_TTvariation->setEnabled(false);
    D_TTselinstance->setEnabled(false);
  }
}

void Tdlg_ffpreview::D_TTvariationClick() {
  TFFPARAMS.variation = D_TTvariation->isChecked();
  Tcoordinatebuffer& l = TFFPARAMS.location;
  // An empty name means that no location has been set yet. The default coordinates come first,
  // because the tuple that CREATEDISPLAY passes on is normalised from them. Later clicks keep the
  // location already chosen.
  if (TFFPARAMS.variation && l.name.empty()) {
    VARIMOD::GETDEFAULTCOORDINATES(l.coordinates);
    VARIMOD::NORMALISECOORDINATES(l.coordinates, l.tuple, false);
    l.name = "default";
    l.instance = 0;
  }
  SETVARIATIONINFO();
}

void Tdlg_ffpreview::D_variationSelect() {
  if (!SELECTLOCATION) return;
  TFFPARAMS.colourOn = D_TTcolouron->isChecked();
  TFFPARAMS.palette = D_FFPal->currentIndex() + 1;
  // The selector works on a copy, so a cancelled choice leaves the stored location alone. An
  // accepted one also confirms the whole panel through IDOkClick, which closes it.
  Tcoordinatebuffer location = TFFPARAMS.location;
  location.viewer = false;
  if (SELECTLOCATION(this, location)) {
    TFFPARAMS.location = location;
    SETVARIATIONINFO();
    IDOkClick();
  }
}

void Tdlg_ffpreview::IDOkClick() {
  TFFpreviewparams& p = TFFPARAMS;
  FREETYPETEXT::DISPLAYMODE = D_FFmode->currentIndex() == 1 ? 1 : 0;
  // An empty palette list has index -1, which would give palette 0; the lower bound makes it 1.
  p.palette = std::max(D_FFPal->currentIndex() + 1, 1);
  p.colourOn = D_TTcolouron->isChecked();
  GETDECNUMBER(D_size, p.gridSize);
  GETDECNUMBER(D_Size2, p.paragraphSize);
  GETDECNUMBER(D_Linespace, p.lineSpacing);
  p.gridView = D_gridmode->isChecked();
  p.kerning = D_PMkerning->isChecked();
  p.hideUnmapped = D_Hideunmapped->isChecked();
  p.classKerning = D_PMClassKerning->isChecked();
  p.sampleName = D_PMsample->currentText().toStdString();
  p.captionNames = D_GMps->isChecked() ? 1 : 0;
  // Has to follow the assignments above: this call and PREPARECLASSKERNING both read TFFPARAMS,
  // and the latter may build the table now if class kerning has just been turned on.
  STORESTOREDPARAMS();
  PREPARECLASSKERNING(FREETYPETEXT::DISPLAYMODE == 1);
  accept();
}

}  // namespace FFOPTIONS
