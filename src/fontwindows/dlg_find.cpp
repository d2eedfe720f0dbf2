/*
 * Turns what the user types into a search request, left in the shared DIABASE and ZELK3H variables
 * for whoever opened the dialog. Create fills the controls from the last mode and view, Change
 * keeps DRANGE in step with the mode list, and IDOkClick reads the trimmed text in the way that
 * mode asks for. The result starts as cancelled and is replaced only when OK is pressed.
 */
#include "fontwindows/dlg_find.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "fontwindows/dlg_map.h"
#include "model/diabase_parse.h"
#include "model/zelk3h_records.h"

namespace DLG_FIND {

namespace {

// The text without blanks and control characters at either end.
QString trimmed(const QString& s) {
  // Both loops stop where b and e meet, so a text of blanks gives an empty string. "  41 " ends
  // with b = 2 and e = 4, which leaves "41".
  int b = 0, e = int(s.size());
  while (b < e && s[b].unicode() <= 0x20) ++b;
  while (e > b && s[e - 1].unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

}  // namespace

Tform_find::Tform_find(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("form_find"));
  setWindowTitle(QStringLiteral("Find glyph"));
  d_add = new QLineEdit(this);
  d_add->setObjectName(QStringLiteral("d_add"));
  D_encoding = new QComboBox(this);
  D_encoding->setObjectName(QStringLiteral("D_encoding"));
  d_find_edit = new QRadioButton(QStringLiteral("Edit window"), this);
  d_find_glyphs = new QRadioButton(QStringLiteral("Glyph list"), this);
  d_find_scripts = new QRadioButton(QStringLiteral("Unicode scripts"), this);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Find: "), d_add);
  form->addRow(QStringLiteral("As:"), D_encoding);
  auto* show = new QVBoxLayout;
  show->addWidget(d_find_edit);
  show->addWidget(d_find_glyphs);
  show->addWidget(d_find_scripts);
  form->addRow(QStringLiteral("Show:"), show);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(IDCancel);
  buttons->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(buttons);
  // Must run before Change is connected: adding items to the empty list selects its first entry,
  // and the signal would overwrite DRANGE with 1 before Create has read it.
  Create();
  connect(D_encoding, &QComboBox::currentIndexChanged, this, [this](int) { Change(); });
}

void Tform_find::Create() {
  if (DIABASE::SELGLYPH == 0) DIABASE::SELGLYPHEX = 0;
  d_add->clear();
  D_encoding->addItems({QStringLiteral("Glyph index"), QStringLiteral("ASCII character"),
                        QStringLiteral("Unicode (hex)"), QStringLiteral("PostScript name")});
  D_encoding->setCurrentIndex(DIABASE::DRANGE >= 1 && DIABASE::DRANGE <= 4 ? DIABASE::DRANGE - 1 : 0);
  (ZELK3H::FINDVIEW == 1 ? d_find_glyphs : ZELK3H::FINDVIEW == 2 ? d_find_scripts : d_find_edit)->setChecked(true);
  // Stands until OK is pressed, so Escape and the close box, which skip IDCancelClick, also report
  // a cancelled search.
  DIABASE::SELGLYPH = -2;
}

void Tform_find::Change() { DIABASE::DRANGE = D_encoding->currentIndex() + 1; }

void Tform_find::IDOkClick() {
  ZELK3H::FINDVIEW = d_find_glyphs->isChecked() ? 1 : d_find_scripts->isChecked() ? 2 : 0;
  // The answer for a text that cannot be read: the number branches below overwrite it only when
  // parsing succeeds.
  DIABASE::SELGLYPH = -1;
  DIABASE::SELGLYPHNAME.clear();
  const QString u = trimmed(d_add->text());
  const std::string t = u.toStdString();
  const int32_t mode = DIABASE::DRANGE;
  if (t.empty()) {
    DIABASE::SELGLYPH = -2;
  } else if (mode == MODE_HEX && u.size() == 1) {
    // In hex mode a single character stands for itself: "A" gives 0x41, not 0xA. This test has to
    // come before the general hex branch.
    DIABASE::SELGLYPH = u[0].unicode();
    DIABASE::SELGLYPHEX = u[0].unicode();
  } else if (mode == MODE_NAME) {
    DIABASE::SELGLYPHNAME = t;
    DIABASE::SELGLYPH = 0;
    DIABASE::SELGLYPHEX = 0;
  } else if (mode == MODE_ASCII && t.size() <= 4) {
    // The limit of 4 counts UTF-8 bytes, enough for any one character. toUcs4 joins a surrogate
    // pair into one code, and the first code is taken.
    const uint32_t code = u.toUcs4().value(0);
    DIABASE::SELGLYPH = static_cast<int32_t>(code);
    DIABASE::SELGLYPHEX = code;
  } else if (mode == MODE_HEX) {
    uint32_t v = 0;
    if (DLG_MAP::READHEX(t, v)) {
      DIABASE::SELGLYPH = static_cast<int32_t>(v);
      DIABASE::SELGLYPHEX = v;
    }
  } else {
    int32_t v = 0;
    if (DIABASE::TEXTTOINT(t, v)) {
      DIABASE::SELGLYPH = v;
      DIABASE::SELGLYPHEX = static_cast<uint32_t>(v);
      if (v < 0) DIABASE::SELGLYPH = -3;
    }
  }
  accept();
}

void Tform_find::IDCancelClick() {
  DIABASE::SELGLYPH = -2;
  reject();
}

}  // namespace DLG_FIND
