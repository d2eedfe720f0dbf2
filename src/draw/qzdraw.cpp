// Contexts, lines, shapes, text and the offscreen buffer.
#include "draw/qzdraw.h"

#include "colour/zelkmedia.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "draw/qzdraw_private.h"
#include "model/pascal.h"

namespace QZDRAW {

namespace {

// Bounds shared by all contexts: QT_HLINE, QT_VLINE and QT_HDASHLINE skip lines outside it and
// take their end points from it.
NODESUNIT::TRECT g_screct;

// The offscreen buffer: an image, the painter that stays open on it and its context.
struct TBUFFER {
  // Members are destroyed in reverse order, so the context and the painter go before the image
  // they point at.
  QImage image;
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<TQTCONTEXT> context;
};
std::unique_ptr<TBUFFER> g_buffer;

// The path QT_DRAWPOLYBEZIER builds over several calls.
QPainterPath& polyPath() {
  static QPainterPath p;
  return p;
}

void makeBuffer(uint16_t w, uint16_t h, QImage::Format format, double ratio = 1.0) {
  g_buffer = std::make_unique<TBUFFER>();
  g_buffer->image = QImage(w, h, format);
  // Set before the painter opens, so that drawing is in window pixels: with ratio 2 an image 200
  // wide is drawn on from x 0 to 100.
  g_buffer->image.setDevicePixelRatio(ratio);
  g_buffer->painter = std::make_unique<QPainter>(&g_buffer->image);
  g_buffer->context = std::make_unique<TQTCONTEXT>(g_buffer->painter.get());
}

void resetBuffer() {
  TQTCONTEXT* c = g_buffer->context.get();
  c->painter->resetTransform();
  // Source mode replaces old pixels with white whatever mode was left on the painter; under the
  // multiply that QT_DRAWCOVERAGE may leave, white would change nothing.
  c->painter->setCompositionMode(QPainter::CompositionMode_Source);
  c->painter->fillRect(QRectF(0, 0, g_buffer->image.width(), g_buffer->image.height()), Qt::white);
  c->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  c->stroke = QTBLACK;
  c->fill = QTBLACK;
  c->width = 0.01;
}

QImage imageOfFreeImage(FIBITMAP* bmp, QImage::Format format) {
  if (!bmp || ZELKMEDIA::MEDIA().FreeImage_GetBPP(bmp) != 32) return {};
  const int w = static_cast<int>(ZELKMEDIA::MEDIA().FreeImage_GetWidth(bmp));
  const int h = static_cast<int>(ZELKMEDIA::MEDIA().FreeImage_GetHeight(bmp));
  const int pitch = static_cast<int>(ZELKMEDIA::MEDIA().FreeImage_GetPitch(bmp));
  const uchar* bits = ZELKMEDIA::MEDIA().FreeImage_GetBits(bmp);
  if (w <= 0 || h <= 0 || !bits) return {};
  // stored bottom row first: wrap it and turn it upright
  QImage wrapped(bits, w, h, pitch, format);
  // The wrapped image borrows the bitmap's pixels without copying, so bmp must stay loaded until
  // the picture is drawn.
  return wrapped.mirrored(false, true);
}

bool renderImage(HDC dc, const QImage& img, uint16_t x, uint16_t y, uint16_t w, uint16_t h, bool half) {
  TQTCONTEXT* c = CTX(dc);
  if (!c || img.isNull()) return false;
  QPainter* p = c->painter;
  p->save();
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->setOpacity(half ? 0.5 : 1.0);
  // positions are 16-bit signed view coordinates: a picture may start left of or above the view
  const double left = static_cast<int16_t>(x), bottom = static_cast<int16_t>(y);
  // x 65516 becomes -20, and y names the bottom edge: with y 100 and h 40 the picture covers rows
  // 60 to 99.
  p->drawImage(QRectF(left, bottom - h, w, h), img);
  p->restore();
  return true;
}

}  // namespace

// ---- private helpers shared with the glyph and mark routines -----------------------------------

TQTCONTEXT* CTX(HDC dc) {
  // A null dc means the offscreen buffer; with no buffer either the result is null, which callers
  // check before they draw.
  if (dc) return dc;
  return g_buffer ? g_buffer->context.get() : nullptr;
}

QPen STROKEPEN(const TQTCONTEXT& c, double alpha) {
  QPen pen(QT_QCOLOR(c.stroke, alpha));
  pen.setWidthF(c.width);
  pen.setCapStyle(c.cap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

void STROKEPATH(TQTCONTEXT& c, const QPainterPath& path, double alpha) { c.painter->strokePath(path, STROKEPEN(c, alpha)); }

void FILLPATH(TQTCONTEXT& c, const QPainterPath& path) { c.painter->fillPath(path, QBrush(QT_QCOLOR(c.fill))); }

void SETAA(TQTCONTEXT& c, bool on) { c.painter->setRenderHint(QPainter::Antialiasing, on); }

QPainterPath LINEPATH(double x1, double y1, double x2, double y2) {
  QPainterPath p;
  p.moveTo(x1, y1);
  p.lineTo(x2, y2);
  return p;
}

// ---- colours and contexts ------------------------------------------------------------------------

QColor QT_QCOLOR(const TQTCOLOR& c, double alpha) { return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), static_cast<float>(alpha)); }

TQTCOLOR QT_NODECOLOUR(const NODEDRAW::TNODECOLOUR& c) {
  // Clamps before narrowing: 300 gives 255 and -5 gives 0, where a bare cast would wrap 300 to 44.
  auto byte = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  return QT_COLOUR(byte(c.r), byte(c.g), byte(c.b));
}

QPen QT_NODEPEN(const NODEDRAW::TNODECOLOUR& c, double width) {
  QPen pen(QT_QCOLOR(QT_NODECOLOUR(c)));
  pen.setWidthF(width);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

QBrush QT_NODEBRUSH(const NODEDRAW::TNODECOLOUR& c) { return QBrush(QT_QCOLOR(QT_NODECOLOUR(c))); }

TQTCONTEXT::TQTCONTEXT(QPainter* p) : painter(p) {}

TQTBACKBUFFER::TQTBACKBUFFER(QWidget* widget) : widget_(widget) {}
// Closing calls widget_->update() if a painter is still open, so the widget has to outlive an open
// back buffer.
TQTBACKBUFFER::~TQTBACKBUFFER() { end(); }

HDC TQTBACKBUFFER::begin() {
  // An earlier drawing is closed first, which makes its context invalid and frees the image from
  // its painter before it may be replaced.
  end();
  // A QImage with a zero side is null and cannot be painted on, hence at least 1 x 1.
  const QSize size = widget_->size().expandedTo(QSize(1, 1));
  // The pixels are kept while the size is unchanged, so new drawing goes on top of the last one; a
  // resize starts transparent.
  if (image_.size() != size) {
    image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
  }
  painter_ = std::make_unique<QPainter>(&image_);
  context_ = std::make_unique<TQTCONTEXT>(painter_.get());
  return context_.get();
}

void TQTBACKBUFFER::end() {
  if (!painter_) return;
  // The context holds a bare pointer to the painter, so it goes first.
  context_.reset();
  painter_->end();
  painter_.reset();
  widget_->update();
}

void TQTBACKBUFFER::paint(QPainter& p) const {
  if (!image_.isNull()) p.drawImage(0, 0, image_);
}

QPainter* QT_GETGCCONTEXTREF(HDC dc) {
  TQTCONTEXT* c = CTX(dc);
  return c ? c->painter : nullptr;
}

void QT_SETPEN(HDC dc, const TQTCOLOR& c) {
  if (TQTCONTEXT* x = CTX(dc)) x->stroke = c;
}
void QT_SETFILL(HDC dc, const TQTCOLOR& c) {
  if (TQTCONTEXT* x = CTX(dc)) x->fill = c;
}
void QT_SETPENWIDTH(HDC dc, int32_t w) {
  if (TQTCONTEXT* x = CTX(dc)) x->width = w;
}
void QT_ANTIALIAS(HDC dc, int32_t on) {
  if (TQTCONTEXT* x = CTX(dc)) SETAA(*x, on != 0);
}
void QT_SETSCRECT(const NODESUNIT::TRECT& r) { g_screct = r; }
NODESUNIT::TRECT QT_GETSCRECT() { return g_screct; }

// ---- lines and shapes ----------------------------------------------------------------------------

void QT_DRAWLINE(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TQTCOLOR& col) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->stroke = col;
  SETAA(*c, true);
  STROKEPATH(*c, LINEPATH(x1, y1, x2, y2));
  // Smoothing is switched off again since QT_FRAMERECT sets no hint of its own and takes what it
  // finds.
  SETAA(*c, false);
}

void QT_DRAWALPHALINE(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TQTCOLOR& col, double alpha) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->stroke = col;
  SETAA(*c, false);
  STROKEPATH(*c, LINEPATH(x1, y1, x2, y2), alpha);
}

