// The glyph codec: decoding store entries into TNODES and encoding them back.
#include "model/tthmod_codec.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "model/ohint.h"
#include "model/bytes.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/unistore.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

std::function<bool(uint16_t)> HASMASTERSEAM;
std::function<bool(uint16_t, uint16_t, NODESUNIT::TRECT&)> SBIXBOUNDSSEAM;

using NODESUNIT::MAXPOINTS;
using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

namespace {

void clearNodes(TNODES& n) { NODESUNIT::ZERONODES(n); }

TPOINT minus(const TPOINT& a, const TPOINT& b) { return {a.x - b.x, a.y - b.y}; }

// The bytes of the selected entry from the cursor to its end.
std::vector<uint8_t> readToEnd() {
  const auto& s = UNISTORE::STORE();
  const uint64_t done = s.cursor() - s.entryStart();
  const uint32_t len = UNISTORE::USLENGTH();
  std::vector<uint8_t> v(done < len ? len - done : 0);
  if (!v.empty()) UNISTORE::USREAD(v.data(), static_cast<uint32_t>(v.size()));
  return v;
}

// Builds the nodes of one TrueType contour of points p[1..P] with on-curve bits on[1..P]
// starting at node j; j ends at the next free node.
void buildContour(TNODES& nd, int k, int& j, const std::vector<TPOINT>& pts, const std::vector<uint8_t>& onBits) {
  const int P = static_cast<int>(pts.size());
  const int s = j;
  nd.ContourStart[k] = static_cast<uint16_t>(s);
  if (P == 0 || j >= MAXPOINTS) { nd.ContourCount[k] = 0; return; }  // no points, or no room left
  auto p = [&](int l) -> const TPOINT& { return pts[(l - 1) % P]; };   // p[P+1] = p[1]
  auto on = [&](int l) { return (onBits[(l - 1) % P] & 1) != 0; };
  for (int l = 1; l <= P + 1 && j < MAXPOINTS; ++l) {
    nd.Points[j] = {};
    nd.PointFlags[j] = 0;
    nd.Control1[j] = nd.Control2[j] = {};
    if (!on(1) && l == 1) {  // placeholder for the contour's implied first node
      nd.QControl[j] = p(1);
      nd.PointFlags[j] = 0x40;
      ++j;
    }
    if (on(l)) {
      nd.Points[j] = p(l);
      nd.QControl[j] = p(l);
      nd.PointFlags[j] = 0x80;
      if (l > 1 && !on(l - 1)) nd.Control1[j] = minus(p(l - 1), nd.Points[j]);
      ++j;
    } else if (l == 1 || on(l - 1)) {  // the control of the previous node
      nd.QControl[j - 1] = p(l);
      nd.PointFlags[j - 1] |= 0x40;
      nd.Control2[j - 1] = minus(p(l), nd.Points[j - 1]);
    } else {  // two off-curve points in a row: an implied node between them
      const TPOINT a = p(l - 1), b = p(l);
      nd.QControl[j] = b;
      nd.PointFlags[j] = 0x40;
      nd.Points[j] = {(b.x - a.x) / 2 + a.x, (b.y - a.y) / 2 + a.y};
      nd.Control2[j] = minus(b, nd.Points[j]);
      nd.Control1[j] = {-nd.Control2[j].x, -nd.Control2[j].y};
      ++j;
    }
  }
  if (!on(1)) {
    nd.Points[s] = nd.Points[j - 1];
    nd.PointFlags[j - 1] = on(P) ? 0x80 : 0x40;
    nd.PointFlags[s] = 0x40;
    nd.Control2[s] = minus(nd.QControl[s], nd.Points[s]);
    if (j - s > 1) {
      nd.Control1[j - 1] = minus(nd.QControl[j - 2], nd.Points[j - 1]);
      nd.Control1[s] = minus(nd.QControl[j - 2], nd.Points[s]);
    }
  }
  const int count = j - s;
  nd.ContourCount[k] = static_cast<uint16_t>(count);
  if (!on(P) && count >= 2) nd.Control1[s] = minus(nd.QControl[s + count - 2], nd.Points[s]);
}

// Decodes the type 1 outline part at the cursor; false (and nothing decoded) when the entry is
// shorter than its counts say.
bool decodeTrueType(TNODES& nd, TEMPGLYPH& temp) {
  const std::vector<uint8_t> data = readToEnd();
  zelk::ByteReader r(data);
  const int n = temp.NUMCONTOURS;
  std::vector<std::vector<uint8_t>> flags(n + 1);
  for (int k = 1; k <= n; ++k) {
    const uint16_t cnt = r.u16le();
    flags[k] = r.vec(cnt);
    if (!r.ok()) return false;
    temp.CONTOURPOINTS[k] = cnt;
  }
  std::vector<std::vector<TPOINT>> pts(n + 1);
  for (int k = 1; k <= n; ++k) {
    if (!r.has(8 * flags[k].size())) return false;
    for (size_t i = 0; i < flags[k].size(); ++i) {
      const int32_t x = r.s32le();
      pts[k].push_back({x, r.s32le()});
    }
  }
  BUILDQUADCONTOURS(nd, pts, flags);
  return true;
}

// Turns raw glyf flag and coordinate bytes of P points into the type 1 contour part.
bool rawToDecoded(const std::vector<uint16_t>& ends, const std::vector<uint8_t>& raw, uint32_t P,
                  std::vector<uint8_t>& out) {
  int64_t last = -1;  // end points rise strictly and the last one closes the point list
  for (uint16_t e : ends) {
    if (e <= last) return false;
    last = e;
  }
  if (last + 1 != static_cast<int64_t>(P)) return false;
  zelk::ByteReader r(raw);
  std::vector<uint8_t> fl;
  while (fl.size() < P) {
    const uint8_t f = r.u8();
    uint32_t rep = (f & 0x08) ? r.u8() : 0;
    if (!r.ok()) return false;
    for (uint32_t i = 0; i <= rep && fl.size() < P; ++i) fl.push_back(f);
  }
  std::vector<int32_t> xs(P), ys(P);
  for (int axis = 0; axis < 2; ++axis) {
    const uint8_t shortBit = axis ? 0x04 : 0x02, sameBit = axis ? 0x20 : 0x10;
    auto& v = axis ? ys : xs;
    int32_t c = 0;
    for (uint32_t i = 0; i < P; ++i) {
      if (fl[i] & shortBit) {
        const int32_t d = r.u8();
        c += (fl[i] & sameBit) ? d : -d;
      } else if (!(fl[i] & sameBit)) {
        c += r.s16be();
      }
      v[i] = c;
    }
  }
  if (!r.ok()) return false;
  zelk::ByteWriter w;
  uint32_t first = 0;
  for (uint16_t e : ends) {
    w.u16le(static_cast<uint16_t>(e + 1 - first));
    w.append(fl.data() + first, e + 1 - first);
    first = e + 1u;
  }
  for (uint32_t i = 0; i < P; ++i) { w.u32le(static_cast<uint32_t>(xs[i])); w.u32le(static_cast<uint32_t>(ys[i])); }
  out = std::move(w.buffer());
  return true;
}

// Converts a raw entry into type 1 form in place; the cursor stands after the instructions.
bool convertRaw(uint16_t entry, TGLYPHDATA& rec, uint16_t L, int n) {
  std::vector<uint8_t> rest = readToEnd();
  if (rest.size() < 2u * n) return false;
  std::vector<uint16_t> ends(n);
  for (int k = 0; k < n; ++k) ends[k] = zelk::getBE16(rest.data() + 2 * k);
  std::vector<uint8_t> raw(rest.begin() + 2 * n, rest.end());
  std::vector<uint8_t> decoded;
  const uint32_t P = rec.points();
  if (!rawToDecoded(ends, raw, P, decoded)) return false;
  UNISTORE::USSELECT(entry);
  UNISTORE::USRESIZE(1u + L + 2u * n + 9u * P);
  UNISTORE::USSELECT(entry);
  const uint8_t type = ENTRY_TRUETYPE;
  UNISTORE::USWRITE(&type, 1);
  UNISTORE::USFORWARD(L);
  UNISTORE::USWRITE(decoded.data(), static_cast<uint32_t>(decoded.size()));
  rec.setStoreLength(1u + L + 2u * n + 9u * P);
  UNISTORE::USSELECT(entry);
  UNISTORE::USFORWARD(1u + L);
  return true;
}

// Reads the cubic part of a type 7 entry at the cursor.
bool readCubic(TNODES& nd, const TEMPGLYPH& temp) {
  const std::vector<uint8_t> data = readToEnd();
  zelk::ByteReader r(data);
  const int n = temp.NUMCONTOURS;
  std::vector<uint16_t> starts(n + 1, 0), counts(n + 1, 0);
  for (int k = 1; k <= n; ++k) starts[k] = r.u16le();
  for (int k = 1; k <= n; ++k) counts[k] = r.u16le();
  const uint32_t e = static_cast<uint32_t>(starts[n]) + counts[n] + 1;
  if (!r.ok() || e > static_cast<uint32_t>(MAXPOINTS) || !r.has(24u * e)) return false;
  for (int k = 1; k <= n; ++k)
    if (starts[k] < 1 || static_cast<uint32_t>(starts[k]) + counts[k] > e) return false;
  nd.NumContours = static_cast<uint16_t>(n);
  for (int k = 1; k <= n; ++k) { nd.ContourStart[k] = starts[k]; nd.ContourCount[k] = counts[k]; }
  for (auto* arr : {&nd.Points, &nd.Control1, &nd.Control2})
    for (uint32_t i = 1; i <= e; ++i) {
      const int32_t x = r.s32le();
      (*arr)[i] = {x, r.s32le()};
    }
  NODESUNIT::SETPSFLAGS(nd);
  nd.NumPoints = static_cast<uint16_t>(e);
  return true;
}

// Runs CLEANGLYPH, which works on the global outline, on any record.
void cleanRecord(TNODES& r) {
  if (&r == &NODESUNIT::NODES) { NODESUNIT::CLEANGLYPH(); return; }
  auto saved = NODESUNIT::newNodes();
  *saved = NODESUNIT::NODES;
  NODESUNIT::NODES = r;
  NODESUNIT::CLEANGLYPH();
  r = NODESUNIT::NODES;
  NODESUNIT::NODES = *saved;
}

// Appends a contour of one point and its closing copy; false when the record is full.
bool addDot(TNODES& r, int32_t x, int32_t y) {
  const int c = r.NumContours;
  const int slot = c ? r.ContourStart[c] + r.ContourCount[c] : 1;
  if (c >= NODESUNIT::MAXCONTOURS || slot + 1 > MAXPOINTS) return false;
  r.NumContours += 1;
  r.ContourStart[c + 1] = static_cast<uint16_t>(slot);
  r.ContourCount[c + 1] = 2;
  for (int i = slot; i <= slot + 1; ++i) {
    r.Points[i] = {x, y};
    r.Control1[i] = r.Control2[i] = {};
    r.PointFlags[i] = NODESUNIT::PF_ONCURVE;
  }
  r.NumPoints = static_cast<uint16_t>(r.NumPoints + 2);
  return true;
}

// The encoded TrueType points of one outline: per contour its flag bytes, then every position.
struct TTForm {
  std::vector<std::vector<uint8_t>> flags;
  std::vector<TPOINT> points;
};

TTForm encodeTrueType(const TNODES& nd, bool fileForm) {
  TTForm f;
  for (int k = 1; k <= nd.NumContours; ++k) {
    std::vector<uint8_t> fl;
    const int s = nd.ContourStart[k], cnt = nd.ContourCount[k];
    if (cnt > 0 && s >= 1 && s + cnt - 1 <= MAXPOINTS) {
      const int closing = s + cnt - 1;
      const bool firstOn = TTHMOD::ONNODE(nd, s), samePos = nd.Points[closing] == nd.Points[s];
      int c;
      bool impliedStart = false;
      if (fileForm) {
        c = samePos ? cnt - 1 : cnt;
      } else {
        c = cnt - 1;
        if (!firstOn && TTHMOD::ONNODE(nd, closing)) { c += 1; impliedStart = true; }
        if (!samePos && firstOn) c = cnt;
      }
      for (int j = 0; j < c; ++j) {
        const int i = s + j;
        if (TTHMOD::ONNODE(nd, i) || (fileForm && j == 0)) { fl.push_back(1); f.points.push_back(nd.Points[i]); }
        if (TTHMOD::OFFPOINT(nd, i) && !(impliedStart && j >= c - 1)) { fl.push_back(0); f.points.push_back(nd.QControl[i]); }
      }
    }
    f.flags.push_back(std::move(fl));
  }
  return f;
}

std::vector<uint8_t> ttBytes(const TTForm& f) {
  zelk::ByteWriter w;
  for (const auto& fl : f.flags) { w.u16le(static_cast<uint16_t>(fl.size())); w.append(fl.data(), fl.size()); }
  for (const auto& p : f.points) { w.u32le(static_cast<uint32_t>(p.x)); w.u32le(static_cast<uint32_t>(p.y)); }
  return std::move(w.buffer());
}

void setSimpleRecord(const TNODES& nd, TGLYPHDATA& data, uint32_t points, uint32_t length) {
  data.setBox(nd.Bounds);
  data.setComponents(0);
  data.setPoints(static_cast<uint16_t>(points));
  data.setStoreLength(length);
  data.setNumberOfContours(static_cast<int16_t>(nd.NumContours));
}

}  // namespace

