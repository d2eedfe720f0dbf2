// Painting of the map window's list: only the rows inside the visible band are drawn; each
// picture is drawn into the drawing layer's offscreen buffer and multiplied onto its row.
// NODESUNIT names a namespace "slots": its header comes before any Qt header.
#include "model/nodesunit_core.h"

#include <QPainter>
#include <QRect>
#include <QVariant>
#include <memory>

#include "app/zelk3_globals.h"
#include "app/zelk3_session_seams.h"
#include "draw/qzdraw.h"
#include "fontio/tthmod_post.h"
#include "fontwindows/glyphlist.h"
#include "fontwindows/mapwindow_rows.h"
#include "fontwindows/mapwindow_shell.h"
#include "fontwindows/thcmapwnd.h"
#include "model/cmapex.h"
#include "model/diabase_parse.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace MAPWINDOW {

using namespace QZDRAW;

namespace {

// The scratch outline and record every row is decoded into (one of each, reused).
NODESUNIT::TNODES& scratch() {
  static auto n = NODESUNIT::newNodes();
  return *n;
}
TTHMOD::TEMPGLYPH& scratchGlyph() {
  static auto t = std::make_unique<TTHMOD::TEMPGLYPH>();
  return *t;
}

std::string hex4(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

// A character that no glyph carries, drawn grey from its display font.
void drawGreyCharacter(HDC dc, int32_t r, uint32_t c, int32_t y) {
  uint16_t ch = static_cast<uint16_t>(c);
  if (c >= 1 && c <= 31) ch = 0;
  if (c >= 0xF000 && c <= 0xF0FF) ch = 0xE000;
  int32_t f = (r <= ZELK3H::MAXRANGEBUFFER && r >= 1) ? ZELK3H::FONTBUFFER[r] : 0;
  if (f == 0) f = ZELK3H::DEFAULTFONT;
  if (f < 1 || f > ZELK3H::MAXUFONTS) f = 1;
  const std::string& font = ZELK3H::UFONTS.NAME[f];
  const int32_t size = f == 6 ? 27 : ZELK3H::UFONTS.VALUE[f] / 2;
  QT_CREATEBUFFER(static_cast<uint16_t>(ZELK3::CMXADJ + 50), static_cast<uint16_t>(ZELK3::CMYADJ + 50),
                  QT_PIXELRATIO(dc));
  QT_SETPEN(nullptr, QTMIDGREY);
  QT_SETFILL(nullptr, QTMIDGREY);
  QT_SETFONT(nullptr, font, static_cast<uint16_t>(size));
  QT_DRAWUNICODECHAR(nullptr, static_cast<int16_t>((ZELK3::CMXADJ + 50) / 2),
                     static_cast<int16_t>(ZELK3::CMYADJ / 2 + 42 - (size - 35) / 2), ch, font,
                     static_cast<uint16_t>(size));
  QT_DRAWBUFFER(dc, 0, static_cast<int16_t>(y));
}

// The glyph's outline scaled into the cell, its advance box centred. Returns false when a
// reference glyph could not be loaded (the row then has no picture); code gets its code point.
bool drawOutline(HDC dc, uint16_t g, uint32_t& code, int32_t y, bool reference) {
  NODESUNIT::TNODES& n = scratch();
  n.IsCubic = NODESUNIT::NODES.IsCubic;
  if (reference) {
    scratchGlyph() = TTHMOD::TEMPGLYPH{};
    uint16_t low = 0;
    if (GLYPHLIST::LOADGLYPH2(n, low, REFERENCEPATH(DIABASE::RANGESEL), g) != 0) return false;
    code = GLYPHLIST::GETLASTMAPPINGEX();
  } else {
    TTHMOD::OPENGLYPH(n, scratchGlyph(), g, false);
    if (scratchGlyph().NUMCOMPONENTS > 0) {
      TTHMOD::TTUPLES tuples{};
      TTHMOD::COMPOSEVAR(scratchGlyph(), n, g + 1, 0, 9999, 0, &tuples);
    }
  }
  const uint16_t upem = ZELK3H::METRICS.unitsPerEm ? ZELK3H::METRICS.unitsPerEm : 1000;
  const int32_t ymars = (ZELK3::CMYADJ + 93) / 2;
  // 50 pixels per em, less when the font's highest point would not fit above the baseline
  float mags = 50.0f / float(upem);
  if (!reference && ZELK3H::METRICS.yMax > 0 && float(ZELK3H::METRICS.yMax) * mags > float(ymars - 1))
    mags = float(ymars - 1) / float(ZELK3H::METRICS.yMax);
  const int32_t xmars =
      static_cast<int32_t>(zelk::pround(float(ZELK3::CMXADJ + 50) - float(n.AdvanceX - n.OriginX) * mags)) / 2;
  QT_CREATEBUFFER(static_cast<uint16_t>(ZELK3::CMXADJ + 50), static_cast<uint16_t>(ZELK3::CMYADJ + 50),
                  QT_PIXELRATIO(dc));
  QT_SETFILL(nullptr, QTBLACK);
  QT_DRAWGLYPH(nullptr, n, static_cast<int16_t>(xmars), static_cast<int16_t>(ymars), mags, true, false, true);
  QT_DRAWBUFFER(dc, 0, static_cast<int16_t>(y));
  return true;
}

void text(HDC dc, int32_t x, int32_t y, const std::string& s, const TQTCOLOR& c) {
  QT_SETFILL(dc, c);
  QT_DRAWTEXT(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), s);
}

// Draws row r at y; returns the row's texts, one a line (what the window's description lists).
std::string drawRow(HDC dc, int32_t r, int32_t y, int32_t width) {
  const int32_t view = VIEW();
  const int32_t range = DIABASE::RANGESEL;
  const int32_t a = ZELK3::CMXADJ, b = ZELK3::CMYADJ;
  const bool reference = view == VIEW_GLYPHS && range > 1;
  if (ZELK3::CMAPSEL <= r && r <= ZELK3::CMAPSELLAST) QT_FILLRECT(dc, 0, y, width, y + b + 50, QTPANELCOLOR);

  uint32_t c = 0;
  uint16_t g = 0;
  if (view == VIEW_GLYPHS) {
    g = zelk::wrapu16(r - 1);
    if (!reference) c = TTHMOD::GETGUCODEEX(g);
  } else {
    g = GETGLYPHINCMAP(r, c);
  }
  if (!ZELK3::FOPEN || (g == 0 && c != 0)) {
    drawGreyCharacter(dc, r, c, y);
  } else {
    drawOutline(dc, g, c, y, reference);
  }

  const bool own = !reference;
  const int32_t current = SHELL().GGG ? SHELL().GGG() - 1 : -1;
  const int32_t tx = a + 50;
  std::string shown;
  if (view != VIEW_GLYPHS && g == 0 && c > 0) {
    QT_SETFONT(dc, "Arial", 10);
    text(dc, tx, y + 10, "Unmapped ", QTMIDGREY);
    shown = "Unmapped";
  } else {
    const bool bold = own && g == current && (g > 0 || r == 1);
    QT_SETFONT(dc, bold ? "Arial Bold" : "Arial", bold ? 11 : 10);
    shown = "Glyph: " + std::to_string(g);
    text(dc, tx, y + 10, shown, QTBLACK);
  }
  QT_SETFONT(dc, "Arial", 10);

  const bool marked = own && (g > 0 || c == 0);
  if (ZELK3H::VALIDATEON && (g > 0 || c == 0)) {
    const uint8_t status = SHELL().VALIDATIONSTATUS ? SHELL().VALIDATIONSTATUS(g) : 0;
    const TQTCOLOR* swatch = status == 1 ? &QTERRORCOLOURH : status == 2 ? &QTWARNCOLOURH : status == 3 ? &QTGREENCOLOUR : nullptr;
    if (swatch && own) QT_FILLRECT(dc, a + 124, y + 4, a + 132, y + 12, *swatch);
  }
  if (marked && ZELK3SEAMS::ISCOLOURGLYPH && ZELK3SEAMS::ISCOLOURGLYPH(g)) {
    QT_FILLRECT(dc, 0, y, 7, y + 2, QTERRORCOLOURH);
    QT_FILLRECT(dc, 0, y + 2, 7, y + 4, QTWARNCOLOURH);
    QT_FILLRECT(dc, 0, y + 4, 7, y + 6, QTGREENCOLOUR);
    QT_FILLRECT(dc, 0, y + 6, 7, y + 8, QTBLUECOLOUR);
    QT_DRAWNALINE(dc, 0, y + 9, 8, y + 9, QTBLACK);
    QT_DRAWNALINE(dc, 7, y, 7, y + 8, QTBLACK);
  }
  if (marked && ZELK3SEAMS::GLYPHHASMASTER && ZELK3SEAMS::GLYPHHASMASTER(g)) {
    QT_FILLRECT(dc, 0, y + b + 42, 8, y + b + 50, QTPURPLE);
    text(dc, 1, y + b + 49, "v", QTWHITE);
  }

  if (view == VIEW_PAGES && r >= 1 && r <= ZELK3H::MAXPAGEBUFFER && (ZELK3H::ASCIIBUFFER[r] != 0 || c == 0xF000)) {
    const std::string character = "Character #: " + std::to_string(ZELK3H::ASCIIBUFFER[r]);
    text(dc, tx, y + 22, character, QTBLACK);
    shown += "\n" + character;
  }
  const std::string code = view == VIEW_GLYPHS && c == 0 && g >= 1 ? "Unmapped" : "Unicode: " + TTHMOD::UCHARTOHEX(c);
  text(dc, tx, y + 33, code, code == "Unmapped" ? QTMIDGREY : QTBLACK);
  bool stored = false;
  const std::string name = ROWNAME(r, g, c, stored);
  text(dc, tx, y + 44, name, stored ? QTBLUETEXT : QTBLACK);
  QT_DRAWNALINE(dc, 0, y + b + 51, width, y + b + 51, QTBLACK);
  return shown + "\n" + code + "\n" + name;
}

}  // namespace

