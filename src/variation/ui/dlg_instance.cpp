/*
 * Lists the font's named instances and edits one at a time, working directly on the 1-based
 * VAR_INSTANCE_RECORDS array. Row r of the list stands for instance r + 1; before the edit dialog
 * opens, r goes into VARDIA::EDIT_INDEX, and the dialog adds the 1 back to find its record. The
 * dialog writes to that record only once OK has passed its checks, and its result of 1 tells the
 * list to count the new instance or to refill. Deleting an instance renumbers the later ones, so
 * the links that shared locations and metrics regions hold to them are shifted in the same step.
 */
#include "variation/ui/dlg_instance.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/diabase.h"
#include "app/tthdia.h"
#include "app/zelk3_hooks.h"
#include "model/windows2.h"
#include "variation/ui/dlg_axisrows.h"
#include "variation/vardia.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_tables.h"

namespace {

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  // A text of blanks alone must leave here: the position is npos, and substr from there would
  // throw.
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

}  // namespace

namespace DLG_VARINSTANCE {

using namespace VARIMOD;

TForm_varinstance::TForm_varinstance(QWidget* owner) : TVarListForm(owner, "Form_varinstance", "Named Instances") {
  std::vector<std::pair<std::string, int>> columns = {{"Sub-family name", 120}, {"PostScript name", 100}};
  // One column per axis follows the two names; INSERTINSTANCE builds its texts in the same order.
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) columns.push_back({TAGTOSTRING(VAR_AXIS_RECORDS[i].tag()), 80});
  setColumns(columns);
  FillRows();
}

// An instance outside 1..VAR_NUM_INSTANCES is never the default. With no axes the loop has nothing
// to compare, so any valid number passes.
bool ISDEFAULTINSTANCE(uint16_t instance) {
  if (instance < 1 || instance > VAR_NUM_INSTANCES) return false;
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i)
    if (!EQFIXED(VAR_INSTANCE_RECORDS[instance].coordinateHost(i), VAR_AXIS_RECORDS[i].defaultValue())) return false;
  return true;
}

// DEFAULTINSTANCEINDEX doubles as a flag: while it is 0, the first instance found at the default
// location gets the mark and stores its number, and a later one at the same place gets none.
// Filling the list therefore has to start from 0 and go up in order.
int32_t INSERTINSTANCE(TForm_varinstance& form, int32_t d) {
  const TInstanceRecord& r = VAR_INSTANCE_RECORDS[d];
  std::string caption = GETNAMESTRING(r.subfamilyNameIDHost());
  if (ISDEFAULTINSTANCE(uint16_t(d)) && VARDIA::DEFAULTINSTANCEINDEX == 0) {
    caption += " (Default)";
    VARDIA::DEFAULTINSTANCEINDEX = uint16_t(d);
  }
  std::vector<std::string> texts = {caption, GETNAMESTRING(r.postScriptNameIDHost())};
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) {
    const int32_t c = r.coordinateHost(i);
    const std::string t = VARDIA::DISPLAYFIXED(c);
    // A coordinate at its axis default is shown in parentheses: the text 400 becomes (400).
    texts.push_back(EQFIXED(c, VAR_AXIS_RECORDS[i].defaultValue()) ? "(" + t + ")" : t);
  }
  form.appendRow(texts);
  return d;
}

void TForm_varinstance::FillRows() {
  list->clear();
  // The reset must come before the loop, or INSERTINSTANCE would find the old number and mark no
  // row as the default.
  VARDIA::DEFAULTINSTANCEINDEX = 0;
  for (int k = 1; k <= VAR_NUM_INSTANCES; ++k) INSERTINSTANCE(*this, k);
  d_vedit->setEnabled(false);
  d_vdelete->setEnabled(false);
}

void TForm_varinstance::Select() {
  const int row = selectedRow();
  // The row counts from 0 and the index from 1, so a default index of 3 locks row 2. An index of 0
  // gives -1, which no selected row equals, so nothing is locked.
  const bool on = row >= 0 && row != int(VARDIA::DEFAULTINSTANCEINDEX) - 1;
  d_vedit->setEnabled(on);
  d_vdelete->setEnabled(on);
}

