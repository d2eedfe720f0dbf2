/*
 * Fills a read-only box with the shared text and counts each construction in a shared counter. The
 * constructor builds the widgets and then runs Create, where the raised counter decides the rest:
 * at 1 the first paint closes the dialog, at other values a short timer resets the view. The
 * counter is not reset here, so the outcome depends on its value beforehand.
 */
#include "fontwindows/dlg_info.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/osspec.h"
#include "model/diabase_parse.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace DLG_INFO {

Tform_info::Tform_info(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("form_info"));
  setWindowTitle(QStringLiteral("Glyph information"));
  D_info = new QPlainTextEdit(this);
  D_info->setObjectName(QStringLiteral("D_info"));
  D_info->setReadOnly(true);
  D_info->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  hview = new QPushButton(QStringLiteral("View files"), this);
  Timer1 = new QTimer(this);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(hview, &QPushButton::clicked, this, [this] { hviewClick(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(hview);
  buttons->addStretch(1);
  buttons->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(D_info);
  lay->addLayout(buttons);
  resize(420, 360);
  Create();
}

void Tform_info::Create() {
  // Raised before the test below and before any paint: 0 becomes 1 and Timer1 stays off, 1 becomes
  // 2 and it starts.
  WINDOWS2::SDIALOGCOUNT += 1;
  QFont f = D_info->font();
  f.setPointSize(12);
  D_info->setFont(f);
  D_info->setPlainText(QString::fromStdString(DIABASE::SINFO));
  hview->hide();
  Timer1->stop();
  if (WINDOWS2::SDIALOGCOUNT != 1) {
    Timer1->setInterval(10);
    Timer1->start();
  }
}

void Tform_info::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  Paint();
}

void Tform_info::Paint() {
  // Queued for the event loop, since a direct reject would hide the dialog inside its own paint
  // event.
  if (WINDOWS2::SDIALOGCOUNT == 1) QTimer::singleShot(0, this, [this] { reject(); });
}

void Tform_info::Timer1Timer() {
  // QTimer repeats by default; stopping it makes this run once.
  Timer1->stop();
  QFont f = D_info->font();
  f.setPointSize(12);
  D_info->setFont(f);
  D_info->verticalScrollBar()->setValue(0);
  D_info->update();
}

void Tform_info::hviewClick() {
  OSSPEC::VIEWFOLDER(ZELK3H::TRANSPATH + "/composites");
}

void Tform_info::IDOkClick() { accept(); }

}  // namespace DLG_INFO