void QT_DRAWNALINE(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TQTCOLOR& col) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->stroke = col;
  // This width stays on the context, so a later QT_DRAWLINE also strokes 1 wide until
  // QT_SETPENWIDTH changes it.
  c->width = 1;
  SETAA(*c, false);
  STROKEPATH(*c, LINEPATH(x1, y1, x2, y2));
}

void QT_DRAWDASHLINE(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TQTCOLOR& col) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->stroke = col;
  c->width = 1;
  SETAA(*c, false);
  QPen pen = STROKEPEN(*c);
  // Dash lengths count in pen widths; the width of 1 set above makes this 2 pixels on, 2 off.
  pen.setDashPattern({2, 2});
  pen.setDashOffset(0);
  c->painter->strokePath(LINEPATH(x1, y1, x2, y2), pen);
}

void QT_HLINE(HDC dc, int32_t y) {
  TQTCONTEXT* c = CTX(dc);
  if (!c || y < g_screct.Top || y > g_screct.Bottom) return;
  c->width = 1;
  SETAA(*c, false);
  STROKEPATH(*c, LINEPATH(g_screct.Left, y, g_screct.Right, y));
}

void QT_VLINE(HDC dc, int32_t x) {
  TQTCONTEXT* c = CTX(dc);
  if (!c || x < g_screct.Left || x > g_screct.Right) return;
  c->width = 1;
  SETAA(*c, false);
  STROKEPATH(*c, LINEPATH(x, g_screct.Top, x, g_screct.Bottom));
}

