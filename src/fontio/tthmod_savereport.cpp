// The words of a save: the tables it leaves out and why it failed.
#include "fontio/tthmod_savereport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "fontio/tthmod_copycheck.h"
#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_sfntwriter.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

// Puts into words what a save will leave out and why a save failed. LOSTTABLESNOTICE works before
// the save, from LOSTTABLES and the present state of the glyphs. The failure functions work
// afterwards on what the writer left behind: the last write fault, then SAVESTOP, then ETRACK, so
// call them before another save starts. The reasons are fragments without capital or full stop,
// which WRITEFAILURETEXT and SAVEFAILURETEXT build into a whole message with the file name.
TSAVESTOP SAVESTOP;

namespace {

// strerror's words with a small first letter, to follow "Could not save file: ".
std::string systemWords(int err) {
  std::string s = std::strerror(err);
  // "Permission denied" becomes "permission denied"; a text that starts with two capitals is taken
  // for an abbreviation and stays.
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z' && !(s.size() > 1 && s[1] >= 'A' && s[1] <= 'Z')) s[0] = char(s[0] - 'A' + 'a');
  return s;
}

// Why glyph g (0-based) could not go into glyf.
std::string glyphReason(uint32_t g) {
  const std::string which = "glyph " + std::to_string(g);
  // Checked before the store is asked: below NUMGLYPHS, g + 1 still fits the 16-bit glyph number
  // that the store counts from 1.
  if (g >= NUMGLYPHS) return "the glyph data could not be written";
  std::string scratch;
  const std::string_view entry = UNISTORE::STORE().entryView(uint16_t(g + 1), scratch);
  if (entry.empty()) return which + " has no outline data in the glyph store";
  // The entry's first byte tells its kind. An entry that is present and not cubic leaves only the
  // mismatch with the glyph record as the reason below.
  if (static_cast<uint8_t>(entry[0]) == ENTRY_CUBIC)
    return which + " has PostScript (cubic) curves, which TrueType outlines cannot hold; convert it with \"Convert to TT "
                   "curves\" first";
  return "the outline data of " + which + " are damaged: they do not hold what its glyph record says";
}

// What failed at a stage of the writer (or of the layout compile before it).
std::string stageReason(int32_t stage) {
  // Stages above 2000 carry the glyph: 2001 is glyph 0, 2043 is glyph 42. 2000 itself is set
  // before the first glyph is written, so it belongs to the switch.
  if (stage > 2000 && stage <= 2000 + int32_t(MAXGLYPHS)) return glyphReason(uint32_t(stage - 2001));
  // The writer sets ETRACK before it starts a step, so the number names the step that was under
  // way, not the last one finished.
  switch (stage) {
    case 0: return "the file could not be created";
    case 1: return "the OS/2 table could not be written";
    case 15: return "the hinting programs (fpgm, prep, cvt, cvar) could not be copied from the opened font";
    case 2000:
    case 2: return "the glyph data (glyf table) could not be written";
    case 3: return "the LTSH table could not be copied from the opened font";
    case 4: return "the hmtx or gasp table, or the colour or variation data, could not be written";
    case 5: return "the bitmaps (EBDT, EBLC, EBSC) or the hdmx table could not be copied from the opened font";
    case 55: return "the kern table could not be written";
    case 56: return "the PCLT, VDMX or BASE table could not be copied from the opened font, or the CFF outlines could not be written";
    case 57: return "the GDEF table could not be written";
    case 58: return "the GPOS table could not be written";
    case 59: return "the GSUB table could not be written";
    case 60: return "the JSTF, VORG or vertical metrics tables could not be written";
    case 61: return "a table kept from the opened font could not be copied from it";
    case 7: return "the name table could not be written";
    case 8: return "the character map (cmap table) could not be written";
    case 9: return "the file could not be written";
    case 105: return "compiling the feature files stopped with an internal error (in the group definitions)";
    case 106: return "compiling the feature files stopped with an internal error (in the features)";
    case 107: return "compiling the feature files stopped with an internal error (in the lookups)";
    case 108: return "compiling the feature files stopped with an internal error (in the GDEF table)";
    default: return "saving stopped at step " + std::to_string(stage);
  }
}

}  // namespace

