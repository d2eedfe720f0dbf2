// The location dialog ("{Location}"): where in the design space a master or a metrics region
// applies: a peak per axis in user units, optionally an intermediate region (start and end per
// axis), or one of the font's shared locations; it can add the typed location to the shared
// locations under a name and rename a shared location. It works on VARDIA.TUPLEBUFFER.
#pragma once

#include <QDialog>

#include <cstdint>

#include "variation/vardia.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace VARDIA {
class TAxisRows;
}

namespace DLG_EDITTUPLE {

class TForm_edittuple : public QDialog {
 public:
  explicit TForm_edittuple(QWidget* owner);

  VARDIA::TAxisRows* rows = nullptr;
  QComboBox* d_vsharedlist = nullptr;
  QLineEdit* d_vsharedname = nullptr;
  QCheckBox* d_vshared = nullptr;
  QCheckBox* d_vintermediate = nullptr;
  QPushButton* IDOk = nullptr;
  QPushButton* IDCancel = nullptr;
  bool ready = false;

  QLineEdit* peak(int axis) const;   // 1-based
  QLineEdit* start(int axis) const;
  QLineEdit* end(int axis) const;

  void POPULATEPEAKCELLS();
  void POPULATEINTERMEDIATECELLS();
  void POPULATETUPLECELLS();
  void GREYTUPLECELLS(bool enabled);
  bool UPDATESHAREDCOMBO(uint16_t k);
  void ComboChange(int k);
  void SharedClick();
  void IntermediateClick();
  void OKClick();
  void CancelClick();
};

// The result buffer: what the last OK handed back.
extern VARDIA::Ttuplebuffer RESULTBUFFER;

// Runs the dialog on VARDIA.TUPLEBUFFER; 1 when closed with OK. first: a new master or region.
int32_t EDIT_TUPLE_DLG(QWidget* owner, bool first);

}  // namespace DLG_EDITTUPLE
