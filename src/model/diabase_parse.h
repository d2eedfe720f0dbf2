// DIABASE, the part without windows: the dialog-exchange globals that carry values into and out
// of modal dialogs, and the number readers and writers of numeric edit fields as plain functions
// on text. The Qt edit-field routines (src/app/diabase.h) read a control's text and call these.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace DIABASE {

// ---- exchange records ------------------------------------------------------------------------

// Selected point data handed to the node and point dialogs and returned by them.
struct TINFO {
  int32_t PX = 0, PY = 0;    // position of the point (or of its quadratic control)
  int32_t C1X = 0, C1Y = 0;  // incoming control offset
  int32_t C2X = 0, C2Y = 0;  // outgoing control offset
  uint16_t VIEWMODE = 0;
  bool ONCURVE = false;
  uint16_t POINTNUMBER = 0;
  bool CHANGED = false;      // INFOOUT only: OK was accepted and something differs
  bool C1PRESENT = false, C2PRESENT = false;
  bool FIXED = false;        // the point must stay on-curve
};

// Transform dialogs: tool 12 rotate, 13 stretch, 14 skew, 18 stroke.
struct TTRANINFO {
  int32_t CONFIRMED = 0;
  int32_t TOOL = 0;
  int32_t CX = 0, CY = 0;  // centre in font units
  double V1 = 0, V2 = 0;   // first and second value
};

// The Move-points dialog.
struct TPMOVE {
  int16_t STARTX = 0, STARTY = 0;
  int16_t INITRELX = 0, INITRELY = 0;
  bool HASPOSITION = false;
  bool CONFIRMED = false;
  int16_t NEWX = 0, NEWY = 0;
  int16_t RELX = 0, RELY = 0;
};

// Glyph metrics exchanged with the Glyph metrics dialog; STATE 2 = cancelled.
struct TGMETRICS {
  int16_t XMIN = 0, XMAX = 0, P1 = 0, P2 = 0, LSB = 0, RSB = 0, AW = 0, STATE = 0;
};

// Action settings and the range values of the batch operations.
struct TACTIONDATA {
  std::string LASTACTION;        // preference "Last"
  uint16_t MODE = 0;             // 0 current glyph, 1 all, 2 range, 3 group; preference "Mode"
  uint16_t FIRST = 0, LAST = 0;  // 0-based glyph range
  uint16_t HIGHEST = 0;
  uint16_t DECOMP = 0;           // preference "Decomp"
  uint16_t ENTRYMODE = 0;
  std::string EDITNAME;
  std::array<std::string, 11> KEYS;  // 1..10; keys 1 to 7 are preferences "Key1".."Key7"
  uint16_t CONFIRMED = 0;
  int32_t GROUP = 0;             // 1-based
  uint16_t DUPCOUNT = 0;
  uint16_t LAYER = 0;
  uint8_t MAKEMASTER = 0;
};

// ---- exchange globals ------------------------------------------------------------------------

extern uint16_t VAR_METRICS_INDEX;
extern bool STROKE_PS;
extern int32_t SELGROUP, LASTSELGROUP;
extern int32_t ONUMBER;
extern std::string COMPNAME;
extern int32_t COMPWIZ;
extern std::array<uint8_t, 1020> GASPLIST;
extern int32_t GASPRANGE;
extern uint16_t BLUEINDEX;
constexpr int16_t NOZONE = 32767;  // ATOP/ABOTTOM: no value (dialog cancelled)
extern int16_t ATOP, ABOTTOM;
extern uint32_t KLEFT, KRIGHT;
extern int32_t KRESULT;
extern uint16_t LANSELECT;
extern TINFO INFOIN, INFOOUT;
extern uint16_t CVTSEL;
extern bool GFSFULL;
extern TTRANINFO TRANINFO;
extern uint16_t NGLYPHS;
extern int32_t RANGE, DRANGE, RANGESEL, BYTESEL;
extern std::string FAMILY, SUBFAMILY, FULLNAME, COPYRIGHT;
extern std::u16string FAMILYW, SUBFAMILYW, FULLNAMEW, COPYRIGHTW;
extern int32_t AUTOCREATE;
extern int32_t INSTANCE;
extern int32_t SENS, AAON, HORIZON, RULERS, NORMALPASTE, STARTUP;
extern int16_t GRIDTRANS;
extern int32_t GFIRST, GLAST, GMAX;
extern bool GSAVEOK;
extern bool GFLAG;
extern int32_t C, D, D2, X, Y;
extern int32_t SELGLYPH, SELGLYPH2;
extern std::string SELGLYPHNAME;
extern uint32_t SELGLYPHEX;
extern bool AUTO, DAUTO;
extern int32_t FILLTYPE;
extern bool FONTTYPE;
extern std::string SINFO;
extern std::string LEGAL;
extern bool MANTRAN;
extern int32_t RENAMEFLAG;
extern TPMOVE PMOVE;
extern std::array<TGMETRICS, 3> GLYPHMETRICS;  // 1: current values, 2: edited values
extern std::string TPSNAME, DPSNAME;
extern int32_t PSFLAG;
extern TACTIONDATA ACTIONDATA;
extern uint32_t UCHARMAP;

