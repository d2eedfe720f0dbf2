// ACTION: the action interpreter. An action is a text file of outline commands, one per line,
// kept as <data folder>/actions/<name>.atn. RUNACTION reads it line by line, cuts each line into
// items and runs the command its first item names on the outline it was given. Runs nest through
// "do"; nested runs share the scope, origin, matrix and variables of the run that started them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry/action_vars.h"
#include "model/nodesunit_record.h"

namespace ACTION {

// 1 when the outline clipboard held a contour at the end of the last completed run.
extern int16_t ACTIONCLIP;
// View mode the commands see (1 nodes, 2 TrueType points).
extern int32_t VIEWMODE2;
// The user data folder; actions are looked up in its "actions" sub-folder.
extern std::string ATHISPATH;
// Scope: 0 every contour, 1 the selection, 2 the outline clipboard (set by "use").
extern int16_t USEMODE;
// Nested runs one top-level run may still start.
extern uint16_t NESTCOUNT;
// Origin and matrix of "stretch", "rotate", "skewx" and "skewy".
extern NODESUNIT::TPOINT AORIGIN;
extern NODESUNIT::TTRANS AMATRIX;

// Result codes of RUNACTION.
enum : int32_t {
  RESULT_OK = 0,
  RESULT_NOFILE = 1,
  RESULT_NESTING = 2,
  RESULT_COMMAND = 10,
  RESULT_UNKNOWN = 11,
  RESULT_VARIATION = 15,
  RESULT_DO = 18,
};

// Nested runs one top-level run may start, plus one.
constexpr uint16_t NESTBUDGET = 5;
// Longest line the reader takes, and most lines one top-level run reads (nested runs included).
constexpr size_t MAXLINE = 16384;
constexpr uint32_t MAXLINES = 65535;

// Runs the action on outline (callers pass NODESUNIT::NODES). mode 1 starts a top-level run;
// any other value is a nested run. name is the glyph's PostScript name (the base of the file
// names of the file commands), glyph its 0-based index. 0 on success; otherwise ACTIONERROR holds
// the message.
int32_t RUNACTION(NODESUNIT::TNODES& outline, const std::string& action, uint16_t mode, const std::string& name,
                  uint16_t glyph);
// The layer number of an action whose first command line is "USELAYER n"; 0 otherwise.
uint16_t READACTIONLAYER(const std::string& action);
// The file of an action: ATHISPATH/actions/action.atn.
std::string ACTIONFILE(const std::string& action);
// While a KEEPACTIONFILES object lives (a run of one action over many glyphs), RUNACTION reads
// each action file once and keeps its text for the next glyphs; files over 1 MB are read each
// time as outside such a run.
struct KEEPACTIONFILES {
  KEEPACTIONFILES();
  ~KEEPACTIONFILES();
  KEEPACTIONFILES(const KEEPACTIONFILES&) = delete;
  KEEPACTIONFILES& operator=(const KEEPACTIONFILES&) = delete;
};

// Whether every command of the action is one whose routines leave no data in the point slots
// beyond those the outline uses (USEDSLOTS): a run of it over many glyphs may then open each glyph
// by clearing only the slots the glyph before used. False when the file cannot be read.
bool LEAVESNOSTALESLOTS(const std::string& action);

// Whether every command of the action works on the outline it is given, the run's variables and
// the clipboard alone: not on colour pictures or layers, nor through nested actions. A glyph such a
// run leaves exactly as it was opened is not stored again. False when the file cannot be read.
bool ONLYOUTLINE(const std::string& action);

// Whether every command of the action is "move" (comments and blank lines aside). Such a run
// shifts the points of the outline it is given (a composite's outline as composed) and reads
// nothing else of the session: not the glyph's name, hints, link flags, copies as opened, undo or
// menus; and it fails or not alike each time it runs on the same outline. False when the file
// cannot be read.
bool ONLYMOVES(const std::string& action);

// The moves of an action PLAINMOVES takes: (dx, dy) of each command in turn, and the lines read.
struct TPLAINMOVES {
  std::vector<NODESUNIT::TPOINT> moves;
  uint32_t lines = 0;
};
// Whether the action is read once for a run (KEEPACTIONFILES) and every command of it is "move"
// with two whole numbers, in lines RUNACTION reads without failing: a run of it cannot fail, and
// it moves every outline by the same amounts whatever was run before. plan (when given) receives
// the moves.
bool PLAINMOVES(const std::string& action, TPLAINMOVES* plan = nullptr);
// A top-level run of such an action on outline (NODESUNIT::NODES), glyph its 0-based index:
// leaves the outline and the interpreter's state as RUNACTION(outline, action, 1, name, glyph)
// does, without reading the action again, and gives what it gives. Without variables (for a run
// whose glyph is stored at once, its bounds worked out again, and whose next run starts the
// interpreter afresh) the outline's bounds and the variables read from it are left as they were,
// unless the run fails.
int32_t RUNPLAINMOVES(NODESUNIT::TNODES& outline, const TPLAINMOVES& plan, uint16_t glyph, bool variables = true);

// Transforms the scope's points with matrix about origin; reloads the variables. Always 0.
int32_t ATRANSFORM(NODESUNIT::TNODES& outline, const NODESUNIT::TTRANS& matrix, const NODESUNIT::TPOINT& origin);
// Reverses every contour (in scope 1 the selected ones). Always 0.
int32_t AREVERSE(NODESUNIT::TNODES& outline);

// The file-name base of a glyph name: a name longer than 6 characters that begins with "uni"
// stays; otherwise "^" follows every capital A to Z. Characters that cannot stand in a plain file
// name ("/", "\", "%", control characters and the like, or a name made only of dots) become "%"
// and two hexadecimal digits, so every name gives one file inside its folder; an empty result is "^".
std::string FILEBASE(const std::string& glyphName);

// Services of windows and subsystems outside the interpreter, installed by the program (and by
// tests). An empty one makes its command fail with the command's own message.
struct THOOKS {
  // Loads glyph (0-based) of a font or glyph data file into buffer; 0 on success.
  std::function<int32_t(NODESUNIT::TNODES& buffer, uint16_t& code, const std::string& file, uint16_t glyph)> LOADGLYPH;
  // Writes NODESUNIT::NODES as an SVG file on a page of size units; false on failure.
  std::function<bool(const std::string& path, uint16_t size)> EXPORTSVG;
  // Adds the paths of an SVG file to NODESUNIT::NODES scaled to size units; 0 on failure.
  std::function<int32_t(const std::string& path, uint16_t size)> IMPORTSVG;
};
THOOKS& HOOKS();

}  // namespace ACTION
