// The shell's one road to the settings that live in other units (dialog exchange, font-wide
// records, tool options, tracing and full-font preview settings, the preview strip). The
// preferences, the start-up and the Preferences dialog read and write them only through these
// routines, so each value has one place that says where it is kept.
#pragma once

#include <cstdint>
#include <string>

namespace ZELK3LINKS {

// Numeric settings (flags are 0/1).
enum class NUM {
  RULERS,          // DIABASE.RULERS
  NORMALPASTE,     // DIABASE.NORMALPASTE
  CMAPON,          // ZELK3.CMAPON
  TOOLSON,         // ZELK3.TOOLSON
  MAPVIEW,         // ZELK3H.MAPVIEW
  TOUCHUP,         // ZELK3H.TTOOLBOX touch-up sub-tool
  RECTRADIUS,      // ZELK3H.TTOOLBOX corner radius
  POLYPOINTS,      // ZELK3H.TTOOLBOX polygon points
  POLYRADIUS,      // ZELK3H.TTOOLBOX star inner radius (%)
  POLYMODE,        // ZELK3H.TTOOLBOX star flag
  SIMPLIFYLIMIT,   // ZELK3H.TTOOLBOX simplify limit
  MAXERROR,        // ZELK3H.TTOOLBOX maximum error
  AUTOPREVIEW,     // ZELK3H.TTOOLBOX automatic preview
  GRIDON,          // ZELK3.GRIDON
  GRID,            // ZELK3.GRID
  HORIZON,         // DIABASE.HORIZON
  SENS,            // DIABASE.SENS
  ACTIONDECOMP,    // DIABASE.ACTIONDATA decompose flag
  ACTIONMODE,      // DIABASE.ACTIONDATA mode
  CMXADJ,          // ZELK3.CMXADJ
  CMYADJ,          // ZELK3.CMYADJ
  CMADJUST,        // ZELK3H.CMADJUST
  STARTUP,         // DIABASE.STARTUP
  FF_GRIDSIZE,     // full-font preview grid size (points)
  FF_GRIDON,       // full-font preview grid view
  FF_PARASIZE,     // full-font preview paragraph size (points)
  FF_LINESPACE,    // full-font preview line spacing (points)
  FF_KERNING,      // full-font preview kerning
  FF_COLOURON,     // full-font preview draws colour glyphs
  FF_GRIDFOOTER,   // full-font preview glyph names under grid cells
  FF_HIDEUNMAPPED, // full-font preview hides unmapped glyphs
  FF_PALETTE,      // full-font preview palette
  AAON,            // DIABASE.AAON
  TOOLHORIZ,       // ZELK3.TOOLHORIZ
  BUTTONSTYLE,     // ZELK3.BUTTONSTYLE
  T_AUTOPREVIEW,   // trace settings: automatic preview
  T_RESAMPLE,      // trace settings: resample
  T_SHOWNODES,     // trace settings: show nodes
  T_RESOLUTION,    // trace settings: input resolution
  T_ALPHAMAX,      // trace settings: curvature
  T_TURDSIZE,      // trace settings: despeckle size
  T_THRESHOLD,     // trace settings: threshold
  PREVIEWON,       // glyph preview strip shown
  RANGESEL,        // DIABASE.RANGESEL
  DRANGE,          // DIABASE.DRANGE
  FILLTYPE,        // DIABASE.FILLTYPE
  VALIDATEON,      // ZELK3H.VALIDATEON
  VARON,           // ZELK3H.VARON
  GFSFULL,         // DIABASE.GFSFULL
  GFLAG,           // DIABASE.GFLAG
  C,               // DIABASE.C (last question's answer)
  NUMBOOKMARKS,    // ZELK3H.NUMBOOKMARKS
  NUMGROUPS,       // GROUPS.NUMGROUPS
  NUMGLYPHS,       // TTHMOD.NUMGLYPHS
};

// Text settings.
enum class TEXT {
  ACTIONLAST,   // DIABASE.ACTIONDATA last action
  KEY1, KEY2, KEY3, KEY4, KEY5, KEY6, KEY7,  // DIABASE.ACTIONDATA action keys
  FF_SAMPLE,    // full-font preview paragraph sample name
  FF_FOLDER,    // full-font preview sample folder
  PREVIEWTEXT,  // glyph preview strip text
  THISPATH,     // ZELK3H.THISPATH
  TEMPORY,      // ZELK3H.TEMPORY
  TRANSPATH,    // ZELK3H.TRANSPATH
  LEGAL,        // DIABASE.LEGAL (About text)
};

double GETNUM(NUM n);
void SETNUM(NUM n, double v);
std::string GETTEXT(TEXT t);
void SETTEXT(TEXT t, const std::string& s);

// Clears the whole action record (last action, options, key bindings).
void CLEARACTIONDATA();
// Defaults of the full-font preview settings.
void INIT_FFPREVIEW();
// Trace settings' defaults; returns 2 when tracing is available, else 0.
int32_t INIT_TRACE();
// Clears the guide lines (metric-line snap on, shown and snap-to-guides off), the background
// outline, the background picture and the map bookmarks.
void CLEARSTARTSTATE();
// Clears the glyph groups.
void CLEARGROUPS();

}  // namespace ZELK3LINKS
