/*
 * Holds three dialogs that exchange data with their callers through globals instead of return
 * values. The move dialog works on DIABASE::PMOVE and keeps absolute and relative coordinates in
 * step while the user types; its OK only validates and confirms. The node and point dialogs show
 * DIABASE::INFOIN and leave it untouched, start INFOOUT as a copy of it, and write the edited
 * values there on OK. The caller must fill PMOVE or INFOIN before constructing a dialog, since the
 * constructors already read them, and afterwards looks at CONFIRMED or CHANGED.
 */
#include "editor/dlg_points.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/diabase.h"
#include "model/pascal.h"

namespace {

// Both limits fit in 16 bits, so a number that passed them can be cast to int16_t without loss.
constexpr int32_t LO = -32766, HI = 32767;

QLineEdit* edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setFixedWidth(70);
  return e;
}

QPushButton* button(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// A field read as a whole number without a message; false when it is not one.
bool quietNumber(const QLineEdit* e, int32_t& n) { return DIABASE::TEXTTOINT(e->text().toStdString(), n); }

}  // namespace

// ---- Move points ---------------------------------------------------------------------------------

namespace DLG_PMOVE {

// Raised while code fills the move fields; FieldChange returns at once as long as it is set. It is
// a namespace variable, so all instances of the dialog share it.
bool FLOCK = false;

Tform_move::Tform_move(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_move"));
  setWindowTitle(QStringLiteral("Move points"));
  d_x1 = edit(this, "d_x1");
  d_y1 = edit(this, "d_y1");
  d_x2 = edit(this, "d_x2");
  d_y2 = edit(this, "d_y2");
  IDOk = button(this, "IDOk", "OK");
  IDOk->setDefault(true);
  IDCancel = button(this, "IDCancel", "Cancel");
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Absolute (x,y)"), this), 0, 0);
  grid->addWidget(d_x1, 0, 1);
  grid->addWidget(d_y1, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Relative (x,y)"), this), 1, 0);
  grid->addWidget(d_x2, 1, 1);
  grid->addWidget(d_y2, 1, 2);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(grid);
  lay->addLayout(DIABASE::BUTTONROW({IDCancel, IDOk}));
  // Qt emits textEdited for typing but not for setText, so values written by the dialog itself are
  // not taken for user input.
  for (QLineEdit* e : {d_x1, d_y1, d_x2, d_y2})
    connect(e, &QLineEdit::textEdited, this, [this, e] { FieldChange(e); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  // The relative fields come before the absolute ones in tab order, in line with FormCreate, which
  // puts the focus on d_x2.
  setTabOrder(d_x2, d_y2);
  setTabOrder(d_y2, d_x1);
  setTabOrder(d_x1, d_y1);
  FormCreate();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void Tform_move::FormCreate() {
  auto& m = DIABASE::PMOVE;
  // Reset on opening, so closing the dialog in any way other than OK leaves the move unconfirmed.
  m.CONFIRMED = false;
  m.NEWX = m.STARTX;
  m.NEWY = m.STARTY;
  m.RELX = m.RELY = 0;
  FLOCK = true;
  // Without a known position there is nothing to show as absolute, so those fields are emptied and
  // disabled and only a relative move can be entered. IDOkClick relies on the disabled state to
  // skip the empty fields.
  if (m.HASPOSITION) {
    DIABASE::PUTNUMBER(d_x1, m.STARTX);
    DIABASE::PUTNUMBER(d_y1, m.STARTY);
  } else {
    d_x1->clear();
    d_y1->clear();
    d_x1->setEnabled(false);
    d_y1->setEnabled(false);
  }
  DIABASE::PUTNUMBER(d_x2, 0);
  DIABASE::PUTNUMBER(d_y2, 0);
  FLOCK = false;
  d_x2->setFocus();
  d_x2->selectAll();
}

// Rewrites the move fields from PMOVE except the one being typed in, whose text and cursor must
// not change under the user's hands. The relative values are computed afresh in 32 bits: NEWX
// 32000 with STARTX -1000 shows 33000, which is above HI.
void Tform_move::showAll(QLineEdit* except) {
  const auto& m = DIABASE::PMOVE;
  FLOCK = true;
  // a relative value that no longer fits the range is shown as it is, so that OK refuses it
  const int32_t values[] = {m.NEWX, m.NEWY, int32_t{m.NEWX} - m.STARTX, int32_t{m.NEWY} - m.STARTY};
  QLineEdit* fields[] = {d_x1, d_y1, d_x2, d_y2};
  for (int i = 0; i < 4; ++i)
    if (fields[i] != except) DIABASE::PUTNUMBERLONG(fields[i], values[i]);
  FLOCK = false;
}

void Tform_move::FieldChange(QLineEdit* field) {
  if (FLOCK || DIABASE::NUMBERUNFINISHED(field)) return;
  auto& m = DIABASE::PMOVE;
  int32_t n = 0;
  // not a number, or out of range: the previous value stays (OK refuses such a field)
  if (!quietNumber(field, n) || n < LO || n > HI) return;
  const int16_t v = static_cast<int16_t>(n);
  if (field == d_x1) m.NEWX = v;
  else if (field == d_y1) m.NEWY = v;
  else if (field == d_x2) m.RELX = v;
  else m.RELY = v;
  // Absolute and relative values can be converted into each other only with a start position;
  // without one, the typed value is simply kept.
  if (!m.HASPOSITION) return;
  // Updates the counterpart of the edited field. With STARTX 100, typing the absolute value 130
  // makes RELX 30, while typing the relative value -20 makes NEWX 80.
  if (field == d_x1) m.RELX = zelk::wrap16(int32_t{m.NEWX} - m.STARTX);
  else if (field == d_y1) m.RELY = zelk::wrap16(int32_t{m.NEWY} - m.STARTY);
  else if (field == d_x2) m.NEWX = zelk::wrap16(int32_t{m.STARTX} + m.RELX);
  else m.NEWY = zelk::wrap16(int32_t{m.STARTY} + m.RELY);
  showAll(field);
}

// Only checks the fields; the numbers read here are dropped, because FieldChange has already put
// accepted input into PMOVE. The check is still needed, since FieldChange silently keeps the
// previous value when a field holds something unusable.
void Tform_move::IDOkClick() {
  bool ok = true;
  for (QLineEdit* e : {d_x1, d_y1, d_x2, d_y2}) {
    if (!e->isEnabled()) continue;
    int32_t n = 0;
    DIABASE::GETNUMBER(e, LO, HI, n, ok);
  }
  if (!ok) return;
  DIABASE::PMOVE.CONFIRMED = true;
  accept();
}

void Tform_move::IDCancelClick() {
  DIABASE::PMOVE.CONFIRMED = false;
  reject();
}

}  // namespace DLG_PMOVE

// ---- Node properties -----------------------------------------------------------------------------

namespace DLG_NODE {

Tform_node::Tform_node(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_node"));
  setWindowTitle(QStringLiteral("Node properties"));
  d_x1 = edit(this, "d_x1");
  d_y1 = edit(this, "d_y1");
  d_x2 = edit(this, "d_x2");
  d_y2 = edit(this, "d_y2");
  d_x3 = edit(this, "d_x3");
  d_y3 = edit(this, "d_y3");
  D_b1 = new QCheckBox(QStringLiteral("Control point 1"), this);
  D_b1->setObjectName(QStringLiteral("D_b1"));
  D_b2 = new QCheckBox(QStringLiteral("Control point 2"), this);
  D_b2->setObjectName(QStringLiteral("D_b2"));
  d_restore = button(this, "d_restore", "Restore");
  IDOk = button(this, "IDOk", "OK");
  IDOk->setDefault(true);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Point (x,y)"), this), 0, 0);
  grid->addWidget(d_x1, 0, 1);
  grid->addWidget(d_y1, 0, 2);
  grid->addWidget(D_b1, 1, 0);
  grid->addWidget(d_x2, 1, 1);
  grid->addWidget(d_y2, 1, 2);
  grid->addWidget(D_b2, 2, 0);
  grid->addWidget(d_x3, 2, 1);
  grid->addWidget(d_y3, 2, 2);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(grid);
  lay->addLayout(DIABASE::BUTTONROW({IDOk}, {d_restore}));
  connect(D_b1, &QCheckBox::toggled, this, [this] { D_b1Click(); });
  connect(D_b2, &QCheckBox::toggled, this, [this] { D_b2Click(); });
  connect(d_restore, &QPushButton::clicked, this, [this] { d_restoreClick(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  FormCreate();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Shows INFOIN in the widgets, both on opening and for Restore. A control point that is not
// present appears as 0, 0 whatever its coordinates hold.
void Tform_node::fill() {
  const auto& in = DIABASE::INFOIN;
  // setChecked emits toggled, and the click handlers would then change INFOOUT and rewrite the
  // fields in the middle of filling.
  filling_ = true;
  D_b1->setChecked(false);
  D_b2->setChecked(false);
  DIABASE::PUTNUMBERLONG(d_x1, in.PX);
  DIABASE::PUTNUMBERLONG(d_y1, in.PY);
  DIABASE::PUTNUMBERLONG(d_x2, in.C1PRESENT ? in.C1X : 0);
  DIABASE::PUTNUMBERLONG(d_y2, in.C1PRESENT ? in.C1Y : 0);
  DIABASE::PUTNUMBERLONG(d_x3, in.C2PRESENT ? in.C2X : 0);
  DIABASE::PUTNUMBERLONG(d_y3, in.C2PRESENT ? in.C2Y : 0);
  D_b1->setChecked(in.C1PRESENT);
  D_b2->setChecked(in.C2PRESENT);
  filling_ = false;
  // Called explicitly because the handlers, which normally do this, return early while filling_ is
  // set.
  enableControls();
}

void Tform_node::enableControls() {
  d_x2->setEnabled(D_b1->isChecked());
  d_y2->setEnabled(D_b1->isChecked());
  d_x3->setEnabled(D_b2->isChecked());
  d_y3->setEnabled(D_b2->isChecked());
}

void Tform_node::FormCreate() {
  fill();
  // Gives the caller a complete record even if the dialog is closed without OK. CHANGED then stays
  // false, and that is what tells the caller to ignore the rest.
  DIABASE::INFOOUT = DIABASE::INFOIN;
  DIABASE::INFOOUT.CHANGED = false;
}

void Tform_node::D_b1Click() {
  if (filling_) return;
  const auto& in = DIABASE::INFOIN;
  const bool on = D_b1->isChecked();
  DIABASE::INFOOUT.C1PRESENT = on;
  // Switching the control on brings back the coordinates from INFOIN, not those typed before it
  // was switched off. Switching it off puts 0, 0 in the fields, which still passes the range check
  // on OK.
  DIABASE::PUTNUMBERLONG(d_x2, on ? in.C1X : 0);
  DIABASE::PUTNUMBERLONG(d_y2, on ? in.C1Y : 0);
  enableControls();
}

void Tform_node::D_b2Click() {
  if (filling_) return;
  const auto& in = DIABASE::INFOIN;
  const bool on = D_b2->isChecked();
  DIABASE::INFOOUT.C2PRESENT = on;
  DIABASE::PUTNUMBERLONG(d_x3, on ? in.C2X : 0);
  DIABASE::PUTNUMBERLONG(d_y3, on ? in.C2Y : 0);
  enableControls();
}

// Resets only the widgets. INFOOUT may differ until OK, which takes its values from the widgets
// again.
void Tform_node::d_restoreClick() { fill(); }

void Tform_node::IDOkClick() {
  bool ok = true;
  int32_t v[6] = {};
  QLineEdit* fields[] = {d_x1, d_y1, d_x2, d_y2, d_x3, d_y3};
  // Reads the disabled fields too; they hold 0, so an absent control point is stored as 0, 0.
  for (int i = 0; i < 6; ++i) DIABASE::GETNUMBER(fields[i], LO, HI, v[i], ok);
  if (!ok) return;  // nothing stored; the dialog stays open
  const auto& in = DIABASE::INFOIN;
  auto& out = DIABASE::INFOOUT;
  out.PX = v[0], out.PY = v[1], out.C1X = v[2], out.C1Y = v[3], out.C2X = v[4], out.C2Y = v[5];
  out.C1PRESENT = D_b1->isChecked();
  out.C2PRESENT = D_b2->isChecked();
  // compared with what the dialog showed when it opened (an absent control showed 0, 0)
  const int32_t c1x = in.C1PRESENT ? in.C1X : 0, c1y = in.C1PRESENT ? in.C1Y : 0;
  const int32_t c2x = in.C2PRESENT ? in.C2X : 0, c2y = in.C2PRESENT ? in.C2Y : 0;
  // Only the final state counts: switching a control off and on again reloads its old coordinates
  // and leaves CHANGED false. The presence flags are compared as well, since a control added at 0,
  // 0 has the same numbers as an absent one.
  out.CHANGED = out.PX != in.PX || out.PY != in.PY || out.C1X != c1x || out.C1Y != c1y || out.C2X != c2x ||
                out.C2Y != c2y || out.C1PRESENT != in.C1PRESENT || out.C2PRESENT != in.C2PRESENT;
  accept();
}

}  // namespace DLG_NODE

// ---- Point properties ----------------------------------------------------------------------------

namespace DLG_POINT {

Tform_point::Tform_point(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_point"));
  setWindowTitle(QStringLiteral("Point properties"));
  d_x1 = edit(this, "d_x1");
  d_y1 = edit(this, "d_y1");
  D_b1 = new QRadioButton(QStringLiteral("On curve"), this);
  D_b1->setObjectName(QStringLiteral("D_b1"));
  D_b2 = new QRadioButton(QStringLiteral("Off curve"), this);
  D_b2->setObjectName(QStringLiteral("D_b2"));
  // The group is exclusive, so checking one radio button clears the other and reading D_b1 alone
  // is enough in IDOkClick.
  auto* group = new QButtonGroup(this);
  group->addButton(D_b1);
  group->addButton(D_b2);
  d_restore = button(this, "d_restore", "Restore");
  IDOk = button(this, "IDOk", "OK");
  IDOk->setDefault(true);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Point (x,y)"), this), 0, 0);
  grid->addWidget(d_x1, 0, 1);
  grid->addWidget(d_y1, 0, 2);
  grid->addWidget(D_b1, 1, 1, 1, 2);
  grid->addWidget(D_b2, 2, 1, 1, 2);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(grid);
  lay->addLayout(DIABASE::BUTTONROW({IDOk}, {d_restore}));
  connect(d_restore, &QPushButton::clicked, this, [this] { d_restoreClick(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  FormCreate();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void Tform_point::fill() {
  const auto& in = DIABASE::INFOIN;
  DIABASE::PUTNUMBERLONG(d_x1, in.PX);
  DIABASE::PUTNUMBERLONG(d_y1, in.PY);
  (in.ONCURVE ? D_b1 : D_b2)->setChecked(true);
  // A fixed point cannot be switched to off curve.
  D_b2->setEnabled(!in.FIXED);
}

void Tform_point::FormCreate() {
  fill();
  // Fields this dialog does not edit, such as the control points, reach the caller as they came
  // in.
  DIABASE::INFOOUT = DIABASE::INFOIN;
  DIABASE::INFOOUT.CHANGED = false;
}

void Tform_point::d_restoreClick() { fill(); }

void Tform_point::IDOkClick() {
  bool ok = true;
  int32_t x = 0, y = 0;
  DIABASE::GETNUMBER(d_x1, LO, HI, x, ok);
  DIABASE::GETNUMBER(d_y1, LO, HI, y, ok);
  // Both coordinates must pass before anything is written, so a refused entry leaves INFOOUT as it
  // was and the dialog open.
  if (!ok) return;
  const auto& in = DIABASE::INFOIN;
  auto& out = DIABASE::INFOOUT;
  out.PX = x;
  out.PY = y;
  out.ONCURVE = D_b1->isChecked();
  // Compared with the input, not with the last edit, so Restore followed by OK reports no change.
  out.CHANGED = x != in.PX || y != in.PY || out.ONCURVE != in.ONCURVE;
  accept();
}

}  // namespace DLG_POINT
