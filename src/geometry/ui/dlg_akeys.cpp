/*
 * Fills seven combo boxes with the available action names and, on OK, copies the choices back to
 * DIABASE::ACTIONDATA.KEYS; closing the dialog any other way leaves the bindings as they were.
 */
#include "geometry/ui/dlg_akeys.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/diabase.h"
#include "geometry/mathev.h"
#include "model/zelk3h_records.h"

namespace DLG_AKEYS {

TForm_akeys::TForm_akeys(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_akeys"));
  setWindowTitle(QStringLiteral("Action shortcuts"));
  auto* form = new QFormLayout;
  // Addresses of the members, so that the loop can store each new box in its own field.
  QComboBox** rows[] = {&d_ak1, &d_ak2, &d_ak3, &d_ak4, &d_ak5, &d_ak6, &d_ak7};
  for (int k = 0; k < 7; ++k) {
    auto* c = new QComboBox(this);
    c->setObjectName(QStringLiteral("d_ak%1").arg(k + 1));
    c->setMinimumWidth(200);
    *rows[k] = c;
    form->addRow(QStringLiteral("Key %1:").arg(k + 1), c);
  }
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setDefault(true);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(DIABASE::BUTTONROW({IDOk}));
  Create();
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
}

// Any k outside 0 to 6 gives a null pointer.
QComboBox* TForm_akeys::COMBOINDEX(int k) const {
  QComboBox* const rows[] = {d_ak1, d_ak2, d_ak3, d_ak4, d_ak5, d_ak6, d_ak7};
  return k >= 0 && k < 7 ? rows[k] : nullptr;
}

void TForm_akeys::Create() {
  for (int k = 0; k < 7; ++k) {
    QComboBox* c = COMBOINDEX(k);
    // Has to be row 0, since both the selection below and IDOkClick treat index 0 as no binding.
    c->addItem(QStringLiteral("NOT ASSIGNED"));
    DIABASE::LISTDIRECTORY(c, ZELK3H::TRANSPATH + "/" + "actions", ".atn");
    const std::string bound = MATHEV::TRIM(DIABASE::ACTIONDATA.KEYS[size_t(k) + 1]);
    // an action that no longer exists leaves the row without a selection
    c->setCurrentIndex(bound.empty() ? 0 : c->findText(QString::fromStdString(bound)));
  }
}

void TForm_akeys::IDOkClick() {
  for (int k = 0; k < 7; ++k) {
    QComboBox* c = COMBOINDEX(k);
    auto& key = DIABASE::ACTIONDATA.KEYS[size_t(k) + 1];
    // Index 0 and index -1 both store an empty name, so pressing OK also drops a binding whose
    // action no longer exists.
    key = c->currentIndex() > 0 ? c->currentText().toStdString() : std::string();
  }
  accept();
}

}  // namespace DLG_AKEYS
