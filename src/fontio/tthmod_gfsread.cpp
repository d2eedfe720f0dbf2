// Reading glyph data files: everything is checked into staging records, then applied.
#include "fontio/tthmod_gfsread.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "fontio/colourvar_seams.h"
#include "fontio/groups_files.h"
#include "model/ohint.h"
#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfssums.h"
#include "fontio/tthmod_gfsstage.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_glyfread.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_readtables.h"
#include "fontio/tthmod_tabledir.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/seams.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compcuts.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_progress.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

using ZELK3H::METRICS;

TGFSADDED GFSADDED;
std::string GFSREFUSAL;

namespace {

using namespace GFSREAD;

// ---- the character map ------------------------------------------------------------------------------

// Whether count segments at offset are a character map this program writes: in the file; the
// code-0 segment first; then segments that start no later than they end, in ascending order of
// code, each within the glyphs of the file.
bool segmentsFit(const TStage& s, uint64_t offset, uint64_t count) {
  const std::vector<uint8_t>& b = *s.bytes;
  if (offset > b.size() || 6 * count > b.size() - offset || count > CMAPEX::MAXSEGMENTS) return false;
  const uint8_t* p = b.data() + offset;
  auto start = [&](uint64_t k) { return zelk::getLE16(p + 2 * k); };
  auto end = [&](uint64_t k) { return zelk::getLE16(p + 2 * (count + k)); };
  auto glyph = [&](uint64_t k) { return zelk::getLE16(p + 2 * (2 * count + k)); };
  if (count == 0) return false;  // (every font has its code-0 segment)
  if (start(0) != 0 || end(0) != 0 || glyph(0) >= s.glyphs.size()) return false;
  for (uint64_t k = 1; k < count; ++k) {
    if (start(k) > end(k) || (k > 1 && start(k) <= end(k - 1))) return false;
    if (uint32_t(glyph(k)) + (end(k) - start(k)) >= s.glyphs.size()) return false;
  }
  return true;
}

std::string codeWords(uint32_t c) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  for (int k = c > 0xFFFF ? 5 : 3; k >= 0; --k) s += hex[(c >> (4 * k)) & 15];
  return "U+" + s;
}

// The segments of the character map held one by one: the code-0 segment first, then segments that
// start no later than they end, in ascending order of code, each showing glyphs of the file. A
// segment damaged in one field is put right from the glyph records, which name each glyph's first
// code (where their check values hold): its start, its end or its first glyph, whichever makes it
// agree with them. A segment that cannot be put right is left out; the codes its glyphs' records
// name are kept. Each is named with what it cost.
void checkSegments(TStage& s) {
  const size_t glyphs = s.glyphs.size();
  // the first code each glyph's record names; -1 where it cannot be trusted
  const bool checked = std::any_of(s.glyphs.begin(), s.glyphs.end(), [](const TStagedGlyph& g) { return g.check == 1; });
  std::vector<int64_t> first(glyphs, -1);
  std::vector<int32_t> byCode(0x10000, -1);  // the glyph whose first code a code is
  // (the glyph code 0 shows names code 0, or a code beyond the basic plane, whatever else
  // shows it: nothing is told of it)
  const size_t zeroGlyph = s.cmapStart.empty() || s.cmapStart[0] != 0 || s.cmapEnd[0] != 0 ? 0 : s.cmapGlyph[0];
  for (size_t g = 1; g < glyphs; ++g) {
    const TStagedGlyph& r = s.glyphs[g];
    if (r.check == -1 || (checked && r.check != 1) || g == zeroGlyph) continue;
    first[g] = r.code;
    if (r.code != 0 && r.code <= 0xFFFF) byCode[r.code] = int32_t(g);
  }
  // how many of a segment's glyphs agree with their records; -1 when one disagrees
  auto agreement = [&](uint32_t a, uint32_t e, uint32_t g0) -> int64_t {
    if (a > e || a == 0 || uint64_t(g0) + (e - a) >= glyphs) return -1;
    int64_t n = 0;
    for (uint32_t c = a; c <= e; ++c) {
      const uint32_t g = g0 + (c - a);
      // the glyph whose record names c as its first code is the one c shows
      if (checked && byCode[c] > 0 && uint32_t(byCode[c]) != g) return -1;
      if (g == 0 || first[g] < 0) continue;
      if (first[g] == int64_t(c)) ++n;
      else if (first[g] == 0 || first[g] > int64_t(c)) return -1;  // its record names no code, or a later one
    }
    return n;
  };
  const size_t count = s.cmapStart.size();
  auto sound = [&](size_t k, uint32_t lo) {
    const uint32_t a = s.cmapStart[k], e = s.cmapEnd[k], g = s.cmapGlyph[k];
    return a <= e && a > lo && uint64_t(g) + (e - a) < glyphs;
  };
  std::vector<std::array<uint32_t, 3>> kept;  // start, end, glyph
  std::vector<bool> recovered(0x10000, false);
  if (count > 0) {
    const uint16_t g0 = s.cmapGlyph[0];
    if (s.cmapStart[0] != 0 || s.cmapEnd[0] != 0 || g0 >= glyphs)
      s.damage.push_back("Its character map's first segment is not the one of code 0: it was put right.");
    kept.push_back({0, 0, uint32_t(g0 < glyphs && s.cmapStart[0] == 0 && s.cmapEnd[0] == 0 ? g0 : 0)});
  }
  for (size_t k = 1; k < count; ++k) {
    const uint32_t lo = kept.size() > 1 ? kept.back()[1] : 0;
    // a segment in order that shows other glyphs than the glyph records name for its codes (where
    // those records carry check values that hold) is damaged in its fields as well
    const bool agrees = !checked || agreement(s.cmapStart[k], s.cmapEnd[k], s.cmapGlyph[k]) >= 0;
    if (sound(k, lo) && agrees) {
      kept.push_back({s.cmapStart[k], s.cmapEnd[k], s.cmapGlyph[k]});
      continue;
    }
    const uint32_t a = s.cmapStart[k], e = s.cmapEnd[k], g = s.cmapGlyph[k];
    // the next sound segment bounds this one
    uint32_t hi = 0x10000;
    for (size_t j = k + 1; j < count; ++j)
      if (s.cmapStart[j] <= s.cmapEnd[j] && s.cmapStart[j] > std::max(lo, std::min<uint32_t>(a, e)) &&
          uint64_t(s.cmapGlyph[j]) + (s.cmapEnd[j] - s.cmapStart[j]) < glyphs) {
        hi = s.cmapStart[j];
        break;
      }
    std::string why = a > e                      ? "its start past its end"
                      : a <= lo                  ? "it starts within the segment before it"
                      : sound(k, lo)             ? "the glyph records name other codes for its glyphs"
                                                 : "it shows glyphs past the " + std::to_string(glyphs) + " of the file";
    const std::string seg = "Its character map segment " + std::to_string(k + 1) + " gives " + codeWords(a) + " to " +
                            codeWords(e) + " from glyph " + std::to_string(g) + " (" + why + ")";
    // the field that was damaged: each reading of the segment with one field put right
    std::array<uint32_t, 3> best{};
    int64_t bestScore = 0;
    auto consider = [&](uint32_t na, uint32_t ne, uint32_t ng) {
      if (na <= lo || ne >= hi) return;
      const int64_t n = agreement(na, ne, ng);
      if (n > bestScore) {
        bestScore = n;
        best = {na, ne, ng};
      }
    };
    if (g < glyphs && first[g] > 0 && first[g] <= 0xFFFF) consider(uint32_t(first[g]), e, g);  // its start
    if (a > lo && a < hi && byCode[a] > 0) consider(a, e, uint32_t(byCode[a]));              // its glyph
    if (a > lo && a < hi && g < glyphs) {                                                       // its end
      uint32_t last = 0;
      bool any = false;
      for (uint32_t c = a; c < hi && uint64_t(g) + (c - a) < glyphs; ++c) {
        const int64_t f = first[g + (c - a)];
        if (f == int64_t(c)) {
          last = c;
          any = true;
        } else if (f < 0 || f == 0 || f > int64_t(c)) {
          break;
        }
      }
      if (any) consider(a, last, g);
    }
    if (bestScore > 0) {
      s.damage.push_back(seg + ": read as " + codeWords(best[0]) + " to " + codeWords(best[1]) + " from glyph " +
                         std::to_string(best[2]) + ", as the glyph records give it.");
      kept.push_back(best);
      continue;
    }
    // left out: the codes its glyphs' records name stay
    const uint32_t from = std::min(a, e) > lo ? std::min(a, e) : lo + 1, to = std::min<uint32_t>(std::max(a, e), hi - 1);
    size_t found = 0;
    for (size_t gl = 1; gl < glyphs; ++gl)
      if (first[gl] > int64_t(lo) && first[gl] < int64_t(hi) && first[gl] >= int64_t(from) && first[gl] <= int64_t(to) &&
          !recovered[size_t(first[gl])]) {
        recovered[size_t(first[gl])] = true;
        ++found;
      }
    s.damage.push_back(seg + ": it was left out" +
                       (found ? "; the " + std::to_string(found) + (found == 1 ? " code" : " codes") +
                                    " its glyphs' records name were kept, any other code of it is lost."
                              : ", and its codes are lost."));
  }
  // the codes kept from the records of glyphs of segments left out, where no kept segment maps them
  for (uint32_t c = 1; c < 0x10000; ++c) {
    if (!recovered[c]) continue;
    const bool mapped = std::any_of(kept.begin() + (kept.empty() ? 0 : 1), kept.end(),
                                    [c](const std::array<uint32_t, 3>& k) { return k[0] <= c && c <= k[1]; });
    if (!mapped) kept.push_back({c, c, uint32_t(byCode[c])});
  }
  if (kept.size() > 1) std::sort(kept.begin() + 1, kept.end());
  // (kept segments no longer overlap: each started past the one kept before it)
  s.cmapStart.clear();
  s.cmapEnd.clear();
  s.cmapGlyph.clear();
  for (const auto& k : kept) {
    if (s.cmapStart.size() >= size_t(CMAPEX::MAXSEGMENTS)) break;
    if (s.cmapStart.size() > 1 && k[0] <= s.cmapEnd.back()) continue;
    s.cmapStart.push_back(uint16_t(k[0]));
    s.cmapEnd.push_back(uint16_t(k[1]));
    s.cmapGlyph.push_back(uint16_t(k[2]));
  }
}

// The character map segments: where the header says, unless the header disagrees with the place
// the writer gives them (right behind the metrics record, up to the name records) and they do
// not read there as segments do. What was read around is noted in s.damage.
void readCmap(TStage& s) {
  const TGHEAD& h = s.head;
  const std::vector<uint8_t>& b = *s.bytes;
  const uint64_t atHead = h.CMAPOFFSET, segsHead = h.CMAPSEGMENTS;
  // the place the layout gives, where the file tells it
  std::optional<std::pair<uint64_t, uint64_t>> laid;
  if (h.METRICSOFFSET != 0 && h.METRICSLENGTH == ZELK3H::METRICS_SIZE) {
    const uint64_t at = uint64_t(h.METRICSOFFSET) + ZELK3H::METRICS_SIZE;
    if (const int32_t ni = chunkIndex(h, TAG("name")); ni != 0 && h.DIR[ni].offset() >= at &&
                                                      (h.DIR[ni].offset() - at) % 6 == 0)
      laid = std::make_pair(at, (h.DIR[ni].offset() - at) / 6);
  }
  uint64_t at = atHead, segs = segsHead;
  // (a header whose check value holds places the map as written)
  const bool agrees = s.headChecked || !laid || (laid->first == atHead && laid->second == segsHead);
  if (!agrees && !segmentsFit(s, atHead, segsHead) && segmentsFit(s, laid->first, laid->second)) {
    at = laid->first;
    segs = laid->second;
    std::string what = "Its header gives the character map ";
    if (at != atHead) what += "at offset " + std::to_string(atHead);
    if (segs != segsHead) what += std::string(at != atHead ? " with " : "with ") + std::to_string(segsHead) + " segments";
    s.damage.push_back(what + "; it was found at offset " + std::to_string(at) + " with " + std::to_string(segs) +
                       " segments, behind the metrics record.");
  } else if (!agrees && !segmentsFit(s, atHead, segsHead)) {
    // neither place reads as a character map: the header's, as far as it lies in the file, or
    // else the layout's, each segment that fits kept
    if (!(atHead <= b.size() && 6 * segsHead <= b.size() - atHead) && laid &&
        6 * laid->second <= b.size() - std::min<uint64_t>(b.size(), laid->first)) {
      at = laid->first;
      segs = laid->second;
    }
    s.damage.push_back("Its character map is damaged: its header gives it at offset " + std::to_string(atHead) + " with " +
                       std::to_string(segsHead) + " segments, where it does not read as one.");
    s.cmapDamaged = true;
  }
  refuseUnless(at <= b.size() && 6 * segs <= b.size() - at && segs <= CMAPEX::MAXSEGMENTS, GSTAGE_CMAP, [&] {
    return "Its character map is damaged: its header gives " + std::to_string(segsHead) + " segments at offset " +
           std::to_string(atHead) + ", past the end of the file.";
  });
  // the segments against their check value, where the map lies as the header gives it
  if (s.sums && s.sums->cmap != 0 && at == atHead && segs == segsHead) {
    auto fieldWords = [segs](const uint8_t* was, const uint8_t* now, size_t byte) {
      const size_t array = byte / (2 * segs), k = byte % (2 * segs) / 2, w = array * 2 * segs + 2 * k;
      static const char* what[] = {"the first code", "the last code", "the first glyph"};
      return std::string(what[array]) + " of its segment " + std::to_string(k + 1) + " read " +
             std::to_string(zelk::getLE16(was + w)) + " where " + std::to_string(zelk::getLE16(now + w)) + " was written";
    };
    if (!judgePart(s, at, 6 * segs, s.sums->cmap, "character map", fieldWords))
      s.damage.push_back("Its character map is damaged in more than one bit (its check value does not hold): each "
                         "segment was held to the codes the glyph records name.");
  }
  zelk::ByteReader f(*s.bytes);
  f.seek(size_t(at));
  for (auto* v : {&s.cmapStart, &s.cmapEnd, &s.cmapGlyph}) {
    v->resize(size_t(segs));
    for (auto& x : *v) x = f.u16le();
  }
  checkSegments(s);
}

// ---- glyph entries --------------------------------------------------------------------------------

// The entry must hold what its record and its own counts say.
bool entryFits(const TGLYPHDATA& rec, const uint8_t* e, uint32_t len) {
  if (len == 0) return true;  // a glyph without stored data
  const uint8_t type = e[0];
  if (type != ENTRY_TRUETYPE && type != ENTRY_CUBIC && type != ENTRY_RAW) return false;
  const uint32_t L = rec.instructionLength();
  if (1u + L > len) return false;
  const uint16_t comps = rec.components();
  const int16_t n = rec.numberOfContours();
  if (comps > 0) return 1u + L + 18u * comps <= len;
  if (n < 0 || n > NODESUNIT::MAXCONTOURS) return false;
  if (rec.points() > NODESUNIT::MAXPOINTS) return false;
  zelk::ByteReader r(e + 1 + L, len - 1 - L);
  if (type == ENTRY_TRUETYPE) {
    uint32_t points = 0;
    for (int k = 0; k < n; ++k) {
      const uint16_t cnt = r.u16le();
      points += cnt;
      if (!r.ok() || points > uint32_t(NODESUNIT::MAXPOINTS) || !r.skip(cnt)) return false;
    }
    return r.has(8u * points);
  }
  if (type == ENTRY_CUBIC) {
    std::vector<uint16_t> starts(n), counts(n);
    for (auto& v : starts) v = r.u16le();
    for (auto& v : counts) v = r.u16le();
    if (!r.ok()) return false;
    const uint32_t slots = n == 0 ? 1u : uint32_t(starts[n - 1]) + counts[n - 1] + 1;
    if (slots > uint32_t(NODESUNIT::MAXPOINTS) + 1) return false;
    for (int k = 0; k < n; ++k)
      if (uint32_t(starts[k]) + counts[k] > slots) return false;
    return r.has(24u * slots);
  }
  return r.has(2u * uint32_t(n));  // raw: the end points at least
}

