// overlap_check [--list] [--glyph G] [--limit PERCENT] FONT...: removes the overlaps of every glyph
// of each font (composites decomposed) as the Remove overlap command does, and checks the result
// against FreeType: the area FreeType fills for the glyph as stored in the font (one pixel per
// unit, non-zero winding) must be the area of the merged outline within PERCENT (0.5 by default),
// and the validator must find no crossing contour or self-crossing contour in the merged outline.
// Prints one line per font:
//   FONT glyphs=N merged=N refused=N off=N crossing=N along=N decode=N seconds=S
// refused: the merge left the glyph unchanged and reported it; off: the merged area departs from
// FreeType's; crossing: contours still cross after the merge; along: straight edges of the merged
// outline still run along each other; decode: the outline as read differs
// from FreeType's already (those glyphs are left out of the other counts; FreeType's anti-aliased
// coverage counts an edge twice where two contours run along it, so a glyph holding a contour
// drawn twice is counted here).
// --list prints every glyph counted above with its areas; --glyph G checks one glyph and prints its
// contours before and after the merge and where the merged contours still cross.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "fontio/tthmod_loadfont.h"
#include "geometry/fillarea.h"
#include "geometry/j_boolean.h"
#include "geometry/nodesunit_bridge.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"

namespace {

using NODESUNIT::NODES;

struct Options {
  bool list = false;
  int glyph = -1;
  double limit = 0.5;
};

// FreeType's area of glyph g as stored in the font, or -1.
double freetypeArea(FT_Face face, int g) {
  if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return -1;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return -1;
  FT_Outline& o = face->glyph->outline;
  for (int i = 0; i < o.n_points; ++i) {
    o.points[i].x *= 64;
    o.points[i].y *= 64;
  }
  return FILLAREA::RENDEREDAREA(o);
}

std::string glyphLabel(FT_Face face, int g, const std::vector<uint32_t>& codes) {
  char name[128] = "";
  if (FT_HAS_GLYPH_NAMES(face)) FT_Get_Glyph_Name(face, FT_UInt(g), name, sizeof name);
  std::string s = std::to_string(g);
  if (name[0]) s += std::string(" ") + name;
  if (codes[size_t(g)] != 0) {
    char u[16];
    std::snprintf(u, sizeof u, " U+%04X", codes[size_t(g)]);
    s += u;
  }
  return s;
}

// Glyphs whose contours the validator finds crossing each other or themselves.
int crossingFindings(uint16_t g) {
  VALIDATE::VALIDATE_OPTIONS.fill(0);
  VALIDATE::VALIDATE_OPTIONS[2] = 1;
  VALIDATE::VALIDATE_OPTIONS[4] = 1;
  VALIDATE::VALIDATETHISGLYPH(g);
  int n = 0;
  for (int k = 1; k <= VALIDATE::THISERROR.count; ++k) {
    const int kind = VALIDATE::THISERROR.entries[size_t(k)].kind;
    if (kind == 2 || kind == 4) ++n;
  }
  return n;
}

// Pairs of straight edges of the merged outline that run along each other over a length (in
// opposite directions a slit that encloses no area, in the same direction the edge of a part
// covered twice); the validator takes them for contours that touch.
int edgesAlong(const NODESUNIT::TNODES& r) {
  struct Edge {
    J_POINT::JPoint a, b;
  };
  std::vector<Edge> edges;
  for (const auto& c : NODESUNIT::GLYPHTOJPOLYBEZIERS(r))
    for (int32_t i = 0; i < c.Count; ++i)
      if (c.Curves[size_t(i)].Degree == 1) edges.push_back({c.Curves[size_t(i)].P0, c.Curves[size_t(i)].P3});
  int n = 0;
  for (size_t i = 0; i < edges.size(); ++i)
    for (size_t j = i + 1; j < edges.size(); ++j) {
      const Edge& e = edges[i];
      const Edge& f = edges[j];
      const double dx = e.b.X - e.a.X, dy = e.b.Y - e.a.Y;
      auto side = [&](const J_POINT::JPoint& p) { return dx * (p.Y - e.a.Y) - dy * (p.X - e.a.X); };
      if (side(f.a) != 0 || side(f.b) != 0) continue;
      auto along = [&](const J_POINT::JPoint& p) { return dx * (p.X - e.a.X) + dy * (p.Y - e.a.Y); };
      const double len = dx * dx + dy * dy, fa = along(f.a), fb = along(f.b);
      if (std::min(len, std::max(fa, fb)) - std::max(0.0, std::min(fa, fb)) > 0) ++n;
    }
  return n;
}

void printContours(const char* title, const NODESUNIT::TNODES& r) {
  std::printf("%s: %d contours\n", title, r.NumContours);
  for (const auto& c : NODESUNIT::GLYPHTOJPOLYBEZIERS(r)) {
    std::printf("  contour of %d curves\n", c.Count);
    for (int32_t i = 0; i < c.Count; ++i) {
      const auto& b = c.Curves[size_t(i)];
      if (b.Degree == 1)
        std::printf("    L %g %g  %g %g\n", b.P0.X, b.P0.Y, b.P3.X, b.P3.Y);
      else if (b.Degree == 2)
        std::printf("    Q %g %g  %g %g  %g %g\n", b.P0.X, b.P0.Y, b.P1.X, b.P1.Y, b.P3.X, b.P3.Y);
      else
        std::printf("    C %g %g  %g %g  %g %g  %g %g\n", b.P0.X, b.P0.Y, b.P1.X, b.P1.Y, b.P2.X, b.P2.Y, b.P3.X,
                    b.P3.Y);
    }
  }
}

// Where the contours of r cross each other or themselves, as the validator sees them.
void printCrossings(const NODESUNIT::TNODES& r) {
  const auto contours = NODESUNIT::GLYPHTOJPOLYBEZIERS(r);
  auto print = [&](size_t a, size_t b, const J_BOOLEAN::Jboolean& j) {
    for (const auto& h : j.Hits) {
      const auto& ca = contours[a].Curves[size_t(std::trunc(h.TA))];
      const auto pa = J_BEZIER::JBEZIER_GETPOINT(ca, h.TA - std::trunc(h.TA));
      std::printf("  crossing of contours %zu and %zu at %.3f %.3f (t %.4f, %.4f)\n", a + 1, b + 1, pa.X, pa.Y,
                  h.TA, h.TB);
    }
  };
  for (size_t a = 0; a < contours.size(); ++a) {
    if (contours[a].Count == 0) continue;
    print(a, a, J_BOOLEAN::JBOOLEAN_CREATE(contours[a]));
    for (size_t b = a + 1; b < contours.size(); ++b)
      if (contours[b].Count > 0) print(a, b, J_BOOLEAN::JBOOLEAN_CREATE(contours[a], contours[b]));
  }
}

int checkFont(FT_Library lib, const char* path, const Options& opt) {
  if (!TTHMOD::LOADFONT(path, 0)) {
    std::printf("%s: cannot open\n", path);
    return 1;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path, 0, &face) != 0) {
    std::printf("%s: FreeType cannot open it\n", path);
    return 1;
  }
  std::vector<uint32_t> codes(size_t(face->num_glyphs) + 1, 0);
  FT_UInt gi = 0;
  for (FT_ULong ch = FT_Get_First_Char(face, &gi); gi != 0; ch = FT_Get_Next_Char(face, ch, &gi))
    if (gi < codes.size() && codes[gi] == 0) codes[gi] = uint32_t(ch);

