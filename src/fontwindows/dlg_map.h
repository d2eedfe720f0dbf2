// The Map glyph dialog: asks for the code point, in hexadecimal, that the first selected glyph is
// mapped to. DIABASE.UCHARMAP carries the glyph range in (low word first glyph, high word last)
// and the code point out (0 = cancelled).
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace DLG_MAP {

constexpr uint32_t LASTCODEPOINT = 0x10FFFF;

// Hexadecimal digits only (no prefix, sign or blank) of a value up to U+10FFFF.
bool READHEX(const std::string& text, uint32_t& v);

class Tform_map : public QDialog {
 public:
  explicit Tform_map(QWidget* parent = nullptr);

  QLabel* maptext;
  QLabel* maptext1;
  QLineEdit* D_mapping;
  QPushButton* IDCancel;
  QPushButton* IDOk;

  void Create();
  void OKClick();
  void CancelClick();
  // The close box counts as Cancel.
  void reject() override;
};

}  // namespace DLG_MAP