// A decoded TrueType outline whose contour counts hold a contour without points (a damaged
// count): the entry without those contours, and rec's contour count and entry length to match;
// none when every contour has points. The entry was checked with entryFits.
std::optional<std::vector<uint8_t>> withoutEmptyContours(TGLYPHDATA& rec, const uint8_t* e, uint32_t len) {
  const int n = rec.numberOfContours();
  if (len == 0 || e[0] != ENTRY_TRUETYPE || rec.components() != 0 || n <= 0) return std::nullopt;
  const size_t head = 1 + size_t(rec.instructionLength());
  zelk::ByteReader r(e + head, len - head);
  std::vector<uint8_t> kept(e, e + head);
  int contours = 0;
  for (int k = 0; k < n; ++k) {
    const size_t at = r.pos();
    const uint16_t cnt = r.u16le();
    if (!r.skip(cnt)) return std::nullopt;
    if (cnt == 0) continue;
    kept.insert(kept.end(), e + head + at, e + head + r.pos());
    ++contours;
  }
  if (contours == n) return std::nullopt;
  kept.insert(kept.end(), e + head + r.pos(), e + len);  // the points
  rec.setNumberOfContours(int16_t(contours));
  rec.setStoreLength(uint32_t(kept.size()));
  return kept;
}

// ---- the check values of the glyph records ---------------------------------------------------------
//
// Each record's check value covers the record (its check word 0), its entry and the side bearing
// and advance behind it (GLYPHRECORDRUN). In a file that carries them the records are found by
// them: a record whose check value does not hold ends where the records behind it say.

// The CRC-32 of bytes [from, to) of the file: directly for a short run, else from the sums of the
// file's beginnings (taken once, on first use), so that trying check values at every place of a
// damaged stretch, or every length a damaged one may have had, costs the file once.
uint32_t runSum(const TStage& s, uint64_t from, uint64_t to) {
  constexpr uint64_t SHORT = 128;
  if (to - from <= SHORT) return GSUMOF(s.bytes->data() + from, size_t(to - from));
  if (!s.runSums) s.runSums.emplace(s.bytes->data(), s.bytes->size());
  return s.runSums->of(s.bytes->data(), size_t(from), size_t(to));
}

// Byte k of the file := v (damage undone), noted in the sums of its runs.
void putByte(TStage& s, uint64_t k, uint8_t v) {
  if (s.runSums) s.runSums->changing(s.bytes->data(), size_t(k));
  writable(s)[k] = v;
}

// The CRC-32 of the run a check value covers (GLYPHRECORDRUN) for the record rec (32 bytes, its
// check word taken as 0) at `at`, with an entry of n bytes and, with metrics, the four bytes behind
// it, as they lie in the file behind the record; the run lies in the file.
uint32_t recordRunSum(const TStage& s, const uint8_t* rec, uint64_t at, uint32_t n, bool metrics) {
  std::array<uint8_t, GRECORDSIZE> head;
  std::memcpy(head.data(), rec, GRECORDSIZE);
  std::fill(head.begin() + 28, head.end(), uint8_t(0));
  const uint64_t from = at + GRECORDSIZE, to = from + n + (metrics ? 4 : 0);
  return GSUMJOIN(GSUMOF(head.data(), head.size()), runSum(s, from, to), to - from);
}
uint32_t nonZeroSum(uint32_t sum) { return sum == 0 ? 1u : sum; }

// Whether the record at `at` carries a check value that holds (the current writer's, or an earlier
// version's without the metrics), the record, its entry and its metrics lying before `limit`.
// Searched for (away from where the records chain), a record proves nothing whose check value
// holds for any number of zero bytes more: the CRC-32 of a run that brings the register to 0
// (FF FF FF FF at its start does) stays FFFFFFFF over the zeros behind it, so that such bytes in a
// glyph's outline data (FF FF FF FF, zeros, FF FF FF FF) pass for a record of any length.
bool recordHoldsAt(const TStage& s, uint64_t at, uint64_t limit, bool searched = false) {
  const std::vector<uint8_t>& b = *s.bytes;
  limit = std::min<uint64_t>(limit, b.size());
  if (at > limit || limit - at < GRECORDSIZE + 4) return false;
  const uint8_t* r = b.data() + at;
  const uint32_t check = zelk::getLE32(r + 28), len = zelk::getLE32(r + 18);
  if (check == 0 || len > limit - at - GRECORDSIZE - 4) return false;
  if (len > 0 && r[GRECORDSIZE] != ENTRY_TRUETYPE && r[GRECORDSIZE] != ENTRY_CUBIC && r[GRECORDSIZE] != ENTRY_RAW)
    return false;
  const uint8_t* m = r + GRECORDSIZE + len;
  constexpr uint32_t REGISTERZERO = 0xFFFFFFFF;
  if (nonZeroSum(recordRunSum(s, r, at, len, true)) == check) return !searched || check != REGISTERZERO || m[3] != 0;
  if (nonZeroSum(recordRunSum(s, r, at, len, false)) == check)
    return !searched || check != REGISTERZERO || (len > 0 && m[-1] != 0);
  return false;
}

// The first place at or after q, before limit, where a record whose check value holds starts;
// limit when none does. The span found is remembered: records damaged one after the other are not
// searched past again and again.
struct TNextHolding {
  uint64_t from = 1, to = 0;  // no record holds in [from, to); one does at to, or to is the limit
};

uint64_t nextHolding(const TStage& s, uint64_t q, uint64_t limit, TNextHolding& known) {
  if (q >= known.from && q <= known.to) return known.to;
  uint64_t p = q;
  while (p < limit && !recordHoldsAt(s, p, limit, true)) p = limit - p < GRECORDSIZE + 4 ? limit : p + 1;
  known = {q, p};
  return p;
}

// Where the record at `at`, whose check value does not hold, ends as the records behind it tell:
// where its length says, when they chain from there (each as long as it says, damaged ones too, up
// to 64 of them) to the next record whose check value holds before limit; else where that record
// begins. None when no record behind it holds before limit (its length is all there is to go by).
// A length the records behind it do not confirm is not followed: a record whose fields were wiped
// (all zeros, all ones) would have the records behind it read from the middle of its outline data,
// and one given the length of two records would take the next glyph with it.
std::optional<uint64_t> resyncedEnd(const TStage& s, uint64_t at, uint32_t len, uint64_t limit, TNextHolding& known) {
  const uint64_t first = at + GRECORDSIZE + 4;  // the end of an empty entry's record
  if (limit < first) return std::nullopt;
  const uint64_t next = nextHolding(s, first, limit, known);
  if (next >= limit) return std::nullopt;
  const uint64_t own = len <= limit - first ? first + len : limit + 1;
  // where the records from p chain, each as long as it says, up to `to` at most
  auto chained = [&](uint64_t p, uint64_t to) {
    for (int hops = 0; p < to && to - p >= GRECORDSIZE + 4 && hops < 64; ++hops)
      p += GRECORDSIZE + uint64_t(zelk::getLE32(s.bytes->data() + p + 18)) + 4;
    return p;
  };
  if (chained(own, next) == next) return own;
  // Its length lands past the record found on a record that holds, and the records from the one
  // found do not chain there: the one found lies inside its outline data (where a record's bytes
  // were copied, or a run passes for one by chance), and the length is as written.
  if (own < limit && own > next && recordHoldsAt(s, own, limit) && chained(next, own) != own) return own;
  return next;
}

// Whether the glyph records of the file carry check values, decided once for the whole file: a
// file with check values behind its header was written with one in every record (never 0); in one
// without them (an earlier version's, or one whose mark is wiped) a record whose check value holds
// tells it, found as the records' lengths chain them from the first, or, where that chain does not
// run whole to the end of the records, at any place in the first 256 KB of them (the first records
// lie there, whatever the first one's length says). Files written before check values hold 0 in
// every record's word and chain whole: they are read as ever.
bool recordsCarryChecks(const TStage& s) {
  if (s.sums) return true;
  const uint64_t size = s.bytes->size(), m = s.head.METRICSOFFSET;
  const uint64_t limit = m != 0 && m <= size && m >= s.head.FIRSTRECORD ? m : size;
  uint64_t q = s.head.FIRSTRECORD;
  uint32_t k = 0;
  for (; k < s.head.NUMRECORDS && q <= limit && limit - q >= GRECORDSIZE + 4; ++k) {
    if (recordHoldsAt(s, q, limit, true)) return true;
    q += GRECORDSIZE + uint64_t(zelk::getLE32(s.bytes->data() + q + 18)) + 4;
  }
  if (k == s.head.NUMRECORDS && q == limit) return false;
  constexpr uint64_t SEARCHED = 256 * 1024;
  for (uint64_t p = s.head.FIRSTRECORD; p < limit && p - s.head.FIRSTRECORD < SEARCHED; ++p)
    if (recordHoldsAt(s, p, limit, true)) return true;
  return false;
}

// ---- the header's glyph record count and metrics offset --------------------------------------------
//
// The glyph records follow each other, each as long as its store length says, and the metrics
// record follows the last one (in a whole-font file the character map follows the metrics
// record; a partial file of an earlier version ends with its records). The header's record count
// and metrics offset are held to that chain: one of them damaged is put right from the other.

// Where the records end after 0, 1, 2... records, as the records' own store lengths chain them
// (in a file that carries check values, a record whose check value does not hold ending where the
// records behind it say); up to `most` records, as far as the file holds them.
std::vector<uint64_t> recordEnds(const TStage& s, uint32_t most) {
  const std::vector<uint8_t>& b = *s.bytes;
  std::vector<uint64_t> at{s.head.FIRSTRECORD};
  TNextHolding known;
  while (at.size() <= most) {
    const uint64_t p = at.back();
    if (p + GRECORDSIZE > b.size()) break;
    const uint32_t len = zelk::getLE32(b.data() + p + 18);
    uint64_t next = p + GRECORDSIZE + len + 4;
    if (s.recordChecks && !recordHoldsAt(s, p, b.size()))
      if (const auto end = resyncedEnd(s, p, len, b.size(), known)) next = *end;
    if (next > b.size()) break;
    at.push_back(next);
  }
  return at;
}

void checkRecordCount(TStage& s, uint32_t firstGlyph) {
  if (s.headChecked) return;  // (the count and the offset are as written)
  TGHEAD& h = s.head;
  const std::vector<uint8_t>& b = *s.bytes;
  // (a whole-font file has its metrics record: an offset of 0 is damaged as any other)
  const bool placed = h.METRICSOFFSET != 0 || !s.partial;
  const uint64_t anchor = placed ? h.METRICSOFFSET : b.size();
  // the font stays at 65,533 glyphs or fewer: records past that are not read
  const uint32_t room = firstGlyph + 1 < uint32_t(MAXGLYPHS) ? uint32_t(MAXGLYPHS) - 1 - firstGlyph : 0;
  const std::vector<uint64_t> ends = recordEnds(s, std::max<uint32_t>(h.NUMRECORDS, room) + 1);
  const uint32_t listed = h.NUMRECORDS;
  if (listed < ends.size() && ends[listed] == anchor) return;
  // what lies behind the metrics record where it starts at p: the character map of a whole-font
  // file, the end of a partial one
  auto laidAt = [&](uint64_t p) {
    return s.partial ? p + ZELK3H::METRICS_SIZE == b.size() : uint64_t(h.CMAPOFFSET) == p + ZELK3H::METRICS_SIZE;
  };
  // the count agrees with the layout behind the records where the metrics offset does not
  if (placed && listed < ends.size() && laidAt(ends[listed])) {
    s.damage.push_back("Its header gives the metrics record at offset " + std::to_string(h.METRICSOFFSET) +
                       "; it was found at offset " + std::to_string(ends[listed]) + ", behind the glyph records.");
    h.METRICSOFFSET = uint32_t(ends[listed]);
    return;
  }
  // the number of records whose chain ends where the metrics record starts
  if (placed && !laidAt(anchor)) return;
  for (uint32_t k = 0; k < ends.size(); ++k) {
    if (ends[k] != anchor || k == listed) continue;
    s.damage.push_back("Its header lists " + std::to_string(listed) + " glyph records where the file holds " +
                       std::to_string(k) + (k > listed ? " (all were read)." : " (those were read)."));
    h.NUMRECORDS = uint16_t(std::min<uint32_t>(k, 0xFFFF));
    return;
  }
}

// The components of the staged glyphs, numbered within the file (components naming glyphs of the
// open font before it are left out: those glyphs are not changed by reading it).
TCOMPONENTTABLE stagedComponents(const TStage& s, uint32_t firstGlyph) {
  TCOMPONENTTABLE t;
  t.first.assign(s.glyphs.size() + 1, 0);
  for (size_t k = 0; k < s.glyphs.size(); ++k) {
    t.first[k] = uint32_t(t.parts.size());
    const TStagedGlyph& g = s.glyphs[k];
    const uint16_t comps = g.rec.components();
    if (comps == 0 || g.entryLen == 0) continue;  // (entryFits checked that the entry holds them)
    const uint8_t* at = s.bytes->data() + g.entryAt + 1 + g.rec.instructionLength();
    for (uint32_t c = 0; c < comps; ++c) {
      const uint16_t used = zelk::getBE16(at + 18 * c + 2);
      if (used >= firstGlyph) t.parts.push_back(uint16_t(used - firstGlyph));
    }
  }
  t.first[s.glyphs.size()] = uint32_t(t.parts.size());
  return t;
}

