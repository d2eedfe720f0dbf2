// The validation window: a floating tool window that validates the glyph in the editor, lists the
// findings, shows the selected one on the canvas and repairs it; the options dialog; the canvas
// marker of point findings.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "draw/qzdraw.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;
class QToolButton;

namespace VALIDATE {
struct TGlyphErrorRecord;
}

namespace VALIDATEGUI {

class Thvalidate : public QWidget {
 public:
  explicit Thvalidate(QWidget* owner);

  QToolButton* hvoptions;
  QWidget* hvstatus;
  QPushButton* hv1;
  QPushButton* hv3;
  QWidget* herrorlist;
  QScrollBar* hcScrollBar;
  QTimer* Timer1;

  void hv1Click();
  void hv3Click();
  void hvoptionsClick();
  void hvstatusPaint(QPainter& p);
  void ErrorPaint(QPainter& p);
  void mousedown(int32_t y);
  void DoubleClick();
  void WheelUp();
  void WheelDown();
  void Scroll();
  void FormResize();
  void Timer();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
};

inline Thvalidate* HVALIDATE = nullptr;
inline bool ERRORHIGHLIGHT = false;  // 1: the canvas marks every entry; 0: only the selected one
inline uint16_t ERRORSELECT = 0;     // selected row = entry of VALIDATE::THISERROR, 0 none

// Validates the glyph in the editor and shows the result (nothing without an open font).
void DOVALIDATION();
// Repairs the selected entry.
void DOREPAIR();
// The outline in hand is not the one its record was made from: when the window validated or
// repaired it since it was opened, by that outline; otherwise by the glyph's changed mark.
bool EDITEDSINCEVALIDATION();
void UPDATEERRORLIST();
void ADJUSTSCROLL();
void SELECTERRORPOINTS(int32_t row);
void SETREPAIR();
// The rows under the findings that say which checks ran, when the options left some out: how many
// ran, then the ones that ran or, when fewer were left out, the ones that did not, and last each
// check that was on but could not run, followed by the unticked checks it needs, a row each. None
// when all ran.
QStringList CHECKROWS(const VALIDATE::TGlyphErrorRecord& r);
// The unticked checks that the check of `kind` needs, by name, that kept it from running.
QStringList NEEDEDCHECKS(const VALIDATE::TGlyphErrorRecord& r, int kind);
// Switches off the checks a variable font does not take.
void UPDATEVARVALIDATE();
// A round marker for a one-point finding.
void MARK_POINT(QZDRAW::HDC dc, int16_t x, int16_t y, bool isError, bool selected);

// Links the validator to the edit panel, the map window, the glyph changes and the font commands.
void INSTALLVALIDATION();
// The main window's validation command (View > Glyph validation).
void hmValidate_1522Click();
void REGISTERVALIDATECOMMANDS(std::map<std::string, std::function<void()>>& handlers);

}  // namespace VALIDATEGUI

namespace DLG_VALIDATE {

class TForm_validate : public QDialog {
 public:
  explicit TForm_validate(QWidget* owner);

  QCheckBox* d_ve[12];  // d_ve_1..d_ve_11 (slot 0 unused)
  QCheckBox* d_vw[10];  // d_vw_1..d_vw_9
  QRadioButton* d_vd_CW;
  QRadioButton* d_vd_CCW;
  QRadioButton* d_vd_Auto;
  QPushButton* d_error_all;
  QPushButton* d_warn_all;
  QPushButton* IDOk;

  void Create();
  void directionClick();
  void d_error_all_Click();
  void d_warn_all_Click();
  void IDOkClick();
  void CloseDialog();

 protected:
  void done(int r) override;
};

// The option byte each box edits.
inline constexpr int ERRORKINDS[12] = {0, 1, 2, 3, 4, 5, 7, 9, 12, 13, 14, 15};
inline constexpr int WARNKINDS[10] = {0, 101, 103, 104, 105, 106, 108, 109, 110, 111};

int32_t VALIDATE_DLG(QWidget* owner, int32_t left, int32_t top);
// The name of the check of option byte kind, as its box shows it.
QString CHECKNAME(int kind);

}  // namespace DLG_VALIDATE
