// The Font options dialog: which optional tables and data go into the next saved font, by the
// include bytes of ZELK3H.METRICS (0 the data is absent, bit 1 present, bit 0 include).
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace DLG_FONTOPTIONS {

class Tform_fontoptions : public QDialog {
 public:
  explicit Tform_fontoptions(QWidget* parent = nullptr);

  QCheckBox* d_Rhmet;
  QCheckBox* d_Rhint;
  QCheckBox* d_Rgasp;
  QCheckBox* d_Rbits;
  QCheckBox* d_Rkern;
  QCheckBox* d_Rpcl;
  QCheckBox* d_Rvdmx;
  QCheckBox* d_Rvert;
  QCheckBox* d_Ropen;
  QCheckBox* d_Rvariable;
  QCheckBox* d_Rcolour;
  QLabel* d_RcolourLabel;
  QCheckBox* d_Rcompile;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void Create();
  void d_RcolourClick();
  void IDOkClick();
  void IDCancelClick();
};

}  // namespace DLG_FONTOPTIONS
