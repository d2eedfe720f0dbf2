/*
 * Runs one command line of an action on a glyph. RUNCOMMAND compares the line's first item with a
 * keyword table and calls the matching handler, which checks its parameters before it touches an
 * outline. USEMODE sets the scope for many of the handlers: 0 the whole outline, 1 its selected
 * points, 2 the clipboard NODESCLIP. Services that work on the global NODES get the clipboard
 * through a swap that must be undone before the handler returns. Scope, clipboard and transform
 * origin are globals, so a line such as "use" or "origin" has to come before the lines it should
 * affect.
 */
#include "geometry/action_commands.h"

#include <cmath>
#include <filesystem>
#include <numbers>

#include "colour/colourmod.h"
#include "colour/coloursbix.h"
#include "colour/coloursvg.h"
#include "geometry/action_run.h"
#include "geometry/action_vars.h"
#include "geometry/nodesunit_bridge.h"
#include "geometry/stroke.h"
#include "geometry/touchup.h"
#include "geometry/validate.h"
#include "model/nodedraw.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"
#include "model/nodesunit_select.h"
#include "model/nodesunit_transform.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace ACTION {

using NODESUNIT::NODES;
using NODESUNIT::NODESCLIP;
using NODESUNIT::TNODES;

std::string LINEMESSAGE(const TRUN& run, const std::string& text) {
  return text + std::to_string(run.line) + " of " + run.action;
}

