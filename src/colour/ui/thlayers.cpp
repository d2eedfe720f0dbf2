// The colour layers window: its controls, the unit routines that size and fill it, the row list
// with its thumbnails, and the row hit-test with its menus.
#include "model/nodesunit_core.h"  // before Qt headers: Qt defines "slots" as a macro
#include "colour/ui/thlayers.h"
#include "colour/ui/thlayers_state.h"


#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/osspec.h"
#include "app/tthdia.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "colour/colourmod.h"
#include "colour/coloursbix.h"
#include "colour/coloursvg.h"
#include "colour/svgraster.h"
#include "colour/ui/colourwidgets.h"
#include "draw/qzdraw.h"
#include "editor/editor_seams.h"
#include "render/freetypeint.h"
#include "render/freetypeman.h"
#include "render/ui/freetypeman_draw.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace COLOURGUI {

namespace detail {
// Zero-based, matching the index of the hcpalette box. GETCOLOUR takes palettes counted from 1, so
// layerColour and GETCURRENTPALETTE add 1: index 0 is the entry "1" in the box.
int32_t currentpalette = 0;
// Size beyond a fixed 50 pixels: the cell is thumbwidth + 50 by thumbheight + 50, so 25 gives a 75
// pixel cell. CREATELAYERLIST recomputes both.
int32_t thumbwidth = 25, thumbheight = 25;
std::unique_ptr<NODESUNIT::TCOLOURLAYERS> savedlayers = std::make_unique<NODESUNIT::TCOLOURLAYERS>();
std::string imagefolder;
}  // namespace detail

using namespace detail;

namespace {

namespace S = ZELK3SEAMS;
using NODESUNIT::NODES;
using ZELK3::LAYERSEL;
using ZELK3H::METRICS;

// Pen origin in pixels and the scale s in pixels per font unit.
struct TPlace {
  int x, y;
  double s;
};
// The thumbnail cell's baseline and the left edge that centres the glyph's advance in the cell.
TPlace place(int top) {
  // A font with no units per em falls back to 1000, which keeps the division below from dividing
  // by zero.
  const double upm = METRICS.unitsPerEm > 0 ? METRICS.unitsPerEm : 1000;
  // The em is 75 pixels whatever the cell size, so a larger cell adds room around the glyph and
  // does not enlarge it. The strike and document drawers pass the same 75.
  const double s = 75.0 / upm;
  // The baseline sits 87% down the cell: a 75 pixel cell gives 65.25, so 65 pixels below top.
  const int y = top + int(zelk::pround((thumbheight + 50) * 0.87));
  // Uses the advance of the glyph held in NODES, not of the glyph being drawn, so the base, the
  // composite and each layer share one left edge and stay aligned. With 1000 units per em, origin
  // 0, advance 600 and a 75 pixel cell: 37.5 - 600 * 0.5 * 0.075 = 15.
  const int x = int(zelk::pround((thumbwidth + 50) * 0.5 - (NODES.AdvanceX - NODES.OriginX) * 0.5 * s));
  return {x, y, s};
}

// Creates the shared FreeType library on first use. The draw helpers call it before rendering, so
// it does not matter which kind of row is painted first.
void ensureLibrary() {
  if (!FREETYPEMAN::FTLIB) FREETYPEMAN::FTLIB = FREETYPEINT::FTLIBRARY();
}

// DRAWCOLOURGLYPH2: one glyph of the open font in one colour.
void drawOutline(QZDRAW::HDC dc, uint16_t g, const COLOURMOD::TCOLORRECORD& c, int top) {
  ensureLibrary();
  const TPlace p = place(top);
  FREETYPEMAN::FT_RENDER_COLOUR_GLYPH(dc, g, p.x, p.y, 0, c, p.s);
}

// A layer palette of -1 becomes 65535 in the cast, the COLR index for the text foreground colour;
// paintList labels the same value "Foreground".
COLOURMOD::TCOLORRECORD layerColour(const NODESUNIT::TLAYER& l) {
  return COLOURMOD::GETCOLOUR(uint16_t(l.palette), uint16_t(currentpalette + 1));
}

// DRAWCOLOURGLYPH2SBIX: the glyph's image of one strike.
void drawStrike(QZDRAW::HDC dc, uint16_t g, int32_t strike, int top) {
  ensureLibrary();
  const TPlace p = place(top);
  FREETYPEMAN::FT_RENDER_COLOUR_SBIXGLYPH(dc, g, p.x, p.y, 75, uint16_t(strike), false);
}

// DRAWCOLOURGLYPH2SVG: the glyph's document rendered into the row's buffer.
void drawDocument(QZDRAW::HDC dc, uint16_t g, int top) {
  // The buffer covers exactly one cell. At four bytes a pixel its lines have no padding, so the
  // renderer needs just the width and height.
  const int w = thumbwidth + 50, h = thumbheight + 50;
  QImage img(w, h, QImage::Format_RGBA8888_Premultiplied);  // red, green, blue, alpha
  // QImage memory starts uninitialised. The transparent fill also lets the checkerboard already
  // painted in the cell show around the graphic.
  img.fill(Qt::transparent);
  // The origin is relative to the buffer, hence top 0; the row's real top is applied when the
  // finished image is drawn.
  const TPlace p = place(0);
  FREETYPEMAN::FT_RENDER_COLOUR_SVGGLYPH(img.bits(), w, h, g, p.x, p.y, 75);
  SVGRASTER::UnloadSVG();
  QZDRAW::QT_GETGCCONTEXTREF(dc)->drawImage(0, top, img);
}

void checkerboard(QZDRAW::HDC dc, int top, bool selected) {
  // Tiles are 6 pixels wide and every second one is painted, odd lines starting 6 pixels in. The
  // min calls cut the last tiles at the cell edge: in a 75 pixel cell the tile at 72 ends at 75.
  const QZDRAW::TQTCOLOR c = selected ? QZDRAW::QTSELTILEBRUSH : QZDRAW::QTTILEBRUSH;
  for (int ty = 0, row = 0; ty < thumbheight + 50; ty += 6, ++row)
    for (int tx = (row % 2) * 6; tx < thumbwidth + 50; tx += 12)
      QZDRAW::QT_FILLRECT(dc, tx, top + ty, std::min(tx + 6, thumbwidth + 50), std::min(top + ty + 6, top + thumbheight + 50), c);
}

void text(QZDRAW::HDC dc, int x, int y, const std::string& t, bool bold = false) {
  QZDRAW::QT_SETFONT(dc, bold ? "Arial Bold" : "Arial", bold ? 11 : 10);
  QZDRAW::QT_SETFILL(dc, QZDRAW::QTBLACK);
  QZDRAW::QT_DRAWTEXT(dc, int16_t(x), int16_t(y), t);
}

}  // namespace

