// QZDRAW: the one drawing layer. Every window, the glyph canvas and the previews draw through
// these QT_ routines. A routine takes a drawing context (a QPainter with the colours, width and
// font the layer keeps on it); the null context stands for the one offscreen buffer where a
// routine allows it. View coordinates are pixels, y downwards; rectangles are left, top, right,
// bottom. Painting happens in paint events; code that draws at other times draws into a
// TQTBACKBUFFER, which schedules a repaint of its widget.
#pragma once

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QBrush>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <string>

#include "model/nodedraw.h"
#include "model/nodesunit_record.h"

class QWidget;
struct FIBITMAP;

namespace QZDRAW {

struct TQTCOLOR {
  double r = 0, g = 0, b = 0;
};
constexpr TQTCOLOR QT_COLOUR(uint8_t r, uint8_t g, uint8_t b) { return {r / 255.0, g / 255.0, b / 255.0}; }
QColor QT_QCOLOR(const TQTCOLOR& c, double alpha = 1.0);

// The node colours of the edit panel (NODEDRAW, plain RGB) as colours, pens and brushes.
TQTCOLOR QT_NODECOLOUR(const NODEDRAW::TNODECOLOUR& c);
QPen QT_NODEPEN(const NODEDRAW::TNODECOLOUR& c, double width = 1.0);
QBrush QT_NODEBRUSH(const NODEDRAW::TNODECOLOUR& c);

// ---- palette -----------------------------------------------------------------------------------
constexpr TQTCOLOR QTBLACK = QT_COLOUR(0, 0, 0);
constexpr TQTCOLOR QTWHITE = QT_COLOUR(255, 255, 255);
constexpr TQTCOLOR QTPANELCOLOR = QT_COLOUR(0, 200, 255);
constexpr TQTCOLOR QTPREVIEWTEXTCOLOR = QT_COLOUR(38, 114, 236);
constexpr TQTCOLOR QTPREVIEWGRAYCOLOR = QT_COLOUR(38, 38, 38);
constexpr TQTCOLOR QTARROWPEN2 = QT_COLOUR(179, 179, 207);
constexpr TQTCOLOR QTTRACEGREYBRUSH = QT_COLOUR(107, 107, 107);
constexpr TQTCOLOR QTGREYPEN = QT_COLOUR(155, 155, 155);
constexpr TQTCOLOR QTLLGREYPEN = QT_COLOUR(214, 214, 227);
constexpr TQTCOLOR QTGORANGEPEN = QT_COLOUR(255, 185, 135);
constexpr TQTCOLOR QTMIDGREY = QT_COLOUR(128, 128, 128);
constexpr TQTCOLOR QTFILLB = QT_COLOUR(166, 182, 198);
constexpr TQTCOLOR QTFILLG = QT_COLOUR(64, 64, 64);
constexpr TQTCOLOR QTGRAY1 = QT_COLOUR(155, 155, 155);
constexpr TQTCOLOR QTNEWRHSPEN = QT_COLOUR(128, 255, 128);
constexpr TQTCOLOR QTNEWLHSPEN = QT_COLOUR(255, 128, 255);
constexpr TQTCOLOR QTGREY200 = QT_COLOUR(180, 180, 180);
constexpr TQTCOLOR QTNEWVAR = QT_COLOUR(240, 160, 80);
constexpr TQTCOLOR QTRED = QT_COLOUR(255, 0, 0);
constexpr TQTCOLOR QTNEWBLUEBRUSH = QT_COLOUR(80, 128, 255);
constexpr TQTCOLOR QTBLUEBRUSH = QT_COLOUR(0, 0, 255);
constexpr TQTCOLOR QTDARKBLUEPEN = QT_COLOUR(64, 64, 249);
constexpr TQTCOLOR QTYELLOWCOL = QT_COLOUR(255, 215, 51);
constexpr TQTCOLOR QTORANGEPEN = QT_COLOUR(33, 35, 37);
constexpr TQTCOLOR QTCOMPBRUSH = QT_COLOUR(166, 182, 198);
constexpr TQTCOLOR QTBLUETEXT = QT_COLOUR(1, 40, 255);
constexpr TQTCOLOR QTRULERBACK = QT_COLOUR(248, 248, 248);
constexpr TQTCOLOR QTBLUECOLOUR = QT_COLOUR(0, 0, 255);
constexpr TQTCOLOR QTWARNCOLOUR = QT_COLOUR(255, 237, 166);
constexpr TQTCOLOR QTWARNCOLOURH = QT_COLOUR(255, 215, 51);
constexpr TQTCOLOR QTGREENCOLOUR = QT_COLOUR(0, 194, 0);
constexpr TQTCOLOR QTWHITECOLOUR = QT_COLOUR(255, 255, 255);
constexpr TQTCOLOR QTERRORCOLOUR = QT_COLOUR(255, 200, 200);
constexpr TQTCOLOR QTERRORCOLOURH = QT_COLOUR(255, 25, 25);
constexpr TQTCOLOR QTNOTECOLOUR = QT_COLOUR(255, 128, 0);
constexpr TQTCOLOR QTTILEBRUSH = QT_COLOUR(232, 232, 232);
constexpr TQTCOLOR QTSELTILEBRUSH = QT_COLOUR(0, 180, 235);
constexpr TQTCOLOR QTPURPLE = QT_COLOUR(150, 100, 200);

// ---- drawing contexts --------------------------------------------------------------------------

// A painter and the drawing state the layer keeps on it. Make one per paint event:
//   QPainter p(this); QZDRAW::TQTCONTEXT dc(&p); QZDRAW::QT_DRAWLINE(&dc, ...);
// The state starts as a fresh window context: black stroke and fill, width 1, butt caps.
class TQTCONTEXT {
 public:
  explicit TQTCONTEXT(QPainter* p);
  QPainter* painter;
  TQTCOLOR stroke = QTBLACK;
  TQTCOLOR fill = QTBLACK;
  double width = 1.0;
  Qt::PenCapStyle cap = Qt::FlatCap;
  bool font90 = false;  // text runs upwards (vertical rulers)
};
using HDC = TQTCONTEXT*;  // nullptr: the offscreen buffer

// A widget's back buffer for drawing outside its paint event: begin() gives a context on an image
// of the widget's size, end() finishes it and schedules a repaint; the widget's paintEvent calls
// paint() to show it.
class TQTBACKBUFFER {
 public:
  explicit TQTBACKBUFFER(QWidget* widget);
  ~TQTBACKBUFFER();
  HDC begin();
  void end();
  void paint(QPainter& p) const;
  const QImage& image() const { return image_; }

