// Opening and saving large TrueType fonts: a 60,000-glyph font of about 30 MB (open, save and
// the round trip), and round trips of 15,000, 30,000 and 60,000 glyphs to show that the work
// grows linearly with the glyph count.
//
// The fonts are written once per run by tools/make_big_font.py (/usr/bin/python3 with
// fontTools) into the private temporary folder. "peak_MB" is the process's peak resident size
// (getrusage ru_maxrss) after the benchmark; it never goes down, so run one benchmark alone
// (--benchmark_filter=BM_BigFontRoundTrip/60000) to read the peak of that one.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "bench_fonts.h"
#include "bench_program.h"

namespace {

void initProgram() { benchprogram::initStore(); }

void reportCounters(benchmark::State& state, int glyphs) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
  state.counters["glyphs"] = glyphs;
  state.SetComplexityN(glyphs);
}

// The font for this benchmark, or empty after SkipWithError.
std::string prepare(benchmark::State& state, int glyphs) {
  initProgram();
  const std::string font = benchfonts::bigFont(glyphs);
  if (font.empty()) state.SkipWithError("could not generate the font (/usr/bin/python3 with fontTools)");
  return font;
}

void BM_BigFontOpen(benchmark::State& state) {
  const int glyphs = int(state.range(0));
  const std::string font = prepare(state, glyphs);
  if (font.empty()) return;
  for (auto _ : state) {
    if (!TTHMOD::LOADFONT(font, 0)) {
      state.SkipWithError("open failed");
      return;
    }
  }
  reportCounters(state, glyphs);
}
BENCHMARK(BM_BigFontOpen)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_BigFontSave(benchmark::State& state) {
  const int glyphs = int(state.range(0));
  const std::string font = prepare(state, glyphs);
  if (font.empty()) return;
  if (!TTHMOD::LOADFONT(font, 0)) {
    state.SkipWithError("open failed");
    return;
  }
  const std::string out = zelk::privateTempFile("bigfont-save").string();
  TTHMOD::OUTPUTTYPE = 0;
  for (auto _ : state) {
    if (TTHMOD::SAVEFONT(0, 0, out, false, false) != TTHMOD::TSAVERESULT::WRITTEN) {
      state.SkipWithError("save failed");
      return;
    }
  }
  reportCounters(state, glyphs);
}
BENCHMARK(BM_BigFontSave)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_BigFontRoundTrip(benchmark::State& state) {
  const int glyphs = int(state.range(0));
  const std::string font = prepare(state, glyphs);
  if (font.empty()) return;
  const std::string out = zelk::privateTempFile("bigfont-roundtrip").string();
  TTHMOD::OUTPUTTYPE = 0;
  for (auto _ : state) {
    if (!TTHMOD::LOADFONT(font, 0) || TTHMOD::SAVEFONT(0, 0, out, false, false) != TTHMOD::TSAVERESULT::WRITTEN) {
      state.SkipWithError("round trip failed");
      return;
    }
  }
  reportCounters(state, glyphs);
}
BENCHMARK(BM_BigFontRoundTrip)
    ->Arg(15000)
    ->Arg(30000)
    ->Arg(60000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