int32_t GETCURRENTPALETTE() { return currentpalette + 1; }

// Number of rows in the list, counted from 1 like LAYERSEL. Row 1 is the base glyph. COLR adds a
// composite row and one per layer, so 3 layers give 5 rows; sbix adds one per strike; SVG adds its
// single graphic. 0 means that there is nothing to list.
uint16_t COLOURLISTLENGTH() {
  switch (kind()) {
    case ZELK3H::COLOUR_COLR:
      return NODES.ColourLayers.flags != 0 ? uint16_t(layerCount() + 2) : 0;
    case ZELK3H::COLOUR_SBIX:
      return uint16_t(COLOURSBIX::NUMSTRIKES + 1);
    case ZELK3H::COLOUR_SVG:
      return COLOURMOD::ISCOLOURGLYPH(glyphNow()) ? 2 : 0;
    default:
      return 0;
  }
}

void SSETBUTTONS() {
  if (!HLAYERS) return;
  const uint8_t k = kind();
  // Inserting an image needs a strike as its target, and strikes start at row 2.
  HLAYERS->hcb1->setEnabled(!(k == ZELK3H::COLOUR_SBIX && LAYERSEL < 2));
  bool del = false;
  if (k == ZELK3H::COLOUR_COLR || k == ZELK3H::COLOUR_SVG) del = LAYERSEL > 1;
  // Row LAYERSEL shows strike LAYERSEL - 1. The row test comes first so that hasImage is not asked
  // about strike 0 or less.
  if (k == ZELK3H::COLOUR_SBIX) del = LAYERSEL >= 2 && hasImage(glyphNow(), LAYERSEL - 1);
  HLAYERS->hcb2->setEnabled(del);
}

