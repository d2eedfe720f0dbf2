/*
 * Runs two dialogs over the shared ZELK3H::METRICS record, the second opened from the first. Each
 * fills its boxes while being constructed; OK reads them into a local copy, passing one ok flag
 * through the reads, and assigns the copy back in one step. The advanced dialog stores its own
 * result, so its changes stay even if the basic dialog is then cancelled. Each dialog also raises
 * a shared opening count in Create and passes it on at paint time.
 */
#include "fontwindows/dlg_metrics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "app/diabase.h"
#include "model/pascal.h"
#include "model/windows2.h"
#include "model/zelk3h_guides.h"
#include "model/zelk3h_records.h"

namespace {


QLineEdit* edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

// Index 0 means the font's own metrics. With another index both dialogs lock the fields that a
// region may not change.
bool regionMode() { return DIABASE::VAR_METRICS_INDEX != 0; }

// Fields that hold signed values in 16 bits.
void getSigned(QLineEdit* e, int16_t& field, bool& ok, int16_t lo = -32766) {
  // v starts from the field's present value, and the field is written only while ok holds, so
  // after one box has failed the later calls leave the copy alone. The default low limit is
  // -32766; callers pass 0 where a value may not be negative.
  int16_t v = field;
  DIABASE::GETNUMBER(e, lo, int16_t(32767), v, ok);
  if (ok) field = v;
}

}  // namespace

