/*
 * Edits the descriptive values of ZELK3H::METRICS in two modal dialogs, the second opened from the
 * first. Both work alike: Create fills the controls from the record and then snapshots what they
 * show, and OK compares the controls with that snapshot, changes a copy and assigns it back in one
 * step. The free functions between the two classes translate IBM class, embedding and vendor
 * values to and from list positions and bit fields. Two global tables tie list positions to class
 * values, so lists and tables have to be refilled together.
 */
#include "fontwindows/dlg_desc.h"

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

#include "app/diabase.h"
#include "model/pascal.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace DLG_DESC {

Tform_desc::Tform_desc(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_desc"));
  setWindowTitle(QStringLiteral("Font description"));
  d_version = new QLineEdit(this);
  d_version->setObjectName(QStringLiteral("d_version"));
  d_weight = new QLineEdit(this);
  d_weight->setObjectName(QStringLiteral("d_weight"));
  d_lweight = new QComboBox(this);
  d_lweight->setObjectName(QStringLiteral("d_lweight"));
  d_lwidth = new QComboBox(this);
  d_lwidth->setObjectName(QStringLiteral("d_lwidth"));
  d_bold = new QCheckBox(QStringLiteral("Bold"), this);
  d_italic = new QCheckBox(QStringLiteral("Italic"), this);
  d_mono = new QCheckBox(QStringLiteral("Mono spaced"), this);
  d_vername = new QCheckBox(QStringLiteral("Use in name table"), this);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  d_advanced = new QPushButton(QStringLiteral("Advanced"), this);
  connect(IDOk, &QPushButton::clicked, this, [this] { OKClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  connect(d_advanced, &QPushButton::clicked, this, [this] { AdvancedClick(); });
  // The activated signal comes from a user's choice only, so setting the index in Create does not
  // replace an exact weight such as 430 with a round one.
  connect(d_lweight, &QComboBox::activated, this, [this] { WeightChange(); });

  auto* versionRow = new QHBoxLayout;
  versionRow->addWidget(d_version);
  versionRow->addWidget(d_vername);
  auto* weightRow = new QHBoxLayout;
  weightRow->addWidget(d_weight);
  weightRow->addWidget(d_lweight);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Version:"), versionRow);
  form->addRow(QStringLiteral("Weight:"), weightRow);
  form->addRow(QStringLiteral("Width:"), d_lwidth);
  auto* style = new QHBoxLayout;
  style->addWidget(d_bold);
  style->addWidget(d_italic);
  style->addWidget(d_mono);
  auto* buttons = DIABASE::BUTTONROW({IDCancel, IDOk}, {d_advanced});
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(style);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  // Comes last because Create writes to the controls made above.
  Create();
}

void Tform_desc::Create() {
  creating_ = true;
  const auto& m = ZELK3H::METRICS;
  d_lweight->addItems({QStringLiteral("Thin"), QStringLiteral("Extra-light"), QStringLiteral("Light"),
                       QStringLiteral("Normal"), QStringLiteral("Medium"), QStringLiteral("Semi-bold"),
                       QStringLiteral("Bold"), QStringLiteral("Extra-Bold"), QStringLiteral("Black")});
  d_lwidth->addItems({QStringLiteral("Ultra-condensed"), QStringLiteral("Extra-condensed"),
                      QStringLiteral("Condensed"), QStringLiteral("Semi-condensed"), QStringLiteral("Medium"),
                      QStringLiteral("Semi-expanded"), QStringLiteral("Expanded"), QStringLiteral("Extra-expanded"),
                      QStringLiteral("Ultra-expanded")});
  // Width classes 1 to 9 are items 0 to 8. Any other value shows Medium (item 4), and the snapshot
  // keeps the font's own value from being replaced by it.
  d_lwidth->setCurrentIndex(m.usWidthClass >= 1 && m.usWidthClass <= 9 ? m.usWidthClass - 1 : 4);
  // The list shows the nearest hundred: weight 430 gives 4.3, rounded to 4, minus 1 is item 3,
  // Normal. An item outside 0 to 8 falls back to 8, as with weight 1000, which gives 9.
  const int64_t w = zelk::pround(m.usWeightClass / 100.0) - 1;
  d_lweight->setCurrentIndex(w >= 0 && w <= 8 ? int(w) : 8);
  DIABASE::PUTUNUMBER(d_weight, m.usWeightClass);
  DIABASE::PUTFIXED(d_version, m.fontRevision);
  d_bold->setChecked((m.macStyle & 1) != 0);
  d_italic->setChecked((m.macStyle & 2) != 0);
  d_mono->setChecked(m.FIXEDPITCH != 0);
  d_vername->setChecked(m.NAMEVERSION != 0);
  // Has to follow all the filling above. The texts are taken back from the fields, not from the
  // record, so that OK compares like with like even where a field rounds.
  shown_ = {d_version->text(), d_weight->text(), d_lwidth->currentIndex(), d_bold->isChecked(),
            d_italic->isChecked(), d_mono->isChecked(), d_vername->isChecked()};
  creating_ = false;
}

void Tform_desc::WeightChange() {
  if (creating_) return;
  // The inverse of the mapping in Create: item 3 puts 400 in the field. OK reads the field, not
  // the list.
  DIABASE::PUTUNUMBER(d_weight, uint16_t(100 * (d_lweight->currentIndex() + 1)));
}

void Tform_desc::OKClick() {
  // Working on a copy means a field that fails to read leaves the record untouched and the dialog
  // open.
  ZELK3H::TMETRICS copy = ZELK3H::METRICS;
  bool ok = true;
  // only what the user changed is written: a value left as shown stays as the font has it
  if (d_weight->text() != shown_.weight)
    DIABASE::GETNUMBER(d_weight, uint16_t(0), uint16_t(1000), copy.usWeightClass, ok);
  // GETFIXED delivers an unsigned value while the record holds a signed one, hence the detour. An
  // unedited version passes through both casts with the same bits.
  uint32_t version = uint32_t(copy.fontRevision);
  if (d_version->text() != shown_.version) DIABASE::GETFIXED(d_version, int16_t(0), int16_t(100), version, ok);
  if (!ok) return;
  copy.fontRevision = int32_t(version);
  if (d_lwidth->currentIndex() != shown_.width) copy.usWidthClass = uint16_t(d_lwidth->currentIndex() + 1);
  // Both bits are rewritten together. The mask keeps bits 2 to 7, then bit 0 is set for bold and
  // bit 1 for italic: 0x0011 with Italic newly ticked becomes 0x0013.
  if (d_bold->isChecked() != shown_.bold || d_italic->isChecked() != shown_.italic)
    copy.macStyle =
        uint16_t((copy.macStyle & 0x00FC) | (d_bold->isChecked() ? 1 : 0) | (d_italic->isChecked() ? 2 : 0));
  if (d_mono->isChecked() != shown_.mono) copy.FIXEDPITCH = d_mono->isChecked() ? -1 : 0;
  if (d_vername->isChecked() != shown_.vername) copy.NAMEVERSION = d_vername->isChecked() ? 1 : 0;
  ZELK3H::METRICS = copy;
  accept();
}

void Tform_desc::CancelClick() { reject(); }

void Tform_desc::AdvancedClick() {
  // Must precede the construction below, because the advanced form's Create adds 1 to this counter
  // and its paint handler passes the result on. The count is thus 2 at the first paint.
  WINDOWS2::SDIALOGCOUNT = 1;  // one showing that stays
  DLG_DADVANCE::Tform_dadvance form(this);
  form.setWindowModality(Qt::ApplicationModal);
  form.exec();
  // the description's own OK copies the record again, so what the advanced dialog stored stays
}

}  // namespace DLG_DESC

namespace DLG_DADVANCE {

// Entry 0 is a filler so that the 1-based field number can be the index.
const std::array<uint16_t, 11> PANOSEMAX = {0, 5, 15, 11, 9, 9, 8, 11, 15, 13, 7};
// Shared by the helpers below and the advanced dialog. They describe the lists filled last, so two
// such dialogs filled at the same time would overwrite each other's entries.
std::array<uint8_t, 16> CLASSVALUES{}, SUBCLASSVALUES{};

// Positions and values part ways after the sixth entry because 6 and 11 are left out: value 7 is
// at position 6 and value 12 at position 10. That is why a position must go through CLASSVALUES.
// The list is built once and returned by reference.
const std::vector<TCLASSITEM>& CLASSLIST() {
  static const std::vector<TCLASSITEM> list = {
      {0, "No Classification"}, {1, "Oldstyle Serifs"}, {2, "Transitional Serifs"}, {3, "Modern Serifs"},
      {4, "Clarendon Serifs"},  {5, "Slab Serifs"},     {7, "Freeform Serifs"},     {8, "Sans Serif"},
      {9, "Ornamentals"},       {10, "Scripts"},        {12, "Symbolic"}};
  return list;
}

// Builds a fresh list on each call. Values may have gaps, as in class 8, which jumps from 6 to 9,
// so callers must not take a position for a subclass.
std::vector<TCLASSITEM> SUBCLASSLIST(uint16_t cls) {
  if (cls > 12) cls = 0;
  std::vector<TCLASSITEM> out;
  if (cls == 6 || cls == 11) return out;
  out.push_back({0, "No Classification"});
  switch (cls) {
    case 1:
      out.insert(out.end(), {{1, "IBM Rounded Legibility"}, {2, "Garalde"}, {3, "Venetian"}, {4, "Modified Venetian"},
                             {5, "Dutch Modern"}, {6, "Dutch Traditional"}, {7, "Contemporary"}, {8, "Calligraphic"}});
      break;
    case 2: out.insert(out.end(), {{1, "Direct Line"}, {2, "Script"}}); break;
    case 3: out.insert(out.end(), {{1, "Italian"}, {2, "Script "}}); break;
    case 4:
      out.insert(out.end(), {{1, "Clarendon"}, {2, "Modern"}, {3, "Traditional"}, {4, "Newspaper"}, {5, "Stub Serif"},
                             {6, "Monotone"}, {7, "Typewriter"}});
      break;
    case 5:
      out.insert(out.end(), {{1, "Monotone"}, {2, "Humanist"}, {3, "Geometric"}, {4, "Swiss"}, {5, "Typewriter"}});
      break;
    case 7: out.insert(out.end(), {{1, "Modern"}}); break;
    case 8:
      out.insert(out.end(), {{1, "IBM Neo-grotesque Gothic"}, {2, "Humanist"}, {3, "Low-x Round Geometric"},
                             {4, "High-x Round Geometric"}, {5, "Neo-grotesque Gothic"},
                             {6, "Modified Neo-grotesque Gothic"}, {9, "Typewriter Gothic"}, {10, "Matrix"}});
      break;
    case 9:
      out.insert(out.end(), {{1, "Engraver"}, {2, "Black Letter"}, {3, "Decorative"}, {4, "Three Dimensional"}});
      break;
    case 10:
      out.insert(out.end(), {{1, "Uncial"}, {2, "Brush Joined"}, {3, "Formal Joined"}, {4, "Monotone Joined"},
                             {5, "Calligraphic"}, {6, "Brush Unjoined"}, {7, "Formal Unjoined"},
                             {8, "Monotone Unjoined"}});
      break;
    case 12:
      out.insert(out.end(), {{3, "Mixed Serif"}, {6, "Oldstyle Serif"}, {7, "Neo-grotesque Sans Serif"}});
      break;
    default: break;
  }
  // Together the two tests end the list of each class that gets this far, except 0, with value 15.
  // Class 0 keeps its single entry.
  if (cls != 0 && cls != 12) out.push_back({15, "Miscellaneous"});
  if (cls == 12) out.push_back({15, "Miscellaneous"});
  return out;
}

// The bits are tested from the highest down, so when several are set the highest decides: 0x000C
// gives item 3, not 2. Bits outside these three do not affect the item.
int EMBEDITEM(uint16_t fsType) {
  if (fsType & 0x8) return 3;
  if (fsType & 0x4) return 2;
  if (fsType & 0x2) return 1;
  return 0;
}

// Builds the value from nothing, so bits other than the ones named here are lost. Item 2 with no
// subsetting gives 0x0004 | 0x0100 = 0x0104; an item outside 0 to 3, such as -1 for no selection,
// counts as 0.
uint16_t EMBEDVALUE(int item, bool noSubsetting, bool bitmapOnly) {
  static const uint16_t values[] = {0, 2, 4, 8};
  uint16_t v = item >= 0 && item <= 3 ? values[item] : 0;
  if (noSubsetting) v |= 0x0100;
  if (bitmapOnly) v |= 0x0200;
  return v;
}

// "AB" becomes A, B and two blanks, "ABCDE" is cut to ABCD, and an empty text gives four blanks.
// There is no terminating null.
std::array<char, 4> VENDORID(const std::string& text) {
  std::array<char, 4> id{' ', ' ', ' ', ' '};
  for (size_t i = 0; i < 4 && i < text.size(); ++i) id[i] = text[i];
  return id;
}

void CLEARCLASS() {
  CLASSVALUES.fill(0);
  SUBCLASSVALUES.fill(0);
}

// The position given must be the index the new item gets in the list, or later lookups return
// another item's class. A position outside 0 to 15 still adds the item but records no value.
void ADDDROPC(QComboBox* list, uint8_t cls, const char* text, int position) {
  list->addItem(QString::fromLatin1(text));
  if (position >= 0 && position < 16) CLASSVALUES[size_t(position)] = cls;
}

void ADDDROPS(QComboBox* list, uint8_t subclass, const char* text, int position) {
  list->addItem(QString::fromLatin1(text));
  if (position >= 0 && position < 16) SUBCLASSVALUES[size_t(position)] = subclass;
}

// Searches the table for the class, so class 8 selects position 7. The search stops at the list's
// length because unused table entries hold 0 and would otherwise look like matches. A class that
// is not listed selects position 0.
void CLASSSELECT(QComboBox* list, uint16_t cls) {
  int at = 0;
  if (cls < 16)
    for (int p = 0; p < list->count() && p < 16; ++p)
      if (CLASSVALUES[size_t(p)] == cls) {
        at = p;
        break;
      }
  list->setCurrentIndex(at);
}

// Rebuilds list and table together and then selects the subclass by value: class 8 with subclass 9
// ends at position 7. A subclass that is not in the list selects position 0. For classes 6 and 11
// the list stays empty and has no current item.
void CREATESUB(QComboBox* list, uint16_t cls, uint16_t subclass) {
  if (cls > 12) cls = 0;
  list->clear();
  SUBCLASSVALUES.fill(0);
  int position = 0;
  for (const TCLASSITEM& item : SUBCLASSLIST(cls)) ADDDROPS(list, item.value, item.text, position++);
  if (subclass >= 16) subclass = 0;
  int at = 0;
  for (int p = 0; p < list->count(); ++p)
    if (SUBCLASSVALUES[size_t(p)] == subclass) {
      at = p;
      break;
    }
  if (list->count() > 0) list->setCurrentIndex(at);
}

Tform_dadvance::Tform_dadvance(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_dadvance"));
  auto* panose = new QGroupBox(QStringLiteral("Panose description"), this);
  auto* pgrid = new QGridLayout(panose);
  // Fields are numbered from 1 while grid columns and the record's panose array start at 0, hence
  // the k - 1 here and in the methods below. D_pan[0] stays null.
  for (int k = 1; k <= 10; ++k) {
    D_pan[size_t(k)] = new QLineEdit(panose);
    D_pan[size_t(k)]->setObjectName(QStringLiteral("D_pan%1").arg(k));
    D_pan[size_t(k)]->setFixedWidth(36);
    pgrid->addWidget(new QLabel(QString::number(k), panose), 0, k - 1, Qt::AlignHCenter);
    pgrid->addWidget(D_pan[size_t(k)], 1, k - 1);
  }
  d_auto = new QCheckBox(QStringLiteral("Auto calculate"), panose);
  pgrid->addWidget(d_auto, 2, 0, 1, 10);
  d_nembed = new QComboBox(this);
  d_nembed->setObjectName(QStringLiteral("d_nembed"));
  d_nembedns = new QCheckBox(QStringLiteral("No subsetting"), this);
  d_nembedbo = new QCheckBox(QStringLiteral("Bitmap only"), this);
  auto* embed = new QGroupBox(QStringLiteral("Embedding rules"), this);
  auto* elay = new QVBoxLayout(embed);
  elay->addWidget(d_nembed);
  elay->addWidget(d_nembedns);
  elay->addWidget(d_nembedbo);
  d_nvendor = new QLineEdit(this);
  d_nvendor->setObjectName(QStringLiteral("d_nvendor"));
  d_nibmclass = new QComboBox(this);
  d_nibmclass->setObjectName(QStringLiteral("d_nibmclass"));
  d_nibmsub = new QComboBox(this);
  d_nibmsub->setObjectName(QStringLiteral("d_nibmsub"));
  auto* ibm = new QGroupBox(QStringLiteral("IBM classification"), this);
  auto* ilay = new QFormLayout(ibm);
  ilay->addRow(QStringLiteral("Class"), d_nibmclass);
  ilay->addRow(QStringLiteral("Subclass"), d_nibmsub);
  d_nunder = new QCheckBox(QStringLiteral("Underscored"), this);
  d_nneg = new QCheckBox(QStringLiteral("Negative"), this);
  d_nout = new QCheckBox(QStringLiteral("Outlined"), this);
  d_nstrike = new QCheckBox(QStringLiteral("Strikeout"), this);
  d_nshadow = new QCheckBox(QStringLiteral("Shadow"), this);
  auto* styles = new QHBoxLayout;
  for (QCheckBox* b : {d_nunder, d_nneg, d_nout, d_nstrike, d_nshadow}) styles->addWidget(b);
  auto* vendor = new QFormLayout;
  vendor->addRow(QStringLiteral("Vendor:"), d_nvendor);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  connect(d_auto, &QCheckBox::toggled, this, [this] {
    // The toggled signal is also sent when Create sets the box; the guard keeps that from counting
    // as a user's change.
    if (!creating_) d_autoChange();
  });
  // This signal also fires while Create clears, fills and selects the list, so ClassChange returns
  // early as long as creating_ is set.
  connect(d_nibmclass, &QComboBox::currentIndexChanged, this, [this] { ClassChange(); });
  auto* middle = new QHBoxLayout;
  middle->addWidget(embed);
  middle->addWidget(ibm);
  auto* buttons = new QHBoxLayout;
  buttons->addLayout(vendor);
  buttons->addStretch(1);
  buttons->addWidget(IDCancel);
  buttons->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(panose);
  lay->addLayout(middle);
  lay->addLayout(styles);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  Create();
}

void Tform_dadvance::Create() {
  WINDOWS2::SDIALOGCOUNT += 1;
  creating_ = true;
  const ZELK3H::TMETRICS m = ZELK3H::METRICS;
  d_auto->setChecked(DIABASE::DAUTO);
  for (int k = 1; k <= 10; ++k) DIABASE::PUTUNUMBER(D_pan[size_t(k)], m.panose[size_t(k - 1)]);
  // The table is emptied before the list is refilled, so no value from an earlier showing remains
  // behind the new items.
  CLEARCLASS();
  d_nibmclass->clear();
  int position = 0;
  for (const TCLASSITEM& item : CLASSLIST()) ADDDROPC(d_nibmclass, item.value, item.text, position++);
  const uint16_t family = uint16_t(m.sFamilyClass);
  // The high byte is the class and the low byte the subclass: 0x0805 is class 8, subclass 5. The
  // unsigned cast above keeps a negative record value from spreading its sign into the shift.
  class_ = family >> 8;
  const uint16_t subclass = family & 0xFF;
  CLASSSELECT(d_nibmclass, class_);
  CREATESUB(d_nibmsub, class_ < 16 ? class_ : 0, subclass);
  d_nembed->clear();
  d_nembed->addItems({QStringLiteral("Installable (all) embedding"), QStringLiteral("No (unlicensed) embedding"),
                      QStringLiteral("Preview & Print embedding"), QStringLiteral("Editable embedding")});
  const int embed = EMBEDITEM(m.fsType);
  d_nembed->setCurrentIndex(embed);
  // With item 1, no embedding, both boxes start unticked whatever the font says. Since the
  // snapshot records them unticked, the font's bits survive unless the user changes this group.
  d_nembedns->setChecked((m.fsType & 0x0100) != 0 && embed != 1);
  d_nembedbo->setChecked((m.fsType & 0x0200) != 0 && embed != 1);
  d_nunder->setChecked((m.fsSelection & 0x0002) != 0);
  d_nneg->setChecked((m.fsSelection & 0x0004) != 0);
  d_nout->setChecked((m.fsSelection & 0x0008) != 0);
  d_nstrike->setChecked((m.fsSelection & 0x0010) != 0);
  d_nshadow->setChecked((m.macStyle & 0x0010) != 0);
  // The explicit length is needed because the four characters carry no terminating null.
  d_nvendor->setText(QString::fromLatin1(m.achVendID.data(), 4));
  // Called directly because the toggled handler is held back during filling.
  DADGREY();
  // The snapshot starts only now, when lists, selections and boxes have their final state; taken
  // earlier, untouched controls would look edited at OK.
  for (int k = 1; k <= 10; ++k) shown_.panose[size_t(k)] = D_pan[size_t(k)]->text();
  shown_.vendor = d_nvendor->text();
  shown_.embed = d_nembed->currentIndex();
  shown_.cls = d_nibmclass->currentIndex();
  shown_.sub = d_nibmsub->currentIndex();
  shown_.noSubsetting = d_nembedns->isChecked();
  shown_.bitmapOnly = d_nembedbo->isChecked();
  shown_.under = d_nunder->isChecked();
  shown_.neg = d_nneg->isChecked();
  shown_.out = d_nout->isChecked();
  shown_.strike = d_nstrike->isChecked();
  shown_.shadow = d_nshadow->isChecked();
  setWindowTitle(QStringLiteral("Font description - advanced"));
  creating_ = false;
}

void Tform_dadvance::DADGREY() {
  for (int k = 1; k <= 10; ++k) D_pan[size_t(k)]->setEnabled(!d_auto->isChecked());
}

void Tform_dadvance::d_autoChange() {
  DIABASE::DAUTO = d_auto->isChecked();
  DADGREY();
}

void Tform_dadvance::ClassChange() {
  if (creating_) return;
  const int p = d_nibmclass->currentIndex();
  const uint16_t cls = p >= 0 && p < 16 ? CLASSVALUES[size_t(p)] : 0;
  uint16_t subclass = 0;
  // If the class is still the same, the chosen subclass is carried over; a new class starts at 0,
  // since subclass numbers mean something different in each class. The value must be read before
  // CREATESUB clears the table.
  if (cls == class_) {
    const int s = d_nibmsub->currentIndex();
    subclass = s >= 0 && s < 16 ? SUBCLASSVALUES[size_t(s)] : 0;
  }
  class_ = cls;
  CREATESUB(d_nibmsub, cls, subclass);
}

void Tform_dadvance::IDOkClick() {
  ZELK3H::TMETRICS copy = ZELK3H::METRICS;
  bool ok = true;
  // only what the user changed is written: a group of values left as shown stays as the font has it
  for (int k = 1; k <= 10; ++k) {
    // An untouched field is not checked against its limit either, so a font value above PANOSEMAX
    // does not block OK.
    if (D_pan[size_t(k)]->text() == shown_.panose[size_t(k)]) continue;
    uint16_t v = 0;
    DIABASE::GETNUMBER(D_pan[size_t(k)], uint16_t(0), PANOSEMAX[size_t(k)], v, ok);
    if (ok) copy.panose[size_t(k - 1)] = uint8_t(v);
  }
  // Nothing has been stored yet, neither the record nor DAUTO, and the dialog stays open for
  // correction.
  if (!ok) return;
  DIABASE::DAUTO = d_auto->isChecked();
  // Latin-1 gives one byte per character, which the four-byte ID relies on.
  if (d_nvendor->text() != shown_.vendor) copy.achVendID = VENDORID(d_nvendor->text().toLatin1().toStdString());
  // These three controls share one value, so a change in any of them rewrites it whole. A font
  // with 0x000C shows item 3; ticking only the bitmap box then writes 0x0208.
  if (d_nembed->currentIndex() != shown_.embed || d_nembedns->isChecked() != shown_.noSubsetting ||
      d_nembedbo->isChecked() != shown_.bitmapOnly)
    copy.fsType = EMBEDVALUE(d_nembed->currentIndex(), d_nembedns->isChecked(), d_nembedbo->isChecked());
  // the style bits come from the boxes (bold, italic and regular are set again from the style when
  // the font is saved); the line-spacing, WWS and oblique bits, which no box shows, are kept
  if (d_nunder->isChecked() != shown_.under || d_nneg->isChecked() != shown_.neg ||
      d_nout->isChecked() != shown_.out || d_nstrike->isChecked() != shown_.strike)
    copy.fsSelection = uint16_t((copy.fsSelection & 0x0380) | (d_nunder->isChecked() ? 0x0002 : 0) |
                                (d_nneg->isChecked() ? 0x0004 : 0) | (d_nout->isChecked() ? 0x0008 : 0) |
                                (d_nstrike->isChecked() ? 0x0010 : 0));
  if (d_nshadow->isChecked() != shown_.shadow)
    copy.macStyle = uint16_t((copy.macStyle & 3) | (d_nshadow->isChecked() ? 0x0010 : 0));
  const int cp = d_nibmclass->currentIndex(), sp = d_nibmsub->currentIndex();
  // Class and subclass are written as a pair: 8 and 5 give (8 << 8) | 5 = 0x0805. An empty
  // subclass list has index -1 and yields subclass 0.
  if (cp != shown_.cls || sp != shown_.sub) {
    const uint16_t cls = cp >= 0 && cp < 16 ? CLASSVALUES[size_t(cp)] : 0;
    const uint16_t sub = sp >= 0 && sp < 16 ? SUBCLASSVALUES[size_t(sp)] : 0;
    copy.sFamilyClass = int16_t(uint16_t((cls << 8) | sub));
  }
  ZELK3H::METRICS = copy;
  accept();
}

void Tform_dadvance::IDCancelClick() { reject(); }

void Tform_dadvance::paintEvent(QPaintEvent* e) {
  // The normal painting is done first, because the call after it may close the form.
  QDialog::paintEvent(e);
  FormPaint();
}

void Tform_dadvance::FormPaint() {
  DIABASE::CLOSEATFIRSTPAINT(this, WINDOWS2::SDIALOGCOUNT);
}

}  // namespace DLG_DADVANCE
