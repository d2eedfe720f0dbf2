/*
 * Lets the user type, reset or keep a glyph's PostScript name, with DIABASE::TPSNAME as the
 * channel to and from the caller. Create notes the incoming name in nameOnEntry; a refused entry
 * or a cancel puts it back, while an accepted entry or the default leaves the new value there.
 * nameOnEntry is shared by the whole file, so two such dialogs must not be open at once.
 */
#include "fontwindows/dlg_psname.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fontio/tthmod_post.h"
#include "model/diabase_parse.h"
#include "model/windows2.h"
#include "model/zelk3h_refdata.h"

namespace DLG_PSNAME {

namespace {
// The name the dialog was opened with.
std::string nameOnEntry;

void refuse(const char* message) {
  WINDOWS2::MESSAGEBOX(message, "Error", WINDOWS2::MB_WARNING);
  // Undoes the trial value IDOkClick stored; the dialog stays open with the typed text still in
  // its field, ready to be corrected.
  DIABASE::TPSNAME = nameOnEntry;
}
}  // namespace

bool CHECKPS(const std::string& name) {
  if (name.empty() || name.size() > 31) return false;
  // Letters are compared by ASCII range, so accented ones fail whatever the locale: "A1.alt"
  // passes, "1A" does not.
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_') return false;
  return true;
}

TForm_PSname::TForm_PSname(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Form_PSname"));
  setWindowTitle(QStringLiteral("Rename glyph"));
  d_psrename = new QLineEdit(this);
  d_psrename->setObjectName(QStringLiteral("d_psrename"));
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  d_psdefault = new QPushButton(QStringLiteral("Default"), this);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  connect(d_psdefault, &QPushButton::clicked, this, [this] { d_psdefaultClick(); });
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Glyph name:"), d_psrename);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(d_psdefault);
  buttons->addStretch(1);
  buttons->addWidget(IDCancel);
  buttons->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(buttons);
  Create();
}

void TForm_PSname::Create() {
  nameOnEntry = DIABASE::TPSNAME;
  d_psrename->setText(QString::fromStdString(DIABASE::TPSNAME));
  d_psrename->setEnabled(DIABASE::PSFLAG != 0);
}

void TForm_PSname::d_psdefaultClick() {
  DIABASE::TPSNAME.clear();
  accept();
}

void TForm_PSname::IDCancelClick() { reject(); }

// Reached from the Cancel button, Escape and the close box alike, so the name is restored in one
// place.
void TForm_PSname::reject() {
  DIABASE::TPSNAME = nameOnEntry;
  QDialog::reject();
}

void TForm_PSname::IDOkClick() {
  // The field is disabled in this case, so OK hands back the empty default.
  if (DIABASE::PSFLAG == 0) {
    DIABASE::TPSNAME.clear();
    accept();
    return;
  }
  DIABASE::TPSNAME = d_psrename->text().toStdString();
  const std::string& t = DIABASE::TPSNAME;
  if (!CHECKPS(t)) {
    refuse(
        "Invalid glyph name:\n\rAlpha, numeric .(period) and _(underscore) only.\n\rFirst character must be alpha. "
        "Maximum 31 characters. ");
  } else if (ZELK3H::GLYPHNAMETOUCODE(t) != 0 && t != DIABASE::DPSNAME) {
    refuse("That is a standard PostScript name for different character.");
  } else if (TTHMOD::FINDDEFPSNAMES(t) != 0 && t != DIABASE::DPSNAME && t != nameOnEntry) {
    // The name on entry is exempt from this test, since the glyph being renamed already bears it.
    refuse("That PostScript name is already in use.");
  } else {
    accept();
  }
}

}  // namespace DLG_PSNAME
