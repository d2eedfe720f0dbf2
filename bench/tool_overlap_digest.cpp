// overlap_digest FONT [GLYPHS]: for every glyph of FONT (composites decomposed; the first GLYPHS
// only when given) prints one line "GLYPH HASH", the hash of the exact doubles the overlap engine
// works out for it: the crossings of each contour with itself and of each two contours, the
// contours the merge returns, and the glyph record after the Remove overlap command. The last line
// "all HASH" covers them all. Two builds whose lines match give the same results bit for bit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "fontio/tthmod_loadfont.h"
#include "geometry/j_boolean.h"
#include "geometry/nodesunit_bridge.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"

namespace {

// FNV-1a over the bytes of the values added.
struct H {
  uint64_t h = 1469598103934665603ull;
  void add(const void* p, size_t n) {
    auto* b = (const unsigned char*)p;
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  void d(double x) { add(&x, 8); }
  void i(int64_t x) { add(&x, 8); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: overlap_digest FONT [GLYPHS]\n");
    return 2;
  }
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  if (!TTHMOD::LOADFONT(argv[1], 0)) {
    std::fprintf(stderr, "%s could not be opened\n", argv[1]);
    return 1;
  }
  int limit = argc > 2 ? atoi(argv[2]) : 1 << 30;
  auto nodes = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  J_BOOLEAN::JBOOLEAN_SEEDJITTER(1);
  H all;
  for (int g = 0; g < TTHMOD::NUMGLYPHS && g < limit; ++g) {
    TTHMOD::OPENGLYPH(*nodes, temp, g, false);
    if (temp.NUMCOMPONENTS > 0) TTHMOD::COMPOSE(temp, *nodes, g + 1, 0, 9999);
    if (nodes->NumContours == 0) continue;
    H h;
    auto contours = NODESUNIT::GLYPHTOJPOLYBEZIERS(*nodes);
    for (auto& c : contours) {
      auto hits = J_POLYBEZIER::JPOLYBEZIER_GETSINGLEINTERSECTIONS(c);
      h.i(hits.size());
      for (auto& x : hits) {
        h.d(x.TA);
        h.d(x.TB);
        h.i(x.YA0);
        h.i(x.YA3);
      }
    }
    for (size_t a = 0; a < contours.size(); ++a)
      for (size_t b = a + 1; b < contours.size(); ++b) {
        auto hits = J_POLYBEZIER::JPOLYBEZIER_GETINTERSECTIONS(contours[a], contours[b]);
        h.i(hits.size());
        for (auto& x : hits) {
          h.d(x.TA);
          h.d(x.TB);
        }
      }
    try {
      auto out = J_BOOLEAN::JBOOLEAN_GETOVERLAPALL(contours);
      for (auto& c : out) {
        h.i(c.Count);
        h.i(c.Direction);
        for (int k = 0; k < c.Count; ++k) {
          auto& b = c.Curves[k];
          h.i(b.Degree);
          for (auto* p : {&b.P0, &b.P1, &b.P2, &b.P3}) {
            h.d(p->X);
            h.d(p->Y);
          }
          h.d(b.T0);
          h.d(b.T1);
        }
      }
    } catch (const std::exception& e) {
      h.i(-1);
    }
    int r = NODESUNIT::BMERGEOVERLAPALL(*nodes, 0);
    h.i(r);
    h.i(nodes->NumContours);
    for (int k = 0; k < nodes->NumPoints; ++k) {
      h.i(nodes->Points[k].x);
      h.i(nodes->Points[k].y);
      h.i(nodes->PointFlags[k]);
      h.i(nodes->QControl[k].x);
      h.i(nodes->QControl[k].y);
    }
    std::printf("%d %016llx\n", g, (unsigned long long)h.h);
    all.add(&h.h, 8);
  }
  std::printf("all %016llx\n", (unsigned long long)all.h);
}
