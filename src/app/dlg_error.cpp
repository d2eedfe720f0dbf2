/*
 * Shows an error text and records in RESULT whether to go on. The caller must fill EDETAILS2
 * before constructing the dialog, since FormCreate copies it once; after the dialog closes, RESULT
 * holds the answer.
 */
#include "app/dlg_error.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace DLG_ERROR {

std::string EDETAILS2;

TForm_error::TForm_error(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("OpenType feature error"));
  setObjectName(QStringLiteral("Form_error"));
  d_details = new QPlainTextEdit(this);
  d_details->setReadOnly(true);
  IDIgnore = new QPushButton(QStringLiteral("Ignore"), this);
  // As the default button, this is the one the Enter key presses.
  IDIgnore->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(IDIgnore, &QPushButton::clicked, this, [this] { IgnoreClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(IDCancel);
  buttons->addWidget(IDIgnore);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(d_details, 1);
  lay->addLayout(buttons);
  resize(480, 320);
  FormCreate();
}

void TForm_error::FormCreate() {
  // Escape ends the dialog without running CancelClick, so the result has to read 1 from the
  // start.
  RESULT = 1;
  d_details->setPlainText(QString::fromStdString(EDETAILS2));
}

void TForm_error::IgnoreClick() {
  RESULT = 0;
  accept();
}

void TForm_error::CancelClick() {
  RESULT = 1;
  reject();
}

}  // namespace DLG_ERROR
