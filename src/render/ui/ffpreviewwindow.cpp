// The full-font preview window, its launcher and its layout driver.
#include "render/ui/ffpreviewwindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_session.h"
#include "app/zelk3_status.h"
#include "draw/qzdraw.h"
#include "model/groups.h"
#include "model/groups_linked.h"
#include "model/pascal.h"
#include "model/tthmod_glyphs.h"
#include "model/windows2.h"
#include "render/freetypeint.h"
#include "render/freetypeman.h"
#include "render/ui/ffoptions.h"
#include "render/ui/freetypeint_draw.h"
#include "render/ui/freetypetext_draw.h"
#include "variation/varimod_coords.h"

namespace FFPREVIEWWINDOW {

using FFOPTIONS::TFFPARAMS;
using FREETYPEMAN::CFONT;
namespace FTT = FREETYPETEXT;

// Shows the current font in a modal window, as a grid of glyphs or a sample paragraph.
// FFPREVIEWLAUNCH loads settings and font, sets HFFPREVIEW and runs the window. CREATEDISPLAY lays
// out and renders into g_previewBitmap, and the panel's paint handler puts that bitmap on screen
// with colour glyphs and the mode's overlay. Scrolling, resizing and the options panel each call
// CREATEDISPLAY and then ask for a repaint. Without HFFPREVIEW, CREATEDISPLAY does nothing, so the
// pointer must be set before the first layout and cleared when the window goes.
Tffpreview_form* HFFPREVIEW = nullptr;
// Glyph count of the font shown last, 0 before the first one. The launcher uses it to decide
// whether the old scroll position is kept.
uint16_t lastGlyphCount = 0;

namespace {

FT_Bitmap g_previewBitmap{};
// Rebuilt only when CREATEDISPLAY is asked to reload, so scrolling and resizing lay out the same
// sample again without reading the file.
FTT::TGLYPHARRAY g_sampleGlyphs;
FTT::FTTEXTFLAG g_previewFlags;
// Set while the panel paints. Painting can itself call CREATEDISPLAY, and hffpreviewScrollChange
// ignores scroll bar changes during that time.
bool g_painting = false;
// Bitmap pixels per window pixel of the current layout: the ratio of the panel's screen.
double g_ratio = 1.0;
int g_mouseX = 0, g_mouseY = 0;
// The bridge's variation switch as it was before the window set it.
bool g_savedVarOn = false;
TTHMOD::TTUPLES g_savedTuple{};

QString title() {
  QString t = QStringLiteral("Full-font preview");
  if (TFFPARAMS.variation && TFFPARAMS.location.name != "default")
    t += QStringLiteral(" (") + QString::fromStdString(TFFPARAMS.location.name) + QStringLiteral(")");
  return t;
}

// The cells drawn, for the program's description of its windows (tests read it).
void publishCells(QWidget* panel) {
  // Each cell is listed as x, y, width, height and glyph, in that order; in paragraph mode the
  // list is empty.
  QVariantList cells;
  if (FTT::DISPLAYMODE == 0)
    for (int32_t i = 0; i < FTT::gridCellCount && i < int32_t(FTT::gridCells.size()); ++i) {
      const FTT::TGRIDCELL& c = FTT::gridCells[size_t(i)];
      cells.append(QVariant(QVariantList{c.x, c.y, FTT::cellWidth, FTT::cellHeight, int(c.glyph)}));
    }
  QVariantMap m;
  m.insert(QStringLiteral("cells"), cells);
  m.insert(QStringLiteral("mode"), FTT::DISPLAYMODE);
  m.insert(QStringLiteral("yscroll"), FTT::YSCROLL);
  panel->setProperty("probe", m);
}

}  // namespace

FT_Bitmap& PREVIEWBITMAP() { return g_previewBitmap; }
FTT::FTTEXTFLAG& PREVIEWFLAGS() { return g_previewFlags; }

// ---- panel -------------------------------------------------------------------------------------------

TPreviewPanel::TPreviewPanel(Tffpreview_form* form) : QWidget(form), form_(form) {
  setObjectName(QStringLiteral("hffpreviewpanel"));
  // Qt no longer clears the background, so the paint handler has to cover the whole panel, which
  // its white fill does.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool TPreviewPanel::event(QEvent* e) {
  // on another screen, or the same one scaled anew, the next paint lays out at its ratio
  if (QZDRAW::QT_RATIOEVENT(e)) update();
  return QWidget::event(e);
}

void TPreviewPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_->hffpreviewpanelPaint(p);
}