// The glyph records whose check values did not hold as they came, and those that hold what no
// glyph can, in glyph order, each named with what became of it: one bit undone (the field and what
// it read), a check value damaged in one bit, a record damaged in more read as it stands, or kept
// empty with its outline lost; a glyph kept empty names the composites that use it, which are
// drawn without it. Names come from the glyph names read (whole-font files).
void reportRecordNotes(TStage& s, uint32_t firstGlyph) {
  auto numbered = [&](uint32_t g) {
    const size_t k = g - firstGlyph;
    const std::string name = s.post && k < s.post->names.size() ? s.post->names[k] : std::string();
    return std::to_string(g) + (name.empty() ? "" : " (" + name + ")");
  };
  auto glyph = [&](uint32_t g) { return "glyph " + numbered(g); };
  std::stable_sort(s.recordNotes.begin(), s.recordNotes.end(),
                   [](const TRecordNote& a, const TRecordNote& b) { return a.glyph < b.glyph; });
  const bool lostAny = std::any_of(s.recordNotes.begin(), s.recordNotes.end(), [](const TRecordNote& n) {
    return n.kind == TRecordNote::EMPTY || n.kind == TRecordNote::IMPOSSIBLE;
  });
  const TCOMPONENTTABLE table = lostAny ? stagedComponents(s, firstGlyph) : TCOMPONENTTABLE{};
  // the composites drawn without the glyphs kept empty, as words to follow what became of them
  auto users = [&](const std::vector<uint32_t>& lost) -> std::string {
    std::vector<uint16_t> used;
    for (const uint32_t g : lost) used.push_back(uint16_t(g - firstGlyph));
    const std::vector<uint16_t> list = COMPOSITESUSING(table, used);
    if (list.empty()) return {};
    constexpr size_t NAMED = 20;
    std::string named;
    for (size_t k = 0; k < list.size() && k < NAMED; ++k) named += (k ? ", " : "") + numbered(firstGlyph + list[k]);
    if (list.size() > NAMED) named += " and " + std::to_string(list.size() - NAMED) + " more";
    const bool one = lost.size() == 1, oneUser = list.size() == 1;
    const std::string it = one ? "it" : "them";
    return (oneUser ? " The composite glyph that uses " + it + " is drawn without " + it + ": glyph "
                    : " The composite glyphs that use " + it + " are drawn without " + it + ": glyphs ") +
           named + ".";
  };
  constexpr size_t SHOWN = 10;
  for (size_t k = 0; k < s.recordNotes.size() && k < SHOWN; ++k) {
    const TRecordNote& n = s.recordNotes[k];
    switch (n.kind) {
      case TRecordNote::MENDED:
        s.damage.push_back((n.bits ? "One bit of the glyph record of " : "The glyph record of ") + glyph(n.glyph) +
                           " was damaged: " + n.words + ". It was read as written, as the record's check value gives it.");
        break;
      case TRecordNote::SUMDAMAGED:
        s.damage.push_back("The check value of the glyph record of glyph " + std::to_string(n.glyph) +
                           " is damaged in one bit; the record itself holds, and was read as it stands.");
        break;
      case TRecordNote::READ:
        s.damage.push_back("The check value of the glyph record of glyph " + std::to_string(n.glyph) +
                           " does not hold: it is damaged in more than one bit" + n.words +
                           ". Its outline was read as it stands, its box and counts held to the outline: check it "
                           "before saving.");
        break;
      case TRecordNote::EMPTY:
        s.damage.push_back("The check value of the glyph record of glyph " + std::to_string(n.glyph) +
                           " does not hold: it is damaged in more than one bit" + n.words +
                           ". The glyph was kept empty: its outline is lost." + users({n.glyph}));
        break;
      case TRecordNote::IMPOSSIBLE:
        s.damage.push_back("The glyph record of " + glyph(n.glyph) + " holds what no glyph can: " + n.words +
                           ". The glyph was kept empty: its outline is lost." + users({n.glyph}));
        break;
    }
  }
  if (s.recordNotes.size() <= SHOWN) return;
  std::string list, empty;
  std::vector<uint32_t> lost;
  for (size_t k = SHOWN; k < s.recordNotes.size(); ++k) {
    const TRecordNote& n = s.recordNotes[k];
    if (k < SHOWN + 20) list += (k > SHOWN ? ", " : "") + std::to_string(n.glyph);
    if (n.kind != TRecordNote::EMPTY && n.kind != TRecordNote::IMPOSSIBLE) continue;
    lost.push_back(n.glyph);
    if (lost.size() <= 20) empty += (lost.size() > 1 ? ", " : "") + std::to_string(n.glyph);
  }
  const size_t more = s.recordNotes.size() - SHOWN;
  if (more > 20) list += " and " + std::to_string(more - 20) + " more";
  if (lost.size() > 20) empty += " and " + std::to_string(lost.size() - 20) + " more";
  s.damage.push_back("The glyph records of " + std::to_string(more) + " more glyphs are damaged (glyphs " + list +
                     "): each was read as its check value gives it where one bit was damaged, else as it stands" +
                     (lost.empty() ? "." : "; glyphs " + empty + " were kept empty, their outlines lost." + users(lost)));
}

// ---- the side bearing and advance behind each glyph record -----------------------------------------
//
// A left side bearing that puts the glyph's origin far from its outline, or an advance that
// reaches far past it, cannot be the glyph's: "far" is four times the font's reach (its em, its
// box as the metrics record gives it, its widest glyph).

bool hasOutline(const TGLYPHDATA& r) { return (r.components() > 0 || r.numberOfContours() > 0) && r.xMin() <= r.xMax(); }
int64_t boxWidth(const TGLYPHDATA& r) { return hasOutline(r) ? int64_t(r.xMax()) - r.xMin() : 0; }
bool lsbFar(int64_t reach, const TGLYPHDATA& r, int64_t lsb) { return lsb < -(boxWidth(r) + 4 * reach) || lsb > 4 * reach; }
bool advanceFar(int64_t reach, const TGLYPHDATA& r, int64_t lsb, int64_t advance) {
  return advance > std::max<int64_t>(lsb + boxWidth(r), 0) + 4 * reach;
}
bool metricsFar(int64_t reach, const TGLYPHDATA& r, int64_t lsb, int64_t advance) {
  return lsbFar(reach, r, lsb) || advanceFar(reach, r, lsb, advance);
}
int64_t emAndBoxReach(uint16_t em, int16_t xMin, int16_t xMax) {
  return std::max<int64_t>({em, std::abs(int32_t(xMin)), std::abs(int32_t(xMax))});
}
// The reach the metrics record gives, before it is read in full (a font of 1000 units per em
// where it gives none).
int64_t recordReach(const TStage& s) {
  const uint64_t at = s.head.METRICSOFFSET;
  if (at != 0 && at + ZELK3H::METRICS_SIZE <= s.bytes->size()) {
    ZELK3H::TMETRICS m;
    ZELK3H::deserialiseMetrics(m, s.bytes->data() + at, ZELK3H::METRICS_SIZE);
    if (validEm(m.unitsPerEm)) return emAndBoxReach(m.unitsPerEm, m.xMin, m.xMax);
  }
  return validEm(METRICS.unitsPerEm) ? METRICS.unitsPerEm : 1000;
}

// The check value of a record holds what was written: the record, its entry and the metrics behind
// it (asWritten and metricsChecked), or, from an earlier version, the record and entry alone
// (asWritten). One that holds neither way names the one side bearing and advance that would make
// it hold: where those are the glyph's and the stored ones are not (they lie far outside the font,
// or one of the two is as stored), only the metrics were damaged, and they are read as written.
void checkRecord(const TStage& s, TStagedGlyph& g, const uint8_t* entry, int64_t reach, bool& asWritten) {
  const uint32_t check = g.rec.reserved();
  asWritten = false;
  if (check == 0) return;
  const size_t at = g.entryAt + g.entryLen;
  const bool behind = at + 4 <= s.bytes->size();
  const int16_t lsb = behind ? int16_t(zelk::getBE16(s.bytes->data() + at)) : 0;
  const uint16_t advance = behind ? zelk::getBE16(s.bytes->data() + at + 2) : 0;
  if (behind && check == GLYPHRECORDCHECK(g.rec, entry, g.entryLen, lsb, advance)) {
    asWritten = g.metricsChecked = true;
    return;
  }
  if (check == GLYPHRECORDCHECK(g.rec, entry, g.entryLen)) {
    asWritten = true;
    return;
  }
  if (!behind) return;
  int16_t wLsb = 0;
  uint16_t wAdvance = 0;
  METRICSOFCHECK(g.rec, entry, g.entryLen, check, wLsb, wAdvance);
  if (metricsFar(reach, g.rec, wLsb, wAdvance)) return;
  if (metricsFar(reach, g.rec, lsb, advance) || wLsb == lsb || wAdvance == advance) {
    asWritten = g.metricsChecked = true;
    g.metricsDamaged = std::make_pair(lsb, advance);
    g.metric.setLsb(wLsb);
    g.metric.setAdvance(wAdvance);
  }
}

// ---- one bit of a glyph record ----------------------------------------------------------------------
//
// A record's check value covers the record (its check word 0), its entry and the side bearing and
// advance behind it (GLYPHRECORDRUN): one bit changed anywhere in them is found and undone,
// whichever field it hit, the length of the entry among them (the record then ends where it was
// written, and the records behind it are read as written). A record damaged in more bits is read
// as it stands where its entry holds exactly what it says, else kept empty, and the record behind
// it is found where its own check value holds.

// The record at `at`, whose check value does not hold as it came: where one bit changed explains
// it, that bit is undone in the file's bytes and the record noted; true then.
bool mendOneBit(TStage& s, uint64_t at, uint32_t glyph) {
  const std::vector<uint8_t>& b = *s.bytes;
  const uint8_t* r = b.data() + at;
  const uint32_t check = zelk::getLE32(r + 28), len = zelk::getLE32(r + 18);
  const uint64_t room = b.size() - at - GRECORDSIZE;  // (the record lies in the file)
  // whether the run the check value covers with an entry of n bytes lies in the file
  auto lies = [&](uint32_t n, bool metrics) { return n <= room && !(metrics && room - n < 4); };
  // the run itself, the record as rec gives it (made only for the words that name the damage)
  auto run = [&](const uint8_t* rec, uint32_t n, bool metrics) {
    return GLYPHRECORDRUN(rec, r + GRECORDSIZE, n, metrics ? r + GRECORDSIZE + n : nullptr);
  };
  auto undo = [&](const std::vector<uint8_t>& was, size_t byte, uint8_t bit, uint32_t n) {
    std::vector<uint8_t> now = was;
    now[byte] ^= uint8_t(1u << bit);
    putByte(s, at + byte, uint8_t(b[at + byte] ^ (1u << bit)));
    s.recordNotes.push_back({TRecordNote::MENDED, glyph, true, GLYPHRECORDDAMAGEWORDS(was.data(), now.data(), byte, n)});
  };
  // (an entry longer than any the program writes has a damaged length, mended below: the bit
  // that explains a check value is sought only over a run a record can have)
  constexpr uint64_t LONGESTENTRY =
      1 + 0xFFFF + 4 * uint64_t(NODESUNIT::MAXCONTOURS) + 24 * (uint64_t(NODESUNIT::MAXPOINTS) + 1);
  for (const bool metrics : {true, false}) {
    if (!lies(len, metrics) || len > LONGESTENTRY) continue;
    const uint32_t sum = recordRunSum(s, r, at, len, metrics);
    const TSUMVERDICT verdict = JUDGESYNDROME(sum ^ check, GRECORDSIZE + size_t(len) + (metrics ? 4 : 0));
    if (verdict.state == TSUMVERDICT::SUMDAMAGED) {
      uint8_t word[4];
      zelk::putLE32(word, nonZeroSum(sum));
      for (int k = 0; k < 4; ++k) putByte(s, at + 28 + k, word[k]);
      s.recordNotes.push_back({TRecordNote::SUMDAMAGED, glyph, true, {}});
      return true;
    }
    // (a bit of the length would have moved the run the verdict was found on: see below)
    const bool inLength = verdict.byte >= 18 && verdict.byte < 22, inCheck = verdict.byte >= 28 && verdict.byte < 32;
    if (verdict.state == TSUMVERDICT::ONEBIT && !inLength && !inCheck) {
      undo(run(r, len, metrics), verdict.byte, verdict.bit, len);
      return true;
    }
  }
  // one bit of the entry's length: the run it gives holds (each length tried costs the same,
  // however long: a length of 0 damaged tries lengths up to the end of the file)
  for (uint8_t bit = 0; bit < 32; ++bit) {
    const uint32_t n = len ^ (1u << bit);
    std::array<uint8_t, GRECORDSIZE> rec;
    std::memcpy(rec.data(), r, GRECORDSIZE);
    zelk::putLE32(rec.data() + 18, n);
    for (const bool metrics : {true, false}) {
      if (!lies(n, metrics) || nonZeroSum(recordRunSum(s, rec.data(), at, n, metrics)) != check) continue;
      std::vector<uint8_t> was = run(rec.data(), n, metrics);
      was[18 + bit / 8] ^= uint8_t(1u << (bit % 8));
      undo(was, 18 + bit / 8, bit % 8, n);
      return true;
    }
  }
  return false;
}

// Where the entry of a record damaged in more than one bit ends: as resyncedEnd finds it, or, for
// the last record, where the records end. The length found, with words for the notice when it is
// not the one the record gives.
uint32_t damagedRecordLength(const TStage& s, uint64_t at, uint32_t len, bool last, TNextHolding& known,
                             std::string& words) {
  const uint64_t size = s.bytes->size();
  const uint64_t m = s.head.METRICSOFFSET;
  const uint64_t limit = m != 0 && m <= size && m >= at + GRECORDSIZE + 4 ? m : size;
  const uint64_t first = at + GRECORDSIZE + 4;  // the end of an empty entry's record
  std::optional<uint64_t> end;
  if (last) {
    if (limit >= first) end = limit;
  } else {
    end = resyncedEnd(s, at, len, limit, known);
  }
  if (!end || *end - first == len) return len;
  const uint32_t found = uint32_t(std::min<uint64_t>(*end - first, 0xFFFFFFFFu));
  words = " (it gives " + std::to_string(len) + " bytes of outline data where " + std::to_string(found) +
          (found == 1 ? " lies before " : " lie before ") +
          (last ? "the data behind the records" : "the next record") + ")";
  return found;
}

// ---- damaged records side by side --------------------------------------------------------------------
//
// A damaged record ends where the next record whose check value holds begins; where two or more
// damaged records lie side by side, that stretch holds all of them, and reading it as one record
// would number every glyph behind it one off (each carrying the outline, metrics and name of the
// one before it). In a file whose header count holds (its check value gives it), the records the
// chain finds are held to that count, and a stretch that must hold more than one record is cut
// where the records in it tell: a record whose outline data hold exactly what it says, at the
// stretch's start and after each such, or ending where the stretch ends. Records whose place
// cannot be told are kept empty (no outline, no metrics), so that every glyph behind them keeps its
// number.

struct TPlace {
  uint64_t at = 0, end = 0;  // the record, its entry and its metrics: [at, end)
  bool damaged = false;      // its check value does not hold as it came
  bool unplaced = false;     // its place among damaged records side by side cannot be told
};

// Whether the record at p (inside the file) gives an entry of len > 0 bytes that holds exactly
// what it says.
bool exactAt(const TStage& s, uint64_t p, uint32_t len) {
  const std::vector<uint8_t>& b = *s.bytes;
  if (len == 0 || p + GRECORDSIZE + uint64_t(len) + 4 > b.size()) return false;
  TGLYPHDATA rec;
  std::memcpy(rec.raw.data(), b.data() + p, GRECORDSIZE);
  return ENTRYEXACT(rec, b.data() + p + GRECORDSIZE, len);
}

