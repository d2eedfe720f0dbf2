/*
 * Builds a modal settings window in code and moves numbers between it and the settings reached
 * through GETNUM and SETNUM. The constructor reads each setting once to preset its control, and
 * nothing is written while the user changes them. OKClicked is the one place that writes, so
 * RUNPREFERENCES returns true only after the settings hold the new values.
 */
#include "app/zelk3_prefsdlg.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/zelk3_links.h"

namespace DLG_PREFERENCES {

using ZELK3LINKS::GETNUM;
using ZELK3LINKS::NUM;
using ZELK3LINKS::SETNUM;

namespace {

// Changes a copy of the label's own font, so family and size stay as inherited and only the weight
// differs.
QLabel* groupLabel(const char* text, QWidget* parent) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

QCheckBox* box(const char* name, const char* caption, bool checked, QWidget* parent) {
  auto* b = new QCheckBox(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setChecked(checked);
  return b;
}

}  // namespace

Tform_preferences::Tform_preferences(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("form_preferences"));
  setWindowTitle(QStringLiteral("Preferences"));
  setWindowModality(Qt::ApplicationModal);
  auto* v = new QVBoxLayout(this);

  v->addWidget(groupLabel("Edit window", this));
  v->addWidget(new QLabel(QStringLiteral("Point sensitivity:"), this));
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Low"), this));
  d_sens = new QSlider(Qt::Horizontal, this);
  d_sens->setObjectName(QStringLiteral("d_sens"));
  d_sens->setRange(3, 7);
  d_sens->setPageStep(1);
  d_sens->setTickPosition(QSlider::TicksBelow);
  // The slider clamps to its range: a stored 9 shows as 7, and OK then stores 7.
  d_sens->setValue(static_cast<int>(GETNUM(NUM::SENS)));
  row->addWidget(d_sens);
  row->addWidget(new QLabel(QStringLiteral("High"), this));
  v->addLayout(row);
  d_rulers = box("d_rulers", "Show rulers", GETNUM(NUM::RULERS) != 0, this);
  d_lines = box("d_lines", "Show horizontal markers", GETNUM(NUM::HORIZON) != 0, this);
  d_antialias = box("d_antialias", "Anti-alias (smooth) contours", GETNUM(NUM::AAON) != 0, this);
  // Inverted against the other boxes: NORMALPASTE 0 shows as checked. OKClicked has to apply the
  // same inversion.
  d_pastemode = box("d_pastemode", "Paste to make composite glyphs", GETNUM(NUM::NORMALPASTE) == 0, this);
  for (QCheckBox* b : {d_rulers, d_lines, d_antialias, d_pastemode}) v->addWidget(b);

  v->addWidget(groupLabel("Mapping window", this));
  d_enresize = box("d_enresize", "Enable row resizing", GETNUM(NUM::CMADJUST) != 0, this);
  v->addWidget(d_enresize);

  v->addWidget(groupLabel("Toolbox", this));
  d_enhoriz = box("d_enhoriz", "Horizontal orientation", GETNUM(NUM::TOOLHORIZ) != 0, this);
  v->addWidget(d_enhoriz);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDCancel->setObjectName(QStringLiteral("IDCancel"));
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setDefault(true);
  buttons->addWidget(IDCancel);
  buttons->addWidget(IDOk);
  v->addLayout(buttons);
  connect(IDOk, &QPushButton::clicked, this, [this] { OKClicked(); });
  connect(IDCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Ties the window to the layout's size hint, so longer captions or added rows enlarge it without
  // a size set here.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Writes all seven settings, changed or not. A box stores just 0 or 1, so a nonzero setting such
// as 2 comes back as 1.
void Tform_preferences::OKClicked() {
  SETNUM(NUM::SENS, d_sens->value());
  SETNUM(NUM::CMADJUST, d_enresize->isChecked());
  SETNUM(NUM::HORIZON, d_lines->isChecked());
  SETNUM(NUM::RULERS, d_rulers->isChecked());
  SETNUM(NUM::AAON, d_antialias->isChecked());
  SETNUM(NUM::TOOLHORIZ, d_enhoriz->isChecked());
  SETNUM(NUM::NORMALPASTE, d_pastemode->isChecked() ? 0 : 1);
  // Comes last because it ends exec() in RUNPREFERENCES, whose caller may read the settings
  // straight away.
  accept();
}

bool RUNPREFERENCES(QWidget* parent) {
  Tform_preferences form(parent);
  // Escape or the window's close button rejects too, giving false as Cancel does.
  return form.exec() == QDialog::Accepted;
}

}  // namespace DLG_PREFERENCES
