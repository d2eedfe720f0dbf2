// Global outlines, index arithmetic and the flag tests of the outline record.
#include "model/nodesunit_core.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#define ZELK_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZELK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZELK_POISON(p, n) ((void)(p), (void)(n))
#define ZELK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace NODESUNIT {

TNODES NODES;
TNODES NODESCLIP;
TNODES COLOURNODES;
TNODES DEFAULTNODES;
TNODES BASENODES;
int32_t FPOSTSCRIPT = 0;

// ---- index arithmetic ------------------------------------------------------------------------

int NODEREFB(const TNODES& r, int c, int k) { return r.ContourStart[c] + k - 1; }
int NODEREF(int c, int k) { return NODEREFB(NODES, c, k); }

// The point before point k; point 1 wraps to the last-but-one point (the closing point is skipped).
int PREVREFB(const TNODES& r, int c, int k) {
  if (k <= 1) return r.ContourStart[c] + r.ContourCount[c] - 2;
  return r.ContourStart[c] + k - 2;
}
int PREVREF(int c, int k) { return PREVREFB(NODES, c, k); }

// The point after point k; from the last-but-one point it wraps over the closing point to point 1.
int NEXTREFB(const TNODES& r, int c, int k) {
  if (k < r.ContourCount[c] - 1) return r.ContourStart[c] + k;
  return r.ContourStart[c];
}
int NEXTREF(int c, int k) { return NEXTREFB(NODES, c, k); }

int NEXTREFCLOSED(int c, int k) {
  const TNODES& r = NODES;
  if (k < r.ContourCount[c]) return r.ContourStart[c] + k;
  if (CONTOURCLOSED(c)) return r.ContourStart[c] + 1;
  return r.ContourStart[c] + k - 1;
}

// ---- flag and geometry tests -------------------------------------------------------------------

bool ONNODE(const TNODES& r, int slot) { return (r.PointFlags[slot] & PF_ONCURVE) != 0; }
bool OFFPOINT(const TNODES& r, int slot) { return (r.PointFlags[slot] & PF_CURVE) != 0; }
bool LINKEDSYM(const TNODES& r, int slot) { return (r.PointFlags[slot] & PF_LINKED) != 0; }

bool NCONTOURCLOSED(const TNODES& r, int c) {
  const int first = firstSlot(r, c);
  const int last = std::max(lastSlot(r, c), 0);
  if (r.Points[first] == r.Points[last]) return true;
  return (r.PointFlags[first] & PF_ONCURVE) == 0;
}
bool CONTOURCLOSED(int c) { return NCONTOURCLOSED(NODES, c); }

bool STOREDFROMCONTROL(const TNODES& r, int c) {
  if (r.IsCubic || !validContour(r, c) || r.ContourCount[c] < 2) return false;
  const int first = firstSlot(r, c), last = lastSlot(r, c);
  if (first < 1 || last > MAXPOINTS) return false;
  constexpr uint8_t marks = PF_STOREDLAST | PF_ONCURVE | PF_CURVE;
  return (r.PointFlags[first] & marks) == marks && (r.PointFlags[last] & PF_ONCURVE) &&
         r.Points[first] == r.Points[last];
}

bool COMPPOINT(const TPOINT& a, const TPOINT& b) { return a.x == b.x && a.y == b.y; }

bool NIFSELCONTOUR(const TNODES& r, int c, int mode) {
  for (int i = firstSlot(r, c); i <= lastSlot(r, c); ++i) {
    const uint8_t f = r.PointFlags[i];
    if ((f & PF_SELECTED) || (mode == 2 && (f & PF_QSELECTED))) return true;
  }
  return false;
}
bool IFSELCONTOUR(int c, int mode) { return NIFSELCONTOUR(NODES, c, mode); }

bool IFANYSEL(int mode) {
  for (int c = 1; c <= NODES.NumContours; ++c)
    if (IFSELCONTOUR(c, mode)) return true;
  return false;
}

// ---- counters and accessors ------------------------------------------------------------------

int32_t COUNTNODES() {
  const TNODES& r = NODES;
  int32_t total = 0;
  for (int c = 1; c <= r.NumContours; ++c) {
    // the closing point of a closed contour repeats its first point: it is not counted, whatever
    // its flags say (an outline moved to a master copies the first point's flags onto it)
    const int counted = std::max(r.ContourCount[c] - (CONTOURCLOSED(c) ? 1 : 0), 0);
    if (r.IsCubic) {
      total += counted;
    } else {
      const int first = firstSlot(r, c);
      for (int i = first; i < first + counted; ++i) {
        if (r.PointFlags[i] & PF_ONCURVE) ++total;
        if (r.PointFlags[i] & PF_CURVE) ++total;
      }
    }
  }
  return total;
}

