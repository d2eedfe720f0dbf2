// The kerning dialogs: the pair dialog (the left and right glyph of a new pair, typed as a glyph
// name, a character, a code point or "glyph" + number) and the standard-pairs dialog. Values
// travel in DIABASE.KLEFT, DIABASE.KRIGHT and DIABASE.KRESULT.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace DLG_KERN {

// A glyph reference: a code point, or 0xFF0000 + glyph index for a glyph named directly.
constexpr uint32_t GLYPHREF = 0xFF0000;
inline bool ISGLYPHREF(uint32_t r) { return (r >> 16) == 255; }
// The reference typed in a field (blanks around it ignored); 0 when it names nothing.
uint32_t GETKERN(const std::string& text);
// What a field shows for a proposed reference.
std::string KERNTEXT(uint32_t reference);

class TForm_kern : public QDialog {
 public:
  explicit TForm_kern(QWidget* parent = nullptr);

  QLineEdit* d_left;
  QLineEdit* d_right;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void Create();
  void IDOkClick();
  void IDCancelClick();

 protected:
  void reject() override;
};

}  // namespace DLG_KERN

namespace DLG_KERN_STD {

class TForm_kern_std : public QDialog {
 public:
  explicit TForm_kern_std(QWidget* parent = nullptr);

  QRadioButton* D_all;
  QRadioButton* D_current;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void Create();
  void IDOkClick();
  void IDCancelClick();

 protected:
  void reject() override;
};

}  // namespace DLG_KERN_STD
