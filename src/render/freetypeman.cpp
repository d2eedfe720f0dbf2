// The full-font cache: loading the source, the outline cache, glyph names, pair kerning and the
// coverage bitmap.
#include "render/freetypeman.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/cmapex.h"
#include "model/groups_linked.h"
#include "model/kernst.h"
#include "model/pascal.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_psnames.h"
#include "model/zelk3h_records.h"
#include "render/freetypeint.h"

namespace FREETYPEMAN {

// Serves one font at a time out of the shared record CFONT. CF_LOAD empties the record, then fills
// its ratios, code lists and per-glyph slots from the open font or from a FreeType face. It leaves
// pixelSize at 0, so a caller sets the size before asking CF_LOADGLYPH for outlines, which are
// cached in the slots. Those outlines can go to BMPBUFFER_PUTGLYPH, which draws them into a bitmap
// made by INITBMPBUFFER. FreeType objects made here belong to the one library in FTLIB, which has
// to outlive them.
Tcurrentfont CFONT;
FT_Library FTLIB = nullptr;

namespace {

FT_Library lib() {
  if (!FTLIB) FTLIB = FREETYPEINT::FTLIBRARY();
  return FTLIB;
}

// Resetting the record after the release makes a second call on the same slot do nothing. The
// metrics stay behind and mean something only while an outline is cached.
void dropOutline(TGLYPHDATA& d) {
  if (d.outline.points || d.outline.contours) FT_Outline_Done(lib(), &d.outline);
  d.outline = FT_Outline{};
  d.outlineSize = 0;
}

void releaseFace() {
  if (CFONT.face) FT_Done_Face(CFONT.face);
  CFONT.face = nullptr;
}

// A new FreeType outline holding a copy of src; false when FreeType refuses.
bool copyOutline(const FT_Outline& src, FT_Outline& dest) {
  dest = FT_Outline{};
  if (FT_Outline_New(lib(), static_cast<FT_UInt>(std::max<int>(src.n_points, 0)), std::max<int>(src.n_contours, 0), &dest) != 0)
    return false;
  // FT_Outline_Copy demands equal point and contour counts, which the allocation above took from
  // src. On failure the new arrays are released here, so a caller that gets false owns nothing.
  if (FT_Outline_Copy(&src, &dest) != 0) {
    FT_Outline_Done(lib(), &dest);
    dest = FT_Outline{};
    return false;
  }
  return true;
}

// The bridge's outline of an open-font glyph, scaled to scale pixels per unit with its origin at
// x = 0. metrics receives the bridge's metrics with width, bearing x and advance scaled.
bool openFontOutline(uint32_t glyph, double scale, FT_Outline& out, FT_Glyph_Metrics& metrics) {
  // One working outline is reused by all calls, so the result is copied out before it is scaled
  // and the next glyph overwrites it.
  static std::unique_ptr<FREETYPEINT::TNOUTLINE> work = FREETYPEINT::newOutline();
  FT_Glyph_Metrics m{};
  const int32_t origin = FREETYPEINT::GLYPHTOOUTLINE(static_cast<uint16_t>(glyph), *work, m);
  if (!copyOutline(work->outline, out)) return false;
  FREETYPEINT::FT_SCALE(out, scale, -origin);
  m.width = static_cast<FT_Pos>(zelk::pround(double(m.width) * scale));
  m.horiBearingX = static_cast<FT_Pos>(zelk::pround(double(m.horiBearingX) * scale));
  m.horiAdvance = static_cast<FT_Pos>(zelk::pround(double(m.horiAdvance) * scale));
  metrics = m;
  return true;
}

}  // namespace

// ---- the font ----------------------------------------------------------------------------------------

void CF_CLEAR() {
  // Outlines still cached are released rather than forgotten: a reload must not leak them.
  for (TGLYPHDATA& d : CFONT.glyphs) dropOutline(d);
  releaseFace();
  CFONT.fileName.clear();
  CFONT.byGlyph.clear();
  CFONT.byCode.clear();
  CFONT.unmapped.clear();
  // The slot count does not depend on the font: every 16-bit glyph index has a slot and passes the
  // bounds checks below.
  CFONT.glyphs.assign(MAXGLYPHSLOTS, TGLYPHDATA{});
  CFONT.numCodes = CFONT.numGlyphs = 0;
  CFONT.heightRatio = CFONT.advanceRatio = CFONT.ascentRatio = 0;
  CFONT.unitsPerEm = CFONT.isOpenFont = CFONT.pixelSize = CFONT.spaceGlyph = 0;
  CFONT.hasColour = false;
  CFONT.numPalettes = 0;
  POPULATESCRIPTS();
}

bool CF_LOAD(const std::string& file) {
  CF_CLEAR();
  const TCOLOURRENDERHOOKS& hooks = COLOURHOOKS();
  // The hook is tested before it is called because calling an empty std::function throws.
  CFONT.hasColour = hooks.GOTCOLOUR && hooks.GOTCOLOUR();
  if (file.empty()) {
    CFONT.isOpenFont = 1;
    const ZELK3H::TMETRICS& m = ZELK3H::METRICS;
    // A font without units per em is laid out as one of 1000.
    const int32_t upm = m.unitsPerEm != 0 ? m.unitsPerEm : 1000;
    CFONT.unitsPerEm = upm;
    CFONT.numGlyphs = TTHMOD::NUMGLYPHS;
    CFONT.ascentRatio = double(m.usWinAscent) / upm;
    // Ratios are multiples of the em. With an ascent of 900, a descent of 300 and 1000 units per
    // em this gives 1.2, or 60 pixels at size 50. usWinDescent counts downward as positive and is
    // added; the face's descender further down is normally negative and is subtracted.
    CFONT.heightRatio = (double(m.usWinAscent) + m.usWinDescent) / upm;
    CFONT.advanceRatio = double(TTHMOD::GETMAXGLYPHWIDTH()) / upm;
    if (CFONT.ascentRatio <= 0) CFONT.ascentRatio = 0.8;
    // Limits the effect of one very wide glyph on the layout: a width of 4500 in a 1000-unit font
    // gives 4.5 and is cut to 3.
    if (CFONT.advanceRatio > 3) CFONT.advanceRatio = 3;
    if (CFONT.advanceRatio <= 0) CFONT.advanceRatio = 1;
    if (CFONT.heightRatio <= 0) CFONT.heightRatio = 1;
    CFONT.numPalettes = hooks.GETNUMPALETTES ? hooks.GETNUMPALETTES() : 0;
  } else {
    FT_Face face = nullptr;
    if (FT_New_Face(lib(), file.c_str(), 0, &face) != 0) return false;
    CFONT.face = face;
    const double upm = face->units_per_EM != 0 ? face->units_per_EM : 1000;
    CFONT.heightRatio = (double(face->ascender) - face->descender) / upm;
    CFONT.advanceRatio = double(face->max_advance_width) / upm;
    CFONT.ascentRatio = double(face->ascender) / upm;
    // Capped at the number of slots, so the loop over numGlyphs below cannot index past
    // CFONT.glyphs.
    CFONT.numGlyphs = static_cast<int32_t>(std::min<FT_Long>(face->num_glyphs, MAXGLYPHSLOTS));
  }
  CFONT.byCode.reserve(static_cast<size_t>(CFONT.numGlyphs));

  // Every mapped code in ascending order with its glyph.
  auto add = [](uint32_t code, uint32_t glyph) {
    CFONT.byCode.push_back({static_cast<uint16_t>(glyph), code});
    // Codes arrive in ascending order and each one overwrites the last, so a glyph reached from 32
    // and 160 ends with code 160. byCode keeps both entries.
    if (glyph < CFONT.glyphs.size()) CFONT.glyphs[glyph].code = code;
  };
  if (CFONT.isOpenFont) {
    // The character map's segments may list codes of a range that reach no glyph (glyph 0):
    // they are passed over; the walk is over when it hands back code 0.
    uint32_t glyph = 0;
    uint32_t code = TTHMOD::INT_GET_FIRST_CHAR(glyph);
    while (code != 0) {
      if (glyph != 0) add(code, glyph);
      code = TTHMOD::INT_GET_NEXT_CHAR(code, glyph);
    }
  } else {
    FT_UInt glyph = 0;
    FT_ULong code = FT_Get_First_Char(CFONT.face, &glyph);
    // FreeType signals the end with glyph index 0. The code is no use as a test here, since 0 can
    // itself be a mapped character.
    while (glyph != 0) {
      add(static_cast<uint32_t>(code), glyph);
      code = FT_Get_Next_Char(CFONT.face, code, &glyph);
    }
  }
  CFONT.numCodes = static_cast<int32_t>(CFONT.byCode.size());
  CFONT.byGlyph = CFONT.byCode;
  ORDERARRAY(CFONT.byGlyph, true);
  ORDERARRAY(CFONT.byCode, false);

  const bool layered = CFONT.hasColour && hooks.GETCOLOURINDEX;
  for (int32_t g = 0; g < CFONT.numGlyphs; ++g) {
    TGLYPHDATA& d = CFONT.glyphs[static_cast<size_t>(g)];
    d.colourIndex = layered ? hooks.GETCOLOURINDEX(static_cast<uint16_t>(g)) : 0;
    // Relies on the walk above having set the codes. Glyph 0 is listed too, because neither walk
    // adds it.
    if (d.code == 0) CFONT.unmapped.push_back(static_cast<uint16_t>(g));
  }
  // Needs isOpenFont and face to be settled already; for the open font the face is null and is
  // ignored.
  CFONT.spaceGlyph = CF_GET_CHAR_INDEX(CFONT.face, 32);
  return true;
}

uint16_t CF_GET_CHAR_INDEX(FT_Face face, uint32_t code) {
  if (CFONT.isOpenFont || !face) return CFONT.isOpenFont ? TTHMOD::GETCMAPEX(code) : 0;
  return static_cast<uint16_t>(FT_Get_Char_Index(face, code));
}

// The outline handed back shares its point arrays with the cache. It is valid only until the slot
// is dropped, by a reload at another pixelSize or by one of the clearing methods, and changing its
// points changes the cached glyph.
bool CF_LOADGLYPH(FT_Face face, uint32_t glyph, FT_Outline& outline) {
  outline = FT_Outline{};
  if (glyph >= CFONT.glyphs.size()) return false;
  TGLYPHDATA& d = CFONT.glyphs[glyph];
  // A slot holds one size: an outline made at 24 is dropped and rebuilt when pixelSize is 36. A
  // glyph without points, such as a space, never hits the cache and is made again each time.
  if (d.outlineSize == CFONT.pixelSize && d.outline.n_points > 0) {
    outline = d.outline;
    return true;
  }
  // Has to come before the slot is refilled, since copyOutline overwrites the destination record
  // without releasing what it pointed to. If a later step fails, the slot has no points and the
  // next call tries again.
  dropOutline(d);
  d.outlineSize = CFONT.pixelSize;
  if (CFONT.isOpenFont) {
    // At pixelSize 50 with 1000 units per em the scale is 0.05, so 600 units span 30 pixels.
    const double scale = double(CFONT.pixelSize) / (CFONT.unitsPerEm != 0 ? CFONT.unitsPerEm : 1000);
    if (!openFontOutline(glyph, scale, d.outline, d.metrics)) return false;
  } else {
    if (!face) return false;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(CFONT.pixelSize, 1))) != 0) return false;
    // A glyph that FreeType delivers as a bitmap has no outline to copy and is refused. The face's
    // glyph slot is reused by the next load, hence the copy below.
    if (FT_Load_Glyph(face, glyph, 0) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    if (!copyOutline(face->glyph->outline, d.outline)) return false;
    d.metrics = face->glyph->metrics;
  }
  outline = d.outline;
  return true;
}