uint16_t COUNTSELECTPOINTS() {
  const TNODES& r = NODES;
  uint16_t n = 0;
  for (int c = 1; c <= r.NumContours; ++c)
    for (int i = firstSlot(r, c); i <= lastSlot(r, c); ++i)
      if (r.PointFlags[i] & (PF_SELECTED | PF_QSELECTED)) ++n;
  return n;
}

SELECTARRAY GETSELECTEDARRAY() {
  const TNODES& r = NODES;
  SELECTARRAY out{};
  int found = 0;
  for (int c = 1; c <= r.NumContours && found < 3; ++c) {
    for (int k = 1; k <= r.ContourCount[c] - 1 && found < 3; ++k) {
      if (r.PointFlags[NODEREFB(r, c, k)] & (PF_SELECTED | PF_QSELECTED)) {
        out[2 * found + 1] = static_cast<uint16_t>(c);
        out[2 * found + 2] = static_cast<uint16_t>(k);
        ++found;
      }
    }
  }
  return out;
}

TPOINT PCONTROL1(int slot) {
  return {NODES.Points[slot].x + NODES.Control1[slot].x, NODES.Points[slot].y + NODES.Control1[slot].y};
}
TPOINT PCONTROL2(int slot) {
  return {NODES.Points[slot].x + NODES.Control2[slot].x, NODES.Points[slot].y + NODES.Control2[slot].y};
}
void SCONTROL1(int slot, const TPOINT& p) {
  NODES.Control1[slot] = {p.x - NODES.Points[slot].x, p.y - NODES.Points[slot].y};
}
void SCONTROL2(int slot, const TPOINT& p) {
  NODES.Control2[slot] = {p.x - NODES.Points[slot].x, p.y - NODES.Points[slot].y};
}

void CALCNODE1(TNODES& r, int slot) {
  r.Control1[slot].x -= r.Points[slot].x;
  r.Control1[slot].y -= r.Points[slot].y;
}
void CALCNODE2(TNODES& r, int slot) {
  r.Control2[slot].x -= r.Points[slot].x;
  r.Control2[slot].y -= r.Points[slot].y;
}

void CLEANENDPOINTS(int c) {
  if (!validContour(NODES, c) || CONTOURCLOSED(c)) return;
  NODES.Control2[lastSlot(NODES, c)] = {};
  NODES.Control1[firstSlot(NODES, c)] = {};
}

void ZEROFLAGS(TNODES& r) {
  for (int i = 1; i <= MAXPOINTS; ++i) r.PointFlags[i] &= PF_KEEP;
  r.ComponentFlags.fill(0);
}

uint16_t SWAPWORD(uint16_t v) { return static_cast<uint16_t>((v << 8) | (v >> 8)); }

// ---- copies of the used part -----------------------------------------------------------------

static_assert(std::is_trivially_copyable_v<TNODES>, "outline records are copied and cleared as bytes");
static_assert(std::is_aggregate_v<TNODES> && std::is_trivially_destructible_v<TNODES>,
              "a record is made by allocating zeroed memory");

namespace {

// Records given back, kept for the next ones asked for. A loop that takes a record for each glyph
// (opening, storing, measuring every glyph of a font) then reuses memory already in place: the
// allocator hands blocks this large back to the system when they are freed, and a fresh one costs
// a mapping, a page fault for every page the record's clearing touches, and an unmapping.
constexpr size_t KEPTRECORDS = 4;
struct TKeptRecords {
  std::mutex lock;
  std::array<void*, KEPTRECORDS> records{};
  size_t count = 0;
};
TKeptRecords& keptRecords() {
  static TKeptRecords* kept = new TKeptRecords;  // never destroyed: records may go after it would
  return *kept;
}

}  // namespace

void* TNODES::operator new(std::size_t size) {
  void* p = nullptr;
  if (size == sizeof(TNODES)) {
    TKeptRecords& k = keptRecords();
    const std::lock_guard<std::mutex> hold(k.lock);
    if (k.count > 0) p = k.records[--k.count];
  }
  if (p) {
    ZELK_UNPOISON(p, size);
    std::memset(p, 0, size);
    return p;
  }
  if ((p = std::calloc(1, size))) return p;
  throw std::bad_alloc();
}

