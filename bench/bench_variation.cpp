// Every named instance of Inter (2,548 glyphs, one axis, 9 named instances), two pairs:
//
// BM_InterInstancesToFontsZelk / BM_InterInstancesToFontsFontTools: nine font files written.
//   Zelk, as the program exports an instance (Save Glyphs with a named instance, then the glyph
//   data file opened and saved as a font): for each instance the variable font opened from its
//   file, the instance's glyph data file written (outlines, metrics, layout and the other tables
//   moved to the instance), that file opened and saved as a .ttf.
//   fontTools (bench/instancer_peer.py FONT OUTDIR): for each instance the variable font opened
//   from its file, instancer.instantiateVariableFont at the instance's coordinates, saved as a .ttf.
//   Both are timed in process (the interpreter's start and fontTools' import are left out), wall
//   clock per round of nine fonts; the peer's row also carries its processor time ("cpu_s"). Zelk's
//   saves end with fsync (each file is on disk before the save reports it written); fontTools'
//   do not, so the pair compares Zelk's safe save with a plain write.
//
// BM_InterInstanceOutlinesInMemory: Zelk alone, no peer. Only the outlines of the nine instances
//   interpolated in memory (gvar read again each round, so that the inference of unlisted points
//   is part of the work), no other table, nothing written. It shows what the outlines cost within
//   the export above.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "colour/colourmod.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "layout/otmod_driver.h"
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
#include "bench_program.h"

namespace {

const std::string kInter = std::string(ZELK_FONTS_DIR) + "/Inter-roman.var.ttf";

bool openInter() {
  benchprogram::init();
  return TTHMOD::LOADFONT(kInter, 0);
}

void BM_InterInstanceOutlinesInMemory(benchmark::State& state) {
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
BENCHMARK(BM_InterInstanceOutlinesInMemory)->Unit(benchmark::kMillisecond);

namespace fs = std::filesystem;

fs::path outputDir(const char* name) {
  const fs::path dir = zelk::privateTempDir() / name;
  fs::create_directories(dir);
  return dir;
}

void BM_InterInstancesToFontsZelk(benchmark::State& state) {
  if (!openInter()) state.SkipWithError("open failed");
  const uint16_t count = TTHMOD::GINSTANCEHOOKS().VAR_NUM_INSTANCES();
  const fs::path dir = outputDir("bench-instances-zelk");
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (uint16_t k = 1; k <= count; ++k) {
      const std::string gfs = (dir / (std::to_string(k) + ".gfs")).string();
      const std::string ttf = (dir / (std::to_string(k) + ".ttf")).string();
      if (!TTHMOD::LOADFONT(kInter, 0) || !TTHMOD::SAVEGLYPHSEL(gfs, k, 0, true) ||
          TTHMOD::ADDGLYPHSEL(false, gfs) != TTHMOD::GFS_READ ||
          TTHMOD::SAVEFONT(0, 0, ttf, false, false) != TTHMOD::TSAVERESULT::WRITTEN) {
        state.SkipWithError(("instance " + std::to_string(k) + " not exported").c_str());
        return;
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["fonts"] = count;
  fs::remove_all(dir);
}
BENCHMARK(BM_InterInstancesToFontsZelk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_InterInstancesToFontsFontTools(benchmark::State& state) {
  const fs::path dir = outputDir("bench-instances-fonttools");
  const std::string cmd =
      "/usr/bin/python3 " ZELK_SOURCE_DIR "/bench/instancer_peer.py '" + kInter + "' '" + dir.string() + "'";
  int fonts = 0;
  double cpu = 0;
  for (auto _ : state) {
    std::FILE* p = popen(cmd.c_str(), "r");
    double wall = -1, proc = -1;
    if (!p || std::fscanf(p, "%lf %lf %d", &wall, &proc, &fonts) != 3) wall = -1;
    if (p) pclose(p);
    if (wall < 0) {
      state.SkipWithError("fontTools' instancer did not run");
      break;
    }
    state.SetIterationTime(wall);
    cpu += proc;
  }
  state.counters["fonts"] = fonts;
  if (state.iterations() > 0) state.counters["cpu_s"] = cpu / double(state.iterations());
  fs::remove_all(dir);
}
BENCHMARK(BM_InterInstancesToFontsFontTools)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
