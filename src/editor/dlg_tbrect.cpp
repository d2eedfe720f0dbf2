/*
 * Edits RectRadius in ZELK3H::TTOOLBOX through a slider and a text field that follow each other. A
 * slider move stores the value and rewrites the text; typed text is checked, stored and handed to
 * the slider with its signals blocked. Closing the dialog by any route keeps the last stored
 * radius.
 */
#include "editor/dlg_tbrect.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "model/zelk3h_records.h"

namespace DLG_TBRECT {

Tform_tbrect::Tform_tbrect(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("form_tbrect"));
  setWindowTitle(QStringLiteral("Rectangle"));
  Label1 = new QLabel(QStringLiteral("Corner radius"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  dtb_rectradius = new QLineEdit(this);
  dtb_rectradius->setObjectName(QStringLiteral("dtb_rectradius"));
  dtb_rectradius->setFixedWidth(60);
  dtb_rectslider = new QSlider(Qt::Horizontal, this);
  dtb_rectslider->setObjectName(QStringLiteral("dtb_rectslider"));
  dtb_rectslider->setRange(0, 1000);
  dtb_rectslider->setTickInterval(100);
  dtb_rectslider->setTickPosition(QSlider::TicksBelow);
  dtb_rectslider->setPageStep(1);
  dtb_rectslider->setMinimumWidth(200);
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  auto* g = new QGridLayout(this);
  g->addWidget(Label1, 0, 0);
  g->addWidget(dtb_rectradius, 0, 1);
  g->addWidget(dtb_rectslider, 1, 0, 1, 2);
  g->addWidget(Button1, 2, 1);
  setStyleSheet(QStringLiteral("QDialog { border: 1px solid gray; }"));
  FormCreate();
  connect(dtb_rectslider, &QSlider::valueChanged, this, [this] { SliderChanged(); });
  // textEdited is not emitted by setText, so showrectradius can rewrite the field without coming
  // back through EditChanged.
  connect(dtb_rectradius, &QLineEdit::textEdited, this, [this] { EditChanged(); });
  connect(Button1, &QPushButton::clicked, this, [this] { OKClicked(); });
}

void Tform_tbrect::FormCreate() {
  move(ZELK3H::TTOOLBOX.DialogLeft, ZELK3H::TTOOLBOX.DialogTop);
  dtb_rectslider->setValue(ZELK3H::TTOOLBOX.RectRadius);
  // Called directly because the slider is not connected yet on the first run. It reads the slider
  // back, so a stored 1500 becomes the clamped 1000.
  showrectradius();
}

void Tform_tbrect::showrectradius() {
  ZELK3H::TTOOLBOX.RectRadius = dtb_rectslider->value();
  dtb_rectradius->setText(QString::number(ZELK3H::TTOOLBOX.RectRadius));
}

void Tform_tbrect::SliderChanged() { showrectradius(); }

void Tform_tbrect::EditChanged() {
  bool ok = false;
  const int v = dtb_rectradius->text().trimmed().toInt(&ok);
  // The last good radius stays in force: typing 1200 stores 1, 12 and 120, then ignores the fourth
  // digit.
  if (!ok || v < 0 || v > 1000) return;
  ZELK3H::TTOOLBOX.RectRadius = v;
  // Without the block SliderChanged would rewrite the text while the user types, turning 05 into 5
  // under the cursor.
  const QSignalBlocker block(dtb_rectslider);
  dtb_rectslider->setValue(v);
}

void Tform_tbrect::OKClicked() { accept(); }

}  // namespace DLG_TBRECT