void TNODES::operator delete(void* p) noexcept {
  if (!p) return;
  {
    TKeptRecords& k = keptRecords();
    const std::lock_guard<std::mutex> hold(k.lock);
    if (k.count < KEPTRECORDS) {
      k.records[k.count++] = p;
      ZELK_POISON(p, sizeof(TNODES));  // a kept record is no one's until it is handed out again
      return;
    }
  }
  std::free(p);
}

std::unique_ptr<TNODES> newNodes() {
  // all-zero bytes are the cleared record (ZERONODES); the allocation begins its lifetime
  return std::unique_ptr<TNODES>(static_cast<TNODES*>(TNODES::operator new(sizeof(TNODES))));
}

int USEDSLOTS(const TNODES& r) {
  int end = r.NumPoints;
  const int contours = std::min<int>(r.NumContours + 1, MAXCONTOURS + 1);
  for (int c = 1; c <= contours; ++c) end = std::max(end, r.ContourStart[c] + r.ContourCount[c]);
  return std::min(end + 2, MAXPOINTS + 1);
}

namespace {

// The point arrays: slots [from, to) of each.
template <typename F>
void eachPointArray(TNODES& r, F&& f) {
  f(r.Points.data(), sizeof(TPOINT));
  f(r.Control2.data(), sizeof(TPOINT));
  f(r.Control1.data(), sizeof(TPOINT));
  f(r.QControl.data(), sizeof(TPOINT));
  f(r.PointFlags.data(), sizeof(uint8_t));
  f(r.PointHint.data(), sizeof(uint16_t));
}

// Everything but the point arrays.
void copyTables(TNODES& to, const TNODES& from) {
  to.NumContours = from.NumContours;
  to.NumComponents = from.NumComponents;
  to.NumPoints = from.NumPoints;
  to.ContourStart = from.ContourStart;
  to.ContourCount = from.ContourCount;
  to.ContourTag = from.ContourTag;
  to.Components = from.Components;
  to.ComponentFlags = from.ComponentFlags;
  to.OriginX = from.OriginX;
  to.AdvanceX = from.AdvanceX;
  to.Changed = from.Changed;
  to.Bounds = from.Bounds;
  to.IsCubic = from.IsCubic;
  to.ColourLayers = from.ColourLayers;
}

}  // namespace

void COPYNODES(TNODES& to, const TNODES& from) {
  if (&to == &from) return;
  const size_t n = static_cast<size_t>(USEDSLOTS(from));
  const size_t old = static_cast<size_t>(USEDSLOTS(to));
  const auto* base = reinterpret_cast<const unsigned char*>(&from);
  auto* target = reinterpret_cast<unsigned char*>(&to);
  eachPointArray(to, [&](void* array, size_t size) {
    auto* a = static_cast<unsigned char*>(array);
    std::memcpy(a, base + (a - target), n * size);
    if (old > n) std::memset(a + n * size, 0, (old - n) * size);
  });
  copyTables(to, from);
}

// CLEARNODES clears the point arrays by the slots in use and the rest of the record whole: the
// point arrays lie together between the contour counts and the contour tags.
static_assert(offsetof(TNODES, ContourCount) + sizeof(TNODES::ContourCount) <= offsetof(TNODES, Points) &&
              offsetof(TNODES, Points) < offsetof(TNODES, Control2) &&
              offsetof(TNODES, Control2) < offsetof(TNODES, Control1) &&
              offsetof(TNODES, Control1) < offsetof(TNODES, QControl) &&
              offsetof(TNODES, QControl) < offsetof(TNODES, PointFlags) &&
              offsetof(TNODES, PointFlags) < offsetof(TNODES, PointHint) &&
              offsetof(TNODES, PointHint) + sizeof(TNODES::PointHint) <= offsetof(TNODES, ContourTag) &&
              offsetof(TNODES, NumContours) == 0);

void CLEARNODES(TNODES& r) {
  const size_t n = static_cast<size_t>(USEDSLOTS(r));
  eachPointArray(r, [&](void* array, size_t size) { std::memset(array, 0, n * size); });
  // everything but the point arrays: the counts and contour tables before them, the contour
  // tags, components and the rest after them (a cleared record is all zero bytes)
  auto* bytes = reinterpret_cast<unsigned char*>(&r);
  auto* points = reinterpret_cast<unsigned char*>(r.Points.data());
  auto* tags = reinterpret_cast<unsigned char*>(r.ContourTag.data());
  std::memset(bytes, 0, size_t(points - bytes));
  std::memset(tags, 0, size_t(bytes + sizeof(TNODES) - tags));
}