namespace DLG_METRICS {

Tform_metrics::Tform_metrics(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_metrics"));
  setWindowTitle(QStringLiteral("Font metrics"));
  d_emu = edit(this, "d_emu");
  d_as1 = edit(this, "d_as1");
  d_des1 = edit(this, "d_des1");
  d_caps = edit(this, "d_caps");
  d_x = edit(this, "d_x");
  d_ulpos = edit(this, "d_ulpos");
  d_ulwidth = edit(this, "d_ulwidth");
  d_iangle = edit(this, "d_iangle");
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("EM Unit size:"), d_emu);
  form->addRow(QStringLiteral("WinAscent:"), d_as1);
  form->addRow(QStringLiteral("WinDescent:"), d_des1);
  form->addRow(QStringLiteral("Caps Height:"), d_caps);
  form->addRow(QStringLiteral("'x' Height:"), d_x);
  form->addRow(QStringLiteral("Underline Position:"), d_ulpos);
  form->addRow(QStringLiteral("Underline Width:"), d_ulwidth);
  form->addRow(QStringLiteral("Italic Angle:"), d_iangle);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  d_advanced = new QPushButton(QStringLiteral("Advanced"), this);
  d_reset = new QPushButton(QStringLiteral("Reset All"), this);
  connect(IDOk, &QPushButton::clicked, this, [this] { OKClicked(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
  connect(d_advanced, &QPushButton::clicked, this, [this] { AdvancedClicked(); });
  connect(d_reset, &QPushButton::clicked, this, [this] { ResetClicked(); });
  auto* buttons = DIABASE::BUTTONROW({IDCancel, IDOk}, {d_advanced, d_reset});
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(buttons);
  // Ties the window to the layout's size hint: the user can't resize it, and it closes up when
  // Create hides the reset button.
  lay->setSizeConstraint(QLayout::SetFixedSize);
  Create();
}

// Runs last in the constructor because it needs the finished widgets. The em size and italic angle
// stay visible but locked in region mode, and resetting is offered there alone, since it removes a
// region's variation.
void Tform_metrics::Create() {
  WINDOWS2::SDIALOGCOUNT3 += 1;
  if (regionMode()) {
    d_emu->setEnabled(false);
    d_iangle->setEnabled(false);
  } else {
    d_reset->hide();
    d_reset->setEnabled(false);
  }
  FILLBOXES();
}

// Kept apart from Create because ResetClicked calls it again after replacing the record. The
// unsigned fields need the unsigned helper: a usWinAscent of 40000 read as a signed 16-bit value
// would show as -25536.
void Tform_metrics::FILLBOXES() {
  const auto& m = ZELK3H::METRICS;
  DIABASE::PUTUNUMBER(d_emu, m.unitsPerEm);
  DIABASE::PUTUNUMBER(d_as1, m.usWinAscent);
  DIABASE::PUTUNUMBER(d_des1, m.usWinDescent);
  DIABASE::PUTNUMBER(d_caps, m.sCapHeight);
  DIABASE::PUTNUMBER(d_x, m.sxHeight);
  DIABASE::PUTNUMBER(d_ulpos, m.underlinePosition);
  DIABASE::PUTNUMBER(d_ulwidth, m.underlineThickness);
  DIABASE::PUTFIXED(d_iangle, m.italicAngle);
}

void Tform_metrics::OKClicked() {
  // Starting from the whole record carries over the fields this dialog does not show, among them
  // those the advanced dialog may have stored a moment ago.
  ZELK3H::TMETRICS copy = ZELK3H::METRICS;
  bool ok = true;
  // usWinAscent and usWinDescent are unsigned in the font: every unsigned value is kept, none wraps
  DIABASE::GETNUMBER(d_as1, uint16_t(0), uint16_t(65535), copy.usWinAscent, ok);
  DIABASE::GETNUMBER(d_des1, uint16_t(0), uint16_t(65535), copy.usWinDescent, ok);
  // 16 to 16384 is the range OpenType allows for units per em.
  DIABASE::GETNUMBER(d_emu, uint16_t(16), uint16_t(16384), copy.unitsPerEm, ok);
  // The angle is a signed 16.16 fixed-point number, but GETFIXED works on an unsigned one, so the
  // bits are carried across by casts: -12 degrees is 0xFFF40000 in between. The copy takes the
  // result only if the reads so far succeeded.
  uint32_t angle = uint32_t(copy.italicAngle);
  DIABASE::GETFIXED(d_iangle, int16_t(-90), int16_t(90), angle, ok);
  if (ok) copy.italicAngle = int32_t(angle);
  getSigned(d_caps, copy.sCapHeight, ok);
  getSigned(d_x, copy.sxHeight, ok);
  getSigned(d_ulpos, copy.underlinePosition, ok);
  // A thickness may not be negative, so the low limit is raised to 0.
  getSigned(d_ulwidth, copy.underlineThickness, ok, 0);
  // Leaves the dialog open and the shared record untouched, so the entry can be corrected.
  if (!ok) return;
  ZELK3H::METRICS = copy;
  accept();
}

void Tform_metrics::CancelClicked() { reject(); }

// The count has to be set before the dialog is constructed, because Tform_advm::Create raises it,
// here to 2, before the first paint looks at it.
void Tform_metrics::AdvancedClicked() {
  // the advanced dialog stays for one showing
  WINDOWS2::SDIALOGCOUNT = 1;
  // exec returns only when the dialog has ended, so a local object is enough. Numbers typed in the
  // basic boxes are not in METRICS yet at this point; they stay in their boxes and are read by
  // OKClicked.
  DLG_ADVM::Tform_advm form(this);
  form.setWindowModality(Qt::ApplicationModal);
  form.exec();
}

void Tform_metrics::ResetClicked() {
  // The button is hidden and disabled outside region mode, and this test keeps the rule if the
  // method is called in another way.
  if (!regionMode()) return;
  const int32_t r = WINDOWS2::MESSAGEBOX(
      "Remove ALL Metrics and Advanced Metrics variation for this region? This operation cannot be undone.",
      "Reset Metrics Variations", 36);
  if (r != WINDOWS2::IDYES) return;
  // Replaces the shared record at once, not a copy, and with it the advanced fields. Cancel does
  // not bring the old values back, hence the question beforehand. The boxes must then be refilled,
  // or OK would write the old numbers back.
  ZELK3H::METRICS = ZELK3H::TEMPMETRICS;
  FILLBOXES();
}

void Tform_metrics::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  Paint();
}

// Runs on each paint, after the base class has painted, with the count that Create raised.
void Tform_metrics::Paint() {
  DIABASE::CLOSEATFIRSTPAINT(this, WINDOWS2::SDIALOGCOUNT3);
}

}  // namespace DLG_METRICS

namespace DLG_ADVM {

// The sign is turned so that a caret leaning right has a negative angle, as italic angles do: rise
// 1 and run 1 give atan(-1), -45 degrees, so -450. A rise of 0 would divide by zero and is
// answered directly with the limit of 90 degrees either way. The result stays within -900 to 900,
// the range IDOkClick accepts.
int16_t CARETANGLE(int16_t rise, int16_t run) {
  if (rise == 0) return run <= 0 ? int16_t(900) : int16_t(-900);
  const double deg = std::atan(-double(run) / double(rise)) * 180.0 / std::numbers::pi;
  return int16_t(zelk::pround(deg * 10.0));
}

Tform_advm::Tform_advm(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_advm"));
  setWindowTitle(QStringLiteral("Font metrics - advanced"));
  d_as2 = edit(this, "d_as2");
  d_des2 = edit(this, "d_des2");
  d_gap1 = edit(this, "d_gap1");
  d_as3 = edit(this, "d_as3");
  d_des3 = edit(this, "d_des3");
  d_gap2 = edit(this, "d_gap2");
  d_spXsize = edit(this, "d_spXsize");
  d_spYsize = edit(this, "d_spYsize");
  d_spXoff = edit(this, "d_spXoff");
  d_spYoff = edit(this, "d_spYoff");
  d_sbXsize = edit(this, "d_sbXsize");
  d_sbYsize = edit(this, "d_sbYsize");
  d_sbXoff = edit(this, "d_sbXoff");
  d_sbYoff = edit(this, "d_sbYoff");
  d_nstrksize = edit(this, "d_nstrksize");
  d_nstrkpos = edit(this, "d_nstrkpos");
  d_nlowppem = edit(this, "d_nlowppem");
  d_carangle = edit(this, "d_carangle");
  d_ncaroff = edit(this, "d_ncaroff");
  d_nfdirect = new QComboBox(this);
  d_nfdirect->setObjectName(QStringLiteral("d_nfdirect"));
  d_auto = new QCheckBox(QStringLiteral("Calculate automatically"), this);
  d_auto->setObjectName(QStringLiteral("d_auto"));

  auto group = [this](const QString& title, std::initializer_list<std::pair<const char*, QLineEdit*>> rows) {
    auto* g = new QGroupBox(title, this);
    auto* f = new QFormLayout(g);
    // The layout belongs to the group box, so adding an edit makes the box its parent instead of
    // the dialog.
    for (const auto& [label, e] : rows) f->addRow(QString::fromUtf8(label), e);
    return g;
  };
  auto* spacing = new QFormLayout;
  spacing->addRow(QStringLiteral("Hhea ascender:"), d_as2);
  spacing->addRow(QStringLiteral("Hhea descender:"), d_des2);
  spacing->addRow(QStringLiteral("Line gap:"), d_gap1);
  spacing->addRow(QStringLiteral("Typo ascender:"), d_as3);
  spacing->addRow(QStringLiteral("Typo descender:"), d_des3);
  spacing->addRow(QStringLiteral("Typo line gap:"), d_gap2);
  spacing->addRow(QStringLiteral("Lowest PPEM:"), d_nlowppem);
  auto* grid = new QGridLayout;
  grid->addLayout(spacing, 0, 0);
  grid->addWidget(group(QStringLiteral("Superscript"),
                        {{"X size:", d_spXsize}, {"Y size:", d_spYsize}, {"X offset:", d_spXoff}, {"Y offset:", d_spYoff}}),
                  0, 1);
  grid->addWidget(group(QStringLiteral("Subscript"),
                        {{"X size:", d_sbXsize}, {"Y size:", d_sbYsize}, {"X offset:", d_sbXoff}, {"Y offset:", d_sbYoff}}),
                  0, 2);
  grid->addWidget(group(QStringLiteral("Strikeout"), {{"Size:", d_nstrksize}, {"Position:", d_nstrkpos}}), 1, 0);
  grid->addWidget(group(QStringLiteral("Caret (cursor)"), {{"Angle:", d_carangle}, {"Offset:", d_ncaroff}}), 1, 1);
  auto* dir = new QGroupBox(QStringLiteral("Font direction hint"), this);
  auto* dirLay = new QVBoxLayout(dir);
  dirLay->addWidget(d_nfdirect);
  grid->addWidget(dir, 1, 2);

  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  // setChecked in Create emits toggled too when AUTO is on; creating_ keeps that from being
  // handled as a click by the user.
  connect(d_auto, &QCheckBox::toggled, this, [this] {
    if (!creating_) d_autoChange();
  });
  auto* buttons = DIABASE::BUTTONROW({IDCancel, IDOk}, {d_auto});
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(grid);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  Create();
}

void Tform_advm::Create() {
  creating_ = true;
  WINDOWS2::SDIALOGCOUNT += 1;
  const auto& m = ZELK3H::METRICS;
  d_auto->setChecked(DIABASE::AUTO);
  DIABASE::PUTNUMBER(d_as2, m.ascender);
  DIABASE::PUTNUMBER(d_des2, m.descender);
  DIABASE::PUTNUMBER(d_gap1, m.lineGap);
  DIABASE::PUTNUMBER(d_as3, m.sTypoAscender);
  DIABASE::PUTNUMBER(d_des3, m.sTypoDescender);
  DIABASE::PUTNUMBER(d_gap2, m.sTypoLineGap);
  DIABASE::PUTNUMBER(d_spXsize, m.ySuperscriptXSize);
  DIABASE::PUTNUMBER(d_spYsize, m.ySuperscriptYSize);
  DIABASE::PUTNUMBER(d_spXoff, m.ySuperscriptXOffset);
  DIABASE::PUTNUMBER(d_spYoff, m.ySuperscriptYOffset);
  DIABASE::PUTNUMBER(d_sbXsize, m.ySubscriptXSize);
  DIABASE::PUTNUMBER(d_sbYsize, m.ySubscriptYSize);
  DIABASE::PUTNUMBER(d_sbXoff, m.ySubscriptXOffset);
  DIABASE::PUTNUMBER(d_sbYoff, m.ySubscriptYOffset);
  DIABASE::PUTNUMBER(d_nstrksize, m.yStrikeoutSize);
  DIABASE::PUTNUMBER(d_nstrkpos, m.yStrikeoutPosition);
  DIABASE::PUTUNUMBER(d_nlowppem, m.lowestRecPPEM);
  d_nfdirect->clear();
  d_nfdirect->addItems({QStringLiteral("Strong right to left & neutrals [-2]"),
                        QStringLiteral("Strong right to left [-1]"), QStringLiteral("Mixed directional glyphs [0]"),
                        QStringLiteral("Strong left to right [1]"), QStringLiteral("Strong left to right & neutrals [2]")});
  // Hints -2 to 2 become list positions 0 to 4, so 1 selects entry 3. A hint outside that range
  // would give no valid position and shows the first entry. The order of the items must match this
  // offset and the one in IDOkClick.
  const int hint = m.fontDirectionHint + 2;
  d_nfdirect->setCurrentIndex(hint >= 0 && hint <= 4 ? hint : 0);
  // The record holds a slope as rise and run, while the box shows an angle; IDOkClick turns the
  // angle back into a slope.
  DIABASE::PUTNUMBER10(d_carangle, CARETANGLE(m.caretSlopeRise, m.caretSlopeRun));
  DIABASE::PUTNUMBER(d_ncaroff, m.caretOffset);
  ADGREY();
  if (regionMode()) {
    d_auto->hide();
    // The casts give the braced list one common pointer type; without them its element type could
    // not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(d_nfdirect), static_cast<QWidget*>(d_nlowppem),
                       static_cast<QWidget*>(d_as2), static_cast<QWidget*>(d_des2), static_cast<QWidget*>(d_gap1)})
      w->setEnabled(false);
  }
  creating_ = false;
}

