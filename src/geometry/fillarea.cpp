#include "geometry/fillarea.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace FILLAREA {

namespace {

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

void addSpans(int, int count, const FT_Span* spans, void* user) {
  double& sum = *static_cast<double*>(user);
  for (int i = 0; i < count; ++i) sum += double(spans[i].len) * double(spans[i].coverage);
}

FT_Vector toFT(const J_POINT::JPoint& p, double scale) {
  return FT_Vector{FT_Pos(std::lround(p.X * scale)), FT_Pos(std::lround(p.Y * scale))};
}

bool finite(const J_POINT::JPoint& p) {
  return std::isfinite(p.X) && std::isfinite(p.Y) && std::fabs(p.X) < 1e6 && std::fabs(p.Y) < 1e6;
}

}  // namespace

double RENDEREDAREA(const FT_Outline& outline) {
  FT_Library lib = library();
  if (!lib) return -1;
  if (outline.n_points == 0) return 0;
  FT_Outline& o = const_cast<FT_Outline&>(outline);  // FreeType only reads it
  double sum = 0;
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
  params.gray_spans = addSpans;
  params.user = &sum;
  FT_Error e = FT_Outline_Render(lib, &o, &params);
  if (e == 0) return sum / 255.0;
  if (e != FT_Err_Raster_Overflow) return -1;
  // A row of more cells than the rasteriser holds (a long, nearly level edge on a large glyph):
  // the glyph is filled in vertical strips, each narrow enough.
  FT_BBox box;
  FT_Outline_Get_CBox(&o, &box);
  const FT_Pos left = (box.xMin >> 6) - 1, right = ((box.xMax + 63) >> 6) + 1;
  params.flags |= FT_RASTER_FLAG_CLIP;
  for (FT_Pos width = 128; width >= 1; width /= 4) {
    sum = 0;
    e = 0;
    for (FT_Pos x = left; x < right && e == 0; x += width) {
      params.clip_box = FT_BBox{x, (box.yMin >> 6) - 1, std::min(x + width, right), ((box.yMax + 63) >> 6) + 1};
      e = FT_Outline_Render(lib, &o, &params);
    }
    if (e == 0) return sum / 255.0;
    if (e != FT_Err_Raster_Overflow) return -1;
  }
  return -1;
}

namespace {

// Where an outline is filled: the scale (26.6 pixels per unit) and the corner of its box.
struct Frame {
  double scale = 64;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  bool sampled = false;  // pixel centres counted in a bitmap
};

void addToBox(const J_POLYBEZIER::ArrayOfPolyBezier& contours, Frame& f) {
  for (const J_POLYBEZIER::Jpolybezier& c : contours)
    for (int32_t i = 0; i < c.Count; ++i) {
      const J_BEZIER::Jbezier& b = c.Curves[static_cast<size_t>(i)];
      for (const J_POINT::JPoint* p : {&b.P0, &b.P1, &b.P2, &b.P3}) {
        if (!finite(*p)) continue;
        f.xmin = std::min(f.xmin, p->X);
        f.xmax = std::max(f.xmax, p->X);
        f.ymin = std::min(f.ymin, p->Y);
        f.ymax = std::max(f.ymax, p->Y);
      }
    }
}

// The bits set in bytes, eight bytes at a time.
uint64_t setBits(const std::vector<unsigned char>& bytes) {
  uint64_t n = 0;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    if (w == 0) continue;
    w -= (w >> 1) & 0x5555555555555555u;
    w = (w & 0x3333333333333333u) + ((w >> 2) & 0x3333333333333333u);
    w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    n += (w * 0x0101010101010101u) >> 56;
  }
  for (; i < bytes.size(); ++i)
    for (unsigned b = bytes[i]; b != 0; b &= b - 1) ++n;
  return n;
}

// The outline handed to FreeType and the bitmap it fills, kept from one call to the next (the
// area is measured for every glyph a merge changes).
struct Buffers {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> ends;
  std::vector<unsigned char> pixels;
};

Buffers& buffers() {
  thread_local Buffers b;
  return b;
}