namespace {

// Zeroes the bytes of r from offset from up to offset to.
void zeroBytes(TNODES& r, size_t from, size_t to) {
  if (to > from) std::memset(reinterpret_cast<unsigned char*>(&r) + from, 0, to - from);
}

}  // namespace

static_assert(offsetof(TNODES, ContourStart) < offsetof(TNODES, ContourCount) &&
              offsetof(TNODES, ContourCount) < offsetof(TNODES, Points) &&
              offsetof(TNODES, PointHint) < offsetof(TNODES, ContourTag) &&
              offsetof(TNODES, ContourTag) < offsetof(TNODES, Components) &&
              offsetof(TNODES, Components) < offsetof(TNODES, ComponentFlags) &&
              offsetof(TNODES, ComponentFlags) < offsetof(TNODES, OriginX) &&
              offsetof(TNODES, OriginX) < offsetof(TNODES, ColourLayers));

void CLEARUSED(TNODES& r) {
  // the contour entries up to the scratch one after the last contour, the components counted
  const size_t contours = static_cast<size_t>(std::min<int>(r.NumContours + 1, MAXCONTOURS + 1)) + 1;
  const size_t components = static_cast<size_t>(std::min<int>(r.NumComponents, MAXCOMPONENTS)) + 1;
  const size_t n = static_cast<size_t>(USEDSLOTS(r));
  eachPointArray(r, [&](void* array, size_t size) { std::memset(array, 0, n * size); });
  std::memset(r.ContourStart.data(), 0, contours * sizeof(uint16_t));
  std::memset(r.ContourCount.data(), 0, contours * sizeof(uint16_t));
  std::memset(r.ContourTag.data(), 0, contours * sizeof(uint16_t));
  std::memset(static_cast<void*>(r.Components.data()), 0, components * sizeof(TCOMP));
  std::memset(r.ComponentFlags.data(), 0, components);
  // the counts before the tables, the gaps between the arrays, and every field after the
  // component flags (the colour layers whole: they are small)
  zeroBytes(r, 0, offsetof(TNODES, ContourStart));
  zeroBytes(r, offsetof(TNODES, ContourCount) + sizeof(TNODES::ContourCount), offsetof(TNODES, Points));
  zeroBytes(r, offsetof(TNODES, PointFlags) + sizeof(TNODES::PointFlags), offsetof(TNODES, PointHint));
  zeroBytes(r, offsetof(TNODES, PointHint) + sizeof(TNODES::PointHint), offsetof(TNODES, ContourTag));
  zeroBytes(r, offsetof(TNODES, ComponentFlags) + sizeof(TNODES::ComponentFlags), sizeof(TNODES));
}

void ZERONODES(TNODES& r) { std::memset(static_cast<void*>(&r), 0, sizeof(TNODES)); }

bool SAMENODES(const TNODES& a, const TNODES& b) {
  return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(TNODES)) == 0 || a == b;
}

}  // namespace NODESUNIT

namespace NODESUNIT::slotops {

void clear(TNODES& r, int from, int count) {
  from = std::max(from, 0);
  count = std::min(count, MAXPOINTS + 1 - from);
  if (count <= 0) return;
  const auto n = static_cast<size_t>(count);
  eachPointArray(r, [&](void* array, size_t size) {
    std::memset(static_cast<unsigned char*>(array) + static_cast<size_t>(from) * size, 0, n * size);
  });
}

void move(TNODES& r, int from, int to, int count) {
  if (count <= 0 || from == to) return;
  auto mv = [&](auto& a) { std::copy_n(a.begin() + from, count, a.begin() + to); };
  auto mvBack = [&](auto& a) {
    std::copy_backward(a.begin() + from, a.begin() + from + count, a.begin() + to + count);
  };
  if (to < from) {
    mv(r.Points); mv(r.QControl); mv(r.Control1); mv(r.Control2); mv(r.PointFlags);
  } else {
    mvBack(r.Points); mvBack(r.QControl); mvBack(r.Control1); mvBack(r.Control2); mvBack(r.PointFlags);
  }
}

void copy(TNODES& dst, int dslot, const TNODES& src, int sslot) {
  dst.Points[dslot] = src.Points[sslot];
  dst.QControl[dslot] = src.QControl[sslot];
  dst.Control1[dslot] = src.Control1[sslot];
  dst.Control2[dslot] = src.Control2[sslot];
  dst.PointFlags[dslot] = src.PointFlags[sslot];
}

}  // namespace NODESUNIT::slotops
