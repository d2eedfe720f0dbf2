// The save driver's way into the layout compiler. The compiler turns the selected feature files,
// the glyph groups and the kerning data into GSUB, GPOS and GDEF; it installs its routines here.
// While nothing is installed, saving keeps the layout tables the font came with, whatever the
// feature-file option says.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/bytes.h"

namespace OTMOD {

struct TLAYOUTCOMPILER {
  // Group definitions of the feature files; returns the error count.
  std::function<int32_t(uint16_t numGlyphs)> CREATEOT_CLASSES;
  // Features; returns the error count.
  std::function<int32_t(uint16_t numGlyphs)> CREATEOT_1;
  // The link step for table 1 (GSUB) or 2 (GPOS); returns flags (bit 1: class-kerning warning).
  std::function<int32_t(int32_t table, uint16_t numGlyphs)> CREATEOT_2;
  // Glyph classes of GDEF.
  std::function<void(uint16_t numGlyphs)> CREATEOT_GDEF;
  // The error report of the last compile.
  std::function<std::string()> OTERROR;
  // Table writers: append the table, add its bytes to length; false fails the save.
  std::function<bool(zelk::ByteWriter& f, uint32_t& length, uint16_t numGlyphs)> WRITEGDEF;
  std::function<bool(zelk::ByteWriter& f, int32_t table, uint32_t& length, uint16_t numGlyphs)> WRITEOTTABLE;

  bool installed() const {
    return CREATEOT_CLASSES && CREATEOT_1 && CREATEOT_2 && CREATEOT_GDEF && OTERROR && WRITEGDEF && WRITEOTTABLE;
  }
};

// The compiler in use (empty until the layout subsystem installs itself).
TLAYOUTCOMPILER& LAYOUTCOMPILER();

// The feature-file option as the save sees it: set in the metrics and a compiler installed.
bool FEATUREFILESACTIVE();

}  // namespace OTMOD