// A stretch [a, e) of damaged records, cut into as many as `more` further records where they tell
// (see above); `more` is lessened by the cuts made. The pieces, in order; the middle one, whose
// records cannot be told apart, is marked by `middle`.
std::vector<TPlace> cutStretch(const TStage& s, uint64_t a, uint64_t e, uint32_t& more, size_t& middle) {
  const uint8_t* b = s.bytes->data();
  constexpr uint64_t LEAST = GRECORDSIZE + 4;
  std::vector<TPlace> head, tail;
  uint64_t p = a, q = e;
  // from the start: each record as long as it says, where its outline data hold what it says
  while (more > 0 && q - p >= 2 * LEAST) {
    const uint32_t len = zelk::getLE32(b + p + 18);
    if (uint64_t(len) > q - p - 2 * LEAST || !exactAt(s, p, len)) break;
    head.push_back({p, p + LEAST + len, true, false});
    p += LEAST + len;
    --more;
  }
  // from the end: a record that ends where the stretch does (one sweep back: each record found
  // becomes the end the ones before it are to reach)
  for (uint64_t r = q >= LEAST ? q - LEAST : 0; more > 0 && r >= p + LEAST && r + LEAST <= q; --r) {
    const uint32_t len = zelk::getLE32(b + r + 18);
    if (r + LEAST + uint64_t(len) != q || !exactAt(s, r, len)) continue;
    tail.insert(tail.begin(), TPlace{r, q, true, false});
    q = r;
    --more;
    if (r < LEAST) break;
    r = r - LEAST + 1;  // (the loop steps on from below the record found)
  }
  head.push_back({p, q, true, false});
  middle = head.size() - 1;
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The character map segments of a whole-font file whose check value holds (first code, last code,
// first glyph), by first code; none in a partial file, or where the check value does not hold.
std::vector<std::array<uint16_t, 3>> heldMap(const TStage& s) {
  const std::vector<uint8_t>& b = *s.bytes;
  const uint64_t at = s.head.CMAPOFFSET, segs = s.head.CMAPSEGMENTS;
  if (s.partial || !s.sums || s.sums->cmap == 0 || at > b.size() || 6 * segs > b.size() - at ||
      GSUMOF(b.data() + at, size_t(6 * segs)) != s.sums->cmap)
    return {};
  std::vector<std::array<uint16_t, 3>> map;
  for (uint64_t k = 0; k < segs; ++k) {
    const uint8_t* p = b.data() + at + 2 * k;
    const uint16_t first = zelk::getLE16(p), last = zelk::getLE16(p + 2 * segs), glyph = zelk::getLE16(p + 4 * segs);
    if (first <= last) map.push_back({first, last, glyph});
  }
  std::sort(map.begin(), map.end());
  return map;
}

// The places of the file's records where damaged records side by side hide some of them from the
// chain; empty where the chain finds every record the header counts (or the count cannot be held).
std::vector<TPlace> placeRecords(const TStage& s) {
  if (!s.recordChecks || !s.headChecked) return {};
  const uint64_t size = s.bytes->size(), m = s.head.METRICSOFFSET;
  const uint64_t limit = m != 0 && m <= size && m >= s.head.FIRSTRECORD ? m : size;
  const uint32_t listed = s.head.NUMRECORDS;
  std::vector<TPlace> places;
  TNextHolding known;
  uint64_t p = s.head.FIRSTRECORD;
  bool anyDamaged = false;
  while (places.size() < listed && p < limit && limit - p >= GRECORDSIZE + 4) {
    const uint32_t len = zelk::getLE32(s.bytes->data() + p + 18);
    const bool holds = recordHoldsAt(s, p, limit);
    uint64_t end = p + GRECORDSIZE + uint64_t(len) + 4;
    if (!holds) {
      const auto found = resyncedEnd(s, p, len, limit, known);
      end = found ? *found : limit;
      anyDamaged = true;
    }
    if (end > limit) return {};
    places.push_back({p, end, !holds, false});
    p = end;
  }
  if (!anyDamaged || p != limit || places.size() >= listed) return {};
  uint32_t more = listed - uint32_t(places.size());
  std::vector<TPlace> cut;
  std::vector<size_t> middles;  // (in cut)
  for (const TPlace& pl : places) {
    if (!pl.damaged || more == 0) {
      cut.push_back(pl);
      continue;
    }
    size_t middle = 0;
    std::vector<TPlace> pieces = cutStretch(s, pl.at, pl.end, more, middle);
    middles.push_back(cut.size() + middle);
    cut.insert(cut.end(), pieces.begin(), pieces.end());
  }
  // What is still missing lies in the stretches that could not be cut, each kept empty before the
  // stretch's own record. Where a record that holds names a code the character map (its check
  // value holding) gives to glyph G, the stretches before it hold as many as bring it to G; among
  // several, and behind the last such record, one at a time goes to the stretch that holds the most
  // bytes beyond the records given it so far, a record being as long as the records that hold are
  // on average (and no shorter than a record without outline data).
  uint64_t heldBytes = 0, held = 0;
  for (const TPlace& pl : cut)
    if (!pl.damaged) heldBytes += pl.end - pl.at, ++held;
  const double typical = held > 0 ? double(heldBytes) / double(held) : double(GRECORDSIZE + 4);
  std::vector<uint32_t> extra(cut.size(), 0);
  auto spread = [&](size_t from, size_t to, uint32_t n) {  // over the stretches cut[from, to)
    for (; n > 0; --n) {
      size_t best = cut.size();
      double beyond = 0;
      for (const size_t k : middles) {
        const uint64_t size = cut[k].end - cut[k].at;
        if (k < from || k >= to || (uint64_t(extra[k]) + 2) * (GRECORDSIZE + 4) > size) continue;
        const double left = double(size) - typical * double(extra[k] + 1);
        if (best == cut.size() || left > beyond) best = k, beyond = left;
      }
      if (best == cut.size()) return false;
      ++extra[best];
    }
    return true;
  };
  const std::vector<std::array<uint16_t, 3>> map = heldMap(s);
  uint32_t given = 0;
  size_t from = 0;
  for (size_t k = 0; k < cut.size() && !map.empty(); ++k) {
    const uint8_t* r = s.bytes->data() + cut[k].at;
    if (cut[k].damaged || zelk::getLE16(r + 12) != 0 || zelk::getLE16(r + 14) == 0) continue;
    const uint16_t code = zelk::getLE16(r + 14);
    auto seg = std::upper_bound(map.begin(), map.end(), code, [](uint16_t c, const auto& m) { return c < m[0]; });
    if (seg == map.begin() || code > (--seg)->at(1)) continue;
    const int64_t glyph = int64_t((*seg)[2]) + (code - (*seg)[0]);
    const int64_t need = glyph - int64_t(k);  // the records missing before this one
    if (need < int64_t(given) || need > int64_t(given + more)) continue;  // (a map that does not fit)
    const uint32_t n = uint32_t(need) - given;
    if (n > 0 && !spread(from, k, n)) continue;
    given += n;
    more -= n;
    from = k + 1;
  }
  if (!spread(from, cut.size(), more) && !spread(0, cut.size(), more)) return {};
  std::vector<TPlace> out;
  for (size_t k = 0; k < cut.size(); ++k) {
    for (uint32_t j = 0; j < extra[k]; ++j) out.push_back({cut[k].at, cut[k].at, true, true});
    out.push_back(cut[k]);
  }
  return out;
}

// A glyph whose record is damaged beyond what its check value mends and whose outline data do not
// read as what it says, or whose record (its check value holding, or written before check values)
// holds what no glyph can: kept empty (no outline, its side bearing and advance as they stand),
// named with `why` where it is given.
void keepEmpty(TStage& s, TStagedGlyph& g, uint32_t number, const std::string& why = {}) {
  const TGLYPHDATA was = g.rec;
  g.rec = TGLYPHDATA{};
  g.rec.setCodeHigh(was.codeHigh());
  g.rec.setCodeLow(was.codeLow());
  g.entryLen = 0;
  g.own.reset();
  s.emptied.push_back(number);
  std::erase(s.mended, uint16_t(number));
  std::erase_if(s.measure, [number](const auto& m) { return m.first == uint16_t(number); });
  for (TRecordNote& n : s.recordNotes)
    if (n.glyph == number && (n.kind == TRecordNote::READ || n.kind == TRecordNote::EMPTY)) {
      n.kind = TRecordNote::EMPTY;
      if (!why.empty()) n.words += " (" + why + ")";
      return;
    }
  s.recordNotes.push_back({TRecordNote::IMPOSSIBLE, number, false,
                           why.empty() ? "its outline data do not hold what it says" : why});
}

void readGlyphs(TStage& s, uint32_t firstGlyph) {
  const int64_t reach = recordReach(s);
  uint64_t at = s.head.FIRSTRECORD;
  TNextHolding known;
  const std::vector<TPlace> places = placeRecords(s);
  for (uint32_t k = 1; k <= s.head.NUMRECORDS; ++k) {
    // The font stays at 65,533 glyphs or fewer; later records are not read.
    if (firstGlyph + s.glyphs.size() + 1 >= uint32_t(MAXGLYPHS)) break;
    TStagedGlyph g;
    const uint32_t number = firstGlyph + uint32_t(s.glyphs.size());
    const auto glyph = [number] { return "glyph " + std::to_string(number); };
    const TPlace* place = places.empty() ? nullptr : &places[k - 1];
    if (place && place->unplaced) {
      // (no outline, no metrics: its bytes are not told from those of the records beside it)
      g.check = -1;
      g.entryAt = size_t(place->at);
      s.recordNotes.push_back({TRecordNote::EMPTY, number, true,
                               " (it lies among damaged records side by side, and where it starts cannot be told)"});
      s.emptied.push_back(number);
      s.glyphs.push_back(g);
      continue;
    }
    if (place) at = place->at;
    refuseUnless(at <= s.bytes->size() && s.bytes->size() - at >= GRECORDSIZE, GSTAGE_GLYPHS, [&] {
      return "The file ends inside the record of " + glyph() + " (" + std::to_string(s.head.NUMRECORDS) +
             " glyph records are listed in its header).";
    });
    // A record whose check value does not hold: one bit undone, where that mends it. (Records of
    // files written before check values hold 0 there; in a file that carries them, 0 is damage.)
    const uint32_t word = zelk::getLE32(s.bytes->data() + at + 28);
    bool damaged = (word != 0 || s.recordChecks) && !recordHoldsAt(s, at, s.bytes->size()) && !mendOneBit(s, at, number);
    std::memcpy(g.rec.raw.data(), s.bytes->data() + at, GRECORDSIZE);
    g.entryLen = g.rec.storeLength();
    g.entryAt = at + GRECORDSIZE;
    if (damaged) {
      TRecordNote note{TRecordNote::READ, number, true, {}};
      if (place) {
        const uint32_t found = uint32_t(place->end - at - GRECORDSIZE - 4);
        if (found != g.entryLen)
          note.words = " (it gives " + std::to_string(g.entryLen) + " bytes of outline data where " +
                       std::to_string(found) + (found == 1 ? " lies" : " lie") + " before the next record)";
        g.entryLen = found;
      } else {
        g.entryLen = damagedRecordLength(s, at, g.entryLen, k == s.head.NUMRECORDS, known, note.words);
      }
      g.rec.setStoreLength(g.entryLen);
      s.recordNotes.push_back(std::move(note));
    }
    refuseUnless(g.entryLen <= s.bytes->size() - g.entryAt, GSTAGE_GLYPHS, [&] {
      return "The outline data of " + glyph() + " run past the end of the file (its record gives " +
             std::to_string(g.entryLen) + " bytes).";
    });
    const uint64_t metricAt = g.entryAt + g.entryLen;
    // A record that still holds the check value its writer gave it keeps its box; any other
    // has counts and box as the outline gives them. (The word is 0 in the open font.)
    const uint8_t* entry = s.bytes->data() + g.entryAt;
    bool asWritten = false;
    checkRecord(s, g, entry, reach, asWritten);
    if (damaged && asWritten) {
      // its length alone was damaged (the check value holds with the length found), or its
      // metrics alone (named with them)
      const uint32_t given = zelk::getLE32(s.bytes->data() + at + 18);
      if (given != g.entryLen)
        s.recordNotes.back() = {TRecordNote::MENDED, number, false,
                                "the length of its outline data read " + std::to_string(given) + " where " +
                                    std::to_string(g.entryLen) + " was written"};
      else
        s.recordNotes.pop_back();
      damaged = false;
    }
    g.check = g.rec.reserved() == 0 && !s.recordChecks ? 0 : asWritten ? 1 : -1;
    g.code = uint32_t(g.rec.codeHigh()) << 16 | g.rec.codeLow();
    g.rec.setReserved(0);
    const NODESUNIT::TBOUND held = g.rec.box();
    const uint8_t mended = MENDGLYPHRECORD(g.rec, entry, g.entryLen, asWritten);
    if (mended != MEND_NONE) s.mended.push_back(uint16_t(number));
    if (mended & MEND_CUBICBOX) s.measure.push_back({uint16_t(number), (mended & MEND_KEEPORIGIN) != 0});
    const bool fits = entryFits(g.rec, entry, g.entryLen);
    // a box turned over that the outline could not replace (a cubic box is measured again later)
    const bool turned = fits && (g.rec.xMin() > g.rec.xMax() || g.rec.yMin() > g.rec.yMax()) &&
                        !(mended & MEND_CUBICBOX) && g.rec.components() == 0 && g.rec.numberOfContours() > 0 &&
                        g.rec.points() != 0;
    // A record damaged beyond its check value is read only where its entry holds exactly what it
    // says, and what it holds can be a glyph's. Any other record (its check value holding, or
    // written before check values) is read as it stands unless it holds what no glyph can: such a
    // glyph would stop every save of the font, and is kept empty and named instead.
    const std::string impossible = ENTRYIMPOSSIBLE(g.rec, entry, g.entryLen, damaged ? reach : 0);
    std::string why;
    if (!damaged) {
      if (!fits)
        why = "its outline data do not hold what it says (contours, points, components or instructions)";
      else if (turned)
        why = "it holds a bounding box turned over (its minimum past its maximum), and its outline data give no "
              "box to put in its place";
      else
        why = impossible;
    }
    const bool kept = damaged ? fits && !turned && ENTRYEXACT(g.rec, entry, g.entryLen) && impossible.empty() : why.empty();
    if (damaged && !impossible.empty()) s.recordNotes.back().words += " (" + impossible + ")";
    if (!kept) keepEmpty(s, g, number, why);
    // a contour without points has no end point a font could list: it is left out
    if (kept) {
      if (auto without = withoutEmptyContours(g.rec, entry, g.entryLen)) {
        g.own = std::move(without);
        if (mended == MEND_NONE) s.mended.push_back(uint16_t(number));
      }
    }
    refuseUnless(metricAt + 4 <= s.bytes->size(), GSTAGE_GLYPHS, [&] { return "The file ends inside the record of " + glyph() + "."; });
    int16_t lsb = int16_t(zelk::getBE16(s.bytes->data() + metricAt));
    uint16_t advance = zelk::getBE16(s.bytes->data() + metricAt + 2);
    if (g.metricsDamaged) {  // read as written
      lsb = g.metric.lsb();
      advance = g.metric.advance();
    }
    // a box worked out again from a box of the outline keeps the glyph where it was drawn
    if (kept && (mended & MEND_KEEPORIGIN)) lsb = zelk::clamp16(int32_t(lsb) + g.rec.xMin() - held.xMin);
    g.metric.setLsb(lsb);
    g.metric.setAdvance(advance);
    s.glyphs.push_back(g);
    at = metricAt + 4;
  }
  // Every component names a glyph of the font the file gives: a composite whose component lies
  // beyond it is kept empty and named, as a glyf table's is.
  const uint32_t count = firstGlyph + uint32_t(s.glyphs.size());
  for (size_t k = 0; k < s.glyphs.size(); ++k) {
    TStagedGlyph& g = s.glyphs[k];
    const uint16_t comps = g.rec.components();
    if (comps == 0 || g.entryLen == 0) continue;  // (entryFits checked that the entry holds them)
    const uint8_t* at = s.bytes->data() + g.entryAt + 1 + g.rec.instructionLength();
    for (uint32_t c = 0; c < comps; ++c) {
      const uint16_t used = zelk::getBE16(at + 18 * c + 2);
      if (used < count) continue;
      keepEmpty(s, g, firstGlyph + uint32_t(k),
                "its component " + std::to_string(c + 1) + " is glyph " + std::to_string(used) +
                    ", but the font has only " + std::to_string(count) + " glyphs");
      break;
    }
  }
}

// ---- glyphs of another em ------------------------------------------------------------------------

// v x to / from, rounded half to even.
int64_t scaleUnits(int64_t v, uint16_t from, uint16_t to) { return zelk::pround(double(v) * to / double(from)); }

void scaleXY(uint8_t* p, size_t points, uint16_t from, uint16_t to) {
  for (size_t i = 0; i < 2 * points; ++i, p += 4) {
    const int64_t v = scaleUnits(int32_t(zelk::getLE32(p)), from, to);
    zelk::putLE32(p, uint32_t(int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX))));
  }
}

