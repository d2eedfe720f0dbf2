/*
 * Previews a simplification directly on NODESUNIT::NODES while a copy of the outline is kept in
 * original. FormCreate takes the copy, loads the sliders and, with SimplifyAuto on, shows a first
 * preview. Each later preview starts from the copy and not from the previous result, so moving a
 * slider back and forth does not wear the outline down. OK leaves NODES as it stands, and reject
 * writes the copy back.
 */
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "editor/dlg_tbsimplify.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <memory>

#include "app/zelk3_points.h"
#include "geometry/xbezier.h"
#include "model/zelk3h_records.h"

namespace DLG_TBSIMPLIFY {

namespace {
// True while FormCreate fills the controls, so that a repeated call with connected signals neither
// stores a half-loaded pair of values nor starts extra previews.
bool busy = false;
TForm_tbsimplify* form = nullptr;
// Filled in FormCreate and released in the destructor. While it is null, SIMPLIFYNODES does
// nothing and reject leaves the outline alone.
std::unique_ptr<NODESUNIT::TNODES> original;  // the outline as the dialog found it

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

TForm_tbsimplify::TForm_tbsimplify(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Form_tbsimplify"));
  setWindowTitle(QStringLiteral("Simplify curves"));
  dtb_sidespoints = new QLabel(QStringLiteral("Limit multiplier"), this);
  dtb_sidespoints->setObjectName(QStringLiteral("dtb_sidespoints"));
  dtb_limitslider = slider(this, "dtb_limitslider", 20, 100, 5);
  dtb_limit = readOnly(this, "dtb_limit");
  dtb_innerradius = new QLabel(QStringLiteral("Maximum error"), this);
  dtb_innerradius->setObjectName(QStringLiteral("dtb_innerradius"));
  dtb_maxslider = slider(this, "dtb_maxslider", 10, 200, 10);
  dtb_max = readOnly(this, "dtb_max");
  dtb_auto = new QCheckBox(QStringLiteral("Auto preview"), this);
  dtb_auto->setObjectName(QStringLiteral("dtb_auto"));
  dtb_preview = new QPushButton(QStringLiteral("Preview"), this);
  dtb_preview->setObjectName(QStringLiteral("dtb_preview"));
  IDCANCEL = new QPushButton(QStringLiteral("Cancel"), this);
  IDCANCEL->setObjectName(QStringLiteral("IDCANCEL"));
  IDOK = new QPushButton(QStringLiteral("OK"), this);
  IDOK->setObjectName(QStringLiteral("IDOK"));
  IDOK->setDefault(true);
  auto* g = new QGridLayout(this);
  g->addWidget(dtb_sidespoints, 0, 0);
  g->addWidget(dtb_limit, 0, 2);
  g->addWidget(dtb_limitslider, 1, 0, 1, 3);
  g->addWidget(dtb_innerradius, 2, 0);
  g->addWidget(dtb_max, 2, 2);
  g->addWidget(dtb_maxslider, 3, 0, 1, 3);
  g->addWidget(dtb_auto, 4, 0);
  g->addWidget(dtb_preview, 4, 2);
  g->addWidget(IDCANCEL, 5, 1);
  g->addWidget(IDOK, 5, 2);
  setStyleSheet(QStringLiteral("QDialog { border: 1px solid gray; }"));
  // SHOWSIMPLIFY, called from FormCreate, finds the controls through this pointer.
  form = this;
  FormCreate();
  connect(dtb_limitslider, &QSlider::valueChanged, this, [this] { LimitChanged(); });
  connect(dtb_maxslider, &QSlider::valueChanged, this, [this] { MaxChanged(); });
  connect(dtb_auto, &QCheckBox::toggled, this, [this] { dtb_autoChange(); });
  connect(dtb_preview, &QPushButton::clicked, this, [this] { dtb_previewClick(); });
  connect(IDCANCEL, &QPushButton::clicked, this, [this] { IDCANCELClick(); });
  connect(IDOK, &QPushButton::clicked, this, [this] { IDOKClick(); });
}

TForm_tbsimplify::~TForm_tbsimplify() {
  if (form == this) form = nullptr;
  original.reset();
}

void TForm_tbsimplify::FormCreate() {
  busy = true;
  const auto& T = ZELK3H::TTOOLBOX;
  move(T.DialogLeft, T.DialogTop);
  // The copy has to be taken before the first SIMPLIFYNODES, which overwrites NODES; Cancel could
  // not restore the outline otherwise.
  original = NODESUNIT::newNodes();
  *original = NODESUNIT::NODES;
  dtb_maxslider->setValue(T.SimplifyMaxError);
  dtb_limitslider->setValue(T.SimplifyLimit);
  // Reads the sliders back, so the options take the clamped values: a stored SimplifyLimit of 5
  // becomes 20.
  SHOWSIMPLIFY();
  // With auto preview on, the glyph is simplified as soon as the dialog opens, and OK without
  // touching anything keeps that result.
  if (ZELK3H::TTOOLBOX.SimplifyAuto) {
    SIMPLIFYNODES();
    ZELK3::REPAINTEDIT();
    // busy is still set, so dtb_autoChange does not simplify a second time.
    dtb_auto->setChecked(true);
    dtb_preview->setEnabled(false);
  }
  busy = false;
}

void SHOWSIMPLIFY() {
  if (!form) return;
  auto& T = ZELK3H::TTOOLBOX;
  T.SimplifyMaxError = form->dtb_maxslider->value();
  T.SimplifyLimit = form->dtb_limitslider->value();
  form->dtb_max->setText(QString::number(T.SimplifyMaxError));
  form->dtb_limit->setText(QString::number(T.SimplifyLimit));
}

void SIMPLIFYNODES() {
  if (!original) return;
  const auto& T = ZELK3H::TTOOLBOX;
  // NODES receives the result and the saved copy is the source.
  XBEZIER::SIMPLIFYNODES(NODESUNIT::NODES, *original, T.SimplifyMaxError, T.SimplifyLimit);
}

void TForm_tbsimplify::LimitChanged() {
  if (busy) return;
  SHOWSIMPLIFY();
  if (ZELK3H::TTOOLBOX.SimplifyAuto) {
    SIMPLIFYNODES();
    ZELK3::REPAINTEDIT();
  }
}

// Both sliders can share one handler because SHOWSIMPLIFY reads the two values together.
void TForm_tbsimplify::MaxChanged() { LimitChanged(); }

void TForm_tbsimplify::dtb_autoChange() {
  if (busy) return;
  ZELK3H::TTOOLBOX.SimplifyAuto = dtb_auto->isChecked();
  if (ZELK3H::TTOOLBOX.SimplifyAuto) {
    SIMPLIFYNODES();
    ZELK3::REPAINTEDIT();
    dtb_preview->setEnabled(false);
  } else {
    // Switching auto off leaves the last preview on the glyph; later slider moves then change the
    // options but not the outline until Preview is pressed.
    dtb_preview->setEnabled(true);
  }
}

void TForm_tbsimplify::dtb_previewClick() {
  SHOWSIMPLIFY();
  SIMPLIFYNODES();
  ZELK3::REPAINTEDIT();
}

void TForm_tbsimplify::IDOKClick() { accept(); }

// Goes through the override below, which restores the outline before the dialog closes.
void TForm_tbsimplify::IDCANCELClick() { reject(); }

// Puts back the outline but not the options: slider values and SimplifyAuto changed before Cancel
// stay in TTOOLBOX.
void TForm_tbsimplify::reject() {
  if (original) NODESUNIT::NODES = *original;
  ZELK3::REPAINTEDIT();
  QDialog::reject();
}

}  // namespace DLG_TBSIMPLIFY