void ADJUSTSCROLL() {
  if (!HLAYERS) return;
  QScrollBar* bar = HLAYERS->hcScrollBar;
  // Read before setRange, which can itself change the value when the range shrinks.
  const int32_t pos = bar->value();
  // Two rows more than the list holds are counted, leaving blank space after the last one. With 3
  // rows of, say, 76 pixels in a list 313 high: 5 * 76 - 313 = 67.
  int32_t max = (COLOURLISTLENGTH() + 2) * rowHeight() - HLAYERS->hlayerlist->height();
  // A list that fits its box still gets a range of 50 pixels.
  if (max <= 0) max = 50;
  bar->setRange(0, max);
  bar->setPageStep(std::max(1, HLAYERS->hlayerlist->height()));
  bar->setValue(std::min(pos, max));
}

// Gives the list and its scroll bar all the space below the list's present top edge, so the list
// must already be at its y position. The max calls keep sizes from going negative in a very small
// window.
void DORESIZE() {
  if (!HLAYERS) return;
  ThLayers* w = HLAYERS;
  const int top = w->hlayerlist->y();
  const int sw = w->hcScrollBar->sizeHint().width();
  w->hlayerlist->setGeometry(0, top, std::max(0, w->width() - sw), std::max(0, w->height() - top));
  w->hcScrollBar->setGeometry(w->width() - sw, top, sw, std::max(0, w->height() - top));
  // Must follow the new geometry, since the scroll range is computed from the list's height.
  ADJUSTSCROLL();
  repaintList();
}

void SETPALETTELIST() {
  if (!HLAYERS) return;
  QComboBox* box = HLAYERS->hcpalette;
  const int32_t n = COLOURMOD::GETNUMPALETTES();
  // Without the block, clear and addItem would fire currentIndexChanged, and hcpaletteChange would
  // overwrite currentpalette with the box's passing index, losing the user's choice.
  box->blockSignals(true);
  box->clear();
  for (int32_t i = 1; i <= n; ++i) box->addItem(QString::number(i));
  // The palette may have been deleted, or another font with fewer palettes opened. With no
  // palettes, n - 1 is -1 and the index also falls back to 0.
  if (currentpalette < 0 || currentpalette > n - 1) currentpalette = 0;
  box->setCurrentIndex(currentpalette);
  box->blockSignals(false);
  box->setEnabled(n > 0 && kind() == ZELK3H::COLOUR_COLR);
  repaintList();
  ZELK3::COMPOSECOLOUR_973();
}

void CREATELAYERLIST(int32_t xadjust, int32_t yadjust) {
  if (!HLAYERS) return;
  ThLayers* w = HLAYERS;
  // paintList returns at once while this flag is set, so it has to be cleared before the list can
  // show anything.
  ZELK3H::DELETING = false;
  // Comes before SETPALETTELIST so that the box has an entry to offer and the colour lookups have
  // a palette to read.
  if (COLOURMOD::GETNUMPALETTES() == 0 || COLOURMOD::NUMCOLOURS == 0) COLOURMOD::CREATEDEFAULTPALETTE();
  // Adjustments of 0 give the basic 25; an adjustment of 10 gives 40, that is a cell of 90 pixels.
  thumbwidth = int32_t(zelk::pround(xadjust * 1.5 + 25));
  thumbheight = int32_t(zelk::pround(yadjust * 1.5 + 25));
  const uint8_t k = kind();
  const bool strikes = k == ZELK3H::COLOUR_SBIX;
  // The palette controls are hidden for sbix, so the button line moves up into their place: the
  // list then starts at 62 instead of 80.
  const int top = strikes ? 32 : 50;
  w->hcb1->move(w->hcb1->x(), top);
  w->hcb2->move(w->hcb2->x(), top);
  w->hcb3->move(w->hcb3->x(), top);
  w->hlabel1->move(strikes ? 12 : 16, strikes ? 35 : 51);
  w->hlabel1->setText(k == ZELK3H::COLOUR_SBIX ? QStringLiteral("Image:")
                      : k == ZELK3H::COLOUR_SVG ? QStringLiteral("SVG:")
                                                : QStringLiteral("Layer:"));
  w->hcb1->setText(k == ZELK3H::COLOUR_COLR ? QStringLiteral("Add") : QStringLiteral("Insert"));
  w->hcb3->setText(k == ZELK3H::COLOUR_COLR ? QStringLiteral("Colour") : QStringLiteral("Files"));
  w->hcpalette->setVisible(!strikes);
  w->hlabel2->setVisible(!strikes);
  w->hlabel2->setEnabled(k != ZELK3H::COLOUR_SVG);
  w->hcpalette->setEnabled(k != ZELK3H::COLOUR_SVG);
  // Sets the top edge that DORESIZE reads back below; the order of the two matters.
  w->hlayerlist->move(0, top + 30);
  SETPALETTELIST();
  SSETBUTTONS();
  DORESIZE();
  // Marks the window as active until LAYERSCLOSE clears it again.
  ZELK3::COLOURON = true;
  ZELK3::UPDATECOLOURGLYPH(1);
  w->show();
  w->raise();
}

