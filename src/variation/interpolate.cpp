// Interpolation, delta inference and metric variation.
#include "variation/interpolate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "variation/interpolate_walk.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_tables.h"

namespace INTERPOLATE {

using VARIMOD::NOTREFERENCED;
using VARIMOD::Tglyphcoordset;
using VARIMOD::Tpointdelta;

namespace {

long double factor(int16_t s, int16_t p, int16_t e, int16_t l) {
  if (p == 0 || s > p || p > e || (s < 0 && e > 0)) return 1;
  if (l < s || l > e) return 0;
  if (l == p) return 1;
  if (l < p) return (static_cast<long double>(l) - s) / (static_cast<long double>(p) - s);
  return (static_cast<long double>(e) - l) / (static_cast<long double>(e) - p);
}

Ttuples hostOf(const Ttuples& file) {
  Ttuples t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = VARIMOD::SWAPWORDSN(file[i]);
  return t;
}

bool validGlyph(uint16_t g) { return g < VARIMOD::MAXGLYPHRECORDS; }

// Master m (1-based) of glyph g, nullptr when out of range.
Tglyphcoordset* record(uint16_t g, uint16_t m) {
  if (!validGlyph(g)) return nullptr;
  Tglyphcoordset& r = VARIMOD::GLYPHVAR()[g];
  if (m < 1 || m > r.MasterCount || m > r.MasterDeltas.size()) return nullptr;
  return &r;
}

// The master's delta array sized to the glyph's slots (a shorter one is padded with zeros).
std::vector<Tpointdelta>& deltasOf(Tglyphcoordset& r, size_t m) {
  auto& d = r.MasterDeltas[m];
  if (d.size() < size_t(r.VarPoints) + 4) d.resize(size_t(r.VarPoints) + 4);
  return d;
}

int32_t roundScaled(int16_t d, double s) { return int32_t(std::nearbyint(double(d) * s)); }

// A copy of master m's (0-based) deltas sized to the glyph's slots, shorter arrays padded with
// zeros; the record itself is left as it is.
std::vector<Tpointdelta> copyOf(const Tglyphcoordset& r, size_t m) {
  std::vector<Tpointdelta> d = m < r.MasterDeltas.size() ? r.MasterDeltas[m] : std::vector<Tpointdelta>{};
  if (d.size() < size_t(r.VarPoints) + 4) d.resize(size_t(r.VarPoints) + 4);
  return d;
}

bool unlisted(const Tpointdelta& d) { return d.dx == NOTREFERENCED || d.dy == NOTREFERENCED; }

// The deltas of the points 0..P-1 of d, unrounded: the unlisted ones inferred from their listed
// neighbours in the contour by the coordinates of `nodes` (the default outline). False when the
// outline does not have the glyph's points.
bool inferredDeltas(const TNODES& nodes, const std::vector<Tpointdelta>& d, size_t P, std::vector<TDELTAF>& out) {
  const auto items = VARITEMS(nodes);
  // Only an outline with the glyph's points can tell the neighbours.
  if (items.size() != P || d.size() < P) return false;
  std::vector<bool> marked(P, false);
  out.assign(P, TDELTAF{});
  for (size_t i = 0; i < P; ++i) {
    marked[i] = unlisted(d[i]);
    if (!marked[i]) out[i] = {double(d[i].dx), double(d[i].dy)};
  }
  size_t first = 0;
  while (first < P) {
    size_t last = first;
    while (last + 1 < P && items[last + 1].contour == items[first].contour) ++last;
    for (size_t i = first; i <= last; ++i) {
      if (!marked[i]) continue;
      const uint16_t a = GETPREVIOUSREF(uint16_t(i), uint16_t(first), uint16_t(last), marked);
      const uint16_t b = GETNEXTREF(uint16_t(i), uint16_t(first), uint16_t(last), marked);
      if (a == i || b == i) continue;  // no listed point in this contour: it does not move
      const auto& pa = ITEMPOINT(nodes, items[a]);
      const auto& pb = ITEMPOINT(nodes, items[b]);
      const auto& p = ITEMPOINT(nodes, items[i]);
      out[i].dx = INFERDELTAF(zelk::wrap16(pa.x), d[a].dx, zelk::wrap16(p.x), zelk::wrap16(pb.x), d[b].dx);
      out[i].dy = INFERDELTAF(zelk::wrap16(pa.y), d[a].dy, zelk::wrap16(p.y), zelk::wrap16(pb.y), d[b].dy);
    }
    first = last + 1;
  }
  return true;
}

// Fills in the deltas of the unlisted points 0..P-1 of d from their listed neighbours in the
// contour, by the coordinates of `nodes` (the default outline). Nothing when the outline does not
// have the glyph's points: the markers stay. True when it could.
bool inferUnlisted(const TNODES& nodes, std::vector<Tpointdelta>& d, size_t P) {
  std::vector<TDELTAF> f;
  if (!inferredDeltas(nodes, d, P, f)) return false;
  for (size_t i = 0; i < P; ++i)
    if (unlisted(d[i])) d[i] = {zelk::clamp16(zelk::pround(f[i].dx)), zelk::clamp16(zelk::pround(f[i].dy))};
  return true;
}

// Master m's (0-based) deltas as they move the glyph: the unlisted points of a simple glyph
// inferred from the default outline `reference` (when it has the glyph's points), every other
// marker (phantom points, components, points of an outline that does not match) as no movement.
// The record is left as it came: a glyph that is only drawn keeps its unlisted points unlisted.
std::vector<Tpointdelta> appliedDeltas(const Tglyphcoordset& r, size_t m, const TNODES* reference) {
  std::vector<Tpointdelta> d = copyOf(r, m);
  const bool marks = m < r.CoordSetData.size() && (r.CoordSetData[m].flags & VARIMOD::CS_NOTREFERENCED);
  if (marks && reference && reference->NumComponents == 0 && r.VarPoints > 0) inferUnlisted(*reference, d, r.VarPoints);
  for (auto& p : d) {
    if (p.dx == NOTREFERENCED) p.dx = 0;
    if (p.dy == NOTREFERENCED) p.dy = 0;
  }
  return d;
}

}  // namespace

double REGIONSCALAR(const Ttuples& start, const Ttuples& peak, const Ttuples& end, const Ttuples& location) {
  long double s = 1;
  for (size_t i = 0; i < peak.size(); ++i) {
    if (peak[i] == 0) continue;
    s *= factor(start[i], peak[i], end[i], location[i]);
    if (s == 0) return 0;
  }
  return double(s);
}

double MASTERSCALAR(uint16_t g, int32_t m, const Ttuples& location) {
  Ttuples peak{}, start{}, end{};
  if (VARIMOD::GETTUPLEREGION(g, m, peak, start, end) == 0) return 0;
  return REGIONSCALAR(hostOf(start), hostOf(peak), hostOf(end), location);
}

double INFERDELTAF(int16_t c1, int16_t d1, int16_t p, int16_t c2, int16_t d2) {
  if (c1 == c2) return d1 == d2 ? d1 : 0;
  const int16_t lo = std::min(c1, c2), hi = std::max(c1, c2);
  if (p > lo && p < hi) {
    const double x = (double(p) - c2) / (double(c1) - c2);
    return double(d1) * x + double(d2) * (1.0 - x);
  }
  if (p >= hi) return c1 > c2 ? d1 : d2;
  return c1 < c2 ? d1 : d2;
}

void KEEPINFERRED(const TNODES& nodes, uint16_t g, const std::vector<bool>& going) {
  if (!validGlyph(g) || nodes.NumComponents != 0) return;
  Tglyphcoordset& r = VARIMOD::GLYPHVAR()[g];
  const size_t P = r.VarPoints;
  const auto items = VARITEMS(nodes);
  if (items.size() != P || going.size() < P) return;
  for (size_t m = 0; m < r.MasterDeltas.size() && m < r.CoordSetData.size(); ++m) {
    if (!(r.CoordSetData[m].flags & VARIMOD::CS_NOTREFERENCED)) continue;
    auto& d = deltasOf(r, m);
    std::vector<Tpointdelta> inferred = d;
    if (!inferUnlisted(nodes, inferred, P)) continue;
    std::vector<bool> marked(P, false);
    for (size_t i = 0; i < P; ++i) marked[i] = unlisted(d[i]);
    size_t first = 0;
    while (first < P) {
      size_t last = first;
      while (last + 1 < P && items[last + 1].contour == items[first].contour) ++last;
      for (size_t i = first; i <= last; ++i) {
        if (!marked[i] || going[i]) continue;
        const uint16_t a = GETPREVIOUSREF(uint16_t(i), uint16_t(first), uint16_t(last), marked);
        const uint16_t b = GETNEXTREF(uint16_t(i), uint16_t(first), uint16_t(last), marked);
        if (a == i || b == i) continue;  // no listed point in the contour: none goes either
        if (going[a] || going[b]) d[i] = inferred[i];
      }
      first = last + 1;
    }
  }
}

void LISTINFERRED(const TNODES& nodes, uint16_t g, const std::vector<bool>& listed) {
  if (!validGlyph(g) || nodes.NumComponents != 0) return;
  Tglyphcoordset& r = VARIMOD::GLYPHVAR()[g];
  const size_t P = r.VarPoints;
  if (listed.size() < P || VARITEMS(nodes).size() != P || std::find(listed.begin(), listed.end(), true) == listed.end())
    return;
  for (size_t m = 0; m < r.MasterDeltas.size() && m < r.CoordSetData.size(); ++m) {
    if (!(r.CoordSetData[m].flags & VARIMOD::CS_NOTREFERENCED)) continue;
    auto& d = deltasOf(r, m);
    std::vector<Tpointdelta> inferred = d;
    if (!inferUnlisted(nodes, inferred, P)) continue;
    for (size_t i = 0; i < P; ++i)
      if (listed[i] && unlisted(d[i])) d[i] = inferred[i];
  }
}

int16_t INFERDELTA(int16_t c1, int16_t d1, int16_t p, int16_t c2, int16_t d2) {
  return zelk::clamp16(zelk::pround(INFERDELTAF(c1, d1, p, c2, d2)));
}

bool INFERREDDELTAS(const TNODES& nodes, uint16_t m, uint16_t g, std::vector<TDELTAF>& out) {
  const Tglyphcoordset* r = record(g, m);
  return r && inferredDeltas(nodes, copyOf(*r, m - 1), r->VarPoints, out);
}

void COMPLETE_COORDSET(const TNODES& nodes, uint16_t m, uint16_t g) {
  Tglyphcoordset* r = record(g, m);
  if (!r) return;
  auto& d = deltasOf(*r, m - 1);
  // otherwise the master is left as it is (its unlisted points count as unmoved until an
  // outline with the glyph's points comes)
  if (!inferUnlisted(nodes, d, r->VarPoints)) return;
  r->CoordSetData[m - 1].flags &= uint8_t(~VARIMOD::CS_NOTREFERENCED);
}

bool TRANSDIRECT(TNODES& nodes, int32_t contour, int32_t dx, int32_t dy) {
  if (contour < 1 || contour > NODESUNIT::MAXCONTOURS) return true;
  // The contour's own entries, its closing copy included, and nothing of the next contour.
  const int s = std::max<int>(nodes.ContourStart[contour], 1);
  const int e = std::min<int>(int(nodes.ContourStart[contour]) + nodes.ContourCount[contour] - 1, NODESUNIT::MAXPOINTS);
  for (int i = s; i <= e; ++i) {
    nodes.Points[i].x += dx;
    nodes.Points[i].y += dy;
    nodes.QControl[i].x += dx;
    nodes.QControl[i].y += dy;
  }
  return true;
}

namespace {

// Adds per-slot sums to a simple outline's points (when it has the glyph's points), then the
// origin and advance.
void applySimple(TNODES& nodes, const Tglyphcoordset& r, const std::vector<int32_t>& sx, const std::vector<int32_t>& sy) {
  const size_t P = r.VarPoints;
  const auto items = VARITEMS(nodes);
  if (items.size() == P) {
    for (size_t i = 0; i < P; ++i) {
      if (sx[i] == 0 && sy[i] == 0) continue;
      auto& pt = ITEMPOINT(nodes, items[i]);
      pt.x += sx[i];
      pt.y += sy[i];
    }
    CLOSECONTOURS(nodes);
  }
  nodes.OriginX = zelk::wrap16(int32_t(nodes.OriginX) + sx[P]);
  nodes.AdvanceX = zelk::wrap16(int32_t(nodes.AdvanceX) + sx[P + 1]);
}

void applyComposite(TNODES& nodes, const Tglyphcoordset& r, const std::vector<int32_t>& sx, const std::vector<int32_t>& sy) {
  const size_t P = r.VarPoints;
  const int contours = std::min<int>(nodes.NumContours, NODESUNIT::MAXCONTOURS);
  for (int k = 1; k <= contours; ++k) {
    const int c = nodes.ContourTag[k];
    if (c < 1 || size_t(c) > P) continue;
    if (sx[c - 1] != 0 || sy[c - 1] != 0) TRANSDIRECT(nodes, k, sx[c - 1], sy[c - 1]);
  }
  nodes.OriginX = zelk::wrap16(int32_t(nodes.OriginX) + sx[P]);
  nodes.AdvanceX = zelk::wrap16(int32_t(nodes.AdvanceX) + sx[P + 1]);
}

int32_t markedAsZero(int16_t v) { return v == NOTREFERENCED ? 0 : v; }

}  // namespace

void INTERPOLATE_COORDSET(TNODES& nodes, uint16_t m, uint16_t g, const TNODES* reference) {
  const Tglyphcoordset* r = record(g, m);
  if (!r || nodes.NumComponents != 0) return;  // an empty glyph still takes its advance
  // (a reference without the glyph's points cannot tell the neighbours: the outline itself does)
  const bool matches = reference && reference->NumComponents == 0 && VARITEMS(*reference).size() == r->VarPoints;
  const auto d = appliedDeltas(*r, m - 1, matches ? reference : &nodes);
  const size_t P = r->VarPoints;
  std::vector<int32_t> sx(P + 4), sy(P + 4);
  for (size_t i = 0; i < P; ++i) {
    sx[i] = d[i].dx;
    sy[i] = d[i].dy;
  }
  sx[P] = d[P].dx;
  sx[P + 1] = d[P + 1].dx;
  applySimple(nodes, *r, sx, sy);
}

void INTERPOLATE_COMPOSITECOORDSET(TNODES& nodes, uint16_t m, uint16_t g) {
  const Tglyphcoordset* r = record(g, m);
  if (!r || nodes.NumComponents == 0) return;
  const auto d = appliedDeltas(*r, m - 1, nullptr);
  const size_t P = r->VarPoints;
  std::vector<int32_t> sx(P + 4), sy(P + 4);
  for (size_t i = 0; i < P + 2; ++i) {
    sx[i] = d[i].dx;
    sy[i] = d[i].dy;
  }
  applyComposite(nodes, *r, sx, sy);
}

bool INTERPOLATE_TUPLE(TNODES& nodes, uint16_t skip, uint16_t g, const Ttuples& location) {
  if (!validGlyph(g)) return false;
  const Tglyphcoordset& r = VARIMOD::GLYPHVAR()[g];
  const size_t M = std::min<size_t>({r.MasterCount, r.MasterDeltas.size(), r.CoordSetData.size()});
  if (M == 0) return false;
  const int32_t skipped = skip >= 1 && skip <= M ? skip - 1 : -1;
  const bool composite = nodes.NumComponents != 0;
  // The scaled deltas are summed unrounded and each sum rounded once (as FreeType and fontTools
  // do): rounding every master's share on its own lets the errors of several masters add up.
  // The unlisted points of a simple glyph are inferred from the outline given (the default
  // outline) on every call; the glyph's record keeps them unlisted.
  const size_t slots = size_t(r.VarPoints) + 4;
  const Ttuples loc = hostOf(location);
  std::vector<double> fx(slots), fy(slots);
  int counted = 0;
  for (size_t m = 0; m < M; ++m) {
    if (int32_t(m) == skipped) continue;
    const double s = MASTERSCALAR(g, int32_t(m), loc);
    if (s <= 0) continue;
    ++counted;
    const auto d = appliedDeltas(r, m, composite ? nullptr : &nodes);
    for (size_t i = 0; i < slots; ++i) {
      fx[i] += double(d[i].dx) * s;
      fy[i] += double(d[i].dy) * s;
    }
  }
  std::vector<int32_t> sx(slots), sy(slots);
  for (size_t i = 0; i < slots; ++i) {
    sx[i] = VARIMOD::OTROUND(fx[i]);
    sy[i] = VARIMOD::OTROUND(fy[i]);
  }
  if (composite) applyComposite(nodes, r, sx, sy);
  else applySimple(nodes, r, sx, sy);
  return counted > 1;
}

bool VERTICALPHANTOMDELTAS(uint16_t g, const Ttuples& location, double& top, double& bottom) {
  top = bottom = 0;
  if (!validGlyph(g)) return false;
  const Tglyphcoordset& r = VARIMOD::GLYPHVAR()[g];
  const size_t M = std::min<size_t>({r.MasterCount, r.MasterDeltas.size(), r.CoordSetData.size()});
  const Ttuples loc = hostOf(location);
  const size_t P = r.VarPoints;
  for (size_t m = 0; m < M; ++m) {
    const double s = MASTERSCALAR(g, int32_t(m), loc);
    if (s <= 0) continue;
    // an unlisted phantom point does not move (it has no neighbours to infer from)
    const auto d = copyOf(r, m);
    top += double(markedAsZero(d[P + 2].dy)) * s;
    bottom += double(markedAsZero(d[P + 3].dy)) * s;
  }
  return M > 0;
}

int32_t MVARTAGDELTA(const std::array<char, 4>& tag, const Ttuples& location) {
  const Ttuples loc = hostOf(location);
  const size_t R = VARIMOD::MVAR_REGIONLIST.size();
  double sum = 0;
  for (int k = 1; k <= VARIMOD::VAR_NUM_MVAR_TAGS_USED && k <= VARIMOD::MAXMVARSLOTS; ++k) {
    const auto& slot = VARIMOD::MVAR_DELTAS[k];
    if (slot.ValueTag != tag) continue;
    for (size_t i = 0; i < slot.RegionRefs.size() && i < slot.RegionDeltas.size(); ++i) {
      const uint16_t reg = zelk::swap16(slot.RegionRefs[i]);
      if (reg >= R) continue;
      const auto& region = VARIMOD::MVAR_REGIONLIST[reg];
      const double s = REGIONSCALAR(region[0], region[1], region[2], loc);
      if (s > 0) sum += double(slot.RegionDeltas[i]) * s;
    }
  }
  return VARIMOD::OTROUND(sum);
}

std::unique_ptr<TNODES> ORIGINKEPT(const TNODES& base, const TNODES& edited, const Tpointdelta& held) {
  const int32_t origin = unlisted(held) ? 0 : held.dx;
  const int32_t shift = int32_t(edited.OriginX) - base.OriginX - origin;
  if (shift == 0) return nullptr;
  auto kept = NODESUNIT::newNodes();
  *kept = edited;
  kept->OriginX = zelk::wrap16(int32_t(base.OriginX) + origin);
  kept->AdvanceX = zelk::wrap16(int32_t(edited.AdvanceX) - shift);
  NODESUNIT::TRANSALLNODES(*kept, zelk::clamp16(-shift), 0, 1);
  return kept;
}

bool SAVE_DELTAS(const TNODES& base, const TNODES& given, uint16_t m, uint16_t g, const TNODES* reference) {
  Tglyphcoordset* r = record(g, m);
  if (!r) return false;
  auto& d = deltasOf(*r, m - 1);
  const std::vector<Tpointdelta> before = d;
  const size_t P = r->VarPoints;
  // the master's origin stays where it was: a move of it is held as a move of everything else
  const std::unique_ptr<TNODES> kept = ORIGINKEPT(base, given, before[P]);
  const TNODES& edited = kept ? *kept : given;
  bool simple = false;
  if (P != 0) {
    if (edited.NumComponents != 0) {
      const int contours = std::min<int>(edited.NumContours, NODESUNIT::MAXCONTOURS);
      for (int k = 1; k <= contours; ++k) {
        const int c = edited.ContourTag[k];
        const int s = edited.ContourStart[k];
        if (c < 1 || size_t(c) > P || s < 1 || s > NODESUNIT::MAXPOINTS) continue;
        const bool real = edited.PointFlags[s] & NODESUNIT::PF_ONCURVE;
        const auto& e = real ? edited.Points[s] : edited.QControl[s];
        const auto& b = real ? base.Points[s] : base.QControl[s];
        d[c - 1] = {zelk::wrap16(e.x - b.x), zelk::wrap16(e.y - b.y)};
      }
    } else {
      const auto ei = VARITEMS(edited), bi = VARITEMS(base);
      if (ei.size() == P && bi.size() == P) {
        simple = true;
        for (size_t i = 0; i < P; ++i) {
          const auto& e = ITEMPOINT(edited, ei[i]);
          const auto& b = ITEMPOINT(base, bi[i]);
          d[i] = {zelk::wrap16(e.x - b.x), zelk::wrap16(e.y - b.y)};
        }
      }
    }
  }
  d[P].dx = zelk::wrap16(int32_t(edited.OriginX) - base.OriginX);
  d[P + 1].dx = zelk::wrap16(int32_t(edited.AdvanceX) - base.AdvanceX);
  // A point the master left unlisted stays so while it comes where the edit leaves it: for the
  // points of a simple glyph, inferred from its listed neighbours (by the coordinates of the
  // default outline `reference`); for components and phantom points, unmoved. Every other point
  // is listed with its delta as edited, so the master draws as it was edited: an unlisted point
  // the edit moved, and one whose listed neighbours it moved, are listed. Listing a point changes
  // what its unlisted neighbours are inferred from: they are looked at again until none changes.
  std::vector<bool> keep(d.size(), false);
  for (size_t i = 0; i < d.size() && i < before.size(); ++i) keep[i] = unlisted(before[i]);
  const bool infer = simple && reference && reference->NumComponents == 0 && VARITEMS(*reference).size() == P;
  for (bool again = true; again;) {
    again = false;
    std::vector<Tpointdelta> comes = d;
    for (size_t i = 0; i < P && i < comes.size(); ++i)
      if (keep[i]) comes[i] = {NOTREFERENCED, NOTREFERENCED};
    if (infer) inferUnlisted(*reference, comes, P);
    for (size_t i = 0; i < d.size(); ++i) {
      if (!keep[i]) continue;
      if (i >= P) {
        // the origin and advance points take an x delta (their y delta, not stored, stays as
        // it was); the vertical phantom points are not stored at all
        if (i < P + 2 && d[i].dx != 0) keep[i] = false;
        continue;
      }
      if (unlisted(d[i])) continue;  // not given a delta (a component the outline lacks)
      if (simple && !infer) {
        keep[i] = false;  // nothing to infer from: the delta as edited
        continue;
      }
      if (d[i] == (simple ? comes[i] : Tpointdelta{})) continue;
      keep[i] = false;
      again = again || simple;
    }
  }
  bool marks = false;
  for (size_t i = 0; i < d.size(); ++i) {
    if (keep[i]) {
      d[i] = {NOTREFERENCED, NOTREFERENCED};
      marks = true;
    } else if (unlisted(d[i])) {
      // a phantom point given an x delta is listed, with no vertical move
      if (d[i].dx == NOTREFERENCED) d[i].dx = 0;
      if (d[i].dy == NOTREFERENCED) d[i].dy = 0;
    }
  }
  if (marks) r->CoordSetData[m - 1].flags |= VARIMOD::CS_NOTREFERENCED;
  else r->CoordSetData[m - 1].flags &= uint8_t(~VARIMOD::CS_NOTREFERENCED);
  return true;
}

bool INTERPOLATE_METRICS(ZELK3H::TMETRICS& metrics, const Ttuples& location) {
  const Ttuples loc = hostOf(location);
  const size_t R = VARIMOD::MVAR_REGIONLIST.size();
  for (int k = 1; k <= VARIMOD::VAR_NUM_MVAR_TAGS_USED && k <= VARIMOD::MAXMVARSLOTS; ++k) {
    const auto& slot = VARIMOD::MVAR_DELTAS[k];
    int32_t sum = 0;
    for (size_t i = 0; i < slot.RegionRefs.size() && i < slot.RegionDeltas.size(); ++i) {
      const uint16_t reg = zelk::swap16(slot.RegionRefs[i]);
      if (reg >= R) continue;
      const auto& region = VARIMOD::MVAR_REGIONLIST[reg];
      const double s = REGIONSCALAR(region[0], region[1], region[2], loc);
      if (s > 0) sum += roundScaled(slot.RegionDeltas[i], s);
    }
    VARIMOD::VAR_MODIFY_METRIC(metrics, slot.ValueTag, sum);
  }
  return true;
}

}  // namespace INTERPOLATE
