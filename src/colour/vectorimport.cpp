/*
 * Turns vector drawings into glyph outline contours and back, with NODES as the working outline on
 * both sides. On import, IMPORTDOCUMENT calls FITPAGE to set the shared scale and offsets, and
 * then ADDVECTORS, which hands each path to ADDPATH. ADDPATH reads those globals, so the fit must
 * come first. Handles are stored in NODES relative to their point but are absolute in the
 * document, so both directions convert them.
 */
#include "colour/vectorimport.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

#include "geometry/action_run.h"
#include "model/nodesunit.h"
#include "model/pascal.h"
#include "model/windows2.h"

namespace VECTORIMPORT {

using namespace FPVECTORIAL;
using NODESUNIT::NODES;
using NODESUNIT::TNODES;

double ImportScale = 1;
int16_t ImportOffsetX = 0, ImportOffsetY = 0;

namespace {

// Neither type derives from std::exception, so IMPORTDOCUMENT catches them in handlers of their
// own, which put the saved outline back.
struct ETooMany {};
struct ERange {};

// INT64_MAX marks a value that is not finite or lies beyond 1e9 after scaling. Callers must test
// for it before adding an offset, since the sum could overflow.
int64_t scaled(double v) {
  const double s = v * ImportScale;
  if (!std::isfinite(s) || std::fabs(s) > 1e9) return INT64_MAX;
  return zelk::pround(s);
}

bool inRange(int64_t v) { return v >= -32768 && v <= 32767; }

void selectBits(int slot) { NODES.PointFlags[slot] |= NODESUNIT::PF_SELECTED | NODESUNIT::PF_QSELECTED; }

}  // namespace

// The longer side is mapped to target: a 500 by 250 page with target 1000 gives scale 2. A zero or
// non-finite side gives scale 1, which avoids a division by zero.
void SETSCALE(double width, double height, uint16_t target) {
  const double side = width >= height ? width : height;
  ImportScale = side != 0 && std::isfinite(side) ? target / side : 1;
}

int16_t SCALEX(double x) { return zelk::wrap16(scaled(x) + ImportOffsetX); }
int16_t SCALEY(double y) { return zelk::wrap16(scaled(y) + ImportOffsetY); }

void GETEXTENT(const TvVectorialDocument& doc, double& left, double& top, double& right, double& bottom) {
  // An empty document leaves all four at zero.
  left = top = right = bottom = 0;
  for (const auto& e : doc.Entities) e->ExpandBoundingBox(left, top, right, bottom);
}

void FITPAGE(const TvVectorialDocument& doc, uint16_t target) {
  double l, t, r, b;
  GETEXTENT(doc, l, t, r, b);
  const double ew = std::fabs(r - l), eh = std::fabs(b - t);
  double w = doc.Width, h = doc.Height;
  // A page that is missing a side or is smaller than the drawing is replaced by the drawing's
  // extent.
  if (w == 0 || h == 0 || h < eh || w < ew) {
    w = ew;
    h = eh;
  }
  // A page height that rounds to 2048 or 1000 overrides the extent. With a 1000 by 1000 page, a
  // drawing 1200 high and target 1000, the scale stays 1 instead of about 0.83.
  const double rh = std::nearbyint(doc.Height);
  if (rh == 2048 || rh == 1000) {
    w = doc.Width;
    h = doc.Height;
  }
  SETSCALE(w, h, target);
  ImportOffsetX = 0;
  const double oy = h * ImportScale;
  // Every y is shifted by the scaled page height; a height that does not fit 16 bits gives no
  // shift.
  ImportOffsetY = static_cast<int16_t>(std::isfinite(oy) && std::fabs(oy) <= 32767 ? zelk::pround(oy) : 0);
}

// Works on the last contour only, whose points must be the last ones in NODES, because points are
// removed just by lowering the counts.
void CLEANLASTPATH() {
  TNODES& r = NODES;
  const int c = r.NumContours;
  if (c == 0) return;
  int n = r.ContourCount[c];
  const int first = r.ContourStart[c];
  if (n > 1 && r.Points[first + n - 1] == r.Points[first + n - 2]) {
    --r.ContourCount[c];
    --r.NumPoints;
    --n;
  }
  // When the last point repeats the first, both stay and share their handles: the start takes the
  // incoming handle of the end, and the end the outgoing handle of the start.
  if (n > 1 && r.Points[first + n - 1] == r.Points[first]) {
    const int last = first + n - 1;
    r.Control1[first] = r.Control1[last];
    r.Control2[last] = r.Control2[first];
  }
  if (n <= 1) {
    r.NumPoints = static_cast<uint16_t>(r.NumPoints - n);
    r.ContourCount[c] = 0;
    --r.NumContours;
  }
}

// The count returned is of points appended, including those CLEANLASTPATH drops afterwards.
int32_t ADDPATH(const TPath& path) {
  TNODES& r = NODES;
  if (path.Len() < 2) return 0;
  int c = r.NumContours + 1;
  int32_t added = 0;
  auto X = [](double v) {
    const int64_t s = scaled(v);
    if (s == INT64_MAX || !inRange(s + ImportOffsetX)) throw ERange{};
    return static_cast<int32_t>(s + ImportOffsetX);
  };
  auto Y = [](double v) {
    const int64_t s = scaled(v);
    if (s == INT64_MAX || !inRange(s + ImportOffsetY)) throw ERange{};
    return static_cast<int32_t>(s + ImportOffsetY);
  };
  auto add = [&](int32_t x, int32_t y) {
    if (!NODESUNIT::ADDPOINT(c, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, 0, 0)) throw ETooMany{};
    ++added;
    return NODESUNIT::lastSlot(r, c);
  };
  bool first = true;
  for (const auto& s : path.Segments) {
    const int32_t x = X(s.X), y = Y(s.Y);
    // A leading move must not reach CLEANLASTPATH, which would then alter a contour that was in
    // NODES before this path.
    if (s.SegmentType == st2DLine || (first && s.SegmentType == stMoveTo)) {
      add(x, y);
    } else if (s.SegmentType == stMoveTo) {
      CLEANLASTPATH();
      // Cleaning may have removed the contour just finished, so the index is taken afresh.
      c = r.NumContours + 1;
      add(x, y);
    } else if (s.SegmentType == st2DBezier) {
      const int32_t c1x = X(s.X2), c1y = Y(s.Y2), c2x = X(s.X3), c2y = Y(s.Y3);
      const int slot = add(x, y);
      r.Control1[slot] = {c2x - x, c2y - y};
      r.Control2[slot] = {0, 0};
      // The first control point belongs to the previous point as its outgoing handle: with that
      // point at (100, 0) and the control at (150, 0), (50, 0) is stored. A curve that opens a
      // contour has no previous point, so this control is dropped.
      if (r.ContourCount[c] > 1) {
        const int prev = slot - 1;
        r.Control2[prev] = {c1x - r.Points[prev].x, c1y - r.Points[prev].y};
        if (r.Control2[prev].x != 0 || r.Control2[prev].y != 0) r.PointFlags[prev] |= NODESUNIT::PF_CURVE;
        selectBits(prev);
      }
    }
    first = false;
    // A segment type not handled above adds no point, so contour c may not exist yet.
    if (c <= r.NumContours && r.ContourCount[c] > 0) selectBits(NODESUNIT::lastSlot(r, c));
  }
  CLEANLASTPATH();
  r.IsCubic = 1;
  return added;
}

int32_t ADDVECTORS(const TvVectorialDocument& doc) {
  int32_t total = 0;
  for (const auto& e : doc.Entities)
    if (const auto* p = dynamic_cast<const TPath*>(e.get())) total += ADDPATH(*p);
  return total;
}

int32_t IMPORTVECTOR(const TCHOOSER& choose, uint16_t target, const std::string& filename) {
  const bool interactive = filename.empty();
  std::string file = filename;
  if (interactive) {
    if (!choose) return 0;
    WINDOWS2::MBOX = true;
    file = choose("");
    WINDOWS2::MBOX = false;
    if (file.empty()) return 0;
  }
  auto doc = std::make_unique<TvVectorialDocument>();
  try {
    doc->ReadFromFile(file);
  } catch (const std::exception& e) {
    if (interactive) {
      // A parse error shows its own text; other exceptions get the general message. A named file
      // fails silently with 0.
      if (dynamic_cast<const EVectorialError*>(&e))
        WINDOWS2::MESSAGEBOX(e.what(), "Parse Error", 48);
      else
        WINDOWS2::MESSAGEBOX("Unable to open file.", "Error", 48);
    }
    return 0;
  }
  return IMPORTDOCUMENT(*doc, target, interactive);
}

int32_t IMPORTDOCUMENT(const TvVectorialDocument& doc, uint16_t target, bool interactive) {
  if (doc.GetPathCount() == 0) {
    if (interactive) WINDOWS2::MESSAGEBOX("No paths or shapes found.", "Error", 48);
    return interactive ? 0 : 1;
  }
  FITPAGE(doc, target);
  // The outline is kept as it was when the drawing does not fit into it.
  auto saved = NODESUNIT::newNodes();
  *saved = NODES;
  int32_t added = 0;
  try {
    added = ADDVECTORS(doc);
  } catch (const ETooMany&) {
    NODES = *saved;
    WINDOWS2::MESSAGEBOX(TOOMANYMESSAGE, "Error", 48);
    return 0;
  } catch (const ERange&) {
    NODES = *saved;
    WINDOWS2::MESSAGEBOX(RANGEMESSAGE, "Error", 48);
    return 0;
  } catch (const std::exception& e) {
    NODESUNIT::SETLINKFLAGS(NODES);
    WINDOWS2::MESSAGEBOX(e.what(), "Conversion Error", 48);
    return 0;
  }
  NODESUNIT::SETLINKFLAGS(NODES);
  return added;
}

int32_t EXPORTVECTORS(TvVectorialDocument& doc) {
  const TNODES& r = NODES;
  for (int c = 1; c <= r.NumContours; ++c) {
    const int n = r.ContourCount[c];
    const int s = r.ContourStart[c];
    // A single point has no segment to write.
    if (n < 2) continue;
    auto P = [&](int j) { return r.Points[s + j - 1]; };
    const auto p1 = P(1);
    doc.StartPath(static_cast<int16_t>(p1.x), static_cast<int16_t>(p1.y));
    for (int j = 1; j < n; ++j) {
      const auto a = P(j), b = P(j + 1);
      // The segment from a to b uses the outgoing handle of a and the incoming handle of b. If
      // both are zero it is written as a line.
      const auto c2 = r.Control2[s + j - 1], c1 = r.Control1[s + j];
      const int16_t ax = static_cast<int16_t>(a.x), ay = static_cast<int16_t>(a.y);
      const int16_t bx = static_cast<int16_t>(b.x), by = static_cast<int16_t>(b.y);
      if (c2.x != 0 || c2.y != 0 || c1.x != 0 || c1.y != 0)
        doc.AddBezierToPath(ax + static_cast<int16_t>(c2.x), ay + static_cast<int16_t>(c2.y),
                            bx + static_cast<int16_t>(c1.x), by + static_cast<int16_t>(c1.y), bx, by);
      else
        doc.AddLineToPath(bx, by);
    }
    doc.EndPath();
  }
  return 1;
}

int32_t EXPORTVECTORFILE(uint16_t size, const std::string& file) {
  try {
    auto doc = std::make_unique<TvVectorialDocument>();
    doc->Width = size;
    doc->Height = size;
    doc->Clear();
    doc->SetPenWidth(3);
    EXPORTVECTORS(*doc);
    doc->WriteToFile(file, vfSVG);
  } catch (...) {
    return 0;
  }
  return 1;
}

int32_t EXPORTVECTOR(const TCHOOSER& choose, uint16_t size, const std::string& glyphname, const std::string& folder) {
  std::string file;
  if (!folder.empty()) {
    file = folder + CONVERTSVGNAME(glyphname) + ".svg";
  } else {
    if (!choose) return 0;
    WINDOWS2::MBOX = true;
    file = choose(CONVERTSVGNAME(glyphname) + ".svg");
    WINDOWS2::MBOX = false;
    // Cancelling is not a failure, unlike a missing chooser, which returns 0.
    if (file.empty()) return 1;
  }
  return EXPORTVECTORFILE(size, file);
}

std::string CONVERTSVGNAME(const std::string& glyphname) { return ACTION::FILEBASE(glyphname); }

}  // namespace VECTORIMPORT
