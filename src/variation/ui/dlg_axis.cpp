/*
 * Lets the user view and change the variation axes kept in VAR_AXIS_RECORDS. The list form passes
 * the axis to edit through the shared VARDIA::EDIT_INDEX, which must be set before EDIT_AXIS_DLG
 * builds the axis form. That form reads the record in its constructor and, on OK, checks the
 * fields and writes them straight back into the record. Records count from 1 while EDIT_INDEX and
 * list rows count from 0, so the record edited is EDIT_INDEX + 1. An index equal to the axis count
 * stands for a new axis, which the list form adds to the count only after OK.
 */
#include "variation/ui/dlg_axis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

#include "app/diabase.h"
#include "app/tthdia.h"
#include "app/zelk3_hooks.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "variation/vardia.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_tables.h"

namespace {

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::string text(const QLineEdit* e) { return e->text().toStdString(); }

void error(const std::string& t) { WINDOWS2::MESSAGEBOX(t, "Error", WINDOWS2::MB_WARNING); }

}  // namespace

namespace DLG_VARAXIS {

using namespace VARIMOD;

TForm_varaxis::TForm_varaxis(QWidget* owner) : TVarListForm(owner, "Form_varaxis", "Axis List") {
  setColumns({{"Name", 100}, {"Tag", 50}, {"Minimum", 70}, {"Default", 70}, {"Maximum", 70}, {"Hidden", 60},
              {"Axis remapping", 430}});
  FillRows();
}

int32_t INSERTAXIS(TForm_varaxis& form, int32_t axis) {
  const TAxisRecord& a = VAR_AXIS_RECORDS[axis];
  // The record number counts from 1 but MAKEAVARSTRING takes the index from 0, hence axis - 1. Bit
  // 0 of the flags is the hidden flag.
  form.appendRow({trim(GETNAMESTRING(a.nameID())), TAGTOSTRING(a.tag()), VARDIA::DISPLAYFIXED(a.minValue()),
                  VARDIA::DISPLAYFIXED(a.defaultValue()), VARDIA::DISPLAYFIXED(a.maxValue()),
                  (a.flags() & 1) ? "Y" : "N", VARDIA::MAKEAVARSTRING(uint16_t(axis - 1))});
  return axis;
}

void TForm_varaxis::FillRows() {
  list->clear();
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) INSERTAXIS(*this, i);
  // Clearing the list drops the selection, so the buttons that act on a selected row are switched
  // off until Select runs again.
  d_vedit->setEnabled(false);
  d_vdelete->setEnabled(false);
}

void TForm_varaxis::Select() {
  const int row = selectedRow();
  // Only the last axis can go, because REMOVE_LAST_AXIS takes no index. With three axes, Delete is
  // enabled for row 2 alone.
  d_vdelete->setEnabled(row >= 0 && row == VAR_NUM_AXIS_RECORDS - 1);
  d_vedit->setEnabled(row >= 0);
}

void TForm_varaxis::AddClick() {
  if (VAR_NUM_AXIS_RECORDS >= MAXAXES) {
    error("A font can have at most 256 axes.");
    return;
  }
  // With two axes the index becomes 2 and the new axis is edited in record 3, one past the counted
  // ones. That record is blanked first so that the dialog does not open with values left from an
  // earlier axis or a cancelled Add.
  VARDIA::EDIT_INDEX = VAR_NUM_AXIS_RECORDS;
  VAR_AXIS_RECORDS[VAR_NUM_AXIS_RECORDS + 1] = TAxisRecord{};
  // The order matters: OK fills the record, then VAR_ADD_AXIS_RECORD takes it into the count, then
  // its row is added. After a cancel the count is untouched and the record stays outside it.
  if (DLG_AXIS::EDIT_AXIS_DLG(this) == 1 && VAR_ADD_AXIS_RECORD()) INSERTAXIS(*this, VAR_NUM_AXIS_RECORDS);
  if (selectedRow() < 0) {
    d_vedit->setEnabled(false);
    d_vdelete->setEnabled(false);
  }
}