// A glyph drawn on an em of `from` units brought to one of `to` units: its outline points (and a
// cubic outline's control offsets), component offsets, bounding box, left side bearing and
// advance, each times to / from. Instructions and hint blocks were measured on the other em and
// do not come along: true when the glyph had some. The entry was checked with entryFits.
bool scaleGlyph(const TStage& s, TStagedGlyph& g, uint16_t from, uint16_t to) {
  TGLYPHDATA& rec = g.rec;
  const uint8_t* e = s.bytes->data() + g.entryAt;
  std::vector<uint8_t> entry = g.own ? *g.own : std::vector<uint8_t>(e, e + g.entryLen);
  bool dropped = false;
  if (!entry.empty() && entry[0] == ENTRY_RAW) {
    std::vector<uint8_t> decoded;
    if (!RAWTODECODED(entry.data(), entry.size(), rec, decoded)) return false;  // kept as it came
    entry = std::move(decoded);
  }
  if (!entry.empty()) {
    const uint32_t L = rec.instructionLength();
    dropped = L > 0;
    entry.erase(entry.begin() + 1, entry.begin() + 1 + L);
    rec.setInstructionLength(0);
    const uint16_t comps = rec.components();
    const int n = rec.numberOfContours();
    uint8_t* p = entry.data() + 1;
    if (comps > 0) {
      for (uint16_t k = 0; k < comps; ++k, p += 18) {
        NODESUNIT::TCOMP c;
        std::memcpy(c.raw.data(), p, 18);
        if (c.flags() & NODESUNIT::ARGS_ARE_XY_VALUES) {
          c.setArg1(zelk::clamp16(scaleUnits(c.arg1(), from, to)));
          c.setArg2(zelk::clamp16(scaleUnits(c.arg2(), from, to)));
        }
        std::memcpy(p, c.raw.data(), 18);
      }
    } else if (entry[0] == ENTRY_TRUETYPE) {
      size_t points = 0;
      for (int k = 0; k < n; ++k) {
        const uint16_t cnt = zelk::getLE16(p);
        points += cnt;
        p += 2 + cnt;
      }
      scaleXY(p, points, from, to);
    } else if (entry[0] == ENTRY_CUBIC && n > 0) {
      const uint32_t slots = uint32_t(zelk::getLE16(p + 2 * (n - 1))) + zelk::getLE16(p + 2 * n + 2 * (n - 1)) + 1;
      scaleXY(p + 4 * size_t(n), 3 * size_t(slots), from, to);
    }
  }
  rec.setStoreLength(uint32_t(entry.size()));
  const NODESUNIT::TBOUND b = rec.box();
  auto sc = [&](int16_t v) { return zelk::clamp16(scaleUnits(v, from, to)); };
  rec.setBox({sc(b.yMax), sc(b.yMin), sc(b.xMax), sc(b.xMin)});
  g.metric.setLsb(sc(g.metric.lsb()));
  g.metric.setAdvance(uint16_t(std::clamp<int64_t>(scaleUnits(g.metric.advance(), from, to), 0, 0xFFFF)));
  g.own = std::move(entry);
  return dropped;
}

// ---- the name records ------------------------------------------------------------------------------

// Whether the name chunk (len bytes at p) reads as n records followed by their strings: every
// string within the strings, the last of them ending where the chunk ends (the writer lays them
// one after the other behind the records).
bool namesFit(const uint8_t* p, size_t len, uint32_t n) {
  if (n > uint32_t(MAXNAMERECORDS) || GNAMERECORDSIZE * size_t(n) > len) return false;
  const size_t strings = len - GNAMERECORDSIZE * size_t(n);
  size_t reach = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const uint8_t* r = p + GNAMERECORDSIZE * k;
    const size_t end = size_t(zelk::getBE16(r + 10)) + zelk::getBE16(r + 8);
    if (zelk::getBE16(r) > 4 || end > strings) return false;
    reach = std::max(reach, end);
  }
  return reach == strings;
}

// The name records and their strings. The header's count is held to the name chunk: a count that
// does not read as the chunk's records and strings is put right from the chunk; where no count
// does, the records whose strings lie in the chunk are read and the others named as lost.
void readNames(TStage& s) {
  const std::vector<uint8_t>& b = *s.bytes;
  uint32_t count = s.head.NAMECOUNT;
  const int32_t ni = chunkIndex(s.head, TAG("name"));
  if (ni == 0) {
    if (count != 0)
      s.damage.push_back("Its header lists " + std::to_string(count) +
                         " name records, and its directory has no name chunk: the font's names are lost.");
    return;
  }
  const size_t at = s.head.DIR[ni].offset(), len = s.head.DIR[ni].length();
  const uint8_t* p = b.data() + at;  // (the directory was held to the file)
  bool partly = false;
  if (!namesFit(p, len, count)) {
    std::optional<uint32_t> fits;
    const uint32_t most = uint32_t(std::min<size_t>(len / GNAMERECORDSIZE, MAXNAMERECORDS));
    for (uint32_t d = 1; d <= most + count && !fits; ++d)
      for (const int64_t n : {int64_t(count) - d, int64_t(count) + d})
        if (n >= 0 && n <= int64_t(most) && namesFit(p, len, uint32_t(n))) {
          fits = uint32_t(n);
          break;
        }
    if (fits) {
      s.damage.push_back("Its header lists " + std::to_string(count) + " name records where its name chunk holds " +
                         std::to_string(*fits) + " (all were read).");
      count = *fits;
    } else {
      partly = true;
      count = std::min<uint32_t>({count, uint32_t(len / GNAMERECORDSIZE), uint32_t(MAXNAMERECORDS)});
    }
  }
  const size_t strings = GNAMERECORDSIZE * size_t(count);
  uint32_t lost = 0;
  for (uint32_t k = 0; k < count; ++k) {
    TNAMERECORD rec;
    std::memcpy(rec.raw.data(), p + GNAMERECORDSIZE * k, GNAMERECORDSIZE);
    const size_t from = strings + rec.offset();
    if (from + rec.length() > len) {
      ++lost;
      continue;
    }
    const bool wide = rec.encodingID() != 0 || rec.platformID() == 3 || rec.platformID() == 0;
    std::u16string str;
    if (wide) {
      for (size_t j = 0; j + 1 < rec.length(); j += 2) str.push_back(char16_t(zelk::getBE16(p + from + j)));
    } else {
      for (size_t j = 0; j < rec.length(); ++j) str.push_back(char16_t(p[from + j]));
    }
    s.names.records.push_back(rec);
    s.names.strings.push_back(std::move(str));
  }
  s.names.count = uint16_t(s.names.records.size());
  if (partly)
    s.damage.push_back("Its name records are damaged: its header lists " + std::to_string(s.head.NAMECOUNT) +
                       ", which do not read as its name chunk; " + std::to_string(s.names.count) + " were read" +
                       (lost ? ", " + std::to_string(lost) + " whose strings lie outside the chunk were lost." : ".") +
                       " Check the font's names before saving.");
}

// The header values of the metrics record must be those a font can open with, as the font
// reader checks them; refused, GFSREFUSAL names the field.
void metricsFit(const ZELK3H::TMETRICS& m, bool trueTypeOutlines) {
  const std::string damage = HEADVALUESDAMAGE(m.unitsPerEm, m.indexToLocFormat, trueTypeOutlines);
  if (damage.empty()) return;
  GFSREFUSAL = "Its metrics record is damaged: " + damage;
  throw TRefused{GSTAGE_METRICS};
}

// The include states of a metrics record no check value vouches for: each holds the bits this
// program writes (the table is present, it is written; the kerning state also the bit of a kern
// table kept as it came), and a state with others set was damaged: those bits are cleared.
void holdIncludeStates(TStage& s) {
  ZELK3H::TMETRICS& m = s.metrics;
  struct TState {
    uint8_t* state;
    uint8_t bits;
    const char* words;
  };
  const TState states[] = {{&m.HINTSTATE, 3, "hinting"},          {&m.GASPSTATE, 3, "gasp"},
                           {&m.BITMAPSTATE, 3, "embedded bitmap"}, {&m.KERNSTATE, 7, "kerning"},
                           {&m.PCLTSTATE, 3, "PCLT"},              {&m.VDMXSTATE, 3, "VDMX"},
                           {&m.VERTSTATE, 3, "vertical metrics"},  {&m.COLRSTATE, 3, "colour table"},
                           {&m.HDMXSTATE, 3, "hdmx"},              {&m.LAYOUTSTATE, 3, "layout"},
                           {&m.CFFSTATE, 3, "CFF"},                {&m.VARSTATE, 3, "variation"}};
  for (const TState& st : states) {
    if ((*st.state & ~st.bits) == 0) continue;
    const uint8_t now = *st.state & st.bits;
    s.damage.push_back("Its metrics record gives the " + std::string(st.words) + " include state " +
                       std::to_string(*st.state) + ", which this program never writes: read as " + std::to_string(now) +
                       ".");
    *st.state = now;
  }
}

// A partial file says the em of its font in its metrics record (files of earlier versions do not).
void readPartialEm(TStage& s) {
  if (s.head.METRICSOFFSET == 0) return;
  const uint32_t mlen = std::min<uint32_t>(s.head.METRICSLENGTH, ZELK3H::METRICS_SIZE);
  zelk::ByteReader f(*s.bytes);
  need(mlen == ZELK3H::METRICS_SIZE && f.inRange(s.head.METRICSOFFSET, mlen), GSTAGE_METRICS);
  ZELK3H::TMETRICS m;
  ZELK3H::deserialiseMetrics(m, s.bytes->data() + s.head.METRICSOFFSET, mlen);
  metricsFit(m, false);
  s.em = m.unitsPerEm;
  s.fontXMin = m.xMin;
  s.fontXMax = m.xMax;
}

// ---- the supplementary-plane character map ----------------------------------------------------------
//
// Every segment of "VYKd" lies in one of the planes 1 to 16 (the codes past the Basic Multilingual
// Plane), starts no later than it ends and shows glyphs of the file. A plane word that names no
// such plane is put right from the codes the records of the segment's glyphs name, or else from
// the segments around it when both lie in one plane (the writer keeps them in order of code);
// failing both, and for the other damage, the segment is left out and named.

constexpr uint16_t LASTPLANE = 16;  // the last plane of Unicode

// The plane the segment's codes lie in as its glyphs' records name them (each record names its
// glyph's first code); 0 when none names one of the segment's codes. Records whose check values
// fail are not trusted.
uint16_t planeFromRecords(const TStage& s, uint16_t start, uint16_t end, uint16_t glyph) {
  for (uint32_t c = start; c <= end; ++c) {
    const uint32_t g = uint32_t(glyph) + (c - start);
    if (g >= s.glyphs.size()) break;
    const TStagedGlyph& r = s.glyphs[g];
    const uint32_t plane = r.code >> 16;
    if (r.check != -1 && (r.code & 0xFFFF) == c && plane >= 1 && plane <= LASTPLANE) return uint16_t(plane);
  }
  return 0;
}

void checkPlaneSegments(TStage& s) {
  CMAPEX::TCMAP2& m = *s.cmapex;
  const uint32_t glyphs = uint32_t(s.glyphs.size());
  auto planeOk = [](uint32_t p) { return p >= 1 && p <= LASTPLANE; };
  uint32_t kept = 0;
  for (uint32_t k = 1; k <= m.Count; ++k) {
    const uint16_t start = m.StartCode[k], end = m.EndCode[k], glyph = m.StartGlyph[k];
    uint16_t plane = m.Plane[k];
    const std::string seg = "Its character map segment " + std::to_string(k) + " beyond the Basic Multilingual Plane";
    const std::string lost = ": it was left out, and its codes are lost.";
    if (start > end) {
      s.damage.push_back(seg + " starts past its end (at " + codeWords(uint32_t(plane) << 16 | start) + ", ending at " +
                         codeWords(uint32_t(plane) << 16 | end) + ")" + lost);
      continue;
    }
    if (uint32_t(glyph) + (end - start) >= glyphs) {
      s.damage.push_back(seg + " shows glyphs " + std::to_string(glyph) + " to " +
                         std::to_string(uint32_t(glyph) + (end - start)) + ", past the " + std::to_string(glyphs) +
                         " glyphs of the file" + lost);
      continue;
    }
    if (!planeOk(plane)) {
      const std::string gives = seg + " gives plane " + std::to_string(plane) +
                                ", which Unicode does not have (its planes beyond the basic one are 1 to 16)";
      uint16_t found = planeFromRecords(s, start, end, glyph);
      std::string from = "the records of its glyphs name";
      if (found == 0 && k > 1 && k < m.Count && m.Plane[k - 1] == m.Plane[k + 1] && planeOk(m.Plane[k - 1]) &&
          m.EndCode[k - 1] < start && end < m.StartCode[k + 1]) {
        found = m.Plane[k - 1];
        from = "the segments around it lie in";
      }
      if (found == 0) {
        s.damage.push_back(gives + lost);
        continue;
      }
      s.damage.push_back(gives + ": read as plane " + std::to_string(found) + ", the plane " + from + " (" +
                         codeWords(uint32_t(found) << 16 | start) + " to " + codeWords(uint32_t(found) << 16 | end) + ").");
      plane = found;
    }
    ++kept;
    m.StartCode[kept] = start;
    m.EndCode[kept] = end;
    m.StartGlyph[kept] = glyph;
    m.Plane[kept] = plane;
  }
  for (uint32_t k = kept + 1; k <= m.Count; ++k) m.StartCode[k] = m.EndCode[k] = m.StartGlyph[k] = m.Plane[k] = 0;
  m.Count = uint16_t(kept);
}

// ---- side bearings and advances that do not hold --------------------------------------------------
//
// Metrics behind a record whose check value does not cover them (files of earlier versions, and
// records whose check value fails) are held to the font's reach. A side bearing far outside it
// becomes the left edge of the glyph's box (its origin at 0, as the font reader gives every glyph);
// an advance far outside it becomes the font's common advance in a fixed-pitch font, else the box
// with the left side bearing on the right as well (0 for a glyph whose box lies left of its origin,
// such as a mark), and for a glyph without outline the advance most such glyphs of the file have
// (a quarter em when none has one). Each is named, as are metrics read as the check value gives
// them.

struct TMetricRepair {
  uint32_t glyph;
  std::string name;
  int16_t lsbWas, lsbNow;
  uint16_t advanceWas, advanceNow;
  std::string advanceWhy;  // empty: the check value gave both
};