void BUILDQUADCONTOURS(TNODES& nd, const std::vector<std::vector<TPOINT>>& pts,
                       const std::vector<std::vector<uint8_t>>& onBits) {
  const int n = static_cast<int>(std::min(pts.size(), onBits.size())) - 1;
  int j = 1;
  for (int k = 1; k <= n; ++k) buildContour(nd, k, j, pts[k], onBits[k]);
  nd.NumContours = static_cast<uint16_t>(std::max(n, 0));
  nd.NumComponents = 0;
  nd.NumPoints = static_cast<uint16_t>(j - 1);
  // Offsets to the quadratic controls become cubic handle offsets for display.
  auto twoThirds = [](int32_t c) {
    return static_cast<int32_t>(zelk::pround(static_cast<float>(2 * c) / 3.0f + 0.5f));
  };
  for (int i = 1; i <= nd.NumPoints; ++i) {
    nd.Control1[i] = {twoThirds(nd.Control1[i].x), twoThirds(nd.Control1[i].y)};
    nd.Control2[i] = {twoThirds(nd.Control2[i].x), twoThirds(nd.Control2[i].y)};
  }
}

// ---- decoding ------------------------------------------------------------------------------------

bool GETPSGLYPH(TNODES& nd, const TEMPGLYPH& temp) {
  if (!readCubic(nd, temp)) clearNodes(nd);
  return true;
}

