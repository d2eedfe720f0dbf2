// MAPWINDOW: the map window's links to the editing session and the main window — the current
// glyph, opening and storing glyphs, new glyphs, the batch operations, menu refreshes, the
// preview strip, the variation and colour views and the validation result. Each link is a
// std::function; RESETSHELL installs the program's own routines (the validation result: a
// placeholder until the validation window installs its own); tests install scripted ones.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace MAPWINDOW {

struct TSHELL {
  std::function<int32_t()> GGG;              // glyph being edited, 1-based
  std::function<void(int32_t n)> SETGGG;     // makes glyph n (1-based) the one being edited
  std::function<bool(int32_t n)> SAVEGLYPH;  // stores the working outline as glyph n (1-based)
  std::function<bool(int32_t n)> GETGLYPH;   // opens glyph n (1-based) into the working outline
  std::function<void(int32_t n)> SHOWGLYPHNUM;
  std::function<void()> CLEARUNDO;
  // Resets the transient edit state and appends an empty glyph, made current; false at the limit.
  std::function<bool()> MAKENEWGLYPH;
  // Runs batch operation op (15 duplicate, 18/19 transfer, 21 add to group) over the range in
  // DIABASE.ACTIONDATA; true at its normal end.
  std::function<bool(int32_t op, const std::string& status)> DOGLOBAL;
  std::function<void()> CMENUFONT;
  std::function<void()> CMENUUNDO;
  std::function<void()> PV_REFRESH;  // preview strip text and repaint
  std::function<void()> SHOWLINKED;
  std::function<void(int32_t state)> SETCOPY;  // outline clipboard state: 1 contours, 2 whole glyph
  std::function<void()> OPENVARWINDOW;
  std::function<void()> OPENCOLOURVIEW;  // colour-layer view of the current glyph
  std::function<uint8_t(uint16_t g)> VALIDATIONSTATUS;  // 0 not validated .. 3 clean
  // The next name of a name series ("a.sc" -> "b.sc"), stored as glyph g's name; "" ends it.
  std::function<std::string(const std::string& name, int32_t g)> INCPSNAME;
  std::function<void()> FOCUSMAIN;        // the main window takes the keyboard focus and repaints
  std::function<void()> CHECKMAPPINGITEM;  // the main menu's Mapping item shows the window on
};

TSHELL& SHELL();
void RESETSHELL();

// The name-series rule: the part before the first period, when one letter a..y or A..Y, advances
// one letter; one of the words zero..eight becomes the next word; anything else gives "".
std::string NEXTSERIESNAME(const std::string& name);

}  // namespace MAPWINDOW
