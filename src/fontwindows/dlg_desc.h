// The Font description dialog (version, weight, width, bold and italic, fixed pitch) and its
// advanced dialog (Panose, embedding, vendor, IBM family class, further style bits). Both edit a
// copy of ZELK3H.METRICS and write it back only when every number reads in its range.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace DLG_DESC {

class Tform_desc : public QDialog {
 public:
  explicit Tform_desc(QWidget* parent = nullptr);

  QLineEdit* d_version;
  QLineEdit* d_weight;
  QComboBox* d_lweight;
  QComboBox* d_lwidth;
  QCheckBox* d_bold;
  QCheckBox* d_italic;
  QCheckBox* d_mono;
  QCheckBox* d_vername;
  QPushButton* IDOk;
  QPushButton* IDCancel;
  QPushButton* d_advanced;

  void Create();
  void WeightChange();
  void OKClick();
  void CancelClick();
  void AdvancedClick();

 private:
  bool creating_ = false;
  // the controls as Create filled them: a value the user left alone is kept as the font has it,
  // even where the control cannot show it exactly (a width class out of range, a revision with
  // more digits than the field shows, a fixed-pitch value other than -1)
  struct TSHOWN {
    QString version, weight;
    int width = -1;
    bool bold = false, italic = false, mono = false, vername = false;
  } shown_;
};

}  // namespace DLG_DESC

namespace DLG_DADVANCE {

// Panose digit k (1..10) accepts 0..PANOSEMAX[k].
extern const std::array<uint16_t, 11> PANOSEMAX;
// One entry of the class or subclass list: its value and text.
struct TCLASSITEM {
  uint8_t value;
  const char* text;
};
// The IBM class list, and the subclass list of a class (a class above 12 counts as 0; classes
// 6 and 11 have none).
const std::vector<TCLASSITEM>& CLASSLIST();
std::vector<TCLASSITEM> SUBCLASSLIST(uint16_t cls);
// Embedding list item shown for an fsType, and the fsType written for an item and the two boxes.
int EMBEDITEM(uint16_t fsType);
uint16_t EMBEDVALUE(int item, bool noSubsetting, bool bitmapOnly);
// Vendor ID: the first four characters of the text, padded with blanks.
std::array<char, 4> VENDORID(const std::string& text);

// The list tables: list position -> value, 16 entries.
extern std::array<uint8_t, 16> CLASSVALUES, SUBCLASSVALUES;
void CLEARCLASS();
void ADDDROPC(QComboBox* list, uint8_t cls, const char* text, int position);
void ADDDROPS(QComboBox* list, uint8_t subclass, const char* text, int position);
void CLASSSELECT(QComboBox* list, uint16_t cls);
void CREATESUB(QComboBox* list, uint16_t cls, uint16_t subclass);

class Tform_dadvance : public QDialog {
 public:
  explicit Tform_dadvance(QWidget* parent = nullptr);

  std::array<QLineEdit*, 11> D_pan{};  // 1..10
  QCheckBox* d_auto;
  QComboBox* d_nembed;
  QCheckBox* d_nembedns;
  QCheckBox* d_nembedbo;
  QLineEdit* d_nvendor;
  QComboBox* d_nibmclass;
  QComboBox* d_nibmsub;
  QCheckBox* d_nunder;
  QCheckBox* d_nneg;
  QCheckBox* d_nout;
  QCheckBox* d_nstrike;
  QCheckBox* d_nshadow;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void Create();
  void DADGREY();
  void d_autoChange();
  void ClassChange();
  void IDOkClick();
  void IDCancelClick();
  void FormPaint();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool creating_ = false;
  uint16_t class_ = 0;
  // the controls as Create filled them: a group of values the user left alone is kept as the
  // font has it (embedding bits, style bits and family classes the lists cannot show)
  struct TSHOWN {
    std::array<QString, 11> panose;
    QString vendor;
    int embed = -1, cls = -1, sub = -1;
    bool noSubsetting = false, bitmapOnly = false, under = false, neg = false, out = false, strike = false,
         shadow = false;
  } shown_;
};

}  // namespace DLG_DADVANCE
