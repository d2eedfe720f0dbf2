// The GSUB and GPOS subtable writers.
#include "layout/otdres_subtables.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <set>

#include "model/groups.h"
#include "model/kernst.h"

namespace OTDRES {

namespace {

// An item takes four characters of `linked`; items are numbered from 1.
uint16_t itemCount(const TENTRY& e) { return uint16_t(std::min<size_t>(e.linked.size() / 4, 0xFFFF)); }
bool isGroup(const TENTRY& e, uint16_t n) { return GETPREFIX(e.linked, n) == '@'; }

// The glyph list of a group: one glyph per definition (0 = not in the font), 1-based.
const GROUPS::Tglist& groupGlyphs(uint16_t group) {
  // Gives an out-of-range group a lasting empty list to refer to, so callers loop over it without
  // a test.
  static const GROUPS::Tglist none;
  if (group < 1 || group > GROUPS::MAXGROUPS) return none;
  return GROUPS::GROUPLIST[group].glyphs;
}
// The non-zero glyphs of a group's glyph list, in its order.
std::vector<uint16_t> groupMembers(uint16_t group) {
  std::vector<uint16_t> out;
  const GROUPS::Tglist& g = groupGlyphs(group);
  for (size_t k = 1; k < g.size(); ++k)
    if (g[k] != 0) out.push_back(g[k]);
  return out;
}

// Writes entries [a, b) of the work list into one subtable with `write`; when an offset would
// not fit, splits the range at a first-glyph boundary and writes two subtables.
void writeSplit(const TCOVWORK& w, size_t a, size_t b, const std::function<void(TBLOB&, size_t, size_t)>& write,
                std::vector<TIMAGE>& out) {
  try {
    // The blob is local to the attempt, so a write that overflows leaves no partial table in
    // `out`.
    TBLOB f;
    write(f, a, b);
    out.push_back(std::move(f.buffer()));
  } catch (const TOFFSETOVERFLOW&) {
    // Starts at the middle and moves back to where that glyph's entries begin, so that one glyph's
    // rules stay in one subtable.
    size_t m = a + (b - a) / 2;
    while (m > a && w.list[m].glyph == w.list[m - 1].glyph) --m;
    if (m == a) {
      // The middle glyph's entries reach back to a, so the boundary is sought forwards. With
      // glyphs 5, 5, 5, 5, 5, 7, 7, 9 the middle is 4, the backward search ends at 0 and this one
      // at 5.
      m = a + (b - a) / 2;
      while (m < b && w.list[m].glyph == w.list[m - 1].glyph) ++m;
    }
    if (m == a || m >= b) throw;  // one glyph's rules alone do not fit
    // The lower half goes first, which keeps the subtables in glyph order; either half may split
    // again.
    writeSplit(w, a, m, write, out);
    writeSplit(w, m, b, write, out);
  }
}

TSUBTABLES finish(const TCOVWORK& w, size_t duplicates, const std::function<void(TBLOB&, size_t, size_t)>& write) {
  TSUBTABLES r;
  r.duplicates = uint32_t(duplicates);
  r.entries = uint32_t(w.list.size());
  // Without entries no table is written, and the caller receives an empty table list.
  if (w.list.empty()) return r;
  writeSplit(w, 0, w.list.size(), write, r.tables);
  return r;
}

// Runs of equal first glyphs within [a, b): their starts, and b at the end.
std::vector<size_t> runs(const TCOVWORK& w, size_t a, size_t b) {
  std::vector<size_t> s;
  for (size_t i = a; i < b; ++i)
    if (i == a || w.list[i].glyph != w.list[i - 1].glyph) s.push_back(i);
  // The closing b lets set j be read as s[j] to s[j + 1]: glyphs 5, 5, 7 from 0 give 0, 2, 3.
  s.push_back(b);
  return s;
}

}  // namespace

TSUBTABLES WRITESINGLESUB(const t3lookup& lookup) {
  TCOVWORK w;
  for (const TENTRY& e : lookup.entries) {
    if (e.kind == KIND_UNUSABLE || e.kind == KIND_DROPPED) continue;
    const uint16_t src = GETVALUE(e.linked, 1), dst = GETVALUE(e.linked, 2);
    if (!isGroup(e, 1)) {
      if (isGroup(e, 2)) continue;  // the compiler does not make these
      // The index field carries the substitute glyph here, not the number of a lookup entry.
      if (src != 0 && dst != 0) w.ADDCOVERAGE(src, 0, TVALREC{}, TVALREC{}, dst, 0);
      continue;
    }
    const GROUPS::Tglist& s = groupGlyphs(src);
    const bool toGroup = isGroup(e, 2);
    const GROUPS::Tglist& t = groupGlyphs(toGroup ? dst : 0);
    // Two groups are matched by position up to the shorter one. Members 4, 5, 6 against 14, 15
    // give 4 to 14 and 5 to 15, and 6 gets no substitute.
    const size_t n = toGroup ? std::min(s.size(), t.size()) : s.size();
    for (size_t k = 1; k < n; ++k) {
      const uint16_t to = toGroup ? t[k] : dst;
      // A member missing on either side skips its own position without shifting the later ones.
      if (s[k] != 0 && to != 0) w.ADDCOVERAGE(s[k], 0, TVALREC{}, TVALREC{}, to, 0);
    }
  }
  // Leaves one entry per glyph, the earliest rule. The writer needs this, because a glyph's
  // coverage index selects its substitute.
  const size_t dups = w.UNIQUE(false);
  return finish(w, dups, [&](TBLOB& f, size_t a, size_t b) {
    f.u16be(2);
    f.u16be(6);  // the coverage follows the 6-byte head and the substitutes
    f.count16(b - a);
    for (size_t i = a; i < b; ++i) f.u16be(w.list[i].index);
    // Replaces the placeholder with the current end: two substitutes put the Coverage at 6 + 4 =
    // 10.
    f.offset16(2, 0);
    WRITEUNIQUECOVERAGE(f, w, a, b);
  });
}

TSUBTABLES WRITEMULTIPLESUB(const t3lookup& lookup) {
  TCOVWORK w;
  std::vector<std::vector<uint16_t>> sets;  // per work-list entry (by its index field)
  // Slot 0 stays empty, so real sequences start at index 1 and 0 keeps its meaning of none.
  sets.emplace_back();
  for (const TENTRY& e : lookup.entries) {
    if (e.kind == KIND_UNUSABLE || e.kind == KIND_DROPPED || isGroup(e, 1)) continue;
    const uint16_t src = GETVALUE(e.linked, 1);
    const uint16_t n = itemCount(e);
    std::vector<uint16_t> glyphs;
    if (e.kind == KIND_GROUP) {
      if (n != 2 || !isGroup(e, 2)) continue;
      // A glyph mapped to one group becomes the sequence of the group's non-zero members, in group
      // order.
      glyphs = groupMembers(GETVALUE(e.linked, 2));
    } else {
      for (uint16_t k = 2; k <= n; ++k) glyphs.push_back(GETVALUE(e.linked, k));
    }
    // An empty set cannot be written; the count is the glyphs written.
    if (src == 0 || glyphs.empty() || glyphs.size() > 0xFFFF || sets.size() > 0xFFFF) continue;
    sets.push_back(std::move(glyphs));
    w.ADDCOVERAGE(src, 0, TVALREC{}, TVALREC{}, uint16_t(sets.size() - 1), uint16_t(sets.back().size()));
  }
  const size_t dups = w.UNIQUE(false);
  return finish(w, dups, [&](TBLOB& f, size_t a, size_t b) {
    f.u16be(1);
    f.u16be(0);
    f.count16(b - a);
    const size_t offs = f.size();
    // Sequence offsets get their slots now and their values as the sequences are written, since
    // the lengths differ.
    f.zeros(2 * (b - a));
    f.offset16(2, 0);
    WRITEUNIQUECOVERAGE(f, w, a, b);
    for (size_t i = a; i < b; ++i) {
      // Measured from the start of the subtable; slot i - a matches the glyph's coverage index
      // because UNIQUE left one entry per glyph.
      f.offset16(offs + 2 * (i - a), 0);
      const auto& glyphs = sets[w.list[i].index];
      f.count16(glyphs.size());
      for (uint16_t g : glyphs) f.u16be(g);
    }
  });
}

TSUBTABLES WRITELIGATURESUB(const t3lookup& lookup) {
  TCOVWORK w;
  // UNIQUE would keep a single ligature per first glyph, so repeats are found by the whole
  // component sequence instead.
  std::set<std::string> seen;  // component sequences already taken
  size_t dups = 0;
  for (uint16_t n = 1; n <= lookup.count(); ++n) {
    const TENTRY& e = lookup.entry(n);
    if (e.kind == KIND_UNUSABLE || e.kind == KIND_DROPPED) continue;
    const uint16_t items = itemCount(e);
    if (items < 2) continue;
    bool ok = true;
    for (uint16_t k = 1; k <= items; ++k) ok = ok && !isGroup(e, k) && GETVALUE(e.linked, k) != 0;
    if (!ok) continue;
    // The last item is the ligature glyph, so it is left out of the comparison: the same
    // components with another result count as a duplicate, and the earlier rule stays.
    const std::string components = e.linked.substr(0, 4 * size_t(items - 1));
    if (!seen.insert(components).second) {
      ++dups;
      continue;
    }
    // Stores the rule number and the count of components after the first. The code is 0, so
    // ligatures with the same first glyph keep rule order, which is the order a shaper tries them
    // in.
    w.ADDCOVERAGE(GETVALUE(e.linked, 1), 0, TVALREC{}, TVALREC{}, n, uint16_t(items - 2));
  }
  return finish(w, dups, [&](TBLOB& f, size_t a, size_t b) {
    const std::vector<size_t> r = runs(w, a, b);
    const size_t sets = r.size() - 1;
    f.u16be(1);
    f.u16be(0);
    f.count16(sets);
    f.zeros(2 * sets);
    f.offset16(2, 0);
    WRITEUNIQUECOVERAGE(f, w, a, b);
    for (size_t j = 0; j < sets; ++j) {
      // The head takes 6 bytes, so the offset of set j stands at 6 + 2 * j.
      f.offset16(6 + 2 * j, 0);
      const size_t set = f.size();
      const size_t count = r[j + 1] - r[j];
      f.count16(count);
      f.zeros(2 * count);
      for (size_t i = r[j]; i < r[j + 1]; ++i) {
        // Ligature offsets count from the start of their set, unlike the set offsets, which count
        // from the subtable.
        f.offset16(set + 2 + 2 * (i - r[j]), set);
        const TENTRY& e = lookup.entry(w.list[i].index);
        const uint16_t len = w.list[i].len;
        // For three items, two components and the ligature, len is 1: item 3 is the ligature, the
        // component count is 2 and only item 2 follows, because the Coverage already holds the
        // first component.
        f.u16be(GETVALUE(e.linked, uint16_t(len + 2)));
        f.u16be(uint16_t(len + 1));
        for (uint16_t k = 2; k <= len + 1; ++k) f.u16be(GETVALUE(e.linked, k));
      }
    }
  });
}

TIMAGE WRITECHAININGCONTEXTSUB3(const t3lookup& lookup, uint16_t rule) {
  if (rule < 1 || rule > lookup.count()) return {};
  // The kind of a chaining rule is not used: its zero counts read as unresolved items.
  const TENTRY& e = lookup.entry(rule);
  const uint16_t t = GETVALUE(e.linked, 1);
  // Items 2 to 4 count the backtrack, input and lookahead glyphs, whose items follow from 5 in
  // that same order.
  const uint16_t counts[3] = {GETVALUE(e.linked, 2), GETVALUE(e.linked, 3), GETVALUE(e.linked, 4)};
  const size_t total = size_t(counts[0]) + counts[1] + counts[2];
  // A rule without a lookup, without input or with fewer items than its counts promise gives an
  // empty image.
  if (t == 0 || counts[1] == 0 || itemCount(e) < 4 + total) return {};
  TBLOB f;
  f.u16be(3);
  std::vector<size_t> slots;
  for (int part = 0; part < 3; ++part) {
    f.u16be(counts[part]);
    for (uint16_t k = 0; k < counts[part]; ++k) {
      // Remembers where each Coverage offset belongs; the three parts share one list, so slot k
      // goes with item 5 + k.
      slots.push_back(f.size());
      f.u16be(0);
    }
  }
  // One lookup record: it applies at input position 0, and the lookup number, counted from 1 in
  // the rule, is written counted from 0.
  f.u16be(1);
  f.u16be(0);
  f.u16be(uint16_t(t - 1));
  for (size_t k = 0; k < total; ++k) {
    const uint16_t item = uint16_t(5 + k);
    // An overflow here passes to the caller, as a single rule cannot be split by writeSplit.
    f.offset16(slots[k], 0);
    if (GETPREFIX(e.linked, item) == '@') WRITECLASSASCOVERAGE(f, GETVALUE(e.linked, item));
    else WRITESINGLEGLYPHCOVERAGE(f, GETVALUE(e.linked, item));
  }
  return std::move(f.buffer());
}

uint32_t WRITEVALRECORD(zelk::ByteWriter& f, const TVALREC& v, uint16_t format) {
  uint32_t n = 0;
  // The order of the fields must match the bits of VALUEFORMAT. Format 5 writes XPlacement and
  // XAdvance and returns 4. A field whose bit is set is written even when it is 0, which keeps
  // records of one format equally long.
  const int16_t fields[4] = {v.XPlacement, v.YPlacement, v.XAdvance, v.YAdvance};
  for (int i = 0; i < 4; ++i)
    if (format & (1u << i)) {
      f.u16be(uint16_t(fields[i]));
      n += 2;
    }
  return n;
}

uint16_t COUNTPAIRPOSSUBTABLES(const t3lookup& lookup, uint16_t& glyphpairs, uint16_t& classpairs) {
  glyphpairs = 0;
  classpairs = 0;
  for (const TENTRY& e : lookup.entries) {
    // Counts the sorts of subtable present, at most one each; tables added later by splitting are
    // not included.
    if (e.kind == KIND_PLAIN || e.kind == KIND_KERNPAIRS) glyphpairs = 1;
    if (e.kind == KIND_GROUP || e.kind == KIND_CLASSKERNING) classpairs = 1;
  }
  return uint16_t(glyphpairs + classpairs);
}

TSUBTABLES WRITESINGLEPOS(const t3lookup& lookup) {
  TCOVWORK w;
  for (const TENTRY& e : lookup.entries) {
    if (e.kind == KIND_UNUSABLE || e.kind == KIND_DROPPED) continue;
    const TVALREC v = GETVALUERECORD(e.linked, 2);
    if (isGroup(e, 1)) {
      // Members receive the same value record, and one already positioned by an earlier rule keeps
      // that rule's values at UNIQUE.
      for (uint16_t g : groupMembers(GETVALUE(e.linked, 1))) w.ADDCOVERAGE(g, 0, v, 0, 0);
    } else if (const uint16_t g = GETVALUE(e.linked, 1); g != 0) {
      w.ADDCOVERAGE(g, 0, v, 0, 0);
    }
  }
  const size_t dups = w.UNIQUE(false);
  return finish(w, dups, [&](TBLOB& f, size_t a, size_t b) {
    f.u16be(2);
    f.u16be(0);
    f.u16be(w.valType);
    f.count16(b - a);
    // Records share the union of the formats, because the table has one ValueFormat and finds a
    // record by its index.
    for (size_t i = a; i < b; ++i) WRITEVALRECORD(f, w.list[i].value1, w.valType);
    f.offset16(2, 0);
    WRITEUNIQUECOVERAGE(f, w, a, b);
  });
}

TSUBTABLES WRITEPAIRPOS(const t3lookup& lookup) {
  TCOVWORK w;
  for (const TENTRY& e : lookup.entries) {
    if (e.kind == KIND_PLAIN) {
      const uint16_t a = GETVALUE(e.linked, 1), b = GETVALUE(e.linked, 2);
      if (a != 0 && b != 0)
        w.ADDCOVERAGE(a, b, GETVALUERECORD(e.linked, 3), GETVALUERECORD(e.linked, 7), 0, 0);
    } else if (e.kind == KIND_KERNPAIRS) {
      for (uint32_t j = 1; j <= KERNST::NUMKERNS; ++j) {
        // Kerning pairs with a glyph of 0, a glyph at or above KERNLIMIT or a set class flag are
        // passed over.
        const KERNST::TKERN k = KERNST::KERNDATA[j].get();
        if (k.left == 0 || k.right == 0 || k.left >= KERNST::KERNLIMIT || k.right >= KERNST::KERNLIMIT ||
            KERNST::KERNCLASSFLAG[j] != 0)
          continue;
        TVALREC v;
        v.XAdvance = k.value;
        // The second glyph is the sort key after the first, which gives the ascending order a
        // PairSet needs for lookup.
        w.ADDCOVERAGE(k.left, k.right, v, 0, 0);
      }
    }
  }
  // Compares both glyphs, so for a repeated pair the earliest added wins, whether it came from a
  // plain rule or from the kerning data.
  const size_t dups = w.UNIQUE(true);
  // One subtable (or more, when split) per pair of value formats: a second value format that is
  // not 0 makes a shaper step over the second glyph, so pairs without a second value record
  // must not share a subtable with pairs that have one.
  std::map<std::pair<uint16_t, uint16_t>, TCOVWORK> byFormat;
  for (const TCOVENTRY& e : w.list) {
    TCOVWORK& part = byFormat[{VALUEFORMAT(e.value1), VALUEFORMAT(e.value2)}];
    // The entries come in sorted order, so appending keeps each part sorted without going through
    // ADDCOVERAGE.
    part.list.push_back(e);
    part.valType = VALUEFORMAT(e.value1);
    part.valType2 = VALUEFORMAT(e.value2);
  }
  TSUBTABLES all;
  all.duplicates = uint32_t(dups);
  for (const auto& byKey : byFormat) {
    const TCOVWORK& part = byKey.second;
    // Passes 0 duplicates, since they were counted once for the whole lookup above.
    TSUBTABLES r = finish(part, 0, [&part](TBLOB& f, size_t a, size_t b) {
      const std::vector<size_t> r = runs(part, a, b);
      const size_t sets = r.size() - 1;
      f.u16be(1);
      f.u16be(0);
      f.u16be(part.valType);
      f.u16be(part.valType2);
      f.count16(sets);
      f.zeros(2 * sets);
      f.offset16(2, 0);
      WRITEUNIQUECOVERAGE(f, part, a, b);
      for (size_t j = 0; j < sets; ++j) {
        // Five 16-bit fields precede the set offsets, hence 10. With formats 4 and 0 a pair takes
        // 4 bytes: the second glyph and its XAdvance.
        f.offset16(10 + 2 * j, 0);
        f.count16(r[j + 1] - r[j]);
        for (size_t i = r[j]; i < r[j + 1]; ++i) {
          f.u16be(part.list[i].code);
          WRITEVALRECORD(f, part.list[i].value1, part.valType);
          WRITEVALRECORD(f, part.list[i].value2, part.valType2);
        }
      }
    });
    all.entries += r.entries;
    for (auto& t : r.tables) all.tables.push_back(std::move(t));
  }
  return all;
}

TSUBTABLES WRITEPAIRPOSFORMAT2(t3lookup& lookup) {
  TCLASSLIST first, second;
  TGROUPREF firstRefs{}, secondRefs{};
  std::vector<uint16_t> covered;
  // Collects first-side glyphs alone, because the Coverage of a pair subtable lists first glyphs.
  auto addCovered = [&](uint16_t g) { covered.push_back(g); };
  struct TCELL {
    uint16_t c1, c2;
    TVALREC v1, v2;
  };
  std::vector<TCELL> cells;
  uint16_t fmt1 = 0, fmt2 = 0;
  TSUBTABLES r;
  for (TENTRY& e : lookup.entries) {
    if (e.kind == KIND_GROUP) {
      const uint16_t c1 = ADDCLASSDETAILS(first, firstRefs, GETPREFIX(e.linked, 1), GETVALUE(e.linked, 1), addCovered);
      const uint16_t c2 = ADDCLASSDETAILS(second, secondRefs, GETPREFIX(e.linked, 2), GETVALUE(e.linked, 2));
      if (c1 == 0 || c2 == 0) {
        // A side that got no class makes the rule impossible to place in the matrix; the mark in
        // the lookup is why it is passed as non-const.
        e.kind = KIND_DROPPED;
        continue;
      }
      cells.push_back({c1, c2, GETVALUERECORD(e.linked, 3), GETVALUERECORD(e.linked, 7)});
    } else if (e.kind == KIND_CLASSKERNING) {
      for (uint32_t j = 1; j <= KERNST::NUMCLASSKERNS; ++j) {
        const KERNST::TKERNCLASS& k = KERNST::KERNCLASSDATA[j];
        if (k.left == 0 || k.right == 0) continue;
        // Flag bit 1 makes the left side a group and bit 2 the right side; 'g' stands for a single
        // glyph, as ADDCLASSDETAILS tests only for '@'.
        const uint16_t c1 = ADDCLASSDETAILS(first, firstRefs, (k.flags & 1) ? '@' : 'g', k.left, addCovered);
        const uint16_t c2 = ADDCLASSDETAILS(second, secondRefs, (k.flags & 2) ? '@' : 'g', k.right);
        if (c1 == 0 || c2 == 0) continue;
        TVALREC v;
        v.XAdvance = k.value;
        cells.push_back({c1, c2, v, TVALREC{}});
      }
    } else {
      continue;
    }
  }
  // The value formats cover every field any class pair uses.
  for (const TCELL& c : cells) {
    fmt1 |= VALUEFORMAT(c.v1);
    fmt2 |= VALUEFORMAT(c.v2);
  }
  r.entries = uint32_t(cells.size());
  if (cells.empty()) return r;
  // One column more than the classes handed out, for class 0, which holds the second glyphs
  // without a class.
  const size_t cols = size_t(second.classCount) + 1;
  std::vector<std::pair<TVALREC, TVALREC>> matrix((size_t(first.classCount) + 1) * cols);
  // Rows are first-side classes: with 3 columns, classes 2 and 1 land at 2 * 3 + 1 = 7. Class
  // pairs without a cell keep zero values.
  for (const TCELL& c : cells) matrix[c.c1 * cols + c.c2] = {c.v1, c.v2};
  // Rows of first-side classes [lo, hi) into one subtable (renumbered from 1); split in two
  // when an offset after the class records would not fit.
  std::function<void(uint16_t, uint16_t)> write = [&](uint16_t lo, uint16_t hi) {
    try {
      TCLASSLIST part;
      std::vector<uint16_t> glyphs;
      for (uint16_t g : covered) {
        const uint16_t c = first.classOf[g];
        if (c < lo || c >= hi) continue;
        glyphs.push_back(g);
        // Row lo becomes class 1 of this part: with lo = 3, classes 3 and 4 turn into 1 and 2.
        ADDTOCLASSLIST(part, g, uint16_t(c - lo + 1));
      }
      part.classCount = uint16_t(hi - lo);
      TBLOB f;
      f.u16be(2);
      f.u16be(0);
      f.u16be(fmt1);
      f.u16be(fmt2);
      // Holds the places of the two ClassDef offsets, at bytes 8 and 10.
      f.zeros(4);
      f.count16(size_t(hi - lo) + 1);
      f.count16(cols);
      // The format requires a row for class 0, though the covered glyphs here have classes from 1
      // up.
      for (size_t k = 0; k < cols; ++k) {  // class 0: zero values
        WRITEVALRECORD(f, TVALREC{}, fmt1);
        WRITEVALRECORD(f, TVALREC{}, fmt2);
      }
      for (size_t row = lo; row < hi; ++row)
        for (size_t k = 0; k < cols; ++k) {
          WRITEVALRECORD(f, matrix[row * cols + k].first, fmt1);
          WRITEVALRECORD(f, matrix[row * cols + k].second, fmt2);
        }
      f.offset16(2, 0);
      WRITEGLYPHCOVERAGE(f, glyphs);
      f.offset16(8, 0);
      WRITEREFCLASS(f, part);
      f.offset16(10, 0);
      // Splitting divides rows only, so each part carries the complete second-side ClassDef and
      // the full number of columns.
      WRITEREFCLASS(f, second);
      r.tables.push_back(std::move(f.buffer()));
    } catch (const TOFFSETOVERFLOW&) {
      // A single row cannot be divided further, so the overflow goes on to the caller.
      if (hi - lo < 2) throw;
      const uint16_t mid = uint16_t(lo + (hi - lo) / 2);
      write(lo, mid);
      write(mid, hi);
    }
  };
  // Must come before the first write, which takes its Coverage glyphs from this list in order and
  // needs them ascending and distinct.
  std::sort(covered.begin(), covered.end());
  covered.erase(std::unique(covered.begin(), covered.end()), covered.end());
  // The upper bound is exclusive, so this covers classes 1 to classCount.
  write(1, uint16_t(first.classCount + 1));
  return r;
}

}  // namespace OTDRES
