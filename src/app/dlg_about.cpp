/*
 * Shows the credits text from DIABASE::LEGAL under a title picture, with buttons to close and to
 * open the web page. LEGAL must be filled before the dialog is constructed, because FormCreate
 * copies it once, at the end of the constructor. A short timer then enlarges the text and returns
 * it to its start.
 */
#include "app/dlg_about.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtGlobal>

#include "app/cocoaex.h"
#include "app/diabase.h"

namespace DLG_ABOUT {

// qVersion gives the version of the Qt library running, which can differ from the one compiled
// against. LIBVERSIONS calls this through its own declaration, so the signature must match there.
std::string QTVERSIONTEXT() { return qVersion(); }

Tform_about::Tform_about(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("About"));
  setObjectName(QStringLiteral("form_about"));

  // the picture area: two pictures in the same place, the second shown
  auto* pictures = new QWidget(this);
  pictures->setFixedSize(311, 150);
  auto* stack = new QStackedLayout(pictures);
  // The default mode would show just the current widget; this one keeps both visible until
  // FormCreate hides Image1.
  stack->setStackingMode(QStackedLayout::StackAll);
  Image1 = new QLabel(pictures);
  Image2 = new QLabel(QStringLiteral("Zelk 3.2"), pictures);
  Image2->setAlignment(Qt::AlignCenter);
  QFont big = Image2->font();
  big.setPointSize(28);
  big.setBold(true);
  Image2->setFont(big);
  stack->addWidget(Image1);
  stack->addWidget(Image2);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setReadOnly(true);
  Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: #606060; }"));
  QFont small = Memo1->font();
  small.setPointSize(9);
  Memo1->setFont(small);

  IDOK = new QPushButton(QStringLiteral("OK"), this);
  IDOK->setDefault(true);
  d_web = new QPushButton(QStringLiteral("Web site"), this);
  connect(IDOK, &QPushButton::clicked, this, [this] { OKClicked(); });
  connect(d_web, &QPushButton::clicked, this, [this] { WebClicked(); });

  Timer1 = new QTimer(this);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(d_web);
  buttons->addStretch(1);
  buttons->addWidget(IDOK);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(pictures, 0, Qt::AlignHCenter);
  lay->addWidget(Memo1, 1);
  lay->addLayout(buttons);
  resize(360, 420);
  // Must stay last: it uses the memo, the picture and the timer created above.
  FormCreate();
}

void Tform_about::FormCreate() {
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // the text keeps CR LF line ends; the text area wants line feeds
  QString text = QString::fromStdString(DIABASE::LEGAL);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Memo1->setPlainText(text);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Memo1->verticalScrollBar()->setValue(0);
  QTextCursor cur = Memo1->textCursor();
  cur.setPosition(0);
  // textCursor returns a copy, so the moved cursor has to be set back.
  Memo1->setTextCursor(cur);
  Image1->hide();
  Memo1->update();
  Timer1->start(40);
}

void Tform_about::OKClicked() { accept(); }

void Tform_about::Timer1Timer() {
  // The timer repeats by default; stopping it makes this a single step.
  Timer1->stop();
  QFont f = Memo1->font();
  f.setPointSize(11);
  Memo1->setFont(f);
  // The change from 9 to 11 points lays the text out again, so both scroll bars are put back to
  // their start.
  Memo1->verticalScrollBar()->setValue(0);
  Memo1->horizontalScrollBar()->setValue(0);
  Memo1->update();
  update();
}

void Tform_about::WebClicked() { COCOAEX::OPENEXTERNAL_OR_SAY(WEBADDRESS); }

}  // namespace DLG_ABOUT