bool PLACEOHINTS(TNODES& nd) {
  nd.PointHint.fill(0);
  auto& head = OHINT::OHINTHEAD;
  const int records = head.RECORDS;
  int next = records;
  for (int k = 1; k <= records; ++k) {
    const OHINT::TOHINT& h = OHINT::OHINTS[k];
    if (h.CONTOUR < 1 || h.CONTOUR > nd.NumContours || h.POINT < 1 || h.POINT > nd.ContourCount[h.CONTOUR]) continue;
    const int slot = NODESUNIT::NODEREFB(nd, h.CONTOUR, h.POINT);
    if (slot < 1 || slot > MAXPOINTS) continue;
    const int old = nd.PointHint[slot];
    if (old == 0 || old > records) {
      nd.PointHint[slot] = static_cast<uint16_t>(k);
      continue;
    }
    if (next >= OHINT::MAXHINTS) continue;  // no room for a merged record
    OHINT::TOHINT merged = OHINT::OHINTS[old];
    const OHINT::TOHINT& prev = OHINT::OHINTS[old];
    merged.KIND = static_cast<uint16_t>(prev.KIND | h.KIND);
    if (prev.KIND == OHINT::K_HINTMASK) merged.HINTMASK = prev.VALUE;
    if (h.KIND == OHINT::K_HINTMASK) merged.HINTMASK = h.VALUE;
    if (prev.KIND == OHINT::K_CNTRMASK) merged.CNTRMASK = prev.VALUE;
    if (h.KIND == OHINT::K_CNTRMASK) merged.CNTRMASK = h.VALUE;
    OHINT::OHINTS[++next] = merged;
    nd.PointHint[slot] = static_cast<uint16_t>(next);
  }
  head.WORK = static_cast<uint16_t>(next - records);
  return true;
}

