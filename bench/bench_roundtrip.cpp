// Opening and saving DejaVuSans.ttf (6,253 glyphs) without an edit.
#include <benchmark/benchmark.h>

#include <string>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "bench_program.h"

namespace {

const std::string kFont = std::string(ZELK_FONTS_DIR) + "/DejaVuSans.ttf";

// Each benchmark calls this, so any of them can be run alone through a filter; the static guard in
// initStore makes repeated calls do nothing.
void initProgram() { benchprogram::initStore(); }

void BM_OpenDejaVu(benchmark::State& state) {
  initProgram();
  for (auto _ : state) {
    if (!TTHMOD::LOADFONT(kFont, 0)) state.SkipWithError("open failed");
  }
}
BENCHMARK(BM_OpenDejaVu)->Unit(benchmark::kMillisecond);

void BM_SaveDejaVu(benchmark::State& state) {
  initProgram();
  // Opened once outside the loop, so only saving is timed.
  if (!TTHMOD::LOADFONT(kFont, 0)) state.SkipWithError("open failed");
  const std::string out = zelk::privateTempFile("bench-save").string();
  // OUTPUTTYPE is a global that the CFF benchmark sets to 1, so it is set here before saving
  // instead of relying on what ran earlier.
  TTHMOD::OUTPUTTYPE = 0;
  for (auto _ : state) {
    if (TTHMOD::SAVEFONT(0, 0, out, false, false) != TTHMOD::TSAVERESULT::WRITTEN) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveDejaVu)->Unit(benchmark::kMillisecond);

void BM_RoundTripDejaVu(benchmark::State& state) {
  initProgram();
  const std::string out = zelk::privateTempFile("bench-roundtrip").string();
  TTHMOD::OUTPUTTYPE = 0;
  for (auto _ : state) {
    // The save runs only if the open succeeded, and every iteration writes to the same path.
    if (!TTHMOD::LOADFONT(kFont, 0) || TTHMOD::SAVEFONT(0, 0, out, false, false) != TTHMOD::TSAVERESULT::WRITTEN)
      state.SkipWithError("round trip failed");
  }
}
BENCHMARK(BM_RoundTripDejaVu)->Unit(benchmark::kMillisecond);

}  // namespace
