/*
 * Runs a tool window that lists kerning pairs as small glyph pictures and lets the user pick, add,
 * delete, load, save and change them. Its state lies in globals shared with the editor: KERNFIRST
 * and KERNLAST bound the listed pairs, KERNSELECT is the 1-based row within them, and KERND,
 * GGKERN and KERNPOS hold the pair being worked on. INITKERN rebuilds the bounds, then selectPair
 * or SYNCSELECTION fills the working values from the pair table. An edited value goes into KERNPOS
 * and reaches the table through SAVEKERN, which has to run while selection and bounds still belong
 * to that pair.
 */
#include "fontwindows/thkern.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/diabase.h"
#include "app/tthdia.h"
#include "app/zelk3_command.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "draw/qzdraw.h"
#include "editor/thtoolbox.h"
#include "fontwindows/dlg_kern.h"
#include "fontwindows/thcmapwnd.h"
#include "fontio/tthmod_gposkern.h"
#include "model/cmapex.h"
#include "model/kernst.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_psnames.h"
#include "model/windows2.h"
#include "model/nodesunit_core.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace KERNWINDOW {

using namespace QZDRAW;
namespace S = ZELK3SEAMS;

namespace {

// Height of one row: CMYADJ + 50 pixels of picture plus one for the line under it. Painting, hit
// testing and the scroll range all divide or multiply by it.
int32_t pitch() { return ZELK3::CMYADJ + 51; }
// KERNFIRST 0 marks an empty list. Otherwise both ends count, so pairs 12 to 15 give 4 rows.
int32_t listCount() { return ZELK3::KERNFIRST == 0 ? 0 : ZELK3::KERNLAST - ZELK3::KERNFIRST + 1; }
// Turns the selected row into a 1-based pair number: with KERNFIRST 12, row 3 is pair 14. It means
// something only while a row is selected in a list that is not empty, so callers check that first.
uint16_t selectedPair() { return uint16_t(ZELK3::KERNFIRST + ZELK3::KERNSELECT - 1); }
// Pads to four digits but cuts nothing off: 0x41 gives 0041 and 0x1F600 gives 1F600.
std::string hex4(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}
// The trailing slash matters: KERNLOADPAIRS appends a file name directly.
std::string kernFolder() { return ZELK3H::TRANSPATH + "/" + "opentype" + "/" + "kerning" + "/"; }

void focusMain() {
  if (QWidget* w = ZELK3::GLOBAL_HWINDOW) w->activateWindow();
}

// The partner's outline for the edit panel, composed when it is a composite.
void loadPartner() {
  // GGKERN 0, which is what clearing the selection leaves, loads glyph 0.
  TTHMOD::OPENGLYPH(ZELK3::KERNNODES, ZELK3::KERNTHISGLYPH, ZELK3::GGKERN, false);
  if (ZELK3::KERNTHISGLYPH.NUMCOMPONENTS > 0)
    TTHMOD::COMPOSE(ZELK3::KERNTHISGLYPH, ZELK3::KERNNODES, ZELK3::GGKERN + 1, 0, 9999);
}

// Expects the new value in KERNPOS. With the preview shown, the value is stored before the preview
// is refreshed, so that the refresh finds it in the pair table.
void refreshAfterValue() {
  ZELK3::DISPLAY_POINT(0, 0, false);
  if (ZELK3::PREVIEWSHOWN()) {
    SAVEKERN();
    ZELK3::PV_REFRESH(true);
  }
  S::REPAINTPANEL();
}

// One glyph of a pair image: decoded, composed, drawn into the grey buffer and multiplied onto the row.
int16_t drawPairGlyph(HDC dc, uint16_t g, int32_t x, int32_t top) {
  // T1NODES is shared scratch space: whatever outline it held before this call is gone afterwards.
  NODESUNIT::TNODES& n = ZELK3::T1NODES;
  TTHMOD::TEMPGLYPH temp;
  n.IsCubic = NODESUNIT::NODES.IsCubic;
  TTHMOD::OPENGLYPH(n, temp, g, false);
  if (temp.NUMCOMPONENTS > 0) TTHMOD::COMPOSE(temp, n, g + 1, 0, 9999);
  // A font without a units-per-em value is treated as 1000, which also keeps the division below
  // away from zero. At 1000 units the scale is 0.05 pixel per unit, so an em is 50 pixels.
  const uint16_t upem = ZELK3H::METRICS.unitsPerEm ? ZELK3H::METRICS.unitsPerEm : 1000;
  const double mags = 50.0 / upem;
  // The buffer is as wide as the whole pair image and is placed at x 0 of the row. The glyph's own
  // position is given by x inside the buffer, so the left and right pictures lie over each other
  // in register.
  QT_CREATEBUFFER(uint16_t(2 * (ZELK3::CMXADJ + 50)), uint16_t(ZELK3::CMYADJ + 50), QT_PIXELRATIO(dc));
  QT_SETFILL(nullptr, QTBLACK);
  QT_DRAWGLYPH(nullptr, n, int16_t(x), int16_t((ZELK3::CMYADJ + 93) / 2), mags, true, false, true);
  QT_DRAWBUFFER(dc, 0, int16_t(top));
  return int16_t(n.AdvanceX - n.OriginX);
}

}  // namespace