// ---- number writers (the text a field shows) -------------------------------------------------

std::string NUMBERTEXT(int64_t v);
// v in tenths: 125 -> "12.5", 5 -> ".5", -5 -> "-.5", 120 -> "12", 0 -> "0".
std::string NUMBER10TEXT(int16_t v);
// 16.16 fixed point with exactly three decimals: 0x18000 -> "1.500".
std::string FIXEDTEXT(int32_t v, char decimalSeparator = '.');

// ---- number readers --------------------------------------------------------------------------
// Each reader takes the field's text. A text that does not convert, or a value outside the bounds,
// is reported only while ok is still true: focus() is called (the Qt side moves the focus to the
// field), "Number out of range" is shown with caption "Error" and flags 48, and ok becomes false.
// A caller reads several fields with one ok, starting true, so only the first bad one is reported.
// Bounds are checked on the full number before it is narrowed into a 16-bit field.
// A value in bounds is stored; one outside them is stored (as typed, when it fits) only when ok
// was already false on entry: change handlers read a field that way, with no message.
using TFocusFn = std::function<void()>;

// Integer conversion: optional blanks around an optional sign and decimal digits; false when
// the text is not such a number or does not fit 32 bits.
bool TEXTTOINT(const std::string& text, int32_t& n);
// Decimal conversion: '.' or decimalSeparator as the decimal point, optional exponent.
bool TEXTTOFLOAT(const std::string& text, long double& x, char decimalSeparator = '.');

void GETNUMBER(const std::string& text, int16_t lo, int16_t hi, int16_t& v, bool& ok, const TFocusFn& focus = {});
void GETNUMBER(const std::string& text, uint16_t lo, uint16_t hi, uint16_t& v, bool& ok, const TFocusFn& focus = {});
void GETNUMBER(const std::string& text, int32_t lo, int32_t hi, int32_t& v, bool& ok, const TFocusFn& focus = {});
void GETNUMBERLONG(const std::string& text, uint32_t lo, uint32_t hi, uint32_t& v, bool& ok,
                   const TFocusFn& focus = {});
void GETNUMBER10(const std::string& text, int16_t lo, int16_t hi, int16_t& v, bool& ok, const TFocusFn& focus = {},
                 char decimalSeparator = '.');
void GETGASPNUMBER(const std::string& text, uint16_t& v, bool& ok, const TFocusFn& focus = {});
// lo and hi bound the integer part; a value outside them is refused like the other readers.
void GETFIXED(const std::string& text, int16_t lo, int16_t hi, uint32_t& v, bool& ok, const TFocusFn& focus = {},
              char decimalSeparator = '.');

// A number the user has not finished typing: an empty field, a lone sign, a lone decimal point or a
// sign and a point ("-", "+", ".", "-.", "+."), with blanks around it. The fields that follow the
// typing wait while their text is such, with no message, until it is a number or no number at all.
bool NUMBERUNFINISHED(const std::string& text, char decimalSeparator = '.');

// Every carriage return becomes a blank and every line feed is dropped.
std::u16string TRIMCRWIDESTRING(const std::u16string& s);

}  // namespace DIABASE