std::string ROWNAME(int32_t r, uint16_t g, uint32_t c, bool& stored) {
  stored = false;
  const bool own = !(VIEW() == VIEW_GLYPHS && DIABASE::RANGESEL > 1);
  if (VIEW() != VIEW_GLYPHS) {
    // the names of the block or code page shown, loaded with it
    LOADROWTABLE();
    if (r >= 1 && r <= ZELK3H::MAXRANGEBUFFER && !ZELK3H::RANGEBUFFER[r].empty()) return ZELK3H::RANGEBUFFER[r];
    std::string name = ZELK3H::OTPS().name(g);
    stored = !name.empty();
    return stored ? name : c == 0 ? ".notdef" : "uni" + hex4(c);
  }
  if (c == 0 && g >= 1) {
    std::string name = own ? ZELK3H::OTPS().name(g) : std::string();
    stored = !name.empty();
    return stored ? name : "glyph" + std::to_string(g);
  }
  std::string name = own ? TTHMOD::GETPSNAMEEX(g, c) : TTHMOD::GETPSNAMEEXT(c);
  stored = TTHMOD::PSLAST == 2;
  return name;
}

void Thcmapwnd::Paint(QPainter& painter) {
  TQTCONTEXT dc(&painter);
  const int32_t w = listWidth(), h = listHeight();
  QT_FILLRECT(&dc, 0, 0, w, h, QTWHITE);
  LOADROWTABLE();  // the names, codes and fonts of the rows
  const int32_t rows = ROWCOUNT();
  const int32_t pitch = ROWPITCH();
  // rows above the band are skipped in one step: row r starts at (r - 1) * pitch - position
  const int32_t first = std::max(1, position() / pitch);
  QVariantList shown;  // the rows drawn, for the window's description
  for (int32_t r = first, y = (first - 1) * pitch - position(); r <= rows && y < h; ++r, y += pitch)
    if (y > -(ZELK3::CMYADJ + 50)) {
      const std::string texts = drawRow(&dc, r, y, w);
      shown.append(QVariantMap{{QStringLiteral("text"), QString::fromStdString(texts)},
                               {QStringLiteral("selected"), ZELK3::CMAPSEL <= r && r <= ZELK3::CMAPSELLAST},
                               {QStringLiteral("rect"), QRect(0, y, w, pitch)}});
    }
  if (hclist && hclist->property("probeRows").toList() != shown) hclist->setProperty("probeRows", shown);
  QT_DRAWNALINE(&dc, 0, 0, w, 0, QTGRAY1);
  QT_DRAWNALINE(&dc, w, h - 1, 0, h - 1, QTGRAY1);
  QT_DRAWNALINE(&dc, 0, h - 1, 0, 0, QTGRAY1);
  pending_ = false;
}

}  // namespace MAPWINDOW
