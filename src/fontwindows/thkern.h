// The kerning window: the floating tool window of kerning mode. It lists the font's pairs (all, or
// those whose left glyph is being edited) with a picture of the two glyphs, their indexes, names
// and value; a click makes the pair's glyphs the edited glyph and its partner; the value field,
// "-" and "+" and the edit panel's partner drag change the selected pair at once.
#pragma once

#include <QWidget>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace KERNWINDOW {

class Thkern;

// The pair list: paints the rows and takes the clicks.
class TKernList : public QWidget {
 public:
  explicit TKernList(Thkern* owner);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  Thkern* owner_;
};

class Thkern : public QWidget {
 public:
  explicit Thkern(QWidget* owner);
  ~Thkern() override;

  QToolButton* kmenu;
  QPushButton* d_neg;
  QLineEdit* heditk;
  QPushButton* d_plus;
  QCheckBox* hcheckK;
  QPushButton* hb2K;
  QPushButton* hb1K;
  TKernList* hclistK;
  QScrollBar* hcScrollBar;
  // Below the list: shown for a font whose own GPOS kerning overrides the pairs listed here.
  QLabel* hgposnote;
  QMenu* kernmenu;

  // Refills the list: the listed range, the scroll range, the value field.
  void INITKERN();
  // Leaves kerning mode.
  void CLOSEKERN();
  void Paint(QPainter& painter);
  void ListMouseDown(int32_t y);
  void ListWheel(int32_t steps);
  void Change();
  void d_negClick();
  void d_plusClick();
  void hcheckKChange();
  void hb1KClick();
  void hb2KClick();
  void AddStandardPairs();
  void AddPairsFromFile();
  void SavePairsToFile();
  void DeleteAll();
  // Makes the canvas's partner glyph, the value box and the list's highlight show the same pair:
  // the highlighted row's pair when it is a pair of the edited glyph, otherwise none at all.
  void SYNCSELECTION();
  // Kerning mode starts: the edited glyph's first pair is selected (none when it has no pairs).
  void STARTSELECTION();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void valueChanged();
  void selectPair(uint16_t pair);
  // The value field shows v, or the selected pair's value as the font holds it (empty without a
  // selected row); the value handler does not follow these.
  void showValue(int32_t v);
  void showSelectedValue();
  bool filling_ = false;
};

inline Thkern* HKERN = nullptr;

// Stores the live value into the selected pair when it is the edited glyph's pair with the partner.
void SAVEKERN();
// Scrolls the selected row to the second visible place.
void DISPLAYKERN(int32_t row);
// After standard pairs were loaded: 1 cannot open, 2 a malformed line.
void KERNDONE(int32_t status);
// The pair files: 0 done, 1 cancelled.
int32_t KERNSAVEPAIRS();
int32_t KERNLOADPAIRS();

}  // namespace KERNWINDOW
