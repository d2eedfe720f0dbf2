// The axis dialogs: the "Axis List" (every axis with its name, tag, range, hidden flag and
// remapping; Add, Edit, Delete of the last axis) and the "Axis" dialog that edits one axis (tag
// with the registered-axis presets, name, minimum, default, maximum, hidden flag and the avar
// remapping string).
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

#include "variation/ui/dlg_varlist.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace DLG_VARAXIS {

class TForm_varaxis : public VARDIA::TVarListForm {
 public:
  explicit TForm_varaxis(QWidget* owner);
  void FillRows();
  void Select() override;
  void AddClick() override;
  void EditClick() override;
  void DeleteClick() override;
};

int32_t AXIS_DLG(QWidget* owner);
// Appends the row of axis (1-based).
int32_t INSERTAXIS(TForm_varaxis& form, int32_t axis);

}  // namespace DLG_VARAXIS

namespace DLG_AXIS {

class TForm_axis : public QDialog {
 public:
  explicit TForm_axis(QWidget* owner);

  QComboBox* d_axtag = nullptr;
  QLineEdit* d_axname = nullptr;
  QLineEdit* d_axmin = nullptr;
  QLineEdit* d_axdefault = nullptr;
  QLineEdit* d_axmax = nullptr;
  QLineEdit* d_axremap = nullptr;
  QCheckBox* d_axhidden = nullptr;
  QPushButton* IDOk = nullptr;
  QPushButton* IDCancel = nullptr;
  int32_t result = 0;
  // The texts the fields opened with: a field left as it was keeps its exact value.
  std::string shownMin, shownDefault, shownMax, shownRemap;

  void ComboChange(int index);
  void IDOkClick();
  void IDCancelClick();
};

// Runs the Axis dialog for axis VARDIA.EDIT_INDEX (0-based); 1 when closed with OK.
int32_t EDIT_AXIS_DLG(QWidget* owner);
void SETREGISTEREDAXIS(TForm_axis& form, double min, double def, double max, const std::string& name);

// The widest user value an axis can hold (a 16.16 number).
constexpr double AXISLIMIT = 32767.0;

}  // namespace DLG_AXIS