void QT_HDASHLINE(HDC dc, int32_t y, const std::string& label) {
  TQTCONTEXT* c = CTX(dc);
  // The 20 extra pixels keep the label of a line just below the area: with Bottom 400 and y 402
  // its baseline is at 398.
  if (!c || y < g_screct.Top || y > g_screct.Bottom + 20) return;
  c->width = 1;
  SETAA(*c, false);
  QPen pen = STROKEPEN(*c);
  pen.setDashPattern({3, 1});
  c->painter->strokePath(LINEPATH(0, y, g_screct.Right, y), pen);
  QT_DRAWTEXT(c, 3, static_cast<int16_t>(y - 4), label);
}

void QT_FRAMERECT(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, const TQTCOLOR& col) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->stroke = col;
  QPainterPath p;
  p.addRect(QRectF(left, top, right - left, bottom - top));
  STROKEPATH(*c, p);
}

void QT_FILLRECT(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, const TQTCOLOR& col) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->fill = col;
  // right and bottom are just outside the filled area: left 10 and right 20 fill columns 10 to 19.
  c->painter->fillRect(QRectF(left, top, right - left, bottom - top), QT_QCOLOR(col));
}

void QT_DRAWELLIPSE(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, const TQTCOLOR& col) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->stroke = col;
  QPainterPath p;
  p.addEllipse(QRectF(left, top, right - left, bottom - top));
  SETAA(*c, true);
  STROKEPATH(*c, p);
  SETAA(*c, false);
}

void QT_FILLELLIPSE(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, const TQTCOLOR& col) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->fill = col;
  QPainterPath p;
  p.addEllipse(QRectF(left, top, right - left, bottom - top));
  SETAA(*c, true);
  FILLPATH(*c, p);
  SETAA(*c, false);
}

