// Reading a whole-font glyph data file whose glyph records are damaged, beside reading it clean:
// the records of the large deterministic font of tools/make_big_font.py written as a .gfs, every
// Nth record's 32 bytes zeroed (each such glyph is kept empty and named, the records behind it
// found where their check values hold). "ratio" is the damaged read's processor time over the
// clean read's (timed beside it in the same run); reading stays linear in the file however many
// records are damaged, so the ratio stays a small constant for every N and the time grows with the
// glyph count alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "model/bytes.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "bench_fonts.h"
#include "bench_program.h"

namespace {

void initProgram() { benchprogram::initStore(); }

// The big font of `glyphs` glyphs as a whole-font glyph data file; empty when it could not be made.
const std::vector<uint8_t>& cleanFile(int glyphs) {
  static std::map<int, std::vector<uint8_t>> files;
  auto it = files.find(glyphs);
  if (it != files.end()) return it->second;
  std::vector<uint8_t>& out = files[glyphs];
  initProgram();
  const std::string font = benchfonts::bigFont(glyphs);
  if (font.empty() || !TTHMOD::LOADFONT(font, 0)) return out;
  const std::string gfs = zelk::privateTempFile("gfsdamage").string();
  if (!TTHMOD::SAVEGLYPHSEL(gfs, 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true)) return out;
  if (auto bytes = zelk::readWholeFile(gfs)) out = std::move(*bytes);
  return out;
}

// The file with the 32 bytes of every `every`th glyph record (from the first) zeroed.
std::vector<uint8_t> zeroedHeaders(const std::vector<uint8_t>& file, int every) {
  std::vector<uint8_t> bad = file;
  size_t p = zelk::getLE32(file.data());
  const uint32_t records = zelk::getLE16(file.data() + 16);
  for (uint32_t k = 0; k < records && p + TTHMOD::GRECORDSIZE <= file.size(); ++k) {
    const size_t next = p + TTHMOD::GRECORDSIZE + zelk::getLE32(file.data() + p + 18) + 4;
    if (k % uint32_t(every) == 0) std::fill(bad.begin() + std::ptrdiff_t(p), bad.begin() + std::ptrdiff_t(p + 32), 0);
    p = next;
  }
  return bad;
}

// The processor time of the process so far (less disturbed than the clock on a loaded machine).
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

double secondsToRead(const std::vector<uint8_t>& file) {
  const double t0 = cpuSeconds();
  TTHMOD::ADDGLYPHSELBYTES(false, file);
  return cpuSeconds() - t0;
}

// range(0): glyphs; range(1): every how many records one is zeroed (0: none).
void BM_GfsReadDamagedRecords(benchmark::State& state) {
  const int glyphs = int(state.range(0)), every = int(state.range(1));
  const std::vector<uint8_t>& clean = cleanFile(glyphs);
  if (clean.empty()) {
    state.SkipWithError("could not write the glyph data file (/usr/bin/python3 with fontTools)");
    return;
  }
  const std::vector<uint8_t> file = every > 0 ? zeroedHeaders(clean, every) : clean;
  double spent = 0;
  int64_t reads = 0;
  for (auto _ : state) {
    const double t0 = cpuSeconds();
    if (TTHMOD::ADDGLYPHSELBYTES(false, file) != TTHMOD::GFS_READ) {
      state.SkipWithError(("not read: " + TTHMOD::GFSREFUSAL).c_str());
      return;
    }
    spent += cpuSeconds() - t0;
    ++reads;
  }
  // (the clean read timed as the best of two, after the damaged ones, with the same caches warm)
  const double cleanRead = std::min(secondsToRead(clean), secondsToRead(clean));
  state.counters["ratio"] = reads > 0 ? spent / double(reads) / cleanRead : 0;
  state.counters["glyphs"] = glyphs;
  state.counters["kept_empty"] = every > 0 ? double((glyphs + every - 1) / every) : 0;
  state.SetComplexityN(glyphs);
}
BENCHMARK(BM_GfsReadDamagedRecords)
    ->Args({60000, 0})
    ->Args({60000, 100})
    ->Args({60000, 10})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
// every tenth record zeroed at three sizes: the time grows with the file alone
BENCHMARK(BM_GfsReadDamagedRecords)
    ->Args({15000, 10})
    ->Args({30000, 10})
    ->Args({60000, 10})
    ->Complexity(benchmark::oN)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
