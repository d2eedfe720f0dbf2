#include "geometry/action_run.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "geometry/action_commands.h"
#include "geometry/action_vars.h"
#include "geometry/mathev.h"
#include "layout/otdres_tokens.h"
#include "model/hooklist.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"
#include "model/nodesunit_transform.h"
#include "model/zelk3h_records.h"
#include "variation/interpolate_masters.h"
#include "variation/varimod_model.h"

namespace ACTION {

int16_t ACTIONCLIP = 0;
int32_t VIEWMODE2 = 1;
std::string ATHISPATH;
int16_t USEMODE = 0;
uint16_t NESTCOUNT = NESTBUDGET;
NODESUNIT::TPOINT AORIGIN{};
NODESUNIT::TTRANS AMATRIX{0, 0, 0, 0};

THOOKS& HOOKS() {
  static THOOKS hooks;
  // every member stays empty until its subsystem installs it
  static const bool listed = [] {
    HOOKLIST::AWAITED(hooks.LOADGLYPH, "ACTION::HOOKS().LOADGLYPH");
    HOOKLIST::AWAITED(hooks.EXPORTSVG, "ACTION::HOOKS().EXPORTSVG");
    HOOKLIST::AWAITED(hooks.IMPORTSVG, "ACTION::HOOKS().IMPORTSVG");
    return true;
  }();
  (void)listed;
  return hooks;
}

namespace {

// Lines read by the current top-level run, nested runs included.
uint32_t linesRead = 0;

// One line of a file ended by LF, CR LF or CR. False at the end of the file; tooLong when the
// line passes MAXLINE characters (the rest of it is not read).
bool readLine(std::istream& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  int c = in.get();
  if (c == EOF) return false;
  while (c != EOF && c != '\n' && c != '\r') {
    if (line.size() >= MAXLINE) {
      tooLong = true;
      return true;
    }
    line += char(c);
    c = in.get();
  }
  if (c == '\r' && in.peek() == '\n') in.get();
  return true;
}

// The action files kept by the KEEPACTIONFILES object alive, by path; keeping counts the objects.
int keeping = 0;
std::map<std::string, std::string>& keptFiles() {
  static std::map<std::string, std::string> files;
  return files;
}

// The kept text of the file at path, read now when it is not kept yet; null outside a run that
// keeps files, when the file cannot be read or when it is larger than is worth keeping.
const std::string* keptText(const std::string& path) {
  if (keeping == 0) return nullptr;
  auto& files = keptFiles();
  if (const auto it = files.find(path); it != files.end()) return &it->second;
  constexpr std::streamoff KEEPLIMIT = 1 << 20;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  const std::streamoff size = in.tellg();
  if (size < 0 || size > KEEPLIMIT) return nullptr;
  std::string text(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (size > 0 && !in.read(text.data(), size)) return nullptr;
  return &files.emplace(path, std::move(text)).first->second;
}

// The streams over kept action texts, one per depth of nested runs, kept for the next glyphs of
// a run: setting up a fresh stream costs more than reading a short action from it.
std::vector<std::unique_ptr<std::istringstream>> textStreams;
size_t textDepth = 0;

// Lends the stream of the next depth, reading text from its start.
class TextStream {
 public:
  explicit TextStream(const std::string& text) {
    if (textDepth == textStreams.size()) textStreams.push_back(std::make_unique<std::istringstream>());
    in_ = textStreams[textDepth++].get();
    in_->str(text);
    in_->clear();
  }
  ~TextStream() { --textDepth; }
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;
  std::istream& in() { return *in_; }

 private:
  std::istringstream* in_;
};

bool firstCommandLine(std::istream& in, std::string& line) {
  bool tooLong = false;
  while (readLine(in, line, tooLong)) {
    if (tooLong) return false;
    line = OTDRES::TRIM(line);
    if (!line.empty() && line[0] != '#') return true;
  }
  return false;
}

}  // namespace

std::string ACTIONFILE(const std::string& action) { return ATHISPATH + "/" + "actions" + "/" + action + ".atn"; }

KEEPACTIONFILES::KEEPACTIONFILES() { ++keeping; }
KEEPACTIONFILES::~KEEPACTIONFILES() {
  if (--keeping == 0) keptFiles().clear();
}

uint16_t READACTIONLAYER(const std::string& action) {
  std::ifstream in(ACTIONFILE(action), std::ios::binary);
  if (!in) return 0;
  std::string line;
  if (!firstCommandLine(in, line)) return 0;
  if (line.size() < 10) return 0;
  for (size_t k = 0; k < 8; ++k)
    if (std::toupper(static_cast<unsigned char>(line[k])) != "USELAYER"[k]) return 0;
  const std::string rest = OTDRES::TRIM(line.substr(8));
  int16_t n = 0;
  // a whole number only; anything else reads as no layer
  if (rest.empty() || rest.find_first_not_of("+-0123456789") != std::string::npos) return 0;
  if (ITEMVALUE(rest, n) != 0 || n < 0) return 0;
  return static_cast<uint16_t>(n);
}

namespace {

// Whether every command of the action (comments and blank lines aside) is one of names; false
// when the file cannot be read.
template <size_t N>
bool onlyCommands(const std::string& action, const char* const (&names)[N]) {
  std::ifstream file;
  std::istringstream kept;
  std::istream* in = &kept;
  if (const std::string* text = keptText(ACTIONFILE(action))) {
    kept.str(*text);
  } else {
    file.open(ACTIONFILE(action), std::ios::binary);
    if (!file) return false;
    in = &file;
  }
  std::string line;
  bool tooLong = false;
  OTDRES::TITEMS items;
  while (readLine(*in, line, tooLong)) {
    if (tooLong) return false;
    items.clear();
    if (OTDRES::READITEMS(line, items) == 0 || items[1].empty() || items[1][0] == '#') continue;
    bool known = false;
    for (const char* k : names) known = known || OTDRES::ISITEM(items[1], k);
    if (!known) return false;
  }
  return true;
}

}  // namespace

bool LEAVESNOSTALESLOTS(const std::string& action) {
  // the commands whose routines clear every point slot the outline stops using
  static const char* const tidy[] = {"move", "removeoverlap"};
  return onlyCommands(action, tidy);
}

bool ONLYOUTLINE(const std::string& action) {
  static const char* const outline[] = {
      "move",   "show",   "origin",    "stretch",    "reverse", "resetvariation", "load",     "straighten",
      "smooth", "copy",   "copyselect", "paste",     "clear",   "decompose",      "validate", "truetype",
      "colour", "color",  "rotate",    "skewx",      "skewy",   "selectregion",   "stroke",   "removeoverlap",
      "testleak", "use",  "set"};
  return onlyCommands(action, outline);
}

bool ONLYMOVES(const std::string& action) {
  static const char* const moves[] = {"move"};
  return onlyCommands(action, moves);
}

bool PLAINMOVES(const std::string& action, TPLAINMOVES* plan) {
  const std::string* text = keptText(ACTIONFILE(action));
  if (text == nullptr) return false;
  std::istringstream in(*text);
  std::string line;
  bool tooLong = false;
  TPLAINMOVES found;
  OTDRES::TITEMS items;
  while (readLine(in, line, tooLong)) {
    if (tooLong || ++found.lines > MAXLINES) return false;
    items.clear();
    if (OTDRES::READITEMS(line, items) == 0 || items[1].empty() || items[1][0] == '#') continue;
    if (!OTDRES::ISITEM(items[1], "move") || items.count != 3 || !ISWHOLEITEM(items[2]) || !ISWHOLEITEM(items[3]))
      return false;
    int16_t dx = 0, dy = 0;
    ITEMVALUE(items[2], dx);
    ITEMVALUE(items[3], dy);
    found.moves.push_back({dx, dy});
  }
  if (plan) *plan = std::move(found);
  return true;
}

namespace {

// RUNACTION's step 2 for a run's outermost action: the interpreter's state starts afresh.
void startOutermost() {
  NESTCOUNT = NESTBUDGET;
  ACTIONERROR = "OK";
  USEMODE = 0;
  AORIGIN = {0, 0};
  AMATRIX = {0, 0, 0, 0};
  MATHEV::VS = MATHEV::TVARS{};
  linesRead = 0;
}

// RUNACTION's step 3: the outline's bounds and the variables read from it and from the glyph.
void readVariables(NODESUNIT::TNODES& outline, uint16_t glyph) {
  outline.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(outline);
  INITVARS(outline);
  INITVARS2(NODESUNIT::NODES.ColourLayers.layerCount > 0 ? NODESUNIT::NODES.ColourLayers.baseGlyph : glyph);
}

// RUNACTION's steps 7 and 8: the clipboard flag, and a master that no longer matches its glyph.
int32_t endRun(const NODESUNIT::TNODES& outline, uint16_t glyph) {
  ACTIONCLIP = NODESUNIT::NODESCLIP.NumContours > 0 ? 1 : 0;
  if (VARIMOD::GLYPHHASMASTER(glyph) && INTERPOLATE::CHECK_VAR_NODES_COMPATIBLE(NODESUNIT::BASENODES, outline) != 0) {
    ACTIONERROR =
        "Action caused variation incompatibility in variable glyph.\n\r"
        "e.g. the number of points was changed by the Action,\n\r"
        "or the glyph was converted to PostScript curves.";
    return RESULT_VARIATION;
  }
  return RESULT_OK;
}

}  // namespace

int32_t RUNPLAINMOVES(NODESUNIT::TNODES& outline, const TPLAINMOVES& plan, uint16_t glyph, bool variables) {
  // RUNACTION's steps 1 and 2
  outline.Changed = 1;
  startOutermost();
  linesRead = plan.lines;
  // the bounds and variables each move sets again (cmdMove: scope 0, no master selected)
  for (const NODESUNIT::TPOINT& m : plan.moves) {
    outline.NumComponents = 0;
    NODESUNIT::TRANSALLNODES(outline, int16_t(m.x), int16_t(m.y), ZELK3H::VARSEL);
  }
  // the end of the run reads neither the bounds nor the variables
  if (variables) readVariables(outline, glyph);
  const int32_t result = endRun(outline, glyph);
  if (result != 0 && !variables) readVariables(outline, glyph);
  return result;
}

int32_t ATRANSFORM(NODESUNIT::TNODES& outline, const NODESUNIT::TTRANS& matrix, const NODESUNIT::TPOINT& origin) {
  NODESUNIT::TNODES& rec = USEMODE == 2 ? NODESUNIT::NODESCLIP : outline;
  // the outline before the transformation, in a record kept for the next glyph of a run
  static const std::unique_ptr<NODESUNIT::TNODES> copy = NODESUNIT::newNodes();
  NODESUNIT::COPYNODES(*copy, rec);
  if (USEMODE == 1) {
    NODESUNIT::NTRANSSELECT(rec, *copy, matrix, origin);
  } else {
    for (int c = 1; c <= rec.NumContours; ++c) NODESUNIT::NTRANSCONTOUR(rec, *copy, c, matrix, origin);
  }
  rec.NumComponents = 0;
  rec.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(rec);
  INITVARS(rec);
  return 0;
}

int32_t AREVERSE(NODESUNIT::TNODES& outline) {
  for (int c = 1; c <= outline.NumContours; ++c)
    if (USEMODE != 1 || NODESUNIT::NIFSELCONTOUR(outline, c, VIEWMODE2)) NODESUNIT::REVERSECONTOURB(outline, c);
  outline.NumComponents = 0;
  return 0;
}

std::string FILEBASE(const std::string& glyphName) {
  if (glyphName.size() > 6 && glyphName.compare(0, 3, "uni") == 0 &&
      glyphName.find_first_not_of("0123456789ABCDEFabcdefuni_.") == std::string::npos)
    return glyphName;
  const bool onlyDots = !glyphName.empty() && glyphName.find_first_not_of('.') == std::string::npos;
  std::string out;
  for (const char ch : glyphName) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || (c == '.' && !onlyDots) || c == '+' || c == '~' || c == '^';
    if (!plain) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
      continue;
    }
    out += ch;
    if (c >= 'A' && c <= 'Z') out += '^';
  }
  return out.empty() ? "^" : out;
}