void QT_ROUNDRECT(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t radius,
                  const TQTCOLOR& col) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->stroke = col;
  const double l = left, t = top, r = right, b = bottom, rad = radius;
  QPainterPath p;
  // Qt counts angles counter-clockwise from three o'clock, so sweeps of -90 run clockwise, and
  // arcTo joins the corners with straight lines. For 0, 0, 100, 40 with radius 10 the path goes
  // (0,20), (0,10), (10,0), (90,0), (100,10) and on round to the start.
  p.moveTo(l, (t + b) / 2);
  p.arcTo(QRectF(l, t, 2 * rad, 2 * rad), 180, -90);            // top left
  p.arcTo(QRectF(r - 2 * rad, t, 2 * rad, 2 * rad), 90, -90);    // top right
  p.arcTo(QRectF(r - 2 * rad, b - 2 * rad, 2 * rad, 2 * rad), 0, -90);  // bottom right
  p.arcTo(QRectF(l, b - 2 * rad, 2 * rad, 2 * rad), 270, -90);   // bottom left
  p.closeSubpath();
  SETAA(*c, true);
  STROKEPATH(*c, p);
  SETAA(*c, false);
}

void QT_DRAWPOLYBEZIER(HDC dc, int16_t x0, int16_t y0, int16_t c1x, int16_t c1y, int16_t c2x, int16_t c2y, int16_t x1,
                       int16_t y1, bool begin, bool finish, bool close) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  QPainterPath& p = polyPath();
  // x0 and y0 count only here; a later segment starts where the one before ended. A path left
  // unfinished is dropped.
  if (begin) {
    p = QPainterPath();
    p.moveTo(x0, y0);
    c->cap = Qt::RoundCap;
  }
  p.cubicTo(c1x, c1y, c2x, c2y, x1, y1);
  if (finish) {
    if (close) p.closeSubpath();
    // Stroking the whole path at once gives joins between the segments, where separate strokes
    // would only meet with their caps.
    STROKEPATH(*c, p);
    c->cap = Qt::FlatCap;
    p = QPainterPath();
  }
}

// ---- text ----------------------------------------------------------------------------------------

namespace {
void setFont(HDC dc, const std::string& name, uint16_t size, bool upwards) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  QFont f(QString::fromStdString(name));
  // Qt rejects a pixel size of 0, so 1 is the least.
  f.setPixelSize(size > 0 ? size : 1);
  c->painter->setFont(f);
  c->font90 = upwards;
}

void drawText(TQTCONTEXT& c, int16_t x, int16_t y, const std::string& text) {
  QPainter* p = c.painter;
  p->save();
  p->setPen(QT_QCOLOR(c.fill));
  // Moving before turning makes (x, y) the point the text turns about; -90 then runs it upwards
  // from there.
  p->translate(x, y);
  if (c.font90) p->rotate(-90);
  p->drawText(QPointF(0, 0), QString::fromStdString(text));
  p->restore();
}
}  // namespace

void QT_SETFONT(HDC dc, const std::string& name, uint16_t size) { setFont(dc, name, size, false); }
void QT_SETFONT90(HDC dc, const std::string& name, uint16_t size) { setFont(dc, name, size, true); }

void QT_DRAWTEXT(HDC dc, int16_t x, int16_t y, const std::string& text) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  SETAA(*c, true);
  c->painter->setRenderHint(QPainter::TextAntialiasing, true);
  drawText(*c, x, y, text);
  SETAA(*c, false);
}

void QT_DRAWTEXTNA(HDC dc, int16_t x, int16_t y, const std::string& text) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  SETAA(*c, false);
  c->painter->setRenderHint(QPainter::TextAntialiasing, false);
  drawText(*c, x, y, text);
}

int32_t QT_TEXTEXTENT(HDC dc, const std::string& text) {
  TQTCONTEXT* c = CTX(dc);
  if (!c || text.empty()) return 0;
  // Measures the advance with the font last set by QT_SETFONT or QT_SETFONT90; for upward text
  // this is the height taken up.
  QFontMetricsF fm(c->painter->font());
  return static_cast<int32_t>(zelk::pround(fm.horizontalAdvance(QString::fromStdString(text))));
}