void TForm_varinstance::AddClick() {
  if (VAR_NUM_AXIS_RECORDS == 0) return;
  if (VAR_NUM_INSTANCES >= MAXINSTANCES) {
    WINDOWS2::MESSAGEBOX("A font can have at most 256 named instances.", "Error", WINDOWS2::MB_WARNING);
    return;
  }
  // The new record is prepared in the slot just past the last instance: with 4 instances
  // EDIT_INDEX is 4 and the dialog edits slot 5. The count rises only after OK, so a cancelled
  // record stays outside the list and is overwritten by the next Add.
  VARDIA::EDIT_INDEX = VAR_NUM_INSTANCES;
  TInstanceRecord& r = VAR_INSTANCE_RECORDS[VAR_NUM_INSTANCES + 1];
  r = TInstanceRecord{};
  // 0xFFFF is also the value the dialog's rename passes to get a new name record. Both its bytes
  // are equal, so it needs no swapping.
  r.subfamilyNameID = 0xFFFF;
  r.postScriptNameID = 0xFFFF;
  // Records keep their coordinates in file byte order, hence the swap; coordinateHost undoes it on
  // reading.
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) r.coordinates[i - 1] = SWAPFIXED(VAR_AXIS_RECORDS[i].defaultValue());
  if (DLG_EDITINSTANCE::EDIT_INSTANCE_DLG(this) == 1) {
    ++VAR_NUM_INSTANCES;
    INSERTINSTANCE(*this, VAR_NUM_INSTANCES);
  }
  if (selectedRow() < 0) {
    d_vedit->setEnabled(false);
    d_vdelete->setEnabled(false);
  }
}

void TForm_varinstance::EditClick() {
  const int row = selectedRow();
  if (row >= 0) {
    VARDIA::EDIT_INDEX = uint16_t(row);
    if (DLG_EDITINSTANCE::EDIT_INSTANCE_DLG(this) == 1) {
      CHECKFORSHAREDINSTANCES();
      // The whole list is rebuilt because an edited coordinate can move the "(Default)" mark to
      // another row. Clearing loses the selection, so the row is selected again afterwards.
      FillRows();
      selectRow(row);
    }
  }
  if (selectedRow() < 0) {
    d_vedit->setEnabled(false);
    d_vdelete->setEnabled(false);
  }
}

// Refuses instance 1 and numbers past the count. Deleting 3 of 5 moves 4 to 3 and 5 to 4, then
// blanks slot 5; the count drops last because both steps use the old one.
bool DELETEINSTANCE(uint16_t e) {
  if (e < 2 || e > VAR_NUM_INSTANCES) return false;
  for (int k = e; k < VAR_NUM_INSTANCES; ++k) VAR_INSTANCE_RECORDS[k] = VAR_INSTANCE_RECORDS[k + 1];
  VAR_INSTANCE_RECORDS[VAR_NUM_INSTANCES] = TInstanceRecord{};
  --VAR_NUM_INSTANCES;
  // the links of shared locations and metrics regions to named instances follow the renumbering
  // (a link to the deleted instance goes); where the model can link them anew by location, it
  // does, and a location that was the deleted instance's takes its location text as its name
  for (size_t m = 0; m < VAR_SHAREDTUPLEREFS.size(); ++m) {
    // With instance 3 deleted, a link to 3 becomes 0 and loses its name, 4 becomes 3 and 2 stays.
    // The emptied name is what lets the last loop supply a new one.
    uint16_t& ref = VAR_SHAREDTUPLEREFS[m];
    if (ref == e) {
      ref = 0;
      if (m < VAR_SHAREDTUPLENAMES.size()) VAR_SHAREDTUPLENAMES[m].clear();
    } else if (ref > e) {
      --ref;
    }
  }
  // These links hold the instance number plus 0x8000: deleting 3 clears 0x8003 and turns 0x8004
  // into 0x8003. Values below that are left alone, among them those without the offset.
  for (uint16_t& ref : MVAR_REGIONLISTREFS) {
    if (ref == 0x8000 + e) ref = 0;
    else if (ref > 0x8000 + e) --ref;
  }
  CHECKFORSHAREDINSTANCES();
  // Comes after the relinking so that only names still blank are filled. The list must have an
  // entry for each name, as both are read with the same index.
  for (size_t m = 0; m < VAR_SHAREDTUPLENAMES.size(); ++m)
    if (trim(VAR_SHAREDTUPLENAMES[m]).empty())
      VAR_SHAREDTUPLENAMES[m] = trim(GENERATENORMALISEDTUPLESTRING(VAR_SHAREDTUPLELIST[m], 0));
  return true;
}

