// Labels, headings, cell frames and captions, and colour glyphs of the full-font preview.
#include "render/ui/freetypetext_draw.h"

#include <algorithm>
#include <memory>

#include "model/nodesunit_record.h"
#include "model/pascal.h"
#include "render/freetypeman.h"
#include "render/ui/freetypeman_draw.h"

namespace FREETYPETEXT {

using FREETYPEMAN::CFONT;

namespace {

int32_t iround(double v) { return static_cast<int32_t>(zelk::pround(v)); }
// Both ends of the 16-bit range are excluded, so the casts in drawText cannot wrap; text outside
// it is dropped.
bool fits16(int64_t v) { return v > -32768 && v < 32767; }

void textFont(QZDRAW::HDC dc, const QZDRAW::TQTCOLOR& colour) {
  QZDRAW::QT_SETFONT(dc, "Arial", 9);
  QZDRAW::QT_SETPEN(dc, colour);
  QZDRAW::QT_SETFILL(dc, colour);
}

void drawText(QZDRAW::HDC dc, int64_t x, int64_t y, const std::string& text) {
  if (fits16(x) && fits16(y)) QZDRAW::QT_DRAWTEXT(dc, int16_t(x), int16_t(y), text);
}

}  // namespace

// Labels whose row is at or above the top edge are left out; the others are drawn one pixel higher
// than PARAGRAPHLABELY gives.
bool FTT_PUTPARAPREVIEWHDC(QZDRAW::HDC context, const FTTEXTFLAG& flags) {
  QZDRAW::QT_ANTIALIAS(context, 0);
  textFont(context, QZDRAW::QTPREVIEWTEXTCOLOR);
  for (const tparapreview& p : paragraphs) {
    const int32_t y = PARAGRAPHLABELY(p);
    if (y > 1) drawText(context, flags.left, y - 1, PARAGRAPHLABEL(p));
  }
  return true;
}

// Walks the block groups from top to bottom, skips those above the view and stops at the first one
// below it. Group tops are layout positions, so YSCROLL is taken off before anything is drawn.
bool FTT_PUTGRIDPREVIEWHDC(QZDRAW::HDC context, const FTTEXTFLAG& flags) {
  QZDRAW::QT_ANTIALIAS(context, 0);
  textFont(context, QZDRAW::QTPREVIEWTEXTCOLOR);
  // In the grid this puts the heading 16 pixels above the first row of cells: with a group top of
  // 200 and baselineOffset 40, D is 56, the heading lies at 144 and the cells start at 160.
  const int32_t D = flags.gridView ? baselineOffset + 16 : std::max(cellHeight, 8) + 16;
  const int32_t cols = std::max(columns, 1);
  // The last entry serves only as the next group of the one before it. Adding to gi rather than
  // subtracting from size() also keeps an empty list from wrapping.
  for (size_t gi = 0; gi + 1 < blockGroups.size(); ++gi) {
    const tscriptpreview& g = blockGroups[gi];
    if (g.first == -2) break;
    if (double(g.top) - YSCROLL >= flags.viewHeight + D + 20) break;
    const tscriptpreview& next = blockGroups[gi + 1];
    // A group is skipped once the next heading has passed the top edge: with next.top 300 and D
    // 56, a scroll of 244 still keeps it and 250 skips it. A next entry with first below 1 never
    // causes a skip.
    if (!(next.first < 1 || zelk::pround(double(next.top)) - D - YSCROLL >= 0)) continue;
    const int64_t headingY = zelk::pround(double(g.top)) - D;
    if (headingY - YSCROLL > flags.viewHeight) break;
    // Set again for each heading because the captions of the previous group leave the grey colour
    // behind.
    textFont(context, QZDRAW::QTPREVIEWTEXTCOLOR);
    if (headingY - YSCROLL > 1) drawText(context, flags.left, headingY - YSCROLL - 1, GROUPHEADING(g));
    if (flags.gridView) {
      const TGLYPHARRAY glyphs = GROUPGLYPHS(g);
      int64_t x = flags.left;
      int64_t cellTop = zelk::pround(double(g.top)) - baselineOffset;
      for (size_t i = 0; i < glyphs.size(); ++i) {
        // Wraps to a new row after cols cells: with 4 columns, glyph index 9 is the second cell of
        // the third row.
        if (i > 0 && i % size_t(cols) == 0) {
          x = flags.left;
          cellTop += cellHeight;
        }
        const int64_t T = cellTop - YSCROLL;
        if (T > flags.viewHeight) break;  // the rest of the group lies below the view
        if (T + cellHeight < 0) {
          // The column must advance for hidden cells too, or the first visible cells would land
          // too far left.
          x += cellWidth;
          continue;  // above the view: nothing of the cell shows
        }
        const auto L = int32_t(x), top = int32_t(T);
        // The caption box is the lower part of the cell: with top 100, cellHeight 60 and
        // captionBand 14 it runs from 147 to 160.
        const int32_t boxTop = top + cellHeight + 1 - captionBand, bottom = top + cellHeight;
        QZDRAW::QT_FRAMERECT(context, L, top, L + cellWidth, bottom, QZDRAW::QTBLACK);
        QZDRAW::QT_FRAMERECT(context, L, boxTop, L + cellWidth, bottom, QZDRAW::QTBLACK);
        textFont(context, QZDRAW::QTPREVIEWGRAYCOLOR);
        const std::string caption = CELLCAPTION(g, uint16_t(glyphs[i]), int32_t(i), flags.captionNames);
        const int32_t width = QZDRAW::QT_TEXTEXTENT(context, caption);
        const int64_t textY = T + cellHeight - 4;
        // Captions are centred, a 30-pixel one in a 50-pixel cell starting 10 pixels in. Only with
        // captionNames 1 does one that is too wide start at the left edge and get cut.
        if (width < cellWidth - 4 || flags.captionNames != 1) {
          if (T + cellHeight - 3 > 0 && T + cellHeight - 3 < 32767) drawText(context, x + (cellWidth - width) / 2, textY, caption);
        } else {
          if (T + cellHeight - 3 > 0) drawText(context, x + 2, textY, caption);
          // the name runs on into the next cell's caption box: cut it there
          QZDRAW::QT_FILLRECT(context, L + cellWidth, boxTop, L + 2 * cellWidth, bottom, QZDRAW::QTWHITE);
          // The fill starts on the right edge of this box, so its frame is drawn again. The next
          // cell of the row comes later and draws its own frame over the cleared area.
          QZDRAW::QT_FRAMERECT(context, L, boxTop, L + cellWidth, bottom, QZDRAW::QTBLACK);
        }
        x += cellWidth;
      }
    }
    if (g.first == -1) break;  // nothing follows the unmapped group
  }
  return true;
}

// False means that nothing was drawn: no colour kind, colour switched off or an empty queue.
// Otherwise the answer is true, even if single glyphs were skipped.
bool FTT_PUTCOLOURGLYPHS(QZDRAW::HDC context, uint8_t* buffer, uint16_t bufferWidth, uint16_t bufferHeight, int32_t ignored,
                         int32_t palette, double size, const FTTEXTFLAG& flags) {
  const uint8_t kind = FREETYPEMAN::COLOURKIND();
  if ((kind == 1 && !CFONT.hasColour) || kind == 0 || !flags.colourOn || colourCount == 0) return false;
  const FREETYPEMAN::TCOLOURRENDERHOOKS& h = FREETYPEMAN::COLOURHOOKS();
  // Points become pixels at 96 per inch, so 12 points give 16; the clamp keeps the result within
  // 16 bits.
  const auto ppem = static_cast<uint16_t>(std::clamp<int64_t>(zelk::pround(96.0 * size / 72.0), 0, 65535));
  // Kept between calls as a scratch record, which GETCOLOURINFO fills for each layered glyph.
  static std::unique_ptr<NODESUNIT::TNODES> layers = NODESUNIT::newNodes();
  // The layers are drawn in window pixels: loaded at the point size's window pixels (the coverage
  // bitmap may hold more pixels than the window), and the bitmap's size given back afterwards.
  const int32_t bitmapSize = CFONT.pixelSize;
  CFONT.pixelSize = ppem;
  for (int32_t i = 0; i < colourCount && i < static_cast<int32_t>(colourQueue.size()); ++i) {
    const tcolour& c = colourQueue[size_t(i)];
    const int32_t x = iround(c.x), y = iround(c.y);
    if (kind == 1) {
      if (!h.GETCOLOURINFO || !h.GETCOLOUR || !h.GETCOLOURINFO(c.glyph, *layers)) continue;
      const NODESUNIT::TCOLOURLAYERS& block = layers->ColourLayers;
      // Layers are numbered from 1 and drawn from the highest down, so layer 1 ends on top. The
      // bound keeps the index within MAXLAYERS.
      for (int32_t k = std::min<int32_t>(block.layerCount, NODESUNIT::MAXLAYERS); k >= 1; --k) {
        const NODESUNIT::TLAYER& l = block.layers[size_t(k)];
        const COLOURMOD::TCOLORRECORD colour = h.GETCOLOUR(uint16_t(l.palette), uint16_t(palette));
        FT_Outline outline{};
        if (FREETYPEMAN::CF_LOADGLYPH(CFONT.face, l.glyph, outline))
          FREETYPEMAN::FT_RENDER_COLOUR_HDC(FREETYPEMAN::FTLIB, context, outline, x, y, ignored, colour);
      }
    } else if (kind == 2) {
      FREETYPEMAN::FT_RENDER_COLOUR_SBIXGLYPH(context, c.glyph, x, y, ppem, 0, true);
    } else if (kind == 3 && buffer) {
      // These glyphs go into the caller's buffer, not the context; without a buffer they are
      // skipped.
      FREETYPEMAN::FT_RENDER_COLOUR_SVGGLYPH(buffer, bufferWidth, bufferHeight, c.glyph, x, y, ppem);
    }
  }
  // Every path through the loop must reach this line: a return added above it would leave CFONT at
  // the window's size.
  CFONT.pixelSize = bitmapSize;
  return true;
}

}  // namespace FREETYPETEXT
