// GSUB, GPOS and GDEF: tables built in memory with checked offsets.
#include "layout/otmod_tables.h"

#include <string>

#include "layout/otdres_subtables.h"
#include "layout/otmod_state.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/tthmod_linked.h"

namespace OTMOD {

// Turns linked lookups and record trees into the bytes of GSUB and GPOS, and glyph classes into
// GDEF. WRITEOTTABLE calls BUILDOTTABLE when no current image exists; that fills SUBTABLES through
// writeLookup, then buildImage lays out scripts, features and lookups from OTTABLE and SUBTABLES.
// An offset that does not fit throws TOFFSETOVERFLOW, which is answered by a roomier layout or by
// leaving subtables out. CREATEOT_GDEF has to fill GLYPHCLASS before WRITEGDEF reads it. The
// builder works on shared namespace-level state, so one table is built at a time.
std::array<std::vector<uint8_t>, 3> OTIMAGE;
std::array<bool, 3> OTIMAGEBUILT{};

namespace {

using OTDRES::TBLOB;
using OTDRES::TIMAGE;
using OTDRES::TOFFSETOVERFLOW;

const char* tableName(int32_t table) { return table == 1 ? "GSUB" : "GPOS"; }

// The subtables of each lookup, written while the table is built.
struct TLOOKUPOUT {
  uint16_t type = 0;
  uint16_t flag = 0;
  std::vector<TIMAGE> subs;
};

std::vector<TLOOKUPOUT> SUBTABLES;  // lookups 1..n at 0..n-1
bool REPORTED = false;

// `lookup` is the 1-based number, as the message shows it. Setting REPORTED is what makes
// BUILDOTTABLE return true.
void report(int32_t table, uint16_t lookup, const std::string& what) {
  const std::string& file = OTDRES::TYPELOOKUP[size_t(table)][lookup].file;
  FILEMESSAGE(file, std::string(tableName(table)) + " lookup " + std::to_string(lookup) + ": " + what + "\r");
  REPORTED = true;
}

void take(TLOOKUPOUT& out, OTDRES::TSUBTABLES&& r, int32_t table, uint16_t k) {
  if (r.duplicates > 0) report(table, k, "Duplicate rule ignored");
  for (auto& t : r.tables) out.subs.push_back(std::move(t));
}

// The subtables of lookup k.
TLOOKUPOUT writeLookup(int32_t table, uint16_t k) {
  OTDRES::t3lookup& lk = OTDRES::TYPELOOKUP[size_t(table)][k];
  TLOOKUPOUT out;
  out.type = lk.type;
  out.flag = lk.flag;
  try {
    const uint16_t t = lk.type;
    if (table == 1 && t == 1) take(out, OTDRES::WRITESINGLESUB(lk), table, k);
    else if (table == 1 && (t == 2 || t == 3)) take(out, OTDRES::WRITEMULTIPLESUB(lk), table, k);
    else if (table == 1 && t == 4) take(out, OTDRES::WRITELIGATURESUB(lk), table, k);
    else if (table == 2 && t == 1) take(out, OTDRES::WRITESINGLEPOS(lk), table, k);
    else if (table == 2 && t == 2) {
      uint16_t glyphpairs = 0, classpairs = 0;
      OTDRES::COUNTPAIRPOSSUBTABLES(lk, glyphpairs, classpairs);
      // Glyph pairs go before class pairs: a class subtable that covers the first glyph ends the
      // search, so in the other order it would hide the specific pairs.
      if (glyphpairs) take(out, OTDRES::WRITEPAIRPOS(lk), table, k);
      if (classpairs) take(out, OTDRES::WRITEPAIRPOSFORMAT2(lk), table, k);
    } else if ((table == 1 && t == 6) || (table == 2 && t == 8)) {
      // Each rule becomes a subtable of its own, in entry order, because the first one that
      // matches wins.
      for (uint16_t j = 1; j <= lk.count(); ++j)
        if (TIMAGE img = OTDRES::WRITECHAININGCONTEXTSUB3(lk, j); !img.empty()) out.subs.push_back(std::move(img));
    }
  } catch (const TOFFSETOVERFLOW&) {
    // The lookup itself stays, without subtables: dropping it would shift the numbers by which
    // links and chaining rules name the later ones.
    out.subs.clear();
    report(table, k, "too large to be written, left out");
  }
  if (out.subs.size() > 0xFFFF) {
    out.subs.clear();
    report(table, k, "too many subtables, left out");
  }
  return out;
}

// The LookupList from SUBTABLES; `extension` puts every subtable behind an Extension subtable.
void lookupList(TBLOB& f, int32_t table, bool extension) {
  const size_t list = f.size();
  const size_t n = SUBTABLES.size();
  f.count16(n);
  f.zeros(2 * n);
  std::vector<size_t> lookupAt(n);
  for (size_t k = 0; k < n; ++k) {
    const TLOOKUPOUT& lk = SUBTABLES[k];
    lookupAt[k] = f.size();
    // offset16 stores at its first argument how far the current end of f lies from its second, so
    // it must be called just before the target is written.
    f.offset16(list + 2 + 2 * k, list);
    // A lookup without subtables keeps its own type, since it has no stub to carry it.
    const uint16_t type = extension && !lk.subs.empty() ? (table == 1 ? 7 : 9) : lk.type;
    f.u16be(type);
    f.u16be(lk.flag);
    f.u16be(uint16_t(lk.subs.size()));
    f.zeros(2 * lk.subs.size());
  }
  if (!extension) {
    for (size_t k = 0; k < n; ++k)
      for (size_t j = 0; j < SUBTABLES[k].subs.size(); ++j) {
        f.offset16(lookupAt[k] + 6 + 2 * j, lookupAt[k]);
        f.append(SUBTABLES[k].subs[j]);
      }
    return;
  }
  // All stubs come before any subtable, so the 16-bit offsets span only Lookup tables and 8-byte
  // stubs. The long distance goes into the stub's 32-bit field, counted from the stub: a stub at
  // 100 and its subtable at 90100 give 90000, stored in bytes 4 to 7.
  std::vector<std::vector<size_t>> stubs(n);
  for (size_t k = 0; k < n; ++k)
    for (size_t j = 0; j < SUBTABLES[k].subs.size(); ++j) {
      f.offset16(lookupAt[k] + 6 + 2 * j, lookupAt[k]);
      stubs[k].push_back(f.size());
      f.u16be(1);
      f.u16be(SUBTABLES[k].type);
      f.u32be(0);
    }
  for (size_t k = 0; k < n; ++k)
    for (size_t j = 0; j < SUBTABLES[k].subs.size(); ++j) {
      const size_t d = f.size() - stubs[k][j];
      if (d > 0xFFFFFFFFu) throw TOFFSETOVERFLOW();
      f.patchBE32(stubs[k][j] + 4, uint32_t(d));
      f.append(SUBTABLES[k].subs[j]);
    }
}

void buildImage(int32_t table) {
  const TTABLE& tt = OTTABLE[size_t(table)];
  const auto& tag = [](const TTABLEREC& r) { return r.tag; };
  TBLOB f;
  f.u32be(0x00010000u);
  f.zeros(6);
  // ScriptList.
  f.offset16(4, 0);
  const size_t scriptList = f.size();
  const uint16_t scripts = tt.count(LEVEL_SCRIPT), langs = tt.count(LEVEL_LANGSYS);
  const uint16_t features = tt.count(LEVEL_FEATURE), links = tt.count(LEVEL_LINK);
  f.u16be(scripts);
  for (uint16_t s = 1; s <= scripts; ++s) {
    f.append(tag(tt.rec(LEVEL_SCRIPT, s)).data(), 4);
    f.u16be(0);
  }
  const OTDRES::TSCRIPTTAG dflt = OTDRES::MAKETAG("dflt", 0);
  for (uint16_t s = 1; s <= scripts; ++s) {
    const size_t m = f.size();
    // A script record is a 4-byte tag and a 2-byte offset, and the records follow a 2-byte count,
    // so the offset of script 2 sits at scriptList + 2 + 6 + 4 = scriptList + 12.
    f.offset16(scriptList + 2 + 6 * (s - 1) + 4, scriptList);
    f.zeros(4);
    std::vector<uint16_t> own;
    for (uint16_t l = 1; l <= langs; ++l)
      if (tt.rec(LEVEL_LANGSYS, l).parent == s) own.push_back(l);
    size_t records = 0;
    for (uint16_t l : own)
      if (!OTDRES::ISTAG(tt.rec(LEVEL_LANGSYS, l).tag, dflt)) {
        f.append(tt.rec(LEVEL_LANGSYS, l).tag.data(), 4);
        f.u16be(0);
        ++records;
      }
    // Counts the records that have their offset; it must pass over the default language system
    // just as the loop above does, or offsets would land under the wrong tags.
    size_t n = 0;
    for (uint16_t l : own) {
      if (OTDRES::ISTAG(tt.rec(LEVEL_LANGSYS, l).tag, dflt)) {
        // The default has no record; its offset is the script table's first field, which stays 0
        // when the script has none.
        f.offset16(m, m);
      } else {
        f.offset16(m + 4 + 6 * n + 4, m);
        ++n;
      }
      WRITELANGSYSTABLE(f, table, l);
    }
    f.patch16(m + 2, records);
  }
  // FeatureList.
  f.offset16(6, 0);
  const size_t featureList = f.size();
  f.u16be(features);
  for (uint16_t i = 1; i <= features; ++i) {
    f.append(tag(tt.rec(LEVEL_FEATURE, i)).data(), 4);
    f.u16be(0);
  }
  for (uint16_t i = 1; i <= features; ++i) {
    const size_t w = f.size();
    f.offset16(featureList + 2 + 6 * (i - 1) + 4, featureList);
    f.u16be(0);
    f.u16be(0);
    size_t count = 0;
    for (uint16_t l = 1; l <= links; ++l)
      if (tt.rec(LEVEL_LINK, l).parent == i) {
        // extra holds the 1-based lookup number and the font counts from 0, so lookup 3 is stored
        // as 2.
        f.u16be(uint16_t(tt.rec(LEVEL_LINK, l).extra - 1));
        ++count;
      }
    f.patch16(w + 2, count);
  }
  // LookupList.
  f.offset16(8, 0);
  WRITELOOKUPLIST(f, table);
  OTIMAGE[size_t(table)] = std::move(f.buffer());
}

}  // namespace

void WRITELANGSYSTABLE(TBLOB& f, int32_t table, uint16_t langsys) {
  const TTABLE& tt = OTTABLE[size_t(table)];
  const size_t head = f.size();
  f.u16be(0);
  f.u16be(0xFFFF);
  f.u16be(0);
  size_t count = 0;
  for (uint16_t i = 1; i <= tt.count(LEVEL_FEATURE); ++i)
    if (tt.rec(LEVEL_FEATURE, i).parent == langsys) {
      f.u16be(uint16_t(i - 1));
      ++count;
    }
  f.patch16(head + 4, count);
}

void WRITELOOKUPLIST(TBLOB& f, int32_t table) {
  const size_t start = f.size();
  try {
    lookupList(f, table, false);
  } catch (const TOFFSETOVERFLOW&) {
    // Cuts off the half-written list, so the second try starts at the same place and the header's
    // offset to it stays right. An overflow in that try passes on to BUILDOTTABLE.
    f.buffer().resize(start);
    lookupList(f, table, true);
  }
}

bool BUILDOTTABLE(int32_t table) {
  if (table < 1 || table > 2) return false;
  REPORTED = false;
  SUBTABLES.clear();
  const uint16_t n = OTDRES::TYPELOOKUP[size_t(table)].count();
  for (uint16_t k = 1; k <= n; ++k) SUBTABLES.push_back(writeLookup(table, k));
  try {
    buildImage(table);
  } catch (const TOFFSETOVERFLOW&) {
    // Too many subtables even behind Extension subtables: lookups without subtables keep the
    // table well formed.
    OTERROR += std::string(tableName(table)) + ": the lookups are too large to be written, left out\r";
    REPORTED = true;
    for (auto& lk : SUBTABLES) lk.subs.clear();
    try {
      buildImage(table);
    } catch (const TOFFSETOVERFLOW&) {
      // An empty image makes WRITEOTTABLE return false; the built flag is still set below, so
      // WRITEOTTABLE does not try again until CLEARSTATE resets it.
      OTIMAGE[size_t(table)].clear();
    }
  }
  SUBTABLES.clear();
  SUBTABLES.shrink_to_fit();
  OTIMAGEBUILT[size_t(table)] = true;
  return REPORTED;
}

bool WRITEOTTABLE(zelk::ByteWriter& f, int32_t table, uint32_t& length) {
  if (table < 1 || table > 2) return false;
  if (!OTIMAGEBUILT[size_t(table)]) BUILDOTTABLE(table);
  const std::vector<uint8_t>& img = OTIMAGE[size_t(table)];
  if (img.empty()) return false;
  f.append(img);
  length = uint32_t(img.size());
  return true;
}

bool WRITEGDEF(zelk::ByteWriter& f, uint32_t& length, uint16_t glyphcount) {
  TBLOB t;
  t.u32be(0x00010000u);
  t.u16be(12);
  t.zeros(6);
  t.u16be(2);
  t.u16be(0);
  size_t ranges = 0;
  uint32_t n = 1;
  // Joins runs of equal class and skips class 0. Classes 1, 1, 0, 3 for glyph numbers 1 to 4 give
  // two ranges: glyphs 0-1 with class 1 and glyph 3 with class 3.
  while (n <= glyphcount) {
    const uint8_t c = GLYPHCLASS[n];
    if (c == 0) {
      ++n;
      continue;
    }
    uint32_t e = n;
    while (e + 1 <= glyphcount && GLYPHCLASS[e + 1] == c) ++e;
    t.u16be(uint16_t(n - 1));
    t.u16be(uint16_t(e - 1));
    t.u16be(c);
    ++ranges;
    n = e + 1;
  }
  t.patch16(14, ranges);
  f.append(t.buffer());
  length = uint32_t(t.size());
  return true;
}

}  // namespace OTMOD