void checkGlyphMetrics(TStage& s, uint32_t firstGlyph) {
  uint16_t em = s.partial ? s.em : s.metrics.unitsPerEm;
  if (!validEm(em)) em = validEm(METRICS.unitsPerEm) ? METRICS.unitsPerEm : 1000;
  int64_t reach = s.partial ? emAndBoxReach(em, s.fontXMin, s.fontXMax) : emAndBoxReach(em, s.metrics.xMin, s.metrics.xMax);
  for (const TStagedGlyph& g : s.glyphs) reach = std::max(reach, boxWidth(g.rec));
  auto far = [&](const TStagedGlyph& g) {
    return !g.metricsChecked && metricsFar(reach, g.rec, g.metric.lsb(), g.metric.advance());
  };
  // the advance most glyphs without outline have, of those whose metrics hold
  std::map<uint16_t, uint32_t> emptyAdvances;
  for (const TStagedGlyph& g : s.glyphs)
    if (!hasOutline(g.rec) && g.metric.advance() > 0 && !far(g)) ++emptyAdvances[g.metric.advance()];
  std::pair<uint16_t, uint32_t> common{uint16_t(em / 4), 0};
  for (const auto& [adv, n] : emptyAdvances)
    if (n > common.second) common = {adv, n};
  const bool fixedPitch = !s.partial && s.metrics.FIXEDPITCH != 0 && s.metrics.MONOWIDTH > 0 &&
                          !advanceFar(reach, TGLYPHDATA{}, 0, s.metrics.MONOWIDTH);

  std::vector<TMetricRepair> repairs;
  for (size_t k = 0; k < s.glyphs.size(); ++k) {
    TStagedGlyph& g = s.glyphs[k];
    std::string name = s.post && k < s.post->names.size() ? s.post->names[k] : std::string();
    if (g.metricsDamaged) {
      repairs.push_back({firstGlyph + uint32_t(k), name, g.metricsDamaged->first, g.metric.lsb(),
                         g.metricsDamaged->second, g.metric.advance(), {}});
      continue;
    }
    if (!far(g)) continue;
    const bool badLsb = lsbFar(reach, g.rec, g.metric.lsb());
    const int64_t lsb = badLsb ? g.rec.xMin() : g.metric.lsb();
    TMetricRepair r{firstGlyph + uint32_t(k), name, g.metric.lsb(), int16_t(lsb), g.metric.advance(), g.metric.advance(),
                    "its advance stands"};
    if (advanceFar(reach, g.rec, lsb, g.metric.advance())) {
      const int64_t right = lsb + boxWidth(g.rec);
      if (fixedPitch) {
        r.advanceNow = s.metrics.MONOWIDTH;
        r.advanceWhy = "the font's common advance";
      } else if (!hasOutline(g.rec)) {
        r.advanceNow = common.first;
        r.advanceWhy = common.second ? "the advance most glyphs without outline have" : "a quarter em";
      } else if (right <= 0) {
        r.advanceNow = 0;
        r.advanceWhy = "its box lies left of its origin";
      } else {
        r.advanceNow = uint16_t(std::min<int64_t>(right + std::max<int64_t>(lsb, 0), 0xFFFF));
        r.advanceWhy = "its box with its left side bearing on the right as well";
      }
    }
    g.metric.setLsb(r.lsbNow);
    g.metric.setAdvance(r.advanceNow);
    repairs.push_back(std::move(r));
  }
  if (repairs.empty()) return;
  const size_t shown = std::min<size_t>(repairs.size(), 10);
  for (size_t k = 0; k < shown; ++k) {
    const TMetricRepair& r = repairs[k];
    std::string d = "The side bearing and advance stored with glyph " + std::to_string(r.glyph) +
                    (r.name.empty() ? "" : " (" + r.name + ")");
    if (r.advanceWhy.empty()) {
      d += " are damaged (" + std::to_string(r.lsbWas) + " and " + std::to_string(r.advanceWas) +
           "): they were read as written (" + std::to_string(r.lsbNow) + " and " + std::to_string(r.advanceNow) +
           "), as the check value of its record gives them.";
    } else {
      d += " lie far outside the font (" + std::to_string(em) + " units per em):";
      if (r.lsbWas != r.lsbNow)
        d += " its left side bearing " + std::to_string(r.lsbWas) + " was set to " + std::to_string(r.lsbNow) +
             ", the left edge of its box (its origin at 0)" + (r.advanceWas != r.advanceNow ? ";" : ".");
      if (r.advanceWas != r.advanceNow)
        d += " its advance width " + std::to_string(r.advanceWas) + " was set to " + std::to_string(r.advanceNow) +
             ", " + r.advanceWhy + ".";
    }
    s.damage.push_back(d);
  }
  if (repairs.size() > shown) {
    std::string list;
    for (size_t k = shown; k < repairs.size() && k < shown + 20; ++k)
      list += (k > shown ? ", " : "") + std::to_string(repairs[k].glyph);
    if (repairs.size() > shown + 20) list += " and " + std::to_string(repairs.size() - shown - 20) + " more";
    s.damage.push_back("The side bearings and advances stored with " + std::to_string(repairs.size() - shown) +
                       " more glyphs were put right the same way: glyphs " + list + ".");
  }
}

// ---- whole-font data ---------------------------------------------------------------------------

void checkSourceCount(TStage& s);

std::string stageWords(int32_t stage);

// A chunk whose contents do not hold what its counts say costs only itself: read as far as it
// holds (what `kept` says was kept) or left out, and named.
void chunkDamaged(TStage& s, const char* tag, const std::string& kept) {
  s.damage.push_back("Its chunk \"" + std::string(tag) + "\" is damaged: " + kept);
}

// The glyph names chunk after its width: per glyph `width` bytes and a name, a length byte and its
// characters (printable, no spaces: a length byte, at most 63, is none of them unless it is 33 or
// more), up to the chunk's end. A length damaged in one entry is found where the entries behind it
// read to the end exactly; where none does, the names from the damage on are left out (those
// glyphs keep the names their font gives them).
void readGlyphNames(TStage& s, zelk::ByteReader& r, TStagedPost& p) {
  const uint8_t* b = r.data();
  const size_t end = r.size(), width = p.width, glyphs = s.glyphs.size();
  auto nameAt = [&](size_t at, size_t& next) {
    if (at + width + 1 > end) return false;
    const size_t n = b[at + width];
    if (at + width + 1 + n > end) return false;
    for (size_t k = 0; k < n; ++k)
      if (b[at + width + 1 + k] < 0x21 || b[at + width + 1 + k] > 0x7E) return false;
    next = at + width + 1 + n;
    return true;
  };
  // whether glyphs from..glyphs-1 read from `at` to the end exactly
  auto holds = [&](size_t from, size_t at) {
    for (size_t g = from; g < glyphs; ++g)
      if (!nameAt(at, at)) return false;
    return at == end;
  };
  auto take = [&](size_t at, size_t next) {
    p.ids.push_back(width == 0 ? 0 : width == 1 ? b[at] : zelk::getLE16(b + at));
    p.names.emplace_back(reinterpret_cast<const char*>(b) + at + width + 1, next - at - width - 1);
  };
  if (glyphs == 0) return;
  std::vector<size_t> starts;  // where each glyph's entry begins, as read
  size_t at = r.pos(), next = 0;
  for (size_t g = 0; g < glyphs; ++g) {
    starts.push_back(at);
    if (!nameAt(at, next)) break;
    at = next;
  }
  if (starts.size() == glyphs && at == end && nameAt(starts.back(), next)) {
    for (size_t g = 0; g < glyphs; ++g) {
      nameAt(starts[g], next);
      take(starts[g], next);
    }
    return;
  }
  // The entry whose length is damaged lies at the one that failed or just before it (a length read
  // short takes characters for the next length; one read long takes the next length in).
  const size_t failed = starts.size() - 1;
  for (size_t j = failed >= 2 ? failed - 2 : 0; j <= failed; ++j) {
    const size_t a = starts[j], chars = a + width + 1;
    for (size_t n = 0; n <= 63 && chars + n <= end; ++n) {
      if (n > 0 && (b[chars + n - 1] < 0x21 || b[chars + n - 1] > 0x7E)) break;
      if (n == b[a + width] || !holds(j + 1, chars + n)) continue;
      chunkDamaged(s, "VYKb", "the length of the name of glyph " + std::to_string(j) + " read " +
                                  std::to_string(b[a + width]) + " where " + std::to_string(n) + " was written (mended).");
      for (size_t g = 0; g < j; ++g) {
        nameAt(starts[g], next);
        take(starts[g], next);
      }
      size_t q = chars + n;
      p.ids.push_back(width == 0 ? 0 : width == 1 ? b[a] : zelk::getLE16(b + a));
      p.names.emplace_back(reinterpret_cast<const char*>(b) + chars, n);
      for (size_t g = j + 1; g < glyphs; ++g) {
        nameAt(q, next);
        take(q, next);
        q = next;
      }
      return;
    }
  }
  const size_t kept = failed >= 2 ? failed - 2 : 0;
  for (size_t g = 0; g < kept; ++g) {
    nameAt(starts[g], next);
    take(starts[g], next);
  }
  chunkDamaged(s, "VYKb", "the glyph names from glyph " + std::to_string(kept) + " on could not be read; those glyphs keep the names their font gives them.");
}

// Whether the chunk read as `tag` got it from two directory records that gave each other's tags.
bool exchangedTag(const TStage& s, const char* tag) {
  return std::find(s.exchanged.begin(), s.exchanged.end(), TTABLETYPE{tag[0], tag[1], tag[2], tag[3]}) !=
         s.exchanged.end();
}

// Reads one chunk: one whose contents fail a check is left out, and named. One whose tag came from
// exchanging two records' tags tells that the exchange was wrong, and which chunk is which is not
// known: the file is refused.
template <typename Read>
void readChunk(TStage& s, const char* tag, const Read& read) {
  try {
    read();
  } catch (const TRefused& r) {
    if (exchangedTag(s, tag)) throw;
    std::string why = stageWords(r.stage);
    if (!why.empty()) why[0] = char(std::tolower(static_cast<unsigned char>(why[0])));
    chunkDamaged(s, tag, why + " It was left out.");
  }
}

void readFontData(TStage& s) {
  const std::vector<uint8_t>& b = *s.bytes;
  zelk::ByteReader f(b);

  // metrics: 264 bytes, the character map right behind them
  if (s.head.METRICSLENGTH != ZELK3H::METRICS_SIZE && uint64_t(s.head.METRICSOFFSET) + ZELK3H::METRICS_SIZE <= b.size() &&
      uint64_t(s.head.CMAPOFFSET) == uint64_t(s.head.METRICSOFFSET) + ZELK3H::METRICS_SIZE) {
    s.damage.push_back("Its header gives the metrics record a length of " + std::to_string(s.head.METRICSLENGTH) +
                       " bytes; it was read whole (" + std::to_string(ZELK3H::METRICS_SIZE) + " bytes).");
    s.head.METRICSLENGTH = uint32_t(ZELK3H::METRICS_SIZE);
  }
  const uint32_t mlen = std::min<uint32_t>(s.head.METRICSLENGTH, ZELK3H::METRICS_SIZE);
  refuseUnless(s.head.METRICSOFFSET >= std::min(s.head.FIRSTRECORD, GHEADSIZEOLD), GSTAGE_METRICS, [&] {
    return "Its header gives its metrics record at offset " + std::to_string(s.head.METRICSOFFSET) +
           ", inside the header, and the record is not found behind the glyph records.";
  });
  need(f.inRange(s.head.METRICSOFFSET, mlen), GSTAGE_METRICS);
  ZELK3H::deserialiseMetrics(s.metrics, b.data() + s.head.METRICSOFFSET, mlen);
  if (!s.metricsChecked) holdIncludeStates(s);
  metricsFit(s.metrics, s.postscript == 0);

  // directory: every record in use describes bytes of this file (one damaged field is mended)
  checkDirectory(s);

  // character map
  readCmap(s);

  // names: the records, then their strings right behind them
  readNames(s);

  // kern: pairs unless the chunk is the opened font's own table kept for copying
  readChunk(s, "kern", [&] {
    if (auto r = chunk(s, "kern"); r && !(s.metrics.KERNSTATE & ZELK3H::INC_KERNNOTLOADED)) {
      TStagedKern k;
      need(r->bytes(k.head.data(), k.head.size()), GSTAGE_KERN);
      uint16_t n = zelk::getBE16(k.head.data() + 10);
      // Whether n pairs, and the kept subtables behind them, fill the chunk exactly.
      const auto fills = [&](uint32_t pairs) {
        if (!r->has(6u * pairs)) return false;
        zelk::ByteReader rest = r->sub(r->pos() + 6u * pairs, r->remaining() - 6u * pairs);
        if (rest.remaining() == 0) return true;
        const uint16_t kept = rest.u16be();
        for (uint32_t t = 0; t < kept && rest.ok(); ++t) {
          const uint32_t len = rest.u32be();
          if (!rest.ok() || len < 6 || !rest.skip(len)) return false;
        }
        return rest.ok() && rest.remaining() == 0;
      };
      // A count that does not fill the chunk, where the search fields behind it (rangeShift =
      // 6 nPairs - searchRange) give one that does, is damaged.
      const uint32_t fields = uint32_t(zelk::getBE16(k.head.data() + 12)) + zelk::getBE16(k.head.data() + 16);
      if (const uint32_t told = fields / 6;
          told != n && fields % 6 == 0 && told <= 0xFFFF && !fills(n) && fills(told)) {
        chunkDamaged(s, "kern", "it lists " + std::to_string(n) + " kerning pairs where its search fields give " +
                                    std::to_string(told) + " (read as " + std::to_string(told) + ").");
        n = uint16_t(told);
        zelk::putBE16(k.head.data() + 10, n);
      }
      if (!r->has(6u * n)) {
        const uint16_t fit = uint16_t(r->remaining() / 6);
        chunkDamaged(s, "kern", "it lists " + std::to_string(n) + " kerning pairs and holds " + std::to_string(fit) +
                                    " (those were read).");
        n = fit;
        zelk::putBE16(k.head.data() + 10, n);
      }
      k.pairs.resize(n);
      for (auto& p : k.pairs) r->bytes(p.raw.data(), 6);
      // The pair list is kept in key order, each pair once: a file with its pairs out of order
      // keeps the first of each key.
      using P = KERNST::TKERNBE;
      auto notBefore = [](const P& a, const P& b) { return a.key() >= b.key(); };
      if (std::adjacent_find(k.pairs.begin(), k.pairs.end(), notBefore) != k.pairs.end()) {
        std::stable_sort(k.pairs.begin(), k.pairs.end(), [](const P& a, const P& b) { return a.key() < b.key(); });
        auto same = [](const P& a, const P& b) { return a.key() == b.key(); };
        k.pairs.erase(std::unique(k.pairs.begin(), k.pairs.end(), same), k.pairs.end());
      }
      // Files of earlier versions end here; later ones add the kept subtables, each a 32-bit
      // length and the subtable.
      if (r->remaining() >= 2) {
        k.keptCount = r->u16be();
        for (uint32_t t = 0; t < k.keptCount; ++t) {
          const uint32_t len = r->u32be();
          if (!(r->ok() && len >= 6 && r->has(len))) {
            chunkDamaged(s, "kern", "its kerning subtable " + std::to_string(t + 1) + " of " + std::to_string(k.keptCount) +
                                        " runs past its end (" + std::to_string(t) + " were read).");
            k.keptCount = uint16_t(t);
            break;
          }
          const size_t was = k.kept.size();
          k.kept.resize(was + 4 + len);
          zelk::putBE32(k.kept.data() + was, len);
          r->bytes(k.kept.data() + was + 4, len);
        }
      }
      s.kern = std::move(k);
    }
  });
  readChunk(s, "gasp", [&] {
    if (auto r = chunk(s, "gasp")) {
      ZELK3H::TGASP g;
      need(r->bytes(g.raw.data(), 4), GSTAGE_GASP);
      // the writer's chunk holds the ranges and nothing else: its length tells a damaged count
      if (const size_t held = r->remaining(); held != 4u * g.numRanges() && (held % 4 == 0 || !r->has(4u * g.numRanges()))) {
        const uint16_t fit = uint16_t(std::min<size_t>(held / 4, 0xFFFF));
        chunkDamaged(s, "gasp", "it lists " + std::to_string(g.numRanges()) + " ranges where it holds " + std::to_string(fit) +
                                    " (read as " + std::to_string(fit) + ").");
        g.setNumRanges(fit);
      }
      if (g.numRanges() > ZELK3H::MAXGASPRANGES) {
        g.asRead.assign(r->data(), r->data() + r->size());
        g.setNumRanges(uint16_t(ZELK3H::MAXGASPRANGES));
      }
      r->bytes(g.raw.data() + 4, 4u * g.numRanges());
      s.gasp = g;
    }
  });
  readChunk(s, "VYKa", [&] {
    if (auto r = chunk(s, "VYKa")) {
      ZELK3H::TCCDSTORE c;
      ZELK3H::resetCCDStore(c);
      if (ZELK3H::readCCDStoreChunk(c, *r)) s.hints = c;
      else chunkDamaged(s, "VYKa", "it is shorter than the PostScript hint values it holds; it was left out.");
    }
  });
  readChunk(s, "VYKb", [&] {
    if (auto r = chunk(s, "VYKb")) {
      TStagedPost p;
      p.width = r->u32le();
      need(r->ok() && p.width <= 2, GSTAGE_POST);
      readGlyphNames(s, *r, p);
      s.post = std::move(p);
    }
  });
  readChunk(s, "VYKc", [&] {
    if (auto r = chunk(s, "VYKc")) {
      TStagedOT o;
      int32_t cnt = r->s32le();
      const int32_t width = r->s32le();
      need(r->ok() && cnt >= 0 && width >= 0 && width <= 4, GSTAGE_OT);
      if (cnt > ZELK3H::MAXOTFILES) {
        chunkDamaged(s, "VYKc", "it lists " + std::to_string(cnt) + " feature files, more than the " +
                                    std::to_string(ZELK3H::MAXOTFILES) + " a font keeps (those that fit were read).");
        cnt = ZELK3H::MAXOTFILES;
      }
      o.rec.COUNT = cnt;
      o.rec.WRITTEN = width;
      for (int k = 1; k <= cnt; ++k) {
        uint8_t flag[4] = {0, 0, 0, 0};
        r->bytes(flag, size_t(width));
        const uint8_t n = r->u8();
        std::string name(n, '\0');
        if (!r->ok() || !r->bytes(name.data(), n)) {
          chunkDamaged(s, "VYKc", "it lists " + std::to_string(cnt) + " feature files and holds " + std::to_string(k - 1) +
                                      " (those were read).");
          o.rec.COUNT = k - 1;
          break;
        }
        o.rec.SELECTED[k] = flag[0];
        if (n > 0) o.rec.setName(k, name);
      }
      // entries behind those the count gives, up to the chunk's end: the count is damaged
      if (r->ok() && r->remaining() > 0 && o.rec.COUNT == cnt) {
        zelk::ByteReader more = *r;
        std::vector<std::pair<uint8_t, std::string>> found;
        while (more.remaining() > 0 && cnt + int32_t(found.size()) < ZELK3H::MAXOTFILES) {
          uint8_t flag[4] = {0, 0, 0, 0};
          more.bytes(flag, size_t(width));
          const uint8_t n = more.u8();
          std::string name(n, '\0');
          if (!more.ok() || !more.bytes(name.data(), n)) break;
          found.push_back({flag[0], std::move(name)});
        }
        if (more.ok() && more.remaining() == 0) {
          const std::string held = std::to_string(cnt + int32_t(found.size()));
          chunkDamaged(s, "VYKc", "it lists " + std::to_string(cnt) + " feature files where it holds " + held +
                                      " (read as " + held + ").");
          for (auto& [flag, name] : found) {
            const int k = ++o.rec.COUNT;
            o.rec.SELECTED[k] = flag;
            if (!name.empty()) o.rec.setName(k, name);
          }
        }
      }
      s.ot = std::move(o);
    }
  });
  readChunk(s, "VYKd", [&] {
    if (auto r = chunk(s, "VYKd")) {
      const uint16_t count = r->u16le();
      need(r->ok(), GSTAGE_CMAPEX);
      s.cmapex = CMAPEX::newCmap();
      CMAPEX::TCMAP2& m = *s.cmapex;
      m.Count = count;
      // The four arrays lie one after the other, each as long as the count: a count that disagrees
      // with the chunk's length is damaged, and the length tells it.
      if (const size_t held = r->remaining(); held != 8u * m.Count) {
        if (held % 8 != 0) {
          chunkDamaged(s, "VYKd", "it lists " + std::to_string(m.Count) + " segments of codes beyond the Basic "
                                  "Multilingual Plane in " + std::to_string(held) + " bytes; it was left out, and those codes are not mapped.");
          m.Count = 0;
        } else {
          chunkDamaged(s, "VYKd", "it lists " + std::to_string(m.Count) + " segments of codes beyond the Basic "
                                  "Multilingual Plane where it holds " + std::to_string(held / 8) + " (read as " +
                                  std::to_string(held / 8) + ").");
          m.Count = uint16_t(held / 8);
        }
      }
      for (auto* a : {&m.StartCode, &m.EndCode, &m.StartGlyph, &m.Plane})
        for (uint32_t k = 1; k <= m.Count; ++k) (*a)[k] = r->u16le();
      if (m.Count == 0 && r->remaining() > 0) s.cmapex.reset();
      else checkPlaneSegments(s);
    }
  });
  readChunk(s, "VYKe", [&] {
    if (auto r = chunk(s, "VYKe"); r && !r->has(ZELK3H::GUIDELINES_FILESIZE)) {
      chunkDamaged(s, "VYKe", "it is shorter than the guide lines it holds; it was left out.");
    } else if (r) {
      ZELK3H::TGUIDELINES g;
      ZELK3H::deserialiseGuides(g, r->data() + r->pos(), ZELK3H::GUIDELINES_FILESIZE);
      s.guides = g;
    }
  });
  readChunk(s, "VYKf", [&] {
    if (auto r = chunk(s, "VYKf")) {
      std::vector<GROUPS::TGROUP> groups;
      if (!GROUPS::PARSEGROUPSDATA(*r, groups))
        chunkDamaged(s, "VYKf", "its glyph groups from group " + std::to_string(groups.size() + 1) + " on could not be read (the " + std::to_string(groups.size()) + " before were kept).");
      s.groups = std::move(groups);
    }
  });
  readChunk(s, "VYKv", [&] {
    if (auto r = chunk(s, "VYKv"); r && COLOURVARHOOKS().READVARSDATA) {
      s.variations = COLOURVARHOOKS().READVARSDATA(*r, uint16_t(s.glyphs.size()));
      if (!s.variations) {
        need(!exchangedTag(s, "VYKv"), GSTAGE_VARIATIONS);
        chunkDamaged(s, "VYKv", "its variation data could not be read; the font opened without its variations.");
      }
    }
  });
  checkSourceCount(s);
}