uint16_t QT_DRAWUNICODECHAR(HDC dc, int16_t x, int16_t y, uint16_t ch, const std::string& font, uint16_t size) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return 0;
  QFont f(QString::fromStdString(font));
  f.setPixelSize(size > 0 ? size : 1);
  QRawFont raw = QRawFont::fromFont(f);
  if (!raw.isValid()) return 0;
  const QChar qc(static_cast<char16_t>(ch));
  const QList<quint32> ids = raw.glyphIndexesForString(QString(qc));
  // Glyph 0 is the font's missing-glyph box; returning 0 tells the caller that nothing was drawn.
  if (ids.isEmpty() || ids.first() == 0) return 0;
  const quint32 gid = ids.first();
  const QRectF box = raw.boundingRect(gid);
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes({gid});
  run.setPositions({QPointF(0, 0)});
  QPainter* p = c->painter;
  SETAA(*c, true);
  p->save();
  p->setPen(QT_QCOLOR(c->fill));
  // Shifts the origin left by half the glyph's box: for x 100 and a box 12 wide it stands at 94.
  p->drawGlyphRun(QPointF(x - box.width() / 2.0, y), run);
  p->restore();
  SETAA(*c, false);
  return static_cast<uint16_t>(gid);
}

// ---- offscreen buffer and bitmaps ----------------------------------------------------------------

void QT_CREATEBUFFER(uint16_t w, uint16_t h, double ratio) {
  // A ratio that changes neither side counts as 1. This covers NaN too, which would never compare
  // equal below and so rebuild the buffer at each call.
  if (QT_DEVICEPIXELS(w, ratio) == w && QT_DEVICEPIXELS(h, ratio) == h) ratio = 1.0;
  // A zero side becomes 1, and the upper limit fits the 16-bit parameters of makeBuffer: 40000 at
  // ratio 2 gives 65535, not 80000.
  const int ww = std::clamp(QT_DEVICEPIXELS(w > 0 ? w : 1, ratio), 1, 65535);
  const int hh = std::clamp(QT_DEVICEPIXELS(h > 0 ? h : 1, ratio), 1, 65535);
  if (!g_buffer || g_buffer->image.format() != QImage::Format_Grayscale8 || g_buffer->image.width() != ww ||
      g_buffer->image.height() != hh || g_buffer->image.devicePixelRatio() != ratio) {
    QT_RELEASEBUFFER();
    makeBuffer(static_cast<uint16_t>(ww), static_cast<uint16_t>(hh), QImage::Format_Grayscale8, ratio);
  }
  resetBuffer();
}

void QT_CREATECOLOURBUFFER(uint16_t w, uint16_t h) {
  // The buffer is made anew at each call; pointers from QT_BUFFERIMAGE or QT_GETBUFFERBITS to the
  // old one become invalid.
  QT_RELEASEBUFFER();
  makeBuffer(w > 0 ? w : 1, h > 0 ? h : 1, QImage::Format_RGBA8888_Premultiplied);
  resetBuffer();
}

void QT_RELEASEBUFFER() {
  if (!g_buffer) return;
  g_buffer->context.reset();
  g_buffer->painter->end();
  g_buffer.reset();
}

bool QT_HASBUFFER() { return g_buffer != nullptr; }
QImage* QT_BUFFERIMAGE() { return g_buffer ? &g_buffer->image : nullptr; }

namespace {
QImage* imageOf(HDC dc) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return nullptr;
  QPaintDevice* dev = c->painter->device();
  // A window's painter has a widget as its device; only the image type tag makes this cast valid,
  // and other devices give null.
  return dev && dev->devType() == QInternal::Image ? static_cast<QImage*>(dev) : nullptr;
}
}  // namespace

uint8_t* QT_GETBUFFERBITS(HDC dc) {
  QImage* img = imageOf(dc);
  return img ? img->bits() : nullptr;
}

int32_t QT_GETBUFFERSTRIDE(HDC dc) {
  QImage* img = imageOf(dc);
  // Can be more than the width: QImage pads rows to 4 bytes, so 101 grey pixels take 104.
  return img ? static_cast<int32_t>(img->bytesPerLine()) : 0;
}

namespace {
void drawBuffer(HDC dc, int16_t x, int16_t y, QPainter::CompositionMode mode) {
  TQTCONTEXT* c = CTX(dc);
  // The buffer cannot be drawn onto itself, so a null dc, which CTX turns into the buffer, does
  // nothing here.
  if (!c || !g_buffer || c == g_buffer->context.get()) return;
  QPainter* p = c->painter;
  p->save();
  p->setCompositionMode(mode);
  p->drawImage(QPointF(x, y), g_buffer->image);
  p->restore();
}
}  // namespace

