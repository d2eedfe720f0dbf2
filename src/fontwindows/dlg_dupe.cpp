/*
 * Asks how many copies of a glyph to add, using DIABASE::ONUMBER in both directions. It arrives
 * holding the number that FormCreate saves in NGLYPHS, and leaves holding the number of copies, or
 * 0 when cancelled.
 */
#include "fontwindows/dlg_dupe.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/diabase.h"

namespace DLG_DUPE {

// Outcome of the last OK attempt; it is set to true before each reading of the field.
bool FLAG = false;

TForm_dupe::TForm_dupe(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Form_dupe"));
  setWindowTitle(QStringLiteral("Duplicate glyph"));
  d_copies = new QLineEdit(this);
  d_copies->setObjectName(QStringLiteral("d_copies"));
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Number of copies:"), d_copies);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(IDCancel);
  buttons->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("Unmapped copies of selected glyph"), this));
  lay->addWidget(new QLabel(QStringLiteral("will be added to the glyph list."), this));
  lay->addLayout(form);
  lay->addLayout(buttons);
  FormCreate();
}

void TForm_dupe::FormCreate() {
  // Must be saved before the next line reuses ONUMBER; only the low 16 bits are kept.
  DIABASE::NGLYPHS = static_cast<uint16_t>(DIABASE::ONUMBER & 0xFFFF);
  DIABASE::ONUMBER = 1;
  DIABASE::PUTNUMBERLONG(d_copies, 1);
}

void TForm_dupe::IDOkClick() {
  FLAG = true;
  // The total may not pass 65534: with 65000 glyphs at most 534 copies are accepted.
  DIABASE::GETNUMBER(d_copies, int32_t(1), int32_t(65534) - DIABASE::NGLYPHS, DIABASE::ONUMBER, FLAG);
  if (FLAG) accept();
}

void TForm_dupe::IDCancelClick() { reject(); }

void TForm_dupe::reject() {
  // Cancel, Escape and the close box all come through here, so each reports 0.
  DIABASE::ONUMBER = 0;
  QDialog::reject();
}

}  // namespace DLG_DUPE