// The glyph count of the font the file was written from: the file's glyph records, unless glyphs
// were added or removed before it was written (a save then leaves out the tables that number
// glyphs, as it would have). The count in the header is held to the tables carried that tell
// how many glyphs they were made for (gvar, LTSH, hdmx, vmtx): where they say the count of the
// records and not the header's, the header is damaged.
void checkSourceCount(TStage& s) {
  const uint32_t records = uint32_t(s.glyphs.size()), listed = s.head.SOURCEGLYPHS;
  if (listed == records) return;
  // whether a chunk says the font had n glyphs: 1 yes, 0 no, -1 it does not tell
  // (the chunks a save copies may lie past the records the lookups search)
  auto chunk = [&](const char (&tag)[5]) -> std::optional<zelk::ByteReader> {
    for (int i = 1; i <= s.head.NUMCHUNKS; ++i)
      if (s.head.DIR[i].tag() == TAG(tag)) return zelk::ByteReader(s.bytes->data() + s.head.DIR[i].offset(), s.head.DIR[i].length());
    return std::nullopt;
  };
  auto says = [&](uint32_t n) {
    int verdict = -1;
    auto hold = [&](bool yes) { verdict = verdict == 0 ? 0 : (yes ? 1 : 0); };
    if (auto r = chunk("gvar"); r && r->size() >= 14) hold(zelk::getBE16(r->data() + 12) == n);
    if (auto r = chunk("LTSH"); r && r->size() >= 4) hold(zelk::getBE16(r->data() + 2) == n);
    if (auto r = chunk("hdmx"); r && r->size() >= 8) hold(((n + 2 + 3) & ~3u) == zelk::getBE32(r->data() + 4));
    std::array<uint8_t, 36> vhea{};
    if (copiedChunk(s, "vhea", vhea) >= 36)
      if (auto r = chunk("vmtx")) {
        const uint32_t longs = zelk::getBE16(vhea.data() + 34);
        hold(longs >= 1 && longs <= n && r->size() == 4 * size_t(longs) + 2 * size_t(n - longs));
      }
    return verdict;
  };
  if (says(records) == 1 && says(listed) != 1) {
    s.damage.push_back("Its header gives the font it was written from " + std::to_string(listed) +
                       " glyphs where it holds " + std::to_string(records) + ", as its tables do (read as " +
                       std::to_string(records) + ").");
    s.head.SOURCEGLYPHS = uint16_t(records);
  }
}

// A cubic outline whose record held a box that does not fit it is measured as it is stored (the
// box of its curves' extremes); one that keeps its origin moves its lsb with the xMin.
void measureCubicBoxes(const std::vector<std::pair<uint16_t, bool>>& glyphs) {
  if (glyphs.empty()) return;
  auto nodes = NODESUNIT::newNodes();
  auto temp = std::make_unique<TEMPGLYPH>();
  for (const auto& [g, keepOrigin] : glyphs) {
    OPENGLYPH(*nodes, *temp, g, false);
    // an outline that gives no box (it opens with no points) keeps the box of its on-curve points
    const NODESUNIT::TBOUND b = NODESUNIT::BOUNDS_GLYPHNEXACT(*nodes);
    if (b.xMin > b.xMax || b.yMin > b.yMax) continue;
    if (keepOrigin) HMTXW()[g + 1].setLsb(zelk::clamp16(int32_t(HMTXW()[g + 1].lsb()) + b.xMin - GLYPHDATA[g].xMin()));
    GLYPHDATA[g].setBox(b);
  }
}

// What is damaged when a check of a stage failed without words of its own.
std::string stageWords(int32_t stage) {
  switch (stage) {
    case GSTAGE_GLYPHS: return "Its glyph records are damaged.";
    case GSTAGE_METRICS: return "Its metrics record is missing or damaged.";
    case GSTAGE_CMAP: return "Its character map is damaged: it runs past the end of the file.";
    case GSTAGE_DIRECTORY: return "Its chunk directory is damaged: a chunk lies outside the file.";
    case GSTAGE_NAMES: return "Its name records are missing or damaged.";
    case GSTAGE_KERN: return "Its kerning pairs are damaged.";
    case GSTAGE_GASP: return "Its gasp ranges are damaged.";
    case GSTAGE_HINTS: return "Its PostScript hint values are damaged.";
    case GSTAGE_POST: return "Its glyph names are damaged.";
    case GSTAGE_OT: return "Its list of feature files is damaged.";
    case GSTAGE_CMAPEX: return "Its character map beyond the Basic Multilingual Plane is damaged.";
    case GSTAGE_GUIDES: return "Its guide lines are damaged.";
    case GSTAGE_GROUPS: return "Its glyph groups are damaged.";
    case GSTAGE_VARIATIONS: return "Its variation data are damaged.";
    default: return "Its data are damaged.";
  }
}

// ---- applying the staged file ------------------------------------------------------------------

// Everything of a font, as an empty session has it.
void clearFont() {
  COLOURVAR().CLEAR_VARS();
  GROUPS::CLEARGROUPS();
  ZELK3H::GUIDELINES = ZELK3H::TGUIDELINES{};
  ZELK3H::GUIDELINES.SNAPMETRICS = 1;
  OS2TABLE.fill(0);
  POSTTABLE.fill(0);
  MAXPTABLE.fill(0);
  HEADTABLE.fill(0);
  HHEATABLE.fill(0);
  VHEATABLE.fill(0);
  ZELK3H::GASP = ZELK3H::TGASP{};
  OHINT::OH_CLEAR();
  CLEARPSDATA();
  COLOURVAR().CLEARCOLOURINFO();
  KERNST::NUMKERNS = 0;
  KERNHEADER = TKERNHEADER{};
  METRICS = ZELK3H::TMETRICS{};
  ZELK3H::resetCCDStore(ZELK3H::CCDSTORE);
  ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
  CMAPEX::CMAP2W().clear();
  CMAPEX::CMAP2EXW().clear();
  GLYPHDATA.fill(TGLYPHDATA{});
  HMTXW().fill(THMETRIC{});
  NUMGLYPHS = 0;
  NUMHMETRICS = EXTRAHMETRICS = NUMVMETRICS = 0;
  NAMECOUNT = 0;
  NAMESDATA.header.fill(0);
  ZELK3H::ZERONAMES();
}

void addGlyphs(const TStage& s) {
  const uint32_t base = NUMGLYPHS;
  PROG = 0;
  for (size_t k = 0; k < s.glyphs.size(); ++k) {
    PROGRESSSTEP(int64_t(k) + 1, int64_t(s.glyphs.size()));
    const TStagedGlyph& g = s.glyphs[k];
    const uint32_t glyph = base + uint32_t(k);
    GLYPHDATA[glyph] = g.rec;
    GLYPHDATA[glyph].setDecodedMark(-1);
    UNISTORE::USSTARTNEW();
    if (g.own) {
      if (!g.own->empty()) UNISTORE::USWRITE(g.own->data(), uint32_t(g.own->size()));
    } else if (g.entryLen > 0) {
      UNISTORE::USWRITE(s.bytes->data() + g.entryAt, g.entryLen);
    }
    UNISTORE::USENDNEW();
    HMTXW()[glyph + 1] = g.metric;
    if (g.rec.instructionLength() != 0 && METRICS.HINTSTATE == 0) METRICS.HINTSTATE = ZELK3H::INC_BOTH;
  }
  NUMGLYPHS = uint16_t(base + s.glyphs.size());
  NOTEGLYPHSLOTS();
  NUMHMETRICS = NUMGLYPHS;  // every glyph has its own metric pair
  EXTRAHMETRICS = 0;
}

// The font's names as a name table of its own, appended to the work copy: the tables a later
// save copies (fvar, STAT and the like) keep finding their names (IDs 256 and up) there. The
// name chunk is the table's records and strings; the table adds its 6-byte header. Returns the
// table's offset, 0 when the file has no names.
uint32_t appendNameTable(TStage& s, std::vector<uint8_t>& work) {
  const int32_t i = chunkIndex(s.head, TAG("name"));
  if (i == 0 || s.names.count == 0) return 0;
  const uint32_t len = s.head.DIR[i].length(), at = s.head.DIR[i].offset();
  if (len > 0xFFFF0000u || !namesFit(s.bytes->data() + at, len, s.names.count)) return 0;
  while (work.size() % 4) work.push_back(0);
  if (work.size() > 0xFFFFFFFFu - len - 6) return 0;
  const uint32_t start = uint32_t(work.size());
  uint8_t head[6];
  zelk::putBE16(head, 0);
  zelk::putBE16(head + 2, s.names.count);
  zelk::putBE16(head + 4, uint16_t(6 + GNAMERECORDSIZE * s.names.count));
  work.insert(work.end(), head, head + 6);
  work.insert(work.end(), s.bytes->begin() + at, s.bytes->begin() + at + len);
  s.nameTableLength = len + 6;
  return start;
}

// Chunks the program writes anew on every save; the source directory keeps only the chunks a
// later save copies.
bool regenerated(const TTABLETYPE& tag, bool kernRaw) {
  for (const char* t : {"name", "gasp", "VYKa", "VYKb", "VYKc", "VYKd", "VYKe", "VYKf", "VYKv"})
    if (tag == TTABLETYPE{t[0], t[1], t[2], t[3]}) return true;
  return tag == TAG("kern") && !kernRaw;
}

void callColour(const TStage& s, const char (&tag)[5], size_t headSize, bool glyphs) {
  const auto& hooks = COLOURVARHOOKS();
  const int32_t i = chunkIndex(s.head, TAG(tag));
  if (i == 0) return;
  zelk::ByteReader f(*s.bytes);
  std::vector<uint8_t> header(headSize, 0);
  if (!f.seek(s.head.DIR[i].offset())) return;
  f.bytes(header.data(), std::min<size_t>({headSize, s.head.DIR[i].length(), f.remaining()}));
  try {  // the colour readers' results are not checked
    if (glyphs) {
      const auto& hook = tag[0] == 's' ? hooks.READSBIXINFO : hooks.READSVGINFO;
      if (hook) hook(f, header, NUMGLYPHS);
    } else {
      const auto& hook = tag[0] == 'C' && tag[1] == 'O' ? hooks.READCOLRINFO : hooks.READCPALINFO;
      if (hook) hook(f, header);
    }
  } catch (const std::exception&) {
  }
}

