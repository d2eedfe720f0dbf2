// A small font in memory (names, character map, groups, kerning) and a data folder for feature
// files, shared by the layout compiler's tests; plus a text dump of the compiler's state.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "layout/otdres_classes.h"
#include "layout/otmod_classify.h"
#include "layout/otmod_compile.h"
#include "layout/otmod_driver.h"
#include "layout/otmod_links.h"
#include "layout/otmod_state.h"
#include "layout/tthmod_otlink.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/scripted.h"

namespace layouttest {

// Glyph order of the test font: name and character (0 = unencoded).
struct GlyphDef {
  const char* name;
  // Must be set for a glyph to enter the character map; SetUp gives the others a name only.
  uint16_t code;
};
// The position in the list is the glyph index: .notdef is 0, space 1, a 2, up to gravecomb at 24.
// A new entry belongs at the end, since one put in the middle shifts the glyphs after it.
inline const std::vector<GlyphDef>& glyphDefs() {
  static const std::vector<GlyphDef> defs = {
      {".notdef", 0}, {"space", 0x20}, {"a", 0x61},   {"b", 0x62},      {"c", 0x63},  {"d", 0x64},
      {"e", 0x65},    {"f", 0x66},     {"i", 0x69},   {"l", 0x6C},      {"x", 0x78},  {"y", 0x79},
      {"A", 0x41},    {"B", 0x42},     {"C", 0x43},   {"V", 0x56},      {"W", 0x57},  {"T", 0x54},
      {"o", 0x6F},    {"eacute", 0xE9}, {"fi", 0},    {"f_f_i", 0},     {"a.alt", 0}, {"acutecomb", 0x301},
      {"gravecomb", 0x300}};
  return defs;
}

inline uint16_t glyphOf(const std::string& name) {
  const auto& d = glyphDefs();
  for (size_t g = 0; g < d.size(); ++g)
    if (name == d[g].name) return uint16_t(g);
  // A non-fatal failure, as the function has to return a value: the test is marked failed and goes
  // on with glyph 0, .notdef.
  ADD_FAILURE() << "no test glyph " << name;
  return 0;
}

// The compiler keeps its state in globals, so SetUp rebuilds the font and empties groups, kerning,
// selection and errors for each test. A test then writes feature files, selects them by name and
// calls compileAll, or passes a single text to compileOne.
class LayoutTest : public ::testing::Test {
 protected:
  zelktest::TempDir dir;

  void SetUp() override {
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
    ZELK3H::TRANSPATH = dir.path().string();
    std::filesystem::create_directories(dir / "opentype");
    TTHMOD::CLEARCMAP();
    auto& m = CMAPEX::CMAP2W();
    m.clear();
    // The map starts with one segment, at index 1, that takes code 0 to glyph 0; the encoded
    // glyphs are added to it below.
    m.Count = 1;
    m.StartCode[1] = 0;
    m.EndCode[1] = 0;
    m.StartGlyph[1] = 0;
    m.Plane[1] = 0;
    const auto& d = glyphDefs();
    TTHMOD::NUMGLYPHS = uint16_t(d.size());
    for (size_t g = 0; g < d.size(); ++g) {
      ZELK3H::OTPSW().setName(int(g), d[g].name);
      if (d[g].code != 0) TTHMOD::SETCMAP(uint16_t(g), d[g].code, 0);
    }
    GROUPS::CLEARGROUPS();
    GROUPS::NUMINTERNALGROUPS = 0;
    TTHMOD::KERNCLEAR();
    KERNST::KERNCLASSFLAG.fill(0);
    KERNST::NUMCLASSKERNS = 0;
    ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
    OTMOD::OTERROR.clear();
    OTMOD::COMPILESTATE.glyphCount = glyphCount();
    // Comes after the names and the glyph count are set, so that names are not looked up in an
    // index left from another font.
    OTMOD::RESETNAMEINDEX();
    OTMOD::CLEARSTATE();
  }
  void TearDown() override {
    OTMOD::CLEARSTATE();
    GROUPS::CLEARGROUPS();
    TTHMOD::KERNCLEAR();
    for (size_t g = 0; g < glyphDefs().size(); ++g) ZELK3H::OTPSW().clearName(int(g));
    TTHMOD::CLEARCMAP();
    TTHMOD::NUMGLYPHS = 0;
    // The names are gone by now, so the index over them is reset as well.
    OTMOD::RESETNAMEINDEX();
  }

