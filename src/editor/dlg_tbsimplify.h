// The curve simplification dialog: the maximum error and the limit multiplier of the
// simplification, with a live preview on the glyph. Cancel puts the outline back as it was when
// the dialog opened; OK keeps the last preview.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace DLG_TBSIMPLIFY {

class TForm_tbsimplify : public QDialog {
 public:
  explicit TForm_tbsimplify(QWidget* parent = nullptr);
  ~TForm_tbsimplify() override;

  QLabel* dtb_sidespoints;
  QSlider* dtb_limitslider;
  QLineEdit* dtb_limit;
  QLabel* dtb_innerradius;
  QSlider* dtb_maxslider;
  QLineEdit* dtb_max;
  QCheckBox* dtb_auto;
  QPushButton* dtb_preview;
  QPushButton* IDCANCEL;
  QPushButton* IDOK;

  void FormCreate();
  void LimitChanged();
  void MaxChanged();
  void dtb_autoChange();
  void dtb_previewClick();
  void IDOKClick();
  void IDCANCELClick();
  // Escape and the close box count as Cancel.
  void reject() override;
};

// Takes the two slider values into the tool options and shows them.
void SHOWSIMPLIFY();
// Simplifies every listed run again, starting from the outline as the dialog found it.
void SIMPLIFYNODES();

}  // namespace DLG_TBSIMPLIFY