// Leaves the cache and pixelSize alone and discards the metrics. It reads the open font even when
// CFONT holds a font file.
bool TT_LOADGLYPH(uint32_t glyph, FT_Outline& outline, double scale) {
  FT_Glyph_Metrics m{};
  return openFontOutline(glyph, scale, outline, m);
}

// The name is cached by glyph alone, so code matters only until a name has been found;
// CF_CLEAR_GLYPH makes the next call look it up afresh. An empty result counts as unknown and is
// looked up again.
std::string CF_GETGLYPHNAME(uint16_t glyph, uint32_t code) {
  if (glyph >= CFONT.glyphs.size()) return {};
  TGLYPHDATA& d = CFONT.glyphs[glyph];
  if (!d.name.empty()) return d.name;
  std::string name;
  if (!CFONT.isOpenFont) {
    if (CFONT.face) {
      char buffer[100] = {};
      if (FT_Get_Glyph_Name(CFONT.face, glyph, buffer, sizeof buffer) == 0) {
        buffer[99] = 0;
        name = buffer;
      }
    }
  } else if (code == 0 && glyph != 0) {
    // A glyph that no code reaches takes its stored name, or one built from its index, such as
    // "glyph12".
    name = ZELK3H::OTPS().name(glyph);
    if (name.empty()) name = "glyph" + std::to_string(glyph);
  } else {
    name = TTHMOD::GETPSNAMEEX(glyph, code);
  }
  d.name = name;
  return name;
}

