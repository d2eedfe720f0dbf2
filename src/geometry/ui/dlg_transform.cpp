/*
 * Three dialogs show the parameters in DIABASE::TRANINFO and read them back, sharing the helpers
 * of the unnamed namespace. Each constructor connects its signals and then calls Create, which
 * fills the edits. The rotate and stretch forms also write the centre as its text changes, so the
 * canvas follows the typing; angles, percentages and widths wait for OK. The OK handlers pass one
 * flag through all their reads and close the dialog only if it is still true.
 */
#include "geometry/ui/dlg_transform.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/diabase.h"
#include "app/zelk3_points.h"
#include "model/pascal.h"

namespace {

auto& T() { return DIABASE::TRANINFO; }

QLineEdit* edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setFixedWidth(70);
  return e;
}

QLabel* label(QWidget* parent, const char* name, const char* text) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

void buttons(QDialog* d, QPushButton*& ok, QPushButton*& cancel) {
  ok = new QPushButton(QStringLiteral("OK"), d);
  ok->setObjectName(QStringLiteral("IDOk"));
  ok->setDefault(true);
  cancel = new QPushButton(QStringLiteral("Cancel"), d);
  cancel->setObjectName(QStringLiteral("IDCancel"));
}

// The dialogs open 80 pixels right of and 160 below the main window's top-left corner.
void placeBesideMainWindow(QDialog* d) {
  // frameGeometry includes the title bar and border. Without a main window the dialog is not
  // moved.
  if (QWidget* main = DIABASE::HWINDOW) d->move(main->frameGeometry().left() + 80, main->frameGeometry().top() + 160);
}

// A value shown in an edit: rounded to the nearest integer, halves to even.
int32_t shown(double v) {
  // NaN would pass through the clamp unchanged, and converting it to an integer is undefined, so
  // what is not finite shows as 0.
  if (!std::isfinite(v)) return 0;
  // Clamped before the cast: 3e9 gives 2147483647, where a bare cast would be undefined.
  return static_cast<int32_t>(std::clamp<double>(zelk::pround(v), INT32_MIN, INT32_MAX));
}

// Reads a centre edit as typed, without a message, and lets the canvas show the centre there.
void followCentre(QLineEdit* e, int32_t& v) {
  if (DIABASE::NUMBERUNFINISHED(e)) return;
  // Starting with a false flag is what keeps GETNUMBER from showing a message. The OK handlers
  // start with true, so there a refusal is reported.
  bool quiet = false;
  DIABASE::GETNUMBER(e, int32_t(-32766), int32_t(32767), v, quiet);
  ZELK3::REPAINTEDIT();
}

// Reads an angle, percentage or width into a value field; false when it was refused.
void readValue(QLineEdit* e, int16_t lo, int16_t hi, double& v, bool& ok) {
  // GETNUMBER works here on a 16-bit integer, so the field's value is rounded and clamped to one
  // first. An accepted entry therefore replaces a fraction such as 12.4 by a whole number.
  int16_t n = zelk::clamp16(shown(v));
  const bool before = ok;
  DIABASE::GETNUMBER(e, lo, hi, n, ok);
  // If ok was already false on entry, it cannot say whether this read succeeded, so n is stored
  // anyway. With a refused centre and a typed angle of 45, V1 becomes 45 though the dialog stays
  // open. Only a refusal by this read itself keeps the old value.
  if (ok || !before) v = n;
}

}  // namespace