// The outline of the contours in 26.6 pixels at the frame's scale, in buf; false when a point is
// not finite or the outline is too large for FreeType.
bool toOutline(const J_POLYBEZIER::ArrayOfPolyBezier& contours, const Frame& frame, Buffers& buf, FT_Outline& o) {
  const double scale = frame.scale;
  std::vector<FT_Vector>& points = buf.points;
  std::vector<char>& tags = buf.tags;
  std::vector<short>& ends = buf.ends;
  points.clear();
  tags.clear();
  ends.clear();
  for (const J_POLYBEZIER::Jpolybezier& c : contours) {
    if (c.Count <= 0) continue;
    const size_t before = points.size();
    auto put = [&](const J_POINT::JPoint& p, char tag) {
      points.push_back(toFT(p, scale));
      tags.push_back(tag);
    };
    for (int32_t i = 0; i < c.Count; ++i) {
      const J_BEZIER::Jbezier& b = c.Curves[static_cast<size_t>(i)];
      if (!finite(b.P0) || !finite(b.P1) || !finite(b.P2) || !finite(b.P3)) return false;
      if (i == 0) put(b.P0, FT_CURVE_TAG_ON);
      if (b.Degree == 2) {
        put(b.P1, FT_CURVE_TAG_CONIC);
      } else if (b.Degree == 3) {
        put(b.P1, FT_CURVE_TAG_CUBIC);
        put(b.P2, FT_CURVE_TAG_CUBIC);
      }
      put(b.P3, FT_CURVE_TAG_ON);
    }
    if (points.size() > 32767) return false;
    if (points.size() > before) ends.push_back(static_cast<short>(points.size() - 1));
  }
  if (ends.size() > 32767) return false;
  o = FT_Outline{};
  o.n_points = static_cast<decltype(o.n_points)>(points.size());
  o.n_contours = static_cast<decltype(o.n_contours)>(ends.size());
  o.points = points.data();
  o.tags = tags.data();
  o.contours = ends.data();
  o.flags = FT_OUTLINE_NONE;
  return true;
}

// The pixel centres inside the contours, in a one-bit bitmap of the frame (a pixel is in or out as
// a whole, so contours that overlap count once wherever they share an edge); false when FreeType
// refuses the outline.
struct Mono {
  unsigned width = 0, rows = 0;
  int pitch = 0;
};
bool renderMono(const J_POLYBEZIER::ArrayOfPolyBezier& contours, const Frame& frame, Buffers& buf,
                std::vector<unsigned char>& pixels, Mono& m) {
  const double scale = frame.scale;
  FT_Outline o;
  if (!toOutline(contours, frame, buf, o)) return false;
  FT_Outline_Translate(&o, -FT_Pos(std::floor(frame.xmin * scale / 64)) * 64 + 64,
                       -FT_Pos(std::floor(frame.ymin * scale / 64)) * 64 + 64);
  // One sweep along the rows: the sweep along the columns only adds pixels for dropouts (features
  // thinner than a pixel whose edges meet a pixel centre), and takes as long as the first.
  o.flags = FT_OUTLINE_IGNORE_DROPOUTS | FT_OUTLINE_SINGLE_PASS;
  m.width = static_cast<unsigned>((frame.xmax - frame.xmin) * scale / 64) + 4;
  m.rows = static_cast<unsigned>((frame.ymax - frame.ymin) * scale / 64) + 4;
  m.pitch = static_cast<int>((m.width + 31) / 32 * 4);
  pixels.assign(static_cast<size_t>(m.pitch) * m.rows, 0);
  if (o.n_points == 0) return true;
  FT_Bitmap bitmap{};
  bitmap.rows = m.rows;
  bitmap.width = m.width;
  bitmap.pitch = m.pitch;
  bitmap.buffer = pixels.data();
  bitmap.num_grays = 2;
  bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
  FT_Raster_Params params{};
  params.target = &bitmap;
  params.source = &o;
  FT_Library lib = library();
  return lib && FT_Outline_Render(lib, &o, &params) == 0;
}

// One straight piece of a contour flattened for the sweep: from its lower end to its upper one,
// `dir` +1 where the contour runs upwards, -1 where it runs down.
struct Edge {
  double x0, y0, x1, y1;
  int dir;
  double xAt(double y) const { return x0 + (x1 - x0) * (y - y0) / (y1 - y0); }
};

// How far a flattened curve may stray from the curve, in units: the area lost or gained along a
// curve is about two thirds of its length times this.
constexpr double kFlatness = 1.0 / 32;

