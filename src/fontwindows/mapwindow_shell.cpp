// NODESUNIT names a namespace "slots": its header comes before any Qt header.
#include "model/nodesunit_core.h"

#include "fontwindows/mapwindow_shell.h"
#include "fontwindows/mapwindow_batch.h"

#include <array>

#include <QAction>
#include <QWidget>

#include "app/zelk3_colourconv.h"
#include "app/tthdia.h"
#include "app/zelk3_batch.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "model/hooklist.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace MAPWINDOW {

TSHELL& SHELL() {
  // Built on the first call, so static initialisers elsewhere can use the links whatever order the
  // files are initialised in.
  static TSHELL s;
  return s;
}

std::string NEXTSERIESNAME(const std::string& name) {
  const auto dot = name.find('.');
  if (dot == std::string::npos) return {};
  // The period stays with the rest: "a.sc" splits into "a" and ".sc" and gives "b.sc", "one.lf"
  // gives "two.lf", and ".notdef" has an empty base and gives "".
  const std::string base = name.substr(0, dot), rest = name.substr(dot);
  if (base.size() == 1) {
    const char c = base[0];
    // Stopping at y and Y keeps c + 1 a letter; z and Z end the series.
    if ((c >= 'a' && c <= 'y') || (c >= 'A' && c <= 'Y')) return std::string(1, char(c + 1)) + rest;
    return {};
  }
  static const std::array<const char*, 10> words = {"zero", "one", "two",   "three", "four",
                                                    "five", "six", "seven", "eight", "nine"};
  // The bound leaves words[i + 1] valid on the last pass, and "nine" therefore has no successor.
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (base == words[i]) return words[i + 1] + rest;
  return {};
}

void RESETSHELL() {
  TSHELL& s = SHELL();
  // The lambdas read the session when called, not when installed, so a link follows later changes
  // of the current glyph.
  s.GGG = [] { return ZELK3::GGG; };
  s.SETGGG = [](int32_t n) { ZELK3::GGG = n; };
  s.SAVEGLYPH = [](int32_t n) { return ZELK3::SAVEGLYPH(n); };
  s.GETGLYPH = [](int32_t n) { return ZELK3::GETGLYPH(n); };
  s.SHOWGLYPHNUM = [](int32_t n) { ZELK3::SHOWGLYPHNUM(n); };
  s.CLEARUNDO = [] { ZELK3::CLEARUNDO(); };
  s.MAKENEWGLYPH = [] { return ZELK3::MAKENEWGLYPH(); };
  s.DOGLOBAL = [](int32_t op, const std::string& status) { return ZELK3::DOGLOBAL(op, status); };
  s.CMENUFONT = [] { ZELK3::CMENUFONT(); };
  s.CMENUUNDO = [] { ZELK3::CMENUUNDO(); };
  s.PV_REFRESH = [] {
    ZELK3::PV_REFRESHTEXT();
    ZELK3::PV_REFRESH(true);
  };
  s.SHOWLINKED = [] { ZELK3::SHOWLINKED(); };
  s.SETCOPY = [](int32_t state) { ZELK3::COPY = state; };
  s.OPENVARWINDOW = [] { ZELK3::OPENVARWINDOW(); };
  s.OPENCOLOURVIEW = [] { ZELKMAIN::hmColour_1520Click(); };
  // Status 0 makes the painter draw no validation swatch.
  s.VALIDATIONSTATUS = HOOKLIST::PLACEHOLDER(s.VALIDATIONSTATUS, "MAPWINDOW::SHELL().VALIDATIONSTATUS", [](uint16_t) -> uint8_t { return 0; });
  s.INCPSNAME = [](const std::string& name, int32_t g) {
    const std::string next = NEXTSERIESNAME(name);
    // An empty result ends the series without wiping the name glyph g already has.
    if (!next.empty()) ZELK3H::OTPSW().setName(g, next);
    return next;
  };
  s.FOCUSMAIN = [] {
    if (QWidget* w = ZELK3::GLOBAL_HWINDOW) {
      w->activateWindow();
      w->update();
    }
  };
  s.CHECKMAPPINGITEM = [] {
    if (ZELK3::HM1500) ZELK3::HM1500->setChecked(true);
  };
}

namespace {
// Runs RESETSHELL during static initialisation, so the links are filled without an explicit call;
// the comma expression only supplies a value to initialise with.
const bool shellReady = (RESETSHELL(), true);
}  // namespace

}  // namespace MAPWINDOW
