// FREETYPEINT: the glyph preview strip. One record holds its whole state, bitmap included: a
// waterfall of the edited glyph at a ladder of pixel sizes, or a line of text in the open font at
// one size with the font's pair kerning (one glyph per character from the character map, no
// shaping), and single glyphs centred in a box. Bitmap coordinates follow FreeType: x to the
// right, y upward from the bottom row; the strip occupies the bottom rows of the bitmap.
// The strip is drawn at the screen's resolution: its pixel sizes are bitmap pixels, shown one
// bitmap pixel per device pixel, while its window keeps window pixels; pixelRatio (device pixels
// per window pixel) converts between them, and at 1 both are the same.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/nodesunit_record.h"
#include "model/tthmod_compose.h"
#include "render/freetypeint.h"

namespace FREETYPEINT {

constexpr int LADDERSIZES = 26;
constexpr int MAXSLOTS = 100;
constexpr int32_t NOKERN = 999999;  // slot kerning of a pair that has none

// The waterfall's pixel sizes, entries 1..26.
constexpr std::array<uint16_t, LADDERSIZES + 1> SIZELADDER = {0,  4,  6,  8,  10, 12, 14,  16,  18,
                                                              20, 22, 24, 28, 32, 36, 40,  44,  48,
                                                              56, 64, 72, 80, 96, 112, 128, 144, 160};

struct TPVRECT {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const TPVRECT&, const TPVRECT&) = default;
};

// The state of one preview. About 1 MB: keep it in static storage or on the heap.
struct TPreview {
  TNOUTLINE outline;                 // the outline last converted
  FT_Bitmap bitmap{};                // 8-bit grey raster every rendering draws into
  int32_t bufferSize = 0;            // pitch x rows of the bitmap
  int32_t x = 0, y = 0;              // place in the main window when docked
  uint16_t width = 0, height = 0;    // drawing area: window pixels (single glyph box: bitmap pixels)
  uint16_t requestedWidth = 0, requestedHeight = 0;  // bitmap size PV_CREATEBITMAP allocates
  TPVRECT frame;
  uint16_t rendered = 0;             // 0: the next paint renders again
  uint16_t unitsPerEm = 0;           // 0 is taken as 1000
  double pixelRatio = 1.0;           // bitmap pixels per window pixel
  uint8_t shown = 0;
  // waterfall (widths in bitmap pixels)
  std::array<int32_t, LADDERSIZES + 1> cellWidth{};
  std::array<int32_t, LADDERSIZES + 1> inkWidth{};
  std::array<uint16_t, LADDERSIZES + 1> pixelSize{};
  uint16_t sizesDrawn = 0;
  int32_t sizeIndex = 17;
  int32_t mode = 0;  // 0 waterfall, 1 text
  // text line
  std::array<uint16_t, MAXSLOTS + 1> slotGlyph{};  // glyph index (0-based) of slots 1..slotCount
  std::string text;                               // ASCII with character entities
  std::array<int32_t, MAXSLOTS + 2> slotX{};      // left edge (bitmap column) of each slot; slotCount + 1: line end
  uint16_t parsed = 0;                            // 0: the next paint parses the text again
  int32_t slotCount = 0;
  uint16_t textSize = 32;                         // ppem, 4..160
  uint8_t kerning = 0;
  int32_t currentSlot = 0;                        // slot showing the glyph being edited
  uint8_t showMetrics = 0;
  std::array<int32_t, MAXSLOTS + 1> slotKerning{};  // applied before slot i, NOKERN for none
  double scale = 0;                               // text size / units per em
  // colour glyphs of the text line: left out of the grey bitmap and drawn in colour over it
  uint8_t colourOn = 1;
  std::array<uint8_t, MAXSLOTS + 1> slotColour{};  // 1: slot i holds a colour glyph
  std::array<double, MAXSLOTS + 1> slotOrigin{};   // x of slot i's glyph origin in bitmap pixels
  int32_t baselineRow = 0;                         // the text's baseline, bitmap rows from the bottom
  uint8_t atLocation = 0;                         // render the font at location
  TTHMOD::TTUPLES location{};
  std::string locationLabel;

  TPreview() = default;
  TPreview(const TPreview&) = delete;
  TPreview& operator=(const TPreview&) = delete;
  ~TPreview();
};

// (Re)allocates the bitmap at the requested size; false (no bitmap) when a side is 0.
bool PV_CREATEBITMAP(TPreview& p);
// Clears the bitmap.
void PV_CLEARBITMAP(TPreview& p);
// The waterfall of an outline: each ladder size in bitmap pixels, the row of cells centred on the
// chosen size across the drawing area, the baseline as high above the bottom in window pixels as
// at ratio 1.
bool PV_CREATEPREVIEW(TPreview& p, const NODESUNIT::TNODES& outline);
// The text line of the parsed slots; current is the glyph index being edited (shown with the
// live outline), partner the glyph expected after it (0 = none). The text size is in bitmap
// pixels; the left margin and the baseline's height are window pixels.
bool PV_CREATEPREVIEWSTRING(TPreview& p, uint16_t current, uint16_t partner);
// One outline shifted by shift font units, its advance centred with a 50-pixel em. With a
// pixelRatio r the bitmap holds the box at r times its size: the em is 50 r pixels and the
// baseline r times as high, so the box shown at 1/r looks as it does at ratio 1, only crisper.
void PV_DRAWGLYPHSK(TPreview& p, const NODESUNIT::TNODES& outline, int32_t shift);
void PV_DRAWGLYPH(TPreview& p, const NODESUNIT::TNODES& outline);

TPVRECT PV_PREVIEWRECT(const TPreview& p);
bool PV_INRECT(const TPVRECT& r, int32_t x, int32_t y);
TPVRECT PV_LEFTRECT(const TPreview& p);
TPVRECT PV_RIGHTRECT(const TPreview& p);

// Character entities: "&#66;", "&#x42;", "&name;". text is what follows the "&". Returns the
// digits or the name; kind is '#', 'x' or ' '; length the position of the closing ";" in text,
// 0 when the entity is not well formed.
std::string GETEXTCHAR(char& kind, int32_t& length, const std::string& text);
// The same for a UTF-16 text, resolved at once to a glyph index of the open font (name, code of
// the name in the reference list, uni name, or "#x" hexadecimal code); 0 and length 0 when it
// names nothing.
uint16_t GETEXTCHARWIDE(int32_t& length, const std::u16string& text);
// Fills the slots from the text: one slot per character or entity, at most MAXSLOTS. Two
// entities that are the halves of a surrogate pair make one slot for the whole character.
void PV_PARSEPREVIEW(TPreview& p, const std::string& text);

// The strip's text as stored from what a user typed: CR and LF dropped, ASCII kept, every other
// character one "&#x" entity of at least four upper-case hexadecimal digits.
std::string PREVIEWTEXTFROMUTF16(const std::u16string& typed);

}  // namespace FREETYPEINT