std::string LOSTTABLESNOTICE() {
  const std::vector<TTABLETYPE> lost = LOSTTABLES();
  if (lost.empty()) return {};
  // The count alone misses a glyph removed and another appended; GLYPHINDEXESKEPT catches that.
  const bool glyphsChanged = NUMGLYPHS != ORIGINALGLYPHCOUNT() || !GLYPHINDEXESKEPT();
  const bool hdmx = std::find(lost.begin(), lost.end(), TAG("hdmx")) != lost.end();
  // damaged tables the save leaves out (named after opening), such as an LTSH that lists too few glyphs
  size_t damaged = 0;
  // Each lost table adds 0 or 1, however many entries name it; an entry counts only when it begins
  // with the tag and a colon.
  for (const TTABLETYPE& t : lost)
    damaged += std::any_of(DAMAGEDLEFTOUT.begin(), DAMAGEDLEFTOUT.end(),
                           [&](const std::string& d) { return d.rfind(TAGTEXT(t) + ":", 0) == 0; });
  std::string why;
  if (glyphsChanged) {
    why = GFSCOUNTREASON(SOURCEFILE, NUMGLYPHS);
    if (why.empty()) why = "Glyphs were added or removed since the font was opened: some of its tables no longer fit.";
  } else {
    // The glyph set is unchanged in this branch, so with state 3 (hdmx ticked) it is the
    // comparison of advances in the table choice that turned hdmx away.
    if (hdmx)
      why = ZELK3H::METRICS.HDMXSTATE == 3
                ? "Advance widths changed since the font was opened: its device widths (hdmx) no longer fit them."
                : "The font's device widths (hdmx) are saved only when \"Horizontal metrics\" is ticked in Font "
                  "Options.";
    if (damaged)
      why += std::string(why.empty() ? "" : "\r\n") +
             (damaged == 1 ? "A damaged table named after opening is left out: the font works without it."
                           : "Damaged tables named after opening are left out: the font works without them.");
    // Tables not yet explained get the general sentence: with four lost, hdmx and one damaged
    // table account for two, and 4 > 2 adds it.
    if (lost.size() > (hdmx ? 1u : 0u) + damaged)
      why += std::string(why.empty() ? "" : "\r\n") + "Some of the font's tables cannot be kept as it is now.";
  }
  // TABLESNOTICE brings its own leading line break.
  return why + TABLESNOTICE(lost);
}

// Error codes without words of their own break out of the switch and get the system's text at the
// end.
std::string WRITEFAULTREASON(const zelk::TWriteFault& f) {
  switch (f.step) {
    case zelk::TWriteFault::NONE:
      return {};
    case zelk::TWriteFault::TARGET:
      if (f.err == EACCES) return "it is read-only";
      if (f.err == ELOOP) return "its name is a loop of symbolic links";
      if (f.err == EISDIR) return "a folder has that name";
      if (f.err == ENODEV && !f.kind.empty()) return "it is " + f.kind + ", not a regular file";
      break;
    case zelk::TWriteFault::FOLDER:
      if (f.err == ENOENT) return "its folder does not exist";
      if (f.err == ENOTDIR) return "a part of its path is a file, not a folder";
      if (f.err == EACCES || f.err == EPERM) return "its folder may not be written to";
      if (f.err == EROFS) return "its folder is on a read-only disk";
      if (f.err == ENAMETOOLONG) return "its name is too long";
      break;
    case zelk::TWriteFault::WRITING:
      if (f.err == ENOSPC || f.err == EDQUOT) return "the disk is full";
      if (f.err == EIO) return "the disk reported an error while the file was written";
      break;
    case zelk::TWriteFault::REPLACING:
      return "the finished file could not take the old one's place (" + systemWords(f.err) + ")";
  }
  return f.err != 0 ? systemWords(f.err) : "the file could not be written";
}

std::string WRITEFAILURETEXT(const zelk::TWriteFault& f, const std::string& name) {
  // Without a fault the reason is empty, and the usual wording would end in a bare colon and full
  // stop.
  if (f.step == zelk::TWriteFault::NONE) return "Could not save file.\n" + name;
  if (f.step == zelk::TWriteFault::FOLDER)
    return "Could not save file here: " + WRITEFAULTREASON(f) + ". Try a different directory.\n" + name;
  return "Could not save file: " + WRITEFAULTREASON(f) + ".\n" + (f.file.empty() ? name : f.file.string());
}

std::string SAVEFAILUREREASON() {
  const zelk::TWriteFault& f = zelk::lastWriteFault();
  if (f.step != zelk::TWriteFault::NONE) return WRITEFAULTREASON(f);
  // The text counts only for the stage that failed. A failed copy need not stop the save:
  // writeHooked goes on to write the table itself, and the text it left at stage 4 must not
  // explain a failure at stage 58.
  if (SAVESTOP.stage == ETRACK && !SAVESTOP.text.empty()) return SAVESTOP.text;
  return stageReason(ETRACK);
}

std::string SAVEFAILURETEXT(const std::string& name) {
  const zelk::TWriteFault& f = zelk::lastWriteFault();
  // Write faults take this way for the folder wording and for the file the fault itself names.
  if (f.step != zelk::TWriteFault::NONE) return WRITEFAILURETEXT(f, name);
  return "Could not save file: " + SAVEFAILUREREASON() + ".\n" + name;
}

}  // namespace TTHMOD
