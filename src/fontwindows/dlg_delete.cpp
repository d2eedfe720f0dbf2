/*
 * Asks for a range of glyph indexes and hands it back through the DIABASE globals. The constructor
 * builds the controls and calls Create, which repairs the incoming range and presets the cancelled
 * state. OK then overwrites that state only after both numbers have been read successfully.
 */
#include "fontwindows/dlg_delete.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/diabase.h"

namespace DLG_DELETE {

Tform_delete::Tform_delete(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("form_delete"));
  setWindowTitle(QStringLiteral("Delete glyphs"));
  D_from = new QLineEdit(this);
  D_from->setObjectName(QStringLiteral("D_from"));
  D_to = new QLineEdit(this);
  D_to->setObjectName(QStringLiteral("D_to"));
  d_text = new QLabel(QStringLiteral("(only from the end of glyph list)"), this);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("from"), D_from);
  form->addRow(QStringLiteral("to"), D_to);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(IDCancel);
  buttons->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("Delete glyphs in range:"), this));
  lay->addLayout(form);
  lay->addWidget(d_text);
  lay->addLayout(buttons);
  Create();
}

void Tform_delete::Create() {
  // Order matters: GLAST is checked against the repaired GFIRST. With GMAX 50 and both bounds 0,
  // GFIRST becomes 50, then GLAST is below it and becomes 50 as well, so the last glyph alone is
  // offered.
  if (DIABASE::GFIRST < 3) DIABASE::GFIRST = DIABASE::GMAX;
  if (DIABASE::GLAST < DIABASE::GFIRST || DIABASE::GLAST > DIABASE::GMAX) DIABASE::GLAST = DIABASE::GMAX;
  d_text->setText(QStringLiteral("(valid from 3 to %1)").arg(DIABASE::GMAX));
  // Set up front, so closing by Escape or the close box also reads as cancelled.
  DIABASE::SELGLYPH = -1;
  DIABASE::PUTNUMBERLONG(D_from, DIABASE::GFIRST);
  DIABASE::PUTNUMBERLONG(D_to, DIABASE::GLAST);
}

void Tform_delete::IDOkClick() {
  bool ok = true;
  // with fewer than four glyphs no range is valid: the bounds then exclude every number
  const uint32_t gmax = DIABASE::GMAX > 0 ? static_cast<uint32_t>(DIABASE::GMAX) : 0;
  uint32_t from = 0, to = 0;
  DIABASE::GETNUMBERLONG(D_from, 3, gmax, from, ok);
  // The lower limit is the number just read, so this field is read only when the first was valid.
  // With from 10, a to of 9 is refused.
  if (ok) DIABASE::GETNUMBERLONG(D_to, from, gmax, to, ok);
  if (!ok) return;
  DIABASE::SELGLYPH = static_cast<int32_t>(from);
  DIABASE::SELGLYPH2 = static_cast<int32_t>(to);
  accept();
}

void Tform_delete::IDCancelClick() {
  DIABASE::SELGLYPH = -1;
  reject();
}

}  // namespace DLG_DELETE
