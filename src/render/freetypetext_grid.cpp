// Grid mode of the full-font preview: cell geometry, the groups of glyphs by Unicode block, the
// cells in view and the hit test of a double click.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/pascal.h"
#include "render/freetypeman.h"
#include "render/freetypetext.h"

namespace FREETYPETEXT {

using FREETYPEMAN::CFONT;

// A draw starts in FTT_PUTGRIDPREVIEW, which derives the cell geometry from the open font,
// rebuilds blockGroups when the geometry or the caller demands it, and hands each group near the
// view to FTT_PUTGRIDARRAY. That method draws the glyphs and records their cells in gridCells,
// which FTT_GETGRIDGLYPH later searches. The geometry must be set before the groups are built,
// because their row positions depend on cellHeight and columns. A hit test therefore answers for
// the last draw.
int32_t cellWidth = 0, cellHeight = 0, columns = 0, baselineOffset = 0, captionBand = 0;
std::vector<tscriptpreview> blockGroups;
std::vector<TGRIDCELL> gridCells;
int32_t gridCellCount = 0;

namespace {

int32_t iround(double v) { return static_cast<int32_t>(zelk::pround(v)); }

// The groups: the mapped codes in code order, a new group wherever a code leaves the block of
// the group before; then the glyphs no code reaches; then the end marker. The lists grow with
// the font: a font whose codes fall into many groups keeps every one of them.
void buildGroups(bool gridView) {
  // All y values here are row baselines. The gap between groups leaves room for a heading: a cell
  // height of 56 gives 84 + 44 = 128.
  const double h = cellHeight;
  const double band = 1.5 * std::max(h, 8.0) + 24 + 20;
  double y = gridView ? iround(h) + 40 : iround(1.2 * h) + 60;
  blockGroups.clear();
  int32_t column = 0;
  const auto& codes = CFONT.byCode;
  const int32_t n = std::min<int32_t>(CFONT.numCodes, static_cast<int32_t>(codes.size()));
  // Starts with a count of 0, since the loop below visits the first code again and counts it.
  if (n > 0) blockGroups.push_back({y, 0, FREETYPEMAN::GETSCRIPTFM(codes[0].code), 0, 0});
  for (int32_t i = 0; i < n; ++i) {
    tscriptpreview& current = blockGroups.back();
    const uint32_t code = codes[size_t(i)].code;
    if (FREETYPEMAN::INSCRIPT(current.block, code)) {
      ++current.count;
      // Must wrap exactly as FTT_PUTGRIDARRAY does, or the groups' positions drift from the rows
      // drawn. With 10 columns the 11th glyph opens a new row.
      if (++column > columns) {
        column = 1;
        y += h;
      }
    } else if (current.count == 0) {
      // The first code lies in no block: the first group is its own (no empty group ahead of it).
      current.count = 1;
      column = 1;
    } else {
      // Written before push_back, which may move the vector's storage and leave the reference
      // dangling.
      current.bottom = y;
      y += band;
      column = 1;
      blockGroups.push_back({y, 0, FREETYPEMAN::GETSCRIPTFM(code), 1, i});
    }
  }
  if (!CFONT.unmapped.empty()) {
    if (!blockGroups.empty()) y += band;
    // Block -1 and first -1 together mark the unmapped group; a mapped group has a first of 0 or
    // more.
    blockGroups.push_back({y, 0, -1, 0, -1});
    tscriptpreview& u = blockGroups.back();
    column = 0;
    for (size_t k = 0; k < CFONT.unmapped.size(); ++k) {
      ++u.count;
      if (++column > columns) {
        column = 1;
        y += h;
      }
    }
  }
  // Has to come before the end marker is added, as back() would then be the marker.
  if (!blockGroups.empty()) blockGroups.back().bottom = y;
  // Because of this marker the list is not empty after a build, even for a font without glyphs, so
  // an empty list means not built yet.
  blockGroups.push_back({y + 2000, y + 2005, -1, 0, -2});
  YMAX = iround(y);
}

}  // namespace

TGLYPHARRAY GROUPGLYPHS(const tscriptpreview& g) {
  TGLYPHARRAY glyphs;
  if (g.first == -1) {
    glyphs.assign(CFONT.unmapped.begin(), CFONT.unmapped.end());
  } else if (g.first >= 0) {
    // Both ends are clamped to the present byCode, so a group that reaches past it yields fewer
    // glyphs. The end marker yields none.
    const size_t from = std::min<size_t>(size_t(g.first), CFONT.byCode.size());
    const size_t to = std::min<size_t>(from + size_t(std::max(g.count, 0)), CFONT.byCode.size());
    glyphs.reserve(to - from);
    for (size_t i = from; i < to; ++i) glyphs.push_back(CFONT.byCode[i].glyph);
  }
  return glyphs;
}

std::string GROUPHEADING(const tscriptpreview& g) {
  // Tested before the block, which is -1 here too and would give "UNKNOWN".
  if (g.first == -1) return "UNMAPPED GLYPHS";
  if (g.block < 0 || g.block >= static_cast<int32_t>(FREETYPEMAN::SC.size())) return "UNKNOWN";
  std::string s = FREETYPEMAN::SC[size_t(g.block)].name;
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string CELLCAPTION(const tscriptpreview& g, uint16_t glyph, int32_t index, int32_t captionNames) {
  uint32_t code = 0;
  // index counts from the start of the group: first 40 and index 2 read byCode[42]. The code stays
  // 0 for the unmapped group.
  if (g.first >= 0 && size_t(g.first) + size_t(index) < CFONT.byCode.size()) code = CFONT.byCode[size_t(g.first + index)].code;
  if (captionNames == 1) return FREETYPEMAN::CF_GETGLYPHNAME(glyph, code);
  if (g.first == -1) return "#" + std::to_string(glyph);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", code);
  return buf;
}

bool FTT_PUTGRIDPREVIEW(FT_Bitmap& bitmap, FT_Face face, FTTEXTFLAG flags) {
  gridCellCount = 0;
  colourCount = 0;
  const double P = flags.gridSize;
  if (!flags.gridView) {
    cellWidth = iround((CFONT.advanceRatio + 1) * P) + 1;
    cellHeight = iround((CFONT.heightRatio + 1) * P) + 5;
  } else {
    cellWidth = iround((CFONT.advanceRatio + 1) * P) + 20;
    cellHeight = iround((CFONT.heightRatio + 1) * P) + 20;
    if (cellWidth < 50) cellWidth = 40;
    if (cellHeight < 50) cellHeight = 40;
  }
  // Keeps the division for the columns from dividing by zero.
  cellWidth = std::max(cellWidth, 1);
  // Splits the cell in the font's proportion of ascent to height, before the caption band is
  // added, so the band lies below the glyph. A cell of 64 with ratios 0.9 and 1.2 puts the
  // baseline at 48.
  baselineOffset = CFONT.heightRatio != 0 ? iround(cellHeight * CFONT.ascentRatio / CFONT.heightRatio) : 0;
  // A view narrower than one cell still shows one cell a row.
  columns = std::max<int32_t>(1, static_cast<int32_t>(std::trunc(double(flags.right - flags.left) / cellWidth)));
  captionBand = 0;
  if (flags.gridView) {
    captionBand = 16;
    // From here on the row step and the hit test include the caption band.
    cellHeight += 16;
  }
  const double ratio = flags.ratio();
  CFONT.pixelSize = FTT_PIXELSIZE(P, ratio);
  FREETYPEMAN::CLEARBMPBUFFER(bitmap);
  if (paragraphs.empty()) return true;
  // The groups hold row positions: cells of another size or another column count need new ones.
  static int32_t builtColumns = -1, builtHeight = -1;
  // A change of font that leaves columns and cell height alike is not noticed here, so the caller
  // must set relayout for it.
  if (flags.relayout || blockGroups.empty() || builtColumns != columns || builtHeight != cellHeight) {
    buildGroups(flags.gridView);
    builtColumns = columns;
    builtHeight = cellHeight;
  }

  for (size_t gi = 0; gi < blockGroups.size(); ++gi) {
    const tscriptpreview& g = blockGroups[gi];
    if (g.first == -2) break;
    double x = flags.left;
    double y = double(g.top);
    // Groups are stored from top to bottom, so all later ones are below the view as well.
    if (double(g.top) > double(bitmap.rows) / ratio + YSCROLL) break;
    const bool nextUnblocked = gi + 1 < blockGroups.size() && blockGroups[gi + 1].block == -1;
    // A group followed by one with block -1 is passed on even when scrolled out; FTT_PUTGRIDARRAY
    // then tests each of its cells against the view.
    if (!(g.bottom >= YSCROLL || nextUnblocked)) continue;
    TGLYPHARRAY glyphs = GROUPGLYPHS(g);
    FTT_PUTGRIDARRAY(bitmap, face, x, y, glyphs, flags, cellWidth, cellHeight, columns, baselineOffset, captionBand);
  }
  return true;
}

// Advances x and y through every cell, in view or not, and returns the length of the list rather
// than the number drawn.
int32_t FTT_PUTGRIDARRAY(FT_Bitmap& bitmap, FT_Face face, double& x, double& y, TGLYPHARRAY& glyphs, FTTEXTFLAG& flags,
                         int32_t cellW, int32_t cellH, int32_t cols, int32_t baseline, int32_t) {
  const bool colour = FREETYPEMAN::COLOURKIND() != 0 && flags.colourOn;
  const double ratio = flags.ratio();
  const double rows = bitmap.rows / ratio, extent = flags.lineExtent;
  int32_t column = 0;
  for (const int32_t entry : glyphs) {
    if (++column > cols) {
      x = flags.left;
      y += cellH;
      column = 1;
    }
    const double vy = y - YSCROLL;
    if (entry >= 0 && -extent < vy && vy < extent + rows) {
      const auto glyph = static_cast<uint16_t>(entry);
      if (gridCellCount >= static_cast<int32_t>(gridCells.size())) gridCells.resize(size_t(gridCellCount) + 256);
      // Recorded before the glyph is loaded, so a cell whose outline fails to load can still be
      // hit. The baseline offset turns the row's baseline into the cell's top.
      gridCells[size_t(gridCellCount++)] = {iround(x), iround(vy - baseline), glyph};
      FT_Outline outline{};
      if (FREETYPEMAN::CF_LOADGLYPH(face, glyph, outline)) {
        const FT_Glyph_Metrics& m = CFONT.glyphs[glyph].metrics;
        // Centres the ink, not the advance: in a cell of 60, a glyph 20 wide with a bearing of 2
        // gets its origin at 18, leaving 20 on either side.
        const double ox = x + (cellW - double(m.width) / 64.0 / ratio) / 2.0 - double(m.horiBearingX) / 64.0 / ratio;
        if (colour && FREETYPEMAN::ISCOLOURGLYPH(glyph)) QUEUECOLOURGLYPH(ox, vy, glyph);
        else FREETYPEMAN::BMPBUFFER_PUTGLYPH(bitmap, outline, ox * ratio, vy * ratio);
      }
    }
    x += cellW;
  }
  return static_cast<int32_t>(glyphs.size());
}

int32_t FTT_GETGRIDGLYPH(int32_t x, int32_t y) {
  // Stops at gridCellCount because later entries are left from earlier draws. Borders are
  // inclusive, so a point on a shared edge goes to the cell drawn first, the left or upper one.
  for (int32_t i = 0; i < gridCellCount && i < static_cast<int32_t>(gridCells.size()); ++i) {
    const TGRIDCELL& c = gridCells[size_t(i)];
    if (c.x <= x && x <= c.x + cellWidth && c.y <= y && y <= c.y + cellHeight) return c.glyph;
  }
  return -1;
}

}  // namespace FREETYPETEXT
