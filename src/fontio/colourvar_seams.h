// The font reader's hooks into the variation and colour subsystems. READTTF reaches the readers
// of COLR, CPAL, sbix, SVG, avar, MVAR, fvar and gvar only through these hooks. While a hook is
// empty its table is skipped: nothing is read or noted, and the table stays in the work copy,
// from which the writer copies it like any other table the program does not model.
//
// A table reader is called with the open font file positioned right behind the table's header,
// which it also receives (the bytes READTTF read into the subsystem's header record).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/bytes.h"

namespace TTHMOD {

using TTABLEREADERHOOK = std::function<bool(zelk::ByteReader& file, const std::vector<uint8_t>& header)>;
using TGLYPHREADERHOOK =
    std::function<bool(zelk::ByteReader& file, const std::vector<uint8_t>& header, uint16_t numGlyphs)>;

// Why the last table reader called through a hook refused its table, in words for the user;
// empty when it gave no reason.
extern std::string TABLEREFUSAL;

struct TCOLOURVARHOOKS {
  // Clearing before a font is read.
  std::function<void()> CLEAR_VARS;         // variation data
  std::function<void()> CLEARCOLOURINFO;    // colour data, SVG glyph and file lists
  // Colour tables (header sizes: COLR 14, CPAL 12, sbix 8, SVG 10).
  TTABLEREADERHOOK READCOLRINFO;
  TTABLEREADERHOOK READCPALINFO;
  TGLYPHREADERHOOK READSBIXINFO;
  TGLYPHREADERHOOK READSVGINFO;
  // After the glyphs are read of an sbix font: every strike record's origin := the glyph's
  // xMin and yMin.
  std::function<void()> SETSBIXORIGINS;
  // Variation tables (header sizes: avar 8, MVAR 12, fvar 16, gvar 20).
  TTABLEREADERHOOK READAVAR;
  TTABLEREADERHOOK READMVAR;
  TTABLEREADERHOOK READFVAR;
  TTABLEREADERHOOK READGVAR;
  std::function<void()> CHECKFORSHAREDINSTANCES;
  // The glyphs (0-based) whose variations the variation tables read last could not give, each
  // with what is wrong with its data; they opened without variations, the others with theirs.
  std::function<std::vector<std::pair<uint16_t, std::string>>()> VARGLYPHDAMAGE;
  // Per glyph: point count (or component count) and composite flag, set by the glyph reader.
  std::function<void(uint16_t glyph, uint16_t points, bool composite)> SETGLYPHVAR;
  // A name record with nameID 256..32766 (8-bit text).
  std::function<void(uint16_t nameID, const std::string& text)> SETVARNAME;
  // The variation chunk ("VYKv") of whole-font glyph data files: WRITEVARSDATA appends the
  // chunk body and returns its length; READVARSDATA checks a chunk body and returns the step
  // that replaces the variation data with it (empty when the chunk cannot be taken).
  std::function<uint32_t(zelk::ByteWriter& f, uint16_t numGlyphs)> WRITEVARSDATA;
  std::function<std::function<void()>(zelk::ByteReader& r, uint16_t numGlyphs)> READVARSDATA;
  // A glyph kept empty after its variations were read (its record in a glyph data file was
  // damaged): it keeps only the moves of its phantom points (its advance varies as before).
  std::function<void(uint16_t glyph)> KEEPPHANTOMVARIATIONS;
};

// The hooks in use (all empty until the subsystems install theirs).
TCOLOURVARHOOKS& COLOURVARHOOKS();

// Calls that skip an empty hook.
struct TCOLOURVARCALLS {
  void CLEAR_VARS() const;
  void CLEARCOLOURINFO() const;
  void SETSBIXORIGINS() const;
  void CHECKFORSHAREDINSTANCES() const;
  void SETGLYPHVAR(uint16_t glyph, uint16_t points, bool composite) const;
  void SETVARNAME(uint16_t nameID, const std::string& text) const;
};
TCOLOURVARCALLS COLOURVAR();

}  // namespace TTHMOD
