// The Grid dialog (the grid spacing in font units, through DIABASE::GRIDTRANS) and the
// Guidelines dialog (the font's two guide lists as text, and whether baseline, x height and caps
// height count as guides). The edit panel draws both and the snapping routines read them.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

#include "model/zelk3h_records.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace DLG_GRID {

class Tform_grid : public QDialog {
 public:
  explicit Tform_grid(QWidget* parent = nullptr);

  QLineEdit* D_grid;
  QPushButton* IDCancel;
  QPushButton* IDOk;

  void Create();
  // Accepts 1..units per em into DIABASE::GRIDTRANS; otherwise "Number out of range" and the
  // dialog stays open with GRIDTRANS 0.
  void IDOkClick();
  void CancelClick();
};

}  // namespace DLG_GRID

namespace DLG_GUIDES {

// The text of a guide list: its first count entries, separated by one space.
std::string GUIDESTEXT(uint16_t count, const ZELK3H::TGUIDELIST& list);
// Reads a guide list typed as text: whole numbers in -32767..32766 separated by spaces, at most
// 100. Returns 1 when the text is valid (an empty text is), 0 when not; count and list are
// written as it goes (after a 0 they hold a partial result).
int32_t GUIDESFROMTEXT(const std::string& text, uint16_t& count, ZELK3H::TGUIDELIST& list);

void PUTGUIDES(QLineEdit* edit, uint16_t count, const ZELK3H::TGUIDELIST& list);
int32_t GETGUIDES(QLineEdit* edit, uint16_t& count, ZELK3H::TGUIDELIST& list);

class TForm_guides : public QDialog {
 public:
  explicit TForm_guides(QWidget* parent = nullptr);

  QLineEdit* d_hguides;  // horizontal guides (y positions)
  QLineEdit* d_vguides;  // vertical guides (x positions)
  QCheckBox* d_includeguides;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void FormCreate();
  // Both lists valid: they and the include flag are stored and the dialog closes; otherwise
  // "Invalid entry." and the guides stay exactly as they were.
  void IDOkClick();
  void IDCancelClick();
};

}  // namespace DLG_GUIDES
