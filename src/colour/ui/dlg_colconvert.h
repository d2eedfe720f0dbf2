// The colour conversion dialog (the colour kind a conversion targets and, for bitmap strikes, the
// strikes to make) and the strike ppem dialog of the colour layers window.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace DLG_COLCONVERT {

// Reads a strike list (integers separated by single spaces, ascending) into the strike tables:
// values outside 4..2048 are skipped. False at the first value that is no integer or not above
// the one taken before; the strikes taken until then stay in the tables.
bool READSTRIKES(const std::string& text);

class Tform_colconvert : public QDialog {
 public:
  explicit Tform_colconvert(QWidget* parent = nullptr);

  QGroupBox* d_ccurrent;
  QLabel* Label1;
  QRadioButton* d_clayer;
  QRadioButton* d_csvg;
  QRadioButton* d_capple;
  QLabel* d_cstriketext;
  QLineEdit* d_cstrikes;
  QRadioButton* d_cnormal;
  QPushButton* IDCANCEL;
  QPushButton* IDOK;

  void Create();
  void RadioClick();
  void IDOKClick();
  void IDCANCELClick();
  // The close box counts as Cancel.
  void reject() override;
};

}  // namespace DLG_COLCONVERT

namespace DLG_PPEM {

extern int32_t PPEM_INDEX;  // 0 a new strike, else the 1-based strike whose ppem changes
extern int32_t PPEM_VALUE;  // the ppem entered; 0 when cancelled or unchanged

bool SBIX_PPEM_EXISTS(uint16_t ppem);

class Tform_ppem : public QDialog {
 public:
  explicit Tform_ppem(QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* dc_ppem;
  QPushButton* IDCANCEL;
  QPushButton* IDOK;

  void Create();
  void IDOKClick();
  void IDCANCELClick();
  void reject() override;

 private:
  int32_t shown_ = 0;  // the value shown on opening
};

}  // namespace DLG_PPEM
