/*
 * Asks for the outline type and names of a new font and passes them on through DIABASE globals.
 * The constructor builds the widgets and calls FormCreate, which resets those globals and fills
 * the fields with defaults. OKClicked then checks the fields and stores the choices, so a caller
 * should read the globals after the dialog was accepted.
 */
#include "app/dlg_new.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/diabase.h"
#include "model/windows2.h"

namespace DLG_NEW {

namespace {
std::u16string wide(const QString& s) { return s.toStdU16String(); }

// The decorative picture: a large letter on a tile.
QPixmap letterPicture() {
  QPixmap pm(48, 48);
  pm.fill(QColor(0, 200, 255));
  QPainter p(&pm);
  QFont f = p.font();
  f.setPixelSize(36);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("Z"));
  return pm;
}
}  // namespace

Tform_new::Tform_new(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("New font"));
  setObjectName(QStringLiteral("form_new"));

  auto* metrics = new QGroupBox(QStringLiteral("Metrics:"), this);
  // Both radio buttons get this box as parent, which makes them exclusive: checking one clears the
  // other.
  d_nmps = new QRadioButton(QStringLiteral("PostScript (em size=1000)"), metrics);
  d_nmtt = new QRadioButton(QStringLiteral("TrueType (em size=2048)"), metrics);
  auto* mlay = new QVBoxLayout(metrics);
  mlay->addWidget(d_nmps);
  mlay->addWidget(d_nmtt);

  D_name1 = new QLineEdit(this);
  D_name1->setPlaceholderText(QStringLiteral("(eg Arial)"));
  D_name2 = new QLineEdit(this);
  D_name2->setPlaceholderText(QStringLiteral("(Bold)"));
  D_name3 = new QLineEdit(this);
  D_name3->setPlaceholderText(QStringLiteral("(Arial Bold)"));
  d_namecr = new QPlainTextEdit(this);
  d_namecr->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  d_namecr->setFixedHeight(60);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Family name:"), D_name1);
  form->addRow(QStringLiteral("Sub family:"), D_name2);
  form->addRow(QStringLiteral("Full name:"), D_name3);
  form->addRow(QStringLiteral("Copyright:"), d_namecr);

  Image1 = new QLabel(this);
  Image1->setPixmap(letterPicture());
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  connect(IDOk, &QPushButton::clicked, this, [this] { OKClicked(); });

  auto* top = new QHBoxLayout;
  top->addWidget(Image1, 0, Qt::AlignTop);
  top->addWidget(metrics, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(top);
  lay->addLayout(form);
  lay->addLayout(buttons);
  // Runs last because it fills the widgets made above.
  FormCreate();
}

void Tform_new::FormCreate() {
  if (DIABASE::STARTUP == 1) {
    d_nmps->setChecked(true);
  } else {
    d_nmtt->setChecked(true);
  }
  // The shared names are overwritten as soon as the dialog is built, so closing it without OK
  // leaves these defaults in place.
  DIABASE::FAMILY = "My Font";
  DIABASE::SUBFAMILY = "Regular";
  DIABASE::FULLNAME = "My Font";
  DIABASE::COPYRIGHT.clear();
  DIABASE::FAMILYW = QString::fromStdString(DIABASE::FAMILY).toStdU16String();
  DIABASE::SUBFAMILYW = QString::fromStdString(DIABASE::SUBFAMILY).toStdU16String();
  DIABASE::FULLNAMEW = QString::fromStdString(DIABASE::FULLNAME).toStdU16String();
  DIABASE::COPYRIGHTW = QString::fromStdString(DIABASE::COPYRIGHT).toStdU16String();
  D_name1->setText(QString::fromStdString(DIABASE::FAMILY));
  D_name2->setText(QString::fromStdString(DIABASE::SUBFAMILY));
  D_name3->setText(QString::fromStdString(DIABASE::FULLNAME));
  // the copyright line starts with the sign and the year, for the user to complete
  WINDOWS2::TSYSTEMTIME t{};
  WINDOWS2::GETSYSTEMTIME(t);
  DIABASE::COPYRIGHT = "\xC2\xA9" + std::to_string(t.wYear) + " ";
  d_namecr->setPlainText(QString::fromStdString(DIABASE::COPYRIGHT));
  DIABASE::AUTOCREATE = 0;
}

void Tform_new::OKClicked() {
  // True stands for PostScript, false for TrueType. It is stored before the names are checked, so
  // it changes even when the dialog stays open.
  DIABASE::FONTTYPE = d_nmps->isChecked();
  const QString n1 = D_name1->text(), n2 = D_name2->text(), n3 = D_name3->text();
  // the text area ends its lines with a line feed alone: make each line break CR LF, so that it
  // becomes one blank below
  QString cr = d_namecr->toPlainText();
  // Existing pairs are reduced to a line feed first; otherwise the next step would turn CR LF into
  // CR CR LF.
  cr.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  cr.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  if (!n1.trimmed().isEmpty() && !n2.trimmed().isEmpty() && !n3.trimmed().isEmpty()) {
    // The wide strings take the edited names; FAMILY, SUBFAMILY and FULLNAME keep the defaults
    // from FormCreate.
    DIABASE::FAMILYW = wide(n1);
    DIABASE::SUBFAMILYW = wide(n2);
    DIABASE::FULLNAMEW = wide(n3);
    DIABASE::COPYRIGHTW = DIABASE::TRIMCRWIDESTRING(wide(cr));
    accept();
  } else {
    WINDOWS2::MESSAGEBOX("Fill Blank Fields", "Error", WINDOWS2::MB_WARNING);
  }
}

}  // namespace DLG_NEW