// Multiplying by white leaves the target as it was, so only the buffer's darker pixels show.
void QT_DRAWBUFFER(HDC dc, int16_t x, int16_t y) { drawBuffer(dc, x, y, QPainter::CompositionMode_Multiply); }
void QT_DRAWBUFFEROVER(HDC dc, int16_t x, int16_t y) { drawBuffer(dc, x, y, QPainter::CompositionMode_SourceOver); }

bool QT_RENDERFI(HDC dc, uint16_t x, uint16_t y, uint16_t w, uint16_t h, FIBITMAP* bmp, bool half) {
  // bytes B, G, R, A are a little-endian ARGB32 word; the images are premultiplied
  return renderImage(dc, imageOfFreeImage(bmp, QImage::Format_ARGB32_Premultiplied), x, y, w, h, half);
}

bool QT_RENDERFI_BGRA(HDC dc, uint16_t x, uint16_t y, uint16_t w, uint16_t h, FIBITMAP* bmp, bool half) {
  return renderImage(dc, imageOfFreeImage(bmp, QImage::Format_RGBA8888), x, y, w, h, half);
}

void QT_DRAWBGRABITMAP(HDC dc, const uint8_t* pixels, int32_t bw, int32_t bh, int32_t stride, int16_t x, int16_t y,
                       int16_t w, int16_t h) {
  TQTCONTEXT* c = CTX(dc);
  // Four bytes a pixel: a row of 10 needs a stride of at least 40, or rows would overlap.
  if (!c || !pixels || bw <= 0 || bh <= 0 || stride < bw * 4) return;
  const QImage img(pixels, bw, bh, stride, QImage::Format_RGBX8888);
  c->painter->drawImage(QRectF(x, y, w, h), img);
}

void QT_DRAWCOVERAGE(HDC dc, const uint8_t* coverage, int32_t w, int32_t h, int32_t stride, int32_t x, int32_t y,
                     bool multiply, double ratio) {
  TQTCONTEXT* c = CTX(dc);
  if (!c || !coverage || w <= 0 || h <= 0 || stride < w) return;
  QImage img(w, h, QImage::Format_Grayscale8);
  for (int32_t r = 0; r < h; ++r) {
    const uint8_t* src = coverage + static_cast<size_t>(r) * static_cast<size_t>(stride);
    uint8_t* dst = img.scanLine(r);
    // Turns coverage into grey: 0 becomes white 255, full 255 becomes black 0.
    for (int32_t k = 0; k < w; ++k) dst[k] = static_cast<uint8_t>(255 - src[k]);
  }
  if (std::isfinite(ratio) && ratio > 0) img.setDevicePixelRatio(ratio);
  // multiply stays set on the painter: the white ground then leaves earlier drawing visible
  if (multiply) c->painter->setCompositionMode(QPainter::CompositionMode_Multiply);
  c->painter->drawImage(QPoint(x, y), img);
}

double QT_PIXELRATIO(HDC dc) {
  TQTCONTEXT* c = CTX(dc);
  const QPaintDevice* d = c && c->painter ? c->painter->device() : nullptr;
  // For the offscreen buffer this is the ratio QT_CREATEBUFFER settled on.
  const double r = d ? d->devicePixelRatioF() : 1.0;
  return std::isfinite(r) && r > 0 ? r : 1.0;
}

bool QT_RATIOEVENT(const QEvent* e) {
  // DevicePixelRatioChange exists from Qt 6.6 on; with older Qt only the move to another screen is
  // noticed.
  return e->type() == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
         || e->type() == QEvent::DevicePixelRatioChange
#endif
      ;
}

int32_t QT_DEVICEPIXELS(int32_t logical, double ratio) {
  if (!std::isfinite(ratio) || ratio <= 0 || ratio > 16) return logical;
  // Rounds up, so 101 at 1.5 gives 152. The small subtraction absorbs floating-point error: 100 *
  // 1.1 comes out just above 110 and would otherwise give 111.
  return static_cast<int32_t>(std::ceil(logical * ratio - 1e-9));
}

}  // namespace QZDRAW