bool GETALLGLYPHS(TNODES& nd, TEMPGLYPH& temp, uint16_t entry, bool hints, bool nodesClear) {
  if (hints) OHINT::OH_CLEAR();
  if (!nodesClear) clearNodes(nd);
  temp = TEMPGLYPH{};
  if (entry < 1 || entry > MAXGLYPHS) return false;
  TGLYPHDATA& rec = GLYPHDATA[entry - 1];
  UNISTORE::USSELECT(entry);
  const uint32_t len = UNISTORE::USLENGTH();
  if (len == 0) return false;  // nothing stored for this glyph
  uint8_t type = 0;
  UNISTORE::USREAD(&type, 1);

  const int16_t stored = rec.numberOfContours();
  temp.NUMCONTOURS = stored < 0 || stored > MAXDECODECONTOURS ? 0 : stored;
  temp.NUMCOMPONENTS = nd.NumComponents = rec.components();
  const uint16_t L = rec.instructionLength();
  temp.INSTLENGTH = L;
  if (1u + L > len) {  // the entry cannot even hold its instruction block
    temp.NUMCONTOURS = 0;
    temp.NUMCOMPONENTS = nd.NumComponents = 0;
    return type == ENTRY_CUBIC;
  }
  if (type == ENTRY_CUBIC && hints && L > 0) OHINT::OH_READ(L);
  UNISTORE::USSELECT(entry);
  UNISTORE::USFORWARD(1u + L);

  if (type == ENTRY_RAW && temp.NUMCOMPONENTS == 0 && temp.NUMCONTOURS >= 1) {
    if (!convertRaw(entry, rec, L, temp.NUMCONTOURS)) {
      temp.NUMCONTOURS = 0;
      nd.IsCubic = NODESUNIT::FPOSTSCRIPT == 1;
      return false;
    }
  } else {
    rec.setDecodedMark(-1);
  }

  if (temp.NUMCOMPONENTS > 0) {
    temp.NUMCONTOURS = 0;
    if (temp.NUMCOMPONENTS > MAXDECODECOMPONENTS || 1u + L + 18u * temp.NUMCOMPONENTS > len)
      temp.NUMCOMPONENTS = nd.NumComponents = 0;
    for (int k = 1; k <= temp.NUMCOMPONENTS; ++k) {
      UNISTORE::USREAD(nd.Components[k].raw.data(), 18);
      temp.COMPONENTS[k] = nd.Components[k];
    }
    UNISTORE::USSELECT(entry);
    nd.NumContours = 0;
    nd.IsCubic = NODESUNIT::FPOSTSCRIPT == 1;
    return false;
  }
  if (type == ENTRY_CUBIC) {
    GETPSGLYPH(nd, temp);
    nd.IsCubic = 1;
    if (hints) PLACEOHINTS(nd);
    return true;
  }
  nd.IsCubic = NODESUNIT::FPOSTSCRIPT == 1;
  if (!decodeTrueType(nd, temp)) {
    const uint8_t cubic = nd.IsCubic;
    clearNodes(nd);
    nd.IsCubic = cubic;
  }
  return false;
}