// While the metrics are calculated automatically the boxes are locked. Region mode returns first,
// because enabling them all here would undo the locks set in Create. findChildren searches through
// nested widgets, so it also reaches the edits inside the group boxes.
void Tform_advm::ADGREY() {
  if (regionMode()) return;
  const bool on = !d_auto->isChecked();
  for (QLineEdit* e : findChildren<QLineEdit*>()) e->setEnabled(on);
  d_nfdirect->setEnabled(on);
}

void Tform_advm::d_autoChange() {
  // Shared flag first: it is what Create reads to set the box when the dialog is opened again.
  DIABASE::AUTO = d_auto->isChecked();
  ADGREY();
}

void Tform_advm::IDOkClick() {
  ZELK3H::TMETRICS copy = ZELK3H::METRICS;
  bool ok = true;
  getSigned(d_as2, copy.ascender, ok);
  getSigned(d_des2, copy.descender, ok);
  getSigned(d_as3, copy.sTypoAscender, ok);
  getSigned(d_des3, copy.sTypoDescender, ok);
  getSigned(d_gap1, copy.lineGap, ok);
  getSigned(d_gap2, copy.sTypoLineGap, ok);
  getSigned(d_spXsize, copy.ySuperscriptXSize, ok);
  getSigned(d_spYsize, copy.ySuperscriptYSize, ok);
  getSigned(d_spXoff, copy.ySuperscriptXOffset, ok);
  getSigned(d_spYoff, copy.ySuperscriptYOffset, ok);
  getSigned(d_sbXsize, copy.ySubscriptXSize, ok);
  getSigned(d_sbYsize, copy.ySubscriptYSize, ok);
  getSigned(d_sbXoff, copy.ySubscriptXOffset, ok);
  getSigned(d_sbYoff, copy.ySubscriptYOffset, ok);
  DIABASE::GETNUMBER(d_nlowppem, uint16_t(0), uint16_t(32767), copy.lowestRecPPEM, ok);
  getSigned(d_nstrksize, copy.yStrikeoutSize, ok, 0);
  getSigned(d_nstrkpos, copy.yStrikeoutPosition, ok, 0);
  int16_t angle = 0;
  DIABASE::GETNUMBER10(d_carangle, int16_t(-900), int16_t(900), angle, ok);
  // Skipped after a failed read, when angle need not hold what the user meant. Rise and run are
  // worked out again from the angle, not edited themselves.
  if (ok) ZELK3H::GETSLOPE(angle, copy.caretSlopeRise, copy.caretSlopeRun);
  getSigned(d_ncaroff, copy.caretOffset, ok);
  // Undoes the offset of Create: entry 3 is stored as 1.
  copy.fontDirectionHint = int16_t(d_nfdirect->currentIndex() - 2);
  // AUTO and the record are stored together after this test, so a refused entry changes neither of
  // them here.
  if (!ok) return;
  DIABASE::AUTO = d_auto->isChecked();
  ZELK3H::METRICS = copy;
  accept();
}

void Tform_advm::IDCancelClick() { reject(); }

void Tform_advm::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  FormPaint();
}

// Uses a different count from the basic dialog's, which lies underneath and may repaint while this
// one is open.
void Tform_advm::FormPaint() {
  DIABASE::CLOSEATFIRSTPAINT(this, WINDOWS2::SDIALOGCOUNT);
}

}  // namespace DLG_ADVM