void TForm_varaxis::EditClick() {
  const int row = selectedRow();
  if (row >= 0) {
    VARDIA::EDIT_INDEX = uint16_t(row);
    if (DLG_AXIS::EDIT_AXIS_DLG(this) == 1) {
      // The whole list is rebuilt, which loses the selection, so the edited row is selected again.
      FillRows();
      selectRow(row);
    }
  }
  if (selectedRow() < 0) {
    d_vedit->setEnabled(false);
    d_vdelete->setEnabled(false);
  }
}

void TForm_varaxis::DeleteClick() {
  const int row = selectedRow();
  if (row < 0 || row != VAR_NUM_AXIS_RECORDS - 1) return;
  if (WINDOWS2::MESSAGEBOX("Deleting an axis may cause conflicts between existing Master Outlines. This operation "
                           "cannot be undone.\n\rDelete axis?",
                           "Warning", WINDOWS2::MB_YESNO_QUESTION) != WINDOWS2::IDYES)
    return;
  REMOVE_LAST_AXIS();
  VARDIA::MARKEDITED();
  FillRows();
  // Without axes there is nothing left for variation data to refer to, so it is cleared and the
  // font's variation state reset.
  if (VAR_NUM_AXIS_RECORDS == 0) {
    CLEAR_VARS();
    ZELK3H::METRICS.VARSTATE = 0;
  }
}

int32_t AXIS_DLG(QWidget* owner) {
  TForm_varaxis form(owner);
  return TTHDIA::SHOWMODAL(form);
}

}  // namespace DLG_VARAXIS

namespace DLG_AXIS {

using namespace VARIMOD;

namespace {
// The values a registered tag suggests, in user units.
struct TPreset {
  const char* tag;
  const char* name;
  double min, def, max;
};
}  // namespace

TForm_axis::TForm_axis(QWidget* owner) : QDialog(owner, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_axis"));
  setWindowTitle(QStringLiteral("Axis"));
  const auto field = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    return e;
  };
  d_axtag = new QComboBox(this);
  d_axtag->setObjectName(QStringLiteral("d_axtag"));
  d_axtag->setEditable(true);
  d_axtag->addItems({QStringLiteral("ital"), QStringLiteral("opsz"), QStringLiteral("slnt"), QStringLiteral("wdth"),
                     QStringLiteral("wght")});
  d_axtag->setInsertPolicy(QComboBox::NoInsert);
  d_axtag->setCompleter(nullptr);  // a typed tag stays as typed
  d_axname = field("d_axname");
  d_axmin = field("d_axmin");
  d_axdefault = field("d_axdefault");
  d_axmax = field("d_axmax");
  d_axremap = field("d_axremap");
  d_axhidden = new QCheckBox(QStringLiteral("Hidden"), this);
  d_axhidden->setObjectName(QStringLiteral("d_axhidden"));
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDCancel->setObjectName(QStringLiteral("IDCancel"));
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setDefault(true);

  auto* grid = new QGridLayout;
  const auto label = [this](const char* t) { return new QLabel(QString::fromLatin1(t), this); };
  grid->addWidget(label("Axis Tag"), 0, 0);
  grid->addWidget(label("Axis Name"), 0, 1, 1, 2);
  grid->addWidget(d_axtag, 1, 0);
  grid->addWidget(d_axname, 1, 1, 1, 2);
  grid->addWidget(label("Minimum"), 2, 0);
  grid->addWidget(label("Default"), 2, 1);
  grid->addWidget(label("Maximum"), 2, 2);
  grid->addWidget(d_axmin, 3, 0);
  grid->addWidget(d_axdefault, 3, 1);
  grid->addWidget(d_axmax, 3, 2);
  grid->addWidget(label("Axis remapping (optional)"), 4, 0, 1, 3);
  grid->addWidget(d_axremap, 5, 0, 1, 3);
  auto* hint = label("UserLocation:FontLocation pairs, space separated");
  QFont small = hint->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  hint->setFont(small);
  grid->addWidget(hint, 6, 0, 1, 3);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(grid);
  lay->addSpacing(12);
  lay->addLayout(DIABASE::BUTTONROW({IDCancel, IDOk}, {d_axhidden}));
  lay->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumWidth(385);