// ---- the list --------------------------------------------------------------------------------------

TKernList::TKernList(Thkern* owner) : QWidget(owner), owner_(owner) {
  setObjectName(QStringLiteral("hclistK"));
  setAutoFillBackground(false);
}

void TKernList::paintEvent(QPaintEvent*) {
  QPainter p(this);
  owner_->Paint(p);
}

// Only y is passed on, since a row spans the full width of the list.
void TKernList::mousePressEvent(QMouseEvent* e) { owner_->ListMouseDown(int32_t(e->position().y())); }

// A negative wheel delta means scrolling down, which ListWheel takes as +1.
void TKernList::wheelEvent(QWheelEvent* e) { owner_->ListWheel(e->angleDelta().y() < 0 ? 1 : -1); }

// ---- the window ------------------------------------------------------------------------------------

Thkern::Thkern(QWidget* owner) : QWidget(owner, Qt::Tool) {
  setObjectName(QStringLiteral("hkern"));
  setWindowTitle(QStringLiteral("Kerning"));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(220, 220, 220));
  setPalette(pal);
  setAutoFillBackground(true);
  setMinimumSize(230, 230);
  setMaximumWidth(400);
  kmenu = new QToolButton(this);
  kmenu->setObjectName(QStringLiteral("kmenu"));
  kmenu->setText(QString::fromUtf8("\xE2\x98\xB0"));
  kmenu->setGeometry(0, 0, 18, 21);
  d_neg = new QPushButton(QStringLiteral("-"), this);
  d_neg->setObjectName(QStringLiteral("d_neg"));
  d_neg->setGeometry(24, 16, 19, 22);
  heditk = new QLineEdit(this);
  heditk->setObjectName(QStringLiteral("heditk"));
  heditk->setGeometry(43, 16, 56, 22);
  d_plus = new QPushButton(QStringLiteral("+"), this);
  d_plus->setObjectName(QStringLiteral("d_plus"));
  d_plus->setGeometry(100, 16, 19, 22);
  QFont bold = d_neg->font();
  bold.setBold(true);
  d_neg->setFont(bold);
  d_plus->setFont(bold);
  hcheckK = new QCheckBox(QStringLiteral("Current glyph"), this);
  hcheckK->setObjectName(QStringLiteral("hcheckK"));
  hcheckK->setGeometry(128, 20, 110, 18);
  hb2K = new QPushButton(QStringLiteral("Delete"), this);
  hb2K->setObjectName(QStringLiteral("hb2K"));
  hb2K->setGeometry(20, 56, 56, 26);
  hb1K = new QPushButton(QStringLiteral("Add"), this);
  hb1K->setObjectName(QStringLiteral("hb1K"));
  hb1K->setGeometry(78, 56, 56, 26);
  hclistK = new TKernList(this);
  hcScrollBar = new QScrollBar(Qt::Vertical, this);
  hcScrollBar->setObjectName(QStringLiteral("hcScrollBar"));
  hgposnote = new QLabel(QString::fromUtf8(TTHMOD::GPOSKERNWINDOWNOTE), this);
  hgposnote->setObjectName(QStringLiteral("hgposnote"));
  hgposnote->setWordWrap(true);
  {
    QFont small = hgposnote->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    hgposnote->setFont(small);
  }
  hgposnote->hide();
  kernmenu = new QMenu(this);
  kernmenu->addAction(QStringLiteral("Add standard pairs"), this, [this] { AddStandardPairs(); });
  kernmenu->addSeparator();
  kernmenu->addAction(QStringLiteral("Add pairs from file"), this, [this] { AddPairsFromFile(); });
  kernmenu->addAction(QStringLiteral("Save pairs to file"), this, [this] { SavePairsToFile(); });
  kernmenu->addSeparator();
  kernmenu->addAction(QStringLiteral("Delete all"), this, [this] { DeleteAll(); });
  // The menu opens only with a font open, which is the one such check AddStandardPairs and
  // DeleteAll get. exec returns when the menu closes, after any chosen command has run, and then
  // the focus goes back to the main window.
  connect(kmenu, &QToolButton::clicked, this, [this] {
    if (!ZELK3::FOPEN) return;
    kernmenu->exec(kmenu->mapToGlobal(QPoint(0, kmenu->height())));
    focusMain();
  });
  connect(d_neg, &QPushButton::clicked, this, [this] { d_negClick(); });
  connect(d_plus, &QPushButton::clicked, this, [this] { d_plusClick(); });
  // textChanged also fires when code calls setText. The filling_ flag marks those calls, so that
  // showing a value is not taken for an edit and stored again.
  connect(heditk, &QLineEdit::textChanged, this, [this] {
    if (!filling_) Change();
  });
  // a value typed key by key passes through other numbers: the keys in a row are one edit
  connect(heditk, &QLineEdit::textEdited, this, [this] { ZELK3::TYPEDINTO(heditk); });
  connect(hcheckK, &QCheckBox::toggled, this, [this] {
    if (!filling_) hcheckKChange();
  });
  connect(hb1K, &QPushButton::clicked, this, [this] { hb1KClick(); });
  connect(hb2K, &QPushButton::clicked, this, [this] { hb2KClick(); });
  // Runs for scrolling by the user and by code alike, so KSCROLLY stays equal to the bar's value
  // whoever moved it.
  connect(hcScrollBar, &QScrollBar::valueChanged, this, [this](int v) {
    ZELK3::KSCROLLY = v;
    hclistK->update();
  });
  // Lets other units reach these controls without the window object; the destructor takes the
  // pointers back.
  ZELK3::GLOBAL_HKERNEDITK = heditk;
  ZELK3::GLOBAL_HKERNSCROLL = hcScrollBar;
  ZELK3::GLOBAL_HCLISTK = hclistK;
  ZELK3::DOINITKERN = false;
  resize(248, 447);
}

