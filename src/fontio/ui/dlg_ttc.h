// The face chooser: lists the faces of a font collection and lets the user pick the one to open.
// The list and the chosen face live in ZELK3H.TTCDATA (the logic is in fontio/tthmod_loadfont.h).
#pragma once

#include <QDialog>

#include <cstdint>

class QListWidget;
class QPushButton;

namespace DLG_TTC {

class TForm_ttc : public QDialog {
 public:
  explicit TForm_ttc(QWidget* parent = nullptr);
  ~TForm_ttc() override;

  QListWidget* d_ttclist;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  // Fills the list with the face names; the first face is selected.
  void Create();
  // The chosen face := the selected row + 1 (0 with nothing selected); closes.
  void IDOkClick();
  // The chosen face := 0; closes.
  void IDCancelClick();
  // The close box and Escape count as Cancel.
  void reject() override;
};

// The form while it is showing (null otherwise).
extern TForm_ttc* FORM_TTC;

// Shows the chooser modally; returns the chosen face (1-based), 0 when cancelled.
int32_t RUNTTC(QWidget* owner = nullptr);

}  // namespace DLG_TTC
