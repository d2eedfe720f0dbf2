// Composite assembly: component outlines appended to the composite's outline and placed.
#include "model/hooklist.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_compcuts.h"
#include "model/tthmod_flatsize.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <bitset>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/unistore.h"

namespace TTHMOD {

std::function<bool(NODESUNIT::TNODES&, uint16_t, uint16_t, const TTUPLES&)> INTERPOLATESEAM = HOOKLIST::AWAITED(INTERPOLATESEAM, "TTHMOD::INTERPOLATESEAM");

using NODESUNIT::MAXPOINTS;
using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

namespace {

// An outline record mapped on pages of its own, all zero (the cleared record): calloc, when it
// reuses freed heap memory, clears the whole record, and all its pages are then mapped at once.
struct UnmapNodes {
  void operator()(TNODES* p) const { ::munmap(p, sizeof(TNODES)); }
};
std::unique_ptr<TNODES, UnmapNodes> mappedNodes() {
  void* p = ::mmap(nullptr, sizeof(TNODES), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return std::unique_ptr<TNODES, UnmapNodes>(static_cast<TNODES*>(p));
}

// The work records of the assembly levels, one per level in use, kept for the next composite:
// a fresh outline record (about 570 KB of new zeroed pages) costs more than the whole assembly
// of a small composite. A record is all zero whenever it is not lent; clearing it again needs
// only the slots its outline can have reached. The record comes as untouched zero pages, so
// that only the pages its outlines reach are ever mapped.
struct WorkRecord {
  std::unique_ptr<TNODES, UnmapNodes> nodes = mappedNodes();
  std::unique_ptr<TEMPGLYPH> temp = std::make_unique<TEMPGLYPH>();
};

thread_local std::vector<std::unique_ptr<WorkRecord>> workRecords;
thread_local size_t workInUse = 0;

const TNODES& zeroRecord() {
  static const std::unique_ptr<TNODES> zero = NODESUNIT::newNodes();
  return *zero;
}

// Lends the work record of the next level. whole: the variation code moves the outline, which
// may reach any slot, so the record is cleared whole each time.
class WorkLease {
 public:
  explicit WorkLease(bool whole) : whole_(whole) {
    if (workInUse == workRecords.size()) workRecords.push_back(std::make_unique<WorkRecord>());
    rec_ = workRecords[workInUse++].get();
    // the glyph record needs no clearing: opening a glyph into the record sets it first
  }
  ~WorkLease() {
    clear();
    --workInUse;
  }
  WorkLease(const WorkLease&) = delete;
  WorkLease& operator=(const WorkLease&) = delete;

  TNODES& nodes() { return *rec_->nodes; }
  TEMPGLYPH& temp() { return *rec_->temp; }
  // Makes the record all zero again.
  void clear() {
    if (whole_) {
      *rec_->nodes = zeroRecord();
    } else {
      CLEARDECODED(*rec_->nodes);
    }
    assert(NODESUNIT::SAMENODES(*rec_->nodes, zeroRecord()));
  }

 private:
  WorkRecord* rec_ = nullptr;
  bool whole_;
};

// A growing run of plain values, appended as bytes. It grows through realloc, which moves a large
// block by remapping its pages: its bytes are neither copied nor written twice, and the pages of
// the smaller blocks before it are not mapped and dropped on the way.
template <class T>
class PlainRun {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PlainRun() = default;
  ~PlainRun() { std::free(p_); }
  PlainRun(const PlainRun&) = delete;
  PlainRun& operator=(const PlainRun&) = delete;

  // Room for n more values at the end; what it holds is the caller's to write.
  T* grow(size_t n) {
    if (n > cap_ - size_) {
      const size_t cap = std::max({size_ + n, 2 * cap_, size_t(1024)});
      void* p = std::realloc(static_cast<void*>(p_), cap * sizeof(T));
      if (p == nullptr) throw std::bad_alloc();
      p_ = static_cast<T*>(p);
      cap_ = cap;
    }
    T* at = p_ + size_;
    size_ += n;
    return at;
  }
  void append(const T* from, size_t n) {
    if (n > 0) std::memcpy(static_cast<void*>(grow(n)), from, n * sizeof(T));
  }
  void clear() { size_ = 0; }
  // Clears it and gives its room back.
  void release() {
    std::free(static_cast<void*>(p_));
    p_ = nullptr;
    size_ = cap_ = 0;
  }
  size_t size() const { return size_; }
  size_t capacity() const { return cap_; }
  const T* data() const { return p_; }

 private:
  T* p_ = nullptr;
  size_t size_ = 0, cap_ = 0;
};

// The outlines of simple glyphs as opened, kept while a ComponentOutlines scope lives, one after
// another in three arrays: the contour tables (1-based, entry 0 unused: starts, then counts), the
// points (positions, then outgoing, incoming and quadratic controls, each for slots 0 up to the
// last one the contours reach) and the flags of those slots. The arrays keep their room from one
// scope to the next, so that a run does not map fresh pages for what the run before held.
struct KeptArrays {
  PlainRun<uint16_t> tables;
  PlainRun<TPOINT> points;
  PlainRun<uint8_t> flags;
};
thread_local KeptArrays keptArrays;

// One kept outline: where its parts begin in keptArrays.
struct KeptOutline {
  int contours = 0;
  size_t table = 0, point = 0, flag = 0, used = 0;
};

struct KeptOutlines {
  std::unordered_map<uint16_t, KeptOutline> byGlyph;  // by glyph index (0-based)
  std::bitset<65536> kept;                            // the glyphs byGlyph holds
};
thread_local KeptOutlines* keptOutlines = nullptr;

// The raw outlines kept in a scope, in records that keep their room from one glyph, and one
// scope, to the next: a run over the glyphs reads them without allocating once it has run before.
struct KeptRaw {
  std::deque<TRawOutline> records;  // records do not move as more are made
  std::vector<uint32_t> free;       // the records no glyph holds
  std::vector<uint32_t> at;         // by glyph index (0-based): its record + 1, 0 for none
  std::vector<uint16_t> held;       // the glyphs given a record in this scope
  // Makes every record free again; a large font's records go when they hold much room.
  void reset() {
    for (const uint16_t g : held) at[g] = 0;
    held.clear();
    constexpr size_t KEEPROOM = size_t(8) << 20;  // bytes
    size_t room = 0;
    for (const TRawOutline& r : records)
      room += r.points.capacity() * sizeof(TPOINT) + r.head.capacity() + r.boxes.capacity() * sizeof(NODESUNIT::TRECT);
    if (room > KEEPROOM) records.clear();
    free.resize(records.size());
    for (size_t k = 0; k < free.size(); ++k) free[k] = uint32_t(free.size() - 1 - k);
  }
};
thread_local KeptRaw keptRaw;

KeptOutline keep(const TNODES& r) {
  KeptArrays& a = keptArrays;
  KeptOutline o;
  o.contours = std::min<int>(r.NumContours, NODESUNIT::MAXCONTOURS);
  const auto n = static_cast<size_t>(o.contours) + 1;
  o.table = a.tables.size();
  a.tables.append(r.ContourStart.data(), n);
  a.tables.append(r.ContourCount.data(), n);
  o.used = static_cast<size_t>(NODESUNIT::USEDSLOTS(r));
  o.point = a.points.size();
  TPOINT* to = a.points.grow(4 * o.used);
  for (const auto* arr : {&r.Points, &r.Control2, &r.Control1, &r.QControl}) {
    std::memcpy(static_cast<void*>(to), arr->data(), o.used * sizeof(TPOINT));
    to += o.used;
  }
  o.flag = a.flags.size();
  a.flags.append(r.PointFlags.data(), o.used);
  return o;
}

// The contours a component adds: those of its own record or of the outline kept for it.
struct ComponentSource {
  int contours = 0;
  const uint16_t* start = nullptr;
  const uint16_t* count = nullptr;
  const TPOINT* points = nullptr;
  const TPOINT* control2 = nullptr;
  const TPOINT* control1 = nullptr;
  const TPOINT* qcontrol = nullptr;
  const uint8_t* flags = nullptr;
};

ComponentSource sourceOf(const TNODES& r) {
  return {r.NumContours, r.ContourStart.data(), r.ContourCount.data(), r.Points.data(), r.Control2.data(),
          r.Control1.data(), r.QControl.data(), r.PointFlags.data()};
}

ComponentSource sourceOf(const KeptOutline& o) {
  const KeptArrays& a = keptArrays;
  const uint16_t* table = a.tables.data() + o.table;
  const TPOINT* points = a.points.data() + o.point;
  return {o.contours, table, table + o.contours + 1, points, points + o.used, points + 2 * o.used, points + 3 * o.used,
          a.flags.data() + o.flag};
}

// The components a CutComponentsOut scope leaves out, sorted by glyph and component; null when
// none lives.
thread_local std::vector<TCOMPONENTCUT>* cutsOut = nullptr;

bool lessCut(const TCOMPONENTCUT& a, const TCOMPONENTCUT& b) {
  return a.glyph != b.glyph ? a.glyph < b.glyph : a.component < b.component;
}

// True when a scope leaves out component i (1-based) of glyph (1-based).
bool leftOut(int32_t glyph, int i) {
  if (cutsOut == nullptr || glyph < 1 || glyph > 0x10000) return false;
  const TCOMPONENTCUT key{uint16_t(glyph - 1), uint16_t(i), false};
  const auto at = std::lower_bound(cutsOut->begin(), cutsOut->end(), key, lessCut);
  return at != cutsOut->end() && at->glyph == key.glyph && at->component == key.component;
}

// One assembly level. active holds the glyphs (1-based) being assembled on the levels above and
// this one; placed counts the components placed so far at every level, which stops a composite
// whose components fan out (each made of many copies of the next) after MAXFLATCOUNT of them.
bool composeLevel(TEMPGLYPH& temp, TNODES& nodes, int32_t glyph, int32_t first, int32_t last, uint16_t vary,
                  const TTUPLES* tuple, std::vector<int32_t>& active, uint64_t& placed) {
  if (static_cast<int>(active.size()) >= MAXCOMPOSEDEPTH) return false;
  active.push_back(glyph);
  const bool moves = vary != 0 && tuple && INTERPOLATESEAM;
  WorkLease lease(moves);
  TNODES* const work = &lease.nodes();
  TEMPGLYPH* const workTemp = &lease.temp();
  bool used = false;
  int k = 0, a = 1;
  bool ok = true;
  const int comps = std::min<int>(nodes.NumComponents, NODESUNIT::MAXCOMPONENTS);
  for (int i = 1; i <= comps && ok; ++i) {
    if (i < first || i > last) continue;
    if (leftOut(glyph, i)) continue;
    if (++placed > MAXFLATCOUNT) {
      ok = false;
      break;
    }
    const uint16_t c = nodes.Components[i].glyph();
    ComponentSource src;
    const KeptOutline* kept = nullptr;
    if (keptOutlines != nullptr && !moves && keptOutlines->kept.test(c)) {
      const auto it = keptOutlines->byGlyph.find(c);
      if (it != keptOutlines->byGlyph.end()) kept = &it->second;
    }
    if (kept != nullptr) {
      src = sourceOf(*kept);
    } else {
      if (used) lease.clear();
      used = true;
      OPENGLYPH(*work, *workTemp, c, false, true);
      if (work->NumComponents > 0) {
        const bool cycle = std::find(active.begin(), active.end(), c + 1) != active.end();
        if (cycle || !composeLevel(*workTemp, *work, c + 1, 0, 9999, vary & 1, tuple, active, placed)) {
          ok = false;
          break;
        }
        NODESUNIT::ADDALLCONTROLSN(*work);
      } else if (moves) {
        INTERPOLATESEAM(*work, 0, c, *tuple);
        NODESUNIT::ADDALLCONTROLSN(*work);
      } else if (keptOutlines != nullptr) {
        keptOutlines->byGlyph.emplace(c, keep(*work));
        keptOutlines->kept.set(c);
      }
      src = sourceOf(*work);
    }
    for (int j = 1; j <= src.contours; ++j) {
      const int s = src.start[j], cnt = src.count[j];
      if (k >= NODESUNIT::MAXCONTOURS || a + cnt > MAXPOINTS || s < 1 || s + cnt > MAXPOINTS) {
        ok = false;  // the composed outline would not fit into TNODES
        break;
      }
      ++k;
      nodes.ContourStart[k] = static_cast<uint16_t>(a);
      // the contour's slots and the one after them, array by array (the source is another record
      // or the kept outlines, never nodes)
      const size_t slots = static_cast<size_t>(cnt) + 1;
      std::copy_n(src.points + s, slots, nodes.Points.data() + a);
      std::copy_n(src.control2 + s, slots, nodes.Control2.data() + a);
      std::copy_n(src.control1 + s, slots, nodes.Control1.data() + a);
      std::copy_n(src.qcontrol + s, slots, nodes.QControl.data() + a);
      std::copy_n(src.flags + s, slots, nodes.PointFlags.data() + a);
      nodes.ContourCount[k] = static_cast<uint16_t>(cnt);
      nodes.ContourTag[k] = static_cast<uint16_t>(i);
      nodes.NumContours = static_cast<uint16_t>(k);
      TRANSFORM(temp, nodes, glyph, k);
      a += cnt + 1;
    }
    nodes.NumContours = static_cast<uint16_t>(k);
  }
  nodes.NumPoints = static_cast<uint16_t>(a - 1);
  nodes.NumContours = static_cast<uint16_t>(k);
  temp.NUMCONTOURS = static_cast<int16_t>(k);
  if (keptOutlines != nullptr) {
    // The record holds nothing beyond its outline's slots (see ComponentOutlines): the flags
    // there are zero already.
    const int end = NODESUNIT::USEDSLOTS(nodes);
    for (int s = 1; s < end; ++s) nodes.PointFlags[s] &= NODESUNIT::PF_KEEP;
    nodes.ComponentFlags.fill(0);
  } else {
    NODESUNIT::ZEROFLAGS(nodes);
  }
  active.pop_back();
  if (!ok) return false;
  if (vary == 1 && tuple && INTERPOLATESEAM) return INTERPOLATESEAM(nodes, 0, static_cast<uint16_t>(glyph - 1), *tuple);
  return true;
}

}  // namespace

ComponentOutlines::ComponentOutlines() {
  if (keptOutlines == nullptr) {
    keptOutlines = new KeptOutlines;
    owner_ = true;
  }
}

ComponentOutlines::~ComponentOutlines() {
  if (!owner_) return;
  delete keptOutlines;
  keptOutlines = nullptr;
  keptRaw.reset();
  // the room stays for the next scope, unless a large font left much of it
  KeptArrays& a = keptArrays;
  constexpr size_t KEEPROOM = size_t(8) << 20;  // bytes
  if (a.points.capacity() * sizeof(TPOINT) > KEEPROOM) {
    a.tables.release();
    a.points.release();
    a.flags.release();
  }
  a.tables.clear();
  a.points.clear();
  a.flags.clear();
}

CutComponentsOut::CutComponentsOut() {
  if (cutsOut != nullptr) return;
  cutsOut = new std::vector<TCOMPONENTCUT>(COMPONENTCUTS());
  owner_ = true;
}

CutComponentsOut::~CutComponentsOut() {
  if (!owner_) return;
  delete cutsOut;
  cutsOut = nullptr;
}

const std::vector<TCOMPONENTCUT>& CutComponentsOut::cuts() const { return *cutsOut; }

std::vector<TCOMPONENTCUT> COMPONENTCUTSNOW() { return cutsOut != nullptr ? *cutsOut : COMPONENTCUTS(); }

void FORGETKEPTOUTLINE(uint16_t g) {
  if (keptOutlines == nullptr) return;
  if (KeptRaw& k = keptRaw; g < k.at.size() && k.at[g] != 0) {
    k.free.push_back(k.at[g] - 1);
    k.at[g] = 0;
  }
  if (!keptOutlines->kept.test(g)) return;
  keptOutlines->byGlyph.erase(g);
  keptOutlines->kept.reset(g);
}

const TRawOutline& KEPTRAWOUTLINE(uint16_t g, void (*read)(uint16_t, TRawOutline&)) {
  if (keptOutlines == nullptr) {
    thread_local TRawOutline once;
    read(g, once);
    return once;
  }
  KeptRaw& k = keptRaw;
  if (k.at.empty()) k.at.assign(65536, 0);
  if (k.at[g] != 0) return k.records[k.at[g] - 1];
  uint32_t r = 0;
  if (!k.free.empty()) {
    r = k.free.back();
    k.free.pop_back();
  } else {
    r = uint32_t(k.records.size());
    k.records.emplace_back();
  }
  read(g, k.records[r]);
  k.at[g] = r + 1;
  k.held.push_back(g);
  return k.records[r];
}

bool COMPOSEVAR(TEMPGLYPH& temp, TNODES& nodes, int32_t glyph, int32_t first, int32_t last, uint16_t vary,
                const TTUPLES* tuple) {
  std::vector<int32_t> active;
  uint64_t placed = 0;
  return composeLevel(temp, nodes, glyph, first, last, vary, tuple, active, placed);
}

bool COMPOSE(TEMPGLYPH& temp, TNODES& nodes, int32_t glyph, int32_t first, int32_t last) {
  return COMPOSEVAR(temp, nodes, glyph, first, last, 0, nullptr);
}

bool TRANSDIRECT(TNODES& nodes, int32_t contour, int16_t dx, int16_t dy) {
  if (contour < 1 || contour > NODESUNIT::MAXCONTOURS) return true;
  const int s = nodes.ContourStart[contour];
  const int e = std::min<int>(s + nodes.ContourCount[contour] + 1, MAXPOINTS);
  for (int i = std::max(s, 1); i <= e; ++i) {
    nodes.Points[i].x += dx;
    nodes.Points[i].y += dy;
    nodes.QControl[i].x += dx;
    nodes.QControl[i].y += dy;
  }
  return true;
}

TCOMPONENTTABLE COMPONENTTABLE() {
  const uint32_t n = NUMGLYPHS;
  TCOMPONENTTABLE t;
  t.first.assign(size_t(n) + 1, 0);
  std::vector<uint8_t> e;
  for (uint32_t g = 0; g < n; ++g) {
    t.first[g] = uint32_t(t.parts.size());
    const TGLYPHDATA& rec = GLYPHDATA[g];
    if (rec.components() == 0) continue;
    UNISTORE::USSELECT(uint16_t(g + 1));
    const size_t at = 1 + size_t(rec.instructionLength());
    const size_t want = std::min<size_t>(UNISTORE::USLENGTH(), at + 18 * size_t(rec.components()));
    e.resize(want);
    if (want <= at || !UNISTORE::USREAD(e.data(), uint32_t(want))) continue;
    for (size_t k = 0; at + 18 * (k + 1) <= want; ++k) t.parts.push_back(zelk::getBE16(e.data() + at + 18 * k + 2));
  }
  t.first[n] = uint32_t(t.parts.size());
  return t;
}

std::vector<uint16_t> COMPOSITESUSING(const TCOMPONENTTABLE& table, const std::vector<uint16_t>& used) {
  const size_t n = table.first.empty() ? 0 : table.first.size() - 1;
  // the composites that name each glyph, as one list per glyph
  std::vector<uint32_t> from(n + 1, 0);
  for (size_t g = 0; g < n; ++g)
    for (uint32_t k = table.first[g]; k < table.first[g + 1]; ++k)
      if (table.parts[k] < n) ++from[table.parts[k] + 1];
  for (size_t g = 0; g < n; ++g) from[g + 1] += from[g];
  std::vector<uint16_t> users(from[n]);
  std::vector<uint32_t> fill(from.begin(), from.end() - 1);
  for (size_t g = 0; g < n; ++g)
    for (uint32_t k = table.first[g]; k < table.first[g + 1]; ++k)
      if (table.parts[k] < n) users[fill[table.parts[k]]++] = uint16_t(g);
  std::vector<uint8_t> seen(n, 0);
  std::vector<uint16_t> todo;
  for (const uint16_t g : used)
    if (g < n && !seen[g]) seen[g] = 2, todo.push_back(g);
  std::vector<uint16_t> out;
  while (!todo.empty()) {
    const uint16_t g = todo.back();
    todo.pop_back();
    for (uint32_t k = from[g]; k < from[g + 1]; ++k) {
      const uint16_t u = users[k];
      if (seen[u]) continue;
      seen[u] = 1;
      out.push_back(u);
      todo.push_back(u);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<TCOMPONENTCUT> COMPONENTCUTS() {
  const uint32_t n = NUMGLYPHS;
  const TCOMPONENTTABLE table = COMPONENTTABLE();
  const std::vector<uint32_t>& first = table.first;
  const std::vector<uint16_t>& parts = table.parts;

  // Each composite is walked once, its components in turn, without recursion (a chain of
  // composites may be as long as the font).
  std::vector<uint8_t> state(n, 0);  // 0 not walked yet, 1 being walked, 2 walked
  struct TStep {
    uint16_t glyph;
    uint32_t next;  // its next component in parts
  };
  std::vector<TStep> path;
  std::vector<TCOMPONENTCUT> cuts;
  for (uint32_t root = 0; root < n; ++root) {
    if (state[root] != 0 || first[root] == first[root + 1]) continue;
    state[root] = 1;
    path.push_back({uint16_t(root), first[root]});
    while (!path.empty()) {
      TStep& step = path.back();
      const uint16_t g = step.glyph;
      if (step.next == first[g + 1]) {
        state[g] = 2;
        path.pop_back();
        continue;
      }
      const uint32_t k = step.next++;
      const uint16_t c = parts[k];
      const uint16_t number = uint16_t(k - first[g] + 1);
      if (c >= n) {
        cuts.push_back({g, number, false});
      } else if (state[c] == 1) {
        cuts.push_back({g, number, true});  // back to a composite being walked: a loop
      } else if (state[c] == 0 && first[c] != first[c + 1]) {
        state[c] = 1;
        path.push_back({c, first[c]});
      }
    }
  }
  std::sort(cuts.begin(), cuts.end(), [](const TCOMPONENTCUT& a, const TCOMPONENTCUT& b) {
    return a.glyph != b.glyph ? a.glyph < b.glyph : a.component < b.component;
  });
  return cuts;
}

NODESUNIT::TPOINT COMPONENTOFFSET(const NODESUNIT::TCOMP& comp) {
  const uint16_t flags = comp.flags();
  if (!(flags & NODESUNIT::ARGS_ARE_XY_VALUES)) return {0, 0};
  const int32_t x = comp.arg1(), y = comp.arg2();
  constexpr uint16_t SCALES =
      NODESUNIT::WE_HAVE_A_SCALE | NODESUNIT::WE_HAVE_AN_X_AND_Y_SCALE | NODESUNIT::WE_HAVE_A_TWO_BY_TWO;
  if (!(flags & NODESUNIT::SCALED_COMPONENT_OFFSET) || !(flags & SCALES)) return {x, y};
  // The row lengths in 16.16 (F2Dot14 values are a quarter of that), then the 16.16 product.
  auto scaled = [](int32_t v, int16_t a, int16_t b) {
    const int64_t length = std::llround(std::hypot(double(a), double(b)) * 4.0);
    const int64_t magnitude = (std::abs(int64_t(v)) * length + 0x8000) >> 16;
    return int32_t(v < 0 ? -magnitude : magnitude);
  };
  return {scaled(x, comp.m11(), comp.m12()), scaled(y, comp.m21(), comp.m22())};
}

bool TRANSFORM(const TEMPGLYPH&, TNODES& nodes, int32_t, int32_t contour) {
  if (contour < 1 || contour > NODESUNIT::MAXCONTOURS) return true;
  const int i = nodes.ContourTag[contour];
  if (i < 1 || i > NODESUNIT::MAXCOMPONENTS) return true;
  const NODESUNIT::TCOMP& comp = nodes.Components[i];
  const uint16_t flags = comp.flags();
  const bool xy = (flags & NODESUNIT::ARGS_ARE_XY_VALUES) != 0;
  const NODESUNIT::TPOINT offset = COMPONENTOFFSET(comp);
  const int16_t x = zelk::clamp16(offset.x), y = zelk::clamp16(offset.y);
  if (xy) TRANSDIRECT(nodes, contour, x, y);
  if (!(flags & (NODESUNIT::WE_HAVE_A_SCALE | NODESUNIT::WE_HAVE_AN_X_AND_Y_SCALE | NODESUNIT::WE_HAVE_A_TWO_BY_TWO)))
    return true;
  auto f2dot14 = [](int16_t v) { return static_cast<long double>(v) / 16384.0L; };
  NODESUNIT::TTRANS t;
  t.m11 = f2dot14(comp.m11());
  t.m12 = f2dot14(comp.m12());
  t.m21 = f2dot14(comp.m21());
  t.m22 = f2dot14(comp.m22());
  const NODESUNIT::TPOINT centre = xy ? NODESUNIT::TPOINT{x, y} : NODESUNIT::TPOINT{0, 0};
  NODESUNIT::NTRANSCONTOUR(nodes, nodes, contour, t, centre);
  return true;
}

}  // namespace TTHMOD
