// The named instance dialogs: the "Named Instances" list (each instance's sub-family and
// PostScript names and coordinates; Add, Edit, Delete) and the "Location" dialog that edits one
// instance's names and coordinates and can add its location to the shared locations.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "variation/ui/dlg_varlist.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace VARDIA {
class TAxisRows;
}

namespace DLG_VARINSTANCE {

class TForm_varinstance : public VARDIA::TVarListForm {
 public:
  explicit TForm_varinstance(QWidget* owner);
  void FillRows();
  void Select() override;
  void AddClick() override;
  void EditClick() override;
  void DeleteClick() override;
};

int32_t INSTANCE_DLG(QWidget* owner);
int32_t INSERTINSTANCE(TForm_varinstance& form, int32_t instance);
bool ISDEFAULTINSTANCE(uint16_t instance);
// Removes instance (1-based) and renews the links of shared locations and metrics regions.
bool DELETEINSTANCE(uint16_t instance);

}  // namespace DLG_VARINSTANCE

namespace DLG_EDITINSTANCE {

class TForm_editinstance : public QDialog {
 public:
  explicit TForm_editinstance(QWidget* owner);
  VARDIA::TAxisRows* rows = nullptr;
  QLineEdit* d_viname = nullptr;
  QLineEdit* d_vipsname = nullptr;
  QCheckBox* d_vshared = nullptr;
  QPushButton* IDOk = nullptr;
  QPushButton* IDCancel = nullptr;
  int32_t result = 0;
  std::vector<std::string> shownCoordinates;  // the texts the coordinates opened with

  QLineEdit* coordinate(int axis) const;  // 1-based
  void OKClick();
  void CancelClick();
};

// Runs the Location dialog for instance VARDIA.EDIT_INDEX + 1; 1 when closed with OK.
int32_t EDIT_INSTANCE_DLG(QWidget* owner);

}  // namespace DLG_EDITINSTANCE