// ---- the window --------------------------------------------------------------------------------------

// A tool window of the main window: it stays above the main window as its transient, like every
// floating window, and not above the other floating windows and the program's dialogs.
ThLayers::ThLayers(QWidget* owner) : QWidget(owner, Qt::Tool) {
  setObjectName(QStringLiteral("hlayers"));
  setWindowTitle(QStringLiteral("Colour layers"));
  setGeometry(600, 100, 233, 393);
  setMinimumSize(224, 228);
  setMaximumWidth(400);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(220, 220, 220));
  setPalette(pal);
  // the edit window paints the layers in the colours of the palette chosen here
  EDITSEAMS::LAYERCOLOUR = [](int32_t index, uint8_t& r, uint8_t& g, uint8_t& b) {
    // The palette is looked up at each call, so a new choice in the box takes effect without
    // installing the function again. Nothing is captured, so the function does not depend on this
    // window staying alive.
    const COLOURMOD::TCOLORRECORD c = COLOURMOD::GETCOLOUR(uint16_t(index), uint16_t(GETCURRENTPALETTE()));
    r = c.red, g = c.green, b = c.blue;
  };
  hlabel2 = new QLabel(QStringLiteral("Preview using palette:"), this);
  hlabel2->setGeometry(12, 8, 140, 22);
  hcpalette = new QComboBox(this);
  hcpalette->setObjectName(QStringLiteral("hcpalette"));
  hcpalette->setGeometry(156, 6, 60, 24);
  hlabel1 = new QLabel(QStringLiteral("Layer:"), this);
  hlabel1->setGeometry(16, 51, 48, 22);
  hcb1 = new QPushButton(QStringLiteral("Add"), this);
  hcb1->setObjectName(QStringLiteral("hcb1"));
  hcb1->setGeometry(62, 50, 52, 24);
  hcb2 = new QPushButton(QStringLiteral("Delete"), this);
  hcb2->setObjectName(QStringLiteral("hcb2"));
  hcb2->setGeometry(116, 50, 52, 24);
  hcb3 = new QPushButton(QStringLiteral("Colour"), this);
  hcb3->setObjectName(QStringLiteral("hcb3"));
  hcb3->setGeometry(170, 50, 56, 24);
  // A click on these buttons does not take the keyboard focus.
  for (QPushButton* b : {hcb1, hcb2, hcb3}) b->setFocusPolicy(Qt::NoFocus);
  hlayerlist = new TPaintBox(this);
  hlayerlist->setObjectName(QStringLiteral("hlayerlist"));
  hlayerlist->setGeometry(0, 80, 216, 313);
  hcScrollBar = new QScrollBar(Qt::Vertical, this);
  hcScrollBar->setObjectName(QStringLiteral("hcScrollBar"));

  hmLayer = new QMenu(this);
  hmLayer->setObjectName(QStringLiteral("hmLayer"));
  hmLayer_203 = hmLayer->addAction(QStringLiteral("Set colour"));
  hmLayer->addSeparator();
  hmLayer_204 = hmLayer->addAction(QStringLiteral("Move to top"));
  hmLayer_205 = hmLayer->addAction(QStringLiteral("Move up"));
  hmLayer_206 = hmLayer->addAction(QStringLiteral("Move down"));
  hmLayer_207 = hmLayer->addAction(QStringLiteral("Move to bottom"));
  hmLayer->addSeparator();
  hmlayer_208 = hmLayer->addAction(QStringLiteral("Delete"));
  hmSVG = new QMenu(this);
  hmSVG->setObjectName(QStringLiteral("hmSVG"));
  hmSVG_201 = hmSVG->addAction(QStringLiteral("Insert SVG"));
  hmSVG_208 = hmSVG->addAction(QStringLiteral("Delete"));
  hmApple = new QMenu(this);
  hmApple->setObjectName(QStringLiteral("hmApple"));
  hmApple_201 = hmApple->addAction(QStringLiteral("Insert image"));
  hmApple_208 = hmApple->addAction(QStringLiteral("Delete image"));
  hmApple->addSeparator();
  hmApple_209 = hmApple->addAction(QStringLiteral("New strike"));
  hmApple_210 = hmApple->addAction(QStringLiteral("Change strike ppem"));
  hmApple_211 = hmApple->addAction(QStringLiteral("Remove strike from font"));

  // Connects a menu action to a member function and hands the focus back to the main window
  // afterwards.
  const auto on = [this](QAction* a, void (ThLayers::*f)()) {
    connect(a, &QAction::triggered, this, [this, f] {
      (this->*f)();
      focusMain();
    });
  };
  const std::pair<QAction*, const char*> names[] = {
      {hmLayer_203, "hmLayer_203"}, {hmLayer_204, "hmLayer_204"}, {hmLayer_205, "hmLayer_205"},
      {hmLayer_206, "hmLayer_206"}, {hmLayer_207, "hmLayer_207"}, {hmlayer_208, "hmlayer_208"},
      {hmSVG_201, "hmSVG_201"},     {hmSVG_208, "hmSVG_208"},     {hmApple_201, "hmApple_201"},
      {hmApple_208, "hmApple_208"}, {hmApple_209, "hmApple_209"}, {hmApple_210, "hmApple_210"},
      {hmApple_211, "hmApple_211"}};
  for (const auto& [a, n] : names) a->setObjectName(QString::fromLatin1(n));
  // COLOURSELECT is a free function, so the member pointer helper above cannot take it.
  connect(hmLayer_203, &QAction::triggered, this, [] {
    COLOURSELECT();
    focusMain();
  });
  on(hmLayer_204, &ThLayers::hmLayer_204Click);
  on(hmLayer_205, &ThLayers::hmLayer_205Click);
  on(hmLayer_206, &ThLayers::hmLayer_206Click);
  on(hmLayer_207, &ThLayers::hmLayer_207Click);
  // One handler serves the delete entries of all three menus and the hcb2 button, so a change to
  // it affects every font kind.
  for (QAction* a : {hmlayer_208, hmSVG_208, hmApple_208}) on(a, &ThLayers::hmDelete208);
  for (QAction* a : {hmSVG_201, hmApple_201}) on(a, &ThLayers::hmInsert201);
  on(hmApple_209, &ThLayers::hmApple_209Click);
  on(hmApple_210, &ThLayers::hmApple_210Click);
  on(hmApple_211, &ThLayers::hmApple_211Click);
  connect(hcb1, &QPushButton::clicked, this, [this] {
    hmInsert201();
    focusMain();
  });
  connect(hcb2, &QPushButton::clicked, this, [this] {
    hmDelete208();
    focusMain();
  });
  connect(hcb3, &QPushButton::clicked, this, [this] {
    hcb3Click();
    focusMain();
  });
  // The signal's index is dropped; hcpaletteChange reads the box itself.
  connect(hcpalette, &QComboBox::currentIndexChanged, this, [this] { hcpaletteChange(); });
  // QWidget::update is overloaded, so the version without arguments is picked explicitly. The
  // whole list is repainted because paintList offsets each row by the bar's value.
  connect(hcScrollBar, &QScrollBar::valueChanged, hlayerlist, qOverload<>(&QWidget::update));
  hlayerlist->onPaint = [this](QZDRAW::HDC dc) { paintList(dc); };
  hlayerlist->onPress = [this](QMouseEvent* e) {
    MouseDown(int(e->position().x()), int(e->position().y()),
              e->button() == Qt::RightButton || (e->modifiers() & Qt::ControlModifier));
  };
  hlayerlist->onDoubleClick = [this] { hlayerlistDblClick(); };
  hlayerlist->onWheel = [this](int d) {
    // One wheel unit moves a quarter of the visible height: 78 pixels for a list 313 high.
    const int32_t pos = hcScrollBar->value() + d * (hlayerlist->height() / 4);
    hcScrollBar->setValue(std::clamp(pos, 0, hcScrollBar->maximum()));
    hlayerlist->update();
  };
}