Thkern::~Thkern() {
  // The globals are cleared only if they still point to this window's controls, so destroying an
  // older window does not cut off a newer one.
  if (ZELK3::GLOBAL_HKERNEDITK == heditk) {
    ZELK3::GLOBAL_HKERNEDITK = nullptr;
    ZELK3::GLOBAL_HKERNSCROLL = nullptr;
    ZELK3::GLOBAL_HCLISTK = nullptr;
  }
  if (HKERN == this) HKERN = nullptr;
}

void Thkern::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const int sw = 13;
  // The controls take the top 96 pixels and the note the bottom 30; the list gets what is left,
  // never less than 0.
  hcScrollBar->setGeometry(width() - sw, 96, sw, std::max(0, height() - 30 - 96));
  hclistK->setGeometry(0, 96, width() - sw, std::max(0, height() - 30 - 96));
  hgposnote->setGeometry(4, height() - 30, width() - 8, 30);
  const int keep = hcScrollBar->value();
  // The list has its new height by now, which this maximum depends on. With a pitch of 51, 10 rows
  // in a list 321 high give 510 - 321 = 189. A list that fits gives 0.
  hcScrollBar->setMaximum(std::max(0, listCount() * pitch() - hclistK->height()));
  hcScrollBar->setValue(keep);
}

void Thkern::keyPressEvent(QKeyEvent* e) {
  // Delete removes the selected pair; Escape never does (it would destroy a pair by a key that
  // means "dismiss")
  if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
    // While the value field has the focus these keys edit its text, so the pair is left alone and
    // the event goes on to the base class.
    if (!heditk->hasFocus()) {
      hb2KClick();
      return;
    }
  }
  if (e->key() == Qt::Key_Escape) {
    focusMain();
    return;
  }
  QWidget::keyPressEvent(e);
}

void Thkern::closeEvent(QCloseEvent* e) {
  // The close is refused and the window only hidden, so the object and the global pointers to its
  // controls stay valid.
  e->ignore();
  CLOSEKERN();
}

// Rebuilds the bounds of the list and the scroll range after the pair table, the edited glyph or
// the "Current glyph" choice changed. It leaves KERNSELECT as it was, so a caller whose rows have
// moved has to set that itself.
void Thkern::INITKERN() {
  ZELK3::KERNFIRST = 1;
  ZELK3::KERNLAST = KERNST::NUMKERNS;
  if (!ZELK3::KERNALL) {
    // KERNRANGE narrows the bounds to the pairs that begin with the edited glyph; GGG is one more
    // than the glyph index. Of 40 pairs, a glyph that owns 12 to 15 gets a list of 4 rows. A count
    // of 0 turns KERNFIRST into the empty mark.
    if (TTHMOD::KERNRANGE(uint16_t(ZELK3::GGG - 1), ZELK3::KERNFIRST, ZELK3::KERNLAST) == 0) ZELK3::KERNFIRST = 0;
  }
  if (KERNST::NUMKERNS == 0) ZELK3::KERNFIRST = 0;
  hcScrollBar->setMaximum(std::max(0, listCount() * pitch() - hclistK->height()));
  hcScrollBar->setPageStep(50);
  hcScrollBar->setSingleStep(3);
  // Without the flag, setChecked would call hcheckKChange, which calls this method again, and
  // setText would start an edit.
  filling_ = true;
  hcheckK->setChecked(!ZELK3::KERNALL);
  heditk->setText(QString::number(ZELK3::KERND.value));
  filling_ = false;
  // DOINITKERN is still set when Paint made this call. The list is being drawn then, and asking
  // for another update would only paint it twice.
  if (!ZELK3::DOINITKERN) hclistK->update();
  ZELK3::DOINITKERN = false;
  hgposnote->setVisible(ZELK3::FOPEN && TTHMOD::KEPTGPOSKERNS());
}

void Thkern::CLOSEKERN() {
  // Stores the pending value first, while the selection still says which pair it belongs to.
  SAVEKERN();
  hide();
  if (ZELK3::TOOLSON && TOOLBOX::HTOOLBOX) TOOLBOX::HTOOLBOX->show();
  ZELK3::KERNON = false;
  if (ZELK3::HM1501) ZELK3::HM1501->setChecked(false);
  ZELK3::CMENUGLYPH();
  S::REPAINTPANEL();
}

