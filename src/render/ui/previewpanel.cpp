// The preview strip's panel.
#include "render/ui/previewpanel.h"

#include <QVariant>

#include <QCloseEvent>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/zelk3_globals.h"
#include "app/zelk3_links.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "draw/qzdraw.h"
#include "fontwindows/glyphlist.h"
#include "model/kernst.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/zelk3h_records.h"
#include "render/freetypeint_import.h"
#include "render/ui/freetypeint_draw.h"
#include "render/freetypeint.h"
#include "render/freetypeman.h"
#include "render/ui/freetypeman_draw.h"

namespace ZELK3 {

namespace {
FREETYPEINT::TPreview& previewRecord(int k) {
  static std::unique_ptr<FREETYPEINT::TPreview> r[2] = {std::make_unique<FREETYPEINT::TPreview>(),
                                                        std::make_unique<FREETYPEINT::TPreview>()};
  return *r[k];
}
}  // namespace

FREETYPEINT::TPreview& GPREVIEW = previewRecord(0);
FREETYPEINT::TPreview& CMPREVIEW = previewRecord(1);

}  // namespace ZELK3

namespace PREVIEW {

using namespace QZDRAW;
using ZELK3::GPREVIEW;

TPreviewPanel* PREVIEWPANEL = nullptr;
int32_t LASTMODE = 0;
int32_t MARKEDSLOT = 0;
uint16_t KERNPARTNER = 0;

namespace {

QWidget* g_main = nullptr;

int32_t roundi(double v) { return static_cast<int32_t>(zelk::pround(v)); }

// Bitmap pixels (the strip's layout) to window pixels and back.
double ratio() { return GPREVIEW.pixelRatio > 0 ? GPREVIEW.pixelRatio : 1.0; }
int32_t toWindow(double bitmapPixels) { return roundi(bitmapPixels / ratio()); }

bool variationShown() { return ZELK3H::VARON && GPREVIEW.atLocation; }

// The strip's stale marks set by the editing session become the record's flags.
void takeStaleMarks() {
  if (ZELK3::PVTEXTSTALE) {
    GPREVIEW.parsed = 0;
    GPREVIEW.rendered = 0;
    ZELK3::PVTEXTSTALE = false;
  }
  if (ZELK3::PVSTALE) {
    GPREVIEW.rendered = 0;
    ZELK3::PVSTALE = false;
  }
}

void renderIfStale() {
  GPREVIEW.unitsPerEm = ZELK3H::METRICS.unitsPerEm;
  if (GPREVIEW.mode == 1) {
    if (!GPREVIEW.parsed) FREETYPEINT::PV_PARSEPREVIEW(GPREVIEW, GPREVIEW.text);
    if (!GPREVIEW.rendered)
      FREETYPEINT::PV_CREATEPREVIEWSTRING(GPREVIEW, static_cast<uint16_t>(ZELK3::GGG - 1), KERNPARTNER);
  } else if (!GPREVIEW.rendered && !ZELK3::MDOWN) {
    const bool master = ZELK3H::VARON && !GPREVIEW.atLocation && ZELK3H::VARSEL != 0;
    FREETYPEINT::PV_CREATEPREVIEW(GPREVIEW, master ? NODESUNIT::DEFAULTNODES : NODESUNIT::NODES);
  }
}

// The strip follows the ratio of the screen it is painted on: a bitmap of that many pixels per
// window pixel (the map preview's size bounds the window's), rendered anew. The drawing area
// stays in window pixels.
void matchRatio(double pixelRatio) {
  auto& g = GPREVIEW;
  if (pixelRatio == g.pixelRatio && g.bitmap.buffer) return;
  const uint16_t w = g.width, h = g.height;
  g.pixelRatio = pixelRatio;
  g.requestedWidth = static_cast<uint16_t>(QT_DEVICEPIXELS(ZELK3::CMPREVIEW.requestedWidth, pixelRatio));
  g.requestedHeight = static_cast<uint16_t>(QT_DEVICEPIXELS(ZELK3::CMPREVIEW.requestedHeight, pixelRatio));
  FREETYPEINT::PV_CREATEBITMAP(g);
  g.width = w;
  g.height = h;
  g.frame = FREETYPEINT::PV_PREVIEWRECT(g);
  g.rendered = 0;
}

void drawLabel(HDC dc, int32_t x, int32_t y, const std::string& s) {
  QT_DRAWTEXT(dc, zelk::wrap16(x), zelk::wrap16(y), s);
}

struct TSizeLabel {
  std::string text;
  int32_t x = 0, width = 0;  // window pixels
};

// The waterfall's size labels: each centred under its glyph's ink by the width its font gives it.
// The chosen size is labelled first, then the larger sizes, then the smaller ones; a label that
// would come nearer than a space's width to one already placed is left out, so that no two run
// together however narrow the cells are in window pixels (on a scaled screen the cells are drawn
// in device pixels and the labels' font in window pixels). The cells' lefts run in bitmap pixels
// from the strip's left.
std::vector<TSizeLabel> sizeLabels(int32_t left0, const std::function<int32_t(const std::string&)>& textWidth) {
  const auto& p = GPREVIEW;
  const int32_t gap = std::max(textWidth(" "), 2);
  std::vector<TSizeLabel> placed;
  auto label = [&](int i, int32_t left) {
    if (p.pixelSize[size_t(i)] == 0) return;
    std::string s = std::to_string(p.pixelSize[size_t(i)]);
    if (i == FREETYPEINT::LADDERSIZES) s += " ppem";
    const int32_t w = textWidth(s);
    const int32_t x = left0 + toWindow(left + p.inkWidth[size_t(i)] / 2.0) - w / 2;
    for (const TSizeLabel& o : placed)
      if (x < o.x + o.width + gap && o.x < x + w + gap) return;
    placed.push_back({s, x, w});
  };
  const int32_t centred = QZDRAW::QT_DEVICEPIXELS(p.width, ratio()) / 2 - p.cellWidth[size_t(p.sizeIndex)] / 2;
  int32_t left = centred;
  for (int i = p.sizeIndex; i <= FREETYPEINT::LADDERSIZES; ++i) {
    label(i, left);
    left += p.cellWidth[size_t(i)];
  }
  left = centred;
  for (int i = p.sizeIndex - 1; i >= 1; --i) {
    left -= p.cellWidth[size_t(i)];
    label(i, left);
  }
  return placed;
}

void waterfallLabels(HDC dc, int32_t left0, int32_t height) {
  const auto& p = GPREVIEW;
  const std::vector<TSizeLabel> labels = sizeLabels(left0, [dc](const std::string& s) { return QT_TEXTEXTENT(dc, s); });
  QVariantList shown;
  for (const TSizeLabel& l : labels) {
    drawLabel(dc, l.x, height - 4, l.text);
    shown.push_back(QVariantMap{{"text", QString::fromStdString(l.text)}, {"x", l.x}, {"w", l.width}});
  }
  // what the strip shows, for those who look at it from outside (the tests' probe)
  if (PREVIEWPANEL) PREVIEWPANEL->setProperty("probe", QVariantMap{{"labels", shown}});
  if (variationShown()) drawLabel(dc, 26, 12, p.locationLabel);
}

void textLabels(HDC dc, int32_t left0, int32_t height) {
  auto& p = GPREVIEW;
  const uint16_t current = static_cast<uint16_t>(ZELK3::GGG - 1);
  if (p.showMetrics) {
    for (int i = 1; i <= p.slotCount; ++i) {
      const int32_t x = left0 + toWindow(p.slotX[size_t(i)]);
      QT_DRAWNALINE(dc, x, 0, x, height, QTLLGREYPEN);
      const int32_t k = p.slotKerning[size_t(i)];
      if (ZELK3::KERNON && p.kerning && k != FREETYPEINT::NOKERN && i > 1) {
        const int32_t kx = x + toWindow(k * p.scale);
        QT_DRAWDASHLINE(dc, kx, 0, kx, height, QTLLGREYPEN);
      }
    }
  }
  if (MARKEDSLOT == 0 || MARKEDSLOT > p.slotCount || p.slotGlyph[size_t(MARKEDSLOT)] != current)
    MARKEDSLOT = p.currentSlot;
  const int32_t m = MARKEDSLOT;
  // what the strip shows, for those who look at it from outside (the tests' probe)
  QVariantMap shown{{"slots", p.slotCount}, {"markedSlot", m}, {"metrics", false}};
  if (p.showMetrics && m >= 1 && m <= p.slotCount && p.slotGlyph[size_t(m)] == current) {
    shown["metrics"] = true;
    const int32_t w = left0 + toWindow(p.slotX[size_t(m)]), a = left0 + toWindow(p.slotX[size_t(m) + 1]);
    QT_DRAWNALINE(dc, w, 0, w, 30, QTNEWLHSPEN);
    QT_DRAWNALINE(dc, w, height - 10, w, height, QTNEWLHSPEN);
    QT_DRAWNALINE(dc, a, 0, a, 30, QTNEWRHSPEN);
    QT_DRAWNALINE(dc, a, height - 10, a, height, QTNEWRHSPEN);
    const auto& n = NODESUNIT::NODES;
    const NODESUNIT::TBOUND b = n.IsCubic ? NODESUNIT::BOUNDS_GLYPHNEXACT(n) : NODESUNIT::BOUNDS_GLYPHN(n);
    const std::string lsb = "LSB: " + std::to_string(int32_t(b.xMin) - n.OriginX);
    drawLabel(dc, w - 2 - QT_TEXTEXTENT(dc, lsb), 10, lsb);
    drawLabel(dc, a + 3, 10, "RSB: " + std::to_string(int32_t(n.AdvanceX) - b.xMax));
    if (p.kerning && m < p.slotCount) {
      bool found = false;
      const int16_t v = TTHMOD::KERNPAIR(p.slotGlyph[size_t(m)], p.slotGlyph[size_t(m) + 1], found);
      if (found) {
        drawLabel(dc, a + 3, 24, "kern: " + std::to_string(v));
        shown["kern"] = v;
      }
    }
  }
  if (PREVIEWPANEL) PREVIEWPANEL->setProperty("probe", shown);
  std::string footer = std::to_string(p.textSize) + " ppem";
  if (variationShown()) footer += "   " + p.locationLabel;
  if (p.kerning) footer += " with kerning";
  drawLabel(dc, 10, height - 4, footer);
}

// The reference-font loaders of the map window go through FreeType; the editing session's
// variation location and the edit window's hit test reach the strip.
void installLoaders() {
  ZELK3SEAMS::SETPREVIEWTUPLE = [](const TTHMOD::TTUPLES& tuple, bool clearName) {
    GPREVIEW.location = tuple;
    if (clearName) GPREVIEW.locationLabel.clear();
    GPREVIEW.rendered = 0;
  };
  ZELK3::FILELINKS::SETPREVIEWVARIATION = [](bool on) {
    GPREVIEW.atLocation = on ? 1 : 0;
    GPREVIEW.rendered = 0;
  };
  LINECHECK::INPREVIEW = [](int16_t x, int16_t y) {
    return PREVIEWPANEL && PREVIEWPANEL->docked() && PREVIEWPANEL->isVisible() &&
           FREETYPEINT::PV_INRECT(FREETYPEINT::PV_PREVIEWRECT(GPREVIEW), x, y);
  };
  GLYPHLIST::LOADFONTFT = [](const std::string& file) {
    FREETYPEINT::FTINIT();
    return FREETYPEINT::LOADFONTFT(file);
  };
  GLYPHLIST::LOADGLYPHFT = [](NODESUNIT::TNODES& nodes, uint32_t& code, const std::string& file, uint16_t glyph,
                              uint16_t& size) { return FREETYPEINT::LOADGLYPHFT(nodes, code, file, glyph, size); };
}

}  // namespace

TPreviewPanel::TPreviewPanel(QWidget* main) : QWidget(main, Qt::Tool) {
  setObjectName(QStringLiteral("PreviewPanel"));
  setWindowTitle(QStringLiteral("Glyph preview"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  bResize = new QToolButton(this);
  bResize->setObjectName(QStringLiteral("bResize"));
  bResize->setFixedSize(15, 15);
  bResize->hide();
  bMenu = new QToolButton(this);
  bMenu->setObjectName(QStringLiteral("bMenu"));
  bMenu->setFixedSize(15, 15);
  bMenu->move(0, 0);
  bMenu->setAutoRaise(true);
  bMenu->setIcon(QIcon(QStringLiteral(":/zelk/icons/menuXN5.svg")));
  bMenu->setToolTip(QStringLiteral("Preview options"));
  connect(bMenu, &QToolButton::clicked, this, [this] { MenuClick(); });
  sHoriz = new QScrollBar(Qt::Horizontal, this);
  sHoriz->setObjectName(QStringLiteral("sHoriz"));
  connect(sHoriz, &QScrollBar::valueChanged, this, [this](int v) { Hscroll(v); });
}

void TPreviewPanel::MenuClick() {
  QMenu* menu = ZELK3::GLOBAL_HPREVIEWMENU;
  if (menu) menu->exec(bMenu->mapToGlobal(QPoint(0, bMenu->height())));
  if (g_main) g_main->activateWindow();
}

void TPreviewPanel::Hscroll(int position) {
  if (GPREVIEW.mode == LASTMODE) {
    if (GPREVIEW.mode == 1) {
      GPREVIEW.textSize = static_cast<uint16_t>(position);
    } else {
      GPREVIEW.sizeIndex = position;
    }
    GPREVIEW.rendered = 0;
    update();
  } else {
    LASTMODE = GPREVIEW.mode;
  }
}

// The colour glyphs of the text line, drawn over the grey bitmap at their slots, in window pixels
// at the size the grey glyphs show.
static void drawColourSlots(HDC dc, int32_t left, int32_t top, int32_t width, int32_t height) {
  const int32_t deviceRows = std::min<int32_t>(QT_DEVICEPIXELS(height, ratio()), int32_t(GPREVIEW.bitmap.rows));
  const int32_t rows = std::min<int32_t>(height, toWindow(GPREVIEW.bitmap.rows));
  if (rows <= 0 || width <= 0) return;
  if (!FREETYPEMAN::FTLIB) FREETYPEMAN::FTLIB = FREETYPEINT::FTLIBRARY();
  const FREETYPEMAN::TCOLOURRENDERHOOKS& h = FREETYPEMAN::COLOURHOOKS();
  const uint8_t kind = FREETYPEMAN::COLOURKIND();
  const int32_t baseline = top + toWindow(deviceRows - 1 - GPREVIEW.baselineRow);
  const double scale = GPREVIEW.scale / ratio();
  const auto ppem = static_cast<uint16_t>(std::max(toWindow(GPREVIEW.textSize), 1));
  static const std::unique_ptr<NODESUNIT::TNODES> layers = NODESUNIT::newNodes();
  std::unique_ptr<QImage> documents;
  const int32_t count = std::clamp(GPREVIEW.slotCount, 0, FREETYPEINT::MAXSLOTS);
  for (int32_t i = 1; i <= count; ++i) {
    const size_t si = static_cast<size_t>(i);
    if (!GPREVIEW.slotColour[si]) continue;
    const uint16_t g = GPREVIEW.slotGlyph[si];
    const int32_t x = left + toWindow(GPREVIEW.slotOrigin[si]);
    if (kind == ZELK3H::COLOUR_COLR && h.GETCOLOURINFO && h.GETCOLOUR) {
      h.GETCOLOURINFO(g, *layers);
      const NODESUNIT::TCOLOURLAYERS& c = layers->ColourLayers;
      for (int e = std::min<int>(c.layerCount, NODESUNIT::MAXLAYERS); e >= 1; --e)
        FREETYPEMAN::FT_RENDER_COLOUR_GLYPH(dc, c.layers[e].glyph, x, baseline, 0,
                                            h.GETCOLOUR(static_cast<uint16_t>(c.layers[e].palette), 1), scale);
    } else if (kind == ZELK3H::COLOUR_SBIX) {
      FREETYPEMAN::FT_RENDER_COLOUR_SBIXGLYPH(dc, g, x, baseline, ppem, 0, false);
    } else if (kind == ZELK3H::COLOUR_SVG) {
      if (!documents) {
        documents = std::make_unique<QImage>(width, rows, QImage::Format_RGBA8888_Premultiplied);
        documents->fill(Qt::transparent);
      }
      FREETYPEMAN::FT_RENDER_COLOUR_SVGGLYPH(documents->bits(), width, rows, g, x - left, baseline - top, ppem);
    }
  }
  if (documents) QT_GETGCCONTEXTREF(dc)->drawImage(left, top, *documents);
}

void TPreviewPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TQTCONTEXT ctx(&painter);
  HDC dc = &ctx;
  const QRect r = rect();
  painter.fillRect(r, palette().window());
  if (ZELK3::DOPROGRESS) return;
  if (docked()) QT_FRAMERECT(dc, 0, 0, r.width() - 1, r.height() - 1, QT_COLOUR(200, 200, 200));
  const int32_t left = borderWidth, top = borderWidth;
  QT_FILLRECT(dc, left, top, r.width() - borderWidth, r.height() - borderWidth, QTWHITE);
  GPREVIEW.shown = ZELK3::PREVIEWSHOWN() ? 1 : 0;
  if (!GPREVIEW.shown || !ZELK3::FOPEN) return;
  takeStaleMarks();
  matchRatio(QT_PIXELRATIO(dc));
  renderIfStale();
  const int32_t height = GPREVIEW.height;
  FREETYPEINT::FT_DRAW_BITMAP(dc, left, top, r.width() - 2 * borderWidth, height - 1, false, GPREVIEW.bitmap, ratio());
  if (GPREVIEW.mode == 1) drawColourSlots(dc, left, top, r.width() - 2 * borderWidth, height - 1);
  QT_SETFONT(dc, "Arial", 9);
  QT_SETPEN(dc, QTTRACEGREYBRUSH);
  QT_SETFILL(dc, QTTRACEGREYBRUSH);
  if (GPREVIEW.mode == 0) {
    waterfallLabels(dc, left, height);
  } else {
    textLabels(dc, left, height);
  }
}

void TPreviewPanel::mousePressEvent(QMouseEvent* e) {
  lastPoint_ = e->position().toPoint();
  QWidget::mousePressEvent(e);
}

void TPreviewPanel::mouseDoubleClickEvent(QMouseEvent* e) {
  lastPoint_ = e->position().toPoint();
  if (GPREVIEW.mode == 1 && ZELK3::FOPEN) {
    uint16_t glyph = 0, partner = 0;
    // the bitmap column under the middle of the window pixel clicked
    const double column = std::floor((lastPoint_.x() - borderWidth + 0.5) * ratio());
    const int32_t slot = SLOTAT(static_cast<int32_t>(column), glyph, partner);
    if (slot != 0) MARKEDSLOT = slot;
    if (glyph != 0) {
      KERNPARTNER = 0;
      ZELK3::ZELK3_GETGLYPH(glyph, partner);
      GPREVIEW.rendered = 0;
      update();
    }
  }
  QWidget::mouseDoubleClickEvent(e);
}

bool TPreviewPanel::event(QEvent* e) {
  // on another screen, or the same one scaled anew, the next paint renders at its ratio
  if (QZDRAW::QT_RATIOEVENT(e)) update();
  return QWidget::event(e);
}

void TPreviewPanel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (sHoriz) {
    sHoriz->setGeometry(borderWidth, height() - sHoriz->height() - borderWidth, width() - 2 * borderWidth,
                        sHoriz->height());
  }
  GPREVIEW.width = static_cast<uint16_t>(std::max(0, width()));
  GPREVIEW.height = static_cast<uint16_t>(std::max(0, height() - (sHoriz ? sHoriz->height() : 13) + 1));
  GPREVIEW.rendered = 0;
  update();
}

void TPreviewPanel::closeEvent(QCloseEvent* e) {
  // the close box only hides the panel
  e->ignore();
  ZELK3LINKS::SETNUM(ZELK3LINKS::NUM::PREVIEWON, 0);
  GPREVIEW.shown = 0;
  hide();
  ZELK3::CMENUGLYPH();
  if (g_main) g_main->activateWindow();
}

TPreviewPanel* CREATEPREVIEWPANEL(QWidget* main) {
  g_main = main;
  installLoaders();
  FREETYPEINT::FTINIT();
  // the two preview records: the map preview's 1224 x 240 bitmap bounds the strip, which draws
  // into a bitmap of that size through a 400 x 100 view
  auto& cm = ZELK3::CMPREVIEW;
  cm.requestedWidth = 1224;
  cm.requestedHeight = 240;
  cm.x = cm.y = 0;
  auto& g = GPREVIEW;
  g.requestedWidth = cm.requestedWidth;
  g.requestedHeight = cm.requestedHeight;
  g.x = 86;
  g.y = 46;
  FREETYPEINT::PV_CREATEBITMAP(g);
  g.pixelRatio = 1;  // the bitmap just made has one pixel per window pixel; a scaled screen remakes it
  g.width = 400;
  g.height = 100;
  g.shown = 0;
  g.text = ZELK3LINKS::GETTEXT(ZELK3LINKS::TEXT::PREVIEWTEXT);
  if (g.text.empty()) g.text = "AaBbCcDdEeFfGgHh";
  g.parsed = 0;
  g.y = 100;
  auto* panel = new TPreviewPanel(main);
  PREVIEWPANEL = panel;
  panel->setMinimumSize(200, 50);
  panel->setMaximumSize(cm.requestedWidth, cm.requestedHeight);
  panel->sHoriz->setFixedHeight(13);
  panel->resize(g.width, g.height + 15);
  panel->move(g.x, 100);
  // text size and size index as the strip starts
  g.textSize = 32;
  g.sizeIndex = 17;
  {
    const QSignalBlocker block(panel->sHoriz);
    panel->sHoriz->setRange(1, FREETYPEINT::LADDERSIZES);
    panel->sHoriz->setValue(g.sizeIndex);
  }
  LASTMODE = g.mode;
  return panel;
}

void DOCKUNDOCKPREVIEW() {
  TPreviewPanel* p = PREVIEWPANEL;
  if (!p || !g_main) return;
  const bool visible = p->isVisible();
  if (p->docked()) {
    const QPoint at = g_main->mapToGlobal(QPoint(GPREVIEW.x, GPREVIEW.y - 22));
    p->setParent(g_main, Qt::Tool);
    p->move(at);
  } else {
    p->setParent(g_main, Qt::Widget);
    p->move(GPREVIEW.x, GPREVIEW.y);
    if (g_main->width() - 100 < p->width()) p->resize(g_main->width() - 100, p->height());
  }
  p->setVisible(visible);
  p->raise();
}

void SETPREVIEWMODE(int32_t mode) {
  LASTMODE = GPREVIEW.mode;
  GPREVIEW.mode = mode;
  if (PREVIEWPANEL) {
    // the range switch moves the scroll bar: that change is not a choice of the user
    const QSignalBlocker block(PREVIEWPANEL->sHoriz);
    if (mode == 1) {
      PREVIEWPANEL->sHoriz->setRange(4, 160);
      PREVIEWPANEL->sHoriz->setValue(GPREVIEW.textSize);
    } else {
      PREVIEWPANEL->sHoriz->setRange(1, FREETYPEINT::LADDERSIZES);
      PREVIEWPANEL->sHoriz->setValue(GPREVIEW.sizeIndex);
    }
  }
  LASTMODE = mode;
  GPREVIEW.rendered = 0;
  if (PREVIEWPANEL) PREVIEWPANEL->update();
}

int32_t SLOTAT(int32_t x, uint16_t& glyph, uint16_t& partner) {
  int32_t slot = 0;
  glyph = partner = 0;
  for (int i = 1; i <= GPREVIEW.slotCount && i <= FREETYPEINT::MAXSLOTS; ++i) {
    if (x < GPREVIEW.slotX[size_t(i)] || x > GPREVIEW.slotX[size_t(i) + 1]) continue;
    glyph = GPREVIEW.slotGlyph[size_t(i)];
    partner = i < GPREVIEW.slotCount ? GPREVIEW.slotGlyph[size_t(i) + 1] : 0;
    slot = i;
  }
  return slot;
}

void SETKERNGLYPH(uint16_t partner) {
  KERNPARTNER = partner;
  MARKEDSLOT = 0;
}

}  // namespace PREVIEW