int32_t RUNACTION(NODESUNIT::TNODES& outline, const std::string& action, uint16_t mode, const std::string& name,
                  uint16_t glyph) {
  // 1.
  outline.Changed = 1;
  // 2.
  if (mode == 1) {
    startOutermost();
  } else {
    NESTCOUNT = NESTCOUNT == 0 ? 0 : uint16_t(NESTCOUNT - 1);
    if (NESTCOUNT == 0) {
      ACTIONERROR = "Too many nested actions";
      return RESULT_NESTING;
    }
  }
  // 3.
  readVariables(outline, glyph);
  // 4.
  const std::string path = ACTIONFILE(action);
  std::optional<std::ifstream> file;
  std::optional<TextStream> kept;
  std::istream* in = nullptr;
  if (const std::string* text = keptText(path)) {
    in = &kept.emplace(*text).in();
  } else {
    file.emplace(path, std::ios::binary);
    if (!*file) {
      ACTIONERROR = "Cannot open .atn file " + path;
      return RESULT_NOFILE;
    }
    in = &*file;
  }
  // 5.
  TRUN run;
  run.outline = &outline;
  run.action = action;
  run.name = name;
  run.glyph = glyph;
  run.line = 1;
  std::string text;
  bool tooLong = false;
  while (readLine(*in, text, tooLong)) {
    if (tooLong) {
      ACTIONERROR = LINEMESSAGE(run, "Line too long: line #");
      return RESULT_COMMAND;
    }
    if (++linesRead > MAXLINES) {
      ACTIONERROR = "Too many lines: more than " + std::to_string(MAXLINES) + " lines in " + action;
      return RESULT_COMMAND;
    }
    run.items.clear();
    if (OTDRES::READITEMS(text, run.items) > 0 && run.items[1].empty() == false && run.items[1][0] != '#') {
      const int32_t r = RUNCOMMAND(run);
      if (r < 0) {
        ACTIONERROR = "Unknown command: " + run.items[1] + " on line #" + std::to_string(run.line) + " of " + action;
        return RESULT_UNKNOWN;
      }
      if (r != 0) return r;
    }
    run.line = uint16_t(run.line + 1);
  }
  if (file) file->close();
  // 6.
  if (run.truetype) {
    if (USEMODE == 2) {
      auto slot = NODESUNIT::newNodes();
      *slot = NODESUNIT::NODES;
      NODESUNIT::NODES = NODESUNIT::NODESCLIP;
      NODESUNIT::PSTOTT(NODESUNIT::NODES);
      NODESUNIT::ADDALLCONTROLS();
      NODESUNIT::NODESCLIP = NODESUNIT::NODES;
      NODESUNIT::NODES = *slot;
    } else {
      NODESUNIT::PSTOTT(NODESUNIT::NODES);
      NODESUNIT::ADDALLCONTROLS();
    }
  }
  // 7., 8.
  return endRun(outline, glyph);
}

}  // namespace ACTION
