// The Font names dialogs: "Font names" (family, subfamily, full name and copyright of any of the
// 135 languages, and which languages are in use), "Font names - advanced" (the other name IDs of
// one language) and "Rename font" (the new names the rename command applies). The names dialogs
// change ZELK3H.NTABLE as the user works; every way of closing them keeps what was typed.
#pragma once

#include <QDialog>
#include <array>
#include <optional>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace DLG_NAMES {

// The name IDs of the four rows of the names dialog.
constexpr std::array<int, 4> ROWIDS = {1, 2, 4, 0};
// True while the names, as they stand, fit the name table; otherwise says so (caption "Error").
bool NAMESFIT();

class Tform_names : public QDialog {
 public:
  explicit Tform_names(QWidget* parent = nullptr);

  QLineEdit* D_name1;
  QLineEdit* D_name2;
  QLineEdit* D_name3;
  QPlainTextEdit* d_namecr;
  std::array<QCheckBox*, 5> d_n{};  // d_n1 .. d_n4
  QComboBox* d_namelist;
  QCheckBox* d_len;
  QPushButton* n_adv;
  QPushButton* IDOk;

  void Create();
  void SHOWLAN();
  // Stores the rows into the shown language; false (nothing stored) when the result would not fit
  // the name table.
  bool SAVELAN();
  void Change(int item);
  void d_lenChange();
  void d_nChange(int row);
  void n_advClick();
  void IDOkClick();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;  // Escape keeps what was typed, as every close does

 private:
  QWidget* row(int k) const;
  QString rowText(int k) const;
  bool showing_ = false;
  int shown_ = 1;  // language whose texts the rows hold
  // Row k's text as shown when it showed the language's own string (1..4; empty otherwise): a row
  // left as shown keeps that string exactly, line breaks included.
  std::array<std::optional<QString>, 5> ownText_;
};

}  // namespace DLG_NAMES

namespace DLG_ADVNAME {

// The eighteen rows: name IDs and labels.
struct TROW {
  int id;
  const char* label;
};
extern const std::array<TROW, 18> ROWS;

class Tform_advname : public QDialog {
 public:
  explicit Tform_advname(QWidget* parent = nullptr);

  QLineEdit* d_anlan;
  QCheckBox* d_na;
  std::array<QLineEdit*, 19> D_aname{};  // 1..18
  QPushButton* IDOk;
  bool COPYSTATE = false;

  void Create();
  void SHOWNADV();
  bool SAVENADV();
  void d_naChange();
  void IDOkClick();
  void FormPaint();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool showing_ = false;
};

}  // namespace DLG_ADVNAME

namespace DLG_RENAME {

class Tform_rename : public QDialog {
 public:
  explicit Tform_rename(QWidget* parent = nullptr);

  QLineEdit* D_name1;
  QLineEdit* D_name2;
  QLineEdit* D_name3;
  QRadioButton* dt_neremove;
  QRadioButton* dt_nerename;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void Create();
  void IDOkClick();
  void IDCancelClick();

 protected:
  void reject() override;
};

}  // namespace DLG_RENAME