void OPENGLYPH(TNODES& nd, TEMPGLYPH& temp, int32_t g, bool hints, bool nodesClear) {
  if (g < 0 || g + 1 > NUMGLYPHS || g >= MAXGLYPHS) {
    if (!nodesClear) clearNodes(nd);
    return;
  }
  GETALLGLYPHS(nd, temp, static_cast<uint16_t>(g + 1), hints, nodesClear);
  STTOP = UNISTORE::STATTOP;
  STLENGTH = UNISTORE::STATLENGTH;
  STTHIS = UNISTORE::STATTHIS;
  nd.Changed = 0;
  const TGLYPHDATA& rec = GLYPHDATA[g];
  temp.HASDATA = rec.decodedMark() != 0;
  int32_t f = rec.xMin();
  for (int k = 1; k <= temp.NUMCOMPONENTS; ++k) {
    if (!CFLAG(temp, k, NODESUNIT::USE_MY_METRICS)) continue;
    const NODESUNIT::TCOMP& comp = temp.COMPONENTS[k];
    const uint16_t c = comp.glyph();
    if (c >= MAXGLYPHS) continue;
    HMTX[g + 1] = HMTX[c + 1];
    // The glyph's origin is the component's own (its xMin less its lsb): the component's offset
    // moves its outline, not the origin it lends, as FreeType and HarfBuzz place such a glyph.
    f = GLYPHDATA[c].xMin();
  }
  nd.OriginX = zelk::wrap16(f - HMTX[g + 1].lsb());
  nd.AdvanceX = zelk::wrap16(nd.OriginX + HMTX[g + 1].advance());
  nd.Bounds = rec.box();
}