void TForm_varinstance::DeleteClick() {
  const int row = selectedRow();
  // Repeats the rule of Select and also refuses row 0, matching the lower limit in DELETEINSTANCE.
  if (row <= 0 || row == int(VARDIA::DEFAULTINSTANCEINDEX) - 1) return;
  VARDIA::EDIT_INDEX = uint16_t(row);
  if (DELETEINSTANCE(uint16_t(row + 1))) VARDIA::MARKEDITED();
  FillRows();
}

int32_t INSTANCE_DLG(QWidget* owner) {
  TForm_varinstance form(owner);
  return TTHDIA::SHOWMODAL(form);
}

}  // namespace DLG_VARINSTANCE

namespace DLG_EDITINSTANCE {

using namespace VARIMOD;

TForm_editinstance::TForm_editinstance(QWidget* owner) : QDialog(owner, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_editinstance"));
  setWindowTitle(QStringLiteral("Location"));
  rows = new VARDIA::TAxisRows(this, {"d_vicoord"}, 192);
  d_viname = new QLineEdit(this);
  d_viname->setObjectName(QStringLiteral("d_viname"));
  d_vipsname = new QLineEdit(this);
  d_vipsname->setObjectName(QStringLiteral("d_vipsname"));
  d_vshared = new QCheckBox(QStringLiteral("Use as a shared location"), this);
  d_vshared->setObjectName(QStringLiteral("d_vshared"));
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDCancel->setObjectName(QStringLiteral("IDCancel"));
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setDefault(true);
  auto* right = new QVBoxLayout;
  right->addSpacing(12);
  right->addWidget(new QLabel(QStringLiteral("Name:"), this));
  right->addWidget(d_viname);
  right->addSpacing(12);
  right->addWidget(new QLabel(QStringLiteral("PostScript  Name:"), this));
  right->addWidget(d_vipsname);
  right->addSpacing(20);
  right->addWidget(d_vshared);
  right->addStretch(1);
  right->addLayout(DIABASE::BUTTONROW({IDCancel, IDOk}));
  auto* lay = new QHBoxLayout(this);
  lay->addWidget(rows);
  lay->addLayout(right, 1);
  rows->setMinimumHeight(240);
  lay->setSizeConstraint(QLayout::SetFixedSize);

  // Create, for instance EDIT_INDEX + 1
  const uint16_t e = uint16_t(VARDIA::EDIT_INDEX + 1);
  const TInstanceRecord& r = VAR_INSTANCE_RECORDS[e];
  d_viname->setText(VARDIA::NAMETEXT(GETNAMESTRING(r.subfamilyNameIDHost())));
  d_vipsname->setText(VARDIA::NAMETEXT(GETNAMESTRING(r.postScriptNameIDHost())));
  // A location that is already shared shows a ticked, disabled box. OKClick adds a shared location
  // only when the box is ticked and enabled, so this one is not added again.
  if (ISSHAREDTUPLE(e) != 0) {
    d_vshared->setChecked(true);
    d_vshared->setEnabled(false);
  }
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) {
    coordinate(i)->setText(QString::fromStdString(VARDIA::DISPLAYFIXED(r.coordinateHost(i))));
    // The text is read back from the field, so OKClick compares like with like when it looks for
    // untouched coordinates.
    shownCoordinates.push_back(coordinate(i)->text().toStdString());
  }
  connect(IDOk, &QPushButton::clicked, this, [this] { OKClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

QLineEdit* TForm_editinstance::coordinate(int axis) const { return rows->edits[0][axis - 1]; }

// All checks come before the first write to the record, so a refused entry leaves the instance as
// it was and the dialog open.
void TForm_editinstance::OKClick() {
  const std::string name = trim(VARDIA::NAMEBYTES(d_viname->text()));
  const std::string psname = trim(VARDIA::NAMEBYTES(d_vipsname->text()));
  if (name.empty()) {
    WINDOWS2::MESSAGEBOX("Instance needs a name", "Error", WINDOWS2::MB_WARNING);
    return;
  }
  // The length is counted on the trimmed bytes: 31 pass, 32 are refused.
  if (psname.size() >= 32) {
    WINDOWS2::MESSAGEBOX("PostScript Name too long (max 31 chars)", "Error", WINDOWS2::MB_WARNING);
    return;
  }
  bool show = true;
  std::vector<double> values(VAR_NUM_AXIS_RECORDS);
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) {
    const TAxisRecord& a = VAR_AXIS_RECORDS[i];
    if (!VARDIA::GETFLOAT(coordinate(i)->text().toStdString(), values[i - 1], double(FIXEDTOFLOAT(a.minValue())),
                          double(FIXEDTOFLOAT(a.maxValue())), show))
      return;
  }
  const uint16_t e = uint16_t(VARDIA::EDIT_INDEX + 1);
  TInstanceRecord& r = VAR_INSTANCE_RECORDS[e];
  // r refers to the live record, so the old coordinates and names must be copied before the writes
  // below for the comparison to mean anything.
  const TInstanceRecord before = r;
  const std::string nameBefore = trim(GETNAMESTRING(r.subfamilyNameIDHost())),
                    psnameBefore = trim(GETNAMESTRING(r.postScriptNameIDHost()));
  // A coordinate left as it opened keeps its exact value (the text shows it rounded); a name
  // left as it was keeps its record.
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i)
    if (size_t(i) > shownCoordinates.size() || coordinate(i)->text().toStdString() != shownCoordinates[size_t(i) - 1])
      r.coordinates[i - 1] = SWAPFIXED(FLOATTOFIXED(values[i - 1]));
  // A renamed field whose name record names something else too gets a record of its own.
  const auto rename = [e](uint16_t id, const std::string& text, bool subfamily) {
    return SWAPWORD(VARDIA::SETNAMESTRING(VARDIA::NAMEIDSHARED(id, e, subfamily) ? 0xFFFF : id, text));
  };
  if (name != nameBefore) r.subfamilyNameID = rename(r.subfamilyNameIDHost(), name, true);
  if (psname != psnameBefore) r.postScriptNameID = rename(r.postScriptNameIDHost(), psname, false);
  // Stored values are compared, not texts: retyping a number that gives the same fixed value does
  // not count as an edit.
  bool changed = name != nameBefore || psname != psnameBefore ||
                 !std::equal(r.coordinates.begin(), r.coordinates.begin() + VAR_NUM_AXIS_RECORDS, before.coordinates.begin());
  if (d_vshared->isChecked() && d_vshared->isEnabled()) {
    Ttuples loc{};
    NORMALISECOORDINATES(r.coordinates, loc, true);
    // The three lists run in parallel. If there are 4 locations but 3 names, the names first grow
    // to 4, so the new location, link and name all land at index 4.
    VAR_SHAREDTUPLENAMES.resize(VAR_SHAREDTUPLELIST.size());
    VAR_SHAREDTUPLEREFS.resize(VAR_SHAREDTUPLELIST.size());
    VAR_SHAREDTUPLELIST.push_back(loc);
    VAR_SHAREDTUPLEREFS.push_back(e);
    VAR_SHAREDTUPLENAMES.push_back(name);
    changed = true;
  }
  if (changed) VARDIA::MARKEDITED();
  result = 1;
  accept();
}

void TForm_editinstance::CancelClick() {
  result = 0;
  reject();
}

int32_t EDIT_INSTANCE_DLG(QWidget* owner) {
  TForm_editinstance form(owner);
  TTHDIA::SHOWMODAL(form);
  // The form's own result is returned; it starts at 0, so closing the dialog without OK counts as
  // a cancel.
  return form.result;
}

}  // namespace DLG_EDITINSTANCE
