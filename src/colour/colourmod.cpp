// The layered colour model: colour glyphs and their layers, palettes, and the exchange with an
// outline's colour-layer block.
#include "colour/colourmod.h"

#include <algorithm>

#include "model/pascal.h"
#include "model/windows2.h"

namespace COLOURMOD {

// The lists are null until something makes them, and clearing empties them without freeing the
// list object, so null and empty are two separate cases. Glyph records stay big-endian in memory
// and pass through SWAPWORD on the way in and out. Positions from GETCOLOURINDEX, palette numbers
// and block layers count from 1, while colour indices count from 0.
std::unique_ptr<std::vector<TBASEGLYPHRECORD>> COLOURGLYPHLIST;
std::unique_ptr<std::vector<std::unique_ptr<TPALETTE>>> PALETTELIST;
std::array<uint8_t, 65535> COLRGLYPHS{};
uint16_t NUMCOLOURS = 0;
TCOLORRECORD FOREGROUNDCOLOUR{0, 0, 0, 255};
NODESUNIT::TCOLOURLAYERS LASTCOLOURS{};
std::array<uint8_t, 14> COLRHEAD{};
std::array<uint8_t, 12> CPALHEAD{};
TCOLOURSOURCE SOURCE;
bool FORCEREWRITE = false;

namespace {

constexpr TCOLORRECORD BLACK{0, 0, 0, 255};

std::unique_ptr<TPALETTE> newPalette(size_t n) { return std::make_unique<TPALETTE>(n); }

}  // namespace

// ---- colour glyphs ----------------------------------------------------------------------------------
uint16_t GETCOLOURINDEX(uint16_t glyph) {
  if (!COLOURGLYPHLIST) return 0;
  const auto& list = *COLOURGLYPHLIST;
  // The first match wins. The bound keeps i + 1 within 16 bits, and 0 stays free to mean that the
  // glyph has no record.
  for (size_t i = 0; i < list.size() && i < 0xFFFF; ++i)
    if (SWAPWORD(list[i].glyph) == glyph) return uint16_t(i + 1);
  return 0;
}

void UPDATECOLRLIST() {
  COLRGLYPHS.fill(0);
  if (!COLOURGLYPHLIST) return;
  for (const auto& r : *COLOURGLYPHLIST) {
    const uint16_t g = SWAPWORD(r.glyph);
    // The array has 65,535 entries, so glyph id 65535 has no slot and must be kept out.
    if (g < COLRGLYPHS.size()) COLRGLYPHS[g] = 1;
  }
}

bool INLASTCOLOURS(uint16_t glyph) {
  const uint16_t n = std::min<uint16_t>(LASTCOLOURS.layerCount, NODESUNIT::MAXLAYERS);
  for (uint16_t k = 1; k <= n; ++k)
    if (LASTCOLOURS.layers[k].glyph == glyph) return true;
  return false;
}

bool GOTCOLOUR() {
  // A palette without colours does not count, so this stays false after SETCOLOURINFO has added
  // its empty palette.
  return COLOURGLYPHLIST && PALETTELIST && !COLOURGLYPHLIST->empty() && !PALETTELIST->empty() && NUMCOLOURS != 0;
}

// CLEARCOLOURINFO(1) resets colr but leaves colrVersion, so the version counts only together with
// colr.
bool COLRLOCKED() { return SOURCE.colr && SOURCE.colrVersion >= 1; }

bool GETCOLOURINFO(uint16_t glyph, TNODES& nodes) {
  NODESUNIT::TCOLOURLAYERS& block = nodes.ColourLayers;
  block = NODESUNIT::TCOLOURLAYERS{};
  if (!COLOURGLYPHLIST) {
    LASTCOLOURS = NODESUNIT::TCOLOURLAYERS{};
    return false;
  }
  const uint16_t p = GETCOLOURINDEX(glyph);
  if (p == 0) {
    // A glyph without a record of its own that is a layer of the glyph last looked up gets that
    // glyph's whole block. LASTCOLOURS is left alone, so going on to a sibling layer still finds
    // it.
    if (INLASTCOLOURS(glyph)) {
      block = LASTCOLOURS;
      return true;
    }
    LASTCOLOURS = NODESUNIT::TCOLOURLAYERS{};
    return false;
  }
  const TBASEGLYPHRECORD& r = (*COLOURGLYPHLIST)[p - 1];
  block.baseGlyph = glyph;
  block.flags = 1;
  // The block holds 200 layers: a glyph with more shows its topmost 200.
  const size_t count = std::min<size_t>(r.layers.size(), NODESUNIT::MAXLAYERS);
  block.layerCount = uint16_t(count);
  for (size_t k = 1; k <= count; ++k) {
    // The records run bottom first and the block top first. With 3 layers, k = 1 reads record 2;
    // with 250, k = 200 reads record 50 and the lowest 50 are left out.
    const TLAYERRECORD& l = r.layers[r.layers.size() - k];
    block.layers[k].glyph = SWAPWORD(l.glyph);
    block.layers[k].palette = int16_t(SWAPWORD(l.palette));
  }
  LASTCOLOURS = block;
  return true;
}

bool SETCOLOURINFO(uint16_t glyph, TNODES& nodes) {
  // Tested before anything is changed, so a refusal leaves the list, the block and LASTCOLOURS as
  // they were.
  if (COLRLOCKED()) {
    WINDOWS2::MESSAGEBOX("The colour layers of this font use COLR version 1 paints, which cannot be edited here.",
                         "Colour layers", WINDOWS2::MB_OK);
    return false;
  }
  NODESUNIT::TCOLOURLAYERS& block = nodes.ColourLayers;
  LASTCOLOURS = block;
  if (!COLOURGLYPHLIST) COLOURGLYPHLIST = std::make_unique<std::vector<TBASEGLYPHRECORD>>();
  auto& list = *COLOURGLYPHLIST;
  const uint16_t count = std::min<uint16_t>(block.layerCount, NODESUNIT::MAXLAYERS);
  const uint16_t p = GETCOLOURINDEX(glyph);
  SOURCE.colrEdited = true;
  if (p > 0) {
    CLEARCOMPONENTLIST(list[p - 1].layers);
    // A glyph left without layers loses its record instead of keeping an empty one.
    if (count == 0) {
      list.erase(list.begin() + (p - 1));
      block = NODESUNIT::TCOLOURLAYERS{};
      LASTCOLOURS = block;
      return true;
    }
  } else if (count == 0) {
    block = NODESUNIT::TCOLOURLAYERS{};
    LASTCOLOURS = block;
    return true;
  } else {
    TBASEGLYPHRECORD r;
    r.glyph = SWAPWORD(glyph);
    list.push_back(std::move(r));
  }
  // Taken only after push_back, which may move the records and would invalidate an earlier
  // reference. firstLayer is not set, as WRITECOLRINFO counts it afresh.
  TBASEGLYPHRECORD& r = p > 0 ? list[p - 1] : list.back();
  r.layerCount = SWAPWORD(count);
  r.layers.clear();
  for (uint16_t k = 1; k <= count; ++k) {
    // Turns the order back to bottom first: with count 3, k = 1 stores block layer 3.
    const NODESUNIT::TLAYER& l = block.layers[count - k + 1];
    r.layers.push_back({SWAPWORD(l.glyph), SWAPWORD(uint16_t(l.palette))});
  }
  if (!PALETTELIST) PALETTELIST = std::make_unique<std::vector<std::unique_ptr<TPALETTE>>>();
  // The new palette has no entries, so GETCOLOUR answers with the foreground colour until
  // SETNUMCOLOURS or CREATEDEFAULTPALETTE provides some.
  if (PALETTELIST->empty()) {
    PALETTELIST->push_back(newPalette(0));
    NUMCOLOURS = 0;
    SOURCE.cpalEdited = true;
  }
  return true;
}

// ---- palettes -----------------------------------------------------------------------------------------
TCOLORRECORD MAKECOLOUR(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) { return {blue, green, red, alpha}; }

int32_t GETNUMPALETTES() { return PALETTELIST ? int32_t(PALETTELIST->size()) : 0; }

TCOLORRECORD GETCOLOUR(uint16_t index, uint16_t palette) {
  if (index < NUMCOLOURS && PALETTELIST && !PALETTELIST->empty() && index != 0xFFFF) {
    const size_t n = PALETTELIST->size();
    // Palette 0 is taken as the first, and a number past the end as the last.
    const TPALETTE& p = *(*PALETTELIST)[std::clamp<size_t>(palette, 1, n) - 1];
    if (index < p.size()) return p[index];
  }
  return FOREGROUNDCOLOUR;
}

void SETCOLOUR(uint16_t index, uint16_t palette, TCOLORRECORD colour) {
  if (!PALETTELIST) return;
  if (index < NUMCOLOURS && !PALETTELIST->empty()) {
    TPALETTE& p = *(*PALETTELIST)[std::clamp<size_t>(palette, 1, PALETTELIST->size()) - 1];
    if (p.size() < NUMCOLOURS) p.resize(NUMCOLOURS);
    p[index] = colour;
    SOURCE.cpalEdited = true;
  } else {
    // An index that is not in use, 0xFFFF included, sets the foreground colour instead of a
    // palette entry.
    FOREGROUNDCOLOUR = colour;
  }
  // The foreground colour is kept opaque, whatever alpha the caller passed.
  FOREGROUNDCOLOUR.alpha = 255;
}

void SETNUMCOLOURS(uint16_t n) {
  // Lowering the number cuts nothing off: going from 8 to 5 and back to 8 brings entries 5 to 7
  // back with their old colours.
  NUMCOLOURS = n;
  if (!PALETTELIST) return;
  for (auto& p : *PALETTELIST)
    if (p->size() < n) p->resize(n);
}

void ADDPALETTE() {
  if (!PALETTELIST) return;
  if (PALETTELIST->empty()) {
    CREATEDEFAULTPALETTE();
    return;
  }
  // The new palette starts as a copy of the first, so it has as many entries as that one.
  PALETTELIST->push_back(std::make_unique<TPALETTE>(*PALETTELIST->front()));
  SOURCE.cpalEdited = true;
}

void DELETEPALETTE(int32_t n) {
  // The last remaining palette cannot be deleted.
  if (!PALETTELIST || PALETTELIST->size() <= 1) return;
  if (n < 1 || size_t(n) > PALETTELIST->size()) return;
  PALETTELIST->erase(PALETTELIST->begin() + (n - 1));
  SOURCE.cpalEdited = true;
}

void CREATEDEFAULTPALETTE() {
  FOREGROUNDCOLOUR = BLACK;
  if (!PALETTELIST) PALETTELIST = std::make_unique<std::vector<std::unique_ptr<TPALETTE>>>();
  if (!COLOURGLYPHLIST) COLOURGLYPHLIST = std::make_unique<std::vector<TBASEGLYPHRECORD>>();
  // Existing palettes are kept; by now the foreground colour has been reset and both lists exist.
  if (!PALETTELIST->empty()) return;
  auto p = newPalette(8);
  const TCOLORRECORD defaults[8] = {MAKECOLOUR(0, 0, 0, 255),   MAKECOLOUR(255, 0, 0, 255), MAKECOLOUR(255, 255, 0, 255),
                                    MAKECOLOUR(0, 255, 0, 255), MAKECOLOUR(0, 255, 255, 255), MAKECOLOUR(0, 0, 255, 255),
                                    MAKECOLOUR(255, 0, 255, 255), MAKECOLOUR(255, 255, 255, 255)};
  std::copy(std::begin(defaults), std::end(defaults), p->begin());
  NUMCOLOURS = 8;
  PALETTELIST->clear();
  PALETTELIST->push_back(std::move(p));
  SOURCE.cpalEdited = true;
}

void PREMULTIPLYCOLOUR(TCOLORRECORD& c) {
  if (c.alpha == 255) return;
  // Blends the channel over white by its alpha: 55 at alpha 51 gives 255 - 200 * 51 / 255 = 215,
  // and alpha 0 gives 255. The alpha itself is not changed, so a second call would blend again.
  auto blend = [&](uint8_t v) { return uint8_t(255 - zelk::pround((255.0 - v) * c.alpha / 255.0)); };
  c.red = blend(c.red);
  c.green = blend(c.green);
  c.blue = blend(c.blue);
}

// ---- clearing -------------------------------------------------------------------------------------------
void CLEARCOMPONENTLIST(std::vector<TLAYERRECORD>& list) {
  list.clear();
  list.shrink_to_fit();
}

void CLEARCOLORLIST() {
  // Without a list the foreground colour is not reset either. COLRGLYPHS is left to the caller.
  if (!COLOURGLYPHLIST) return;
  FOREGROUNDCOLOUR = BLACK;
  COLOURGLYPHLIST->clear();
}

void CLEARPALETTELIST() {
  // With no colours in use every index is out of range, so lookups fall back to the foreground
  // colour.
  NUMCOLOURS = 0;
  if (PALETTELIST) PALETTELIST->clear();
}

}  // namespace COLOURMOD
