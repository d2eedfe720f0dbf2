// Opening fonts and listing the faces of a collection.
#include "fontio/tthmod_loadfont.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <vector>

#include "fontio/tthmod_gposkern.h"
#include "fontio/colourvar_seams.h"
#include "model/bytes.h"
#include "model/ohint.h"
#include "fontio/tthmod_cffread.h"
#include "fontio/tthmod_cmapread.h"
#include "fontio/tthmod_copycheck.h"
#include "fontio/tthmod_glyfread.h"
#include "fontio/tthmod_post.h"
#include "fontio/tthmod_readtables.h"
#include "fontio/tthmod_tabledir.h"
#include "fontio/tthmod_workbytes.h"
#include "fontio/cff.h"
#include "model/cmapex.h"
#include "model/tthmod_psnames.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/nodesunit_core.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

int32_t VARSKIPSTAGE = 0;
TTABLETYPE VARSKIPTABLE{};

namespace {

using ZELK3H::METRICS;

bool has(const char (&tag)[5]) { return TABLEINDEX(TAG(tag)) != 0; }

// Reads a subsystem table's header and hands the file, positioned behind it, to the hook.
bool callTableHook(zelk::ByteReader& f, const char (&tag)[5], size_t headerSize, const TTABLEREADERHOOK& hook) {
  std::vector<uint8_t> header(headerSize, 0);
  READTABLE(f, TAG(tag), header.data(), uint32_t(headerSize));
  return hook(f, header);
}
bool callGlyphHook(zelk::ByteReader& f, const char (&tag)[5], size_t headerSize, const TGLYPHREADERHOOK& hook) {
  std::vector<uint8_t> header(headerSize, 0);
  READTABLE(f, TAG(tag), header.data(), uint32_t(headerSize));
  return hook(f, header, NUMGLYPHS);
}

// A variation table the variation reader refuses (or that throws) is skipped together with every
// variation table after it: the variation data read so far is emptied and the font opens with its
// default outlines; its tables stay in the work copy. VARSKIPSTAGE keeps the stage code. False
// when the table was not read.
bool callVariationHook(zelk::ByteReader& f, const char (&tag)[5], size_t headerSize, const TTABLEREADERHOOK& hook) {
  if (VARSKIPSTAGE != 0) return false;
  bool ok = false;
  try {
    ok = callTableHook(f, tag, headerSize, hook);
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    VARSKIPSTAGE = ETRACK;
    VARSKIPTABLE = TAG(tag);
    COLOURVAR().CLEAR_VARS();
    METRICS.VARSTATE = 0;
  }
  return ok;
}

// A failed load may have filled the slots of its maxp count.
void noteGlyphSlots() {
  NOTEGLYPHSLOTS();
  GLYPHSLOTSUSED = std::max(GLYPHSLOTSUSED, uint32_t(SOURCEGLYPHCOUNT));
}

// Everything of the previous font that could outlive a failed or partial read. The stores indexed
// by glyph are cleared as far as a font used them (glyph slots beyond the glyph count are kept
// empty by everything that changes the count).
void clearFontState() {
  noteGlyphSlots();
  const size_t slots = size_t(GLYPHSLOTSUSED) + 2;
  COLOURVAR().CLEAR_VARS();
  GROUPS::CLEARGROUPS();
  ZELK3H::GUIDELINES = ZELK3H::TGUIDELINES{};
  ZELK3H::GUIDELINES.SNAPMETRICS = 1;
  ETRACK = 0;
  METRICS.FEATUREFILES = 0;
  ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
  zelk::zeroFirst(GLYPHDATA, slots);
  CLEARPSDATA();
  CMAPEX::CMAP2W().clear();
  CMAPEX::CMAP2W().Count = 1;
  CMAPEX::CMAP2EXW().clear();
  KERNST::NUMKERNS = 0;
  // Beyond the list above: the glyph count, metrics, loca, names and directory of the last
  // font go too, so that nothing of it is left when this one fails half way.
  NUMGLYPHS = 0;
  SOURCEGLYPHCOUNT = 0;
  FORGETREMOVEDGLYPHS();
  zelk::zeroFirst(HMTXW(), slots);
  NUMHMETRICS = EXTRAHMETRICS = NUMVMETRICS = 0;
  MONOSPACE = 0;
  zelk::zeroFirst(LOCALONG, slots);
  zelk::zeroFirst(LOCASHORT, slots);
  GLYPHSLOTSUSED = 0;
  NAMECOUNT = 0;
  VHEATABLE.fill(0);
  KERNHEADER = TKERNHEADER{};
  NUMTABLES = 0;
  zelk::zeroFill(TABLEDIR);
  ZELK3H::ZERONAMES();
  READDAMAGE = {};
  REPEATEDTAGS.clear();
  CUTTABLES.clear();
  DAMAGEDCOPIES.clear();
  SHORTTABLES.clear();
}

// The face's full name (name ID 4, Windows English or Macintosh); empty when none is readable.
std::string faceName(zelk::ByteReader& f) {
  auto t = TABLEREADER(f, TAG("name"));
  if (!t || !t->inRange(0, 6)) return {};
  const uint16_t count = t->peekU16be(2), storage = t->peekU16be(4);
  for (uint32_t k = 0; k < count; ++k) {
    const size_t at = 6 + 12 * size_t(k);
    if (!t->inRange(at, 12)) return {};
    const uint16_t plat = t->peekU16be(at), enc = t->peekU16be(at + 2), lang = t->peekU16be(at + 4);
    const uint16_t id = t->peekU16be(at + 6), len = t->peekU16be(at + 8), off = t->peekU16be(at + 10);
    if (id != 4 || !((plat == 3 && lang == 0x0409) || (plat == 1 && lang == 0))) continue;
    const size_t s = size_t(storage) + off;
    if (!t->inRange(s, len)) return {};
    const uint8_t* p = t->data() + s;
    std::u16string name;
    if (plat == 3 || plat == 0 || enc != 0) {
      for (size_t j = 0; j + 1 < len; j += 2) name.push_back(char16_t(zelk::getBE16(p + j)));
    } else {
      for (size_t j = 0; j < len; ++j) name.push_back(char16_t(p[j]));
    }
    return zelk::utf8(name);
  }
  return {};
}

// The readers of READTTF in their fixed order; false stops at the stage in ETRACK.
bool readTables(zelk::ByteReader& f, uint16_t face) {
  ETRACK = 0;
  VARSKIPSTAGE = 0;
  SHORTTABLES.clear();
  GASPDAMAGE.clear();
  if (face > 0) {
    if (!f.bytes(TTCHEADER.data(), 12)) return false;
    uint32_t offset = 0;
    for (uint32_t k = 1; k <= face; ++k) offset = f.u32be();
    if (!f.ok() || !f.seek(offset)) return false;
  }
  if (!READDIRECTORY(f)) return false;
  // a directory that lists no table at all: nothing below can be read
  if (NUMTABLES == 0) {
    READDAMAGE = {ETRACK, "It holds no font tables: its table directory lists none."};
    return false;
  }

  ETRACK = 1;
  if (!READNAMETABLE(f)) return false;
  GETNAMES();

  ETRACK = 2;
  auto cmap = TABLEREADER(f, TAG("cmap"));
  // CFF outlines hold as many glyphs as their CharStrings INDEX, TrueType outlines as many as loca
  // lists offsets for, which a damaged maxp may count short
  const bool cff = has("CFF ");
  uint32_t outlineGlyphs = 0;
  if (auto table = cff ? TABLEREADER(f, TAG("CFF ")) : std::nullopt)
    outlineGlyphs = CFFCHARSTRINGSCOUNT(table->data(), table->size()).value_or(0);
  // the character map keeps only mappings to glyphs the font has (maxp, read next, counts them)
  uint32_t glyphs = 0;
  if (auto maxp = TABLEREADER(f, TAG("maxp")); maxp && maxp->inRange(4, 2)) {
    if (!cff && has("glyf")) outlineGlyphs = LOCAGLYPHCOUNT(f, maxp->peekU16be(4));
    glyphs = std::min<uint32_t>(std::max<uint32_t>(maxp->peekU16be(4), outlineGlyphs), 0xFFFE);
  }
  if (!cmap || !READCMAPTABLE(*cmap, glyphs)) return false;

  ETRACK = 3;
  if (!READHHEAMAXP(f, cff, outlineGlyphs)) return false;
  // fewer outlines than maxp counts glyphs: the glyphs past them would have none
  if (outlineGlyphs > 0 && outlineGlyphs < NUMGLYPHS) {
    READDAMAGE = {ETRACK, "Its maxp table counts " + std::to_string(NUMGLYPHS) + " glyphs where its CFF outlines hold " +
                              std::to_string(outlineGlyphs) + ": the glyphs past the outlines' last have none."};
    return false;
  }

  ETRACK = 4;
  if (has("prep") || has("cvt ")) METRICS.HINTSTATE = 3;

  ETRACK = 6;
  if (!READHMTX(f) || !READHEAD(f)) return false;
  if (!READOS2(f)) return false;
  READPOSTHEADER(f);
  READHDMX();

  ETRACK = 8;
  if (!READGASP(f) || !READLOCA(f)) return false;

  // Colour tables; the last one read decides the colour font kind.
  const TCOLOURVARHOOKS& hooks = COLOURVARHOOKS();
  METRICS.COLOURKIND = METRICS.COLOURFLAGS = METRICS.COLOURTARGET = 0;
  if (has("COLR") && hooks.READCOLRINFO) {
    ETRACK = 777;
    bool ok = false;
    try {
      ok = callTableHook(f, "COLR", 14, hooks.READCOLRINFO);
    } catch (...) {
      ok = false;  // an exception in the COLR reader fails the read like a false result
    }
    if (!ok) return false;
    ETRACK = 8;
    METRICS.COLOURKIND = ZELK3H::COLOUR_COLR;
    METRICS.COLOURFLAGS = ZELK3H::COLOURFLAG_FONT;
    METRICS.COLRSTATE = 3;
  }
  if (has("CPAL") && hooks.READCPALINFO) {
    ETRACK = STAGE_CPAL;
    TABLEREFUSAL.clear();
    if (!callTableHook(f, "CPAL", 12, hooks.READCPALINFO)) return false;
    ETRACK = 8;
    METRICS.COLRSTATE = METRICS.COLRSTATE == 3 ? 3 : 0;
  } else {
    METRICS.COLRSTATE = 0;
  }
  if (has("sbix") && hooks.READSBIXINFO) {
    if (!callGlyphHook(f, "sbix", 8, hooks.READSBIXINFO)) return false;
    METRICS.COLOURKIND = ZELK3H::COLOUR_SBIX;
    METRICS.COLOURFLAGS = ZELK3H::COLOURFLAG_FONT;
  }
  if (has("SVG ") && hooks.READSVGINFO) {
    if (!callGlyphHook(f, "SVG ", 10, hooks.READSVGINFO)) return false;
    METRICS.COLOURKIND = ZELK3H::COLOUR_SVG;
    METRICS.COLOURFLAGS = ZELK3H::COLOURFLAG_FONT;
  }

  // Tables only noted; the writer copies them from the work copy.
  for (const char* t : {"BASE", "GDEF", "GPOS", "GSUB", "JSTF", "DSIG"})
    if (TABLEINDEX({t[0], t[1], t[2], t[3]})) METRICS.LAYOUTSTATE = 3;
  for (const char* t : {"EBDT", "EBLC", "EBSC"})
    if (TABLEINDEX({t[0], t[1], t[2], t[3]})) METRICS.BITMAPSTATE = 3;
  // the copied tables whose headers other programs refuse are named to the user
  NOTEDAMAGEDCOPIES(f);

  GPOSKERNFEATURE = false;
  if (auto gpos = TABLEREADER(f, TAG("GPOS"))) GPOSKERNFEATURE = GPOSHASKERNFEATURE(gpos->data(), gpos->size());
  if (!READKERN(f)) return false;
  OPENEDKERNFINGERPRINT = KERNFINGERPRINT();
  GPOSKERNTOLD = false;
  READPCLTVDMX();
  if (!READVHEA(f)) return false;
  if (has("avar") && hooks.READAVAR) callVariationHook(f, "avar", 8, hooks.READAVAR);

  ETRACK = 9;
  const bool glyf = has("glyf");
  if (glyf && !READGLYPHS(f)) return false;
  // TrueType glyphs past maxp's count and hmtx's entries stay where glyf places them: their left
  // side bearing is their xMin
  if (glyf && !cff && MAXPSHORT.metricsTaken > 0)
    for (uint32_t g = NUMGLYPHS - MAXPSHORT.metricsTaken; g < NUMGLYPHS; ++g) HMTXW()[g + 1].setLsb(GLYPHDATA[g].xMin());
  if (has("MVAR") && hooks.READMVAR) callVariationHook(f, "MVAR", 12, hooks.READMVAR);
  if (has("fvar") && hooks.READFVAR && callVariationHook(f, "fvar", 16, hooks.READFVAR)) METRICS.VARSTATE = 3;
  if (has("gvar") && hooks.READGVAR && callVariationHook(f, "gvar", 20, hooks.READGVAR)) {
    METRICS.VARSTATE = 3;
    COLOURVAR().CHECKFORSHAREDINSTANCES();
  }

  ETRACK = 10;
  if (cff) {
    const TTableRecord& rec = TABLEDIR[TABLEINDEX(TAG("CFF "))];
    bool ok = false;
    try {
      ok = READCFF(f, rec.offset(), rec.length());
    } catch (...) {
      ETRACK = 14;
      return false;
    }
    if (CFFHASHINT()) HASHINT = true;
    if (!ok) {
      ETRACK = (CFFSTAGE() == CFF_CIDSTAGE || CFF::NTRACKER == CFF_CIDTRACKER) ? CFF_CIDSTAGE : 11;
      return false;
    }
    // the CFF glyph 0 is .notdef, whatever a post table says
    FIRSTGLYPHNAME.clear();
  }
  // Without glyf or CFF outlines (CFF2, bitmap-only fonts) there is nothing to edit.
  if (!glyf && !cff) return false;
  // every glyph a name of its own, as saving writes them
  RENAMEGLYPHSASREAD(cff ? "CFF" : "post");

  if (METRICS.COLOURKIND == ZELK3H::COLOUR_SBIX) COLOURVAR().SETSBIXORIGINS();
  ETRACK = STAGE_DONE;
  return true;
}

// What READTTF clears before it reads.
void resetReadState() {
  NODESUNIT::FPOSTSCRIPT = 0;
  CLEARCFFDAMAGE();
  GLYFDAMAGE.clear();
  MAXPSHORT = {};
  POSTNAMESLOST = 0;
  CLEARGLYPHRENAMES();
  ERRORL = 0;
  NAMECOUNT = 0;
  KERNST::NUMKERNS = 0;
}

// READTTF on bytes in memory.
// Once the glyph store holds the glyphs, no save reads the work copy's glyf table again: its
// memory goes back to the system, unless another table's bytes lie in the same range.
void releaseGlyf() {
  const int32_t g = OTABLEINDEX(TAG("glyf"));
  if (g == 0) return;
  const uint64_t start = SOURCEDIR[g].offset(), end = start + SOURCEDIR[g].length();
  const uint16_t n = std::min<uint16_t>(SOURCENUMTABLES(), MAXTABLES);
  for (uint16_t i = 1; i <= n; ++i) {
    if (int32_t(i) == g) continue;
    const uint64_t a = SOURCEDIR[i].offset(), b = a + SOURCEDIR[i].length();
    if (a < end && start < b) return;
  }
  RELEASEWORKBYTES(start, end - start);
}

bool readFontBytes(const uint8_t* data, size_t size, uint16_t face) {
  resetReadState();
  zelk::ByteReader f(data, size);
  return readTables(f, face);
}

// Empties the font-wide stores and drops the previous work copy, which serves no font any more.
void startLoad() {
  clearFontState();
  if (!SOURCEFILE.empty() && std::filesystem::path(SOURCEFILE).parent_path() == zelk::privateTempDir()) {
    std::error_code ec;
    std::filesystem::remove(SOURCEFILE, ec);
  }
  SOURCEFILE.clear();
}

// The reading common to both ways of opening: the tables' defaults, then the readers.
// `read` reads the tables (READTTF or its in-memory form).
template <typename Read>
bool readLoaded(const Read& read) {
  ERRORL = 0;
  HASHINT = false;
  METRICS = ZELK3H::TMETRICS{};
  METRICS.CFFSTATE = 3;
  ZELK3H::resetCCDStore(ZELK3H::CCDSTORE);
  OS2TABLE.fill(0);
  POSTTABLE.fill(0);
  MAXPTABLE.fill(0);
  HEADTABLE.fill(0);
  HHEATABLE.fill(0);
  ZELK3H::GASP = ZELK3H::TGASP{};
  OHINT::OH_CLEAR();
  COLOURVAR().CLEARCOLOURINFO();
  UNISTORE::USCLEAR(THISINSTR);

  bool ok = false;
  try {
    ok = read();
  } catch (...) {
    noteGlyphSlots();
    ETRACK += STAGE_EXCEPTION;
    return false;
  }
  noteGlyphSlots();
  FILLMETRICS();
  if (ok) NOTEOPENEDMETRICS();
  return ok;
}

// A count as the messages write it, its thousands set off by commas: "65,536".
std::string countText(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// READTTC on bytes in memory. A collection that cannot be listed says why in TTCREFUSAL.
bool listFaces(const uint8_t* bytes, size_t size) {
  auto& data = ZELK3H::TTCDATA;
  data.COUNT = 0;
  TTCFACENAMES.assign(1, std::string());
  TTCREFUSAL.clear();
  TTCSINGLEFONT = false;
  zelk::ByteReader f(bytes, size);
  if (!f.bytes(TTCHEADER.data(), 12)) {
    TTCREFUSAL = "The file is too short to hold a collection header.";
    return false;
  }
  // a collection begins with its tag; a single font (a .ttf or .otf named .ttc) with its sfnt
  // version, and is opened as the font it is
  const uint32_t tag = IMG32(TTCHEADER.data(), 0);
  if (tag != 0x74746366u) {  // 'ttcf'
    if (tag == 0x00010000u || tag == 0x4F54544Fu || tag == 0x74727565u) {  // 1.0, 'OTTO', 'true'
      TTCSINGLEFONT = true;
      return true;
    }
    const std::string first = TAGBYTES({char(TTCHEADER[0]), char(TTCHEADER[1]), char(TTCHEADER[2]), char(TTCHEADER[3])});
    TTCREFUSAL = "It is not a font collection, nor a single font: a collection begins with the tag 'ttcf', a font "
                 "with its sfnt version, and this file with '" + first + "'.";
    return false;
  }
  // numFonts is 32 bits wide: the whole of it is the count
  const uint32_t numFonts = IMG32(TTCHEADER.data(), 8);
  const std::string lists = "Its header lists " + countText(numFonts) + (numFonts == 1 ? " face" : " faces");
  if (numFonts > MAXTTCLISTED) {
    TTCREFUSAL = lists + "; collections of at most " + countText(MAXTTCLISTED) + " faces can be opened.";
    return false;
  }
  if (!f.inRange(12, 4 * size_t(numFonts))) {
    TTCREFUSAL = lists + ", more than the file holds the offsets of.";
    return false;
  }
  TTCFACENAMES.resize(size_t(numFonts) + 1);
  for (uint32_t k = 1; k <= numFonts; ++k) {
    const uint32_t offset = f.peekU32be(12 + 4 * (k - 1));
    const std::string face = lists + "; face " + countText(k) + " ";
    if (!f.seek(offset) || !READDIRECTORY(f)) {
      TTCREFUSAL = face + (f.inRange(offset, 12) ? "has a damaged table directory." : "starts past the end of the file.");
      break;
    }
    if (TABLEINDEX(TAG("name")) == 0) {
      TTCREFUSAL = face + "has no name table.";
      break;
    }
    std::string name = faceName(f);
    TTCFACENAMES[k] = name.empty() ? "Font #" + std::to_string(k) : name;
    if (k <= uint32_t(ZELK3H::MAXTTCFACES)) data.NAMES[k] = TTCFACENAMES[k];
    data.COUNT = uint16_t(k);
  }
  if (!TTCREFUSAL.empty()) {
    data.COUNT = 0;
    TTCFACENAMES.assign(1, std::string());
    return false;
  }
  return true;
}

}  // namespace

bool READTTF(const std::string& fileName, uint16_t face, bool fresh) {
  // The file's bytes stay in one buffer from font to font (its memory is reused, not fetched
  // anew), and the saves copy the tables they keep from the same bytes.
  resetReadState();
  if (!READWORKBYTES(fileName, fresh)) return false;
  const std::span<const uint8_t> bytes = WORKBYTES();
  const bool read = readFontBytes(bytes.data(), bytes.size(), face);
  // glyf's bytes left in the file are needed no more: the glyph store holds the glyphs (a font
  // that did not open keeps every byte, as read)
  if (!read) FILLWORKBYTES();
  CLOSEWORKFILE();
  if (!read) return false;
  releaseGlyf();
  return true;
}

namespace {
std::string failureWords(int32_t stage);
}

// The reason, and a tag the table directory lists more than once: the table read under it may
// be another table's.
std::string OPENFAILUREREASON(int32_t stage) {
  const std::string repeated = REPEATEDTAGSREASON();
  return failureWords(stage) + (repeated.empty() ? "" : " " + repeated);
}

namespace {
std::string failureWords(int32_t stage) {
  std::string prefix;
  if (stage >= STAGE_EXCEPTION && stage != STAGE_NOCOPY) {
    // an exception (memory running out on a very large font, say) escaped a reader
    stage -= STAGE_EXCEPTION;
    prefix = "Reading stopped with an internal error (possibly not enough memory). ";
  }
  std::string what;
  if (READDAMAGE.stage == stage && !READDAMAGE.text.empty()) return prefix + READDAMAGE.text;
  switch (stage) {
    case 0: what = "The file cannot be read, or it is not a TrueType or OpenType font: its table directory is missing or damaged."; break;
    case 1: what = "Its name table is missing or damaged."; break;
    case 2: what = "Its character map (cmap table) is missing or damaged."; break;
    case 3: what = "Its hhea or maxp table is missing or damaged."; break;
    case 4:
    case 6: what = "Its hmtx or head table is missing or damaged."; break;
    case 70:
    case 71: what = "Its OS/2 table is damaged."; break;
    case 72: what = "Its post table is damaged."; break;
    case 73: what = "Its hdmx table is damaged."; break;
    case 8: what = "One of its loca, colour, kern or vertical metrics tables is damaged."; break;
    case 777: what = "Its colour table (COLR) is damaged."; break;
    case STAGE_CPAL:
      what = "Its colour palette table (CPAL) is damaged" + (TABLEREFUSAL.empty() ? std::string() : ": " + TABLEREFUSAL) + ".";
      break;
    case 9: what = "Its glyph outlines (glyf table) or its variation tables are damaged."; break;
    case 10: what = "It has no outlines that can be edited here (neither a glyf nor a CFF table)."; break;
    case 11:
    case 14: what = "Its CFF outlines cannot be read."; break;
    case 199: what = "It is a CID-keyed CFF font, which cannot be edited."; break;
    case STAGE_NOCOPY: what = "The file cannot be read."; break;
    default: what = "Its data is damaged."; break;
  }
  return prefix + what;
}
}  // namespace

std::string VARIATIONDAMAGENOTICE() {
  if (VARSKIPSTAGE != 0)
    return "The font's variation table " + TAGTEXT(VARSKIPTABLE) +
           " is damaged: the font opened without its variations (no axes, named instances or masters) and "
           "shows its default outlines. Saving copies its variation tables as they came.";
  const auto& hook = COLOURVARHOOKS().VARGLYPHDAMAGE;
  if (!hook || ZELK3H::METRICS.VARSTATE != 3) return {};
  // a glyph kept empty because its glyf data cannot be read has no points for its variations: the
  // glyf notice names it
  auto damaged = hook();
  std::erase_if(damaged, [](const auto& d) {
    return std::any_of(GLYFDAMAGE.begin(), GLYFDAMAGE.end(), [&](const TGLYFDAMAGE& e) { return e.glyph == d.first; });
  });
  if (damaged.empty()) return {};
  // the list names the first glyphs; a table damaged throughout is not listed glyph by glyph
  constexpr size_t SHOWN = 20;
  std::string text = "The font's glyph variations (gvar table) are damaged: " +
                     (damaged.size() == 1 ? std::string("one glyph's") : std::to_string(damaged.size()) + " glyphs'") +
                     " variations could not be read.\n\n";
  for (size_t k = 0; k < damaged.size() && k < SHOWN; ++k) {
    const uint16_t g = damaged[k].first;
    text += "Glyph '" + GETPSNAMEEX(g, GETGUCODEEX(g)) + "' (" + std::to_string(g) + "): " + damaged[k].second + "\n";
  }
  if (damaged.size() > SHOWN) text += "and " + std::to_string(damaged.size() - SHOWN) + " more glyphs\n";
  text += damaged.size() == 1 ? "\nIt keeps its default outline at every location, and saving writes it so"
                              : "\nThey keep their default outlines at every location, and saving writes them so";
  text += "; the other glyphs, the axes and the named instances are kept.";
  return text;
}

std::string OPENNOTICE() {
  std::string text;
  for (const std::string& part : {CUTTABLESNOTICE(), REPEATEDTAGSNOTICE(), MAXPSHORTNOTICE(), CMAPREPAIRNOTICE(), SHORTTABLESNOTICE(), GASPDAMAGENOTICE(),
                                  CFFDAMAGENOTICE(), GLYFDAMAGENOTICE(), POSTDAMAGENOTICE(),
                                  GLYPHRENAMENOTICE(), VARIATIONDAMAGENOTICE(), DAMAGEDCOPIESNOTICE()})
    if (!part.empty()) text += (text.empty() ? "" : "\n\n") + part;
  return text;
}

bool LOADFONT(const std::string& fileName, uint16_t face) {
  // the work copy is named in the private folder, as every file of the session
  if (zelk::privateTempDir().empty()) {
    ETRACK = STAGE_NOTEMPFOLDER;
    return false;
  }
  startLoad();
  READDAMAGE = {};
  ++TEMPCOUNT;
  const std::filesystem::path copy =
      zelk::privateTempDir() / ("tmp" + std::to_string(TEMPCOUNT) + THISINSTR + ".ttf");
  SOURCEFILE = copy.string();
  // the file is read once: its bytes are kept in memory as the work copy
  if (!COPYWORKBYTES(fileName, SOURCEFILE)) {
    ETRACK = STAGE_NOCOPY;
    // a FIFO, device or folder is not opened at all; a file larger than a font can be is not read
    if (const std::string kind = zelk::notRegularFile(fileName); !kind.empty())
      READDAMAGE = {ETRACK, "It is " + kind + ", not a font file."};
    else if (std::error_code ec; std::filesystem::file_size(fileName, ec) > zelk::MAXREADSIZE && !ec)
      READDAMAGE = {ETRACK, "It is " + zelk::sizeWords(std::filesystem::file_size(fileName, ec)) +
                                " long, larger than any font file can be (its offsets reach no further than 4 GB)."};
    else
      READDAMAGE = {ETRACK, zelk::readFailureWords(fileName)};
    return false;
  }
  return readLoaded([&] { return READTTF(SOURCEFILE, face, false); });
}

bool LOADFONTBYTES(const uint8_t* data, size_t size, uint16_t face) {
  startLoad();
  return readLoaded([&] { return readFontBytes(data, size, face); });
}

std::string TTCREFUSAL;
std::vector<std::string> TTCFACENAMES(1);

bool READTTC(const std::string& fileName) {
  ZELK3H::TTCDATA.COUNT = 0;
  TTCREFUSAL.clear();
  const auto bytes = zelk::readWholeFile(fileName);
  if (!bytes) {
    TTCREFUSAL = zelk::readFailureWords(fileName);
    return false;
  }
  return listFaces(bytes->data(), bytes->size());
}

bool READTTCBYTES(const uint8_t* data, size_t size) { return listFaces(data, size); }

bool TTCSINGLEFONT = false;

std::string TTCSINGLEFONTNOTICE() {
  if (!TTCSINGLEFONT) return {};
  return "The file is named as a font collection (.ttc) but holds a single font, which is opened as it is. "
         "Saving it as .ttf (or .otf) gives it the name of what it holds.";
}

}  // namespace TTHMOD

namespace DLG_TTC {

TTCLIST CREATE() {
  TTCLIST list;
  const auto& data = ZELK3H::TTCDATA;
  for (uint32_t k = 1; k <= data.COUNT; ++k) {
    if (k < TTHMOD::TTCFACENAMES.size()) list.items.push_back(TTHMOD::TTCFACENAMES[k]);
    else if (k <= uint32_t(ZELK3H::MAXTTCFACES)) list.items.push_back(data.NAMES[k]);
  }
  list.selected = list.items.empty() ? -1 : 0;
  return list;
}

void IDOKCLICK(int32_t selectedIndex) {
  ZELK3H::TTCDATA.CHOSEN = selectedIndex < 0 ? 0 : uint16_t(selectedIndex + 1);
}

void IDCANCELCLICK() { ZELK3H::TTCDATA.CHOSEN = 0; }

}  // namespace DLG_TTC
