/*
 * Builds the map window and keeps its controls, scroll range and list in step with the shared
 * view, range and lead byte. The list widget holds no state of its own: it forwards painting and
 * mouse input to the form. A change of view goes through initcmap, which refills the range box,
 * while a new choice in that box goes through cmapselectionchange, which loads the range's table.
 * Both then recompute the scroll range, refresh the buttons and request a repaint. The range box
 * counts from 0 and DIABASE::RANGESEL from 1, so the two differ by one throughout.
 */
#include "fontwindows/thcmapwnd.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cstdio>

#include "app/zelk3_filecmds.h"
#include "app/zelk3_globals.h"
#include "fontwindows/mapwindow_rows.h"
#include "fontwindows/mapwindow_shell.h"
#include "model/diabase_parse.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace MAPWINDOW {

namespace {

// Top of the list and its scroll bar; the lower row of controls ends at y = 56.
constexpr int LISTTOP = 62;

std::string hex4(uint32_t v) {
  // %04X pads to four digits but does not cut longer values: 0x41 gives "0041" and 0x1F600 gives
  // "1F600". Sixteen bytes hold the eight digits of the largest value.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

bool doubleBytePage(int32_t page) {
  // Tells whether a code page needs the lead-byte box, which is decided by its range bit alone; a
  // page number outside the table counts as single-byte.
  const auto& s = ZELK3H::SCRIPTS;
  if (page < 1 || page > s.NUMPAGES) return false;
  const uint8_t bit = s.PAGE[page].BIT;
  return bit >= 17 && bit <= 21;
}

}  // namespace

// ---- the list --------------------------------------------------------------------------------

ThcList::ThcList(Thcmapwnd* form) : QWidget(form), form_(form) {
  setObjectName(QStringLiteral("hclist"));
  // Without tracking, Qt would report moves only while a button is held.
  setMouseTracking(true);
  // Qt then skips erasing the background, which relies on Paint filling the whole list before it
  // draws rows.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ThcList::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_->Paint(p);
}

void ThcList::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  form_->MouseDown(e->button(), e->modifiers(), at.x(), at.y());
}

void ThcList::mouseMoveEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  form_->MouseMove(at.x(), at.y());
}

void ThcList::mouseReleaseEvent(QMouseEvent*) { form_->MouseUp(); }

void ThcList::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends this event in place of the second press, so MouseDown runs once for a double click.
  if (e->button() == Qt::LeftButton) form_->ListDblClick();
}

void ThcList::wheelEvent(QWheelEvent* e) {
  // Only the sign of the vertical delta counts, so each event moves one fixed step and a purely
  // horizontal one does nothing.
  if (e->angleDelta().y() > 0) {
    form_->WheelUp();
  } else if (e->angleDelta().y() < 0) {
    form_->WheelDown();
  }
}

// ---- the form --------------------------------------------------------------------------------

