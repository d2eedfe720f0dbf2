// The coverage work list, Coverage and ClassDef writers.
#include "layout/otdres_coverage.h"

#include <algorithm>

#include "model/groups.h"

namespace OTDRES {

uint16_t VALUEFORMAT(const TVALREC& v) {
  // The bits follow the OpenType order: a record with XPlacement and XAdvance set gives 1 + 4 = 5.
  return uint16_t((v.XPlacement ? 1 : 0) | (v.YPlacement ? 2 : 0) | (v.XAdvance ? 4 : 0) | (v.YAdvance ? 8 : 0));
}

void TCOVWORK::clear() {
  list.clear();
  valType = 0;
  valType2 = 0;
}

void TCOVWORK::ADDCOVERAGE(uint16_t glyph, uint16_t code, const TVALREC& value1, const TVALREC& value2,
                           uint16_t index, uint16_t len) {
  valType |= VALUEFORMAT(value1);
  valType2 |= VALUEFORMAT(value2);
  // The list size serves as the insertion number, so entries must be added before UNIQUE shrinks
  // the list.
  TCOVENTRY e{glyph, code, value1, value2, index, len, uint32_t(list.size())};
  // After every entry with a smaller or equal key: rule order holds among equal keys.
  auto key = [](const TCOVENTRY& x) { return uint32_t(x.glyph) << 16 | x.code; };
  // Glyph 3 with code 7 gives 0x00030007, so one comparison orders by glyph first and code second.
  const uint32_t k = key(e);
  // Input that arrives in order is appended without a search.
  if (list.empty() || key(list.back()) <= k) {
    list.push_back(e);
    return;
  }
  auto at = std::upper_bound(list.begin(), list.end(), k, [&](uint32_t v, const TCOVENTRY& x) { return v < key(x); });
  list.insert(at, e);
}

size_t TCOVWORK::UNIQUE(bool byCode) {
  const size_t before = list.size();
  std::vector<TCOVENTRY> out;
  out.reserve(list.size());
  size_t i = 0;
  while (i < list.size()) {
    // Equal keys are neighbours in the sorted list. With byCode false a run can hold several codes
    // in code order, so the earliest entry must be found by seq and need not be the first in the
    // run.
    size_t j = i + 1;
    while (j < list.size() && list[j].glyph == list[i].glyph && (!byCode || list[j].code == list[i].code)) ++j;
    // Among equal keys the earliest added wins.
    const auto first = std::min_element(list.begin() + long(i), list.begin() + long(j),
                                        [](const TCOVENTRY& a, const TCOVENTRY& b) { return a.seq < b.seq; });
    out.push_back(*first);
    i = j;
  }
  list.swap(out);
  return before - list.size();
}

uint16_t TCOVWORK::DISTINCT() const {
  uint32_t n = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (i == 0 || list[i].glyph != list[i - 1].glyph) ++n;
  return uint16_t(std::min<uint32_t>(n, 0xFFFF));
}

void WRITEGLYPHCOVERAGE(TBLOB& f, const std::vector<uint16_t>& glyphs) {
  const size_t head = f.size();
  // The range count is unknown until the loop ends, so a zero holds its place and is patched.
  f.u16be(2);
  f.u16be(0);
  size_t ranges = 0;
  size_t i = 0;
  while (i < glyphs.size()) {
    size_t j = i;
    while (j + 1 < glyphs.size() && glyphs[j + 1] == glyphs[j] + 1) ++j;
    f.u16be(glyphs[i]);
    f.u16be(glyphs[j]);
    if (i > 0xFFFF) throw TOFFSETOVERFLOW();
    // The start index is the position in the glyph list. Glyphs 5, 6, 7, 10 give range 5-7 from
    // index 0 and range 10-10 from index 3.
    f.u16be(uint16_t(i));
    ++ranges;
    i = j + 1;
  }
  f.patch16(head + 2, ranges);
}

uint16_t WRITEUNIQUECOVERAGE(TBLOB& f, const TCOVWORK& work, size_t first, size_t last) {
  std::vector<uint16_t> glyphs;
  // Entries of one glyph are adjacent, so comparing with the last glyph taken is enough to drop
  // repeats.
  for (size_t i = first; i < last; ++i)
    if (glyphs.empty() || work.list[i].glyph != glyphs.back()) glyphs.push_back(work.list[i].glyph);
  WRITEGLYPHCOVERAGE(f, glyphs);
  return uint16_t(glyphs.size());
}

void WRITESINGLEGLYPHCOVERAGE(TBLOB& f, uint16_t glyph) { WRITEGLYPHCOVERAGE(f, {glyph}); }

std::vector<uint16_t> GROUPCOVERAGEGLYPHS(int32_t group) {
  std::vector<uint16_t> glyphs;
  // A group number out of range yields an empty list, which is written as a Coverage without
  // ranges.
  if (group < 1 || group > GROUPS::MAXGROUPS) return glyphs;
  const int32_t n = GROUPS::GROUPLIST[size_t(group)].validcount;
  for (int32_t k = 0; k < n; ++k)
    if (const uint16_t g = GROUPS::GROUP_GETVALIDGLYPH(group, k); g != 0) glyphs.push_back(g);
  // The range writer relies on ascending, distinct glyphs, while group order is free.
  std::sort(glyphs.begin(), glyphs.end());
  glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
  return glyphs;
}

void WRITECLASSASCOVERAGE(TBLOB& f, int32_t group) { WRITEGLYPHCOVERAGE(f, GROUPCOVERAGEGLYPHS(group)); }

void WRITEREFCLASS(TBLOB& f, const TCLASSLIST& list, bool always) {
  if (list.lastGlyph == 0 && !always) return;
  const size_t head = f.size();
  f.u16be(2);
  f.u16be(0);
  size_t ranges = 0;
  if (list.lastGlyph != 0) {
    // 32 bits wide, so that stepping past glyph 65535 ends the loop where a 16-bit value would
    // wrap to 0.
    uint32_t g = list.firstGlyph;
    while (g <= list.lastGlyph) {
      const uint16_t c = list.classOf[g];
      if (c == 0) {
        ++g;
        continue;
      }
      // A range ends where the class changes: glyphs 10 and 11 in class 1 and 12 in class 2 make
      // two records. Glyphs of class 0 get none.
      uint32_t e = g;
      while (e + 1 <= list.lastGlyph && list.classOf[e + 1] == c) ++e;
      f.u16be(uint16_t(g));
      f.u16be(uint16_t(e));
      f.u16be(c);
      ++ranges;
      g = e + 1;
    }
  }
  f.patch16(head + 2, ranges);
}

}  // namespace OTDRES