  static uint16_t glyphCount() { return uint16_t(glyphDefs().size()); }

  void writeFeature(const std::string& name, const std::string& text) {
    std::ofstream(dir / "opentype" / (name + ".feax"), std::ios::binary) << text;
  }
  // Replaces the earlier selection. Entries count from 1: COUNT is raised before it is used, so
  // two names land in 1 and 2 and COUNT ends at 2.
  void select(const std::vector<std::string>& names) {
    ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
    for (const auto& n : names) ZELK3H::OTRECORD.setName(++ZELK3H::OTRECORD.COUNT, n);
  }
  // The save driver's layout stages up to the dialog: group pass, compile, link; the error count.
  int32_t compileAll() {
    GROUPS::GROUP_CLEARGLYPHS();
    int32_t n = OTMOD::CREATEOT_CLASSES(glyphCount());
    n += OTMOD::CREATEOT_1(glyphCount());
    // The single | makes both tables link even when one reports an error, where || could skip the
    // second. The mask keeps the bit of value 2, so failed linking adds 2 once, for one table or
    // both.
    n += (TTHMOD::CREATEOT_2(1) | TTHMOD::CREATEOT_2(2)) & 2;
    return n;
  }
  // Reuses the file name "one", so a second call overwrites the first text. Classes are read
  // before the feature that may use them; nothing is linked here.
  std::string compileOne(const std::string& text) {
    writeFeature("one", text);
    OTMOD::READCLASSES(ZELK3H::TRANSPATH, "one");
    return OTMOD::READFEATURE(ZELK3H::TRANSPATH, "one");
  }
};

inline std::string tagText(const OTDRES::TSCRIPTTAG& t) {
  std::string s;
  // Zero bytes become '~', so an unset tag stays visible in the dump and does not put NULs into
  // the text.
  for (uint8_t b : t) s += b == 0 ? '~' : char(b);
  return s;
}

// The compiled lookups and the records of both tables, one line each.
inline std::string dumpState(bool linked = false) {
  std::string out;
  for (int t = 1; t <= 2; ++t) {
    const char* table = t == 1 ? "GSUB" : "GPOS";
    const auto& tl = OTDRES::TYPELOOKUP[size_t(t)];
    for (int n = 1; n <= tl.count(); ++n) {
      const auto& lk = tl[n];
      out += std::string(table) + " lookup " + std::to_string(n) + " type " + std::to_string(lk.type) + " flag " +
             std::to_string(lk.flag) + "\n";
      for (int e = 1; e <= lk.count(); ++e) {
        const auto& en = lk.entry(e);
        out += "  " + en.compiled;
        // Linked text is left out by default, so a dump taken after compiling alone shows just the
        // compiled entries.
        if (linked) out += " -> " + en.linked + " kind " + std::to_string(en.kind);
        out += "\n";
      }
    }
    // Levels count from 1, so the first name is a blank placeholder. Link records print the lookup
    // number they refer to; the other levels print their tag, as in "GSUB feature 1 parent 1
    // 'liga'".
    static const char* levels[] = {"", "script", "langsys", "feature", "link"};
    const auto& tab = OTMOD::OTTABLE[size_t(t)];
    for (int l = 1; l <= 4; ++l)
      for (int r = 1; r <= tab.count(l); ++r) {
        const auto& rec = tab.rec(l, r);
        out += std::string(table) + " " + levels[l] + " " + std::to_string(r) + " parent " +
               std::to_string(rec.parent) +
               (l == 4 ? " lookup " + std::to_string(rec.extra) : " '" + tagText(rec.tag) + "'") + "\n";
      }
  }
  return out;
}

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
inline std::string readText(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace layouttest