 private:
  QWidget* widget_;
  QImage image_;
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<TQTCONTEXT> context_;
};

// ---- context and state -------------------------------------------------------------------------
QPainter* QT_GETGCCONTEXTREF(HDC dc);
void QT_SETPEN(HDC dc, const TQTCOLOR& c);
void QT_SETFILL(HDC dc, const TQTCOLOR& c);
void QT_SETPENWIDTH(HDC dc, int32_t w);
void QT_ANTIALIAS(HDC dc, int32_t on);
void QT_SETSCRECT(const NODESUNIT::TRECT& r);
NODESUNIT::TRECT QT_GETSCRECT();

// ---- lines and shapes --------------------------------------------------------------------------
void QT_DRAWLINE(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TQTCOLOR& c);
void QT_DRAWALPHALINE(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TQTCOLOR& c, double alpha);
void QT_DRAWNALINE(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TQTCOLOR& c);
void QT_DRAWDASHLINE(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TQTCOLOR& c);
void QT_HLINE(HDC dc, int32_t y);
void QT_VLINE(HDC dc, int32_t x);
void QT_HDASHLINE(HDC dc, int32_t y, const std::string& label);
void QT_FRAMERECT(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, const TQTCOLOR& c);
void QT_FILLRECT(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, const TQTCOLOR& c);
void QT_DRAWELLIPSE(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, const TQTCOLOR& c);
void QT_FILLELLIPSE(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, const TQTCOLOR& c);
void QT_ROUNDRECT(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t radius, const TQTCOLOR& c);
// One cubic segment of a path built over several calls.
void QT_DRAWPOLYBEZIER(HDC dc, int16_t x0, int16_t y0, int16_t c1x, int16_t c1y, int16_t c2x, int16_t c2y, int16_t x1,
                       int16_t y1, bool begin, bool finish, bool close);

// ---- text (drawn in the fill colour) -----------------------------------------------------------
void QT_SETFONT(HDC dc, const std::string& name, uint16_t size);
void QT_SETFONT90(HDC dc, const std::string& name, uint16_t size);
void QT_DRAWTEXT(HDC dc, int16_t x, int16_t y, const std::string& text);
void QT_DRAWTEXTNA(HDC dc, int16_t x, int16_t y, const std::string& text);
int32_t QT_TEXTEXTENT(HDC dc, const std::string& text);
uint16_t QT_DRAWUNICODECHAR(HDC dc, int16_t x, int16_t y, uint16_t ch, const std::string& font, uint16_t size);

// ---- offscreen buffer and bitmaps --------------------------------------------------------------
// 8-bit grey, w x h pixels of the window it is drawn onto; ratio is that window's device pixels
// per pixel (QT_PIXELRATIO): the buffer then holds QT_DEVICEPIXELS of each side, is drawn into in
// the window's pixels and lands on the screen unscaled.
void QT_CREATEBUFFER(uint16_t w, uint16_t h, double ratio = 1.0);
void QT_CREATECOLOURBUFFER(uint16_t w, uint16_t h);  // R, G, B, A premultiplied
void QT_RELEASEBUFFER();
bool QT_HASBUFFER();
QImage* QT_BUFFERIMAGE();  // nullptr when there is no buffer
// Pixel data of the context's image (null context: the buffer), rows from the top; rows are
// QT_GETBUFFERSTRIDE bytes apart.
uint8_t* QT_GETBUFFERBITS(HDC dc);
int32_t QT_GETBUFFERSTRIDE(HDC dc);
void QT_DRAWBUFFER(HDC dc, int16_t x, int16_t y);      // multiply blend
void QT_DRAWBUFFEROVER(HDC dc, int16_t x, int16_t y);  // normal blend
// A 32-bit FreeImage bitmap (bottom row first, B, G, R, A, premultiplied alpha) scaled into the
// rectangle with left x, bottom y (both 16-bit signed), width w, height h; half draws it at
// alpha 0.5.
bool QT_RENDERFI(HDC dc, uint16_t x, uint16_t y, uint16_t w, uint16_t h, FIBITMAP* bmp, bool half);
// The same for pixels stored as R, G, B, A.
bool QT_RENDERFI_BGRA(HDC dc, uint16_t x, uint16_t y, uint16_t w, uint16_t h, FIBITMAP* bmp, bool half);
// Pixels R, G, B, ignored byte, rows from the top (stride bytes apart), scaled into the rectangle
// with top-left (x, y).
void QT_DRAWBGRABITMAP(HDC dc, const uint8_t* pixels, int32_t bw, int32_t bh, int32_t stride, int16_t x, int16_t y,
                       int16_t w, int16_t h);

// Coverage (0 = none, 255 = full; w x h bytes, rows from the top, stride bytes apart) drawn as
// black ink on white with its top-left corner at (x, y); multiply blends it with what is there
// (and leaves the context in multiply mode). ratio is the coverage's pixels per pixel of the
// context (its device pixel ratio): w x h pixels cover w / ratio x h / ratio of the window, so
// coverage rendered at the screen's resolution lands pixel for pixel, unscaled.
void QT_DRAWCOVERAGE(HDC dc, const uint8_t* coverage, int32_t w, int32_t h, int32_t stride, int32_t x, int32_t y,
                     bool multiply, double ratio = 1.0);
// The pixels of a bitmap that covers `logical` pixels of a window shown at ratio device pixels
// per pixel (rounded up, so the bitmap covers the whole side; logical itself for a ratio of 1 or
// an unusable one).
int32_t QT_DEVICEPIXELS(int32_t logical, double ratio);
// The device pixels per pixel of the context's window (its screen's scale); 1 without one.
double QT_PIXELRATIO(HDC dc);
// True for an event after which a window may stand at another ratio: moved to another screen, or
// its screen scaled anew (the next paint then draws at the new ratio).
bool QT_RATIOEVENT(const QEvent* e);

// ---- glyph outlines ----------------------------------------------------------------------------
void QT_DRAWGLYPH(HDC dc, const NODESUNIT::TNODES& nodes, int16_t x, int16_t y, double scale, bool fill,
                  bool fillstroke, bool antialias);
void QT_DRAWGLYPH(HDC dc, const NODESUNIT::TNODES& nodes, int16_t x, int16_t y, double scale, bool fill,
                  bool fillstroke, bool antialias, uint16_t first, uint16_t last);
// True when the view pixel (px, py) lies on the outline drawn 5 pixels wide, with the view mapping
// origin (x0, y0) and magnification m.
bool QT_INLINE(const NODESUNIT::TNODES& nodes, int16_t x0, int16_t y0, int16_t px, int16_t py, double m);
int32_t XMETRIC(int32_t x);
int32_t YMETRIC(int32_t y);

// ---- marks ---------------------------------------------------------------------------------------
void QT_PAINTNEWSQUARE(HDC dc, int32_t x, int32_t y);
void QT_PAINTMULTISQUARE(HDC dc, int32_t x, int32_t y);
void QT_PAINTRHSSQUARE(HDC dc, int32_t x, int32_t y, bool selected);
void QT_PAINTLHSSQUARE(HDC dc, int32_t x, int32_t y, bool selected);
void QT_PAINTNEWROUNDCP(HDC dc, int32_t x, int32_t y);
void QT_PAINTNEWROUND(HDC dc, int32_t x, int32_t y);
void QT_PAINTNODE1(HDC dc, int32_t x, int32_t y, const TQTCOLOR& c);
void QT_PAINTOTHERNODE1(HDC dc, int32_t x, int32_t y, const TQTCOLOR& c);
void QT_PAINTOPENCROSS(HDC dc, int32_t x, int32_t y, const TQTCOLOR& c);
void QT_PAINTNEWCROSS(HDC dc, int32_t x, int32_t y);
void QT_PAINTNEWCUTCROSS(HDC dc, int32_t x, int32_t y);
void QT_DRAWAXIS(HDC dc, int32_t x, int32_t y);

// ---- arrows --------------------------------------------------------------------------------------
void QT_DRAWARROWHEAD(HDC dc, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t tx, int16_t ty);
void QT_DRAWARROWHEAD2(HDC dc, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t tx, int16_t ty);
void QT_DRAWARROW(HDC dc, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void QT_DRAWARROWS(HDC dc, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void QT_DRAWARROW3(HDC dc, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Geometry behind the arrows (view pixels).
struct TARROWHEAD {
  int32_t tx, ty;          // tip
  int32_t ax, ay, bx, by;  // ends of the two barbs
};
TARROWHEAD ARROWHEADPOINTS(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t tx, int16_t ty);
double ARROW3FRACTION(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace QZDRAW
