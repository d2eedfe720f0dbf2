// zelk_roundtrip IN OUT [FACE]: opens a font without a window and saves it again, as ".otf"
// (CFF outlines) when OUT ends in ".otf", as a glyph data file (the whole font) when it ends in
// ".gfs", otherwise as ".ttf"; an ".otf" of a variable font is its default instance. IN may be a
// glyph data file too. Prints the stage code and why opening or saving stopped (in the words of
// the program's message) and exits non-zero when opening or saving fails (an OUT that may not be
// replaced, or whose folder takes no file, before anything else is said), and refuses an ".otf"
// of a font with more glyph names than CFF outlines hold (exit 1); the notices the program shows
// after opening and before and after saving (such as the variation tables an ".otf" leaves out,
// and the tables the font holds that the save leaves out, which the save goes on without) go to
// standard error. Of a collection (".ttc") it
// opens face FACE, counted from 0 as the program's face list counts its rows (default 0, the
// first face).
// zelk_roundtrip IN OUT --features DIR NAME...: the same, with the layout tables compiled from
// the feature files DIR/opentype/NAME.feax (in the order given); the compiler's error text, when
// there is one, goes to standard output and the save goes on as after Ignore.
// zelk_roundtrip IN OUT.gfs --instance N: the glyph data file of named instance N (1-based) of a
// variable font; one whose composite cannot be drawn out is refused (exit 1) with the program's
// message, which names the glyph and the limit, and so is an instance the font does not have.
// The program writes an instance only as a glyph data file: an OUT of another kind is refused
// (exit 2); that file, opened and saved, is the instance as ".ttf" or ".otf".
// zelk_roundtrip IN OUT --delete FIRST-LAST: the same, with the glyphs FIRST to LAST (0-based, as
// the Delete glyphs dialog numbers them, FIRST at least 3, LAST below the glyph count; numbers past
// 65535 are refused as written, never cut) deleted before the save as that
// command deletes them: their colour data, the composites that use them (made simple), their
// kerning pairs, the glyphs, and the tables that no longer fit. A font the command is not offered
// for (one with variations), or a deletion it refuses (a composite that would become a simple
// glyph too large for an outline), is refused as it refuses it: the reason on standard error,
// exit 1, nothing written.
// zelk_roundtrip IN OUT --to-tt: the same, with every glyph converted to TrueType curves first as
// Global > Convert to TT curves converts them.
// Every run first removes the work folders (copies of the fonts opened) that runs killed before
// they could remove them left in the temporary folder, as the program does when it starts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <string>

#include "colour/colourmod.h"
#include "fontio/tthmod_cffwrite.h"
#include "fontio/tthmod_cmapread.h"
#include "fontio/tthmod_copycheck.h"
#include "fontio/tthmod_tablewriters.h"
#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_glyfwrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_newfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tabledir.h"
#include "layout/otmod_driver.h"
#include "model/kernst.h"
#include "model/seams.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_record.h"
#include "model/nodesunit_transform.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_removal.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "variation/varimod_install.h"

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    const char a = s[s.size() - tail.size() + i], b = tail[i];
    if (std::tolower(static_cast<unsigned char>(a)) != b) return false;
  }
  return true;
}

// "FIRST-LAST" as two glyph numbers; false when it is not that.
// A decimal number of at most five digits as written (no sign, no blank), and at most 65,535: the
// glyph numbers of a font reach no further, so a longer one names no glyph of it.
bool parseGlyphNumber(const std::string& text, uint32_t& n) {
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  n = uint32_t(std::stoul(text));
  return n <= 0xFFFF;
}

bool parseRange(const char* text, uint32_t& first, uint32_t& last) {
  const std::string t = text;
  const size_t dash = t.find('-');
  if (dash == std::string::npos) return false;
  return parseGlyphNumber(t.substr(0, dash), first) && parseGlyphNumber(t.substr(dash + 1), last) && first <= last;
}

