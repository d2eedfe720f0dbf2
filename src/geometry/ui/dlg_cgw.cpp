/*
 * Lets the user pick a glyph set and hands the choice to the caller through the globals
 * DIABASE::COMPNAME and DIABASE::COMPWIZ, where -1 means no choice was made. Row order matters:
 * the two built-in sets are added first, and OK derives the COMPWIZ number from the row. The
 * Details button shows the comment lines of the chosen set's file in an information window. A
 * second, separate dialog reports the outcome from the strings in ZELK3::WIZSTRING.
 */
#include "geometry/ui/dlg_cgw.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/diabase.h"
#include "app/zelk3_compwizard.h"
#include "fontwindows/dlg_info.h"
#include "layout/otdres_tokens.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace {
std::string compositesFolder() { return ZELK3H::TRANSPATH + "/" + "composites"; }
}  // namespace

namespace DLG_CGW {

std::string GETCOMPDETAILS(const std::string& name) {
  // The two built-in sets are recognised by their exact list texts, which must match those added
  // in Create; they have ".dat" files, the others ".cwz".
  const bool builtIn = name == "ANSI glyphs" || name == "All Latin glyphs";
  std::vector<std::string> lines;
  std::string details;
  if (OTDRES::READLINES(compositesFolder() + "/" + name + (builtIn ? ".dat" : ".cwz"), lines)) {
    for (const std::string& raw : lines) {
      std::string line = OTDRES::TRIM(raw);
      // Lines without a leading "#" and lines holding nothing but "#" are skipped.
      if (line.size() < 2 || line[0] != '#') continue;
      // Blanking the mark lets the second trim remove it along with the spaces after it: "#  Latin
      // set" becomes "Latin set". Only the first "#" goes, so "## x" becomes "# x".
      line[0] = ' ';
      details += OTDRES::TRIM(line) + "\r\n";
    }
  }
  return details.empty() ? "No info available" : details;
}

TForm_cgw::TForm_cgw(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_cgw"));
  setWindowTitle(QStringLiteral("Composite glyph wizard"));
  d_cgall = new QComboBox(this);
  d_cgall->setObjectName(QStringLiteral("d_cgall"));
  d_cgall->setMinimumWidth(260);
  d_sdetails = new QPushButton(QStringLiteral("Details"), this);
  IDOk = new QPushButton(QStringLiteral("Create Glyphs"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(d_sdetails, &QPushButton::clicked, this, [this] { d_sdetailsClick(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  auto* row = new QHBoxLayout;
  row->addWidget(d_cgall, 1);
  row->addWidget(d_sdetails);
  auto* buttons = DIABASE::BUTTONROW({IDCancel, IDOk});
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("Select glyph set:"), this));
  lay->addLayout(row);
  lay->addLayout(buttons);
  // Ties the window to its layout's preferred size, so the user cannot resize it.
  lay->setSizeConstraint(QLayout::SetFixedSize);
  Create();
}

void TForm_cgw::Create() {
  d_cgall->clear();
  d_cgall->addItem(QStringLiteral("ANSI glyphs"));
  d_cgall->addItem(QStringLiteral("All Latin glyphs"));
  DIABASE::LISTDIRECTORY(d_cgall, compositesFolder(), ".cwz");
  d_cgall->setCurrentIndex(0);
  // Starts from no choice, so a value from an earlier showing is not taken for a new one.
  DIABASE::COMPWIZ = -1;
}

void TForm_cgw::d_sdetailsClick() {
  const QString name = d_cgall->currentText();
  // The text is passed through a global, so it is set before the information window is built.
  DIABASE::SINFO = GETCOMPDETAILS(name.toStdString());
  // one showing that stays, with the button that opens the composites folder
  WINDOWS2::SDIALOGCOUNT = 1;
  DLG_INFO::Tform_info form(this);
  form.setWindowTitle(QStringLiteral("View details for: ") + name);
  form.hview->show();
  form.setWindowModality(Qt::ApplicationModal);
  form.exec();
}

void TForm_cgw::IDOkClick() {
  DIABASE::COMPNAME = d_cgall->currentText().toStdString();
  const int i = d_cgall->currentIndex();
  // The first two rows are swapped and later rows count on from 3: row 0 gives 2, row 1 gives 1,
  // row 2 gives 3 and row 3 gives 4.
  DIABASE::COMPWIZ = i == 0 ? 2 : (i == 1 ? 1 : i + 1);
  accept();
}

void TForm_cgw::IDCancelClick() { reject(); }

// Qt also routes Escape and the window's close button through here, so every way of cancelling
// resets COMPWIZ.
void TForm_cgw::reject() {
  DIABASE::COMPWIZ = -1;
  QDialog::reject();
}

}  // namespace DLG_CGW

namespace DLG_COMP {

TForm_comp::TForm_comp(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_comp"));
  setWindowTitle(QStringLiteral("Wizard complete"));
  Image2 = new QLabel(this);
  QPixmap pm(48, 48);
  pm.fill(QColor(0, 200, 255));
  {
    // The inner block ends the painter before the pixmap is handed to the label; a pixmap should
    // not be copied while it is still being painted on.
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(34);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, QString::fromUtf8("\xC3\x81"));
  }
  Image2->setPixmap(pm);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label3 = new QLabel(this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label4 = new QLabel(this);
  Label4->setObjectName(QStringLiteral("Label4"));
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  connect(IDOk, &QPushButton::clicked, this, [this] { accept(); });
  auto* text = new QVBoxLayout;
  for (QLabel* l : {Label1, Label2, Label3, Label4}) text->addWidget(l);
  auto* top = new QHBoxLayout;
  top->addWidget(Image2, 0, Qt::AlignTop);
  top->addLayout(text);
  auto* buttons = DIABASE::BUTTONROW({IDOk});
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(top);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  Create();
}

// Called from the constructor, so WIZSTRING entries 1 to 3 must be filled in before the dialog is
// created; the labels do not follow later changes.
void TForm_comp::Create() {
  Label1->setText(QString::fromStdString(ZELK3::WIZSTRING[1]));
  Label2->setText(QString::fromStdString(ZELK3::WIZSTRING[2]));
  Label3->setText(QString::fromStdString(ZELK3::WIZSTRING[3]));
  Label4->setText(QStringLiteral("to missing components."));
}

}  // namespace DLG_COMP