Thcmapwnd::Thcmapwnd(QWidget* owner) : QWidget(owner, Qt::Tool) {
  setObjectName(QStringLiteral("hcmapwnd"));
  setWindowTitle(QStringLiteral("Mapping"));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(220, 220, 220));
  setPalette(pal);
  setAutoFillBackground(true);

  hcoptions = new QToolButton(this);
  hcoptions->setObjectName(QStringLiteral("hcoptions"));
  hcoptions->setText(QStringLiteral("\u2630"));
  hcoptions->setGeometry(4, 4, 22, 22);
  hcombo = new QComboBox(this);
  hcombo->setObjectName(QStringLiteral("hcombo"));
  hcombo->setMaxVisibleItems(30);
  hcombo->setGeometry(30, 4, 200, 22);
  hcombo2 = new QComboBox(this);
  hcombo2->setObjectName(QStringLiteral("hcombo2"));
  hcombo2->setGeometry(200, 4, 56, 22);
  hcombo2->hide();
  hb1 = new QPushButton(QStringLiteral("Map"), this);
  hb1->setObjectName(QStringLiteral("hb1"));
  hb1->setGeometry(4, 32, 50, 24);
  hb2 = new QPushButton(QStringLiteral("Unmap"), this);
  hb2->setObjectName(QStringLiteral("hb2"));
  hb2->setGeometry(58, 32, 58, 24);
  hb3 = new QPushButton(QStringLiteral("Edit"), this);
  hb3->setObjectName(QStringLiteral("hb3"));
  hb3->setGeometry(120, 32, 50, 24);
  hcheck = new QCheckBox(QStringLiteral("active"), this);
  hcheck->setObjectName(QStringLiteral("hcheck"));
  hcheck->setGeometry(176, 32, 70, 24);
  hclist = new ThcList(this);
  hclist->setGeometry(0, LISTTOP, 200, 200);
  hcScrollBar = new QScrollBar(Qt::Vertical, this);
  hcScrollBar->setObjectName(QStringLiteral("hcScrollBar"));
  hcScrollBar->setGeometry(200, LISTTOP, 16, 200);
  // The controls refuse the focus so that a click on them does not divert keys from the window's
  // own keyPressEvent.
  for (QWidget* w : std::initializer_list<QWidget*>{hcoptions, hcombo, hcombo2, hb1, hb2, hb3, hcheck})
    w->setFocusPolicy(Qt::NoFocus);

  buildMenus();
  // A pop-up menu runs until the user chooses or dismisses it; only then does the caller go on
  // (and, for the options menu, hand the focus back to the main window).
  POPUP = [](QMenu* m) { m->exec(QCursor::pos()); };

  connect(hcoptions, &QToolButton::clicked, this, [this] { hcoptionsClick(); });
  // QComboBox::activated and QCheckBox::clicked fire on user action only, so the code can refill
  // the boxes or set the check mark without re-entering these handlers.
  connect(hcombo, &QComboBox::activated, this, [this](int) { ComboChange(); });
  connect(hcombo2, &QComboBox::activated, this, [this](int) { Combo2Change(); });
  connect(hb1, &QPushButton::clicked, this, [this] { MapClick(); });
  connect(hb2, &QPushButton::clicked, this, [this] { UnmapClick(); });
  connect(hb3, &QPushButton::clicked, this, [this] { EditClick(); });
  connect(hcheck, &QCheckBox::clicked, this, [this] { SetActive(); });
  // Unlike the signals above, valueChanged also fires when code moves the bar, so setPosition
  // repaints the list whenever the value really changes.
  connect(hcScrollBar, &QScrollBar::valueChanged, this, [this](int) { Scroll(); });

  setMinimumSize(230, 230);
  setMaximumSize(300, 2000);
  hcombo2->setFixedHeight(hcombo->height());
  resize(300, 560);
  // Open, New and Close start the list at its top
  ZELK3::FILELINKS::MAPSCROLLTOP = [] {
    // Looks the window up through the global instead of capturing this, so the hook does nothing
    // while HCMAPWND is null.
    if (HCMAPWND) HCMAPWND->setPosition(0);
  };
}

