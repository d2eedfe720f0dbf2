// Opening and saving a font without an edit, each tool a process of its own started afresh and
// measured by the system (processor time, user and system, and peak resident size):
//   zelk_roundtrip IN OUT                     this program's headless round trip
//   fontTools  TTFont(IN).save(OUT)            (bench/roundtrip_peer.py)
//   FontForge  fontforge.open(IN).generate(OUT)
// on DejaVu Sans (tests/fonts, 6,253 glyphs, 0.7 MB) and, when fonts-hanazono is installed,
// HanaMinB (about 60,000 glyphs, 30.7 MB); DejaVu Sans saved as .otf beside its .ttf save.
// Each peer's row carries "x_faster": the peer's processor time over this program's in the same
// run; every row carries "peak_MB".
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/seams.h"
#include "bench_child.h"

namespace {

namespace fs = std::filesystem;

const std::string kDejaVu = std::string(ZELK_FONTS_DIR) + "/DejaVuSans.ttf";
const std::string kHanaMinB = "/usr/share/fonts/truetype/hanazono/HanaMinB.ttf";
const std::string kTool = ZELK_TOOL_DIR "/zelk_roundtrip";
const std::string kPeer = ZELK_SOURCE_DIR "/bench/roundtrip_peer.py";

std::map<std::string, double>& zelkSeconds() {
  static std::map<std::string, double> m;
  return m;
}

std::string outputPath(const std::string& stem, const std::string& ext) {
  return zelk::privateTempFile(stem).string() + ext;
}

void measure(benchmark::State& state, const std::string& font, const std::string& key,
             const std::vector<std::string>& prefix, const std::string& ext = ".ttf") {
  if (!fs::exists(font)) {
    state.SkipWithError(("no " + font).c_str());
    return;
  }
  std::string stem = "bench-rt-" + key;
  for (char& c : stem)
    if (c == '/') c = '-';
  const std::string out = outputPath(stem, ext);
  std::vector<std::string> args = prefix;
  args.push_back(font);
  args.push_back(out);
  double total = 0, peak = 0;
  for (auto _ : state) {
    const benchchild::Usage u = benchchild::run(args);
    if (u.cpu < 0) {
      state.SkipWithError((args[0] + " failed").c_str());
      return;
    }
    state.SetIterationTime(u.cpu);
    total += u.cpu;
    peak = std::max(peak, u.peakMB);
  }
  fs::remove(out);
  const double mean = total / double(state.iterations());
  state.counters["peak_MB"] = peak;
  const std::string font_key = key.substr(0, key.find('/'));
  if (key.find('/') == std::string::npos) {
    zelkSeconds()[font_key] = mean;
  } else if (zelkSeconds().count(font_key) && zelkSeconds()[font_key] > 0) {
    state.counters["x_faster"] = mean / zelkSeconds()[font_key];
  }
}

void BM_RoundTripDejaVuZelk(benchmark::State& s) { measure(s, kDejaVu, "dejavu", {kTool}); }
void BM_RoundTripDejaVuFontTools(benchmark::State& s) {
  measure(s, kDejaVu, "dejavu/ft", {"/usr/bin/python3", kPeer, "fonttools"});
}
void BM_RoundTripDejaVuFontForge(benchmark::State& s) {
  measure(s, kDejaVu, "dejavu/ff", {"/usr/bin/python3", kPeer, "fontforge"});
}
// The same font saved with CFF outlines: every composite is assembled into its outline;
// "x_of_ttf" is its time over the TrueType save's above.
void BM_RoundTripDejaVuToOtfZelk(benchmark::State& s) {
  measure(s, kDejaVu, "dejavu-otf", {kTool}, ".otf");
  if (zelkSeconds().count("dejavu") && zelkSeconds().count("dejavu-otf") && zelkSeconds()["dejavu"] > 0)
    s.counters["x_of_ttf"] = zelkSeconds()["dejavu-otf"] / zelkSeconds()["dejavu"];
}
void BM_RoundTripHanaMinBZelk(benchmark::State& s) { measure(s, kHanaMinB, "hana", {kTool}); }
void BM_RoundTripHanaMinBFontTools(benchmark::State& s) {
  measure(s, kHanaMinB, "hana/ft", {"/usr/bin/python3", kPeer, "fonttools"});
}
void BM_RoundTripHanaMinBFontForge(benchmark::State& s) {
  measure(s, kHanaMinB, "hana/ff", {"/usr/bin/python3", kPeer, "fontforge"});
}

BENCHMARK(BM_RoundTripDejaVuZelk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_RoundTripDejaVuFontTools)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_RoundTripDejaVuFontForge)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_RoundTripDejaVuToOtfZelk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_RoundTripHanaMinBZelk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_RoundTripHanaMinBFontTools)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_RoundTripHanaMinBFontForge)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
