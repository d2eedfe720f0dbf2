// DLG_OPENTYPE: the OpenType features dialog. Chooses the feature files of the data folder's
// "opentype" folder that a save compiles into the font, and whether the font keeps the layout
// tables it came with; and the Font menu command that opens it.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <string>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;

namespace DLG_OPENTYPE {

class TForm_opentype : public QDialog {
 public:
  explicit TForm_opentype(QWidget* parent = nullptr);

  QGroupBox* GroupBox1;
  QRadioButton* D_otretain;
  QRadioButton* D_otselected;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QTreeWidget* D_features;
  QPushButton* D_snone;
  QPushButton* D_sfiles;
  QPushButton* D_sdetails;
  QPushButton* IDOk;
  QTimer* Timer1;

  void Create();
  void IDOkClick();
  void D_snoneClick();
  void D_sfilesClick();
  void D_sdetailsClick();
  void Timer1Timer();

  // Row (0-based) checked.
  bool LISTGETCHECKED(int32_t row) const;
  void LISTSETCHECKED(int32_t row, bool checked);
};

// What OK says when files are checked for insertion while OpenType is off in Font options.
inline constexpr const char* OPENTYPEOFFMESSAGE =
    "OpenType layout is switched off in 'Font options', so the selected feature files are not "
    "compiled when the font is saved.\r\nSwitch on 'OpenType' in 'Font options' to compile them.";

// The text of folder/opentype/name.feax, each line ended by CR LF; false when it cannot be read.
bool READDETAILS(const std::string& name, std::string& details);

// The Font menu command "OpenType features…" and the feature-file reader of the dialog's list.
void REGISTEROPENTYPECOMMANDS(std::map<std::string, std::function<void()>>& handlers);

}  // namespace DLG_OPENTYPE