namespace DLG_ROTATE {

bool LOADING = false;

Tform_rotate::Tform_rotate(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_rotate"));
  setWindowTitle(QStringLiteral("Rotate"));
  Label1 = label(this, "Label1", "Origin (x,y)");
  d_x1 = edit(this, "d_x1");
  d_y1 = edit(this, "d_y1");
  Label2 = label(this, "Label2", "Rotate angle");
  d_x2 = edit(this, "d_x2");
  buttons(this, IDOk, IDCancel);
  auto* grid = new QGridLayout;
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(d_x1, 0, 1);
  grid->addWidget(d_y1, 0, 2);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(d_x2, 1, 1);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(grid);
  lay->addLayout(DIABASE::BUTTONROW({IDCancel, IDOk}));
  connect(d_x1, &QLineEdit::textChanged, this, [this] { x1Change(); });
  connect(d_y1, &QLineEdit::textChanged, this, [this] { y1Change(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  Create();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void Tform_rotate::Create() {
  // The edits are connected by now, so setting their text fires textChanged. Without the flag the
  // form would read its own values back into the centre and repaint the canvas while it is being
  // filled.
  LOADING = true;
  DIABASE::PUTNUMBERLONG(d_x1, T().CX);
  DIABASE::PUTNUMBERLONG(d_y1, T().CY);
  DIABASE::PUTNUMBERLONG(d_x2, shown(T().V1));
  placeBesideMainWindow(this);
  LOADING = false;
}

void Tform_rotate::x1Change() {
  if (!LOADING) followCentre(d_x1, T().CX);
}
void Tform_rotate::y1Change() {
  if (!LOADING) followCentre(d_y1, T().CY);
}

void Tform_rotate::IDOkClick() {
  T().CONFIRMED = 1;
  bool ok = true;
  DIABASE::GETNUMBER(d_x1, int32_t(-32766), int32_t(32767), T().CX, ok);
  DIABASE::GETNUMBER(d_y1, int32_t(-32766), int32_t(32767), T().CY, ok);
  readValue(d_x2, -360, 360, T().V1, ok);
  if (ok) accept();
  else T().CONFIRMED = 0;
}

void Tform_rotate::IDCancelClick() { reject(); }

}  // namespace DLG_ROTATE

namespace DLG_STRETCH {

bool LOADING = false;

TForm_Stretch::TForm_Stretch(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_Stretch"));
  setWindowTitle(QStringLiteral("Stretch"));
  Label1 = label(this, "Label1", "Origin (x,y)");
  d_x1 = edit(this, "d_x1");
  d_x1->setAlignment(Qt::AlignRight);
  d_y1 = edit(this, "d_y1");
  Label2 = label(this, "Label2", "Stretch (x,y)%");
  d_x2 = edit(this, "d_x2");
  d_y2 = edit(this, "d_y2");
  buttons(this, IDOk, IDCancel);
  auto* grid = new QGridLayout;
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(d_x1, 0, 1);
  grid->addWidget(d_y1, 0, 2);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(d_x2, 1, 1);
  grid->addWidget(d_y2, 1, 2);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(grid);
  lay->addLayout(DIABASE::BUTTONROW({IDCancel, IDOk}));
  connect(d_x1, &QLineEdit::textChanged, this, [this] { x1Change(); });
  connect(d_y1, &QLineEdit::textChanged, this, [this] { y1Change(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  Create();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm_Stretch::Create() {
  // Skew shares the form and differs in its captions here and its range in IDOkClick.
  if (T().TOOL == 14) {
    setWindowTitle(QStringLiteral("Skew"));
    Label2->setText(QStringLiteral("Skew (x,y)angle"));
  }
  LOADING = true;
  DIABASE::PUTNUMBERLONG(d_x1, T().CX);
  DIABASE::PUTNUMBERLONG(d_y1, T().CY);
  DIABASE::PUTNUMBERLONG(d_x2, shown(T().V1));
  DIABASE::PUTNUMBERLONG(d_y2, shown(T().V2));
  placeBesideMainWindow(this);
  LOADING = false;
}

void TForm_Stretch::x1Change() {
  if (!LOADING) followCentre(d_x1, T().CX);
}
void TForm_Stretch::y1Change() {
  if (!LOADING) followCentre(d_y1, T().CY);
}

void TForm_Stretch::IDOkClick() {
  T().CONFIRMED = 1;
  bool ok = true;
  DIABASE::GETNUMBER(d_x1, int32_t(-32766), int32_t(32767), T().CX, ok);
  DIABASE::GETNUMBER(d_y1, int32_t(-32766), int32_t(32767), T().CY, ok);
  // Percentages for tool 13, angles otherwise: 500 lies in range for a stretch but not for a skew.
  const int16_t range = T().TOOL == 13 ? 1000 : 360;
  readValue(d_x2, static_cast<int16_t>(-range), range, T().V1, ok);
  readValue(d_y2, static_cast<int16_t>(-range), range, T().V2, ok);
  if (ok) accept();
  else T().CONFIRMED = 0;
}

void TForm_Stretch::IDCancelClick() { reject(); }

}  // namespace DLG_STRETCH

namespace DLG_STROKE {

TForm_Stroke::TForm_Stroke(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_Stroke"));
  setWindowTitle(QStringLiteral("Stroke"));
  Labelx = label(this, "Labelx", "Stroke (units)");
  d_x2 = edit(this, "d_x2");
  Labely = label(this, "Labely", "Stroke (Y)");
  d_y2 = edit(this, "d_y2");
  buttons(this, IDOk, IDCancel);
  auto* grid = new QGridLayout;
  grid->addWidget(Labelx, 0, 0);
  grid->addWidget(d_x2, 0, 1);
  grid->addWidget(Labely, 1, 0);
  grid->addWidget(d_y2, 1, 1);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(grid);
  lay->addLayout(DIABASE::BUTTONROW({IDCancel, IDOk}));
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  Create();
  // The window follows the layout's size hint, so it closes up around the hidden Y row when one
  // width is asked.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// No LOADING flag is needed, as this form connects no text change handler.
void TForm_Stroke::Create() {
  DIABASE::PUTNUMBERLONG(d_x2, shown(T().V1));
  placeBesideMainWindow(this);
  if (DIABASE::STROKE_PS) {
    // one width, in the middle of the dialog
    d_y2->hide();
    Labely->hide();
  } else {
    DIABASE::PUTNUMBERLONG(d_y2, shown(T().V2));
    Labelx->setText(QStringLiteral("Stroke (X)"));
  }
}

void TForm_Stroke::IDOkClick() {
  T().CONFIRMED = 1;
  bool ok = true;
  readValue(d_x2, -500, 500, T().V1, ok);
  // With one width the Y edit is hidden and was not filled, so it must not be read; V2 takes the X
  // width instead.
  if (!DIABASE::STROKE_PS) readValue(d_y2, -500, 500, T().V2, ok);
  else T().V2 = T().V1;
  if (ok) accept();
  else T().CONFIRMED = 0;
}

void TForm_Stroke::IDCancelClick() { reject(); }

}  // namespace DLG_STROKE