double CT_GET_KERNING(FT_Face face, uint32_t left, uint32_t right) {
  if (!CFONT.isOpenFont) {
    if (!face) return 0;
    FT_Vector k{};
    // The face answers at the size last set on it, which CF_LOADGLYPH does, in 26.6 pixels: -128
    // becomes -2.0.
    if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &k) != 0) return 0;
    return double(k.x) / 64.0;
  }
  const auto l = static_cast<uint16_t>(left), r = static_cast<uint16_t>(right);
  int32_t v = TTHMOD::KERNPAIR(l, r);
  // The glyphs' own pair wins over the classes. A stored value of 0 looks the same as no pair and
  // also falls through to them.
  if (v == 0 && GROUPS::KERNING_TT) {
    const uint16_t L = GROUPS::KERNCLASS_TT[l], R = GROUPS::KERNCLASS_TT[r];
    // A class entry of 0 means the glyph has no class and stands for itself; otherwise the entry
    // replaces it. With entry 40 for the left glyph and 0 for the right, the pair looked up is 40
    // and r.
    if (L == 0 && R != 0) v = TTHMOD::KERNPAIR(l, R);
    else if (L != 0 && R == 0) v = TTHMOD::KERNPAIR(L, r);
    else if (L != 0 && R != 0) v = TTHMOD::KERNPAIR(L, R);
  }
  // Font units to pixels: -80 at pixelSize 50 with 1000 units per em gives -4.0.
  return double(v) * CFONT.pixelSize / (CFONT.unitsPerEm != 0 ? CFONT.unitsPerEm : 1000);
}

