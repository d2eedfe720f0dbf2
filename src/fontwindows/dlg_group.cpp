/*
 * Lets the user make, delete, load and save glyph groups and set their linking flags, with two
 * small dialogs that ask for a group name or for glyphs. Edits go straight to GROUPS::GROUPLIST,
 * and LISTGROUPS and LISTGLYPHS then rebuild the two lists from it. The selected row's text,
 * looked up with GROUP_FIND, is what ties a row to its group; 0 stands for no group. The small
 * dialogs hand back their text in GRPNAME and GLPNAME, where an empty string means there is
 * nothing to do. The flag filling_ separates ticks set by code from the user's.
 */
#include "fontwindows/dlg_group.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/diabase.h"
#include "app/zelk3_filecmds.h"
#include "fontio/groups_files.h"
#include "model/groups.h"
#include "model/seams.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace {

const char* const kFilter = "Group definition (*.feax)|*.feax";

// Ends in a slash, so a file name can be joined on directly, as GROUPSLOAD does.
std::string groupsFolder() { return ZELK3H::TRANSPATH + "/" + "opentype" + "/" + "groups" + "/"; }
std::string upper31(const std::string& s) {
  std::string u = s.substr(0, 31);
  // The cast is needed because toupper is undefined for negative values, which a plain char can
  // hold for bytes above 127.
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}
// The setting is bit 0 of the byte; setLinkedMetrics changes that bit and leaves the others as
// they are.
bool linkedMetricsOn() { return (ZELK3H::METRICS.LINKEDMETRICS & 1) != 0; }
void setLinkedMetrics(bool on) {
  if (on) ZELK3H::METRICS.LINKEDMETRICS |= 1;
  else ZELK3H::METRICS.LINKEDMETRICS &= uint8_t(~1);
}

}  // namespace

