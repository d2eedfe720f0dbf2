// The glyph information report: outline kind and counts, components, colour layers, hinting,
// variation masters, metrics, bounds and the character codes of the glyph being edited.
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "app/zelkmain_glyphcmds.h"

#include "app/diabase.h"
#include "app/thwindow.h"
#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_command.h"
#include "model/cmapex.h"
#include "model/hooklist.h"
#include "model/ohint.h"
#include "model/tthmod_psnames.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace ZELKMAIN {

using namespace ZELK3;
using NODESUNIT::NODES;
namespace S = ZELK3SEAMS;

std::function<void(uint16_t g, int32_t& masters, int32_t& points)> GLYPHVARCOUNTS =
    HOOKLIST::PLACEHOLDER(GLYPHVARCOUNTS, "ZELKMAIN::GLYPHVARCOUNTS", [](uint16_t, int32_t& m, int32_t& p) { m = p = 0; });

namespace {

const char* const CRLF = "\r\n";
std::string num(int64_t v) { return std::to_string(v); }

// The parameter g is not used: the answer comes from the globals THISGLYPH, NODES and OHINTHEAD,
// so it describes the glyph loaded for editing, whatever index is passed. Length zero is tested
// before the change flag, so a changed glyph without instructions reads "none" and not "removed".
std::string hinting(uint16_t g) {
  const uint32_t size = THISGLYPH.INSTLENGTH;
  const bool removed = NODES.Changed != 0;
  (void)g;
  if (NODES.IsCubic) {
    std::string s = "PostScript hinting: ";
    if (size == 0) return s + "none" + CRLF;
    if (removed) return s + "removed" + CRLF;
    const auto& h = OHINT::OHINTHEAD;
    // The stem names depend on the mask count as well: two horizontal stems and one mask give
    // "hstemhm ", the same stems without a mask give "hstem ".
    if (h.HSTEMS > 0) s += h.MASKS > 0 ? "hstemhm " : "hstem ";
    if (h.VSTEMS > 0) s += h.MASKS > 0 ? "vstemhm " : "vstem ";
    if (h.FLEXCOUNT > 0) s += "flex ";
    return s + CRLF;
  }
  std::string s = "TrueType hinting: ";
  if (size == 0) return s + "none" + CRLF;
  if (removed) return s + "removed" + CRLF;
  return s + num(size) + " bytes" + CRLF;
}

}  // namespace

