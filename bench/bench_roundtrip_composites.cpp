// Opening and saving fonts of many composites, beside fontTools' lazy copy (TTFont(IN, lazy=True)
// then save, bench/roundtrip_peer.py fonttools-lazy), each a process of its own started afresh and
// measured by the system, the two taking turns round by round so that a change in the machine's
// load falls on both alike:
//   BM_CompositesVsLazyCopy/N   fonts of bench/make_composite_font.py: N composites of two or
//                               three of 64 simple glyphs, each on a code of its own, the codes in
//                               ranges of seven (N / 7 ranges of codes), at N = 7,500, 15,000,
//                               30,000 and 60,000 composites, saved as .ttf.
//   BM_CompositesVsLazyCopyNanum   NanumBarunGothic-YetHangul (fonts-nanum-extra, when installed:
//                               33,781 glyphs, 8,822 composites) saved as .ttf.
//   BM_CffVsLazyCopyNanum       the same font saved as .otf by this program first (a large font
//                               with CFF outlines, about 9 MB), then opened and saved as .otf.
// Counters, over the rounds: zelk_cpu_ms and ft_lazy_cpu_ms (medians of the processor time, user
// and system), zelk_peak_MB and ft_lazy_peak_MB (largest peak resident size), ft_lazy_x_cpu (the
// peer's median over this program's: above 1, this program is ahead), and for the fonts of N
// composites zelk_x_per_doubling: this program's median over that of the font of half as many
// composites (2 where the work grows with the font; 4 where it grows with composites times code
// ranges). Both sides count their start (the peer its interpreter and the import of fontTools).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_child.h"
#include "bench_fonts.h"
#include "model/seams.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = ZELK_TOOL_DIR "/zelk_roundtrip";
const std::string kPeer = ZELK_SOURCE_DIR "/bench/roundtrip_peer.py";
const std::string kNanum = "/usr/share/fonts/truetype/nanum/NanumBarunGothic-YetHangul.ttf";

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Rounds of this program and the lazy copy in turn on font, each saving to a file ending in ext;
// this program's median processor time in seconds (0 when a side failed).
double alternate(benchmark::State& state, const std::string& font, const std::string& ext) {
  if (font.empty() || !fs::exists(font)) {
    state.SkipWithError(("no font " + font).c_str());
    return 0;
  }
  const std::string out = zelk::privateTempFile("bench-comp-out").string() + ext;
  struct Side {
    const char* key;
    std::vector<std::string> command;
    std::vector<double> cpu;
    double peak = 0;
  } sides[] = {{"zelk", {kTool, font, out}, {}, 0},
               {"ft_lazy", {"/usr/bin/python3", kPeer, "fonttools-lazy", font, out}, {}, 0}};
  for (auto _ : state) {
    for (Side& s : sides) {
      fs::remove(out);
      const benchchild::Usage u = benchchild::run(s.command);
      if (u.cpu < 0) {
        state.SkipWithError((s.command.front() + " failed on " + font).c_str());
        fs::remove(out);
        return 0;
      }
      s.cpu.push_back(u.cpu);
      s.peak = std::max(s.peak, u.peakMB);
      if (&s == &sides[0]) state.SetIterationTime(u.wall);
    }
  }
  fs::remove(out);
  for (const Side& s : sides) {
    state.counters[std::string(s.key) + "_cpu_ms"] = median(s.cpu) * 1000.0;
    state.counters[std::string(s.key) + "_peak_MB"] = s.peak;
  }
  const double zelk = median(sides[0].cpu), peer = median(sides[1].cpu);
  if (zelk > 0) state.counters["ft_lazy_x_cpu"] = peer / zelk;
  return zelk;
}

std::map<int, double> cpuByComposites;

void BM_CompositesVsLazyCopy(benchmark::State& state) {
  const int n = int(state.range(0));
  const double cpu = alternate(state, benchfonts::compositeFont(n), ".ttf");
  cpuByComposites[n] = cpu;
  const auto half = cpuByComposites.find(n / 2);
  if (cpu > 0 && half != cpuByComposites.end() && half->second > 0)
    state.counters["zelk_x_per_doubling"] = cpu / half->second;
  state.counters["composites"] = n;
}

void BM_CompositesVsLazyCopyNanum(benchmark::State& state) { alternate(state, fs::exists(kNanum) ? kNanum : "", ".ttf"); }

void BM_CffVsLazyCopyNanum(benchmark::State& state) {
  static std::string otf;
  if (otf.empty() && fs::exists(kNanum)) {
    const std::string made = (zelk::privateTempDir() / "nanum-cff.otf").string();
    if (benchchild::run({kTool, kNanum, made}).cpu >= 0) otf = made;
  }
  alternate(state, otf, ".otf");
}

BENCHMARK(BM_CompositesVsLazyCopy)
    ->Arg(7500)
    ->Arg(15000)
    ->Arg(30000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK(BM_CompositesVsLazyCopyNanum)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_CffVsLazyCopyNanum)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