// Straight pieces along a curve that keep within kFlatness of it (the second differences of its
// control points bound how far a chord strays).
int edgeSteps(const J_BEZIER::Jbezier& b) {
  auto len = [](double x, double y) { return std::sqrt(x * x + y * y); };
  double m = 0, k = 0;
  if (b.Degree == 2) {
    m = len(b.P0.X - 2 * b.P1.X + b.P3.X, b.P0.Y - 2 * b.P1.Y + b.P3.Y);
    k = 0.25;
  } else if (b.Degree == 3) {
    m = std::max(len(b.P0.X - 2 * b.P1.X + b.P2.X, b.P0.Y - 2 * b.P1.Y + b.P2.Y),
                 len(b.P1.X - 2 * b.P2.X + b.P3.X, b.P1.Y - 2 * b.P2.Y + b.P3.Y));
    k = 0.75;
  }
  return std::clamp(static_cast<int>(std::ceil(std::sqrt(k * m / kFlatness))), 1, 1024);
}

void addEdge(std::vector<Edge>& edges, const J_POINT::JPoint& a, const J_POINT::JPoint& b) {
  if (a.Y == b.Y) return;  // a level piece bounds no row
  if (a.Y < b.Y)
    edges.push_back({a.X, a.Y, b.X, b.Y, 1});
  else
    edges.push_back({b.X, b.Y, a.X, a.Y, -1});
}

// The contours flattened into edges, each closed (an open contour is filled as if closed, as a
// rasteriser fills it); false when a point is not finite or lies too far out.
bool toEdges(const J_POLYBEZIER::ArrayOfPolyBezier& contours, std::vector<Edge>& edges) {
  edges.clear();
  for (const J_POLYBEZIER::Jpolybezier& c : contours) {
    if (c.Count <= 0) continue;
    J_POINT::JPoint start{}, at{};
    for (int32_t i = 0; i < c.Count; ++i) {
      const J_BEZIER::Jbezier& b = c.Curves[static_cast<size_t>(i)];
      if (!finite(b.P0) || !finite(b.P1) || !finite(b.P2) || !finite(b.P3)) return false;
      if (i == 0) start = at = b.P0;
      const int n = edgeSteps(b);
      for (int k = 1; k <= n; ++k) {
        const J_POINT::JPoint p = k == n ? b.P3 : J_BEZIER::JBEZIER_GETPOINT(b, static_cast<double>(k) / n);
        addEdge(edges, at, p);
        at = p;
      }
    }
    addEdge(edges, at, start);
  }
  return true;
}

// The length of the row at height y that the edges fill (non-zero winding): where two contours
// run along one another, the row is filled there once.
double filledWidth(const std::vector<const Edge*>& active, double y, std::vector<std::pair<double, int>>& xs) {
  xs.clear();
  for (const Edge* e : active) xs.emplace_back(e->xAt(y), e->dir);
  std::sort(xs.begin(), xs.end());
  double width = 0, from = 0;
  int winding = 0;
  for (const auto& [x, dir] : xs) {
    if (winding == 0) from = x;
    winding += dir;
    if (winding == 0) width += x - from;
  }
  return width;
}

// The area the edges fill (non-zero winding), every point counted once however many contours
// wind round it. Between two heights at which an edge ends, each edge runs straight across, so
// the filled length of a row changes linearly with its height unless two edges cross there: the
// band's area is its height times the length of its middle row, and a band in which edges cross
// is cut at the crossings first.
double sweptArea(std::vector<Edge>& edges) {
  std::vector<double> ys;
  ys.reserve(edges.size() * 2);
  for (const Edge& e : edges) {
    ys.push_back(e.y0);
    ys.push_back(e.y1);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> xs;
  std::vector<std::pair<double, const Edge*>> order;
  std::vector<double> cuts;
  size_t next = 0;
  double area = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const double ya = ys[k], yb = ys[k + 1];
    active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= ya; }),
                 active.end());
    while (next < edges.size() && edges[next].y0 <= ya) active.push_back(&edges[next++]);
    if (active.empty()) continue;
    // the edges in their order at the band's foot; a pair in the other order at its top crosses
    order.clear();
    for (const Edge* e : active) order.emplace_back(e->xAt(ya), e);
    std::sort(order.begin(), order.end(), [&](const auto& p, const auto& q) {
      return p.first < q.first || (p.first == q.first && p.second->xAt(yb) < q.second->xAt(yb));
    });
    cuts.clear();
    double lastTop = -1e300;
    bool crossed = false;
    for (const auto& [x, e] : order) {
      const double top = e->xAt(yb);
      if (top < lastTop) crossed = true;
      lastTop = std::max(lastTop, top);
    }
    if (crossed)
      for (size_t i = 0; i < order.size(); ++i)
        for (size_t j = i + 1; j < order.size(); ++j) {
          const double da = order[j].first - order[i].first;
          const double db = order[j].second->xAt(yb) - order[i].second->xAt(yb);
          if (da > 0 && db < 0) cuts.push_back(ya + (yb - ya) * da / (da - db));
        }
    cuts.push_back(ya);
    cuts.push_back(yb);
    std::sort(cuts.begin(), cuts.end());
    for (size_t c = 0; c + 1 < cuts.size(); ++c)
      if (cuts[c + 1] > cuts[c])
        area += (cuts[c + 1] - cuts[c]) * filledWidth(active, (cuts[c] + cuts[c + 1]) / 2, xs);
  }
  return area;
}

