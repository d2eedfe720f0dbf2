/*
 * Asks for one hexadecimal code point and hands it back through DIABASE::UCHARMAP, the same
 * variable that brings the glyph range in. The constructor ends with Create, which reads the
 * range, so the caller has to set UCHARMAP before building the dialog. OK parses the text with
 * READHEX and overwrites the range; a refused entry or a cancel leaves 0.
 */
#include "fontwindows/dlg_map.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/diabase_parse.h"
#include "model/windows2.h"

namespace DLG_MAP {

// Writes v only on success. Eight hex digits fill exactly 32 bits, so n cannot wrap before the
// range test: "1F600" is taken, "110000" is refused.
bool READHEX(const std::string& text, uint32_t& v) {
  if (text.empty() || text.size() > 8) return false;
  uint32_t n = 0;
  for (char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) return false;
    n = n * 16 + uint32_t(d);
  }
  if (n > LASTCODEPOINT) return false;
  v = n;
  return true;
}

Tform_map::Tform_map(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("form_map"));
  maptext = new QLabel(this);
  maptext1 = new QLabel(QStringLiteral("unicode:"), this);
  D_mapping = new QLineEdit(this);
  D_mapping->setObjectName(QStringLiteral("D_mapping"));
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  connect(IDOk, &QPushButton::clicked, this, [this] { OKClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  auto* field = new QHBoxLayout;
  field->addWidget(maptext1);
  field->addWidget(D_mapping);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(IDCancel);
  buttons->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(maptext);
  lay->addLayout(field);
  lay->addLayout(buttons);
  Create();
}

void Tform_map::Create() {
  const uint16_t a = WINDOWS2::LOWORD(DIABASE::UCHARMAP), b = WINDOWS2::HIWORD(DIABASE::UCHARMAP);
  // Equal words mean a single glyph: 0x00050005 gives "Map glyph #5 to".
  if (a == b) {
    setWindowTitle(QStringLiteral("Map glyph"));
    maptext->setText(QStringLiteral("Map glyph #%1 to").arg(a));
  } else {
    setWindowTitle(QStringLiteral("Map glyphs"));
    maptext->setText(QStringLiteral("Map first glyph to"));
  }
  D_mapping->clear();
}

void Tform_map::OKClick() {
  uint32_t v = 0;
  if (READHEX(D_mapping->text().toStdString(), v)) {
    DIABASE::UCHARMAP = v;
    accept();
    return;
  }
  WINDOWS2::MESSAGEBOX("Enter a unicode code point in hexadecimal.", "Error", WINDOWS2::MB_WARNING);
  DIABASE::UCHARMAP = 0;
}

void Tform_map::CancelClick() { reject(); }

// Zeroed before the base class closes the dialog, so code run by its finished signals already
// reads the cancelled value.
void Tform_map::reject() {
  DIABASE::UCHARMAP = 0;
  QDialog::reject();
}

}  // namespace DLG_MAP