namespace TTHMOD {

// Applies the default first and then the entries in order, so a later entry overrides an earlier
// one. Old classes are not cleared here; CLEARSTATE does that.
int32_t CREATEOT_GDEF(uint16_t glyphcount) {
  auto& cls = OTMOD::GLYPHCLASS;
  if (OTMOD::GDEFAULT != 255)
    for (uint32_t n = 1; n <= glyphcount; ++n) cls[n] = OTMOD::GDEFAULT;
  auto give = [&](uint16_t g, uint8_t c) {
    // Glyph g is stored at g + 1. Glyph 0 takes no class from an entry, only the default.
    if (g != 0 && g < glyphcount) cls[size_t(g) + 1] = c;
  };
  const int32_t groups = std::min(GROUPS::NUMGROUPS, GROUPS::MAXGROUPS);
  for (uint16_t i = 1; i <= OTMOD::GNUMCLASS && i < OTMOD::GGLYPHS.size() && i < OTMOD::GCLASS.size(); ++i) {
    const std::string& item = OTMOD::GGLYPHS[i];
    const uint8_t c = OTMOD::GCLASS[i];
    if (item.size() < 5) continue;
    const uint16_t v = OTDRES::ISUCODE(item.substr(1, 4));
    const char p = item[0];
    if (p == '@') {
      if (v < 1 || v > groups || GETGLYPHSFORGROUP(v) <= 0) continue;
      const GROUPS::Tglist& glyphs = GROUPS::GROUPLIST[v].glyphs;
      for (size_t k = 1; k < glyphs.size(); ++k) give(glyphs[k], c);
    } else if (p == 'g' || p == 'k' || p == 'v') {
      give(v, c);
    } else {
      give(GETCMAP(v), c);
    }
  }
  return 0;
}

}  // namespace TTHMOD