void Thcmapwnd::buildMenus() {
  // Creates one menu entry, names the action and connects it to a member function; a null fn
  // leaves the connection to the caller, as the bookmarks need.
  const auto item = [this](QMenu* m, const char* name, const QString& caption, void (Thcmapwnd::*fn)()) {
    QAction* a = m->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (fn) connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    return a;
  };
  hmCmap = new QMenu(this);
  hmCmap->setObjectName(QStringLiteral("hmCmap"));
  hMap_Codepage = item(hmCmap, "hMap_Codepage", QStringLiteral("Code pages"), &Thcmapwnd::hMap_CodepageClick);
  hMap_Scripts = item(hmCmap, "hMap_Scripts", QStringLiteral("Unicode scripts"), &Thcmapwnd::hMap_ScriptsClick);
  hMap_Glyphlist = item(hmCmap, "hMap_Glyphlist", QStringLiteral("Glyph list"), &Thcmapwnd::hMap_GlyphlistClick);
  for (QAction* a : {hMap_Codepage, hMap_Scripts, hMap_Glyphlist}) a->setCheckable(true);
  hmCmap->addSeparator();
  hmAddbmk_8350 = item(hmCmap, "hmAddbmk_8350", QStringLiteral("Add bookmark"), &Thcmapwnd::hmAddbmk_8350Click);
  hmDeletebmk_8351 =
      item(hmCmap, "hmDeletebmk_8351", QStringLiteral("Remove bookmark"), &Thcmapwnd::hmDeletebmk_8351Click);
  hmCmap->addSeparator();
  hmAddfont_8352 =
      item(hmCmap, "hmAddfont_8352", QStringLiteral("Add external font"), &Thcmapwnd::hmAddfont_8352Click);
  hmDeletefont_8353 =
      item(hmCmap, "hmDeletefont_8353", QStringLiteral("Remove external font"), &Thcmapwnd::hmDeletefont_8353Click);
  hmCmap->addSeparator();
  // Bookmarks use slots 1 to 5, and k is captured by value so each action passes its own number to
  // hmBmkClick. They start hidden.
  for (int k = 1; k <= 5; ++k) {
    const std::string name = "hmBmk" + std::to_string(k);
    hmBmk[k] = item(hmCmap, name.c_str(), QStringLiteral("Bmk%1:").arg(k), nullptr);
    connect(hmBmk[k], &QAction::triggered, this, [this, k] { hmBmkClick(k); });
    hmBmk[k]->setVisible(false);
  }

  hmglyphs = new QMenu(this);
  hmglyphs->setObjectName(QStringLiteral("hmglyphs"));
  hmCopy_80 = item(hmglyphs, "hmCopy_80", QStringLiteral("Copy to clipboard"), &Thcmapwnd::hmCopy_80Click);
  hmDuplicate_81 = item(hmglyphs, "hmDuplicate_81", QStringLiteral("Duplicate"), &Thcmapwnd::hmDuplicate_81Click);
  hmglyphs->addSeparator();
  hmPSname_82 =
      item(hmglyphs, "hmPSname_82", QStringLiteral("PostScript name\u2026"), &Thcmapwnd::hmPSname_82Click);
  hmAdd2group_83 =
      item(hmglyphs, "hmAdd2group_83", QStringLiteral("Add to group..."), &Thcmapwnd::hmAdd2group_83Click);

  hmexternal = new QMenu(this);
  hmexternal->setObjectName(QStringLiteral("hmexternal"));
  hmCopy_280 = item(hmexternal, "hmCopy_280", QStringLiteral("Copy to clipboard"), &Thcmapwnd::hmCopy_280Click);
  hmexternal->addSeparator();
  hmTrans_281 = item(hmexternal, "hmTrans_281", QStringLiteral("Transfer"), &Thcmapwnd::hmTrans_281Click);
  hmTransmap_282 =
      item(hmexternal, "hmTransmap_282", QStringLiteral("Transfer and map"), &Thcmapwnd::hmTransmap_282Click);
  hmTransmerge_283 =
      item(hmexternal, "hmTransmerge_283", QStringLiteral("Transfer and merge"), &Thcmapwnd::hmTransmerge_283Click);
}

// ---- scroll helpers --------------------------------------------------------------------------

int32_t Thcmapwnd::position() const { return hcScrollBar->value(); }
// QScrollBar limits the value to its current range, so after the row count changes
// refreshScrollRange has to run before a new position is set.
void Thcmapwnd::setPosition(int32_t p) { hcScrollBar->setValue(p); }
int32_t Thcmapwnd::listHeight() const { return hclist->height(); }
int32_t Thcmapwnd::listWidth() const { return hclist->width(); }

int32_t Thcmapwnd::leadByteOf(int32_t item) const {
  // Item 0 is the "00" entry and index -1 means nothing is chosen; both give 0, meaning no lead
  // byte.
  return item >= 1 && item < int32_t(leadBytes_.size()) ? leadBytes_[item] : 0;
}

