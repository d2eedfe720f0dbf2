// Every glyph of Inter (2,548 glyphs, one axis) at its 9 named instances, next to fontTools'
// instancer making the same 9 instances (bench/instancer_peer.py, processor time taken inside
// Python so that the interpreter's start-up is left out: compare with the CPU column of ours). Each round reads gvar again, so the inference of unlisted
// points is part of the work, as it is for the instancer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/nodesunit_curves.h"
#include "model/seams.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "variation/varimod_gvar.h"
#include "variation/varimod_install.h"
#include "variation/varimod_model.h"

namespace {

const std::string kInter = std::string(ZELK_FONTS_DIR) + "/Inter-roman.var.ttf";

bool openInter() {
  static bool done = false;
  if (!done) {
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
    TTHMOD::MEMINIT();
    VARIMOD::INSTALLVARIATIONHOOKS();
    done = true;
  }
  return TTHMOD::LOADFONT(kInter, 0);
}

void BM_InterInstancesZelk(benchmark::State& state) {
  if (!openInter()) state.SkipWithError("open failed");
  const auto bytes = zelk::readWholeFile(TTHMOD::SOURCEFILE);
  if (!bytes) state.SkipWithError("work copy unreadable");
  zelk::ByteReader file(*bytes), gvar;
  VARIMOD::TABLEBYTES(file, "gvar", gvar);
  const auto& hooks = TTHMOD::GINSTANCEHOOKS();
  auto nodes = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  int64_t points = 0;
  for (auto _ : state) {
    zelk::ByteReader t = gvar;
    if (!VARIMOD::READGVAR(t, TTHMOD::NUMGLYPHS)) state.SkipWithError("gvar refused");
    for (uint16_t k = 1; k <= VARIMOD::VAR_NUM_INSTANCES; ++k) {
      TTHMOD::TTUPLES tuple{};
      hooks.INSTANCETUPLE(k, tuple);
      for (uint16_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
        TTHMOD::OPENGLYPH(*nodes, temp, g, false);
        if (nodes->NumComponents > 0) TTHMOD::COMPOSEVAR(temp, *nodes, int32_t(g) + 1, 0, 9999, 1, &tuple);
        else TTHMOD::INTERPOLATESEAM(*nodes, 0, g, tuple);
        NODESUNIT::ADDALLCONTROLSN(*nodes);
        points += nodes->NumPoints;
      }
    }
  }
  benchmark::DoNotOptimize(points);
}
BENCHMARK(BM_InterInstancesZelk)->Unit(benchmark::kMillisecond);

void BM_InterInstancesFontTools(benchmark::State& state) {
  const std::string cmd = "/usr/bin/python3 " ZELK_SOURCE_DIR "/bench/instancer_peer.py " + kInter;
  for (auto _ : state) {
    std::FILE* p = popen(cmd.c_str(), "r");
    double seconds = -1;
    if (!p || std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
    if (p) pclose(p);
    if (seconds < 0) {
      state.SkipWithError("fontTools' instancer did not run");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_InterInstancesFontTools)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
