/*
 * Offers the font's glyph groups in a drop-down list and returns the choice as a 1-based number in
 * DIABASE::SELGROUP. Create fills the list in GROUPLIST order, so row i - 1 stands for group i,
 * and preselects the last choice.
 */
#include "fontwindows/dlg_selgroup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/diabase_parse.h"
#include "model/groups.h"

namespace DLG_SELGROUP {

Tform_selgroup::Tform_selgroup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("form_selgroup"));
  setWindowTitle(QStringLiteral("Select Group"));
  d_selgroup = new QComboBox(this);
  d_selgroup->setObjectName(QStringLiteral("d_selgroup"));
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  Button1 = new QPushButton(QStringLiteral("Cancel"), this);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Group name:"), d_selgroup);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(buttons);
  Create();
}

void Tform_selgroup::Create() {
  for (int i = 1; i <= GROUPS::NUMGROUPS && i <= GROUPS::MAXGROUPS; ++i)
    d_selgroup->addItem(QString::fromStdString(GROUPS::GROUPLIST[i].NAME()));
  // Set before the user acts, so closing the window without either button also reads as cancelled.
  DIABASE::SELGROUP = 0;
  // Groups may have gone since the last choice: with 4 groups left, a remembered 6 falls back to
  // 1.
  if (DIABASE::LASTSELGROUP < 1 || DIABASE::LASTSELGROUP > GROUPS::NUMGROUPS) DIABASE::LASTSELGROUP = 1;
  d_selgroup->setCurrentIndex(d_selgroup->count() > 0 ? DIABASE::LASTSELGROUP - 1 : -1);
}

void Tform_selgroup::IDOkClick() {
  // Row 2 gives group 3; an empty list has index -1 and so gives 0, the cancelled value.
  DIABASE::SELGROUP = DIABASE::LASTSELGROUP = d_selgroup->currentIndex() + 1;
  accept();
}

void Tform_selgroup::IDCancelClick() {
  DIABASE::SELGROUP = 0;
  reject();
}

}  // namespace DLG_SELGROUP
