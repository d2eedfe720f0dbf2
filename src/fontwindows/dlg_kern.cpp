/*
 * Turns typed text into glyph references and back, and runs two dialogs that report through shared
 * variables. The pair dialog fills its fields with KERNTEXT and reads them with GETKERN on Add;
 * the standard-pairs dialog only reports a choice. KRESULT ends as 0 for cancelled, 1 for a pair,
 * 2 for all standard pairs or 3 for the current glyph, so it has to be read before another of
 * these dialogs is created.
 */
#include "fontwindows/dlg_kern.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cctype>
#include <cstdio>

#include "app/diabase.h"
#include "model/diabase_parse.h"
#include "model/tthmod_psnames.h"
#include "model/zelk3h_refdata.h"

namespace {

// Builds the value digit by digit: "4F" gives 4 * 16 + 15 = 79. On a bad digit v keeps a partial
// value, so use it only when the result is true. Length is not checked; more than eight digits
// would overflow.
bool hexNumber(const std::string& s, uint32_t& v) {
  v = 0;
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    v = v * 16 + uint32_t(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
  }
  return true;
}
}  // namespace

namespace DLG_KERN {

// The order of the tests decides ambiguous input: names come first, so text that is both a known
// name and valid hex counts as the name. Glyph index 5 returns 0xFF0005. Index 0 cannot be
// returned, as 0 means not found.
uint32_t GETKERN(const std::string& typed) {
  size_t a = 0, b = typed.size();
  while (a < b && typed[a] == ' ') ++a;
  while (b > a && typed[b - 1] == ' ') --b;
  const std::string t = typed.substr(a, b - a);
  if (t.empty()) return 0;
  if (const uint16_t g = TTHMOD::FINDDEFPSNAMES(t); g != 0) return GLYPHREF | g;
  if (const uint16_t u = ZELK3H::GLYPHNAMETOUCODE(t); u != 0) return u;
  if (const uint32_t u = TTHMOD::FINDSTDPSNAMES(t); u != 0) return u;
  // A lone digit is a character, not a hex value: "7" gives 55. Non-ASCII characters take several
  // bytes in UTF-8 and never match here.
  if (t.size() == 1 && static_cast<unsigned char>(t[0]) < 127) return static_cast<unsigned char>(t[0]);
  uint32_t v = 0;
  if (t.size() == 4) return hexNumber(t, v) ? v : 0;
  // The leading 1 limits this to 10000 through 1FFFF, below the glyph reference range.
  if (t.size() == 5 && t[0] == '1') return hexNumber(t, v) ? v : 0;
  return 0;
}

std::string KERNTEXT(uint32_t r) {
  if (r == 0) return "";
  if (r < 127) return std::string(1, char(r));
  // Tested before the name lookup, which expects a code point: 0xFF0005 shows as "glyph5".
  if (ISGLYPHREF(r)) return "glyph" + std::to_string(r & 0xFFFF);
  const std::string name = TTHMOD::GETPSNAME0(r);
  if (!name.empty()) return name;
  char buf[16];
  // Padding to four digits keeps the text in a length GETKERN accepts: 0x416 becomes "0416".
  std::snprintf(buf, sizeof buf, "%04X", r);
  return buf;
}

TForm_kern::TForm_kern(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_kern"));
  setWindowTitle(QStringLiteral("Kerning"));
  d_left = new QLineEdit(this);
  d_left->setObjectName(QStringLiteral("d_left"));
  d_right = new QLineEdit(this);
  d_right->setObjectName(QStringLiteral("d_right"));
  IDOk = new QPushButton(QStringLiteral("Add"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  auto* box = new QGroupBox(QStringLiteral("Add new kerning pair"), this);
  auto* grid = new QGridLayout(box);
  grid->addWidget(new QLabel(QStringLiteral("Left"), box), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Right"), box), 0, 1);
  grid->addWidget(d_left, 1, 0);
  grid->addWidget(d_right, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Enter Basic Latin character (eg A ),\nglyph name, or unicode (eg 004F )"), box),
                  2, 0, 1, 2);
  auto* buttons = DIABASE::BUTTONROW({IDCancel, IDOk});
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(box);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  Create();
}

void TForm_kern::Create() {
  d_left->setText(QString::fromStdString(KERNTEXT(DIABASE::KLEFT)));
  d_right->setText(QString::fromStdString(KERNTEXT(DIABASE::KRIGHT)));
  // KRESULT is also an input: 1 on entry locks the left glyph, so only the right one can be
  // changed. It must be read before the reset below.
  d_left->setEnabled(DIABASE::KRESULT != 1);
  DIABASE::KRESULT = 0;
  (d_left->isEnabled() ? d_left : d_right)->setFocus();
}

void TForm_kern::IDOkClick() {
  // Text that names nothing stores 0, and KRESULT still becomes 1. A locked left field is
  // converted back from its shown text too.
  DIABASE::KLEFT = GETKERN(d_left->text().toStdString());
  DIABASE::KRIGHT = GETKERN(d_right->text().toStdString());
  DIABASE::KRESULT = 1;
  accept();
}

void TForm_kern::IDCancelClick() { reject(); }

// Escape and the close box arrive here as well as Cancel, so each leaves KRESULT at 0, with KLEFT
// and KRIGHT untouched.
void TForm_kern::reject() {
  DIABASE::KRESULT = 0;
  QDialog::reject();
}

}  // namespace DLG_KERN

namespace DLG_KERN_STD {

TForm_kern_std::TForm_kern_std(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_kern_std"));
  setWindowTitle(QStringLiteral("Kerning"));
  D_all = new QRadioButton(QStringLiteral("Add all pairs"), this);
  D_current = new QRadioButton(QStringLiteral("Current glyph only"), this);
  IDOk = new QPushButton(QStringLiteral("Add"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  auto* box = new QGroupBox(QStringLiteral("Add standard kerning pairs"), this);
  auto* blay = new QVBoxLayout(box);
  blay->addWidget(D_all);
  blay->addWidget(D_current);
  auto* buttons = DIABASE::BUTTONROW({IDCancel, IDOk});
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(box);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  Create();
}

void TForm_kern_std::Create() {
  DIABASE::KRESULT = 0;
  D_all->setChecked(true);
}

void TForm_kern_std::IDOkClick() {
  // Create checks D_all and the two buttons exclude each other, so not D_all means D_current.
  DIABASE::KRESULT = D_all->isChecked() ? 2 : 3;
  accept();
}

void TForm_kern_std::IDCancelClick() { reject(); }

void TForm_kern_std::reject() {
  DIABASE::KRESULT = 0;
  QDialog::reject();
}

}  // namespace DLG_KERN_STD