// The code and colour index stay as CF_LOAD set them; only the name and outline are made again on
// demand.
void CF_CLEAR_GLYPH(uint16_t glyph) {
  if (glyph >= CFONT.glyphs.size()) return;
  TGLYPHDATA& d = CFONT.glyphs[glyph];
  d.name.clear();
  dropOutline(d);
}

void CF_CLEAR_ARRAY() {
  // The second bound matters before CF_CLEAR has first run, when there are no slots.
  const int32_t n = std::min<int32_t>(CFONT.numGlyphs, static_cast<int32_t>(CFONT.glyphs.size()));
  for (int32_t g = 0; g < n; ++g) CF_CLEAR_GLYPH(static_cast<uint16_t>(g));
}

// Counts, ratios and the unmapped list keep their old values, so CF_LOAD has to run before the
// font is used again.
void CF_RELEASE() {
  CF_CLEAR_ARRAY();
  CFONT.byGlyph.clear();
  CFONT.byCode.clear();
  releaseFace();
}

// Sorting (5, 65), (3, 66), (5, 67) by glyph gives (3, 66), (5, 65), (5, 67).
void ORDERARRAY(TGLYPHENCODEARRAY& list, bool byGlyph) {
  if (list.size() < 2) return;
  // A stable sort: the entries of one glyph keep their ascending code order.
  if (byGlyph)
    std::stable_sort(list.begin(), list.end(), [](const TGLYPHENCODE& a, const TGLYPHENCODE& b) { return a.glyph < b.glyph; });
  else
    std::stable_sort(list.begin(), list.end(), [](const TGLYPHENCODE& a, const TGLYPHENCODE& b) { return a.code < b.code; });
}