// Hides the window rather than destroying it, so HLAYERS and its controls stay usable and
// CREATELAYERLIST can show it again.
void ThLayers::LAYERSCLOSE() {
  hide();
  ZELK3::COLOURON = false;
  ZELK3::CMENUGLYPH();
  S::REPAINTPANEL();
}

void ThLayers::closeEvent(QCloseEvent* e) {
  // Ignoring the event stops Qt from closing the window itself; LAYERSCLOSE does the hiding and
  // resets the shared state.
  e->ignore();
  LAYERSCLOSE();
}

void ThLayers::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // DORESIZE works through HLAYERS, so a resize is passed on only once that pointer refers to this
  // window.
  if (HLAYERS == this) DORESIZE();
}

void ThLayers::hcpaletteChange() {
  currentpalette = hcpalette->currentIndex();
  // An empty box reports index -1, which becomes 0 here, as in SETPALETTELIST.
  if (currentpalette < 0 || currentpalette > COLOURMOD::GETNUMPALETTES() - 1) currentpalette = 0;
  repaintList();
  ZELK3::COMPOSECOLOUR_973();
}

void ThLayers::hcb3Click() {
  if (!ZELK3::FOPEN) return;
  // The same button picks a colour for COLR fonts and opens the image folder for the other kinds,
  // matching the caption set by CREATELAYERLIST.
  if (kind() == ZELK3H::COLOUR_COLR) {
    COLOURSELECT();
  } else {
    OSSPEC::VIEWFOLDER(COLOURMOD::IMAGEFOLDER().string());
  }
}

