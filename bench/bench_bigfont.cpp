// Opening and saving large TrueType fonts: a 60,000-glyph font of about 30 MB (open, save and
// the round trip), and round trips of 15,000, 30,000 and 60,000 glyphs to show that the work
// grows linearly with the glyph count.
//
// The fonts are written once per run by tools/make_big_font.py (/usr/bin/python3 with
// fontTools) into the private temporary folder. "peak_MB" is the process's peak resident size
// (getrusage ru_maxrss) after the benchmark; it never goes down, so run one benchmark alone
// (--benchmark_filter=BM_BigFontRoundTrip/60000) to read the peak of that one.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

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

extern char** environ;

namespace {

void initProgram() {
  static bool done = false;
  if (done) return;
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  TTHMOD::MEMINIT();
  done = true;
}

// Runs /usr/bin/python3 make_big_font.py OUT GLYPHS without a shell; true on exit status 0.
bool runGenerator(const std::string& out, int glyphs) {
  const std::string python = "/usr/bin/python3";
  const std::string script = ZELK_SOURCE_DIR "/tools/make_big_font.py";
  const std::string count = std::to_string(glyphs);
  char* argv[] = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                  const_cast<char*>(out.c_str()), const_cast<char*>(count.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, python.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The font of `glyphs` glyphs, generated on first use; empty when generation failed.
const std::string& bigFont(int glyphs) {
  static std::map<int, std::string> fonts;
  auto it = fonts.find(glyphs);
  if (it != fonts.end()) return it->second;
  const std::string path = (zelk::privateTempDir() / ("bigfont-" + std::to_string(glyphs) + ".ttf")).string();
  std::error_code ec;
  const bool ok = runGenerator(path, glyphs) && std::filesystem::file_size(path, ec) > 0 && !ec;
  return fonts[glyphs] = ok ? path : std::string();
}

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
  const std::string font = bigFont(glyphs);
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