void CLEARDECODED(TNODES& r) {
  int end = r.NumPoints;
  const int contours = std::min<int>(r.NumContours + 1, NODESUNIT::MAXCONTOURS + 1);
  for (int c = 1; c <= contours; ++c) end = std::max(end, r.ContourStart[c] + r.ContourCount[c]);
  const size_t n = static_cast<size_t>(std::min(end + 2, MAXPOINTS + 1));
  std::fill_n(r.Points.begin(), n, TPOINT{});
  std::fill_n(r.Control2.begin(), n, TPOINT{});
  std::fill_n(r.Control1.begin(), n, TPOINT{});
  std::fill_n(r.QControl.begin(), n, TPOINT{});
  std::fill_n(r.PointFlags.begin(), n, uint8_t{0});
  std::fill_n(r.PointHint.begin(), n, uint16_t{0});
  r.ContourStart.fill(0);
  r.ContourCount.fill(0);
  r.ContourTag.fill(0);
  r.Components.fill(NODESUNIT::TCOMP{});
  r.ComponentFlags.fill(0);
  r.ColourLayers = NODESUNIT::TCOLOURLAYERS{};
  r.NumContours = r.NumComponents = r.NumPoints = 0;
  r.OriginX = r.AdvanceX = 0;
  r.Changed = r.IsCubic = 0;
  r.Bounds = NODESUNIT::TBOUND{};
}

std::vector<NODESUNIT::TCOMP> GLYPHCOMPONENTS(int32_t g) {
  thread_local const std::unique_ptr<TNODES> scratch = NODESUNIT::newNodes();
  TEMPGLYPH temp;
  OPENGLYPH(*scratch, temp, g, false, true);
  const int n = std::min<int>(scratch->NumComponents, NODESUNIT::MAXCOMPONENTS);
  std::vector<NODESUNIT::TCOMP> comps(scratch->Components.begin() + 1, scratch->Components.begin() + 1 + n);
  CLEARDECODED(*scratch);
  return comps;
}

// ---- encoding ------------------------------------------------------------------------------------

bool CUBICSLOTSFIT(const TNODES& nd) {
  const int n = nd.NumContours;
  if (n < 1 || n > NODESUNIT::MAXCONTOURS) return n == 0;
  return static_cast<uint32_t>(nd.ContourStart[n]) + nd.ContourCount[n] + 1 <= static_cast<uint32_t>(MAXPOINTS);
}

