/*
 * Builds a frameless dialog whose radio buttons and sliders edit PolyMode, PolyPoints and
 * PolyRadius in ZELK3H::TTOOLBOX. The constructor sets the file-level pointer form and then calls
 * FormCreate, which loads the stored values while ready is false. Later slider moves go through
 * SHOWPOLY(true), which stores both values and refreshes the read-only fields; the radio buttons
 * store the mode and let SETMODE adapt the labels. OK reads every control once more and accepts.
 */
#include "editor/dlg_tbpoly.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "model/zelk3h_records.h"

namespace DLG_TBPOLY {

namespace {
// False while FormCreate sets the sliders. If FormCreate runs again after the signals are
// connected, the first setValue would otherwise make SHOWPOLY(true) store the other slider's old
// position over a value not loaded yet.
bool ready = false;
// The dialog that SHOWPOLY and SETMODE work on; both return at once while it is null.
Tform_tbpoly* form = nullptr;

QSlider* slider(QWidget* parent, const char* name, int lo, int hi, int tick) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(QLatin1String(name));
  s->setRange(lo, hi);
  s->setTickInterval(tick);
  s->setTickPosition(QSlider::TicksBelow);
  s->setPageStep(1);
  s->setMinimumWidth(200);
  return s;
}
QLineEdit* readOnly(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setReadOnly(true);
  e->setFixedWidth(50);
  return e;
}
}  // namespace

Tform_tbpoly::Tform_tbpoly(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("form_tbpoly"));
  setWindowTitle(QStringLiteral("Polygon"));
  dtb_polygon = new QRadioButton(QStringLiteral("Polygon"), this);
  dtb_polygon->setObjectName(QStringLiteral("dtb_polygon"));
  dtb_star = new QRadioButton(QStringLiteral("Star"), this);
  dtb_star->setObjectName(QStringLiteral("dtb_star"));
  dtb_sidespoints = new QLabel(QStringLiteral("Number of sides"), this);
  dtb_sidespoints->setObjectName(QStringLiteral("dtb_sidespoints"));
  dtb_sidesslider = slider(this, "dtb_sidesslider", 3, 50, 5);
  dtb_sides = readOnly(this, "dtb_sides");
  dtb_innerradius = new QLabel(QStringLiteral("Inner radius %"), this);
  dtb_innerradius->setObjectName(QStringLiteral("dtb_innerradius"));
  dtb_innerslider = slider(this, "dtb_innerslider", 0, 100, 10);
  dtb_inner = readOnly(this, "dtb_inner");
  IDOK = new QPushButton(QStringLiteral("OK"), this);
  IDOK->setObjectName(QStringLiteral("IDOK"));
  IDOK->setDefault(true);
  auto* g = new QGridLayout(this);
  g->addWidget(dtb_polygon, 0, 0);
  g->addWidget(dtb_star, 0, 1);
  g->addWidget(dtb_sidespoints, 1, 0);
  g->addWidget(dtb_sides, 1, 1);
  g->addWidget(dtb_sidesslider, 2, 0, 1, 2);
  g->addWidget(dtb_innerradius, 3, 0);
  g->addWidget(dtb_inner, 3, 1);
  g->addWidget(dtb_innerslider, 4, 0, 1, 2);
  g->addWidget(IDOK, 5, 1);
  setStyleSheet(QStringLiteral("QDialog { border: 1px solid gray; }"));
  // Must come before FormCreate: without it SETMODE and SHOWPOLY would return early and leave the
  // fields empty.
  form = this;
  FormCreate();
  // clicked comes from the user and not from setChecked, so loading the mode in FormCreate does
  // not run these handlers.
  connect(dtb_polygon, &QRadioButton::clicked, this, [this] { PolygonSelected(); });
  connect(dtb_star, &QRadioButton::clicked, this, [this] { StarSelected(); });
  connect(dtb_sidesslider, &QSlider::valueChanged, this, [this] { SidesChanged(); });
  connect(dtb_innerslider, &QSlider::valueChanged, this, [this] { InnerChanged(); });
  connect(IDOK, &QPushButton::clicked, this, [this] { OKClicked(); });
  connect(this, &QObject::destroyed, [] { form = nullptr; });
}

void Tform_tbpoly::FormCreate() {
  move(ZELK3H::TTOOLBOX.DialogLeft, ZELK3H::TTOOLBOX.DialogTop);
  ready = false;
  if (ZELK3H::TTOOLBOX.PolyMode == 1) dtb_star->setChecked(true);
  else dtb_polygon->setChecked(true);
  SETMODE();
  dtb_sidesslider->setValue(ZELK3H::TTOOLBOX.PolyPoints);
  dtb_innerslider->setValue(ZELK3H::TTOOLBOX.PolyRadius);
  // False, because the stored values are the source here and the sliders have just been set from
  // them.
  SHOWPOLY(false);
  ready = true;
}

void SHOWPOLY(bool fromsliders) {
  if (!form) return;
  auto& T = ZELK3H::TTOOLBOX;
  if (fromsliders) {
    T.PolyRadius = form->dtb_innerslider->value();
    T.PolyPoints = form->dtb_sidesslider->value();
  }
  form->dtb_inner->setText(QString::number(T.PolyRadius));
  form->dtb_sides->setText(QString::number(T.PolyPoints));
}

void SETMODE() {
  if (!form) return;
  const bool star = ZELK3H::TTOOLBOX.PolyMode != 0;
  form->dtb_innerslider->setVisible(star);
  form->dtb_inner->setVisible(star);
  form->dtb_innerradius->setVisible(star);
  form->dtb_sidespoints->setText(star ? QStringLiteral("Number of points") : QStringLiteral("Number of sides"));
}

void Tform_tbpoly::PolygonSelected() {
  ZELK3H::TTOOLBOX.PolyMode = 0;
  SETMODE();
}

void Tform_tbpoly::StarSelected() {
  ZELK3H::TTOOLBOX.PolyMode = 1;
  SETMODE();
}

void Tform_tbpoly::SidesChanged() {
  if (ready) SHOWPOLY(true);
}

void Tform_tbpoly::InnerChanged() {
  if (ready) SHOWPOLY(true);
}

void Tform_tbpoly::OKClicked() {
  auto& T = ZELK3H::TTOOLBOX;
  // A slider clamps what it is given, so a stored PolyPoints of 60 sits at 50 and is stored as 50
  // here even when no slider was moved.
  T.PolyRadius = dtb_innerslider->value();
  T.PolyPoints = dtb_sidesslider->value();
  T.PolyMode = dtb_star->isChecked() ? 1 : 0;
  accept();
}

}  // namespace DLG_TBPOLY
