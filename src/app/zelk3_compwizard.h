// ZELK3: the composite-glyph wizard. It builds accented glyphs as composites of a base glyph and a
// mark placed by a position code, maps each to its character and counts what it made: for the
// accented letters of three Unicode blocks (mode 1), of the first code page (mode 2), or as a
// ".cwz" script of the data folder's "composites" folder says (mode 3 and above).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/nodesunit_record.h"
#include "model/zelk3h_refdata.h"

namespace ZELK3 {

// The three result lines of the last run, 1..3.
extern std::array<std::string, 4> WIZSTRING;

// The counters of one run.
struct TWIZCOUNTS {
  uint16_t missing = 0;  // base or mark not in the font, or the mark cannot be placed
  uint16_t made = 0;
  uint16_t present = 0;  // the target code was mapped already
  uint16_t total = 0;
};

// Script tags of the position codes 1..15 ("[OC]" .. "[ZR]"); 0 for an unknown tag.
int32_t POSITIONCODE(const std::string& tag);
// round(0.05 x units per em), halves to even.
int32_t GETGAP();
// Replaces components that are composites themselves by their components (one level).
bool EXPANDCOMPS(NODESUNIT::TNODES& nodes);
// Builds one composite; false only when the font holds as many glyphs as it can.
bool CREATECOMPS(const ZELK3H::TCOMPS& comps, TWIZCOUNTS& counts, bool decompose);
// Runs the script TRANSPATH/composites/name.cwz; false only when the file cannot be read.
bool COMPWIZARD2(const std::string& name, TWIZCOUNTS& counts);
void COMPWIZARD(int32_t mode);

}  // namespace ZELK3