uint32_t WRITEPSTOMEM(const TNODES& nd, TGLYPHDATA& data, bool write) {
  const int n = nd.NumContours;
  uint32_t e = static_cast<uint32_t>(nd.ContourStart[n]) + nd.ContourCount[n] + 1;
  if (e > static_cast<uint32_t>(MAXPOINTS)) e = MAXPOINTS;  // callers check CUBICSLOTSFIT first
  const uint32_t length = 1u + 4u * n + 24u * e;
  if (write) {
    zelk::ByteWriter w;
    for (int k = 1; k <= n; ++k) w.u16le(nd.ContourStart[k]);
    for (int k = 1; k <= n; ++k) w.u16le(nd.ContourCount[k]);
    for (const auto* arr : {&nd.Points, &nd.Control1, &nd.Control2})
      for (uint32_t i = 1; i <= e; ++i) { w.u32le(static_cast<uint32_t>((*arr)[i].x)); w.u32le(static_cast<uint32_t>((*arr)[i].y)); }
    UNISTORE::USWRITE(w.buffer().data(), static_cast<uint32_t>(w.size()));
  }
  data.setStoreLength(length);
  if (write) {
    setSimpleRecord(nd, data, e, length);
    UNISTORE::USSETTOSTART();
    const uint8_t type = ENTRY_CUBIC;
    UNISTORE::USWRITE(&type, 1);
  }
  return length;
}

uint32_t WRITENODES2(const TNODES& nd, TGLYPHDATA& data, bool write) {
  if (nd.IsCubic) return WRITEPSTOMEM(nd, data, write);
  const TTForm f = encodeTrueType(nd, false);
  const uint32_t P = static_cast<uint32_t>(f.points.size());
  const uint32_t length = 8 * P + 1 + 2u * nd.NumContours + P;
  if (write) {
    const std::vector<uint8_t> b = ttBytes(f);
    UNISTORE::USWRITE(b.data(), static_cast<uint32_t>(b.size()));
  }
  setSimpleRecord(nd, data, P, length);
  return length;
}

uint32_t WRITENODES2FILE(std::FILE* file, const TNODES& nd, TGLYPHDATA& data) {
  const TTForm f = encodeTrueType(nd, true);
  const uint32_t P = static_cast<uint32_t>(f.points.size());
  const std::vector<uint8_t> b = ttBytes(f);
  if (!b.empty() && std::fwrite(b.data(), 1, b.size(), file) != b.size()) return 0;
  const uint32_t length = 8 * P + 1 + 2u * nd.NumContours + P;
  setSimpleRecord(nd, data, P, length);
  return static_cast<uint32_t>(b.size()) + 1;
}

