// TTHMOD: the save driver. SAVEFONT prepares the glyph groups, runs the layout compiler when
// the font takes its layout from feature files, settles the symbol-font mapping and the break
// character, rebuilds the names, derives the automatic OS/2, hhea and panose values and the
// metric statistics, fills the head, hhea, maxp, OS/2 and post images and writes the font.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/tthmod_glyphs.h"

namespace TTHMOD {

// Outcome of a save.
enum class TSAVERESULT {
  WRITTEN,    // the file was written
  CANCELLED,  // the user stopped at the feature-error dialog; nothing was written
  FAILED,     // ETRACK tells the stage; an existing file was left as it was
};

// The feature-error dialog: shown with the compile report; true = Ignore (go on saving),
// false = Cancel. Empty: the save goes on.
extern std::function<bool(const std::string& details)> FEATUREERRORDIALOG;
// The file name the font was last saved to.
extern std::string LASTSAVEDFILE;

// code and reserved carry nothing; auto derives the vertical, sub-, superscript and strikeout
// values, dauto the panose description.
TSAVERESULT SAVEFONT(uint32_t code, uint32_t reserved, const std::string& fileName, bool autoValues, bool dauto);

// The automatic values (also used by the glyph data file writer).
void DOAUTOS(bool autoValues, bool dauto);
// Bounding boxes, hhea extremes, xAvgCharWidth and the maxp maxima; returns 0, or -1 (SAVESTOP
// saying why) for a composite whose points drawn out reach past what a 16-bit box holds.
int32_t CREATEHMTXMAXP();
// The glyph whose metrics composite g (0-based) takes when it is written: the glyph that lends it
// its metrics (METRICSLENDER), once that glyph's advance or origin (xMin less the lsb metricOf
// gives), or the composite's own, is no longer what it was when the font was opened. -1 while g
// keeps the hmtx pair it has, and when the two glyphs' advances vary apart across the masters
// (by a unit or more somewhere); apart, when given, is set in that last case: the composite then
// keeps its own metrics and no longer takes them from the component. Where masters is given (the
// file written carries masters), the same once that glyph's masters move its advance or origin
// otherwise than in the opened font: the composite then follows that glyph at every master too
// (masters is set: LENDMASTERS does it), unless it cannot (LENDERMASTERS), and is apart; lacking,
// when given, is then set where it cannot for want of a master.
int32_t MOVEDLENDER(uint16_t g, const std::function<THMETRIC(int32_t)>& metricOf, bool* apart = nullptr,
                    bool* masters = nullptr, bool* lacking = nullptr);
// True when a TrueType font saved now writes composite g (0-based), which a component lends its
// metrics, with metrics of its own and without the flag: its advance varies apart from that
// glyph's once either has moved (MOVEDLENDER), or its own masters now vary it otherwise
// (ADVANCESVARYAPART). What is shown of it is then its own hmtx pair and masters' moves.
bool KEEPSOWNMETRICS(uint16_t g);
// A 16.16 angle in tenths of a degree.
int16_t CONFIXED(int32_t value);

}  // namespace TTHMOD