// What the Delete glyphs command does to the font once its range is chosen and answered Yes.
// False for a range the command does not take (why empty) or a deletion it refuses (why says why).
bool deleteGlyphs(uint32_t first, uint32_t last, std::string& why) {
  const uint32_t count = TTHMOD::NUMGLYPHS;
  if (first <= 2 || last >= count || first > last) return false;
  const bool toEnd = last == count - 1;
  // composites that use a deleted glyph become simple; those that use a later glyph follow it
  // (first: a refusal leaves the font as it was)
  if (std::string refusal = TTHMOD::UNCOMPOSEREMOVED(uint16_t(first), uint16_t(last)); !refusal.empty()) {
    why = std::move(refusal);
    return false;
  }
  try {
    COLOURMOD::REMOVECOLORGLYPHS(uint16_t(first), uint16_t(last), ZELK3H::METRICS.COLOURKIND, uint16_t(count));
  } catch (...) {
    // the colour data of the deleted glyphs stay; the deletion goes on
  }
  if (toEnd) {
    TTHMOD::KERNTRUNCATE(uint16_t(first));
    TTHMOD::DELETEGLYPHS(uint16_t(first));
    TTHMOD::NUMGLYPHS = uint16_t(first);
  } else {
    TTHMOD::REMOVEGLYPHS(uint16_t(first), uint16_t(last));
  }
  TTHMOD::REMOVETABLES(!toEnd);
  return true;
}

// What Convert to TT curves does to the font: every cubic glyph without components is converted
// to quadratic curves and stored with the bounds of its new points.
void convertToTT() {
  NODESUNIT::FPOSTSCRIPT = 0;
  // the conversion works on the current outline record, as the editor's does
  NODESUNIT::TNODES& nodes = NODESUNIT::NODES;
  auto temp = std::make_unique<TTHMOD::TEMPGLYPH>();
  for (uint32_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
    TTHMOD::OPENGLYPH(nodes, *temp, int32_t(g), false);
    if (!nodes.IsCubic || nodes.NumComponents != 0) continue;
    NODESUNIT::PSTOTT(nodes);
    NODESUNIT::ADDALLCONTROLS();
    nodes.Changed = 1;
    nodes.Bounds = NODESUNIT::BOUNDS_GLYPHN(nodes);
    TTHMOD::CLOSEGLYPH(nodes, uint16_t(g), true);
  }
  ZELK3H::METRICS.HINTSTATE = 0;
}