void Thkern::Paint(QPainter& painter) {
  // Another unit can ask for a rebuild by setting DOINITKERN; it is done here, before the row
  // count is read.
  if (ZELK3::DOINITKERN) INITKERN();
  TQTCONTEXT dc(&painter);
  const int32_t w = hclistK->width(), h = hclistK->height();
  QT_FILLRECT(&dc, 0, 0, w, h, QTWHITE);
  const int32_t a = ZELK3::CMXADJ, b = ZELK3::CMYADJ;
  const int32_t count = listCount();
  if (count > 0 && KERNST::NUMKERNS > 0) {
    int32_t top = -hcScrollBar->value();
    for (int32_t row = 1; row <= count; ++row, top += pitch()) {
      // Rows wholly above the view are skipped and the loop ends at the first one below it, so
      // only visible glyphs are decoded, however long the list is.
      if (top + pitch() < 0) continue;
      if (top > h) break;
      if (row == ZELK3::KERNSELECT) QT_FILLRECT(&dc, 0, top, w, top + b + 50, QTPANELCOLOR);
      KERNST::TKERN pair;
      TTHMOD::KERNGET(uint16_t(ZELK3::KERNFIRST + row - 1), pair);
      const uint16_t upem = ZELK3H::METRICS.unitsPerEm ? ZELK3H::METRICS.unitsPerEm : 1000;
      const double scale = 50.0 / upem;
      // the left glyph centred by its advance, the right one after it by advance plus the value
      TTHMOD::TEMPGLYPH temp;
      TTHMOD::OPENGLYPH(ZELK3::T1NODES, temp, pair.left, false);
      // Taken before the pictures are drawn, because drawPairGlyph overwrites T1NODES.
      const int32_t advance = ZELK3::T1NODES.AdvanceX - ZELK3::T1NODES.OriginX;
      // With CMXADJ 0, 1000 units per em and an advance of 600, the glyph is 30 pixels wide and
      // starts at (50 - 30) / 2 = 10. A kerning value of -40 then puts the right glyph at 10 + 560
      // * 0.05 = 38.
      const int32_t xleft = int32_t(zelk::pround(float(a + 50) - float(advance) * float(scale))) / 2;
      drawPairGlyph(&dc, pair.left, xleft, top);
      drawPairGlyph(&dc, pair.right, xleft + int32_t(zelk::pround((advance + pair.value) * scale)), top);
      QT_SETFONT(&dc, "Arial", 10);
      QT_SETFILL(&dc, QTBLACK);
      const std::string l = TTHMOD::GETPSNAMEEX(pair.left, TTHMOD::GETGUCODEEX(pair.left));
      const std::string r = TTHMOD::GETPSNAMEEX(pair.right, TTHMOD::GETGUCODEEX(pair.right));
      QT_DRAWTEXT(&dc, int16_t(a + 100), int16_t(top + 10),
                  "Glyphs: " + std::to_string(pair.left) + " + " + std::to_string(pair.right));
      QT_DRAWTEXT(&dc, int16_t(a + 100), int16_t(top + 22), "Left: " + l);
      QT_DRAWTEXT(&dc, int16_t(a + 100), int16_t(top + 33), "Right: " + r);
      QT_DRAWTEXT(&dc, int16_t(a + 100), int16_t(top + 46), "Kern: " + std::to_string(pair.value));
      QT_DRAWNALINE(&dc, 0, top + b + 51, w, top + b + 51, QTBLACK);
    }
    // the names came from block tables loaded into the map window's buffers: reload its table
    if (ZELK3H::MAPVIEW == 2) ZELK3H::GETPAGE(DIABASE::RANGESEL, DIABASE::BYTESEL);
    if (ZELK3H::MAPVIEW == 1) ZELK3H::GETSCRIPT(DIABASE::RANGESEL);
  } else {
    QT_SETFONT(&dc, "Arial", 10);
    QT_SETFILL(&dc, QTBLACK);
    QT_DRAWTEXT(&dc, 10, 19, ZELK3::KERNALL ? "No kerning pairs" : "No kerning pairs for this glyph");
  }
  const TQTCOLOR frame = QT_COLOUR(155, 155, 155);
  QT_DRAWNALINE(&dc, 0, 0, w, 0, frame);
  QT_DRAWNALINE(&dc, 0, h - 1, w, h - 1, frame);
  QT_DRAWNALINE(&dc, 0, 0, 0, h - 1, frame);
}

// Makes pair n, a 1-based table number, the one being worked on, switching the edited glyph if the
// pair begins with another. KERNPOS is overwritten, so a pending value must have been stored
// before.
void Thkern::selectPair(uint16_t n) {
  KERNST::TKERN pair;
  TTHMOD::KERNGET(n, pair);
  ZELK3::KERND = pair;
  if (pair.left + 1 != ZELK3::GGG) {
    // another glyph: the session changes glyph and selects this pair with its partner
    ZELK3::ZELK3_GETGLYPH(pair.left, pair.right);
  }
  // Written again because the glyph change above may have touched the working values. The row is
  // likewise computed only now, from KERNFIRST as that change left it.
  ZELK3::KERND = pair;
  ZELK3::GGKERN = pair.right;
  ZELK3::KERNPOS = pair.value;
  ZELK3::KERNSELECT = int32_t(n) - ZELK3::KERNFIRST + 1;
  // the preview strip shows the metrics and the kerning of this pair
  S::SETKERNGLYPH(pair.right);
  loadPartner();
  filling_ = true;
  heditk->setEnabled(true);
  heditk->setText(QString::number(pair.value));
  filling_ = false;
  ZELK3::DISPLAY_POINT(0, 0, false);
  S::REPAINTPANEL();
  hclistK->update();
}