namespace DLG_GROUP {

// Proposes a file name from the groups' names: A alone gives "A.feax", A and B give "A+B.feax",
// and three or more give "A+Others.feax".
std::string SAVENAME(const std::vector<std::string>& names) {
  if (names.empty()) return ".feax";
  if (names.size() == 1) return names[0] + ".feax";
  if (names.size() == 2) return names[0] + "+" + names[1] + ".feax";
  return names[0] + "+Others.feax";
}

bool GROUPBEFORE(int32_t a, int32_t b, int32_t column) {
  if (column != 0) {
    // For the flag columns the larger value comes first, and equal values fall through to the
    // name. Both comparisons are strict, which std::stable_sort needs: a group is not before
    // itself.
    const int32_t ka = GROUPS::COMPVALUE(a, column), kb = GROUPS::COMPVALUE(b, column);
    if (ka != kb) return ka > kb;
  }
  return QString::localeAwareCompare(QString::fromStdString(upper31(GROUPS::GROUPLIST[size_t(a)].NAME())),
                                     QString::fromStdString(upper31(GROUPS::GROUPLIST[size_t(b)].NAME()))) < 0;
}

Tform_groups::Tform_groups(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_groups"));
  setWindowTitle(QStringLiteral("Glyph Groups"));
  d_grp_list = new QTreeWidget(this);
  d_grp_list->setObjectName(QStringLiteral("d_grp_list"));
  d_grp_list->setColumnCount(4);
  d_grp_list->setHeaderLabels({QStringLiteral("Group"), QStringLiteral("L"), QStringLiteral("R"), QStringLiteral("K")});
  d_grp_list->setRootIsDecorated(false);
  d_grp_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  d_grp_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  d_grp_list->setFixedSize(220, 424);
  d_grp_list->header()->setSectionsClickable(true);
  d_grp_list->header()->setStretchLastSection(false);
  d_grp_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  d_glp_list = new QTreeWidget(this);
  d_glp_list->setObjectName(QStringLiteral("d_glp_list"));
  d_glp_list->setColumnCount(1);
  d_glp_list->setRootIsDecorated(false);
  d_glp_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  d_glp_list->setFixedSize(176, 376);
  d_grp_lsb = new QCheckBox(QStringLiteral("Left Side Bearings"), this);
  d_grp_rsb = new QCheckBox(QStringLiteral("Right Side Bearings"), this);
  d_grp_kernclass = new QCheckBox(QStringLiteral("Class Kerning"), this);
  d_grp_add = new QPushButton(QStringLiteral("New"), this);
  d_grp_del = new QPushButton(QStringLiteral("Delete"), this);
  d_grp_load = new QPushButton(QStringLiteral("Load"), this);
  d_grp_save = new QPushButton(QStringLiteral("Save"), this);
  d_glp_add = new QPushButton(QStringLiteral("Add"), this);
  d_glph_del = new QPushButton(QStringLiteral("Delete"), this);
  d_grp_linkmetrics = new QCheckBox(QStringLiteral("Enable Linked Metrics"), this);
  Label3 = new QLabel(QStringLiteral("Group contents"), this);
  IDOK6 = new QPushButton(QStringLiteral("OK"), this);
  IDOK6->setDefault(true);
  Timer1 = new QTimer(this);
  for (auto [w, name] : {std::pair<QWidget*, const char*>{d_grp_lsb, "d_grp_lsb"},
                         {d_grp_rsb, "d_grp_rsb"},
                         {d_grp_kernclass, "d_grp_kernclass"},
                         {d_grp_add, "d_grp_add"},
                         {d_grp_del, "d_grp_del"},
                         {d_grp_load, "d_grp_load"},
                         {d_grp_save, "d_grp_save"},
                         {d_glp_add, "d_glp_add"},
                         {d_glph_del, "d_glph_del"},
                         {d_grp_linkmetrics, "d_grp_linkmetrics"}})
    w->setObjectName(QString::fromLatin1(name));

  auto* linked = new QGroupBox(QStringLiteral("Group Linked Properties"), this);
  auto* llay = new QVBoxLayout(linked);
  llay->addWidget(new QLabel(QStringLiteral("Metrics:"), linked));
  llay->addWidget(d_grp_lsb);
  llay->addWidget(d_grp_rsb);
  llay->addWidget(new QLabel(QStringLiteral("Kerning:"), linked));
  llay->addWidget(d_grp_kernclass);
  auto* gbuttons = new QGridLayout;
  gbuttons->addWidget(d_grp_add, 0, 0);
  gbuttons->addWidget(d_grp_del, 0, 1);
  gbuttons->addWidget(d_grp_load, 1, 0);
  gbuttons->addWidget(d_grp_save, 1, 1);
  auto* middle = new QVBoxLayout;
  middle->addStretch(1);
  middle->addWidget(linked);
  middle->addLayout(gbuttons);
  auto* mbuttons = new QHBoxLayout;
  mbuttons->addWidget(d_glp_add);
  mbuttons->addWidget(d_glph_del);
  auto* right = new QVBoxLayout;
  QFont lf = Label3->font();
  lf.setPointSize(11);
  Label3->setFont(lf);
  right->addWidget(Label3);
  right->addWidget(d_glp_list);
  right->addLayout(mbuttons);
  auto* top = new QHBoxLayout;
  top->addWidget(d_grp_list);
  top->addLayout(middle);
  top->addLayout(right);
  auto* bottom = DIABASE::BUTTONROW({IDOK6}, {d_grp_linkmetrics});
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(top);
  lay->addLayout(bottom);
  lay->setSizeConstraint(QLayout::SetFixedSize);

  connect(d_grp_list, &QTreeWidget::itemSelectionChanged, this, [this] { grp_Select(); });
  connect(d_glp_list, &QTreeWidget::itemSelectionChanged, this, [this] { glp_Select(); });
  connect(d_grp_lsb, &QCheckBox::toggled, this, [this] { d_grp_lsbClick(); });
  connect(d_grp_rsb, &QCheckBox::toggled, this, [this] { d_grp_rsbClick(); });
  connect(d_grp_kernclass, &QCheckBox::toggled, this, [this] { d_grp_kernclassClick(); });
  connect(d_grp_add, &QPushButton::clicked, this, [this] { grp_addClick(); });
  connect(d_grp_del, &QPushButton::clicked, this, [this] { grp_delClick(); });
  connect(d_glp_add, &QPushButton::clicked, this, [this] { glp_addClick(); });
  connect(d_glph_del, &QPushButton::clicked, this, [this] { glph_delClick(); });
  connect(d_grp_save, &QPushButton::clicked, this, [this] { grp_saveClick(); });
  connect(d_grp_load, &QPushButton::clicked, this, [this] { grp_loadClick(); });
  connect(d_grp_list->header(), &QHeaderView::sectionClicked, this, [this](int c) { d_grp_listColumnClick(c); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(IDOK6, &QPushButton::clicked, this, [this] { ClickOK(); });
  // Runs with the signals already connected, so the ticks that LISTGLYPHS clears and sets do reach
  // the handlers; filling_ makes flagBoxChanged ignore them.
  Create();
}

void Tform_groups::Create() {
  LISTGROUPS();
  LISTGLYPHS(0);
  // LISTGLYPHS(0) does not touch the group buttons Delete and Save, so they are switched off here.
  d_grp_del->setEnabled(false);
  d_grp_save->setEnabled(false);
  if (ZELK3H::METRICS.FIXEDPITCH != 0 || ZELK3H::VARON) {
    // The stored bit must go off before the box is set from it below. With the box also disabled,
    // closing the dialog writes the same off state back.
    setLinkedMetrics(false);
    d_grp_linkmetrics->setEnabled(false);
  }
  d_grp_linkmetrics->setChecked(linkedMetricsOn());
  // A single delayed tick: Timer1Timer stops the timer on its first call. By then the dialog has
  // normally been laid out and the list has its real width.
  Timer1->setInterval(100);
  Timer1->start();
}

void Tform_groups::Timer1Timer() {
  Timer1->stop();
  for (int c = 1; c <= 3; ++c) d_grp_list->setColumnWidth(c, 20);
  // Three flag columns of 20 take 60, and the name gets the rest but not less than 40. A viewport
  // of 216 gives a name column of 156. The sideways scroll bar is off, so wider columns would be
  // cut.
  d_grp_list->setColumnWidth(0, std::max(40, d_grp_list->viewport()->width() - 60));
  d_grp_list->update();
}

void Tform_groups::LISTGROUPS() {
  d_grp_list->clear();
  std::vector<int32_t> order;
  // Groups are numbered from 1 to NUMGROUPS, which leaves 0 free to mean none. The numbers are
  // sorted, not the groups, so GROUPLIST keeps its order.
  for (int32_t k = 1; k <= GROUPS::NUMGROUPS; ++k) order.push_back(k);
  std::stable_sort(order.begin(), order.end(), [this](int32_t a, int32_t b) { return GROUPBEFORE(a, b, SORTCOLUMN); });
  for (int32_t k : order) {
    const GROUPS::TGROUP& g = GROUPS::GROUPLIST[size_t(k)];
    auto* item = new QTreeWidgetItem(d_grp_list);
    // The name is cut to 31 bytes for display. This text is also the key for GROUP_FIND later on;
    // the name dialog accepts at most 30, so a name made there is shown whole.
    item->setText(0, QString::fromStdString(g.NAME().substr(0, 31)));
    item->setData(0, Qt::UserRole, k);
    SHOWGROUPLISTFLAGS(d_grp_list->indexOfTopLevelItem(item), g.flags);
  }
  Timer1Timer();
}

void Tform_groups::SHOWGROUPLISTFLAGS(int row, uint32_t flags) {
  QTreeWidgetItem* item = d_grp_list->topLevelItem(row);
  // A row that is not in the list gives a null item and is passed over.
  if (!item) return;
  item->setText(1, (flags & GROUPS::LINK_LSB) ? QStringLiteral("x") : QStringLiteral(" "));
  item->setText(2, (flags & GROUPS::LINK_RSB) ? QStringLiteral("x") : QStringLiteral(" "));
  item->setText(3, (flags & GROUPS::KERN_CLASS) ? QStringLiteral("x") : QStringLiteral(" "));
}

void Tform_groups::LISTGLYPHS(int32_t group) {
  // Keeps the tick changes below from being stored. Without it, clearing the boxes would clear the
  // flags of the group that is selected at that moment.
  filling_ = true;
  d_glph_del->setEnabled(false);
  // 0 and numbers outside the store count as no group: the heading says so, the list stays empty
  // and the controls for a single group are disabled.
  const bool valid = group >= 1 && group <= GROUPS::NUMGROUPS;
  d_glp_list->setHeaderLabels({valid ? QStringLiteral("@") + QString::fromStdString(GROUPS::GROUPLIST[size_t(group)].NAME())
                                     : QStringLiteral("No group selected")});
  d_glp_list->clear();
  for (QCheckBox* b : {d_grp_lsb, d_grp_rsb, d_grp_kernclass}) b->setChecked(false);
  if (valid && GROUPS::GROUPLIST[size_t(group)].defs) {
    GROUPS::TGROUP& g = GROUPS::GROUPLIST[size_t(group)];
    for (QWidget* w : {static_cast<QWidget*>(d_grp_lsb), static_cast<QWidget*>(d_grp_rsb),
                       static_cast<QWidget*>(d_grp_kernclass), static_cast<QWidget*>(d_glp_add),
                       static_cast<QWidget*>(d_grp_del), static_cast<QWidget*>(d_grp_save)})
      w->setEnabled(true);
    d_grp_lsb->setChecked(g.flags & GROUPS::LINK_LSB);
    d_grp_rsb->setChecked(g.flags & GROUPS::LINK_RSB);
    d_grp_kernclass->setChecked(g.flags & GROUPS::KERN_CLASS);
    g.cursor = 0;
    for (const std::string& def : *g.defs) {
      // The first empty entry ends the glyph list, even if the container goes on after it.
      if (def.empty()) break;
      auto* item = new QTreeWidgetItem(d_glp_list);
      // The row shows a readable name but carries the full definition as data, since deletion
      // needs the definition and not the shown text.
      item->setText(0, QString::fromStdString(GROUPS::GROUP_GETNAMEFROMGLYPHSTRING(def)));
      item->setData(0, Qt::UserRole, QString::fromStdString(def));
    }
  } else {
    // Delete and Save for groups are left out on purpose of this list: they also work on several
    // selected groups, when no single group is shown, and grp_Select sets them.
    for (QWidget* w : {static_cast<QWidget*>(d_grp_lsb), static_cast<QWidget*>(d_grp_rsb),
                       static_cast<QWidget*>(d_grp_kernclass), static_cast<QWidget*>(d_glp_add)})
      w->setEnabled(false);
  }
  filling_ = false;
}

// Rows come in list order, not in the order of clicking, so the first name that SAVENAME sees is
// the topmost selected group.
std::vector<int> Tform_groups::GETSELECTEDINLIST(QTreeWidget* list) const {
  std::vector<int> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

std::vector<std::string> Tform_groups::NLISTTOSLIST(QTreeWidget* list, const std::vector<int>& rows) const {
  std::vector<std::string> out;
  for (int r : rows) out.push_back(list->topLevelItem(r)->text(0).toStdString());
  return out;
}

std::string Tform_groups::GETSELECTEDGROUP(QTreeWidget* list, int* row) const {
  const std::vector<int> rows = GETSELECTEDINLIST(list);
  // With none or several rows selected the row is 0 and the name empty. Since 0 is also the first
  // row, callers must test the name and not the row.
  if (row) *row = rows.size() == 1 ? rows[0] : 0;
  return rows.size() == 1 ? list->topLevelItem(rows[0])->text(0).toStdString() : std::string();
}

int32_t Tform_groups::selectedGroup() const {
  const std::string name = GETSELECTEDGROUP(d_grp_list);
  return name.empty() ? 0 : GROUPS::GROUP_FIND(name);
}

// Unticking a box emits toggled, which leads back into flagBoxChanged, so filling_ must be set
// before this is called. The same goes for CLEARCLASSKERNFLAG; CLEARKERNFLAG touches no box.
void Tform_groups::CLEARLINKFLAG(int32_t group) {
  GROUPS::GROUPLIST[size_t(group)].flags &= ~uint32_t(GROUPS::LINK_LSB | GROUPS::LINK_RSB);
  d_grp_lsb->setChecked(false);
  d_grp_rsb->setChecked(false);
}
void Tform_groups::CLEARKERNFLAG(int32_t group) {
  GROUPS::GROUPLIST[size_t(group)].flags &= ~uint32_t(GROUPS::KERN_1ST | GROUPS::KERN_2ND);
}
void Tform_groups::CLEARCLASSKERNFLAG(int32_t group) {
  GROUPS::GROUPLIST[size_t(group)].flags &= ~uint32_t(GROUPS::KERN_CLASS);
  d_grp_kernclass->setChecked(false);
}

void Tform_groups::grp_Select() {
  const std::vector<int> rows = GETSELECTEDINLIST(d_grp_list);
  // One selected row shows its glyphs; none or several show the empty state.
  LISTGLYPHS(rows.size() == 1 ? GROUPS::GROUP_FIND(d_grp_list->topLevelItem(rows[0])->text(0).toStdString()) : 0);
  // Set after LISTGLYPHS, which enables these buttons for a single group and leaves them alone
  // otherwise. One or more selected rows are enough for both.
  d_grp_del->setEnabled(!rows.empty());
  d_grp_save->setEnabled(!rows.empty());
  d_glph_del->setEnabled(false);
}

void Tform_groups::glp_Select() { d_glph_del->setEnabled(!GETSELECTEDINLIST(d_glp_list).empty()); }

// Stores a tick in the selected group and keeps the kinds of linking apart: class kerning excludes
// the side bearing links and the other way round, while left and right links can stand together.
// Ticking the left box on a group with KERN_CLASS sets LINK_LSB, clears KERN_CLASS and unticks its
// box. Unticking clears that one bit and nothing else.
void Tform_groups::flagBoxChanged(QCheckBox* box) {
  if (filling_) return;
  int row = 0;
  const std::string name = GETSELECTEDGROUP(d_grp_list, &row);
  const int32_t g = name.empty() ? 0 : GROUPS::GROUP_FIND(name);
  if (g == 0) return;
  // The helpers below untick other boxes; with the flag set, those signals return at once instead
  // of entering here again.
  filling_ = true;
  // A reference into GROUPLIST, so the bits that the helpers clear through the list are gone from
  // flags too when the row is redrawn at the end.
  uint32_t& flags = GROUPS::GROUPLIST[size_t(g)].flags;
  if (box == d_grp_kernclass) {
    if (box->isChecked()) {
      flags |= GROUPS::KERN_CLASS;
      CLEARKERNFLAG(g);
      CLEARLINKFLAG(g);
    } else {
      flags &= ~uint32_t(GROUPS::KERN_CLASS);
    }
  } else {
    const uint32_t bit = box == d_grp_lsb ? GROUPS::LINK_LSB : GROUPS::LINK_RSB;
    if (box->isChecked()) {
      flags |= bit;
      CLEARKERNFLAG(g);
      CLEARCLASSKERNFLAG(g);
    } else {
      flags &= ~bit;
    }
  }
  filling_ = false;
  // Redraws the marks of this one row. The list is not sorted again, so the row keeps its place
  // and its selection even when sorted by a flag column.
  SHOWGROUPLISTFLAGS(row, flags);
}

void Tform_groups::d_grp_lsbClick() { flagBoxChanged(d_grp_lsb); }
void Tform_groups::d_grp_rsbClick() { flagBoxChanged(d_grp_rsb); }
void Tform_groups::d_grp_kernclassClick() { flagBoxChanged(d_grp_kernclass); }

void Tform_groups::grp_addClick() {
  WINDOWS2::SDIALOGCOUNT = 1;  // one showing of the name dialog, which stays
  DLG_GROUPNAME::Tform_groupname form(this);
  form.setWindowModality(Qt::ApplicationModal);
  form.exec();
  // The name dialog empties GRPNAME when it is built and fills it on success, so an empty name
  // here means cancelled or not made.
  if (DLG_GROUPNAME::GRPNAME.empty()) return;
  LISTGROUPS();
  // the new group is selected
  for (int i = 0; i < d_grp_list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = d_grp_list->topLevelItem(i);
    if (item->text(0).toStdString() == DLG_GROUPNAME::GRPNAME) {
      // Dropping the old selection first leaves exactly one row selected, which is what grp_Select
      // needs to show the group's contents.
      d_grp_list->clearSelection();
      item->setSelected(true);
      d_grp_list->setCurrentItem(item);
      d_grp_list->scrollToItem(item);
    }
  }
}

void Tform_groups::grp_delClick() {
  const std::vector<std::string> names = NLISTTOSLIST(d_grp_list, GETSELECTEDINLIST(d_grp_list));
  if (names.empty()) return;
  const uint32_t r = names.size() == 1
                         ? WINDOWS2::MESSAGEBOX("Delete " + names[0] + "?", "Delete Group", 36)
                         : WINDOWS2::MESSAGEBOX("Delete all selected groups?", "Delete Groups", 36);
  // Any answer other than yes leaves the groups as they are.
  if (r != WINDOWS2::IDYES) return;
  for (const std::string& n : names) GROUPS::GROUP_DELETE(n);
  // Rebuilding the list drops the selection, so the glyph list is put back to its empty state as
  // well.
  LISTGROUPS();
  LISTGLYPHS(0);
}

void Tform_groups::glp_addClick() {
  const int32_t g = selectedGroup();
  if (g == 0) return;
  WINDOWS2::SDIALOGCOUNT = 1;
  DLG_GLYPHNAME::Tform_glyphname form(this);
  form.setWindowModality(Qt::ApplicationModal);
  form.exec();
  if (DLG_GLYPHNAME::GLPNAME.empty()) return;
  const int32_t r = GROUPS::GROUP_ADDINPUTSTRING(g, DLG_GLYPHNAME::GLPNAME);
  // Refreshed before the result is looked at, so the list already shows the group's present
  // contents behind an error message.
  LISTGLYPHS(g);
  // 1 reports a name that breaks the spelling rules; any other value but 0 is shown as an unknown
  // class.
  if (r == 1) {
    WINDOWS2::MESSAGEBOX(
        "Invalid glyph name:\nAlpha, numeric .(period) and _(underscore) only allowed.\nFirst character must be alpha. "
        "Maximum 31 characters. ",
        "Error", WINDOWS2::MB_WARNING);
  } else if (r != 0) {
    WINDOWS2::MESSAGEBOX("Class name not found.", "Error", WINDOWS2::MB_WARNING);
  }
}

void Tform_groups::glph_delClick() {
  const int32_t g = selectedGroup();
  if (g == 0) return;
  // The row numbers are collected once, before the loop, and the list widget is not rebuilt until
  // afterwards. The numbers therefore stay right while glyphs leave the group.
  for (int row : GETSELECTEDINLIST(d_glp_list)) {
    const QTreeWidgetItem* item = d_glp_list->topLevelItem(row);
    GROUPS::GROUP_DELGLYPH(item->data(0, Qt::UserRole).toString().toStdString(), g);
  }
  LISTGLYPHS(g);
  d_glph_del->setEnabled(false);
}

// Returns 1 when the user backs out of the file dialog and 0 once writing has been tried.
int32_t Tform_groups::GROUPSAVE(const std::vector<int32_t>& groups) {
  std::vector<std::string> names;
  for (int32_t g : groups) names.push_back(GROUPS::GROUPLIST[size_t(g)].NAME());
  ZELK3::TFILEDIALOG d;
  d.title = "Save";
  d.filter = kFilter;
  d.filterIndex = 1;
  d.fileName = SAVENAME(names);
  d.initialDir = groupsFolder();
  d.save = true;
  const std::string path = ZELK3::SAVEDIALOG(d);
  if (path.empty()) return 1;
  GROUPS::WRITEGROUPSFILE(path, groups);  // a file that cannot be written ends the command silently
  return 0;
}

void Tform_groups::grp_saveClick() {
  std::vector<int32_t> groups;
  // Names are turned back into group numbers; one that GROUP_FIND answers with 0 is left out, and
  // with none left no dialog opens.
  for (const std::string& n : NLISTTOSLIST(d_grp_list, GETSELECTEDINLIST(d_grp_list)))
    if (const int32_t g = GROUPS::GROUP_FIND(n)) groups.push_back(g);
  if (!groups.empty()) GROUPSAVE(groups);
}

int32_t Tform_groups::GROUPSLOAD() {
  ZELK3::TFILEDIALOG d;
  d.title = "Open";
  d.filter = kFilter;
  d.filterIndex = 1;
  d.fileName = groupsFolder() + "o.feax";
  d.initialDir = groupsFolder();
  d.multiple = true;
  const std::string first = ZELK3::CHOOSEFILETOOPEN(d);
  if (first.empty()) return 1;
  // Several files may be chosen at once; if the file list comes back empty, the returned path is
  // loaded on its own.
  if (d.files.empty()) d.files.push_back(first);
  std::string messages;
  bool anyMessage = false;
  for (const std::string& file : d.files) {
    const auto text = zelk::readWholeText(file);
    if (!text) {
      // A file that cannot be read ends the whole load. Groups from the files before it are
      // already in the store, so the list is rebuilt before leaving.
      WINDOWS2::MESSAGEBOX("Cannot open file.", "Error", 0);
      LISTGROUPS();
      return 0;
    }
    std::istringstream in(*text);
    const std::string m = GROUPS::READGROUPSTEXT(in, true);
    // Messages are gathered over all files and shown in one box at the end, rather than one box
    // per file.
    if (!m.empty()) anyMessage = true;
    messages += m;
  }
  if (anyMessage) {
    // Carriage returns become line feeds and those at the end are cut, so "a\rb\r" is shown as two
    // lines with no blank one below.
    std::string lines = messages;
    for (char& c : lines)
      if (c == '\r') c = '\n';
    while (!lines.empty() && lines.back() == '\n') lines.pop_back();
    WINDOWS2::MESSAGEBOX(lines, "Warning", WINDOWS2::MB_WARNING);
  }
  LISTGROUPS();
  return 0;
}

void Tform_groups::grp_loadClick() {
  GROUPSLOAD();
  LISTGLYPHS(0);
}

void Tform_groups::d_grp_listColumnClick(int column) {
  // Column 0 sorts by name and 1 to 3 by the flag columns, as GROUPBEFORE reads it. A second click
  // on the same heading gives the same order, not the reverse.
  SORTCOLUMN = column;
  LISTGROUPS();
  LISTGLYPHS(0);
}

void Tform_groups::ClickOK() {
  setLinkedMetrics(d_grp_linkmetrics->isChecked());
  accept();
}

// Escape and the close box keep the linked metrics setting just as OK does. There is no undo here:
// the group edits were stored as they were made.
void Tform_groups::reject() {
  setLinkedMetrics(d_grp_linkmetrics->isChecked());
  QDialog::reject();
}

}  // namespace DLG_GROUP

namespace DLG_GROUPNAME {

std::string GRPNAME;

bool CHECKPS(const std::string& name) { return GROUPS::GRCHECKPS(name); }

Tform_groupname::Tform_groupname(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_groupname"));
  setWindowTitle(QStringLiteral("New Glyph Group"));
  d_psrename = new QLineEdit(this);
  d_psrename->setObjectName(QStringLiteral("d_psrename"));
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { reject(); });
  auto* buttons = DIABASE::BUTTONROW({IDCancel, IDOk});
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("Group name:"), this));
  lay->addWidget(d_psrename);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumWidth(300);
  WINDOWS2::SDIALOGCOUNT += 1;
  // Without this, a cancelled dialog would leave the name from its last showing, and grp_addClick
  // would take it for a new group.
  GRPNAME.clear();
}

void Tform_groupname::IDOkClick() {
  GRPNAME = d_psrename->text().trimmed().toStdString();
  // The length is counted in UTF-8 bytes after blanks at the ends are removed.
  if (GRPNAME.size() > 30 || !CHECKPS(GRPNAME)) {
    WINDOWS2::MESSAGEBOX(
        "Invalid group name:\nAlpha, numeric .(period) and _(underscore) only allowed.\nFirst character must be alpha. "
        "Maximum 30 characters. ",
        "Error", WINDOWS2::MB_WARNING);
    // The dialog stays open for another try. The name is emptied so that a Cancel after the error
    // does not hand back the refused text.
    GRPNAME.clear();
    return;
  }
  // The group is made here, not by the caller: 2 means the name is taken and 0 that no group could
  // be added. grp_addClick just refreshes the list and selects the new row.
  const int32_t r = GROUPS::GROUP_ADD(GRPNAME);
  if (r == 2) {
    WINDOWS2::MESSAGEBOX("A Group with that name already exits.", "Error", WINDOWS2::MB_WARNING);
    GRPNAME.clear();
    return;
  }
  if (r == 0) {
    // the store holds the most groups it can: nothing was made
    WINDOWS2::MESSAGEBOX("No more groups can be made: a font holds at most 500.", "Error", WINDOWS2::MB_WARNING);
    // Unlike a bad or taken name, this cannot be mended by typing another, so the dialog closes
    // with an empty result and the caller does nothing more.
    GRPNAME.clear();
  }
  accept();
}

}  // namespace DLG_GROUPNAME