void Thcmapwnd::refreshScrollRange() {
  // The last position puts the end of the last row at the list's bottom: 100 rows of 100 pixels in
  // a list 400 high give 9600, while 3 such rows give -100, raised to 0 below. The product is
  // formed in 64 bits so that it cannot overflow.
  const int64_t max = int64_t(ROWCOUNT()) * ROWPITCH() - listHeight();
  hcScrollBar->setMinimum(0);
  hcScrollBar->setMaximum(static_cast<int>(std::max<int64_t>(0, max)));
  // a click in the trough moves by the list's height, so that a page of rows goes by
  hcScrollBar->setPageStep(std::max(ROWPITCH(), listHeight()));
  hcScrollBar->setSingleStep(3);
}

// ---- rebuilding and changing the range -------------------------------------------------------

void Thcmapwnd::setActiveBox() {
  // Shows whether the font claims the selected block or code page. An entry without a range bit, a
  // range outside the table and the glyph list all leave bit at NOBIT, which clears and disables
  // the box.
  const auto& s = ZELK3H::SCRIPTS;
  const int32_t r = DIABASE::RANGESEL;
  const int32_t view = VIEW();
  uint8_t bit = ZELK3H::NOBIT;
  if (view == VIEW_SCRIPTS && r >= 1 && r <= s.NUMSCRIPTS) bit = s.SCRIPT[r].BIT;
  if (view == VIEW_PAGES && r >= 1 && r <= s.NUMPAGES) bit = s.PAGE[r].BIT;
  if (bit == ZELK3H::NOBIT) {
    hcheck->setChecked(false);
    hcheck->setEnabled(false);
    return;
  }
  hcheck->setEnabled(ZELK3::FOPEN);  // the range bits belong to an open font
  hcheck->setChecked(view == VIEW_SCRIPTS ? ZELK3H::GETRANGEBIT(uint16_t(r)) : ZELK3H::GETPAGEBIT(uint16_t(r)));
}

void Thcmapwnd::fillLeadBytes() {
  // Combo items and leadBytes_ must stay aligned, because Combo2Change turns the chosen index back
  // into a byte through leadByteOf. Callers set BYTESEL to 0 first, matching the "00" entry
  // selected at the end.
  hcombo2->clear();
  leadBytes_.fill(0);
  const int32_t page = DIABASE::RANGESEL;
  if (!doubleBytePage(page)) {
    hcombo2->hide();
    return;
  }
  hcombo2->setFixedHeight(hcombo->height());
  hcombo2->show();
  hcombo2->setEnabled(true);
  hcombo2->addItem(QStringLiteral("00"));
  int item = 1;
  // Only lead bytes the page has are listed, so the index is not the byte minus a constant: if 81
  // and 83 exist but 82 does not, items 1 and 2 stand for 0x81 and 0x83. The size check keeps item
  // inside leadBytes_.
  for (int b = 0x81; b <= 0xFF && item < int(leadBytes_.size()); ++b) {
    if (!ZELK3H::IFPEXIST(page, b)) continue;
    hcombo2->addItem(QString::asprintf("%02X", b));
    leadBytes_[item++] = static_cast<uint8_t>(b);
  }
  hcombo2->setCurrentIndex(0);
}

