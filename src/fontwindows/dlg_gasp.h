// The Gasp hinting dialog: the font's gasp ranges (largest size of each range and its rasterising
// behaviour), edited on a copy of ZELK3H.GASP and written back on OK.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "model/zelk3h_records.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace DLG_GASP {

uint16_t SWAPWORD(uint16_t w);

// Sorts the ranges by size: an earlier range of the last range's size takes its behaviour, ranges
// of equal size are merged (behaviours or-ed) and a size of 0 goes to the end.
void GASPSORT(ZELK3H::TGASP& table);
// Appends a range and sorts; false when 254 ranges are there already.
bool ADDRANGE(ZELK3H::TGASP& table, uint16_t size, uint16_t behaviour);
// Removes range k (1-based) and sorts; false when there is no such range.
bool DELETERANGE(ZELK3H::TGASP& table, int k);
// What OK stores: version 0, the terminating 0xFFFF range, NUMRANGES and the gasp include byte;
// a longer table kept as the font has it (TGASP::asRead) is dropped.
void STORE(const ZELK3H::TGASP& table);
// The note under the list when the font's table has more ranges than the `listed` ones shown;
// empty otherwise.
std::string LONGTABLENOTE(const ZELK3H::TGASP& table, int listed);
// Texts of the list's three columns for range k.
struct TROW {
  std::string range, smoothing, cleartype;
};
TROW ROWTEXT(const ZELK3H::TGASP& table, int k);

class Tform_gasp : public QDialog {
 public:
  explicit Tform_gasp(QWidget* parent = nullptr);

  QTreeWidget* d_gasp2;
  QLabel* d_gsnote;  // what happens to the ranges of a font's table the list cannot hold
  QLineEdit* d_gsppem;
  QComboBox* d_gsentry;
  QComboBox* d_gsrange;
  QPushButton* d_gsadd;
  QPushButton* d_gsdelete;
  QPushButton* IDOk;
  QPushButton* IDCancel;
  ZELK3H::TGASP TABLE;   // the copy being edited
  ZELK3H::TGASP OPENED;  // the copy as the dialog opened

  void Create();
  void GASPCREATEENTRIES();
  void GASPRESET();
  void d_gsaddClick();
  void d_gsdeleteClick();
  void IDOkClick();
  void IDCancelClick();
};

}  // namespace DLG_GASP
