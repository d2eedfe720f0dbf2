// The Glyph Groups dialog (the groups with their flag marks, the members of the selected group,
// new and deleted groups and members, the linked-metrics and class-kerning flags, group-text
// files, the font's linked-metrics option) and its two name dialogs.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace DLG_GROUP {

// The file name proposed for saving the named groups.
std::string SAVENAME(const std::vector<std::string>& names);
// Sort order of two groups for a column: true when a comes first.
bool GROUPBEFORE(int32_t a, int32_t b, int32_t column);

class Tform_groups : public QDialog {
 public:
  explicit Tform_groups(QWidget* parent = nullptr);

  QTreeWidget* d_grp_list;
  QTreeWidget* d_glp_list;
  QCheckBox* d_grp_lsb;
  QCheckBox* d_grp_rsb;
  QCheckBox* d_grp_kernclass;
  QPushButton* d_grp_add;
  QPushButton* d_grp_del;
  QPushButton* d_grp_load;
  QPushButton* d_grp_save;
  QPushButton* d_glp_add;
  QPushButton* d_glph_del;
  QCheckBox* d_grp_linkmetrics;
  QLabel* Label3;
  QPushButton* IDOK6;
  QTimer* Timer1;
  int32_t SORTCOLUMN = 0;

  void Create();
  void LISTGROUPS();
  void SHOWGROUPLISTFLAGS(int row, uint32_t flags);
  void LISTGLYPHS(int32_t group);
  std::vector<int> GETSELECTEDINLIST(QTreeWidget* list) const;
  std::vector<std::string> NLISTTOSLIST(QTreeWidget* list, const std::vector<int>& rows) const;
  // The caption of the single selected row; empty (row 0) when not exactly one is selected.
  std::string GETSELECTEDGROUP(QTreeWidget* list, int* row = nullptr) const;
  void CLEARLINKFLAG(int32_t group);
  void CLEARKERNFLAG(int32_t group);
  void CLEARCLASSKERNFLAG(int32_t group);
  void grp_Select();
  void glp_Select();
  void d_grp_lsbClick();
  void d_grp_rsbClick();
  void d_grp_kernclassClick();
  void grp_addClick();
  void grp_delClick();
  void glp_addClick();
  void glph_delClick();
  void grp_saveClick();
  void grp_loadClick();
  void d_grp_listColumnClick(int column);
  int32_t GROUPSAVE(const std::vector<int32_t>& groups);
  int32_t GROUPSLOAD();
  void Timer1Timer();
  void ClickOK();

 protected:
  void reject() override;  // the close box closes as OK does

 private:
  int32_t selectedGroup() const;
  void flagBoxChanged(QCheckBox* box);
  bool filling_ = false;
};

}  // namespace DLG_GROUP

namespace DLG_GROUPNAME {

extern std::string GRPNAME;
bool CHECKPS(const std::string& name);

class Tform_groupname : public QDialog {
 public:
  explicit Tform_groupname(QWidget* parent = nullptr);
  QLineEdit* d_psrename;
  QPushButton* IDOk;
  QPushButton* IDCancel;
  void IDOkClick();
};

}  // namespace DLG_GROUPNAME

namespace DLG_GLYPHNAME {

extern std::string GLPNAME;

class Tform_glyphname : public QDialog {
 public:
  explicit Tform_glyphname(QWidget* parent = nullptr);
  QLineEdit* d_psrename;
  QPushButton* IDOk;
  QPushButton* IDCancel;
  void IDOkClick();
};

}  // namespace DLG_GLYPHNAME