  // Create, for record EDIT_INDEX
  const uint16_t e = VARDIA::EDIT_INDEX;
  // For a new axis this is the blank record after the last counted one, so the same code serves
  // Add and Edit.
  const TAxisRecord& a = VAR_AXIS_RECORDS[e + 1];
  d_axmin->setText(QString::fromStdString(VARDIA::DISPLAYFIXED(a.minValue())));
  d_axdefault->setText(QString::fromStdString(VARDIA::DISPLAYFIXED(a.defaultValue())));
  d_axmax->setText(QString::fromStdString(VARDIA::DISPLAYFIXED(a.maxValue())));
  const std::string tag = e < VAR_NUM_AXIS_RECORDS ? TAGTOSTRING(a.tag()) : std::string();
  d_axtag->setCurrentIndex(-1);
  // The strlen ends the text at the first zero byte, so a tag holding zero bytes does not put them
  // in the field.
  d_axtag->setEditText(QString::fromLatin1(tag.c_str(), int(std::strlen(tag.c_str()))));
  d_axname->setText(VARDIA::NAMETEXT(trim(GETNAMESTRING(a.nameID()))));
  d_axhidden->setChecked((a.flags() & 1) != 0);
  // A new axis is not yet counted, so its remapping is neither shown nor read; IDOkClick skips
  // READAVARSTRING for it in the same way.
  if (e >= VAR_NUM_AXIS_RECORDS) {
    d_axremap->setEnabled(false);
  } else {
    d_axremap->setText(QString::fromStdString(VARDIA::MAKEAVARSTRING(e)));
  }
  // These are read back from the widgets, not from the strings that were set, so a later
  // comparison sees a difference only when the field's text has changed.
  shownMin = text(d_axmin);
  shownDefault = text(d_axdefault);
  shownMax = text(d_axmax);
  shownRemap = trim(text(d_axremap));
  // The activated signal comes only from a choice by the user, so setting the tag text from code
  // does not overwrite the other fields with a preset.
  connect(d_axtag, qOverload<int>(&QComboBox::activated), this, [this](int i) { ComboChange(i); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
}

void SETREGISTEREDAXIS(TForm_axis& form, double min, double def, double max, const std::string& name) {
  form.d_axname->setText(VARDIA::NAMETEXT(name));
  form.d_axmin->setText(QString::fromStdString(VARDIA::DISPLAYFIXED(min)));
  form.d_axdefault->setText(QString::fromStdString(VARDIA::DISPLAYFIXED(def)));
  form.d_axmax->setText(QString::fromStdString(VARDIA::DISPLAYFIXED(max)));
}

void TForm_axis::ComboChange(int index) {
  // The italic angle is a 16.16 number: -819200 / 65536 gives -12.5 degrees as the default slant.
  const double slant = double(int32_t(ZELK3H::METRICS.italicAngle)) / 65536.0;
  // The order must match the items added to d_axtag in the constructor, since index selects from
  // both. The slant and weight defaults come from the font's own metrics.
  const TPreset presets[5] = {{"ital", "Italic", 0, 0, 1},
                              {"opsz", "Optical size", 2, 10, 100},
                              {"slnt", "Slant", -45, slant, 45},
                              {"wdth", "Width", 50, 100, 200},
                              {"wght", "Weight", 100, double(ZELK3H::METRICS.usWeightClass), 900}};
  if (index < 0 || index > 4) return;
  const TPreset& p = presets[index];
  d_axtag->setEditText(QString::fromLatin1(p.tag));
  SETREGISTEREDAXIS(*this, p.min, p.def, p.max, p.name);
}

void TForm_axis::IDCancelClick() {
  result = 0;
  reject();
}

void TForm_axis::IDOkClick() {
  const std::string tag = trim(d_axtag->currentText().toStdString());
  const std::string name = trim(VARDIA::NAMEBYTES(d_axname->text()));
  if (tag.empty()) {
    error("The axis needs a tag.");
    return;
  }
  // a tag is written as four printable ASCII characters (a short one padded with spaces)
  for (char c : tag.substr(0, 4))
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
      error("An axis tag is made of printable ASCII characters.");
      return;
    }
  // The length is that of the converted bytes, not of the characters typed; 31 passes and 32 is
  // refused.
  if (name.size() >= 32) {
    error("Axis name too long (max 31 chars)");
    return;
  }
  bool show = true;
  double mn = 0, mx = 0, def = 0;
  // The minimum is read first because it is the lower bound for the maximum, and the two then
  // bound the default. With 100 and 900 entered, the default is read with the limits 100 to 900.
  if (!VARDIA::GETFLOAT(text(d_axmin), mn, -AXISLIMIT, AXISLIMIT, show)) return;
  if (!VARDIA::GETFLOAT(text(d_axmax), mx, mn, AXISLIMIT, show)) return;
  if (!VARDIA::GETFLOAT(text(d_axdefault), def, mn, mx, show)) return;
  const uint16_t e = VARDIA::EDIT_INDEX;
  TAxisRecord& a = VAR_AXIS_RECORDS[e + 1];
  // A field left as it opened keeps its exact value: the texts show values rounded.
  const bool rangeAsShown = text(d_axmin) == shownMin && text(d_axdefault) == shownDefault && text(d_axmax) == shownMax;
  // Copies taken before anything is written, so that the end of the method can tell whether the
  // axis really changed.
  const auto before = a.raw;
  const auto avarBefore = VAR_AXIS_VALUE_MAP;
  const std::string nameBefore = GETNAMESTRING(a.nameID());
  // The remapping is read again when its text or the range changed, and skipped for a new axis. It
  // comes before the record's bytes are written below, so a refused string returns with the dialog
  // still open and none of those writes done.
  if (e < VAR_NUM_AXIS_RECORDS && !(rangeAsShown && trim(text(d_axremap)) == shownRemap) &&
      !VARDIA::READAVARSTRING(trim(text(d_axremap)), e))
    return;
  // Padding and cutting give exactly four bytes: "ab" becomes "ab" and two spaces, "weight"
  // becomes "weig".
  const std::string t4 = (tag + "    ").substr(0, 4);
  for (int i = 0; i < 4; ++i) a.raw[i] = uint8_t(t4[i]);
  // An unchanged name keeps its ID and does not go through SETNAMESTRING. Both sides are compared
  // trimmed, so outer spaces in the stored name do not count as a change.
  const uint16_t nameID = trim(nameBefore) == name ? a.nameID() : VARDIA::SETNAMESTRING(a.nameID(), name);
  // Returns the stored 16.16 number when the text is unchanged. A stored 6553601 that shows as 100
  // would otherwise become 6553600 just by pressing OK.
  const auto fixed = [](const std::string& shown, const std::string& now, double value, int32_t exact) {
    return shown == now ? exact : FLOATTOFIXED(value);
  };
  // The record is kept as big-endian bytes: tag at 0, minimum at 4, default at 8, maximum at 12,
  // flags at 16, name ID at 18. Each old value is read as an argument before its own bytes are
  // overwritten.
  zelk::putBE32(a.raw.data() + 4, uint32_t(fixed(shownMin, text(d_axmin), mn, a.minValue())));
  zelk::putBE32(a.raw.data() + 8, uint32_t(fixed(shownDefault, text(d_axdefault), def, a.defaultValue())));
  zelk::putBE32(a.raw.data() + 12, uint32_t(fixed(shownMax, text(d_axmax), mx, a.maxValue())));
  zelk::putBE16(a.raw.data() + 16, d_axhidden->isChecked() ? 1 : 0);
  zelk::putBE16(a.raw.data() + 18, nameID);
  CHECKFORSHAREDINSTANCES();
  // The font is marked changed only when the axis differs from what it was.
  if (e >= VAR_NUM_AXIS_RECORDS || a.raw != before || VAR_AXIS_VALUE_MAP != avarBefore || GETNAMESTRING(a.nameID()) != nameBefore)
    VARDIA::MARKEDITED();
  result = 1;
  accept();
}

int32_t EDIT_AXIS_DLG(QWidget* owner) {
  TForm_axis form(owner);
  TTHDIA::SHOWMODAL(form);
  // The answer comes from the form's own field, which starts at 0 and becomes 1 only at the end of
  // IDOkClick, so closing the window any other way counts as a cancel.
  return form.result;
}

}  // namespace DLG_AXIS