void Thkern::ListMouseDown(int32_t y) {
  const int32_t count = listCount();
  if (count == 0) return;
  focusMain();
  // Has to come before KERNSELECT moves, or the value typed for the old row would be lost.
  SAVEKERN();
  // Adding 0.5 before rounding turns a position into a 1-based row. With a pitch of 51 and no
  // scrolling, y 60 gives 1.18 + 0.5, rounded to row 2. The clamp below sends a click under the
  // last row to the last row.
  const int32_t row = int32_t(zelk::pround(float(hcScrollBar->value() + y) / float(pitch()) + 0.5f));
  ZELK3::KERNSELECT = std::clamp(row, 1, count);
  selectPair(selectedPair());
}

void Thkern::ListWheel(int32_t steps) {
  // One wheel step moves the list by a quarter of its height.
  const int32_t step = hclistK->height() / 4;
  hcScrollBar->setValue(std::clamp(hcScrollBar->value() + steps * step, 0, hcScrollBar->maximum()));
  hclistK->update();
}

// Common end of each change to the value, typed or by button. The value is stored here even when
// no preview is shown, since refreshAfterValue stores it only for the preview.
void Thkern::valueChanged() {
  refreshAfterValue();
  SAVEKERN();
  hclistK->update();
}

void Thkern::showValue(int32_t v) {
  filling_ = true;
  heditk->setText(QString::number(v));
  filling_ = false;
}

// Shows the stored value of the selected row, or an empty field when the row is 0 or outside the
// list. Unlike SYNCSELECTION it changes none of the working values.
void Thkern::showSelectedValue() {
  KERNST::TKERN pair{};
  const bool shown = ZELK3::KERNSELECT >= 1 && ZELK3::KERNSELECT <= listCount();
  if (shown) TTHMOD::KERNGET(selectedPair(), pair);
  filling_ = true;
  heditk->setText(shown ? QString::number(pair.value) : QString());
  filling_ = false;
}