// Paints the rows from the current glyph and scroll position, and passes a description of each row
// to the paint box. The context is the drawing context that onPaint receives.
void ThLayers::paintList(void* context) {
  auto* dc = static_cast<QZDRAW::HDC>(context);
  // Nothing is read from the layers or strikes while a deletion or a long operation is under way.
  if (ZELK3H::DELETING || ZELK3::DOPROGRESS) return;
  using namespace QZDRAW;
  SSETBUTTONS();
  const int w = hlayerlist->width(), h = hlayerlist->height();
  QT_FILLRECT(dc, 0, 0, w, h, QTWHITE);
  const uint8_t k = kind();
  const int rows = COLOURLISTLENGTH();
  if (rows == 0 && (k == ZELK3H::COLOUR_COLR || k == ZELK3H::COLOUR_SVG)) {
    text(dc, 24, 24, k == ZELK3H::COLOUR_COLR ? "No colour layers" : "No SVG Graphic");
    LAYERSEL = 0;
  }
  // The selection outlives a change of glyph, so it may point past the end of a shorter list.
  if (LAYERSEL > rows) LAYERSEL = 0;
  const int cell = thumbwidth + 50, cellh = thumbheight + 50;
  const uint16_t g = glyphNow();
  // The row of the current layer gets a bold title. This is separate from LAYERSEL, which decides
  // the shaded background.
  const int shown = NODES.ColourLayers.currentLayer + 1;
  int y = -hcScrollBar->value();
  QVariantList probe;
  for (int r = 1; r <= rows; ++r, y += rowHeight()) {
    if (y + rowHeight() < 0 || y > h) {
      // Rows outside the view are not drawn but are still recorded, with an empty title, so that
      // entry r - 1 keeps describing row r.
      probe.append(TPaintBox::row(QString(), r == LAYERSEL, QRect(0, y, w, rowHeight())));
      continue;
    }
    QPainter* p = QT_GETGCCONTEXTREF(dc);
    p->save();
    // Keeps tall or wide glyphs from spilling into neighbouring rows. The matching restore comes
    // before the title and the separator lines, which are drawn unclipped.
    p->setClipRect(0, y - 1, w, cellh + 1);
    const bool selected = r == LAYERSEL;
    if (selected) QT_FILLRECT(dc, 50, y - 1, w, y + cellh, QTPANELCOLOR);
    QT_FILLRECT(dc, 0, y - 1, cell, y + cellh, selected ? QTPANELCOLOR : QTWHITE);
    // A strike without an image for this glyph keeps a plain cell and no checkerboard.
    const bool image = k != ZELK3H::COLOUR_SBIX || hasImage(g, r - 1);
    if (r > 1 && image) checkerboard(dc, y - 1, selected);
    const int tx = thumbwidth + 60;
    std::string title;
    if (r == 1) {
      // In a COLR font with a recorded base glyph, row 1 shows that base, which can differ from
      // the glyph now open.
      const uint16_t base = k == ZELK3H::COLOUR_COLR && NODES.ColourLayers.baseGlyph != 0 ? baseGlyph() : g;
      drawOutline(dc, base, COLOURMOD::MAKECOLOUR(0, 0, 0, 255), y - 1);
      title = "Base glyph";
      text(dc, tx, y + 26, "Glyph: " + std::to_string(base));
      if (k == ZELK3H::COLOUR_SBIX && !COLOURMOD::ISCOLOURGLYPH(g)) text(dc, tx, y + 45, "No strikes");
    } else if (k == ZELK3H::COLOUR_COLR) {
      const auto& l = NODES.ColourLayers.layers;
      if (r == 2) {
        // Layers are stored from top to bottom starting at index 1, so drawing runs backwards and
        // layers[1] lands on top of the others.
        for (int e = layerCount(); e >= 1; --e) drawOutline(dc, l[e].glyph, layerColour(l[e]), y - 1);
        title = "Composite";
      } else {
        // Rows 1 and 2 are the base and the composite, so row 3 is layers[1].
        const NODESUNIT::TLAYER& layer = l[r - 2];
        drawOutline(dc, layer.glyph, layerColour(layer), y - 1);
        // Numbers count up from the bottom, the reverse of the row order: with 4 layers, row 3 is
        // "Layer #4 (top)" and row 6 is "Layer #1".
        title = "Layer #" + std::to_string(layerCount() - r + 3) + (r == 3 ? " (top)" : "");
        text(dc, tx, y + 26, "Glyph: " + std::to_string(layer.glyph));
        text(dc, tx, y + 45, layer.palette == -1 ? "Colour: Foreground" : "Colour: #" + std::to_string(layer.palette));
      }
    } else if (k == ZELK3H::COLOUR_SVG) {
      drawDocument(dc, g, y - 1);
      title = "SVG graphic";
      text(dc, tx, y + 26, std::to_string(g) + "-" + std::to_string(g) + ".svg");
    } else {
      // Strikes count from 1. SBIX_PPEM is indexed with that number directly, while the glyph's
      // own records start at 0 and need s - 1.
      const int32_t s = r - 1;
      title = "Strike " + std::to_string(s);
      text(dc, tx, y + 26, "ppem: " + std::to_string(COLOURSBIX::SBIX_PPEM[s]));
      // Guards the record access below: a glyph may lack an image in some strikes.
      if (hasImage(g, s)) {
        drawStrike(dc, g, s, y - 1);
        const COLOURSBIX::Tsbixglyph& rec = COLOURSBIX::SBIXGLYPHS()[g][size_t(s) - 1];
        text(dc, tx, y + 50, std::filesystem::path(COLOURSBIX::GETSBIXFILENAME(g, COLOURSBIX::SBIX_PPEM[s], rec.kind)).filename().string());
        text(dc, tx, y + 62, std::to_string(rec.width) + "x" + std::to_string(rec.height) + " px");
        text(dc, tx, y + 74, "(" + std::to_string(rec.originx) + "," + std::to_string(rec.originy) + ")");
      } else {
        text(dc, tx, y + 50, "No image");
      }
    }
    p->restore();
    text(dc, tx, y + 14, title, r == shown);
    probe.append(TPaintBox::row(QString::fromStdString(title), r == LAYERSEL, QRect(0, y, w, rowHeight())));
    QT_DRAWLINE(dc, 0, y + cellh, w, y + cellh, QTBLACK);
    // A second line makes the rule under the composite thicker, setting it apart from the single
    // layers.
    if (r == 2 && k == ZELK3H::COLOUR_COLR) QT_DRAWLINE(dc, 0, y + cellh - 1, w, y + cellh - 1, QTBLACK);
  }
  QT_DRAWLINE(dc, 0, 0, w, 0, QTGREYPEN);
  QT_DRAWLINE(dc, 0, h - 1, w, h - 1, QTGREYPEN);
  QT_DRAWLINE(dc, 0, 0, 0, h, QTGREYPEN);
  hlayerlist->setRows(probe);
}

