/*
 * Lets the user pick one of four kinds of glyph data save and returns the pick through DIABASE
 * globals. Create takes the proposed range and GFSFULL from those globals and presets the result
 * to cancelled; the radio handlers then enable the fields that belong to the current choice.
 * IDOkClick turns the choice into GFIRST, GLAST and GFLAG and sets GSAVEOK. The globals must
 * therefore be filled before the form is constructed, and GSAVEOK tested before the other results
 * are used.
 */
#include "fontio/ui/dlg_save.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/diabase.h"
#include "model/groups.h"
#include "model/hooklist.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"

namespace DLG_SAVE {

// The default count of 0 makes Create disable the instance choice.
std::function<int32_t()> INSTANCECOUNT = HOOKLIST::PLACEHOLDER(INSTANCECOUNT, "DLG_SAVE::INSTANCECOUNT", [] { return int32_t(0); });
std::function<std::string(int32_t)> INSTANCENAME =
    HOOKLIST::PLACEHOLDER(INSTANCENAME, "DLG_SAVE::INSTANCENAME", [](int32_t) { return std::string(); });

// Set at the end of the constructor and cleared by the destructor; the form is not owned through
// this pointer.
TForm_Save* FORM_SAVE = nullptr;

namespace {

QLabel* note(const char* text, QWidget* parent) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  QFont f = l->font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  l->setFont(f);
  return l;
}

}  // namespace