void Thcmapwnd::initcmap() {
  // Rebuilds the window for the current MAPVIEW, starting at range 1 without a lead byte whatever
  // was selected before. It leaves CMAPSEL alone, so switchView clears that first.
  auto& s = ZELK3H::SCRIPTS;
  hb1->setEnabled(true);
  DIABASE::RANGESEL = 1;
  DIABASE::BYTESEL = 0;
  // Stores the corrected view, since the switch below reads MAPVIEW directly and would treat a
  // stray value as the glyph list, whereas VIEW reads it as blocks.
  if (ZELK3H::MAPVIEW < 1 || ZELK3H::MAPVIEW > 3) ZELK3H::MAPVIEW = 1;
  for (QPushButton* b : {hb1, hb2, hb3}) b->setEnabled(true);
  hcombo->setCurrentIndex(-1);
  hcombo->clear();
  hcheck->setEnabled(true);
  switch (ZELK3H::MAPVIEW) {
    case VIEW_SCRIPTS:
      for (int i = 1; i <= s.NUMSCRIPTS; ++i) {
        std::string t = s.SCRIPT[i].NAME;
        // With this option on, a block starting at 0x0370 is listed as "0370", two spaces and its
        // name.
        if (ZELK3H::UNIVALUES[0]) t = hex4(s.SCRIPT[i].FIRST) + "  " + t;
        hcombo->addItem(QString::fromStdString(t));
      }
      if (s.NUMSCRIPTS == 0) hcombo->addItem(QStringLiteral("Scripts not found - reinstall"));
      ZELK3H::GETSCRIPT(DIABASE::RANGESEL);
      break;
    case VIEW_PAGES:
      // A symbol font opens on the third code page; this must precede GETPAGE and the setting of
      // the combo index, which both use RANGESEL.
      if (ZELK3H::METRICS.SYMBOL != 0) DIABASE::RANGESEL = 3;
      for (int i = 1; i <= s.NUMPAGES; ++i) hcombo->addItem(QString::fromStdString(s.PAGE[i].NAME));
      if (s.NUMPAGES == 0) hcombo->addItem(QStringLiteral("Pages not found - reinstall"));
      ZELK3H::GETPAGE(DIABASE::RANGESEL, DIABASE::BYTESEL);
      break;
    default:
      hcombo->addItem(QStringLiteral("Glyph List"));
      for (int i = 1; i <= s.NUMGLYPHLISTS; ++i)
        hcombo->addItem(QStringLiteral("External: ") + QString::fromStdString(s.GLYPHLIST[i].NAME));
      hcheck->setEnabled(false);
      if (DIABASE::RANGESEL > 1)
        for (QPushButton* b : {hb1, hb2, hb3}) b->setEnabled(false);
      break;
  }
  hcombo->setCurrentIndex(DIABASE::RANGESEL - 1);
  if (ZELK3H::MAPVIEW != VIEW_GLYPHS) setActiveBox();
  if (ZELK3H::MAPVIEW == VIEW_PAGES) fillLeadBytes();
  // the rebuilt window starts without the lead-byte box; a change of code page shows it again
  hcombo->resize(width() - hcombo->x() - hcScrollBar->width(), hcombo->height());
  hcombo2->hide();
  // The range has to be set after the tables and RANGESEL, because ROWCOUNT depends on them.
  refreshScrollRange();
  hcScrollBar->setValue(0);
  // the buttons enabled above follow the selection and the font from here on
  SETCMAPBUTTONS();
  hclist->update();
}

void Thcmapwnd::resetcmap() {
  // While the window is off, nothing is touched, not even the selection.
  if (!ZELK3::CMAPON) return;
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 0;
  if (ZELK3H::MAPVIEW == VIEW_GLYPHS) {
    // RANGESEL and the combo index are set to match before the call, so cmapselectionchange sees
    // no new range and only refreshes the scroll range, the layout and the buttons.
    DIABASE::RANGESEL = 1;
    hcombo->setCurrentIndex(0);
    cmapselectionchange();
    setPosition(0);
  }
}

void Thcmapwnd::rangeBoxWidths(int32_t gap) {
  // Fits the range box, and the lead-byte box if shown, between the range box's left edge and the
  // scroll bar. With a width of 300, x = 30 and a bar of 16 there are 254 pixels; a 56-pixel
  // lead-byte box and a gap of 5 leave 193, and the second box then runs from 228 to 284, where
  // the bar begins.
  const int w = width() - hcombo->x() - hcScrollBar->width();
  if (hcombo2->isVisible()) {
    hcombo->resize(w - hcombo2->width() - gap, hcombo->height());
    hcombo2->move(hcombo->x() + hcombo->width() + gap, hcombo2->y());
  } else {
    hcombo->resize(w, hcombo->height());
  }
}

