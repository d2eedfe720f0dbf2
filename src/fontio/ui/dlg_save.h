// The save dialog of glyph data files: what goes into the ".gfs" file (a working copy of the
// whole font, a range of glyphs, one glyph group or one named instance of a variable font) and
// whether colour images are recompiled. The choice comes back in DIABASE.GFIRST, GLAST, GFLAG,
// GSAVEOK and GFSFULL and in the colour flags of ZELK3H.METRICS.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace DLG_SAVE {

// The named instances of the variable font (count, and the name of instance k, 1-based); the
// variation subsystem installs them at start-up (until then the font has none).
extern std::function<int32_t()> INSTANCECOUNT;
extern std::function<std::string(int32_t k)> INSTANCENAME;

// Colour flags of ZELK3H.METRICS the dialog reads and writes.
enum : uint8_t { CF_SBIXMOVED = 0x20, CF_FONT = 0x40, CF_RECOMPILE = 0x80 };

class TForm_Save : public QDialog {
 public:
  explicit TForm_Save(QWidget* parent = nullptr);
  ~TForm_Save() override;

  QRadioButton* d_all;
  QCheckBox* d_recompile;
  QRadioButton* d_range;
  QLineEdit* D_from;
  QLineEdit* D_to;
  QRadioButton* d_group;
  QComboBox* d_selgroup;
  QRadioButton* d_rangeinstance;
  QLabel* InstanceLabel;
  QComboBox* d_selinstance;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void Create();
  void IDOkClick();
  void IDCancelClick();
  void d_allChange();
  void PartChange();
  void GroupChange();
  void InstanceChange();
  // Sets up the recompile box: enabled for an sbix or SVG font when enable is true.
  void DOCOLOURCHECK(bool enable);
  // The close box counts as Cancel.
  void reject() override;

 private:
  int32_t firstGlyph_ = 0;  // the first glyph the dialog was given
  bool busy_ = false;       // set while DOCOLOURCHECK changes the box
};

// The form while it is showing (null otherwise).
extern TForm_Save* FORM_SAVE;

}  // namespace DLG_SAVE