namespace {

// A command: its result (0 done, or a failure code with ACTIONERROR set).
using TCOMMAND = int32_t (*)(TRUN&);

// Returns the code it was given, so a handler can set the message and leave in one statement. The
// text must end in "line #" for LINEMESSAGE to complete it.
int32_t fail(TRUN& run, int32_t code, const std::string& text) {
  ACTIONERROR = LINEMESSAGE(run, text);
  return code;
}

// Items are numbered from 1 and the keyword itself is item 1, so "move 10 20" has a count of 3 and
// its parameters are items 2 and 3.
uint16_t count(const TRUN& run) { return run.items.count; }
const std::string& item(const TRUN& run, int n) { return run.items[n]; }
// True when the item gives a number. Handlers test the count first in the same condition, so a
// line that is too short fails before its missing item is looked up.
bool value(const TRUN& run, int n, int16_t& v) { return ITEMVALUE(item(run, n), v) == 0; }

// Scope 1 also gets the whole outline here; keeping to the selected points is left to the service
// the handler calls.
TNODES& target(TRUN& run) { return USEMODE == 2 ? NODESCLIP : *run.outline; }
// True in scopes 0 and 2: work on the clipboard takes in all of it, whatever is selected there.
bool allSwitch() { return USEMODE != 1; }

// For use after the points of a record have changed. The bounds are renewed first, so that
// INITVARS is given a record whose bounds fit its points.
void refresh(TNODES& rec) {
  rec.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(rec);
  INITVARS(rec);
}

// A composite with a variation master selected: the command changes nothing.
bool masterGuard(const TRUN& run) { return run.outline->NumComponents > 0 && ZELK3H::VARSEL != 0; }

// In scope 2 the clipboard stands in NODESUNIT::NODES for services that work on NODES.
void swapIn(TRUN& run) {
  // In the other scopes the services may work on NODES as it stands, so nothing is moved.
  if (USEMODE != 2) return;
  // The spare record is made at first need and kept in the run, so later commands, "load" among
  // them, use it again.
  if (!run.swap) run.swap = NODESUNIT::newNodes();
  *run.swap = *run.outline;
  // This overwrites NODES, so the outline must already be in the spare record. The pair relies on
  // run.outline being NODES: swapOut undoes this line by writing through run.outline.
  NODES = NODESCLIP;
}
// Must follow swapIn on every path, failures included, and with the same USEMODE; otherwise the
// clipboard's contours stay in the glyph's place.
void swapOut(TRUN& run) {
  if (USEMODE != 2) return;
  // The result has to be taken out of NODES before the outline is put back over it.
  NODESCLIP = NODES;
  *run.outline = *run.swap;
}

// Puts rec in place of NODESUNIT::NODES for a service that reads NODES, and back.
template <class F>
void onNodes(TNODES& rec, F&& f) {
  // With rec being NODES itself the copying below must not happen: its last step would put the old
  // NODES back and lose what f did.
  if (&rec == &NODES) {
    f();
    return;
  }
  auto keep = NODESUNIT::newNodes();
  *keep = NODES;
  NODES = rec;
  f();
  // The result goes back to rec before NODES is restored; the other way round rec would receive
  // the old NODES.
  rec = NODES;
  NODES = *keep;
}

// The export, import, embed and extract commands all build their file names from this, so a file
// written by "savesvg" is found again by "loadsvg" with the same folder.
std::string base(const TRUN& run) { return FILEBASE(run.name); }
uint8_t colourKind() { return ZELK3H::METRICS.COLOURKIND; }

// A relative font file name of "load" is found in the actions folder.
std::string actionsRelative(const std::string& file) {
  // For example "shapes.gfs" becomes ATHISPATH/actions/shapes.gfs, while a full path is used as
  // given.
  const std::filesystem::path p(file);
  if (p.is_absolute()) return file;
  return ATHISPATH + "/" + "actions" + "/" + file;
}

// ---- geometry ----------------------------------------------------------------------------------

int32_t cmdMove(TRUN& run) {
  int16_t dx = 0, dy = 0;
  if (count(run) != 3 || !value(run, 2, dx) || !value(run, 3, dy)) return fail(run, 10, "Invalid MOVE parameters: line #");
  // Returns 0, so the line counts as done and no error is reported. The guard looks at the glyph's
  // outline even when the scope is the clipboard.
  if (masterGuard(run)) return 0;
  TNODES& rec = target(run);
  // The move is made on the points, so the record stops being a composite, as after "decompose".
  rec.NumComponents = 0;
  if (USEMODE == 1)
    NODESUNIT::TRANSSELNODES(rec, dx, dy, ZELK3H::VARSEL);
  else
    NODESUNIT::TRANSALLNODES(rec, dx, dy, ZELK3H::VARSEL);
  refresh(rec);
  return 0;
}

int32_t cmdShow(TRUN& run) {
  int16_t v = 0;
  if (count(run) != 2 || !value(run, 2, v)) return fail(run, 10, "Invalid SHOW parameters: line #");
  WINDOWS2::MESSAGEBOX(std::to_string(v), "Show", 0);
  return 0;
}

// Only stores the point. "stretch", "rotate" and "skewx"/"skewy" pass it on to ATRANSFORM, so this
// line must stand before them.
int32_t cmdOrigin(TRUN& run) {
  int16_t x = 0, y = 0;
  if (count(run) != 3 || !value(run, 2, x) || !value(run, 3, y)) return fail(run, 10, "Invalid ORIGIN parameters: line #");
  AORIGIN = {x, y};
  return 0;
}

int32_t cmdStretch(TRUN& run) {
  int16_t sx = 0, sy = 0;
  if (count(run) != 3 || !value(run, 2, sx) || !value(run, 3, sy))
    return fail(run, 10, "Invalid STRETCH parameters: line #");
  if (masterGuard(run)) return 0;
  // The parameters are percentages: "stretch 150 100" gives {1.5, 0, 0, 1}, half as wide again
  // with the height kept.
  AMATRIX = {static_cast<float>(sx) / 100.0f, 0, 0, static_cast<float>(sy) / 100.0f};
  return ATRANSFORM(*run.outline, AMATRIX, AORIGIN);
}

// The turn of an angle in degrees as the commands use it: (360 - a) degrees in radians.
double turn(int16_t a) { return (360.0 - a) * std::numbers::pi / 180.0; }

int32_t cmdRotate(TRUN& run) {
  int16_t a = 0;
  if (count(run) != 2 || !value(run, 2, a) || a < -360 || a > 360) return fail(run, 10, "Invalid ROTATE parameter: line #");
  const double t = turn(a);
  // Example: for 90 degrees turn gives 270 degrees, with cosine 0 and sine -1, so the matrix is
  // {0, 1, -1, 0} up to rounding.
  AMATRIX = {std::cos(t), -std::sin(t), std::sin(t), std::cos(t)};
  return ATRANSFORM(*run.outline, AMATRIX, AORIGIN);
}

int32_t skew(TRUN& run, bool x) {
  int16_t a = 0;
  // The limit of 80 degrees keeps the cosine below well away from zero; the slant grows without
  // bound towards 90.
  if (count(run) != 2 || !value(run, 2, a) || a < -80 || a > 80) return fail(run, 10, "Invalid SKEWX parameter: line #");
  if (masterGuard(run)) return 0;
  const double t = turn(a);
  const double k = std::sin(t) / std::cos(t);
  // Example: for 45 degrees t is 315 degrees and k is -1, so the x slant is {1, 1, 0, 1} and the y
  // slant {1, 0, -1, 1}.
  AMATRIX = x ? NODESUNIT::TTRANS{1, -k, 0, 1} : NODESUNIT::TTRANS{1, 0, k, 1};
  return ATRANSFORM(*run.outline, AMATRIX, AORIGIN);
}
int32_t cmdSkewx(TRUN& run) { return skew(run, true); }
int32_t cmdSkewy(TRUN& run) { return skew(run, false); }

int32_t cmdReverse(TRUN& run) {
  if (count(run) != 1) return fail(run, 10, "Invalid REVERSE parameter: line #");
  return AREVERSE(target(run));
}

int32_t cmdSelectregion(TRUN& run) {
  if (count(run) != 5) return fail(run, 10, "Invalid SELECTREGION parameter: line #");
  // Items 2 to 5 go to v[1] to v[4]; v[0] is not used.
  int16_t v[5] = {};
  for (int k = 2; k <= 5; ++k) value(run, k, v[k - 1]);  // values are not checked
  NODEDRAW::SELECTREGION(*run.outline, v[1], v[2], v[3], v[4]);
  return 0;
}

int32_t cmdSet(TRUN& run) {
  int16_t v = 0;
  if (count(run) != 3 || !value(run, 3, v)) return fail(run, 10, "Invalid SET parameter: line #");
  TNODES& rec = target(run);
  // The result steers the rest: 2 is an unknown name and fails, 1 calls for new bounds, and
  // otherwise the bounds are kept. Control points and variables are renewed after every successful
  // set.
  const int16_t r = SETVAR(rec, item(run, 2), v);
  if (r == 2) return fail(run, 10, "Unknown variable: line #");
  NODESUNIT::ADDALLCONTROLSN(rec);
  if (r == 1) rec.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(rec);
  INITVARS(rec);
  return 0;
}

// ---- outline tools ------------------------------------------------------------------------------

int32_t touchup(TRUN& run, bool smooth) {
  if (count(run) != 1) return fail(run, 10, smooth ? "Invalid SMOOTH parameter: line #" : "Invalid STRAIGHTEN parameter: line #");
  // The touch-up services take no record, so from here to swapOut the work is on NODES, which
  // holds the clipboard in scope 2.
  swapIn(run);
  NODES.NumComponents = 0;
  const auto mode = static_cast<int16_t>(VIEWMODE2);
  if (smooth)
    TOUCHUP::TUP_SMOOTH(0, mode, allSwitch());
  else
    TOUCHUP::TUP_STRAIGHTEN(0, mode, allSwitch());
  refresh(NODES);
  swapOut(run);
  return 0;
}
int32_t cmdStraighten(TRUN& run) { return touchup(run, false); }
int32_t cmdSmooth(TRUN& run) { return touchup(run, true); }

int32_t cmdStroke(TRUN& run) {
  int16_t w = 0;
  if ((count(run) != 2 && count(run) != 3) || !value(run, 2, w)) return fail(run, 11, "Invalid STROKE parameter: line #");
  // A single width serves both directions: "stroke 40" leaves h at 40 too, and a third item is
  // read into h.
  int16_t h = w;
  if (count(run) == 3) ITEMVALUE(item(run, 3), h);  // not checked
  // Must stay ahead of swapIn, because returning after it would skip swapOut.
  if (masterGuard(run)) return 0;
  swapIn(run);
  const auto mode = static_cast<int16_t>(VIEWMODE2);
  if (count(run) == 2)
    STROKE::STROKE2(w, mode, allSwitch());
  else
    STROKE::STROKE2(w, h, mode, allSwitch());
  refresh(NODES);
  swapOut(run);
  return 0;
}

int32_t cmdRemoveoverlap(TRUN& run) {
  if (count(run) != 1) return fail(run, 11, "Invalid REMOVEOVERLAP parameter: line #");
  swapIn(run);
  bool unchanged = false;
  // Scope 1 merges only among the selected contours; scopes 0 and 2 take the whole of NODES, which
  // in scope 2 is the clipboard.
  const int32_t merged = USEMODE == 1 ? NODESUNIT::BMERGEOVERLAPSELECTED(NODES, 1, &unchanged)
                                      : NODESUNIT::BMERGEOVERLAPALL(NODES, 1, &unchanged);
  // with nothing merged the outline stays exactly as the glyph holds it
  if (!unchanged) NODESUNIT::ADDALLCONTROLS();
  // Comes before the failure test so that a failed merge also leaves outline and clipboard in
  // their own places.
  swapOut(run);
  // the outline is as it was; the run stops here rather than go on as if the overlaps were gone
  if (merged == NODESUNIT::MERGE_FAILED)
    return fail(run, 10, "The overlaps of glyph " + run.name + " could not be removed. The outline is unchanged: line #");
  return 0;
}

int32_t cmdTestleak(TRUN& run) {
  if (count(run) != 1) return fail(run, 11, "Invalid TESTLEAK parameter: line #");
  const int32_t merged = NODESUNIT::BMERGETESTLEAK(NODES, 1);
  NODESUNIT::ADDALLCONTROLS();
  if (merged == NODESUNIT::MERGE_FAILED)
    return fail(run, 10,
                "The self-overlaps of glyph " + run.name + " could not be removed. The outline is unchanged: line #");
  return 0;
}

// Converts nothing here: it marks the outline as changed and leaves a flag in the run for the code
// that started it.
int32_t cmdTruetype(TRUN& run) {
  if (count(run) != 1) return fail(run, 10, "Invalid TRRUETYPE parameter: line #");
  run.outline->Changed = 1;
  run.truetype = true;
  return 0;
}

// Only the component count is cleared; the points in the record are not touched.
int32_t cmdDecompose(TRUN& run) {
  if (count(run) != 1) return fail(run, 10, "Invalid DECOMPOSE parameter: line #");
  run.outline->Changed = 1;
  run.outline->NumComponents = 0;
  return 0;
}

int32_t cmdResetvariation(TRUN& run) {
  if (count(run) != 1) return fail(run, 10, "Invalid RESET VARIATION parameter: line #");
  // Without a selected master there is nothing to go back to, and the line still counts as done.
  // Otherwise the whole record is replaced by the base outline, so bounds and variables are
  // renewed.
  if (ZELK3H::VARSEL != 0) {
    *run.outline = NODESUNIT::BASENODES;
    refresh(*run.outline);
  }
  return 0;
}

// ---- selection and clipboard --------------------------------------------------------------------

int32_t cmdUse(TRUN& run) {
  const std::string& w = item(run, 2);
  int16_t mode = -1;
  // A wrong number of items and an unknown word both leave mode at -1, and the failure return
  // comes before USEMODE is written, so a bad line keeps the earlier scope.
  if (count(run) == 2) {
    if (OTDRES::ISITEM(w, "all")) mode = 0;
    else if (OTDRES::ISITEM(w, "select") || OTDRES::ISITEM(w, "selected")) mode = 1;
    else if (OTDRES::ISITEM(w, "clipboard")) mode = 2;
  }
  if (mode < 0) return fail(run, 11, "Invalid USE parameter: line #");
  USEMODE = mode;
  // Looked up after USEMODE has changed, so it is the record of the new scope that is made ready.
  TNODES& rec = target(run);
  NODESUNIT::ADDALLCONTROLSN(rec);
  refresh(rec);
  return 0;
}

int32_t cmdCopy(TRUN& run) {
  if (count(run) != 1) return fail(run, 10, "Invalid COPY parameter: line #");
  NODESCLIP = *run.outline;
  // The clipboard holds plain contours, never component references, so "paste" can add them to any
  // glyph.
  NODESCLIP.NumComponents = 0;
  ACTIONCLIP = 1;
  return 0;
}

int32_t cmdCopyselect(TRUN& run) {
  if (count(run) != 1) return fail(run, 10, "Invalid COPYSELECT parameter: line #");
  auto clip = NODESUNIT::newNodes();
  // SELECTTOCLIP reads the selection from NODES, hence the wrapper. It fills a fresh record, which
  // then replaces the clipboard as a whole.
  onNodes(*run.outline, [&] { NODESUNIT::SELECTTOCLIP(*clip); });
  NODESCLIP = *clip;
  NODESCLIP.NumComponents = 0;
  ACTIONCLIP = 1;
  return 0;
}

int32_t cmdPaste(TRUN& run) {
  if (count(run) != 1) return fail(run, 10, "Invalid PASTE parameter: line #");
  TNODES& out = *run.outline;
  // A cubic clipboard makes the outline cubic; one that is not cubic leaves the outline's flag
  // alone.
  if (NODESCLIP.IsCubic) out.IsCubic = 1;
  out.NumComponents = 0;
  NODESUNIT::NADDCONTOURS(out, NODESCLIP);
  // The glyph takes over the clipboard's metrics as well: pasting a clipboard with advance 620
  // into a glyph of advance 500 leaves 620. The scope plays no part in pasting.
  out.OriginX = NODESCLIP.OriginX;
  out.AdvanceX = NODESCLIP.AdvanceX;
  refresh(out);
  return 0;
}

int32_t cmdClear(TRUN& run) {
  if (count(run) != 1) return fail(run, 10, "Invalid CLEAR parameter: line #");
  TNODES& out = *run.outline;
  // Emptying a record clears contours, points and components but not its origin and advance. The
  // glyph is marked as changed only in scopes 0 and 1, since the clipboard is not part of it.
  if (USEMODE == 2) {
    NODESCLIP.NumContours = NODESCLIP.NumPoints = NODESCLIP.NumComponents = 0;
    refresh(NODESCLIP);
  } else if (USEMODE == 0) {
    out.Changed = 1;
    out.NumContours = out.NumPoints = out.NumComponents = 0;
    refresh(out);
  } else {
    out.Changed = 1;
    // Scope 1 deletes just the selected points; the service works on NODES, so the outline is lent
    // to it.
    onNodes(out, [] { NODESUNIT::DELETESELECTPOINTS(); });
    INITVARS(out);
  }
  return 0;
}

// ---- files --------------------------------------------------------------------------------------

int32_t cmdSavesvg(TRUN& run) {
  if (count(run) != 2) return fail(run, 10, "Invalid SAVESVG parameter: line #");
  const std::string path = item(run, 2) + "/" + base(run) + ".svg";
  const auto& exportSvg = HOOKS().EXPORTSVG;
  // Item 2 is a folder. A hook that was not set counts as a failure to save.
  if (!exportSvg || !exportSvg(path, ZELK3H::METRICS.unitsPerEm)) return fail(run, 10, "Unable to save file: line #");
  return 0;
}

int32_t cmdLoadsvg(TRUN& run) {
  if (count(run) != 2) return fail(run, 10, "Invalid LOADSVG parameter: line #");
  const std::string path = item(run, 2) + "/" + base(run) + ".svg";
  swapIn(run);
  int32_t status = 0;
  // For this hook 0 means failure, the opposite of LOADGLYPH in "load". Status starts at 0, so a
  // hook that was not set ends in the error below.
  if (const auto& importSvg = HOOKS().IMPORTSVG) status = importSvg(path, ZELK3H::METRICS.unitsPerEm);
  if (status != 0) {
    NODES.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(NODES);
    NODES.IsCubic = 1;
    INITVARS(NODES);
  }
  // Runs for success and failure alike, before the status is judged, so the glyph gets its outline
  // back either way.
  swapOut(run);
  if (status == 0) {
    ACTIONERROR = std::to_string(status) + " Unable to LOADSVG: line #" + std::to_string(run.line) + " of " + run.action +
                  "\n\r" + "Error #" + std::to_string(status) + " in " + path;
    return 10;
  }
  return 0;
}

int32_t cmdLoad(TRUN& run) {
  int16_t g = 0;
  if (count(run) != 3 || !value(run, 3, g)) return fail(run, 10, "Invalid LOAD parameter: line #");
  TNODES& out = *run.outline;
  // Needed in every scope here, not just for the clipboard: the copy also supplies the colour
  // layers that the loaded record must keep.
  if (!run.swap) run.swap = NODESUNIT::newNodes();
  *run.swap = out;
  if (USEMODE == 2) out = NODESCLIP;
  const std::string file = OTDRES::TRIM(item(run, 2));
  auto buffer = NODESUNIT::newNodes();
  uint16_t code = 0;
  // Starts as a failure, so a hook that was not set is reported as an error; here 0 means loaded.
  int32_t status = 1;
  if (const auto& load = HOOKS().LOADGLYPH) status = load(*buffer, code, actionsRelative(file), static_cast<uint16_t>(g));
  if (status != 0) {
    if (USEMODE == 2) out = *run.swap;
    ACTIONERROR = std::to_string(status) + " Unable to LOAD gfs: line #" + std::to_string(run.line) + " of " +
                  run.action + "\n\r" + "Error #" + std::to_string(status) + " in " + file;
    return 10;
  }
  // The file's record replaces the outline entirely, so the glyph's own layers are put into it
  // first; otherwise loading a shape would lose them.
  buffer->ColourLayers = run.swap->ColourLayers;
  out = *buffer;
  out.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(out);
  out.IsCubic = 1;
  INITVARS(out);
  if (USEMODE == 2) {
    // In scope 2 the loaded shape moves on to the clipboard before the glyph's outline is restored
    // over it.
    NODESCLIP = out;
    out = *run.swap;
  }
  return 0;
}

int32_t cmdEmbedsvg(TRUN& run) {
  if (colourKind() != ZELK3H::COLOUR_SVG) return fail(run, 10, "EMBEDSVG only valid for SVG Colour fonts: line #");
  if (count(run) != 2) return fail(run, 10, "Invalid EMBEDSVG parameter: line #");
  const std::string file = base(run) + ".svg";
  // The file is copied before flags and table are touched, so a failed copy leaves the font's
  // colour data as it was.
  if (!COLOURSVG::FILECOPYSVG(item(run, 2) + "/" + file, COLOURSVG::GETSVGFILENAME(run.glyph), run.glyph))
    return fail(run, 10, "Unable to EMBEDSVG " + file + " : line #");
  ZELK3H::METRICS.COLOURFLAGS |= 0x20 | 0x80;
  auto& glyphs = COLOURSVG::SVGGLYPHS();
  // The entry is the glyph number plus one: glyph 36 gets 37. A glyph beyond the table is passed
  // over.
  if (run.glyph < glyphs.size()) glyphs[run.glyph] = uint16_t(run.glyph + 1);
  return 0;
}

// The strike item of "embedpng" and "extract": 1 without one.
bool strike(const TRUN& run, int16_t& s) {
  s = 1;
  if (count(run) == 3 && !value(run, 3, s)) return false;
  // Strikes count from 1 and must lie within both the font's number and the fixed maximum. Testing
  // s >= 1 first keeps a negative number from turning into a huge unsigned one. A font with no
  // strikes fails even for the default 1.
  return s >= 1 && uint32_t(s) <= COLOURSBIX::NUMSTRIKES && uint32_t(s) <= COLOURSBIX::MAXSTRIKES;
}

int32_t cmdEmbedpng(TRUN& run) {
  if (colourKind() != ZELK3H::COLOUR_SBIX) return fail(run, 10, "EMBEDPNG only valid for Apple Colour fonts: line #");
  int16_t s = 1;
  if ((count(run) != 2 && count(run) != 3) || !strike(run, s)) return fail(run, 10, "Invalid EMBEDPNG parameter: line #");
  const std::string file = base(run) + ".png";
  if (!TTHMOD::FILECOPY(item(run, 2) + "/" + file, COLOURSBIX::GETSBIXFILENAME(run.glyph, COLOURSBIX::SBIX_PPEM[s], 1)))
    return fail(run, 10, "Unable to EMBEDPNG " + file + " : line #");
  ZELK3H::METRICS.COLOURFLAGS |= 0x20 | 0x80;
  auto& glyphs = COLOURSBIX::SBIXGLYPHS();
  if (run.glyph < glyphs.size()) {
    auto& strikes = glyphs[run.glyph];
    // A glyph without bitmaps has an empty row, which is sized for all strikes at its first image.
    if (strikes.empty()) strikes.resize(COLOURSBIX::NUMSTRIKES);
    if (size_t(s) <= strikes.size()) {
      // The row counts from 0 while s counts from 1, so strike 1 is element 0; SBIX_PPEM above is
      // indexed by s itself.
      auto& rec = strikes[size_t(s) - 1];
      rec.kind = 1;
      rec.originx = rec.originy = 0;
    }
  }
  return 0;
}

int32_t cmdExtract(TRUN& run) {
  int16_t s = 1;
  const bool sbix = colourKind() == ZELK3H::COLOUR_SBIX;
  // Only a bitmap font has its strike checked against the strikes present; elsewhere a third item
  // must be a number but is not used.
  if ((count(run) != 2 && count(run) != 3) || (sbix && !strike(run, s)) || (!sbix && count(run) == 3 && !value(run, 3, s)))
    return fail(run, 10, "Invalid EXTRACT parameter: line #");
  std::string source, ext;
  if (sbix) {
    source = COLOURSBIX::GETSBIXFILENAME(run.glyph, COLOURSBIX::SBIX_PPEM[s], 1);
    ext = ".png";
  } else if (colourKind() == ZELK3H::COLOUR_SVG) {
    source = COLOURSVG::GETSVGFILENAME(run.glyph);
    ext = ".svg";
  }
  // For any other kind of colour font source is still empty, and the command fails here without
  // trying to copy.
  if (source.empty() || !TTHMOD::FILECOPY(source, item(run, 2) + "/" + base(run) + ext))
    return fail(run, 10, "Unable to EXTRACT glyph #" + std::to_string(run.glyph) + " : line #");
  return 0;
}

// ---- colour layers ------------------------------------------------------------------------------

int32_t cmdUselayer(TRUN& run) {
  int16_t n = 0;
  if (count(run) != 2 || !value(run, 2, n) || n < 1 || n > run.outline->ColourLayers.layerCount)
    return fail(run, 10, "Invalid USELAYER parameter: line #");
  if (colourKind() != ZELK3H::COLOUR_COLR) return fail(run, 10, "USELAYER used on non-layer font: line #");
  return 0;
}

int32_t cmdMakelayers(TRUN& run) {
  int16_t n = 0;
  if (count(run) != 2 || !value(run, 2, n) || n < 1 || n > 20) return fail(run, 10, "Invalid MAKELAYERS parameter: line #");
  if (colourKind() != ZELK3H::COLOUR_COLR) return fail(run, 10, "MAKELAYERS used on non-layer font: line #");
  // A glyph that serves as a layer of another has a different base glyph, and layers cannot be
  // nested under it.
  if (NODES.ColourLayers.layerCount > 0 && NODES.ColourLayers.baseGlyph != run.glyph)
    return fail(run, 10, "MAKELAYERS used on layer component glyph: line #");
  TNODES& out = *run.outline;
  // The parameter is the total wanted, not the number to add: with 2 layers "makelayers 5" adds
  // three, and "makelayers 2" changes nothing.
  if (n <= out.ColourLayers.layerCount) return 0;
  auto empty = NODESUNIT::newNodes();
  while (out.ColourLayers.layerCount < n) {
    // the font's glyph limit ends the making of layers
    if (TTHMOD::NUMGLYPHS >= TTHMOD::MAXGLYPHS || out.ColourLayers.layerCount >= NODESUNIT::MAXLAYERS) break;
    // The new glyph goes at the end of the font: with 300 glyphs it gets index 300 and the count
    // becomes 301.
    const auto g = TTHMOD::NUMGLYPHS;
    TTHMOD::NUMGLYPHS = uint16_t(TTHMOD::NUMGLYPHS + 1);
    *empty = TNODES{};
    empty->Changed = 1;
    empty->IsCubic = NODESUNIT::FPOSTSCRIPT == 1 ? 1 : 0;
    // Each layer glyph starts empty but with the metrics of the glyph being edited, so the layers
    // line up when drawn over one another.
    empty->OriginX = NODES.OriginX;
    empty->AdvanceX = NODES.AdvanceX;
    TTHMOD::CLOSEGLYPH(*empty, g);
    COLOURMOD::COLRGLYPHS[run.glyph] = 1;
    auto& layers = out.ColourLayers;
    layers.layerCount = uint16_t(layers.layerCount + 1);
    // Layers are stored from index 1, so the raised count is also the index of the new one.
    layers.layers[layers.layerCount] = {g, -1};
    layers.flags = 3;
    COLOURMOD::SETCOLOURINFO(run.glyph, out);
  }
  out.ColourLayers.baseGlyph = run.glyph;
  return 0;
}

int32_t cmdColour(TRUN& run) {
  int16_t p = 0;
  TNODES& out = *run.outline;
  const auto& layers = out.ColourLayers;
  // With 8 colours the palette index may be -1 to 7. A current layer from 1 to the layer count is
  // needed too, as that is the layer coloured.
  if (count(run) != 2 || !value(run, 2, p) || p < -1 || p > int32_t(COLOURMOD::NUMCOLOURS) - 1 ||
      layers.currentLayer < 1 || layers.currentLayer > layers.layerCount)
    return fail(run, 10, "Invalid COLOUR parameter: line #");
  out.ColourLayers.layers[layers.currentLayer].palette = p;
  COLOURMOD::SETCOLOURINFO(out.ColourLayers.baseGlyph, out);
  return 0;
}

// ---- other --------------------------------------------------------------------------------------

int32_t cmdValidate(TRUN& run) {
  if (count(run) != 1) return fail(run, 10, "Invalid VALIDATE parameter: line #");
  try {
    // Clears what an earlier glyph left in THISERROR, which is stored below as this glyph's
    // result.
    VALIDATE::CLEARTHISERROR();
    VALIDATE::VALIDATETHISGLYPH(run.glyph);
  } catch (...) {
    // An exception becomes an ordinary command failure; the glyph's stored result and HASVALIDATED
    // are then left alone.
    ACTIONERROR = "VALIDATE exception occurred";
    return 10;
  }
  VALIDATE::HASVALIDATED = 1;
  VALIDATE::FONTERRORS(run.glyph) = VALIDATE::THISERROR;
  return 0;
}

int32_t cmdDo(TRUN& run) {
  if (count(run) != 2) return fail(run, 18, "Invalid DO parameter: line #");
  // The named action runs on the same outline and glyph, and its result becomes this line's
  // result, so a failure inside it also fails the calling line.
  return RUNACTION(*run.outline, item(run, 2), 0, run.name, run.glyph);
}

// Several words may share a handler, as "colour" and "color" do.
struct TKEYWORD {
  const char* keyword;
  TCOMMAND command;
};

// In the order the keywords are tested.
const TKEYWORD COMMANDS[] = {
    {"move", cmdMove},
    {"show", cmdShow},
    {"origin", cmdOrigin},
    {"stretch", cmdStretch},
    {"reverse", cmdReverse},
    {"resetvariation", cmdResetvariation},
    {"savesvg", cmdSavesvg},
    {"embedsvg", cmdEmbedsvg},
    {"embedpng", cmdEmbedpng},
    {"extract", cmdExtract},
    {"loadsvg", cmdLoadsvg},
    {"load", cmdLoad},
    {"do", cmdDo},
    {"straighten", cmdStraighten},
    {"smooth", cmdSmooth},
    {"copy", cmdCopy},
    {"copyselect", cmdCopyselect},
    {"paste", cmdPaste},
    {"clear", cmdClear},
    {"decompose", cmdDecompose},
    {"validate", cmdValidate},
    {"truetype", cmdTruetype},
    {"uselayer", cmdUselayer},
    {"makelayers", cmdMakelayers},
    {"colour", cmdColour},
    {"color", cmdColour},
    {"rotate", cmdRotate},
    {"skewx", cmdSkewx},
    {"selectregion", cmdSelectregion},
    {"skewy", cmdSkewy},
    {"stroke", cmdStroke},
    {"removeoverlap", cmdRemoveoverlap},
    {"testleak", cmdTestleak},
    {"use", cmdUse},
    {"set", cmdSet},
};

}  // namespace

// The first matching keyword runs and its code is passed on unchanged. A result of -1 means no
// keyword matched; ACTIONERROR is not set then, so the message is up to the caller.
int32_t RUNCOMMAND(TRUN& run) {
  for (const TKEYWORD& k : COMMANDS)
    if (OTDRES::ISITEM(run.items[1], k.keyword)) return k.command(run);
  return -1;
}

}  // namespace ACTION
