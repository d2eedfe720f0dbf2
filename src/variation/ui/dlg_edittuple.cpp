/*
 * Edits one location in the variation space: a peak per axis, optionally with the start and end of
 * its region, either custom or taken from the shared list. The caller fills TUPLEBUFFER, the form
 * works on it in normalised values and shows them in user units. OKClick checks the fields into a
 * copy, updates the shared lists and hands the result to RESULTBUFFER. EDIT_TUPLE_DLG copies that
 * back to TUPLEBUFFER once the form is gone, so callers read the outcome there. Axis numbers count
 * from 1, the tuple arrays and shared lists from 0.
 */
#include "variation/ui/dlg_edittuple.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "app/diabase.h"
#include "app/tthdia.h"
#include "variation/ui/dlg_axisrows.h"
#include "variation/ui/dlg_varlist.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_tables.h"

namespace DLG_EDITTUPLE {

using namespace VARIMOD;
using VARDIA::TUPLEBUFFER;

// Carries the outcome past the end of the form. It is blanked before the form opens, so only
// OKClick can leave an accepted location in it.
VARDIA::Ttuplebuffer RESULTBUFFER;

namespace {

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// Turns a normalised value into the text shown. OKClick compares against the same text to see
// whether a field was edited, so both must keep using this function.
QString userText(int16_t v, int axis) { return QString::fromStdString(VARDIA::DISPLAYFIXED(DENORMALISE(v, axis))); }

double axisMin(int i) { return double(FIXEDTOFLOAT(VAR_AXIS_RECORDS[i].minValue())); }
double axisMax(int i) { return double(FIXEDTOFLOAT(VAR_AXIS_RECORDS[i].maxValue())); }
double axisDefault(int i) { return double(FIXEDTOFLOAT(VAR_AXIS_RECORDS[i].defaultValue())); }

}  // namespace

TForm_edittuple::TForm_edittuple(QWidget* owner) : QDialog(owner, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_edittuple"));
  setWindowTitle(QStringLiteral("{Location}"));
  rows = new VARDIA::TAxisRows(this, {"d_peak", "d_start", "d_end"}, 232);
  d_vsharedlist = new QComboBox(this);
  d_vsharedlist->setObjectName(QStringLiteral("d_vsharedlist"));
  d_vsharedlist->setMinimumWidth(176);
  d_vsharedname = new QLineEdit(this);
  d_vsharedname->setObjectName(QStringLiteral("d_vsharedname"));
  d_vshared = new QCheckBox(QStringLiteral("Use as a shared location"), this);
  d_vshared->setObjectName(QStringLiteral("d_vshared"));
  d_vintermediate = new QCheckBox(QStringLiteral("Intermediate region"), this);
  d_vintermediate->setObjectName(QStringLiteral("d_vintermediate"));
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDCancel->setObjectName(QStringLiteral("IDCancel"));
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setDefault(true);

  auto* right = new QVBoxLayout;
  right->addSpacing(12);
  right->addWidget(new QLabel(QStringLiteral("Shared Locations"), this));
  right->addWidget(d_vsharedlist);
  right->addSpacing(12);
  right->addWidget(d_vsharedname);
  right->addWidget(d_vshared);
  right->addSpacing(30);
  right->addWidget(d_vintermediate);
  right->addStretch(1);
  right->addLayout(DIABASE::BUTTONROW({IDCancel, IDOk}));
  auto* lay = new QHBoxLayout(this);
  lay->addWidget(rows);
  lay->addLayout(right, 1);
  rows->setMinimumHeight(240);
  lay->setSizeConstraint(QLayout::SetFixedSize);

  // Create
  ready = false;
  CHECKFORSHAREDINSTANCES();
  TUPLEBUFFER.accepted = 0;
  d_vsharedlist->addItem(QStringLiteral("Custom"));
  for (size_t k = 1; k <= VAR_SHAREDTUPLELIST.size(); ++k) {
    // The name and reference lists may be shorter than the location list; a missing name shows as
    // empty and a missing reference means the entry is not an instance.
    const std::string name = k <= VAR_SHAREDTUPLENAMES.size() ? VAR_SHAREDTUPLENAMES[k - 1] : std::string();
    const bool instance = k <= VAR_SHAREDTUPLEREFS.size() && VAR_SHAREDTUPLEREFS[k - 1] != 0;
    char num[16];
    std::snprintf(num, sizeof num, "#%02zu ", k);
    // Item 0 is "Custom", so the combo index equals the shared index: entry 1 shows as "#01 " and
    // its name, unless an instance uses it.
    d_vsharedlist->addItem(VARDIA::NAMETEXT(instance ? "[ i ]   " + name : num + name));
  }
  // An index past the end of the list falls back to Custom, before it is used to select an item.
  if (TUPLEBUFFER.sharedindex > VAR_SHAREDTUPLELIST.size()) TUPLEBUFFER.sharedindex = 0;
  d_vsharedlist->setCurrentIndex(TUPLEBUFFER.sharedindex);
  POPULATETUPLECELLS();
  // An existing region counts as prepared, so ticking the box again brings back its bounds.
  // Without one, the first click on the box works out default bounds.
  TUPLEBUFFER.regionsprepared = TUPLEBUFFER.intermediate;
  d_vintermediate->setChecked(TUPLEBUFFER.intermediate != 0);
  if (TUPLEBUFFER.sharedindex > 0) GREYTUPLECELLS(false);
  // For a shared location this reloads the peak from the list, so the list's values win over those
  // the buffer came with.
  UPDATESHAREDCOMBO(TUPLEBUFFER.sharedindex);
  ready = true;

  // Connected only after the fields are filled, so the set-up above does not run the handlers.
  connect(d_vsharedlist, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int k) { ComboChange(k); });
  connect(d_vshared, &QCheckBox::clicked, this, [this] { SharedClick(); });
  connect(d_vintermediate, &QCheckBox::clicked, this, [this] { IntermediateClick(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { OKClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

QLineEdit* TForm_edittuple::peak(int axis) const { return rows->edits[0][axis - 1]; }
QLineEdit* TForm_edittuple::start(int axis) const { return rows->edits[1][axis - 1]; }
QLineEdit* TForm_edittuple::end(int axis) const { return rows->edits[2][axis - 1]; }

void TForm_edittuple::POPULATEPEAKCELLS() {
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) peak(i)->setText(userText(TUPLEBUFFER.peak[i - 1], i));
}

void TForm_edittuple::POPULATEINTERMEDIATECELLS() {
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) {
    if (TUPLEBUFFER.intermediate) {
      start(i)->setText(userText(TUPLEBUFFER.start[i - 1], i));
      end(i)->setText(userText(TUPLEBUFFER.end[i - 1], i));
    } else {
      // The dash is no number, which does no harm: OKClick reads these fields only when the
      // location is intermediate.
      start(i)->setText(QStringLiteral("-"));
      end(i)->setText(QStringLiteral("-"));
    }
    start(i)->setEnabled(TUPLEBUFFER.intermediate != 0);
    end(i)->setEnabled(TUPLEBUFFER.intermediate != 0);
  }
}

void TForm_edittuple::POPULATETUPLECELLS() {
  POPULATEPEAKCELLS();
  POPULATEINTERMEDIATECELLS();
}

void TForm_edittuple::GREYTUPLECELLS(bool enabled) {
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) peak(i)->setEnabled(enabled);
}

// Puts the name, check box and peak fields in step with entry k. Custom frees the peaks for
// editing and keeps their values, so a shared location can serve as the starting point for a
// custom one. Returns false only for an index past the list.
bool TForm_edittuple::UPDATESHAREDCOMBO(uint16_t k) {
  if (k == 0 || k > VAR_SHAREDTUPLELIST.size()) {
    d_vsharedname->clear();
    GREYTUPLECELLS(true);
    d_vshared->setChecked(false);
    d_vsharedname->setEnabled(false);
    d_vshared->setEnabled(true);
    return k == 0;
  }
  d_vsharedname->setText(VARDIA::NAMETEXT(k <= VAR_SHAREDTUPLENAMES.size() ? VAR_SHAREDTUPLENAMES[k - 1] : ""));
  // The name of an entry that an instance refers to cannot be edited here.
  d_vsharedname->setEnabled(!(k <= VAR_SHAREDTUPLEREFS.size() && VAR_SHAREDTUPLEREFS[k - 1] != 0));
  TUPLEBUFFER.peak = VAR_SHAREDTUPLELIST[k - 1];
  // The list holds tuples in swapped form and TUPLEBUFFER in the form used for arithmetic. OKClick
  // swaps once more when it stores a new entry; leaving out either swap would garble the values.
  SWAPTUPLE(TUPLEBUFFER.peak);
  POPULATEPEAKCELLS();
  GREYTUPLECELLS(false);
  d_vshared->setChecked(true);
  d_vshared->setEnabled(false);
  return true;
}

void TForm_edittuple::ComboChange(int k) {
  if (!ready || k < 0) return;
  UPDATESHAREDCOMBO(uint16_t(k));
  // Another shared location has another peak, so the old region no longer fits and is dropped.
  // Going to Custom keeps the region. The test needs the previous index, which is why sharedindex
  // is updated last.
  if (k != TUPLEBUFFER.sharedindex && k != 0) {
    TUPLEBUFFER.regionsprepared = 0;
    d_vintermediate->setChecked(false);
    TUPLEBUFFER.intermediate = 0;
    TUPLEBUFFER.start.fill(0);
    TUPLEBUFFER.end.fill(0);
    POPULATEINTERMEDIATECELLS();
  }
  TUPLEBUFFER.sharedindex = uint16_t(k);
}

void TForm_edittuple::SharedClick() {
  // Only a custom location can be turned into a new shared one, and only then does it need a name.
  if (d_vsharedlist->currentIndex() != 0) return;
  d_vsharedname->clear();
  d_vsharedname->setEnabled(d_vshared->isChecked());
}

void TForm_edittuple::IntermediateClick() {
  TUPLEBUFFER.intermediate = d_vintermediate->isChecked() ? 1 : 0;
  // Default bounds are worked out once, from the peak as typed. On an axis of 100, 400, 900 a peak
  // of 700 gets the region from default to maximum, a peak of 200 the one from minimum to default,
  // and a peak of 400 leaves both bounds at the default.
  if (!TUPLEBUFFER.regionsprepared) {
    TUPLEBUFFER.start.fill(0);
    TUPLEBUFFER.end.fill(0);
    for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) {
      bool quiet = false;
      double v = axisDefault(i);
      // An unreadable peak counts as the default, without stopping the click.
      if (!VARDIA::GETFLOAT(peak(i)->text().toStdString(), v, axisMin(i), axisMax(i), quiet)) v = axisDefault(i);
      if (v > axisDefault(i)) {
        TUPLEBUFFER.start[i - 1] = 0;
        TUPLEBUFFER.end[i - 1] = FDOT_ONE;
      } else if (v < axisDefault(i)) {
        TUPLEBUFFER.start[i - 1] = FDOT_NEGONE;
        TUPLEBUFFER.end[i - 1] = 0;
      }
    }
    TUPLEBUFFER.regionsprepared = 1;
  }
  POPULATEINTERMEDIATECELLS();
}

void TForm_edittuple::OKClick() {
  // The fields are read into a copy, so a refused field returns with TUPLEBUFFER and the shared
  // lists unchanged and the dialog still open.
  VARDIA::Ttuplebuffer result = TUPLEBUFFER;
  bool show = true;
  // A field showing the value it opened with keeps that exact value (the text is rounded).
  const auto value = [](const QLineEdit* field, int16_t was, int axis, double typed) {
    return field->text() == userText(was, axis) ? was : NORMALISE(FLOATTOFIXED(typed), axis, false);
  };
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) {
    double lo = axisMin(i), hi = axisMax(i);
    if (TUPLEBUFFER.intermediate) {
      double s = 0, e = 0;
      if (!VARDIA::GETFLOAT(start(i)->text().toStdString(), s, lo, hi, show)) return;
      result.start[i - 1] = value(start(i), TUPLEBUFFER.start[i - 1], i, s);
      if (!VARDIA::GETFLOAT(end(i)->text().toStdString(), e, s, hi, show)) return;
      result.end[i - 1] = value(end(i), TUPLEBUFFER.end[i - 1], i, e);
      // The bounds just read become the limits for the peak, which keeps start <= peak <= end.
      // With start 400 and end 700 the peak is read with the limits 400 to 700, not those of the
      // axis.
      lo = s;
      hi = e;
    }
    double p = 0;
    if (!VARDIA::GETFLOAT(peak(i)->text().toStdString(), p, lo, hi, show)) return;
    result.peak[i - 1] = value(peak(i), TUPLEBUFFER.peak[i - 1], i, p);
  }
  const auto listBefore = VAR_SHAREDTUPLELIST;
  const auto namesBefore = VAR_SHAREDTUPLENAMES;
  const int k = d_vsharedlist->currentIndex();
  if (k > 0 && size_t(k) <= VAR_SHAREDTUPLELIST.size()) {
    if (d_vsharedname->isEnabled()) {
      // The name list is first brought up to the length of the location list, since entry k - 1
      // may not exist in it yet.
      if (VAR_SHAREDTUPLENAMES.size() < VAR_SHAREDTUPLELIST.size()) VAR_SHAREDTUPLENAMES.resize(VAR_SHAREDTUPLELIST.size());
      VAR_SHAREDTUPLENAMES[k - 1] = trim(VARDIA::NAMEBYTES(d_vsharedname->text()));
    }
    result.sharedindex = uint16_t(k);
  } else if (k == 0 && d_vshared->isChecked()) {
    Ttuples loc = result.peak;
    // Entries beyond the font's axes are zeroed, so no leftover values from the buffer reach the
    // shared list.
    for (int i = VAR_NUM_AXIS_RECORDS; i < MAXAXES; ++i) loc[i] = 0;
    SWAPTUPLE(loc);
    // The three lists must share one index per location. With 3 locations and only 1 name, the
    // names grow to 3 first, so the new location, reference and name all become entry 4.
    VAR_SHAREDTUPLENAMES.resize(VAR_SHAREDTUPLELIST.size());
    VAR_SHAREDTUPLEREFS.resize(VAR_SHAREDTUPLELIST.size());
    VAR_SHAREDTUPLELIST.push_back(loc);
    // A zero reference marks the entry as not belonging to an instance, which leaves its name
    // editable.
    VAR_SHAREDTUPLEREFS.push_back(0);
    VAR_SHAREDTUPLENAMES.push_back(trim(VARDIA::NAMEBYTES(d_vsharedname->text())));
  }
  // The font changes only when the location or the shared locations do.
  if (result.peak != TUPLEBUFFER.peak || result.start != TUPLEBUFFER.start || result.end != TUPLEBUFFER.end ||
      result.intermediate != TUPLEBUFFER.intermediate || result.sharedindex != TUPLEBUFFER.sharedindex ||
      VAR_SHAREDTUPLELIST != listBefore || VAR_SHAREDTUPLENAMES != namesBefore)
    VARDIA::MARKEDITED();
  result.accepted = 1;
  RESULTBUFFER = result;
  TUPLEBUFFER = result;
  // From here on ComboChange returns at once, so a late change of the combo cannot alter the
  // accepted buffer.
  ready = false;
  accept();
}

void TForm_edittuple::CancelClick() {
  TUPLEBUFFER.accepted = 0;
  RESULTBUFFER.accepted = 0;
  reject();
}

int32_t EDIT_TUPLE_DLG(QWidget* owner, bool /*first*/) {
  CHECKFORSHAREDINSTANCES();
  RESULTBUFFER = VARDIA::Ttuplebuffer{};
  {
    TForm_edittuple form(owner);
    TTHDIA::SHOWMODAL(form);
  }
  // The form works on TUPLEBUFFER directly, so the copy waits until it is destroyed. After a
  // cancel this leaves a blank buffer and not the location passed in, so a caller that still needs
  // it must keep its own copy.
  TUPLEBUFFER = RESULTBUFFER;
  return TUPLEBUFFER.accepted ? 1 : 0;
}

}  // namespace DLG_EDITTUPLE