void CLOSEGLYPH(TNODES& nd, uint16_t g, bool) {
  if (g >= MAXGLYPHS) return;
  TGLYPHDATA& rec = GLYPHDATA[g];
  const uint16_t entry = static_cast<uint16_t>(g + 1);
  const auto& m = ZELK3H::METRICS;

  // 1. clean-up of a simple outline
  if (nd.NumComponents == 0) {
    const bool sbixFont = m.COLOURKIND == ZELK3H::COLOUR_SBIX || m.COLOURTARGET == ZELK3H::COLOUR_SBIX;
    NODESUNIT::TRECT img;
    if (sbixFont && SBIXBOUNDSSEAM && SBIXBOUNDSSEAM(g, m.unitsPerEm, img)) {
      cleanRecord(nd);
      addDot(nd, img.Left, img.Bottom);
      addDot(nd, img.Right, img.Top);
      nd.Bounds = nd.IsCubic ? NODESUNIT::BOUNDS_GLYPHNEXACT(nd) : NODESUNIT::BOUNDS_GLYPHN(nd);
    } else if (!(HASMASTERSEAM && HASMASTERSEAM(g))) {
      cleanRecord(nd);
    }
  }
  // A composite with more components than the outline record holds opens without them: it is
  // kept as stored (saving writes it as it came) and not replaced by what the outline shows.
  if (rec.components() > NODESUNIT::MAXCOMPONENTS) {
    if (nd.Changed)
      WINDOWS2::MESSAGEBOX("This glyph has more components than can be edited; it was kept as it was.", "",
                           WINDOWS2::MB_OK);
    return;
  }
  // A cubic outline whose slots would not all be stored could not be read back: the edit is
  // refused and the stored glyph stays as it was.
  if (nd.NumComponents == 0 && nd.IsCubic && !CUBICSLOTSFIT(nd)) {
    WINDOWS2::MESSAGEBOX("The outline has too many points to be stored; the change was not kept.", "",
                         WINDOWS2::MB_OK);
    return;
  }
  // 2. an edited glyph loses its instructions or its old hint block
  uint8_t storedType = 0;
  UNISTORE::USSELECT(entry);
  if (UNISTORE::USLENGTH() > 0) UNISTORE::USREAD(&storedType, 1);
  if (nd.Changed || (nd.IsCubic && storedType != ENTRY_CUBIC)) rec.setInstructionLength(0);
  const uint32_t L = rec.instructionLength();
  // 3. - 4. the new entry length, and the entry resized to it
  const uint32_t c = std::min<uint32_t>(nd.NumComponents, NODESUNIT::MAXCOMPONENTS);
  const uint32_t length = c ? 1 + L + 18 * c : L + WRITENODES2(nd, rec, false);
  UNISTORE::USSELECT(entry);
  try {
    UNISTORE::USRESIZE(length);
  } catch (const std::exception&) {
    WINDOWS2::MESSAGEBOX("error", "", WINDOWS2::MB_OK);
    return;  // the entry is left as it was; writing into it now would damage later entries
  }
  // 5. - 6. bounding box and horizontal metrics
  rec.setBox(nd.Bounds);
  const int16_t lsb = zelk::wrap16(nd.Bounds.xMin - nd.OriginX);
  const uint16_t advance = zelk::wrapu16(nd.AdvanceX - nd.OriginX);
  HMTX[entry].setLsb(lsb);
  if (g != 1) MONOSPACE = advance;
  HMTX[entry].setAdvance(advance);
  // 7. - 8. component flags
  bool metricsTaken = false;
  for (uint32_t k = 1; k <= c; ++k) {
    NODESUNIT::TCOMP& comp = nd.Components[k];
    uint16_t flags = comp.flags() & 0x01FF;
    if (k < c) flags |= NODESUNIT::MORE_COMPONENTS;
    else flags &= static_cast<uint16_t>(~NODESUNIT::MORE_COMPONENTS);
    const uint16_t cg = comp.glyph();
    if (!metricsTaken && cg < MAXGLYPHS) {
      const int32_t xoff = (flags & NODESUNIT::ARGS_ARE_XY_VALUES) ? comp.arg1() : 0;
      if (HMTX[entry].lsb() == xoff + HMTX[cg + 1].lsb() && HMTX[entry].advance() == HMTX[cg + 1].advance()) {
        flags |= NODESUNIT::USE_MY_METRICS;
        metricsTaken = true;
      }
    }
    comp.setFlags(flags);
  }
  rec.setComponents(static_cast<uint16_t>(c));
  // 9. the entry from its start
  UNISTORE::USSELECT(entry);
  const uint8_t type = ENTRY_TRUETYPE;
  UNISTORE::USWRITE(&type, 1);
  UNISTORE::USFORWARD(L);
  int16_t contours;
  if (c) {
    for (uint32_t k = 1; k <= c; ++k)
      UNISTORE::USWRITE(nd.Components[k].raw.data(), 18);
    contours = -1;
  } else {
    WRITENODES2(nd, rec, true);
    contours = static_cast<int16_t>(nd.NumContours);
  }
  // 10.
  rec.setNumberOfContours(contours);
  rec.setComponents(static_cast<uint16_t>(c));
  rec.setStoreLength(UNISTORE::USLENGTH());
}

}  // namespace TTHMOD
