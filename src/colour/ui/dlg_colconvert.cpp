/*
 * Runs two small modal dialogs that hand their results back through globals instead of return
 * values. The conversion dialog leaves the chosen kind in METRICS.COLOURTARGET and, for the Apple
 * kind, fills the strike tables through READSTRIKES. The ppem dialog reads PPEM_INDEX when it is
 * constructed, so the caller sets that first and picks up PPEM_VALUE afterwards. Both constructors
 * build the widgets and then call Create, which loads the current state into them. Cancelling goes
 * through reject, which puts the result back to "no change".
 */
#include "colour/ui/dlg_colconvert.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <charconv>

#include "app/diabase.h"
#include "colour/coloursbix.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace DLG_COLCONVERT {

namespace {

// The whole token as a decimal integer (an optional sign, then digits only).
bool toInt(const std::string& s, int64_t& v) {
  // An empty token is refused here, which is how READSTRIKES notices doubled, leading or trailing
  // spaces and an empty list.
  if (s.empty()) return false;
  const char* b = s.data();
  // from_chars accepts a minus sign but no plus sign, so the plus is stepped over by hand.
  if (*b == '+') ++b;
  const auto r = std::from_chars(b, s.data() + s.size(), v);
  // Digits must reach the end of the token: "12a" stops early and fails, and a number too large
  // for 64 bits sets an error code.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

bool READSTRIKES(const std::string& text) {
  using namespace COLOURSBIX;
  // The count is reset before anything is checked, so the former strikes are given up even when
  // the first value is refused.
  NUMSTRIKES = 0;
  // The added null character ends the last token, so the loop needs no separate step after it.
  const std::string t = text + '\0';
  std::string token;
  bool taken = false;
  int64_t last = 0;
  for (char c : t) {
    if (c != ' ' && c != '\0') {
      token += c;
      continue;
    }
    int64_t v = 0;
    // The flag lets the first value through without comparing it with the initial 0; from then on
    // equal or falling values are refused, so the table has no duplicates.
    if (!toInt(token, v) || (taken && v <= last)) {
      WINDOWS2::MESSAGEBOX("Enter strike values in order from smallest to largest.", "Invalid input", 64);
      return false;
    }
    taken = true;
    last = v;
    // A skipped value still counts for the order test, and so do values beyond MAXSTRIKES: "2 300
    // 4000" is accepted and stores 300 alone.
    if (v >= 4 && v <= 2048 && NUMSTRIKES < MAXSTRIKES) {
      // The tables are 1-based, so the count goes up first and then serves as the index of the new
      // entry.
      ++NUMSTRIKES;
      SBIX_PPEM[NUMSTRIKES] = uint16_t(v);
      SBIX_DPI[NUMSTRIKES] = 72;
    }
    token.clear();
  }
  return true;
}

Tform_colconvert::Tform_colconvert(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_colconvert"));
  setWindowTitle(QStringLiteral("Colour font conversion"));
  setFixedSize(364, 296);
  d_ccurrent = new QGroupBox(this);
  d_ccurrent->setObjectName(QStringLiteral("d_ccurrent"));
  Label1 = new QLabel(QStringLiteral("Convert to:"), d_ccurrent);
  d_clayer = new QRadioButton(QStringLiteral("Colour LAYER font (glyphs as colour layers)"), d_ccurrent);
  d_clayer->setObjectName(QStringLiteral("d_clayer"));
  d_csvg = new QRadioButton(QStringLiteral("Colour SVG font (embedded svg)"), d_ccurrent);
  d_csvg->setObjectName(QStringLiteral("d_csvg"));
  d_capple = new QRadioButton(QStringLiteral("Colour APPLE font (Embedded png/jpg/tiff)"), d_ccurrent);
  d_capple->setObjectName(QStringLiteral("d_capple"));
  d_cstriketext = new QLabel(QStringLiteral("Strike ppem values (space separated):"), d_ccurrent);
  d_cstrikes = new QLineEdit(d_ccurrent);
  d_cstrikes->setObjectName(QStringLiteral("d_cstrikes"));
  d_cnormal = new QRadioButton(QStringLiteral("Non-colour font (normal font)"), d_ccurrent);
  d_cnormal->setObjectName(QStringLiteral("d_cnormal"));
  IDCANCEL = new QPushButton(QStringLiteral("Cancel"), this);
  IDOK = new QPushButton(QStringLiteral("OK"), this);
  IDOK->setDefault(true);
  auto* group = new QVBoxLayout(d_ccurrent);
  group->addWidget(Label1);
  group->addWidget(d_clayer);
  group->addWidget(d_csvg);
  group->addWidget(d_capple);
  auto* strikes = new QVBoxLayout;
  strikes->setContentsMargins(24, 0, 0, 0);
  strikes->addWidget(d_cstriketext);
  strikes->addWidget(d_cstrikes);
  group->addLayout(strikes);
  group->addWidget(d_cnormal);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(d_ccurrent);
  lay->addStretch(1);
  lay->addLayout(DIABASE::BUTTONROW({IDCANCEL, IDOK}));
  // The clicked signal comes from the user and not from setChecked, so Create has to set the state
  // of the strike field itself.
  for (QRadioButton* b : {d_clayer, d_csvg, d_capple, d_cnormal})
    connect(b, &QRadioButton::clicked, this, [this] { RadioClick(); });
  connect(IDOK, &QPushButton::clicked, this, [this] { IDOKClick(); });
  connect(IDCANCEL, &QPushButton::clicked, this, [this] { IDCANCELClick(); });
  // Comes last because Create writes to widgets that must exist by then.
  Create();
}

void Tform_colconvert::Create() {
  using ZELK3H::METRICS;
  METRICS.COLOURTARGET = METRICS.COLOURKIND;
  d_cstrikes->setText(QStringLiteral("300"));
  // Each kind closes the targets that are not offered for it and preselects one that is: a layer
  // font can go to SVG, Apple or normal, an SVG font to Apple or normal, an Apple font to normal
  // only.
  switch (METRICS.COLOURKIND) {
    case ZELK3H::COLOUR_NONE:
      d_ccurrent->setTitle(QStringLiteral("NON-COLOUR FONT"));
      d_cnormal->setEnabled(false);
      d_clayer->setChecked(true);
      d_cstrikes->setEnabled(false);
      break;
    case ZELK3H::COLOUR_COLR:
      d_ccurrent->setTitle(QStringLiteral("COLOUR LAYER FONT"));
      d_clayer->setEnabled(false);
      d_csvg->setChecked(true);
      d_cstrikes->setEnabled(false);
      break;
    case ZELK3H::COLOUR_SVG:
      d_ccurrent->setTitle(QStringLiteral("COLOUR SVG FONT"));
      d_clayer->setEnabled(false);
      d_csvg->setEnabled(false);
      d_capple->setChecked(true);
      break;
    default: {
      d_ccurrent->setTitle(QStringLiteral("COLOUR APPLE FONT"));
      for (QWidget* w : std::initializer_list<QWidget*>{d_clayer, d_csvg, d_capple, d_cstrikes, d_cstriketext})
        w->setEnabled(false);
      d_cnormal->setChecked(true);
      QString list;
      // Shows the strikes the font has, for information: the field and the Apple choice are
      // disabled here, so the trailing space never reaches READSTRIKES.
      for (uint32_t s = 1; s <= COLOURSBIX::NUMSTRIKES; ++s) list += QString::number(COLOURSBIX::SBIX_PPEM[s]) + ' ';
      d_cstrikes->setText(list);
      break;
    }
  }
}

void Tform_colconvert::RadioClick() { d_cstrikes->setEnabled(d_capple->isChecked()); }

void Tform_colconvert::IDCANCELClick() { reject(); }

// Both the Cancel button and the Escape key arrive here; a target equal to the current kind stands
// for no conversion.
void Tform_colconvert::reject() {
  ZELK3H::METRICS.COLOURTARGET = ZELK3H::METRICS.COLOURKIND;
  QDialog::reject();
}

void Tform_colconvert::IDOKClick() {
  using ZELK3H::METRICS;
  if (d_capple->isChecked()) {
    // A refused list keeps the dialog open for correction, with COLOURTARGET not yet touched.
    if (!READSTRIKES(d_cstrikes->text().toStdString())) return;
    METRICS.COLOURTARGET = ZELK3H::COLOUR_SBIX;
  }
  if (d_cnormal->isChecked()) METRICS.COLOURTARGET = ZELK3H::COLOUR_NONE;
  if (d_clayer->isChecked()) METRICS.COLOURTARGET = ZELK3H::COLOUR_COLR;
  if (d_csvg->isChecked()) METRICS.COLOURTARGET = ZELK3H::COLOUR_SVG;
  accept();
}

}  // namespace DLG_COLCONVERT

namespace DLG_PPEM {

int32_t PPEM_INDEX = 0;
int32_t PPEM_VALUE = 0;

// Searches the strikes in use, entries 1 to NUMSTRIKES.
bool SBIX_PPEM_EXISTS(uint16_t ppem) {
  for (uint32_t s = 1; s <= COLOURSBIX::NUMSTRIKES; ++s)
    if (COLOURSBIX::SBIX_PPEM[s] == ppem) return true;
  return false;
}

Tform_ppem::Tform_ppem(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_ppem"));
  setWindowTitle(QStringLiteral("Strike ppem"));
  setFixedSize(214, 125);
  Label1 = new QLabel(QStringLiteral("ppem value:"), this);
  dc_ppem = new QLineEdit(this);
  dc_ppem->setObjectName(QStringLiteral("dc_ppem"));
  IDCANCEL = new QPushButton(QStringLiteral("Cancel"), this);
  IDOK = new QPushButton(QStringLiteral("OK"), this);
  IDOK->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addWidget(Label1);
  row->addWidget(dc_ppem);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(row);
  lay->addStretch(1);
  lay->addLayout(DIABASE::BUTTONROW({IDCANCEL, IDOK}));
  connect(IDOK, &QPushButton::clicked, this, [this] { IDOKClick(); });
  connect(IDCANCEL, &QPushButton::clicked, this, [this] { IDCANCELClick(); });
  Create();
}

void Tform_ppem::Create() {
  PPEM_VALUE = 0;
  if (PPEM_INDEX > 0 && uint32_t(PPEM_INDEX) <= COLOURSBIX::NUMSTRIKES) PPEM_VALUE = COLOURSBIX::SBIX_PPEM[PPEM_INDEX];
  // Kept so that IDOKClick can tell an unchanged value from a new one; it stays 0 for a new
  // strike, whose field opens empty.
  shown_ = PPEM_VALUE;
  if (PPEM_VALUE > 0) dc_ppem->setText(QString::number(PPEM_VALUE));
}

void Tform_ppem::IDCANCELClick() { reject(); }

void Tform_ppem::reject() {
  PPEM_VALUE = 0;
  QDialog::reject();
}

// Text that is no number is treated as 0, which falls below each lower limit and so gets the same
// range message.
void Tform_ppem::IDOKClick() {
  using namespace COLOURSBIX;
  bool ok = false;
  int32_t v = dc_ppem->text().trimmed().toInt(&ok);
  if (!ok) v = 0;
  const uint32_t n = NUMSTRIKES;
  // A new strike, the only strike or an index past the table has no neighbours to respect, so the
  // general range 6 to 2000 applies.
  if (PPEM_INDEX == 0 || n == 1 || uint32_t(PPEM_INDEX) > n) {
    if (v < 6 || v > 2000) {
      WINDOWS2::MESSAGEBOX("Number out of range", "Error", 48);
      return;
    }
  } else {
    // An existing strike must stay strictly between its neighbours, which keeps the table
    // ascending. With strikes 20, 40 and 80, the second may be 21 to 79, the first 6 to 39 and the
    // third 41 to 2000.
    const int32_t low = PPEM_INDEX == 1 ? 5 : SBIX_PPEM[PPEM_INDEX - 1];
    const int32_t high = uint32_t(PPEM_INDEX) == n ? 2001 : SBIX_PPEM[PPEM_INDEX + 1];
    if (v <= low || v >= high) {
      WINDOWS2::MESSAGEBOX("Number out of range\n\r(" + std::to_string(low + 1) + " to " + std::to_string(high - 1) + ")",
                           "Error", 48);
      return;
    }
  }
  // The strike being changed is itself in the table, so its own value is let through.
  if (SBIX_PPEM_EXISTS(uint16_t(v)) && (PPEM_INDEX == 0 || v != shown_)) {
    WINDOWS2::MESSAGEBOX("A strike with this ppem value already exists", "Error", 48);
    return;
  }
  // Accepted values are above 0, so 0 is free to mean that nothing has to be done.
  PPEM_VALUE = v == shown_ ? 0 : v;
  accept();
}

}  // namespace DLG_PPEM
