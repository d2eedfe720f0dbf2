/*
 * Gives callers one way to read and write settings and state scattered over several units: numbers
 * and flags pass as doubles through GETNUM and SETNUM, strings as copies through GETTEXT and
 * SETTEXT, each picked by an enum value. A key leads either to a global owned by another unit or
 * to a member of the single TSTANDINS object behind S(), and the caller can't tell which. Getter
 * and setter must name the same variable for a key, or a value written would not be the one read
 * back. The remaining functions put groups of these values back to their starting state.
 */
#include "colour/potrace.h"
#include "app/zelk3_links.h"

#include <array>

#include "app/zelk3_globals.h"
#include "model/diabase_parse.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"

namespace ZELK3LINKS {

namespace {

// Stand-in homes for values whose units do not exist yet in this program (tracing, full-font
// preview, preview strip, glyph groups, the map's row resizing). Each moves to its unit's own
// global when that unit arrives; callers do not change.
struct TSTANDINS {
  // ZELK3H.CMADJUST
  bool CMADJUST = true;
  // full-font preview settings
  double FF_GRIDSIZE = 16.0, FF_PARASIZE = 12.0, FF_LINESPACE = 14.0;
  // The starting values of the preview settings are repeated in INIT_FFPREVIEW. Change both
  // together, or the settings before its first call will differ from those after it.
  bool FF_GRIDON = true, FF_KERNING = false, FF_COLOURON = true, FF_HIDEUNMAPPED = false;
  int32_t FF_GRIDFOOTER = 0, FF_PALETTE = 1;
  // FF_FOLDER starts empty and INIT_FFPREVIEW leaves it alone, so a folder once set outlives a
  // reset of the preview settings, while FF_SAMPLE goes back to its default.
  std::string FF_SAMPLE = "Random-English", FF_FOLDER;
  // trace settings
  bool T_AUTOPREVIEW = true, T_RESAMPLE = true, T_SHOWNODES = true;
  // These defaults, like the flags above them, are written out again in INIT_TRACE and have to
  // stay in step with it.
  int32_t T_RESOLUTION = 50, T_ALPHAMAX = 100, T_TURDSIZE = 0, T_THRESHOLD = 128;
  // glyph preview strip
  bool PREVIEWON = false;
  // No reset function here touches the preview text; once replaced through SETTEXT it stays until
  // the next SETTEXT or the end of the program.
  std::string PREVIEWTEXT = "AaBbCcDdEeFfGgHh";
  // glyph groups
  int32_t NUMGROUPS = 0;
};

// The object is built on the first call, so its strings are ready even if another unit asks for a
// setting during its own static initialisation. Every caller gets a reference to the same
// instance.
TSTANDINS& S() {
  static TSTANDINS s;
  return s;
}

// Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2. The value must fit an int32_t
// once truncated; converting NaN or a larger number is undefined behaviour in C++.
int32_t toInt(double v) { return static_cast<int32_t>(v); }
// Only zero is false, so 0.5 and -1 both count as true; there is no truncation first, as there
// would be with toInt.
bool toBool(double v) { return v != 0; }

}  // namespace

// Flags come back as 1 or 0 through the implicit conversion to double. 16-bit and 32-bit integers
// fit a double exactly, so reading one and passing it back to SETNUM changes nothing.
double GETNUM(NUM n) {
  auto& s = S();
  auto& tb = ZELK3H::TTOOLBOX;
  switch (n) {
    case NUM::RULERS: return DIABASE::RULERS;
    case NUM::NORMALPASTE: return DIABASE::NORMALPASTE;
    case NUM::CMAPON: return ZELK3::CMAPON;
    case NUM::TOOLSON: return ZELK3::TOOLSON;
    case NUM::MAPVIEW: return ZELK3H::MAPVIEW;
    case NUM::TOUCHUP: return tb.TouchupTool;
    case NUM::RECTRADIUS: return tb.RectRadius;
    case NUM::POLYPOINTS: return tb.PolyPoints;
    case NUM::POLYRADIUS: return tb.PolyRadius;
    case NUM::POLYMODE: return tb.PolyMode;
    case NUM::SIMPLIFYLIMIT: return tb.SimplifyLimit;
    case NUM::MAXERROR: return tb.SimplifyMaxError;
    case NUM::AUTOPREVIEW: return tb.SimplifyAuto;
    case NUM::GRIDON: return ZELK3::GRIDON;
    case NUM::GRID: return ZELK3::GRID;
    case NUM::HORIZON: return DIABASE::HORIZON;
    case NUM::SENS: return DIABASE::SENS;
    case NUM::ACTIONDECOMP: return DIABASE::ACTIONDATA.DECOMP;
    case NUM::ACTIONMODE: return DIABASE::ACTIONDATA.MODE;
    case NUM::CMXADJ: return ZELK3::CMXADJ;
    case NUM::CMYADJ: return ZELK3::CMYADJ;
    case NUM::CMADJUST: return s.CMADJUST;
    case NUM::STARTUP: return DIABASE::STARTUP;
    case NUM::FF_GRIDSIZE: return s.FF_GRIDSIZE;
    case NUM::FF_GRIDON: return s.FF_GRIDON;
    case NUM::FF_PARASIZE: return s.FF_PARASIZE;
    case NUM::FF_LINESPACE: return s.FF_LINESPACE;
    case NUM::FF_KERNING: return s.FF_KERNING;
    case NUM::FF_COLOURON: return s.FF_COLOURON;
    case NUM::FF_GRIDFOOTER: return s.FF_GRIDFOOTER;
    case NUM::FF_HIDEUNMAPPED: return s.FF_HIDEUNMAPPED;
    case NUM::FF_PALETTE: return s.FF_PALETTE;
    case NUM::AAON: return DIABASE::AAON;
    case NUM::TOOLHORIZ: return ZELK3::TOOLHORIZ;
    case NUM::BUTTONSTYLE: return ZELK3::BUTTONSTYLE;
    case NUM::T_AUTOPREVIEW: return s.T_AUTOPREVIEW;
    case NUM::T_RESAMPLE: return s.T_RESAMPLE;
    case NUM::T_SHOWNODES: return s.T_SHOWNODES;
    case NUM::T_RESOLUTION: return s.T_RESOLUTION;
    case NUM::T_ALPHAMAX: return s.T_ALPHAMAX;
    case NUM::T_TURDSIZE: return s.T_TURDSIZE;
    case NUM::T_THRESHOLD: return s.T_THRESHOLD;
    case NUM::PREVIEWON: return s.PREVIEWON;
    case NUM::RANGESEL: return DIABASE::RANGESEL;
    case NUM::DRANGE: return DIABASE::DRANGE;
    case NUM::FILLTYPE: return DIABASE::FILLTYPE;
    case NUM::VALIDATEON: return ZELK3H::VALIDATEON;
    case NUM::VARON: return ZELK3H::VARON;
    case NUM::GFSFULL: return DIABASE::GFSFULL;
    case NUM::GFLAG: return DIABASE::GFLAG;
    case NUM::C: return DIABASE::C;
    case NUM::NUMBOOKMARKS: return ZELK3H::NUMBOOKMARKS;
    case NUM::NUMGROUPS: return s.NUMGROUPS;
    case NUM::NUMGLYPHS: return TTHMOD::NUMGLYPHS;
  }
  // Reached only by a value without a case above. It reads as 0, which a caller can't tell from a
  // setting that really is 0.
  return 0;
}

// Stores the converted value and does nothing more: no range check, no repaint and no menu update.
// A value of n without a case is ignored.
void SETNUM(NUM n, double v) {
  auto& s = S();
  auto& tb = ZELK3H::TTOOLBOX;
  switch (n) {
    case NUM::RULERS: DIABASE::RULERS = toBool(v); break;
    case NUM::NORMALPASTE: DIABASE::NORMALPASTE = toBool(v); break;
    case NUM::CMAPON: ZELK3::CMAPON = toBool(v); break;
    case NUM::TOOLSON: ZELK3::TOOLSON = toBool(v); break;
    // The double goes through int32_t before it is cut to 16 bits, so a value outside 0..65535
    // wraps instead of being clamped: 65537 is stored as 1 and -1 as 65535.
    case NUM::MAPVIEW: ZELK3H::MAPVIEW = static_cast<uint16_t>(toInt(v)); break;
    case NUM::TOUCHUP: tb.TouchupTool = toInt(v); break;
    case NUM::RECTRADIUS: tb.RectRadius = toInt(v); break;
    case NUM::POLYPOINTS: tb.PolyPoints = toInt(v); break;
    case NUM::POLYRADIUS: tb.PolyRadius = toInt(v); break;
    case NUM::POLYMODE: tb.PolyMode = toInt(v); break;
    case NUM::SIMPLIFYLIMIT: tb.SimplifyLimit = toInt(v); break;
    case NUM::MAXERROR: tb.SimplifyMaxError = toInt(v); break;
    case NUM::AUTOPREVIEW: tb.SimplifyAuto = toBool(v); break;
    case NUM::GRIDON: ZELK3::GRIDON = toBool(v); break;
    case NUM::GRID: ZELK3::GRID = toInt(v); break;
    case NUM::HORIZON: DIABASE::HORIZON = toBool(v); break;
    case NUM::SENS: DIABASE::SENS = toInt(v); break;
    case NUM::ACTIONDECOMP: DIABASE::ACTIONDATA.DECOMP = static_cast<uint16_t>(toInt(v)); break;
    case NUM::ACTIONMODE: DIABASE::ACTIONDATA.MODE = static_cast<uint16_t>(toInt(v)); break;
    case NUM::CMXADJ: ZELK3::CMXADJ = toInt(v); break;
    case NUM::CMYADJ: ZELK3::CMYADJ = toInt(v); break;
    case NUM::CMADJUST: s.CMADJUST = toBool(v); break;
    case NUM::STARTUP: DIABASE::STARTUP = toInt(v); break;
    // Grid size, paragraph size and line space are kept as doubles, so 12.5 stays 12.5, where a
    // setting stored through toInt would become 12.
    case NUM::FF_GRIDSIZE: s.FF_GRIDSIZE = v; break;
    case NUM::FF_GRIDON: s.FF_GRIDON = toBool(v); break;
    case NUM::FF_PARASIZE: s.FF_PARASIZE = v; break;
    case NUM::FF_LINESPACE: s.FF_LINESPACE = v; break;
    case NUM::FF_KERNING: s.FF_KERNING = toBool(v); break;
    case NUM::FF_COLOURON: s.FF_COLOURON = toBool(v); break;
    case NUM::FF_GRIDFOOTER: s.FF_GRIDFOOTER = toInt(v); break;
    case NUM::FF_HIDEUNMAPPED: s.FF_HIDEUNMAPPED = toBool(v); break;
    case NUM::FF_PALETTE: s.FF_PALETTE = toInt(v); break;
    case NUM::AAON: DIABASE::AAON = toBool(v); break;
    case NUM::TOOLHORIZ: ZELK3::TOOLHORIZ = toBool(v); break;
    case NUM::BUTTONSTYLE: ZELK3::BUTTONSTYLE = toInt(v); break;
    case NUM::T_AUTOPREVIEW: s.T_AUTOPREVIEW = toBool(v); break;
    case NUM::T_RESAMPLE: s.T_RESAMPLE = toBool(v); break;
    case NUM::T_SHOWNODES: s.T_SHOWNODES = toBool(v); break;
    case NUM::T_RESOLUTION: s.T_RESOLUTION = toInt(v); break;
    case NUM::T_ALPHAMAX: s.T_ALPHAMAX = toInt(v); break;
    case NUM::T_TURDSIZE: s.T_TURDSIZE = toInt(v); break;
    case NUM::T_THRESHOLD: s.T_THRESHOLD = toInt(v); break;
    case NUM::PREVIEWON: s.PREVIEWON = toBool(v); break;
    case NUM::RANGESEL: DIABASE::RANGESEL = toInt(v); break;
    case NUM::DRANGE: DIABASE::DRANGE = toInt(v); break;
    case NUM::FILLTYPE: DIABASE::FILLTYPE = toInt(v); break;
    case NUM::VALIDATEON: ZELK3H::VALIDATEON = toBool(v); break;
    // Only the flag changes here. Storing the glyph in hand, keeping the user's background and
    // showing the window are done by OPENVARWINDOW, and undone by CLOSEVARWINDOW, which returns at
    // once when the flag is already false.
    case NUM::VARON: ZELK3H::VARON = toBool(v); break;
    case NUM::GFSFULL: DIABASE::GFSFULL = toInt(v); break;
    case NUM::GFLAG: DIABASE::GFLAG = toInt(v); break;
    case NUM::C: DIABASE::C = toInt(v); break;
    case NUM::NUMBOOKMARKS: ZELK3H::NUMBOOKMARKS = toInt(v); break;
    case NUM::NUMGROUPS: s.NUMGROUPS = toInt(v); break;
    case NUM::NUMGLYPHS: TTHMOD::NUMGLYPHS = static_cast<uint16_t>(toInt(v)); break;
  }
}

std::string GETTEXT(TEXT t) {
  auto& s = S();
  switch (t) {
    case TEXT::ACTIONLAST: return DIABASE::ACTIONDATA.LASTACTION;
    case TEXT::KEY1: case TEXT::KEY2: case TEXT::KEY3: case TEXT::KEY4:
    case TEXT::KEY5: case TEXT::KEY6: case TEXT::KEY7:
      // KEY1 maps to slot 1 and KEY7 to slot 7, so slot 0 is not reached from here. The
      // subtraction relies on KEY1 to KEY7 being consecutive in the enum; a value inserted between
      // them would shift the later slots.
      return DIABASE::ACTIONDATA.KEYS[static_cast<int>(t) - static_cast<int>(TEXT::KEY1) + 1];
    case TEXT::FF_SAMPLE: return s.FF_SAMPLE;
    case TEXT::FF_FOLDER: return s.FF_FOLDER;
    case TEXT::PREVIEWTEXT: return s.PREVIEWTEXT;
    case TEXT::THISPATH: return ZELK3H::THISPATH;
    case TEXT::TEMPORY: return ZELK3H::TEMPORY;
    case TEXT::TRANSPATH: return ZELK3H::TRANSPATH;
    case TEXT::LEGAL: return DIABASE::LEGAL;
  }
  return {};
}

void SETTEXT(TEXT t, const std::string& v) {
  auto& s = S();
  switch (t) {
    case TEXT::ACTIONLAST: DIABASE::ACTIONDATA.LASTACTION = v; break;
    case TEXT::KEY1: case TEXT::KEY2: case TEXT::KEY3: case TEXT::KEY4:
    case TEXT::KEY5: case TEXT::KEY6: case TEXT::KEY7:
      // Must use the same index formula as GETTEXT, so that a key is read back from the slot it
      // was written to.
      DIABASE::ACTIONDATA.KEYS[static_cast<int>(t) - static_cast<int>(TEXT::KEY1) + 1] = v;
      break;
    case TEXT::FF_SAMPLE: s.FF_SAMPLE = v; break;
    case TEXT::FF_FOLDER: s.FF_FOLDER = v; break;
    case TEXT::PREVIEWTEXT: s.PREVIEWTEXT = v; break;
    case TEXT::THISPATH: ZELK3H::THISPATH = v; break;
    case TEXT::TEMPORY: ZELK3H::TEMPORY = v; break;
    case TEXT::TRANSPATH: ZELK3H::TRANSPATH = v; break;
    case TEXT::LEGAL: DIABASE::LEGAL = v; break;
  }
}

// Replaces the whole record, so the last action, the keys, DECOMP and MODE all return to their
// defaults in one step.
void CLEARACTIONDATA() { DIABASE::ACTIONDATA = DIABASE::TACTIONDATA{}; }

void INIT_FFPREVIEW() {
  auto& s = S();
  s.FF_GRIDSIZE = 16.0;
  s.FF_PARASIZE = 12.0;
  s.FF_LINESPACE = 14.0;
  s.FF_GRIDON = true;
  s.FF_KERNING = false;
  s.FF_COLOURON = true;
  s.FF_HIDEUNMAPPED = false;
  s.FF_GRIDFOOTER = 0;
  s.FF_PALETTE = 1;
  s.FF_SAMPLE = "Random-English";
}

// Puts the trace settings back to their defaults, then initialises the tracer. The result is 2
// when POTRACE_TYPEINIT reports true and 0 otherwise; the settings are reset in both cases.
int32_t INIT_TRACE() {
  auto& s = S();
  s.T_AUTOPREVIEW = s.T_RESAMPLE = s.T_SHOWNODES = true;
  s.T_RESOLUTION = 50;
  s.T_ALPHAMAX = 100;
  s.T_TURDSIZE = 0;
  s.T_THRESHOLD = 128;
  return POTRACE::POTRACE_TYPEINIT() ? 2 : 0;
}

void CLEARSTARTSTATE() {
  ZELK3H::GUIDELINES = ZELK3H::TGUIDELINES{};
  // The fields are set after the whole record is replaced, since the assignment above would
  // overwrite them if it came later.
  ZELK3H::GUIDELINES.SNAPMETRICS = 1;
  ZELK3H::GUIDELINES.SHOWN = 0;
  ZELK3H::GUIDELINES.SNAPGUIDES = 0;
  ZELK3H::NUMBOOKMARKS = 0;
  // Clears every slot, not just those the count covered, so no old bookmark shows up again when
  // the count grows.
  for (auto& b : ZELK3H::BOOKMARKS) b = ZELK3H::Tbookmark{};
}

void CLEARGROUPS() { S().NUMGROUPS = 0; }

}  // namespace ZELK3LINKS