void TPreviewPanel::mousePressEvent(QMouseEvent* e) {
  form_->hffpreviewpanelMouseDown(int(e->position().x()), int(e->position().y()));
}

// Qt delivers the second press of a double click as this event, not as a press, so the position is
// recorded here before the glyph under it is looked up.
void TPreviewPanel::mouseDoubleClickEvent(QMouseEvent* e) {
  form_->hffpreviewpanelMouseDown(int(e->position().x()), int(e->position().y()));
  form_->hffpreviewpanelDblClick();
}

void TPreviewPanel::wheelEvent(QWheelEvent* e) {
  // One wheel notch is 120 units. A delta of 240 gives two steps up; -40 divides to 0 and falls to
  // the last branches, which still make one step down.
  const int steps = e->angleDelta().y() / 120;
  if (steps < 0)
    for (int i = 0; i < -steps; ++i) form_->MouseWheelDown();
  else if (steps > 0)
    for (int i = 0; i < steps; ++i) form_->MouseWheelUp();
  else if (e->angleDelta().y() < 0)
    form_->MouseWheelDown();
  else if (e->angleDelta().y() > 0)
    form_->MouseWheelUp();
  e->accept();
}

// ---- form --------------------------------------------------------------------------------------------

Tffpreview_form::Tffpreview_form(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ffpreview"));
  setMinimumSize(100, 100);
  resize(524, 411);
  hffpreviewpanel = new TPreviewPanel(this);
  hffpreviewScroll = new QScrollBar(Qt::Vertical, this);
  hffpreviewScroll->setObjectName(QStringLiteral("hffpreviewScroll"));
  boptions = new QToolButton(this);
  boptions->setObjectName(QStringLiteral("boptions"));
  boptions->setText(QStringLiteral("\u2699"));
  boptions->setToolTip(QStringLiteral("Options"));
  boptions->setAutoRaise(true);
  placeControls();
  connect(hffpreviewScroll, &QScrollBar::valueChanged, this, [this] { hffpreviewScrollChange(); });
  connect(boptions, &QToolButton::clicked, this, [this] { boptionsClick(); });
  FormCreate();
}

Tffpreview_form::~Tffpreview_form() {
  if (HFFPREVIEW == this) HFFPREVIEW = nullptr;
}

// The panel leaves 13 pixels for the scroll bar: a width of 524 gives a panel 511 wide. The
// options button lies over the panel's corner, so it must be raised to stay visible and clickable.
void Tffpreview_form::placeControls() {
  const int w = width(), h = height();
  hffpreviewpanel->setGeometry(0, 0, std::max(w - 13, 1), h);
  hffpreviewScroll->setGeometry(w - 13, 0, 13, std::max(h - 32, 1));
  boptions->setGeometry(0, 0, 18, 21);
  boptions->raise();
}

void Tffpreview_form::FormCreate() { setWindowTitle(title()); }

void Tffpreview_form::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  placeControls();
  if (!isVisible()) return;
  CREATEDISPLAY(true, false);
  hffpreviewpanel->update();
}

// In QDialog accept, reject and the close button all end here, so the clean-up in CloseForm runs
// whichever way the window is closed.
void Tffpreview_form::done(int r) {
  CloseForm();
  QDialog::done(r);
}