// ---- coverage bitmap -------------------------------------------------------------------------------

void DONEBMPBUFFER(FT_Bitmap& bitmap) {
  // The buffer is freed through the library, so it must be null or allocated by FreeType. A bitmap
  // record therefore has to be initialised before its first use here.
  if (bitmap.buffer) FT_Bitmap_Done(lib(), &bitmap);
  FT_Bitmap_Init(&bitmap);
}

void INITBMPBUFFER(FT_Bitmap& bitmap, int32_t width, int32_t height) {
  DONEBMPBUFFER(bitmap);
  width = std::max(width, 0);
  height = std::max(height, 0);
  FT_Bitmap source;
  FT_Bitmap_Init(&source);
  // Always larger than the width: 100 gives 128 and 64 gives 96. It applies only to the temporary
  // source; the conversion allocates the target with its own pitch, 104 for a width of 101.
  const int32_t pitch = (width / 32 + 1) * 32;
  std::vector<unsigned char> pixels(size_t(pitch) * size_t(height), 0);
  source.rows = static_cast<unsigned>(height);
  source.width = static_cast<unsigned>(width);
  source.pitch = pitch;
  source.buffer = pixels.data();
  source.num_grays = 256;
  source.pixel_mode = FT_PIXEL_MODE_GRAY;
  if (FT_Bitmap_Convert(lib(), &source, &bitmap, 4) != 0) DONEBMPBUFFER(bitmap);
  CLEARBMPBUFFER(bitmap);  // the conversion leaves the padding of each row as it found it
}

void CLEARBMPBUFFER(FT_Bitmap& bitmap) {
  // FreeType allows a negative pitch for rows stored bottom up, so the byte count uses its
  // absolute value.
  if (bitmap.buffer) std::fill_n(bitmap.buffer, size_t(bitmap.rows) * size_t(std::abs(bitmap.pitch)), 0);
}

bool BMPBUFFER_PUTGLYPH(FT_Bitmap& bitmap, const FT_Outline& outline, double x, double y) {
  // An outline without points, such as a space, counts as drawn as long as there is a bitmap.
  if (!bitmap.buffer || outline.n_points <= 0) return outline.n_points >= 0 && bitmap.buffer;
  // The shift below moves the points themselves, which may be the cached ones shared by
  // CF_LOADGLYPH, so a private copy is moved instead.
  FT_Outline copy{};
  if (!copyOutline(outline, copy)) return false;
  // Full 32-bit positions: a tall layout must not wrap the glyph to another row.
  const FT_Pos dx = FT_Pos(zelk::pround(x)) * 64;
  // FreeType measures y upward from the bottom row, so the distance from the top is flipped: with
  // 200 rows and y at 150 the baseline is 50 pixels up, 3200 in 26.6 units. Both shifts are
  // rounded to whole pixels.
  const FT_Pos dy = FT_Pos(SHORTTO26DOT6(static_cast<int32_t>(bitmap.rows) - static_cast<int32_t>(zelk::pround(y))));
  FT_Outline_Translate(&copy, dx, dy);
  FT_Raster_Params params{};
  params.target = &bitmap;
  params.source = &copy;
  params.flags = FT_RASTER_FLAG_AA;
  const bool ok = FT_Outline_Render(lib(), &copy, &params) == 0;
  FT_Outline_Done(lib(), &copy);
  return ok;
}

}  // namespace FREETYPEMAN
