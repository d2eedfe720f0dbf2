/*
 * Fills the dialog's widgets from DIABASE::ACTIONDATA and writes the choices back there. The
 * constructor runs Create before it connects any signal, so filling the widgets calls no handler,
 * and Create itself finishes with setMode and UPDATERUN. From then on a radio button changes MODE
 * in the record at once, while the range edits are read only when Run is pressed. ENTRYMODE holds
 * the mode to put back when the dialog is left without running.
 */
#include "geometry/ui/dlg_run.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/diabase.h"
#include "app/tthdia.h"
#include "geometry/mathev.h"
#include "model/groups.h"
#include "model/zelk3h_records.h"

namespace DLG_RUN {

void LOADACTIONS(QComboBox* list) {
  list->clear();
  DIABASE::LISTDIRECTORY(list, ZELK3H::TRANSPATH + "/" + "actions", ".atn");
}

bool SELECTACTION(QComboBox* list, const std::string& name) {
  const std::string n = MATHEV::TRIM(name);
  // Blank or unknown names leave the selection alone, so callers first set a fallback: Create and
  // d_editClick choose entry 0, then try the remembered name.
  if (n.empty()) return false;
  const int i = list->findText(QString::fromStdString(n));
  if (i < 0) return false;
  list->setCurrentIndex(i);
  return true;
}

TForm_run::TForm_run(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_run"));
  setWindowTitle(QStringLiteral("Run Action"));
  d_Aactions = new QComboBox(this);
  d_Aactions->setObjectName(QStringLiteral("d_Aactions"));
  d_Aactions->setMinimumWidth(200);
  d_Aactions->setPlaceholderText(QStringLiteral("no action saved"));
  d_edit = new QPushButton(QStringLiteral("Edit"), this);
  d_edit->setObjectName(QStringLiteral("d_edit"));
  d_Rcurrent = new QRadioButton(QStringLiteral("Current glyph only"), this);
  d_Rall = new QRadioButton(QStringLiteral("All glyphs"), this);
  d_Rrange = new QRadioButton(QStringLiteral("Glyph range:"), this);
  d_Rgroup = new QRadioButton(QStringLiteral("Glyph group:"), this);
  d_Rcurrent->setObjectName(QStringLiteral("d_Rcurrent"));
  d_Rall->setObjectName(QStringLiteral("d_Rall"));
  d_Rrange->setObjectName(QStringLiteral("d_Rrange"));
  d_Rgroup->setObjectName(QStringLiteral("d_Rgroup"));
  D_from = new QLineEdit(this);
  D_to = new QLineEdit(this);
  D_from->setObjectName(QStringLiteral("D_from"));
  D_to->setObjectName(QStringLiteral("D_to"));
  D_from->setMaximumWidth(70);
  D_to->setMaximumWidth(70);
  d_Rgroups = new QComboBox(this);
  d_Rgroups->setObjectName(QStringLiteral("d_Rgroups"));
  d_makemaster = new QCheckBox(QStringLiteral("Create Master Outline if not present"), this);
  d_makemaster->setObjectName(QStringLiteral("d_makemaster"));
  IDOk = new QPushButton(QStringLiteral("Run"), this);
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDCancel->setObjectName(QStringLiteral("IDCancel"));

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Action:"), this));
  top->addWidget(d_Aactions, 1);
  top->addWidget(d_edit);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Run Action on:"), this), 0, 0, 1, 4);
  grid->addWidget(d_Rcurrent, 1, 0, 1, 4);
  grid->addWidget(d_Rall, 2, 0, 1, 4);
  grid->addWidget(d_Rrange, 3, 0);
  grid->addWidget(D_from, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("to"), this), 3, 2);
  grid->addWidget(D_to, 3, 3);
  grid->addWidget(d_Rgroup, 4, 0);
  grid->addWidget(d_Rgroups, 4, 1, 1, 3);
  grid->addWidget(d_makemaster, 5, 0, 1, 4);
  grid->setColumnStretch(4, 1);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(top);
  lay->addLayout(grid);
  lay->addLayout(DIABASE::BUTTONROW({IDCancel, IDOk}));