void applyFont(TStage& s) {
  NODESUNIT::FPOSTSCRIPT = s.postscript;
  SOURCEGLYPHCOUNT = s.head.SOURCEGLYPHS;
  FORGETREMOVEDGLYPHS();
  GLYFDAMAGE.clear();  // no glyph of this font was read from a glyf table
  METRICS = s.metrics;

  CMAPEX::CMAP2W().clear();
  CMAPEX::CMAP2W().Count = uint16_t(s.cmapStart.size());
  for (size_t k = 0; k < s.cmapStart.size(); ++k) {
    CMAPEX::CMAP2W().StartCode[k + 1] = s.cmapStart[k];
    CMAPEX::CMAP2W().EndCode[k + 1] = s.cmapEnd[k];
    CMAPEX::CMAP2W().StartGlyph[k + 1] = s.cmapGlyph[k];
  }

  NAMECOUNT = s.names.count;
  zelk::putBE16(NAMESDATA.header.data() + 2, NAMECOUNT);
  zelk::putBE16(NAMESDATA.header.data() + 4, uint16_t(6 + GNAMERECORDSIZE * NAMECOUNT));
  for (uint32_t k = 1; k <= NAMECOUNT; ++k) {
    NAMESDATA.records[k] = s.names.records[k - 1];
    NAMESDATA.strings[k] = s.names.strings[k - 1];
  }
  GETNAMES();
  // An empty Unicode-platform record only marks a font whose character map has a Unicode-platform
  // subtable (the writer adds it when the font has no such names): reading it set that flag; it
  // is no name of the font.
  uint16_t kept = 0;
  for (uint32_t k = 1; k <= NAMECOUNT; ++k) {
    if (NAMESDATA.records[k].platformID() == 0 && NAMESDATA.strings[k].empty()) continue;
    ++kept;
    if (kept != k) {
      NAMESDATA.records[kept] = NAMESDATA.records[k];
      NAMESDATA.strings[kept] = std::move(NAMESDATA.strings[k]);
    }
  }
  for (uint32_t k = kept + 1; k <= NAMECOUNT; ++k) {
    NAMESDATA.records[k] = TNAMERECORD{};
    NAMESDATA.strings[k].clear();
  }
  NAMECOUNT = kept;
  zelk::putBE16(NAMESDATA.header.data() + 2, NAMECOUNT);
  zelk::putBE16(NAMESDATA.header.data() + 4, uint16_t(6 + GNAMERECORDSIZE * NAMECOUNT));

  // The vertical header and the OS/2 table as the opened font had them (the OS/2 fields live in
  // the metrics record; the image keeps the table's version and the fields of later versions).
  if (copiedChunk(s, "vhea", VHEATABLE) >= 36) NUMVMETRICS = zelk::getBE16(VHEATABLE.data() + 34);
  else VHEATABLE.fill(0);
  copiedChunk(s, "OS/2", OS2TABLE);

  if (s.kern) {
    std::memcpy(KERNHEADER.version.data(), s.kern->head.data(), 2);
    std::memcpy(KERNHEADER.ms.data(), s.kern->head.data() + 2, 16);
    KERNST::NUMKERNS = uint16_t(s.kern->pairs.size());
    for (size_t k = 0; k < s.kern->pairs.size(); ++k) KERNST::KERNDATAW()[k + 1] = s.kern->pairs[k];
    KERNHEADER.kept = std::move(s.kern->kept);
    KERNHEADER.keptCount = s.kern->keptCount;
  }
  callColour(s, "COLR", 14, false);
  callColour(s, "CPAL", 12, false);
  callColour(s, "SVG ", 10, true);
  callColour(s, "sbix", 8, true);
  if (s.gasp) {
    ZELK3H::GASP = *s.gasp;
    METRICS.GASPREAD = METRICS.GASPREAD2 = -1;
    METRICS.GASPSTATE = ZELK3H::INC_BOTH;
  }
  if (s.hints) ZELK3H::CCDSTORE = *s.hints;
  if (s.post) {
    ZELK3H::TOTPS& ps = ZELK3H::OTPSW();
    for (size_t g = 0; g < s.post->names.size(); ++g) {
      ps.use(int(g));
      ps.IDS[g + 1] = s.post->ids[g];
      if (!s.post->names[g].empty()) ps.setName(int(g), s.post->names[g]);
    }
  }
  if (s.ot) ZELK3H::OTRECORD = s.ot->rec;
  if (s.cmapex) CMAPEX::CMAP2EXW() = *s.cmapex;
  if (s.guides) ZELK3H::GUIDELINES = *s.guides;
  if (s.groups) GROUPS::SETGROUPS(std::move(*s.groups));
  if (s.variations) {
    s.variations();
    // (the variations of a glyph kept empty were made for the points it had)
    if (auto& keep = COLOURVARHOOKS().KEEPPHANTOMVARIATIONS)
      for (uint32_t g : s.emptied) keep(uint16_t(g));
  }

  // The file becomes the source of every table a later save copies.
  const bool kernRaw = (METRICS.KERNSTATE & ZELK3H::INC_KERNNOTLOADED) != 0;
  SOURCEDIR.fill(TTableRecord{});
  uint16_t n = 0;
  for (int i = 1; i <= s.head.NUMCHUNKS; ++i)
    if (!regenerated(s.head.DIR[i].tag(), kernRaw)) SOURCEDIR[++n] = s.head.DIR[i];
  if (s.nameTableAt != 0 && n < MAXTABLES) {
    TTableRecord& rec = SOURCEDIR[++n];
    rec.setTag(TAG("name"));
    rec.setOffset(s.nameTableAt);
    rec.setLength(s.nameTableLength);
  }
  SOURCEHEADER.fill(0);
  zelk::putBE32(SOURCEHEADER.data(), NODESUNIT::FPOSTSCRIPT ? 0x4F54544Fu : 0x00010000u);
  zelk::putBE16(SOURCEHEADER.data() + 4, n);
  TABLEDIR = SOURCEDIR;
  NUMTABLES = n;
}

int32_t readBytes(bool fontopen, const std::vector<uint8_t>& bytes) {
  TStage s;
  s.bytes = &bytes;
  GFSREFUSAL.clear();
  GFSMENDED.clear();
  GFSDAMAGE.clear();
  ETRACK = GSTAGE_HEADER;
  checkHeadSum(s);
  GFSREFUSAL = GFSHEADERREFUSAL(s.bytes->data(), s.bytes->size(), s.bytes->size());
  if (!GFSREFUSAL.empty()) return GFS_NOTREAD;
  s.head = deserialiseGHead(s.bytes->data(), s.bytes->size());
  if (s.headDamaged) {
    // (the fields a file with check values can only hold as this program writes them)
    if (s.head.VERSION != GVERSION && s.head.VERSION != GVERSIONCUBIC) s.head.VERSION = GVERSION;
    if (s.head.PARTIAL != 0 && s.head.PARTIAL != -1) s.head.PARTIAL = s.head.METRICSOFFSET != 0 && s.head.CMAPOFFSET == 0 ? -1 : 0;
  }
  s.partial = s.head.PARTIAL != 0;
  if (fontopen != s.partial) {
    GFSREFUSAL = s.partial ? "It holds only some glyphs of a font (a partial glyph data file): it can only be added "
                             "to an open font, with File > Add (.gfs) data."
                           : "It holds a whole font: it can only be opened with no font open (close the current "
                             "font first).";
    return GFS_WRONGKIND;
  }
  // A header shorter than 848 bytes predates the cubic-outline field.
  s.postscript = s.head.FIRSTRECORD < GHEADSIZE ? 0 : s.head.POSTSCRIPT;

  try {
    s.recordChecks = recordsCarryChecks(s);
    checkRecordCount(s, fontopen ? NUMGLYPHS : 0);
    checkMetricsSum(s);
    s.runSums.reset();  // (taken again when needed: the metrics record may have been mended)
    readGlyphs(s, fontopen ? NUMGLYPHS : 0);
    if (!s.partial) readFontData(s);
    else readPartialEm(s);
    reportRecordNotes(s, fontopen ? NUMGLYPHS : 0);
    checkGlyphMetrics(s, fontopen ? NUMGLYPHS : 0);
  } catch (const TRefused& r) {
    ETRACK = r.stage;
    if (GFSREFUSAL.empty()) GFSREFUSAL = stageWords(r.stage);
    return GFS_NOTREAD;
  }

  if (!s.partial) {
    // The work copy: the bytes just checked, in the private temporary folder.
    ETRACK = GSTAGE_FILE;
    if (zelk::privateTempDir().empty()) {
      ETRACK = STAGE_NOTEMPFOLDER;  // the work copy has nowhere to go
      return GFS_NOTREAD;
    }
    const uint16_t counter = uint16_t(TEMPCOUNT + 1);
    const std::filesystem::path copy =
        zelk::privateTempDir() / ("tmp" + std::to_string(counter) + THISINSTR + ".gfs");
    std::vector<uint8_t> work = *s.bytes;
    s.nameTableAt = appendNameTable(s, work);
    if (!zelk::writeFileAtomic(copy, work.data(), work.size())) return GFS_NOTREAD;
    TEMPCOUNT = counter;
    SOURCEFILE = copy.string();
    clearFont();
    UNISTORE::USCLEAR(THISINSTR);
  }
  // Glyphs drawn on another em are brought to the open font's: added as they came they would
  // show at the wrong size (twice as large from a 2000-unit font in a 1000-unit one).
  GFSADDED = TGFSADDED{};
  if (s.partial && validEm(s.em) && validEm(METRICS.unitsPerEm) && s.em != METRICS.unitsPerEm) {
    GFSADDED.fromEm = s.em;
    GFSADDED.toEm = METRICS.unitsPerEm;
    for (TStagedGlyph& g : s.glyphs)
      if (scaleGlyph(s, g, s.em, METRICS.unitsPerEm)) ++GFSADDED.hintsDropped;
  }
  addGlyphs(s);
  measureCubicBoxes(s.measure);
  GFSMENDED = s.mended;
  GFSDAMAGE = s.damage;
  if (!s.partial) {
    applyFont(s);
    GFSBADSUMS = s.badSums;
    GFSBADSUMSOURCE = SOURCEFILE;
    GFSCOUNTS = {SOURCEFILE, s.head.SOURCEGLYPHS, uint16_t(s.glyphs.size())};
  }
  METRICS.LINKEDMETRICS = 0;
  if (!s.partial && METRICS.COLOURKIND == ZELK3H::COLOUR_SBIX) COLOURVAR().SETSBIXORIGINS();
  if (!s.partial) NOTEOPENEDMETRICS();
  MONOSPACE = METRICS.MONOWIDTH;
  ETRACK = GSTAGE_DONE;
  return GFS_READ;
}

}  // namespace

int32_t ADDGLYPHSELBYTES(bool fontopen, const std::vector<uint8_t>& bytes) {
  try {
    return readBytes(fontopen, bytes);
  } catch (const std::exception&) {
    return GFS_EXCEPTION;
  }
}

std::string GFSHEADERREFUSAL(const uint8_t* b, size_t n, uint64_t fileSize) {
  if (fileSize > GMAXFILESIZE)
    return "It is " + zelk::sizeWords(fileSize) +
           " long, larger than any glyph data file can be (its offsets reach no further than 4 GB).";
  if (n < GHEADSIZEOLD)
    return "It is not a glyph data file: it is " + std::to_string(fileSize) + " bytes long, shorter than the " +
           std::to_string(GHEADSIZE) + "-byte header of one.";
  // a header that carries a check value is judged as written: one bit damaged is undone, and with
  // more its first record lies behind the check values and its version is one this program writes
  std::vector<uint8_t> mended;
  bool damaged = false;
  if (const auto sums = READGSUMS(b, n)) {
    const TSUMVERDICT v = JUDGESUM(b, GHEADSIZE, sums->head);
    if (v.state == TSUMVERDICT::ONEBIT) {
      mended.assign(b, b + GHEADSIZE);
      mended[v.byte] ^= uint8_t(1u << v.bit);
      b = mended.data();
      n = GHEADSIZE;
    }
    damaged = v.state == TSUMVERDICT::DAMAGED;
  }
  TGHEAD head = deserialiseGHead(b, n);
  if (damaged) head.FIRSTRECORD = GFIRSTRECORDNOW;
  if (!head.signatureOk()) return "It is not a glyph data file: its header does not begin as one does.";
  if (head.VERSION > GVERSION && !damaged)
    return "It was written in a later form of glyph data file (version " + std::to_string(head.VERSION) +
           "); this program reads versions up to " + std::to_string(GVERSION) + ".";
  if (head.FIRSTRECORD < GHEADSIZEOLD || head.FIRSTRECORD > fileSize)
    return "Its header is damaged: the glyph records would start at byte " + std::to_string(head.FIRSTRECORD) +
           ", outside the file.";
  return {};
}

int32_t ADDGLYPHSEL(bool fontopen, const std::string& fileName) {
  ETRACK = GSTAGE_FILE;
  GFSREFUSAL.clear();
  GFSMENDED.clear();
  GFSDAMAGE.clear();
  // the header and the size are judged before the file is read whole
  std::vector<uint8_t> head;
  uint64_t size = 0;
  if (!zelk::readFileHead(fileName, GFIRSTRECORDNOW, head, size)) {
    GFSREFUSAL = zelk::readFailureWords(fileName);
    return GFS_NOTREAD;
  }
  ETRACK = GSTAGE_HEADER;
  GFSREFUSAL = GFSHEADERREFUSAL(head.data(), head.size(), size);
  if (!GFSREFUSAL.empty()) return GFS_NOTREAD;
  ETRACK = GSTAGE_FILE;
  const auto bytes = zelk::readWholeFile(fileName);
  if (!bytes) {
    GFSREFUSAL = zelk::readFailureWords(fileName);
    return GFS_NOTREAD;
  }
  return ADDGLYPHSELBYTES(fontopen, *bytes);
}

// ---- chunk readers ----------------------------------------------------------------------------------

bool GREADPOST(zelk::ByteReader& f) {
  const uint32_t width = f.u32le();
  if (!f.ok() || width > 2) return false;
  std::vector<std::pair<uint16_t, std::string>> staged;
  for (uint32_t g = 0; g < NUMGLYPHS; ++g) {
    uint8_t id[2] = {0, 0};
    if (!f.bytes(id, width)) return false;
    const uint8_t n = f.u8();
    std::string name(n, '\0');
    if (!f.ok() || !f.bytes(name.data(), n)) return false;
    staged.emplace_back(zelk::getLE16(id), std::move(name));
  }
  ZELK3H::TOTPS& ps = ZELK3H::OTPSW();
  for (size_t g = 0; g < staged.size(); ++g) {
    ps.use(int(g));
    ps.IDS[g + 1] = staged[g].first;
    if (!staged[g].second.empty()) ps.setName(int(g), staged[g].second);
  }
  return true;
}

bool GREADOT(zelk::ByteReader& f) {
  const int32_t count = f.s32le(), width = f.s32le();
  if (!f.ok() || count < 0 || count > ZELK3H::MAXOTFILES || width < 0 || width > 4) return false;
  ZELK3H::TOTRECORD o = ZELK3H::OTRECORD;
  o.COUNT = count;
  o.WRITTEN = width;
  for (int k = 1; k <= count; ++k) {
    uint8_t flag[4] = {0, 0, 0, 0};
    if (!f.bytes(flag, size_t(width))) return false;
    o.SELECTED[k] = flag[0];
    const uint8_t n = f.u8();
    std::string name(n, '\0');
    if (!f.ok() || !f.bytes(name.data(), n)) return false;
    if (n > 0) o.setName(k, name);
  }
  ZELK3H::OTRECORD = o;
  return true;
}

bool GREADCMAPEX(zelk::ByteReader& f) {
  const uint16_t count = f.u16le();
  if (!f.ok() || !f.has(8u * count)) return false;
  CMAPEX::TCMAP2& m = CMAPEX::CMAP2EXW();
  m.Count = count;
  for (auto* a : {&m.StartCode, &m.EndCode, &m.StartGlyph, &m.Plane})
    for (uint32_t k = 1; k <= count; ++k) (*a)[k] = f.u16le();
  return true;
}

bool GREADGUIDES(zelk::ByteReader& f) {
  if (!f.has(ZELK3H::GUIDELINES_FILESIZE)) return false;
  ZELK3H::deserialiseGuides(ZELK3H::GUIDELINES, f.data() + f.pos(), ZELK3H::GUIDELINES_FILESIZE);
  f.skip(ZELK3H::GUIDELINES_FILESIZE);
  return true;
}

}  // namespace TTHMOD