std::string GLYPHINFOTEXT() {
  // GGG counts glyphs from 1 while the lookups below take an index from 0, so GGG 1 reports glyph
  // 0.
  const uint16_t g = static_cast<uint16_t>(GGG - 1);
  bool colour = false;
  // A failure while the colour data is read only drops the colour section; the rest of the report
  // is still built.
  try {
    S::GETCOLOURINFO(g, NODES);
    colour = (NODES.ColourLayers.flags & 1) != 0;
  } catch (...) {
    colour = false;
  }
  std::string t = "Glyph index: " + num(g) + CRLF + "Type: ";
  if (NODES.NumComponents != 0) {
    t += std::string("composite") + CRLF;
    t += "Components: " + num(NODES.NumComponents) + CRLF;
    for (int i = 1; i <= NODES.NumComponents; ++i)
      t += num(i) + ". glyph index: " + num(NODES.Components[i].glyph()) + CRLF;
  } else {
    t += std::string(NODES.IsCubic ? "PostScript" : "TrueType") + CRLF;
    t += "Contours: " + num(NODES.NumContours) + CRLF;
    t += std::string(NODES.IsCubic ? "Total nodes: " : "Total points: ") + num(NODESUNIT::COUNTNODES()) + CRLF;
  }
  t += CRLF;
  if (colour) {
    const auto& cl = NODES.ColourLayers;
    t += "Colour layers: " + num(cl.layerCount) + CRLF;
    // The second limit keeps the index within MAXLAYERS when layerCount is larger, so the list can
    // be shorter than the count printed above it.
    for (int i = 1; i <= cl.layerCount && i <= NODESUNIT::MAXLAYERS; ++i)
      t += num(i) + ". glyph index: " + num(cl.layers[i].glyph) + "   colour ID: " + num(cl.layers[i].palette) + CRLF;
    t += CRLF;
  }
  t += hinting(g);
  if (S::GLYPHHASMASTER(g)) {
    int32_t masters = 0, points = 0;
    GLYPHVARCOUNTS(g, masters, points);
    t += std::string(CRLF) + "Number of Master Outlines: " + num(masters) + CRLF;
    t += "Number of points: " + num(points) + CRLF;
  }
  // Advance and bearings are differences from these two lines, not stored values. With P1 100, P2
  // 700, xMin 150 and xMax 620 the advance is 600, the left bearing 50 and the right bearing 80;
  // an outline reaching past P2 gives a negative right bearing.
  const int32_t p1 = NODES.OriginX, p2 = NODES.AdvanceX;
  const auto& b = NODES.Bounds;
  t += std::string(CRLF) + "P1 (magenta): " + num(p1) + CRLF;
  t += "P2 (green): " + num(p2) + CRLF;
  t += "Advance width: " + num(p2 - p1) + CRLF;
  t += "Left side bearing: " + num(b.xMin - p1) + CRLF;
  t += "Right side bearing: " + num(p2 - b.xMax) + CRLF;
  t += "X minimum: " + num(b.xMin) + CRLF;
  t += "X maximum: " + num(b.xMax) + CRLF;
  t += "Y minimum: " + num(b.yMin) + CRLF;
  t += "Y maximum: " + num(b.yMax) + CRLF;
  // cursor and phase hold the position of the search between calls, so both calls must use the
  // same two variables. A result of 0 ends the list.
  int32_t cursor = 1, phase = 0;
  uint32_t code = TTHMOD::GETGUCODEALL(g, cursor, phase);
  if (code != 0) {
    t += std::string(CRLF) + "Mapping to unicode: ";
    while (code != 0) {
      t += CRLF + TTHMOD::UCHARTOHEX(code) + "   ";
      // Cleared for each code, because a lookup that throws or finds no range would otherwise
      // leave the previous code's script name to be printed.
      TTHMOD::RANGEFOUND = 0;
      try {
        t += TTHMOD::GETPSNAMEEX(g, code);
      } catch (...) {
      }
      if (code < 0x10000 && TTHMOD::RANGEFOUND != 0 && TTHMOD::RANGEFOUND <= ZELK3H::MAXSCRIPTS)
        t += "  (" + ZELK3H::SCRIPTS.SCRIPT[TTHMOD::RANGEFOUND].NAME + ")";
      // The plane is the code divided by 65536, so 0x1F600 is shown as plane 1.
      if (code >= 0x10000) t += "  (Unicode plane " + num(code / 65536) + ")";
      code = TTHMOD::GETGUCODEALL(g, cursor, phase);
    }
  } else {
    t += std::string(CRLF) + "Mapping: none" + CRLF + "PostScript name: ";
    // Without a character code the stored name is used, then one made from the index, such as
    // "glyph57"; glyph 0 becomes ".notdef".
    const std::string stored = ZELK3H::OTPS().name(g);
    if (!stored.empty()) t += stored;
    else if (g != 0) t += "glyph" + num(g);
    else t += ".notdef";
  }
  t += CRLF;
  return t;
}

void GLYPH_INFO() {
  if (!FOPEN) return;
  const TCOMMAND command;  // the information is shown, not edited
  SAVEGLYPH(GGG);
  // The dialog call receives only the window, so the text must be in SINFO before it opens.
  DIABASE::SINFO = GLYPHINFOTEXT();
  // the name lookups share the block buffers with the map window: load its table again
  if (ZELK3H::MAPVIEW == 2) ZELK3H::GETPAGE(DIABASE::RANGESEL, DIABASE::BYTESEL);
  else if (ZELK3H::MAPVIEW == 1) ZELK3H::GETSCRIPT(DIABASE::RANGESEL);
  TTHDIA::PREDIALOG();
  TTHDIA::INFO_DLG(ZELK3::HWINDOW);
  TTHDIA::POSTDIALOG();
}

}  // namespace ZELKMAIN