namespace DLG_GLYPHNAME {

std::string GLPNAME;

Tform_glyphname::Tform_glyphname(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_glyphname"));
  setWindowTitle(QStringLiteral("Add Glyph(s) to Group"));
  d_psrename = new QLineEdit(this);
  d_psrename->setObjectName(QStringLiteral("d_psrename"));
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { reject(); });
  auto* buttons = DIABASE::BUTTONROW({IDCancel, IDOk});
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("Enter one or more Glyph names, Group names\n(eg @group) or Glyph ranges (eg "
                                           "A.sc-Z.sc)\nseparated by spaces:"),
                            this));
  lay->addWidget(d_psrename);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumWidth(340);
  WINDOWS2::SDIALOGCOUNT += 1;
  // Emptied for the same reason as GRPNAME: glp_addClick reads an empty text as cancelled.
  GLPNAME.clear();
}

void Tform_glyphname::IDOkClick() {
  // Passed on without a check of names, groups or ranges: GROUP_ADDINPUTSTRING gets the whole
  // text, and glp_addClick reports its verdict after this dialog has closed. OK with nothing but
  // blanks has the same effect as Cancel.
  GLPNAME = d_psrename->text().trimmed().toStdString();
  accept();
}

}  // namespace DLG_GLYPHNAME
