// The colour subsystem's links into the font engine: the table readers called while a font or
// glyph data file is read, the table writers with their "keep the opened font's table" answers,
// and the codec's image bounds of sbix glyphs.
#include <algorithm>

#include "colour/colourmod.h"
#include "colour/coloursbix.h"
#include "colour/coloursvg.h"
#include "fontio/colourvar_seams.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tabledir.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "render/freetypeman.h"

namespace COLOURMOD {

namespace {

using TTHMOD::TAG;
using TTHMOD::TTABLETYPE;
using ZELK3H::METRICS;

// The whole table of tag around a reader positioned right behind its header: the directory
// entry of the font being read when it matches, else everything from the header to the end.
struct TSpan {
  const uint8_t* data;
  size_t length;
};
TSpan tableSpan(zelk::ByteReader& f, const char (&tag)[5], size_t header) {
  const int32_t i = TTHMOD::TABLEINDEX(TAG(tag));
  if (i > 0) {
    const uint64_t off = TTHMOD::TABLEDIR[i].offset(), len = TTHMOD::TABLEDIR[i].length();
    if (off <= f.pos() && f.pos() - off <= header && off + len <= f.size()) return {f.data() + off, size_t(len)};
  }
  const size_t start = f.pos() - std::min(f.pos(), header);
  return {f.data() + start, f.size() - start};
}

bool sourceHas(const char (&tag)[5]) {
  const uint16_t n = std::min<uint16_t>(TTHMOD::SOURCENUMTABLES(), TTHMOD::MAXTABLES);
  for (uint16_t i = 1; i <= n; ++i)
    if (TTHMOD::SOURCEDIR[i].tag() == TAG(tag)) return true;
  return false;
}

// The sbix table holds one entry per glyph: it stays right only while the font has the glyphs
// it came with. Tables that name glyphs by id stay right while no glyph was removed (glyphs
// appended at the end leave every id as it was).
bool sameGlyphs() { return TTHMOD::ORIGINALGLYPHCOUNT() == TTHMOD::NUMGLYPHS; }
bool noneRemoved() {
  const uint16_t o = TTHMOD::ORIGINALGLYPHCOUNT();
  return TTHMOD::SOURCEGLYPHCOUNT == o && TTHMOD::NUMGLYPHS >= o;
}

// Images or documents of the font's own kind were edited (the save then rebuilds that table).
bool picturesEdited(uint8_t kind) {
  return METRICS.COLOURKIND == kind && (METRICS.COLOURFLAGS & (ZELK3H::COLOURFLAG_RECOMPILE | 0x20)) != 0;
}

// A COLR table with version 1 data holds paints the model does not hold: once glyphs were
// removed it is written from its renumbered bytes, or left out (and named by the save) when
// glyphs that stay still draw removed ones.
bool colrVersionOne() { return SOURCE.colr && SOURCE.colrVersion >= 1 && sourceHas("COLR"); }
bool colrVersionOneLost() {
  if (!colrVersionOne() || noneRemoved()) return false;
  if (SOURCE.colrLost) return true;
  const TTHMOD::TREMOVALPREVIEW p = TTHMOD::REMOVALPREVIEW;
  if (p.first > p.last) return COLRV1TABLE.empty();
  // the question before a removal: would the table still be renumbered after it?
  std::vector<uint8_t> t = COLRV1TABLE.empty() ? TTHMOD::SOURCETABLECOPY(TAG("COLR")) : COLRV1TABLE;
  return t.empty() || !RENUMBERCOLRV1(t, p.first, p.last);
}
bool colrVersionOneRenumbered() { return colrVersionOne() && !noneRemoved() && !colrVersionOneLost(); }

bool keepCOLR() {
  if (!SOURCE.colr || !sourceHas("COLR") || !noneRemoved()) return false;
  if (SOURCE.colrVersion >= 1) return true;  // edits are refused; the paints stay as they came
  return !SOURCE.colrEdited && !FORCEREWRITE;
}
bool keepCPAL() {
  if (!SOURCE.cpal || !sourceHas("CPAL") || SOURCE.cpalEdited) return false;
  return !FORCEREWRITE || SOURCE.cpalVersion >= 1;
}
bool keepSBIX() {
  if (!SOURCE.sbix || !sourceHas("sbix") || !sameGlyphs() || picturesEdited(ZELK3H::COLOUR_SBIX)) return false;
  return !FORCEREWRITE || SOURCE.sbixUnknown;
}
bool keepSVG() {
  if (!SOURCE.svg || !sourceHas("SVG ") || !noneRemoved() || picturesEdited(ZELK3H::COLOUR_SVG)) return false;
  return !FORCEREWRITE;
}

bool wantCOLR() {
  if (colrVersionOneLost()) return false;
  return keepCOLR() || colrVersionOneRenumbered() || (COLOURGLYPHLIST && !COLOURGLYPHLIST->empty()) ||
         METRICS.COLOURKIND == ZELK3H::COLOUR_COLR;
}

}  // namespace

bool ISCOLOURGLYPH(uint16_t g) {
  switch (METRICS.COLOURKIND) {
    case ZELK3H::COLOUR_COLR: return g < COLRGLYPHS.size() && COLRGLYPHS[g] != 0;
    case ZELK3H::COLOUR_SBIX: return g < COLOURSBIX::SBIXGLYPHS().size() && !COLOURSBIX::SBIXGLYPHS()[g].empty();
    case ZELK3H::COLOUR_SVG: return g < COLOURSVG::SVGGLYPHS().size() && COLOURSVG::SVGGLYPHS()[g] != 0;
    default: return false;
  }
}

void INSTALLCOLOURHOOKS() {
  TTHMOD::TCOLOURVARHOOKS& h = TTHMOD::COLOURVARHOOKS();
  h.CLEARCOLOURINFO = [] { CLEARCOLOURINFO(); };
  h.READCOLRINFO = [](zelk::ByteReader& f, const std::vector<uint8_t>&) {
    const TSpan t = tableSpan(f, "COLR", 14);
    return READCOLRINFO(t.data, t.length);
  };
  h.READCPALINFO = [](zelk::ByteReader& f, const std::vector<uint8_t>&) {
    const TSpan t = tableSpan(f, "CPAL", 12);
    const bool read = READCPALINFO(t.data, t.length);
    TTHMOD::TABLEREFUSAL = CPALDAMAGE;
    return read;
  };
  h.READSBIXINFO = [](zelk::ByteReader& f, const std::vector<uint8_t>&, uint16_t glyphs) {
    const TSpan t = tableSpan(f, "sbix", 8);
    return COLOURSBIX::READSBIXINFO(t.data, t.length, glyphs, true);
  };
  h.READSVGINFO = [](zelk::ByteReader& f, const std::vector<uint8_t>&, uint16_t glyphs) {
    const TSpan t = tableSpan(f, "SVG ", 10);
    return COLOURSVG::READSVGINFO(t.data, t.length, glyphs, true);
  };
  h.SETSBIXORIGINS = [] { COLOURSBIX::SETSBIXORIGINS(); };

  TTHMOD::TABLEHOOK(TAG("COLR")) = {wantCOLR,
                                    [](zelk::ByteWriter& f, uint16_t n) {
                                      if (colrVersionOneRenumbered()) {
                                        f.append(COLRV1TABLE.data(), COLRV1TABLE.size());
                                        TTHMOD::COLROVERFLAG = false;
                                        return uint32_t(COLRV1TABLE.size());
                                      }
                                      const uint32_t written = WRITECOLRINFO(f, n);
                                      TTHMOD::COLROVERFLAG = written == 0;
                                      return written;
                                    },
                                    keepCOLR, colrVersionOneLost};
  const auto wantCPAL = [] { return keepCPAL() || (wantCOLR() && GETNUMPALETTES() > 0); };
  TTHMOD::TABLEHOOK(TAG("CPAL")) = {wantCPAL, [](zelk::ByteWriter& f, uint16_t) { return WRITECPALINFO(f); },
                                    keepCPAL, [wantCPAL] { return colrVersionOneLost() && !wantCPAL(); }};
  TTHMOD::TABLEHOOK(TAG("sbix")) = {
      [] { return keepSBIX() || (COLOURSBIX::NUMSTRIKES > 0 && (COLOURSBIX::HASDATA() || METRICS.COLOURKIND == ZELK3H::COLOUR_SBIX)); },
      [](zelk::ByteWriter& f, uint16_t n) { return COLOURSBIX::WRITESBIX(f, n, true); }, keepSBIX, nullptr};
  TTHMOD::TABLEHOOK(TAG("SVG ")) = {[] { return keepSVG() || COLOURSVG::HASDATA(); },
                                    [](zelk::ByteWriter& f, uint16_t n) { return COLOURSVG::WRITESVG(f, n, true); },
                                    keepSVG, nullptr};

  // The previews draw colour glyphs through these.
  FREETYPEMAN::TCOLOURRENDERHOOKS& r = FREETYPEMAN::COLOURHOOKS();
  r.COLOURKIND = [] { return METRICS.COLOURKIND; };
  r.GOTCOLOUR = GOTCOLOUR;
  r.GETNUMPALETTES = GETNUMPALETTES;
  r.GETCOLOURINDEX = GETCOLOURINDEX;
  r.ISCOLOURGLYPH = ISCOLOURGLYPH;
  r.GETCOLOURINFO = GETCOLOURINFO;
  r.GETCOLOUR = GETCOLOUR;
  r.FI_LOAD_SBIX = COLOURSBIX::FI_LOAD_SBIX;
  r.LOAD_SVG = [](uint16_t glyph) {
    COLOURSVG::TPATHBOUNDS bounds;
    const int32_t status = COLOURSVG::AGG_LOAD_SVG(glyph, bounds);
    SVGRASTER::SetMode(1);
    return status;
  };
  // The previews' buffer holds red, green, blue, alpha; the rasteriser writes blue, green, red,
  // alpha. The stretch the document can paint (four em wide, three em tall around its origin) is
  // turned to the rasteriser's order for the call and back afterwards.
  r.RENDER_SVG = [](uint8_t* target, int32_t w, int32_t h, int32_t dx, int32_t dy, int32_t scale) {
    const int64_t upm = METRICS.unitsPerEm != 0 ? METRICS.unitsPerEm : 1000;
    const int64_t em = std::max<int64_t>(upm * scale / 10000, 1);
    const int64_t x0 = std::clamp<int64_t>(dx - em, 0, w), x1 = std::clamp<int64_t>(dx + 3 * em, 0, w);
    const int64_t y0 = std::clamp<int64_t>(dy - 2 * em, 0, h), y1 = std::clamp<int64_t>(dy + em, 0, h);
    const auto swapRedBlue = [&] {
      for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x) std::swap(target[(y * w + x) * 4], target[(y * w + x) * 4 + 2]);
    };
    swapRedBlue();
    const bool ok = SVGRASTER::RenderSVG(target, w, h, dx, dy, scale, 0);
    swapRedBlue();
    return ok;
  };

  TTHMOD::SBIXBOUNDSSEAM = [](uint16_t g, uint16_t upm, NODESUNIT::TRECT& r) {
    const auto& glyphs = COLOURSBIX::SBIXGLYPHS();
    if (g >= glyphs.size() || glyphs[g].size() != COLOURSBIX::NUMSTRIKES) return false;
    return COLOURSBIX::FI_GETBOUNDS_SBIX(g, upm, r.Left, r.Top, r.Right, r.Bottom);
  };
}

}  // namespace COLOURMOD
