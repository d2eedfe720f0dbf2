// Action files through the interpreter, on a fixed outline: the input is up to three actions cut
// by form feeds, written as "main", "a" and "b" in a scratch actions folder ("main" runs, and
// can "do a" or "do b"). Seeds: fuzz/corpus/fuzz_action.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "geometry/action_run.h"
#include "model/nodesunit_core.h"
#include "model/seams.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace {

std::filesystem::path folder;

void addContour(NODESUNIT::TNODES& r, const int (*pts)[4], int n) {
  const int c = r.NumContours + 1;
  const int s = r.NumPoints + 1;
  for (int i = 0; i <= n; ++i) {
    const int* p = pts[i % n];
    const int k = s + i;
    r.Points[k] = {p[0], p[1]};
    r.Control1[k] = {-p[2], -p[3]};
    r.Control2[k] = {p[2], p[3]};
    r.PointFlags[k] = NODESUNIT::PF_ONCURVE | (i % 2 ? NODESUNIT::PF_SELECTED : 0);
  }
  r.ContourStart[c] = uint16_t(s);
  r.ContourCount[c] = uint16_t(n + 1);
  r.NumContours = uint16_t(c);
  r.NumPoints = uint16_t(s + n);
}

// Two overlapping squares and a circle of cubic arcs.
void fixtureOutline() {
  auto& r = NODESUNIT::NODES;
  r = NODESUNIT::TNODES{};
  const int a[4][4] = {{0, 0, 0, 0}, {0, 400, 0, 0}, {400, 400, 0, 0}, {400, 0, 0, 0}};
  const int b[4][4] = {{200, 200, 0, 0}, {200, 600, 0, 0}, {600, 600, 0, 0}, {600, 200, 0, 0}};
  const int c[4][4] = {{500, 800, 110, 0}, {700, 600, 0, -110}, {500, 400, -110, 0}, {300, 600, 0, 110}};
  addContour(r, a, 4);
  addContour(r, b, 4);
  addContour(r, c, 4);
  r.IsCubic = 1;
  r.AdvanceX = 800;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WINDOWS2::SETMESSAGEBOXHOOK([](const std::string&, const std::string&, uint32_t) { return WINDOWS2::IDOK; });
  folder = zelk::privateTempDir() / "fuzz-actions";
  std::filesystem::create_directories(folder / "actions");
  ACTION::ATHISPATH = folder.string();
  ZELK3H::METRICS.unitsPerEm = 1000;
  ZELK3H::METRICS.sxHeight = 500;
  ZELK3H::METRICS.sCapHeight = 700;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* names[3] = {"main", "a", "b"};
  size_t from = 0;
  for (int k = 0; k < 3; ++k) {
    const size_t ff = k < 2 ? text.find('\f', from) : std::string::npos;
    const std::string part = from <= text.size() ? text.substr(from, ff == std::string::npos ? std::string::npos : ff - from) : "";
    std::ofstream(folder / "actions" / (std::string(names[k]) + ".atn"), std::ios::binary | std::ios::trunc) << part;
    from = ff == std::string::npos ? text.size() + 1 : ff + 1;
  }
  fixtureOutline();
  NODESUNIT::NODESCLIP = NODESUNIT::TNODES{};
  ACTION::VIEWMODE2 = 1 + (size & 1);
  ACTION::RUNACTION(NODESUNIT::NODES, "main", 1, "A.alt", 3);
  ACTION::READACTIONLAYER("main");
  return 0;
}
