/*
 * Asks which glyph a new colour layer should use and reports the answer through two globals.
 * Create starts with the blank glyph chosen and option 0, OKClicked sets option 1, 2 or 3 just
 * before closing, and reject returns it to 0, so the caller can take 0 as "add nothing".
 */
#include "colour/ui/dlg_layer.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/diabase.h"
#include "colour/ui/dlg_palette.h"
#include "model/tthmod_glyphs.h"
#include "model/windows2.h"

namespace DLG_LAYER {

Tform_layer::Tform_layer(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_layer"));
  setWindowTitle(QStringLiteral("Add layer"));
  setFixedSize(246, 195);
  dc_nwb = new QRadioButton(QStringLiteral("New glyph (blank)"), this);
  dc_nwb->setObjectName(QStringLiteral("dc_nwb"));
  dc_nwd = new QRadioButton(QStringLiteral("New glyph (copy base glyph)"), this);
  dc_nwd->setObjectName(QStringLiteral("dc_nwd"));
  dc_ext = new QRadioButton(QStringLiteral("Existing glyph:"), this);
  dc_ext->setObjectName(QStringLiteral("dc_ext"));
  dc_glyph = new QLineEdit(this);
  dc_glyph->setObjectName(QStringLiteral("dc_glyph"));
  IDCANCEL = new QPushButton(QStringLiteral("Cancel"), this);
  IDOK = new QPushButton(QStringLiteral("OK"), this);
  IDOK->setDefault(true);
  auto* existing = new QHBoxLayout;
  existing->addWidget(dc_ext);
  existing->addWidget(dc_glyph);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(dc_nwb);
  lay->addWidget(dc_nwd);
  lay->addLayout(existing);
  lay->addStretch(1);
  lay->addLayout(DIABASE::BUTTONROW({IDCANCEL, IDOK}));
  // The number field is open only while an existing glyph is chosen.
  connect(dc_nwb, &QRadioButton::clicked, this, [this] { dc_glyph->setEnabled(false); });
  connect(dc_nwd, &QRadioButton::clicked, this, [this] { dc_glyph->setEnabled(false); });
  connect(dc_ext, &QRadioButton::clicked, this, [this] {
    dc_glyph->setEnabled(true);
    dc_glyph->setFocus();
  });
  connect(IDOK, &QPushButton::clicked, this, [this] { OKClicked(); });
  connect(IDCANCEL, &QPushButton::clicked, this, [this] { CloseClicked(); });
  Create();
}

// Sets the field's state directly, since setChecked does not send the clicked signal that the
// handlers wait for.
void Tform_layer::Create() {
  COLOURDIA::LAYEROPTION = 0;
  dc_nwb->setChecked(true);
  dc_glyph->setEnabled(false);
}

void Tform_layer::OKClicked() {
  if (dc_nwb->isChecked()) {
    COLOURDIA::LAYEROPTION = 1;
  } else if (dc_nwd->isChecked()) {
    COLOURDIA::LAYEROPTION = 2;
  } else {
    bool ok = false;
    // Read as a wide integer so that the range test sees the full number: 65537 would be 1 after
    // the mask.
    const qlonglong v = dc_glyph->text().trimmed().toLongLong(&ok);
    COLOURDIA::LAYERGLYPH = uint16_t(v & 0xFFFF);
    // Glyph 0 is refused as well as numbers from NUMGLYPHS up. LAYERGLYPH has already been written
    // by then, so it counts only together with option 3.
    if (!ok || v < 1 || v >= TTHMOD::NUMGLYPHS) {
      WINDOWS2::MESSAGEBOX("Invalid glyph number", "Error", 48);
      COLOURDIA::LAYEROPTION = 0;
      return;
    }
    COLOURDIA::LAYEROPTION = 3;
  }
  accept();
}

void Tform_layer::CloseClicked() { reject(); }

// Cancel, Escape and the close box all end here.
void Tform_layer::reject() {
  COLOURDIA::LAYEROPTION = 0;
  QDialog::reject();
}

}  // namespace DLG_LAYER