TForm_Save::TForm_Save(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Form_Save"));
  setWindowTitle(QStringLiteral("Save glyph data (.gfs)"));
  setFixedSize(330, 294);

  // The four radio buttons share the dialog as parent, which makes Qt treat them as one exclusive
  // group although they sit in different layouts.
  d_all = new QRadioButton(QStringLiteral("Save a working copy of entire font"), this);
  d_all->setObjectName(QStringLiteral("d_all"));
  d_recompile = new QCheckBox(QStringLiteral("Recompile colour font images"), this);
  d_recompile->setObjectName(QStringLiteral("d_recompile"));
  d_range = new QRadioButton(QStringLiteral("Save glyphs"), this);
  d_range->setObjectName(QStringLiteral("d_range"));
  D_from = new QLineEdit(this);
  D_from->setObjectName(QStringLiteral("D_from"));
  D_from->setFixedWidth(60);
  D_to = new QLineEdit(this);
  D_to->setObjectName(QStringLiteral("D_to"));
  D_to->setFixedWidth(60);
  d_group = new QRadioButton(QStringLiteral("Save group:"), this);
  d_group->setObjectName(QStringLiteral("d_group"));
  d_selgroup = new QComboBox(this);
  d_selgroup->setObjectName(QStringLiteral("d_selgroup"));
  d_rangeinstance = new QRadioButton(QStringLiteral("Generate a single Instance of a variable font."), this);
  d_rangeinstance->setObjectName(QStringLiteral("d_rangeinstance"));
  InstanceLabel = new QLabel(QStringLiteral("Instance:"), this);
  InstanceLabel->setObjectName(QStringLiteral("InstanceLabel"));
  d_selinstance = new QComboBox(this);
  d_selinstance->setObjectName(QStringLiteral("d_selinstance"));
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDCancel->setObjectName(QStringLiteral("IDCancel"));

  auto* lay = new QVBoxLayout(this);
  lay->addWidget(d_all);
  lay->addWidget(note("(for opening later or for backup)", this));
  lay->addWidget(d_recompile);
  auto* range = new QHBoxLayout;
  range->addWidget(d_range);
  range->addWidget(D_from);
  range->addWidget(new QLabel(QStringLiteral("to"), this));
  range->addWidget(D_to);
  range->addWidget(new QLabel(QStringLiteral("only"), this));
  range->addStretch(1);
  lay->addLayout(range);
  lay->addWidget(note("(to add to another font later)", this));
  auto* group = new QHBoxLayout;
  group->addWidget(d_group);
  group->addWidget(d_selgroup, 1);
  lay->addLayout(group);
  lay->addWidget(d_rangeinstance);
  auto* instance = new QHBoxLayout;
  instance->addWidget(InstanceLabel);
  instance->addWidget(d_selinstance, 1);
  lay->addLayout(instance);
  lay->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(IDCancel);
  buttons->addWidget(IDOk);
  lay->addLayout(buttons);

  // Create runs before the signals are connected, so the buttons it checks do not start the change
  // handlers. It sets the enabled state of the fields itself for that reason.
  Create();
  // Switching choices toggles two buttons, one off and one on; testing on runs just the handler of
  // the newly chosen one.
  connect(d_all, &QRadioButton::toggled, this, [this](bool on) { if (on) d_allChange(); });
  connect(d_range, &QRadioButton::toggled, this, [this](bool on) { if (on) PartChange(); });
  connect(d_group, &QRadioButton::toggled, this, [this](bool on) { if (on) GroupChange(); });
  connect(d_rangeinstance, &QRadioButton::toggled, this, [this](bool on) { if (on) InstanceChange(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  FORM_SAVE = this;
}

TForm_Save::~TForm_Save() {
  // The comparison keeps a form that is destroyed late from clearing the pointer to a newer one.
  if (FORM_SAVE == this) FORM_SAVE = nullptr;
}

// Derives the state of the recompile box from the colour kind and flags in METRICS. Handlers pass
// true for the whole font and false for a partial choice, which disables the box.
void TForm_Save::DOCOLOURCHECK(bool enable) {
  busy_ = true;
  const ZELK3H::TMETRICS& m = ZELK3H::METRICS;
  const bool picture = m.COLOURKIND == ZELK3H::COLOUR_SBIX || m.COLOURKIND == ZELK3H::COLOUR_SVG;
  if (picture && enable) {
    if (m.COLOURFLAGS & CF_RECOMPILE) d_recompile->setChecked(true);
    if (m.COLOURFLAGS & CF_SBIXMOVED) {
      d_recompile->setChecked(true);  // moved sbix images must be compiled again
      // The user cannot untick a disabled box, and IDOkClick still reads its tick, so the
      // recompile flag is certain to be set for moved images.
      d_recompile->setEnabled(false);
    } else {
      d_recompile->setEnabled(true);
    }
  } else {
    d_recompile->setEnabled(false);
  }
  busy_ = false;
}

void TForm_Save::Create() {
  busy_ = false;
  DOCOLOURCHECK(true);
  // 2. the glyph groups
  d_selgroup->clear();
  // Groups count from 1 and combo entries from 0: group 3 is entry 2, and IDOkClick adds the 1
  // back. The smaller of the two limits keeps k within MAXGROUPS.
  for (int32_t k = 1; k <= std::min<int32_t>(GROUPS::NUMGROUPS, GROUPS::MAXGROUPS); ++k)
    d_selgroup->addItem(QString::fromStdString(GROUPS::GROUPLIST[k].NAME()));
  if (d_selgroup->count() > 0) d_selgroup->setCurrentIndex(0);
  // Without groups the button cannot be chosen, so IDOkClick never meets the combo's index of -1
  // for an empty list.
  d_group->setEnabled(d_selgroup->count() > 0);
  d_selgroup->setEnabled(false);
  // 3. the proposed range; closing the window any other way than OK counts as Cancel
  DIABASE::GSAVEOK = false;
  DIABASE::PUTNUMBERLONG(D_from, DIABASE::GFIRST);
  DIABASE::PUTNUMBERLONG(D_to, DIABASE::GLAST);
  // Kept before GFIRST becomes -1, because d_allChange shows the proposed first glyph again later.
  firstGlyph_ = DIABASE::GFIRST;
  DIABASE::GFIRST = -1;
  // 4. the whole font
  if (DIABASE::GFSFULL) {
    d_all->setChecked(true);
    D_from->setEnabled(false);
    D_to->setEnabled(false);
  } else {
    d_range->setChecked(true);
  }
  // 5. named instances of a variable font
  const int32_t instances = INSTANCECOUNT ? INSTANCECOUNT() : 0;
  d_selinstance->clear();
  // Both conditions must hold: installed instances alone do not enable the choice while VARSTATE
  // is 0.
  if (instances > 0 && ZELK3H::METRICS.VARSTATE != 0) {
    for (int32_t k = 1; k <= instances; ++k)
      d_selinstance->addItem(QString::fromStdString(INSTANCENAME ? INSTANCENAME(k) : std::string()));
    d_selinstance->setCurrentIndex(0);
  } else {
    d_rangeinstance->setEnabled(false);
    InstanceLabel->setEnabled(false);
  }
  d_selinstance->setEnabled(false);
}

// Puts the proposed range back over anything typed, using firstGlyph_ because GFIRST is already
// -1; GLAST still holds its proposed value until OK. GFSFULL also decides which button Create
// checks when a form is next built.
void TForm_Save::d_allChange() {
  DOCOLOURCHECK(true);
  DIABASE::PUTNUMBERLONG(D_from, firstGlyph_);
  DIABASE::PUTNUMBERLONG(D_to, DIABASE::GLAST);
  D_from->setEnabled(false);
  D_to->setEnabled(false);
  d_selgroup->setEnabled(false);
  d_selinstance->setEnabled(false);
  InstanceLabel->setEnabled(false);
  DIABASE::GFSFULL = true;
}

void TForm_Save::PartChange() {
  DOCOLOURCHECK(false);
  D_from->setEnabled(true);
  D_to->setEnabled(true);
  d_selgroup->setEnabled(false);
  d_selinstance->setEnabled(false);
  InstanceLabel->setEnabled(false);
  DIABASE::GFSFULL = false;
}

void TForm_Save::GroupChange() {
  DOCOLOURCHECK(false);
  D_from->setEnabled(false);
  D_to->setEnabled(false);
  d_selgroup->setEnabled(true);
  d_selinstance->setEnabled(false);
  InstanceLabel->setEnabled(false);
  DIABASE::GFSFULL = false;
}

void TForm_Save::InstanceChange() {
  DOCOLOURCHECK(false);
  D_from->setEnabled(false);
  D_to->setEnabled(false);
  d_selgroup->setEnabled(false);
  d_selinstance->setEnabled(true);
  InstanceLabel->setEnabled(true);
  DIABASE::GFSFULL = false;
}

// Encodes the choice in three values. With 500 glyphs, the whole font gives 0, 499, true; glyphs
// 20 to 40 give 20, 40, false; the third group gives 3, 0, false; the second instance gives 2, 0,
// true. Groups and instances start at 1 and have last 0, which tells them from a range, whose last
// is not below its first.
void TForm_Save::IDOkClick() {
  bool ok = true;
  int32_t first = 0, last = 0;
  bool whole = false;
  const int32_t top = int32_t(TTHMOD::NUMGLYPHS) - 1;
  if (d_all->isChecked()) {
    first = 0;
    last = top;
    whole = true;
  } else if (d_range->isChecked()) {
    DIABASE::GETNUMBER(D_from, int32_t(0), top, first, ok);
    // The first glyph just read is the lower limit here, so a reversed range such as 40 to 20 is
    // refused.
    DIABASE::GETNUMBER(D_to, first, top, last, ok);
    whole = false;
  } else if (d_group->isChecked()) {
    first = d_selgroup->currentIndex() + 1;
    last = 0;
    whole = false;
  } else if (d_rangeinstance->isChecked()) {
    first = d_selinstance->currentIndex() + 1;
    last = 0;
    whole = true;
  }
  // only the colour-font and moved-image flags are kept; the box sets the recompile flag
  ZELK3H::METRICS.COLOURFLAGS &= (CF_FONT | CF_SBIXMOVED);
  // For example, flags 0xC0 are masked to 0x40 above and become 0xC0 again if the box is ticked.
  if (d_recompile->isChecked()) ZELK3H::METRICS.COLOURFLAGS |= CF_RECOMPILE;
  // The dialog stays open for a correction, with GFIRST and GSAVEOK still at the cancelled values
  // from Create.
  if (!ok) return;
  DIABASE::GLAST = last;
  DIABASE::GFIRST = first;
  DIABASE::GFLAG = whole;
  DIABASE::GSAVEOK = true;
  accept();
}

void TForm_Save::IDCancelClick() {
  DIABASE::GFIRST = -1;
  DIABASE::GSAVEOK = false;
  // The base class must be named: a plain reject() would call the override below, which calls this
  // method again without end.
  QDialog::reject();
}

// Qt also calls reject() for the Escape key, so that path resets the globals too.
void TForm_Save::reject() { IDCancelClick(); }

}  // namespace DLG_SAVE