// A message of the program on standard error, its line ends as one new line each.
void printNotice(const std::string& text) {
  std::string lines;
  for (char c : text)
    if (c != '\r') lines += c;
  while (!lines.empty() && lines.back() == '\n') lines.pop_back();
  std::fprintf(stderr, "%s\n", lines.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const bool features = argc >= 5 && std::strcmp(argv[3], "--features") == 0;
  const bool instance = argc == 5 && std::strcmp(argv[3], "--instance") == 0;
  const bool removal = argc == 5 && std::strcmp(argv[3], "--delete") == 0;
  const bool toTT = argc == 4 && std::strcmp(argv[3], "--to-tt") == 0;
  uint32_t removeFirst = 0, removeLast = 0;
  auto usage = [] {
    std::fprintf(stderr, "usage: zelk_roundtrip IN OUT [FACE]\n       zelk_roundtrip IN OUT --features DIR NAME...\n"
                         "       zelk_roundtrip IN OUT.gfs --instance N (an instance is written as a glyph data file only,"
                         " as Save (.gfs) data writes it: open that file to save it as .ttf or .otf)\n"
                         "       zelk_roundtrip IN OUT --delete FIRST-LAST\n"
                         "       zelk_roundtrip IN OUT --to-tt (every glyph converted to TrueType curves first)\n"
                         "FACE: the face of a .ttc collection, counted from 0 (default 0)\n");
    return 2;
  };
  if (argc < 3 || (argc > 4 && !features && !instance && !removal)) return usage();
  if (removal && !parseRange(argv[4], removeFirst, removeLast)) {
    std::fprintf(stderr, "--delete %s: FIRST and LAST are glyph numbers from 0 to 65535, FIRST not past LAST\n", argv[4]);
    return usage();
  }
  const std::string in = argv[1], out = argv[2];
  if (instance && !endsWith(out, ".gfs")) {
    std::fprintf(stderr, "--instance %s: %s is not a glyph data file (.gfs)\n", argv[4], out.c_str());
    return usage();
  }
  // the instance number as written: anything but decimal digits (a sign, trailing letters) names
  // no instance, and a number past 16 bits none the font can have
  uint32_t instanceNo = 0;
  if (instance) {
    const std::string text = argv[4];
    const bool digits = !text.empty() && text.size() <= 9 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    instanceNo = digits ? uint32_t(std::stoul(text)) : 0;
  }
  std::vector<std::string> names;
  for (int i = 5; features && i < argc; ++i) names.push_back(argv[i]);
  if (features && (names.empty() || names.size() > size_t(ZELK3H::MAXOTFILES))) {
    std::fprintf(stderr, "between 1 and %d feature files\n", ZELK3H::MAXOTFILES);
    return 2;
  }

  // the work folders of earlier runs that were killed before they could remove them, as the
  // program clears them when it starts
  zelk::removeStaleWorkFolders();
  const char* res = std::getenv("ZELK_RESOURCES");
  ZELK3H::THISPATH = res ? res : ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  TTHMOD::MEMINIT();
  VARIMOD::INSTALLVARIATIONHOOKS();
  OTMOD::INSTALLLAYOUTCOMPILER();
  COLOURMOD::INSTALLCOLOURHOOKS();
  // ZELK_COLOUR_REWRITE=1 writes every colour table from the program's model.
  if (const char* r = std::getenv("ZELK_COLOUR_REWRITE")) COLOURMOD::FORCEREWRITE = r[0] == '1';

  // the face: 0 for a single font; for a collection the reader counts its faces from 1
  uint16_t face = 0;
  const bool collection = endsWith(in, ".ttc");
  if (argc == 4 && !collection && !toTT) {
    std::fprintf(stderr, "FACE is for a .ttc collection only\n");
    return 2;
  }
  if (collection) {
    if (!TTHMOD::READTTC(in)) {
      std::fprintf(stderr, "open failed: not a font collection (stage %d): %s\n", TTHMOD::ETRACK, TTHMOD::TTCREFUSAL.c_str());
      return 1;
    }
    char* end = nullptr;
    const unsigned long k = argc == 4 && !toTT ? std::strtoul(argv[3], &end, 10) : 0;
    // a single font named .ttc is read as face 0, the font it is
    const uint16_t count = TTHMOD::TTCSINGLEFONT ? 1 : ZELK3H::TTCDATA.COUNT;
    if ((argc == 4 && !toTT && (end == argv[3] || *end != 0)) || k >= count) {
      std::fprintf(stderr, "FACE %s: the collection has %d faces, counted from 0\n", argc == 4 && !toTT ? argv[3] : "0", int(count));
      return 2;
    }
    face = TTHMOD::TTCSINGLEFONT ? 0 : uint16_t(k + 1);
  }

  if (endsWith(in, ".gfs")) {
    const int32_t r = TTHMOD::ADDGLYPHSEL(false, in);
    if (r != TTHMOD::GFS_READ) {
      const std::string kind = zelk::notRegularFile(in);
      const std::string why =
          !TTHMOD::GFSREFUSAL.empty() ? TTHMOD::GFSREFUSAL
          : kind.empty()              ? std::string()
                                      : "it is " + kind + ", not a file that can be read";
      std::fprintf(stderr, "open failed: result %d at stage %d%s%s\n", r, TTHMOD::ETRACK, why.empty() ? "" : ": ",
                   why.c_str());
      return 1;
    }
    for (const std::string& notice : {TTHMOD::GFSMENDNOTICE(), TTHMOD::GFSDAMAGENOTICE()})
      if (!notice.empty()) std::fprintf(stderr, "%s\n", notice.c_str());  // what the program tells after opening
  } else if (!TTHMOD::LOADFONT(in, face)) {
    std::fprintf(stderr, "open failed at stage %d: %s\n", TTHMOD::ETRACK, TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK).c_str());
    return 1;
  } else if (const std::string notice = TTHMOD::OPENNOTICE(); !notice.empty()) {
    std::fprintf(stderr, "%s\n", notice.c_str());  // what the program tells after opening
  }
  // a font the command is not offered for is refused with the reason, nothing written
  if (const std::string refusal = removal ? TTHMOD::DELETEGLYPHSREFUSAL() : std::string(); !refusal.empty()) {
    std::fprintf(stderr, "--delete %s: %s\n", argv[4], refusal.c_str());
    return 1;
  }
  if (std::string why; removal && !deleteGlyphs(removeFirst, removeLast, why)) {
    if (!why.empty()) {
      std::fprintf(stderr, "--delete %s: %s\n", argv[4], why.c_str());  // refused as the command refuses it
      return 1;
    }
    std::fprintf(stderr, "--delete %s: glyphs 3 to %d can be deleted\n", argv[4], int(TTHMOD::NUMGLYPHS) - 1);
    return 2;
  }
  if (toTT) convertToTT();
  // an instance the font does not have (as the program reads it, which may have left out damaged
  // variation data) is refused, as Save (.gfs) data does not offer it
  if (instance) {
    const auto& count = TTHMOD::GINSTANCEHOOKS().VAR_NUM_INSTANCES;
    const int has = count ? int(count()) : 0;
    if (instanceNo < 1 || instanceNo > uint32_t(has)) {
      std::fprintf(stderr, "--instance %s: the font has %d named instances, counted from 1\n", argv[4], has);
      return 1;
    }
  }
  // a file that may not be replaced or a folder that takes no file: said before any notice
  if (const zelk::TWriteFault refused = zelk::replaceRefusal(out); refused.step != zelk::TWriteFault::NONE) {
    std::fprintf(stderr, "save failed at stage 0: ");
    printNotice(TTHMOD::WRITEFAILURETEXT(refused, out));
    return 1;
  }
  if (endsWith(out, ".gfs")) {
    // the tables a working copy written after a deletion leaves out, named as the program names them
    if (!instance)
      if (const std::string lost = TTHMOD::GFSLOSTTABLESNOTICE(); !lost.empty()) printNotice(lost);
    const bool saved = instance ? instanceNo > 0 && TTHMOD::SAVEGLYPHSEL(out, uint16_t(instanceNo), 0, true)
                                : TTHMOD::NUMGLYPHS > 0 && TTHMOD::SAVEGLYPHSEL(out, 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true);
    if (!saved) {
      std::fprintf(stderr, "saving the glyph data file failed\n");
      // a write fault, or a composite an instance cannot draw out, as the program words it
      if (zelk::lastWriteFault().step != zelk::TWriteFault::NONE || !TTHMOD::GFSSAVESTOP.empty())
        printNotice(TTHMOD::GFSSAVEFAILURETEXT(out));
      return 1;
    }
    // the components an instance left out of its composites, as the program tells after it
    if (const std::string cuts = TTHMOD::COMPONENTCUTSNOTICE(); !cuts.empty()) printNotice(cuts);
    return 0;
  }
  if (features) {
    ZELK3H::TRANSPATH = argv[4];
    ZELK3H::OTRECORD = {};
    ZELK3H::OTRECORD.COUNT = int32_t(names.size());
    for (size_t k = 0; k < names.size(); ++k) ZELK3H::OTRECORD.setName(int(k + 1), names[k]);
    ZELK3H::METRICS.FEATUREFILES = 1;
    ZELK3H::METRICS.LAYOUTSTATE |= 1;
    TTHMOD::FEATUREERRORDIALOG = [](const std::string& details) {
      std::string text = details;
      for (char& c : text)
        if (c == '\r') c = '\n';
      std::fputs(text.c_str(), stdout);
      std::fputc('\n', stdout);
      return true;
    };
  }
  TTHMOD::OUTPUTTYPE = endsWith(out, ".otf") ? 1 : 0;
  // what the program tells before the save: a font whose glyph names do not fit CFF outlines is
  // refused, the file left as it was; the variation tables an .otf leaves out are named
  if (TTHMOD::OUTPUTTYPE == 1)
    if (const std::string refusal = TTHMOD::CFFNAMESREFUSAL(); !refusal.empty()) {
      printNotice(refusal);
      return 1;
    }
  if (const std::string notice = TTHMOD::OTFVARIATIONNOTICE(); !notice.empty()) printNotice(notice);
  if (const std::string lost = TTHMOD::LOSTTABLESNOTICE(); !lost.empty()) printNotice(lost);
  const auto result = TTHMOD::SAVEFONT(0, 0, out, false, false);
  if (result != TTHMOD::TSAVERESULT::WRITTEN) {
    std::fprintf(stderr, "save failed at stage %d: ", TTHMOD::ETRACK);
    printNotice(TTHMOD::SAVEFAILURETEXT(out));
    return 1;
  }
  // and after saving
  if (const std::string cuts = TTHMOD::COMPONENTCUTSNOTICE(); !cuts.empty()) printNotice(cuts);
  for (const std::string& notice :
       {TTHMOD::DAMAGEDSAVENOTICE(), TTHMOD::KERNLEFTOUTNOTICE(), TTHMOD::CMAPLEFTOUTNOTICE()})
    if (!notice.empty()) std::fprintf(stderr, "%s\n", notice.c_str());
  return 0;
}