double filled(const J_POLYBEZIER::ArrayOfPolyBezier& contours, const Frame& frame) {
  Buffers& buf = buffers();
  if (!frame.sampled) {
    std::vector<Edge> edges;
    return toEdges(contours, edges) ? sweptArea(edges) : -1;
  }
  Mono m;
  if (!renderMono(contours, frame, buf, buf.pixels, m)) return -1;
  const double count = double(setBits(buf.pixels));
  return count * (64 / frame.scale) * (64 / frame.scale);
}

}  // namespace

double FILLEDAREA(const J_POLYBEZIER::ArrayOfPolyBezier& contours) { return filled(contours, Frame{}); }

void FILLEDAREAS(const J_POLYBEZIER::ArrayOfPolyBezier& a, const J_POLYBEZIER::ArrayOfPolyBezier& b, int maxPixels,
                 double& areaA, double& areaB) {
  Frame f;
  f.xmin = f.ymin = 1e300;
  f.xmax = f.ymax = -1e300;
  addToBox(a, f);
  addToBox(b, f);
  const double extent = std::max(f.xmax - f.xmin, f.ymax - f.ymin);
  f.sampled = extent > maxPixels && extent < 1e7;
  if (f.sampled) f.scale = 64.0 * maxPixels / extent;
  areaA = filled(a, f);
  areaB = filled(b, f);
}

double CHANGEDAREA(const J_POLYBEZIER::ArrayOfPolyBezier& a, const J_POLYBEZIER::ArrayOfPolyBezier& b,
                   int maxPixels) {
  Frame f;
  f.xmin = f.ymin = 1e300;
  f.xmax = f.ymax = -1e300;
  addToBox(a, f);
  addToBox(b, f);
  if (f.xmin > f.xmax) return 0;
  const double extent = std::max(f.xmax - f.xmin, f.ymax - f.ymin);
  if (!(extent < 1e7)) return -1;
  f.sampled = true;
  if (extent > maxPixels) f.scale = 64.0 * maxPixels / extent;
  Buffers& buf = buffers();
  std::vector<unsigned char> pa;
  Mono m;
  if (!renderMono(a, f, buf, pa, m) || !renderMono(b, f, buf, buf.pixels, m)) return -1;
  // the pixels whose fill differs, each counted only when its eight neighbours differ the same way
  // too: an edge that moved by less than a pixel either way leaves no such pixel
  const std::vector<unsigned char>& pb = buf.pixels;
  auto in = [&](const std::vector<unsigned char>& p, unsigned x, unsigned y) {
    return (p[static_cast<size_t>(y) * m.pitch + x / 8] >> (7 - x % 8)) & 1;
  };
  uint64_t count = 0;
  for (unsigned y = 1; y + 1 < m.rows; ++y)
    for (unsigned x = 1; x + 1 < m.width; ++x) {
      const int va = in(pa, x, y), vb = in(pb, x, y);
      if (va == vb) continue;
      bool whole = true;
      for (unsigned dy = y - 1; dy <= y + 1 && whole; ++dy)
        for (unsigned dx = x - 1; dx <= x + 1 && whole; ++dx) whole = in(pa, dx, dy) == va && in(pb, dx, dy) == vb;
      if (whole) ++count;
    }
  return double(count) * (64 / f.scale) * (64 / f.scale);
}

}  // namespace FILLAREA