void Thcmapwnd::cmapselectionchange() {
  // Serves both a new choice in the range box and a plain refresh: Resize and resetcmap call it
  // with the range unchanged, and then only the part after the block below runs.
  const int32_t i = hcombo->currentIndex();
  // an empty range box (before the first rebuild) leaves the range as it is
  if (i >= 0 && i + 1 != DIABASE::RANGESEL) {
    // Selected rows are numbered within a range, so they mean nothing in the next one.
    ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 0;
    DIABASE::RANGESEL = i + 1;
    switch (VIEW()) {
      case VIEW_GLYPHS:
        // Mapping commands apply to the open font, range 1, and not to an external font.
        for (QPushButton* b : {hb1, hb2, hb3}) b->setEnabled(DIABASE::RANGESEL < 2);
        break;
      case VIEW_SCRIPTS:
        ZELK3H::GETSCRIPT(DIABASE::RANGESEL);
        setActiveBox();
        break;
      case VIEW_PAGES:
        // The lead byte belongs to the old page; it is reset before fillLeadBytes rebuilds the box
        // with "00" selected.
        DIABASE::BYTESEL = 0;
        ZELK3H::GETPAGE(DIABASE::RANGESEL, 0);
        setActiveBox();
        fillLeadBytes();
        setPosition(0);
        break;
    }
  }
  refreshScrollRange();
  // Blocks and glyph lists keep their scroll position across a change of range, limited to the new
  // end; a code page has already gone back to the top.
  if (position() > hcScrollBar->maximum()) setPosition(hcScrollBar->maximum());
  if (VIEW() == VIEW_PAGES && doubleBytePage(DIABASE::RANGESEL) && hcombo2->isVisible()) {
    rangeBoxWidths(5);
  } else {
    hcombo->resize(width() - hcombo->x() - hcScrollBar->width(), hcombo->height());
  }
  SETCMAPBUTTONS();
  hclist->update();
}

void Thcmapwnd::getcmapbits(int32_t range) {
  // Copies the check box into the font's range bits; in the glyph list neither condition holds and
  // nothing is written.
  const bool on = hcheck->isChecked();
  if (VIEW() == VIEW_SCRIPTS) ZELK3H::SETRANGEBIT(uint16_t(range), on);
  if (VIEW() == VIEW_PAGES) ZELK3H::SETPAGEBIT(uint16_t(range), on);
}

void Thcmapwnd::SetActive() {
  if (!ZELK3::FOPEN) return;
  getcmapbits(DIABASE::RANGESEL);
  // The top bit of the first code-page word is the symbol character set, so SYMBOL is derived
  // again after each change; initcmap uses it to choose the first page shown.
  ZELK3H::METRICS.SYMBOL = (ZELK3H::METRICS.ulCodePageRange[0] & 0x80000000u) ? -1 : 0;
}

void Thcmapwnd::ComboChange() {
  if (SHELL().FOCUSMAIN) SHELL().FOCUSMAIN();
  cmapselectionchange();
  update();
}

void Thcmapwnd::Combo2Change() {
  if (VIEW() == VIEW_PAGES) {
    if (SHELL().FOCUSMAIN) SHELL().FOCUSMAIN();
    // The byte must be stored before GETPAGE and the scroll range, as LOADROWTABLE compares it
    // with the loaded table on the next paint.
    DIABASE::BYTESEL = leadByteOf(hcombo2->currentIndex());
    ZELK3H::GETPAGE(DIABASE::RANGESEL, DIABASE::BYTESEL);
    SCROLLY = 0;
    refreshScrollRange();
    setPosition(0);
    hclist->update();
  }
  SETCMAPBUTTONS();
}

