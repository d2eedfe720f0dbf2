// The stem dialog: dominant stem widths and stem snap widths of both directions and the
// ForceBold flag, read from and written to ZELK3H.CCDSTORE.
#pragma once

#include <QDialog>
#include <string>

#include "model/zelk3h_records.h"

class QLineEdit;
class QCheckBox;
class QLabel;
class QPushButton;

namespace DLG_STEM {

using TDELTASTORE = ZELK3H::TDELTA;

constexpr int32_t MAXSTEMS = 12;      // numbers in one field
constexpr int32_t MAXSTEMWIDTH = 2023;

// The field text of a width and its list: the width, then every list value that differs from it,
// separated by single spaces.
std::string STEMSTEXT(int32_t std, const TDELTASTORE& list);
// Parses a field; on success stores the width and the list and returns true. The list is the
// numbers after the first, with the width inserted before the first larger one (or appended).
bool PARSESTEMS(const std::string& text, int32_t& std, TDELTASTORE& list);

class TForm_stem : public QDialog {
 public:
  explicit TForm_stem(QWidget* parent = nullptr);

  QLabel* Label3;
  QLineEdit* d_hstem;
  QLineEdit* d_vstem;
  QCheckBox* d_forcebold;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void Create();
  void IDOkClick();
  void IDCancelClick();
  int32_t PUTSTEMS(QLineEdit* edit, int32_t std, const TDELTASTORE& list);
  // 1 when the field was valid (width and list stored), else 0.
  int32_t GETSTEMS(QLineEdit* edit, int32_t& std, TDELTASTORE& list);
};

}  // namespace DLG_STEM