  TTHMOD::TEMPGLYPH temp;
  int glyphs = 0, merged = 0, refused = 0, off = 0, crossing = 0, along = 0, decode = 0;
  double seconds = 0;
  const int first = opt.glyph >= 0 ? opt.glyph : 0;
  const int last = opt.glyph >= 0 ? opt.glyph + 1 : TTHMOD::NUMGLYPHS;
  J_BOOLEAN::JBOOLEAN_SEEDJITTER(1);
  for (int g = first; g < last && g < TTHMOD::NUMGLYPHS; ++g) {
    TTHMOD::OPENGLYPH(NODES, temp, g, false);
    if (temp.NUMCOMPONENTS > 0) TTHMOD::COMPOSE(temp, NODES, g + 1, 0, 9999);
    NODES.NumComponents = 0;
    if (NODES.NumContours == 0) continue;
    ++glyphs;
    const double ref = freetypeArea(face, g);
    const double read = FILLAREA::FILLEDAREA(NODESUNIT::GLYPHTOJPOLYBEZIERS(NODES));
    const double tol = std::max(ref * opt.limit / 100.0, 1.0);
    if (ref < 0 || read < 0 || std::fabs(read - ref) > tol) {
      ++decode;
      if (opt.list)
        std::printf("  decode %s: FreeType %.1f, as read %.1f\n", glyphLabel(face, g, codes).c_str(), ref, read);
      continue;
    }
    if (opt.glyph >= 0) printContours("before", NODES);
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t rc = NODESUNIT::BMERGEOVERLAPALL(NODES, 0);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (opt.glyph >= 0) {
      printContours("after", NODES);
      printCrossings(NODES);
    }
    if (rc == NODESUNIT::MERGE_FAILED) ++refused;
    if (rc == 1) ++merged;
    const double after = FILLAREA::FILLEDAREA(NODESUNIT::GLYPHTOJPOLYBEZIERS(NODES));
    const bool isOff = after < 0 || std::fabs(after - ref) > tol;
    const int cross = crossingFindings(uint16_t(g));
    const int alongs = edgesAlong(NODES);
    off += isOff;
    crossing += cross > 0;
    along += alongs > 0;
    if ((opt.list && (isOff || cross > 0 || alongs > 0 || rc == NODESUNIT::MERGE_FAILED)) || opt.glyph >= 0)
      std::printf("  %s%s%s: FreeType %.1f, merged %.1f (%+.2f %%), %d crossing findings, %d edges along\n",
                  glyphLabel(face, g, codes).c_str(), rc == NODESUNIT::MERGE_FAILED ? " refused" : "",
                  isOff ? " off" : "", ref, after, ref > 0 ? 100.0 * (after - ref) / ref : 0.0, cross, alongs);
  }
  std::printf("%s glyphs=%d merged=%d refused=%d off=%d crossing=%d along=%d decode=%d seconds=%.2f\n", path, glyphs,
              merged, refused, off, crossing, along, decode, seconds);
  std::fflush(stdout);
  FT_Done_Face(face);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  std::vector<const char*> fonts;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list") == 0)
      opt.list = true;
    else if (std::strcmp(argv[i], "--glyph") == 0 && i + 1 < argc)
      opt.glyph = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc)
      opt.limit = std::atof(argv[++i]);
    else
      fonts.push_back(argv[i]);
  }
  if (fonts.empty()) {
    std::fprintf(stderr, "usage: overlap_check [--list] [--glyph G] [--limit PERCENT] FONT...\n");
    return 2;
  }
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return 1;
  int rc = 0;
  for (const char* f : fonts) rc |= checkFont(lib, f, opt);
  FT_Done_FreeType(lib);
  return rc;
}