void Thkern::Change() {
  if (ZELK3::KERNSELECT == 0 || DIABASE::NUMBERUNFINISHED(heditk)) return;
  const std::string text = heditk->text().trimmed().toStdString();
  int32_t v = 0;
  if (!DIABASE::TEXTTOINT(text, v)) {
    // digits beyond 32 bits are still a number, only far beyond the limit
    const size_t digits = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (!std::all_of(text.begin() + long(digits), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
    // The sign alone decides: -99999999999 becomes INT32_MIN and is then clamped to -32767.
    v = text[0] == '-' ? INT32_MIN : INT32_MAX;
  }
  // Typing 99999 gives 32767. The field is corrected before the comparison with KERNPOS, so it is
  // put right even when the pair already had the limit value and nothing needs storing.
  const int32_t kept = std::clamp(v, -32767, 32767);
  // the field shows the value the pair keeps, never one beyond the limit
  if (kept != v) showValue(kept);
  if (kept == ZELK3::KERNPOS) return;
  ZELK3::KERNPOS = kept;
  valueChanged();
}

void Thkern::d_negClick() {
  // Stops at the same limit as typing. showValue keeps Change from running, so valueChanged is
  // called here directly and the step is handled once.
  ZELK3::KERNPOS = std::max(ZELK3::KERNPOS - 1, -32767);
  showValue(ZELK3::KERNPOS);
  valueChanged();
}

void Thkern::d_plusClick() {
  ZELK3::KERNPOS = std::min(ZELK3::KERNPOS + 1, 32767);
  showValue(ZELK3::KERNPOS);
  valueChanged();
}

void Thkern::hcheckKChange() {
  // Stores under the old bounds; after INITKERN the same row number may stand for another pair.
  SAVEKERN();
  const bool wasSelected = ZELK3::KERNSELECT > 0;
  ZELK3::KERNALL = !hcheckK->isChecked();
  INITKERN();
  ZELK3::KERNSELECT = 0;
  if (wasSelected) {
    // The pair is found again by its two glyphs, as its row differs between the lists: pair 14 is
    // row 14 among all pairs, but row 3 when the glyph's pairs start at 12. If the new list does
    // not contain it, nothing stays selected.
    const uint16_t n = TTHMOD::GETKERNINDEX(ZELK3::KERND.left, ZELK3::KERND.right);
    if (n != 0 && ZELK3::KERNFIRST != 0 && n >= ZELK3::KERNFIRST && n <= ZELK3::KERNLAST) {
      ZELK3::KERNSELECT = n - ZELK3::KERNFIRST + 1;
      hcScrollBar->setValue(std::max(0, pitch() * ZELK3::KERNSELECT - 100));
    }
  }
  showSelectedValue();
  // the status line follows the selection the new list keeps (or loses)
  ZELK3::DISPLAY_POINT(0, 0, false);
  hclistK->update();
}

void Thkern::hb1KClick() {
  // An insertion can move pair numbers, so the pending value is stored first.
  SAVEKERN();
  using DLG_KERN::GLYPHREF;
  // the right glyph proposed from the map window's selection
  uint32_t right = 0;
  // CMAPSEL is a 1-based row, and what it stands for depends on the map's view: an offset from the
  // block's first character, an entry of the code page buffer, or glyph r - 1. A glyph without a
  // code point is passed as its index marked with GLYPHREF.
  if (ZELK3::CMAPON && ZELK3::CMAPSEL > 0) {
    const int32_t r = ZELK3::CMAPSEL;
    switch (ZELK3H::MAPVIEW) {
      case 1:
        if (DIABASE::RANGESEL >= 1 && DIABASE::RANGESEL <= ZELK3H::MAXSCRIPTS)
          right = ZELK3H::SCRIPTS.SCRIPT[size_t(DIABASE::RANGESEL)].FIRST + uint32_t(r) - 1;
        break;
      case 2:
        if (r <= ZELK3H::MAXPAGEBUFFER) right = ZELK3H::UCODEBUFFER[size_t(r)];
        break;
      default: {
        const uint16_t g = uint16_t(r - 1);
        const uint16_t u = TTHMOD::GETGUCODE(g);
        right = u != 0 ? u : (GLYPHREF | g);
      }
    }
  }
  // the left glyph
  const uint16_t edited = uint16_t(ZELK3::GGG - 1);
  uint32_t left = 0;
  bool fixed = false;
  // In the list of all pairs the left glyph is only a proposal. In the list of one glyph it is
  // fixed, taken from the selected pair if that has a code point and otherwise from the edited
  // glyph.
  if (ZELK3::KERNALL) {
    left = TTHMOD::GETGUCODE(edited);
  } else if (ZELK3::KERND.left != 0 && TTHMOD::GETGUCODE(ZELK3::KERND.left) != 0) {
    left = TTHMOD::GETGUCODE(ZELK3::KERND.left);
    fixed = true;
  } else {
    left = TTHMOD::GETGUCODE(edited);
    fixed = edited != 0;
  }
  if (left == 0 && edited != 0) left = GLYPHREF | edited;
  DIABASE::KLEFT = left;
  DIABASE::KRIGHT = right;
  // KRESULT works both ways: it tells the dialog whether the left glyph is fixed, and afterwards
  // only 1 lets the command go on.
  DIABASE::KRESULT = fixed ? 1 : 0;
  TTHDIA::RUNWRAPPED([] { return TTHDIA::KERN_DLG(ZELK3::GLOBAL_HWINDOW); });
  if (DIABASE::KRESULT != 1) return;
  if (DIABASE::KLEFT == 0 || DIABASE::KRIGHT == 0) {
    WINDOWS2::MESSAGEBOX("Invalid input value", "Error", WINDOWS2::MB_WARNING);
    return;
  }
  // A marked reference carries the glyph index in its low 16 bits; any other value is a code point
  // looked up in the cmap. Glyph 0 from the lookup counts as not mapped and gives -1.
  auto glyphOf = [](uint32_t ref) -> int32_t {
    if (DLG_KERN::ISGLYPHREF(ref)) return int32_t(ref & 0xFFFF);
    const uint16_t g = TTHMOD::GETCMAPEX(ref);
    return g != 0 ? g : -1;
  };
  const int32_t l = glyphOf(DIABASE::KLEFT), r = glyphOf(DIABASE::KRIGHT);
  if (l < 0 || r < 0) {
    WINDOWS2::MESSAGEBOX("There is no glyph mapped to unicode " + hex4(l < 0 ? DIABASE::KLEFT : DIABASE::KRIGHT), "Error",
                         WINDOWS2::MB_WARNING);
    return;
  }
  KERNST::TKERN pair{uint16_t(l), uint16_t(r), 0};
  // A result of 0 is an error only if the pair is not in the table either. A pair that already
  // exists falls through and is simply selected below, with its value kept.
  if (TTHMOD::KERNINSERT(pair) == 0 && TTHMOD::GETKERNINDEX(pair.left, pair.right) == 0) {
    WINDOWS2::MESSAGEBOX("The font holds as many kerning pairs as it can: the pair was not added.", "Error",
                         WINDOWS2::MB_WARNING);
    return;
  }
  // The glyph change comes before INITKERN, because a list limited to the current glyph takes its
  // bounds from GGG.
  if (pair.left + 1 != ZELK3::GGG) ZELK3::ZELK3_GETGLYPH(pair.left, pair.right);
  INITKERN();
  const uint16_t n = TTHMOD::GETKERNINDEX(pair.left, pair.right);
  if (n != 0 && n >= ZELK3::KERNFIRST) {
    ZELK3::KERNSELECT = n - ZELK3::KERNFIRST + 1;
    selectPair(n);
    DISPLAYKERN(ZELK3::KERNSELECT);
  }
  S::REPAINTPANEL();
}

void Thkern::hb2KClick() {
  if (ZELK3::KERNSELECT > 0 && listCount() > 0) {
    const int32_t row = ZELK3::KERNSELECT;
      TTHMOD::KERNDELETE(selectedPair());
    INITKERN();
    // The number of the deleted pair may now belong to its successor. Clearing these keeps the
    // deleted pair's partner and value from being carried over to it.
    ZELK3::GGKERN = 0;
    ZELK3::KERNPOS = 0;
    loadPartner();
    // The row above becomes selected: deleting row 5 selects row 4, and deleting row 1 selects the
    // new row 1. An empty list gives 0.
    ZELK3::KERNSELECT = listCount() > 0 ? std::clamp(row - 1, 1, listCount()) : 0;
    if (ZELK3::KERNSELECT > 0) {
      selectPair(selectedPair());
      DISPLAYKERN(ZELK3::KERNSELECT);
    } else {
      // no pair is left to show: the status line says so rather than naming the deleted partner
      heditk->setEnabled(false);
      ZELK3::DISPLAY_POINT(0, 0, false);
    }
    hclistK->update();
    S::REPAINTPANEL();
  }
  focusMain();
}

void Thkern::AddStandardPairs() {
  TTHDIA::RUNWRAPPED([] { return TTHDIA::KERN_DLG_STD(ZELK3::GLOBAL_HWINDOW); });
  if (DIABASE::KRESULT == 2) {
    if (WINDOWS2::MESSAGEBOX("Add all standard kerning pairs?", "Add kerning", 36) == WINDOWS2::IDYES)
      KERNDONE(TTHMOD::KERNLOAD(0, "standard.dat"));
  } else if (DIABASE::KRESULT == 3) {
    const uint16_t g = uint16_t(ZELK3::GGG - 1);
    // Glyph 0 is left out because KERNLOAD gets 0 when all pairs are wanted. A glyph without a
    // code point adds nothing either, and no question is asked.
    const uint16_t u = g != 0 ? TTHMOD::GETGUCODE(g) : 0;
    if (u != 0 && WINDOWS2::MESSAGEBOX("Add standard kerning pairs that begin with unicode " + hex4(u) + "?",
                                       "Add kerning", 36) == WINDOWS2::IDYES)
      KERNDONE(TTHMOD::KERNLOAD(g, "standard.dat"));
  }
  ZELK3::KERNSELECT = 0;
  INITKERN();
  SYNCSELECTION();
}

void Thkern::AddPairsFromFile() {
  if (!ZELK3::FOPEN) return;
  SAVEKERN();
  KERNLOADPAIRS();
  // the list has new rows: the pair shown is found again by its glyphs
  const uint16_t n = ZELK3::KERNSELECT > 0 ? TTHMOD::GETKERNINDEX(ZELK3::KERND.left, ZELK3::KERND.right) : 0;
  INITKERN();
  // A number past KERNLAST gives a row beyond the list, which SYNCSELECTION then drops.
  ZELK3::KERNSELECT = n != 0 && ZELK3::KERNFIRST != 0 && n >= ZELK3::KERNFIRST ? n - ZELK3::KERNFIRST + 1 : 0;
  SYNCSELECTION();
  if (ZELK3::PREVIEWSHOWN()) {
    SAVEKERN();
    ZELK3::PV_REFRESH(true);
  }
}

void Thkern::SavePairsToFile() {
  if (ZELK3::FOPEN) KERNSAVEPAIRS();
}

void Thkern::DeleteAll() {
  // No SAVEKERN is needed here, since every pair and its value is about to go.
  if (WINDOWS2::MESSAGEBOX("Remove all kerning pairs from this font?", "Delete all", 36) != WINDOWS2::IDYES) return;
  TTHMOD::KERNCLEAR();
  ZELK3::KERNSELECT = 0;
  ZELK3::KERNFIRST = ZELK3::KERNLAST = 0;
  ZELK3::GGKERN = 0;
  ZELK3::KERNPOS = 0;
  ZELK3::KERND = {};
  INITKERN();
  SYNCSELECTION();
  if (ZELK3::PREVIEWSHOWN()) ZELK3::PV_REFRESH(true);
}

// Brings the working values, the field and the panel in line with KERNSELECT. It does not switch
// glyphs as selectPair does: a row outside the list, or one whose left glyph is not the edited
// one, is deselected and the values become 0.
void Thkern::SYNCSELECTION() {
  KERNST::TKERN pair{};
  bool shown = ZELK3::KERNSELECT >= 1 && ZELK3::KERNSELECT <= listCount();
  if (shown) {
    TTHMOD::KERNGET(selectedPair(), pair);
    shown = pair.left + 1 == ZELK3::GGG;
  }
  if (!shown) pair = KERNST::TKERN{};
  if (!shown) ZELK3::KERNSELECT = 0;
  ZELK3::KERND = pair;
  ZELK3::GGKERN = shown ? pair.right : 0;
  ZELK3::KERNPOS = pair.value;
  loadPartner();
  filling_ = true;
  heditk->setText(shown ? QString::number(pair.value) : QString());
  heditk->setEnabled(shown);
  filling_ = false;
  if (shown) DISPLAYKERN(ZELK3::KERNSELECT);
  hclistK->update();
  ZELK3::DISPLAY_POINT(0, 0, false);
  S::REPAINTPANEL();
}

void Thkern::STARTSELECTION() {
  INITKERN();
  uint16_t first = 0, last = 0;
  // GGG 0 is ruled out first, as GGG - 1 would wrap to glyph 65535.
  const bool has = ZELK3::GGG >= 1 && TTHMOD::KERNRANGE(uint16_t(ZELK3::GGG - 1), first, last) > 0;
  // Selects the edited glyph's first pair. If its pairs start at 12, that is row 12 among all
  // pairs and row 1 in the glyph's own list.
  ZELK3::KERNSELECT = has && ZELK3::KERNFIRST != 0 && first >= ZELK3::KERNFIRST ? first - ZELK3::KERNFIRST + 1 : 0;
  SYNCSELECTION();
}

// ---- unit routines ----------------------------------------------------------------------------------

void SAVEKERN() {
  if (ZELK3::KERNSELECT <= 0 || ZELK3::KERNFIRST == 0) return;
  const uint16_t n = selectedPair();
  if (n < 1 || n > KERNST::NUMKERNS) return;
  KERNST::TKERN pair;
  TTHMOD::KERNGET(n, pair);
  // KERNPOS is written only if the selected pair still joins the edited glyph with GGKERN. If the
  // selection and the edited glyph have drifted apart, nothing is stored, so one pair's value
  // cannot land on another.
  if (pair.left + 1 == ZELK3::GGG && pair.right == ZELK3::GGKERN) {
    pair.value = int16_t(std::clamp(ZELK3::KERNPOS, -32767, 32767));
    TTHMOD::KERNSAVE(n, pair);
    // the working copy of the pair follows what was stored
    if (ZELK3::KERND.left == pair.left && ZELK3::KERND.right == pair.right) ZELK3::KERND.value = pair.value;
  }
}

void DISPLAYKERN(int32_t row) {
  if (!HKERN) return;
  // Leaves the row above in view: with a pitch of 51, row 5 scrolls to 153, the top of row 4. Rows
  // 1 and 2 scroll to the start.
  const int32_t pos = row <= 1 ? 0 : (row - 2) * pitch();
  HKERN->hcScrollBar->setValue(std::clamp(pos, 0, HKERN->hcScrollBar->maximum()));
  HKERN->hclistK->update();
}

void KERNDONE(int32_t status) {
  // Status 1 leaves list and selection untouched. Status 2 warns only after the refresh, so the
  // list behind the message already shows what the table holds.
  if (status == 1) {
    WINDOWS2::MESSAGEBOX("Cannot open kerning data", "Error", WINDOWS2::MB_WARNING);
    return;
  }
  ZELK3::KERNSELECT = 0;
  if (HKERN) {
    HKERN->INITKERN();
    HKERN->SYNCSELECTION();
  }
  ZELK3::DISPLAY_POINT(0, 0, false);
  S::REPAINTPANEL();
  if (status == 2) WINDOWS2::MESSAGEBOX("Kerning data problem", "Error", WINDOWS2::MB_WARNING);
}

int32_t KERNSAVEPAIRS() {
  ZELK3::TFILEDIALOG d;
  d.title = "Save";
  d.filter = "Kerning pairs (*.feax)|*.feax";
  d.filterIndex = 1;
  d.fileName = "Kerning.feax";
  d.initialDir = kernFolder();
  d.save = true;
  const std::string path = ZELK3::SAVEDIALOG(d);
  // Returns 1 when the dialog was cancelled and 0 otherwise.
  if (path.empty()) return 1;
  TTHMOD::WRITEKERNINGPAIRSFILE(path);  // a file that cannot be written ends the command silently
  return 0;
}

int32_t KERNLOADPAIRS() {
  ZELK3::TFILEDIALOG d;
  d.title = "Open";
  d.filter = "kerning pairs (*.feax)|*.feax";
  d.filterIndex = 1;
  d.fileName = kernFolder() + "o.feax";
  d.initialDir = kernFolder();
  d.multiple = true;
  const std::string first = ZELK3::CHOOSEFILETOOPEN(d);
  if (first.empty()) return 1;
  // The loop below reads only d.files, so a single choice returned just as the path is added to
  // it.
  if (d.files.empty()) d.files.push_back(first);
  std::string report;
  for (const std::string& file : d.files) {
    TTHMOD::TKERNREADREPORT left;
    // The first file that cannot be opened ends the loop. Pairs from the files before it stay
    // added, and their report is still shown; the result is 0 all the same, as 1 means only that
    // nothing was chosen.
    if (TTHMOD::READKERNINGPAIRSFILE(file, &left) == 0) {
      WINDOWS2::MESSAGEBOX("Cannot open file.", "Error", 0);
      break;
    }
    // pair lines that were not added (no glyph of that name, a value out of range, a malformed
    // line) are listed by line, and a file cut short is named
    const std::string m = TTHMOD::KERNREADMESSAGE(std::filesystem::path(file).filename().string(), left);
    if (!m.empty()) report += (report.empty() ? "" : "\n\n") + m;
  }
  if (!report.empty()) WINDOWS2::MESSAGEBOX(report, "Warning", WINDOWS2::MB_WARNING);
  return 0;
}

}  // namespace KERNWINDOW