void ThLayers::MouseDown(int, int y, bool context) {
  focusMain();
  const int32_t yy = y + hcScrollBar->value();
  // Turns the scrolled position into a row counted from 1. With rows of, say, 76 pixels, yy = 100
  // gives 1.32 + 0.5 = 1.82, rounded to row 2.
  const int32_t row = int32_t(zelk::pround(double(yy) / rowHeight() + 0.5));
  const int32_t rows = COLOURLISTLENGTH();
  const uint8_t k = kind();
  if (context) {
    // The menus are kept between clicks, so entries disabled for an earlier row must be enabled
    // again first.
    for (QMenu* m : {hmLayer, hmSVG, hmApple})
      for (QAction* a : m->actions()) a->setEnabled(true);
    hmApple_208->setEnabled(row >= 2 && hasImage(glyphNow(), row - 1));
    // Rows that have a menu: single layers in COLR, so not the base or the composite; the graphic
    // in SVG; all rows in sbix, the base included.
    const bool item = (k == ZELK3H::COLOUR_COLR && row > 2) || ((k == ZELK3H::COLOUR_SVG || k == ZELK3H::COLOUR_SBIX) && row > 1) ||
                      (k == ZELK3H::COLOUR_SBIX && row == 1);
    if (rows >= 1 && row >= 1 && row <= rows && item) {
      // The base row stands for no strike, so adding a new one is all it offers.
      if (k == ZELK3H::COLOUR_SBIX && row == 1)
        for (QAction* a : hmApple->actions()) a->setEnabled(a == hmApple_209);
      // Row 3 is the top layer and cannot go higher; the last row cannot go lower. With a single
      // layer there are 3 rows, both tests hold and all four move entries are off.
      if (row == 3) {
        hmLayer_204->setEnabled(false);
        hmLayer_205->setEnabled(false);
      }
      if (row == rows) {
        hmLayer_206->setEnabled(false);
        hmLayer_207->setEnabled(false);
      }
      // Set before the menu opens. popup returns at once and the chosen action runs later, so the
      // row has to be in LAYERSEL by then.
      LAYERSEL = row;
      SSETBUTTONS();
      hlayerlist->update();
      QMenu* menu = k == ZELK3H::COLOUR_COLR ? hmLayer : k == ZELK3H::COLOUR_SVG ? hmSVG : hmApple;
      menu->popup(QCursor::pos());
      return;
    }
  }
  // Reached by plain clicks and by context clicks on rows without a menu, such as the composite. A
  // click below the last row leaves the selection as it was.
  if (rows >= 1 && row >= 1 && row <= rows) {
    LAYERSEL = row;
    SSETBUTTONS();
    hlayerlist->update();
  }
}

// Takes the row from LAYERSEL, not from the mouse position, and opens it through UPDATEGLYPH_966.
void ThLayers::hlayerlistDblClick() {
  const int32_t rows = COLOURLISTLENGTH();
  if (rows == 0 || LAYERSEL < 1 || LAYERSEL > rows) return;
  // For sbix, a strike row that SBIX_HAS_STRIKE rejects for this glyph is ignored; the base row
  // passes without the test.
  if (kind() == ZELK3H::COLOUR_SBIX && LAYERSEL > 1 && !ZELK3::SBIX_HAS_STRIKE(glyphNow(), int16_t(LAYERSEL - 1))) return;
  SSETBUTTONS();
  hlayerlist->update();
  ZELK3::UPDATEGLYPH_966(uint32_t(LAYERSEL));
  hlayerlist->update();
  focusMain();
}

}  // namespace COLOURGUI