void Thcmapwnd::InvalidateRect(const NODESUNIT::TRECT& rect) {
  // Collects repaint requests: until Paint clears pending_, each new rectangle is merged with the
  // waiting one, so 0 to 100 and 50 to 200 become 0 to 200.
  NODESUNIT::TRECT r = rect;
  if (pending_) {
    r.Left = std::min(r.Left, pendingRect_.Left);
    r.Top = std::min(r.Top, pendingRect_.Top);
    r.Right = std::max(r.Right, pendingRect_.Right);
    r.Bottom = std::max(r.Bottom, pendingRect_.Bottom);
  }
  // A merged rectangle without height asks for the whole list, and one with height but no width is
  // dropped. Otherwise the edges are turned into the width and height QRect expects.
  if (r.Top == r.Bottom) {
    pending_ = false;
    hclist->update();
  } else if (r.Left != r.Right) {
    pendingRect_ = r;
    pending_ = true;
    hclist->update(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
  }
}

void Thcmapwnd::Resize() {
  // The list and bar get their sizes first, because the box widths use the bar's width and the
  // scroll range uses the list's height. The heights are kept from going negative in a very small
  // window.
  const int sbw = hcScrollBar->width();
  hcScrollBar->setGeometry(width() - sbw, LISTTOP, sbw, std::max(0, height() - LISTTOP - 30));
  hclist->setGeometry(0, LISTTOP, std::max(0, width() - sbw), std::max(0, height() - LISTTOP));
  rangeBoxWidths(8);
  cmapselectionchange();
}

void Thcmapwnd::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Resize();
}

// Needs no arguments, as Paint reads the bar's value itself through position.
void Thcmapwnd::Scroll() { hclist->update(); }

void Thcmapwnd::WheelUp() {
  // A step is a quarter of the visible height: a list 498 high moves by 124, and from position 100
  // it goes straight to 0.
  const int q = listHeight() / 4;
  setPosition(position() < q ? 0 : position() - q);
  hclist->update();
}

void Thcmapwnd::WheelDown() {
  // The sum is limited to the bar's maximum, so the last step may be shorter.
  setPosition(std::min(position() + listHeight() / 4, hcScrollBar->maximum()));
  hclist->update();
}

void Thcmapwnd::Close() {
  // The flag is cleared before the menu refresh runs; from then on resetcmap leaves the window
  // alone.
  ZELK3::CMAPON = false;
  if (SHELL().CMENUFONT) SHELL().CMENUFONT();
}

void Thcmapwnd::closeEvent(QCloseEvent* e) {
  // Does the bookkeeping first, then leaves the event to QWidget.
  Close();
  QWidget::closeEvent(e);
}

void Thcmapwnd::hcoptionsClick() {
  if (!ZELK3::FOPEN) return;
  // The menu is brought up to date before it opens. POPUP returns once the user has chosen, and
  // the chosen action has run by then, so the buttons are set for the new view.
  CCMAPMENU();
  if (POPUP) POPUP(hmCmap);
  SETCMAPBUTTONS();
  if (SHELL().FOCUSMAIN) SHELL().FOCUSMAIN();
}

namespace {
void switchView(Thcmapwnd* w, uint16_t view) {
  ZELK3H::MAPVIEW = view;
  DIABASE::RANGESEL = 1;
  // Cleared here because initcmap updates the buttons from the selection, and resetcmap would
  // clear it too late, or not at all while the window is off.
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 0;
  w->initcmap();
  w->resetcmap();
}
}  // namespace

void Thcmapwnd::hMap_ScriptsClick() { switchView(this, VIEW_SCRIPTS); }
void Thcmapwnd::hMap_CodepageClick() { switchView(this, VIEW_PAGES); }
void Thcmapwnd::hMap_GlyphlistClick() { switchView(this, VIEW_GLYPHS); }

void Thcmapwnd::keyPressEvent(QKeyEvent* e) {
  // Keys that KeyDown does not handle go on to QWidget's default handling.
  if (!KeyDown(e->key(), e->modifiers())) QWidget::keyPressEvent(e);
}

}  // namespace MAPWINDOW
