/*
 * Shows the faces of a font collection in a modal list and reports the picked one through
 * ZELK3H::TTCDATA.CHOSEN. Create pulls names and preselection from DLG_TTC::CREATE, the click
 * handlers pass the row or the cancellation back, and RUNTTC returns CHOSEN once the modal run
 * ends. TTCDATA must therefore be filled before the form is constructed.
 */
#include "fontio/ui/dlg_ttc.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/tthdia.h"
#include "fontio/tthmod_loadfont.h"
#include "model/zelk3h_records.h"

namespace DLG_TTC {

TForm_ttc* FORM_TTC = nullptr;

TForm_ttc::TForm_ttc(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Form_ttc"));
  setWindowTitle(QStringLiteral("Select font"));
  d_ttclist = new QListWidget(this);
  d_ttclist->setObjectName(QStringLiteral("d_ttclist"));
  d_ttclist->setFixedSize(230, 200);
  d_ttclist->setSelectionMode(QAbstractItemView::SingleSelection);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDCancel->setObjectName(QStringLiteral("IDCancel"));
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  // a double click picks the face like OK
  connect(d_ttclist, &QListWidget::itemDoubleClicked, this, [this] { IDOkClick(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(IDCancel);
  buttons->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(d_ttclist, 0, Qt::AlignHCenter);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  Create();
  FORM_TTC = this;
}

TForm_ttc::~TForm_ttc() {
  // The test keeps a form that goes away late from clearing the pointer of a newer one.
  if (FORM_TTC == this) FORM_TTC = nullptr;
}

void TForm_ttc::Create() {
  const DLG_TTC::TTCLIST list = DLG_TTC::CREATE();
  d_ttclist->clear();
  for (const std::string& name : list.items) d_ttclist->addItem(QString::fromStdString(name));
  if (list.selected >= 0) d_ttclist->setCurrentRow(list.selected);
}

void TForm_ttc::IDOkClick() {
  const QList<QListWidgetItem*> sel = d_ttclist->selectedItems();
  DLG_TTC::IDOKCLICK(sel.isEmpty() ? -1 : d_ttclist->row(sel.first()));
  // CHOSEN decides the result, so OK with no row selected (-1) can end as a rejection. The
  // qualified call skips the override below, which would run the cancel logic too.
  if (ZELK3H::TTCDATA.CHOSEN == 0) {
    QDialog::reject();
  } else {
    accept();
  }
}

void TForm_ttc::IDCancelClick() {
  DLG_TTC::IDCANCELCLICK();
  // An unqualified reject() would come back here through the override and recurse without end.
  QDialog::reject();
}

void TForm_ttc::reject() { IDCancelClick(); }

int32_t RUNTTC(QWidget* owner) {
  TForm_ttc form(owner);
  TTHDIA::SHOWMODAL(form);
  return ZELK3H::TTCDATA.CHOSEN;
}

}  // namespace DLG_TTC
