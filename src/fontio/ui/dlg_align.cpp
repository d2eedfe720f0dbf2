/*
 * Edits one zone's two edges, passed in and out through DIABASE globals. The constructor builds
 * the form, and Create shows ATOP and ABOTTOM and then marks both as NOZONE. IDOkClick puts
 * numbers back, so the caller has to set the globals before constructing the form and read them
 * after it closes.
 */
#include "fontio/ui/dlg_align.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/diabase.h"

namespace DLG_ALIGN {

TForm_Align::TForm_Align(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("Alignment zone"));
  setObjectName(QStringLiteral("Form_Align"));
  d_top = new QLineEdit(this);
  d_bottom = new QLineEdit(this);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  d_top->setObjectName(QStringLiteral("d_top"));
  d_bottom->setObjectName(QStringLiteral("d_bottom"));
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDCancel->setObjectName(QStringLiteral("IDCancel"));
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Top:"), d_top);
  form->addRow(QStringLiteral("Bottom:"), d_bottom);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(IDCancel);
  buttons->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(buttons);
  setFixedSize(201, 153);
  Create();
}

void TForm_Align::Create() {
  // The fields must be filled before the NOZONE marks below overwrite the incoming values. With
  // the marks set this early, closing the window by its close box needs no handler of its own.
  DIABASE::PUTNUMBER(d_top, DIABASE::ATOP);
  DIABASE::PUTNUMBER(d_bottom, DIABASE::ABOTTOM);
  if (DIABASE::BLUEINDEX == 1) setWindowTitle(QStringLiteral("Baseline zone"));
  // until OK reads valid values the zone counts as cancelled
  DIABASE::ATOP = DIABASE::NOZONE;
  DIABASE::ABOTTOM = DIABASE::NOZONE;
}

void TForm_Align::IDOkClick() {
  bool ok = true;
  // Both calls share ok, so one bad field is enough to keep the dialog open.
  DIABASE::GETNUMBER(d_top, int16_t(-32766), int16_t(32766), DIABASE::ATOP, ok);
  DIABASE::GETNUMBER(d_bottom, int16_t(-32766), int16_t(32766), DIABASE::ABOTTOM, ok);
  if (ok) {
    accept();
  } else {
    // Both values are reset together, so a good top cannot remain beside a refused bottom.
    DIABASE::ATOP = DIABASE::NOZONE;
    DIABASE::ABOTTOM = DIABASE::NOZONE;
  }
}

void TForm_Align::IDCancelClick() {
  DIABASE::ATOP = DIABASE::NOZONE;
  DIABASE::ABOTTOM = DIABASE::NOZONE;
  reject();
}

}  // namespace DLG_ALIGN