void Tffpreview_form::CloseForm() {
  FREETYPEMAN::CLEAR_SBIX_BUFFER();
  FREETYPEMAN::CF_RELEASE();
  FREETYPEMAN::INITBMPBUFFER(g_previewBitmap, 5, 5);
  const QRect g = geometry();
  // Right and bottom are stored as left plus width and top plus height, one more than QRect's own
  // right() and bottom(). The launcher subtracts them again: left 100 and width 524 store 624,
  // which gives back 524.
  TFFPARAMS.windowRect = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  // Glyphs elsewhere are drawn at the location they were drawn at before.
  FREETYPEINT::FT_VARON = g_savedVarOn;
  FREETYPEINT::FT_TUPLE = g_savedTuple;
}

void Tffpreview_form::hffpreviewpanelPaint(QPainter& painter) {
  g_painting = true;
  QZDRAW::TQTCONTEXT dc(&painter);
  // moved to a screen of another ratio since the last layout: lay out again at this one
  if (QZDRAW::QT_PIXELRATIO(&dc) != g_ratio && HFFPREVIEW == this) CREATEDISPLAY(true, false);
  const int w = hffpreviewpanel->width(), h = hffpreviewpanel->height();
  painter.fillRect(0, 0, w, h, Qt::white);
  // Checked on each paint, because the setting may come from a font with more palettes. A count of
  // 0 also ends at palette 1.
  if (TFFPARAMS.palette < 1 || TFFPARAMS.palette > CFONT.numPalettes) TFFPARAMS.palette = 1;
  const double size = FTT::DISPLAYMODE == 1 ? TFFPARAMS.paragraphSize : TFFPARAMS.gridSize;
  const uint8_t kind = FREETYPEMAN::COLOURKIND();
  // The drawing order depends on the colour kind: for kind 3 the colour glyphs go through a buffer
  // and lie beneath the bitmap, for kinds 1 and 2 they are drawn directly on top of it further
  // down.
  if (kind == 3) {
    QZDRAW::QT_CREATECOLOURBUFFER(uint16_t(w), uint16_t(h));
    FTT::FTT_PUTCOLOURGLYPHS(&dc, QZDRAW::QT_GETBUFFERBITS(nullptr), uint16_t(w), uint16_t(h), 0, TFFPARAMS.palette, size,
                             g_previewFlags);
    QZDRAW::QT_DRAWBUFFEROVER(&dc, 0, 0);
    QZDRAW::QT_RELEASEBUFFER();
  }
  if (g_previewBitmap.buffer) {
    // the whole bitmap, in window pixels rounded up
    const auto bw = int32_t(std::ceil(g_previewBitmap.width / g_ratio));
    const auto bh = int32_t(std::ceil(g_previewBitmap.rows / g_ratio));
    FREETYPEINT::FT_DRAW_BITMAP(&dc, 0, 0, bw, bh, kind == 3, g_previewBitmap, g_ratio);
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (kind == 1 || kind == 2)
    FTT::FTT_PUTCOLOURGLYPHS(&dc, nullptr, 0, 0, 0, TFFPARAMS.palette, size, g_previewFlags);
  if (FTT::DISPLAYMODE == 0) FTT::FTT_PUTGRIDPREVIEWHDC(&dc, g_previewFlags);
  else FTT::FTT_PUTPARAPREVIEWHDC(&dc, g_previewFlags);
  g_painting = false;
}

void Tffpreview_form::hffpreviewpanelMouseDown(int x, int y) {
  g_mouseX = x;
  g_mouseY = y;
}

void Tffpreview_form::hffpreviewpanelDblClick() {
  if (FTT::DISPLAYMODE != 0) return;
  const int32_t glyph = FTT::FTT_GETGRIDGLYPH(g_mouseX, g_mouseY);
  // Glyph 0 and a click that hits no valid glyph are ignored. With 300 glyphs, 1 to 299 can be
  // opened, and opening one closes the preview.
  if (glyph <= 0 || glyph >= TTHMOD::NUMGLYPHS) return;
  openedGlyph = glyph;
  ZELK3::ZELK3_GETGLYPH(uint16_t(glyph));
  accept();
}

void Tffpreview_form::hffpreviewScrollChange() {
  if (g_painting) return;
  FTT::YSCROLL = hffpreviewScroll->value();
  CREATEDISPLAY(false, false);
  hffpreviewpanel->update();
}

// Moves 30 pixels, stopping at the end of the scroll range. The scroll bar's signals are blocked
// while it follows, since hffpreviewScrollChange would otherwise lay out and repaint a second time
// for the same step. MouseWheelUp mirrors this.
void Tffpreview_form::MouseWheelDown() {
  FTT::YSCROLL = std::min(FTT::YSCROLL + 30, hffpreviewScroll->maximum());
  {
    const QSignalBlocker block(hffpreviewScroll);
    hffpreviewScroll->setValue(FTT::YSCROLL);
  }
  CREATEDISPLAY(false, false);
  hffpreviewpanel->update();
}

void Tffpreview_form::MouseWheelUp() {
  FTT::YSCROLL = std::max(FTT::YSCROLL - 30, hffpreviewScroll->minimum());
  {
    const QSignalBlocker block(hffpreviewScroll);
    hffpreviewScroll->setValue(FTT::YSCROLL);
  }
  CREATEDISPLAY(false, false);
  hffpreviewpanel->update();
}

void Tffpreview_form::boptionsClick() {
  {
    FFOPTIONS::Tdlg_ffpreview panel(this);
    panel.move(mapToGlobal(QPoint(20, 24)));
    panel.exec();
  }
  FormCreate();
  // Runs whatever exec() returned, because some switches in the panel change TFFPARAMS without OK.
  // The title, the sample text and the layout may all depend on what changed.
  FREETYPEMAN::CF_CLEAR_ARRAY();
  CREATEDISPLAY(true, true);
  update();
  hffpreviewpanel->update();
}

// ---- launcher and layout -------------------------------------------------------------------------------

void INIT_FFPREVIEW() {
  g_previewFlags = FTT::FTTEXTFLAG{};
  FTT::DISPLAYMODE = 0;
  // Also empties the window rectangle, so the next launch places the window relative to the main
  // form.
  TFFPARAMS = FFOPTIONS::TFFpreviewparams{};
  FREETYPEINT::FTINIT();
  FTT::FTT_INIT();
  FREETYPEMAN::CF_CLEAR();
  lastGlyphCount = 0;
  FTT::YSCROLL = 0;
}

void SET_FFMODE(int32_t mode) { FTT::DISPLAYMODE = mode; }

// With resize the bitmap and the scroll range are made anew; with reload the sample text is read
// again. Scrolling passes false for both and only renders at the new YSCROLL. The font must be
// loaded, since CFONT.face is used for the sample and for both modes.
void CREATEDISPLAY(bool resize, bool reload) {
  Tffpreview_form* f = HFFPREVIEW;
  if (!f) return;
  const int w = std::max(f->hffpreviewpanel->width(), 1), h = std::max(f->hffpreviewpanel->height(), 1);
  f->hffpreviewScroll->setPageStep(std::max(h - 50, 10));
  f->hffpreviewScroll->setSingleStep(3);
  // the panel's screen sets the bitmap's pixels per window pixel; a new ratio needs a new bitmap
  const double screenRatio = f->hffpreviewpanel->devicePixelRatioF();
  const double ratio = screenRatio > 0 && screenRatio <= 16 ? screenRatio : 1.0;
  // Compared before g_ratio is overwritten, otherwise a change of screen would go unnoticed and
  // the old bitmap size would stay.
  if (ratio != g_ratio) resize = true;
  g_ratio = ratio;
  if (resize) {
    FREETYPEMAN::CLEAR_SBIX_BUFFER();
    FREETYPEMAN::INITBMPBUFFER(g_previewBitmap, QZDRAW::QT_DEVICEPIXELS(w, ratio), QZDRAW::QT_DEVICEPIXELS(h, ratio));
  }
  if (reload) {
    FREETYPEMAN::CLEAR_SBIX_BUFFER();
    // The parts are joined as they are, so the folder must end in a separator: "/build/preview/"
    // and "Random-English" give "/build/preview/Random-English.txt".
    const std::u16string text =
        FTT::FTT_LOADSAMPLETEXT(TFFPARAMS.sampleFolder + TFFPARAMS.sampleName + ".txt");
    g_sampleGlyphs = FTT::FTT_CREATEGLYPHARRAY(CFONT.face, text, TFFPARAMS.hideUnmapped);
  }
  FTT::FTTEXTFLAG& flags = g_previewFlags;
  flags = FTT::FTTEXTFLAG{};
  flags.viewHeight = h;
  flags.captionNames = TFFPARAMS.captionNames;
  flags.hideUnmapped = TFFPARAMS.hideUnmapped;
  flags.colourOn = TFFPARAMS.colourOn;
  // Leaves 50 pixels free on both sides: a panel 511 wide sets text from 50 to 461.
  flags.left = 50;
  flags.right = w - 50;
  flags.maxLines = 0;
  flags.relayout = resize || reload;
  flags.kerning = TFFPARAMS.kerning;
  flags.pixelRatio = ratio;
  FTT::FTT_LOADSINGLEPARADATA(TFFPARAMS.paragraphSize, TFFPARAMS.lineSpacing);
  // The tuple is copied first and only the copy is swapped, so the one in TFFPARAMS stays in host
  // order for the next layout. Both variation values must be set before the rendering calls below.
  FREETYPEINT::FT_TUPLE = TFFPARAMS.location.tuple;
  VARIMOD::SWAPTUPLE(FREETYPEINT::FT_TUPLE);
  FREETYPEINT::FT_VARON = TFFPARAMS.variation;
  if (FTT::DISPLAYMODE == 0) {
    flags.gridSize = TFFPARAMS.gridSize;
    flags.lineExtent = int32_t(zelk::pround(CFONT.heightRatio * TFFPARAMS.gridSize)) + 2;
    flags.gridView = TFFPARAMS.gridView;
    FTT::FTT_PUTGRIDPREVIEW(g_previewBitmap, CFONT.face, flags);
  } else {
    FTT::FTT_PUTPARAPREVIEW(g_previewBitmap, CFONT.face, g_sampleGlyphs, flags);
  }
  if (std::getenv("ZELK_UI_PROBE")) publishCells(f->hffpreviewpanel);
  if (resize) {
    // Setting the range can move the value, and that signal would lead through
    // hffpreviewScrollChange back into this function. With YMAX at 2000 and a height of 411 the
    // maximum is 1689.
    const QSignalBlocker block(f->hffpreviewScroll);
    const int max = std::max<int>(FTT::YMAX - h + 100, 0);
    f->hffpreviewScroll->setRange(0, max);
    if (FTT::YSCROLL > max) FTT::YSCROLL = max;
    f->hffpreviewScroll->setValue(FTT::YSCROLL);
  }
}

void FFPREVIEWLAUNCH(QWidget* mainForm) {
  FREETYPEMAN::CLEAR_SBIX_BUFFER();
  FFOPTIONS::LOADSTOREDPARAMS();
  // class kerning is built again for each launch when paragraph mode uses it
  FFOPTIONS::CLASSKERNINIT = false;
  GROUPS::KERNCLASS_TT.fill(0);
  // Groups count from 1. Clearing their built mark goes together with emptying the table above,
  // before PREPARECLASSKERNING fills it again.
  for (int32_t i = 1; i <= GROUPS::NUMGROUPS && i <= GROUPS::MAXGROUPS; ++i)
    if (GROUPS::GROUPLIST[size_t(i)].flags & GROUPS::KERN_CLASS) GROUPS::GROUPLIST[size_t(i)].built = 0;
  FFOPTIONS::PREPARECLASSKERNING(FTT::DISPLAYMODE == 1);
  FREETYPEMAN::INITBMPBUFFER(g_previewBitmap, 840, 840);
  FFOPTIONS::TRECTL& r = TFFPARAMS.windowRect;
  // A rectangle under 10 pixels either way counts as not set. A main form of 800 by 600 at the
  // origin then gives 50, 110, 750, 550, a window of 700 by 440.
  if (r.right - r.left < 10 || r.bottom - r.top < 10) {
    const QRect m = mainForm ? mainForm->geometry() : QRect(0, 0, 800, 600);
    r = {m.left() + 50, m.top() + 110, m.left() + m.width() - 50, m.top() + m.height() - 50};
  }
  g_painting = false;
  // Saved before the first CREATEDISPLAY overwrites both values; CloseForm puts them back.
  g_savedVarOn = FREETYPEINT::FT_VARON;
  g_savedTuple = FREETYPEINT::FT_TUPLE;
  auto form = std::make_unique<Tffpreview_form>(mainForm);
  HFFPREVIEW = form.get();
  form->setGeometry(r.left, r.top, std::max(r.right - r.left, 100), std::max(r.bottom - r.top, 100));
  form->placeControls();  // a hidden window gets its resize event only when shown
  // On failure the form is destroyed by its unique_ptr on return, so HFFPREVIEW must not keep
  // pointing to it.
  if (!FREETYPEMAN::CF_LOAD("")) {
    WINDOWS2::MESSAGEBOX("load err", "", WINDOWS2::MB_OK);
    HFFPREVIEW = nullptr;
    return;
  }
  // A font with fewer glyphs than the last one starts at the top, for example 300 after 500; one
  // with as many or more keeps the scroll position.
  if (CFONT.numGlyphs < lastGlyphCount || lastGlyphCount == 0) FTT::YSCROLL = 0;
  {
    const QSignalBlocker block(form->hffpreviewScroll);
    // The maximum is raised first because setValue clamps to the range; CREATEDISPLAY sets the
    // real range afterwards.
    form->hffpreviewScroll->setMaximum(FTT::YSCROLL);
    form->hffpreviewScroll->setValue(FTT::YSCROLL);
  }
  CREATEDISPLAY(true, true);
  form->update();
  lastGlyphCount = uint16_t(CFONT.numGlyphs);
  TTHDIA::PREDIALOG();
  form->exec();
  TTHDIA::POSTDIALOG();
  HFFPREVIEW = nullptr;
}

// ---- commands --------------------------------------------------------------------------------------------

void FFPREVIEW() {
  // Without an open font nothing is shown. Otherwise the current glyph is saved before the
  // launcher loads the font for display.
  if (!ZELK3::FOPEN) return;
  ZELK3::SAVEGLYPH(ZELK3::GGG);
  FFPREVIEWLAUNCH(ZELK3::GLOBAL_HWINDOW);
  ZELK3::PV_REFRESH(true);
}

void FFPREVIEW_GRID() {
  // The mode is set before FFPREVIEW tests for an open font, so it stays changed even when no
  // window opens.
  SET_FFMODE(0);
  FFPREVIEW();
}

void FFPREVIEW_PARA() {
  SET_FFMODE(1);
  FFPREVIEW();
}

void REGISTERFFPREVIEWCOMMANDS(std::map<std::string, std::function<void()>>& handlers) {
  // This command sets no mode, so it opens the preview in the one used last.
  handlers["hmFFpreview_click"] = FFPREVIEW;
  handlers["FFPREVIEW_GRID"] = FFPREVIEW_GRID;
  handlers["FFPREVIEW_PARA"] = FFPREVIEW_PARA;
}

}  // namespace FFPREVIEWWINDOW