  Create();
  // toggled also fires for the button being switched off. Acting only on the one switched on keeps
  // a click from setting two modes in turn.
  connect(d_Rcurrent, &QRadioButton::toggled, this, [this](bool on) { if (on) d_RcurrentChange(); });
  connect(d_Rall, &QRadioButton::toggled, this, [this](bool on) { if (on) d_RallChange(); });
  connect(d_Rrange, &QRadioButton::toggled, this, [this](bool on) { if (on) d_RrangeChange(); });
  connect(d_Rgroup, &QRadioButton::toggled, this, [this](bool on) { if (on) d_RgroupChange(); });
  connect(d_Aactions, &QComboBox::currentIndexChanged, this, [this] { UPDATERUN(); });
  connect(d_edit, &QPushButton::clicked, this, [this] { d_editClick(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  // the close box and Escape cancel too
  connect(this, &QDialog::rejected, this, [] { DIABASE::ACTIONDATA.MODE = DIABASE::ACTIONDATA.ENTRYMODE; });
}

void TForm_run::Create() {
  auto& a = DIABASE::ACTIONDATA;
  LOADACTIONS(d_Aactions);
  d_Aactions->setCurrentIndex(d_Aactions->count() > 0 ? 0 : -1);
  // Group mode needs a group, and modes above 3 have no button. Both fall back to 0 before MODE
  // indexes the four-button array.
  if (GROUPS::NUMGROUPS == 0 && a.MODE == 3) a.MODE = 0;
  if (a.MODE > 3) a.MODE = 0;
  // Taken after the corrections, so Cancel returns to a mode that has a usable button.
  a.ENTRYMODE = a.MODE;
  QRadioButton* buttons[] = {d_Rcurrent, d_Rall, d_Rrange, d_Rgroup};
  buttons[a.MODE]->setChecked(true);
  DIABASE::PUTUNUMBER(D_from, a.FIRST);
  DIABASE::PUTUNUMBER(D_to, a.LAST);
  SELECTACTION(d_Aactions, a.LASTACTION);
  for (int i = 1; i <= GROUPS::NUMGROUPS && i <= GROUPS::MAXGROUPS; ++i)
    d_Rgroups->addItem(QString::fromStdString(GROUPS::GROUPLIST[size_t(i)].NAME().substr(0, 31)));
  // Groups count from 1 and list entries from 0, so group 3 is entry 2. With no groups the index
  // is -1 and IDOkClick stores 0, which becomes 1 here on the next opening.
  if (a.GROUP == 0 || a.GROUP > GROUPS::NUMGROUPS) a.GROUP = 1;
  d_Rgroups->setCurrentIndex(GROUPS::NUMGROUPS > 0 ? a.GROUP - 1 : -1);
  d_Rgroup->setEnabled(GROUPS::NUMGROUPS > 0);
  DIABASE::SELGROUP = 0;
  a.MAKEMASTER = 0;
  setMode(a.MODE);
  UPDATERUN();
}

void TForm_run::UPDATERUN() {
  // IDOkClick tests this enabled state, so code that refills the list must call this afterwards.
  IDOk->setEnabled(d_Aactions->currentIndex() >= 0 && !MATHEV::TRIM(d_Aactions->currentText().toStdString()).empty());
}

void TForm_run::setMode(uint16_t mode) {
  DIABASE::ACTIONDATA.MODE = mode;
  D_from->setEnabled(mode == 2);
  D_to->setEnabled(mode == 2);
  d_Rgroups->setEnabled(mode == 3);
  // A disabled box keeps its tick, which is why IDOkClick checks MODE again before setting
  // MAKEMASTER.
  d_makemaster->setEnabled(mode != 0 && ZELK3H::VARSEL != 0);
}

void TForm_run::d_RcurrentChange() { setMode(0); }
void TForm_run::d_RallChange() { setMode(1); }
void TForm_run::d_RrangeChange() { setMode(2); }
void TForm_run::d_RgroupChange() { setMode(3); }

void TForm_run::d_editClick() {
  auto& a = DIABASE::ACTIONDATA;
  // EDITNAME passes the chosen action to the editing dialog. LASTACTION lets the choice be found
  // again after the list is reloaded; if the name is gone, the first entry stays chosen.
  a.LASTACTION = a.EDITNAME = d_Aactions->currentText().toStdString();
  TTHDIA::ACTION_DLG(this);
  LOADACTIONS(d_Aactions);
  d_Aactions->setCurrentIndex(d_Aactions->count() > 0 ? 0 : -1);
  SELECTACTION(d_Aactions, a.LASTACTION);
  UPDATERUN();
}

void TForm_run::IDOkClick() {
  // no action chosen (none saved yet): nothing to run
  if (!IDOk->isEnabled()) return;
  auto& a = DIABASE::ACTIONDATA;
  a.MAKEMASTER = (a.MODE != 0 && d_makemaster->isChecked()) ? 1 : 0;
  if (a.MODE == 2) {
    bool ok = true;
    // FIRST is read before LAST because it is the lower bound for it: with FIRST 50 and HIGHEST
    // 200 the end must lie in 50 to 200. A refusal returns before CONFIRMED is set, and the dialog
    // stays open.
    DIABASE::GETNUMBER(D_from, uint16_t(0), a.HIGHEST, a.FIRST, ok);
    if (!ok) return;
    DIABASE::GETNUMBER(D_to, a.FIRST, a.HIGHEST, a.LAST, ok);
    if (!ok) return;
  }
  a.DECOMP = 0;
  a.LASTACTION = d_Aactions->currentText().toStdString();
  a.CONFIRMED = 1;
  a.GROUP = d_Rgroups->currentIndex() + 1;
  accept();
}

void TForm_run::IDCancelClick() {
  // Undoes the mode changes the radio buttons made while the dialog was open.
  DIABASE::ACTIONDATA.MODE = DIABASE::ACTIONDATA.ENTRYMODE;
  reject();
}

}  // namespace DLG_RUN
